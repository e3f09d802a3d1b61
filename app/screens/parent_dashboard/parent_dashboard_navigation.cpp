/*
 * Takes the family home to settings, log-out, updates, calendar, invoices, tenant directory,
 * profile and family workspace, and brings dashboard data up to date after several of them close.
 * fillNavigation supplies the callbacks, which detach a coroutine where the work has to wait for a
 * page. Such a coroutine typically reads the dashboard, packs route options, pushes, waits for the
 * close and then checks the screen again before using it. The screen travels as a QPointer because
 * it can be destroyed during any wait. Calendar and family workspace also compare the session
 * scope revision from before the push, so nothing is refreshed for another account.
 */
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/parent_dashboard/parent_actions_copy.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/screens/centre_schedule/centre_schedule_screen.h"
#include "app/screens/family_hub/family_hub_screen.h"
#include "app/screens/family_profile/parent_profile_screen.h"
#include "app/screens/notifications/activity_inbox_screen.h"
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/parent_dashboard/parent_settings_sheet.h"
#include "app/services/scope_changes.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

namespace tessaly::parent {

namespace {

// A null page counts as not Afrikaans. The literal is decoded as UTF-8 because the copy contains
// characters such as the curly apostrophe.
QString navigationText(const QWidget* page, const char* english) {
    return parentActionsText(QString::fromUtf8(english),
                             page && ui::TessalyCopy::of(page).isAfrikaans());
}

// Complements the revision comparison in openCentreCalendar: the revision tells whether the scope
// has moved since the page opened, this tells whether a credential change, a sign-out or a
// protected return stands right now.
bool navigationScopeSettled() {
    return SessionScopeChanges::pendingCredentialChanges() == 0 &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// One entry of the "students" option for ParentInvoicesScreen. The fallback replaces only an
// absent name; a name that is present but empty is passed on as it is.
QVariantMap parentInvoiceStudentOf(const FamilyChild& student, bool afrikaans) {
    return {{QStringLiteral("slug"), student.slug()},
            {QStringLiteral("name"),
             student.name().value_or(parentHomeText(QStringLiteral("Your child"), afrikaans))}};
}

// Yields an invalid QVariant at once when the screen is gone or has no navigator, so callers carry
// on to their own check after the wait. The arguments are taken by value so that the coroutine
// frame owns them while the page is open.
QCoro::Task<QVariant> parentNavPushAndWait(QPointer<ParentDashboardScreen> screen, QString name,
                                           QVariantMap options) {
    app::Navigator* navigator = screen ? app::Navigator::of(screen) : nullptr;
    if (!navigator)
        co_return QVariant();
    const app::RouteHandle handle = navigator->pushScreen(name, std::move(options));
    auto closed = handle.result();
    co_return co_await std::move(closed);
}

void parentPushLegal(QPointer<ParentDashboardScreen> screen) {
    if (app::Navigator* navigator = screen ? app::Navigator::of(screen) : nullptr)
        navigator->pushScreen(QStringLiteral("LegalPoliciesScreen"));
}

} // namespace

// Two separate ends are tested: the widget may be destroyed, which clears the QPointer, or the
// controller may be disposed while the widget still exists. Call it again after each co_await,
// since an answer from before the wait proves nothing afterwards.
bool dashboardStillShown(const QPointer<ParentDashboardScreen>& screen) {
    return screen && !screen->dashboard().disposed();
}

// The first name with visible text wins, trimmed: a centre named "  " with the context name "
// Noord " gives "Noord". With neither, the fixed text is returned, so the result is never blank.
QString scheduleCentreName(const std::optional<DashboardCentre>& franchise,
                           const std::optional<QString>& contextCentreName) {
    if (franchise && franchise->name() && !franchise->name()->trimmed().isEmpty())
        return franchise->name()->trimmed();
    if (contextCentreName && !contextCentreName->trimmed().isEmpty())
        return contextCentreName->trimmed();
    return QStringLiteral("Your centre");
}

// Name and logo come from the tenant and the configuration, contact details from the centre or the
// guardian row. A field with no source stays an empty string; the centre name has no fixed
// fallback here, unlike in scheduleCentreName.
centre_schedule::ParentScheduleBranding
scheduleBranding(const std::optional<DashboardCentre>& franchise,
                 const std::optional<DashboardParent>& parent,
                 const std::optional<QString>& tenantName, const std::optional<QString>& configName,
                 const std::optional<QString>& configLogoUrl) {
    // The centre's detail, else the guardian row's.
    const auto first = [&](const QString& (DashboardCentre::*centre)() const,
                           const QString& (DashboardParent::*guardian)() const) {
        // Decided field by field, so the phone may come from the centre while the email comes from
        // the guardian row. Only an empty string falls through, and the text is returned
        // untrimmed.
        if (franchise && !((*franchise).*centre)().isEmpty())
            return ((*franchise).*centre)();
        // A null guardian accessor marks a detail the guardian row isn't asked for, such as the
        // website.
        if (guardian && parent)
            return ((*parent).*guardian)();
        return QString();
    };
    // Takes addresses so the optionals aren't copied into the list; they point at this function's
    // parameters, which outlive each call. Absent and blank texts are both skipped.
    const auto firstOf = [](std::initializer_list<const std::optional<QString>*> texts) {
        for (const std::optional<QString>* text : texts)
            if (*text && !(*text)->trimmed().isEmpty())
                return (*text)->trimmed();
        return QString();
    };
    centre_schedule::ParentScheduleBranding b;
    b.centreName = firstOf({&tenantName, &configName});
    b.logoUrl = firstOf({&configLogoUrl});
    b.phone = first(&DashboardCentre::phone, &DashboardParent::centrePhone);
    b.email = first(&DashboardCentre::email, &DashboardParent::centreEmail);
    b.address = first(&DashboardCentre::address, &DashboardParent::centreAddress);
    b.website = first(&DashboardCentre::website, nullptr);
    return b;
}

// The sheet keeps these callbacks, so they hold the screen weakly and do nothing once it is gone.
void openParentSettings(ParentDashboardScreen& screen) {
    QPointer<ParentDashboardScreen> self(&screen);
    ParentSettingsActions actions;
    actions.openLegal = [self] { parentPushLegal(self); };
    actions.logOut = [self] {
        if (!self)
            return;
        // Copied out of the action state, which is a child of the screen and dies with it; the
        // log-out may still be running then.
        std::function<QCoro::Task<void>()> signOut = ParentActionState::of(*self).services.signOut;
        async::detach(QStringLiteral("parent.logout"),
                      logOutParent(QPointer<QWidget>(self.data()), std::move(signOut)));
    };
    ParentSettingsSheet::open(&screen, std::move(actions));
}

// Answers whether the sign-out itself finished, even when the page vanished meanwhile. An
// exception from it becomes false and a log line, and does not reach the caller.
QCoro::Task<bool> logOutParent(QPointer<QWidget> page, std::function<QCoro::Task<void>()> signOut) {
    if (!signOut)
        signOut = [] { return LocalSessionCleanup::clear(); };
    bool signedOut = false;
    try {
        // Called inside the try so that a throw before the first suspension is caught as well. The
        // function object stays in this coroutine's frame until the wait is over, which a
        // coroutine lambda needs for its captures.
        auto run = signOut();
        co_await std::move(run);
        signedOut = true;
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] log out failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Without the page there is nowhere to show a notice or navigate from, but the outcome is
    // still reported.
    if (!page)
        co_return signedOut;
    if (!signedOut) {
        // Still signed in: the dashboard stays and says so.
        if (auto* host = ui::SnackBarHost::of(page))
            host->showNotice(navigationText(page, "Couldn’t log out. Please try again."), 4000);
        co_return false;
    }
    // Replaces the whole route stack instead of pushing on top, so going back cannot lead into the
    // signed-out dashboard.
    if (app::Navigator* navigator = app::Navigator::of(page))
        navigator->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
    co_return true;
}

// The inbox page only hands back the chosen item; its destination is opened here after the inbox
// has closed, so it lies over the dashboard and not over the inbox.
QCoro::Task<void> openParentNotifications(QPointer<ParentDashboardScreen> screen) {
    app::Navigator* navigator = screen ? app::Navigator::of(screen) : nullptr;
    if (!navigator)
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    const std::shared_ptr<notifications::ActivityInboxRepository> inbox = dashboard.sharedInbox();
    // Unset means the home inbox has not loaded yet, which differs from a loaded inbox with no
    // items, passed on as an empty list.
    std::optional<QList<QVariantMap>> initial;
    if (dashboard.homeInbox().loaded())
        initial = dashboard.homeInbox().items();
    QPointer<app::Navigator> nav(navigator);
    // The builder captures the shared repository and weak pointers, not the local dashboard
    // reference, because the page and its callbacks can outlast the dashboard.
    const app::RouteHandle handle = navigator->push(
        [inbox, nav, screen, initial]() -> QWidget* {
            auto* page = new notifications::ActivityInboxScreen(
                false, inbox, [nav](std::optional<QVariantMap> item) {
                    // Closing without a choice pops an invalid QVariant, which the type test after
                    // the wait tells apart from an item's map.
                    if (nav)
                        nav->pop(item ? QVariant(*item) : QVariant());
                });
            // Whether an item is new is asked of the live dashboard each time; once the screen is
            // gone, items count as not new.
            page->useFamilyItems(initial, [screen](const QVariantMap& item) {
                return screen && screen->dashboard().isNewParentNotice(
                                     ParentNotice::fromRouteValue(QVariant(item)));
            });
            // With the page as context object, the connection ends when either the page or the
            // controller is destroyed, so the captured page pointer is not used after its
            // deletion.
            if (screen)
                QObject::connect(&screen->dashboard(),
                                 &ParentDashboardController::homeTasksRevisionChanged, page,
                                 [page] { ui::runOn(page, page->reload(true)); });
            return page;
        },
        QStringLiteral("/notifications"));
    auto closed = handle.result();
    const QVariant chosen = co_await std::move(closed);
    if (!dashboardStillShown(screen))
        co_return;
    // Detached so that the chosen notice opens without waiting for the refresh, which also runs
    // when nothing was chosen.
    async::detach(QStringLiteral("parent.inbox.refresh"), screen->dashboard().refreshInbox(false));
    if (chosen.typeId() == QMetaType::QVariantMap) {
        auto open = openParentActivity(screen, ParentNotice::fromRouteValue(chosen));
        co_await std::move(open);
    }
}

// Without a slug all linked learners are passed on; with "mia" only the entries whose
// linkedStudentId is "mia". A slug that matches none still opens the calendar, with an empty list.
QCoro::Task<void> openCentreCalendar(QPointer<ParentDashboardScreen> screen,
                                     std::optional<QDate> day, std::optional<QString> studentSlug,
                                     bool fridgeRoster) {
    if (!screen)
        co_return;
    // Taken before the push, to be compared once the calendar has closed.
    const int revision = SessionScopeChanges::revision();
    ParentDashboardController& dashboard = screen->dashboard();
    QList<centre_schedule::ParentScheduleStudent> students;
    for (const centre_schedule::ParentScheduleStudent& s : dashboard.linkedScheduleStudents())
        if (!studentSlug || s.linkedStudentId == *studentSlug)
            students << s;
    const std::optional<QString> contextCentre =
        dashboard.tenantContext() ? std::optional<QString>(dashboard.tenantContext()->centreName)
                                  : std::nullopt;
    std::optional<QString> configName;
    std::optional<QString> configLogo;
    // Without a session manager or tenant configuration both values stay unset, and the branding
    // is built from the other sources.
    if (SessionManager* manager = SessionRuntime::manager())
        if (const std::optional<TenantConfig>& config = manager->tenantConfig()) {
            configName = config->name;
            configLogo = config->branding.logoUrl;
        }
    QVariantMap options{
        {QStringLiteral("fridgeRoster"), fridgeRoster},
        {QStringLiteral("readOnly"), false},
        {QStringLiteral("centreName"), scheduleCentreName(dashboard.franchise(), contextCentre)},
    };
    ui::putScreenArgument(options, centre_schedule::kScheduleStudents, students);
    ui::putScreenArgument(
        options, centre_schedule::kScheduleBranding,
        scheduleBranding(dashboard.franchise(), dashboard.parentRow(),
                         dashboard.tenantContext()
                             ? std::optional<QString>(dashboard.tenantContext()->tenantName)
                             : std::nullopt,
                         configName, configLogo));
    // Hands over the home's own schedule repository when there is one; otherwise the argument is
    // left out altogether.
    if (DashboardHomeSchedule* home = dashboard.homeSchedule())
        if (auto repository = home->scheduleRepository())
            ui::putScreenArgument(options, centre_schedule::kScheduleRepository,
                                  std::move(repository));
    // Sent as ISO text, for example "2025-03-07"; without a day the key is absent.
    if (day)
        options.insert(QStringLiteral("initialDay"), day->toString(Qt::ISODate));
    auto closed =
        parentNavPushAndWait(screen, QStringLiteral("ParentCentreScheduleScreen"), options);
    co_await std::move(closed);
    // The refresh needs the dashboard alive, the account scope unchanged and no credential change
    // under way; otherwise it would load a schedule for a scope that is no longer the one the
    // calendar was opened in.
    if (dashboardStillShown(screen) && SessionScopeChanges::revision() == revision &&
        navigationScopeSettled())
        screen->dashboard().refreshHomeSchedule();
}

// A given learner without a slug opens nothing. Without a learner, all those with a slug are
// listed, and the page opens even if that leaves the list empty.
QCoro::Task<void> openParentInvoices(QPointer<ParentDashboardScreen> screen,
                                     std::optional<FamilyChild> student,
                                     std::optional<QString> focusInvoiceId) {
    if (!screen)
        co_return;
    const bool af = ui::TessalyCopy::of(screen).isAfrikaans();
    QVariantList students;
    if (student) {
        if (student->slug().isEmpty())
            co_return;
        students.append(parentInvoiceStudentOf(*student, af));
    } else {
        for (const FamilyChild& s : screen->dashboard().students())
            if (!s.slug().isEmpty())
                students.append(parentInvoiceStudentOf(s, af));
    }
    QVariantMap options{
        {QStringLiteral("students"), students},
        {QStringLiteral("hasInitialInvoices"), !screen->dashboard().initialInvoices().isEmpty()}};
    if (focusInvoiceId)
        options.insert(QStringLiteral("focusInvoiceId"), *focusInvoiceId);
    auto closed = parentNavPushAndWait(screen, QStringLiteral("ParentInvoicesScreen"), options);
    co_await std::move(closed);
    if (dashboardStillShown(screen))
        screen->dashboard().refreshVisibleInvoiceCounts(true);
}

// The directory answers true when a learning world was connected. Any other answer, or no
// bootstrap service, restores the tenant context as after a plain close.
QCoro::Task<void> openTenantDirectory(QPointer<ParentDashboardScreen> screen) {
    auto closed = parentNavPushAndWait(screen, QStringLiteral("ParentTenantDirectoryScreen"), {});
    const QVariant connected = co_await std::move(closed);
    if (!dashboardStillShown(screen))
        co_return;
    // A copy, because routing to the new session can destroy the screen and its action state while
    // this function is still running.
    const auto bootstrap = ParentActionState::of(*screen).services.bootstrapAndRoute;
    // The exact type is tested first, since toBool would also turn a non-empty text such as "yes"
    // or a non-zero number into true.
    if (connected.typeId() == QMetaType::Bool && connected.toBool() && bootstrap) {
        // The new session replaces the dashboard.
        auto route = bootstrap(screen.data());
        co_await std::move(route);
        co_return;
    }
    screen->dashboard().restoreTenantContext();
}

// The callbacks hold the screen weakly. Most pass the pointer on unchecked because the coroutines
// test it themselves; openSettings must test it first, as openParentSettings takes a reference.
void fillNavigation(ParentDashboardScreen& screen, ParentHomeActions& actions) {
    QPointer<ParentDashboardScreen> self(&screen);
    actions.openSettings = [self] {
        if (self)
            openParentSettings(*self);
    };
    actions.openUpdates = [self] {
        async::detach(QStringLiteral("parent.updates"), openParentNotifications(self));
    };
    actions.openCalendar = [self](std::optional<QDate> day, std::optional<QString> slug) {
        async::detach(QStringLiteral("parent.calendar"),
                      openCentreCalendar(self, day, std::move(slug)));
    };
    actions.openStudentSchedule = [self](const FamilyChild& student) {
        const QString slug = student.slug().trimmed();
        // An empty slug would not mean "all learners" to openCentreCalendar: it would keep only
        // entries with an empty id, so the tap ends here.
        if (slug.isEmpty())
            return;
        async::detach(QStringLiteral("parent.calendar"),
                      openCentreCalendar(self, std::nullopt, slug));
    };
    actions.openCentreInvoices = [self] {
        async::detach(QStringLiteral("parent.invoices"), openParentInvoices(self, std::nullopt));
    };
    actions.openStudentInvoices = [self](const FamilyChild& student) {
        async::detach(QStringLiteral("parent.invoices"), openParentInvoices(self, student));
    };
    actions.openTenantDirectory = [self] {
        async::detach(QStringLiteral("parent.directory"), openTenantDirectory(self));
    };
    actions.openParentProfile = [self] {
        async::detach(QStringLiteral("parent.profile"), openParentProfile(self));
    };
    actions.openFamilyWorkspace = [self] {
        async::detach(QStringLiteral("parent.family-workspace"), openFamilyWorkspace(self));
    };
}

QCoro::Task<void> saveParentAvatar(QPointer<ParentDashboardScreen> screen, QString asset) {
    if (!dashboardStillShown(screen))
        co_return;
    auto save = screen->dashboard().saveGuardianAvatar(std::move(asset));
    co_await std::move(save);
}

// Nothing is refreshed after the close, since an avatar change is saved through the callback while
// the profile is open.
QCoro::Task<void> openParentProfile(QPointer<ParentDashboardScreen> screen) {
    if (!dashboardStillShown(screen))
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    std::optional<QString> guardian;
    if (const auto& row = dashboard.parentRow())
        guardian = row->name();
    const auto& context = dashboard.tenantContext();
    QVariantMap options{
        {QStringLiteral("displayName"),
         parentGreetingName(guardian, context ? context->parentDisplayName : std::nullopt)}};
    if (DashboardFamilyPlayers* players = dashboard.familyPlayers())
        if (const std::optional<family::FamilySummary> family = players->selectedFamily())
            ui::putScreenArgument(options, family::kParentProfileFamily, *family);
    // The lambda is not a coroutine itself; it passes the pointer by value into saveParentAvatar,
    // whose frame keeps it even if the profile page and this callback are destroyed during the
    // save.
    ui::putScreenArgument(options, family::kParentProfileAvatarChanged,
                          [screen](QString asset) { return saveParentAvatar(screen, asset); });
    auto closed = parentNavPushAndWait(screen, QStringLiteral("ParentProfileScreen"), options);
    co_await std::move(closed);
}

// Reloads the players only if the hub reported a change, the scope is the same and the adult
// context is ready.
QCoro::Task<void> openFamilyWorkspace(QPointer<ParentDashboardScreen> screen) {
    if (!dashboardStillShown(screen))
        co_return;
    const int revision = SessionScopeChanges::revision();
    // Set by the hub after it created a family or linked a player; the hub may outlive the
    // dashboard, so the mark is shared.
    const auto changed = std::make_shared<bool>(false);
    family::FamilyHubInput input;
    if (DashboardFamilyPlayers* players = screen->dashboard().familyPlayers()) {
        input.family = players->selectedFamily();
        input.players = players->players();
    }
    input.onChanged = [changed] { *changed = true; };
    QVariantMap options;
    ui::putScreenArgument(options, family::kFamilyHubArguments, std::move(input));
    auto closed = parentNavPushAndWait(screen, QStringLiteral("FamilyHubScreen"), options);
    co_await std::move(closed);
    if (!dashboardStillShown(screen) || !screen->dashboard().adultContextReady() ||
        SessionScopeChanges::revision() != revision)
        co_return;
    // Fetched again after the wait, because the pointer used for the input may no longer be valid.
    DashboardFamilyPlayers* players = screen->dashboard().familyPlayers();
    // Players that had not been loaded are left alone, even when the mark is set.
    if (players && players->loaded() && *changed) {
        auto reload = players->load(true);
        co_await std::move(reload);
    }
}

} // namespace tessaly::parent
