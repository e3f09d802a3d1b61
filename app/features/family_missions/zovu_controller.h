#pragma once

#include "app/features/family_core/family_records.h"
#include "app/features/family_missions/zovu_attempt_recovery.h"
#include "app/features/family_missions/zovu_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// The texts the controller shows, as they stand.
namespace zovu_text {
inline const QString kYourFamily = QStringLiteral("Your family");
inline const QString kUpToDate = QStringLiteral("Confirmed. Your family is up to date.");
inline const QString kPracticeSent = QStringLiteral("Practice sent to your parent for approval.");
inline const QString kMissionSent =
    QStringLiteral("Mission sent to your parent. Raviz arrive after approval.");
inline const QString kMissionConfirmed = QStringLiteral("Tessaly confirmed your mission!");
inline const QString kNotAvailable =
    QStringLiteral("Zovu Family is not available for this account yet.");
inline const QString kReadFailed =
    QStringLiteral("Your Raviz couldn’t be confirmed yet. Connect and try again.");
inline const QString kCommandFailed =
    QStringLiteral("Your Raviz couldn’t be confirmed yet. Try again.");
inline const QString kAllowanceKid =
    QStringLiteral("Your parent needs enough Raviz before this reward can be awarded.");
inline const QString kAllowanceParent =
    QStringLiteral("You need enough Raviz to give before awarding this mission.");
inline const QString kBalance = QStringLiteral("Keep saving Raviz for this reward.");
inline const QString kRedemptionPending =
    QStringLiteral("Your parent already has this reward request.");
inline const QString kActivityUnavailable =
    QStringLiteral("This practice is not available for this child. Choose an available activity "
                   "or their current lesson.");
inline const QString kMissionExpired =
    QStringLiteral("This mission’s deadline has passed. No Raviz were awarded.");
inline const QString kEvidencePending = QStringLiteral(
    "No matching result has met this mission’s target yet. Your normal Razur stays saved.");
inline const QString kBonusWaitingKid =
    QStringLiteral("Your mission bonus is waiting for your parent’s Raviz.");
inline const QString kBonusWaitingParent =
    QStringLiteral("Your parent Zovu budget needs more Raviz to award this mission.");
inline const QString kAttemptStaysSaved =
    QStringLiteral("Your mission attempt stays saved. Try checking again.");
inline const QString kResultStaysSaved =
    QStringLiteral("Your game result stays saved. Connect to confirm it, then check Raviz.");
} // namespace zovu_text

struct ZovuControllerOptions {
    // None: a new client on "/player" in Kid Mode and "/families" otherwise.
    std::shared_ptr<FamilyRepository> repository;
    bool kidMode = false;
    std::optional<QString> familyId; // none on a child's device
    QString playerName;
    QString playerId;
    // The attempt journal's collaborators; each is required.
    ZovuAttemptRecovery::Sources recovery;
};

// The Zovu state of one hub: the home of the player in view, the family's players, the read or
// command under way, the texts after each outcome and a command kept for an exact retry. It
// talks to the family back-end through its client only, keeps each player's last confirmed home
// in the presentation cache, and turns saved game attempts into mission verifications. An answer
// is taken only for the player, the generation and the sign-in scope it was asked in; once the
// scope changes it locks for good. UI thread only.
class ZovuController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kReturnRefreshMicros = 30'000'000;
    static constexpr int kMaxVerifyKeys = 60;
    static constexpr int kMaxEvidenceChecks = 60;
    static constexpr int kMaxCommandsPerPass = 3;
    static constexpr qint64 kFundingPauseMs = 30'000;

    explicit ZovuController(ZovuControllerOptions options, QObject* parent = nullptr);
    ~ZovuController() override;

    const std::shared_ptr<FamilyRepository>& repository() const { return repository_; }
    ZovuAttemptRecovery& recovery() { return *recovery_; }
    const std::optional<QString>& familyId() const { return familyId_; }
    bool kidMode() const { return kidMode_; }
    const QString& playerId() const { return playerId_; }
    const QString& playerName() const { return playerName_; }
    const QList<FamilyPlayer>& players() const { return players_; }
    const std::optional<ZovuHome>& home() const { return homeRecord_; }
    const std::optional<ZovuCommand>& pendingCommand() const { return pending_; }
    const std::optional<ZovuCommand>& acknowledgedCommand() const { return acknowledgedCommand_; }
    const std::optional<ZovuCommandAnswer>& acknowledgedAnswer() const {
        return acknowledgedAnswer_;
    }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<QString>& errorCode() const { return errorCode_; }
    int attemptRevision() const { return attemptRevision_; }
    bool loading() const { return loading_; }
    bool sending() const { return sending_; }
    bool locked() const { return locked_; }
    bool confirmed() const { return confirmed_; }
    // Microseconds since the epoch on the presentation cache's clock.
    const std::optional<qint64>& confirmedAt() const { return confirmedAt_; }
    int generation() const { return generation_; }
    int scopeRevision() const { return scopeRevision_; }
    bool disposed() const { return disposed_; }
    bool removed() const { return removed_; }
    bool confirming() const { return confirming_; }

    // The hub's own writes: a list it already loaded, a paging failure, a launch outcome.
    void setPlayers(QList<FamilyPlayer> players);
    void setError(std::optional<QString> error);
    void setNotice(std::optional<QString> notice);

    // The player path: "/zovu" in Kid Mode, else "/" + family + "/players/" + player + "/zovu"
    // with each id as one encoded segment; none for an id no path can carry.
    std::optional<QString> path() const;
    bool available() const;
    bool canAct() const;
    // False only while the last confirmation is under 30 seconds old on a clock that has not
    // gone back.
    bool needsReturnRefresh() const;

    // Presentation-cache keys of a player.
    QString homeKey(const QString& playerId) const;
    QString fundingRetryKey(const QString& playerId) const;
    QString evidenceChecksKey(const QString& playerId) const;

    // Completes when the read, and any verification pass it started, ends. Calls for the same
    // player and generation share one read; the verification wish of any of them is kept.
    QCoro::Task<void> refresh(bool force = false, bool verifyMissions = true);
    // The answer, or none when nothing was sent or the command failed. A retry re-sends the
    // pending command unchanged, with its own "requestId".
    QCoro::Task<std::optional<ZovuCommandAnswer>> send(ZovuCommand command, bool quiet = false,
                                                       bool retry = false);
    // Confirms one mission from its saved attempts, or asks the server to find the evidence.
    QCoro::Task<std::optional<ZovuCommandAnswer>> verifyMission(ZovuMission mission,
                                                                bool quiet = false);
    QCoro::Task<void> select(FamilyPlayer player);
    // The next page of one list of the home, appended in place. Nothing is asked without a
    // cursor; a page whose "items" is not a list of objects counts as failed and changes
    // nothing; an answer for another player or scope is dropped.
    enum class PageLoad { appended, lastPage, dropped, failed };
    QCoro::Task<PageLoad> loadMore(ZovuSectionKind section);
    // Every page of the family's players (parent only); failures are ignored.
    QCoro::Task<void> loadChildren();

    // Once; closes the client and the journal.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    struct RefreshRun;

    void notify();
    void lock();
    bool current(int generation) const;
    bool samePlayer(const QString& playerId, int revision) const;
    void setHome(std::optional<Json> home);
    void removeTarget(const QString& playerId);
    QCoro::Task<void> readPresentation(int generation, std::shared_ptr<RefreshRun> run);
    QCoro::Task<void> confirmPendingMissions();
    void forgetAcceptedInBackground(const Json& answer, const QString& playerId, int revision);
    QCoro::Task<void> forgetAccepted(QString missionId, qint64 occurrence, QString playerId,
                                     int revision);
    bool fundingRetryPaused(const QString& playerId) const;
    void pauseFundingRetry(const QString& playerId);
    bool missingEvidence(const QString& playerId, const QString& key) const;
    void rememberMissingEvidence(const QString& playerId, const QString& key);
    QString commandError(const std::optional<QString>& code) const;

    std::shared_ptr<FamilyRepository> repository_;
    std::unique_ptr<ZovuAttemptRecovery> recovery_;
    std::optional<QString> familyId_;
    bool kidMode_ = false;
    QString playerId_;
    QString playerName_;
    QList<FamilyPlayer> players_;
    std::optional<Json> home_;
    std::optional<ZovuHome> homeRecord_;
    std::optional<ZovuCommand> pending_;
    std::optional<ZovuCommand> acknowledgedCommand_;
    std::optional<ZovuCommandAnswer> acknowledgedAnswer_;
    std::optional<QString> error_;
    std::optional<QString> notice_;
    std::optional<QString> errorCode_;
    int attemptRevision_ = 0;
    bool loading_ = false;
    bool sending_ = false;
    bool locked_ = false;
    bool confirmed_ = false;
    std::optional<qint64> confirmedAt_;
    int generation_ = 0;
    int scopeRevision_ = 0;
    bool disposed_ = false;
    bool removed_ = false;
    std::shared_ptr<RefreshRun> refresh_;
    QSet<QString> verifyAttempts_;
    bool confirming_ = false;
    QMetaObject::Connection scopeListening_;
};

} // namespace tessaly::family
