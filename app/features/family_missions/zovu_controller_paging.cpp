/*
 * Fetches the next page of one section and appends it to the JSON home, from which the typed
 * record is then rebuilt whole. The player and the scope revision are captured before the request
 * is awaited and compared after it, so a late answer can't be merged into the home of someone
 * else.
 */
#include "app/features/family_core/family_repository.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/services/scope_changes.h"

namespace tessaly::family {

namespace {

bool zovuPageOfObjects(const Json& page) {
    if (!page.is_object())
        return false;
    const Json& items = json::member(page, "items");
    if (!items.is_array())
        return false;
    for (const Json& item : items)
        if (!item.is_object())
            return false;
    return true;
}

} // namespace

QCoro::Task<ZovuController::PageLoad> ZovuController::loadMore(ZovuSectionKind section) {
    if (!home_ || !available())
        co_return PageLoad::dropped;
    const std::optional<QString> cursor = zovu_wire::nextCursor(*home_, section);
    const std::optional<QString> playerPath = path();
    if (!cursor || !playerPath)
        co_return PageLoad::lastPage;
    const QString player = playerId_;
    const int revision = SessionScopeChanges::revision();
    std::shared_ptr<FamilyRepository> api = repository_;
    std::optional<Json> page;
    try {
        auto request = api->request(zovu_wire::pagePath(*playerPath, section), *cursor);
        page = co_await std::move(request);
    } catch (...) {
        page.reset();
    }
    // The home may have been emptied during the wait, hence the second test. It runs before the
    // page is judged, so a request that failed after a player switch counts as dropped, not
    // failed.
    if (!samePlayer(player, revision) || !home_)
        co_return PageLoad::dropped;
    if (!page || !zovuPageOfObjects(*page))
        co_return PageLoad::failed;
    zovu_wire::appendPage(*home_, section, *page);
    homeRecord_ = readZovuHome(*home_);
    notify();
    co_return PageLoad::appended;
}

} // namespace tessaly::family
