#pragma once

#include "app/core/async.h"
#include "app/core/http/http_types.h"
#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/arcade_cloud_session.h"
#include "app/features/gamification/arcade/arcade_leaderboard.h"
#include "app/features/gamification/arcade/cloud/arcade_cloud_database.h"
#include "app/features/gamification/arcade/store_catalogue.h"
#include "app/features/gamification/rewards/lesson_reward_session.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::gamification {
class RewardAccountSnapshot;
class RewardAccountStore;
class RewardCommandStore;
class RewardCommandResult;
class RewardRecoveryQueue;
class WordRewardJournal;
class WordRewardSession;
class WordRewardResult;
class MemoryRewardSession;
class MemoryRewardResult;
class ArcadeRewardSession;
class ArcadeRewardResult;
class LocalLessonRewardFactory;
class SourceAchievements;
} // namespace tessaly::gamification

namespace tessaly::arcade {

// The client of the gateway's arcade and rewards service: the signed-in arcade session, the one
// request routine every call goes through, the player sync (binding, the arcade outbox's upload
// and the merge of the cloud's record), a parent's family players, the rewards account sync and
// refresh, the Razur store commands, the store catalogue and the reward rounds. A background
// pass runs every 30 seconds, 2 seconds after the last local change and on return to the
// foreground.
class ArcadeCloudService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // The session of the stored gateway tokens, or none.
        std::function<QCoro::Task<std::optional<ArcadeCloudSession>>()> readSession;
        // The session layer's consent to server-authoritative work with the token.
        std::function<QCoro::Task<bool>(QString token)> allowAuthoritativeWork;
        // Sends one request and answers whatever status came back; throws HttpError only when no
        // response arrived.
        std::function<QCoro::Task<http::HttpResponse>(http::HttpRequest)> send;
        // The gateway base address, ending in "/v1".
        std::function<QString()> gatewayBaseUrl;
        std::function<gamification::RewardAccountStore&()> accounts;
        // The database the store command journal lives in.
        std::function<db::DBHelper&()> database;
        // Prepares lesson reward sessions on the device; when none is given, one over the
        // packaged assets and the system's secure random generator.
        std::shared_ptr<const gamification::LocalLessonRewardFactory> lessonRewards;
        std::chrono::milliseconds requestTimeout{std::chrono::seconds(12)};
        std::chrono::milliseconds localChangeDelay{std::chrono::seconds(2)};
        std::chrono::milliseconds passInterval{std::chrono::seconds(30)};
        // The clock of the resolve back-off and the refresh times; the system's when none.
        std::function<QDateTime()> now;
    };

    static inline const QString kCouldNotConnect = QStringLiteral(
        "Could not connect to your online games. Your progress is saved on this device.");
    static inline const QString kChangedReopen =
        QStringLiteral("Your account changed. Reopen this player to sync.");
    static inline const QString kChangedSignIn =
        QStringLiteral("Your account changed. Sign in again.");
    static inline const QString kOffline = QStringLiteral(
        "Connect and sign in to sync rewards. Your progress is saved on this device.");
    static inline const QString kAccountChanged = QStringLiteral("Your account changed.");
    static inline const QString kUpgradeRequired = QStringLiteral(
        "Your learner has moved to the new rewards scheme. Connect to the updated service to "
        "refresh XP and Razur. Lessons and owned items are kept; older reward requests are "
        "paused.");
    static inline const QString kChangedRefresh =
        QStringLiteral("Your account changed. Reopen this learner to refresh rewards.");
    static inline const QString kRefreshFailed =
        QStringLiteral("Could not refresh right now. Your progress is saved.");
    static inline const QString kOpenFromDashboard = QStringLiteral(
        "Open this player from your parent dashboard to connect it to your account.");
    static inline const QString kOtherOwner =
        QStringLiteral("This player is saved for another account or tenant.");
    static inline const QString kStillUploading =
        QStringLiteral("Still uploading saved games. Sync will continue shortly.");
    static inline const QString kCouldNotSync =
        QStringLiteral("Could not sync right now. Your progress is saved on this device.");
    static inline const QString kAddPlayerOffline =
        QStringLiteral("Connect and sign in to add a player.");
    static inline const QString kNewPlayerUnverified =
        QStringLiteral("The new player could not be verified. Refresh your players and try again.");
    static inline const QString kPlayersChanged =
        QStringLiteral("Your account changed. Reopen your players.");
    static inline const QString kDeleteOffline =
        QStringLiteral("Connect to the internet to delete this online player.");
    static inline const QString kKeptUntilNewShop =
        QStringLiteral("Your owned items are kept. Shopping and outfit changes will return when "
                       "the new rewards shop is connected.");
    static inline const QString kSignInToSaveLook =
        QStringLiteral("Sign in to save your Razur and avatar online.");
    // A batch: at most this many payload bytes beyond its first operation, and rounds of
    // batches per sync.
    static constexpr qint64 kBatchBytes = 350000;
    static constexpr int kUploadRounds = 100;

    // The process-wide service over the stored tokens, the session gate and the rewards stores.
    static ArcadeCloudService& instance();

    explicit ArcadeCloudService(Dependencies dependencies, QObject* parent = nullptr);
    ~ArcadeCloudService() override;

    // Once per run: listens for local progress changes. A second call does nothing.
    void start();
    bool started() const { return started_; }

    // The session while the session scope is settled; none otherwise.
    QCoro::Task<std::optional<ArcadeCloudSession>> _session();
    // GET without a body, POST with one; the decoded object of a 2xx answer (an empty one when
    // the body is no object). Fails with ArcadeCloudException, or a time-out.
    QCoro::Task<Json> _request(ArcadeCloudSession session, QString path,
                               std::optional<Json> body = std::nullopt);

    // Fetches, verifies and stores the learner's rewards account; answers its id. Any failure
    // becomes the upgrade text (status 426) while the account is unchanged, else kChangedRefresh.
    QCoro::Task<QString> _syncRewardAccount(ArcadeCloudSession session, QString learner,
                                            bool recoverPending = true);
    // The account id, or none when nothing was refreshed; never fails.
    QCoro::Task<std::optional<QString>> refreshRewardAccount(QString learner);

    // A Razur store choice of a learner on the rewards account, through the command journal.
    QCoro::Task<gamification::RewardCommandResult>
    selectRewardCosmetic(QString learner, QString itemId, bool equip, qint64 priceUnits);

    // ---- reward rounds: word rounds, Memory boards and missions ----------------------------
    // A start sends nothing when a saved (journalled) session is given and checks that one
    // again; the answer must echo the stage binding and content reference. A finish checks the
    // cached account against the session before it sends, verifies the receipt and saves the
    // new account.
    QCoro::Task<gamification::WordRewardSession>
    startWordRewards(QString learner, std::optional<Json> arcadeStage,
                     std::optional<Json> nativeContent, std::optional<QString> ownerScope,
                     QString requestId, std::optional<Json> saved, Json selection);
    QCoro::Task<gamification::WordRewardResult>
    finishWordRewards(QString learner, gamification::WordRewardSession session, Json evidence);
    QCoro::Task<gamification::MemoryRewardSession> startMemoryRewards(
        QString learner, std::optional<Json> arcadeStage, QString cardMode,
        std::optional<QString> challengeVersion, int level, std::optional<Json> nativeContent,
        int pairs, std::optional<QString> ownerScope, QString requestId, std::optional<Json> saved);
    QCoro::Task<gamification::MemoryRewardResult>
    finishMemoryRewards(QString learner, gamification::MemoryRewardSession session, Json turns);
    QCoro::Task<gamification::ArcadeRewardSession>
    startMissionRewards(QString learner, std::optional<Json> arcadeStage,
                        std::optional<Json> nativeContent, std::optional<QString> ownerScope,
                        QString requestId, std::optional<Json> saved, Json selection);
    QCoro::Task<gamification::ArcadeRewardResult>
    finishMissionRewards(QString learner, gamification::ArcadeRewardSession session, Json evidence);
    // Settles the learner's complete, unsettled word rounds and then Memory boards.
    QCoro::Task<void> recoverPendingGames(QString learner);
    // The journals of the three kinds of rounds and the recovery queue that joins recoveries.
    gamification::WordRewardJournal& wordJournal();
    gamification::WordRewardJournal& memoryJournal();
    gamification::WordRewardJournal& missionJournal();
    gamification::RewardRecoveryQueue& recoveryQueue();
    // The reward account store this service saves accounts through.
    gamification::RewardAccountStore& accounts() { return deps_.accounts(); }
    // A lesson reward session: started on the service, or, with a journalled session, that one
    // verified again without a request.
    QCoro::Task<gamification::LessonRewardSession>
    startLessonRewards(QString learner, std::optional<QString> assignmentId, Json expected,
                       QString ownerScope, QString requestId, std::optional<Json> stored);
    // Claims a section (or, without one, the whole lesson), verifies the receipt and stores the
    // learner's new account.
    QCoro::Task<gamification::LessonRewardResult>
    finishLessonRewards(QString learner, gamification::LessonRewardSession session,
                        QStringList completedSections, std::optional<Json> assessments,
                        std::optional<QString> section);
    // A session prepared on the device from the learner's cached account; no request.
    QCoro::Task<gamification::LessonRewardSession>
    prepareLocalLessonRewards(QString learner, std::optional<QString> assignmentId, Json expected,
                              QString ownerScope, QString sessionId);

    // The server's receipt of a lesson's reward (a copy of the answer's "receipt" object), or
    // none: without a session, when the account changed or when there is no receipt. Needs the
    // service; request failures reach the caller.
    QCoro::Task<std::optional<Json>> lessonReward(QString learner, QString lessonId);

    // ---- the store catalogue ---------------------------------------------------------------
    // The learner's store looks with their discovery rules, verified; when the learner's cached
    // account has reached a look it does not own yet, the discoveries are synced first (a
    // failed sync is ignored). The store's items only, not merged with the built-in ones.
    QCoro::Task<StoreCatalogue> storeCatalogue(QString learner);

    // ---- the rewards leaderboard -----------------------------------------------------------
    static inline const QString kLeaderboardSignIn =
        QStringLiteral("Sign in to view your centre leaderboard.");
    static inline const QString kLeaderboardChanged =
        QStringLiteral("Your centre session changed. Reopen the leaderboard.");
    static inline const QString kLeaderboardUnavailable =
        QStringLiteral("Could not load this leaderboard. Please try again.");
    // The rewards leaderboard of a scope ("centre", "tenant", "tessaly"), read only. A network
    // failure or time-out becomes kLeaderboardUnavailable; an account or token that changed
    // meanwhile, kLeaderboardChanged; the service's refusals keep their text.
    QCoro::Task<ArcadeLeaderboard> _rewardsLeaderboard(QString scope,
                                                       std::optional<QString> studentSlug = {});

    // ---- Lumarok discoveries ------------------------------------------------------------
    static inline const QString kConnectLearner =
        QStringLiteral("Connect a learner to discover Lumarok.");
    // Reports the discoveries seen on the device, stores the account that comes back and
    // answers the service's rule list (an empty array when the reply has none).
    QCoro::Task<Json> syncLumarok(QString playerId, QStringList seen = {});
    // Reports the source achievements seen on the device; the reply is verified against the
    // account that came with it, which is then stored.
    QCoro::Task<gamification::SourceAchievements> syncAchievementsV2(QString playerId,
                                                                     QStringList seen);

    // ---- players ---------------------------------------------------------------------------
    // Binds the player when it has no binding yet, uploads its outbox and merges the cloud's
    // record; answers the cloud player id (the rewards account id for a learner on it), or none
    // without a session or after a failure, which is then the player's status and last failure.
    // With requiredOnline a failure reaches the caller.
    QCoro::Task<std::optional<QString>> syncPlayer(QString slug, bool requiredOnline = false);
    // The one road of a player sync: one per player at a time (a second caller joins it). A
    // background sync waits out the resolve back-off; a passive one leaves a failed player off
    // the next pass.
    QCoro::Task<std::optional<QString>> _syncPlayerRequest(QString slug, bool background = false,
                                                           bool passive = false,
                                                           bool requiredOnline = false);
    // A parent's family players: the local ones are claimed for the account and synced, the
    // account's cloud players are brought to this device, those deleted elsewhere removed.
    QCoro::Task<void> syncParentPlayers(qint64 parentId);
    // A new personal player made on the service first under the given local id (a retry with
    // the same id finds the row it made); answers its local id.
    QCoro::Task<qint64> createPersonalPlayer(QString localId, qint64 parentId, Json profile);
    // Deletes the player on the service (binding it first); fails without a connection.
    QCoro::Task<void> deletePlayer(QString slug);
    QCoro::Task<bool> hasOnlineAccount();
    // The look of a signed-in legacy player, chosen on the cloud player and merged back.
    QCoro::Task<void> selectCosmetic(QString learner, QString itemId, bool equipOnly);
    ArcadeCloudDatabase& cloudDatabase();

    // One pass over the learners waiting for a sync; nothing while paused or while one runs.
    QCoro::Task<void> syncTracked(bool refreshRemote = true);

    // Keeps the player tracked while the answer is not called; the answer removes this watcher
    // (a second call does nothing). Without a session, for a blank slug or the guest, it tracks
    // nothing.
    QCoro::Task<std::function<void()>> watchPlayer(QString slug);
    bool tracked(const QString& slug) const { return watchers_.contains(slug); }
    // A background refresh of one player, at most every 30 seconds per account and player; a
    // learner on the rewards account refreshes its account. Failures are swallowed.
    async::OwnedTask refreshPlayer(QString slug);
    // The application's lifecycle: hidden or suspended, it is paused and runs no pass and
    // refreshes no player; back in the foreground a pass starts at once.
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    bool paused() const { return paused_; }

    std::optional<ArcadeSyncStatus> status(const QString& learner) const;
    std::optional<QString> lastFailure(const QString& learner) const;

signals:
    void statusChanged();

private:
    struct StoreChoice {
        QString choice;
        std::shared_ptr<async::detail::Outcome<gamification::RewardCommandResult>> outcome;
    };

    using SyncOutcome = async::detail::Outcome<std::optional<QString>>;
    struct ResolveBackoff {
        int attempts = 0;
        QDateTime notBefore;
    };

    QCoro::Task<bool> unchanged(ArcadeCloudSession session);
    QDateTime now() const;
    QCoro::Task<std::optional<QString>> _syncPlayer(QString slug, bool background);
    async::OwnedTask runPlayerSync(QString slug, bool background,
                                   std::shared_ptr<SyncOutcome> outcome);
    // What an upload found: the cloud player id, or that the learner is on its rewards account.
    struct PlayerUpload {
        std::optional<QString> remote;
        bool rewardsAccount = false;
    };
    QCoro::Task<PlayerUpload> uploadPlayer(ArcadeCloudSession session, QString slug,
                                           bool background);
    QCoro::Task<bool> onRewardsAccount(ArcadeCloudSession session, QString slug);
    QCoro::Task<void> refreshWatched(QString slug);
    QCoro::Task<void> syncParentPlayer(ArcadeCloudSession session, qint64 parentId, Json player);
    void setStatus(const QString& learner, ArcadeSyncStatus status);
    QCoro::Task<gamification::RewardCommandResult>
    runStoreCommand(ArcadeCloudSession session, QString learner, QString scopeKey, QString owner,
                    QString kind, QString itemId, qint64 priceUnits);
    QCoro::Task<void> storeCommand(ArcadeCloudSession session, QString learner, QString scopeKey,
                                   QString owner, QString kind, QString itemId, qint64 priceUnits,
                                   std::shared_ptr<StoreChoice> choice);
    async::OwnedTask localChange(QString learner);
    async::OwnedTask runPass(bool refreshRemote);
    QString refreshKey(const ArcadeCloudSession& session, const QString& learner) const;
    gamification::RewardCommandStore& commands();
    struct RoundStart;
    struct RoundFinish;
    struct RoundAnswer;
    QCoro::Task<RoundAnswer> startRound(RoundStart start);
    QCoro::Task<RoundAnswer> finishRound(RoundFinish finish);
    // Finishes a round of any kind and saves its new account.
    template <class Result, class Session>
    QCoro::Task<Result> finishKind(QString learner, Session session, QString offlineText,
                                   QString path, Json fields);
    QCoro::Task<void> saveRoundAccount(RoundAnswer answer, QString learner,
                                       gamification::RewardAccountSnapshot next);
    QCoro::Task<void> recoverRounds(ArcadeCloudSession session, QString learner);
    struct LumarokAnswer;
    QCoro::Task<LumarokAnswer> lumarokRequest(QString playerId, QString path, Json body);
    QCoro::Task<void> saveLumarokAccount(LumarokAnswer answer);
    const gamification::LocalLessonRewardFactory& lessonRewards();

    Dependencies deps_;
    bool started_ = false;
    bool passRunning_ = false;
    bool paused_ = false;
    std::optional<ArcadeCloudSession> cachedSession_;
    int cachedRevision_ = -1;
    QList<QString> dirty_; // in insertion order
    QHash<QString, std::shared_ptr<SyncOutcome>> inFlight_;
    QHash<QString, ArcadeCloudSession> tracked_;
    QHash<QString, ResolveBackoff> backoff_;
    std::unique_ptr<ArcadeCloudDatabase> cloudDb_;
    QHash<QString, ArcadeSyncStatus> statuses_;
    QHash<QString, QString> lastFailures_;
    QHash<QString, QDateTime> lastRefresh_;
    QHash<QString, std::shared_ptr<StoreChoice>> storeChoices_;
    QHash<QString, std::shared_ptr<QSet<quint64>>> watchers_;
    quint64 nextWatcher_ = 0;
    QTimer localChangeTimer_;
    QTimer periodicTimer_;
    std::unique_ptr<gamification::RewardCommandStore> commands_;
    std::unique_ptr<gamification::WordRewardJournal> wordJournal_;
    std::unique_ptr<gamification::WordRewardJournal> memoryJournal_;
    std::unique_ptr<gamification::WordRewardJournal> missionJournal_;
    std::unique_ptr<gamification::RewardRecoveryQueue> recoveryQueue_;
};

} // namespace tessaly::arcade
