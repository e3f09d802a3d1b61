/*
 * Turns a student's raw result rows into speed and score metrics with a current, a previous and a
 * tested value, plus a count of finished sessions. The constructor first has the rows filtered,
 * sorted newest first and stripped of duplicates, and everything after that reads this one list.
 * Each metric picks its rows by type and takes its values through a small reader function, so row
 * order alone decides what counts as current. Values that can't be read travel as empty optionals,
 * not as zero.
 */
#include "app/db_helper/student_result_metrics.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessaly::db {

namespace {

// Must stay lower case, because it is compared with typeOf(), which lowercases.
const QString kLessonDone = QStringLiteral("lesson_done");

// The first key holding a usable number wins, and a zero counts as usable. The score stands in for
// a speed only if allowed, and not when the row has a nonzero question count or comes from a
// remote home task.
std::optional<qint64> speedOf(const QVariantMap& row, std::initializer_list<const char*> keys,
                              bool allowScore) {
    for (const char* key : keys)
        if (auto value = StudentResultMetrics::number(row.value(QString::fromLatin1(key))))
            return value;
    if (!allowScore)
        return std::nullopt;
    const auto questions =
        StudentResultMetrics::number(row.value(QStringLiteral("total_questions")));
    if ((questions && *questions != 0) ||
        row.value(QStringLiteral("source")).toString() == QLatin1String("remote_home_task"))
        return std::nullopt;
    return StudentResultMetrics::number(row.value(QStringLiteral("score")));
}

// Keeps a missing column distinct from an empty string inside a result key.
QString textOrNull(const QVariant& value) {
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

} // namespace

QString StudentMetric::display(std::optional<qint64> value) const {
    return value ? QString::number(*value) + unit : QStringLiteral("--");
}

QString StudentResultMetrics::typeOf(const Row& row) {
    return row.value(QStringLiteral("type")).toString().trimmed().toLower();
}

// Null, blank, non-numeric, negative and infinite input all give nullopt. The limit is tested
// before rounding, so with a max of 100, 99.5 becomes 100 but 100.4 is refused.
std::optional<qint64> StudentResultMetrics::number(const QVariant& value,
                                                   std::optional<double> max) {
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < 0 || (max && d > *max))
        return std::nullopt;
    return static_cast<qint64>(std::round(d));
}

std::optional<qint64> StudentResultMetrics::percent(const Row& row) {
    return number(row.value(QStringLiteral("score")), 100.0);
}

std::optional<qint64> StudentResultMetrics::readingWpm(const Row& row, bool allowScore) {
    return speedOf(row, {"reading_wpm", "tested_reading_speed", "wpm"}, allowScore);
}

std::optional<qint64> StudentResultMetrics::perceptReadingLpm(const Row& row) {
    return speedOf(row, {"lpm", "reading_wpm", "wpm"}, true);
}

// Milliseconds since the epoch from the first key that parses; a malformed date falls through to
// the next key. 0 means undated, which sorts behind rows dated after 1970.
qint64 StudentResultMetrics::dateKey(const Row& row) {
    for (const char* key :
         {"date_taken", "last_date", "date", "completed_at", "submitted_at", "created_at"}) {
        const QString text = row.value(QString::fromLatin1(key)).toString().trimmed();
        if (text.isEmpty())
            continue;
        const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (time.isValid())
            return time.toMSecsSinceEpoch();
    }
    return 0;
}

QString StudentResultMetrics::resultKey(const Row& row) {
    return resultKeyAt(row, dateKey(row));
}

bool StudentResultMetrics::isCloudCopy(const Row& row) {
    // The key's presence is enough, even if its value is null.
    return row.contains(QStringLiteral("cloud_result_id")) ||
           row.value(QStringLiteral("source")).toString() == QLatin1String("firestore");
}

// With a session id, the time plays no part, so copies of one session and type match whatever
// their dates. Without one, the time and values must all agree.
QString StudentResultMetrics::resultKeyAt(const Row& row, qint64 key) {
    const QString session = row.value(QStringLiteral("session_id")).toString().trimmed();
    if (!session.isEmpty())
        return session + QLatin1Char('|') + typeOf(row);
    return QStringList{typeOf(row),
                       QString::number(key),
                       textOrNull(row.value(QStringLiteral("story"))),
                       textOrNull(row.value(QStringLiteral("score"))),
                       textOrNull(row.value(QStringLiteral("reading_wpm"))),
                       textOrNull(row.value(QStringLiteral("lpm")))}
        .join(QLatin1Char('|'));
}

StudentResultMetrics::Rows StudentResultMetrics::orderedResults(const Rows& rows,
                                                                const QString& studentSlug) {
    struct Entry {
        qint64 key;
        int position;
        Row row;
    };
    std::vector<Entry> kept;
    for (int i = 0; i < rows.size(); ++i) {
        const QString slug = rows[i].value(QStringLiteral("student_slug")).toString().trimmed();
        // Rows without a slug are kept as the student's own.
        if (slug.isEmpty() || slug == studentSlug)
            kept.push_back({dateKey(rows[i]), i, rows[i]});
    }
    auto newestFirst = [](const Entry& a, const Entry& b) {
        // At equal times the row later in the input comes first, which makes the order fully
        // determined.
        return a.key != b.key ? a.key > b.key : a.position > b.position;
    };
    std::sort(kept.begin(), kept.end(), newestFirst);

    std::vector<Entry> unique;
    // Holds indexes, not pointers, since growing the vector may move its entries.
    QHash<QString, size_t> seen;
    for (Entry& entry : kept) {
        const QString identity = resultKeyAt(entry.row, entry.key);
        const auto it = seen.constFind(identity);
        if (it == seen.cend()) {
            seen.insert(identity, unique.size());
            unique.push_back(std::move(entry));
            continue;
        }
        // A summary stored more than once keeps the time of its first copy.
        Entry& first = unique[*it];
        // Copies at 5000 and 2000 leave the row from 5000 in place, dated 2000. Undated copies,
        // with key 0, can't change the time.
        if (typeOf(entry.row) == kLessonDone && entry.key > 0 && entry.key < first.key) {
            first.key = entry.key;
            // dateKey() tries date_taken first, so later reads see the new time too.
            first.row.insert(
                QStringLiteral("date_taken"),
                QDateTime::fromMSecsSinceEpoch(entry.key, Qt::UTC).toString(Qt::ISODateWithMs));
        }
    }
    // Moving a time back can break the first sort's order.
    std::stable_sort(unique.begin(), unique.end(), newestFirst);
    Rows out;
    out.reserve(qsizetype(unique.size()));
    for (Entry& entry : unique)
        out.append(std::move(entry.row));
    return out;
}

// Needs rows_ newest first. Rows without a usable value are skipped uncounted: nothing, 80, 70
// gives current 80 and previous 70.
StudentMetric StudentResultMetrics::metric(const QSet<QString>& types, const ValueOf& valueOf,
                                           std::optional<qint64> tested,
                                           const QString& unit) const {
    StudentMetric m;
    m.tested = tested;
    m.unit = unit;
    int found = 0;
    for (const Row& row : rows_) {
        if (!types.contains(typeOf(row)))
            continue;
        const auto value = valueOf(row);
        if (!value)
            continue;
        if (found == 0)
            m.current = value;
        else if (found == 1)
            m.previous = value;
        if (++found == 2)
            break;
    }
    // With no usable result, the tested value also serves as current, while previous stays empty.
    if (!m.current)
        m.current = tested;
    return m;
}

StudentResultMetrics::StudentResultMetrics(const Rows& rows, const QString& studentSlug,
                                           const std::optional<QVariantMap>& student)
    : rows_(orderedResults(rows, studentSlug)) {
    std::optional<qint64> testedReading =
        student ? number(student->value(QStringLiteral("tested_reading_speed"))) : std::nullopt;
    // Without a speed in the student record, the newest reading test with a usable one supplies
    // it.
    if (!testedReading)
        for (const Row& row : rows_)
            if (typeOf(row) == QLatin1String("reading_test"))
                if ((testedReading = readingWpm(row)))
                    break;
    const std::optional<qint64> testedPercept =
        student ? number(student->value(QStringLiteral("tested_percep_reading_wpm")))
                : std::nullopt;
    const QString pct = QStringLiteral("%");
    // The lambda keeps readingWpm's default argument, which a plain function pointer would lose.
    reading_ = metric(
        {QStringLiteral("reading"), QStringLiteral("reading_test")},
        [](const Row& r) { return readingWpm(r); }, testedReading);
    perceptReading_ =
        metric({QStringLiteral("perceptual_reading"), QStringLiteral("perceptual_reading_lpm")},
               &perceptReadingLpm, testedPercept);
    comprehension_ =
        metric({QStringLiteral("comprehension"), QStringLiteral("comp")}, &percent, {}, pct);
    spelling_ = metric({QStringLiteral("spelling")}, &percent, {}, pct);
    perceptualSpelling_ = metric({QStringLiteral("perceptual_spelling")}, &percent, {}, pct);

    QSet<QString> sessions;
    for (const Row& row : rows_)
        if (typeOf(row) == kLessonDone) {
            const QString session = row.value(QStringLiteral("session_id")).toString().trimmed();
            // Finished lessons without a session id aren't counted.
            if (!session.isEmpty())
                sessions.insert(session);
        }
    completedSessions_ = int(sessions.size());
}

} // namespace tessaly::db
