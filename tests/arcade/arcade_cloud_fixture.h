/*
 * Sets up an arcade cloud service that talks to a loopback rewards service and a temporary
 * database, for tests to drive and inspect. The service gets its surroundings through callbacks
 * that read the fixture's fields at each call, so changing token, clock or baseUrl takes effect
 * without building it again. Tests queue operations through the database helper, let the service
 * upload them, then look at the fake server on one side and at the database file on the other.
 */
#pragma once

#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/arcade/arcade_cloud_queue.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/cloud/arcade_cloud_database.h"
#include "app/features/gamification/reward_account_store.h"
#include "tests/support/coro.h"
#include "tests/support/fake_rewards_service.h"
#include "tests/support/temp_database.h"

#include <QProcess>
#include <QStringList>
#include <memory>

namespace tessaly::test {

// The arcade cloud service of account u1 in tenant t1 against the loopback rewards service, on
// a real tessaly.db with the application's schema.
struct ArcadeCloudFixture {
    // Members are built in this order and destroyed in reverse. accounts needs tmp when it is
    // built, and service comes last so that it goes first, while the things its callbacks use
    // still exist.
    FakeRewardsService fake;
    TempDatabase tmp;
    QString token =
        FakeRewardsService::token(QStringLiteral("u1"), QStringLiteral("t1"), QStringLiteral("c1"));
    // This is the service's now() and moves when a test moves it, so minutes of waiting take no
    // real time.
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    // Counts how often the service asks for its session; the scheduling test uses it as a measure
    // of passes.
    int sessionReads = 0;
    QString baseUrl;
    QStringList log;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    // A token that gives no session yields no scope. The callback captures this, as others below
    // do, so a fixture must stay where it was built.
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &tmp.helper(), [](const QString&) {},
        [this]() -> QCoro::Task<std::optional<QString>> {
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            const std::optional<QString> scope =
                session ? std::optional(session->rewardsScopeKey()) : std::nullopt;
            co_return scope;
        }}};
    std::unique_ptr<arcade::ArcadeCloudService> service;

    explicit ArcadeCloudFixture(std::chrono::milliseconds timeout = std::chrono::seconds(12),
                                std::chrono::milliseconds passInterval = std::chrono::seconds(30)) {
        baseUrl = fake.origin() + QStringLiteral("/v1");
        // The database has to be open before the table can be ensured, and both must be done
        // before the service is made.
        runTask(tmp.helper().open());
        runTask(tmp.helper().ensureGameProgressTable());
        setDebugLogSink([this](const QString& line) { log.append(line); });
        service = make(timeout, passInterval);
    }
    // The log sink is shared by the whole process and points into this object, so it has to be
    // removed before the log list goes.
    ~ArcadeCloudFixture() { setDebugLogSink({}); }

    std::unique_ptr<arcade::ArcadeCloudService> make(std::chrono::milliseconds timeout,
                                                     std::chrono::milliseconds passInterval) {
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = [this]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            ++sessionReads;
            const auto session = arcade::ArcadeCloudSession::fromToken(token);
            co_return session;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
        // Holds its own share of the transport, which therefore lives at least as long as the
        // service.
        d.send = [t = transport](http::HttpRequest request) { return t->send(std::move(request)); };
        d.gatewayBaseUrl = [this] { return baseUrl; };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return accounts; };
        d.database = [this]() -> db::DBHelper& { return tmp.helper(); };
        d.requestTimeout = timeout;
        // The scheduling tests are timed against these 300 ms.
        d.localChangeDelay = std::chrono::milliseconds(300);
        d.passInterval = passInterval;
        d.now = [this] { return clock; };
        return std::make_unique<arcade::ArcadeCloudService>(std::move(d));
    }

    arcade::ArcadeCloudDatabase& cloudDb() { return service->cloudDatabase(); }
    // Built from the same three ids as the default token; a test that changes the token has to
    // allow for that.
    QString scopeKey() const {
        return gamification::RewardAccountStore::scopeKeyFor(
            QStringLiteral("u1"), QStringLiteral("t1"), QStringLiteral("c1"));
    }
    rewards::RewardsServer& server() { return fake.server(); }

    // Rows as the sqlite3 program reads them from the file: one line per row, columns by "|".
    QStringList cli(const QString& query) const {
        // A separate process sees committed rows only, so a write left open in a transaction does
        // not show. No output gives an empty list rather than one empty line, so value(0) on it is
        // an empty string.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {tmp.path(), query});
        p.waitForFinished(20000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    }
    int count(const QString& table, const QString& where = QStringLiteral("1")) const {
        return cli(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                   where)
            .value(0)
            .toInt();
    }

    // A family player of parent 7 owned by the given account; answers its slug.
    QString familyPlayer(const QString& owner = QStringLiteral("u1"),
                         const QString& name = QStringLiteral("Nova")) {
        // The slug is the row's id behind a fixed prefix: id 1 gives "arcade_player:1".
        const qint64 id = runTask(tmp.helper().insertArcadePlayer(
            {{QStringLiteral("parent_id"), 7},
             {QStringLiteral("cloud_owner_uid"), owner},
             {QStringLiteral("screen_name"), name},
             {QStringLiteral("language"), QStringLiteral("English")},
             {QStringLiteral("school_grade"), QStringLiteral("3")}}));
        return QStringLiteral("arcade_player:") + QString::number(id);
    }
    // A bound player with n queued "progress" operations of about `bytes` payload bytes each.
    void queue(const QString& slug, int n, int bytes = 0) {
        // Operation i sets n to i, so the last one applied decides the value: 31 operations leave
        // 30. Each is written in a transaction of its own, in queue order.
        for (int i = 0; i < n; ++i) {
            Json op = Json::object();
            op["type"] = "progress";
            op["gameId"] = "hangman";
            op["changes"] = Json::array(
                {Json{{"path", Json::array({"n"})}, {"value", i}},
                 Json{{"path", Json::array({"pad"})}, {"value", std::string(bytes, 'x')}}});
            runTask(tmp.helper().write(
                [&](db::WriteTx& tx) { arcade::queueArcadeCloud(tx, slug, op); }));
        }
    }
    std::optional<QString> sync(const QString& slug) { return runTask(service->syncPlayer(slug)); }
    QString syncFailure(const QString& slug) {
        try {
            // With true the failure comes out as an exception and its message is answered; sync()
            // leaves the argument out and gets an empty optional in such a case. An empty string
            // means that nothing failed.
            runTask(service->syncPlayer(slug, true));
        } catch (const TessalyException& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace tessaly::test
