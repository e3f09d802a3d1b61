#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/features/reading/pacing_clock.h"
#include "app/features/reading/reading_result_store.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tessaly {
class Preferences;
}
namespace tessaly::shared {
class AppVideoController;
}
namespace tessaly::play {
class ArcadeAudioService;
}

namespace tessaly::reading {

// What the perceptual reading, perceptual spelling and ticket screens use.
struct PerceptionServices {
    // Their result rows on the device.
    std::shared_ptr<ReadingResultStore> results;
    // Stores learner setting keys and sends or queues them without waiting for the server.
    std::function<QCoro::Task<void>(QString slug, Json values)> saveSettings;
    // Monotonic microseconds.
    PacingClock::Source clock;
    // The packaged asset spelled like the name but for letter case, else the name.
    std::function<QCoro::Task<QString>(QString asset)> resolveAsset;
    // The text of a packaged asset; fails when it cannot be read.
    std::function<QCoro::Task<QString>(QString asset)> readAsset;
    // A prepared player of a packaged clip; none when it cannot be prepared. May be empty.
    std::function<QCoro::Task<std::shared_ptr<shared::AppVideoController>>(QString asset)> video;
    std::shared_ptr<Preferences> preferences;
    // The ticket ride's own music and effects service; may be empty (no train sound).
    std::function<std::shared_ptr<play::ArcadeAudioService>()> trainAudio;

    void check() const {
        if (!results || !saveSettings || !clock || !resolveAsset || !readAsset || !preferences)
            throw std::invalid_argument("the perception screens need all their services");
    }
};
inline constexpr ui::ScreenServiceKey<PerceptionServices> kPerceptionServices{"perception"};

// A one-shot timer whose pending step a test can run at once.
class OneShot : public QObject {
    Q_OBJECT
public:
    explicit OneShot(QObject* parent = nullptr);
    void start(int ms, std::function<void()> step);
    void cancel();
    bool active() const { return timer_.isActive(); }
    // The wait asked for by the last start.
    int interval() const { return timer_.interval(); }
    // Runs the pending step now; nothing when none is pending.
    void fire();

private:
    QTimer timer_;
    std::function<void()> step_;
};

} // namespace tessaly::reading
