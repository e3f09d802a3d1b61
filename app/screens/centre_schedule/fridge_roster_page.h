#pragma once

#include "app/features/centre_schedule/centre_lesson.h"
#include "app/features/centre_schedule/fridge_roster.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::centre_schedule {

// What the schedule screen hands the roster: the selected week and everything shown for it.
struct FridgeRosterRequest {
    ParentScheduleBranding branding;
    QString centreName;
    // By linked student id; a learner missing here has no lessons.
    QHash<QString, QList<ParentCentreLesson>> lessons;
    QList<ParentScheduleStudent> students;
    QDate weekStart; // a Monday
    // Fonts, pictures, badges and looks, as the composition root gave them to the screen.
    FridgeRosterSources sources;
};

// Builds the roster for the week and shows it on its preview page, pushed over `from`'s
// navigator; returns once that page is closed. Throws when the roster cannot be written.
QCoro::Task<void> openParentFridgeRoster(QPointer<QWidget> from, FridgeRosterRequest request);

// "ParentFridgeRosterPreview", the roster's preview page, pushed by name with the roster's bytes
// (kFridgeRosterBytes).
void registerFridgeRosterScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::centre_schedule
