/*
 * Builds a page from an optional title bar and one centred, wrapped message. The back button
 * starts hidden, and each show event asks the navigator again whether it should appear.
 */
#include "app/screens/message_page.h"

#include "app/ui/navigator.h"
#include "app/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::screens {

MessagePage::MessagePage(const QString& message, const QString& title, QWidget* parent)
    : QWidget(parent), back_(new QPushButton(QStringLiteral("Back"))) {
    setObjectName(QStringLiteral("message-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);
    auto* bar = new QHBoxLayout;
    back_->setObjectName(QStringLiteral("page-back"));
    back_->setProperty("flat", true);
    back_->setVisible(false);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this))
            nav->pop();
    });
    bar->addWidget(back_);
    // Without a title the bar still holds the back button.
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("message-page-title"));
        ui::setRole(heading, "heading");
        bar->addWidget(heading);
    }
    bar->addStretch();
    layout->addLayout(bar);
    // This stretch and its twin below the text share the spare height equally, which centres the
    // message vertically.
    layout->addStretch();
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("message-page-text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
}

void MessagePage::showEvent(QShowEvent* event) {
    auto* nav = app::Navigator::of(this);
    // All three must hold: a navigator is found, it has something to pop, and this page is the one
    // on top.
    back_->setVisible(nav && nav->canPop() && nav->currentPage() == this);
    QWidget::showEvent(event);
}

} // namespace tessaly::screens
