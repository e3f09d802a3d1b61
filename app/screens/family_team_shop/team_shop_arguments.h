#pragma once

// What the team shop is opened with, apart from its page, so that an opener pushes it by name
// without the page's header.

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/arcade/store_catalogue.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// Loads the child's arcade store catalogue.
using TeamShopStoreLoader = std::function<QCoro::Task<arcade::StoreCatalogue>()>;

// What the opener gives the shop, fixed for its life. Exactly one of `parent` and `child` is set.
struct TeamShopScreenArguments {
    std::shared_ptr<FamilyRepository> repository;
    // "/team-shop" below "/player" on a child's device; TeamShopController::parentPath(family)
    // below "/families" for a parent.
    QString path;
    bool parent = false;
    bool child = false;
    std::optional<arcade::DodarAderur> wallet;
    std::optional<qint64> xp;
    std::optional<QString> arcadeId;
    TeamShopStoreLoader loadStore;
    bool ownsRepository = false;
    // Open the reward editor once, after the first load that leaves the shop actionable.
    bool openEditor = false;
    std::optional<Json> templateReward;
    std::function<void()> onRazurStore;
    std::function<void()> onChanged;
};

inline constexpr ui::ScreenArgumentKey<TeamShopScreenArguments> kTeamShopArguments{
    "teamShopArguments"};

} // namespace tessaly::family
