#pragma once

#include "app/api/students_api.h"
#include "app/core/json.h"
#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_presentation/family_records.h"
#include "app/features/family_presentation/home_lesson.h"
#include "app/features/invoices/parent_invoice_repository.h"
#include "app/features/parent_dashboard/family_child.h"
#include "app/features/parent_dashboard/parent_dashboard_ports.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "app/features/parent_dashboard/parent_dashboard_store.h"
#include "app/features/parent_dashboard/parent_records.h"
#include "app/features/public/parent_dashboard_refresh.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/repositories/centre_repositories.h"
#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly {
class Preferences;
}
namespace tessaly::sync {
class NodeSyncService;
}
namespace tessaly::notifications {
class ActivityInboxController;
class ActivityInboxRepository;
class PushInboxBinding;
class PushTapSource;
} // namespace tessaly::notifications

namespace tessaly::parent {

// What the dashboard reads and asks for. The screen fills it from the services start-up made;
// tests hand in their own. Every member is required unless marked optional.
struct ParentDashboardDeps {
    std::shared_ptr<ParentDashboardStore> store;
    Preferences* preferences = nullptr;

    // The stored sign-in session and whether this device belongs to a child.
    std::function<QCoro::Task<SessionData>()> readSession;
    std::function<QCoro::Task<bool>()> isChildDevice;
    std::function<std::optional<QString>()> currentSyncScope;

    // The facade's operations; `disposeFacade` releases it with the dashboard (optional).
    std::function<QCoro::Task<api::StudentFetchResult>(
        SessionData, std::function<void(const QList<api::StudentDto>&)>)>
        fetchStudentsForSession;
    std::function<QCoro::Task<QList<HomeTask>>(bool force)> fetchHomeTasks;
    std::function<QCoro::Task<void>(QString assignmentId)> markHomeTaskViewed;
    std::function<void()> disposeFacade;

    std::function<QCoro::Task<void>(QString guardianSlug)> attachGuardianMapping;
    std::function<QCoro::Task<QList<repositories::CentreVm>>()> fetchCentres;
    std::function<QCoro::Task<std::optional<ParentTenantContext>>(SessionData)> cachedTenant;
    std::function<QCoro::Task<ParentTenantContext>(SessionData)> refreshTenant;

    // The outbox: the completions waiting or sent for these assignment ids, and a drain.
    std::function<QCoro::Task<QHash<QString, QString>>(QSet<QString>)> homeLessonSubmissions;
    std::function<QCoro::Task<void>(int limit)> drainOutbox;

    // A learner's visible invoices (the parent document lists, with their 30 s memory).
    std::function<QCoro::Task<QList<invoices::ParentInvoice>>(QString slug, bool force)>
        listInvoices;

    std::shared_ptr<ParentArcadePlayerSync> arcadeSync;
    std::shared_ptr<notifications::ActivityInboxRepository> inbox;
    // Push taps (the desktop never has one).
    std::shared_ptr<notifications::PushTapSource> pushTaps;

    // Made on first use; optional: without them the dashboard has no family players or home
    // schedule, and their refreshes do nothing.
    std::function<std::unique_ptr<DashboardFamilyPlayers>()> makeFamilyPlayers;
    std::function<std::unique_ptr<DashboardHomeSchedule>()> makeHomeSchedule;

    // The screen's route is the topmost one (optional: always).
    std::function<bool()> routeCurrent;
    // The application is resumed or has not said (optional: Qt's application state).
    std::function<bool()> resumed;
    std::function<QDateTime()> now; // optional: the clock
    // Whose lesson-submission signal refreshes the home tasks (optional: none is heard).
    sync::NodeSyncService* lessonSubmissions = nullptr;
};

// What the screen was opened with.
struct ParentDashboardArgs {
    std::optional<qint64> parentId;
    std::optional<QString> franchiseId;
    bool showAffiliationCard = true; // accepted for the routes; changes nothing
    // The route's arguments, which fill what the screen lacks: its parent id (a whole number)
    // and its centre id (when it names one, even an empty one).
    std::optional<qint64> routeParentId;
    std::optional<QString> routeFranchiseId;
};

// The parent dashboard's state: the family (guardian session first, else a local parent row),
// its home tasks, invoices, inbox, home schedule and arcade players, kept fresh by a 30 s poll
// while resumed, and dropped whole when the signed-in account or centre changes. Every result
// is applied only while the account scope it started under still holds.
class ParentDashboardController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 30 * 1000;
    static constexpr int kProgressDebounceMs = 200;
    static constexpr int kOutboxDrainLimit = 5;
    static constexpr qint64 kOutboxDrainGapMs = 20 * 1000;
    static constexpr qint64 kInvoiceGapMs = 60 * 1000;
    static inline const QString kNoParent =
        QStringLiteral("No parent linked. Please log in again.");
    static inline const QString kMissingUserSlug =
        QStringLiteral("Guardian account is missing a linked user slug.");

    // Refuses a missing required dependency (std::invalid_argument).
    ParentDashboardController(ParentDashboardDeps deps, ParentDashboardArgs args,
                              QObject* parent = nullptr);
    ~ParentDashboardController() override;

    // Wires the listeners and sets up the parent context once the event loop turns (the
    // screen's first frame).
    void start();
    // Releases everything; later results are dropped. Also run by the destructor.
    void dispose();

    // One full refresh (the view's retry and pull to refresh).
    QCoro::Task<void> load();
    QCoro::Task<void> initializeAdultContext();
    void refreshLiveLessonState(bool force = false);
    QCoro::Task<void> refreshInbox(bool force = false);
    // `students` given: those learners, and the 60 s gap does not apply.
    void refreshVisibleInvoiceCounts(bool force = false,
                                     std::optional<QList<FamilyChild>> students = std::nullopt);
    void refreshHomeSchedule(bool force = false);
    void refreshOnlinePlayerCards(qint64 parentId);
    void syncOnlinePlayers(qint64 parentId);
    void restoreTenantContext();
    QCoro::Task<void> refreshHomeAfterPush();
    // After a lesson was queued or sent: home tasks, inbox and family players, forced.
    void onLessonSubmission();
    void markHomeTaskViewed(const QString& assignmentId);

    // The process-wide inputs (wired by start()).
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onProgressChanged(const QString& studentSlug);
    void pollTick();

    // Who opens a tapped notification and says that it failed: the view's, set before start().
    void setActivityOpener(std::function<QCoro::Task<void>(ParentNotice)> open,
                           std::function<void()> showOpenFailed);

    // ---- state --------------------------------------------------------------------------
    const ParentDashboardArgs& args() const { return args_; }
    bool adultContextReady() const { return adultContextReady_; }
    bool disposed() const { return disposed_; }
    const std::optional<DashboardParent>& parentRow() const { return parent_; }
    const std::optional<DashboardCentre>& franchise() const { return franchise_; }
    // Same list object until the learners change (the attention memo relies on it).
    const QList<FamilyChild>& students() const { return *students_; }
    const QList<FamilyChild>& arcadePlayers() const { return arcadePlayers_; }
    const QList<HomeTask>& activeHomeTasks() const { return activeHomeTasks_; }
    const QList<HomeTask>& completedHomeTasks() const { return completedHomeTasks_; }
    int homeTasksRevision() const { return homeTasksRevision_; }
    bool homeTasksFromCache() const { return homeTasksFromCache_; }
    const QHash<QString, bool>& invoiceNotices() const { return invoiceNotices_; }
    const QHash<QString, QList<invoices::ParentInvoice>>& invoices() const { return invoices_; }
    const std::optional<QString>& invoiceScope() const { return invoiceScope_; }
    // The invoices while they belong to the current sync scope, else none.
    QHash<QString, QList<invoices::ParentInvoice>> initialInvoices() const;
    const std::optional<QString>& franchiseId() const { return franchiseId_; }
    bool showingSavedPlayers() const { return showingSavedPlayers_; }
    const std::optional<ParentTenantContext>& tenantContext() const { return tenantContext_; }
    ParentDashboardRefresh& refresh() const { return *refresh_; }
    // Loading: ready but neither loaded nor failed.
    bool loading() const;
    // Never loaded and the last run failed.
    bool loadFailed() const;
    QString lastErrorText() const;
    // Made on first use; null without a source.
    DashboardFamilyPlayers* familyPlayers();
    DashboardHomeSchedule* homeSchedule() const { return homeSchedule_.get(); }
    notifications::ActivityInboxController& homeInbox();
    notifications::ActivityInboxRepository& inboxRepository() const { return *deps_.inbox; }
    std::shared_ptr<notifications::ActivityInboxRepository> sharedInbox() const {
        return deps_.inbox;
    }
    notifications::PushInboxBinding* pushInbox() const { return pushInbox_.get(); }
    ParentArcadePlayerSync& arcadeSync() const { return *deps_.arcadeSync; }

    // ---- rules over the state ----------------------------------------------------------
    bool settled() const;
    bool sameAdultScope(int revision, const std::optional<QString>& scope) const;
    // The sync scope now, as the dashboard reads it (what sameAdultScope compares).
    std::optional<QString> syncScopeNow() const { return syncScope(); }
    bool dashboardVisible() const;
    // The parent row's id, else the screen's parent id.
    std::optional<qint64> resolveParentId() const;
    QString guardianAvatarKey() const;
    // The centre a personal player joins: the dashboard's centre id, else the centre's `slug`,
    // `franchise_id` or `id`, else the centre the screen was opened with; empty when none.
    QString affiliationCentreId() const;
    // The guardian's avatar picture: the one saved this run, else the one stored under the
    // avatar key, else the guide's picture.
    QString guardianAvatar() const;
    // Stores the picture under the avatar key; then, while the dashboard is there, shows it.
    QCoro::Task<void> saveGuardianAvatar(QString asset);
    // The family player standing for a learner or an arcade player; none unless exactly one
    // matches.
    std::optional<family::FamilyPlayer> familyDisplayPlayer(const FamilyChild& child);
    QList<centre_schedule::ParentScheduleStudent> linkedScheduleStudents();
    // The one linked learner a notice belongs to, or none.
    std::optional<FamilyChild> activityStudent(const ParentNotice& notice) const;
    // Playable open home tasks of the learner not among the finished ones.
    QList<HomeTask> activeLessonsForStudent(const QString& slug) const;
    // The finished home tasks of the learner.
    QList<HomeTask> completedLessonsFor(const FamilyChild& student) const;
    // The learner's home lesson card holding its home-lesson presentation (the rest of the card
    // is the caller's), or none while the learner has no home lesson.
    std::optional<family::HomeLessonCardInput> homeLessonCard(const FamilyChild& student) const;
    // The lesson a learner's play starts: `selected` (the learner's open lessons first asked of
    // the dashboard), else the first open one; none without one. Throws the intent's failures.
    std::optional<family::ChildLearningIntent>
    lessonIntent(const QString& slug, const std::optional<HomeTask>& selected) const;
    // A child's card on the family home, without its actions, portrait and world: `subtitle`
    // under the name, `unnamed` for a child without one.
    family::FamilyChildSummary childSummary(const FamilyChild& child, const QString& subtitle,
                                            const QString& unnamed) const;
    bool isNewParentNotice(const ParentNotice& notice) const;
    // The home inbox's new notices, in its order.
    QList<ParentNotice> newNotices();
    int unreadNotifications() const;
    // Whether the learner's provider card needs the parent: unread notices of the learner
    // (computed once per change of the inbox list or learners), a new invoice notice, or an
    // open home lesson.
    bool providerNeedsAttention(const QString& slug);
    // How often the attention set was rebuilt (for the benchmark and tests).
    int attentionRebuilds() const { return attentionRebuilds_; }

    // Test seam: counts of the dashboard runs and of the live-lesson refreshes begun.
    int dashboardRuns() const { return dashboardRuns_; }
    int liveRefreshRuns() const { return liveRefreshRuns_; }
    const QTimer& pollTimer() const { return liveLessonTimer_; }

Q_SIGNALS:
    // Anything the view draws from changed.
    void changed();
    void homeTasksRevisionChanged(int revision);
    // This is a child's device: the view makes the Kid Mode home the only route.
    void childDeviceDetected();

private:
    using Self = QPointer<ParentDashboardController>;

    static QCoro::Task<void> runInitialize(Self self);
    static QCoro::Task<void> runLoad(Self self);
    static QCoro::Task<void> loadDashboard(Self self);
    static QCoro::Task<bool> loadGuardianFromSession(Self self,
                                                     std::optional<QString> franchiseHint);
    static QCoro::Task<Json> ensureLocalGuardianParent(Self self, QString franchiseId,
                                                       QString userSlug, QString displayName);
    static QCoro::Task<std::optional<Json>> findFranchiseById(Self self, QString id);
    static QCoro::Task<void> runRestoreTenant(Self self);
    static QCoro::Task<void> runRefreshFamilyAccess(Self self);
    static QCoro::Task<void> runLiveLessons(Self self, bool force, int generation);
    static QCoro::Task<HomeTaskLists> loadHomeTasksFromIdentity(Self self, bool force);
    static QCoro::Task<HomeTaskLists> loadHomeTasksFromLocalCache(Self self);
    static QCoro::Task<void> runInvoices(Self self, bool force, QStringList slugs,
                                         std::optional<QString> scope, int adultGeneration);
    static QCoro::Task<void> restoreTenantSteps(Self self, int revision,
                                                std::optional<QString> scope);
    static QCoro::Task<void> runSyncPlayers(Self self, qint64 parentId);
    static QCoro::Task<void> runPlayerCards(Self self, qint64 parentId);
    static QCoro::Task<void> runHomeSchedule(Self self, bool force);
    static QCoro::Task<void> ignoreFailure(QCoro::Task<void> task);
    static QCoro::Task<void> runSaveGuardianAvatar(Self self, Preferences* preferences, QString key,
                                                   QString asset);

    void adultContextChanged();
    void startLiveLessonPolling();
    void stopLiveLessonPolling();
    void progressDebounceFired();
    void newHomeInbox();
    void setStudents(QList<FamilyChild> students);
    void setCompletedHomeTasks(QList<HomeTask> tasks);
    bool isNewNotice(const Json& notice) const;
    std::optional<Json> homeLessonFor(const FamilyChild& student) const;
    void emitChanged();
    bool resumed() const;
    QDateTime now() const;
    std::optional<QString> syncScope() const { return deps_.currentSyncScope(); }
    QSet<QString> currentSlugSet() const;
    std::optional<Qt::ApplicationState> lifecycle_;

    ParentDashboardDeps deps_;
    ParentDashboardArgs args_;
    std::function<QCoro::Task<void>(ParentNotice)> openActivity_;
    std::function<void()> showOpenFailed_;

    std::unique_ptr<ParentDashboardRefresh> refresh_;
    std::optional<ParentTenantContext> tenantContext_;
    bool restoringTenant_ = false;
    std::optional<DashboardParent> parent_;
    std::optional<DashboardCentre> franchise_;
    std::shared_ptr<const QList<FamilyChild>> students_ =
        std::make_shared<const QList<FamilyChild>>();
    std::vector<Json> studentVector_; // the same learners' maps, for the notice look-ups
    QSet<QString> completedIds_;      // ids of completedHomeTasks_
    QList<FamilyChild> arcadePlayers_;
    bool syncingPlayers_ = false;
    QTimer progressDebounce_;
    std::optional<qint64> debouncedParentId_;
    int loadGeneration_ = 0;
    int adultGeneration_ = 0;
    QList<HomeTask> activeHomeTasks_;
    QList<HomeTask> completedHomeTasks_;
    int homeTasksRevision_ = 0;
    bool homeTasksFromCache_ = false;
    bool liveRefreshQueued_ = false;
    QHash<QString, bool> invoiceNotices_;
    QHash<QString, QList<invoices::ParentInvoice>> invoices_;
    std::optional<QString> invoiceScope_;
    bool refreshingInvoices_ = false;
    std::optional<QDateTime> invoicesCheckedAt_;
    std::optional<QString> franchiseId_;
    bool showingSavedPlayers_ = false;
    QTimer liveLessonTimer_;
    bool refreshingLiveLessons_ = false;
    int liveLessonGeneration_ = 0;
    std::unique_ptr<notifications::PushInboxBinding> pushInbox_;
    bool adultContextReady_ = false;
    int adultInitGeneration_ = 0;
    std::unique_ptr<DashboardFamilyPlayers> familyPlayers_;
    std::unique_ptr<notifications::ActivityInboxController> homeInbox_;
    std::optional<QDateTime> lastOutboxDrainAt_;
    std::unique_ptr<DashboardHomeSchedule> homeSchedule_;
    std::optional<QString> guardianAvatar_;

    // The attention memo: the inbox list and learner list it was computed from.
    const void* attentionInboxSnapshot_ = nullptr;
    const void* attentionStudentsSnapshot_ = nullptr;
    QSet<QString> attentionSlugs_;
    int attentionRebuilds_ = 0;

    bool started_ = false;
    bool disposed_ = false;
    int dashboardRuns_ = 0;
    int liveRefreshRuns_ = 0;
    QList<QMetaObject::Connection> connections_;
};

} // namespace tessaly::parent
