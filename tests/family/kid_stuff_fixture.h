/*
 * Runs the rewards side of a kid's page against a fake service and a temporary database. SetUp()
 * opens the cache, a test seeds the service, and make() or options() then wires a controller to
 * both. The scope, token and service address are read through callbacks at the time of each call,
 * so a test can change those members after building a controller.
 */
#pragma once

#include "app/features/family_core/player_client.h"
#include "app/features/family_presentation/kid_stuff_controller.h"
#include "app/features/gamification/reward_account_store.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/process_state.h"
#include "tests/support/reward_documents.h"
#include "tests/support/temp_database.h"

#include <memory>

namespace tessaly::test {

// "My stuff" over the fake rewards service on loopback and a real SQLite file for the rewards
// cache, with an arcade journal the test hands in.
class KidStuffFixture : public ProcessStateFixture {
protected:
    std::unique_ptr<FakeRewardsService> service = std::make_unique<FakeRewardsService>();
    std::unique_ptr<TempDatabase> tmp;
    // Names the same three ids as the bearer token below, so a test that changes one should
    // consider the other.
    std::optional<QString> syncScope = QStringLiteral(R"(["u1","t1","c1"])");
    QString bearer = FakeRewardsService::token("u1", "t1", "c1");
    // Declared after tmp so that it is destroyed first, while the database helper it points to
    // still exists.
    std::unique_ptr<gamification::RewardAccountStore> store;

    void SetUp() override {
        ProcessStateFixture::SetUp();
        openCache();
    }

    void openCache() {
        // The old store holds a pointer into the old database, so it goes before tmp is replaced.
        // The new tables must exist before the new store is built.
        store.reset();
        tmp = std::make_unique<TempDatabase>();
        runTask(tmp->helper().open());
        runTask(tmp->helper().ensureTablesExist());
        runTask(gamification::RewardAccountStore::ensureTables(tmp->helper()));
        store = std::make_unique<gamification::RewardAccountStore>(
            gamification::RewardAccountStore::Dependencies{
                &tmp->helper(), {}, [this]() -> QCoro::Task<std::optional<QString>> {
                    const std::optional<QString> scope = syncScope;
                    co_return scope;
                }});
    }

    // A new service and an empty cache, for the next row of a table.
    void resetService() {
        service = std::make_unique<FakeRewardsService>();
        openCache();
    }

    family::KidStuffOptions options() {
        family::KidStuffOptions o;
        // A plain pointer: the controller must not be used after openCache() or resetService() has
        // replaced the store.
        o.appearance.store = store.get();
        o.appearance.repository = [this](bool home) {
            family::FamilyRepositoryOptions r;
            r.scope = [this] { return answerText(syncScope); };
            r.token = [this] { return answerText(bearer); };
            r.gate = std::make_shared<SilentGate>();
            r.gatewayBaseUrl = [this]() -> QString { return service->origin() + "/v1"; };
            return std::make_shared<family::ChildRewardsRepository>(home, r);
        };
        return o;
    }

    std::unique_ptr<family::KidStuffController>
    make(std::optional<QString> arcadeId, std::optional<QString> rewardPlayer,
         std::optional<family::KidArcadeJournal> journal) {
        family::KidStuffOptions o = options();
        // Without a journal the option stays as options() left it, which differs from handing in
        // an empty journal.
        if (journal)
            o.journal = [journal](QString) -> QCoro::Task<family::KidArcadeJournal> {
                const family::KidArcadeJournal copy = *journal;
                co_return copy;
            };
        return std::make_unique<family::KidStuffController>(std::move(arcadeId),
                                                            std::move(rewardPlayer), o);
    }
};

} // namespace tessaly::test
