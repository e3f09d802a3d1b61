/*
 * Wires a real arcade cloud service to a fake rewards server and a temporary database, so tests
 * can drive whole reward rounds without a network service. Construction prepares the tables,
 * registers the learner and builds the service from callbacks that reach back into this object.
 * Those callbacks read the token at call time, so the account follows its current value. Because
 * they capture this, the object must stay where it was built.
 */
#pragma once

#include "app/core/http/http_transport.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/temp_database.h"

namespace tessaly::test {

// The arcade cloud service of learner "ana" (tenant t1, centre c1) against the fake rewards
// service, over a database of the application's schema.
struct RoundService {
    FakeRewardsService fake;
    // Declared before accounts, which takes the address of its helper. Members are destroyed in
    // reverse order, so the database outlives both the account store and the cloud service.
    TempDatabase tmp;
    // May be replaced by a test to change the signed-in account; the readers below parse it again
    // on each call.
    QString token = FakeRewardsService::token("u1", "t1", "c1");
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &tmp.helper(), [](const QString&) {},
        [this]() -> QCoro::Task<std::optional<QString>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            // A token that yields no session gives an empty scope instead of an error.
            const std::optional<QString> scope =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return scope;
        }}};
    std::unique_ptr<arcade::ArcadeCloudService> cloud;

    // Tests of slow or silent servers can pass a shorter timeout than the 12 seconds used by
    // default.
    explicit RoundService(std::chrono::milliseconds timeout = std::chrono::seconds(12)) {
        runTask(tmp.helper().open());
        runTask(tmp.helper().ensureTablesExist());
        runTask(tmp.helper().ensureGameProgressTable());
        fake.server().addLearner("t1", "ana");
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = [this]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            co_return session;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
        // Copies the shared pointer, so the callback keeps the transport alive by itself.
        d.send = [t = transport](http::HttpRequest request) { return t->send(std::move(request)); };
        // The explicit QString matters where Qt's string builder is enabled: the bare sum would
        // then be an expression object, not a string.
        d.gatewayBaseUrl = [this] { return QString(fake.origin() + QStringLiteral("/v1")); };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        d.requestTimeout = timeout;
        cloud = std::make_unique<arcade::ArcadeCloudService>(std::move(d));
    }

    // Dereferences the session unchecked, so the token must be a valid one here.
    QString owner() const {
        return arcade::ArcadeCloudSession::fromToken(token)->rewardsScopeKey();
    }
    // Caches the learner's account as a sync would, without recovering anything.
    void syncAccount(const QString& learner = QStringLiteral("ana")) {
        runTask(cloud->_syncRewardAccount(*arcade::ArcadeCloudSession::fromToken(token), learner,
                                          false));
    }
    gamification::RewardScopeReader scope() {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            const std::optional<QString> key =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return key;
        };
    }
    // The links hold plain addresses, so this object and the journal must outlive the coordinator
    // that uses them.
    gamification::WordRewardCoordinator::Links links(gamification::WordRewardJournal& journal) {
        return {cloud.get(), &accounts, &journal, scope()};
    }
    // Journal rows as "session_id:complete:settled", oldest first.
    QStringList rows(const char* table) const {
        // The table name is joined into the SQL because SQL cannot bind identifiers; pass fixed
        // names only. A complete, unsettled row s1 reads "s1:1:0".
        QStringList out;
        for (const auto& r : tmp.rows(QStringLiteral("SELECT session_id, complete, settled FROM ") +
                                      QLatin1String(table) + QStringLiteral(" ORDER BY rowid")))
            out << r.value(QStringLiteral("session_id")).toString() + QLatin1Char(':') +
                       r.value(QStringLiteral("complete")).toString() + QLatin1Char(':') +
                       r.value(QStringLiteral("settled")).toString();
        return out;
    }
};

} // namespace tessaly::test
