/*
 * Registers the shared calendar page under its route name and turns the loosely typed argument map
 * of a push into the page's typed input, so that missing or malformed optional values simply stay
 * unset.
 */
#include "app/screens/family_calendar/family_calendar_screens.h"

#include "app/screens/family_calendar/shared_calendar_screen.h"

#include <QVariantMap>

namespace tessaly::family {

void registerFamilyCalendarScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        QStringLiteral("SharedCalendarScreen"),
        [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
            SharedCalendarScreenInput input;
            const QDate day = QDate::fromString(o.value(QStringLiteral("initialDay")).toString(),
                                                QStringLiteral("yyyy-MM-dd"));
            if (day.isValid())
                input.initialDay = day;
            const QString item = o.value(QStringLiteral("initialItemId")).toString();
            if (!item.isEmpty())
                input.initialItemId = item;
            input.onChanged = ui::screenArgument(o, kCalendarOnChanged);
            // The key is tested first because this callback is optional. Without it onOpen stays
            // empty, and opening an activity ends in the page's failure notice.
            if (o.contains(QString::fromLatin1(kCalendarOnOpen.name)))
                input.onOpen = ui::screenArgument(o, kCalendarOnOpen);
            return new SharedCalendarScreen(std::move(input));
        });
}

} // namespace tessaly::family
