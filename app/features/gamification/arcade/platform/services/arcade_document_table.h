#pragma once

#include "app/db_helper/table_module.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::arcade {

// The arcade's documents in tessaly.db, under their preference key names: a journal, a
// checkpoint, a player's developmental progress. A document is a head (a JSON text) and members
// of keyed entries, one row each, kept in order by a sort key and then by when they came, so a
// change among thousands of entries writes only the rows it touches.
const db::TableModule& arcadeDocumentTables();

struct ArcadeDocumentEntry {
    QString key;
    QByteArray body;
};

// What one read takes of a document; everything else stays on disk.
struct ArcadeDocumentQuery {
    // Members read whole, in their order.
    QStringList members;
    // Members whose entries are counted.
    QStringList counted;
    // Single entries looked up by member and key.
    QList<std::pair<QString, QString>> probes;
    // Members whose first entries are read, with how many.
    QList<std::pair<QString, int>> leading;
    // (records, digests): members read whole whose entries each need an entry of the same key
    // in the other.
    QList<std::pair<QString, QString>> paired;
};

struct ArcadeDocumentRead {
    std::optional<QByteArray> head; // none: no document is stored under the key
    QHash<QString, QList<ArcadeDocumentEntry>> members;
    QHash<QString, qint64> counts;
    QHash<QString, QList<ArcadeDocumentEntry>> leading;
    // Per records member of a pair: its entries without a partner.
    QHash<QString, qint64> unpaired;

    // Probed bodies by member, 0x1F and key.
    QHash<QString, QByteArray> probed;

    // The probed entry's body, or nullptr.
    const QByteArray* probe(const QString& member, const QString& key) const;
    static QString probeKey(const QString& member, const QString& key);
};

// What one write changes, all of it or nothing.
struct ArcadeDocumentChange {
    struct Put {
        QString member;
        QString key;
        QByteArray body;
        // None: after the member's last entry for a new key, in its place for a known one.
        std::optional<qint64> order;
    };
    std::optional<QByteArray> head; // none: the stored head stays
    QList<Put> puts;
    QList<std::pair<QString, QString>> removals; // member, key
};

// The documents over the database. GUI thread only; every statement binds its values. A read
// of long members runs over several turns of the event loop, a page of rows each; callers keep
// writes to one document apart (the arcade stores queue them per key).
class ArcadeDocumentTable {
public:
    explicit ArcadeDocumentTable(db::DBHelper& database);

    QCoro::Task<ArcadeDocumentRead> read(QString document, ArcadeDocumentQuery query);
    QCoro::Task<bool> documentExists(QString document);
    // Database failures propagate.
    QCoro::Task<void> write(QString document, ArcadeDocumentChange change);

private:
    QCoro::Task<void> ensure();

    db::DBHelper& database_;
    bool ensured_ = false;
};

} // namespace tessaly::arcade
