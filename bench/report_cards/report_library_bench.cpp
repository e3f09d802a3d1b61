// The centre report library with 3,000 saved records of 500 learners, offline (the server read
// fails at once), in a shown 1280 x 720 window with the application's theme: one keystroke in its
// search field, the page of 20 rows refilled, to the window repainted as the screen repaints it.
// The keystroke is delivered to the field; then the layout and update requests it caused are
// delivered to the window, which repaints the region its widgets marked dirty (the field, the
// count, the rows that changed, as far as they are in view) into its backing store. Nothing else
// is drawn: the whole window drawn afresh is BM_WholeWindowRender, which no keystroke does.
// BM_SearchKeystrokeToNewLearners times on until the page has settled: the turns of the event
// loop that follow the repaint (learners' details and registrations finishing, the widgets the
// keystroke let go deleted, the repaints they cause) count, until a turn delivers no event.
// Target: 16 ms.

#include "app/api/node_api_client.h"
#include "app/core/preferences.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/screens/report_cards/institution_report_cards_panel.h"
#include "app/ui/theme.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/player_portrait.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <string>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

const QString kLibraryScope = QStringLiteral(R"(["u-1","tenant-1","centre-1"])");
const QString kLibraryCentre = QStringLiteral("centre-1");

class LibraryBenchGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

void libraryPumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

Json libraryBenchRecord(int n) {
    static const char* types[] = {"reading-report", "reading_skills_test", "evaluation-report",
                                  "uploaded-pdf"};
    static const char* statuses[] = {"draft", "published", "archived"};
    const int learner = n % 500;
    return Json{{"id", "rc-" + std::to_string(n)},
                {"studentSlug", "learner-" + std::to_string(learner)},
                {"studentName", "Learner " + std::to_string(learner)},
                {"title", "Term " + std::to_string(n % 4 + 1) + " report " + std::to_string(n)},
                {"term", std::to_string(n % 4 + 1)},
                {"year", 2025 + n % 2},
                {"reportType", types[n % 4]},
                {"status", statuses[n % 3]},
                {"visibleToParents", n % 3 == 1},
                {"updatedAt", "2026-0" + std::to_string(1 + n % 9) + "-1" + std::to_string(n % 10) +
                                  "T08:00:00.000Z"}};
}

// The learner components over a database of their own, without a network.
struct LibraryLearners {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir);
    std::unique_ptr<gamification::RewardAccountStore> accounts;
    std::unique_ptr<arcade::ArcadeCloudService> cloud;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    std::unique_ptr<arcade::StoreAssetCache> artwork;
    std::unique_ptr<gamification::RewardsDisplayLoader> rewards;

    LibraryLearners() {
        bench::run(database->open());
        bench::run(database->ensureTablesExist());
        bench::run(database->ensureGameProgressTable());
        accounts = std::make_unique<gamification::RewardAccountStore>(
            gamification::RewardAccountStore::Dependencies{
                database.get(), [](const QString&) {},
                []() -> QCoro::Task<std::optional<QString>> { co_return kLibraryScope; }});
        arcade::ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
            co_return std::nullopt;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
        d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
            throw std::runtime_error("no network here");
            co_return http::HttpResponse{};
        };
        d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
        d.accounts = [this]() -> gamification::RewardAccountStore& { return *accounts; };
        d.database = [this]() -> db::DBHelper& { return *database; };
        cloud = std::make_unique<arcade::ArcadeCloudService>(std::move(d));
        arcade::StoreAssetCache::Options o;
        o.folder = dir.filePath(QStringLiteral("store-artwork-v1"));
        o.gateway = QUrl(QStringLiteral("http://127.0.0.1:9"));
        o.transport = transport;
        artwork = std::make_unique<arcade::StoreAssetCache>(o);
        gamification::GameSummarySources s;
        s.database = database.get();
        s.accounts = accounts.get();
        s.refreshPlayer = [](const QString&) {};
        s.remoteXp = [](QString) -> QCoro::Task<Json> { co_return Json::object(); };
        s.now = [] { return QDateTime::currentDateTime(); };
        s.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
        rewards =
            std::make_unique<gamification::RewardsDisplayLoader>(gamification::RewardsDisplayLinks{
                {database.get(), accounts.get(), cloud.get()}, s, {}});
    }
    widgets::LearnerComponentServices services() {
        return {rewards.get(), artwork.get(), cloud.get(), transport};
    }
};

struct Library {
    LibraryLearners learners;
    std::shared_ptr<Preferences> store = makeMemoryPreferences();
    std::shared_ptr<ReportCardProviders> providers;
    // The workspace's scrolling page at 1280 × 720, the library inside it.
    QScrollArea window;
    InstitutionReportCardsPanel* panel = nullptr;
    QImage frame{1280, 720, QImage::Format_ARGB32_Premultiplied};

    // Without a look the panel stands in the stand-alone colourful scope, as in the timings.
    explicit Library(std::optional<shared::DashboardViewMode> look = std::nullopt,
                     int width = 1280) {
        api::NodeApiClient::Options o;
        o.config = {QStringLiteral("http://127.0.0.1:9/api"), QStringLiteral("http://127.0.0.1:9"),
                    QStringLiteral("http://127.0.0.1:9")};
        o.links = api::SessionLinks::application(std::make_shared<LibraryBenchGate>());
        auto client = std::make_shared<api::NodeApiClient>(o);
        ReportCardProviderDeps d;
        d.repository = std::make_shared<ReportCardRepository>(client);
        d.preferences = store.get();
        d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return kLibraryScope;
        };
        d.results.localRows = [](QString) -> QCoro::Task<db::SqlRows> { co_return {}; };
        d.results.cloudRows = [](QString) -> QCoro::Task<db::SqlRows> { co_return {}; };
        d.results.homeRows = [](QString) -> QCoro::Task<QList<Json>> { co_return {}; };
        providers = std::make_shared<ReportCardProviders>(std::move(d));
        QList<Json> records;
        for (int n = 0; n < 3000; ++n)
            records.append(libraryBenchRecord(n));
        ReportCardCache cache(store.get(), kLibraryScope,
                              ReportCardProviders::institutionScope(kLibraryCentre));
        bench::run(cache.writeRows(QStringLiteral("institution-reports"), records));

        ReportCardFileService::Dependencies f;
        f.downloadsFolder = [p = learners.dir.path()] { return p; };
        f.documentsFolder = [p = learners.dir.path()] { return p; };
        f.openWithDesktop = [](const QString&) { return true; };
        ReportLibraryDeps deps;
        deps.repository = d.repository;
        deps.providers = providers;
        deps.files = std::make_shared<ReportCardFileService>(std::move(f));
        deps.studentBySlug = [](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            co_return std::nullopt;
        };
        deps.studentByNumber = deps.studentBySlug;
        deps.learnerComponents = learners.services();
        panel = new InstitutionReportCardsPanel(std::move(deps), kLibraryCentre);
        window.setWidgetResizable(true);
        if (look)
            window.setWidget(new shared::DashboardViewScope(*look, panel));
        else
            window.setWidget(panel);
        window.resize(width, 720);
        frame = QImage(width, 720, QImage::Format_ARGB32_Premultiplied);
        window.show();
        libraryPumpUntil([this] { return panel->reportsCount() == 3000 && !panel->loading(); });
        // What was given up while the panel was made outside any event loop goes, as the
        // application's event loop would see to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // What the screen does after a keystroke: the layout and update requests the widgets posted
    // are delivered to the shown window, which repaints the region they marked dirty, and only
    // that, into its backing store and flushes it (the offscreen platform keeps it in memory).
    void repaint() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // The whole window drawn afresh into `frame`, as when it is first shown or uncovered.
    void renderWhole() {
        repaint();
        QPainter p(&frame);
        window.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }

    // What the screen shows: the window's backing store as its repaints left it.
    QImage screen() const {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(frame.format());
    }
};

// What a timed keystroke must have left: the 3,000 records, a page of rows for the search, and
// every row in view naming the learner of the record it shows.
std::optional<std::string> libraryFault(Library& library) {
    const InstitutionReportCardsPanel& panel = *library.panel;
    if (panel.reportsCount() != 3000)
        return "the library did not load its 3,000 records";
    const QList<ReportCardRecord> shown = panel.shownRecords();
    const QList<institution::InstitutionStudentActionPill*> rows = panel.rows();
    if (shown.isEmpty() || rows.size() != shown.size())
        return "the keystroke left no rows";
    QWidget* viewport = library.window.viewport();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!QRect(rows[i]->mapTo(viewport, QPoint(0, 0)), rows[i]->size())
                 .intersects(viewport->rect()))
            continue;
        QStringList names;
        QLayout* identity = rows[i]->row()->identityBlock()->layout();
        for (int k = 0; k < identity->count(); ++k)
            if (auto* line = qobject_cast<widgets::PlayerIdentity*>(identity->itemAt(k)->widget()))
                names << line->nameText();
        if (names != QStringList{panel.rowName(shown[i])})
            return "a row in view does not name the learner of its record";
    }
    return std::nullopt;
}

// Kept out of line so that an instruction count can be taken of the keystroke alone.
[[gnu::noinline]] void libraryKeystrokeAndPaint(Library& library, QLineEdit* field,
                                                QKeyEvent& key) {
    QCoreApplication::sendEvent(field, &key);
    library.repaint();
}

// Counts every event delivered, so that a turn of the event loop that did nothing shows.
class EventTally : public QObject {
public:
    quint64 seen = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++seen;
        return false;
    }
};

// The turns of the event loop after the repaint, as the application's loop would run them at
// once, with the deletions it would do at its level, until one of them delivers no event.
void librarySettle(EventTally& tally) {
    for (int turn = 0; turn < 100; ++turn) {
        const quint64 before = tally.seen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (tally.seen == before)
            return;
    }
}

// The keystroke, its repaint and what follows it until the page has settled; out of line for
// the instruction count as above.
[[gnu::noinline]] void libraryKeystrokeToSettledPage(Library& library, QLineEdit* field,
                                                     QKeyEvent& key, EventTally& tally) {
    libraryKeystrokeAndPaint(library, field, key);
    librarySettle(tally);
}

void BM_SearchKeystrokeToRepaintedPage(benchmark::State& state) {
    Library library;
    QLineEdit* field = library.panel->searchField();
    field->setFocus();
    bool typed = false;
    for (auto _ : state) {
        // One character in, or out again: each a keystroke that refilters all 3,000.
        QKeyEvent press =
            typed ? QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier)
                  : QKeyEvent(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        typed = !typed;
        libraryKeystrokeAndPaint(library, field, press);
    }
    if (const auto fault = libraryFault(library))
        state.SkipWithError(fault->c_str());
    state.counters["rows"] = double(library.panel->rows().size());
    state.counters["filtered"] = double(library.panel->filtered().size());
}
BENCHMARK(BM_SearchKeystrokeToRepaintedPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A keystroke that narrows to records of other learners each time ("report 3" to "report 37"),
// so the rows' kept portraits seldom fit: the field's earlier text is set, and the page settled,
// outside the timing; the keystroke is timed to its page settled.
void BM_SearchKeystrokeToNewLearners(benchmark::State& state) {
    Library library;
    QLineEdit* field = library.panel->searchField();
    field->setFocus();
    EventTally tally;
    qApp->installEventFilter(&tally);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The keystroke before this one, once its page settled.
        if (const auto fault = libraryFault(library)) {
            state.SkipWithError(fault->c_str());
            break;
        }
        field->setText(QStringLiteral("report %1").arg(k % 9 + 1));
        library.repaint();
        librarySettle(tally);
        const int digit = (k / 9) % 10;
        ++k;
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + digit, Qt::NoModifier,
                        QString::number(digit));
        libraryKeystrokeToSettledPage(library, field, press, tally);
    }
    qApp->removeEventFilter(&tally);
    if (const auto fault = libraryFault(library); fault && !state.error_occurred())
        state.SkipWithError(fault->c_str());
    state.counters["rows"] = double(library.panel->rows().size());
}
BENCHMARK(BM_SearchKeystrokeToNewLearners)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SearchKeystrokeWithoutPaint(benchmark::State& state) {
    Library library;
    bool typed = false;
    for (auto _ : state) {
        library.panel->setSearch(typed ? QString() : QStringLiteral("2"));
        typed = !typed;
    }
}
BENCHMARK(BM_SearchKeystrokeWithoutPaint)->Unit(benchmark::kMillisecond);

// The repaint of one keystroke alone: what BM_SearchKeystrokeToRepaintedPage spends after the
// field has taken the key and the rows are refilled.
void BM_PaintOnly(benchmark::State& state) {
    Library library;
    QLineEdit* field = library.panel->searchField();
    field->setFocus();
    library.repaint();
    bool typed = false;
    for (auto _ : state) {
        state.PauseTiming();
        QKeyEvent press =
            typed ? QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier)
                  : QKeyEvent(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        typed = !typed;
        QCoreApplication::sendEvent(field, &press);
        state.ResumeTiming();
        library.repaint();
    }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);

// The whole window drawn afresh, with nothing changed: what showing or uncovering it costs.
void BM_WholeWindowRender(benchmark::State& state) {
    Library library;
    for (auto _ : state)
        library.renderWhole();
}
BENCHMARK(BM_WholeWindowRender)->Unit(benchmark::kMillisecond);

void BM_FilterThreeThousand(benchmark::State& state) {
    QList<ReportCardRecord> records;
    for (int n = 0; n < 3000; ++n)
        records.append(ReportCardRecord::fromJson(libraryBenchRecord(n)));
    const LibraryIndex index(records);
    LibraryView view;
    view.search = QStringLiteral("2");
    for (auto _ : state)
        benchmark::DoNotOptimize(index.filter(view));
}
BENCHMARK(BM_FilterThreeThousand)->Unit(benchmark::kMicrosecond);

// With TESSALY_BENCH_FRAME_DIR set, the frames the keystrokes paint are saved there instead of
// timed, in both looks and at two widths, so that a change to the page's painting can be checked
// to leave its look alone (compare the files of two builds). Each step saves the window drawn
// afresh, the panel grabbed whole, and the screen as the keystrokes' repaints left it; where the
// screen differs from the window drawn afresh, something changed without being marked dirty, and
// the pixels that differ are printed.
void saveLibraryFrames(const QString& folder) {
    QDir().mkpath(folder);
    const struct {
        const char* name;
        std::optional<shared::DashboardViewMode> look;
        int width;
    } looks[] = {{"plain", std::nullopt, 1280},
                 {"colourful", shared::DashboardViewMode::colourful, 1280},
                 {"classic", shared::DashboardViewMode::classic, 1280},
                 {"colourful", shared::DashboardViewMode::colourful, 900},
                 {"classic", shared::DashboardViewMode::classic, 900}};
    for (const auto& l : looks) {
        Library library(l.look, l.width);
        QLineEdit* field = library.panel->searchField();
        field->setFocus();
        const QString stem = QStringLiteral("%1-%2-").arg(QString::fromLatin1(l.name)).arg(l.width);
        const auto save = [&](const char* step) {
            // Learners new to the page fill in their rows on later turns of the event loop.
            for (int turn = 0; turn < 5; ++turn) {
                library.repaint();
                QThread::msleep(2);
            }
            library.renderWhole();
            const QImage screen = library.screen();
            const QString name = stem + QString::fromLatin1(step);
            library.frame.save(QDir(folder).filePath(name + ".png"));
            screen.save(QDir(folder).filePath(name + "-screen.png"));
            library.panel->grab().save(QDir(folder).filePath(name + "-whole.png"));
            qint64 stale = 0;
            if (screen.size() != library.frame.size())
                stale = -1;
            else
                for (int y = 0; y < screen.height(); ++y)
                    for (int x = 0; x < screen.width(); ++x)
                        stale += screen.pixel(x, y) != library.frame.pixel(x, y);
            std::printf("%s  screen pixels unlike a fresh frame: %lld\n", qPrintable(name),
                        (long long)stale);
        };
        save("start");
        QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        QCoreApplication::sendEvent(field, &two);
        save("typed-2");
        field->setText(QStringLiteral("report 3"));
        library.repaint();
        QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QCoreApplication::sendEvent(field, &seven);
        save("report-37");
        library.window.verticalScrollBar()->setValue(library.window.verticalScrollBar()->maximum());
        save("report-37-end");
        field->setText(QStringLiteral("report 2999"));
        library.panel->setSearch(field->text());
        save("one-row");
    }
}

// With TESSALY_BENCH_PAINT_LOG set, what one keystroke repaints is printed: each widget class
// painted, how often and how many pixels, in the screen's repaint (what the keystroke benchmarks
// time) and in the window drawn afresh (what they do not), and the events delivered by type. Set
// to 2, each paint is printed with the bounds of its region on the window.
class PaintCounter : public QObject {
public:
    QMap<QString, std::pair<int, qint64>> seen;
    QMap<int, int> events; // by type, to every receiver
    bool detailed = qEnvironmentVariableIntValue("TESSALY_BENCH_PAINT_LOG") > 1;
    bool eventFilter(QObject* o, QEvent* e) override {
        ++events[int(e->type())];
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto& [n, area] =
                seen[QString::fromLatin1(o->metaObject()->className()) + " " + o->objectName()];
            ++n;
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                area += qint64(r.width()) * r.height();
            if (detailed) {
                auto* w = static_cast<QWidget*>(o);
                const QRect r = static_cast<QPaintEvent*>(e)->region().boundingRect();
                const QPoint at = w->mapTo(w->window(), r.topLeft());
                std::printf("    %s %s %dx%d at %d,%d\n", o->metaObject()->className(),
                            qPrintable(o->objectName()), r.width(), r.height(), at.x(), at.y());
            }
        }
        return false;
    }
    void print(const char* what) {
        qint64 total = 0;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            std::printf("%s  %4d  %9lld  %s\n", what, it->first, (long long)it->second,
                        qPrintable(it.key()));
            total += it->second;
        }
        std::printf("%s  total pixels %lld\n", what, (long long)total);
        std::printf("%s  events by type:", what);
        for (auto it = events.cbegin(); it != events.cend(); ++it)
            std::printf(" %d:%d", it.key(), it.value());
        std::printf("\n");
        seen.clear();
        events.clear();
    }
};

void logLibraryPaints() {
    Library library;
    QLineEdit* field = library.panel->searchField();
    field->setFocus();
    library.renderWhole();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    for (bool typed : {false, true}) {
        QKeyEvent press =
            typed ? QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier)
                  : QKeyEvent(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
        QCoreApplication::sendEvent(field, &press);
        counter.print("key");
        library.repaint();
        counter.print("screen");
        QPainter p(&library.frame);
        library.window.render(&p);
        p.end();
        counter.print("frame");
    }
    qApp->removeEventFilter(&counter);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application's palette, style sheet and font, as it puts them on at start: the field,
    // the chips and the buttons are drawn by its style sheet.
    ui::applyApplicationTheme(ui::ThemeOptions{});
    if (const QString frames = qEnvironmentVariable("TESSALY_BENCH_FRAME_DIR"); !frames.isEmpty()) {
        saveLibraryFrames(frames);
        return 0;
    }
    if (qEnvironmentVariableIsSet("TESSALY_BENCH_PAINT_LOG")) {
        logLibraryPaints();
        return 0;
    }
    // A fixed number of keystrokes, for counting instructions under callgrind (where the timed
    // runs stop after one keystroke, the first, which fills the caches).
    if (const int n = qEnvironmentVariableIntValue("TESSALY_BENCH_KEYSTROKES"); n > 0) {
        benchmark::RegisterBenchmark("BM_SearchKeystrokeToRepaintedPage/counted",
                                     BM_SearchKeystrokeToRepaintedPage)
            ->Iterations(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SearchKeystrokeToNewLearners/counted",
                                     BM_SearchKeystrokeToNewLearners)
            ->Iterations(n)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
