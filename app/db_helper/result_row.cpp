/*
 * Converts result rows between loose column maps and the typed ResultRow without losing the
 * difference between a column that is absent, one that is null and one that has a value. fromRow
 * empties a copy of the map field by field and keeps what is left as extra; toRow starts from
 * extra and puts the fields back.
 */
#include "app/db_helper/result_row.h"

#include "app/db_helper/student_rows.h"

namespace tessaly::db {

namespace {

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Moves one column into its field. An absent column leaves the field as it was, and a null one is
// marked as given but null. Erasing the entry matters: what stays in rest ends up in extra.
template <class T, class Read>
void take(QVariantMap& rest, const char* key, Given<T>& into, Read read) {
    const QString name = QString::fromLatin1(key);
    const auto it = rest.constFind(name);
    if (it == rest.constEnd())
        return;
    into = isNull(*it) ? Given<T>::null() : Given<T>(read(*it));
    rest.erase(it);
}

// Text is trimmed before parsing, so " 87.5 " gives 87.5. Text that is no number gives no value
// rather than 0.
std::optional<double> numberOf(const QVariant& v) {
    bool ok = false;
    const double n =
        v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// The reverse of take: an absent field writes no key, while a null one writes a null value, so an
// update built from the row can tell "leave alone" from "clear".
template <class T> void put(QVariantMap& row, const char* key, const Given<T>& value) {
    if (!value.present)
        return;
    row.insert(QString::fromLatin1(key),
               value.value ? QVariant::fromValue(*value.value) : QVariant());
}

} // namespace

ResultRow ResultRow::fromRow(const QVariantMap& row) {
    ResultRow r;
    QVariantMap rest = row;
    const auto text = [](const QVariant& v) { return v.toString(); };
    const auto whole = [](const QVariant& v) { return v.toLongLong(); };
    // A null id is removed from rest too, so it does not return through extra.
    if (const QVariant id = rest.take(QStringLiteral("id")); !isNull(id))
        r.id = id.toLongLong();
    // Slug and type are plain strings: null and absent both become empty, and toRow then leaves
    // the column out.
    r.studentSlug = rest.take(QStringLiteral("student_slug")).toString();
    r.type = rest.take(QStringLiteral("type")).toString();
    take(rest, "story", r.story, text);
    take(rest, "story_label", r.storyLabel, text);
    take(rest, "level", r.level, text);
    take(rest, "language", r.language, text);
    take(rest, "total_questions", r.totalQuestions, whole);
    take(rest, "correct_answers", r.correctAnswers, whole);
    // Written out instead of using take, because numberOf may find no number in a value that is
    // not null.
    if (const auto it = rest.constFind(QStringLiteral("score")); it != rest.constEnd()) {
        r.score = isNull(*it) ? Given<double>::null() : Given<double>(numberOf(*it));
        rest.erase(it);
    }
    take(rest, "date_taken", r.dateTaken, text);
    take(rest, "session_id", r.sessionId, text);
    take(rest, "reading_wpm", r.readingWpm, whole);
    take(rest, "wpm", r.wpm, whole);
    take(rest, "lpm", r.lpm, whole);
    take(rest, "xp_awarded", r.xpAwarded, whole);
    take(rest, "lesson_context", r.lessonContext, text);
    take(rest, "lesson_completed_at", r.lessonCompletedAt, text);
    take(rest, "lesson_status", r.lessonStatus, text);
    take(rest, "lesson_sections_json", r.lessonSectionsJson, text);
    // Columns without a field of their own are kept, so they survive a trip through fromRow and
    // toRow.
    r.extra = rest;
    return r;
}

QList<ResultRow> ResultRow::fromRows(const QList<QVariantMap>& rows) {
    QList<ResultRow> out;
    out.reserve(rows.size());
    for (const QVariantMap& row : rows)
        out.append(fromRow(row));
    return out;
}

// Fields are inserted after extra, so a field that is set wins over an entry of the same name
// there.
QVariantMap ResultRow::toRow() const {
    QVariantMap row = extra;
    if (id)
        row.insert(QStringLiteral("id"), *id);
    if (!studentSlug.isEmpty())
        row.insert(QStringLiteral("student_slug"), studentSlug);
    if (!type.isEmpty())
        row.insert(QStringLiteral("type"), type);
    put(row, "story", story);
    put(row, "story_label", storyLabel);
    put(row, "level", level);
    put(row, "language", language);
    put(row, "total_questions", totalQuestions);
    put(row, "correct_answers", correctAnswers);
    put(row, "score", score);
    put(row, "date_taken", dateTaken);
    put(row, "session_id", sessionId);
    put(row, "reading_wpm", readingWpm);
    put(row, "wpm", wpm);
    put(row, "lpm", lpm);
    put(row, "xp_awarded", xpAwarded);
    put(row, "lesson_context", lessonContext);
    put(row, "lesson_completed_at", lessonCompletedAt);
    put(row, "lesson_status", lessonStatus);
    put(row, "lesson_sections_json", lessonSectionsJson);
    return row;
}

Json ResultRow::toJson() const {
    return jsonFromVariant(toRow());
}

} // namespace tessaly::db
