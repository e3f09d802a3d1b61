#include "tools/dev_backend/dev_schedule.h"

#include <QDateTime>

namespace tessaly::devbackend {
namespace {

using Json = DevSchedule::Json;

std::string schedText(const QString& s) {
    return s.toStdString();
}

QString schedField(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

QDate centreToday() {
    return QDateTime::currentDateTimeUtc().addSecs(2 * 3600).date();
}

QString schedKey(const Json& l) {
    return QStringList{schedField(l, "centreId"),
                       schedField(l, "studentSlug"),
                       schedField(l, "day"),
                       schedField(l, "slot"),
                       schedField(l, "teachingSpaceSlug"),
                       schedField(l, "classSessionSlug")}
        .join(u'|');
}

} // namespace

bool DevSchedule::handles(const QString& method, const QString& path) {
    if (method == u"POST" && path == u"/v1/app/schedule-requests")
        return true;
    return method == u"GET" && path.startsWith(QStringLiteral("/v1/app/students/")) &&
           (path.endsWith(QStringLiteral("/centre-schedule")) ||
            path.endsWith(QStringLiteral("/schedule-mirror")));
}

Json DevSchedule::lessonsAround(const QDate& centreDay) {
    const QDate monday = centreDay.addDays(1 - centreDay.dayOfWeek());
    Json out = Json::array();
    const auto lesson = [](const char* student, const QDate& day, const char* slot, const char* end,
                           const char* room, const char* roomSlug, const char* className,
                           const char* classSlug) {
        Json l{{"studentSlug", student},
               {"centreId", "riverside"},
               {"day", schedText(day.toString(Qt::ISODate))},
               {"slot", slot},
               {"teachingSpaceName", room},
               {"classSessionName", className},
               {"teachingSpaceSlug", roomSlug},
               {"classSessionSlug", classSlug},
               {"status", "booked"},
               {"target", "centre"}};
        if (*end)
            l["endTime"] = end;
        l["classSessionColour"] = "#3b82f6";
        return l;
    };
    for (int week = 0; week < 2; ++week) {
        const QDate start = monday.addDays(7 * week);
        out.push_back(lesson("kiran-naidoo", start.addDays(1), "15:00", "15:45", "Blue", "blue",
                             "Reading Explorers", "reading-explorers"));
        out.push_back(lesson("kiran-naidoo", start.addDays(3), "16:00", "", "Blue", "blue",
                             "Word Builders", "word-builders"));
        Json maya = lesson("maya-naidoo", start.addDays(2), "14:30", "15:15", "Green", "green",
                           "First Sounds", "first-sounds");
        if (week == 0)
            maya["status"] = "cancelled";
        else
            maya["target"] = "home";
        out.push_back(std::move(maya));
    }
    return out;
}

DevSchedule::Answer DevSchedule::handle(const QString& method, const QString& path,
                                        const QUrlQuery& query, const Json& body, bool family,
                                        const std::function<bool(const QString&)>& sees) {
    if (method == u"POST") {
        if (!family)
            return {403, Json{{"error", "Only a guardian answers a booking."}}};
        const QString student = schedField(body, "studentSlug");
        const QString type = schedField(body, "requestType");
        if (!sees(student))
            return {404, Json{{"error", "Student not found."}}};
        if (type != u"attending" && type != u"not_attending" && type != u"do_at_home")
            return {400, Json{{"error", "requestType is attending, not_attending or do_at_home."}}};
        if (!QDate::fromString(schedField(body, "day"), Qt::ISODate).isValid() ||
            schedField(body, "slot").isEmpty())
            return {400, Json{{"error", "day and slot are required."}}};
        Json request{
            {"studentSlug", schedText(student)},
            {"franchiseId", schedText(schedField(body, "franchiseId"))},
            {"day", schedText(schedField(body, "day"))},
            {"slot", schedText(schedField(body, "slot"))},
            {"teachingSpaceSlug", schedText(schedField(body, "teachingSpaceSlug"))},
            {"classSessionSlug", schedText(schedField(body, "classSessionSlug"))},
            {"requestType", schedText(type)},
            {"status", "pending"},
            {"updatedAt", schedText(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
        requests_.push_back(request);
        return {201, Json{{"ok", true}, {"request", request}}};
    }
    const QString student = path.section(u'/', 4, 4);
    const bool mirror = path.endsWith(QStringLiteral("/schedule-mirror"));
    if (mirror == family)
        return {403, Json{{"error", "Not permitted."}}};
    if (!sees(student))
        return {404, Json{{"error", "Student not found."}}};
    const QDate from =
        QDate::fromString(query.queryItemValue(QStringLiteral("fromDay")), Qt::ISODate);
    const QDate to = QDate::fromString(query.queryItemValue(QStringLiteral("toDay")), Qt::ISODate);
    if (!from.isValid() || !to.isValid() || to < from)
        return {400, Json{{"error", "fromDay and toDay are required."}}};
    // The latest answer of each booking rides on its lesson.
    QHash<QString, Json> answers;
    for (const Json& r : requests_) {
        Json asLesson = r;
        asLesson["centreId"] = r.value("franchiseId", "");
        answers.insert(schedKey(asLesson), r);
    }
    Json items = Json::array();
    for (const QDate& around : {from, to}) {
        for (Json l : lessonsAround(around)) {
            const QDate day = QDate::fromString(schedField(l, "day"), Qt::ISODate);
            if (schedField(l, "studentSlug") != student || day < from || day > to)
                continue;
            bool seen = false;
            for (const Json& kept : items)
                seen = seen || schedKey(kept) == schedKey(l);
            if (seen)
                continue;
            const auto answer = answers.constFind(schedKey(l));
            if (answer != answers.constEnd()) {
                l["requestType"] = answer->value("requestType", "");
                l["requestStatus"] = "requested";
            }
            items.push_back(std::move(l));
        }
    }
    return {200, Json{{"source", "centre_roster"},
                      {"items", items},
                      {"requestsAvailable", true},
                      {"today", schedText(centreToday().toString(Qt::ISODate))}}};
}

Json DevSchedule::requestsOn(const QString& centreId, const QString& day) const {
    Json out = Json::array();
    for (const Json& r : requests_)
        if (schedField(r, "day") == day && schedField(r, "franchiseId") == centreId)
            out.push_back(r);
    return out;
}

} // namespace tessaly::devbackend
