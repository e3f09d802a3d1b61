// The report workspace over a whole centre: 500 learners and 3,000 saved reports listed by the
// loopback report card server. Measured on the GUI thread: the workspace built until its first
// page of 25 cards is painted (the list requested, decoded, the readiness of every card worked
// out over the 3,000 records), and one page change to the page repainted once, as the window's
// own repaint does it: the workspace in a scroll area of a 1280×720 window under the dashboard's
// look, as the reports tab holds it, so the repaint is of what the window shows. Run by hand:
// build-clang/bench/bench_report_workspace.

#include "app/api/node_api_client.h"
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/screens/report_cards/report_management_workspace.h"
#include "app/widgets/dashboard_view_mode.h"
#include "plugins/memory_secure_storage.h"
#include "tests/api/api_fakes.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/report_card_server/report_card_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <optional>
#include <string>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

constexpr int kLearners = 500;
// With 500 learners this gives each of them 6 records, so both the grouping by learner and the
// paging have work to do.
constexpr int kRecords = 3000;

// Turns the event loop by hand, as no exec() runs here. It gives up after 30 seconds without
// saying so, so a caller has to check the outcome itself, as pageFault does by asking whether the
// list is still loading.
void benchPumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct WorkspaceWorld {
    // The handler set on this server captures the world's address and reads cards through it, so a
    // world has to stay where it was built. Members go in reverse order, so the service is
    // released before the server.
    test::FakeHttpServer server;
    reportcards::ReportCardServer cards;
    std::shared_ptr<test::FakeBearerSource> bearer = std::make_shared<test::FakeBearerSource>();
    std::shared_ptr<test::FakeGate> gate = std::make_shared<test::FakeGate>();
    std::shared_ptr<test::FakeScope> scope = std::make_shared<test::FakeScope>();
    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    // Stands in for the downloads, documents and report folders alike. The directory is deleted
    // with the world, while the lambdas below hold copies of its path.
    QTemporaryDir folder;
    std::shared_ptr<ReportManagementService> service;
    QList<ReportStudent> learners;

    WorkspaceWorld() {
        bearer->node = QStringLiteral("staff.jwt");
        server.fallback([this](const test::RecordedRequest& r) {
            QList<QPair<QString, QString>> query;
            for (const auto& [k, v] : r.query.queryItems(QUrl::FullyDecoded))
                query.append({k, v});
            // The caller is the same for each request, whatever headers came with it. Management
            // rights are set here because pageFault rejects a list without staff access.
            reportcards::Caller caller;
            caller.bearer = QStringLiteral("staff.jwt");
            caller.canManage = true;
            caller.name = QStringLiteral("Ms Dube");
            // The raw target still carries its query, so it is cut at the first question mark:
            // "/api/x?page=2" is handled as "/api/x", with the decoded pairs passed separately.
            const reportcards::Reply reply =
                cards.handle(r.method, r.rawTarget.section(u'?', 0, 0), query, r.body, caller);
            test::FakeResponse out;
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
            return out;
        });
        const api::BackendConfig config{server.baseUrl() + QStringLiteral("/api"), server.baseUrl(),
                                        server.baseUrl()};
        const api::SessionLinks links{bearer, gate, scope};
        api::NodeApiClient::Options node;
        node.config = config;
        node.links = links;
        evaluation::CorvantaStudentApi::Options c;
        c.config = config;
        c.links = links;
        c.tokens = std::make_shared<TokenStore>(storage);
        evaluation::EvaluationRemoteApi::Options e;
        e.config = config;
        e.links = links;
        e.tokens = std::make_shared<TokenStore>(storage);
        e.reportFolders = [d = folder.path()] { return QStringList{d}; };
        ReportCardFileService::Dependencies files;
        files.downloadsFolder = [p = folder.path()] { return p; };
        files.documentsFolder = [p = folder.path()] { return p; };
        // Reports success without starting a desktop program.
        files.openWithDesktop = [](const QString&) { return true; };
        ReportManagementDeps deps;
        deps.repository =
            std::make_shared<ReportCardRepository>(std::make_shared<api::NodeApiClient>(node));
        deps.corvanta = std::make_shared<evaluation::CorvantaStudentApi>(std::move(c));
        deps.files = std::make_shared<ReportCardFileService>(std::move(files));
        deps.evaluationReports = std::make_shared<CorvantaReportService>(
            std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
        deps.readingReports =
            std::make_shared<TessalyReadingReportService>(ReportDocumentOptions{});
        deps.skillsTests =
            std::make_shared<TessalyReadingSkillsTestService>(ReportDocumentOptions{});
        // Local sessions and saved or online results all come back empty, so what the benchmark
        // measures is the work over the listed records.
        deps.localSessions = [](QString) -> QCoro::Task<QList<evaluation::EvaluationSession>> {
            co_return {};
        };
        deps.results = [](QObject* owner, const QString&, ResultsHandler onSection,
                          std::function<void()> onEnd) {
            SectionLoad<db::SqlRows> load;
            load.readSaved = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
            load.fetchOnline = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
            load.onSection = std::move(onSection);
            load.onEnd = std::move(onEnd);
            return loadSection(owner, std::move(load));
        };
        service = std::make_shared<ReportManagementService>(std::move(deps));

        const char* types[] = {"evaluation-report", "reading-report", "reading-skills-test"};
        for (int i = 0; i < kLearners; ++i) {
            const std::string slug = "learner-" + std::to_string(i);
            learners.append(ReportStudent(QString::fromStdString(slug),
                                          QStringLiteral("Learner %1").arg(i, 3, 10, QChar(u'0'))));
        }
        for (int n = 0; n < kRecords; ++n) {
            // Record 1234 goes to learner 234 as a reading-report (1234 % 3 is 1) for term 3 of
            // 2024. A learner's records lie 500 apart, and 500 divides by 4 and by 2, so all six
            // share one term and year. 500 does not divide by 3, so the six cover each report type
            // twice.
            const int i = n % kLearners;
            const std::string slug = "learner-" + std::to_string(i);
            Json record{{"studentSlug", slug},
                        {"studentId", slug},
                        {"studentName", "Learner " + std::to_string(i)},
                        {"title", "Term report " + std::to_string(n)},
                        {"term", std::to_string(1 + n % 4)},
                        {"year", 2024 + n % 2},
                        {"reportType", types[n % 3]},
                        {"status", "draft"},
                        {"reviewManaged", true},
                        {"source", "tessaly_generate"},
                        {"sourceEvaluationSlug", "eval-" + slug},
                        {"storagePath", "report-cards/" + slug + "/" + std::to_string(n) + ".pdf"},
                        {"fileRevision", 1},
                        {"approvedRevision", 1},
                        {"approvedBy", "Ms Dube"},
                        {"updatedAt", "2026-02-01T10:00:00Z"}};
            cards.add(slug, record);
        }
    }

    // Hands back a new workspace with no parent, so the caller must take ownership: a unique_ptr
    // in the first benchmark, the scroll area in the second. Learners and service are assigned,
    // not moved, so one world can open a fresh workspace on each iteration.
    ReportManagementWorkspace* open() {
        ReportManagementWorkspace::Inputs in;
        in.learners = learners;
        in.service = service;
        in.hooks.review = [](ReportReviewRequest) -> QCoro::Task<bool> { co_return false; };
        in.hooks.print = [](QByteArray, QString, std::function<bool()>) -> QCoro::Task<bool> {
            co_return false;
        };
        return new ReportManagementWorkspace(std::move(in));
    }
};

// The cards the page shows, by their object names.
QStringList shownCards(const ReportManagementWorkspace& w) {
    QStringList names;
    // isVisible() is true for a shown card even when it is scrolled out of view, so a full page
    // counts 25 although the window is too short for them all. It is false for every card until
    // the workspace itself has been shown.
    for (const QFrame* card : w.findChildren<QFrame*>(QRegularExpression("^workspace-card-")))
        if (card->isVisible())
            names.append(card->objectName());
    return names;
}

// What a timed page must show: every record listed, staff access, a full page of cards.
std::optional<std::string> pageFault(const ReportManagementWorkspace& w) {
    // Asked first, because the record count means nothing until loading ends. This is also where a
    // timed-out wait surfaces.
    if (w.state()->loading())
        return "the list did not load";
    if (w.state()->savedReports().size() != kRecords || !w.state()->staffAccess())
        return "the list came back without its records or staff access";
    if (shownCards(w).size() != ReportWorkspace::kPageSize)
        return "the page does not show 25 cards";
    return std::nullopt;
}

// Built, loaded and its first page of 25 cards painted.
void BM_WorkspaceFirstPage(benchmark::State& state) {
    // Built once outside the loop, so starting the server and adding the records are not timed.
    WorkspaceWorld world;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<ReportManagementWorkspace> w(world.open());
        w->resize(1280, 720);
        w->show();
        benchPumpUntil([&] { return !w->state()->loading(); });
        // Runs what the end of loading has left queued, so the grab below paints the cards.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w->grab());
        // Manual time is in seconds, so 250,000,000 ns is recorded as 0.25. It is read before the
        // check, which keeps pageFault's search through the widgets out of the result.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (const auto fault = pageFault(*w)) {
            state.SkipWithError(fault->c_str());
            // SkipWithError does not leave a range-based loop, so the break is needed.
            break;
        }
        // Torn down after the time is recorded, and its leftover events are run so that they do
        // not fall into the next iteration.
        w.reset();
        QCoreApplication::processEvents();
    }
    state.counters["learners"] = kLearners;
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_WorkspaceFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond);

// The workspace as the reports tab shows it: in a scroll area that fits it to its width, under
// the dashboard's look, in a 1280×720 window.
struct ShownWorkspace {
    QWidget window;
    // Not owned here: setWidget gives the workspace to the scroll area, so it must not be deleted
    // through this pointer.
    ReportManagementWorkspace* workspace = nullptr;

    explicit ShownWorkspace(WorkspaceWorld& world) {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        box->addWidget(
            new shared::DashboardViewScope(shared::DashboardViewMode::colourful, scroll));
        workspace = world.open();
        // Set before the window is shown, so the workspace becomes visible along with it; a widget
        // added to a visible scroll area would need its own show().
        scroll->setWidget(workspace);
        window.resize(1280, 720);
        window.show();
    }
};

// Counts the paints the workspace takes.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    // Sees events sent to the workspace itself, not to its child cards. The base class returns
    // false, so the paint still goes ahead after being counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// One page change on the loaded workspace to the page repainted once: the window's repaint on the
// turn after the change, with no second paint of a grab.
void BM_WorkspaceNextPage(benchmark::State& state) {
    WorkspaceWorld world;
    // Declared after the world so that the window and its workspace are destroyed while the server
    // still exists.
    ShownWorkspace host(world);
    ReportManagementWorkspace* w = host.workspace;
    benchPumpUntil([&] { return !w->state()->loading(); });
    QCoreApplication::processEvents();
    if (const auto fault = pageFault(*w)) {
        state.SkipWithError(fault->c_str());
        return;
    }
    // Page 0's cards, kept for comparison once the loop ends.
    const QStringList first = shownCards(*w);
    PaintCount count;
    // Installed after loading, so the first paints are not counted.
    w->installEventFilter(&count);
    int page = 0;
    for (auto _ : state) {
        // Alternates 1, 0, 1, 0, so each iteration asks for a page other than the one shown and
        // causes a real change.
        page = page == 0 ? 1 : 0;
        w->state()->setPage(page);
        QCoreApplication::processEvents();
    }
    w->removeEventFilter(&count);
    // At least one paint per change is required: 100 iterations need 100 paints or more.
    if (count.paints < int(state.iterations()))
        state.SkipWithError("a page change was not repainted");
    // The last change showed the page it asked for.
    const QStringList shown = shownCards(*w);
    // An even number of iterations ends on page 0, whose cards must equal the first ones; an odd
    // number ends on page 1, whose cards must differ. After 3 iterations page is 1, so finding the
    // first cards again is an error.
    if (shown.size() != ReportWorkspace::kPageSize || (shown == first) != (page == 0))
        state.SkipWithError("the page change did not show the other page's cards");
}
BENCHMARK(BM_WorkspaceNextPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when constructed. With
    // offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs the benchmarks on the main thread, where widgets must live, and after the application
    // exists, since no widget can be created without it.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
