#pragma once

#include "app/core/json.h"
#include "app/features/gamification/rounds/word_reward_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {
class ArcadeCloudService;
}

namespace tessaly::gamification {

class RewardAccountStore;
class WordRewardJournal;
struct JournalledRound;

// The scope while the session still stands where it stood at `revision`: none once a sign-in
// change, a protected return or a newer revision came, before or while the reader runs.
RewardScopeReader scopeHeldAt(RewardScopeReader reader, int revision);

// One game screen's word rounds for one learner: asks the service for a round, journals every
// move before the game applies it, settles the round at the end and keeps the result or a
// notice; recovers rounds whose confirmation failed. Made shared: its steps hold it.
class WordRewardCoordinator : public std::enable_shared_from_this<WordRewardCoordinator> {
public:
    struct Links {
        arcade::ArcadeCloudService* cloud = nullptr;
        RewardAccountStore* accounts = nullptr;
        WordRewardJournal* journal = nullptr;
        RewardScopeReader scope;
    };
    using SessionIssued = std::function<QCoro::Task<void>(WordRewardSession)>;

    static inline const QString kGuest = QStringLiteral("arcade_guest");
    static inline const QString kRefresh =
        QStringLiteral("Refresh this learner\u2019s rewards account.");
    static inline const QString kOtherAccount =
        QStringLiteral("This saved round belongs to another account.");
    static inline const QString kChanged = rounds::kAccountChanged;
    static inline const QString kFinishEvery = QStringLiteral("Finish every issued word.");
    static inline const QString kNoSession =
        QStringLiteral("Practice round: no reward session was issued.");
    static inline const QString kOfflineStage =
        QStringLiteral("Offline practice. Connect and replay this stage to earn its reward.");
    static inline const QString kStageLocked = QStringLiteral(
        "Practice saved locally. Complete earlier stages online to confirm stage rewards.");
    static inline const QString kNotApproved =
        QStringLiteral("Practice round: this selection is not approved for rewards.");
    static inline const QString kExpired =
        QStringLiteral("Practice result saved: reward session expired.");
    static inline const QString kPending =
        QStringLiteral("Reward confirmation pending. Connect to retry.");

    // Every link is required.
    WordRewardCoordinator(QString studentSlug, Links links,
                          std::optional<Json> arcadeStage = std::nullopt,
                          std::optional<Json> nativeContent = std::nullopt,
                          SessionIssued onRewardSessionIssued = {});

    QCoro::Task<void> prepare(QString sessionId, Json selection, bool alreadyStarted = false,
                              bool wasNewScheme = false,
                              std::optional<QString> previousOwnerScope = std::nullopt);
    QCoro::Task<void> acknowledgeStart();
    QCoro::Task<void> check();
    QCoro::Task<void> record(int index, Json move);
    QCoro::Task<Json> restore();
    QCoro::Task<void> finish();
    QCoro::Task<void> recover();
    void recoverInBackground();
    QString resultLabel() const;

    const QString& studentSlug() const { return slug_; }
    bool newRewards() const { return newRewards_; }
    const std::optional<QString>& rewardOwner() const { return rewardOwner_; }
    qint64 arcadeXp() const { return arcadeXp_; }
    const std::optional<WordRewardSession>& session() const { return session_; }
    const std::optional<WordRewardResult>& result() const { return result_; }
    const std::optional<QString>& rewardNotice() const { return rewardNotice_; }

private:
    QCoro::Task<void> recoverRows(QString owner, int revision);
    QCoro::Task<bool> settleAgain(JournalledRound round, RewardScopeReader scope);

    QString slug_;
    Links links_;
    std::optional<Json> arcadeStage_;
    std::optional<Json> nativeContent_;
    SessionIssued onIssued_;
    bool newRewards_ = false;
    std::optional<QString> rewardOwner_;
    qint64 arcadeXp_ = 0;
    std::optional<WordRewardSession> session_;
    std::optional<WordRewardResult> result_;
    std::optional<QString> rewardNotice_;
};

} // namespace tessaly::gamification
