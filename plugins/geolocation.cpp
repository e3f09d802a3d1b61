#include "plugins/geolocation.h"

#include <QCoro/QCoroSignal>
#include <QGeoPositionInfoSource>
#include <QTimer>
#include <memory>
#include <optional>

namespace tessaly::plugins {

PositionSourceFactory defaultPositionSource() {
    return [] { return QGeoPositionInfoSource::createDefaultSource(nullptr); };
}

QtGeolocation::QtGeolocation(PositionSourceFactory factory) : factory_(std::move(factory)) {
    if (!factory_)
        throw std::invalid_argument("QtGeolocation needs a position source factory");
}

QCoro::Task<bool> QtGeolocation::isLocationServiceEnabled() {
    std::unique_ptr<QGeoPositionInfoSource> source(factory_());
    const bool enabled = source != nullptr;
    co_return enabled;
}

QCoro::Task<GeoFix> QtGeolocation::currentPosition(std::chrono::milliseconds limit) {
    std::unique_ptr<QGeoPositionInfoSource> source(factory_());
    if (!source)
        throw PositionFailure("this device has no position source");
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);

    std::optional<QGeoPositionInfo> fix;
    bool timedOut = false;
    bool failed = false;
    // Either signal ends the wait; the relay fires from the event loop, so a signal emitted
    // inside requestUpdate itself is not missed.
    QTimer relay;
    relay.setSingleShot(true);
    QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, &relay,
                     [&](const QGeoPositionInfo& info) {
                         if (!fix && info.isValid())
                             fix = info;
                         relay.start(0);
                     });
    QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred, &relay,
                     [&](QGeoPositionInfoSource::Error error) {
                         if (error == QGeoPositionInfoSource::UpdateTimeoutError)
                             timedOut = true;
                         else
                             failed = true;
                         relay.start(0);
                     });
    // A source that never answers still ends at the limit.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &relay, [&] {
        timedOut = true;
        relay.start(0);
    });
    guard.start(limit + std::chrono::milliseconds(500));
    source->requestUpdate(int(limit.count()));
    co_await qCoro(&relay, &QTimer::timeout);
    if (fix) {
        const GeoFix position{fix->coordinate().latitude(), fix->coordinate().longitude()};
        co_return position;
    }
    if (timedOut && !failed)
        throw PositionTimeout();
    throw PositionFailure("the position source reported an error");
}

} // namespace tessaly::plugins
