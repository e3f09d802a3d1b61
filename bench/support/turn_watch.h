#pragma once

// The longest turn of the GUI thread's event loop while a watch lives, for benches of work that
// yields between its parts.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace tessaly::bench {

inline qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest gap between two turns of the event loop, on the wall clock and in the GUI thread's
// own CPU time (which leaves out the waits of a busy machine): a timer that fires between turns
// notes both. It fires every millisecond, not on every turn: a timer of no interval keeps the
// thread spinning while it waits and takes the CPU from the pool threads it waits for. A gap
// holds up to that millisecond of waiting beside the turn it measures.
class TurnWatch {
public:
    TurnWatch() {
        clock_.start();
        lastCpu_ = threadCpuNs();
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(); });
        timer_.start();
    }
    // Also the turn still running: an operation that never yields is one turn.
    double longestMs() {
        note();
        return double(longest_) / 1e6;
    }
    double longestCpuMs() {
        note();
        return double(longestCpu_) / 1e6;
    }

private:
    void note() {
        const qint64 t = clock_.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        longest_ = std::max(longest_, t - last_);
        longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
        last_ = t;
        lastCpu_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 lastCpu_ = 0;
    qint64 longestCpu_ = 0;
};

} // namespace tessaly::bench
