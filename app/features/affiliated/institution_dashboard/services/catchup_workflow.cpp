/*
 * Turns catch-up rows from three sources into one row per lesson. reconcileCatchupWorkflow takes
 * the saved rows as they stand, sends local and back-end rows through normalizeCatchup, and looks
 * for an earlier row of the same learner and target that sameLesson accepts. A match is merged in
 * place by mergeInto, and anything else is appended. The facts read from each output row sit in a
 * second list under the same index, so both lists must grow together and a merged row's facts must
 * be read again.
 */
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"

#include <QHash>
#include <QTimeZone>
#include <cstdlib>
#include <vector>

namespace tessaly::institution {

namespace {

// Lets member return a reference even when the field is missing.
const Json kNullJson;

// The reference points into row or at kNullJson, so it holds only while row lives and the field is
// left alone. Code that goes on to change the row copies the value first, as mergeInto does.
const Json& member(const Json& row, const char* name) {
    if (!row.is_object())
        return kNullJson;
    const auto it = row.find(name);
    return it == row.end() ? kNullJson : *it;
}

} // namespace

namespace catchup {

QString catchupText(const Json& value) {
    if (value.is_null())
        return {};
    if (value.is_string())
        return json::toQString(value).trimmed();
    return QString::fromUtf8(json::dump(value)).trimmed();
}

QString fieldText(const Json& row, const char* name) {
    return catchupText(member(row, name));
}

namespace {

// Digits at [from, from + count) as a number; -1 when one is missing.
int digitsAt(QStringView t, qsizetype from, int count) {
    // Leading zeros are harmless: "09" gives 0 * 10 + 0 and then 0 * 10 + 9, which is 9.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= t.size() || !t[i].isDigit())
            return -1;
        value = value * 10 + t[i].digitValue();
    }
    return value;
}

// Local wall-clock time as an instant. The C library's own conversion reads the zone file again
// on every call, which a merge of thousands of rows feels; Qt's zone keeps its rules in memory.
qint64 localToUtcMs(const QDate& date, const QTime& time) {
    // Created on the first call and kept for the rest of the run.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 wall = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86'400'000 +
                        time.msecsSinceStartOfDay();
    const auto offsetAt = [](qint64 ms) {
        return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC))) * 1000;
    };
    // The offset depends on the instant, which is not known yet, so the wall time read as UTC
    // gives a first guess and the guess gives the final offset. With a zone that goes from +1 to
    // +2 at 01:00 UTC, 01:30 that night first takes +2 and lands on 23:30 UTC. The offset there is
    // +1, so the second pass gives the right 00:30 UTC.
    const qint64 first = wall - offsetAt(wall);
    const qint64 second = wall - offsetAt(first);
    return second;
}

// The forms the gateway and the device write, read by hand: "yyyy-MM-dd", then "T" or a blank,
// "HH:mm", optional ":ss" and a fraction of any length, then nothing (local time), "Z" or an
// offset. Qt's own parser takes a few microseconds a call, which a merge of thousands of rows
// feels; anything else goes to it.
std::optional<qint64> quickMs(QStringView t) {
    // The length test has to come first, because the indexes after it are read unchecked.
    if (t.size() < 10 || t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    const QDate date(digitsAt(t, 0, 4), digitsAt(t, 5, 2), digitsAt(t, 8, 2));
    if (!date.isValid())
        return std::nullopt;
    if (t.size() == 10)
        return localToUtcMs(date, QTime(0, 0));
    // A ten-character text has returned by now, so t[10] exists. The test for 16 characters must
    // stand before t[13] is read.
    if ((t[10] != u'T' && t[10] != u' ') || t.size() < 16 || t[13] != u':')
        return std::nullopt;
    const int hour = digitsAt(t, 11, 2), minute = digitsAt(t, 14, 2);
    int second = 0, millis = 0;
    qsizetype i = 16;
    if (i < t.size() && t[i] == u':') {
        // If the text ends inside the seconds, i passes the end, but digitsAt has returned -1 and
        // the check on second leaves before t[i] is read.
        second = digitsAt(t, 17, 2);
        i = 19;
        if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
            qsizetype end = i + 1;
            // Digits after the third add nothing because the scale has reached 0: ".5" gives 500
            // and ".123456" gives 100 + 20 + 3 = 123.
            int scale = 100;
            while (end < t.size() && t[end].isDigit()) {
                millis += t[end].digitValue() * scale;
                scale /= 10;
                ++end;
            }
            if (end == i + 1)
                return std::nullopt;
            i = end;
        }
    }
    // An hour of 24 or a second of 60 is invalid for QTime, which leaves the decision to Qt's
    // parser in catchupTimeMs.
    const QTime time(hour, minute, second, millis);
    if (hour < 0 || minute < 0 || second < 0 || !time.isValid())
        return std::nullopt;
    if (i == t.size())
        return localToUtcMs(date, time);
    int offsetMinutes = 0;
    if (t[i] == u'Z' || t[i] == u'z') {
        if (i + 1 != t.size())
            return std::nullopt;
    } else if (t[i] == u'+' || t[i] == u'-') {
        const int hh = digitsAt(t, i + 1, 2);
        // The colon is optional and so are the minutes: "+05:30" gives 330 minutes, "-0330" gives
        // -210 and "+02" gives 120.
        qsizetype m = i + 3;
        if (m < t.size() && t[m] == u':')
            ++m;
        const int mm = m == t.size() ? 0 : digitsAt(t, m, 2);
        if (hh < 0 || mm < 0 || (m != t.size() && m + 2 != t.size()))
            return std::nullopt;
        offsetMinutes = (hh * 60 + mm) * (t[i] == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // The offset is taken off to reach UTC. For "1970-01-02T01:00+02:00" that is 86,400,000 +
    // 3,600,000 - 7,200,000 = 82,800,000.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return days * 86'400'000 + time.msecsSinceStartOfDay() - qint64(offsetMinutes) * 60'000;
}

} // namespace

std::optional<qint64> catchupTimeMs(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<qint64> quick = quickMs(text))
        return quick;
    // Qt also reads a text without a zone as local time, so both paths agree on what such a text
    // means.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

std::optional<QDateTime> parseCatchupTime(const QString& input) {
    const std::optional<qint64> ms = catchupTimeMs(input);
    if (!ms)
        return std::nullopt;
    // The result is in UTC whatever zone the text named, so it must be converted before it is
    // shown as local time.
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

QList<Json> objectsOf(const Json& list) {
    QList<Json> out;
    if (list.is_array()) {
        for (const Json& item : list) {
            if (item.is_object())
                out.append(item);
        }
    }
    return out;
}

} // namespace catchup

using catchup::catchupText;
using catchup::fieldText;

namespace {

// Expects lower case. mergeInto lowers both statuses before it asks.
bool isRemoval(const QString& status) {
    return status == u"removed" || status == u"cancelled" || status == u"canceled";
}

bool isReplacement(const QString& status) {
    return status == u"overridden" || status == u"superseded";
}

// A missing field and an explicit null both count as no id, while an id of 0 counts as one.
bool hasLocalId(const Json& row) {
    return !member(row, "local_id").is_null();
}

// Equal as the compact JSON of the lesson key would be.
bool sameValue(const Json& a, const Json& b) {
    // Two texts can be compared without dumping them. Other values keep their type in the dump, so
    // the number 9 and the text "9" stay different.
    if (a.is_string() && b.is_string())
        return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    return json::dump(a) == json::dump(b);
}

// What the merge compares of a row, read once per row rather than once per comparison.
struct LessonFacts {
    QString slug, target, remote, day;
    std::optional<qint64> assignedAt; // milliseconds since the epoch
};

LessonFacts factsOf(const Json& row) {
    LessonFacts f;
    f.slug = fieldText(row, "student_slug");
    f.target = fieldText(row, "target");
    f.remote = fieldText(row, "remote_id");
    f.day = fieldText(row, "day");
    // Stays empty for a missing or unreadable time, and sameLesson then decides without it.
    f.assignedAt = catchup::catchupTimeMs(fieldText(row, "assigned_at"));
    return f;
}

bool sameLesson(const Json& a, const LessonFacts& fa, const Json& b, const LessonFacts& fb) {
    if (fa.slug != fb.slug || fa.target != fb.target)
        return false;
    // Two back-end ids settle the question alone: equal ids match even across different days, and
    // different ids keep two rows for the same slot apart.
    if (!fa.remote.isEmpty() && !fb.remote.isEmpty())
        return fa.remote == fb.remote;
    if (fa.day.isEmpty() || fb.day.isEmpty())
        return false;
    // These are the values as they stand, not the trimmed facts, so a slot with a stray blank does
    // not match one without it.
    for (const char* key : {"student_slug", "target", "day", "slot"}) {
        if (!sameValue(member(a, key), member(b, key)))
            return false;
    }
    if (!fa.assignedAt || !fb.assignedAt)
        return true;
    // The limit is exclusive: stamps of 10:00:00 and 10:01:59 are one lesson, 10:00:00 and
    // 10:02:00 are two.
    return std::llabs(*fa.assignedAt - *fb.assignedAt) < 120'000;
}

// The value of name, else alias, in the row, else in the payload, as trimmed text.
QString lookup(const Json& raw, const Json& payload, const char* name, const char* alias) {
    for (const Json* source : {&raw, &payload}) {
        const Json& v = member(*source, name);
        // Only a missing or null value moves the search on. An empty text counts as found and ends
        // it, so callers with a second pair of names test for empty themselves.
        if (!v.is_null())
            return catchupText(v);
        if (alias) {
            const Json& a = member(*source, alias);
            if (!a.is_null())
                return catchupText(a);
        }
    }
    return {};
}

// The existing row becomes the merged one in place: its fields overlaid by the new row's, then
// the status, ids, completion time and payload by the merge rules.
void mergeInto(Json& existing, Json incoming) {
    // Whatever depends on both rows is copied out first, because the overlay below overwrites the
    // fields of existing and moves those of incoming away.
    const QString oldStatus = fieldText(existing, "status").toLower();
    const QString newStatus = fieldText(incoming, "status").toLower();
    Json status;
    // Removal beats completion, and completion beats replacement. A completed row that meets
    // "removed" ends removed, a completed row that meets "assigned" stays completed, and an
    // overridden row that meets "assigned" stays overridden.
    if (isRemoval(oldStatus))
        status = member(existing, "status");
    else if (isRemoval(newStatus))
        status = member(incoming, "status");
    else if (oldStatus == u"completed" || newStatus == u"completed")
        status = catchup::kCompleted;
    else if (isReplacement(oldStatus))
        status = member(existing, "status");
    else
        status = member(incoming, "status");
    // A local row not yet bound to an assignment has an empty remote_id, which must not wipe the
    // one already known.
    Json remote = fieldText(incoming, "remote_id").isEmpty() ? member(existing, "remote_id")
                                                             : member(incoming, "remote_id");
    const bool keepLocal = hasLocalId(existing);
    Json localId = keepLocal ? member(existing, "local_id") : Json();
    const Json& completed = member(incoming, "completed_at");
    const bool keepCompleted =
        completed.is_null() ||
        (completed.is_string() && completed.get_ref<const std::string&>().empty());
    Json completedAt;
    if (keepCompleted) {
        const Json& before = member(existing, "completed_at");
        completedAt = before.is_null() ? Json("") : before;
    }
    // The payloads are joined one level deep and the newer key wins: {"a":1,"b":2} with {"b":3}
    // gives {"a":1,"b":3}. A nested object is replaced whole.
    Json payload = catchupPayload(member(existing, "payload"));
    const Json newPayload = catchupPayload(member(incoming, "payload"));
    for (auto it = newPayload.begin(); it != newPayload.end(); ++it)
        payload[it.key()] = it.value();

    if (!existing.is_object())
        existing = Json::object();
    if (incoming.is_object()) {
        for (auto it = incoming.begin(); it != incoming.end(); ++it)
            existing[it.key()] = std::move(it.value());
    }
    // These writes must follow the overlay, which has just put the incoming row's own values under
    // the same names.
    existing["status"] = std::move(status);
    existing["remote_id"] = std::move(remote);
    if (keepLocal)
        existing["local_id"] = std::move(localId);
    if (keepCompleted)
        existing["completed_at"] = std::move(completedAt);
    existing["payload"] = std::move(payload);
}

QString groupKey(const Json& row) {
    // An array keeps the two values apart, where plain joining would make "ab" with "c" equal to
    // "a" with "bc".
    const Json key = Json::array({member(row, "student_slug"), member(row, "target")});
    return QString::fromUtf8(json::dump(key));
}

QString workflowKey(const Json& row) {
    // The prefixes keep the id spaces apart: assignment 12 is "remote:12" and local row 12 is
    // "local:12".
    const QString remote = fieldText(row, "remote_id");
    if (!remote.isEmpty())
        return QStringLiteral("remote:") + remote;
    if (hasLocalId(row))
        return QStringLiteral("local:") + catchupText(member(row, "local_id"));
    return catchupLessonKey(row);
}

} // namespace

Json catchupPayload(const Json& value) {
    Json current = value;
    // Each pass removes one layer of encoding and leaves a shorter text, so the loop ends. Text
    // that is not JSON counts as an empty payload.
    while (current.is_string()) {
        std::optional<Json> decoded =
            json::parse(QByteArray::fromStdString(current.get<std::string>()));
        if (!decoded)
            return Json::object();
        current = std::move(*decoded);
    }
    return current.is_object() ? current : Json::object();
}

CatchupRow normalizeCatchup(const Json& raw, bool local) {
    const Json payload = catchupPayload(member(raw, "payload"));
    Json out = raw.is_object() ? raw : Json::object();

    QString target = lookup(raw, payload, "target", nullptr).toLower();
    const Json& atHome = member(raw, "is_do_at_home");
    // Only the number 1 sets the flag, and it wins over the target text: "center" with the flag at
    // 1 becomes "home".
    const bool homeFlag = atHome.is_number() && atHome.get<double>() == 1.0;
    if (target == u"home" || target == u"do_at_home" || target == u"do-at-home" || homeFlag)
        target = QStringLiteral("home");
    else
        target = QStringLiteral("center");

    QString status = lookup(raw, payload, "status", nullptr).toLower();
    if (status == u"done")
        status = QStringLiteral("completed");
    else if (status == u"started")
        status = QStringLiteral("in_progress");
    // Other statuses pass through in lower case, so "removed" or "overridden" still reaches the
    // merge rules.
    if (status.isEmpty() || status == u"sent" || status == u"pending" || status == u"opened" ||
        status == u"viewed")
        status = QStringLiteral("assigned");

    QString assignedAt = lookup(raw, payload, "assigned_at", "assignedAt");
    if (assignedAt.isEmpty())
        assignedAt = lookup(raw, payload, "created_at", "createdAt");
    QString completedAt = lookup(raw, payload, "completed_at", "completedAt");
    if (completedAt.isEmpty())
        completedAt = lookup(raw, payload, "submitted_at", "submittedAt");

    out["payload"] = payload;
    out["student_slug"] = json::str(lookup(raw, payload, "student_slug", "studentSlug"));
    out["day"] = json::str(lookup(raw, payload, "day", nullptr));
    out["slot"] = json::str(lookup(raw, payload, "slot", nullptr));
    out["target"] = json::str(target);
    out["status"] = json::str(status);
    out["assigned_at"] = json::str(assignedAt);
    out["completed_at"] = json::str(completedAt);
    if (local) {
        // The device's own id moves to local_id, and remote_id is filled only from the binding to
        // a back-end assignment.
        out["local_id"] = member(raw, "id");
        out["remote_id"] = json::str(fieldText(raw, "remote_assignment_id"));
    } else {
        // A home-lesson result names its assignment only by remote_assignment_id: without it
        // such a row had no key to merge on and the saved list gained a copy on every load.
        const Json* remote = &member(raw, "remote_id");
        if (remote->is_null())
            remote = &member(raw, "id");
        if (remote->is_null())
            remote = &member(raw, "remote_assignment_id");
        out["remote_id"] = json::str(catchupText(*remote));
        // A back-end row must not bring a local_id along, or the merge would give it to a row that
        // has no local source.
        out.erase("local_id");
    }
    return out;
}

bool catchupIsDone(const Json& row) {
    return fieldText(row, "status") == u"completed";
}

bool catchupIsActive(const Json& row) {
    // Compares the normalised words exactly, so a raw row with "pending" or "Assigned" has to pass
    // through normalizeCatchup first.
    const QString status = fieldText(row, "status");
    return status == u"assigned" || status == u"in_progress";
}

QString catchupLessonKey(const Json& row) {
    const Json key = Json::array({member(row, "student_slug"), member(row, "target"),
                                  member(row, "day"), member(row, "slot")});
    return QString::fromUtf8(json::dump(key));
}

CatchupRows reconcileCatchupWorkflow(const CatchupRows& local, const CatchupRows& saved,
                                     const CatchupRows& remote) {
    CatchupRows out;
    out.reserve(saved.size() + local.size() + remote.size());
    std::vector<LessonFacts> facts;
    facts.reserve(size_t(out.capacity()));
    // Holds indexes into out. They stay right because rows are only appended or changed in place.
    QHash<QString, QList<qsizetype>> groups;
    const auto mergeRow = [&](Json row) {
        LessonFacts f = factsOf(row);
        if (f.slug.isEmpty())
            return;
        QList<qsizetype>& positions = groups[groupKey(row)];
        for (const qsizetype at : positions) {
            if (sameLesson(out[at], facts[size_t(at)], row, f)) {
                mergeInto(out[at], std::move(row));
                // The merge may have brought a back-end id or another time, which the next
                // comparison has to see.
                facts[size_t(at)] = factsOf(out[at]);
                return;
            }
        }
        // The size before the append is the index the new row is about to get.
        positions.append(out.size());
        out.append(std::move(row));
        facts.push_back(std::move(f));
    };
    // The order of the three loops decides who wins: saved rows fix the position, and local and
    // then back-end rows overlay their fields.
    for (const Json& row : saved)
        mergeRow(row.is_object() ? row : Json::object());
    for (const Json& row : local)
        mergeRow(normalizeCatchup(row, true));
    for (const Json& row : remote)
        mergeRow(normalizeCatchup(row, false));
    // The keys come last, since a later merge can give a row the remote_id its key is built from.
    for (Json& row : out)
        row["workflow_key"] = json::str(workflowKey(row));
    return out;
}

} // namespace tessaly::institution
