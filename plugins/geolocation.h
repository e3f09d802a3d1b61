#pragma once

#include "engine/plugin_registry.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>

class QGeoPositionInfoSource;

namespace tessaly::plugins {

struct GeoFix {
    double latitude = 0;
    double longitude = 0;
};

// No position arrived within the limit.
class PositionTimeout : public std::runtime_error {
public:
    PositionTimeout() : std::runtime_error("no position within the time limit") {}
};

// The position request failed for another reason (no source, a source error).
class PositionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device's position.
class Geolocation : public engine::Plugin {
public:
    // Whether the device offers a location service at all.
    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    // One fix at the best accuracy the source has; throws PositionTimeout or PositionFailure.
    virtual QCoro::Task<GeoFix> currentPosition(std::chrono::milliseconds limit) = 0;
};

// Makes a position source, owned by the caller; null when the device has none.
using PositionSourceFactory = std::function<QGeoPositionInfoSource*()>;

// The platform's default position source.
PositionSourceFactory defaultPositionSource();

// A source that replays a recorded NMEA file from its start for each request; null when the
// file cannot be read.
PositionSourceFactory replayedPositionSource(QString nmeaFile);

// The variable naming a recorded NMEA file the host replays in place of the platform's source
// (the demo run sets it: a machine without a receiver still finds its nearest centre).
inline constexpr auto kReplayedPositionVariable = "TESSALY_POSITION_NMEA";

// The replayed file when the variable names one, else the platform's default source.
PositionSourceFactory hostPositionSource();

// Geolocation over Qt Positioning: a fresh source from the factory for each request.
class QtGeolocation : public Geolocation {
public:
    explicit QtGeolocation(PositionSourceFactory factory);
    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<GeoFix> currentPosition(std::chrono::milliseconds limit) override;

private:
    PositionSourceFactory factory_;
};

} // namespace tessaly::plugins
