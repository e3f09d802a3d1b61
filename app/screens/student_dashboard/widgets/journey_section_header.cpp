/*
 * Lays out an icon, a title and a subtitle as one block and moves the journey button beside or
 * below it as the width changes. The constructor builds the widgets once; after that, resizing
 * goes through arrange(), while showing and a change of look go through restyle(), so neither
 * recreates a widget.
 */
#include "app/screens/student_dashboard/widgets/journey_section_header.h"

#include "app/screens/gamification/lumarok/lumarok_look.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessaly::student_dashboard {

namespace look = gamification::lumarok_look;

JourneySectionHeader::JourneySectionHeader(QString title, QString subtitle, QString icon,
                                           std::function<void()> action, QWidget* parent)
    : QWidget(parent) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(12);
    block_ = new QWidget;
    auto* row = new QHBoxLayout(block_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    icon_ = new QLabel(icon);
    icon_->setFont(look::bodyFont(24));
    icon_->setFixedSize(48, 48);
    icon_->setAlignment(Qt::AlignCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title);
    title_->setFont(look::displayFont(24));
    title_->setWordWrap(true);
    subtitle_ = new QLabel(subtitle);
    subtitle_->setFont(look::bodyFont(14));
    subtitle_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    button_ = new LumarokJourneyButton(std::move(action), false);
    // Starts stacked, as the real width is not known yet; the first resize event picks the right
    // arrangement.
    arrange(false);
    restyle();
}

// Does nothing while the arrangement stays the same, so dragging a window edge does not redo the
// grid at each step. arranged_ is needed because beside_ starts as false and would make the
// constructor's call look already done.
void JourneySectionHeader::arrange(bool beside) {
    if (arranged_ && beside == beside_)
        return;
    arranged_ = true;
    beside_ = beside;
    grid_->removeWidget(block_);
    grid_->removeWidget(button_);
    grid_->addWidget(block_, 0, 0);
    if (beside) {
        grid_->addWidget(button_, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
        button_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, 0);
    } else {
        grid_->addWidget(button_, 1, 0);
        button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid_->setColumnStretch(1, 0);
    }
}

void JourneySectionHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 679 wide the button sits below the texts, at 680 beside them.
    arrange(width() >= kRowFrom);
}

void JourneySectionHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The palette is looked up through the widget tree, and the header may have been styled in its
    // constructor without a parent, so the colours are taken again here.
    restyle();
}

void JourneySectionHeader::restyle() {
    const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
    title_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(palette.textPrimary.name()));
    subtitle_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(palette.textSecondary.name()));
    // The background is a tint, so its name keeps the alpha; the opaque text colours do with the
    // short form.
    icon_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 14px;")
                             .arg(lumarok::kTeal.name(),
                                  palette.surfaceFor(lumarok::kTeal, 0.2).name(QColor::HexArgb)));
}

} // namespace tessaly::student_dashboard
