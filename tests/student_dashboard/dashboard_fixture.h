/*
 * Builds a learner's dashboard stack for each test: SetUp wires the database, sync service,
 * gateway client, cloud settings and migration together and bundles them into the services every
 * controller is made from. Tests seed learner rows, cloud settings or assets, create a controller
 * with controllerFor, wait for its loads with settle, then read the database and queue back.
 * Session links, clock and counters are shared by all these parts, so the order inside SetUp
 * matters. TearDown waits for controllers and migrations to finish before the base fixture goes.
 */
#pragma once

// A learner's dashboard over a real database file, the real outbox and settings repository,
// the fake gateway (outbox, settings snapshot, home lessons) and the learner's cloud copies on
// the local cloud server.

#include "app/api/gateway_client.h"
#include "app/api/node_api_client.h"
#include "app/api/outbox_operations.h"
#include "app/features/public/home_task_results.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/student_dashboard/state/student_dashboard_controller.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/sync/node_sync_service.h"
#include "app/utils/student_asset_utils.h"
#include "tests/api/api_fakes.h"
#include "tests/student_sync/student_sync_fixture.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/fake_settings_snapshots.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tessaly::test {

// Accepts whatever it is told and never asks for a login, so a rejected request in a test has no
// effect on the session through this gate.
class QuietDashboardGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The revision stays 0 and no change is ever in progress, so the session looks the same before and
// after a request.
class SteadyScope : public api::SessionScopeLink {
public:
    int revision() const override { return 0; }
    bool credentialChangeInProgress() const override { return false; }
};

// Creates missing parent folders and truncates an existing file. The default content makes the
// file non-empty for tests that only need it to exist.
inline void writeFile(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

class DashboardFixture : public StudentSyncFixture {
protected:
    static inline const QString kSettingsDoc =
        QStringLiteral("tenants/t1/students/ana/settings/main");

    void SetUp() override {
        StudentSyncFixture::SetUp();
        // The links must be filled before they go into the outbox and gateway options further
        // down.
        links.tokens = bearer;
        links.gate = std::make_shared<QuietDashboardGate>();
        links.scope = std::make_shared<SteadyScope>();
        bearer->main = QStringLiteral("a.b.c");
        bearer->node = QStringLiteral("a.b.c");

        // The same scope string is given to the database here and to the sync service below;
        // change both together.
        db().setLearnerOutboxScope([]() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral(R"(["user-1","t1","c1"])");
        });
        sync::NodeSyncService::Dependencies d;
        d.database = &db();
        d.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral(R"(["user-1","t1","c1"])");
        };
        d.recordRewardsUpgrade = [](QString, QString) -> QCoro::Task<void> { co_return; };
        sync::NodeOutboxAccessOptions access;
        access.isAffiliated = [] { return true; };
        access.readCredential = []() -> QCoro::Task<QString> { co_return QStringLiteral("a.b.c"); };
        access.isPlayerCredential = [](const QString&) { return false; };
        access.client.config = gateway.config();
        access.client.links = links;
        d.gatewayAccess = sync::nodeOutboxAccess(access);
        outbox = std::make_unique<sync::NodeSyncService>(d);

        api::GatewayClient::Options g;
        g.config = gateway.config();
        g.links = links;
        gatewayClient = std::make_shared<api::GatewayClient>(g);
        auto client = gatewayClient;
        // The lambda holds its own shared pointer to the client, so the client lives as long as
        // this repository can call it.
        settingsCloud = std::make_shared<student_sync::StudentSettingsCloudRepository>(
            [client](QString slug) { return client->getStudentSettingsSnapshot(std::move(slug)); },
            scopes);
        repositories::SettingsRepositoryOptions o;
        o.database = &db();
        o.outbox = outbox.get();
        o.cloud = settingsCloud;
        // Read through the fixture at each call, so a test moves time by assigning nowMs.
        o.clockMs = [this] { return nowMs; };
        settings = std::make_shared<repositories::SettingsRepository>(o);
        migration = makeMigration();
        stories = std::make_shared<stories::CentreStoryRepo>(documents.path());
        // A failure here skips the test body, but TearDown still runs and dereferences migration,
        // which is why migration is made earlier.
        ASSERT_TRUE(bundle.isValid());
        utils::AssetManifestCache::setBundleFolder(bundle.path());
        // Comes last because makeServices copies the shared pointers set above; called sooner, it
        // would copy null ones.
        services = makeServices();
    }
    void TearDown() override {
        // Work a controller started holds it until it ends; it must end on this test's services.
        EXPECT_TRUE(waitUntil(
            [this] {
                for (const auto& c : tracked)
                    if (!c.expired())
                        return false;
                return true;
            },
            30000));
        // Expectations rather than assertions, so a timeout is reported and the rest of the
        // teardown still runs.
        EXPECT_TRUE(waitUntil([this] { return migration->runningCount() == 0; }, 30000));
        test::pump(200); // a report-card refresh started without waiting
        // The bundle folder was set through a static call and would outlast this fixture, whose
        // temporary folder is deleted with it.
        utils::AssetManifestCache::resetForTests();
        StudentSyncFixture::TearDown();
    }

    student_dashboard::StudentDashboardServices makeServices() {
        student_dashboard::StudentDashboardServices s;
        s.database = &db();
        s.settings = settings;
        s.migration = migration;
        s.cloudResults = results;
        s.reportCards = cards;
        api::NodeApiClient::Options home;
        home.config = gateway.config();
        home.links = links;
        // A coroutine lambda reads its captures from the lambda object, so the callable stored
        // here must stay alive until a call has ended.
        s.homeResults = [home](QString slug) -> QCoro::Task<QList<QVariantMap>> {
            auto load = parent::loadCompletedHomeResults(home, slug);
            const QList<Json> rows = co_await std::move(load);
            QList<QVariantMap> out;
            for (const Json& row : rows)
                out.append(db::variantMapFromJson(row));
            co_return out;
        };
        s.centreStories = stories;
        s.invalidateStudents = [this] { ++invalidations; };
        return s;
    }

    std::shared_ptr<student_dashboard::StudentDashboardController>
    controllerFor(const QVariantMap& student, const QString& slug = QStringLiteral("ana")) {
        auto c = std::make_shared<student_dashboard::StudentDashboardController>(services);
        c->build({slug, student});
        // Held weakly, so that tracking does not keep a controller alive and TearDown can tell
        // when its last owner has let go.
        tracked.push_back(c);
        return c;
    }
    void settle(student_dashboard::StudentDashboardController& c) {
        runTask(c.startLoadsSettled());
    }
    // Replaces the whole document, so fields left out are gone afterwards. The path is fixed to
    // the learner "ana", whatever slug the test's controller uses.
    void putCloudSettings(app::cloud::FieldMap fields) {
        runTask(other->set(app::cloud::DocumentRef::at(kSettingsDoc), std::move(fields),
                           app::cloud::SetMode::Overwrite));
    }
    // A learner row with its lesson columns.
    void addLearnerRow(const QString& slug, const QVariantMap& columns = {}) {
        addLearner(slug);
        // Column names cannot be bound as SQL parameters, so they go into the text while the
        // values are bound. The row has to exist first, since an UPDATE that matches nothing
        // changes nothing.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            tmp.exec(QStringLiteral("UPDATE students SET %1 = ? WHERE slug = ?").arg(it.key()),
                     {it.value(), slug});
    }
    // Gives an empty map when the learner has no row.
    QVariantMap row(const QString& slug = QStringLiteral("ana")) {
        const auto rows = tmp.rows(QStringLiteral("SELECT * FROM students WHERE slug = ?"), {slug});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }
    // Matches on the operation alone, so rows queued for other learners are included.
    QList<QVariantMap> queued(const QString& op) {
        return tmp.rows(QStringLiteral("SELECT * FROM sync_queue WHERE op = ?"), {op});
    }
    // An asset in the fixture bundle ("assets/LEVEL2/STORY1.SPL").
    void asset(const QString& key) {
        writeFile(QDir(bundle.path()).filePath(key));
        utils::AssetManifestCache::setBundleFolder(bundle.path());
    }

    FakeGateway gateway;
    FakeSettingsSnapshots snapshots{gateway};
    std::shared_ptr<FakeBearerSource> bearer = std::make_shared<FakeBearerSource>();
    api::SessionLinks links;
    // Declared before settings, which keeps a raw pointer to it: members are destroyed in reverse
    // order, so the service outlives the fixture's own reference to the repository.
    std::unique_ptr<sync::NodeSyncService> outbox;
    std::shared_ptr<api::GatewayClient> gatewayClient;
    std::shared_ptr<student_sync::StudentSettingsCloudRepository> settingsCloud;
    std::shared_ptr<repositories::SettingsRepository> settings;
    std::shared_ptr<student_sync::StudentCloudMigrationService> migration;
    std::shared_ptr<stories::CentreStoryRepo> stories;
    QTemporaryDir documents;
    QTemporaryDir bundle;
    student_dashboard::StudentDashboardServices services;
    std::vector<std::weak_ptr<student_dashboard::StudentDashboardController>> tracked;
    qint64 nowMs = 5000;
    int invalidations = 0;
};

} // namespace tessaly::test
