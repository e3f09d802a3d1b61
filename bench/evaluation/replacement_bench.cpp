// The replacement choice for a learner with 200 remote evaluations on the loopback fake: from
// opening the dialog to its list shown; and reading one remote evaluation from its JSON. Run by
// hand: QT_QPA_PLATFORM=offscreen build/bench/bench_evaluation_replacement.

#include "app/auth/token_store.h"
#include "app/core/log.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/screens/evaluation/evaluation_replacement_dialog.h"
#include "app/services/scope_changes.h"
#include "bench/support/bench_db.h"
#include "plugins/memory_secure_storage.h"
#include "tests/support/fake_evaluation_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::evaluation;

namespace {

// Measures two costs of offering a learner's remote evaluations: filling the replacement dialog,
// and parsing the evaluations from JSON. World seeds a loopback fake server with 200 evaluations
// of one learner and points a student API at it; the dialog then loads its list through that API.
// The parsing benchmark needs no World, since it reads objects built in memory, with fields from
// the same generator. Both prepare their data ahead of the timed loop.
constexpr int kEvaluations = 200;
const QString kLearner = QStringLiteral("learner-7");

// Each member co_returns without awaiting anything, so the gate adds no wait of its own, and the
// answer about an ended secondary session is that no login is needed.
class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Values vary with the index but are the same on every run. For i = 7 the language is english,
// one_minute_reading is 47 and speed_reading is the number 97; for i = 10 they are afrikaans, 50
// and the string "0". Every fifth speed_reading is therefore text, so both forms are covered.
Json remoteFields(int i) {
    return Json{{"name", "Evaluation " + std::to_string(i)},
                {"language", i % 2 ? "english" : "afrikaans"},
                {"one_minute_reading", 40 + i % 60},
                {"speed_reading", i % 5 ? Json(90 + i) : Json("0")},
                {"comprehension", 60 + i % 40},
                {"form_perception", i % 21},
                {"sequence", i % 24},
                {"spacial_relations", i % 16},
                {"auditory", i % 36},
                {"eye_hand_ear", "R/R/L"},
                {"cross_dominance", "No"},
                {"wilkins_test", "Yes"}};
}

struct World {
    // Declared first so that it is destroyed last, after the api member that is configured with
    // its address.
    test::FakeEvaluationService service;
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    api::SessionLinks links = api::SessionLinks::application(std::make_shared<QuietGate>());
    std::shared_ptr<CorvantaStudentApi> api;

    World() {
        SessionScopeChanges::sessionChanged(true);
        // The token store made below reads from this same storage object, so the token is in place
        // before the API can ask for it.
        storage->values.insert(token_keys::nodeToken, QStringLiteral("node-token"));
        service.server().setStudent(kLearner.toStdString(), {4, "Grade 4", kLearner.toStdString()});
        for (int i = 0; i < kEvaluations; ++i) {
            evaluations::RemoteEvaluation e;
            e.fields = remoteFields(i);
            e.grade = 4;
            e.createdAt = "2026-03-01T10:00:00Z";
            e.unassessed = Json::array({"speed_reading"});
            service.server().add(kLearner.toStdString(), e);
        }
        CorvantaStudentApi::Options o;
        o.config = {service.origin() + QStringLiteral("/api"), service.origin(), service.origin()};
        // The benchmark hands the scope of these same links to the dialog, so the API and the
        // dialog work from one set.
        o.links = links;
        o.tokens = std::make_shared<TokenStore>(storage);
        api = std::make_shared<CorvantaStudentApi>(std::move(o));
    }
};

// Learner and grade match what World registers on the fake server, so the 200 seeded evaluations
// belong to this session's learner.
EvaluationSession unlinkedSession() {
    return EvaluationSession::initial(QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001"),
                                      kLearner, 4, AppLanguage::en, QStringLiteral("Learner"));
}

void BM_ReplacementDialogListShown(benchmark::State& state) {
    World world;
    const EvaluationSession session = unlinkedSession();
    for (auto _ : state) {
        // The page is the dialog's parent and lives on the stack, so each pass also deletes the
        // dialog, and that teardown counts in the time.
        QWidget page;
        page.resize(1280, 800);
        page.show();
        auto* dialog =
            new EvaluationReplacementDialog(session, world.api, world.links.scope, &page);
        dialog->show();
        QEventLoop loop;
        QTimer poll;
        // A zero-interval timer checks on each turn of the loop, so a load that ended before
        // exec() is noticed too.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!dialog->loading())
                loop.quit();
        });
        poll.start(0);
        loop.exec();
        QCoreApplication::sendPostedEvents(); // the cards are laid out
        if (dialog->items().size() != kEvaluations)
            state.SkipWithError("the list did not load");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StudentEvaluationFromJson(benchmark::State& state) {
    std::vector<Json> items;
    for (int i = 0; i < kEvaluations; ++i)
        items.push_back(
            Json{{"evaluationSlug", "ev-" + std::to_string(i)},
                 {"name", "Evaluation " + std::to_string(i)},
                 {"fields", remoteFields(i)},
                 {"grade", 4},
                 {"createdAt", "2026-03-01T10:00:00Z"},
                 {"corvantaReady", true},
                 {"corvantaStatus", "ready"},
                 {"unassessedFields", Json::array({"speed_reading", "comprehension"})}});
    for (auto _ : state) {
        for (const Json& item : items)
            benchmark::DoNotOptimize(StudentEvaluation::fromJson(item));
    }
    // One pass reads all 200 objects: the reported time is for 200, while the item rate is per
    // evaluation.
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

BENCHMARK(BM_ReplacementDialogListShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentEvaluationFromJson)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // An empty sink keeps debug log output out of the figures.
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
