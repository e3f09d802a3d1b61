/*
 * Answers the dashboard's questions about notices, lesson tasks and ids from plain JSON, without
 * keeping state. A notice's destination is trimmed and lowercased in one place, and the action,
 * the read mark and the way of opening all follow from it. The other functions take the first
 * usable value from several keys and report a missing one as an empty text or an empty optional.
 */
#include "app/features/parent_dashboard/parent_activity_rules.h"

#include <QDateTime>

namespace tessaly::parent {

namespace {

QString parentNoticeDestination(const Json& notice) {
    return json::readString(notice, {"destination"}).value_or(QString()).trimmed().toLower();
}

} // namespace

ActivityAction activityAction(const Json& notice) {
    const QString destination = parentNoticeDestination(notice);
    if (destination == QLatin1String("calendar")) {
        // A calendar notice whose `familyId` is missing or is a number matches none of the tests
        // below either, and so ends as `nothing`.
        const Json* family = json::find(notice, {"familyId"});
        if (family && family->is_string())
            return ActivityAction::familyCalendar;
    }
    if (destination == QLatin1String("game"))
        return ActivityAction::gameBreak;
    if (destination == QLatin1String("schedule"))
        return ActivityAction::schedule;
    if (destination == QLatin1String("report"))
        return ActivityAction::report;
    if (destination == QLatin1String("invoice"))
        return ActivityAction::invoice;
    if (destination == QLatin1String("lesson"))
        return ActivityAction::lesson;
    return ActivityAction::nothing;
}

bool activityNeedsStudent(ActivityAction action) {
    return action != ActivityAction::familyCalendar && action != ActivityAction::gameBreak;
}

bool attentionMarksRead(const Json& notice) {
    const QString destination = parentNoticeDestination(notice);
    return destination != QLatin1String("report") && destination != QLatin1String("invoice");
}

bool attentionOpensChildFirst(const Json& notice) {
    const QString destination = parentNoticeDestination(notice);
    return destination == QLatin1String("report") || destination == QLatin1String("invoice") ||
           destination == QLatin1String("schedule");
}

std::optional<QDate> noticeDay(const Json& notice) {
    const std::optional<QString> text = json::readNonBlank(notice, {"day"});
    if (!text)
        return std::nullopt;
    // The first ten characters hold the day as it was written: "2024-05-03T22:30:00Z" gives 3 May
    // 2024 with no time zone shift. The whole text is parsed only when those ten are no date.
    QDate day = QDate::fromString(text->left(10), Qt::ISODate);
    if (!day.isValid())
        day = QDateTime::fromString(*text, Qt::ISODate).date();
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString noticeAssignmentId(const Json& notice) {
    if (std::optional<QString> id = json::readNonBlank(notice, {"assignmentId"}))
        return *id;
    return json::readNonBlank(notice, {"refId"}).value_or(QString());
}

QString lessonTaskId(const Json& task) {
    if (std::optional<QString> id = json::readNonBlank(task, {"id"}))
        return *id;
    return json::readNonBlank(task, {"assignmentId"}).value_or(QString());
}

bool hasLessonTask(const QList<Json>& tasks, const QString& id) {
    return findLessonTask(tasks, id).has_value();
}

std::optional<Json> findLessonTask(const QList<Json>& tasks, const QString& id) {
    // A task with neither id yields an empty text from lessonTaskId, so without this test an empty
    // `id` would match it.
    if (id.isEmpty())
        return std::nullopt;
    for (const Json& task : tasks)
        if (lessonTaskId(task) == id)
            return task;
    return std::nullopt;
}

bool lessonTaskOpen(const Json& task) {
    const QString status =
        json::readString(task, {"status"}).value_or(QString()).trimmed().toLower();
    // Only these four words close a task. A missing or unknown status counts as open, while "
    // Completed " is closed because the text was trimmed and lowercased first.
    return status != QLatin1String("completed") && status != QLatin1String("removed") &&
           status != QLatin1String("cancelled") && status != QLatin1String("canceled");
}

QString childDisplayName(const Json& row, bool isStudent, const QString& fallback) {
    return json::readNonBlank(row, {isStudent ? "name" : "screen_name"}).value_or(fallback);
}

QString affiliationCentreId(const std::optional<QString>& franchiseId,
                            const std::optional<Json>& franchise,
                            const std::optional<QString>& screenFranchiseId) {
    // A blank centre id counts as absent, so "  " moves on to the centre row and then to the
    // screen's own value.
    if (franchiseId && !franchiseId->trimmed().isEmpty())
        return franchiseId->trimmed();
    if (franchise) {
        for (const char* key : {"slug", "franchise_id", "id"})
            if (std::optional<QString> v = json::readNonBlank(*franchise, {key}))
                return *v;
    }
    if (screenFranchiseId)
        return screenFranchiseId->trimmed();
    return {};
}

std::optional<qint64> bookingParentId(const std::optional<Json>& parent) {
    if (!parent)
        return std::nullopt;
    const Json* id = json::find(*parent, {"id"});
    if (!id)
        return std::nullopt;
    qint64 value = 0;
    // A whole number and a text such as " 42 " both work; a fraction, a boolean or "42a" gives
    // none. A number that asWhole cannot read becomes 0 and is turned away by the last test.
    if (id->is_number_integer()) {
        value = json::asWhole<qint64>(*id).value_or(0);
    } else if (id->is_string()) {
        bool ok = false;
        value = json::toQString(*id).trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (value <= 0)
        return std::nullopt;
    return value;
}

} // namespace tessaly::parent
