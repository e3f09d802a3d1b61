#pragma once

#include "app/features/centre_schedule/centre_lesson.h"
#include "app/features/parent_dashboard/family_child.h"
#include "app/features/parent_dashboard/parent_records.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::parent {

class ParentDashboardScreen;
struct ParentHomeActions;

// The family home's ways out: the updates inbox, the account sheet, the calendar, the invoices,
// the learning-world directory, the family workspace, the parent profile and the problem report.
void fillNavigation(ParentDashboardScreen& screen, ParentHomeActions& actions);

// Whether the screen is still there and its dashboard not released.
bool dashboardStillShown(const QPointer<ParentDashboardScreen>& screen);

// The account sheet ("Account & Settings") over the screen.
void openParentSettings(ParentDashboardScreen& screen);

// Signs out and, while `page` is still there, leaves the sign-in form as the only page. A
// failed sign-out keeps the page (still signed in) and says so. Yields whether it signed out.
QCoro::Task<bool> logOutParent(QPointer<QWidget> page, std::function<QCoro::Task<void>()> signOut);

// The updates inbox of the family; a notice chosen there is then opened.
QCoro::Task<void> openParentNotifications(QPointer<ParentDashboardScreen> screen);

// The centre calendar, optionally at a day and for one learner; the home schedule is refreshed
// afterwards while the same account is signed in.
QCoro::Task<void> openCentreCalendar(QPointer<ParentDashboardScreen> screen,
                                     std::optional<QDate> day, std::optional<QString> studentSlug,
                                     bool fridgeRoster = false);
// The invoices of the learners with a slug (all of them, or one), then a forced recount.
QCoro::Task<void> openParentInvoices(QPointer<ParentDashboardScreen> screen,
                                     std::optional<FamilyChild> student,
                                     std::optional<QString> focusInvoiceId = std::nullopt);
// The learning-world directory; closed without connecting, the tenant context is restored.
QCoro::Task<void> openTenantDirectory(QPointer<ParentDashboardScreen> screen);
// The family hub ("Team members") with the family home's family and players; the home's players
// reload afterwards when the hub created a family or linked a player under the same account.
QCoro::Task<void> openFamilyWorkspace(QPointer<ParentDashboardScreen> screen);

// The centre's name for the calendar: the centre row's name, else the tenant context's centre
// name, else "Your centre".
QString scheduleCentreName(const std::optional<DashboardCentre>& franchise,
                           const std::optional<QString>& contextCentreName);
// The centre details the timetable prints: the tenant's or the tenant configuration's name, the
// configuration's logo, and the centre row's (else the guardian row's) contact details.
centre_schedule::ParentScheduleBranding
scheduleBranding(const std::optional<DashboardCentre>& franchise,
                 const std::optional<DashboardParent>& parent,
                 const std::optional<QString>& tenantName, const std::optional<QString>& configName,
                 const std::optional<QString>& configLogoUrl);

// The parent profile for the greeting name and the family home's family; the avatar it reports
// is saved by saveParentAvatar.
QCoro::Task<void> openParentProfile(QPointer<ParentDashboardScreen> screen);
// Stores the avatar picture under the guardian's avatar key and, while the dashboard is there,
// shows it.
QCoro::Task<void> saveParentAvatar(QPointer<ParentDashboardScreen> screen, QString asset);

} // namespace tessaly::parent
