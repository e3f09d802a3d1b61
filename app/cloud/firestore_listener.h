#pragma once

#include "app/cloud/document_store.h"
#include "app/core/owned_task.h"

#include <QByteArray>
#include <chrono>
#include <functional>

namespace tessaly::app::cloud {

// A live listener by polling, since the REST interface has no streaming listen. It asks every
// `interval`, reports the first answer and then only answers that differ, doubles its wait
// (up to `maxInterval`) while the server cannot be reached, and stops for good on any other
// failure, reporting it once. It is a child of its owner, so it ends with it.
class FirestoreListener : public SnapshotListener {
public:
    using Fetch = std::function<QCoro::Task<QuerySnapshot>()>;

    FirestoreListener(QObject* owner, Fetch fetch, QuerySnapshotHandler onNext,
                      ListenErrorHandler onError, std::chrono::milliseconds interval,
                      std::chrono::milliseconds maxInterval);

    void cancel() override;
    bool isActive() const override { return !stopped_; }

private:
    async::OwnedTask run();
    static QByteArray fingerprint(const QuerySnapshot& snapshot);

    Fetch fetch_;
    QuerySnapshotHandler onNext_;
    ListenErrorHandler onError_;
    std::chrono::milliseconds interval_;
    std::chrono::milliseconds maxInterval_;
    bool stopped_ = false;
};

} // namespace tessaly::app::cloud
