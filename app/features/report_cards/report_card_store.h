#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::report_cards {

// What every key of the report card cache begins with.
inline constexpr char kSectionKeyPrefix[] = "report_card_v1:";

// The elements of a list as a few texts: each element its position, a blank and its compact
// JSON, joined by the record separator (0x1E), which compact JSON never holds; in no particular
// order. A text per page of the list is far cheaper for the database's thread to read than a
// row per element, and kept as read, with no copy into one text.
struct PackedRows {
    QList<QByteArray> texts;

    qsizetype bytes() const {
        qsizetype n = 0;
        for (const QByteArray& text : texts)
            n += text.size();
        return n;
    }
};
// The elements in their list's order, each as compact JSON text. Touches nothing else: any
// thread may run it.
QList<QByteArray> unpackedRows(const PackedRows& rows);

// Where the report card cache keeps its sections: one JSON value under each of the cache's keys,
// most of them lists of objects. Failures propagate; the cache decides what they mean.
class SectionStore {
public:
    using Change = std::function<QList<Json>(QList<Json>)>;
    // Asked only about rows whose "id" equals the one given.
    using SameRow = std::function<bool(const Json&)>;

    virtual ~SectionStore() = default;

    // The value under the key; none when nothing is stored there.
    virtual QCoro::Task<std::optional<Json>> value(QString key) = 0;
    // Stores the value in place of the key's.
    virtual QCoro::Task<void> store(QString key, Json value) = 0;

    // The elements of the list under the key, packed; empty when the key holds no list. What
    // the caller unpacks and parses itself, away from the GUI thread if it likes. A long list
    // may be read over several turns of the event loop.
    virtual QCoro::Task<PackedRows> packedRows(QString key);
    // The key's object rows (none when it holds no list) handed to the change, and what it
    // answers stored as the key's list, in one step.
    virtual QCoro::Task<void> change(QString key, Change change);
    // Drops the rows with that id which same holds, then appends the row, if any: a keyed
    // change that need not read the whole list.
    virtual QCoro::Task<void> replaceRow(QString key, Json id, SameRow same,
                                         std::optional<Json> row);
};

// The sections as earlier versions kept them: each a JSON text in the preferences store, read and
// written whole. Only what reads such a store still uses it (the move into the database, tools).
std::shared_ptr<SectionStore> preferencesSections(Preferences* preferences);

// What change and replaceRow do to a list, for stores that hold it whole.
QList<Json> objectRows(std::optional<Json> value);
QList<Json> replacedRows(QList<Json> rows, const Json& id, const SectionStore::SameRow& same,
                         const std::optional<Json>& row);

} // namespace tessaly::report_cards
