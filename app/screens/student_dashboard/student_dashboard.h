#pragma once

#include "app/core/owned_task.h"
#include "app/features/student_dashboard/state/student_dashboard_controller.h"
#include "app/screens/student_dashboard/student_dashboard_lists.h"
#include "app/ui/route_close.h"
#include "app/ui/screen_registry.h"

#include <QCoro/QCoroTask>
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

class QLabel;
class QLineEdit;

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::stories {
class CentreStoryRepo;
}

namespace tessaly::shared {
class DashboardViewModeController;
}
namespace tessaly::arcade {
class StoreAssetCache;
}

namespace tessaly::screens {

class StudentDashboardLayout;

// What the dashboard screen works over.
struct StudentDashboardScreenServices {
    std::shared_ptr<student_dashboard::StudentDashboardControllers> controllers; // required
    db::DBHelper* database = nullptr;                                            // required
    std::shared_ptr<stories::CentreStoryRepo> centreStories;
    // The packaged asset keys; the asset manifest when empty.
    std::function<QCoro::Task<QStringList>()> assetKeys;
    std::chrono::milliseconds centreMergeLimit{std::chrono::seconds(6)};

    // The page: the look all dashboards share (no view switch without it), the Lumarok journey
    // of a learner (slug, what opens a world; none without it) and the store's artwork.
    std::shared_ptr<shared::DashboardViewModeController> look;
    std::function<QWidget*(QString slug, std::function<void(QString world)> openWorld)> journey;
    std::shared_ptr<arcade::StoreAssetCache> artwork;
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
                     QVariantMap studentData, bool openedByCentre, QWidget* parent = nullptr);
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

Q_SIGNALS:
    // The screen closed, with true when a save of this visit succeeded.
    void closed(QVariant result);
    void listsChanged();
    // The refresh flags changed.
    void flagsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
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
    QVariantMap studentData_;
    bool openedByCentre_ = false;
    student_dashboard::StudentDashboardArgs args_;
    std::shared_ptr<student_dashboard::StudentDashboardController> controller_;
    int listener_ = 0;
    QLineEdit* nameField_ = nullptr;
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
    StudentDashboardLayout* page_ = nullptr;
    bool shownOnce_ = false;
};

} // namespace tessaly::screens
