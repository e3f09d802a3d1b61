/*
 * Turns the JSON maps of parents, centres, home tasks and notices into typed records, and gives
 * the maps back to rules that still need them. Each reader stores the whole map beside the fields
 * it takes out, so a record and its map cannot drift apart. A missing or ill-typed value becomes
 * an empty optional, an empty text or a default. Lessons to come take another path: the schedule
 * code picks and places them, and only their fields are copied here.
 */
#include "app/features/parent_dashboard/parent_records.h"

#include "app/core/json_variant.h"
#include "app/features/centre_schedule/parent_home_schedule.h"
#include "app/features/parent_dashboard/parent_activity_rules.h"
#include "app/features/parent_dashboard/parent_records_json.h"
#include "app/features/public/parent_notification_rules.h"

namespace tessaly::parent {

namespace {

// The first of the keys holding text that is not blank, trimmed; other kinds are passed over.
QString recordContactText(const Json& row, std::initializer_list<const char*> keys) {
    // A row that is no object gives an empty text, the same answer as a row with none of the keys.
    if (!row.is_object())
        return {};
    for (const char* key : keys) {
        const Json& value = json::member(row, key);
        if (!value.is_string())
            continue;
        // Blank text does not end the search: with contact_number "  " and phone " 012 " the
        // result is "012".
        const QString text = json::toQString(value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Only one text is parsed: if the one found is no ISO date-time, the result is none and the other
// key is not tried.
std::optional<QDateTime> recordTime(const Json& notice) {
    const std::optional<QString> raw = json::readString(notice, {"createdAt", "created_at"});
    if (!raw)
        return std::nullopt;
    // The form with milliseconds is tried first, then the plain ISO form.
    QDateTime t = QDateTime::fromString(*raw, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(*raw, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

DashboardParent parentFromJson(const Json& row) {
    DashboardParent p;
    p.row_ = row;
    const Json& id = json::member(row, "id");
    // A whole number is taken as it is and text must parse in full: " 42 " gives 42, while "4x"
    // leaves the id empty. Other kinds, such as 4.5, leave it empty too.
    if (id.is_number_integer()) {
        p.id_ = json::asWhole<qint64>(id);
    } else if (id.is_string()) {
        bool ok = false;
        const qint64 n = json::toQString(id).trimmed().toLongLong(&ok);
        if (ok)
            p.id_ = n;
    }
    // Read by its own rule, so a row can have an id and still no booking id, as with id 0.
    p.bookingId_ = bookingParentId(row);
    p.name_ = json::readString(row, {"name"});
    p.centrePhone_ = recordContactText(row, {"centre_phone"});
    p.centreEmail_ = recordContactText(row, {"centre_email"});
    p.centreAddress_ = recordContactText(row, {"centre_address"});
    return p;
}

const Json& parentMap(const DashboardParent& parent) {
    return parent.row_;
}

DashboardCentre centreFromJson(const Json& row) {
    DashboardCentre c;
    c.row_ = row;
    c.name_ = json::readString(row, {"name"});
    // The order of the keys is the order of preference.
    c.phone_ = recordContactText(row, {"contact_number", "phone", "telephone"});
    c.email_ = recordContactText(row, {"contact_email", "email"});
    c.address_ = recordContactText(row, {"physical_address", "address"});
    c.website_ = recordContactText(row, {"website", "website_url"});
    return c;
}

const Json& centreMap(const DashboardCentre& centre) {
    return centre.row_;
}

HomeTask homeTaskFromJson(const Json& task) {
    HomeTask t;
    // The map is kept whole, so homeTaskMap also returns members that have no field here.
    t.task_ = task;
    t.id_ = lessonTaskId(task);
    t.open_ = lessonTaskOpen(task);
    return t;
}

QList<HomeTask> homeTasksFromJson(const QList<Json>& tasks) {
    QList<HomeTask> out;
    out.reserve(tasks.size());
    for (const Json& task : tasks)
        out.append(homeTaskFromJson(task));
    return out;
}

const Json& homeTaskMap(const HomeTask& task) {
    return task.task_;
}

QList<Json> homeTaskMaps(const QList<HomeTask>& tasks) {
    QList<Json> out;
    out.reserve(tasks.size());
    for (const HomeTask& task : tasks)
        out.append(homeTaskMap(task));
    return out;
}

// The fields taken from rules are worked out now, from the notice as it came. A later change to a
// map calls for a new record.
ParentNotice noticeFromJson(const Json& notice) {
    ParentNotice n;
    n.notice_ = notice;
    n.id_ = json::readString(notice, {"id"});
    n.destination_ = json::readString(notice, {"destination"}).value_or(QString());
    n.action_ = activityAction(notice);
    n.studentSlug_ = json::readString(notice, {"studentSlug"}).value_or(QString());
    n.refId_ = json::readString(notice, {"refId"}).value_or(QString());
    n.assignmentId_ = noticeAssignmentId(notice);
    n.day_ = noticeDay(notice);
    n.createdAt_ = recordTime(notice);
    n.unread_ = isParentNotificationUnread(notice);
    n.marksRead_ = attentionMarksRead(notice);
    n.opensChildFirst_ = attentionOpensChildFirst(notice);
    return n;
}

const Json& noticeMap(const ParentNotice& notice) {
    return notice.notice_;
}

// A value that holds no map becomes an empty one, so the result is a notice without an id.
ParentNotice ParentNotice::fromRouteValue(const QVariant& item) {
    return noticeFromJson(json::fromVariantMap(item.toMap()));
}

// Keeps the order in which upcoming() returns the occurrences and adds one lesson for each.
QList<UpcomingCentreLesson> upcomingCentreLessons(const QList<Json>& rows, const QDateTime& now) {
    QList<UpcomingCentreLesson> out;
    for (const family::ParentHomeOccurrence& occurrence :
         family::ParentHomeOccurrence::upcoming(rows, now)) {
        const Json& row = occurrence.entry;
        UpcomingCentreLesson lesson;
        lesson.key = json::readString(row, {"key"}).value_or(QString());
        lesson.title = json::readNonBlank(row, {"title"});
        // Only an empty name is dropped. Unlike the title, a name of spaces is kept, and nothing
        // is trimmed.
        if (const Json& name = json::member(row, "linkedStudentName"); name.is_string())
            if (const QString n = json::toQString(name); !n.isEmpty())
                lesson.studentName = n;
        lesson.description = json::readString(row, {"description"}).value_or(QString());
        lesson.studentSlug = json::readString(row, {"linkedStudentId"});
        // A missing day is parsed as empty text, which is no valid date, so the lesson stays in
        // the list without a day.
        const QDate day =
            QDate::fromString(json::readString(row, {"day"}).value_or(QString()), Qt::ISODate);
        if (day.isValid())
            lesson.day = day;
        lesson.start = occurrence.start;
        lesson.end = occurrence.end;
        lesson.timeZone = occurrence.timeZone;
        out.append(std::move(lesson));
    }
    return out;
}

// Fills a temporary occurrence with just the three values a lesson keeps for this, so that both
// types share one way of writing the time. Its entry stays empty, so the label cannot draw on the
// row.
QString UpcomingCentreLesson::timeLabel(bool afrikaans) const {
    family::ParentHomeOccurrence placed;
    placed.start = start;
    placed.end = end;
    placed.timeZone = timeZone;
    return placed.timeLabel(afrikaans);
}

} // namespace tessaly::parent
