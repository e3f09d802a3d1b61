/*
 * Fills the set of factories and callbacks the spelling bee screen works through, from progress
 * and narration to rewards, wallet and sound. The database, arcade cloud and audio singletons are
 * looked up when a callback runs, not while the set is built. What the callbacks need from
 * AppServices is copied into them, so they do not depend on that reference after this function
 * returns.
 */
#include "app/main/spelling_bee_services.h"

#include "app/api/session_reporting.h"
#include "app/auth/token_store.h"
#include "app/config/build_settings.h"
#include "app/core/http/http_transport.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_xp_awards.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/spelling_bee/bee_controller.h"
#include "app/features/spelling_bee/bee_device_engine.h"
#include "app/features/spelling_bee/bee_progress_store.h"
#include "app/features/spelling_bee/bee_voice.h"
#include "app/features/spelling_bee/media_bee_clip_player.h"
#include "app/main/app_services.h"

namespace tessaly::app {

std::shared_ptr<const screens::SpellingBeeServices>
spellingBeeServices(const AppServices& services) {
    auto s = std::make_shared<screens::SpellingBeeServices>();
    const auto documents = services.documents;
    // Each call gives a new progress store for one player and game, with its own XP store over the
    // same process-wide database.
    s->progress =
        [documents](QString player, QString gameId,
                    bool localPracticeOnly) -> std::shared_ptr<spelling_bee::BeeProgressStore> {
        db::DBHelper& database = db::DBHelper::instance();
        auto xp = std::make_shared<arcade::ArcadeXpStore>(
            database, arcade::applicationArcadeXpLinks(documents));
        return std::make_shared<spelling_bee::DatabaseBeeProgressStore>(
            database, std::move(player), std::move(gameId), localPracticeOnly, std::move(xp));
    };
    const api::BackendConfig backend = services.backend;
    const auto gate = services.links.gate;
    const auto speech = services.speech;
    // Every voice gets its own HTTP client and clip player, while the gate, backend and speech
    // captured here serve all voices.
    s->makeVoice = [backend, gate, speech]() -> std::shared_ptr<spelling_bee::BeeVoice> {
        spelling_bee::BeeVoiceLinks links;
        links.client = std::make_shared<api::TessalyAuthenticatedClient>(
            std::make_shared<http::HttpTransport>(), gate, backend);
        links.gatewayOrigin = backend.gatewayOrigin();
        // A callback and not a stored string, so each call asks the token store again and can pick
        // up a newer token. The lambda captures nothing, so its coroutine does not rely on the
        // closure staying alive, and tokens lives in the coroutine frame until the read is
        // complete.
        links.bearer = []() -> QCoro::Task<std::optional<QString>> {
            TokenStore tokens;
            auto reading = tokens.ensureNodeTokenFromMainToken();
            const std::optional<QString> bearer = co_await std::move(reading);
            co_return bearer;
        };
        links.recordingHost = QString::fromUtf8(config::build::kRecordingHost);
        links.clips = std::make_shared<spelling_bee::MediaBeeClipPlayer>(
            play::ArcadeAudioService::mpvPlayers());
        links.makeDeviceEngine = spelling_bee::deviceBeeEngines(speech);
        links.now = [] { return QDateTime::currentDateTimeUtc(); };
        return std::make_shared<spelling_bee::BeeSpeechVoice>(std::move(links));
    };
    s->makeRewards = [](QString player, std::optional<Json> stage, std::optional<Json> content) {
        arcade::ArcadeCloudService& cloud = arcade::ArcadeCloudService::instance();
        // The coordinator receives plain pointers to the cloud service and its parts and owns none
        // of them, so they must outlive it. The scope key is passed as a function, which gives the
        // key current at the time of asking instead of one fixed here.
        gamification::RewardAccountStore* accounts = &cloud.accounts();
        auto coordinator = std::make_shared<gamification::WordRewardCoordinator>(
            std::move(player),
            gamification::WordRewardCoordinator::Links{
                &cloud, accounts, &cloud.wordJournal(),
                [accounts] { return accounts->currentScopeKey(); }},
            std::move(stage), std::move(content));
        return spelling_bee::coordinatorBeeRewards(std::move(coordinator));
    };
    s->readWallet = [](QString player) -> QCoro::Task<arcade::DodarAderur> {
        arcade::ArcadeCloudService& cloud = arcade::ArcadeCloudService::instance();
        // The store is a local of the coroutine, so it stays alive across the await and is dropped
        // once the wallet has been read.
        arcade::RazurStore store(
            std::move(player),
            arcade::RazurStoreLinks{&db::DBHelper::instance(), &cloud.accounts(), &cloud});
        auto reading = store.read();
        arcade::DodarAderur wallet = co_await std::move(reading);
        co_return wallet;
    };
    s->playCue = [](QString cue) {
        return play::ArcadeAudioService::instance().playMemoryCue(std::move(cue));
    };
    s->stopMusic = [] { return play::ArcadeAudioService::instance().stopMusic(); };
    // Uses the aliasing constructor with an empty owner: get() is not null but use_count() is 0,
    // so dropping the last copy deletes nothing. A weak_ptr made from this pointer counts as
    // expired at once, so callers must keep the shared_ptr itself.
    s->preferences = [] {
        // The process-wide store lives for the run; the pointer only borrows it.
        return std::shared_ptr<Preferences>(std::shared_ptr<Preferences>(),
                                            &Preferences::instance());
    };
    s->learner = services.learnerComponents;
    return s;
}

} // namespace tessaly::app
