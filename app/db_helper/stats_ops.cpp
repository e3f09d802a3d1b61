// A learner's statistics over the result rows.

#include "app/db_helper/db_helper.h"
#include "app/db_helper/result_order.h"

namespace tessaly::db {

namespace {

// Wraps each row as a variant holding a map, the form in which nested lists can sit inside the
// answer's own QVariantMap.
QVariantList toList(const SqlRows& rows) {
    QVariantList list;
    list.reserve(rows.size());
    for (const SqlRow& row : rows)
        list.append(row);
    return list;
}

// The score of the first row (newest first) whose lower-cased type passes, or null.
template <class Pred> QVariant firstScore(const SqlRows& rows, Pred pass) {
    for (const SqlRow& row : rows) {
        const QVariant score = row.value(QStringLiteral("score"));
        // A result without a score is passed over, not answered as null: with the newest matching
        // score empty and the one before it 80, the answer is 80. Text that is no number is
        // skipped in the same way below.
        if (score.isNull() || !pass(row.value(QStringLiteral("type")).toString().toLower()))
            continue;
        bool ok = false;
        const double value = score.toDouble(&ok);
        if (ok)
            return value;
    }
    return {};
}

} // namespace

// Everything is computed inside one read over the learner's rows in results: the full list newest
// first, the totals, the figures per type, and the "latest" values, which are picked from the list
// already in memory and cost no further query.
QCoro::Task<QVariantMap> DBHelper::getStudentStats(QString studentSlug) {
    auto query = read([&studentSlug](ReadTx& tx) {
        const QVariantList slug{studentSlug};
        QVariantMap stats;
        const SqlRows all =
            tx.select(QStringLiteral("SELECT * FROM results WHERE student_slug = ? ORDER BY ") +
                          resultorder::kNewestFirst,
                      slug);
        const QVariant count =
            tx.selectValue(QStringLiteral("SELECT COUNT(*) AS cnt FROM results WHERE "
                                          "student_slug = ?"),
                           slug);
        // SQL's AVG leaves out null scores while COUNT(*) counts their rows. Scores of 80, null
        // and 90 give 3 sessions with an average of 85.
        const QVariant avg =
            tx.selectValue(QStringLiteral("SELECT AVG(score) AS avg_score FROM results WHERE "
                                          "student_slug = ?"),
                           slug);
        // The newest time of a type is found by time, not by text, like every other order.
        const SqlRows byType = tx.select(
            QStringLiteral(
                "SELECT r.type AS type, COUNT(*) AS sessions, AVG(r.score) AS avg_score, "
                "(SELECT l.date_taken FROM results l WHERE l.student_slug = r.student_slug AND "
                "l.type = r.type ORDER BY ") +
                resultorder::kNewestFirstOf.arg(QStringLiteral("l.")) +
                QStringLiteral(" LIMIT 1) AS last_date FROM results r WHERE r.student_slug = ? "
                               "GROUP BY r.type ORDER BY r.type"),
            slug);

        // AVG over no scored rows is null, so a learner without results gets 0 sessions and an
        // average of 0.0 instead of empty values.
        stats.insert(
            QStringLiteral("overall"),
            QVariantMap{{QStringLiteral("sessions"), count.isNull() ? 0 : count.toInt()},
                        {QStringLiteral("avgScore"), avg.isNull() ? 0.0 : avg.toDouble()}});
        stats.insert(QStringLiteral("byType"), toList(byType));
        stats.insert(QStringLiteral("allResults"), toList(all));

        QVariantMap latest;
        latest.insert(QStringLiteral("comp"), firstScore(all, [](const QString& t) {
                          return t.contains(QLatin1String("comp"));
                      }));
        // A type holding both "percep" and "spell" belongs to percepSpell below, so it is excluded
        // here; otherwise a perceptual score could appear as the plain spelling score.
        latest.insert(QStringLiteral("spell"), firstScore(all, [](const QString& t) {
                          return t.contains(QLatin1String("spell")) &&
                                 !t.contains(QLatin1String("percep"));
                      }));
        latest.insert(QStringLiteral("percepSpell"), firstScore(all, [](const QString& t) {
                          return t.contains(QLatin1String("percep")) &&
                                 t.contains(QLatin1String("spell"));
                      }));
        // Position 0 is the newest result and 1 the one before it, whatever their types and
        // whether or not they have scores. With a single result previousStory is therefore an
        // invalid value, and so is a story stored as null.
        auto storyAt = [&all](int i) -> QVariant {
            if (i >= all.size())
                return {};
            const QVariant story = all.at(i).value(QStringLiteral("story"));
            return story.isNull() ? QVariant() : QVariant(story.toString());
        };
        latest.insert(QStringLiteral("currentStory"), storyAt(0));
        latest.insert(QStringLiteral("previousStory"), storyAt(1));
        stats.insert(QStringLiteral("latest"), latest);
        return stats;
    });
    // The lambda holds studentSlug by reference; the parameter lives in this coroutine's frame,
    // which lasts until the read has been awaited.
    QVariantMap stats = co_await std::move(query);
    co_return stats;
}

} // namespace tessaly::db
