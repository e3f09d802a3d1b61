// Learner progress rows and game documents.

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/row_errors.h"
#include "app/db_helper/row_ops_internal.h"

namespace tessaly::db {

namespace {

// The game id that updateGameProgress treats apart: its changes can be refused for a learner on
// the rewards account and are not queued for the arcade cloud.
const QString kCosmetics = QStringLiteral("arcade_cosmetics");

} // namespace

// Runs as a write because a missing row is created. The normalized values go to the caller; this
// method does not store them back.
QCoro::Task<QVariantMap> DBHelper::getOrCreateStudentProgress(QString studentSlug) {
    auto fetch = write(
        [&studentSlug](WriteTx& tx) { return rowops::readOrCreateProgress(tx, studentSlug); });
    QVariantMap row = co_await std::move(fetch);
    co_return progress::normalize(row);
}

// The read-only counterpart of getOrCreateStudentProgress: a learner without a row gets the
// default values, and nothing is inserted.
QCoro::Task<QVariantMap> DBHelper::getStudentProgress(QString studentSlug) {
    auto fetch = read([&studentSlug](ReadTx& tx) {
        const SqlRows rows = tx.select(
            QStringLiteral("SELECT * FROM student_progress WHERE student_slug = ? LIMIT 1"),
            {studentSlug});
        return rows.isEmpty() ? progress::defaultRow(studentSlug) : QVariantMap(rows.first());
    });
    QVariantMap row = co_await std::move(fetch);
    co_return progress::normalize(row);
}

// Lays the given columns over the stored row, so a caller may pass just the ones that change. A
// missing or blank slug, or an unknown key, throws before any table is touched.
QCoro::Task<void> DBHelper::saveStudentProgress(QVariantMap given) {
    const QString slugKey = QStringLiteral("student_slug");
    if (!given.contains(slugKey))
        throw RowArgumentException(QStringLiteral("student_slug required in progress payload"));
    const QString slug = given.value(slugKey).toString().trimmed();
    if (slug.isEmpty())
        throw RowArgumentException(QStringLiteral("student_slug required"));
    // Column names reach SQL: refuse any key that is not one before anything is written.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        if (!progress::columns().contains(it.key()))
            throw RowArgumentException(QStringLiteral("not a progress column: ") + it.key());

    auto ensure = ensureGameProgressTable();
    co_await std::move(ensure);
    const auto queue = rowops::requireQueue(links());
    const QString storedSlug = given.value(slugKey).toString();
    auto save = write([&](WriteTx& tx) {
        // Read inside the write, so the merge and the comparisons below work on the row that is
        // about to be replaced.
        const auto rows = tx.select(
            QStringLiteral("SELECT * FROM student_progress WHERE student_slug = ? LIMIT 1"),
            {storedSlug});
        const QVariantMap stored = rows.isEmpty() ? progress::defaultRow(storedSlug) : rows.first();
        QVariantMap merged = stored;
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            merged.insert(it.key(), it.value());
        // These totals can rise but not fall: 80 given over a stored 100 stays 100. A null or
        // unreadable value reads as 0 and so keeps the stored total too.
        for (const char* column : {"xp_total", "xp_lesson_total", "xp_game_total"}) {
            const QString key = QString::fromLatin1(column);
            const qint64 before = progress::asInt(stored.value(key));
            if (progress::asInt(merged.value(key)) < before)
                merged.insert(key, before);
        }
        const qint64 lessonXp = progress::asInt(merged.value(QStringLiteral("xp_lesson_total")));
        // Compared after the step above, so an operation is queued just for a real rise. It
        // carries the full lesson total, not the difference.
        if (lessonXp > progress::asInt(stored.value(QStringLiteral("xp_lesson_total")))) {
            Json op = Json::object();
            op["type"] = "lessonSummary";
            op["lessonXp"] = lessonXp;
            queue(tx, storedSlug, op);
        }
        // Normalizing after the merge lets a raised part lift the total: total 100 with lesson 90
        // and game 30 is stored as 120.
        tx.insert(QStringLiteral("student_progress"), progress::normalize(merged),
                  OnConflict::Replace);
        // Registered inside the write, but listeners hear of it once the commit is done, when they
        // can read the new row.
        rowops::announceAfterCommit(tx, links(), storedSlug);
    });
    co_await std::move(save);
}

// Decoding happens after the read has ended. A game without a row gives an empty object, so
// callers need no separate case for a first visit.
QCoro::Task<Json> DBHelper::getGameProgress(QString studentSlug, QString gameId) {
    auto ensure = ensureGameProgressTable();
    co_await std::move(ensure);
    auto fetch = read([&](ReadTx& tx) {
        return tx.selectValue(QStringLiteral("SELECT data_json FROM arcade_game_progress WHERE "
                                             "student_slug = ? AND game_id = ?"),
                              {studentSlug, gameId});
    });
    const QVariant text = co_await std::move(fetch);
    Json document = progress::decodeGameDocument(text);
    co_return document;
}

// Reads the document, passes it to the caller's update function and stores what comes back, all in
// one write, so no other write can slip between reading and storing. The function must return the
// whole new document, not a patch.
QCoro::Task<Json> DBHelper::updateGameProgress(QString studentSlug, QString gameId,
                                               GameProgressUpdate update) {
    auto ensure = ensureGameProgressTable();
    co_await std::move(ensure);
    const bool cosmetics = gameId == kCosmetics;
    const auto queue = rowops::requireQueue(links());
    // Fetched for cosmetics alone, so other games work without that link. The empty function is
    // not called, because its use below sits under the same flag.
    const auto held = cosmetics ? rowops::requireHeldXpMarker(links()) : nullptr;
    auto change = write([&](WriteTx& tx) {
        if (cosmetics) {
            const bool cached =
                tx.selectValue(QStringLiteral("SELECT 1 FROM rewards_account_cache WHERE "
                                              "student_slug = ? LIMIT 1"),
                               {studentSlug})
                    .isValid();
            // Either sign is enough: a cached rewards account or XP held back for one. The throw
            // comes before the update function runs, so nothing is stored.
            if (cached || held(tx, studentSlug))
                throw RowStateException(QStringLiteral(
                    "This learner uses the new rewards account. Legacy cosmetic changes are "
                    "paused."));
        }
        const Json previous = rowops::readGameDocument(tx, studentSlug, gameId);
        Json next = update(previous);
        // Anything but an object is stored as an empty one, and the comparison below then reports
        // each earlier key as removed.
        if (!next.is_object())
            next = Json::object();
        if (!cosmetics) {
            // Compared before storing, while the old document is at hand. If nothing changed no
            // operation is queued, but the document is still written and announced.
            Json changes = arcadeProgressChanges(previous, next);
            if (!changes.empty()) {
                Json op = Json::object();
                op["type"] = "progress";
                op["gameId"] = json::toStd(gameId);
                op["changes"] = std::move(changes);
                queue(tx, studentSlug, op);
            }
        }
        rowops::storeGameDocument(tx, studentSlug, gameId, next);
        rowops::announceAfterCommit(tx, links(), studentSlug);
        return next;
    });
    Json stored = co_await std::move(change);
    co_return stored;
}

} // namespace tessaly::db
