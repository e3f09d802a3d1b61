#pragma once

#include "app/features/notifications/push_inbox_binding.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// A tapped calendar reminder whose destination is the calendar: the day and entry it opens at.
struct CalendarReminder {
    std::optional<QDate> day; // none when the reminder's day is no date
    std::optional<QString> calendarId;
};

struct CalendarReminderTaps {
    std::shared_ptr<notifications::PushTapSource> taps;
    // The family client the reminders are read through; the binding keeps it.
    std::shared_ptr<FamilyRepository> repository;
    // The screen takes a tap now, and its page is the current one.
    std::function<bool()> ready;
    std::function<bool()> routeCurrent;
    std::function<std::optional<QString>()> currentSyncScope;
    std::function<void()> showOpenFailed;
    // Only for a reminder that leads to the calendar.
    std::function<void(const CalendarReminder&)> open;
};

// Binds a screen to the push taps of type "calendar_reminder", read from the family calendar
// service. A reminder that is no object counts as gone, and a read with no answer as no network.
std::unique_ptr<notifications::PushInboxBinding> bindCalendarReminders(CalendarReminderTaps deps);

} // namespace tessaly::family
