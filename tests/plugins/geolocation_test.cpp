/*
 * Checks positions replayed from an NMEA recording through QtGeolocation. The position source
 * comes either straight from a path or from hostPositionSource, which takes the path from an
 * environment variable. Each request is run to its end before the next check.
 */
#include "plugins/geolocation.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tessaly;
using plugins::QtGeolocation;

namespace {

const QString kDemoFile =
    QDir(tessaly::test::sourceDir()).filePath(QStringLiteral("scripts/demo-position.nmea"));

} // namespace

// The demo's recorded position lies beside the development back-end's seeded centre.
TEST(ReplayedPosition, TheDemoRecordingGivesAFixInRondebosch) {
    QtGeolocation geo(plugins::replayedPositionSource(kDemoFile));
    EXPECT_TRUE(test::runTask(geo.isLocationServiceEnabled()));
    const plugins::GeoFix fix = test::runTask(geo.currentPosition(std::chrono::seconds(5)));
    // A thousandth of a degree of latitude is about 111 metres, so the check asks for a fix near
    // the recorded place.
    EXPECT_NEAR(fix.latitude, -33.9611, 1e-3);
    EXPECT_NEAR(fix.longitude, 18.4719, 1e-3);
    // Each request replays the file from its start.
    const plugins::GeoFix again = test::runTask(geo.currentPosition(std::chrono::seconds(5)));
    EXPECT_NEAR(again.latitude, fix.latitude, 1e-9);
}

TEST(ReplayedPosition, AnUnreadableFileMeansNoSourceAndTheVariableChoosesTheFile) {
    QtGeolocation missing(plugins::replayedPositionSource(QStringLiteral("/no/such/file.nmea")));
    EXPECT_FALSE(test::runTask(missing.isLocationServiceEnabled()));
    EXPECT_THROW(test::runTask(missing.currentPosition(std::chrono::seconds(1))),
                 plugins::PositionFailure);

    // The variable belongs to the whole process: it is set before hostPositionSource is called and
    // removed afterwards, or later tests here would see the demo file.
    qputenv(plugins::kReplayedPositionVariable, kDemoFile.toUtf8());
    QtGeolocation host(plugins::hostPositionSource());
    const plugins::GeoFix fix = test::runTask(host.currentPosition(std::chrono::seconds(5)));
    qunsetenv(plugins::kReplayedPositionVariable);
    EXPECT_NEAR(fix.latitude, -33.9611, 1e-3);
}
