#include "app/features/family/calendar/calendar_notifications.h"

#include "app/api/path_segment.h"

namespace tessaly::family {

QCoro::Task<Json> CalendarNotificationRepository::getById(QString id) {
    const QString path = QStringLiteral("/calendar/notifications/") + api::pathSegment(id);
    auto read = client_.request(path, std::nullopt);
    Json item = co_await std::move(read);
    co_return item;
}

QCoro::Task<void> CalendarNotificationRepository::markRead(QString) {
    co_return;
}

} // namespace tessaly::family
