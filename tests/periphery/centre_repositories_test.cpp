/*
 * Tests how lists of centres are found, from three sides: a repository that caches a directory in
 * memory and in preferences, one that asks a gateway for a tenant's centres, and one that reads
 * franchise rows from a local database. The directory tests move a hand-set clock to reach the age
 * limits, and count calls to fake sources to tell a cached answer from a fetched one. The gateway
 * tests script a fake server path by path and then look at which requests arrived. The mapping
 * test between them fixes how loosely typed JSON becomes a CentreVm.
 */
#include "app/api/gateway_client.h"
#include "app/core/preferences.h"
#include "app/repositories/centre_repositories.h"
#include "app/session/tenant/active_tenant_store.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::repositories;
using test::FakeResponse;

namespace {

class FakeSource : public CentresSource {
public:
    QList<CentreVm> answer;
    int calls = 0;
    QCoro::Task<QList<CentreVm>> fetchCentres() override {
        ++calls;
        // Returning a copy leaves answer intact, so a repeated fetch gets the same list.
        QList<CentreVm> copy = answer;
        co_return copy;
    }
};

QStringList slugs(const QList<CentreVm>& centres) {
    QStringList out;
    // A centre without a slug shows as "-" and keeps its place, so a comparison still sees it.
    for (const auto& c : centres)
        out << c.slug.value_or(QStringLiteral("-"));
    return out;
}

CentreVm named(const QString& slug) {
    return CentreVm::fromMap(Json{{"slug", json::toStd(slug)}, {"name", json::toStd(slug)}});
}

struct DirectoryFixture {
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::shared_ptr<FakeSource> main = std::make_shared<FakeSource>();
    std::shared_ptr<FakeSource> local = std::make_shared<FakeSource>();
    QDateTime now = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);
    // Declared last because members are built in order and this one takes the sources and the
    // preferences. The clock lambda captures this, so a fixture must stay where it was created;
    // changing now moves the repository's time.
    CentresRepositoryImpl repo{{main, local, prefs.get(), [this] { return now; }}};

    // Writes both halves of a stored copy, the JSON list and its time in milliseconds. For 23
    // hours the time is 82800 seconds before now.
    void cacheWrittenAgo(qint64 hours, const QList<CentreVm>& centres) {
        Json list = Json::array();
        for (const auto& c : centres)
            list.push_back(c.toMap());
        test::runTask(prefs->setString(CentresRepositoryImpl::kCacheKey,
                                       QString::fromUtf8(json::dump(list))));
        test::runTask(prefs->setInt(CentresRepositoryImpl::kCacheTimeKey,
                                    now.addSecs(-hours * 3600).toMSecsSinceEpoch()));
    }
    QList<CentreVm> fetch() { return test::runTask(repo.fetchCentres()); }
};

} // namespace

TEST(CentresRepository, ACopyYoungerThanADayIsUsedAndThenServedFromMemory) {
    DirectoryFixture f;
    // The two slugs differ so that the result tells which place answered.
    f.main->answer = {named("from-gateway")};
    f.cacheWrittenAgo(23, {named("cached")});
    EXPECT_EQ(slugs(f.fetch()), QStringList{"cached"});
    EXPECT_EQ(f.main->calls, 0);

    // Memory answers for 24 hours from this fetch, whatever the store holds now.
    test::runTask(f.prefs->remove(CentresRepositoryImpl::kCacheKey));
    // The stored copy would now be 46 hours old, but the memory copy is 23 hours old because its
    // age counts from the fetch.
    f.now = f.now.addSecs(23 * 3600);
    EXPECT_EQ(slugs(f.fetch()), QStringList{"cached"});
    EXPECT_EQ(f.main->calls, 0);
}

TEST(CentresRepository, ADayOldCopyIsNotUsedAndSourcesFallBackInOrder) {
    DirectoryFixture f;
    // Exactly 24 hours is already too old. The main source is then asked, its empty list counts as
    // no answer, and the local source is tried.
    f.cacheWrittenAgo(24, {named("cached")});
    f.local->answer = {named("local")};
    EXPECT_EQ(slugs(f.fetch()), QStringList{"local"});
    EXPECT_EQ(f.main->calls, 1);
    const auto stored = json::parse(f.prefs->getString(CentresRepositoryImpl::kCacheKey)->toUtf8());
    EXPECT_EQ((*stored)[0]["slug"], "local") << "a non-empty list replaces the copy";
    // The time is rewritten along with the list; a new list under the old time would be stale at
    // once.
    EXPECT_EQ(f.prefs->getInt(CentresRepositoryImpl::kCacheTimeKey), f.now.toMSecsSinceEpoch());
}

TEST(CentresRepository, BothSourcesEmptyIsRememberedButNotStored) {
    DirectoryFixture f;
    EXPECT_TRUE(f.fetch().isEmpty());
    EXPECT_TRUE(f.fetch().isEmpty());
    EXPECT_EQ(f.main->calls, 1) << "the empty list is held in memory";
    EXPECT_FALSE(f.prefs->containsKey(CentresRepositoryImpl::kCacheKey));
    EXPECT_FALSE(f.prefs->containsKey(CentresRepositoryImpl::kCacheTimeKey));
}

TEST(CentreVm, GatewayAndMapMappings) {
    // A single numeric id is turned into text and fills all four identifying fields.
    const auto main = CentreVm::fromGateway({{"displayName", "Main Branch"}, {"centreId", 12}});
    ASSERT_TRUE(main);
    EXPECT_EQ(main->id, "12");
    EXPECT_EQ(main->slug, "12");
    EXPECT_EQ(main->franchiseId, "12");
    EXPECT_EQ(main->sourceId, "12");
    EXPECT_EQ(main->name, "Main Branch");
    EXPECT_FALSE(main->latitude);
    EXPECT_FALSE(CentreVm::fromGateway({{"name", "No id"}})) << "nothing to address it by";
    EXPECT_EQ(CentreVm::fromGateway({{"slug", "s"}})->name, "Centre");

    // Unlike fromGateway, fromMap does not fill a missing slug from the id.
    const CentreVm seven = CentreVm::fromMap(Json{{"id", 7}});
    EXPECT_EQ(seven.id, "7");
    EXPECT_FALSE(seven.slug);
    EXPECT_EQ(seven.toMap()["id"], "7");
    // Comparing text fixes more than the values: missing ones are written as null instead of being
    // left out, and the keys keep this order, which is not alphabetical.
    EXPECT_EQ(seven.toMap().dump(),
              R"({"slug":null,"franchise_id":null,"id":"7","name":"Centre","city":null,)"
              R"("province":null,"latitude":null,"longitude":null,"distance":null,)"
              R"("distance_available":false})");

    // Numeric text is converted, while text that is no number gives no latitude instead of an
    // error or zero.
    struct Case {
        Json latitude;
        std::optional<double> expected;
    } cases[] = {{"-33.9", -33.9}, {"n/a", std::nullopt}, {18.4, 18.4}, {Json(), std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(CentreVm::fromMap(Json{{"slug", "x"}, {"latitude", c.latitude}}).latitude,
                  c.expected)
            << c.latitude.dump();
}

namespace {

struct TenantFixture : test::ApiFixture {
    // Declared before repo, which is built with it, so that it is also destroyed after the fixture
    // lets go of repo.
    session::ActiveTenantStore tenants{prefs.get()};
    std::shared_ptr<GatewayTenantRepository> repo;
    TenantFixture() {
        tokens->main = QStringLiteral("a.b.c");
        api::GatewayClient::Options o;
        o.config = config();
        o.links = links();
        repo = std::make_shared<GatewayTenantRepository>(std::make_shared<api::GatewayClient>(o),
                                                         tenants);
    }
};

const Json kCentre = {{"centreId", "c1"}, {"franchiseSlug", "north"}, {"name", "North"}};

} // namespace

TEST(GatewayTenantRepository, TheSecondPathAnswersWhenTheAdminPathFails) {
    TenantFixture f;
    // The active tenant is taken from the profile, and its t1 then appears in the centre paths. A
    // 500 on the admin path does not fail the call, and since the second path yields a centre the
    // configuration is not read.
    f.server.on("GET", "/api/profile", FakeResponse::json(200, Json{{"tenantId", "t1"}}));
    f.server.on("GET", "/v1/admin/tenants/t1/centres", FakeResponse::json(500, Json::object()));
    f.server.on("GET", "/v1/tenants/t1/centres",
                FakeResponse::json(200, Json{{"items", Json::array({kCentre, Json{{"x", 1}}})}}));
    const auto centres = test::runTask(f.repo->listCentresForActiveTenant());
    ASSERT_EQ(centres.size(), 1) << "a centre without any id is skipped";
    EXPECT_EQ(centres[0].id, "c1");
    EXPECT_EQ(centres[0].slug, "north");
    EXPECT_EQ(f.server.count("GET", "/v1/tenants/t1/config"), 0);
}

TEST(GatewayTenantRepository, EmptyPathsFallToTheConfiguration) {
    TenantFixture f;
    // A successful but empty list is passed over just like a failed one. Of the two entries in the
    // configuration, the text "skip" is dropped, which leaves one.
    f.server.on("GET", "/v1/admin/tenants/t1/centres", FakeResponse::json(200, Json::array()));
    f.server.on("GET", "/v1/tenants/t1/centres", FakeResponse::json(200, Json::array()));
    f.server.on("GET", "/v1/tenants/t1/config",
                FakeResponse::json(200, Json{{"centres", Json::array({kCentre, "skip"})}}));
    EXPECT_EQ(test::runTask(f.repo->listCentresForTenant("t1")).size(), 1);

    // Registering the path again replaces its answer. A centres value that is no list counts as
    // empty, whereas the 502 below is an error because no further source is left.
    f.server.on("GET", "/v1/tenants/t1/config", FakeResponse::json(200, Json{{"centres", 3}}));
    EXPECT_TRUE(test::runTask(f.repo->listCentresForTenant("t1")).isEmpty());
    f.server.on("GET", "/v1/tenants/t1/config", FakeResponse::json(502, Json::object()));
    EXPECT_ANY_THROW(test::runTask(f.repo->listCentresForTenant("t1")))
        << "a failed configuration read fails the call";
    // A blank id gives an empty list and does not throw, unlike ".." in the next test.
    EXPECT_TRUE(test::runTask(f.repo->listCentresForTenant("  ")).isEmpty());
}

TEST(GatewayTenantRepository, ATenantIdIsOneEncodedPathSegment) {
    TenantFixture f;
    // One object answers all paths. The first two requests do not accept its centres key as their
    // list, so the call goes on to the configuration and all three targets are recorded.
    f.server.fallback([](const test::RecordedRequest&) {
        return FakeResponse::json(200, Json{{"centres", Json::array({kCentre})}});
    });
    EXPECT_EQ(test::runTask(f.repo->listCentresForTenant("a/b?c")).size(), 1);
    QStringList targets;
    for (const auto& r : f.server.requests())
        targets << r.rawTarget.section(u'?', 0, 0);
    EXPECT_EQ(targets,
              (QStringList{"/v1/admin/tenants/a%2Fb%3Fc/centres", "/v1/tenants/a%2Fb%3Fc/centres",
                           "/v1/tenants/a%2Fb%3Fc/config"}));
    EXPECT_ANY_THROW(test::runTask(f.repo->listCentresForTenant("..")));
    EXPECT_EQ(f.server.requests().size(), 3) << "a refused id sends nothing";
}

TEST(LocalDbCentresRepository, FranchiseRowsByName) {
    test::TempDatabase db;
    EXPECT_TRUE(test::runTask(db.helper().getAllFranchises()).isEmpty()); // makes the table
    // Beta is inserted first, so finding Alpha first shows that the result is sorted by name.
    // Alpha's id comes from franchise_id and its sourceId from the row id 2; Beta's latitude is
    // stored as text and comes back as a number.
    db.exec("INSERT INTO franchises (id, franchise_id, slug, name, latitude) VALUES "
            "(1, 'f-b', 'beta', 'Beta', '-33.9'), (2, 'f-a', NULL, 'Alpha', NULL)");
    LocalDbCentresRepository local(db.helper());
    const auto centres = test::runTask(local.fetchCentres());
    ASSERT_EQ(centres.size(), 2);
    EXPECT_EQ(centres[0].name, "Alpha");
    EXPECT_EQ(centres[0].id, "f-a");
    EXPECT_EQ(centres[0].sourceId, "2");
    EXPECT_EQ(centres[1].latitude, -33.9);
}
