#include "plugins/geolocation.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>
#include <memory>
#include <optional>

namespace tessaly::plugins {

PositionSourceFactory defaultPositionSource() {
    return [] { return QGeoPositionInfoSource::createDefaultSource(nullptr); };
}

PositionSourceFactory replayedPositionSource(QString nmeaFile) {
    return [nmeaFile]() -> QGeoPositionInfoSource* {
        auto source =
            std::make_unique<QNmeaPositionInfoSource>(QNmeaPositionInfoSource::SimulationMode);
        auto* file = new QFile(nmeaFile, source.get());
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        source->setDevice(file);
        return source.release();
    };
}

PositionSourceFactory hostPositionSource() {
    const QString replayed = qEnvironmentVariable(kReplayedPositionVariable).trimmed();
    return replayed.isEmpty() ? defaultPositionSource() : replayedPositionSource(replayed);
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
    bool answered = false;
    // One timer ends the wait: it runs to the limit, and either signal restarts it at zero, so
    // a signal emitted inside requestUpdate itself is not missed. It is awaited through the
    // timer operation rather than its timeout signal, which carries a private argument that
    // QCoro's signal awaiter binds through a null pointer.
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, &wake,
                     [&](const QGeoPositionInfo& info) {
                         if (!fix && info.isValid())
                             fix = info;
                         answered = true;
                         wake.start(0);
                     });
    QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred, &wake,
                     [&](QGeoPositionInfoSource::Error error) {
                         if (error == QGeoPositionInfoSource::UpdateTimeoutError)
                             timedOut = true;
                         else
                             failed = true;
                         answered = true;
                         wake.start(0);
                     });
    // A source that never answers still ends at the limit.
    wake.start(limit + std::chrono::milliseconds(500));
    source->requestUpdate(int(limit.count()));
    co_await qCoro(wake).waitForTimeout();
    if (!answered)
        timedOut = true;
    if (fix) {
        const GeoFix position{fix->coordinate().latitude(), fix->coordinate().longitude()};
        co_return position;
    }
    if (timedOut && !failed)
        throw PositionTimeout();
    throw PositionFailure("the position source reported an error");
}

} // namespace tessaly::plugins
