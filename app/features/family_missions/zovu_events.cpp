/*
 * Keeps one process-wide list of observers, created on first use, and passes each event along a
 * snapshot of it in order of registration. An observer removed during that pass is therefore still
 * called in it, and one added waits for the next event. Removal goes by handle because
 * std::function objects can't be compared with each other.
 */
#include "app/features/family_missions/zovu_events.h"

#include "app/core/log.h"

#include <QList>
#include <QPair>

namespace tessaly::family {
namespace {

struct EventObservers {
    QList<QPair<int, ZovuEvents::Observer>> list;
    int next = 1;
};

EventObservers& eventObservers() {
    static EventObservers memory;
    return memory;
}

} // namespace

int ZovuEvents::addObserver(Observer observer) {
    auto& m = eventObservers();
    const int handle = m.next++;
    m.list.append({handle, std::move(observer)});
    return handle;
}

void ZovuEvents::removeObserver(int handle) {
    auto& list = eventObservers().list;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).first == handle) {
            list.removeAt(i);
            return;
        }
    }
}

void ZovuEvents::emitEvent(ZovuProductEvent event) {
    // A copy: an observer may add or remove observers while it runs.
    const auto observers = eventObservers().list;
    for (const auto& entry : observers) {
        // An empty function still gets a handle; calling it would throw std::bad_function_call, so
        // it is passed over.
        if (!entry.second)
            continue;
        try {
            entry.second(event);
        } catch (...) {
            debugLog(QStringLiteral("[zovu-events] an observer failed"));
        }
    }
}

void ZovuEvents::resetForTests() {
    auto& m = eventObservers();
    m.list.clear();
    m.next = 1;
}

} // namespace tessaly::family
