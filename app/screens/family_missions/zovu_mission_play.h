#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_missions/zovu_attempt_recovery.h"
#include "app/features/family_missions/zovu_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tessaly::gamification {
class IssuedRewardSession;
}

namespace tessaly::family {

class ZovuHub;

// A child's play of accepted missions inside the hub: sends the start, opens what the family
// service accepted (a home task's sheet, a lesson, an arcade game or a checked practice), ties
// each game round to its mission in the attempt journal, shows the mission's result and checks
// it, keeps the saved attempts of the player and re-checks them, and recovers a start that did
// not open. One launch at a time; every step after a wait goes on only while the hub's player
// and the sign-in scope are unchanged. Lives on the hub.
class ZovuMissionPlay : public QObject {
    Q_OBJECT
public:
    static inline const QString kStartSaved =
        QStringLiteral("Your mission start is saved. Tap Open mission to continue.");
    static inline const QString kLearningSaved =
        QStringLiteral("Your learning stays saved. Connect to check the mission result.");
    static inline const QString kResultStaysSaved =
        QStringLiteral("Your result stays saved on this device. Connect and check again.");
    static inline const QString kSessionChanged = QStringLiteral("Your session changed.");
    static constexpr int kSyncLimitMs = 15'000;

    // Installs itself in the hub: mission starts, "Retry confirmation", the result panel and
    // the saved-attempt panel.
    explicit ZovuMissionPlay(ZovuHub& hub);

    void start(const ZovuMission& mission);
    void resumeAccepted();
    void retryPending();
    void syncSavedResult();
    void reloadSavedAttempts();
    void checkOutcome(const ZovuMission& mission);
    // The child pages' game launch: onPlayAssigned when assigned, else onPlayAtLevel.
    void playKidGame(const QString& game, int level, const QString& language, bool assigned);

    const QList<ZovuRecoveredAttempt>& savedAttempts() const { return savedAttempts_; }
    const std::optional<ZovuMission>& savedMission() const { return savedMission_; }
    const std::optional<ZovuMission>& pendingStart() const { return pendingStart_; }
    bool checkingSaved() const { return checkingSaved_; }

    QWidget* outcomePanel();
    QWidget* savedProgressPanel();
    // The saved-attempt card for a list of attempts; "Open Lumarok" only with onOpen.
    static QWidget* savedAttemptsCard(const QList<ZovuRecoveredAttempt>& attempts, bool checking,
                                      bool canCheck, std::function<void()> onCheck,
                                      std::function<void()> onOpen, bool canOpen);

    // The round callback of an accepted game: journals the attempt, or fails with
    // kSessionChanged when the player or the scope moved on.
    QCoro::Task<void> bind(ZovuActivity activity, QString missionId, qint64 occurrence,
                           QString player, int revision,
                           const gamification::IssuedRewardSession& session);

private:
    bool identity(const QString& player, int revision) const;
    void finishLaunch();
    void changed();
    async::OwnedTask startTask(ZovuMission mission);
    QCoro::Task<void> openAccepted(ZovuMission mission, ZovuCommandAnswer answer, QString player,
                                   int revision);
    async::OwnedTask resumeTask();
    async::OwnedTask retryTask();
    QCoro::Task<void> verifyOutcome(ZovuMission mission);
    async::OwnedTask checkTask(ZovuMission mission);
    async::OwnedTask reloadTask();
    QCoro::Task<void> reload();
    async::OwnedTask syncTask();
    async::OwnedTask playTask(QString game, int level, QString language, bool assigned);
    QWidget* gamePage(const ZovuMission& mission, const ZovuActivity& activity, QString player,
                      int revision, std::shared_ptr<QPointer<QWidget>> holder);

    ZovuHub& hub_;
    QString player_;
    std::optional<ZovuMission> pendingStart_;
    std::optional<ZovuCommandAnswer> savedAnswer_;
    std::optional<ZovuMission> savedMission_;
    // The learner of the game page open now, and whether a round of it was played.
    std::optional<QString> openedLearner_;
    bool roundPlayed_ = false;
    QList<ZovuRecoveredAttempt> savedAttempts_;
    int attemptsGeneration_ = 0;
    int attemptRevision_ = 0;
    bool checkingSaved_ = false;
};

} // namespace tessaly::family
