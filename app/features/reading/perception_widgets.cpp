/*
 * Builds the bar and labels of perception screens from plain Qt widgets, styled inline with the
 * lesson palette and font. The bar makes its heading through the same label helper. Both builders
 * return widgets without a parent, so the caller has to place or delete them.
 */
#include "app/features/reading/perception_widgets.h"

#include "app/features/play/lesson_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tessaly::reading {

QLabel* lessonLabel(const QString& text, const QFont& font, const QColor& colour,
                    Qt::Alignment align) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    // The ARGB form keeps the colour's alpha in the style sheet.
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

QWidget* perceptionTopBar(const QString& title, const QString& backTooltip,
                          std::function<void()> onBack, QWidget* actions) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("lessonTopBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the navy background off the widgets inside the bar.
    bar->setStyleSheet(
        QStringLiteral("#lessonTopBar { background: %1; }").arg(play::LessonPalette::navy.name()));
    bar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(backTooltip);
    back->setText(QStringLiteral("\u2190"));
    back->setFocusPolicy(Qt::NoFocus);
    back->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent;"
                                       " border: none; font-size: 24px; }"));
    // An empty callback leaves the arrow without effect; calling it unchecked would throw
    // std::bad_function_call.
    QObject::connect(back, &QToolButton::clicked, bar, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(back);
    auto* heading = lessonLabel(title, play::lessonFont(QStringLiteral("Kids"), 22), Qt::white,
                                Qt::AlignLeft | Qt::AlignVCenter);
    heading->setObjectName(QStringLiteral("screenTitle"));
    // The stretch gives the title the spare width, which pushes the actions to the right edge.
    row->addWidget(heading, 1);
    if (actions)
        row->addWidget(actions);
    return bar;
}

} // namespace tessaly::reading
