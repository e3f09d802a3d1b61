#pragma once

// Steps the result and progress operations share inside their transactions. Only the
// operation files of app/db_helper include this header.

#include "app/db_helper/progress_links.h"
#include "app/db_helper/transaction.h"

#include <QString>
#include <QVariantMap>

namespace tessaly::db::rowops {

using Queue = std::function<void(const WriteTx&, const QString&, const Json&)>;
using HeldXpMarker = std::function<bool(const ReadTx&, const QString&)>;

// The connected arcade cloud queue; fails plainly when the composition root left it out.
Queue requireQueue(const ProgressLinks& links);
HeldXpMarker requireHeldXpMarker(const ProgressLinks& links);

// Tells the progress listeners about the learner once the write has committed.
void announceAfterCommit(const WriteTx& tx, const ProgressLinks& links, const QString& slug);

// The learner's stored progress row, normalised and written back; the default row is inserted
// when there is none.
QVariantMap loadNormalizedProgress(const WriteTx& tx, const QString& slug);
// The stored row as it is, inserting the default row first when there is none.
QVariantMap readOrCreateProgress(const WriteTx& tx, const QString& slug);

Json readGameDocument(const ReadTx& tx, const QString& slug, const QString& gameId);
void storeGameDocument(const WriteTx& tx, const QString& slug, const QString& gameId,
                       const Json& document);

// The local time as the file's TEXT columns hold it.
QString nowText();

// The first row of a read, if any.
std::optional<SqlRow> firstRow(const SqlRows& rows);

} // namespace tessaly::db::rowops
