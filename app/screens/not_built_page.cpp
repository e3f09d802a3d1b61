#include "app/screens/not_built_page.h"

#include "app/ui/navigator.h"
#include "app/ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::screens {

NotBuiltPage::NotBuiltPage(const QString& routeName, const QString& screenName, QWidget* parent)
    : QWidget(parent), route_(routeName), screen_(screenName),
      back_(new QPushButton(QStringLiteral("Back"))) {
    setObjectName(QStringLiteral("not-built-page"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(2);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("not-built-card"));
    ui::setRole(card, "card");
    // A fixed width keeps the wrapped heading's height right at any text size.
    card->setFixedWidth(520);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(36, 32, 36, 32);
    layout->setSpacing(10);

    auto* brand = new QLabel(QStringLiteral("TESSALY"));
    ui::setRole(brand, "brand");
    brand->setAlignment(Qt::AlignCenter);
    layout->addWidget(brand);

    auto* title = new QLabel(QString::fromUtf8(kNotBuiltText));
    title->setObjectName(QStringLiteral("not-built-text"));
    ui::setRole(title, "heading");
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto* route = new QLabel(routeName.isEmpty() ? screenName : routeName);
    route->setObjectName(QStringLiteral("not-built-route"));
    route->setAlignment(Qt::AlignCenter);
    route->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(route);

    if (!routeName.isEmpty() && !screenName.isEmpty()) {
        auto* screen = new QLabel(screenName);
        screen->setObjectName(QStringLiteral("not-built-screen"));
        ui::setRole(screen, "muted");
        screen->setAlignment(Qt::AlignCenter);
        layout->addWidget(screen);
    }

    back_->setObjectName(QStringLiteral("page-back"));
    back_->setVisible(false);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this))
            nav->pop();
    });
    layout->addSpacing(8);
    layout->addWidget(back_, 0, Qt::AlignHCenter);

    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(3);
}

void NotBuiltPage::showEvent(QShowEvent* event) {
    auto* nav = app::Navigator::of(this);
    back_->setVisible(nav && nav->canPop() && nav->currentPage() == this);
    QWidget::showEvent(event);
}

} // namespace tessaly::screens
