// A learner's school records: the mark parser over 1,500 rows (the reading program's limit),
// and a list answer of 30 records with 30 entries each read into records; each well inside one
// frame (16 ms). Then the reading program itself, as the application starts it, on the seeded
// one-page report and on a dense 12-page report, against its 80 s limit.

#include "app/core/json.h"
#include "app/features/family_school_records/school_record_json.h"
#include "app/features/family_school_records/school_report_draft.h"
#include "app/features/family_school_records/school_report_program.h"
#include "bench/support/bench_db.h"
#include "tools/dev_backend/dev_school_records.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// A report's rows as the program gives them: headings, free lines, two-term tables and lines
// that fit no rule, over twelve pages.
QList<ReportTextRow> reportRows(int count) {
    const QStringList free{
        QStringLiteral("Mathematics 75%"),     QStringLiteral("Afrikaans 18,5/20"),
        QStringLiteral("Life Skills B+"),      QStringLiteral("Total 75%"),
        QStringLiteral("Keep reading daily."), QStringLiteral("Wiskunde 64 %")};
    QList<ReportTextRow> rows;
    int page = 1;
    for (int i = 0; rows.size() < count; ++i) {
        // Rows 120, 240 and so on each open a new page until page 12, which then takes all the
        // rest: with 1,500 rows it starts at row 1,320 and holds 180 rows.
        if (i % 120 == 0 && i > 0 && page < 12)
            ++page;
        ReportTextRow r;
        r.page = page;
        r.confidence = 0.9;
        // Each ten rows are a heading with three rows of two marks, an Afrikaans heading with one
        // row of two symbols, then four free lines.
        switch (i % 10) {
        case 0:
            r.text = QStringLiteral("Subject Term 1 (%) Term 2 (%)");
            break;
        case 1:
        case 2:
        case 3:
            // The marks are bare numbers; the % sign stands only in the heading above them. Row 1
            // reads 51 and 61, and neither column passes 83, because i % 10 is 1 to 3 here.
            r.text =
                QStringLiteral("English Home Language %1 %2").arg(50 + i % 40).arg(60 + i % 30);
            break;
        case 4:
            r.text = QStringLiteral("Vakke Kwartaal 1 Kwartaal 2");
            break;
        case 5:
            r.text = QStringLiteral("Natuurwetenskappe B C+");
            break;
        default:
            r.text = free[i % free.size()];
        }
        rows.append(r);
    }
    return rows;
}

// The rows are made once, before the loop, so each turn times only the making of a draft, the
// count of its suggestions and its destruction.
void BM_MarkParser1500Rows(benchmark::State& state) {
    const QList<ReportTextRow> rows = reportRows(1500);
    qsizetype marks = 0;
    for (auto _ : state) {
        const SchoolReportDraft draft(rows);
        marks = draft.suggestions().size();
        benchmark::DoNotOptimize(draft);
    }
    state.counters["rows"] = double(rows.size());
    state.counters["marks"] = double(marks);
}
BENCHMARK(BM_MarkParser1500Rows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Returns the answer as text, not as a Json value, so that the benchmark can time the parse as
// well.
QByteArray listAnswer() {
    Json items = Json::array();
    for (int r = 0; r < 30; ++r) {
        Json entries = Json::array();
        for (int e = 0; e < 30; ++e) {
            Json measure;
            // The kinds take turns, so each record holds 8 percentages, 8 scores, 7 symbols and 7
            // observations.
            switch (e % 4) {
            case 0:
                measure = Json{{"kind", "percentage"}, {"value", 40.5 + e}};
                break;
            case 1:
                // e reaches 29 at most here, so the earned marks stay below outOf.
                measure = Json{{"kind", "score"}, {"earned", e}, {"outOf", 40}};
                break;
            case 2:
                measure = Json{{"kind", "symbol"}, {"value", "B+"}, {"scale", "A-E"}};
                break;
            default:
                measure = Json{{"kind", "observation"}, {"value", "practising"}, {"scale", ""}};
            }
            entries.push_back(Json{{"subject", "Subject number " + std::to_string(e)},
                                   {"measure", measure},
                                   {"notes", "Keeps working at it."}});
        }
        // Counting from 10 keeps the end of the id at two digits for all 30 records (10 to 39), so
        // its last group has the 12 digits of a UUID.
        items.push_back(Json{{"version", "school-records-v1"},
                             {"id", "5c0a1e2b-2000-4000-8000-0000000000" + std::to_string(10 + r)},
                             {"status", "saved"},
                             {"supersededBy", nullptr},
                             {"stage", "school"},
                             {"language", "en"},
                             {"title", "Term report"},
                             {"date", "2024-06-28"},
                             {"period", "Term 2"},
                             {"school", "Riverside Primary School"},
                             {"grade", "Grade 3"},
                             {"curriculum", "CAPS"},
                             {"notes", ""},
                             {"entries", entries},
                             {"attachment", nullptr},
                             {"hasFile", false}});
    }
    return json::dump(Json{{"version", "school-records-v1"},
                           {"items", items},
                           {"nextCursor", nullptr},
                           {"canManage", true}});
}

void BM_ListAnswer30x30(benchmark::State& state) {
    const QByteArray body = listAnswer();
    for (auto _ : state) {
        const std::optional<Json> answer = json::parse(body);
        const SchoolRecordsPage page = schoolRecordsPageFromJson(*answer);
        benchmark::DoNotOptimize(page);
    }
    state.counters["body_kb"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_ListAnswer30x30)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Twelve A4 pages of small type: subject, mark, level and a comment on every line.
QByteArray denseReport() {
    const char* const subjects[] = {"English Home Language",
                                    "Afrikaans Eerste Addisionele Taal",
                                    "Mathematics",
                                    "Natural Sciences",
                                    "Social Sciences",
                                    "Life Skills",
                                    "Technology",
                                    "Creative Arts"};
    QByteArray bytes;
    // The writer fills bytes through this buffer, so the buffer is opened before the writer gets
    // it, and bytes is declared first to outlive both.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Set before the painter starts, so that the first page has them too. Positions below count in
    // dots of 1/300 inch.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    painter.setFont(font);
    // A fixed seed draws the same report in every run, so the times of two runs can be compared.
    QRandomGenerator random(20240601);
    for (int page = 0; page < 12; ++page) {
        // The writer already stands on its first page; a call for page 0 would leave a blank one
        // in front.
        if (page > 0)
            writer.newPage();
        int y = 120;
        painter.drawText(
            120, y, QStringLiteral("Riverside Primary School - Term %1 Report").arg(page % 4 + 1));
        y += 88;
        // Rows are 44 dots apart, about 10.6 points, which just clears the 9 point type. That
        // gives about 70 rows a page.
        while (y < writer.height() - 150) {
            // The bound must match the length of subjects: bounded(8) gives 0 to 7.
            painter.drawText(120, y, QString::fromUtf8(subjects[random.bounded(8)]));
            // The upper bound is left out, so marks run from 30 to 99 and levels from 1 to 7.
            painter.drawText(1000, y, QStringLiteral("%1%").arg(random.bounded(30, 100)));
            painter.drawText(1200, y, QStringLiteral("Level %1").arg(random.bounded(1, 8)));
            painter.drawText(1450, y, QStringLiteral("Works hard and participates well"));
            y += 44;
        }
    }
    // Ending the painter writes the closing part of the PDF, so it has to come before bytes is
    // returned.
    painter.end();
    return bytes;
}

// One read as the application runs it, timed by the wall clock; prints the margin to 80 s.
void timeRead(const char* label, const QByteArray& pdf) {
    // Found from the folder of this executable, not the working directory, so the benchmark can be
    // started from anywhere.
    const QString program = QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../bin/data/school_reader/tessaly_scanner");
    // A missing program is reported and skipped; the exit code stays 0.
    if (!QFileInfo(program).isExecutable()) {
        std::printf("%s: the reading program is not built\n", label);
        return;
    }
    SchoolReportProgram::Options o;
    o.program = program;
    SchoolReportProgram reader(o);
    QElapsedTimer clock;
    clock.start();
    std::size_t rows = 0;
    try {
        const Json answer = bench::run(reader.read(pdf, QStringLiteral("application/pdf")));
        rows = json::member(answer, "rows").size();
    } catch (...) {
        std::printf("%s: the read failed\n", label);
        return;
    }
    // A read of 4,000 ms prints 4.00 s, 76.0 s inside the limit and 20x. One slower than 80 s
    // prints a negative margin.
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("%s: %.2f s, %zu rows, %.1f s inside the 80 s limit (%.0fx)\n", label, seconds,
                rows, 80.0 - seconds, 80.0 / seconds);
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is made, so this must come first. The
    // application object in turn must exist before denseReport draws text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // These two reads run once each after the benchmarks, whatever benchmark filter is given.
    timeRead("seeded one-page report", devbackend::DevSchoolRecords::sampleReportPdf());
    // The report is drawn before timeRead is entered, so its making is not in the time.
    timeRead("dense 12-page report", denseReport());
    benchmark::Shutdown();
    return 0;
}
