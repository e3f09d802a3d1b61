// One Reading Report generated for a learner with 300 lessons, against the report card and
// evaluation servers on the loopback: the whole generate (call to uploaded record), and its
// parts one by one: the sources listed and merged, the lesson progress from the result rows,
// the PDF, and the create and upload requests. Run by hand:
// build-clang/bench/bench_report_generation.

#include "app/api/node_api_client.h"
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "bench/support/bench_db.h"
#include "plugins/memory_secure_storage.h"
#include "tests/api/api_fakes.h"
#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/report_card_server/report_card_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// Sets the number of lessons in the rows and is reported as a counter by BM_GenerateReadingReport.
constexpr int kLessons = 300;
// The rows, the student, the evaluation server's entry and the uploads all use this slug; they
// have to agree for the learner's data to be found.
const QString kLearner = QStringLiteral("thandi");

QString bundle() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/data"));
}

// Three rows a lesson, reading, comprehension and lesson_done, joined by one session_id and ten
// minutes apart: 900 rows in date order.
db::SqlRows benchLessonRows() {
    db::SqlRows rows;
    for (int i = 1; i <= kLessons; ++i) {
        const QString session = QStringLiteral("lesson-%1").arg(i);
        // Counting from 1, lesson 1 falls on 2 January 2025 and lesson 300 on 28 October, one
        // lesson a day.
        const QString day = QDate(2025, 1, 1).addDays(i).toString(Qt::ISODate);
        // Integer division raises the level every 30 lessons: 3 for lessons 1 to 29, 4 from lesson
        // 30, 13 at lesson 300. It is stored as text.
        const QString level = QString::number(3 + i / 30);
        rows << QVariantMap{{"student_slug", kLearner},
                            {"type", "reading"},
                            {"session_id", session},
                            {"date_taken", QString(day + QStringLiteral("T09:10:00"))},
                            {"reading_wpm", 60 + i / 3},
                            {"score", 60 + i / 3},
                            {"level", level}}
             << QVariantMap{{"student_slug", kLearner},
                            {"type", "comprehension"},
                            {"session_id", session},
                            {"date_taken", QString(day + QStringLiteral("T09:20:00"))},
                            {"score", 60 + i % 40},
                            {"level", level}}
             << QVariantMap{{"student_slug", kLearner},
                            {"type", "lesson_done"},
                            {"session_id", session},
                            {"date_taken", QString(day + QStringLiteral("T09:30:00"))},
                            {"level", level}};
    }
    return rows;
}

// Both servers behind one loopback gateway, and the service over real clients of them.
struct World {
    test::FakeHttpServer server;
    reportcards::ReportCardServer cards;
    evaluations::EvaluationServer evaluations;
    std::shared_ptr<test::FakeBearerSource> bearer = std::make_shared<test::FakeBearerSource>();
    std::shared_ptr<test::FakeGate> gate = std::make_shared<test::FakeGate>();
    std::shared_ptr<test::FakeScope> scope = std::make_shared<test::FakeScope>();
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    // Serves as the downloads, documents and evaluation report folder at once, and is removed with
    // the World.
    QTemporaryDir folder;
    db::SqlRows rows = benchLessonRows();
    std::shared_ptr<ReportCardRepository> repo;
    // Kept after the service is built, so that the PDF and upload benchmarks can call the reading
    // report service directly.
    ReportManagementDeps deps;
    std::unique_ptr<ReportManagementService> service;
    ReportStudent student{
        kLearner,     QStringLiteral("Thandi Dlamini"), 12,
        {},           QStringLiteral("Grade 4"),        QStringLiteral("2016-05-01"),
        std::nullopt, QStringLiteral("Hillcrest")};

    World() {
        // The bearer source, the secure storage and the caller in answer() all carry the same
        // token text; change the three together.
        bearer->node = QStringLiteral("staff.jwt");
        storage->values.insert(token_keys::nodeToken, QStringLiteral("staff.jwt"));
        // No other route is registered here, so requests from the clients end up in answer().
        server.fallback([this](const test::RecordedRequest& r) { return answer(r); });
        // All three addresses lead to the one loopback server, the first with /api added; answer()
        // tells the two back ends apart by path.
        const api::BackendConfig config{server.baseUrl() + QStringLiteral("/api"), server.baseUrl(),
                                        server.baseUrl()};
        const api::SessionLinks links{bearer, gate, scope};
        api::NodeApiClient::Options node;
        node.config = config;
        node.links = links;
        repo = std::make_shared<ReportCardRepository>(std::make_shared<api::NodeApiClient>(node));

        evaluation::CorvantaStudentApi::Options c;
        c.config = config;
        c.links = links;
        c.tokens = std::make_shared<TokenStore>(storage);
        evaluation::EvaluationRemoteApi::Options e;
        e.config = config;
        e.links = links;
        e.tokens = std::make_shared<TokenStore>(storage);
        // The path is copied into the lambda, so the callable does not depend on a local of this
        // constructor.
        e.reportFolders = [d = folder.path()] { return QStringList{d}; };
        ReportCardFileService::Dependencies files;
        files.downloadsFolder = [p = folder.path()] { return p; };
        files.documentsFolder = [p = folder.path()] { return p; };
        // Reports success without opening anything, so no desktop program starts during a run.
        files.openWithDesktop = [](const QString&) { return true; };
        ReportDocumentOptions documents;
        // Only the bundle is set; the clock keeps its default, unlike in the document benchmark
        // with its fixed day.
        documents.bundleFolder = bundle();

        deps.repository = repo;
        deps.corvanta = std::make_shared<evaluation::CorvantaStudentApi>(std::move(c));
        deps.files = std::make_shared<ReportCardFileService>(std::move(files));
        deps.evaluationReports = std::make_shared<CorvantaReportService>(
            std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
        deps.readingReports = std::make_shared<TessalyReadingReportService>(documents);
        deps.skillsTests = std::make_shared<TessalyReadingSkillsTestService>(documents);
        // No sessions are saved locally, so the evaluation added below is the only one this World
        // provides.
        deps.localSessions = [](QString) -> QCoro::Task<QList<evaluation::EvaluationSession>> {
            co_return {};
        };
        // Stands in for the result loader. The saved and the online read both return the same 900
        // rows from memory, so no request is made for results.
        deps.results = [this](QObject* owner, const QString&, ResultsHandler onSection,
                              std::function<void()> onEnd) {
            SectionLoad<db::SqlRows> load;
            // Copies: a member named in co_return would be moved from.
            load.readSaved = [this]() -> QCoro::Task<db::SqlRows> {
                const db::SqlRows copy = rows;
                co_return copy;
            };
            load.fetchOnline = [this]() -> QCoro::Task<db::SqlRows> {
                const db::SqlRows copy = rows;
                co_return copy;
            };
            load.onSection = std::move(onSection);
            load.onEnd = std::move(onEnd);
            return loadSection(owner, std::move(load));
        };
        service = std::make_unique<ReportManagementService>(deps);

        // The learner is registered under the same slug that the evaluation is added to below.
        evaluations.setStudent(kLearner.toStdString(), {4, "Grade 4", kLearner.toStdString()});
        evaluations::RemoteEvaluation ev;
        ev.grade = 4;
        ev.fields = {{"name", "March assessment"},
                     {"language", "english"},
                     {"one_minute_reading", 62},
                     {"speed_reading", 118},
                     {"comprehension", 70},
                     {"form_perception", 15},
                     {"sequence", 18},
                     {"spacial_relations", 12},
                     {"auditory", 30}};
        // This single evaluation is what source() finds; without it there would be nothing to
        // generate from.
        evaluations.add(kLearner.toStdString(), ev);
    }

    // Passes one request to the matching fake back end and copies its reply. Both reply types have
    // the same three fields but are separate types, hence the two branches.
    test::FakeResponse answer(const test::RecordedRequest& r) {
        // Cuts the query off: "/a/b?x=1" becomes "/a/b", and a target without a question mark
        // stays whole.
        const QString path = r.rawTarget.section(u'?', 0, 0);
        QList<QPair<QString, QString>> query;
        // A list of pairs keeps the order of the parameters and any repeated names, which a map
        // would lose.
        for (const auto& [k, v] : r.query.queryItems(QUrl::FullyDecoded))
            query.append({k, v});
        test::FakeResponse out;
        // The evaluation server is asked first whether the path is its own; everything else,
        // unknown paths included, goes to the report card server.
        if (evaluations::EvaluationServer::handles(path)) {
            const evaluations::Reply reply = evaluations.handle(r.method, path, query, r.body);
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
        } else {
            // The caller is fixed here and not worked out from the request, so every report card
            // request comes from the same staff member.
            reportcards::Caller caller{QStringLiteral("staff.jwt"), true, QStringLiteral("Ms Dube"),
                                       std::nullopt};
            const reportcards::Reply reply = cards.handle(r.method, path, query, r.body, caller);
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
        }
        return out;
    }

    // first() needs a list that is not empty, which the constructor's evaluation provides. The
    // benchmarks call this before their loops, so the listing stays out of their timing.
    ReportSource source() {
        const QList<ReportSource> remote = bench::run(service->sources(student));
        return mergeReportSources(remote, {}).first();
    }

    ReportGeneration generation(const ReportSource& s) const {
        ReportGeneration g;
        // A callable that does nothing, so this check never stops a generation.
        g.check = [] {};
        g.fields = {{QStringLiteral("feedback"), QStringLiteral("Reads with growing confidence.")}};
        g.source = s;
        g.student = student;
        g.term = QStringLiteral("2");
        g.title = QStringLiteral("Reading Report · Term 2");
        g.type = ManagedReportType::reading;
        g.year = 2026;
        return g;
    }
};

void BM_GenerateReadingReport(benchmark::State& state) {
    World world;
    const ReportSource source = world.source();
    for (auto _ : state) {
        // The request is made afresh on each pass from the same source, and run() gives back the
        // finished record, so a pass covers the whole chain.
        ReportCardRecord r = bench::run(world.service->generate(world.generation(source)));
        benchmark::DoNotOptimize(r);
    }
    state.counters["lessons"] = kLessons;
}
BENCHMARK(BM_GenerateReadingReport)->Unit(benchmark::kMillisecond);

// The remote list read and merged with the local sessions.
void BM_PartSourcesMerged(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        // The two reads run one after the other, so their times add up in the figure.
        const QList<ReportSource> remote = bench::run(world.service->sources(world.student));
        const QList<ReportSource> local = bench::run(world.service->localSources(world.student));
        QList<ReportSource> merged = mergeReportSources(remote, local);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_PartSourcesMerged)->Unit(benchmark::kMillisecond);

// The last lesson-progress section of 300 lessons (900 result rows).
void BM_PartLessonProgress(benchmark::State& state) {
    World world;
    int lessons = 0;
    for (auto _ : state) {
        ProgressSection p = bench::run(world.service->latestReadingProgress(world.student));
        // Taken from the result, not from kLessons, so the printed counter shows how many lessons
        // the progress really covered.
        lessons = p.value.lessonCount;
        benchmark::DoNotOptimize(p);
    }
    state.counters["lessons"] = lessons;
}
BENCHMARK(BM_PartLessonProgress)->Unit(benchmark::kMillisecond);

// The reading report PDF of that progress.
void BM_PartReadingReportPdf(benchmark::State& state) {
    World world;
    const ReportSource source = world.source();
    ReadingReportInputs inputs;
    // Worked out before the loop from the same rows the service is given, so the timing covers the
    // PDF alone.
    inputs.progress = ReadingReportProgress::fromResults(world.rows, 12, kLearner);
    // Dereferenced without a check: the source has to carry its session.
    inputs.evaluation = *source.session;
    inputs.studentId = kLearner;
    inputs.studentName = world.student.name();
    inputs.title = QStringLiteral("Reading Report · Term 2");
    inputs.term = QStringLiteral("2");
    inputs.year = 2026;
    inputs.useTestedWhenCurrentMissing = false;
    for (auto _ : state) {
        // Called directly, without run(), because buildNow returns the report itself and not a
        // task.
        GeneratedTessalyReadingReport pdf = world.deps.readingReports->buildNow(inputs);
        benchmark::DoNotOptimize(pdf);
    }
}
BENCHMARK(BM_PartReadingReportPdf)->Unit(benchmark::kMillisecond);

// The draft's create and the upload of a PDF of the usual size.
void BM_PartCreateAndUpload(benchmark::State& state) {
    World world;
    const ReportSource source = world.source();
    // The lambda is called at once, so the inputs last no longer than the build and the PDF can be
    // const. It is built before the timing, and every pass uploads the same bytes.
    const GeneratedTessalyReadingReport pdf = [&] {
        ReadingReportInputs inputs;
        inputs.progress = ReadingReportProgress::fromResults(world.rows, 12, kLearner);
        inputs.evaluation = *source.session;
        inputs.studentName = world.student.name();
        return world.deps.readingReports->buildNow(inputs);
    }();
    for (auto _ : state) {
        NewReportCard card;
        card.reportType = QStringLiteral("reading-report");
        card.source = QStringLiteral("tessaly_generate");
        card.studentSlug = kLearner;
        card.studentName = world.student.name();
        card.title = QStringLiteral("Reading Report · Term 2");
        card.fileName = pdf.fileName;
        // The create has to finish first, since the upload names the record by the id it returns.
        // Each pass makes a new draft, and the figure covers both requests.
        const ReportCardRecord made = bench::run(world.repo->create(card));
        ReportCardRecord up =
            bench::run(world.repo->uploadPdf(pdf.bytes, pdf.fileName, made.id, kLearner));
        benchmark::DoNotOptimize(up);
    }
    state.counters["pdf_kB"] = double(pdf.bytes.size()) / 1024.0;
}
BENCHMARK(BM_PartCreateAndUpload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Documents need a GUI application for their fonts; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to exist before a benchmark runs: bundle() asks it for the executable's folder. It also
    // takes Qt's own options out of argv before the benchmark library reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
