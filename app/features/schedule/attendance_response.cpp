/*
 * Turns loosely keyed schedule requests into comparable answers, then picks the one that belongs
 * to a booking. fromMap trims texts, normalises the slot and gives each answer a valid time, and
 * forBooking relies on all three when it compares. The learner's ids go through aliases first,
 * because the same id may be written with or without leading zeros. rosterLabel then words the
 * chosen answer for display.
 */
#include "app/features/schedule/attendance_response.h"

#include "app/core/json_variant.h"

#include <QRegularExpression>

namespace tessaly::schedule {

namespace {

// The first present (non-null) key's value as trimmed text.
QString textOf(const QVariantMap& map, std::initializer_list<const char*> keys) {
    // A key that is absent or null passes the search on, but a present blank text ends it:
    // {"studentSlug": "", "student_slug": "7"} gives an empty text. List the preferred spelling
    // first.
    for (const char* key : keys) {
        const auto it = map.constFind(QString::fromLatin1(key));
        if (it == map.constEnd())
            continue;
        const QVariant& v = it.value();
        if (!v.isValid() || v.typeId() == QMetaType::Nullptr)
            continue;
        return v.toString().trimmed();
    }
    return {};
}

// Empty or unreadable text gives an invalid QDateTime, which fromMap uses as the signal to try its
// next source.
QDateTime parseTime(const QString& text) {
    if (text.isEmpty())
        return {};
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}

// The lookahead demands a digit after the removed zeros, so "0042" becomes "42" and "000" becomes
// "0", never an empty id.
QString withoutLeadingZeros(const QString& id) {
    static const QRegularExpression zeros(QStringLiteral("^0+(?=\\d)"));
    QString out = id;
    out.remove(zeros);
    return out;
}

// An exact, case-sensitive match; forBooking uses it to pass over requests of other types in the
// same list.
bool isKind(const QString& type) {
    return type == kAttending || type == kNotAttending || type == kDoAtHome;
}

} // namespace

AttendanceResponse AttendanceResponse::fromJson(const Json& map) {
    return fromMap(json::toVariantMap(map));
}

AttendanceResponse AttendanceResponse::fromMap(const QVariantMap& map) {
    AttendanceResponse r;
    r.studentSlug = textOf(map, {"studentSlug", "student_slug"});
    r.day = textOf(map, {"day"});
    r.slot = normalizeSlot(textOf(map, {"slot"}));
    r.teachingSpaceSlug = textOf(map, {"teachingSpaceSlug", "teaching_space_slug"});
    r.classSessionSlug = textOf(map, {"classSessionSlug", "class_session_slug"});
    r.requestType = textOf(map, {"requestType", "request_type"});
    r.status = textOf(map, {"status"});
    QDateTime updated = parseTime(textOf(map, {"updatedAt", "updated_at"}));
    if (!updated.isValid())
        updated = parseTime(textOf(map, {"createdAt", "created_at"}));
    // A valid time in each answer keeps the comparison in forBooking meaningful: an undated answer
    // counts as very old and loses to one with a recent time.
    if (!updated.isValid())
        updated = QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    r.updatedAt = updated;
    return r;
}

QString AttendanceResponse::normalizeSlot(const QString& text) {
    const QString trimmed = text.trimmed();
    // Only zero seconds are dropped: "9:00:00" becomes "09:00", while "9:00:30" does not match and
    // stays as it is. Digits are not checked against a clock, so "99:99" passes through.
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::00)?$"));
    const QRegularExpressionMatch m = clock.match(trimmed);
    if (!m.hasMatch())
        return trimmed;
    return m.captured(1).rightJustified(2, QLatin1Char('0')) + u':' + m.captured(2);
}

QSet<QString> AttendanceResponse::aliases(const QVariantMap& learner) {
    QSet<QString> out;
    for (const char* key : {"slug", "studentSlug", "student_slug", "studentNumber",
                            "student_number", "externalSlug", "externalId"}) {
        const QVariant v = learner.value(QString::fromLatin1(key));
        if (!v.isValid() || v.typeId() == QMetaType::Nullptr)
            continue;
        const QString id = v.toString().trimmed();
        // A blank id is left out; otherwise an answer without a student slug would match this
        // learner.
        if (id.isEmpty())
            continue;
        out.insert(id);
        out.insert(withoutLeadingZeros(id));
    }
    return out;
}

std::optional<AttendanceResponse>
AttendanceResponse::forBooking(const QList<AttendanceResponse>& responses, const QString& day,
                               const QString& teachingSpaceSlug, const QString& classSessionSlug,
                               const QString& slot, const QSet<QString>& aliases) {
    // The answers' slots are compared as stored, so they must already be normalised, as fromMap
    // leaves them; only the booking's slot is normalised here.
    const QString bookingSlot = normalizeSlot(slot);
    std::optional<AttendanceResponse> best;
    for (const AttendanceResponse& r : responses) {
        if (!isKind(r.requestType) || r.day != day || r.slot != bookingSlot ||
            r.teachingSpaceSlug != teachingSpaceSlug || r.classSessionSlug != classSessionSlug)
            continue;
        const QString learner = r.studentSlug.trimmed();
        // Both spellings are tried: with aliases "0042" and "42", an answer for "00042" is found
        // through its stripped form "42".
        if (!aliases.contains(learner) && !aliases.contains(withoutLeadingZeros(learner)))
            continue;
        // Strictly later, so of two answers with equal times the one earlier in the list stays.
        if (!best || r.updatedAt > best->updatedAt)
            best = r;
    }
    return best;
}

// A request type other than the two attendance ones is worded as a home request, so callers should
// pass answers of the three kinds, as forBooking returns. Approval changes the text only for a
// home request; an approved "attending" keeps its base label.
QString AttendanceResponse::rosterLabel() const {
    QString base;
    if (requestType == kAttending)
        base = QStringLiteral("Parent: Attending");
    else if (requestType == kNotAttending)
        base = QStringLiteral("Parent: Can’t make it");
    else
        base = QStringLiteral("Parent: Home requested");
    if (status == QLatin1String("approved") && requestType == kDoAtHome)
        return QStringLiteral("Home requested · Approved");
    static const QStringList refusals{QStringLiteral("declined"), QStringLiteral("rejected"),
                                      QStringLiteral("cancelled"), QStringLiteral("canceled")};
    if (refusals.contains(status))
        return base + QStringLiteral(" · ") + status;
    return base;
}

} // namespace tessaly::schedule
