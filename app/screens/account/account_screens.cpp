/*
 * Registers a factory that builds the learner creation screen from route options.
 */
#include "app/screens/account/account_screens.h"

#include "app/screens/account/create_student_screen.h"

namespace tessaly::screens {

void registerAccountScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("CreateStudentScreen"), [](const ui::ScreenContext& c,
                                                           const QVariantMap& options) {
        CreateStudentOptions o;
        // A missing option gives an empty centre, which save() refuses. The other options keep
        // their defaults: no parent and no approval box.
        o.franchiseId = options.value(QStringLiteral("franchiseId")).toString();
        return new CreateStudentScreen(c.service(kLearnerScreenServices), std::move(o));
    });
}

} // namespace tessaly::screens
