/*
 * Drives the registration lookup from end to end: a phone number goes in, the position is read
 * once permission is settled, both are posted to a chat-bot endpoint, and a franchise name and URL
 * or a failure text comes out. All tests but the last build on Lookup, which joins a fake HTTP
 * server to fake geolocation and permissions. Two of them replace the fake position with Qt's own
 * NMEA source, and the last talks to the development back end.
 */
#include "app/core/utf8_text.h"
#include "app/features/onboarding/registration_services.h"
#include "tests/registration/registration_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tools/dev_backend/dev_backend.h"

#include <QBuffer>
#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using tessaly::test::FakeHttpServer;
using tessaly::test::FakeResponse;
using tessaly::test::runTask;

// Holds the parts one lookup needs. The fakes are shared with the repository, so a test can set
// them before the call and read their counters afterwards.
struct Lookup {
    FakeHttpServer server;
    std::shared_ptr<fakes::FakeGeolocation> geo = std::make_shared<fakes::FakeGeolocation>();
    std::shared_ptr<fakes::FakePermissions> perms = std::make_shared<fakes::FakePermissions>();

    // With no geolocation given, the member fake is used. The base URL already ends in "/api",
    // which is why the tests register their handlers under "/api/chat-bot".
    CorvantaRegistrationRepositoryImpl
    repository(std::shared_ptr<plugins::Geolocation> g = nullptr,
               std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        return CorvantaRegistrationRepositoryImpl(
            std::make_shared<RegistrationLocationService>(g ? g : geo, perms, limit),
            std::make_shared<ChatBotRegistrationApiService>(server.baseUrl() + s("/api")));
    }
    // The failure's message, or "" when the lookup succeeded.
    QString failureOf(CorvantaRegistrationRepositoryImpl& repo) {
        // Only ChatBotRegistrationFailure becomes text. Another exception type leaves this method
        // and fails the test instead of passing as a message.
        try {
            runTask(repo.lookupNearestFranchise(s("+27 82 000 0000")));
        } catch (const ChatBotRegistrationFailure& e) {
            return e.message();
        }
        return {};
    }
};

// Each case puts the name and URL under different keys. In the second, franchise_name is the
// number 7 and franchiseName is blank, so both are passed over and the nested object supplies
// "Obj"; its URL loses the outer spaces and HTTPS becomes https.
TEST(RegistrationLookup, ReadsTheAnswerTolerantly) {
    const struct {
        Json body;
        const char* name;
        const char* url;
    } cases[] = {
        {Json{{"data", {{"nearestFranchiseName", "Rondebosch"}}},
              {"registration_link", "https://join.example/r"}},
         "Rondebosch", "https://join.example/r"},
        {Json{{"franchise_name", 7},
              {"franchiseName", "  "},
              {"franchise", {{"franchise_name", "Obj"}}},
              {"registration", {{"url", " HTTPS://join.example/o "}}}},
         "Obj", "https://join.example/o"},
        {Json{{"nearest", {{"name", "Near"}}}, {"result", {{"link", "http://join.example/h"}}}},
         "Near", "http://join.example/h"},
    };
    for (const auto& c : cases) {
        Lookup l;
        l.server.on(s("POST"), s("/api/chat-bot"), FakeResponse::json(200, c.body));
        auto repo = l.repository();
        const auto r = runTask(repo.lookupNearestFranchise(s(" +27 82 000 0000 ")));
        EXPECT_EQ(r.franchiseName, s(c.name));
        EXPECT_EQ(r.registrationUrl.toString(), s(c.url));
        EXPECT_EQ(r.requestedPhoneNumber, s("+27 82 000 0000"));
    }
}

TEST(RegistrationLookup, SendsTheAnonymousBodyInOrder) {
    Lookup l;
    l.server.on(s("POST"), s("/api/chat-bot"),
                FakeResponse::json(200, Json{{"franchise", "F"}, {"url", "https://x.example"}}));
    auto repo = l.repository();
    runTask(repo.lookupNearestFranchise(s("+27 82 000 0000")));
    ASSERT_EQ(l.server.requests().size(), 1);
    const auto& req = l.server.requests()[0];
    // Comparing the dumped text makes the order of the keys part of the check. The coordinates are
    // the fake's default position, as this test sets none.
    EXPECT_EQ(
        json::dump(req.json()),
        QByteArray(
            R"({"latitude":-33.9249,"longitude":18.4241,"action":"register","phone":"+27 82 000 0000"})"));
    EXPECT_FALSE(req.header(s("Authorization")));
    EXPECT_EQ(req.header(s("Accept")), s("application/json"));
}

// With an error status, the body's message wins over its error, so 422 gives "Phone not
// recognised" and not "x". An empty object falls back to the status, "(503)", and a dropped
// connection has no status to show. A 200 still fails when the name or URL is missing or the URL
// is not an absolute http or https address.
TEST(RegistrationLookup, FailureTexts) {
    const struct {
        FakeResponse response;
        const char* message;
    } cases[] = {
        {FakeResponse::json(200, Json::array({1})),
         "Registration service returned an unexpected response."},
        {FakeResponse::text(200, "ok"), "Registration service returned an unexpected response."},
        {FakeResponse::json(200, Json{{"franchise", "F"}}),
         "The registration response is missing the nearest franchise or URL."},
        {FakeResponse::json(200, Json{{"url", "https://x.example"}}),
         "The registration response is missing the nearest franchise or URL."},
        {FakeResponse::json(200, Json{{"franchise", "F"}, {"url", "ftp://x.example"}}),
         "The registration URL returned by the server is invalid."},
        {FakeResponse::json(200, Json{{"franchise", "F"}, {"url", "join.example/apply"}}),
         "The registration URL returned by the server is invalid."},
        {FakeResponse::json(422, Json{{"message", "Phone not recognised"}, {"error", "x"}}),
         "Phone not recognised"},
        {FakeResponse::json(400, Json{{"error", "Bad phone"}}), "Bad phone"},
        {FakeResponse::json(503, Json::object()), "Failed to contact registration service (503)."},
        {FakeResponse::drop(), "Failed to contact registration service."},
    };
    for (const auto& c : cases) {
        Lookup l;
        l.server.on(s("POST"), s("/api/chat-bot"), c.response);
        auto repo = l.repository();
        EXPECT_EQ(l.failureOf(repo), s(c.message)) << c.message;
    }
}

// Here status is what the first check reports and answer is what a request then gives. Denied and
// restricted lead to one request; permanentlyDenied leads to none, so the granted answer beside it
// must have no effect.
TEST(RegistrationLookup, LocationServiceAndPermission) {
    using plugins::PermissionStatus;
    const struct {
        bool enabled;
        PermissionStatus status, answer;
        int requests; // permission requests made
        const char* message;
    } cases[] = {
        {false, PermissionStatus::granted, PermissionStatus::granted, 0,
         "Location services are disabled on this device."},
        {true, PermissionStatus::denied, PermissionStatus::denied, 1,
         "Location permission is required to find your nearest franchise."},
        {true, PermissionStatus::restricted, PermissionStatus::permanentlyDenied, 1,
         "Location permission is permanently denied. Enable it in app settings."},
        {true, PermissionStatus::permanentlyDenied, PermissionStatus::granted, 0,
         "Location permission is permanently denied. Enable it in app settings."},
        {true, PermissionStatus::denied, PermissionStatus::granted, 1, ""},
    };
    for (const auto& c : cases) {
        Lookup l;
        l.server.on(
            s("POST"), s("/api/chat-bot"),
            FakeResponse::json(200, Json{{"franchise", "F"}, {"url", "https://x.example"}}));
        l.geo->enabled = c.enabled;
        l.perms->status = c.status;
        l.perms->answer = c.answer;
        auto repo = l.repository();
        EXPECT_EQ(l.failureOf(repo), s(c.message)) << c.message;
        EXPECT_EQ(l.perms->requests, c.requests) << c.message;
        // The device's location switch is checked first, so with it off the permission is not even
        // read.
        if (!c.enabled)
            EXPECT_EQ(l.perms->statusReads, 0);
        // An empty message marks the success case, where one HTTP request is expected. A refused
        // lookup must send nothing.
        EXPECT_EQ(l.server.requests().size(), *c.message ? 0 : 1) << c.message;
    }
}

// Frames a body as an NMEA sentence. The checksum is the XOR of the body's bytes, written as two
// upper-case hex digits: "AB" gives 0x41 ^ 0x42 = 3, so the result is "$AB*03" and a line end.
QByteArray sentence(const QByteArray& body) {
    char sum = 0;
    for (char ch : body)
        sum ^= ch;
    return '$' + body + '*' + QByteArray::number(quint8(sum), 16).rightJustified(2, '0').toUpper() +
           "\r\n";
}

// NMEA writes degrees and minutes together: 3355.4940,S is 33 + 55.4940 / 60 = 33.9249, negative
// for south, and 01825.4460,E is 18 + 25.4460 / 60 = 18.4241.
TEST(RegistrationLookup, ARecordedPositionReachesTheBody) {
    QTemporaryDir dir;
    const QString path = dir.filePath(s("fix.nmea"));
    {
        // The inner block closes the file, which flushes it, before the source opens it for
        // reading.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three fixes one second apart, from 120000.00 to 120002.00; simulation mode replays
        // sentences by these times.
        for (int i = 0; i < 3; ++i) {
            const QByteArray t = "12000" + QByteArray::number(i) + ".00";
            f.write(sentence("GPGGA," + t + ",3355.4940,S,01825.4460,E,1,08,0.9,10.0,M,0.0,M,,"));
            f.write(sentence("GPRMC," + t + ",A,3355.4940,S,01825.4460,E,0.0,0.0,151226,,,A"));
        }
    }
    auto geo = std::make_shared<plugins::QtGeolocation>([path]() -> QGeoPositionInfoSource* {
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        // The file is a child of the source, so it lives as long as the source reads from it and
        // is deleted with it.
        auto* file = new QFile(path, source);
        file->open(QIODevice::ReadOnly);
        source->setDevice(file);
        return source;
    });
    Lookup l;
    l.server.on(s("POST"), s("/api/chat-bot"),
                FakeResponse::json(200, Json{{"franchise", "F"}, {"url", "https://x.example"}}));
    auto repo = l.repository(geo);
    const auto r = runTask(repo.lookupNearestFranchise(s("+27 82 000 0000")));
    EXPECT_NEAR(r.latitude, -33.9249, 1e-4);
    EXPECT_NEAR(r.longitude, 18.4241, 1e-4);
    const Json body = l.server.requests().at(0).json();
    EXPECT_NEAR(body["latitude"].get<double>(), -33.9249, 1e-4);
    EXPECT_NEAR(body["longitude"].get<double>(), 18.4241, 1e-4);
}

TEST(RegistrationLookup, NoFixInTimeGivesTheTimeOutText) {
    // A live source whose device never says anything.
    auto geo = std::make_shared<plugins::QtGeolocation>([]() -> QGeoPositionInfoSource* {
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode);
        auto* silent = new QBuffer(source);
        // An open but empty buffer can be read from, yet never yields a sentence.
        silent->open(QIODevice::ReadOnly);
        source->setDevice(silent);
        return source;
    });
    Lookup l;
    auto repo = l.repository(geo, std::chrono::milliseconds(300));
    EXPECT_EQ(l.failureOf(repo), s("Timed out while fetching your location. Please try again."));
    EXPECT_TRUE(l.server.requests().isEmpty());

    l.geo->fix.reset(); // a source that fails otherwise
    // Built without an argument, so it reads the fake whose position was just cleared. This
    // failure must not be reported as a time-out.
    auto failing = l.repository();
    EXPECT_EQ(l.failureOf(failing), s("Could not fetch your current location. Please try again."));
}

} // namespace
} // namespace tessaly::onboarding

namespace tessaly::onboarding {
namespace {

TEST(RegistrationLookup, TheDevelopmentBackEndNamesItsDemoFranchise) {
    QTemporaryDir dir;
    devbackend::DevBackendOptions options;
    options.dataFolder = dir.path();
    devbackend::DevBackend backend(options);
    ASSERT_TRUE(backend.listen());
    auto geo = std::make_shared<fakes::FakeGeolocation>();
    CorvantaRegistrationRepositoryImpl repo(
        std::make_shared<RegistrationLocationService>(geo,
                                                      std::make_shared<fakes::FakePermissions>()),
        std::make_shared<ChatBotRegistrationApiService>(backend.legacyBase()));
    const auto found = runTask(repo.lookupNearestFranchise(s("+27 82 000 0000")));
    EXPECT_EQ(found.franchiseName, s("Demo Reading Centre Rondebosch"));
    EXPECT_EQ(found.registrationUrl.scheme(), s("https"));
    try {
        runTask(repo.lookupNearestFranchise(s("123")));
        // Reached only when the lookup returned normally, so a missing failure cannot go
        // unnoticed.
        ADD_FAILURE() << "a short number was accepted";
    } catch (const ChatBotRegistrationFailure& e) {
        EXPECT_EQ(e.message(), s("A phone number is required."));
    }
}

} // namespace
} // namespace tessaly::onboarding
