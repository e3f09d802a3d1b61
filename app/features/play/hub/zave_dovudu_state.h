#pragma once

#include "app/db_helper/learner_row.h"
#include "app/db_helper/result_row.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/rewards/lesson_reward_failures.h"
#include "app/features/gamification/rewards/lesson_reward_session.h"
#include "app/features/gamification/rewards/local_lesson_reward_factory.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"
#include "app/features/play/hub/lesson_celebration_inputs.h"
#include "app/features/play/hub/lesson_completion_links.h"
#include "app/features/play/hub/play_hub_settings.h"
#include "app/features/play/play_progress.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/utils/lesson_sections.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::gamification {
class SpellingRewardAttempt;
class LessonRewardJournal;
} // namespace tessaly::gamification

namespace tessaly::play {

struct LessonResultInputs;

// The callable an activity runs when its section is finished.
using SectionCompletion = gamification::SectionCompletion;
// The evidence of one assessed module, handed to its activity.
using RewardAttemptHandle = std::shared_ptr<gamification::SpellingRewardAttempt>;

// What the hub is opened with.
struct ZaveDovuduOpening {
    QString studentSlug;
    std::optional<QString> sessionId;
    std::optional<QString> franchiseId;
    bool isDoAtHome = false;
    std::optional<QString> assignmentDay;
    std::optional<QString> assignmentSlot;
    std::optional<QString> storyLabel;
    std::optional<QVariantMap> lessonOverrides;
    std::optional<QString> assignmentId;
    bool returnsResultMap = false;
    // The raw arguments of the route that shows the hub; invalid for a directly pushed hub.
    QVariant routeArguments;

    // The options the "/play" route reader builds.
    static ZaveDovuduOpening fromRouteOptions(const QVariantMap& options);
};

// The learner data the hub reads and writes.
class PlayHubGateway {
public:
    virtual ~PlayHubGateway() = default;
    virtual QCoro::Task<QList<db::LearnerRow>> studentsBySlug(QString slug) = 0;
    // Saves the learner as a row, then reads it back by slug or number.
    virtual QCoro::Task<std::optional<db::LearnerRow>>
    saveAndReadStudent(db::LearnerRow learner, std::optional<QString> franchiseId) = 0;
    virtual QCoro::Task<std::optional<QVariantMap>> selectedFile(QString feature, QString slug) = 0;
    virtual QCoro::Task<void> upsertSelectedFile(QString feature, QString fileName,
                                                 QString language, QString slug,
                                                 qint64 speedMs) = 0;
    virtual QCoro::Task<void> replaceResultForSession(QStringList types, QVariantMap row) = 0;
    // The learner's newest settings (cloud or local), or none.
    virtual QCoro::Task<std::optional<QVariantMap>> loadStudentSettings(QString slug) = 0;
    virtual QCoro::Task<NarrationBase> narrationSettings(QString slug) = 0;
    virtual QCoro::Task<std::optional<QString>> currentScopeKey() = 0;
    virtual QCoro::Task<std::optional<stories::CentreStoryLoad>>
    centreStory(QString franchiseId, QString language, QString level, QString story) = 0;
    // Launch overrides may name files only inside this folder.
    virtual QString centreStoryRoot() const = 0;
    // The sight-word lists of a language in the asset bundle.
    virtual QCoro::Task<QStringList> sightWordLists(QString language) = 0;
    virtual QCoro::Task<QString> readFile(QString path) = 0;
    virtual QCoro::Task<QString> readAsset(QString path) = 0;
    virtual void startPresence(QString slug) = 0;
    virtual void lifecycleChanged(Qt::ApplicationState state) = 0;
    virtual void disposePresence() = 0;
};

// The rewards engine as the hub uses it.
class PlayHubRewards {
public:
    virtual ~PlayHubRewards() = default;
    virtual QCoro::Task<std::optional<gamification::RewardAccountState>>
    accountState(QString slug) = 0;
    virtual QCoro::Task<std::optional<gamification::LessonRewardSession>>
    prepare(QString slug, QString sessionId, std::optional<QString> assignmentId, Json manifest,
            bool progressBegan) = 0;
    virtual QCoro::Task<std::optional<gamification::LessonRewardResult>>
    completeSection(QString slug, gamification::LessonRewardSession session, QString module) = 0;
    virtual QCoro::Task<gamification::PendingLessonEstimate>
    pendingEstimate(QString slug, gamification::LessonRewardSession session, QString module) = 0;
    virtual QCoro::Task<QList<QVariantMap>> sectionRows(QString owner, QString slug,
                                                        QString sessionId) = 0;
    virtual QCoro::Task<void> recordSection(QString owner, QString slug, QString sessionId,
                                            QString module) = 0;
    // Whether the lesson journal holds a reward session for (owner, slug, session id).
    virtual QCoro::Task<bool> hasJournaledSession(QString owner, QString slug,
                                                  QString sessionId) = 0;
    virtual QCoro::Task<void> recover(QString slug) = 0;
    virtual QCoro::Task<gamification::LessonRewardTotals> totals(QString slug,
                                                                 QString sessionId) = 0;
    // The evidence of one module, reporting its completion through `onComplete`.
    virtual RewardAttemptHandle attempt(gamification::LessonRewardSession session, QString slug,
                                        QString module, SectionCompletion onComplete) = 0;
};

// What the hub shows and opens around itself: routes, dialogs, notices and its audio.
class PlayHubHost {
public:
    virtual ~PlayHubHost() = default;
    // Pushes a named route and waits for the value it closes with; fails when it cannot open.
    virtual QCoro::Task<QVariant> pushRoute(QString route, QVariantMap arguments) = 0;
    virtual QCoro::Task<QVariant> openEyeKinetics(QVariantMap arguments,
                                                  SectionCompletion onCompleted) = 0;
    enum class WritingChoice { Close, OpenSpelling, Completed };
    virtual QCoro::Task<WritingChoice> writingPrompt(QString title, QStringList words,
                                                     bool offerSpelling) = 0;
    virtual QCoro::Task<void> writingResult(gamification::SectionRewardFeedback feedback,
                                            int wordCount) = 0;
    // The chosen flash time, or none when cancelled.
    virtual QCoro::Task<std::optional<qint64>> practiceSpeed(qint64 initialMs) = 0;
    struct SightWordsChoice {
        QString file;
        qint64 ms = 0;
    };
    virtual QCoro::Task<std::optional<SightWordsChoice>>
    sightWordsSetup(QStringList choices, QString selected, qint64 initialMs) = 0;
    virtual void notice(QString text) = 0;
    // A notice with the action "Practice without rewards".
    virtual void practiceOffer(QString text, std::function<void()> onPractice) = 0;
    virtual void cue(QString name) = 0;
    virtual void setAudioActive(bool active) = 0;
    // The mission-complete overlay; completes once it is closed (its `onDone` is the host's).
    virtual QCoro::Task<void> missionComplete(LessonCelebrationInputs inputs) = 0;
    // Closes the hub's route with the value its opener receives.
    virtual void closeRoute(QVariant result) = 0;
};

// The play hub's state: start-up, the background refresh and cloud merge, the launchers and the
// section rewards. Work that waits holds the state alive; `dispose()` marks the hub gone, and
// every step checks that after its waits.
class ZaveDovuduState : public QObject, public std::enable_shared_from_this<ZaveDovuduState> {
    Q_OBJECT
public:
    struct Deps {
        std::shared_ptr<PlayHubGateway> gateway;
        std::shared_ptr<PlayHubRewards> rewards;
        std::shared_ptr<PlayHubHost> host;
        std::shared_ptr<Preferences> preferences;
        std::shared_ptr<PlayProgressRegistry> progress;
        std::chrono::milliseconds refreshLimit = std::chrono::seconds(3);
        std::shared_ptr<const LessonCompletionLinks> completion;
        // How long a finished lesson waits for the arcade's lesson reward.
        std::chrono::milliseconds lessonRewardLimit = std::chrono::seconds(8);
        // The local time of the completion; the system clock when none.
        std::function<QDateTime()> now;
    };

    static inline const QString kStudentMissing =
        QStringLiteral("Student data missing on this device. Please sync again.");
    static inline const QString kAccountChangedReopen =
        QStringLiteral("Your account changed. Reopen this learner’s lesson.");
    static inline const QString kSettingsRefreshed =
        QStringLiteral("Lesson settings refreshed. Choose one of the selected activities.");
    static inline const QString kPracticeBeforeSession =
        QStringLiteral("Practice lesson: this progress began before a reward session was issued.");
    static inline const QString kPracticeSelected =
        QStringLiteral("Practice selected: results save and sync, without XP or Razur.");
    static inline const QString kCompleteOneSection =
        QStringLiteral("Complete at least one section before submitting your lesson.");
    static inline const QString kStudentIdMissing =
        QStringLiteral("Student ID missing. Open from the dashboard and try again.");
    static inline const QString kArcadeNotFound = QStringLiteral("Arcade screen not found.");

    // Refuses missing dependencies (std::invalid_argument).
    ZaveDovuduState(ZaveDovuduOpening opening, Deps deps);
    ~ZaveDovuduState() override;

    // Start-up, once; the task ends when the hub leaves its waiting state.
    QCoro::Task<void> initFromArgs();
    // The hub leaves the screen: presence ends, nothing more is shown or written by late steps.
    void dispose();
    bool mounted() const { return mounted_; }
    void applicationStateChanged(Qt::ApplicationState state);

    // Read by the page.
    const ZaveDovuduOpening& opening() const { return opening_; }
    const PlayHubSettings& settings() const { return settings_; }
    // Empty until start-up has found the learner.
    const db::LearnerRow& student() const { return student_; }
    bool loading() const { return loading_; }
    bool launching() const { return launching_; }
    bool finishing() const { return finishing_; }
    bool practiceOnly() const { return practiceOnly_; }
    bool appResumed() const { return appResumed_; }
    std::optional<QString> rewardNotice() const { return rewardNotice_; }
    const std::optional<gamification::LessonRewardSession>& rewardSession() const {
        return rewardSession_;
    }
    const std::optional<QStringList>& lessonSections() const { return lessonSections_; }
    const QHash<QString, QVariantMap>& sectionReviewDetails() const { return reviewDetails_; }
    int settingsRefreshGeneration() const { return settingsRefreshGeneration_; }

    QString progressSlug() const;
    QString progressScope() const;
    QString progressKey() const;
    QString resolvedStudentSlug() const;
    QString displayStory() const { return settings_.displayStory(); }
    QList<LessonSection> resolvedSections() const;
    QList<int> requiredProgressIndices() const;
    std::shared_ptr<PlayProgressController> progressCtrl() const;
    const PlayProgressState& progressRead() const { return progressCtrl()->state(); }

    QCoro::Task<void> saveProgress();

    // The background refresh (cloud merge, centre story, narration); awaited by the tests.
    QCoro::Task<void> refreshLaunchDataInBackground();
    QCoro::Task<void> mergeFirestoreStudentSettings(QString slug);
    QCoro::Task<void> resolveCentreStoryFiles();
    // Waits for the centre-story part of the launch refresh, when one runs.
    QCoro::Task<void> awaitOptionalLaunchRefresh();

    // The step start sequence of a card.
    QCoro::Task<void> startStep(int progressIndex);
    // Each section's launcher: true when the section was completed in this run.
    QCoro::Task<bool> launch(LessonSection section);

    // Section rewards.
    QCoro::Task<bool> prepareLessonReward();
    Json rewardManifest() const;
    QCoro::Task<QString> ensureSessionId();
    QCoro::Task<gamification::SectionRewardFeedback> saveSectionReward(QString sectionId);
    static gamification::SectionRewardFeedback sectionReceiptStatus(const Json& receipt,
                                                                    bool celebrate = false);

    // ---- the lesson's completion ----
    // The finish button (arcade false) and the arcade button: completes the lesson, then, for the
    // arcade, opens it over the hub. A failure is shown as a notice worded by its stage.
    QCoro::Task<void> finish(bool arcade = false);
    QCoro::Task<void> completeLesson(bool clearProgress, bool popWhenDone);
    gamification::LessonFinishStage finishStage() const { return finishStage_; }
    bool homeSubmitted() const { return homeSubmitted_; }
    // The story slugs of a level: the centre's own first, then those of the asset bundle.
    QCoro::Task<QStringList> loadStorySlugsForLevel(int level);
    // Never fails; skipped for a learner on the rewards scheme and for unsafe names.
    QCoro::Task<void> mirrorLessonXpToFirestore(qint64 xp, std::optional<double> previousAccuracy,
                                                QString sessionId, QString slug, double accuracy);
    QCoro::Task<bool> submitDoAtHomeCompletion(Json payload);
    QCoro::Task<void> setDoAtHomeStatus();
    QCoro::Task<void> persistCompletionReportRowsLocally(bool includeLessonDone,
                                                         QList<db::ResultRow> rows,
                                                         QString sessionId, QString slug);
    QCoro::Task<void> openArcade();

    // The lesson's spelling words (at most ten) and where the story's list lies in the assets.
    QCoro::Task<QStringList> loadSpellingWords();
    QString resolveSpellingAssetPath() const;

Q_SIGNALS:
    void changed();
    void optionalRefreshEnded();

private:
    QCoro::Task<std::optional<db::LearnerRow>> ensureLocalStudent(db::LearnerRow learner);
    void applyOverrides();
    QCoro::Task<void> applySelectedFiles();
    QCoro::Task<void> loadNarrationSettings(QString slug);
    QCoro::Task<void> runOptionalLaunchRefresh();
    bool mergeIsSafe() const;
    void reparseSections();
    std::optional<QVariantMap> routeMap() const;
    QVariantMap commonArguments(const QString& sessionId) const;
    SectionCompletion completionFor(const QString& sectionId);
    std::optional<RewardAttemptHandle> attemptFor(const QString& module);
    void offerPracticeLesson(const QString& message, const std::optional<QString>& scopeKey);
    void markDoneLater(int index);
    QCoro::Task<void> markDoneAndSave(int index);
    QCoro::Task<gamification::SectionRewardFeedback>
    confirmSectionReward(QString slug, gamification::LessonRewardSession session, QString sectionId,
                         QString claimKey, bool celebrate);
    QCoro::Task<bool> openNamed(LessonSection section);
    QCoro::Task<bool> openEyeKinetics();
    QCoro::Task<bool> openWritingWordsPrompt();
    QCoro::Task<bool> openPracticeSpelling();
    QCoro::Task<bool> openSightWordsAdjustAndStart();
    QCoro::Task<void> persistKitoLaunchSettings(QString file, qint64 ms);
    void keepReviewDetails(const QVariant& answer);
    const LessonCompletionLinks& completionLinks() const;
    QDateTime now() const;
    // The steps of completeLesson; those answering false end it there.
    struct Completion;
    QCoro::Task<bool> beginCompletion(Completion& c);
    QCoro::Task<bool> readRewardAccount(Completion& c);
    QCoro::Task<void> claimDoneSections(Completion& c);
    QCoro::Task<void> readSessionResults(Completion& c);
    QCoro::Task<void> awardLessonLocally(Completion& c);
    QCoro::Task<void> recordLocalAward(Completion& c);
    QCoro::Task<void> advanceAwardedLearner(Completion& c, QVariantMap& progressRow);
    LessonResultInputs completionInputs(const Completion& c) const;
    QCoro::Task<void> storeLessonResults(Completion& c);
    QCoro::Task<void> submitCompletion(Completion& c, bool clearProgress);
    QCoro::Task<void> readCompletionReward(Completion& c);
    QCoro::Task<void> showCompletion(Completion& c, bool popWhenDone);

    ZaveDovuduOpening opening_;
    Deps deps_;
    PlayHubSettings settings_;
    db::LearnerRow student_;
    std::optional<QStringList> lessonSections_;
    bool mounted_ = true;
    bool initialised_ = false;
    bool loading_ = true;
    bool launching_ = false;
    bool finishing_ = false;
    bool appResumed_ = true;
    bool practiceOnly_ = false;
    bool preparingReward_ = false;
    bool launchRefreshStale_ = false;
    bool optionalRefreshRunning_ = false;
    int settingsRefreshGeneration_ = 0;
    std::optional<gamification::LessonRewardSession> rewardSession_;
    std::optional<QString> rewardNotice_;
    QHash<QString, gamification::SectionRewardFeedback> sectionRewardFeedback_;
    QHash<QString, QVariantMap> reviewDetails_;
    gamification::LessonFinishStage finishStage_ = gamification::LessonFinishStage::progress;
    bool homeSubmitted_ = false;
    QDateTime lessonStartedAt_;
};

} // namespace tessaly::play

Q_DECLARE_METATYPE(tessaly::play::SectionCompletion)
