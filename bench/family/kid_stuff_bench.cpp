// "My stuff" and the reward galaxy: the collection, unlisted ids and achievements of a wallet
// with 500 owned ids and a 1,000-item catalogue; the galaxy's first 24 tiles from 300 items.
// Target for each: within one frame (16 ms).

#include "app/core/json.h"
#include "app/features/family_presentation/kid_stuff_controller.h"
#include "app/features/family_presentation/reward_galaxy_tiles.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Gives the same item for the same n, so the wallet's list and its purchases agree on ids. The
// number is written as 32 zero-padded hex digits, so item 255 ends in 00ff and no two items share
// an id. Remainders mix the catalogue: five kinds in turn, prices from 1 to 90, every 17th item
// unavailable and every third with a picture path.
arcade::ArcadeCosmetic kidStuffBenchItem(int n) {
    arcade::ArcadeCosmetic c;
    c.id = QStringLiteral("store_%1").arg(n, 32, 16, QLatin1Char('0'));
    c.name = QStringLiteral("Look %1").arg(n);
    c.kind = arcade::CosmeticKind(n % 5);
    c.price = 1 + n % 90;
    c.serverItem = true;
    c.available = n % 17 != 0;
    if (n % 3 == 0)
        c.assetPath = QStringLiteral("/store/assets/%1.png").arg(n);
    return c;
}

// 1,000 store items (and the built-in looks before them); every second one owned, 500 ids.
arcade::DodarAderur kidStuffBenchWallet(int items) {
    arcade::DodarAderur::Fields f;
    f.usesRewardAccount = true;
    f.accountEarnedUnits = 1234000;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = 1234000;
    // Even numbers are owned, so 150 items give 75 purchases; items 0 and 34 are owned and
    // unavailable at once. A price of 0 on each purchase agrees with the spent units of 0 and a
    // balance equal to the earnings.
    for (int n = 0; n < items; ++n) {
        f.storeItems.append(kidStuffBenchItem(n));
        if (n % 2 == 0)
            f.purchases[json::toStd(kidStuffBenchItem(n).id)] = Json{{"price", 0}};
    }
    f.equipped.insert(QStringLiteral("frame"), kidStuffBenchItem(2).id);
    return arcade::DodarAderur(f);
}

void BM_KidStuffDerive(benchmark::State& state) {
    const arcade::DodarAderur wallet = kidStuffBenchWallet(1000);
    QSet<QString> codes{QStringLiteral("FIRST_MISSION"), QStringLiteral("STREAK_3"),
                        QStringLiteral("PERFECT_ROUND")};
    KidArcadeJournal journal;
    journal.bestStreak = 8;
    journal.earnedCodes = {QStringLiteral("BEAT_YOUR_BEST")};
    for (auto _ : state) {
        const auto collection = kidCollection(wallet);
        // Takes the collection just derived, so it has to come after it.
        const auto unlisted = kidUnlistedOwnedIds(wallet, collection);
        const auto achievements = kidAchievements(codes, journal, wallet.earnedUnits());
        benchmark::DoNotOptimize(collection.size() + unlisted.size() + achievements.size());
    }
}
BENCHMARK(BM_KidStuffDerive)->Unit(benchmark::kMillisecond);

void BM_RewardGalaxyFirstPage(benchmark::State& state) {
    RewardGalaxyTileInput in;
    in.canAct = true;
    in.canChooseRazur = true;
    in.zovuBalance = 30;
    in.wallet = kidStuffBenchWallet(150);
    for (int n = 0; n < 30; ++n)
        in.familyRewards.append(Json{{"id", "reward-" + std::to_string(n)},
                                     {"title", "Reward " + std::to_string(n)},
                                     {"stars", 5 + n},
                                     {"status", n % 7 == 0 ? "ARCHIVED" : "AVAILABLE"},
                                     {"visualId", "reward_ice_cream"}});
    // Starts where the wallet's items stop, so no id is in both lists: 150 in the wallet, 30
    // family rewards and these 120 make the 300.
    for (int n = 150; n < 270; ++n)
        in.storeItems.append(kidStuffBenchItem(n));
    for (auto _ : state) {
        auto tiles = rewardGalaxyTiles(in);
        // Trims after the whole list is made, so the time covers all 300 inputs. Taking the
        // smaller size keeps a short list from being padded with empty tiles.
        tiles.resize(std::min<qsizetype>(24, tiles.size()));
        benchmark::DoNotOptimize(tiles.data());
    }
}
BENCHMARK(BM_RewardGalaxyFirstPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
