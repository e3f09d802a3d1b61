// A finished lesson for a learner with 10,000 result rows: the whole completion against the fake
// gateway on loopback, and its database work alone. Run by hand:
// build/bench/bench_lesson_completion.

#include "app/api/outbox_operations.h"
#include "app/api/session_links.h"
#include "app/core/utf8_text.h"
#include "app/db_helper/db_helper.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "app/sync/node_sync_service.h"
#include "bench/support/bench_db.h"
#include "tests/play/play_hub_fakes.h"
#include "tests/support/fake_gateway.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using bench::run;
using namespace std::chrono_literals;

namespace {

// Rows written before the first lesson. The benchmarks also report it as a fixed counter; the rows
// their own lessons add are not included in that figure.
constexpr int kHistory = 10000;

// Session callbacks that do nothing: no status is acted on and no login is asked for, so the
// outbox's requests are measured without any session handling behind them.
class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// A scope that stands still: the revision stays 0 and no credential change is under way, so
// nothing here tells the client that the session changed during a request.
class StillScope : public api::SessionScopeLink {
public:
    int revision() const override { return 0; }
    bool credentialChangeInProgress() const override { return false; }
};

// The outbox and the completion links hold raw pointers to the database, and the links one to the
// outbox as well. The declaration order makes the links go first, then the outbox, then the
// database. A hub made by lesson() shares the links and must not be used after the fixture is
// gone.
struct Fixture {
    QTemporaryDir dir;
    test::FakeGateway gateway;
    std::unique_ptr<db::DBHelper> helper;
    std::unique_ptr<sync::NodeSyncService> outbox;
    std::shared_ptr<play::LessonCompletionLinks> links =
        std::make_shared<play::LessonCompletionLinks>();
    // Numbers the sessions made by lesson(), so that each lesson is finished under an id of its
    // own.
    int lessons = 0;

    Fixture() {
        helper = bench::makeBenchDatabase(dir, {.applicationSchema = true});
        run(helper->open());
        sync::NodeSyncService::Dependencies deps;
        deps.database = helper.get();
        deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(s(R"(["u1","t1","c1"])"));
        };
        // Reward recovery is left empty, so it adds no work to the completion.
        deps.recoverLessonRewards = []() -> QCoro::Task<void> { co_return; };
        sync::NodeOutboxAccessOptions access;
        access.isAffiliated = [] { return true; };
        access.readCredential = []() -> QCoro::Task<QString> { co_return s("token-a"); };
        access.isPlayerCredential = [](const QString&) { return false; };
        access.client.config = gateway.config();
        access.client.links.gate = std::make_shared<QuietGate>();
        access.client.links.scope = std::make_shared<StillScope>();
        // The access options are complete at this point: the fixed token, the fake gateway's
        // addresses and the two session links above. The service built next takes the dependencies
        // over by move, so deps is not to be used after that.
        deps.gatewayAccess = sync::nodeOutboxAccess(access);
        outbox = std::make_unique<sync::NodeSyncService>(std::move(deps));
        links->database = helper.get();
        links->outbox = outbox.get();
        // 10,000 earlier results over 2,000 sessions.
        run(helper->write([](db::WriteTx& tx) {
            // All rows go in through one write call. Types alternate, five rows share a session
            // and rows lie ten minutes apart: i = 7 is a reading result of 09:10 on the first day
            // in session old-1. The last session is old-1999.
            for (int i = 0; i < kHistory; ++i)
                tx.exec(s("INSERT INTO results (student_slug, type, story, total_questions, "
                          "correct_answers, score, date_taken, session_id) VALUES ('amy', ?, "
                          "'KITE', 10, 7, 70, ?, ?)"),
                        QVariantList{i % 2 ? s("reading") : s("spelling"),
                                     QDateTime(QDate(2024, 1, 1), QTime(8, 0))
                                         .addSecs(i * 600)
                                         .toString(Qt::ISODate),
                                     QString(s("old-") + QString::number(i / 5))});
        }));
    }

    // A new session with two scored results, ready to be finished.
    std::shared_ptr<play::ZaveDovuduState> lesson() {
        // The counter is raised first, so the sessions are bench-1, bench-2 and so on. A repeated
        // id would mix the new results with those of a lesson already finished.
        const QString session = s("bench-") + QString::number(++lessons);
        for (const char* type : {"reading", "spelling"})
            run(helper->insertResult({{s("student_slug"), s("amy")},
                                      {s("type"), s(type)},
                                      {s("total_questions"), 10},
                                      {s("correct_answers"), 9},
                                      {s("score"), 90},
                                      {s("story"), s("KITE")},
                                      {s("session_id"), session}}));
        // The learner's row names the same two sections, reading and spelling, for which results
        // were just stored. The lesson therefore consists of what has been answered.
        auto gatewayRows = std::make_shared<test::FakeHubGateway>();
        gatewayRows->rows = {{{s("slug"), s("amy")},
                              {s("online_language"), s("English")},
                              {s("online_level"), s("2")},
                              {s("online_story"), s("KITE")},
                              {s("online_lesson_sections"), s("[\"reading\",\"spelling\"]")}}};
        play::ZaveDovuduOpening opening;
        opening.studentSlug = s("amy");
        opening.sessionId = session;
        play::ZaveDovuduState::Deps deps{gatewayRows,
                                         std::make_shared<test::FakeHubRewards>(),
                                         std::make_shared<test::FakeHubHost>(),
                                         makeMemoryPreferences(),
                                         std::make_shared<play::PlayProgressRegistry>(),
                                         3s};
        // These links connect the hub to the fixture's real database and outbox, while rewards,
        // host and learner row come from fakes.
        deps.completion = links;
        auto hub = std::make_shared<play::ZaveDovuduState>(opening, deps);
        // The opening runs to its end before any section is marked, so the marks are set on a hub
        // that has already loaded its lesson.
        run(hub->initFromArgs());
        // Marks both sections as done, which leaves the hub ready for finish() as soon as it is
        // returned.
        hub->progressCtrl()->markDone(
            play::lessonSectionProgressIndex(play::LessonSection::reading));
        hub->progressCtrl()->markDone(
            play::lessonSectionProgressIndex(play::LessonSection::spelling));
        return hub;
    }
};

// The whole completion: results, award, quests, report rows, XP_ADD and LESSON_COMPLETED sent.
void BM_CompleteLesson(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        // Building the lesson writes results and opens a hub, so the clock is stopped for it. The
        // loop's own reference to the hub is dropped at the end of the pass, while the clock is
        // running again.
        state.PauseTiming();
        auto hub = f.lesson();
        state.ResumeTiming();
        run(hub->finish(false));
    }
    state.counters["history_rows"] = kHistory;
}
// The count is fixed because each pass adds rows to the history. Twenty lessons store 40 results
// of their own beforehand, little beside 10,000, so early and late passes read nearly the same
// amount.
BENCHMARK(BM_CompleteLesson)->Unit(benchmark::kMillisecond)->Iterations(20);

// The completion's database work alone, in its order: the session's reads, the award and the
// report rows.
void BM_CompleteLessonDatabase(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        auto hub = f.lesson();
        // Read while the clock is stopped, so that the timed part holds the database calls and not
        // the hub.
        const QString session = hub->progressRead().sessionId;
        state.ResumeTiming();
        db::DBHelper& db = *f.helper;
        // The values read here and below are discarded. The award and the report rows use fixed
        // inputs, so none of the work between the calls that the hub would do is counted.
        run(db.getSessionAccuracyPercent(s("amy"), session));
        run(db.getAllResultsBySlug(s("amy")));
        run(db.getSessionSectionScores(s("amy"), session));
        run(db.getPreviousLessonAccuracyPercent(s("amy"), session));
        run(db.getOrCreateStudentProgress(s("amy")));
        // The session id is new in each pass, so the award is recorded for a lesson that has not
        // had one. The 90 agrees with the stored results, 9 right out of 10.
        run(db.recordLessonCompletionXp(s("amy"), session, s("KITE"), 50, s("2026-12-16"), 90, {},
                                        {}));
        // The two rows carry the same figures that lesson() stored for this session, so the call
        // meets existing results under the same id and has something to replace.
        run(db.replaceLessonCompletionResults({{{s("type"), s("reading")},
                                                {s("total_questions"), 10},
                                                {s("correct_answers"), 9},
                                                {s("score"), 90},
                                                {s("story"), s("KITE")}},
                                               {{s("type"), s("spelling")},
                                                {s("total_questions"), 10},
                                                {s("correct_answers"), 9},
                                                {s("score"), 90},
                                                {s("story"), s("KITE")}}},
                                              session, s("amy")));
    }
    state.counters["history_rows"] = kHistory;
}
BENCHMARK(BM_CompleteLessonDatabase)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
