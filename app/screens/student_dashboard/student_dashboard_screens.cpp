/*
 * Registers the factory that builds a StudentDashboard from the screen context and the opening
 * arguments. If these are absent, the conversions yield an empty student map and false for
 * "openedByCentre", so both are optional here.
 */
#include "app/screens/student_dashboard/student_dashboard_screens.h"

#include "app/screens/student_dashboard/student_dashboard.h"

namespace tessaly::screens {

void registerStudentDashboardScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("StudentDashboard"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new StudentDashboard(c.service(kStudentDashboardServices),
                                                 o.value(QStringLiteral("studentData")).toMap(),
                                                 o.value(QStringLiteral("openedByCentre")).toBool(),
                                                 c.languageCode());
                 });
}

} // namespace tessaly::screens
