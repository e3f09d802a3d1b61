/*
 * Judges from an item's own fields whether it is unread and whether it counts as new.
 * isParentNewNotification() filters by destination, and lessons by their progress, then leaves the
 * answer to isParentNotificationUnread(). There a read mark or a closed status rules the item out
 * first, then a new flag decides, and the open statuses matter only without one.
 */
#include "app/features/public/parent_notification_rules.h"

#include "app/core/json_text.h"

namespace tessaly::parent {

namespace {

bool isClosedState(const QString& state) {
    return state == u"completed" || state == u"submitted" || state == u"removed" ||
           state == u"cancelled" || state == u"canceled";
}

// Stricter than the isNew test below: the number 1 or the text "true" does not count here.
bool isTrue(const Json& item, const char* key) {
    const auto it = item.find(key);
    return it != item.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

bool isParentNotificationUnread(const Json& item) {
    if (!item.is_object())
        return false;
    // Any read mark counts, even false or 0: some sources write a placeholder when opened.
    for (const char* key :
         {"readAt", "read_at", "viewedAt", "viewed_at", "openedAt", "opened_at"}) {
        const auto it = item.find(key);
        if (it != item.end() && !json::textOf(*it).isEmpty())
            return false;
    }
    const QString status = json::firstText(item, {"status"}).toLower();
    if (isClosedState(status))
        return false;
    // A flag outranks the status: {"status":"sent","isNew":false} is not unread, though "sent"
    // alone would be.
    if (const Json* flag = json::find(item, {"isNew", "is_new"})) {
        if (flag->is_boolean())
            return flag->get<bool>();
        if (flag->is_number())
            return flag->get<double>() == 1.0;
        return flag->is_string() && json::toQString(*flag) == u"true";
    }
    return status == u"assigned" || status == u"sent" || status == u"pending";
}

bool isParentNewNotification(const Json& item) {
    if (!item.is_object())
        return false;
    const auto it = item.find("destination");
    if (it == item.end() || !it->is_string())
        return false;
    const QString destination = json::toQString(*it);
    if (destination == u"schedule" || destination == u"invoice" || destination == u"report")
        return isParentNotificationUnread(item);
    if (destination != u"lesson")
        return false;
    if (isTrue(item, "submissionPending") || isTrue(item, "completed"))
        return false;
    // The unread check looks at "status" alone, so a lesson closed under these keys must be
    // stopped here.
    if (isClosedState(json::firstText(item, {"assignmentStatus", "lessonStatus"}).toLower()))
        return false;
    return isParentNotificationUnread(item);
}

} // namespace tessaly::parent
