#pragma once

#include "app/core/json.h"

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
                                     std::optional<Json> student,
                                     std::optional<QString> focusInvoiceId = std::nullopt);
// The learning-world directory; closed without connecting, the tenant context is restored.
QCoro::Task<void> openTenantDirectory(QPointer<ParentDashboardScreen> screen);

// The centre's name for the calendar: the centre row's name, else the tenant context's centre
// name, else "Your centre".
QString scheduleCentreName(const std::optional<Json>& franchise,
                           const std::optional<QString>& contextCentreName);

} // namespace tessaly::parent
