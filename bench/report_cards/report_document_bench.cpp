// The report documents as a centre builds them: one reading report of a learner with 40 lessons
// (the report page and the page of three lesson charts; target under 200 ms on the 2-core CI
// machine), and a lesson history of 200 sessions (four activities each, every table continuing
// across pages). Each document reads its fonts and pictures from the bundle again, as the
// application does; the lesson history's figure includes its counting pass.

#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/report_cards/lesson_history/lesson_history.h"
#include "app/features/report_cards/lesson_history/lesson_history_pdf.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/utils/student_asset_utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// A fixed local time that options() passes on as the clock, so the day a run is made on does not
// change its documents.
const QDateTime kReportDay(QDate(2026, 3, 20), QTime(10, 0));

// The application's bundle beside the benchmark's folder (build/bin/data).
QString bundle() {
    // Found from the executable's folder, not the working directory, so it needs the application
    // object that main makes before any benchmark runs.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/data"));
}

ReportDocumentOptions options() {
    return {bundle(), [] { return kReportDay; }};
}

// With TESSALY_BENCH_PDF_DIR set, the last document of a benchmark is kept there to look at.
void keep(const char* name, const QByteArray& pdf) {
    const QString dir = qEnvironmentVariable("TESSALY_BENCH_PDF_DIR");
    // An unset variable reads as an empty string, so both cases keep nothing.
    if (dir.isEmpty())
        return;
    QFile file(QDir(dir).filePath(QString::fromLatin1(name)));
    // WriteOnly empties a file of that name first, so the latest run's document replaces the
    // earlier one. QFile makes no missing folders: the folder has to exist, or the open fails and
    // the benchmark goes on without a copy.
    if (file.open(QIODevice::WriteOnly))
        file.write(pdf);
}

// The same lesson count gives the same inputs on every call, so the figures of two runs can be
// compared.
ReadingReportInputs readingInputs(int lessons) {
    evaluation::EvaluationSession::Changes c;
    c.gradedReadingSpeed = 96.0;
    c.comprehensionScore = 62.0;
    c.readingLevelUsed = 3;
    c.formPerceptionTotal = 15;
    c.sequenceTotal = 18;
    c.spacialRelationsTotal = 12;
    c.auditoryTotal = 30;
    c.infoCurrentReadingSpeed = 121;
    c.infoCurrentComprehension = 80.0;
    c.infoCurrentLevel = 5;
    c.infoFeedback = QStringLiteral(
        "Thandi reads with growing confidence and corrects most of her own errors. She now "
        "tracks longer sentences without losing her place and retells a story in order.");
    c.infoExtras = evaluation::TextMap{{"aim_reading_speed", "140"},
                                       {"aim_comprehension", "85"},
                                       {"aim_level", "6"},
                                       {"position_1", "3"},
                                       {"perception_2", "4"}};
    c.lastUpdated = QDateTime(QDate(2026, 2, 10), QTime(9, 30));
    ReadingReportInputs in;
    in.centreName = QStringLiteral("Hillcrest Learning Centre");
    in.evaluation = evaluation::EvaluationSession::initial(QStringLiteral("eval-1"),
                                                           QStringLiteral("thandi-dlamini"), 4,
                                                           evaluation::AppLanguage::en)
                        .copyWith(c);
    // Lessons count from 1. Every ninth has no second value: of 40 lessons, 9, 18, 27 and 36 go
    // without, and the others run from 91 to 130. The third value jumps about between 55 and 94
    // (lesson 5 gives 90, lesson 6 gives 57), and the last rises by one every ten lessons, from 3
    // to 7 at lesson 40.
    for (int i = 1; i <= lessons; ++i)
        in.progress.lessons.append({i, i % 9 == 0 ? std::nullopt : std::optional<int>(90 + i),
                                    55 + (i * 7) % 40, 3 + i / 10});
    // The count is held apart from the list, so it has to match the number of lessons appended
    // above.
    in.progress.lessonCount = lessons;
    in.dateOfBirth = QStringLiteral("2016-05-14");
    in.studentId = QStringLiteral("thandi-dlamini");
    in.studentName = QStringLiteral("Thandi Dlamini");
    in.term = QStringLiteral("1");
    in.title = QStringLiteral("Tessaly Reading Report");
    in.year = 2026;
    return in;
}

// Makes five rows a session, four activities and a closing lesson_done, joined by one session_id:
// 200 sessions give 1,000 rows in date order.
QList<QVariantMap> historyRows(int sessions) {
    QList<QVariantMap> rows;
    const char* types[] = {"reading", "comprehension", "spelling", "perceptual_spelling"};
    for (int s = 0; s < sessions; ++s) {
        // One session a day from 6 January 2025, so session 199 falls on 24 July. In UTC no clock
        // change shifts the hour.
        const QDateTime day = QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC).addDays(s);
        const QString session = QStringLiteral("session-%1").arg(s);
        // Sessions 0, 3, 6 and so on are home ones: 67 of 200, against 133 in class.
        const QString context = s % 3 ? QStringLiteral("class") : QStringLiteral("home");
        for (int a = 0; a < 4; ++a) {
            QVariantMap row{{"student_slug", "thandi-dlamini"},
                            {"type", types[a]},
                            {"session_id", session},
                            {"story", "GARDEN"},
                            {"lesson_context", context},
                            {"date_taken", day.addSecs(a * 300).toString(Qt::ISODate)}};
            // Scores run from 60 to 94 and start again: session 34 gives 94, 60, 61 and 62.
            row.insert("score", 60 + (s + a) % 35);
            // Index 0 is "reading" in types, so reordering that array would move the speed to
            // another type.
            if (a == 0)
                row.insert("reading_wpm", 90 + s % 40);
            rows.append(row);
        }
        // 1,500 seconds puts this row at 09:25, after the activities at 09:00, 09:05, 09:10 and
        // 09:15, so it is the latest of its session.
        rows.append(QVariantMap{{"student_slug", "thandi-dlamini"},
                                {"type", "lesson_done"},
                                {"session_id", session},
                                {"story", "GARDEN"},
                                {"lesson_context", context},
                                {"lesson_status", "completed"},
                                {"score", 80},
                                {"date_taken", day.addSecs(1500).toString(Qt::ISODate)}});
    }
    return rows;
}

void BM_ReadingReportPdf(benchmark::State& state) {
    const TessalyReadingReportService service(options());
    const ReadingReportInputs inputs = readingInputs(int(state.range(0)));
    QByteArray last;
    for (auto _ : state) {
        GeneratedTessalyReadingReport report = service.buildNow(inputs);
        benchmark::DoNotOptimize(report.bytes.data());
        // Moved rather than copied: one document is held at a time, and keep() writes it after the
        // timing has ended.
        last = std::move(report.bytes);
    }
    keep("reading_report.pdf", last);
    const qint64 bytes = last.size();
    state.counters["lessons"] = double(state.range(0));
    state.counters["pdf_kb"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_ReadingReportPdf)->Arg(40)->Unit(benchmark::kMillisecond);

// The pages of a document as the writer writes them, one page object each.
int pdfPageCount(const QByteArray& pdf) {
    // The newline in the pattern leaves out the page tree's "/Type /Pages". The count holds only
    // while the writer leaves page objects uncompressed and ends the line right after the type.
    return int(pdf.count("/Type /Page\n"));
}

void BM_LessonHistoryPdf(benchmark::State& state) {
    // Grouped before the loop, so the timing covers the PDF alone; BM_LessonHistoryModel times the
    // grouping.
    const QList<LessonHistorySession> sessions =
        buildLessonHistory(historyRows(int(state.range(0))), QStringLiteral("thandi-dlamini"));
    // A wrong grouping would time a document of another size, so the benchmark reports an error
    // and returns before its loop starts.
    if (sessions.size() != state.range(0)) {
        state.SkipWithError("the rows did not make one session each");
        return;
    }
    QByteArray last;
    for (auto _ : state) {
        QByteArray pdf;
        // An exception leaving a benchmark would end the whole program. Caught here, it fails this
        // benchmark and lets the others run; the break is needed because SkipWithError does not
        // leave the loop by itself.
        try {
            pdf = buildLessonHistoryPdfNow(QStringLiteral("Available recorded results"),
                                           QStringLiteral("All contexts"), sessions,
                                           QStringLiteral("thandi-dlamini"),
                                           QStringLiteral("Thandi Dlamini"), options());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(pdf.data());
        last = std::move(pdf);
    }
    // 200 sessions of four activities fill dozens of pages; a short file measured no document.
    if (!state.error_occurred() && (!last.startsWith("%PDF") || pdfPageCount(last) < 10))
        state.SkipWithError("the lesson history came out without its pages");
    keep("lesson_history.pdf", last);
    state.counters["pages"] = double(pdfPageCount(last));
    const qint64 bytes = last.size();
    state.counters["sessions"] = double(sessions.size());
    state.counters["pdf_kb"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_LessonHistoryPdf)->Arg(200)->Unit(benchmark::kMillisecond);

// The history model alone: 1,000 rows grouped into 200 sessions.
void BM_LessonHistoryModel(benchmark::State& state) {
    const QList<QVariantMap> rows = historyRows(int(state.range(0)));
    for (auto _ : state) {
        QList<LessonHistorySession> sessions =
            buildLessonHistory(rows, QStringLiteral("thandi-dlamini"));
        benchmark::DoNotOptimize(sessions);
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_LessonHistoryModel)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Documents need a GUI application for their fonts; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
