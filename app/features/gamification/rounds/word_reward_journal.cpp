/*
 * Keeps issued reward rounds in SQLite, one row for each round with its session text and its
 * complete and settled flags, while the moves lie in a table that all journals share. A round has
 * to be saved before moves can be added, and its moves only grow: a stored one may be offered
 * again but not changed. A row that is complete but not settled is pending, which is what recovery
 * lists. The calls that take a session copy what they need from it into an address before any
 * waiting starts. Start intents have their own table and tie a selection to one session id until
 * the start is acknowledged.
 */
#include "app/features/gamification/rounds/word_reward_journal.h"

#include "app/db_helper/db_helper.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_errors.h"

#include <algorithm>

namespace tessaly::gamification {

namespace {

// These names are also stored as data, in the journal column of the moves table: renaming one
// would cut its rows off from their moves.
const char* const kWord = "rewards_word_journal";
const char* const kMission = "rewards_mission_journal";
const char* const kMemory = "rewards_memory_journal_v1";
const QString kIntents = QStringLiteral("rewards_word_start_intents_v1");

// The table name goes in as SQL text because SQLite cannot bind identifiers, so pass only the
// constants above.
QString schemaOf(const char* table) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (owner TEXT NOT NULL, slug TEXT NOT "
                          "NULL, session_id TEXT NOT NULL, session TEXT NOT NULL, moves TEXT NOT "
                          "NULL, complete INTEGER NOT NULL DEFAULT 0, settled INTEGER NOT NULL "
                          "DEFAULT 0, PRIMARY KEY(owner, slug, session_id))")
        .arg(QLatin1String(table));
}

// The key holds the selection but not the session id, so an owner and learner have at most one
// open intent for each selection. The table is created by startIntent, not with the round tables.
const QString kIntentsSchema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS rewards_word_start_intents_v1 (owner TEXT NOT NULL, slug TEXT "
    "NOT NULL, selection TEXT NOT NULL, session_id TEXT NOT NULL, PRIMARY KEY(owner, slug, "
    "selection))");

// One row a journalled move, so that a move is added without rewriting those before it. A row
// journalled before this table keeps its list in its own "moves" text until it takes a move.
const char* const kMovesSchema =
    "CREATE TABLE IF NOT EXISTS rewards_round_moves_v1 (journal TEXT NOT NULL, owner TEXT NOT "
    "NULL, slug TEXT NOT NULL, session_id TEXT NOT NULL, move_index INTEGER NOT NULL, move TEXT "
    "NOT NULL, PRIMARY KEY(journal, owner, slug, session_id, move_index)) WITHOUT ROWID";
// Expects its four values in the order of RowMoves::key_; a caller that adds a condition appends
// its value after them.
const QString kMovesOfRow = QStringLiteral(
    " FROM rewards_round_moves_v1 WHERE journal = ? AND owner = ? AND slug = ? AND session_id = ?");

void ensureRoundTables(const db::SchemaTx& tx) {
    for (const char* table : {kWord, kMission, kMemory})
        tx.exec(schemaOf(table).toUtf8().constData());
    tx.exec(kMovesSchema);
}

QString text(const Json& value) {
    return QString::fromUtf8(json::dump(value));
}

// Unreadable text throws instead of counting as no moves, since an empty list would let a started
// round begin again at index 0.
Json storedMoves(const QVariant& value) {
    const auto decoded = json::parse(value.toString().toUtf8());
    if (!decoded || !decoded->is_array())
        throw RewardFormatError(QStringLiteral("The journalled moves could not be read."));
    return *decoded;
}

[[noreturn]] void failJournal(const QString& message) {
    throw RewardStateError(message);
}

// The moves of one journal row: its older list (kept in the row) or the moves table's rows.
class RowMoves {
public:
    // A non-empty list in the row marks an older row, and every method then answers from it
    // instead of the table. The object keeps a reference to the transaction, so it must not
    // outlive it.
    RowMoves(const db::ReadTx& tx, const QString& table, const QString& owner, const QString& slug,
             const QString& sessionId, const QVariant& listed)
        : tx_(tx), key_{table, owner, slug, sessionId}, listed_(storedMoves(listed)) {}

    int count() const {
        if (!listed_.empty())
            return int(listed_.size());
        const QVariant top =
            tx_.selectValue(QStringLiteral("SELECT MAX(move_index)") + kMovesOfRow, key_);
        // The highest index plus one is the count because moves are only added at the end, without
        // gaps: indexes 0, 1 and 2 give 3. With no rows MAX is NULL, hence 0.
        return top.isNull() ? 0 : top.toInt() + 1;
    }
    // The first `count` moves as the text of a JSON array.
    QByteArray prefix(int count) const {
        if (!listed_.empty()) {
            // Asking for the whole list or more needs no copy of it.
            if (count >= int(listed_.size()))
                return json::dump(listed_);
            return json::dump(Json(listed_.begin(), listed_.begin() + count));
        }
        // The text is compared byte for byte with a dumped array, so this works only while
        // json::dump puts no spaces around commas. For a count of 0 group_concat gives NULL, which
        // turns into an empty string and so into "[]", the same as a dumped empty array.
        QVariantList args = key_;
        args.append(count);
        // The rows come in key order, move_index last: group_concat meets them in play order.
        // Should it ever not, the comparison fails and nothing is written.
        return '[' +
               tx_.selectValue(QStringLiteral("SELECT group_concat(move, ',') FROM (SELECT move") +
                                   kMovesOfRow +
                                   QStringLiteral(" AND move_index < ? ORDER BY move_index)"),
                               args)
                   .toString()
                   .toUtf8() +
               ']';
    }
    // The caller must have checked the index against count: the older list is accessed without a
    // range check.
    QString at(int index) const {
        if (!listed_.empty())
            return text(listed_[std::size_t(index)]);
        QVariantList args = key_;
        args.append(index);
        return tx_
            .selectValue(QStringLiteral("SELECT move") + kMovesOfRow +
                             QStringLiteral(" AND move_index = ?"),
                         args)
            .toString();
    }
    // The whole list as JSON text, in play order.
    QString all() const {
        if (!listed_.empty())
            return text(listed_);
        // Each stored move is JSON already, so joining the texts gives a valid array without
        // parsing them again. No rows give "[]".
        QStringList texts;
        for (const QVariantMap& r : tx_.selectRepeated(QStringLiteral("SELECT move") + kMovesOfRow +
                                                           QStringLiteral(" ORDER BY move_index"),
                                                       key_))
            texts.append(r.value(QStringLiteral("move")).toString());
        return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    // Journals `move` at `index`; an older list moves to the table first, in the same write.
    void add(const db::WriteTx& tx, int index, const QString& move) {
        // An older row with three moves that takes a fourth gets rows 0 to 2 from its list first,
        // then row 3 for the new move.
        if (!listed_.empty()) {
            for (std::size_t i = 0; i < listed_.size(); ++i)
                insert(tx, int(i), text(listed_[i]));
            // The row's own list must be emptied, because a non-empty one wins over the table and
            // would hide the new move from every reader.
            tx.exec(QStringLiteral("UPDATE %1 SET moves = '[]' WHERE owner = ? AND slug = ? AND "
                                   "session_id = ?")
                        .arg(key_[0].toString()),
                    {key_[1], key_[2], key_[3]});
            // The copy in memory is emptied as well: snapshotAt adds several moves through one
            // object, and a second transfer would break the primary key.
            listed_ = Json::array();
        }
        insert(tx, index, move);
    }

private:
    void insert(const db::WriteTx& tx, int index, const QString& move) const {
        // A plain INSERT, so an index that is already taken fails on the primary key and does not
        // overwrite a move.
        QVariantList args = key_;
        args << index << move;
        tx.exec(QStringLiteral("INSERT INTO rewards_round_moves_v1 (journal, owner, slug, "
                               "session_id, move_index, move) VALUES (?, ?, ?, ?, ?, ?)"),
                args);
    }

    const db::ReadTx& tx_;
    // Journal table, owner, slug and session id, in the order the queries bind them. The first one
    // also names the table that add updates.
    QVariantList key_;
    Json listed_;
};

// A journal row as read, its "moves" holding the whole list.
QVariantMap withAllMoves(const db::ReadTx& tx, const QString& table, QVariantMap row) {
    // Readers get the same shape for older and newer rows and need not know where the moves are
    // kept.
    const RowMoves moves(tx, table, row.value(QStringLiteral("owner")).toString(),
                         row.value(QStringLiteral("slug")).toString(),
                         row.value(QStringLiteral("session_id")).toString(),
                         row.value(QStringLiteral("moves")));
    row.insert(QStringLiteral("moves"), moves.all());
    return row;
}

} // namespace

const db::TableModule& roundRewardTables() {
    // Built once, on the first call. The column lists repeat the schemas above, so a column added
    // there belongs here too.
    static const db::TableModule module{
        "round rewards",
        &ensureRoundTables,
        {
            {"rewards_word_journal", "owner slug session_id session moves complete settled"},
            {"rewards_mission_journal", "owner slug session_id session moves complete settled"},
            {"rewards_memory_journal_v1", "owner slug session_id session moves complete settled"},
            {"rewards_round_moves_v1", "journal owner slug session_id move_index move"},
        },
    };
    return module;
}

// The memory flag wins: with both flags set the memory table is used and missions_ stays false, so
// marking a round sends no progress notice.
WordRewardJournal::WordRewardJournal(db::DBHelper& database, Kind kind)
    : db_(database), table_(kind.memory     ? kMemory
                            : kind.missions ? kMission
                                            : kWord),
      missions_(kind.missions && !kind.memory) {}

WordRewardJournal::Address WordRewardJournal::address(const QString& slug,
                                                      const IssuedRewardSession& session) {
    // Everything is copied by value, and the public methods call this before their coroutine
    // starts. A caller's session may therefore go away while the write still waits. The owner is
    // the scope the session was issued under, not the one signed in now.
    return Address{session.ownerScope(), slug, session.id(), text(session.toJson()),
                   session.maximumMoves()};
}

QCoro::Task<void> WordRewardJournal::ensure() {
    if (ensured_)
        co_return;
    const QString schema = schemaOf(table_);
    // The lambda captures by reference, which holds because the frame with its locals stays until
    // the write has been awaited.
    auto write = db_.write([&](db::WriteTx& tx) {
        tx.exec(schema);
        tx.exec(QLatin1String(kMovesSchema));
    });
    co_await std::move(write);
    // Set only after the write succeeded, so a failed attempt is repeated by the next call. Two
    // first calls at once may both get here, and IF NOT EXISTS lets the second one pass.
    ensured_ = true;
}

QCoro::Task<void> WordRewardJournal::save(const QString& slug, const IssuedRewardSession& session) {
    return saveAt(address(slug, session));
}

QCoro::Task<void> WordRewardJournal::saveAt(Address at) {
    auto ready = ensure();
    co_await std::move(ready);
    const QString table = QLatin1String(table_);
    auto write = db_.write([&](db::WriteTx& tx) {
        const QVariant stored = tx.selectValue(
            QStringLiteral("SELECT session FROM %1 WHERE owner = ? AND slug = ? AND session_id = ?")
                .arg(table),
            {at.owner, at.slug, at.sessionId});
        // Saving the same session again changes nothing and keeps its moves. The same id with a
        // different session text throws, so a journalled round cannot be replaced by another.
        if (stored.isValid()) {
            if (stored.toString() != at.sessionText)
                failJournal(kChanged);
            return;
        }
        tx.exec(QStringLiteral("INSERT INTO %1 (owner, slug, session_id, session, moves) VALUES "
                               "(?, ?, ?, ?, '[]')")
                    .arg(table),
                {at.owner, at.slug, at.sessionId, at.sessionText});
    });
    co_await std::move(write);
}

QCoro::Task<void> WordRewardJournal::append(const QString& slug, const IssuedRewardSession& session,
                                            int index, const Json& move) {
    return appendAt(address(slug, session), index, move);
}

QCoro::Task<void> WordRewardJournal::appendAt(Address at, int index, Json move) {
    auto ready = ensure();
    co_await std::move(ready);
    const QString table = QLatin1String(table_);
    auto write = db_.write([&](db::WriteTx& tx) {
        const db::SqlRows rows = tx.select(
            QStringLiteral("SELECT moves, complete FROM %1 WHERE owner = ? AND slug = ? AND "
                           "session_id = ?")
                .arg(table),
            {at.owner, at.slug, at.sessionId});
        if (rows.isEmpty())
            failJournal(kMissingSession);
        // Counting and adding share one write, so the index is judged against the list it is added
        // to.
        RowMoves moves(tx, table, at.owner, at.slug, at.sessionId,
                       rows.front().value(QStringLiteral("moves")));
        const int count = moves.count();
        // With three moves stored, index 1 with the same text returns without writing, and with
        // another text it throws. This comes before the check for completion, so a move can be
        // repeated even on a finished round.
        if (index >= 0 && index < count) {
            if (moves.at(index) != text(move))
                failJournal(kCannotChange);
            return;
        }
        // With three moves stored only index 3 can be added: 4 would leave a gap and -1 is out of
        // range. A complete round takes no further move, nor does one that has reached the
        // session's maximum.
        if (index != count || rows.front().value(QStringLiteral("complete")).toInt() != 0 ||
            index >= at.maximumMoves)
            failJournal(kOrder);
        moves.add(tx, index, text(move));
    });
    co_await std::move(write);
}

QCoro::Task<void> WordRewardJournal::snapshot(const QString& slug,
                                              const IssuedRewardSession& session, const Json& moves,
                                              bool complete) {
    return snapshotAt(address(slug, session), moves, complete);
}

QCoro::Task<void> WordRewardJournal::snapshotAt(Address at, Json moves, bool complete) {
    // Checked before the database is touched; exactly 4096 moves still pass.
    if (!moves.is_array() || moves.size() > 4096)
        failJournal(kTooMuch);
    auto ready = ensure();
    co_await std::move(ready);
    const QString table = QLatin1String(table_);
    auto write = db_.write([&](db::WriteTx& tx) {
        const db::SqlRows rows = tx.select(
            QStringLiteral("SELECT moves, complete FROM %1 WHERE owner = ? AND slug = ? AND "
                           "session_id = ?")
                .arg(table),
            {at.owner, at.slug, at.sessionId});
        if (rows.isEmpty())
            failJournal(kMissingIssued);
        RowMoves stored(tx, table, at.owner, at.slug, at.sessionId,
                        rows.front().value(QStringLiteral("moves")));
        const int count = stored.count();
        // Only the part both sides have is compared. With three stored and five offered, the first
        // three must be equal and the moves at 3 and 4 are added.
        const int shared = std::min(count, int(moves.size()));
        // Both sides are whole JSON arrays of the same length: equal texts mean equal moves.
        const QByteArray offered =
            shared == int(moves.size())
                ? json::dump(moves)
                : json::dump(Json(moves.begin(), moves.begin() + std::ptrdiff_t(shared)));
        if (offered != stored.prefix(shared))
            failJournal(kCannotChange);
        // A shorter list that agrees with the stored one is behind it: nothing is written, not
        // even the complete flag.
        if (int(moves.size()) < count)
            return;
        // A complete round accepts its own list again, but not a longer one.
        const bool wasComplete = rows.front().value(QStringLiteral("complete")).toInt() == 1;
        if (wasComplete && int(moves.size()) > count)
            failJournal(kCompleted);
        for (int i = count; i < int(moves.size()); ++i)
            stored.add(tx, i, text(moves[std::size_t(i)]));
        // Completion is kept: a later snapshot with complete set to false leaves the flag at 1.
        tx.exec(QStringLiteral("UPDATE %1 SET complete = ? WHERE owner = ? AND slug = ? AND "
                               "session_id = ?")
                    .arg(table),
                {(complete || wasComplete) ? 1 : 0, at.owner, at.slug, at.sessionId});
    });
    co_await std::move(write);
}

QCoro::Task<void> WordRewardJournal::mark(const QString& slug, const IssuedRewardSession& session,
                                          const QString& field, int value) {
    return markAt(address(slug, session), field, value);
}

QCoro::Task<void> WordRewardJournal::markAt(Address at, QString field, int value) {
    // An unknown field throws before anything is written. An address without a row does not: the
    // UPDATE then simply matches nothing.
    if (field != QLatin1String("complete") && field != QLatin1String("settled"))
        failJournal(kField);
    auto ready = ensure();
    co_await std::move(ready);
    // The column comes from the two names above, never from the caller's text.
    const QString column =
        field == QLatin1String("complete") ? QStringLiteral("complete") : QStringLiteral("settled");
    const QString table = QLatin1String(table_);
    const bool announce = missions_;
    const QString slug = at.slug;
    auto write = db_.write([&](db::WriteTx& tx) {
        tx.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE owner = ? AND slug = ? AND "
                               "session_id = ?")
                    .arg(table, column),
                {value, at.owner, at.slug, at.sessionId});
        // Sent after the commit, so a listener that reads the database on the notice finds the new
        // flag. The slug is copied into the callback, which needs nothing from this frame.
        if (announce)
            tx.afterCommit([slug] { ProgressChanges::instance().notify(slug, true); });
    });
    co_await std::move(write);
}

QCoro::Task<Json> WordRewardJournal::moves(const QString& slug,
                                           const IssuedRewardSession& session) {
    return movesAt(address(slug, session));
}

QCoro::Task<Json> WordRewardJournal::movesAt(Address at) {
    auto found = row(at.owner, at.slug, at.sessionId);
    const std::optional<QVariantMap> r = co_await std::move(found);
    if (!r)
        failJournal(kMissingSession);
    // The row already carries its moves from either store, joined into one text, which is parsed
    // back here.
    Json moves = storedMoves(r->value(QStringLiteral("moves")));
    co_return moves;
}

QCoro::Task<std::optional<QVariantMap>> WordRewardJournal::row(QString owner, QString slug,
                                                               QString sessionId) {
    auto ready = ensure();
    co_await std::move(ready);
    const QString table = QLatin1String(table_);
    auto read = db_.read([&](db::ReadTx& tx) -> std::optional<QVariantMap> {
        // Kept prepared: a listing reads one row a round.
        const db::SqlRows rows = tx.selectRepeated(
            QStringLiteral("SELECT * FROM %1 WHERE owner = ? AND slug = ? AND session_id = ?")
                .arg(table),
            {owner, slug, sessionId});
        if (rows.isEmpty())
            return std::nullopt;
        // Read in the same transaction as the row, so flags and moves belong to one state of the
        // round.
        return withAllMoves(tx, table, rows.front());
    });
    std::optional<QVariantMap> found = co_await std::move(read);
    co_return found;
}

QCoro::Task<QList<QVariantMap>> WordRewardJournal::pending(QString owner, QString slug) {
    auto ready = ensure();
    co_await std::move(ready);
    const QString table = QLatin1String(table_);
    auto read = db_.read([&](db::ReadTx& tx) {
        QList<QVariantMap> rows;
        // Rows come in rowid order, the order in which they were inserted. This matters to a
        // recovery pass, which stops at the first round that stays pending. It needs a table with
        // a rowid, which the moves table is not.
        for (const QVariantMap& r :
             tx.select(QStringLiteral("SELECT * FROM %1 WHERE owner = ? AND slug = ? AND "
                                      "complete = 1 AND settled = 0 ORDER BY rowid")
                           .arg(table),
                       {owner, slug}))
            rows.append(withAllMoves(tx, table, r));
        return rows;
    });
    QList<QVariantMap> rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<QStringList> WordRewardJournal::pendingPlayers(QString owner) {
    auto ready = ensure();
    co_await std::move(ready);
    const QString table = QLatin1String(table_);
    auto read = db_.read([&](db::ReadTx& tx) {
        QStringList slugs;
        // The same conditions as in pending, so a learner is listed exactly when that call would
        // find rows; DISTINCT names a learner with several such rounds once.
        for (const auto& r : tx.select(QStringLiteral("SELECT DISTINCT slug FROM %1 WHERE owner "
                                                      "= ? AND complete = 1 AND settled = 0")
                                           .arg(table),
                                       {owner}))
            slugs.append(r.value(QStringLiteral("slug")).toString());
        return slugs;
    });
    QStringList slugs = co_await std::move(read);
    co_return slugs;
}

QCoro::Task<QString> WordRewardJournal::startIntent(QString owner, QString slug, Json selection,
                                                    QString sessionId) {
    // Top-level keys in ascending UTF-16 order; nested values as they are.
    QList<QString> keys;
    // A selection that is no object leaves the list empty and is stored as "{}", so all such
    // selections of a learner share one intent.
    if (selection.is_object())
        for (auto it = selection.begin(); it != selection.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    // The text is the look-up key, so the order of top-level keys must not matter: b before a and
    // a before b both give a first. Nested objects are not rearranged.
    std::sort(keys.begin(), keys.end());
    Json sorted = Json::object();
    for (const QString& key : keys)
        sorted[key.toStdString()] = selection[key.toStdString()];
    const QString selectionText = text(sorted);
    auto write = db_.write([&](db::WriteTx& tx) {
        tx.exec(kIntentsSchema);
        const QVariant earlier =
            tx.selectValue(QStringLiteral("SELECT session_id FROM rewards_word_start_intents_v1 "
                                          "WHERE owner = ? AND slug = ? AND selection = ?"),
                           {owner, slug, selectionText});
        // The earlier id wins and the one passed in is dropped, so the caller has to go on with
        // the answer, not with its own id.
        if (earlier.isValid())
            return earlier.toString();
        tx.exec(QStringLiteral("INSERT INTO rewards_word_start_intents_v1 (owner, slug, "
                               "selection, session_id) VALUES (?, ?, ?, ?)"),
                {owner, slug, selectionText, sessionId});
        return sessionId;
    });
    QString chosen = co_await std::move(write);
    co_return chosen;
}

QCoro::Task<void> WordRewardJournal::acknowledgeStart(QString owner, QString slug,
                                                      QString sessionId) {
    auto write = db_.write([&](db::WriteTx& tx) {
        // The table exists only once a start was stored, and a DELETE on a missing table would be
        // an SQL error. Without the table there is nothing to forget.
        const QVariant exists = tx.selectValue(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name = ?"),
            {QStringLiteral("table"), kIntents});
        if (!exists.isValid())
            return;
        // Matched by session id, so the caller need not rebuild the selection text, and the
        // learner's intents for other rounds stay.
        tx.exec(QStringLiteral("DELETE FROM rewards_word_start_intents_v1 WHERE owner = ? AND "
                               "slug = ? AND session_id = ?"),
                {owner, slug, sessionId});
    });
    co_await std::move(write);
}

} // namespace tessaly::gamification
