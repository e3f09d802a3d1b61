/*
 * Registers the "InstitutionDashboard" route: its builder turns the loosely typed options map into
 * controller arguments and returns a new dashboard widget holding them.
 */
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/ui/navigator.h"

namespace tessaly::institution {

void registerInstitutionDashboardScreens(ui::ScreenRegistry& registry) {
    registry.add(
        QStringLiteral("InstitutionDashboard"),
        [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
            InstitutionDashboardController::Args args;
            args.franchiseId = o.value(QStringLiteral("franchiseId")).toString();
            // "Center" stands in when the option is absent; a franchiseName passed as an empty
            // string stays empty. The id and avatar have no such default and become empty strings
            // when absent.
            args.franchiseName =
                o.value(QStringLiteral("franchiseName"), QStringLiteral("Center")).toString();
            args.franchiseAvatar = o.value(QStringLiteral("franchiseAvatar")).toString();
            // Made inside the navigator that shows it, so it is styled only once.
            return new InstitutionDashboard(c.service(kInstitutionDashboardServices),
                                            std::move(args), c.languageCode(),
                                            c.navigator ? c.navigator->context() : nullptr);
        });
}

} // namespace tessaly::institution
