#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/features/reading/pacing_clock.h"
#include "app/features/reading/reading_result_store.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tessaly::reading {

// What the reading and comprehension screens use: their result rows and evaluation on the
// device, the learner settings save and the pacing clock's time source.
struct ReadingServices {
    std::shared_ptr<ReadingResultStore> results;
    // Stores learner setting keys and sends or queues them; true when the server took them.
    std::function<QCoro::Task<bool>(QString slug, Json values)> saveSettings;
    // Monotonic microseconds.
    PacingClock::Source clock;
    // The user's text scaling.
    std::function<double()> textScale;

    void check() const {
        if (!results || !saveSettings || !clock || !textScale)
            throw std::invalid_argument("the reading screens need all their services");
    }
};
inline constexpr ui::ScreenServiceKey<ReadingServices> kReadingServices{"reading"};

} // namespace tessaly::reading
