#pragma once

#include <QtGlobal>
#include <chrono>

namespace tessaly::sync {

// The outbox stamps its rows from a clock in microseconds, which tests replace.
inline qint64 systemClockMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Division rounded toward negative infinity, so a clock before the epoch still lands in the
// millisecond it belongs to.
inline qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace tessaly::sync
