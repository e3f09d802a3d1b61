#pragma once

#include "app/core/json.h"
#include "app/features/family_calendar/calendar_client.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tessaly::family {

// The inbox reads of a calendar reminder tap on a child's device: the item lives on the family
// calendar service, and reading it marks nothing. The client belongs to whoever made it.
class CalendarNotificationRepository {
public:
    explicit CalendarNotificationRepository(CalendarClient& client) : client_(client) {}

    // Not the institution inbox.
    bool institution() const { return false; }
    // GET "/calendar/notifications/" + the id as one encoded path segment. An empty, "." or ".."
    // id is refused before any request; request failures are the client's.
    QCoro::Task<Json> getById(QString id);
    // Completes at once and sends nothing.
    QCoro::Task<void> markRead(QString id);

private:
    CalendarClient& client_;
};

} // namespace tessaly::family
