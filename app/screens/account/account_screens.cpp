#include "app/screens/account/account_screens.h"

#include "app/screens/account/create_student_screen.h"

namespace tessaly::screens {

void registerAccountScreens(ui::ScreenRegistry& registry,
                            std::shared_ptr<const LearnerScreenServices> services) {
    registry.add(QStringLiteral("CreateStudentScreen"),
                 [services](const ui::ScreenContext&, const QVariantMap& options) {
                     CreateStudentOptions o;
                     o.franchiseId = options.value(QStringLiteral("franchiseId")).toString();
                     return new CreateStudentScreen(services, std::move(o));
                 });
}

} // namespace tessaly::screens
