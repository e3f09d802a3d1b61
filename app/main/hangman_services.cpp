/*
 * Gathers what the word game needs into one read-only set. The progress, cloud, audio and
 * preferences entries are callbacks that reach for the process-wide objects only when called, and
 * the bundle folder is a plain value read once here.
 */
#include "app/main/hangman_services.h"

#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/quandra/quandra_progress_store.h"
#include "app/utils/student_asset_utils.h"

namespace tessaly::app {

std::shared_ptr<const screens::HangmanServices> hangmanServices() {
    screens::HangmanServices s;
    s.progress = [](QString slug) -> std::shared_ptr<quandra::QuandraStore> {
        return std::make_shared<quandra::QuandraProgressStore>(db::DBHelper::instance(),
                                                               std::move(slug));
    };
    // The return type is written out because a lambda without it would return the service by
    // value.
    s.cloud = []() -> arcade::ArcadeCloudService& {
        return arcade::ArcadeCloudService::instance();
    };
    s.audio = []() -> play::ArcadeAudioService& { return play::ArcadeAudioService::instance(); };
    // With an empty owner the shared pointer has no reference count, so dropping the last copy
    // never deletes the preferences.
    s.preferences = [] {
        // The process-wide store lives for the run; the pointer only borrows it.
        return std::shared_ptr<Preferences>(std::shared_ptr<Preferences>(),
                                            &Preferences::instance());
    };
    s.bundleFolder = utils::AssetManifestCache::bundleFolder();
    return std::make_shared<const screens::HangmanServices>(std::move(s));
}

} // namespace tessaly::app
