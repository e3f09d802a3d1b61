/*
 * Connects taps on calendar reminder pushes to the calendar screen. The binding accepts a tap by
 * its payload type, fetches the notification through a shared calendar client, and hands the
 * result to the open callback as a day and an item id. The caller supplies the taps, the readiness
 * and route checks, the sync scope and the failure display, which are moved into the binding
 * unchanged. Marking a reminder as read sends no request.
 */
#include "app/features/family_calendar/calendar_notifications.h"

#include "app/api/path_segment.h"
#include "app/core/json_variant.h"
#include "app/features/family_calendar/calendar_reminder_source.h"
#include "app/features/family_calendar/family_calendar_client.h"

namespace tessaly::family {

QCoro::Task<Json> CalendarNotificationRepository::getById(QString id) {
    const QString path = QStringLiteral("/calendar/notifications/") + api::pathSegment(id);
    // No body makes this a GET; an empty JSON object would turn it into a POST.
    auto read = client_.request(path, std::nullopt);
    Json item = co_await std::move(read);
    co_return item;
}

QCoro::Task<void> CalendarNotificationRepository::markRead(QString) {
    co_return;
}

namespace {

// Holding the client by value keeps it alive during the wait, even if the binding and its
// callbacks go first.
QCoro::Task<std::optional<QVariantMap>>
calendarNotificationRead(std::shared_ptr<CalendarClient> client, QString id) {
    CalendarNotificationRepository repository(*client);
    auto read = repository.getById(std::move(id));
    const Json item = co_await std::move(read);
    // An answer that is no object is reported as no notification, not as an error.
    if (!item.is_object())
        co_return std::nullopt;
    co_return json::toVariantMap(item);
}

QCoro::Task<void> calendarNotificationMarkRead(std::shared_ptr<CalendarClient> client, QString id) {
    CalendarNotificationRepository repository(*client);
    auto read = repository.markRead(std::move(id));
    co_await std::move(read);
}

// Opening a reminder only pushes a screen: nothing to wait for.
QCoro::Task<void> calendarReminderOpened() {
    co_return;
}

} // namespace

std::unique_ptr<notifications::PushInboxBinding> bindCalendarReminders(CalendarReminderTaps deps) {
    // The fetch and markRead callbacks each hold a copy of this pointer, so the client lives as
    // long as either of them does.
    std::shared_ptr<CalendarClient> client =
        std::make_shared<FamilyCalendarClient>(std::move(deps.repository));
    notifications::PushInboxBinding::Deps b;
    b.taps = std::move(deps.taps);
    b.source.fetch = [client](QString id) {
        return calendarNotificationRead(client, std::move(id));
    };
    b.source.markRead = [client](QString id) {
        return calendarNotificationMarkRead(client, std::move(id));
    };
    b.source.networkFailure = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const CalendarRequestError& e) {
            // A status means the server answered, so a 500 is no network failure, while a request
            // error without a status is.
            return !e.status().has_value();
        } catch (...) {
            return false;
        }
    };
    // Other kinds of push are turned down here, judged by the tap's payload alone, before this
    // binding's source is asked for anything.
    b.acceptsTap = [](const notifications::PushTap& tap) {
        return tap.payload.value(QStringLiteral("type")).toString() ==
               QLatin1String("calendar_reminder");
    };
    b.active = std::move(deps.ready);
    b.routeCurrent = std::move(deps.routeCurrent);
    b.refresh = [] { return calendarReminderOpened(); };
    b.currentSyncScope = std::move(deps.currentSyncScope);
    b.showOpenFailed = std::move(deps.showOpenFailed);
    b.now = [] { return QDateTime::currentDateTimeUtc(); };
    // Calls the caller's open only for the destination "calendar"; for another or a missing
    // destination it does nothing and still completes normally.
    b.open = [open = std::move(deps.open)](QVariantMap notification) {
        if (notification.value(QStringLiteral("destination")).toString() ==
            QLatin1String("calendar")) {
            const QDate day = QDate::fromString(
                notification.value(QStringLiteral("day")).toString(), Qt::ISODate);
            const QString id = notification.value(QStringLiteral("calendarId")).toString();
            // A bad day or a missing id does not stop the calendar from opening. With day
            // "2024-02-30" and calendarId "c1", the reminder carries no day and the id "c1".
            open(CalendarReminder{day.isValid() ? std::optional<QDate>(day) : std::nullopt,
                                  id.isEmpty() ? std::nullopt : std::optional<QString>(id)});
        }
        return calendarReminderOpened();
    };
    return std::make_unique<notifications::PushInboxBinding>(std::move(b));
}

} // namespace tessaly::family
