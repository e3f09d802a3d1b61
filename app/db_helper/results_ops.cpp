// Result rows: one per activity run, one lesson_done summary per completed lesson.

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/result_order.h"
#include "app/db_helper/result_row.h"
#include "app/db_helper/row_errors.h"
#include "app/db_helper/row_ops_internal.h"
#include "app/db_helper/student_result_metrics.h"

namespace tessaly::db {

namespace {

// The only keys of a row map that reach the table.
const QStringList& storedKeys() {
    // The list has no id, so an id in a caller's map is dropped and cannot choose the row that is
    // written. Keys such as a language or a story label are dropped here too and survive only in
    // the map built for the cloud copy.
    static const QStringList keys{
        QStringLiteral("student_slug"),
        QStringLiteral("level"),
        QStringLiteral("story"),
        QStringLiteral("total_questions"),
        QStringLiteral("correct_answers"),
        QStringLiteral("score"),
        QStringLiteral("date_taken"),
        QStringLiteral("type"),
        QStringLiteral("session_id"),
        QStringLiteral("reading_wpm"),
        QStringLiteral("wpm"),
        QStringLiteral("lpm"),
        QStringLiteral("xp_awarded"),
        QStringLiteral("lesson_context"),
        QStringLiteral("lesson_completed_at"),
        QStringLiteral("lesson_status"),
        QStringLiteral("lesson_sections_json"),
    };
    return keys;
}

// updateLessonHistoryMetadata splices these names into its SQL, so the list must stay fixed
// literals that are also columns of results.
const QStringList& historyKeys() {
    static const QStringList keys{
        QStringLiteral("lesson_context"),
        QStringLiteral("lesson_completed_at"),
        QStringLiteral("lesson_status"),
        QStringLiteral("lesson_sections_json"),
    };
    return keys;
}

// The base is taken by value, so the caller's map is unchanged, and on a shared key the top map
// wins. A base of {type: "", language: "en"} under {type: "unknown"} gives {type: "unknown",
// language: "en"}.
QVariantMap overlay(QVariantMap base, const QVariantMap& top) {
    for (auto it = top.cbegin(); it != top.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Brings types to the form that lower(type) is compared with, dropping blanks and repeats and
// keeping the order of first sight: " Quiz", "quiz" and "" become just "quiz".
QStringList cleanTypes(const QStringList& types) {
    QStringList out;
    for (const QString& raw : types) {
        const QString type = raw.trimmed().toLower();
        if (!type.isEmpty() && !out.contains(type))
            out.append(type);
    }
    return out;
}

// The session's rows of the given (lower-case) types; the types are bound, never spliced.
int deleteSessionTypes(const WriteTx& tx, const QString& slug, const QString& session,
                       const QStringList& types) {
    // The values are bound by position: slug and session first, then one per type, in the order of
    // the question marks. For two types that makes four values.
    QVariantList args{slug, session};
    for (const QString& type : types)
        args.append(type);
    return tx.exec(QStringLiteral("DELETE FROM results WHERE student_slug = ? AND session_id = ? "
                                  "AND lower(type) IN (") +
                       placeholders(int(types.size())) + QLatin1Char(')'),
                   args);
}

} // namespace

// Reduces a caller's map to what the table takes and fills the gaps. A missing slug is the one
// thing it refuses; a missing type or date gets a default. It touches no database, so callers run
// it before they open their write.
QVariantMap DBHelper::prepareResult(const QVariantMap& row) {
    QVariantMap prepared;
    // Testing contains() keeps a key given as null apart from one left out: the first is copied as
    // null, the second stays absent.
    for (const QString& key : storedKeys())
        if (row.contains(key))
            prepared.insert(key, row.value(key));
    const QVariant slug = prepared.value(QStringLiteral("student_slug"));
    if (slug.isNull() || slug.toString().isEmpty())
        throw RowArgumentException(QStringLiteral("insertResult: missing student_slug"));
    const QVariant type = prepared.value(QStringLiteral("type"));
    // An absent key reads as a null QVariant, so absent, null and empty all end as "unknown".
    // replaceLessonCompletionResults relies on a type being here when it collects the types to
    // delete.
    if (type.isNull() || type.toString().isEmpty())
        prepared.insert(QStringLiteral("type"), QStringLiteral("unknown"));
    if (prepared.value(QStringLiteral("date_taken")).isNull())
        prepared.insert(QStringLiteral("date_taken"), rowops::nowText());
    const QVariant score = prepared.value(QStringLiteral("score"));
    if (score.typeId() == QMetaType::QString) {
        bool ok = false;
        const double number = score.toString().trimmed().toDouble(&ok);
        if (ok)
            prepared.insert(QStringLiteral("score"), number);
    }
    return prepared;
}

// Runs from the afterCommit callbacks, when the row is already stored. A std::exception from the
// link is therefore logged and swallowed, as it must not look like a failed store.
void DBHelper::syncInsertedResult(const QVariantMap& row) const {
    if (row.value(QStringLiteral("student_slug")).toString().trimmed().isEmpty())
        return;
    if (!links().resultStored) {
        debugLog(QStringLiteral("[student.cloud.results] no cloud copy is connected; the row "
                                "stays local"));
        return;
    }
    try {
        links().resultStored(row);
    } catch (const std::exception& e) {
        // The local row is kept; the reconciliation sends it later.
        debugLog(QStringLiteral("[student.cloud.results] cloud copy not started: ") +
                 QString::fromUtf8(e.what()));
    }
}

// Stores one row and hands it to the cloud link after the commit. A row that prepareResult refuses
// throws before the try block, so it reaches the awaiting caller without the failure log line
// below.
QCoro::Task<void> DBHelper::insertResult(QVariantMap row) {
    const QVariantMap prepared = prepareResult(row);
    debugLog(QStringLiteral("[db] insertResult ") +
             QString::fromUtf8(json::dump(rowToJson(prepared))));
    // The cloud row keeps the keys the table has no column for, while the filled-in type and date
    // and the converted score replace the caller's values.
    const QVariantMap cloudRow = overlay(row, prepared);
    // The body refers to locals by reference, which holds because the task is awaited before this
    // coroutine ends. The afterCommit callback takes its own copy of cloudRow instead.
    auto store = write([&](WriteTx& tx) {
        tx.insert(QStringLiteral("results"), prepared, OnConflict::Replace);
        tx.afterCommit([this, cloudRow] { syncInsertedResult(cloudRow); });
    });
    try {
        co_await std::move(store);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[db] insertResult failed: ") + QString::fromUtf8(e.what()));
        // Logged and thrown on, so the caller still learns that nothing was stored.
        throw;
    }
}

// Puts one row in the place of the session's rows of the given types. The types to delete come
// from the argument and not from the row, so a result can replace rows of other types than its
// own.
QCoro::Task<void> DBHelper::replaceResultForSession(QStringList types, QVariantMap row) {
    const QString slug = row.value(QStringLiteral("student_slug")).toString().trimmed();
    if (slug.isEmpty())
        throw RowArgumentException(QStringLiteral("replaceResultForSession: missing student_slug"));
    const QString session = row.value(QStringLiteral("session_id")).toString().trimmed();
    const QStringList replaced = cleanTypes(types);
    const QVariantMap prepared = prepareResult(row);
    debugLog(QStringLiteral("[db] replaceResultForSession ") +
             QString::fromUtf8(json::dump(rowToJson(prepared))));
    const QVariantMap cloudRow = overlay(row, prepared);
    // One transaction: a failed insert keeps the session's earlier row.
    auto store = write([&](WriteTx& tx) {
        // Without a session or a usable type there is nothing to match, and the call is a plain
        // insert. The delete has to come first: run after the insert, it would also remove the new
        // row whenever that row's type is in the list.
        if (!session.isEmpty() && !replaced.isEmpty())
            deleteSessionTypes(tx, slug, session, replaced);
        tx.insert(QStringLiteral("results"), prepared, OnConflict::Replace);
        tx.afterCommit([this, cloudRow] { syncInsertedResult(cloudRow); });
    });
    try {
        co_await std::move(store);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[db] replaceResultForSession failed: ") +
                 QString::fromUtf8(e.what()));
        throw;
    }
}

// Goes through the map overload, so both share one set of rules. An empty type is left out by
// toRow and is then stored as "unknown".
QCoro::Task<void> DBHelper::replaceResultForSession(QStringList types, ResultRow row) {
    auto store = replaceResultForSession(std::move(types), row.toRow());
    co_await std::move(store);
}

// Removes local rows only and gives the number removed. Blank types are skipped.
QCoro::Task<int> DBHelper::deleteResultsForSessionTypes(QString studentSlug, QString sessionId,
                                                        QStringList types) {
    QStringList bound;
    for (const QString& type : types)
        if (!type.trimmed().isEmpty())
            bound.append(type);
    // A blank slug or session, or a list with no usable type, answers 0 without opening a write.
    if (studentSlug.trimmed().isEmpty() || sessionId.trimmed().isEmpty() || bound.isEmpty())
        co_return 0;
    auto remove =
        write([&](WriteTx& tx) { return deleteSessionTypes(tx, studentSlug, sessionId, bound); });
    const int count = co_await std::move(remove);
    co_return count;
}

// Gives the number of rows removed, which is 0 when no row has this id.
QCoro::Task<int> DBHelper::deleteResult(qint64 id) {
    auto remove = write([id](WriteTx& tx) {
        return tx.exec(QStringLiteral("DELETE FROM results WHERE id = ?"), {id});
    });
    const int count = co_await std::move(remove);
    co_return count;
}

// Deletes in one of two ways, depending on where the row came from: a local row by its id, a cloud
// copy by comparing result keys with the learner's local rows.
QCoro::Task<int> DBHelper::deleteStudentResult(QString studentSlug, QVariantMap row) {
    if (studentSlug.trimmed().isEmpty())
        co_return 0;
    auto remove = write([&studentSlug, &row](WriteTx& tx) {
        if (!StudentResultMetrics::isCloudCopy(row)) {
            bool ok = false;
            // A missing or non-numeric id leaves ok false and nothing is deleted; without this
            // check the conversion's 0 would be used as an id.
            const qint64 id = row.value(QStringLiteral("id")).toLongLong(&ok);
            if (!ok)
                return 0;
            // The slug is part of the condition, so an id that belongs to another learner's row
            // deletes nothing.
            return tx.exec(QStringLiteral("DELETE FROM results WHERE id = ? AND student_slug = ?"),
                           {id, studentSlug});
        }
        const QString key = StudentResultMetrics::resultKey(row);
        int count = 0;
        // The learner's rows are read in full before the first delete. Each row with the same key
        // goes, so two local rows sharing it give a count of 2.
        for (const SqlRow& local : tx.select(
                 QStringLiteral("SELECT * FROM results WHERE student_slug = ?"), {studentSlug}))
            if (StudentResultMetrics::resultKey(local) == key)
                count +=
                    tx.exec(QStringLiteral("DELETE FROM results WHERE id = ? AND student_slug = ?"),
                            {local.value(QStringLiteral("id")), studentSlug});
        return count;
    });
    const int count = co_await std::move(remove);
    co_return count;
}

// A direct insert that skips prepareResult and schedules no cloud copy, so an empty slug or type
// is not caught here. The parameters are not in the usual order: correctAnswers comes before
// totalQuestions, and story before studentSlug, so swapped arguments of the same type still
// compile.
QCoro::Task<qint64> DBHelper::insertResultSafe(qint64 correctAnswers, QString story,
                                               QString studentSlug, qint64 totalQuestions,
                                               QString type, double score) {
    const QVariantMap row{
        {QStringLiteral("student_slug"), studentSlug},
        {QStringLiteral("story"), story},
        {QStringLiteral("total_questions"), totalQuestions},
        {QStringLiteral("correct_answers"), correctAnswers},
        {QStringLiteral("score"), score},
        {QStringLiteral("date_taken"), rowops::nowText()},
        {QStringLiteral("type"), type},
    };
    // The value insert returns is read as the new row's id; toLongLong gives 0 if it cannot be
    // converted.
    auto store = write([&row](WriteTx& tx) {
        return tx.insert(QStringLiteral("results"), row, OnConflict::Replace).toLongLong();
    });
    const qint64 id = co_await std::move(store);
    co_return id;
}

// A failed read is logged and answered with an empty list, so a caller cannot tell it from a
// learner without results.
QCoro::Task<SqlRows> DBHelper::getAllResultsBySlug(QString slug) {
    SqlRows rows;
    try {
        auto fetch = read([&slug](ReadTx& tx) {
            return tx.select(QStringLiteral("SELECT * FROM results WHERE student_slug = ? "
                                            "ORDER BY ") +
                                 resultorder::kNewestFirst,
                             {slug});
        });
        rows = co_await std::move(fetch);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[db] getAllResultsBySlug failed for ") + slug +
                 QStringLiteral(": ") + QString::fromUtf8(e.what()));
        co_return SqlRows{};
    }
    debugLog(QStringLiteral("[db] getAllResultsBySlug ") + slug + QStringLiteral(": ") +
             QString::number(rows.size()) + QStringLiteral(" rows"));
    co_return rows;
}

// Swaps a session's rows for a new set in one transaction. With no rows given it returns early and
// leaves the earlier ones in place.
QCoro::Task<void> DBHelper::replaceLessonCompletionResults(SqlRows rows, QString sessionId,
                                                           QString studentSlug) {
    const QString slug = studentSlug.trimmed();
    const QString session = sessionId.trimmed();
    if (slug.isEmpty() || session.isEmpty() || rows.isEmpty())
        co_return;
    QList<QVariantMap> prepared;
    QList<QVariantMap> cloudRows;
    QStringList types;
    for (const SqlRow& given : rows) {
        QVariantMap copy = given;
        // The trimmed arguments override whatever the row carries, so the rows inserted fall under
        // the same slug and session as the delete.
        copy.insert(QStringLiteral("student_slug"), slug);
        copy.insert(QStringLiteral("session_id"), session);
        const QVariantMap row = prepareResult(copy);
        prepared.append(row);
        cloudRows.append(overlay(copy, row));
        types.append(row.value(QStringLiteral("type")).toString());
    }
    // Rows of type "Quiz", "quiz" and "lesson_done" leave two types to delete, "quiz" and
    // "lesson_done".
    types = cleanTypes(types);
    auto store = write([&](WriteTx& tx) {
        // One delete ahead of the loop, not one per row: otherwise the second of two rows with the
        // same type would remove the first.
        deleteSessionTypes(tx, slug, session, types);
        for (const QVariantMap& row : prepared)
            tx.insert(QStringLiteral("results"), row);
        // One callback sends the whole set in order. syncInsertedResult catches std::exception per
        // row, so one that fails this way does not hold back the rest.
        tx.afterCommit([this, cloudRows] {
            for (const QVariantMap& row : cloudRows)
                syncInsertedResult(row);
        });
    });
    co_await std::move(store);
}

QCoro::Task<void> DBHelper::replaceLessonCompletionResults(QList<ResultRow> rows, QString sessionId,
                                                           QString studentSlug) {
    SqlRows maps;
    maps.reserve(rows.size());
    for (const ResultRow& row : rows)
        maps.append(row.toRow());
    auto store = replaceLessonCompletionResults(std::move(maps), std::move(sessionId),
                                                std::move(studentSlug));
    co_await std::move(store);
}

// Copies just the four history fields. A field that was not given stays absent and so leaves its
// column untouched.
QCoro::Task<void> DBHelper::updateLessonHistoryMetadata(ResultRow metadata, QString sessionId,
                                                        QString studentSlug) {
    ResultRow history;
    history.lessonContext = metadata.lessonContext;
    history.lessonCompletedAt = metadata.lessonCompletedAt;
    history.lessonStatus = metadata.lessonStatus;
    history.lessonSectionsJson = metadata.lessonSectionsJson;
    auto store =
        updateLessonHistoryMetadata(history.toRow(), std::move(sessionId), std::move(studentSlug));
    co_await std::move(store);
}

// Changes the history columns of the session's lesson_done rows. A null or missing value is
// skipped, so this call can set a column but cannot clear one.
QCoro::Task<void> DBHelper::updateLessonHistoryMetadata(QVariantMap metadata, QString sessionId,
                                                        QString studentSlug) {
    const QString slug = studentSlug.trimmed();
    const QString session = sessionId.trimmed();
    if (slug.isEmpty() || session.isEmpty())
        co_return;
    QStringList sets;
    QVariantList args;
    for (const QString& key : historyKeys()) {
        const QVariant value = metadata.value(key);
        if (value.isNull())
            continue;
        sets.append(key + QStringLiteral(" = ?")); // names from the fixed list above
        args.append(value);
    }
    // With no column to set, the UPDATE would have an empty SET list, which is not valid SQL.
    if (sets.isEmpty())
        co_return;
    const QString where =
        QStringLiteral(" WHERE student_slug = ? AND session_id = ? AND lower(type) = ?");
    const QVariantList whereArgs{slug, session, QStringLiteral("lesson_done")};
    auto store = write([&](WriteTx& tx) {
        // The SET values go before the WHERE values to match the question marks. With only a
        // status of "partial", the list is "partial", slug, session, "lesson_done".
        tx.exec(QStringLiteral("UPDATE results SET ") + sets.join(QStringLiteral(", ")) + where,
                args + whereArgs);
        // Reads the full rows back in the same transaction, so the cloud copy gets whole rows and
        // not just the changed columns. The UPDATE alters none of the columns in the condition, so
        // it finds the same rows; when none match, nothing is sent.
        const SqlRows updated =
            tx.select(QStringLiteral("SELECT * FROM results") + where, whereArgs);
        tx.afterCommit([this, updated] {
            for (const SqlRow& row : updated)
                syncInsertedResult(row);
        });
    });
    co_await std::move(store);
}

} // namespace tessaly::db
