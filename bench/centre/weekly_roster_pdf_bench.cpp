// The weekly roster document of a full week (5 days of 13 slots of 10 learners, with special
// sessions), from the press of "Download PDF" to the file on disk: drawn, renamed into place.
// Target: under 1 s. The file's size is reported as a counter.
#include "app/core/log.h"
#include "app/features/affiliated/institution_dashboard/week/weekly_roster_pdf.h"
#include "app/utils/student_asset_utils.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

// Builds 650 learner entries, from Monday 5 January 2026 to the Friday. The slugs s0 to s9 come
// back in each slot, while the names change with the day: s3 is "Learner 0 3" on Monday and
// "Learner 4 3" on Friday.
week::WeeklyRosterPreview fullWeek() {
    contract::ClassSession session;
    session.slug = QStringLiteral("A");
    session.name = QStringLiteral("Juniors");
    session.code = QStringLiteral("J1");
    session.colour = QStringLiteral("#FF9800");
    week::WeeklyRosterPreview week;
    for (int d = 0; d < 5; ++d) {
        week::WeeklyRosterDayPreview day;
        day.date = QDate(2026, 1, 5).addDays(d);
        for (int i = 0; i < 13; ++i) {
            week::WeeklyRosterSlotPreview slot;
            // Slots follow each other every 45 minutes: 07:30, 08:15 and so on, up to 16:30 for i
            // = 12.
            slot.label = QTime(7, 30).addSecs(i * 45 * 60).toString(QStringLiteral("HH:mm"));
            // The even slots, seven of the 13, get a session and the other six are left without,
            // so the document has both kinds to draw.
            if (i % 2 == 0)
                slot.session = session;
            for (int l = 0; l < 10; ++l)
                slot.students << roster::RosterEntry::ofLearner(QVariantMap{
                    {QStringLiteral("slug"), QStringLiteral("s%1").arg(l)},
                    {QStringLiteral("name"), QStringLiteral("Learner %1 %2").arg(d).arg(l)}});
            day.daySlots << slot;
        }
        // Both times fall inside a slot and not on its start: 10:00 in the 09:45 slot and 12:30 in
        // the 12:00 one.
        for (const char* start : {"10:00", "12:30"}) {
            affiliated::TimetableSpecialSession s;
            s.title = QStringLiteral("Break");
            s.startTime = QString::fromLatin1(start);
            day.specials << dashboard::DaySpecialSession{
                s, QDateTime(day.date, QTime::fromString(s.startTime, QStringLiteral("HH:mm")))};
        }
        week << day;
    }
    return week;
}

void BM_WeeklyRosterPdfToDisk(benchmark::State& state) {
    week::WeeklyRosterPdfInput input;
    input.preview = fullWeek();
    input.accent = QColor(0x67, 0x3A, 0xB7);
    input.spaceName = QStringLiteral("Room 1 (Main)");
    input.franchiseName = QStringLiteral("Hillcrest");
    // A fixed time, so the input does not change with the day of the run.
    input.now = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    input.bundleFolder = QStringLiteral(TESSALY_BENCH_DATA);
    QTemporaryDir dir;
    const week::ExportFolders folders{dir.path(), dir.path()};
    qint64 size = 0;
    for (auto _ : state) {
        const QString path = week::exportGeneratedWeekPdf(input, folders);
        // QFileInfo gives 0 for a file that does not exist, so a file_bytes of 0 means the last
        // export left nothing at the path.
        size = QFileInfo(path).size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_WeeklyRosterPdfToDisk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Has to be set before RunSpecifiedBenchmarks, which makes the first export.
    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_BENCH_DATA));
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
