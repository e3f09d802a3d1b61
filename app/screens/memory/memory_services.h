#pragma once

#include "app/core/json.h"
#include "app/features/memory/memory_progress_store.h"
#include "app/features/play/game_audio_controller.h"
#include "app/ui/screen_registry.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::arcade {
class ArcadeXpStore;
} // namespace tessaly::arcade

namespace tessaly::screens {

// The Daroru Vera's music and effects switches ("memory.audio"): the garden music while the
// board is shown, the memory cues. The launcher loads one before it opens a staged board and
// releases it when the launch ends.
class MemoryAudioController : public play::GameAudioController {
    Q_OBJECT
public:
    static inline const QString kSettingsKey = QStringLiteral("memory.audio");
    MemoryAudioController(CueAction playCue, Action startMusic, Action stopMusic,
                          std::shared_ptr<Preferences> preferences, QObject* parent = nullptr);
};

// What the Daroru Vera screens use. All required.
struct MemoryGameServices {
    // A player's progress under a key; practice books no XP.
    std::function<std::shared_ptr<memory::MemoryProgressStore>(
        QString player, bool localPracticeOnly, QString progressKey)>
        progress;
    // The reward flow of a player's boards (an arcade stage and its content when given).
    std::function<std::shared_ptr<memory::MemoryRewards>(
        QString player, std::optional<Json> arcadeStage, std::optional<Json> nativeContent)>
        makeRewards;
    std::function<std::shared_ptr<MemoryAudioController>()> makeAudio;
    // The picture faces (the run's one atlas maker, so its font is loaded once).
    std::function<QCoro::Task<QImage>()> buildAtlas;
};
inline constexpr ui::ScreenServiceKey<MemoryGameServices> kMemoryGameServices{"memory"};

// The books of the arcade XP store for finished free-play boards.
std::shared_ptr<memory::MemoryXpBooking>
arcadeMemoryXpBooking(std::shared_ptr<arcade::ArcadeXpStore> xp);

} // namespace tessaly::screens
