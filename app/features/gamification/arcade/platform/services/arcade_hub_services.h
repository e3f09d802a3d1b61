#pragma once

#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"

#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}
namespace tessaly::play {
class ArcadeAudioService;
}
namespace tessaly::gamification {
class RewardAccountStore;
class RewardsDisplayLoader;
} // namespace tessaly::gamification
namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::arcade {

class ArcadeCloudService;
class StoreAssetCache;
class StoreCatalogueCache;
struct ArcadeLauncherServices;
struct ArcadeHubHandoffs;

// What the arcade route and the hub run on, built once by the composition root.
struct ArcadeHubServices {
    // The links of one hub, made for each hub opened.
    std::function<ArcadeHubLinks()> links;
    // The player the route last opened, for the rest of the run.
    std::shared_ptr<CurrentArcadePlayer> currentPlayer;
    // Keeps the player on screen registered; required.
    ArcadeCloudService* cloud = nullptr;
    // The arcade's music and its settings; without them the arcade plays none.
    std::function<std::shared_ptr<play::ArcadeAudioService>()> audio;
    std::shared_ptr<Preferences> preferences;
    // The discovery journey of the library reads these; without accounts it is not shown.
    gamification::RewardAccountStore* accounts = nullptr;
    StoreAssetCache* artwork = nullptr;
    // The store page's catalogue, portraits and scope; without a cache it shows no store.
    gamification::RewardsDisplayLoader* rewards = nullptr;
    std::shared_ptr<http::HttpTransport> transport;
    std::shared_ptr<StoreCatalogueCache> catalogueCache;
    std::function<QCoro::Task<std::optional<QString>>()> resolveScope;
    // The game screens the hub's launcher opens; without them starting games is refused.
    std::shared_ptr<const ArcadeLauncherServices> launcher;
    // Where the support page's hand-off to the parent's own area goes; without it, nowhere.
    std::shared_ptr<const ArcadeHubHandoffs> handoffs;
};
inline const ui::ScreenServiceKey<ArcadeHubServices> kArcadeHubServices{"arcade_hub"};

} // namespace tessaly::arcade
