/*
 * Stores a catalogue as a head document plus one numbered row per look, and rebuilds it from those
 * rows. Both write overloads end in store(), which measures the whole entry, finds rows left over
 * from a longer list and sends head, rows and removals as one change. read() applies the same
 * limits and answers with an empty catalogue when a part does not fit. The functions at the end do
 * not touch the table: they run a fetch under the presentation guard and mark whether the result
 * came from it.
 */
#include "app/features/gamification/arcade/store_catalogue_cache.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/student_game_summary.h"

#include <QCryptographicHash>

namespace tessaly::arcade {
namespace {

const QString kCatalogueItems = QStringLiteral("items");

// Pads to three digits, so 7 gives "007" and text order matches list order for the indexes
// kMaxItems allows (0 to 499).
QString catalogueEntryKey(int index) {
    return QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0'));
}

} // namespace

StoreCatalogueCache::StoreCatalogueCache(db::DBHelper& database, std::function<QString()> gateway)
    : table_(std::make_unique<ArcadeDocumentTable>(database)), gateway_(std::move(gateway)) {
    // Calling an empty std::function throws, so a missing gateway is caught at construction and
    // not at the first read or write.
    if (!gateway_)
        throw TessalyException(QStringLiteral("The store catalogue cache needs its gateway."));
}

// Defined here because the header only declares ArcadeDocumentTable, and unique_ptr needs the full
// type to delete it.
StoreCatalogueCache::~StoreCatalogueCache() = default;

QString StoreCatalogueCache::keyFor(const QString& gateway, const QString& syncScope,
                                    const QString& playerKey) {
    // The JSON array keeps the borders between the parts: "ab","c" and "a","bc" hash differently,
    // while plain joining would give "abc" for both. Changing the order or the encoding makes
    // existing entries unreachable.
    const Json triple =
        Json::array({json::str(gateway), json::str(syncScope), json::str(playerKey)});
    return QStringLiteral("store_catalogue_v1_") +
           QString::fromLatin1(
               QCryptographicHash::hash(json::dump(triple), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<StoreCatalogue> StoreCatalogueCache::read(QString syncScope, QString playerKey) {
    const QString key = keyFor(gateway_(), syncScope, playerKey);
    try {
        ArcadeDocumentQuery query;
        query.members = {kCatalogueItems};
        auto reading = table_->read(key, query);
        const ArcadeDocumentRead stored = co_await std::move(reading);
        // The head decides whether an entry exists; rows without one are ignored.
        if (!stored.head)
            co_return StoreCatalogue();
        const QList<ArcadeDocumentEntry> entries = stored.members.value(kCatalogueItems);
        // Must be the same sum as in store(), or entries accepted there could be refused here. A
        // head of 40 and two bodies of 100 count as 40 + 101 + 101 = 242.
        qint64 characters = stored.head->size();
        for (const ArcadeDocumentEntry& entry : entries)
            characters += entry.body.size() + 1;
        const std::optional<Json> head = json::parse(*stored.head);
        if (characters > kMaxCharacters || entries.size() > kMaxItems || !head ||
            !head->is_object() || json::member(*head, "version") != Json(1))
            co_return StoreCatalogue();
        QList<ArcadeCosmetic> items;
        items.reserve(entries.size());
        // One unusable row discards the whole catalogue, so a page does not show a list with gaps.
        for (const ArcadeDocumentEntry& entry : entries) {
            std::optional<Json> item = json::parse(entry.body);
            if (!item || !item->is_object())
                co_return StoreCatalogue();
            // Shown, never offered, until the catalogue is fetched again.
            (*item)["available"] = false;
            items.append(ArcadeCosmetic::fromStoreJson(*item));
        }
        StoreCatalogue catalogue(std::move(items), json::member(*head, "discoveryRules"));
        co_return catalogue;
    } catch (...) {
        debugLog(QStringLiteral("[store-cache] unreadable entry: ") +
                 logErrorText(std::current_exception()));
    }
    co_return StoreCatalogue();
}

QCoro::Task<void> StoreCatalogueCache::write(QString syncScope, QString playerKey,
                                             StoreCatalogue catalogue) {
    const QList<ArcadeCosmetic> items = catalogue.items();
    auto storing = store(keyFor(gateway_(), syncScope, playerKey), items, true, catalogue);
    co_await std::move(storing);
}

QCoro::Task<void> StoreCatalogueCache::write(QString syncScope, QString playerKey,
                                             QList<ArcadeCosmetic> items) {
    // The false flag writes null rules into the head, so a plain list also clears rules kept by an
    // earlier write.
    auto storing =
        store(keyFor(gateway_(), syncScope, playerKey), std::move(items), false, StoreCatalogue());
    co_await std::move(storing);
}

QCoro::Task<void> StoreCatalogueCache::store(QString key, QList<ArcadeCosmetic> items,
                                             bool withRules, StoreCatalogue catalogue) {
    // 500 looks are stored, 501 are not. The list is not cut to fit, and the earlier entry stays
    // as it was.
    if (items.size() > kMaxItems)
        co_return;
    try {
        Json head = Json::object();
        head["version"] = 1;
        head["discoveryRules"] =
            withRules && catalogue.discoveryRules() ? *catalogue.discoveryRules() : Json();
        ArcadeDocumentChange change;
        change.head = json::dump(head);
        qint64 characters = change.head->size();
        for (int i = 0; i < items.size(); ++i) {
            QByteArray body = json::dump(items.at(i).toStoreJson());
            characters += body.size() + 1;
            change.puts.append({kCatalogueItems, catalogueEntryKey(i), std::move(body), i});
        }
        // The length is known only once the rows are encoded, but the test still comes before any
        // table access, so an oversized catalogue leaves the earlier entry alone.
        if (characters > kMaxCharacters)
            co_return;
        // Looks of a longer earlier catalogue go.
        ArcadeDocumentQuery query;
        query.counted = {kCatalogueItems};
        auto counting = table_->read(key, query);
        const ArcadeDocumentRead before = co_await std::move(counting);
        // Rows are numbered from 0 without gaps, so their count tells which keys exist. With 5
        // stored and 3 new looks, "003" and "004" are removed; with an equal or longer new list
        // the loop does nothing.
        const qint64 stale = before.counts.value(kCatalogueItems);
        for (qint64 i = items.size(); i < stale; ++i)
            change.removals.append({kCatalogueItems, catalogueEntryKey(int(i))});
        auto writing = table_->write(key, std::move(change));
        co_await std::move(writing);
    } catch (...) {
        debugLog(QStringLiteral("[store-cache] not written: ") +
                 logErrorText(std::current_exception()));
    }
}

namespace {

// The fetch as the presentation guard's loader; only its own answer counts as fetched.
QCoro::Task<GuardedCatalogue> fetchedCatalogue(CatalogueFetch fetch) {
    // The function object is a parameter and so lives in this coroutine's frame, which keeps the
    // captures of a lambda coroutine alive until its task has finished.
    auto run = fetch();
    StoreCatalogue catalogue = co_await std::move(run);
    co_return GuardedCatalogue{std::move(catalogue), true};
}

QCoro::Task<GuardedCatalogue> guardedCatalogue(gamification::PresentationGuard guard,
                                               CatalogueFetch fetch) {
    std::function<QCoro::Task<GuardedCatalogue>()> loader = [fetch] {
        return fetchedCatalogue(fetch);
    };
    // The fallback has fetched set to false, which lets a page tell the guard's empty answer from
    // a fetched catalogue that happens to be empty.
    auto load = gamification::loadRewardsPresentation<GuardedCatalogue>(
        std::move(loader), GuardedCatalogue{}, std::move(guard));
    GuardedCatalogue result = co_await std::move(load);
    co_return result;
}

} // namespace

GuardedCatalogueLoad guardedCatalogueLoad(const gamification::PresentationGuard& guard) {
    return [guard](CatalogueFetch fetch) { return guardedCatalogue(guard, std::move(fetch)); };
}

} // namespace tessaly::arcade
