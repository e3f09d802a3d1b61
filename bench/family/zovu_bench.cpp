// The family's Zovu economy: a home of 200 missions, 100 rewards and 100 reward requests read
// into the controller (through its client on a loopback server, and the records and cache alone
// from the body), target well inside one frame (16 ms); and the attempt journal listing a
// player's 64 saved attempts against their rows in a real tessaly.db, reported.

#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_missions/zovu_attempt_recovery.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_wire.h"
#include "bench/support/bench_db.h"
#include "tests/support/fake_http_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// The family and player ids here repeat familyId and playerId in the controller options, and the
// /v1 prefix repeats what the gateway base URL ends with. The fake server's answer is registered
// for this path, so all of them change together.
const QString kZovuBenchPath = QStringLiteral("/v1/families/family-1/players/kiran/zovu");

// Each field cycles on its own remainder of n, so the result is the same on every run. For n = 1
// it is arcade_practice, space_scan, en, band 2, 61 percent and no arcade rewards.
Json zovuBenchActivity(int n) {
    static const char* games[] = {"word_rocket", "space_scan", "meteor_maths", "colour_clash"};
    return Json{{"kind", n % 5 == 0 ? "home" : "arcade_practice"},
                {"game", games[n % 4]},
                {"language", n % 3 == 0 ? "af" : "en"},
                {"band", n % 5 + 1},
                {"minimumAccuracyPercent", 60 + n % 40},
                {"studentId", "kiran"},
                {"centreId", "centre-1"},
                {"arcadeRewards", n % 2 == 0}};
}

// Builds the same body on every call. Status, verification and the activity's kind all follow n %
// 5, so the ACTIVE missions are exactly those with parent_review and a "home" activity; a new mix
// of these needs a different remainder for one of them.
QByteArray zovuBenchHome() {
    static const char* states[] = {"ACTIVE", "PENDING", "APPROVED", "EXPIRED", "CANCELLED"};
    Json missions = Json::array();
    // The day in dueAt is n % 9 + 1, from 1 to 9, so the fixed "0" before it keeps the date two
    // digits wide. repeatDays is 1 for every third mission and null for the others.
    for (int n = 0; n < 200; ++n)
        missions.push_back(Json{
            {"id", "mission-" + std::to_string(n)},
            {"occurrence", n % 7},
            {"title", "Practise the game number " + std::to_string(n)},
            {"description", "Your parent chose this game for you. Complete the stated target."},
            {"stars", n % 11},
            {"status", states[n % 5]},
            {"verification", n % 5 == 0 ? "parent_review" : "server_completion"},
            {"proofBaselineRevision", 40},
            {"activity", zovuBenchActivity(n)},
            {"dueAt", "2030-01-0" + std::to_string(n % 9 + 1) + "T10:00:00.000Z"},
            {"repeatDays", n % 3 == 0 ? Json(1) : Json()},
            {"visualId", "reward_star"},
            {"accuracyPercent", 70 + n % 30},
            {"completedAtMs", 1'800'000'000'000 + n},
            {"approvedAtMs", 1'800'000'000'000 + n}});
    Json rewards = Json::array();
    Json requests = Json::array();
    // One loop fills both lists so that request n names reward n and repeats its title and stars.
    // For n = 36 the reward is ARCHIVED at 41 stars and its request is PENDING.
    for (int n = 0; n < 100; ++n) {
        rewards.push_back(Json{{"id", "reward-" + std::to_string(n)},
                               {"title", "A family treat " + std::to_string(n)},
                               {"description", "A family reward from your parent."},
                               {"stars", 5 + n % 40},
                               {"status", n % 9 == 0 ? "ARCHIVED" : "AVAILABLE"},
                               {"visualId", "reward_movie"}});
        requests.push_back(Json{{"id", "redemption-" + std::to_string(n)},
                                {"rewardId", "reward-" + std::to_string(n)},
                                {"title", "A family treat " + std::to_string(n)},
                                {"stars", 5 + n % 40},
                                {"status", n % 4 == 0 ? "PENDING" : "APPROVED"}});
    }
    Json history = Json::array();
    for (int n = 0; n < 20; ++n)
        history.push_back(
            Json{{"source", "mission"},
                 {"reason", "Practise the game number " + std::to_string(n)},
                 {"entries", Json::array({Json{{"kind", "earned"}, {"amount", n}}})}});
    // Missions carry a next cursor, "200", equal to the number of items sent, while rewards and
    // redemptions end with null.
    return json::dump(Json{
        {"format", "zovu-home-v1"},
        {"player", {{"playerId", "kiran"}, {"avatar", "avatar_profile"}}},
        {"progress",
         {{"accountRevision", 40},
          {"source", "rewards_account"},
          {"balanceRazurUnits", 12500},
          {"xp", {{"total", 820}}},
          {"streak", 2}}},
        {"allowance", {{"balance", 400}, {"revision", 9}}},
        {"earned", {{"balance", 120}}},
        {"missions", {{"items", missions}, {"nextCursor", "200"}}},
        {"rewards", {{"items", rewards}, {"nextCursor", nullptr}}},
        {"redemptions", {{"items", requests}, {"nextCursor", nullptr}}},
        {"pendingReviews", Json::array()},
        {"history", history},
        {"capabilities",
         {{"catalogue", true}, {"visuals", true}, {"initialAllowance", false}, {"create", true}}},
        {"timeZone", "Africa/Johannesburg"}});
}

// Satisfies the client's session gate without doing any work: each coroutine finishes without
// waiting on anything, and the login question is answered with false.
class ZovuBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The text is taken by value so that the coroutine frame owns it; callers pass temporaries, which
// a reference could outlive.
QCoro::Task<std::optional<QString>> zovuBenchText(QString text) {
    co_return text;
}

QCoro::Task<std::optional<ZovuAttemptOwner>> zovuBenchOwner() {
    co_return ZovuAttemptOwner{QStringLiteral(R"(["u1","t1",null])"), QStringLiteral("sess-1")};
}

// Answers every lookup with no row. The home benchmark keeps it, while the listing benchmark
// replaces it with a reader of the real database.
QCoro::Task<std::optional<ZovuJournalRow>> zovuBenchNoRow(QString, QString, QString, bool) {
    co_return std::nullopt;
}

// The result holds a plain pointer to prefs, so the store must outlive it and whatever is built
// from it.
ZovuAttemptRecovery::Sources zovuBenchSources(Preferences& prefs) {
    ZovuAttemptRecovery::Sources s;
    s.owner = zovuBenchOwner;
    s.preferences = &prefs;
    s.journal = zovuBenchNoRow;
    s.nowMs = ZovuAttemptRecovery::systemClock();
    return s;
}

// The whole read as the hub asks it: GET on loopback, the answer taken as the player's home,
// its records made and the confirmed home kept in the presentation cache.
void BM_ZovuHomeIntoController(benchmark::State& state) {
    // Locals are destroyed in reverse order, so declaring the server and the preferences ahead of
    // the controller keeps both alive until the controller is gone.
    test::FakeHttpServer server;
    const QByteArray body = zovuBenchHome();
    server.on(QStringLiteral("GET"), kZovuBenchPath, [&body](const test::RecordedRequest&) {
        test::FakeResponse r;
        r.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
        r.body = body;
        return r;
    });
    FamilyRepositoryOptions o;
    o.scope = [] { return zovuBenchText(QStringLiteral(R"(["parent-1","tenant-a","c"])")); };
    o.token = [] { return zovuBenchText(QStringLiteral("parent.bearer.token")); };
    o.gate = std::make_shared<ZovuBenchGate>();
    o.gatewayBaseUrl = [&server]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
    const std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    ZovuControllerOptions c;
    c.repository = std::make_shared<FamilyRepository>(o);
    c.familyId = QStringLiteral("family-1");
    c.playerId = QStringLiteral("kiran");
    c.playerName = QStringLiteral("Kiran");
    c.recovery = zovuBenchSources(*prefs);
    // Made once, outside the timed loop: iterations after the first refresh a controller that has
    // already been through a refresh, and its construction is not measured.
    ZovuController controller(std::move(c));
    qsizetype missions = 0;
    for (auto _ : state) {
        bench::run(controller.refresh(true, false));
        // Without a home the count falls to 0, so the counter tells a failed read from a quick
        // one.
        missions = controller.home() ? controller.home()->missions.items.size() : 0;
    }
    state.counters["missions"] = double(missions);
    state.counters["body_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_ZovuHomeIntoController)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the controller does on the UI thread with the answer: the body decoded, the records made
// and the home kept in the presentation cache.
void BM_ZovuHomeTakenFromBody(benchmark::State& state) {
    const QByteArray body = zovuBenchHome();
    for (auto _ : state) {
        const std::optional<Json> answer = json::parse(body);
        const ZovuHome home = readZovuHome(*answer);
        // The key is the same each time, so every iteration stores under one entry rather than
        // adding new ones.
        ZovuPresentationCache::remember(QStringLiteral("parent:family-1:kiran"), *answer);
        // Keeps the compiler from dropping the otherwise unused home and the work behind it.
        benchmark::DoNotOptimize(home);
    }
}
BENCHMARK(BM_ZovuHomeTakenFromBody)->Unit(benchmark::kMillisecond);

// listForPlayer over a full key of 64 records, each with its round's row in tessaly.db.
void BM_ZovuListForPlayer64(benchmark::State& state) {
    // Declared before the database, so the database is closed before the directory holding its
    // file is removed.
    QTemporaryDir dir;
    bench::BenchDatabaseOptions dbo;
    dbo.applicationSchema = true;
    const std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir, dbo);
    const std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    ZovuAttemptRecovery::Sources s = zovuBenchSources(*prefs);
    s.journal = ZovuAttemptRecovery::rewardJournalOf(*database);
    // Opens the journal tables.
    bench::run(s.journal(QStringLiteral("o"), QStringLiteral("s"), QStringLiteral("x"), true));
    // This one owner supplies both the rows' owner column and the preferences key, which ties the
    // two stores together.
    const ZovuAttemptOwner owner = *bench::run(zovuBenchOwner());
    // Argument 1 gives space_scan, en and band 2, the same selection written into each round
    // below; change them together.
    const ZovuActivity activity = readZovuActivity(zovuBenchActivity(1));
    // Read once, so all records share one reference time: each round expires ten minutes after it,
    // and record 10 is dated ten seconds before it.
    const qint64 now = s.nowMs();
    Json records = Json::array();
    for (int n = 0; n < ZovuAttemptRecovery::kMaxRecords; ++n) {
        const std::string session = "session-" + std::to_string(n);
        const Json issued{{"sessionId", session},
                          {"issuedAtMs", now - 60'000},
                          {"expiresAtMs", now + 600'000},
                          {"selection", {{"game", "space_scan"}, {"language", "en"}, {"band", 2}}},
                          {"ownerScope", json::toStd(owner.scopeKey)}};
        // The lambda captures this iteration's locals by reference, so the write has to be run to
        // its end before the loop body closes. Every row is complete, and settled alternates
        // between 0 and 1.
        auto writing = database->write([&](db::WriteTx& tx) {
            tx.exec(
                QStringLiteral("INSERT INTO rewards_mission_journal (owner, slug, session_id, "
                               "session, moves, complete, settled) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {owner.scopeKey, QStringLiteral("kiran"), QString::fromStdString(session),
                 QString::fromUtf8(json::dump(issued)), QStringLiteral("[]"), 1, n % 2});
        });
        bench::run(std::move(writing));
        // The sessionId matches the row just written. Mission and occurrence repeat every 24
        // records, so records 0 and 24 are two attempts at mission-0, occurrence 0, told apart by
        // session.
        records.push_back(
            Json{{"missionId", "mission-" + std::to_string(n % 8)},
                 {"learnerId", "kiran"},
                 {"occurrence", n % 3},
                 {"sessionId", session},
                 {"source", "mission"},
                 {"activity", json::toStd(*ZovuAttemptRecovery::activityKey(activity))},
                 {"recordedAtMs", now - n * 1000}});
    }
    // The whole list is stored in one write under the player's key, without going through the
    // recovery object, and must be there before the first listing.
    bench::run(prefs->setString(ZovuAttemptRecovery::keyFor(owner, QStringLiteral("kiran")),
                                QString::fromUtf8(json::dump(records))));
    // Built only after s.journal was pointed at the database; built earlier, it could be left with
    // the source that finds no rows.
    ZovuAttemptRecovery journal(s);
    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<ZovuRecoveredAttempt> attempts =
            bench::run(journal.listForPlayer(QStringLiteral("kiran")));
        listed = attempts.size();
    }
    // Shows how many attempts the last listing returned, so a change that makes it drop records is
    // not mistaken for a speed gain.
    state.counters["attempts"] = double(listed);
}
BENCHMARK(BM_ZovuListForPlayer64)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
