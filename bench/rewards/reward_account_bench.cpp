// The largest rewards account the rules allow (500 store items, 10000 carried looks, 10000
// purchases, 10000 achievements): verifying and normalising it, encoding the snapshot, and a
// read from the account cache, which verifies again on every read. Run by hand:
// build/bench/bench_reward_accounts (files go to the system's temp folder).

#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_account_store.h"
#include "bench/support/bench_db.h"
#include "tests/support/reward_documents.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using bench::run;
using gamification::RewardAccountSnapshot;
using gamification::RewardAccountStore;

namespace {

// One generated document feeds the verifying, encoding and large-read benchmarks, while the
// dashboard benchmark uses the small test document for thirty learners. The two cache benchmarks
// put snapshots in place with _save before the loop and time only read(). Saving and reading must
// name the same learner and the same key, so both sides use kKey. Building documents and filling
// the database stay outside the timed loops throughout.
const QString kKey = QStringLiteral(R"(["u1","t1","c1"])");

// Starts from the small test document and replaces its lists and totals, so the fields not touched
// here keep the test document's values.
Json largestAccount() {
    Json doc = test::rewardAccountDocument();
    // A reference into doc, so the changes made through it are part of the document returned.
    Json& account = doc["account"];
    // The lists are emptied first; entries left from the test document would push the counts past
    // the intended sizes.
    account["carriedCosmeticIds"] = Json::array();
    account["schemePurchases"] = Json::array();
    doc["storeItems"] = Json::array();
    // Listed in descending order so the normalisation really sorts.
    for (int i = 10000; i > 0; --i)
        account["carriedCosmeticIds"].push_back("carried_" + std::to_string(i));
    // Purchases 10000 down to 501 get "bought_" ids with no store item behind them. The last 500
    // use store item ids and add the matching item too, which gives 10000 purchases but only 500
    // items.
    for (int i = 10000; i > 0; --i) {
        const std::string id = i <= 500 ? test::storeItemId(i) : "bought_" + std::to_string(i);
        account["schemePurchases"].push_back(Json{{"id", id}, {"priceUnits", 1}});
        if (i <= 500)
            doc["storeItems"].push_back(test::storeItem(id));
    }
    // The totals agree with the list above: 10000 purchases at 1 unit each make 10000 spent, and
    // 20000 earned less 10000 spent leaves 10000. Changing the number of purchases or their price
    // means changing these as well.
    account["earnedRazurUnits"] = 20000;
    account["spentRazurUnits"] = 10000;
    account["balanceRazurUnits"] = 10000;
    // The numbers fall, but as text the codes are not simply reversed: ACHIEVEMENT_9999 sorts
    // after ACHIEVEMENT_10000, although it is added later.
    Json codes = Json::array();
    for (int i = 10000; i > 0; --i)
        codes.push_back("ACHIEVEMENT_" + std::to_string(i));
    doc["progress"]["achievements"] = codes;
    return doc;
}

void BM_VerifyAndNormaliseLargestAccount(benchmark::State& state) {
    const Json doc = largestAccount();
    for (auto _ : state) {
        auto snapshot =
            RewardAccountSnapshot::fromJson(doc, QStringLiteral("ana"), QStringLiteral("t1"));
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_VerifyAndNormaliseLargestAccount)->Unit(benchmark::kMillisecond);

void BM_EncodeLargestAccount(benchmark::State& state) {
    // Verification happens here, before the loop, so only fetching the document and writing it as
    // text is timed.
    const auto snapshot = RewardAccountSnapshot::fromJson(largestAccount(), QStringLiteral("ana"),
                                                          QStringLiteral("t1"));
    for (auto _ : state) {
        QByteArray text = json::dump(snapshot.document());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeLargestAccount)->Unit(benchmark::kMillisecond);

void BM_ReadLargestAccountFromTheCache(benchmark::State& state) {
    QTemporaryDir dir;
    auto helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
    run(helper->ensureGameProgressTable());
    // The store gets just the database. The key callback that the lesson benchmark supplies is
    // left empty, and _save and read are handed kKey directly.
    RewardAccountStore store({helper.get(), {}, {}});
    const auto snapshot = RewardAccountSnapshot::fromJson(largestAccount(), QStringLiteral("ana"),
                                                          QStringLiteral("t1"));
    // Saved once; the loop then reads this same entry over and over.
    run(store._save(QStringLiteral("ana"), kKey, snapshot));
    for (auto _ : state) {
        auto read = run(store.read(QStringLiteral("ana"), kKey));
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadLargestAccountFromTheCache)->Unit(benchmark::kMillisecond);

// A typical account (a handful of looks) as a dashboard of 30 learners reads it.
void BM_ReadThirtyTypicalAccounts(benchmark::State& state) {
    QTemporaryDir dir;
    auto helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
    run(helper->ensureGameProgressTable());
    RewardAccountStore store({helper.get(), {}, {}});
    for (int i = 0; i < 30; ++i) {
        const std::string learner = "learner" + std::to_string(i);
        // All thirty share kKey and tenant t1, so the learner id alone tells the entries apart.
        // The same id goes into the document, the snapshot and the save.
        run(store._save(QString::fromStdString(learner), kKey,
                        RewardAccountSnapshot::fromJson(test::rewardAccountDocument(learner),
                                                        QString::fromStdString(learner),
                                                        QStringLiteral("t1"))));
    }
    // One iteration is the whole dashboard of thirty reads; divide the reported time by 30 for a
    // single account.
    for (auto _ : state)
        for (int i = 0; i < 30; ++i) {
            // Builds the same names as the saving loop, learner0 to learner29.
            auto read = run(store.read(QStringLiteral("learner") + QString::number(i), kKey));
            benchmark::DoNotOptimize(read);
        }
}
BENCHMARK(BM_ReadThirtyTypicalAccounts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
