#pragma once

#include "app/core/errors.h"
#include "app/features/family_missions/zovu_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::db {
class DBHelper;
}
namespace tessaly::gamification {
class IssuedRewardSession;
}

namespace tessaly::family {

// The account session the stored attempts belong to.
struct ZovuAttemptOwner {
    QString scopeKey;  // the rewards scope key of the signed-in account
    QString sessionId; // the access token's server session

    // The compact JSON of [scopeKey, sessionId]; two owners are one exactly when these match.
    QString key() const;
};

// A saved game attempt as the journal hands it out, with its round's state in the reward
// journal.
struct ZovuRecoveredAttempt {
    QString missionId;
    QString sessionId;
    QString learnerId;
    qint64 occurrence = 0;
    bool complete = false; // the round finished on the device
    int settled = 0;       // 1 confirmed by the server, -1 expired or missing there, 0 open

    bool ready() const { return complete && settled == 1; }
};

// The reward journal's row of one round.
struct ZovuJournalRow {
    QString session; // the issued session's JSON text
    bool complete = false;
    int settled = 0;
};

// A bind that could not keep the attempt; its message is for the user.
class ZovuAttemptError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The device's journal of the game rounds played for family missions: which mission and
// occurrence, which learner, for which Zovu player and under which issued reward session. It
// lives in the preferences store under one key per owner and player, so it survives restarts;
// it never talks to the network and reads the rewards engine's journal for each round's state.
// Its operations run one at a time in call order; every one of them stops serving as soon as
// the session scope changes, and such a change erases the keys this journal touched. The
// object may go while operations wait: they hold what they use.
class ZovuAttemptRecovery {
public:
    static constexpr int kMaxRecords = 64;
    static constexpr qint64 kLifeMs = 2'592'000'000; // 30 days
    static inline const QString kKeyPrefix = QStringLiteral("zovu_attempt_recovery_v1:");

    using OwnerSource = std::function<QCoro::Task<std::optional<ZovuAttemptOwner>>()>;
    // (owner scope, learner id, session id, mission journal?) -> the row, or none.
    using JournalReader =
        std::function<QCoro::Task<std::optional<ZovuJournalRow>>(QString, QString, QString, bool)>;

    struct Sources {
        OwnerSource owner;
        Preferences* preferences = nullptr;
        JournalReader journal;
        std::function<qint64()> nowMs; // whole milliseconds since the epoch
    };

    // Refuses a missing source with MissingLinksError.
    explicit ZovuAttemptRecovery(Sources sources);
    ~ZovuAttemptRecovery();
    ZovuAttemptRecovery(const ZovuAttemptRecovery&) = delete;
    ZovuAttemptRecovery& operator=(const ZovuAttemptRecovery&) = delete;

    // Records one attempt right after the rewards engine journalled the round's issued session;
    // fails with ZovuAttemptError. The session's values are taken at the call.
    QCoro::Task<void> bind(ZovuActivity activity, QString learnerId, QString missionId,
                           qint64 occurrence, QString playerId,
                           const gamification::IssuedRewardSession& session);
    // The attempts of one mission occurrence and learner whose rounds still fit the activity.
    QCoro::Task<QList<ZovuRecoveredAttempt>> read(ZovuActivity activity, QString learnerId,
                                                  QString missionId, qint64 occurrence,
                                                  QString playerId);
    // Every valid attempt of the player whose round still belongs to the owner, newest first.
    QCoro::Task<QList<ZovuRecoveredAttempt>> listForPlayer(QString playerId);
    // Removes the player's records of one mission, learner and occurrence.
    QCoro::Task<void> forget(QString learnerId, QString missionId, qint64 occurrence,
                             QString playerId);
    // Removes the player's whole key.
    QCoro::Task<void> clearPlayer(QString playerId);
    // Stops listening to the scope; every later operation finds the journal inactive.
    void dispose();

    // The owner of the stored gateway tokens: the main token, else the node token when the main
    // one is missing or undecodable. Signatures are not checked: the claims only scope records.
    static std::optional<ZovuAttemptOwner> ownerOfTokens(const std::optional<QString>& mainToken,
                                                         const std::optional<QString>& nodeToken);
    // ownerOfTokens over the token store's stored values as they are.
    static OwnerSource storedTokenOwner();
    // The rewards engine's mission and word journals in this database.
    static JournalReader rewardJournalOf(db::DBHelper& database);
    static std::function<qint64()> systemClock();

    // The store key of an owner and a Zovu player.
    static QString keyFor(const ZovuAttemptOwner& owner, const QString& playerId);
    // The activity key of a mission's activity, or none when it cannot be journalled.
    static std::optional<QString> activityKey(const ZovuActivity& activity);

    static inline const QString kReopen = QStringLiteral("Reopen your Family mission.");
    static inline const QString kNotSaved =
        QStringLiteral("This Family mission attempt could not be saved. Retry preparing it.");
    static inline const QString kAccountChanged = QStringLiteral("Your account changed.");
    static inline const QString kWriteFailed =
        QStringLiteral("Your mission attempt could not be saved. Retry preparing it.");

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::family
