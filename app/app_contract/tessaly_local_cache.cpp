/*
 * Keeps a centre's dashboard and catch-up list as JSON text, one preference key per alias id.
 * Saves turn the value into text once and pass it with the alias keys to a shared writer, which
 * stops at the first refused key. Loads walk the same aliases: the dashboard comes from the first
 * alias that holds an object, while catch-ups are gathered from all of them.
 */
#include "app/app_contract/tessaly_local_cache.h"

#include "app/app_contract/keyed_merge.h"
#include "app/core/preferences.h"

#include <stdexcept>

namespace tessaly::contract {
namespace {

const QString kInstitutionPrefix = QStringLiteral("tessaly_institution_dashboard_");
const QString kParentPrefix = QStringLiteral("tessaly_parent_dashboard_");
const QString kCatchupsPrefix = QStringLiteral("tessaly_catchups_");

// An absent key and an empty text both answer nullopt, so callers need just one test for "nothing
// stored".
std::optional<Json> storedJson(const Preferences& prefs, const QString& key) {
    const QString text = prefs.getString(key).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    return json::parse(text.toUtf8());
}

} // namespace

// The checks read options_, since the parameter has already been moved from. An empty
// std::function is refused here instead of throwing at the first load or save.
TessalyLocalCache::TessalyLocalCache(Options options) : options_(std::move(options)) {
    if (!options_.preferences || !options_.aliases)
        throw std::invalid_argument("TessalyLocalCache needs the preferences and the alias ids");
}

// The match is exact: "parent" with alias c7 gives tessaly_parent_dashboard_c7, while "Parent"
// gives tessaly_institution_dashboard_c7.
QString TessalyLocalCache::dashboardKey(const QString& kind, const QString& aliasId) {
    return (kind == u"parent" ? kParentPrefix : kInstitutionPrefix) + aliasId;
}

QString TessalyLocalCache::catchupsKey(const QString& aliasId) {
    return kCatchupsPrefix + aliasId;
}

QCoro::Task<std::optional<DashboardSnapshotDto>>
TessalyLocalCache::loadDashboardSnapshot(QString franchiseId, QString kind) {
    const Preferences& prefs = options_.preferences();
    std::optional<DashboardSnapshotDto> found;
    for (const QString& id : options_.aliases(franchiseId)) {
        const auto value = storedJson(prefs, dashboardKey(kind, id));
        // A stored value that is not an object does not end the search; the next alias is tried.
        if (value && value->is_object()) {
            found = DashboardSnapshotDto::fromJson(*value);
            break;
        }
    }
    co_return found;
}

QCoro::Task<void> TessalyLocalCache::saveDashboardSnapshot(QString franchiseId, QString kind,
                                                           DashboardSnapshotDto snapshot) {
    const QString text = QString::fromUtf8(json::dump(snapshot.toJson()));
    QStringList keys;
    for (const QString& id : options_.aliases(franchiseId))
        keys << dashboardKey(kind, id);
    auto write = writeAll(std::move(keys), text);
    co_await std::move(write);
}

QCoro::Task<std::vector<CatchupDto>> TessalyLocalCache::loadCatchups(QString franchiseId) {
    const Preferences& prefs = options_.preferences();
    KeyedMerge<CatchupDto> merged;
    for (const QString& id : options_.aliases(franchiseId)) {
        const auto value = storedJson(prefs, catchupsKey(id));
        // An alias without a usable list is skipped, so the others still contribute.
        if (!value || !value->is_array())
            continue;
        for (const Json& element : *value) {
            if (!element.is_object())
                continue;
            CatchupDto catchup = CatchupDto::fromJson(element);
            // The key is taken before the catch-up is moved into the merge. A blank slug gives no
            // key to merge by, so that entry is dropped.
            const QString key = catchup.slug.trimmed();
            if (!key.isEmpty())
                merged.put(key, std::move(catchup));
        }
    }
    co_return merged.values();
}

QCoro::Task<void> TessalyLocalCache::saveCatchups(QString franchiseId,
                                                  std::vector<CatchupDto> catchups) {
    // An empty list is still written, as an empty array, and so replaces what the keys held
    // before.
    Json list = Json::array();
    for (const CatchupDto& c : catchups)
        list.push_back(c.toJson());
    const QString text = QString::fromUtf8(json::dump(list));
    QStringList keys;
    for (const QString& id : options_.aliases(franchiseId))
        keys << catchupsKey(id);
    auto write = writeAll(std::move(keys), text);
    co_await std::move(write);
}

// Writes the keys one after another with no rollback: if the second of three is refused, the first
// keeps the new text and the third the old one. The parameters are taken by value so that they
// live in the coroutine across each await.
QCoro::Task<void> TessalyLocalCache::writeAll(QStringList keys, QString value) {
    for (const QString& key : keys) {
        auto write = options_.preferences().setString(key, value);
        const bool written = co_await std::move(write);
        if (!written)
            throw LocalCacheWriteError(key);
    }
}

} // namespace tessaly::contract
