/*
 * Sets up what a centre dashboard facade needs, so that a test calls make() and then steers the
 * facade through the fixture's fields. Callbacks read fields such as nowMs, cloudReady and ids at
 * the moment they are called, while useMemoryStore, timing and readLimit are read inside make()
 * and must be set before it. Facades made in one test share the database, outbox, tokens and
 * preferences. SetUp() and TearDown() both reset process-wide state, so that one test does not see
 * what another left.
 */
#pragma once

// A centre dashboard facade over a real database file and outbox that send to the fake gateway,
// the roster mirror on the loopback cloud server (or an in-process store for the watch), and a
// signed-in centre for the alias ids.

#include "app/api/api_client.h"
#include "app/api/gateway_client.h"
#include "app/app_contract/tessaly_api_client.h"
#include "app/core/log.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/repositories/gateway_parent_repository.h"
#include "app/roster/centre_roster_repository.h"
#include "app/services/scope_changes.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/sync/sync_queue_store.h"
#include "tests/api/api_fakes.h"
#include "tests/cloud/document_store_fixture.h"
#include "tests/support/memory_document_store.h"
#include "tests/sync/outbox_fixture.h"

namespace tessaly::test {

inline const QString kCentre = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
inline const QString kTenant = QStringLiteral("t1");
inline const QString kDay = QStringLiteral("2024-05-06");

class CentreTest : public app::cloud::test::DocumentStoreTest {
protected:
    void SetUp() override {
        DocumentStoreTest::SetUp();
        cloud = makeStore(identity);
        institution::InstitutionDashboardFacade::resetForTests();
        storage::SyncQueueStore::forgetDrainTimes();
        Preferences::setInstance(prefs);
        tokens->node = QStringLiteral("a.b.c");
        runTask(out.tmp.helper().open());
        // The sink captures this, so TearDown() has to remove it before the fixture is gone; a
        // later log line would otherwise be written to a destroyed list.
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    void TearDown() override {
        // The facades go first: they were given pointers to the outbox, the database and tenants,
        // and should not be alive while the shared state is reset.
        facades.clear();
        setDebugLogSink({});
        institution::InstitutionDashboardFacade::resetForTests();
        SessionScopeChanges::resetForTests();
    }

    // The returned reference lasts until TearDown(). facades holds pointers, so a second make()
    // can grow the vector without moving the first facade.
    institution::InstitutionDashboardFacade& make() {
        roster::CentreRosterOptions o;
        o.database = &out.tmp.helper();
        o.session = [] { return std::optional<AppSession>(); };
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        o.preferences = [this]() -> Preferences& { return *prefs; };
        api::ApiClient::Options a;
        a.config = out.gateway.config();
        a.links = links();
        api::GatewayClient::Options g;
        g.config = out.gateway.config();
        g.links = links();
        institution::InstitutionDashboardFacade::Deps d;
        d.backend = out.gateway.config();
        d.links = links();
        d.database = &out.tmp.helper();
        d.roster = std::make_shared<roster::CentreRosterRepository>(o);
        d.outbox = out.service.get();
        d.clockMs = [this] { return nowMs; };
        d.contract = std::make_shared<contract::TessalyApiClient>(
            std::make_shared<api::ApiClient>(out.gateway.config().gatewayOrigin(), a));
        d.documents = useMemoryStore ? std::shared_ptr<app::cloud::DocumentStore>(memory) : cloud;
        d.cloudInitialised = [this] { return cloudReady; };
        d.sessionIds = [this] { return ids; };
        d.guardians = std::make_shared<repositories::GatewayParentRepository>(
            repositories::GatewayParentRepository::Deps{
                std::make_shared<api::GatewayClient>(g), &tenants, tokens,
                [p = prefs]() -> Preferences& { return *p; }});
        d.clearLocalSession = [this]() -> QCoro::Task<void> {
            ++signOuts;
            co_return;
        };
        d.watchTiming = timing;
        d.rosterReadLimit = readLimit;
        facades.push_back(std::make_unique<institution::InstitutionDashboardFacade>(d));
        return *facades.back();
    }

    api::SessionLinks links() const { return {tokens, gate, scope}; }
    // A document's fields as plain JSON, read from the cloud server.
    QStringList cloudIds(const QString& collection) {
        // Asks the server as the read source, so the ids are those of documents that arrived
        // there. Just the ids are returned, in the snapshot's order.
        const auto snap =
            runTask(cloud->get(app::cloud::Query::all(app::cloud::CollectionRef::at(collection)),
                               app::cloud::ReadSource::Server));
        QStringList ids;
        for (const auto& doc : snap.docs)
            ids << doc.id();
        return ids;
    }
    QStringList logged(const QString& part) const {
        // Hides the fixture's outbox of the same name inside this method. The match below is
        // case-sensitive, and an empty part matches every line.
        QStringList out;
        for (const QString& line : log)
            if (line.contains(part))
                out << line;
        return out;
    }

    SendingOutbox out;
    std::shared_ptr<FakeBearerSource> tokens = std::make_shared<FakeBearerSource>();
    std::shared_ptr<FakeGate> gate = std::make_shared<FakeGate>();
    std::shared_ptr<FakeScope> scope = std::make_shared<FakeScope>();
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    // Must stay below prefs, whose pointer it takes: members are initialised in the order of their
    // declaration.
    session::ActiveTenantStore tenants{prefs.get()};
    session::FranchiseSessionIds ids{kCentre, kTenant};
    std::shared_ptr<app::cloud::DocumentStore> cloud;
    std::shared_ptr<MemoryDocumentStore> memory = std::make_shared<MemoryDocumentStore>();
    bool useMemoryStore = false;
    bool cloudReady = true;
    // Read as Unix milliseconds, this is 12:53:20 UTC on kDay, so the facade's clock and the
    // tests' day agree.
    qint64 nowMs = 1'715'000'000'000;
    int signOuts = 0;
    institution::RosterWatchTiming timing;
    std::chrono::milliseconds readLimit{20000};
    QStringList log;
    std::vector<std::unique_ptr<institution::InstitutionDashboardFacade>> facades;
};

} // namespace tessaly::test
