#pragma once

#include "app/features/notifications/push_inbox_binding.h"

#include <memory>

namespace tessaly::family {

class FamilyRepository;

// Calendar reminders as the source a child's push tap is read from, through the given family
// client, which the source keeps. A notification that is no object counts as gone, and a request
// with no answer as no network.
notifications::NotificationSource
calendarReminderSource(std::shared_ptr<FamilyRepository> repository);

} // namespace tessaly::family
