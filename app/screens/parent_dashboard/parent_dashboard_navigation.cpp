#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/parent_dashboard/parent_actions_copy.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/screens/notifications/activity_inbox_screen.h"
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/screens/parent_dashboard/parent_settings_sheet.h"
#include "app/services/scope_changes.h"
#include "app/session/local_session_cleanup.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

namespace tessaly::parent {

namespace {

QString navigationText(const QWidget* page, const char* english) {
    return parentActionsText(QString::fromUtf8(english),
                             page && ui::TessalyCopy::of(page).isAfrikaans());
}

bool navigationScopeSettled() {
    return SessionScopeChanges::pendingCredentialChanges() == 0 &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

QVariantMap parentInvoiceStudentOf(const Json& student, bool afrikaans) {
    return {{QStringLiteral("slug"), dashboardStudentSlug(student)},
            {QStringLiteral("name"),
             json::readNonBlank(student, {"name"})
                 .value_or(parentHomeText(QStringLiteral("Your child"), afrikaans))}};
}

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

bool dashboardStillShown(const QPointer<ParentDashboardScreen>& screen) {
    return screen && !screen->dashboard().disposed();
}

QString scheduleCentreName(const std::optional<Json>& franchise,
                           const std::optional<QString>& contextCentreName) {
    if (franchise)
        if (std::optional<QString> name = json::readNonBlank(*franchise, {"name"}))
            return *name;
    if (contextCentreName && !contextCentreName->trimmed().isEmpty())
        return contextCentreName->trimmed();
    return QStringLiteral("Your centre");
}

void openParentSettings(ParentDashboardScreen& screen) {
    QPointer<ParentDashboardScreen> self(&screen);
    ParentSettingsActions actions;
    actions.openLegal = [self] { parentPushLegal(self); };
    actions.logOut = [self] {
        if (!self)
            return;
        std::function<QCoro::Task<void>()> signOut = ParentActionState::of(*self).services.signOut;
        async::detach(QStringLiteral("parent.logout"),
                      logOutParent(QPointer<QWidget>(self.data()), std::move(signOut)));
    };
    ParentSettingsSheet::open(&screen, std::move(actions));
}

QCoro::Task<bool> logOutParent(QPointer<QWidget> page, std::function<QCoro::Task<void>()> signOut) {
    if (!signOut)
        signOut = [] { return LocalSessionCleanup::clear(); };
    bool signedOut = false;
    try {
        auto run = signOut();
        co_await std::move(run);
        signedOut = true;
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] log out failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (!page)
        co_return signedOut;
    if (!signedOut) {
        // Still signed in: the dashboard stays and says so.
        if (auto* host = ui::SnackBarHost::of(page))
            host->showNotice(navigationText(page, "Couldn’t log out. Please try again."), 4000);
        co_return false;
    }
    if (app::Navigator* navigator = app::Navigator::of(page))
        navigator->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
    co_return true;
}

QCoro::Task<void> openParentNotifications(QPointer<ParentDashboardScreen> screen) {
    app::Navigator* navigator = screen ? app::Navigator::of(screen) : nullptr;
    if (!navigator)
        co_return;
    ParentDashboardController& dashboard = screen->dashboard();
    const std::shared_ptr<notifications::ActivityInboxRepository> inbox = dashboard.sharedInbox();
    std::optional<QList<QVariantMap>> initial;
    if (dashboard.homeInbox().loaded())
        initial = dashboard.homeInbox().items();
    QPointer<app::Navigator> nav(navigator);
    const app::RouteHandle handle = navigator->push(
        [inbox, nav, screen, initial]() -> QWidget* {
            auto* page = new notifications::ActivityInboxScreen(
                false, inbox, [nav](std::optional<QVariantMap> item) {
                    if (nav)
                        nav->pop(item ? QVariant(*item) : QVariant());
                });
            page->useFamilyItems(initial, [screen](const QVariantMap& item) {
                return screen && screen->dashboard().isNewParentNotice(json::fromVariantMap(item));
            });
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
    async::detach(QStringLiteral("parent.inbox.refresh"), screen->dashboard().refreshInbox(false));
    if (chosen.typeId() == QMetaType::QVariantMap) {
        auto open = openParentActivity(screen, chosen.toMap());
        co_await std::move(open);
    }
}

QCoro::Task<void> openCentreCalendar(QPointer<ParentDashboardScreen> screen,
                                     std::optional<QDate> day, std::optional<QString> studentSlug,
                                     bool fridgeRoster) {
    if (!screen)
        co_return;
    const int revision = SessionScopeChanges::revision();
    ParentDashboardController& dashboard = screen->dashboard();
    QVariantList students;
    for (const centre_schedule::ParentScheduleStudent& s : dashboard.linkedScheduleStudents()) {
        if (studentSlug && s.linkedStudentId != *studentSlug)
            continue;
        students.append(QVariantMap{{QStringLiteral("linkedStudentId"), s.linkedStudentId},
                                    {QStringLiteral("name"), s.name},
                                    {QStringLiteral("centreId"), s.centreId}});
    }
    QVariantMap options{
        {QStringLiteral("students"), students},
        {QStringLiteral("fridgeRoster"), fridgeRoster},
        {QStringLiteral("readOnly"), false},
        {QStringLiteral("centreName"),
         scheduleCentreName(dashboard.franchise(),
                            dashboard.tenantContext()
                                ? std::optional<QString>(dashboard.tenantContext()->centreName)
                                : std::nullopt)},
    };
    if (day)
        options.insert(QStringLiteral("initialDay"), day->toString(Qt::ISODate));
    auto closed =
        parentNavPushAndWait(screen, QStringLiteral("ParentCentreScheduleScreen"), options);
    co_await std::move(closed);
    if (dashboardStillShown(screen) && SessionScopeChanges::revision() == revision &&
        navigationScopeSettled())
        screen->dashboard().refreshHomeSchedule();
}

QCoro::Task<void> openParentInvoices(QPointer<ParentDashboardScreen> screen,
                                     std::optional<Json> student,
                                     std::optional<QString> focusInvoiceId) {
    if (!screen)
        co_return;
    const bool af = ui::TessalyCopy::of(screen).isAfrikaans();
    QVariantList students;
    if (student) {
        if (dashboardStudentSlug(*student).isEmpty())
            co_return;
        students.append(parentInvoiceStudentOf(*student, af));
    } else {
        for (const Json& s : screen->dashboard().students())
            if (!dashboardStudentSlug(s).isEmpty())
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

QCoro::Task<void> openTenantDirectory(QPointer<ParentDashboardScreen> screen) {
    auto closed = parentNavPushAndWait(screen, QStringLiteral("ParentTenantDirectoryScreen"), {});
    const QVariant connected = co_await std::move(closed);
    if (!dashboardStillShown(screen))
        co_return;
    const auto bootstrap = ParentActionState::of(*screen).services.bootstrapAndRoute;
    if (connected.typeId() == QMetaType::Bool && connected.toBool() && bootstrap) {
        // The new session replaces the dashboard.
        auto route = bootstrap(screen.data());
        co_await std::move(route);
        co_return;
    }
    screen->dashboard().restoreTenantContext();
}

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
    actions.openStudentSchedule = [self](const Json& student) {
        const QString slug = dashboardStudentSlug(student).trimmed();
        if (slug.isEmpty())
            return;
        async::detach(QStringLiteral("parent.calendar"),
                      openCentreCalendar(self, std::nullopt, slug));
    };
    actions.openCentreInvoices = [self] {
        async::detach(QStringLiteral("parent.invoices"), openParentInvoices(self, std::nullopt));
    };
    actions.openStudentInvoices = [self](const Json& student) {
        async::detach(QStringLiteral("parent.invoices"), openParentInvoices(self, student));
    };
    actions.openTenantDirectory = [self] {
        async::detach(QStringLiteral("parent.directory"), openTenantDirectory(self));
    };
}

} // namespace tessaly::parent
