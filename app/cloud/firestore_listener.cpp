#include "app/cloud/firestore_listener.h"

#include "app/cloud/firestore_wire.h"
#include "app/core/async.h"
#include "app/core/log.h"

#include <algorithm>

namespace tessaly::app::cloud {

FirestoreListener::FirestoreListener(QObject* owner, Fetch fetch, QuerySnapshotHandler onNext,
                                     ListenErrorHandler onError, std::chrono::milliseconds interval,
                                     std::chrono::milliseconds maxInterval)
    : SnapshotListener(owner), fetch_(std::move(fetch)), onNext_(std::move(onNext)),
      onError_(std::move(onError)), interval_(std::max(interval, std::chrono::milliseconds(1))),
      maxInterval_(std::max(maxInterval, interval_)) {
    run().start();
}

void FirestoreListener::cancel() {
    if (stopped_)
        return;
    stopped_ = true;
    // Never deleted in place: cancel may be called from inside a report.
    deleteLater();
}

QByteArray FirestoreListener::fingerprint(const QuerySnapshot& snapshot) {
    QByteArray out;
    for (const auto& d : snapshot.docs) {
        out += d.ref.path().toUtf8();
        out += d.exists ? "|1|" : "|0|";
        // Every write moves the update time on; the fields only where there is none.
        if (d.updateTime)
            out += d.updateTime->toString().toUtf8();
        else
            out += json::dump(wire::toWireFields(d.data));
        out += '\n';
    }
    return out;
}

async::OwnedTask FirestoreListener::run() {
    std::optional<QByteArray> last;
    std::chrono::milliseconds wait = interval_;
    while (!stopped_) {
        std::optional<CloudException> failure;
        std::optional<QuerySnapshot> snapshot;
        try {
            auto fetch = fetch_();
            snapshot = co_await std::move(fetch);
        } catch (const CloudException& e) {
            failure = e;
        } catch (const std::exception& e) {
            failure = CloudException(QStringLiteral("unknown"), QString::fromUtf8(e.what()));
        }
        if (stopped_)
            co_return;
        if (failure) {
            if (!isOfflineError(*failure)) {
                stopped_ = true;
                debugLog(QStringLiteral("[cloud.listen] stopped: ") + failure->logDetail());
                if (onError_)
                    onError_(*failure);
                deleteLater();
                co_return;
            }
            wait = std::min(wait * 2, maxInterval_);
        } else {
            wait = interval_;
            QByteArray print = fingerprint(*snapshot);
            if (!last || *last != print) {
                last = std::move(print);
                if (onNext_)
                    onNext_(*snapshot);
                if (stopped_)
                    co_return;
            }
        }
        auto pause = async::delay(wait);
        co_await std::move(pause);
    }
}

} // namespace tessaly::app::cloud
