// School progress on screen: the overview built from 40 records of 30 entries (the timelines,
// the panel with its 30 subject cards laid out at 1000 wide, and one paint of its chart), and one
// rebuild of the report review with 300 suggested marks after a tick. Target for each: one frame
// (16 ms). For scale: the timelines alone, and the review built from nothing.

#include "app/features/family_school_records/school_progress_timeline.h"
#include "app/features/family_school_records/school_report_draft.h"
#include "app/screens/family_school_records/school_progress_overview.h"
#include "app/screens/family_school_records/school_report_review.h"
#include "app/screens/family_school_records/school_widgets.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// A name of letters only: the mark parser reads a subject that ends in a digit as no subject.
QString progressBenchName(int n) {
    QString name;
    do {
        name.prepend(QChar(u'a' + n % 26));
        n /= 26;
    } while (n > 0);
    return QStringLiteral("Subject ") + name;
}

// One school context over 40 dates: 40 periods of 30 subjects, percentages and scores.
QList<SchoolRecord> progressBenchRecords() {
    QList<SchoolRecord> records;
    for (int r = 0; r < 40; ++r) {
        SchoolRecord rec;
        rec.id = QStringLiteral("record-%1").arg(r);
        rec.status = QStringLiteral("saved");
        rec.stage = QStringLiteral("school");
        rec.language = QStringLiteral("en");
        rec.title = QStringLiteral("Report %1").arg(r);
        rec.date = QDate(2020, 1, 1).addDays(r * 45).toString(QStringLiteral("yyyy-MM-dd"));
        rec.period = QStringLiteral("Term %1").arg(r % 4 + 1);
        rec.school = QStringLiteral("Riverside Primary School");
        rec.grade = QStringLiteral("3");
        rec.curriculum = QStringLiteral("CAPS");
        for (int e = 0; e < 30; ++e) {
            const double mark = 40 + (r * 7 + e * 3) % 60;
            rec.entries.append({progressBenchName(e),
                                e % 3 == 0 ? SchoolMeasure::score(SchoolNumber::real(mark / 2),
                                                                  SchoolNumber::real(50))
                                           : SchoolMeasure::percentage(SchoolNumber::real(mark)),
                                {}});
        }
        records.append(std::move(rec));
    }
    return records;
}

[[gnu::noinline]] void progressBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void BM_SchoolTimelinesFromRecords40x30(benchmark::State& state) {
    const QList<SchoolRecord> records = progressBenchRecords();
    for (auto _ : state)
        benchmark::DoNotOptimize(SchoolProgressTimeline::fromRecords(records));
}
BENCHMARK(BM_SchoolTimelinesFromRecords40x30)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SchoolOverviewBuild40x30(benchmark::State& state) {
    const QList<SchoolRecord> records = progressBenchRecords();
    // Under the page's look and in its scrolling list, as the screen shows it at 1000 × 720.
    QScrollArea page;
    school_ui::applyLook(&page);
    page.setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* shown = new SchoolProgressOverview;
    column->addWidget(shown);
    column->addStretch(1);
    page.setWidget(body);
    SchoolProgressOverview& overview = *shown;
    page.resize(1000, 720);
    page.show();
    progressBenchSettle();
    QImage frame(960, SchoolProgressChart::kHeight, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    qint64 a = 0, b = 0, c = 0;
    for (auto _ : state) {
        t.start();
        overview.setInputs(SchoolProgressTimeline::fromRecords(records), false, false, {});
        a += t.nsecsElapsed();
        t.start();
        progressBenchSettle();
        b += t.nsecsElapsed();
        t.start();
        QPainter painter(&frame);
        // What a frame shows of it: the chart as wide as the page.
        overview.chart()->render(&painter, {}, QRegion(0, 0, 960, SchoolProgressChart::kHeight));
        c += t.nsecsElapsed();
    }
    // Milliseconds of each build: the panel's widgets made, the events until it is laid out and
    // painted, and the chart's paint.
    state.counters["build"] = a / 1e6 / state.iterations();
    state.counters["settle"] = b / 1e6 / state.iterations();
    state.counters["paint"] = c / 1e6 / state.iterations();
    state.counters["periods"] = overview.shown()->periods.size();
    state.counters["subjects"] = overview.shown()->subjects.size();
}
BENCHMARK(BM_SchoolOverviewBuild40x30)->Unit(benchmark::kMillisecond)->MinTime(1.0);

SchoolReportReviewInput progressBenchReview() {
    QList<ReportTextRow> rows;
    for (int i = 0; i < 300; ++i)
        rows.append({progressBenchName(i) + QStringLiteral(" %1%").arg(40 + i % 60), 1 + i / 25,
                     i % 7 == 0 ? std::optional<double>(0.6) : std::optional<double>(0.95)});
    SchoolReportReviewInput in;
    in.file = std::make_shared<const SchoolFile>(QStringLiteral("report.png"),
                                                 QStringLiteral("image/png"), QByteArray());
    in.draft = std::make_shared<const SchoolReportDraft>(rows);
    in.maximum = 30;
    return in;
}

void BM_SchoolReviewRebuild300(benchmark::State& state) {
    const SchoolReportReviewInput in = progressBenchReview();
    if (in.draft->suggestions().size() != 300)
        qFatal("the bench report should suggest 300 marks");
    SchoolReportReview review(in, {});
    review.resize(1280, 720);
    review.show();
    progressBenchSettle();
    int n = 0;
    for (auto _ : state) {
        const int index = n++ % 40;
        review.tick(index, review.selection().selection().count(index) == 0);
        progressBenchSettle();
    }
    state.counters["suggestions"] = review.selection().suggestions().size();
}
BENCHMARK(BM_SchoolReviewRebuild300)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SchoolReviewOpen300(benchmark::State& state) {
    const SchoolReportReviewInput in = progressBenchReview();
    for (auto _ : state) {
        SchoolReportReview review(in, {});
        review.resize(1280, 720);
        review.show();
        progressBenchSettle();
    }
}
BENCHMARK(BM_SchoolReviewOpen300)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
