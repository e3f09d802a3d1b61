#include "app/api/device_lifecycle_service.h"
#include "app/api/gateway_api_client.h"
#include "app/core/log.h"
#include "app/services/device/device_id_service.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::ApiFixture;
using test::FakeResponse;

namespace {

QString storedId(const std::shared_ptr<Preferences>& prefs) {
    return prefs->getString(DeviceIdService::kDeviceIdKey).value_or(QString());
}

} // namespace

TEST(DeviceId, KeepsAUuidInEitherCaseAndReplacesAnythingElse) {
    auto prefs = makeMemoryPreferences();
    Preferences::setInstance(prefs);
    const QString upper = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

    const struct {
        QString stored;
        bool kept;
    } cases[] = {
        {upper, true},
        {QStringLiteral("  ") + upper + QStringLiteral(" "), true},
        {upper.left(35), false},
        {upper + QStringLiteral("0"), false},
        {QString(upper).replace(u'-', u'_'), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        test::runTask(prefs->setString(DeviceIdService::kDeviceIdKey, c.stored));
        test::runTask(prefs->remove(DeviceIdService::kCreatedAtKey));
        const QString id = test::runTask(DeviceIdService::getDeviceId());
        if (c.kept) {
            EXPECT_EQ(id, upper);
            EXPECT_EQ(storedId(prefs), c.stored) << "the stored text is left as it is";
            EXPECT_FALSE(prefs->containsKey(DeviceIdService::kCreatedAtKey));
        } else {
            EXPECT_TRUE(DeviceIdService::looksLikeUuid(id)) << id.toStdString();
            EXPECT_NE(id, upper);
            EXPECT_EQ(storedId(prefs), id);
            EXPECT_TRUE(
                QDateTime::fromString(prefs->getString(DeviceIdService::kCreatedAtKey).value_or(""),
                                      Qt::ISODateWithMs)
                    .isValid());
        }
    }
    // Once stored, the id stays.
    EXPECT_EQ(test::runTask(DeviceIdService::getDeviceId()),
              test::runTask(DeviceIdService::getDeviceId()));
}

TEST(DeviceId, PlatformAndLabelNameTheRealSystem) {
#ifdef Q_OS_LINUX
    EXPECT_EQ(DeviceIdService::platform(), "linux");
    EXPECT_EQ(DeviceIdService::defaultDeviceLabel(), "tessaly-linux");
#elif defined(Q_OS_WIN)
    EXPECT_EQ(DeviceIdService::platform(), "windows");
    EXPECT_EQ(DeviceIdService::defaultDeviceLabel(), "tessaly-windows");
#endif
}

namespace {

struct LifecycleFixture : ApiFixture {
    std::shared_ptr<GatewayApiClient> client;
    QStringList log;
    LifecycleFixture() {
        GatewayApiClient::Options o;
        o.config = config();
        o.links = links();
        client = std::make_shared<GatewayApiClient>(o);
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    ~LifecycleFixture() { setDebugLogSink({}); }
};

} // namespace

TEST(DeviceLifecycle, SendsNothingWithoutAGatewayToken) {
    LifecycleFixture f;
    DeviceLifecycleService service(f.client);
    // Each call says why nothing went out, so no caller logs a request that was never made.
    for (auto call : {&DeviceLifecycleService::activate, &DeviceLifecycleService::heartbeat,
                      &DeviceLifecycleService::deactivate})
        EXPECT_EQ(test::runTask((service.*call)()), QStringLiteral("no gateway session token"));
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(DeviceLifecycle, RegistersWithTheBearerAndRetriesOnceWithoutIt) {
    LifecycleFixture f;
    f.tokens->main = QStringLiteral("h.p.s");
    f.server.on("POST", "/v1/app/devices/activate", FakeResponse::json(200, Json::object()));
    f.server.on("POST", "/v1/app/devices/heartbeat",
                FakeResponse::json(401, Json{{"message", "no"}}));
    DeviceLifecycleService service(f.client);

    EXPECT_EQ(test::runTask(service.activate()), std::nullopt) << "sent";
    ASSERT_EQ(f.server.requests().size(), 1);
    const auto& activated = f.server.requests().first();
    EXPECT_EQ(activated.header("Authorization"), "Bearer h.p.s");
    const Json body = activated.json();
    for (const char* key : {"deviceId", "device_id", "deviceUuid", "device_uuid"})
        EXPECT_EQ(body[key], ApiFixture::kDeviceId.toStdString());
    EXPECT_EQ(body["platform"], DeviceIdService::platform().toStdString());
    EXPECT_EQ(body["deviceName"], DeviceIdService::defaultDeviceLabel().toStdString());
    EXPECT_EQ(body["device_name"], DeviceIdService::defaultDeviceLabel().toStdString());

    f.server.clearRequests();
    EXPECT_EQ(test::runTask(service.heartbeat()), std::nullopt) << "sent, though refused";
    const auto beats = f.server.requestsTo("/v1/app/devices/heartbeat");
    ASSERT_EQ(beats.size(), 2) << "exactly one unauthenticated retry";
    EXPECT_TRUE(beats[0].header("Authorization"));
    EXPECT_FALSE(beats[1].header("Authorization"));
    ASSERT_FALSE(f.log.isEmpty());
    EXPECT_TRUE(
        f.log.last().startsWith("device lifecycle call failed path=/app/devices/heartbeat error="));
    EXPECT_TRUE(f.log.last().contains(" retry="));
    EXPECT_FALSE(f.log.last().contains("h.p.s")) << "no bearer in the log";
}
