// A child's mission play: one frame of the award burst with its 14 star particles at 600 × 260
// (the painter alone, and the whole card grabbed), and the saved-attempt panel of a player with
// 64 saved attempts: the journal's list against their rows in a real tessaly.db, then the panel
// built and laid out from it. Target for each: one frame (16 ms).

#include "app/core/json.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/family_missions/zovu_attempt_recovery.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/screens/family_kit/zovu_award_burst.h"
#include "app/screens/family_missions/zovu_mission_play.h"
#include "app/ui/zovu_look.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Times two things from a child's mission play, the award burst and the panel of saved attempts,
// with two benchmarks for each. The burst pair draws one frame per pass, first with the particle
// painter straight onto an image, then by grabbing a holder widget that contains the burst. The
// panel pair builds and lays out a new card per pass; one of them reads its list from the database
// rows and preference records written in its untimed setup, the other from a list made in memory,
// so the gap between them is roughly the cost of reading. main() creates the QApplication first,
// because widgets cannot exist without it.
void BM_ZovuParticlesFrame(benchmark::State& state) {
    QImage frame(600, 260, QImage::Format_ARGB32_Premultiplied);
    const QColor lime = QColor::fromRgba(zovu::kLime);
    double t = 0.05;
    for (auto _ : state) {
        // The image is reused, so without this fill the translucent particles of earlier passes
        // would pile up in it.
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        paintZovuParticles(p, QRectF(frame.rect()), t, lime);
        // The painter lets go of the image here, before its pixels are read and the next pass
        // fills it again.
        p.end();
        // The position climbs by 0.01 from 0.05 and goes back once it has reached 0.95, so the
        // result averages some ninety different frames instead of repeating one.
        t = t >= 0.95 ? 0.05 : t + 0.01;
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_ZovuParticlesFrame)->Unit(benchmark::kMillisecond);

void BM_ZovuAwardBurstFrame(benchmark::State& state) {
    QWidget holder;
    holder.resize(600, 260);
    auto* burst = new ZovuAwardBurst(25, true, false, &holder);
    (new QVBoxLayout(&holder))->addWidget(burst);
    holder.show();
    // Delivers the pending show and layout events, so the burst has its place in the holder before
    // the first grab.
    QCoreApplication::processEvents();
    burst->finish();
    for (auto _ : state) {
        // Half way: the counter and all the particles drawn.
        burst->showFlight(0.5);
        // Both the rendering into a pixmap and the conversion to an image count towards the
        // measured time.
        QImage image = holder.grab().toImage();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ZovuAwardBurstFrame)->Unit(benchmark::kMillisecond);

QCoro::Task<std::optional<ZovuAttemptOwner>> zovuPlayBenchOwner() {
    co_return ZovuAttemptOwner{QStringLiteral(R"(["u1","t1",null])"), QStringLiteral("sess-1")};
}

void BM_ZovuSavedAttempts64(benchmark::State& state) {
    QTemporaryDir dir;
    bench::BenchDatabaseOptions dbo;
    dbo.applicationSchema = true;
    const std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir, dbo);
    const std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    ZovuAttemptRecovery::Sources s;
    // The same owner is used for the journal rows, the ownerScope of each session and the
    // preference key below; a different scope key in one of them would break the match between
    // records and rows.
    s.owner = [] { return zovuPlayBenchOwner(); };
    s.preferences = prefs.get();
    // A fixed clock keeps each session one minute past its issue and ten minutes before its
    // expiry, however long the benchmark runs.
    s.nowMs = [] { return qint64(1'800'000'000'000); };
    s.journal = ZovuAttemptRecovery::rewardJournalOf(*database);
    // One lookup with made-up keys is run and its result dropped, so the first use of the journal
    // source falls outside the timed loop.
    bench::run(s.journal(QStringLiteral("o"), QStringLiteral("s"), QStringLiteral("x"), true));
    const ZovuAttemptOwner owner = *bench::run(zovuPlayBenchOwner());
    const ZovuActivity activity = readZovuActivity(Json{{"kind", "arcade_practice"},
                                                        {"game", "space_scan"},
                                                        {"language", "en"},
                                                        {"band", 2},
                                                        {"minimumAccuracyPercent", 60}});
    const qint64 now = s.nowMs();
    Json records = Json::array();
    // Follows the class's own limit, so the "attempts" counter, not the 64 in the benchmark's
    // name, tells how many were listed.
    for (int n = 0; n < ZovuAttemptRecovery::kMaxRecords; ++n) {
        const std::string session = "session-" + std::to_string(n);
        const Json issued{{"sessionId", session},
                          {"issuedAtMs", now - 60'000},
                          {"expiresAtMs", now + 600'000},
                          {"selection", {{"game", "space_scan"}, {"language", "en"}, {"band", 2}}},
                          {"ownerScope", json::toStd(owner.scopeKey)}};
        auto writing = database->write([&](db::WriteTx& tx) {
            tx.exec(
                QStringLiteral("INSERT INTO rewards_mission_journal (owner, slug, session_id, "
                               "session, moves, complete, settled) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {owner.scopeKey, QStringLiteral("kiran"), QString::fromStdString(session),
                 QString::fromUtf8(json::dump(issued)), QStringLiteral("[]"), 1, n % 2});
        });
        // The write is run to its end within this pass, because its lambda holds session, issued
        // and n by reference.
        bench::run(std::move(writing));
        // Mission and occurrence repeat every 24 records: n = 0 and n = 24 are both mission-0,
        // occurrence 0. The session id is what tells such records apart and ties each to its row.
        records.push_back(
            Json{{"missionId", "mission-" + std::to_string(n % 8)},
                 {"learnerId", "kiran"},
                 {"occurrence", n % 3},
                 {"sessionId", session},
                 {"source", "mission"},
                 {"activity", json::toStd(*ZovuAttemptRecovery::activityKey(activity))},
                 {"recordedAtMs", now - n * 1000}});
    }
    bench::run(prefs->setString(ZovuAttemptRecovery::keyFor(owner, QStringLiteral("kiran")),
                                QString::fromUtf8(json::dump(records))));
    ZovuAttemptRecovery journal(s);
    QWidget page;
    page.resize(900, 720);
    auto* column = new QVBoxLayout(&page);
    page.show();
    qsizetype listed = 0;
    QWidget* shown = nullptr;
    for (auto _ : state) {
        const QList<ZovuRecoveredAttempt> attempts =
            bench::run(journal.listForPlayer(QStringLiteral("kiran")));
        listed = attempts.size();
        // Deleting the old card also takes it out of the page and its layout; otherwise the column
        // would grow with every pass. On the first pass the pointer is null and this does nothing.
        delete shown;
        shown = ZovuMissionPlay::savedAttemptsCard(
            attempts, false, true, [] {}, [] {}, true);
        column->addWidget(shown);
        // Forces the layout now instead of leaving it to a later event, so its cost lands in this
        // pass.
        page.layout()->activate();
        benchmark::DoNotOptimize(shown->sizeHint());
    }
    state.counters["attempts"] = double(listed);
}
BENCHMARK(BM_ZovuSavedAttempts64)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The panel alone, from a list of 64 attempts already read.
void BM_ZovuSavedAttemptsPanel64(benchmark::State& state) {
    QList<ZovuRecoveredAttempt> attempts;
    for (int n = 0; n < ZovuAttemptRecovery::kMaxRecords; ++n) {
        ZovuRecoveredAttempt a;
        a.missionId = QStringLiteral("mission-%1").arg(n % 8);
        a.sessionId = QStringLiteral("session-%1").arg(n);
        a.learnerId = QStringLiteral("kiran");
        a.occurrence = n % 3;
        a.complete = true;
        // Odd attempts are settled and even ones are not, the same split as in the journal rows of
        // the benchmark above.
        a.settled = n % 2;
        attempts.append(a);
    }
    QWidget page;
    page.resize(900, 720);
    auto* column = new QVBoxLayout(&page);
    page.show();
    QWidget* shown = nullptr;
    for (auto _ : state) {
        delete shown;
        shown = ZovuMissionPlay::savedAttemptsCard(
            attempts, false, true, [] {}, [] {}, true);
        column->addWidget(shown);
        page.layout()->activate();
        benchmark::DoNotOptimize(shown->sizeHint());
    }
}
BENCHMARK(BM_ZovuSavedAttemptsPanel64)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
