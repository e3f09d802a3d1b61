// A learner's report area with 5,000 saved results in 300 lessons and 100 saved reports, on the
// GUI thread as a push of "/reportCard" meets it: the screen built and its first frame painted,
// the first frame that shows the saved results, and the switch to the Lesson History view (its
// first cards built and painted). The online reads fail at once (no back-end), as offline.

#include "app/api/node_api_client.h"
#include "app/core/preferences.h"
#include "app/features/report_cards/lesson_history/lesson_history_services.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/screens/report_cards/report_card_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using namespace tessaly::report_card;

namespace {

const QString kLearner = QStringLiteral("bench-learner");
// Area writes the saved reports under this scope and its resolveSyncScope returns the same one, so
// both sides name the same cache scope.
const QString kSyncScope = QStringLiteral(R"(["u-1","tenant-riverside","riverside"])");

// Session gate with no reaction: every call completes at once, and the answer to whether a login
// is required is false, so no session handling mixes into the timings.
class BenchQuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Runs a task to its end from plain code. A QCoro task starts as soon as it is called, so one that
// does not suspend has filled `out` before the loop exists to be quit. Entering exec() then would
// wait for a quit() that has already passed, hence the check of `out` first.
template <class T> T benchRun(QCoro::Task<T> task) {
    std::optional<T> out;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<void> {
        out = co_await std::move(task);
        loop.quit();
    };
    // Kept in a named variable so that the wrapper task, which refers to `out` and `loop` on this
    // stack, lives until the loop has ended.
    auto running = wrapper();
    if (!out)
        loop.exec();
    return *out;
}

// The same for a task without a value; `done` takes the place of the filled optional.
void benchRun(QCoro::Task<void> task) {
    bool done = false;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done)
        loop.exec();
}

// Handles events on this thread until done() holds, without sleeping between rounds. It also
// returns after 20 seconds if done() has not held, and does not tell the caller which of the two
// happened.
void pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Every row its own result: a lesson holds each type once (the merge keeps one row per lesson
// and type).
db::SqlRows benchResults() {
    // The row number divided by 300 picks the type, so 5,000 rows need indexes 0 to 16, which are
    // exactly these 17 entries. More rows or fewer lessons need more types here.
    static const char* types[] = {"reading",
                                  "reading_test",
                                  "comprehension",
                                  "comp",
                                  "spelling",
                                  "perceptual_spelling",
                                  "perceptual_spelling_adv",
                                  "perceptual_reading",
                                  "perceptual_reading_lpm",
                                  "eye_kinetics_done",
                                  "write_words_done",
                                  "write_words",
                                  "practice_spelling",
                                  "ticket",
                                  "sight_words",
                                  "lesson_done",
                                  "letter_guess"};
    db::SqlRows rows;
    rows.reserve(5000);
    const QDateTime start(QDate(2025, 1, 6), QTime(8, 0), Qt::UTC);
    // Row 4999 is lesson 199 with type 16, dated 199 days and 16 minutes after the start. Lessons
    // 0 to 199 get 17 rows each and lessons 200 to 299 get 16, which makes 5,000.
    for (int i = 0; i < 5000; ++i) {
        const int lesson = i % 300;
        const int kind = i / 300;
        rows.append({{"id", i + 1},
                     {"student_slug", kLearner},
                     {"session_id", QStringLiteral("lesson-%1").arg(lesson)},
                     {"type", QString::fromLatin1(types[kind])},
                     {"story", QStringLiteral("Story %1").arg(lesson % 40)},
                     {"score", 40 + i % 60},
                     {"total_questions", 10},
                     {"correct_answers", 4 + i % 6},
                     {"reading_wpm", 60 + i % 50},
                     {"level", 3 + lesson % 5},
                     {"date_taken",
                      start.addSecs(qint64(lesson) * 86400 + kind * 60).toString(Qt::ISODate)}});
    }
    return rows;
}

// Every third report, starting with 0, is a draft hidden from parents: of the 100 that Area saves,
// 34 are drafts and 66 are published.
Json benchRecord(int n) {
    return Json{{"id", "rc-" + std::to_string(n)},
                {"studentSlug", kLearner.toStdString()},
                {"title", "Term " + std::to_string(n % 4 + 1) + " reading report"},
                {"term", std::to_string(n % 4 + 1)},
                {"year", 2026},
                {"reportType", "reading-report"},
                {"status", n % 3 ? "published" : "draft"},
                {"visibleToParents", n % 3 != 0},
                {"storagePath", "report-cards/x.pdf"},
                {"createdAt", "2026-03-20T08:00:00.000Z"}};
}

// Everything one screen needs, built once per benchmark run and shared by the screens pushed in
// it. The localRows callback holds `this`, so an Area must stay where it was built, and its
// screens are closed before it goes.
struct Area {
    // Declared first so that it is destroyed last: the providers are handed a bare pointer to it.
    std::shared_ptr<Preferences> store = makeMemoryPreferences();
    db::SqlRows rows = benchResults();
    std::shared_ptr<ReportCardProviders> providers;
    std::shared_ptr<ReportCardScreenServices> services =
        std::make_shared<ReportCardScreenServices>();

    Area() {
        api::NodeApiClient::Options o;
        o.config = {QStringLiteral("http://127.0.0.1:9/api"), QStringLiteral("http://127.0.0.1:9"),
                    QStringLiteral("http://127.0.0.1:9")};
        o.links = api::SessionLinks::application(std::make_shared<BenchQuietGate>());
        auto client = std::make_shared<api::NodeApiClient>(o);
        ReportCardProviderDeps d;
        d.repository = std::make_shared<ReportCardRepository>(client);
        d.preferences = store.get();
        d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> { co_return kSyncScope; };
        d.results.localRows = [this](QString) -> QCoro::Task<db::SqlRows> {
            // A copy, so the rows are still there for the next push.
            db::SqlRows out = rows;
            co_return out;
        };
        d.results.cloudRows = [](QString) -> QCoro::Task<db::SqlRows> {
            throw std::runtime_error("offline");
            // Not reached, but a co_return makes the lambda a coroutine. The exception is
            // therefore kept in the task and thrown where the task is awaited, not out of the call
            // itself.
            co_return db::SqlRows{};
        };
        d.results.homeRows = [](QString) -> QCoro::Task<QList<Json>> { co_return QList<Json>{}; };
        providers = std::make_shared<ReportCardProviders>(std::move(d));
        QList<Json> records;
        for (int n = 0; n < 100; ++n)
            records.append(benchRecord(n));
        // This cache object is local to the constructor, but the reports stay in the store that
        // the providers also use. The write is finished before the constructor returns, so the
        // first push already finds them.
        ReportCardCache cache(store.get(), kSyncScope, kLearner);
        benchRun(cache.writeRows(QStringLiteral("reports"), records));

        services->providers = providers;
        auto history = std::make_shared<LessonHistoryServices>();
        history->providers = providers;
        history->learnerName = [](QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        services->lessonHistory = history;
        // The callback shares ownership of the providers through this copy and does not depend on
        // the Area's address.
        const auto p = providers;
        services->learner.openCache = [p](QString slug) { return p->openCache(slug); };
        services->learner.localStudent = [](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            std::optional<QVariantMap> row = QVariantMap{{"slug", kLearner}, {"name", "Bench"}};
            co_return row;
        };
        services->learner.cloudSettings = [](QString) -> QCoro::Task<std::optional<Json>> {
            co_return std::nullopt;
        };
        services->deleteResult = [](QString, QVariantMap) -> QCoro::Task<int> { co_return 0; };
    }

    // The screen has no parent, so the caller owns it and hands it to close().
    ReportCardScreen* push() {
        auto* screen = new ReportCardScreen(services, kLearner);
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }
    // Both conditions count: all 5,000 rows are in and no refresh is still running. The number
    // must match what benchResults() builds.
    static bool showsResults(ReportCardScreen* s) {
        return s->allRows().size() == 5000 && !s->refreshing();
    }
    // The events left over after the deletion are handled here, while the callers have the clock
    // stopped or the timed loop is over, so they do not fall into a later measurement.
    static void close(ReportCardScreen* s) {
        delete s;
        QCoreApplication::processEvents();
    }
};

void BM_PushToFirstFrame(benchmark::State& state) {
    Area area;
    for (auto _ : state) {
        ReportCardScreen* screen = area.push();
        // repaint() paints at once, whereas update() would only queue the painting for the event
        // loop, outside the timed part.
        screen->repaint();
        state.PauseTiming();
        // The loading is waited for with the clock stopped, so that its work does not run on into
        // the next push.
        pumpUntil([&] { return Area::showsResults(screen); });
        Area::close(screen);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_PushToResultsShown(benchmark::State& state) {
    Area area;
    for (auto _ : state) {
        ReportCardScreen* screen = area.push();
        pumpUntil([&] { return Area::showsResults(screen); });
        // Handles what the arrival of the rows has queued, so that the frame painted next includes
        // it.
        QCoreApplication::processEvents();
        screen->repaint();
        state.PauseTiming();
        Area::close(screen);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushToResultsShown)->Unit(benchmark::kMillisecond);

// One screen serves all iterations, and loading it is not timed. The clock covers only the switch
// to "sessions" and its painting; the way back to "dashboard" runs with the clock stopped, so each
// later iteration starts from there.
void BM_SwitchToLessonHistory(benchmark::State& state) {
    Area area;
    ReportCardScreen* screen = area.push();
    pumpUntil([&] { return Area::showsResults(screen); });
    QCoreApplication::processEvents();
    for (auto _ : state) {
        screen->setSegment(QStringLiteral("sessions"));
        screen->repaint();
        state.PauseTiming();
        screen->setSegment(QStringLiteral("dashboard"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Area::close(screen);
}
BENCHMARK(BM_SwitchToLessonHistory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which chooses its platform plugin when constructed. A
    // platform already set in the environment is kept, so the benchmarks can also run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
