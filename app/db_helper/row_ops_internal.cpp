/*
 * Holds the steps that larger operations run inside a transaction they have already opened:
 * checking a required link, loading a progress row, reading and storing game documents. The
 * helpers that touch the database take the caller's transaction, so their writes commit or roll
 * back with the rest of the operation.
 */
#include "app/db_helper/row_ops_internal.h"

#include "app/core/log.h"
#include "app/db_helper/database_error.h"
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/sql.h"

#include <QDateTime>

namespace tessaly::db::rowops {

// Throws inside the caller's operation, before an empty function could be called.
Queue requireQueue(const ProgressLinks& links) {
    if (!links.queueArcadeCloud)
        throw DatabaseException(QStringLiteral("The arcade cloud queue is not connected."));
    return links.queueArcadeCloud;
}

HeldXpMarker requireHeldXpMarker(const ProgressLinks& links) {
    if (!links.hasHeldXpMarker)
        throw DatabaseException(QStringLiteral("The held reward XP check is not connected."));
    return links.hasHeldXpMarker;
}

// The callback owns copies of the listener and the slug, so it does not depend on the caller's
// references when it runs after the commit.
void announceAfterCommit(const WriteTx& tx, const ProgressLinks& links, const QString& slug) {
    if (!links.progressChanged) {
        debugLog(QStringLiteral("[db] progress change of ") + slug +
                 QStringLiteral(" not announced: no listener is connected"));
        return;
    }
    auto notify = links.progressChanged;
    tx.afterCommit([notify, slug] { notify(slug); });
}

// The second select returns the row as the table holds it; the in-memory default is only the
// fallback if that finds nothing.
QVariantMap readOrCreateProgress(const WriteTx& tx, const QString& slug) {
    const QString select =
        QStringLiteral("SELECT * FROM student_progress WHERE student_slug = ? LIMIT 1");
    auto rows = tx.select(select, {slug});
    if (!rows.isEmpty())
        return rows.first();
    tx.insert(QStringLiteral("student_progress"), progress::defaultRow(slug), OnConflict::Ignore);
    rows = tx.select(select, {slug});
    return rows.isEmpty() ? progress::defaultRow(slug) : rows.first();
}

// Writes on each call, even when the row exists, so later statements in the transaction see the
// normalised values.
QVariantMap loadNormalizedProgress(const WriteTx& tx, const QString& slug) {
    const auto rows = tx.select(
        QStringLiteral("SELECT * FROM student_progress WHERE student_slug = ? LIMIT 1"), {slug});
    if (rows.isEmpty()) {
        QVariantMap row = progress::defaultRow(slug);
        tx.insert(QStringLiteral("student_progress"), row);
        return row;
    }
    QVariantMap row = progress::normalize(rows.first());
    tx.insert(QStringLiteral("student_progress"), row, OnConflict::Replace);
    return row;
}

Json readGameDocument(const ReadTx& tx, const QString& slug, const QString& gameId) {
    return progress::decodeGameDocument(
        tx.selectValue(QStringLiteral("SELECT data_json FROM arcade_game_progress WHERE "
                                      "student_slug = ? AND game_id = ?"),
                       {slug, gameId}));
}

// Replaces the stored text as a whole, so callers pass the complete document, not a change to it.
void storeGameDocument(const WriteTx& tx, const QString& slug, const QString& gameId,
                       const Json& document) {
    tx.insert(QStringLiteral("arcade_game_progress"),
              {{QStringLiteral("student_slug"), slug},
               {QStringLiteral("game_id"), gameId},
               {QStringLiteral("data_json"), QString::fromUtf8(json::dump(document))}},
              OnConflict::Replace);
}

QString nowText() {
    return formatLocalTimestamp(QDateTime::currentDateTime());
}

std::optional<SqlRow> firstRow(const SqlRows& rows) {
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace tessaly::db::rowops
