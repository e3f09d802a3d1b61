// The parent's invoices page over six learners with 500 invoices between them (one in ten
// "pending", one in seven new, a few dates that do not parse, three line items each). Target for
// each: one frame (16 ms).
// - the ordering alone: each learner's list filtered and sorted, as the page does on start;
// - the page handed the invoices the dashboard holds (their refresh still out) to its first
//   laid-out frame painted at 1280 × 720 (and once more with the pixmap cache emptied);
// - the page shown on its spinner, then the six lists answering, to the repainted frame.
// The window is shown (off screen) under the application's theme, and a frame is what Qt itself
// paints into the window's backing store when the event loop delivers the update requests: the
// bench paints nothing of its own. "page_paints" counts the page's paint events per step, so a
// step that painted nothing shows.

#include "app/core/async.h"
#include "app/features/invoices/parent_invoices_page.h"
#include "app/screens/parent_documents/parent_invoices_screen.h"
#include "app/ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QPixmapCache>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using invoices::ParentInvoice;

namespace {

constexpr int kLearners = 6;
constexpr int kInvoices = 500;

QString invoicesBenchLearner(int i) {
    return QStringLiteral("learner-%1").arg(i);
}

ParentInvoice invoicesBenchInvoice(int n) {
    static const char* const statuses[] = {"approved", "partial", "paid"};
    ParentInvoice i;
    i.studentSlug = invoicesBenchLearner(n % kLearners);
    i.slug = QStringLiteral("inv-%1").arg(n);
    i.number = n % 25 == 0 ? QString() : QStringLiteral("INV-%1").arg(10000 + n);
    i.status = n % 10 == 9 ? QStringLiteral("pending") : QString::fromLatin1(statuses[n % 3]);
    i.total = QStringLiteral("R 1 %1.00").arg(100 + n % 900);
    i.balance = n % 3 == 2 ? QStringLiteral("R 0.00") : QStringLiteral("R %1.50").arg(n % 700);
    if (n % 40 == 0)
        i.invoiceDate = QStringLiteral("March");
    else if (n % 2)
        i.invoiceDate = QStringLiteral("2026-%1-%2")
                            .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    else
        i.invoiceDate = QStringLiteral("2025-%1-%2T08:30:00.000Z")
                            .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                            .arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    i.subTotal = QStringLiteral("R 1 000.00");
    i.taxTotal = n % 2 ? QStringLiteral("R 150.00") : QString();
    i.lineItems = {
        {QStringLiteral("Reading lessons, term %1").arg(1 + n % 4), QStringLiteral("R 800.00")},
        {QStringLiteral("Materials"), QStringLiteral("R 200.00")},
        {QStringLiteral("Assessment"), QString()}};
    if (n % 7 == 0) {
        i.isUnread = true;
        i.shareVersion = QStringLiteral("v%1").arg(n);
    }
    return i;
}

QList<invoices::ParentInvoiceStudent> invoicesBenchStudents() {
    QList<invoices::ParentInvoiceStudent> students;
    for (int i = 0; i < kLearners; ++i)
        students.append({invoicesBenchLearner(i), QStringLiteral("Learner %1").arg(i)});
    return students;
}

// By learner, in the server's order.
QHash<QString, QList<ParentInvoice>> invoicesBenchLists() {
    QHash<QString, QList<ParentInvoice>> lists;
    for (int n = 0; n < kInvoices; ++n) {
        ParentInvoice i = invoicesBenchInvoice(n);
        lists[i.studentSlug].append(std::move(i));
    }
    return lists;
}

QCoro::Task<QList<ParentInvoice>> invoicesBenchAnswer(std::shared_ptr<async::Gate> gate,
                                                      QList<ParentInvoice> list) {
    co_await gate->wait();
    co_return list;
}

QCoro::Task<std::optional<QList<ParentInvoice>>> invoicesBenchNothingSaved() {
    co_return std::nullopt;
}

QCoro::Task<void> invoicesBenchDone() {
    co_return;
}

QCoro::Task<report_cards::ReportCardBinaryFile> invoicesBenchNoPdf() {
    throw std::runtime_error("no PDF in the bench");
    co_return report_cards::ReportCardBinaryFile{};
}

// Every list answers when the gate opens; nothing is saved and no PDF is fetched.
invoices::ParentInvoicesDeps invoicesBenchDeps(std::shared_ptr<async::Gate> gate,
                                               QHash<QString, QList<ParentInvoice>> lists) {
    invoices::ParentInvoicesDeps d;
    d.saved = [](QString) { return invoicesBenchNothingSaved(); };
    d.fetch = [gate, lists](QString slug, bool) {
        return invoicesBenchAnswer(gate, lists.value(slug));
    };
    d.download = [](ParentInvoice) { return invoicesBenchNoPdf(); };
    d.markViewed = [](ParentInvoice) { return invoicesBenchDone(); };
    d.forget = [](QString) { return invoicesBenchDone(); };
    d.syncScope = [] { return std::optional<QString>(QStringLiteral("scope-bench")); };
    d.documentViewed = [](std::optional<QString>) {};
    d.notice = [](QString) {};
    return d;
}

void invoicesBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Counts the paint events the page itself receives.
class InvoicesPaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A 1280 × 720 window that holds one page at a time.
struct InvoicesWindow {
    QWidget window;
    parent_documents::ParentInvoicesScreen* screen = nullptr;
    std::shared_ptr<async::Gate> gate;
    InvoicesPaintCount counter;

    InvoicesWindow() {
        // Shown and laid out as on screen; Qt paints it into its backing store, off screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(1280, 720);
        window.show();
        invoicesBenchSettle();
    }
    ~InvoicesWindow() { close(); }

    void open(QHash<QString, QList<ParentInvoice>> initial,
              const QHash<QString, QList<ParentInvoice>>& lists) {
        gate = std::make_shared<async::Gate>();
        parent_documents::ParentInvoicesScreen::Args args;
        args.deps = invoicesBenchDeps(gate, lists);
        args.students = invoicesBenchStudents();
        args.initialInvoices = std::move(initial);
        screen = new parent_documents::ParentInvoicesScreen(std::move(args), &window);
        screen->installEventFilter(&counter);
        screen->resize(window.size());
        screen->show();
    }

    // The page and its refresh, still out, let go together.
    void close() {
        delete screen;
        screen = nullptr;
        if (gate)
            gate->open();
        gate.reset();
        invoicesBenchSettle();
    }

    // One page opened and painted first: the fonts, glyphs and styles of any earlier screen.
    void warmUp(const QHash<QString, QList<ParentInvoice>>& lists) {
        open(lists, lists);
        paint();
        close();
    }

    // A few turns of the event loop: the page's rebuild, its layout and the repaint each wait
    // for the turn before. Turns with nothing left to do cost next to nothing.
    void paint() {
        for (int turn = 0; turn < 3; ++turn)
            invoicesBenchSettle();
    }
};

void BM_ParentInvoicesOrdering500(benchmark::State& state) {
    const QHash<QString, QList<ParentInvoice>> lists = invoicesBenchLists();
    const QList<invoices::ParentInvoiceStudent> students = invoicesBenchStudents();
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (const invoices::ParentInvoiceStudent& s : students)
            shown += invoices::sortedParentInvoices(lists.value(s.slug)).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_ParentInvoicesOrdering500)->Unit(benchmark::kMillisecond);

// Kept out of line so that an instruction count can be taken of the measured steps alone.
[[gnu::noinline]] void invoicesBenchFirstFrame(InvoicesWindow& w,
                                               const QHash<QString, QList<ParentInvoice>>& lists) {
    w.open(lists, lists);
    w.paint();
}

[[gnu::noinline]] void invoicesBenchListsArrive(InvoicesWindow& w) {
    w.gate->open();
    w.paint();
}

// Handed the dashboard's lists, the six refreshes still out: the first painted frame.
void BM_ParentInvoicesScreenFirstFrame500(benchmark::State& state) {
    const QHash<QString, QList<ParentInvoice>> lists = invoicesBenchLists();
    InvoicesWindow w;
    w.warmUp(lists);
    qsizetype cards = 0;
    w.counter.paints = 0;
    for (auto _ : state) {
        invoicesBenchFirstFrame(w, lists);
        state.PauseTiming();
        cards = w.screen->findChildren<QWidget*>(QStringLiteral("invoice-card")).size();
        w.close();
        state.ResumeTiming();
    }
    state.counters["cards_made"] = double(cards);
    state.counters["page_paints"] = double(w.counter.paints) / double(state.iterations());
}
BENCHMARK(BM_ParentInvoicesScreenFirstFrame500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same with the pixmap cache emptied first, as for the first page of a session: the panels'
// look and the receipt glyph painted afresh (and the style's own cached pixmaps with them).
void BM_ParentInvoicesScreenFirstFrame500ColdPixmaps(benchmark::State& state) {
    const QHash<QString, QList<ParentInvoice>> lists = invoicesBenchLists();
    InvoicesWindow w;
    w.warmUp(lists);
    w.counter.paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        state.ResumeTiming();
        invoicesBenchFirstFrame(w, lists);
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
    state.counters["page_paints"] = double(w.counter.paints) / double(state.iterations());
}
BENCHMARK(BM_ParentInvoicesScreenFirstFrame500ColdPixmaps)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Shown on its spinner; the six lists answer at once: the repainted frame.
void BM_ParentInvoicesScreenListsArrive500(benchmark::State& state) {
    const QHash<QString, QList<ParentInvoice>> lists = invoicesBenchLists();
    InvoicesWindow w;
    w.warmUp(lists);
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.open({}, lists);
        w.paint();
        const int before = w.counter.paints;
        state.ResumeTiming();
        invoicesBenchListsArrive(w);
        state.PauseTiming();
        paints += w.counter.paints - before;
        if (w.screen->page().anyRefreshing())
            state.SkipWithError("the lists did not arrive");
        w.close();
        state.ResumeTiming();
    }
    state.counters["page_paints"] = double(paints) / double(state.iterations());
}
BENCHMARK(BM_ParentInvoicesScreenListsArrive500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application's palette, style sheet and font, as it puts them on at start.
    ui::applyApplicationTheme(ui::ThemeOptions{});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
