#pragma once

#include "app/features/student_dashboard/state/student_dashboard_state.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace tessaly::screens {

// One activity run from a station, outside a lesson.
struct QuickRun {
    QString route;
    QVariantMap arguments;
    // The dashboard waits for the activity and refreshes after it.
    bool awaited = false;
};

// The run a station's button starts with the dashboard's current settings; none when the button
// does nothing (no story or file selected, or an unknown identifier). The ticket prefers the group
// picked on the screen to the state's.
std::optional<QuickRun> quickRunFor(const QString& identifier,
                                    const student_dashboard::StudentDashboardState& state,
                                    const std::optional<QString>& pickedTicketGroup);

} // namespace tessaly::screens
