// The accuracy of lesson sessions and the once-per-session lesson XP award.

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/row_ops_internal.h"

#include <algorithm>
#include <cmath>

namespace tessaly::db {

namespace {

// Rows that carry questions of a section (not the lesson summary).
const QString kScoredRows =
    QStringLiteral(" AND COALESCE(lower(type), '') <> 'lesson_done' AND total_questions > 0");

// Turns two SUM columns into a percentage, so 8 correct of 10 gives 80. SUM over no matching rows
// is NULL in SQL, and the null test makes that "no accuracy" rather than 0 percent. The result is
// not clamped here, unlike the section scores.
std::optional<double> accuracyOf(const QVariant& questions, const QVariant& correct) {
    const double q = questions.toDouble();
    if (questions.isNull() || q <= 0)
        return std::nullopt;
    return correct.toDouble() / q * 100.0;
}

} // namespace

// Pools the questions of the whole session before dividing, so long sections weigh more: 9 of 10
// and 1 of 2 give 10 of 12, about 83 percent, not the mean of 90 and 50.
QCoro::Task<std::optional<double>> DBHelper::getSessionAccuracyPercent(QString studentSlug,
                                                                       QString sessionId) {
    if (studentSlug.trimmed().isEmpty() || sessionId.trimmed().isEmpty())
        co_return std::nullopt;
    // The lambda borrows the parameters by reference. That works because they are taken by value
    // and so live in the coroutine frame until the read has been awaited; reference parameters
    // could dangle after a suspension.
    auto query = read([&](ReadTx& tx) {
        const auto rows = tx.select(
            QStringLiteral("SELECT SUM(total_questions) AS q, SUM(correct_answers) AS c FROM "
                           "results WHERE student_slug = ? AND session_id = ?") +
                kScoredRows,
            {studentSlug, sessionId});
        return rows.isEmpty() ? std::nullopt
                              : accuracyOf(rows.first().value(QStringLiteral("q")),
                                           rows.first().value(QStringLiteral("c")));
    });
    const std::optional<double> accuracy = co_await std::move(query);
    co_return accuracy;
}

// Groups the learner's scored rows by session and takes the session whose latest row is newest.
// With A last written on Monday, B on Tuesday and C as the current session, the answer is the
// accuracy of B.
QCoro::Task<std::optional<double>>
DBHelper::getPreviousLessonAccuracyPercent(QString studentSlug,
                                           std::optional<QString> currentSessionId) {
    if (studentSlug.trimmed().isEmpty())
        co_return std::nullopt;
    auto query = read([&](ReadTx& tx) {
        QString sql = QStringLiteral("SELECT session_id, SUM(total_questions) AS q, "
                                     "SUM(correct_answers) AS c, MAX(julianday(date_taken)) AS t "
                                     "FROM results WHERE student_slug = ? AND session_id IS NOT "
                                     "NULL") +
                      kScoredRows;
        QVariantList args{studentSlug};
        // Without a current session nothing is excluded, so the newest scored session is itself
        // the answer.
        if (currentSessionId) {
            sql += QStringLiteral(" AND session_id <> ?");
            args.append(*currentSessionId);
        }
        // MAX skips times that julianday cannot read. A session with no readable time gets a null
        // t, which SQLite puts last in descending order, so it is chosen when no dated session
        // remains.
        sql += QStringLiteral(" GROUP BY session_id HAVING SUM(total_questions) > 0 ORDER BY t "
                              "DESC LIMIT 1");
        const auto rows = tx.select(sql, args);
        return rows.isEmpty() ? std::nullopt
                              : accuracyOf(rows.first().value(QStringLiteral("q")),
                                           rows.first().value(QStringLiteral("c")));
    });
    const std::optional<double> accuracy = co_await std::move(query);
    co_return accuracy;
}

// Adds up the rows of each type and lists the types by their first stored row. Rows 5 "reading", 6
// "words" and 9 "reading" give reading (5 and 9 together), then words. No scored rows give an
// empty list.
QCoro::Task<QList<LessonSectionScore>> DBHelper::getSessionSectionScores(QString studentSlug,
                                                                         QString sessionId) {
    if (studentSlug.trimmed().isEmpty() || sessionId.trimmed().isEmpty())
        co_return QList<LessonSectionScore>{};
    auto query = read([&](ReadTx& tx) {
        const auto rows = tx.select(
            QStringLiteral("SELECT type, SUM(total_questions) AS q, SUM(correct_answers) AS c, "
                           "MIN(id) AS first_id FROM results WHERE student_slug = ? AND "
                           "session_id = ?") +
                kScoredRows + QStringLiteral(" GROUP BY type ORDER BY first_id ASC"),
            {studentSlug, sessionId});
        QList<LessonSectionScore> scores;
        for (const SqlRow& row : rows) {
            LessonSectionScore score;
            const QVariant type = row.value(QStringLiteral("type"));
            // The COALESCE in the row filter lets null types through, and SQL groups them apart
            // from a stored "lesson", so two entries can carry that name.
            score.type = type.isNull() ? QStringLiteral("lesson") : type.toString();
            score.totalQuestions = row.value(QStringLiteral("q")).toLongLong();
            score.correctAnswers = row.value(QStringLiteral("c")).toLongLong();
            // The casts prevent integer division, which would turn 7 of 8 into 0. The clamp holds
            // odd counts in range: 12 correct of 10 gives 100, not 120.
            score.accuracyPercent =
                score.totalQuestions > 0
                    ? std::clamp(double(score.correctAnswers) / double(score.totalQuestions) * 100,
                                 0.0, 100.0)
                    : 0.0;
            scores.append(score);
        }
        return scores;
    });
    QList<LessonSectionScore> scores = co_await std::move(query);
    co_return scores;
}

// Looks for an earlier award, then stores the summary, the cloud operation and the new totals in a
// single write, so the check and the grant belong together. A blank learner gets an empty result.
// Without a session id there is nothing to match an earlier award by, so each such call grants XP
// and adds a new summary row.
QCoro::Task<LessonCompletionAwardResult>
DBHelper::recordLessonCompletionXp(QString studentSlug, QString sessionId, QString story,
                                   qint64 xpAwarded, QString dayKey, double score,
                                   std::optional<double> lpm, std::optional<double> wpm) {
    const QString slug = studentSlug.trimmed();
    if (slug.isEmpty())
        co_return LessonCompletionAwardResult{};
    auto ensure = ensureGameProgressTable();
    co_await std::move(ensure);
    // Fetched before the write begins, so a link that is not connected stops the call before XP or
    // a summary is stored.
    const auto queue = rowops::requireQueue(links());
    const QString session = sessionId.trimmed();
    const QString rowTime = rowops::nowText();
    // NaN compares false with both bounds and would pass through clamp unchanged, so it is turned
    // into 0 first.
    const double clamped = std::isnan(score) ? 0.0 : std::clamp(score, 0.0, 100.0);

    auto award = write([&](WriteTx& tx) {
        QVariantMap progressRow = rowops::loadNormalizedProgress(tx, slug);
        const qint64 lessonXp =
            progress::asInt(progressRow.value(QStringLiteral("xp_lesson_total")));
        const qint64 gameXp = progress::asInt(progressRow.value(QStringLiteral("xp_game_total")));
        const qint64 totalXp = progress::asInt(progressRow.value(QStringLiteral("xp_total")));
        // Starts from the larger of the stored total and the sum of its parts: a total of 100 with
        // 80 lesson and 50 game XP counts as 130.
        const qint64 currentTotal = std::max(totalXp, lessonXp + gameXp);
        // The stored daily XP counts while the row's date equals dayKey. With 30 stored, an award
        // of 20 gives 50 on that same day and 20 on another.
        qint64 dayXp = progressRow.value(QStringLiteral("last_completed_date")).toString() == dayKey
                           ? progress::asInt(progressRow.value(QStringLiteral("xp_today")))
                           : 0;

        // Stays invalid unless a summary row is found; that later decides between UPDATE and
        // INSERT.
        QVariant summaryId;
        if (!session.isEmpty()) {
            const auto found = tx.select(
                QStringLiteral("SELECT id, xp_awarded FROM results WHERE student_slug = ? AND "
                               "type = 'lesson_done' AND session_id = ? LIMIT 1"),
                {slug, session});
            if (!found.isEmpty()) {
                summaryId = found.first().value(QStringLiteral("id"));
                const qint64 earlier =
                    progress::asInt(found.first().value(QStringLiteral("xp_awarded")));
                // A positive amount marks the session as paid, so a repeated call changes nothing
                // and reports that amount. A summary holding 0 or null XP is not yet paid and goes
                // on to be filled in below.
                if (earlier > 0)
                    return LessonCompletionAwardResult{false, earlier, currentTotal, currentTotal,
                                                       dayXp};
            }
        }

        const qint64 newTotal = currentTotal + xpAwarded;
        dayXp += xpAwarded;

        // Zero questions, like the type, keep this row out of the accuracy and section queries
        // above.
        QVariantMap summary{
            {QStringLiteral("student_slug"), slug},
            {QStringLiteral("story"), story},
            {QStringLiteral("total_questions"), 0},
            {QStringLiteral("correct_answers"), 0},
            {QStringLiteral("score"), clamped},
            {QStringLiteral("date_taken"), rowTime},
            {QStringLiteral("type"), QStringLiteral("lesson_done")},
            {QStringLiteral("xp_awarded"), xpAwarded},
        };
        if (!session.isEmpty())
            summary.insert(QStringLiteral("session_id"), session);
        if (wpm) {
            summary.insert(QStringLiteral("reading_wpm"), *wpm);
            summary.insert(QStringLiteral("wpm"), *wpm);
        }
        if (lpm)
            summary.insert(QStringLiteral("lpm"), *lpm);
        if (summaryId.isValid()) {
            // Overwrites the completion report's summary, keeping the columns not given here.
            QStringList sets;
            QVariantList args;
            // Names and values are appended in the same pass, so each placeholder lines up with
            // its argument. The id must come last, for the WHERE clause.
            for (auto it = summary.cbegin(); it != summary.cend(); ++it) {
                sets.append(it.key() + QStringLiteral(" = ?")); // keys written above
                args.append(it.value());
            }
            args.append(summaryId);
            tx.exec(QStringLiteral("UPDATE results SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE id = ?"),
                    args);
        } else {
            tx.insert(QStringLiteral("results"), summary);
        }

        // Carries the new lesson total, not the increase: 80 earlier plus 20 now sends 100. It is
        // queued through the same transaction as the rows it describes.
        Json op = Json::object();
        op["type"] = "lessonSummary";
        op["lessonXp"] = lessonXp + xpAwarded;
        queue(tx, slug, op);

        // Replace writes a whole row, so the streak, rank and unlock columns survive because
        // progressRow began as the loaded row and just these three entries change.
        progressRow.insert(QStringLiteral("xp_total"), newTotal);
        progressRow.insert(QStringLiteral("xp_today"), dayXp);
        progressRow.insert(QStringLiteral("xp_lesson_total"), lessonXp + xpAwarded);
        tx.insert(QStringLiteral("student_progress"), progressRow, OnConflict::Replace);
        return LessonCompletionAwardResult{true, xpAwarded, currentTotal, newTotal, dayXp};
    });
    const LessonCompletionAwardResult result = co_await std::move(award);
    co_return result;
}

} // namespace tessaly::db
