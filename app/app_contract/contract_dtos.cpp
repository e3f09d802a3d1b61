#include "app/app_contract/contract_dtos.h"

#include <cmath>
#include <limits>

namespace tessaly::contract {
namespace {

using json::Keys;
using json::toStd;

const Json* first(const Json& map, Keys keys) {
    if (!map.is_object())
        return nullptr;
    return json::find(map, keys);
}

QString text(const Json& map, Keys keys) {
    return asString(first(map, keys));
}

std::optional<QString> optionalText(const Json& map, Keys keys) {
    return asOptionalString(first(map, keys));
}

template <class Dto, class Read = Dto (*)(const Json&)>
std::vector<Dto> listOf(const Json& map, Keys keys, Read read = &Dto::fromJson) {
    std::vector<Dto> out;
    const Json* value = first(map, keys);
    if (!value || !value->is_array())
        return out;
    for (const Json& element : *value)
        if (element.is_object())
            out.push_back(read(element));
    return out;
}

template <class Dto> Json jsonOf(const Dto& item) {
    if constexpr (requires { item.toJson(); })
        return item.toJson();
    else
        return contract::toJson(item);
}

template <class Dto> Json arrayOf(const std::vector<Dto>& items) {
    Json out = Json::array();
    for (const Dto& item : items)
        out.push_back(jsonOf(item));
    return out;
}

void putOptional(Json& out, const char* key, const std::optional<QString>& value) {
    if (value)
        out[key] = toStd(*value);
}

bool isBookingSource(const Json* source) {
    if (!source || !source->is_string())
        return false;
    const auto& s = source->get_ref<const std::string&>();
    return s == "corvanta_student_schedules" || s == "tessaly_roster_override";
}

constexpr const char* kBookingKeys[] = {"source",
                                        "scheduleSlug",
                                        "startTime",
                                        "endTime",
                                        "endTimeExact",
                                        "classSessionName",
                                        "classSessionColour",
                                        "teachingSpaceName",
                                        "teachingSpaceColour",
                                        "overrideEffectiveFrom",
                                        "corvantaSyncStatus"};

std::optional<qint64> parseInteger(QString text) {
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    int base = 10;
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    // Digits only: the number parser would take a second sign or blanks.
    for (QChar c : text) {
        const bool digit = base == 10 ? c.isDigit() && c.unicode() < 128
                                      : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!digit)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<QString> copyOf(const std::optional<QString>& v) {
    return v;
}

// Lists mapped an element at a time, either way.
template <class Dto> auto domainOf(const std::vector<Dto>& dtos) {
    std::vector<decltype(toDomain(dtos.front()))> out;
    out.reserve(dtos.size());
    for (const Dto& d : dtos)
        out.push_back(toDomain(d));
    return out;
}

template <class Record> auto dtosOf(const std::vector<Record>& records) {
    std::vector<decltype(toDto(records.front()))> out;
    out.reserve(records.size());
    for (const Record& r : records)
        out.push_back(toDto(r));
    return out;
}

} // namespace

QString dashboardKindName(DashboardKind kind) {
    return kind == DashboardKind::parent ? QStringLiteral("parent") : QStringLiteral("institution");
}

QString asString(const Json* value) {
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return json::toQString(*value).trimmed();
    return QString::fromUtf8(json::dump(*value)).trimmed();
}

std::optional<QString> asOptionalString(const Json* value) {
    QString s = asString(value);
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

qint64 asInt(const Json* value) {
    if (!value || value->is_null())
        return 0;
    if (value->is_number_integer())
        return json::asWhole<qint64>(*value).value_or(0);
    if (value->is_number_float()) {
        const double x = value->get<double>();
        if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
            return 0;
        return qint64(std::trunc(x));
    }
    return parseInteger(asString(value)).value_or(0);
}

Json asMap(const Json* value) {
    if (value && value->is_object())
        return *value;
    return Json::object();
}

// --- transfer objects

DashboardSummaryDto DashboardSummaryDto::fromJson(const Json& map) {
    DashboardSummaryDto d;
    if (const Json* kind = first(map, {"kind", "scope"}))
        d.kind = asString(kind);
    if (const Json* title = first(map, {"title", "name"}))
        d.title = asString(title);
    d.subtitle = text(map, {"subtitle", "description"});
    d.studentTotal = asInt(first(map, {"total_students", "students"}));
    d.spaceTotal = asInt(first(map, {"total_spaces", "teaching_spaces"}));
    d.sessionTotal = asInt(first(map, {"total_sessions", "class_sessions"}));
    d.catchupTotal = asInt(first(map, {"total_catchups", "catchups"}));
    d.activeDayIso = optionalText(map, {"active_day_iso", "day", "activeDayIso"});
    return d;
}

Json DashboardSummaryDto::toJson() const {
    Json out = Json::object();
    out["kind"] = toStd(kind);
    out["title"] = toStd(title);
    out["subtitle"] = toStd(subtitle);
    out["total_students"] = studentTotal;
    out["total_spaces"] = spaceTotal;
    out["total_sessions"] = sessionTotal;
    out["total_catchups"] = catchupTotal;
    putOptional(out, "active_day_iso", activeDayIso);
    return out;
}

StudentSummaryDto StudentSummaryDto::fromJson(const Json& map) {
    StudentSummaryDto d;
    d.slug = text(map, {"slug", "student_slug"});
    d.displayName = text(map, {"display_name", "displayName", "name", "studentName"});
    d.levelCode = optionalText(map, {"level_code", "levelCode"});
    d.storyCode = optionalText(map, {"story_code", "storyCode"});
    return d;
}

Json StudentSummaryDto::toJson() const {
    Json out = Json::object();
    out["slug"] = toStd(slug);
    out["display_name"] = toStd(displayName);
    putOptional(out, "level_code", levelCode);
    putOptional(out, "story_code", storyCode);
    return out;
}

TeachingSpace teachingSpaceFromJson(const Json& map) {
    TeachingSpace d;
    d.slug = text(map, {"slug", "teaching_space_slug"});
    d.name = text(map, {"name"});
    d.capacity = asInt(first(map, {"capacity"}));
    d.colour = text(map, {"colour"});
    d.therapistSlug = text(map, {"therapist_slug", "therapistSlug"});
    return d;
}

Json toJson(const TeachingSpace& s) {
    Json out = Json::object();
    out["slug"] = toStd(s.slug);
    out["name"] = toStd(s.name);
    out["capacity"] = s.capacity;
    out["colour"] = toStd(s.colour);
    out["therapist_slug"] = toStd(s.therapistSlug);
    return out;
}

ClassSession classSessionFromJson(const Json& map) {
    ClassSession d;
    d.slug = text(map, {"slug", "class_session_slug"});
    d.name = text(map, {"name"});
    d.code = text(map, {"code"});
    d.colour = text(map, {"colour"});
    d.duration = asInt(first(map, {"duration", "duration_minutes"}));
    d.language = text(map, {"language", "language_key"});
    d.levelCode = text(map, {"level_code", "levelCode"});
    d.teachingSpaceSlug = text(map, {"teaching_space_slug", "teachingSpaceSlug"});
    return d;
}

Json toJson(const ClassSession& c) {
    Json out = Json::object();
    out["slug"] = toStd(c.slug);
    out["name"] = toStd(c.name);
    out["code"] = toStd(c.code);
    out["colour"] = toStd(c.colour);
    out["duration"] = c.duration;
    out["language"] = toStd(c.language);
    out["level_code"] = toStd(c.levelCode);
    out["teaching_space_slug"] = toStd(c.teachingSpaceSlug);
    return out;
}

CatchupDto CatchupDto::fromJson(const Json& map) {
    CatchupDto d;
    d.slug = text(map, {"slug", "id"});
    d.studentSlug = text(map, {"student_slug", "studentSlug"});
    d.day = text(map, {"day", "day_iso"});
    d.slot = text(map, {"slot"});
    if (const Json* target = first(map, {"target"}))
        d.target = asString(target);
    d.guardianId = optionalText(map, {"guardianId", "guardian_id", "guardianSlug"});
    d.title = optionalText(map, {"title"});
    d.body = optionalText(map, {"body"});
    d.status = optionalText(map, {"status"});
    d.submittedAt = optionalText(map, {"submittedAt", "submitted_at"});
    if (const Json* result = first(map, {"result"}); result && result->is_object())
        d.result = *result;
    return d;
}

Json CatchupDto::toJson() const {
    Json out = Json::object();
    out["slug"] = toStd(slug);
    out["student_slug"] = toStd(studentSlug);
    out["day"] = toStd(day);
    out["slot"] = toStd(slot);
    out["target"] = toStd(target);
    if (guardianId) {
        out["guardianId"] = toStd(*guardianId);
        out["guardianSlug"] = toStd(*guardianId);
    }
    putOptional(out, "title", title);
    putOptional(out, "body", body);
    putOptional(out, "status", status);
    putOptional(out, "submitted_at", submittedAt);
    if (result)
        out["result"] = *result;
    return out;
}

RosterRowDto RosterRowDto::fromJson(const Json& map) {
    RosterRowDto d;
    d.slot = text(map, {"slot", "time", "start_time"});
    d.studentSlug = text(map, {"student_slug", "studentSlug", "slug"});
    d.studentNumber = optionalText(map, {"studentNumber", "student_number"});
    d.day = optionalText(map, {"day", "day_iso", "date"});
    d.weekDay = optionalText(map, {"week_day", "weekDay"});
    d.displayName = optionalText(map, {"display_name", "displayName", "label"});
    d.teachingSpaceSlug = optionalText(map, {"teaching_space_slug", "teachingSpaceSlug"});
    d.classSessionSlug = optionalText(map, {"class_session_slug", "classSessionSlug"});
    d.status = optionalText(map, {"status"});
    d.target = optionalText(map, {"target"});
    if (map.is_object() && isBookingSource(json::find(map, {"source"}))) {
        Json fields = Json::object();
        for (const char* key : kBookingKeys) {
            const auto it = map.find(key);
            if (it != map.end() && !it->is_null())
                fields[key] = *it;
        }
        d.bookingFields = std::make_shared<const Json>(std::move(fields));
    }
    return d;
}

Json RosterRowDto::toJson() const {
    Json out = Json::object();
    out["slot"] = toStd(slot);
    out["student_slug"] = toStd(studentSlug);
    putOptional(out, "student_number", studentNumber);
    putOptional(out, "day", day);
    putOptional(out, "week_day", weekDay);
    putOptional(out, "display_name", displayName);
    putOptional(out, "teaching_space_slug", teachingSpaceSlug);
    putOptional(out, "class_session_slug", classSessionSlug);
    putOptional(out, "status", status);
    putOptional(out, "target", target);
    if (bookingFields)
        for (const auto& [key, value] : bookingFields->items())
            out[key] = value;
    return out;
}

RosterDayDto RosterDayDto::fromJson(const Json& map) {
    RosterDayDto d;
    d.rows = listOf<RosterRowDto>(map, {"rows", "entries", "slots", "items"});
    d.day = text(map, {"day", "day_iso", "date"});
    d.weekDay = text(map, {"week_day", "weekDay"});
    const Json* version = first(map, {"rosterOverrideVersion"});
    d.isRosterOverride = version && version->is_number() && version->get<double>() == 1.0;
    return d;
}

Json RosterDayDto::toJson() const {
    Json out = Json::object();
    out["rows"] = arrayOf(rows);
    out["day"] = toStd(day);
    out["week_day"] = toStd(weekDay);
    if (isRosterOverride)
        out["rosterOverrideVersion"] = 1;
    return out;
}

DashboardSnapshotDto DashboardSnapshotDto::fromJson(const Json& map) {
    DashboardSnapshotDto d;
    d.summary = DashboardSummaryDto::fromJson(asMap(first(map, {"summary", "dashboard", "meta"})));
    d.teachingSpaces =
        listOf<TeachingSpace>(map, {"teaching_spaces", "spaces"}, &teachingSpaceFromJson);
    d.classSessions =
        listOf<ClassSession>(map, {"class_sessions", "sessions"}, &classSessionFromJson);
    d.catchups = listOf<CatchupDto>(map, {"catchups"});
    d.students = listOf<StudentSummaryDto>(map, {"students"});
    if (const Json* day = first(map, {"roster_day", "rosterDay"}); day && day->is_object())
        d.rosterDay = RosterDayDto::fromJson(*day);
    return d;
}

Json DashboardSnapshotDto::toJson() const {
    Json out = Json::object();
    out["summary"] = summary.toJson();
    out["teaching_spaces"] = arrayOf(teachingSpaces);
    out["class_sessions"] = arrayOf(classSessions);
    out["catchups"] = arrayOf(catchups);
    out["students"] = arrayOf(students);
    if (rosterDay)
        out["roster_day"] = rosterDay->toJson();
    return out;
}

// --- to records

DashboardSummary toDomain(const DashboardSummaryDto& d, DashboardKind kind) {
    return DashboardSummary({kind, d.title, d.subtitle, d.studentTotal, d.spaceTotal,
                             d.sessionTotal, d.catchupTotal, d.activeDayIso});
}

StudentSummary toDomain(const StudentSummaryDto& d) {
    return StudentSummary(d);
}

Catchup toDomain(const CatchupDto& d) {
    return Catchup(d);
}

RosterRow toDomain(const RosterRowDto& d) {
    return RosterRow(d);
}

RosterDay toDomain(const RosterDayDto& d) {
    RosterDay::Fields f;
    f.day = d.day;
    f.weekDay = d.weekDay;
    f.rows = domainOf(d.rows);
    return RosterDay(std::move(f));
}

DashboardSnapshot toDomain(const DashboardSnapshotDto& d, DashboardKind kind) {
    DashboardSnapshot::Fields f{toDomain(d.summary, kind)};
    f.teachingSpaces = d.teachingSpaces;
    f.classSessions = d.classSessions;
    f.catchups = domainOf(d.catchups);
    f.students = domainOf(d.students);
    if (d.rosterDay)
        f.rosterDay = toDomain(*d.rosterDay);
    return DashboardSnapshot(std::move(f));
}

std::vector<Catchup> toDomain(const std::vector<CatchupDto>& dtos) {
    return domainOf(dtos);
}

// --- to transfer objects

DashboardSummaryDto toDto(const DashboardSummary& r) {
    DashboardSummaryDto d;
    d.kind = dashboardKindName(r.kind());
    d.title = r.title();
    d.subtitle = r.subtitle();
    d.studentTotal = r.studentTotal();
    d.spaceTotal = r.spaceTotal();
    d.sessionTotal = r.sessionTotal();
    d.catchupTotal = r.catchupTotal();
    d.activeDayIso = copyOf(r.activeDayIso());
    return d;
}

StudentSummaryDto toDto(const StudentSummary& r) {
    return {r.fields()};
}

CatchupDto toDto(const Catchup& r) {
    return {r.fields()};
}

RosterRowDto toDto(const RosterRow& r) {
    return {r.fields()};
}

RosterDayDto toDto(const RosterDay& r) {
    RosterDayDto d;
    d.day = r.day();
    d.weekDay = r.weekDay();
    d.rows = dtosOf(r.rows());
    return d;
}

DashboardSnapshotDto toDto(const DashboardSnapshot& r) {
    DashboardSnapshotDto d;
    d.summary = toDto(r.summary());
    d.teachingSpaces = r.teachingSpaces();
    d.classSessions = r.classSessions();
    d.catchups = dtosOf(r.catchups());
    d.students = dtosOf(r.students());
    if (r.rosterDay())
        d.rosterDay = toDto(*r.rosterDay());
    return d;
}

std::vector<CatchupDto> toDto(const std::vector<Catchup>& records) {
    return dtosOf(records);
}

} // namespace tessaly::contract
