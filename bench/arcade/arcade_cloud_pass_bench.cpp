// One background pass of the arcade cloud over 50 bound players with 30 queued operations each,
// against the rewards service on 127.0.0.1: every player's batch goes up and its record is
// merged. Besides the pass time it reports the longest turn of the GUI thread while the pass
// runs, which should stay within one frame (16 ms); the loopback service answers on the same
// thread, so its turns count too. Run by hand:
// build/bench/bench_arcade_cloud_pass

#include "app/core/http/http_transport.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/arcade/arcade_cloud_queue.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "bench/support/bench_db.h"
#include "tests/support/fake_rewards_service.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace tessaly;
using bench::run;

namespace {

constexpr int kPlayers = 50;
constexpr int kOperations = 30;

// The longest time the GUI thread was away from its event loop: a zero timer fires once every
// turn, so the widest gap between two of its shots is the longest turn of other work.
class TurnWatch {
public:
    TurnWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (clock_.isValid())
                longest_ = std::max(longest_, clock_.nsecsElapsed());
            clock_.start();
        });
        timer_.start(0);
    }
    double longestMs() const { return double(longest_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

void BM_PassOverFiftyPlayers(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = bench::makeBenchDatabase(dir, {0, true});
    run(db->open());
    run(db->ensureGameProgressTable());
    test::FakeRewardsService fake;
    const QString token =
        test::FakeRewardsService::token(QStringLiteral("u1"), QStringLiteral("t1"));
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        db.get(), [](const QString&) {},
        [token]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> key =
                arcade::ArcadeCloudSession::fromToken(token)->rewardsScopeKey();
            co_return key;
        }}};
    auto transport = std::make_shared<http::HttpTransport>();
    arcade::ArcadeCloudService::Dependencies d;
    d.readSession = [token]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        const auto session = arcade::ArcadeCloudSession::fromToken(token);
        co_return session;
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
    d.send = [transport](http::HttpRequest request) { return transport->send(std::move(request)); };
    d.gatewayBaseUrl = [&fake] { return QString(fake.origin() + QStringLiteral("/v1")); };
    d.accounts = [&accounts]() -> gamification::RewardAccountStore& { return accounts; };
    d.database = [&db]() -> db::DBHelper& { return *db; };
    arcade::ArcadeCloudService cloud(std::move(d));

    QStringList players;
    for (int i = 0; i < kPlayers; ++i) {
        players << QStringLiteral("learner-%1").arg(i, 2, 10, QLatin1Char('0'));
        run(cloud.syncPlayer(players.last(), true));
    }
    const auto queueAll = [&] {
        run(db->write([&](db::WriteTx& tx) {
            for (const QString& slug : players)
                for (int n = 0; n < kOperations; ++n) {
                    Json op = Json::object();
                    op["type"] = "progress";
                    op["gameId"] = "hangman";
                    op["changes"] = Json::array(
                        {Json{{"path", Json::array({"level"})}, {"value", n}, {"previous", n - 1}},
                         Json{{"path", Json::array({"checkpoint"})},
                              {"value", Json{{"word", "planet"}, {"guesses", "aeiou"}}}}});
                    arcade::queueArcadeCloud(tx, slug, op);
                }
        }));
    };
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        queueAll();
        state.ResumeTiming();
        TurnWatch watch;
        run(cloud.syncTracked(false));
        longest = std::max(longest, watch.longestMs());
        state.PauseTiming();
        const QVariant left = run(db->read([](db::ReadTx& tx) {
            return tx.selectValue(QStringLiteral("SELECT COUNT(*) FROM arcade_cloud_outbox"));
        }));
        if (left.toInt() != 0)
            state.SkipWithError("the pass left queued operations");
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
    state.counters["operations"] = kPlayers * kOperations;
    if (longest > 16)
        state.SkipWithError("a turn of the GUI thread took more than 16 ms");
}
BENCHMARK(BM_PassOverFiftyPlayers)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
