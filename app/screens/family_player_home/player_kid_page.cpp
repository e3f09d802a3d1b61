/*
 * Shows a titled stack of cards in a Kid Mode shell and swaps it for a reconnect message when the
 * session scope's revision moves. The swap happens once and is final for the page.
 */
#include "app/screens/family_player_home/player_kid_page.h"

#include "app/features/family_player_home/player_home_copy.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_player_home/player_home_glyphs.h"
#include "app/services/scope_changes.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::family {

PlayerKidPage::PlayerKidPage(QString title, std::vector<QWidget*> cards, int revision,
                             bool afrikaans, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), revision_(revision), afrikaans_(afrikaans) {
    setObjectName(QStringLiteral("player-kid-page"));
    holder_ = new QVBoxLayout(this);
    holder_->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("player-kid-page-cards"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    // Null cards are skipped, and the stretch below keeps the rest at the top.
    for (QWidget* card : cards)
        if (card)
            column->addWidget(card);
    column->addStretch(1);
    ZovuShellOptions o;
    o.title = title_;
    o.body = playerHomeScroll(body);
    o.showBack = true;
    o.maxContentWidth = 980;
    shell_ = new ZovuShell(std::move(o));
    holder_->addWidget(shell_);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &PlayerKidPage::follow);
    // The revision was taken when the page was asked for. If the scope moved before the connection
    // above existed, no signal will come for it, so the present value is checked at once: opened
    // for 4 with 5 current, the page starts on the reconnect message.
    follow(SessionScopeChanges::revision());
}

void PlayerKidPage::follow(int revision) {
    // Any difference counts, not just a higher number.
    if (reconnect_ || revision == revision_)
        return;
    reconnect_ = true;
    // What the page showed belonged to the scope that is gone.
    holder_->removeWidget(shell_);
    // Hidden now, since the old shell lives on until the event loop frees it.
    shell_->hide();
    shell_->deleteLater();
    auto* line = new QLabel(playerHomeText(QStringLiteral("Let’s connect again."), afrikaans_));
    line->setObjectName(QStringLiteral("player-kid-page-reconnect"));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: #F5F6FF; font-size: 18px;"));
    ZovuShellOptions o;
    o.title = playerHomeText(QStringLiteral("My Lumarok"), afrikaans_);
    o.body = line;
    o.showBack = true;
    shell_ = new ZovuShell(std::move(o));
    holder_->addWidget(shell_);
}

} // namespace tessaly::family
