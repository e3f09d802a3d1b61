#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/student_game_summary.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tessaly::gamification {

struct PlayerBadge {
    QString code;
    QString title;
    QString description;
};

// What the identity card shows beside the name: the equipped title, the rank and the earned
// badges.
class PlayerHonours {
public:
    PlayerHonours(arcade::DodarAderur wallet, StudentGameSummary summary, QSet<QString> codes)
        : wallet_(std::move(wallet)), summary_(summary), codes_(std::move(codes)) {}

    // The fixed badge list, in its order.
    static const QList<PlayerBadge>& allBadges();

    const arcade::DodarAderur& wallet() const { return wallet_; }
    const StudentGameSummary& summary() const { return summary_; }
    const QSet<QString>& achievementCodes() const { return codes_; }

    // The badges earned; for a learner on the rewards scheme "XP_1000" follows the confirmed XP.
    QList<PlayerBadge> badges() const;
    QString title() const;

private:
    arcade::DodarAderur wallet_;
    StudentGameSummary summary_;
    QSet<QString> codes_;
};

} // namespace tessaly::gamification
