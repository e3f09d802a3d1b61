#pragma once

#include "app/features/family_presentation/kid_appearance_controller.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/arcade/razur_wallet.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

// What "My stuff" reads of a child's local arcade journal.
struct KidArcadeJournal {
    QList<arcade::ArcadeSessionFacts> sessions;
    int bestStreak = 0;
    QSet<QString> earnedCodes;
};

// Opens the journal of an arcade player id and reads it; throws when it cannot.
using KidArcadeJournalReader = std::function<QCoro::Task<KidArcadeJournal>(QString arcadeId)>;

struct KidStuffOptions {
    // How the child's rewards account is read (tests hand in their store and client).
    KidAppearanceDependencies appearance;
    // None: no journal is read and none can fail.
    KidArcadeJournalReader journal;
};

// The owned items a wallet's catalogue describes, without the retired avatars; one per id, at
// the place of its first catalogue item.
QList<arcade::ArcadeCosmetic> kidCollection(const arcade::DodarAderur& wallet);
// Owned ids the collection does not show (no catalogue item, or a retired avatar), in the
// purchases' order.
QStringList kidUnlistedOwnedIds(const arcade::DodarAderur& wallet,
                                const QList<arcade::ArcadeCosmetic>& collection);
// The definition of a code: the built-in one, else one titled from the code ("STREAK_3" gives
// "Streak 3") with no description.
arcade::ArcadeAchievementDefinition kidAchievementDefinition(const QString& code);
// The account's codes and the journal's unlocked ones, once each, in plain text order.
QList<arcade::ArcadeAchievementDefinition>
kidAchievements(const QSet<QString>& accountCodes, const std::optional<KidArcadeJournal>& journal,
                std::optional<qint64> confirmedEarnedUnits);

// Behind the child's "My stuff": the achievements from the rewards account and the arcade
// journal, the owned Razur items and the owned ids no catalogue item describes. Read-only; one
// session scope for its whole life: the first scope change empties it for good. UI thread only.
class KidStuffController : public QObject {
    Q_OBJECT
public:
    KidStuffController(std::optional<QString> arcadeId, std::optional<QString> rewardPlayerId,
                       KidStuffOptions options = {}, QObject* parent = nullptr);
    ~KidStuffController() override;

    bool loading() const;
    bool arcadeFailed() const;
    // Whether a journal reader was given.
    bool readsJournal() const;
    // None without a reward player id.
    KidAppearanceController* appearance() const;

    bool current() const;
    std::optional<arcade::DodarAderur> wallet() const;
    QList<arcade::ArcadeCosmetic> collection() const;
    QStringList unlistedOwnedIds() const;
    QList<arcade::ArcadeAchievementDefinition> achievements() const;

    // Completes when the refresh is over or was not started; never fails. One at a time.
    QCoro::Task<void> refresh();
    void dispose();

    struct Core;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::family
