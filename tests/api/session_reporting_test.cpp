#include "app/api/gateway_api_client.h"
#include "app/api/gateway_client.h"
#include "app/api/session_reporting.h"
#include "app/services/client_build_attribution.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::api;
using test::ApiFixture;
using test::FakeHttpServer;
using test::FakeResponse;

TEST(ProtectedRequest, OnlyGatewayAndIdentityPathsOutsideAuthAndPasswordAreProtected) {
    const BackendConfig config{"https://centre.example/api", "https://gw.example",
                               "https://id.example:8443"};
    const struct {
        const char* url;
        bool protectedRequest;
    } cases[] = {
        {"https://gw.example/v1/auth/login", false},
        {"https://gw.example/auth", false},
        {"https://gw.example/v1/app/password-reset", false},
        {"https://gw.example/v1/app/forgot/password", false},
        {"https://gw.example/v1/authors", true},
        {"https://gw.example/v1/app/bootstrap", true},
        {"https://gw.example:443/api/profile", true},
        {"https://GW.example/v1/me", true},
        {"https://id.example:8443/v1/me", true},
        {"https://id.example/v1/me", false},
        {"http://gw.example/v1/me", false},
        {"https://centre.example/api/students", false},
        {"https://other.example/v1/me", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTessalyProtectedRequest(QUrl(QString::fromLatin1(c.url)), config),
                  c.protectedRequest)
            << c.url;
}

TEST(ProtectedRequest, BearerIsReadOnlyFromAnExactBearerPrefix) {
    EXPECT_EQ(tessalyBearer(QStringLiteral("Bearer  abc ")), "abc");
    EXPECT_EQ(tessalyBearer(QStringLiteral("bearer abc")), std::nullopt);
    EXPECT_EQ(tessalyBearer(QStringLiteral("Basic abc")), std::nullopt);
    EXPECT_EQ(tessalyBearer(std::nullopt), std::nullopt);
}

TEST(UserAgent, PartsAreCleanedCutAndAnEmptyPartGivesNoHeader) {
    EXPECT_EQ(ClientBuildAttribution::compose({"1.2.17", "20"}, "linux", "release"),
              "Tessaly/1.2.17+20 (linux; release)");
    EXPECT_EQ(ClientBuildAttribution::compose({"1.2 beta/3", "2 0"}, "windows", "release"),
              "Tessaly/1.2beta3+20 (windows; release)");
    const QString sixty(60, u'7');
    EXPECT_EQ(ClientBuildAttribution::compose({sixty, "1"}, "linux", "debug"),
              "Tessaly/" + QString(48, u'7') + "+1 (linux; debug)");
    EXPECT_EQ(ClientBuildAttribution::compose({"1.0", " / "}, "linux", "release"), std::nullopt);
    EXPECT_EQ(ClientBuildAttribution::compose({"", "3"}, "linux", "release"), std::nullopt);
#ifdef Q_OS_LINUX
    EXPECT_EQ(ClientBuildAttribution::platformName(), "linux");
#endif
}

// A saved round and the updates page name the build; an empty host version must not blank it.
TEST(UserAgent, TheProductVersionIsTheHostsElseTheBuildsOwn) {
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    const auto build = ClientBuildAttribution::buildVersion();
    ASSERT_FALSE(build.version.isEmpty());
    EXPECT_EQ(ClientBuildAttribution::productVersion(),
              build.version + QLatin1Char('+') + build.buildNumber);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.4+7"));
    EXPECT_EQ(ClientBuildAttribution::productVersion(), QStringLiteral("3.1.4+7"));
    QCoreApplication::setApplicationVersion(before);
}

TEST(UserAgent, ReadFailureGivesNoneAndTheReadRunsOnce) {
    int reads = 0;
    ClientBuildAttribution failing([&]() -> QCoro::Task<AppVersionInfo> {
        ++reads;
        throw std::runtime_error("no version");
        co_return AppVersionInfo{};
    });
    EXPECT_EQ(test::runTask(failing.userAgent()), std::nullopt);
    EXPECT_EQ(test::runTask(failing.userAgent()), std::nullopt);
    EXPECT_EQ(reads, 1);
}

namespace {

struct ReportFixture : ApiFixture {
    ClientBuildAttribution attribution{[]() -> QCoro::Task<AppVersionInfo> {
                                           co_return AppVersionInfo{"2.0", "7"};
                                       },
                                       "linux", "release"};
    ReportFixture() {
        test::runTask(attribution.userAgent());
        tokens->main = QStringLiteral("a.b.c");
    }
    std::unique_ptr<http::HttpClient> interceptorClient(const QString& base) {
        http::BaseOptions options;
        options.baseUrl = base;
        auto client = std::make_unique<http::HttpClient>(options);
        client->addInterceptor(
            std::make_shared<TessalySessionInterceptor>(gate, config(), &attribution));
        return client;
    }
};

} // namespace

TEST(SessionInterceptor, ReportsProtectedOutcomesWithTheirBearerAndAddsTheUserAgent) {
    ReportFixture f;
    for (int status : {200, 401, 403, 500})
        f.server.on("GET", QStringLiteral("/v1/app/s%1").arg(status),
                    FakeResponse::json(status, Json::object()));
    f.server.on("GET", "/v1/auth/login", FakeResponse::json(401, Json::object()));
    auto client = f.interceptorClient(f.server.baseUrl() + "/v1");

    auto call = [&](const QString& path, QVariantMap extra = {},
                    QString auth = QStringLiteral("Bearer tok")) {
        http::HttpRequest r = client->newRequest("GET", path);
        r.extra = extra;
        if (!auth.isEmpty())
            r.headers.set("Authorization", auth);
        try {
            test::runTask(client->fetch(r));
        } catch (const http::HttpError&) {
        }
    };
    for (int status : {200, 401, 403, 500})
        call(QStringLiteral("/app/s%1").arg(status));
    EXPECT_EQ(f.gate->reports,
              (QStringList{"observe 200 tok", "reject tok", "observe 403 tok", "observe 500 tok"}));
    EXPECT_EQ(f.server.requests().first().header("User-Agent"), "Tessaly/2.0+7 (linux; release)");

    f.gate->reports.clear();
    call("/auth/login");                                // not protected
    call("/app/s401", {}, QString());                   // no bearer
    call("/app/s401", {}, QStringLiteral("Token tok")); // not a bearer
    for (const char* flag : {"skipAuth", "skipNodeAuth", "auth_skip_token"})
        call("/app/s401", {{QString::fromLatin1(flag), true}});
    EXPECT_TRUE(f.gate->reports.isEmpty()) << f.gate->reports.join(", ").toStdString();
    EXPECT_FALSE(
        f.server.requestsTo("/v1/auth/login").first().header("User-Agent")->startsWith("Tessaly/"));

    // A caller's own agent, in any letter case, stays.
    http::HttpRequest own = client->newRequest("GET", "/app/s200");
    own.headers.set("user-agent", "mine");
    test::runTask(client->fetch(own));
    EXPECT_EQ(f.server.requests().last().header("User-Agent"), "mine");
}

TEST(SessionInterceptor, OtherHostsAreNeverReported) {
    ReportFixture f;
    FakeHttpServer other;
    other.on("GET", "/v1/app/x", FakeResponse::json(401, Json::object()));
    auto client = f.interceptorClient(other.baseUrl() + "/v1");
    http::HttpRequest r = client->newRequest("GET", "/app/x");
    r.headers.set("Authorization", "Bearer tok");
    EXPECT_THROW(test::runTask(client->fetch(r)), http::HttpError);
    EXPECT_TRUE(f.gate->reports.isEmpty());
    EXPECT_FALSE(
        other.requests().first().header("User-Agent").value_or(QString()).startsWith("Tessaly/"));
}

TEST(AuthenticatedClient, ReportsBeforeTheCallerSeesTheAnswer) {
    ReportFixture f;
    f.server.on("GET", "/v1/app/bootstrap", FakeResponse::json(401, Json::object()));
    TessalyAuthenticatedClient client(nullptr, f.gate, f.config(), &f.attribution);
    http::HttpRequest r;
    r.path = f.server.baseUrl() + "/v1/app/bootstrap";
    r.headers.set("Authorization", "Bearer tok");
    const http::HttpResponse response = test::runTask(client.send(r));
    EXPECT_EQ(response.statusCode, 401);
    EXPECT_EQ(f.gate->reports, QStringList{"reject tok"});
    EXPECT_EQ(f.server.requests().first().header("User-Agent"), "Tessaly/2.0+7 (linux; release)");
}

TEST(SessionInterceptor, NoAgentIsAddedWhenTheBuildNumberCleansToNothing) {
    ApiFixture f;
    ClientBuildAttribution blank(
        []() -> QCoro::Task<AppVersionInfo> {
            co_return AppVersionInfo{"1.0", "++"};
        },
        "linux", "release");
    EXPECT_EQ(test::runTask(blank.userAgent()), "Tessaly/1.0+++ (linux; release)") << "+ is kept";
    ClientBuildAttribution empty(
        []() -> QCoro::Task<AppVersionInfo> {
            co_return AppVersionInfo{"1.0", " ~ "};
        },
        "linux", "release");
    test::runTask(empty.userAgent());
    f.server.on("GET", "/v1/app/x", FakeResponse::json(200, Json::object()));
    http::BaseOptions options;
    options.baseUrl = f.server.baseUrl() + "/v1";
    http::HttpClient client(options);
    client.addInterceptor(std::make_shared<TessalySessionInterceptor>(f.gate, f.config(), &empty));
    test::runTask(client.get("/app/x"));
    EXPECT_FALSE(f.server.requests()
                     .first()
                     .header("User-Agent")
                     .value_or(QString())
                     .startsWith("Tessaly/"));
}
