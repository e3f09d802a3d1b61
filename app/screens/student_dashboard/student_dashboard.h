#pragma once

#include "app/core/owned_task.h"
#include "app/db_helper/learner_row.h"
#include "app/features/gamification/arcade/factory/arcade_tab.h"
#include "app/features/student_dashboard/state/student_dashboard_controller.h"
#include "app/features/student_dashboard/student_dashboard_store.h"
#include "app/onboarding/lesson_guides.h"
#include "app/screens/student_dashboard/student_dashboard_lists.h"
#include "app/screens/support/vessa_help.h"
#include "app/ui/route_close.h"
#include "app/ui/screen_registry.h"
#include "app/ui/target_key.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tessaly::stories {
class CentreStoryRepo;
}
namespace tessaly::repositories {
class SettingsRepository;
}
namespace tessaly::institution {
struct CentreDashboardServices;
}
namespace tessaly::gamification {
class RewardsDisplayLoader;
template <class T> class RewardsDisplayState;
} // namespace tessaly::gamification
namespace tessaly::arcade {
class DodarAderur;
}
namespace tessaly::widgets {
struct EditedStudent;
struct LearnerComponentServices;
} // namespace tessaly::widgets

namespace tessaly::shared {
class DashboardViewModeController;
}
namespace tessaly::arcade {
class StoreAssetCache;
}
namespace tessaly::gamification {
struct StudentGameSummary;
}

namespace tessaly::screens {

class StudentDashboardLayout;
class LatestValueSaves;

// What the dashboard screen works over.
struct StudentDashboardScreenServices {
    std::shared_ptr<student_dashboard::StudentDashboardControllers> controllers; // required
    std::shared_ptr<student_dashboard::StudentDashboardStore> store;             // required
    std::shared_ptr<stories::CentreStoryRepo> centreStories;
    // The packaged asset keys; the asset manifest when empty.
    std::function<QCoro::Task<QStringList>()> assetKeys;
    std::chrono::milliseconds centreMergeLimit{std::chrono::seconds(6)};

    // The page: the look all dashboards share (no view switch without it), the Lumarok journey
    // of a learner (slug, what opens a world; none without it) and the store's artwork.
    std::shared_ptr<shared::DashboardViewModeController> look;
    std::function<QWidget*(QString slug, std::function<void(QString world)> openWorld)> journey;
    std::shared_ptr<arcade::StoreAssetCache> artwork;
    // The learner's game summary for the statistics panel (none: the panel says it is missing).
    std::function<std::shared_ptr<
        gamification::RewardsDisplayState<gamification::StudentGameSummary>>(QString slug)>
        gameSummary;

    // The launches, the identity block and the quick runs.
    // The tested reading speed and the avatar dialog's values are stored through it.
    std::shared_ptr<repositories::SettingsRepository> settings;
    // Sending a lesson home goes through a facade of its own.
    std::shared_ptr<const institution::CentreDashboardServices> centreDashboard;
    // The learner's wallet and game summary.
    std::shared_ptr<gamification::RewardsDisplayLoader> rewards;
    // The avatars and the avatar dialog.
    std::shared_ptr<const widgets::LearnerComponentServices> learnerComponents;
    // The centre's evaluations dialog for a learner (name, slug): true when staff chose to record
    // an assessment, none when it was closed otherwise.
    std::function<QCoro::Task<std::optional<bool>>(QWidget* context, QString name, QString slug)>
        centreEvaluations;
    // Local time now (session ids, the day a lesson is sent home); the clock when empty.
    std::function<QDateTime()> now;
};
inline constexpr ui::ScreenServiceKey<StudentDashboardScreenServices> kStudentDashboardServices{
    "student_dashboard"};

// What the saved-settings block says about where the settings came from.
struct SettingsStatusTexts {
    QString sourceLabel;
    QString summary;
    QString availability;
    QString syncStatus; // "Sync status: " and the reason; empty without one
};
SettingsStatusTexts settingsStatusTexts(const student_dashboard::StudentDashboardState& state,
                                        bool afrikaans);

// One learner's dashboard: its lifecycle, saving, refreshing, the exit flow and the story and
// file lists the pickers offer. The settings logic lives in the controller.
class StudentDashboard : public QWidget, public app::RouteCloseGuard {
    Q_OBJECT
public:
    enum class ExitChoice { keepEditing = 1, discard = 2, save = 3 };

    StudentDashboard(std::shared_ptr<const StudentDashboardScreenServices> services,
                     QVariantMap studentData, bool openedByCentre,
                     const QString& openingLanguage = {}, QWidget* parent = nullptr);
    ~StudentDashboard() override;

    const student_dashboard::StudentDashboardArgs& args() const { return args_; }
    student_dashboard::StudentDashboardController& controller() const { return *controller_; }
    const student_dashboard::StudentDashboardState& state() const;
    bool openedByCentre() const { return openedByCentre_; }
    QLineEdit* nameField() const { return nameField_; }

    // Saves everything the dashboard edits; false when the main save failed.
    QCoro::Task<bool> saveSettings();
    void refreshDashboard();
    // The exit flow; every attempt to leave the page comes here.
    void requestExit();
    bool routeMayClose() override;

    void setPickedTicketGroup(std::optional<QString> group) {
        pickedTicketGroup_ = std::move(group);
    }
    void setPendingJourneySelection(std::optional<QStringList> sections);
    QStringList journeySections() const;
    void stageJourneySelection();
    // A lesson launch from the screen is under way (the exit flow waits for it).
    void setLaunching(bool launching) { launching_ = launching; }

    bool refreshing() const { return refreshing_; }
    bool refreshed() const { return refreshed_; }
    bool closing() const { return closing_; }
    bool exitInProgress() const { return exitInProgress_; }
    bool savingOnExit() const { return savingOnExit_; }
    QString refreshTooltip() const;

    QString settingsSourceLabel() const;
    QString settingsStatusSummary() const;
    QString settingsAvailabilitySummary() const;
    bool remoteSettingsAvailable() const;
    std::optional<QString> settingsCloudFailureReason() const;
    // "Sync status: " and the reason, or empty without one.
    QString syncStatusLine() const;
    void showSavedSettingsTip();

    // Lists.
    void ensureStoryFilesFuture();
    void ensurePerceptFutures();
    QCoro::Task<StoryFileMap> getAllStoryFilesMerged(QString language, QString level);
    // The story list shown for the state's language and level, once it has been read.
    std::optional<StoryFileMap> currentStories() const { return currentStories_; }
    std::optional<QString> effectiveReadingStory() const;
    std::optional<QStringList> perceptReadingList() const { return perceptReading_; }
    std::optional<QStringList> perceptSpellingList() const { return perceptSpelling_; }
    std::optional<QStringList> sightWordList() const;
    QCoro::Task<QStringList> sightWordsFor(QString language);
    QCoro::Task<void> saveAdvPercepSettings(std::optional<int> ms, std::optional<QString> story);
    QString studentFranchiseId() const;

    QString lastNotice() const { return lastNotice_; }
    QDialog* exitDialog() const { return exitDialog_; }

    // ---- Layout ----
    const StudentDashboardScreenServices& screenServices() const { return *services_; }
    StudentDashboardLayout* page() const { return page_; }
    // ---- Launches, crew actions, guide, identity, speed entry and quick runs ----
    using ArcadeTab = arcade::ArcadeTab;

    // "Join Play Journey": the quick save, then the lesson hub with the dashboard's settings.
    void play();
    // The crew actions.
    void save();
    void evaluate();
    void reportCard();
    void markOnlineStudent();
    void openArcade(ArcadeTab tab);
    bool launching() const { return launching_; }
    // The hub's lesson overrides for the learner map after the quick save.
    static QVariantMap lessonOverrides(const student_dashboard::StudentDashboardState& state,
                                       const std::optional<QString>& pickedTicketGroup);
    // The grade "/evaluate" gets: 0 for grade R, else the first number of the school grade or
    // grade; 1 without one.
    static int evaluationGrade(const db::LearnerRow& student);

    // Guide keys: one per control name and per station name, the same on every request; the
    // screen's named keys ("studentDashboardPlay", ...) by their label.
    onboarding::TargetKey guideControl(const QString& name);
    onboarding::TargetKey guidePanel(const QString& name);
    onboarding::TargetKey namedKey(const QString& label);
    onboarding::StudentDashboardGuideTargets guideTargets();
    // Opens the station or panel a guide step needs, then waits for the frame (and 200 ms more
    // unless motion is reduced).
    QCoro::Task<void> revealGuideSection(QString section);
    // One guide sequence at a time; the story and file defaults wait while one runs.
    QCoro::Task<void> runReadOnlyGuide(std::function<QCoro::Task<void>()> run);
    bool guideRunning() const { return guideRunning_; }
    // The automatic start after the first frame: asked by the route or handed over by the centre.
    void maybeRunStudentDashboardGuide();
    std::vector<support::VessaScreenHelpAction> studentDashboardHelpActions();

    // The identity block at the head of mission control, and its large avatar with the edit
    // badge (the badge opens the avatar dialog).
    QWidget* missionControlIdentity(QWidget* parent);
    // The learner's wallet as the identity block and the collection show it; null without the
    // rewards display or a slug.
    std::shared_ptr<gamification::RewardsDisplayState<arcade::DodarAderur>> walletState();
    QWidget* bigAvatar(QWidget* parent);
    void editAvatar();
    // What the avatar dialog reported on save.
    QCoro::Task<void> applyEditedAvatar(widgets::EditedStudent edited);

    // A labelled slider with a numeric entry, both within 10..maximum (a SpeedControl).
    QWidget* buildSpeedControl(int divisions, onboarding::TargetKey key, const QString& label,
                               int maximum, std::function<void(int)> onChanged, const QString& unit,
                               int value, bool enabled = true,
                               std::function<void(int)> onChangeEnd = {},
                               QWidget* parent = nullptr);
    // The checkbox that takes one lesson section in or out of the Play Journey.
    QCheckBox* journeyCheckbox(const QString& sectionId, QWidget* parent);
    void setJourneySection(const QString& sectionId, bool ticked);
    // Puts every journey box's tick and enabled state in line with the screen (after a state
    // change, a launch, the exit flow).
    void syncJourneyBoxes();

    // The ticket station's group and speed are stored at once; ticket saves run one at a time
    // and the changes made during one are carried by one following save of the latest values.
    void changeTicketSpeed(int ms);
    void pickTicketGroup(const QString& group);
    QCoro::Task<void> saveTicketSettingsInTurn();
    LatestValueSaves& ticketSaves();

    // The quick runs by their identifier ("play_reading", ...); a guard without its story or
    // file does nothing.
    void runQuickRun(const QString& identifier);
    QWidget* quickRunButton(const QString& identifier, QWidget* parent);
    static const QStringList& quickRunIdentifiers();
    // The word list the word game gets for a language and word-game level.
    static QString hangmanPath(const QString& language, const QString& level);

Q_SIGNALS:
    // The screen closed, with true when a save of this visit succeeded.
    void closed(QVariant result);
    void listsChanged();
    // The refresh flags changed.
    void flagsChanged();
    // The ticked journey sections or the launching flag changed.
    void journeyChanged();

protected:
    // The guide may start after the first frame.
    void showEvent(QShowEvent* event) override;

private:
    QString text(const char* key) const;
    void showNotice(const QString& text);
    void onState(const student_dashboard::StudentDashboardState& previous,
                 const student_dashboard::StudentDashboardState& next);
    async::OwnedTask ensureLocalStudentRow();
    async::OwnedTask runExit();
    async::OwnedTask runRefresh();
    async::OwnedTask closeDashboard();
    async::OwnedTask loadStoryList(QString language, QString level, QString key);
    async::OwnedTask refreshCentreStories(QString language, QString level, QString key);
    async::OwnedTask loadPerceptLists();
    async::OwnedTask followLanguage(QString language, std::optional<QString> previousList);
    QCoro::Task<QStringList> assetKeys();
    void setBlocking(bool blocking, bool saving);

    std::shared_ptr<const StudentDashboardScreenServices> services_;
    db::LearnerRow studentData_;
    bool openedByCentre_ = false;
    student_dashboard::StudentDashboardArgs args_;
    std::shared_ptr<student_dashboard::StudentDashboardController> controller_;
    int listener_ = 0;
    QLineEdit* nameField_ = nullptr;
    QVBoxLayout* pageColumn_ = nullptr;
    QWidget* blocker_ = nullptr;
    QLabel* savingOverlay_ = nullptr;
    QPointer<QDialog> exitDialog_;
    std::optional<QString> pickedTicketGroup_;
    std::optional<QStringList> pendingJourney_;
    bool launching_ = false;
    bool refreshing_ = false;
    bool refreshed_ = false;
    bool closing_ = false;
    bool exitInProgress_ = false;
    bool savingOnExit_ = false;
    bool savedThisVisit_ = false;
    QString lastNotice_;

    // Launches, guide, identity, speed entry and quick runs.
    QString actionText(const char* key) const;
    QDateTime now() const;
    QString slugOfState() const;
    async::OwnedTask runPlay();
    async::OwnedTask runSave();
    async::OwnedTask runEvaluate();
    async::OwnedTask runMarkOnline();
    async::OwnedTask runOpenArcade(ArcadeTab tab);
    async::OwnedTask runGuideStart();
    async::OwnedTask runQuickRunAwaited(QString route, QVariantMap arguments);
    async::OwnedTask storeTestedWpm(QString slug, QVariant value);
    async::OwnedTask runEditedAvatar(widgets::EditedStudent edited);
    QHash<QString, onboarding::TargetKey> guideControls_;
    QHash<QString, onboarding::TargetKey> guidePanels_;
    QHash<QString, onboarding::TargetKey> namedKeys_;
    QList<QPointer<QCheckBox>> journeyBoxes_;
    bool guideRunning_ = false;
    bool guideStarted_ = false;
    std::shared_ptr<LatestValueSaves> ticketSaves_;
    std::shared_ptr<gamification::RewardsDisplayState<arcade::DodarAderur>> wallet_;

    // Story lists by "language|level", the pairs whose centre merge has started, the shown one.
    QHash<QString, StoryFileMap> storyCache_;
    QSet<QString> storyLoading_;
    QSet<QString> mergedKeys_;
    QSet<QString> refreshedKeys_;
    std::optional<StoryFileMap> currentStories_;
    QString lastLanguage_, lastLevel_;
    bool storyStarted_ = false;
    bool perceptStarted_ = false;
    std::optional<QStringList> perceptReading_, perceptSpelling_;
    QHash<QString, QStringList> sightWords_;
    QString sightWordLanguage_;

    // Layout.
    void buildPage(bool afrikaans);
    StudentDashboardLayout* page_ = nullptr;
    bool pageAfrikaans_ = false;
    bool shownOnce_ = false;
};

} // namespace tessaly::screens
