#pragma once

#include "app/features/gamification/arcade/store_catalogue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::gamification {
struct PresentationGuard;
}

namespace tessaly::arcade {

class ArcadeDocumentTable;

// The last store catalogue fetched for one account scope and player, kept on the device so the
// store page can show it at once while the next fetch runs. One entry per scope and player,
// under "store_catalogue_v1_" and the SHA-256 of [gateway, scope, player], kept as rows (one a
// look) of the arcade documents. At most 500 looks and 2,097,152 characters of text; a cached
// look is read back as not offered (only a fresh fetch offers it for sale).
class StoreCatalogueCache {
public:
    static constexpr int kMaxItems = 500;
    static constexpr qint64 kMaxCharacters = 2097152;

    // `gateway` answers the configured gateway address as configured, before "/v1".
    StoreCatalogueCache(db::DBHelper& database, std::function<QString()> gateway);
    ~StoreCatalogueCache();

    static QString keyFor(const QString& gateway, const QString& syncScope,
                          const QString& playerKey);

    // The cached catalogue; an empty one when nothing usable is stored. Never fails.
    QCoro::Task<StoreCatalogue> read(QString syncScope, QString playerKey);
    // Replaces the entry; a list beyond the limits is not written. Never fails.
    QCoro::Task<void> write(QString syncScope, QString playerKey, StoreCatalogue catalogue);
    // A plain list carries no discovery rules.
    QCoro::Task<void> write(QString syncScope, QString playerKey, QList<ArcadeCosmetic> items);

private:
    QCoro::Task<void> store(QString key, QList<ArcadeCosmetic> items, bool withRules,
                            StoreCatalogue catalogue);

    std::unique_ptr<ArcadeDocumentTable> table_;
    std::function<QString()> gateway_;
};

// A catalogue loaded for a page, and whether it came from the fetch (not the guard's fallback).
struct GuardedCatalogue {
    StoreCatalogue catalogue;
    bool fetched = false;
};
using CatalogueFetch = std::function<QCoro::Task<StoreCatalogue>()>;
using GuardedCatalogueLoad = std::function<QCoro::Task<GuardedCatalogue>(CatalogueFetch)>;
// Runs a fetch under the rewards presentation guard: its catalogue while the session stays
// settled and names the scope's account, else an empty one. The fetch's failure passes on.
GuardedCatalogueLoad guardedCatalogueLoad(const gamification::PresentationGuard& guard);

} // namespace tessaly::arcade
