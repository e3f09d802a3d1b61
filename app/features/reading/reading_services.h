#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/features/reading/pacing_clock.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::reading {

// What the reading and comprehension screens use: the local database (result rows, the
// evaluation store), the learner settings save and the pacing clock's time source.
struct ReadingServices {
    std::function<db::DBHelper&()> database;
    // Stores learner setting keys and sends or queues them; true when the server took them.
    std::function<QCoro::Task<bool>(QString slug, Json values)> saveSettings;
    // Monotonic microseconds.
    PacingClock::Source clock;
    // The user's text scaling.
    std::function<double()> textScale;

    void check() const {
        if (!database || !saveSettings || !clock || !textScale)
            throw std::invalid_argument("the reading screens need all their services");
    }
};
inline constexpr ui::ScreenServiceKey<ReadingServices> kReadingServices{"reading"};

} // namespace tessaly::reading
