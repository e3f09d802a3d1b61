#pragma once

#include "app/core/owned_task.h"
#include "app/features/affiliated/institution_dashboard/dashboard/centre_day_services.h"
#include "app/features/affiliated/institution_dashboard/dashboard/centre_notifications.h"
#include "app/features/affiliated/institution_dashboard/dashboard/dashboard_state.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learner_pages.h"
#include "app/features/affiliated/institution_dashboard/dashboard/pick_list.h"
#include "app/features/affiliated/institution_dashboard/dashboard/roster_card_rules.h"
#include "app/features/affiliated/institution_dashboard/dashboard/signed_in_centre.h"
#include "app/features/affiliated/institution_dashboard/services/centre_dashboard_services.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::institution {

class InstitutionDashboardController;
class DashboardDayAccess;
class DayNavigation;
class StartupChain;
struct DashboardLiveServices;
class CatchupTab;
class LearnersTab;
class LessonStarter;

// The roster day's loads, timing and writes over the dashboard's state.
class DashboardRosterLogic {
public:
    virtual ~DashboardRosterLogic() = default;

    // Takes the profile's start, length and special sessions; with reload, reloads the day.
    virtual QCoro::Task<void>
    applyRosterTimingFromProfile(InstitutionDashboardController& dashboard,
                                 std::optional<affiliated::TimetableProfile> profile,
                                 bool reload) = 0;
    // The centre's learner list.
    virtual QCoro::Task<void> loadStudents(InstitutionDashboardController& dashboard) = 0;
    // The shown day from the device, with the back-end's day pulled first when asked.
    virtual QCoro::Task<void> loadRoster(InstitutionDashboardController& dashboard, bool pull) = 0;
    // Stores one slot of the shown day as it is now and sends the day; false when nothing was
    // stored. The write runs after every write scheduled before it.
    virtual QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController& dashboard,
                                                  int slotIndex, bool showFeedback,
                                                  bool syncCloud) = 0;
    // The roster's view cache, background loads and writes for day changes and the live
    // refreshes; none leaves them to the loads above.
    virtual DashboardDayAccess* dayAccess() { return nullptr; }

    // ---- Timetable edits from the roster (slot sessions, links, deletes) ----
    // _saveRoster: the write runs after every roster write scheduled before it, and the day
    // reloads in the background after the last one. Without a write chain it runs at once.
    virtual QCoro::Task<bool> saveRoster(std::function<QCoro::Task<bool>()> write) {
        return write();
    }
    // _currentUserSlug, cleaned; "" when not known.
    virtual QString currentUserSlug() const { return {}; }
};

// A repeating timer; destroying the handle stops it.
using DashboardTimers = std::function<std::unique_ptr<QObject>(std::chrono::milliseconds period,
                                                               std::function<void()> onTick)>;
// Timers on the event loop.
DashboardTimers eventLoopTimers();

// The centre dashboard without its widgets: the state, the start order, the three timers, the
// roster card's operations and the placing of learners. The screen draws what it holds and
// redraws on changed().
class InstitutionDashboardController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRosterTick{3};
    static constexpr std::chrono::seconds kOutboxDrain{30};
    static constexpr std::chrono::seconds kCentreActivity{15};

    struct Args {
        QString franchiseId;
        QString franchiseName = QStringLiteral("Center");
        QString franchiseAvatar;
    };

    struct Deps {
        std::shared_ptr<const CentreDashboardServices> centre;
        // Built once the facade exists; it may keep the controller.
        std::function<std::shared_ptr<DashboardRosterLogic>(InstitutionDashboardController&)>
            makeLogic;
        std::function<QDateTime()> now;
        DashboardTimers timers;
        // Whether the screen is the navigator's top page and the application in the
        // foreground (or its state is not known yet).
        std::function<bool()> routeOnTop;
        std::function<bool()> applicationActive;
        // The dashboard's snack bar; the screen drops messages once it has closed.
        std::function<void(const QString&)> showSnackBar;
        // Asks whether to take the given number of selected learners off the roster.
        std::function<QCoro::Task<bool>(int count)> confirmRemoveSelected;
        // The dashboard's message of a key in the interface language, "%1" for a number.
        std::function<QString(const QString& key)> text;
        // The contract snapshot, the sync scope and the learners tab's lists for the start-up
        // and live refreshes; none leaves those sources out.
        std::shared_ptr<const DashboardLiveServices> live;
        // The learners tab, lessons and catch-ups; without them those tabs do nothing.
        std::shared_ptr<const CentreDayServices> day;
        CentreDayHooks dayHooks;
        // Evaluate, a learner's reports page and dashboard; empty hooks do nothing.
        LearnerPageHooks learnerPages;
        // ---- Centre notifications: the inbox, push taps and routing (none without them) ----
        std::shared_ptr<const CentreNotificationServices> notifications;
        CentreNotifications::Hooks notificationHooks;
        // The centre the sign-in stored; its name greets while the device holds no record of
        // the centre. None keeps the route's name.
        std::function<SignedInCentre()> signedInCentre;
    };

    // Every dependency is required (std::invalid_argument otherwise).
    InstitutionDashboardController(Deps deps, Args args, QObject* parent = nullptr);
    ~InstitutionDashboardController() override;

    const InstitutionDashboardState& state() const { return s_; }
    // For the loads and writes: they change the state and then call notifyChanged().
    InstitutionDashboardState& mutableState() { return s_; }
    void notifyChanged();
    InstitutionDashboardFacade& facade() const { return *facade_; }
    const Args& args() const { return args_; }
    const LearnerPageHooks& learnerPages() const { return deps_.learnerPages; }
    QDateTime now() const { return deps_.now(); }
    bool mounted() const { return mounted_; }

    // The first steps, in their order; the after-frame steps wait for runAfterFirstFrame().
    void start();
    // The steps scheduled for after the first frame, in the order they were scheduled.
    void runAfterFirstFrame();
    // The route's arguments as they stand: the centre record is fetched once per centre id.
    void routeArgumentsChanged(const QVariantMap& arguments);
    // Stops the timers and lets go of the timetable; later results find it unmounted.
    void dispose();

    bool dashboardVisible() const;
    bool isViewingToday() const;
    int currentSlotIndex() const;
    void setCurrentTab(int tab);

    // The timetable of the centre as it stands now, and what the roster reads of it.
    const InstitutionTimetableState* timetableState() const;
    std::shared_ptr<InstitutionTimetableController> timetableController() const;
    roster_card::RosterTimetable rosterTimetable() const;

    // Roster card.
    std::optional<contract::ClassSession> rosterSessionForSlot(int index) const;
    QList<int> availableRosterSessionSlots() const;
    int resolvedRosterSessionFocus() const;
    void focusCurrentRosterSession();
    void moveRosterSessionFocus(int step);
    void setRosterViewMode(DashboardRosterView mode);
    // Records the guided tour's anchor learner for the build under way.
    roster_card::RosterAnchor takeRosterAnchor();

    // The pick list of one slot as it stands now.
    PickList pickListFor(int slotIndex) const;
    // Whether the key is placed on the shown day now, in a slot other than the given one.
    bool placedElsewhere(const QString& key, int slotIndex) const;

    // Placing, moving and removing.
    QCoro::Task<void> assignStudentsToSlot(int slotIndex, QStringList slugs);
    void moveStudentToSlot(const QString& slug, int from, int to);
    void removeStudentFromSlot(int slotIndex, const QString& slug);
    void removeStudentByDrag(const QString& slug, int from);
    void toggleRosterSelectionMode();
    void toggleRosterStudentSelection(const QString& slug);
    void clearRosterSelection();
    struct SelectedStudent {
        int slotIndex;
        QString slug;
    };
    QList<SelectedStudent> selectedRosterStudents() const;
    QCoro::Task<void> removeSelectedRosterStudents();

    void showSnackBar(const QString& text) const;
    QString text(const QString& key) const { return deps_.text(key); }

    // ---- Days, the live schedule and the start-up loads ----
    DayNavigation& days() const { return *days_; }
    StartupChain& startup() const { return *startup_; }
    DashboardRosterLogic& rosterLogic() const { return *logic_; }
    DashboardDayAccess* dayAccess() const { return logic_->dayAccess(); }
    // The shown day without catch-ups: through the day access when there is one.
    QCoro::Task<void> loadShownRoster(bool refreshFromCloud, bool background);
    // The shown day's catch-ups through the load the catch-up tab sets; nothing until then.
    void setCatchupLoader(std::function<QCoro::Task<void>(bool force)> load);
    QCoro::Task<void> loadCatchups(bool force);
    // Runs fn after the first frame (in the order given), or after the next one once it is up.
    void afterNextFrame(std::function<void()> fn);

    // ---- The learners tab, lessons and catch-ups (none without their services) ----
    LearnersTab* learnersTab() const { return learners_.get(); }
    LessonStarter* lessons() const { return lessons_.get(); }
    CatchupTab* catchupTab() const { return catchups_.get(); }
    // The centre's learner list, as the start-up loads it.
    QCoro::Task<void> loadStudentsByFranchise();
    // Every source of the catch-up board refreshed; nothing without the catch-up tab.
    void invalidateCatchupTabProviders(bool force = true);

    // ---- Centre notifications (none without their services) ----
    CentreNotifications* notifications() const { return notifications_.get(); }

signals:
    void changed();
    // The 3-second beat while today's roster is shown: the current slot may have moved.
    void clockTicked();

private:
    async::OwnedTask persistMovedStudent(int from, int to);
    async::OwnedTask saveQuietly(int slotIndex, bool syncCloud);
    async::OwnedTask fetchCentreRecord(QString id);
    async::OwnedTask timetableSettled();
    void onTimetableChanged(const InstitutionTimetableState& state);
    void rosterTick();
    void outboxDrainTick();
    void centreActivityTick();
    void recomputeMarks();
    roster::RosterEntry entryFor(const QString& key) const;
    void removeFromSlot(int slotIndex, const QString& slug);

    Deps deps_;
    Args args_;
    InstitutionDashboardState s_;
    std::unique_ptr<InstitutionDashboardFacade> facade_;
    std::shared_ptr<DashboardRosterLogic> logic_;
    std::unique_ptr<TimetableControllerRegistry::Lease> timetable_;
    std::shared_ptr<InstitutionTimetableController> listened_;
    int listenId_ = -1;
    bool timetableWasLoading_ = false;
    std::vector<std::function<void()>> afterFrame_;
    std::unique_ptr<QObject> rosterTickTimer_;
    std::unique_ptr<QObject> outboxDrainTimer_;
    std::unique_ptr<QObject> centreActivityTimer_;
    bool started_ = false;
    bool mounted_ = true;
    // Days, the live schedule and the start-up loads.
    std::function<QCoro::Task<void>(bool force)> catchupLoader_;
    bool firstFrameDone_ = false;
    std::unique_ptr<DayNavigation> days_;
    std::unique_ptr<StartupChain> startup_;
    // The learners tab, lessons and catch-ups.
    std::unique_ptr<LearnersTab> learners_;
    std::unique_ptr<LessonStarter> lessons_;
    std::unique_ptr<CatchupTab> catchups_;
    // Centre notifications.
    std::unique_ptr<CentreNotifications> notifications_;
};

} // namespace tessaly::institution
