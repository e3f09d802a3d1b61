/*
 * Converts learner placements between their three forms: the struct, a database row, and the day's
 * sync payload. A placement starts from a learner through forLearner or from stored rows through
 * fromRows, and leaves through toRow for the table or toPayload for the sync. Reading keeps null
 * apart from empty text, while the payload treats blank text as absent.
 */
#include "app/features/affiliated/institution_dashboard/roster/roster_placement.h"

namespace tessaly::institution {

namespace {

// NULL reads as the null text, and the null text binds as NULL again.
QString textOf(const db::SqlRow& row, const char* column) {
    const QVariant value = row.value(QLatin1String(column));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// A slug of blanks counts as missing, so slug "  " with number " 42 " gives "42". `where` is taken
// by value, so the caller can reuse one template for many learners.
std::optional<RosterPlacement> RosterPlacement::forLearner(const db::LearnerRow& learner,
                                                           RosterPlacement where) {
    QString slug = db::LearnerRow::text(learner.slug).trimmed();
    if (slug.isEmpty())
        slug = db::LearnerRow::text(learner.studentNumber).trimmed();
    if (slug.isEmpty())
        return std::nullopt;
    where.learnerSlug = std::move(slug);
    return where;
}

RosterPlacement RosterPlacement::fromRow(const db::SqlRow& row) {
    RosterPlacement p;
    p.centreId = textOf(row, "franchise_id");
    p.day = textOf(row, "day");
    p.weekDay = textOf(row, "week_day");
    p.slot = textOf(row, "slot");
    p.learnerSlug = textOf(row, "student_slug");
    p.teachingSpaceSlug = textOf(row, "teaching_space_slug");
    p.classSessionSlug = textOf(row, "class_session_slug");
    // Read apart from textOf because the field is optional: NULL leaves it unset, while an empty
    // text is kept as a set value.
    const QVariant booking = row.value(QStringLiteral("corvanta_booking"));
    if (!booking.isNull())
        p.booking = booking.toString();
    return p;
}

QList<RosterPlacement> RosterPlacement::fromRows(const db::SqlRows& rows) {
    QList<RosterPlacement> out;
    out.reserve(rows.size());
    for (const db::SqlRow& row : rows)
        out << fromRow(row);
    return out;
}

// The column names have to match those fromRow reads. An unset booking becomes a null variant that
// still has the string type.
db::SqlRow RosterPlacement::toRow() const {
    return {{QStringLiteral("franchise_id"), centreId},
            {QStringLiteral("day"), day},
            {QStringLiteral("week_day"), weekDay},
            {QStringLiteral("slot"), slot},
            {QStringLiteral("student_slug"), learnerSlug},
            {QStringLiteral("teaching_space_slug"), teachingSpaceSlug},
            {QStringLiteral("class_session_slug"), classSessionSlug},
            {QStringLiteral("corvanta_booking"),
             booking ? QVariant(*booking) : QVariant(QMetaType::fromType<QString>())}};
}

// Only the payload is trimmed; the placement itself stays as stored. A slot of " 08:15 " is sent
// as "08:15", and a placement on the main roster with no session sends just the slot and the
// learner.
std::optional<Json> RosterPlacement::toPayload() const {
    const QString s = slot.trimmed();
    const QString learner = learnerSlug.trimmed();
    if (s.isEmpty() || learner.isEmpty())
        return std::nullopt;
    Json out{{"slot", json::str(s)}, {"studentSlug", json::str(learner)}};
    if (const QString space = teachingSpaceSlug.trimmed(); !space.isEmpty())
        out["teachingSpaceSlug"] = json::str(space);
    if (const QString session = classSessionSlug.trimmed(); !session.isEmpty())
        out["classSessionSlug"] = json::str(session);
    return out;
}

} // namespace tessaly::institution
