// The fridge roster for twelve learners (four pages) with every decoration read from the assets:
// the centre's badge as the logo, an avatar and badges for each learner. Target: under one
// second.
#include "app/core/http/http_transport.h"
#include "app/features/centre_schedule/fridge_roster.h"
#include "tests/support/coro.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::centre_schedule;

namespace {

const QDate kMonday(2025, 3, 3);
const char* const kAvatars[] = {"cat", "fox", "owl"};

// The learner asked for is ignored, so all twelve get the same three codes. The task finishes
// without waiting on anything, as does the one from benchEquipped.
QCoro::Task<QSet<QString>> benchCodes(QString) {
    co_return QSet<QString>{QStringLiteral("FIRST_LESSON"), QStringLiteral("STREAK_3"),
                            QStringLiteral("PERFECT_SPELLING")};
}

// Nobody has an equipped avatar, which leaves the picture named in the student's own avatar field.
QCoro::Task<std::optional<QString>> benchEquipped(QString) {
    co_return std::nullopt;
}

void BM_FridgeRosterTwelveLearners(benchmark::State& state) {
    FridgeRosterSources sources;
    sources.bundleFolder = QStringLiteral(TESSALY_BENCH_DATA);
    sources.achievementCodes = benchCodes;
    sources.equippedAvatar = benchEquipped;
    sources.makeTransport = [] { return std::make_shared<http::HttpTransport>(); };
    ParentScheduleBranding branding;
    branding.centreName = QStringLiteral("Riverside Reading");
    branding.logoUrl = QStringLiteral("assets/images/centre_badge.png");
    branding.phone = QStringLiteral("012 345 6789");
    branding.email = QStringLiteral("hello@riverside.example");
    QList<ParentScheduleStudent> students;
    QHash<QString, QList<ParentCentreLesson>> lessons;
    for (int i = 0; i < 12; ++i) {
        ParentScheduleStudent s;
        s.linkedStudentId = QStringLiteral("learner-%1").arg(i);
        s.name = QStringLiteral("Learner %1").arg(i + 1);
        // The three pictures are dealt out in turn: learner-5 gets owl.png.
        s.avatar = QString::fromLatin1(kAvatars[i % 3]) + QStringLiteral(".png");
        students << s;
        QList<ParentCentreLesson> week;
        // Monday, Wednesday and Friday, with d also moving the hour: 14:30, 16:30 and 18:30.
        for (int d = 0; d < 5; d += 2) {
            ParentCentreLesson l;
            l.studentSlug = s.linkedStudentId;
            l.centreId = QStringLiteral("riverside");
            l.day = kMonday.addDays(d);
            l.slot = QStringLiteral("%1:30").arg(14 + d);
            l.teachingSpaceName = QStringLiteral("Room %1").arg(i % 4 + 1);
            l.teachingSpaceSlug = QStringLiteral("room-%1").arg(i % 4 + 1);
            week << l;
        }
        // The key is the student's linkedStudentId, the same value the lessons carry as
        // studentSlug; keep the three alike.
        lessons.insert(s.linkedStudentId, week);
    }
    QByteArray bytes;
    for (auto _ : state) {
        // Each pass builds the whole document from the same input and blocks until the task is
        // done, so whatever is loaded on the way counts too.
        bytes = test::runTask(buildParentFridgeRoster(branding, QStringLiteral("Riverside Reading"),
                                                      lessons, students, kMonday, sources));
        benchmark::DoNotOptimize(bytes.size());
    }
    // Both counters describe the last pass's document. The newline or space that ends the page
    // pattern keeps the page tree's "/Type /Pages" out of the count.
    state.counters["bytes"] = double(bytes.size());
    // Four sheets, one per group of three learners, as the writer names each page.
    state.counters["pages"] = double(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "));
}
BENCHMARK(BM_FridgeRosterTwelveLearners)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QGuiApplication is constructed, so this must come first.
    // It replaces any value the caller has set, and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
