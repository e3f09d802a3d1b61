/*
 * Puts a cloud service, an account store and a real database file together around a loopback
 * rewards service, so that store tests run through actual HTTP and SQL. The token is the shared
 * state: the account store derives its scope from it and the cloud service its session, both at
 * the time of the call, so changing it switches the identity of both. A test usually syncs the
 * account first, acts through a store, and then reads the balance or the command journal to see
 * what was kept.
 */
#pragma once

#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/reward_account_store.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/reward_documents.h"
#include "tests/support/temp_database.h"

namespace tessaly::test {

// The Razur store of "ana" against the loopback rewards service on a real database file: three
// store frames of 1, 2 and 9 Razur, ana with 5 Razur earned and the first frame bought.
struct StoreArcade {
    // Declaration order matters: accounts and service are built from the members above them and
    // are destroyed before them.
    FakeRewardsService fake;
    TempDatabase tmp;
    QString token = FakeRewardsService::token("u1", "t1", "c1");
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &tmp.helper(), [](const QString&) {},
        [this]() -> QCoro::Task<std::optional<QString>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            const std::optional<QString> scope =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return scope;
        }}};
    std::unique_ptr<arcade::ArcadeCloudService> service = make();

    static Json frame(int n, int price) {
        Json item = storeItem(storeItemId(n), price);
        item.erase("ignored");
        return item;
    }

    StoreArcade() {
        runTask(tmp.helper().open());
        runTask(tmp.helper().ensureTablesExist());
        runTask(tmp.helper().ensureGameProgressTable());
        rewards::LearnerSeed seed;
        seed.purchases = {{storeItemId(1), 1000}};
        for (int n : {1, 2, 3})
            fake.server().addStoreItem(frame(n, n == 3 ? 9 : n));
        fake.server().addLearner("t1", "ana", seed);
    }

    // The callbacks hold this, so the fixture must stay where it was built. A further call gives a
    // fresh service over the same database, accounts and transport.
    std::unique_ptr<arcade::ArcadeCloudService> make() {
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = [this]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            co_return session;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
        d.send = [t = transport](http::HttpRequest request) { return t->send(std::move(request)); };
        d.gatewayBaseUrl = [this] { return QString(fake.origin() + QStringLiteral("/v1")); };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        return std::make_unique<arcade::ArcadeCloudService>(std::move(d));
    }
    arcade::RazurStore store(const QString& slug = QStringLiteral("ana")) {
        return arcade::RazurStore(slug, {&tmp.helper(), &accounts, service.get()});
    }
    void sync() {
        // The token must yield a session here, because the optional is dereferenced unchecked.
        const auto session = *arcade::ArcadeCloudSession::fromToken(token);
        runTask(service->_syncRewardAccount(session, QStringLiteral("ana")));
    }
    // A store look as the fetched catalogue offers it.
    arcade::ArcadeCosmetic look(int n, int price) {
        return arcade::ArcadeCosmetic::fromStoreJson(frame(n, price));
    }
    // Counts in thousandths of a Razur; -1 means that no account or no snapshot is stored, which a
    // balance of 0 would hide.
    qint64 balance() {
        const auto state = runTask(accounts.read(QStringLiteral("ana")));
        return state && state->snapshot ? state->snapshot->balanceRazurUnits() : -1;
    }
    // The journal as sqlite3 reads it back: status and error code of each command in order.
    QString journal() const {
        // A row with an error code reads as status:code, one without as the status alone, and
        // commas join the rows.
        QStringList rows;
        for (const auto& row : tmp.rows(QStringLiteral(
                 "SELECT status, error_code FROM rewards_command_journal ORDER BY rowid")))
            rows << row.value(QStringLiteral("status")).toString() +
                        (row.value(QStringLiteral("error_code")).isNull()
                             ? QString()
                             : QLatin1Char(':') +
                                   row.value(QStringLiteral("error_code")).toString());
        return rows.join(QLatin1Char(','));
    }
    // Runs the task to its end and turns a failure into its message; an empty string means that it
    // completed.
    template <class T> static QString failureOf(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const TessalyException& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

} // namespace tessaly::test
