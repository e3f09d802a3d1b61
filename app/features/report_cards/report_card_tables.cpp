/*
 * Keeps JSON sections in SQLite behind the SectionStore interface: an array is split into one row
 * per element, and another value stays as text in the section's own row. The free functions do the
 * work inside a transaction handed to them, and DatabaseSections wraps them in coroutines that run
 * them through the database helper. Each operation first awaits ready(), so none of them meets a
 * missing table or a section not yet moved. A NULL value in the section's row marks a list, even
 * an empty one; positions give a list its order but may have gaps.
 */
#include "app/features/report_cards/report_card_tables.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/report_cards/report_card_store.h"

#include <QVariantList>
#include <stdexcept>

namespace tessaly::report_cards {

namespace stored_sections {

// loose: the list holds elements that are no objects, which a change of its rows drops.
constexpr const char* kSectionsSchema =
    "CREATE TABLE IF NOT EXISTS report_card_sections (section_key TEXT PRIMARY KEY, value TEXT, "
    "loose INTEGER NOT NULL DEFAULT 0)";
// The primary key refuses two elements at one position. row_id may be NULL and may repeat, because
// elements without an id and several elements with the same id are all stored.
constexpr const char* kRowsSchema =
    "CREATE TABLE IF NOT EXISTS report_card_section_rows (section_key TEXT NOT NULL, "
    "position INTEGER NOT NULL, row_id TEXT, body TEXT NOT NULL, "
    "PRIMARY KEY (section_key, position))";
constexpr const char* kRowIdIndex = "CREATE INDEX IF NOT EXISTS idx_report_card_section_rows_id "
                                    "ON report_card_section_rows(section_key, row_id)";

// The index comes last because its table has to exist. Running this again changes nothing, since
// each statement is IF NOT EXISTS.
void ensureModule(const db::SchemaTx& tx) {
    tx.exec(kSectionsSchema);
    tx.exec(kRowsSchema);
    tx.exec(kRowIdIndex);
}

// Rows per INSERT: far below SQLite's limit of bound values, and few statements for a long list.
constexpr qsizetype kRowsPerInsert = 200;

// The id is kept as JSON text, so the number 7 and the string "7" stay apart: the second keeps its
// quotes. An element without an id gets NULL, which the lookup in replaceOne never matches.
QVariant rowIdOf(const Json& element) {
    if (!element.is_object())
        return {};
    const auto id = element.find("id");
    if (id == element.end())
        return {};
    return json::dump(*id);
}

// Throws instead of skipping, so a damaged body fails the whole read or change and does not pass
// for a shorter list.
Json parsed(const QVariant& text) {
    std::optional<Json> value = json::parse(text.toByteArray());
    if (!value)
        throw std::runtime_error("a saved report card section does not read as JSON");
    return std::move(*value);
}

struct Section {
    bool list = false;
    bool loose = false;
    QVariant value; // the JSON text of a value that is no list
};

std::optional<Section> sectionOf(const db::ReadTx& tx, const QString& key) {
    const db::SqlRows rows = tx.select(
        QStringLiteral("SELECT CAST(value AS BLOB) AS value, loose FROM report_card_sections "
                       "WHERE section_key = ?"),
        {key});
    if (rows.isEmpty())
        return std::nullopt;
    Section s;
    s.value = rows.first().value(QStringLiteral("value"));
    // Only SQL NULL means a list. A JSON null is stored as the text null, so it still reads back
    // as a plain value.
    s.list = s.value.isNull();
    s.loose = rows.first().value(QStringLiteral("loose")).toInt() != 0;
    return s;
}

// The position travels with the row because it is not the row's index: after replaceOne has
// deleted from the middle, three rows may sit at 0, 2 and 5.
struct StoredRow {
    qint64 position = 0;
    Json row;
};

QList<StoredRow> listRows(const db::ReadTx& tx, const QString& key) {
    const db::SqlRows rows = tx.select(
        QStringLiteral("SELECT position, CAST(body AS BLOB) AS body FROM "
                       "report_card_section_rows WHERE section_key = ? ORDER BY position"),
        {key});
    QList<StoredRow> out;
    out.reserve(rows.size());
    for (const db::SqlRow& r : rows)
        out.append({r.value(QStringLiteral("position")).toLongLong(),
                    parsed(r.value(QStringLiteral("body")))});
    return out;
}

// The positions from firstPosition on must be free, or the primary key refuses the insert. An
// empty list writes nothing.
void insertRows(const db::WriteTx& tx, const QString& key, qint64 firstPosition,
                const QList<Json>& elements) {
    // 450 elements go out as batches of 200, 200 and 50, with at most 800 bound values in one
    // statement.
    for (qsizetype from = 0; from < elements.size(); from += kRowsPerInsert) {
        const qsizetype count = std::min(kRowsPerInsert, elements.size() - from);
        QString sql = QStringLiteral(
            "INSERT INTO report_card_section_rows (section_key, position, row_id, body) VALUES ");
        QVariantList args;
        args.reserve(count * 4);
        for (qsizetype i = 0; i < count; ++i) {
            const Json& element = elements[from + i];
            if (i)
                sql += u',';
            // The dumped JSON is bytes, and the casts store it as text. For row_id this matters:
            // SQLite never finds a BLOB equal to the text that replaceOne binds. A NULL stays NULL
            // through the cast.
            sql += QStringLiteral("(?, ?, CAST(? AS TEXT), CAST(? AS TEXT))");
            args << key << firstPosition + from + i << rowIdOf(element) << json::dump(element);
        }
        tx.exec(sql, args);
    }
}

// Replaces the whole list. The section's row is written even when there are no elements, which is
// how an empty list differs from a missing section. The old rows go before the new ones come,
// because positions start again at 0.
void putList(const db::WriteTx& tx, const QString& key, const QList<Json>& elements) {
    bool loose = false;
    for (const Json& element : elements)
        loose = loose || !element.is_object();
    tx.exec(QStringLiteral("INSERT INTO report_card_sections (section_key, value, loose) VALUES "
                           "(?, NULL, ?) ON CONFLICT(section_key) DO UPDATE SET value = NULL, "
                           "loose = excluded.loose"),
            {key, int(loose)});
    tx.exec(QStringLiteral("DELETE FROM report_card_section_rows WHERE section_key = ?"), {key});
    insertRows(tx, key, 0, elements);
}

// A plain value also clears the rows of a list that stood under the key before, so only a list
// ever has rows.
void putValue(const db::WriteTx& tx, const QString& key, const Json& value) {
    if (value.is_array()) {
        QList<Json> elements;
        elements.reserve(qsizetype(value.size()));
        for (const Json& element : value)
            elements.append(element);
        putList(tx, key, elements);
        return;
    }
    tx.exec(QStringLiteral("INSERT INTO report_card_sections (section_key, value, loose) VALUES "
                           "(?, CAST(? AS TEXT), 0) ON CONFLICT(section_key) DO UPDATE SET "
                           "value = excluded.value, loose = 0"),
            {key, json::dump(value)});
    tx.exec(QStringLiteral("DELETE FROM report_card_section_rows WHERE section_key = ?"), {key});
}

// Gives nullopt for a key that was never stored, but an empty array for a stored list without
// rows.
std::optional<Json> readValue(const db::ReadTx& tx, const QString& key) {
    const std::optional<Section> section = sectionOf(tx, key);
    if (!section)
        return std::nullopt;
    if (!section->list)
        return parsed(section->value);
    Json list = Json::array();
    for (StoredRow& r : listRows(tx, key))
        list.push_back(std::move(r.row));
    return list;
}

// The list's rows after the change, written where they differ from before.
void changeRows(const db::WriteTx& tx, const QString& key, const SectionStore::Change& change) {
    const std::optional<Section> section = sectionOf(tx, key);
    // A missing section, a plain value or a loose list has no rows that can be compared one by
    // one. It is reduced by objectRows and written whole, which also sets the loose mark anew.
    if (!section || !section->list || section->loose) {
        std::optional<Json> before = section ? readValue(tx, key) : std::nullopt;
        putList(tx, key, change(objectRows(std::move(before))));
        return;
    }
    const QList<StoredRow> stored = listRows(tx, key);
    QList<Json> before;
    before.reserve(stored.size());
    for (const StoredRow& r : stored)
        before.append(r.row);
    const QList<Json> after = change(before);
    const qsizetype common = std::min(stored.size(), after.size());
    // Rows are compared by index but updated at their stored position. With A, B, C at 0, 2, 5, a
    // change to A, X, C, D updates position 2 and inserts D at 6. Taking out A instead shifts the
    // others: 0 and 2 are rewritten and 5 is deleted.
    for (qsizetype i = 0; i < common; ++i) {
        if (stored[i].row == after[i])
            continue;
        tx.exec(QStringLiteral("UPDATE report_card_section_rows SET row_id = CAST(? AS TEXT), "
                               "body = CAST(? AS TEXT) WHERE section_key = ? AND position = ?"),
                {rowIdOf(after[i]), json::dump(after[i]), key, stored[i].position});
    }
    // The stored rows are in order of position, so all that lies past the common part starts at
    // this one's position.
    if (stored.size() > common)
        tx.exec(QStringLiteral("DELETE FROM report_card_section_rows WHERE section_key = ? AND "
                               "position >= ?"),
                {key, stored[common].position});
    if (after.size() > common) {
        // Here the list has only grown, so nothing was deleted above and the last stored position
        // is still the highest.
        const qint64 next = stored.isEmpty() ? 0 : stored.last().position + 1;
        insertRows(tx, key, next, after.mid(common));
    }
}

// Takes out the rows with this id that same accepts, then appends the new row at the end, so a
// replaced row moves to the end of the list. Without a row it only removes.
void replaceOne(const db::WriteTx& tx, const QString& key, const Json& id,
                const SectionStore::SameRow& same, const std::optional<Json>& row) {
    const std::optional<Section> section = sectionOf(tx, key);
    if (!section || !section->list || section->loose) {
        std::optional<Json> before = section ? readValue(tx, key) : std::nullopt;
        putList(tx, key, replacedRows(objectRows(std::move(before)), id, same, row));
        return;
    }
    // The index narrows the search, so same is asked only about rows whose id has the same JSON
    // text, and the rest of a long list is not parsed.
    const db::SqlRows candidates =
        tx.select(QStringLiteral("SELECT position, CAST(body AS BLOB) AS body FROM "
                                 "report_card_section_rows WHERE section_key = ? AND row_id = ?"),
                  {key, QString::fromUtf8(json::dump(id))});
    for (const db::SqlRow& candidate : candidates) {
        const Json stored = parsed(candidate.value(QStringLiteral("body")));
        if (!same(stored))
            continue;
        tx.exec(QStringLiteral(
                    "DELETE FROM report_card_section_rows WHERE section_key = ? AND position = ?"),
                {key, candidate.value(QStringLiteral("position"))});
    }
    if (!row)
        return;
    // MAX over no rows is NULL, so an empty list starts at -1 + 1 = 0; rows at 0, 2 and 5 give 6.
    const qint64 next =
        tx.selectValue(QStringLiteral("SELECT IFNULL(MAX(position), -1) + 1 FROM "
                                      "report_card_section_rows WHERE section_key = ?"),
                       {key})
            .toLongLong();
    insertRows(tx, key, next, {*row});
}

// Also the sign for the end: packedRows stops at the first page with fewer rows than this.
constexpr int kPackedPageRows = 2000;

struct PackedPage {
    QByteArray text;
    qint64 last = 0;
    int count = 0;
};

// SQLite joins the rows itself: one value per page of the list.
PackedPage packedPage(const db::ReadTx& tx, const QString& key, qint64 after, bool first) {
    // The kind of section is looked up for the first page only. A missing section or a plain value
    // gives a page with count 0, which ends the caller's loop with no texts.
    if (first) {
        const std::optional<Section> section = sectionOf(tx, key);
        if (!section || !section->list)
            return {};
    }
    // The inner query picks and orders the page before the rows are joined, each as its position,
    // a blank and its JSON, such as 2 {"id":7}. The separator is a control character that JSON has
    // to escape inside strings, so it cannot be mistaken for part of a body.
    const db::SqlRows rows = tx.select(
        QStringLiteral("SELECT CAST(group_concat(position || ' ' || body, char(30)) AS BLOB) AS "
                       "packed, MAX(position) AS last, COUNT(*) AS count FROM (SELECT position, "
                       "body FROM report_card_section_rows WHERE section_key = ? AND position > ? "
                       "ORDER BY position LIMIT ?)"),
        {key, after, kPackedPageRows});
    // An aggregate without GROUP BY gives one row even when nothing matched, so first() has a row
    // to read; the NULLs then become an empty text and 0.
    PackedPage page;
    page.text = rows.first().value(QStringLiteral("packed")).toByteArray();
    page.last = rows.first().value(QStringLiteral("last")).toLongLong();
    page.count = rows.first().value(QStringLiteral("count")).toInt();
    return page;
}

// What the preferences store holds under the cache's keys, as text.
struct EarlierSections {
    // The two lists run in parallel: texts[i] belongs to keys[i].
    QStringList keys;
    QStringList texts;
};

// A key that yields no text is listed all the same, so prepare removes it with the others.
EarlierSections earlierSections(Preferences* preferences) {
    EarlierSections found;
    if (!preferences)
        return found;
    const QString prefix = QString::fromLatin1(kSectionKeyPrefix);
    for (const QString& key : preferences->keys()) {
        if (!key.startsWith(prefix))
            continue;
        found.keys.append(key);
        found.texts.append(preferences->getString(key).value_or(QString()));
    }
    return found;
}

// Has to be owned by a shared_ptr, as databaseSections makes it: each operation holds one to
// itself, so the object outlives its callers while a step is suspended. The database and the
// preferences are only borrowed and must live longer than the store.
class DatabaseSections final : public SectionStore,
                               public std::enable_shared_from_this<DatabaseSections> {
public:
    DatabaseSections(db::DBHelper& database, Preferences* movedFrom)
        : database_(database), movedFrom_(movedFrom) {}

    QCoro::Task<std::optional<Json>> value(QString key) override {
        const auto self = shared_from_this();
        auto opening = ready();
        co_await std::move(opening);
        // The lambda may refer to key because the parameter lives in this coroutine's frame, which
        // lasts until the read is done. The other operations rely on the same.
        auto reading = database_.read([&key](db::ReadTx& tx) { return readValue(tx, key); });
        co_return co_await std::move(reading);
    }

    QCoro::Task<void> store(QString key, Json value) override {
        const auto self = shared_from_this();
        auto opening = ready();
        co_await std::move(opening);
        auto writing =
            database_.write([&key, &value](db::WriteTx& tx) { putValue(tx, key, value); });
        co_await std::move(writing);
    }

    QCoro::Task<PackedRows> packedRows(QString key) override {
        const auto self = shared_from_this();
        auto opening = ready();
        co_await std::move(opening);
        PackedRows packed;
        // Positions start at 0 and the query asks for greater ones, so -1 takes in the first row.
        qint64 after = -1;
        for (bool first = true;; first = false) {
            // A long list a page at a time, each on a turn of its own, so no read holds a frame.
            if (!first)
                co_await async::NextTurn{};
            auto reading =
                database_.read([&](db::ReadTx& tx) { return packedPage(tx, key, after, first); });
            PackedPage page = co_await std::move(reading);
            if (!page.text.isEmpty())
                packed.texts.append(std::move(page.text));
            // The next page starts behind the last position read, which gaps do not disturb. 4500
            // rows take pages of 2000, 2000 and 500; exactly 4000 take a third, empty page that
            // adds no text.
            after = page.last;
            if (page.count < kPackedPageRows)
                break;
        }
        co_return packed;
    }

    QCoro::Task<void> change(QString key, Change change) override {
        const auto self = shared_from_this();
        auto opening = ready();
        co_await std::move(opening);
        auto writing =
            database_.write([&key, &change](db::WriteTx& tx) { changeRows(tx, key, change); });
        co_await std::move(writing);
    }

    QCoro::Task<void> replaceRow(QString key, Json id, SameRow same,
                                 std::optional<Json> row) override {
        const auto self = shared_from_this();
        auto opening = ready();
        co_await std::move(opening);
        auto writing = database_.write(
            [&key, &id, &same, &row](db::WriteTx& tx) { replaceOne(tx, key, id, same, row); });
        co_await std::move(writing);
    }

private:
    // The tables made and the earlier sections moved, once per run: the first use starts it (and
    // goes on at once when nothing waits), later ones wait for it; a failure is tried again by
    // the next use.
    QCoro::Task<void> ready() {
        if (ready_)
            co_return;
        // A copy of its own, since another waiter may reset preparing_ while this one is
        // suspended.
        std::shared_ptr<async::detail::Outcome<void>> outcome = preparing_;
        if (!outcome) {
            outcome = std::make_shared<async::detail::Outcome<void>>();
            // Set before the work starts, so a use that arrives while prepare is suspended joins
            // this attempt and does not begin a second.
            preparing_ = outcome;
            async::detach(QStringLiteral("report_cards.sections"),
                          async::detail::settle<void>(outcome, prepare(shared_from_this())));
        }
        auto waiting = outcome->done.wait();
        co_await std::move(waiting);
        // Cleared before take, which passes on a failure, so the next use starts afresh. The
        // comparison protects a newer attempt that another use may have begun in the meantime.
        if (preparing_ == outcome)
            preparing_.reset();
        async::detail::take<void>(*outcome);
    }

    // Static, with the store handed in, so the detached work itself keeps the store alive.
    static QCoro::Task<void> prepare(std::shared_ptr<DatabaseSections> self) {
        const EarlierSections earlier = earlierSections(self->movedFrom_);
        auto moving = self->database_.write([&earlier](db::WriteTx& tx) {
            ensureReportCardTables(tx);
            for (qsizetype i = 0; i < earlier.keys.size(); ++i) {
                const QString& key = earlier.keys[i];
                // Already here: moved by an earlier run whose removal did not happen.
                if (sectionOf(tx, key))
                    continue;
                const std::optional<Json> value = json::parse(earlier.texts[i].toUtf8());
                // A section that never read as JSON was never shown; it goes with the rest.
                if (value)
                    putValue(tx, key, *value);
            }
        });
        co_await std::move(moving);
        // Set once the write is through and before the removal: the tables are usable from here
        // on, whatever becomes of the old keys.
        self->ready_ = true;
        if (earlier.keys.isEmpty())
            co_return;
        bool removed = false;
        try {
            // movedFrom_ is not null here, because a null one yields no keys and has returned
            // above.
            auto removing = self->movedFrom_->removeKeys(earlier.keys);
            removed = co_await std::move(removing);
        } catch (...) {
            debugLog(QStringLiteral("[report-cards] moved sections not removed: ") +
                     logErrorText(std::current_exception()));
        }
        if (!removed)
            debugLog(QStringLiteral("[report-cards] the preferences keep moved sections; the next "
                                    "run moves them again"));
    }

    db::DBHelper& database_;
    Preferences* movedFrom_;
    bool ready_ = false;
    std::shared_ptr<async::detail::Outcome<void>> preparing_;
};

} // namespace stored_sections

// The column lists name the same columns as the CREATE TABLE texts, so the two have to change
// together.
const db::TableModule& reportCardTables() {
    static const db::TableModule module{
        "report card cache",
        &stored_sections::ensureModule,
        {
            {"report_card_sections", "section_key value loose"},
            {"report_card_section_rows", "section_key position row_id body"},
        },
    };
    return module;
}

// Runs the statements of ensureModule in a write transaction, which lets prepare create the tables
// and fill them in one go.
void ensureReportCardTables(const db::WriteTx& tx) {
    tx.exec(QString::fromLatin1(stored_sections::kSectionsSchema));
    tx.exec(QString::fromLatin1(stored_sections::kRowsSchema));
    tx.exec(QString::fromLatin1(stored_sections::kRowIdIndex));
}

std::shared_ptr<SectionStore> databaseSections(db::DBHelper& database, Preferences* movedFrom) {
    return std::make_shared<stored_sections::DatabaseSections>(database, movedFrom);
}

} // namespace tessaly::report_cards
