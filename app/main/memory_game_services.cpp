/*
 * Supplies the memory game with factories for progress, rewards, audio and the picture atlas. The
 * first three make a new object on each call over process-wide services, while the atlas maker is
 * created once and shared by the calls that follow.
 */
#include "app/main/memory_game_services.h"

#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_xp_awards.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/memory_board_rewards.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/main/app_services.h"
#include "app/screens/gamification/arcade/widgets/lumarok_memory_atlas.h"
#include "app/utils/student_asset_utils.h"

namespace tessaly::app {

std::shared_ptr<const screens::MemoryGameServices> memoryGameServices(const AppServices& services) {
    auto s = std::make_shared<screens::MemoryGameServices>();
    // Copied out so that the progress factory holds its own value and no reference to the
    // services, which the caller may drop first.
    const auto documents = services.documents;
    s->progress = [documents](QString player, bool localPracticeOnly, QString key) {
        db::DBHelper& database = db::DBHelper::instance();
        // Experience points and progress use the same database. The XP store is handed over inside
        // the booking, which is how the progress store reaches it.
        auto xp = std::make_shared<arcade::ArcadeXpStore>(
            database, arcade::applicationArcadeXpLinks(documents));
        return std::make_shared<memory::MemoryProgressStore>(
            database, std::move(player), localPracticeOnly, std::move(key),
            screens::arcadeMemoryXpBooking(std::move(xp)));
    };
    s->makeRewards = [](QString player, std::optional<Json> stage, std::optional<Json> content) {
        arcade::ArcadeCloudService& cloud = arcade::ArcadeCloudService::instance();
        // The accounts belong to the process-wide cloud service, so the callback below borrows
        // them by plain pointer.
        gamification::RewardAccountStore* accounts = &cloud.accounts();
        // An absent stage or content goes on as an empty string, a present one as its dumped JSON
        // text.
        const QString stageText = stage ? QString::fromStdString(stage->dump()) : QString();
        const QString contentText = content ? QString::fromStdString(content->dump()) : QString();
        // The scope key is passed as a callback, not as a value, so it is read when the rewards
        // ask for it and not when they are made.
        return gamification::cloudMemoryRewards(
            std::move(player), cloud, [accounts] { return accounts->currentScopeKey(); }, stageText,
            contentText);
    };
    s->makeAudio = [] {
        // The process-wide preferences live for the run; the pointer only borrows them.
        auto preferences =
            std::shared_ptr<Preferences>(std::shared_ptr<Preferences>(), &Preferences::instance());
        // The sound callbacks capture nothing and look the audio service up on each call.
        return std::make_shared<screens::MemoryAudioController>(
            [](QString cue) {
                return play::ArcadeAudioService::instance().playMemoryCue(std::move(cue));
            },
            [] { return play::ArcadeAudioService::instance().playMemoryMatchMusic(); },
            [] { return play::ArcadeAudioService::instance().stopMusic(); },
            std::move(preferences));
    };
    // Made outside the callback, whose captured share keeps it alive; creating it inside would
    // give a new maker for each build.
    auto atlas =
        std::make_shared<arcade::LumarokMemoryAtlas>(utils::AssetManifestCache::bundleFolder());
    s->buildAtlas = [atlas] { return atlas->build(); };
    return s;
}

} // namespace tessaly::app
