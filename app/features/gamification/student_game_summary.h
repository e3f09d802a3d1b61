#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/overall_rank.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::gamification {

class RewardAccountStore;

// Who the gateway session says is signed in, for the guard of every rewards display.
struct PresentationIdentity {
    std::optional<QString> userId;
    std::optional<QString> tenantId;
    std::optional<QString> centreId;
};

// What loadRewardsPresentation asks of the session: the gateway session's identity (none for a
// legacy or no session) and the current sync scope.
struct PresentationGuard {
    std::function<std::optional<PresentationIdentity>()> gatewaySession;
    std::function<QCoro::Task<std::optional<QString>>()> resolveSyncScope;
};

// What a summary is loaded from. The remote check's memory lives as long as its holder.
struct GameSummarySources {
    db::DBHelper* database = nullptr;
    RewardAccountStore* accounts = nullptr;
    // Starts the learner's background arcade refresh without waiting.
    std::function<void(const QString& learner)> refreshPlayer;
    // GET "/xp/{slug}" of the gateway's application API.
    std::function<QCoro::Task<Json>(QString learner)> remoteXp;
    std::function<QDateTime()> now;
    std::shared_ptr<QHash<QString, QDateTime>> remoteChecked;
    std::chrono::milliseconds remoteTimeout{std::chrono::seconds(3)};
};

// The game totals every screen shows for a learner: the confirmed account's XP for a learner on
// the rewards scheme, the local database's (merged with the gateway's at most every five
// minutes) for any other.
struct StudentGameSummary {
    qint64 lessonXp = 0;
    qint64 gameXp = 0;
    qint64 totalXp = 0;
    qint64 gamesPlayed = 0;
    qint64 streak = 0;
    int memoryLevel = 1;
    qint64 memoryLevelsWithBest = 0;
    bool rewardScheme = false;
    bool unavailable = false;

    OverallRank overallRank() const { return OverallRank::fromXp(totalXp); }
    bool operator==(const StudentGameSummary&) const = default;

    static StudentGameSummary empty() { return {}; }
    static StudentGameSummary unavailableSummary();

    // Throws when a source is missing.
    static QCoro::Task<StudentGameSummary> load(QString learner, bool refreshRemote,
                                                GameSummarySources sources);
    // A figure's text as a number, rounded half away from zero, clamped to 0 .. 2^53; 0 when it
    // does not parse.
    static qint64 _int(const QVariant& value);
    static qint64 _int(const Json& value);
};

// True when the sync scope names the session's user, tenant and centre (a blank side matches).
bool _matchesKnownGatewayIdentity(const std::optional<PresentationIdentity>& session,
                                  const std::optional<QString>& syncScope);

bool presentationScopeSettled();

// Loads a rewards display so that nothing of a previous account or centre is shown: the
// loader's value while the scope stays settled and unchanged, else the fallback. A failure of
// the loader passes on.
template <class T>
QCoro::Task<T> loadRewardsPresentation(std::function<QCoro::Task<T>()> loader, T fallback,
                                       PresentationGuard guard, bool guest = false);

} // namespace tessaly::gamification

#include "app/features/gamification/student_game_summary_impl.h"
