#pragma once

#include "app/cloud/document_store.h"
#include "app/core/json.h"
#include "app/core/owned_task.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::institution {

// Re-reads a roster day whenever the tenant's shared schedule documents change: the documents
// are only a signal, the rows come from the read. Bursts of snapshots are joined by the
// debounce, one read runs at a time with at most one more after it, and a listener failure
// starts a poll. A child of its owner; cancel() or the owner's end stops it.
class RosterDayWatcher : public QObject {
public:
    struct Inputs {
        std::shared_ptr<app::cloud::DocumentStore> documents;
        QString tenantId;
        QString centreId;
        QString day;
        std::function<QCoro::Task<std::optional<QList<Json>>>()> read;
        // Whether the session's scope is still the one the watch began in.
        std::function<bool()> current;
        std::function<void(const QList<Json>&)> onNext;
        std::chrono::milliseconds debounce{250};
        std::chrono::milliseconds poll{15000};
    };

    RosterDayWatcher(QObject* owner, Inputs inputs);

    // Listens and schedules the first read.
    void start();
    void cancel();
    bool closed() const { return closed_; }
    bool polling() const { return poll_.isActive(); }

private:
    void scheduleRefresh();
    async::OwnedTask read();
    void listenerFailed(const app::cloud::CloudException& error);
    bool open() const { return !closed_ && inputs_.current(); }

    Inputs inputs_;
    QTimer debounce_;
    QTimer poll_;
    quint64 counter_ = 0;
    bool inFlight_ = false;
    bool readAgain_ = false;
    bool closed_ = false;
    QList<app::cloud::ListenerHandle> listeners_;
};

} // namespace tessaly::institution
