/*
 * Keeps documents in SQLite as a head row plus entry rows grouped by member, with a count of
 * entries per member that triggers maintain. Each public operation first awaits ensure(), which
 * creates the tables, and then hands its statements to the database helper. A read fetches the
 * head, counts, probes and leading entries in one go and then walks the requested members page by
 * page. A write applies head, removals and puts, in that order, within one write call.
 */
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"

#include "app/core/next_turn.h"
#include "app/db_helper/db_helper.h"

#include <QVariantList>

namespace tessaly::arcade {

namespace {

constexpr const char* kDocumentsSchema =
    "CREATE TABLE IF NOT EXISTS arcade_documents (doc_key TEXT PRIMARY KEY, head TEXT NOT NULL)";
// The primary key allows one row per document, member and entry key; the upserts in applyChange()
// name exactly these columns as their conflict target.
constexpr const char* kEntriesSchema =
    "CREATE TABLE IF NOT EXISTS arcade_document_entries (doc_key TEXT NOT NULL, member TEXT NOT "
    "NULL, entry_key TEXT NOT NULL, sort_key INTEGER NOT NULL, body TEXT NOT NULL, "
    "PRIMARY KEY (doc_key, member, entry_key))";
// The members are read in their order; the row id breaks ties in the order rows came.
constexpr const char* kEntriesOrder =
    "CREATE INDEX IF NOT EXISTS idx_arcade_document_entries_order ON "
    "arcade_document_entries(doc_key, member, sort_key)";

// Entries per member, kept by the file itself in every write, so a bound is one look-up.
constexpr const char* kCountsSchema =
    "CREATE TABLE IF NOT EXISTS arcade_document_counts (doc_key TEXT NOT NULL, member TEXT NOT "
    "NULL, entries INTEGER NOT NULL, PRIMARY KEY (doc_key, member))";
// The counts row is created at 0 if it is missing and then raised, so a member's first entry gives
// 1. An upsert that ends as an update does not fire this trigger, so replacing a body leaves the
// count alone.
constexpr const char* kEntryAdded =
    "CREATE TRIGGER IF NOT EXISTS arcade_document_entry_added AFTER INSERT ON "
    "arcade_document_entries BEGIN INSERT OR IGNORE INTO arcade_document_counts (doc_key, "
    "member, entries) VALUES (NEW.doc_key, NEW.member, 0); UPDATE arcade_document_counts SET "
    "entries = entries + 1 WHERE doc_key = NEW.doc_key AND member = NEW.member; END";
// Removing the last entry leaves a counts row of 0 behind, which reads the same as having no row.
constexpr const char* kEntryRemoved =
    "CREATE TRIGGER IF NOT EXISTS arcade_document_entry_removed AFTER DELETE ON "
    "arcade_document_entries BEGIN UPDATE arcade_document_counts SET entries = entries - 1 WHERE "
    "doc_key = OLD.doc_key AND member = OLD.member; END";

// The entries table has to come before the index and the triggers made on it. IF NOT EXISTS makes
// a repeated run harmless, but it also means that a changed text here does not alter a table,
// index or trigger that already exists.
constexpr const char* const kSchema[] = {kDocumentsSchema, kEntriesSchema, kEntriesOrder,
                                         kCountsSchema,    kEntryAdded,    kEntryRemoved};

void ensureModule(const db::SchemaTx& tx) {
    for (const char* statement : kSchema)
        tx.exec(statement);
}

// Rows of one member per read: a page stays a few milliseconds of the GUI thread.
constexpr int kPageRows = 400;

// The place of the last row read. Sort keys may repeat, so the row id is needed to tell rows with
// the same key apart; started is false until a row has been read.
struct Cursor {
    qint64 sortKey = 0;
    qint64 rowId = 0;
    bool started = false;
};

// unpaired counts the rows on this page whose key the partner member lacks. Keys that only the
// partner has are not noticed.
struct Page {
    QList<ArcadeDocumentEntry> entries;
    Cursor last;
    qint64 unpaired = 0;
};

// A page of the member's rows after the cursor; with a partner member, each row also says
// whether the partner holds its key, so the pairing is checked a page at a time.
Page readPage(const db::ReadTx& tx, const QString& document, const QString& member,
              const std::optional<QString>& partner, const Cursor& after) {
    // The cast to BLOB makes the body arrive as its stored bytes, with no detour through QString.
    QString sql = QStringLiteral("SELECT r.entry_key AS entry_key, CAST(r.body AS BLOB) AS body, "
                                 "r.sort_key AS sort_key, r.rowid AS row_id");
    QVariantList args;
    if (partner) {
        sql += QStringLiteral(", EXISTS (SELECT 1 FROM arcade_document_entries p WHERE p.doc_key "
                              "= r.doc_key AND p.member = ? AND p.entry_key = r.entry_key) AS "
                              "paired");
        // Arguments are bound by position, and the partner's placeholder stands in the select
        // list, ahead of the document and the member. Its value must therefore be added first.
        args << *partner;
    }
    sql += QStringLiteral(" FROM arcade_document_entries r WHERE r.doc_key = ? AND r.member = ?");
    args << document << member;
    if (after.started) {
        // Continues strictly after the cursor in the order of the ORDER BY below. After a row with
        // sort key 7 and row id 12, the next is one with key 7 and a higher row id, or one with a
        // higher key. The two clauses must change together, or rows would be skipped or repeated.
        sql += QStringLiteral(" AND (r.sort_key > ? OR (r.sort_key = ? AND r.rowid > ?))");
        args << after.sortKey << after.sortKey << after.rowId;
    }
    sql += QStringLiteral(" ORDER BY r.sort_key, r.rowid LIMIT %1").arg(kPageRows);
    const db::SqlRows rows = tx.select(sql, args);
    Page page;
    // An empty page hands back the cursor it was given.
    page.last = after;
    page.entries.reserve(rows.size());
    for (const db::SqlRow& r : rows) {
        page.entries.append({r.value(QStringLiteral("entry_key")).toString(),
                             r.value(QStringLiteral("body")).toByteArray()});
        page.last.sortKey = r.value(QStringLiteral("sort_key")).toLongLong();
        page.last.rowId = r.value(QStringLiteral("row_id")).toLongLong();
        page.last.started = true;
        if (partner && r.value(QStringLiteral("paired")).toInt() == 0)
            ++page.unpaired;
    }
    return page;
}

void readSmallParts(const db::ReadTx& tx, const QString& document, const ArcadeDocumentQuery& query,
                    ArcadeDocumentRead& out) {
    const QVariant head = tx.selectValue(
        QStringLiteral("SELECT CAST(head AS BLOB) FROM arcade_documents WHERE doc_key = ?"),
        {document});
    // The column is NOT NULL, so an invalid value means that the document has no head row, and
    // out.head is left as it was.
    if (head.isValid())
        out.head = head.toByteArray();
    // A member that has had no entries has no counts row; the invalid value then converts to 0.
    for (const QString& member : query.counted)
        out.counts.insert(member, tx.selectValue(QStringLiteral("SELECT entries FROM "
                                                                "arcade_document_counts WHERE "
                                                                "doc_key = ? AND member = ?"),
                                                 {document, member})
                                      .toLongLong());
    for (const auto& [member, key] : query.probes) {
        const QVariant body = tx.selectValue(
            QStringLiteral("SELECT CAST(body AS BLOB) FROM arcade_document_entries WHERE doc_key "
                           "= ? AND member = ? AND entry_key = ?"),
            {document, member, key});
        // A key that is not found is left out of the map, so probe() can tell a missing entry, a
        // null pointer, from one with an empty body.
        if (body.isValid())
            out.probed.insert(ArcadeDocumentRead::probeKey(member, key), body.toByteArray());
    }
    for (const auto& [member, count] : query.leading) {
        const db::SqlRows rows = tx.select(
            QStringLiteral("SELECT entry_key, CAST(body AS BLOB) AS body FROM "
                           "arcade_document_entries WHERE doc_key = ? AND member = ? ORDER BY "
                           "sort_key, rowid LIMIT ?"),
            {document, member, count});
        // The index operator creates the list, so a member without rows still appears in the
        // result, with an empty list.
        QList<ArcadeDocumentEntry>& entries = out.leading[member];
        for (const db::SqlRow& r : rows)
            entries.append({r.value(QStringLiteral("entry_key")).toString(),
                            r.value(QStringLiteral("body")).toByteArray()});
    }
}

// Removals run before puts, so a key named in both ends up present, as a new row. The puts have to
// stay upserts: INSERT OR REPLACE does not fire the delete trigger by default, and the counts
// would go wrong.
void applyChange(const db::WriteTx& tx, const QString& document,
                 const ArcadeDocumentChange& change) {
    // A change without a head leaves the stored head untouched.
    if (change.head)
        tx.exec(QStringLiteral("INSERT INTO arcade_documents (doc_key, head) VALUES (?, CAST(? AS "
                               "TEXT)) ON CONFLICT(doc_key) DO UPDATE SET head = excluded.head"),
                {document, *change.head});
    for (const auto& [member, key] : change.removals)
        tx.execRepeated(QStringLiteral("DELETE FROM arcade_document_entries WHERE doc_key = ? AND "
                                       "member = ? AND entry_key = ?"),
                        {document, member, key});
    for (const ArcadeDocumentChange::Put& put : change.puts) {
        // With a given order, an entry that already exists is moved to that place as well as given
        // the new body.
        if (put.order) {
            tx.execRepeated(
                QStringLiteral("INSERT INTO arcade_document_entries (doc_key, member, entry_key, "
                               "sort_key, body) VALUES (?, ?, ?, ?, CAST(? AS TEXT)) ON "
                               "CONFLICT(doc_key, member, entry_key) DO UPDATE SET sort_key = "
                               "excluded.sort_key, body = excluded.body"),
                {document, put.member, put.key, *put.order, put.body});
            continue;
        }
        // Without an order a new entry goes to the end of its member: after sort keys 1, 2 and 5
        // it gets 6, and in an empty member 1. An existing entry keeps its place and changes only
        // its body. Document and member are bound twice because the subquery needs them too.
        tx.execRepeated(
            QStringLiteral(
                "INSERT INTO arcade_document_entries (doc_key, member, entry_key, sort_key, body) "
                "VALUES (?, ?, ?, (SELECT COALESCE(MAX(sort_key), 0) + 1 FROM "
                "arcade_document_entries WHERE doc_key = ? AND member = ?), CAST(? AS TEXT)) ON "
                "CONFLICT(doc_key, member, entry_key) DO UPDATE SET body = excluded.body"),
            {document, put.member, put.key, document, put.member, put.body});
    }
}

} // namespace

const db::TableModule& arcadeDocumentTables() {
    // The column lists repeat those of the CREATE TABLE texts, so a change to a table has to be
    // made in both places.
    static const db::TableModule module{
        "arcade documents",
        &ensureModule,
        {
            {"arcade_documents", "doc_key head"},
            {"arcade_document_entries", "doc_key member entry_key sort_key body"},
            {"arcade_document_counts", "doc_key member entries"},
        },
    };
    return module;
}

// The separator keeps different pairs apart: without it "ab" with "c" and "a" with "bc" would
// share a key. Storing and looking up both go through here, so they agree on the form.
QString ArcadeDocumentRead::probeKey(const QString& member, const QString& key) {
    return member + QChar(0x1F) + key;
}

// The pointer leads into the probed map, so it is good only while this result exists and the map
// is not changed.
const QByteArray* ArcadeDocumentRead::probe(const QString& member, const QString& key) const {
    const auto it = probed.constFind(probeKey(member, key));
    return it == probed.constEnd() ? nullptr : &it.value();
}

// Only a reference is kept, so the database helper must outlive the table.
ArcadeDocumentTable::ArcadeDocumentTable(db::DBHelper& database) : database_(database) {}

QCoro::Task<void> ArcadeDocumentTable::ensure() {
    if (ensured_)
        co_return;
    auto making = database_.write([](db::WriteTx& tx) {
        for (const char* statement : kSchema)
            tx.exec(QString::fromLatin1(statement));
    });
    co_await std::move(making);
    // Set after the write has finished, so a failed attempt is made again by the next call. Calls
    // that overlap may both run the statements, which IF NOT EXISTS allows.
    ensured_ = true;
}

// The parameters are taken by value so that they live in the coroutine across its suspensions; the
// lambdas refer to them and are awaited before they go.
QCoro::Task<ArcadeDocumentRead> ArcadeDocumentTable::read(QString document,
                                                          ArcadeDocumentQuery query) {
    auto ready = ensure();
    co_await std::move(ready);
    ArcadeDocumentRead out;
    auto small = database_.read(
        [&document, &query, &out](db::ReadTx& tx) { readSmallParts(tx, document, query, out); });
    co_await std::move(small);
    for (const QString& member : query.members) {
        QList<ArcadeDocumentEntry>& entries = out.members[member];
        std::optional<QString> partner;
        for (const auto& [records, digests] : query.paired)
            if (records == member)
                partner = digests;
        // The zero is entered up front, so a checked member with nothing missing differs from a
        // member that was not checked.
        if (partner)
            out.unpaired.insert(member, 0);
        Cursor cursor;
        while (true) {
            auto reading = database_.read([&document, &member, &partner, &cursor](db::ReadTx& tx) {
                return readPage(tx, document, member, partner, cursor);
            });
            Page page = co_await std::move(reading);
            // Must be worked out before the entries are moved away below. A short page ends the
            // member, so one with exactly 400 rows costs a second, empty read, while one with 401
            // is done after its second page.
            const bool last = page.entries.size() < kPageRows;
            entries.append(std::move(page.entries));
            if (partner)
                out.unpaired[member] += page.unpaired;
            cursor = page.last;
            if (last)
                break;
            // Gives other work a turn between pages, so a long member is not read in one unbroken
            // stretch.
            co_await async::NextTurn{};
        }
    }
    co_return out;
}

// Looks for the head row alone, so a document that has entries but was written without a head is
// reported as absent.
QCoro::Task<bool> ArcadeDocumentTable::documentExists(QString document) {
    auto ready = ensure();
    co_await std::move(ready);
    auto looking = database_.read([&document](db::ReadTx& tx) {
        return tx
            .selectValue(QStringLiteral("SELECT 1 FROM arcade_documents WHERE doc_key = ?"),
                         {document})
            .isValid();
    });
    const bool found = co_await std::move(looking);
    co_return found;
}

QCoro::Task<void> ArcadeDocumentTable::write(QString document, ArcadeDocumentChange change) {
    auto ready = ensure();
    co_await std::move(ready);
    auto writing = database_.write(
        [&document, &change](db::WriteTx& tx) { applyChange(tx, document, change); });
    co_await std::move(writing);
}

} // namespace tessaly::arcade
