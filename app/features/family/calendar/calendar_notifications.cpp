/*
 * Supplies calendar reminders to the notifications feature as a set of callbacks. The callbacks
 * share one calendar client built over the family repository, and each call makes a short-lived
 * CalendarNotificationRepository on it. A fetch turns the answered JSON object into a variant map,
 * while marking as read sends no request.
 */
#include "app/features/family/calendar/calendar_notifications.h"

#include "app/api/path_segment.h"
#include "app/core/json_variant.h"
#include "app/features/family/calendar/calendar_reminder_source.h"
#include "app/features/family/calendar/family_calendar_client.h"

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

namespace {

// The client is taken by value so that the coroutine keeps it alive while the repository uses it
// across the wait.
QCoro::Task<std::optional<QVariantMap>>
calendarNotificationRead(std::shared_ptr<CalendarClient> client, QString id) {
    CalendarNotificationRepository repository(*client);
    auto read = repository.getById(std::move(id));
    const Json item = co_await std::move(read);
    if (!item.is_object())
        co_return std::nullopt;
    co_return json::toVariantMap(item);
}

QCoro::Task<void> calendarNotificationMarkRead(std::shared_ptr<CalendarClient> client, QString id) {
    CalendarNotificationRepository repository(*client);
    auto read = repository.markRead(std::move(id));
    co_await std::move(read);
}

} // namespace

notifications::NotificationSource
calendarReminderSource(std::shared_ptr<FamilyRepository> repository) {
    std::shared_ptr<CalendarClient> client =
        std::make_shared<FamilyCalendarClient>(std::move(repository));
    notifications::NotificationSource s;
    s.fetch = [client](QString id) { return calendarNotificationRead(client, std::move(id)); };
    s.markRead = [client](QString id) {
        return calendarNotificationMarkRead(client, std::move(id));
    };
    // The stored exception can only be told apart by type after rethrowing it. A
    // CalendarRequestError without a status means no answer came, so it counts as a network
    // failure; one with status 404, or another exception type, does not.
    s.networkFailure = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const CalendarRequestError& e) {
            return !e.status().has_value();
        } catch (...) {
            return false;
        }
    };
    return s;
}

} // namespace tessaly::family
