// A centre dashboard's roster day load, start to applied: 13 slots of 10 learners on the shown
// day, over a year of weekdays in three teaching spaces (about 100,000 schedule rows), joined to
// 500 learners. Run by hand: build/bench/bench_roster_day.

#include "app/features/affiliated/institution_dashboard/roster/roster_day_loader.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "bench/support/bench_db.h"

#include <QObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::institution::dashboard;

namespace {

// Year fills a database once, and the benchmark then loads the shown day from it again and again.
// RosterDayLoader takes its data through the hooks from deps() and asks Screen which day, teaching
// space and learners are showing. The rows it returns go through applyLoadedRoster into a new
// model, and the learners placed there are counted. The cloud hooks answer at once with nothing,
// so no network time is included. Rows and session must carry the same centre id, kCentre.
const QString kCentre = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QDate kFirst(2025, 1, 6);
// Has to be a weekday between kFirst and kLast, since no other day gets rows. This one is a
// Monday.
const QDate kShown(2025, 11, 3);
const QDate kLast(2025, 12, 31);
// The screen shows the middle one. With 13 slots of 10 learners a day has 390 rows, of which 130
// belong to the shown space.
const QStringList kSpaces{QStringLiteral("room-a"), QStringLiteral("room-b"),
                          QStringLiteral("room-c")};

// Stands in for the dashboard: it always reports itself mounted and its day and space never
// change, so each load faces the same question.
class Screen : public QObject, public RosterDayHost {
public:
    QList<QVariantMap> students;
    bool rosterMounted() const override { return true; }
    QDate shownDay() const override { return kShown; }
    QString shownTeachingSpace() const override { return kSpaces[1]; }
    QList<QVariantMap> rosterStudents() const override { return students; }
};

struct Year {
    // Declared before the database so that it is destroyed after it; the folder is removed only
    // once the database object is gone.
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database;
    Screen screen;
    int rows = 0;

    Year() {
        bench::BenchDatabaseOptions o;
        o.applicationSchema = true;
        database = bench::makeBenchDatabase(dir, o);
        bench::run(database->open());
        for (int i = 0; i < 500; ++i)
            screen.students << QVariantMap{{"slug", QStringLiteral("learner-%1").arg(i)},
                                           {"name", QStringLiteral("Learner %1").arg(i)},
                                           {"avatar", QStringLiteral("a%1").arg(i % 12)}};
        // Made for the first day but used for all of them, because only the clock label of a slot
        // is stored.
        const QList<QDateTime> slotList = buildDaySlots(kFirst, std::nullopt, RosterTiming());
        // All rows go in through one write transaction instead of one for each insert, which would
        // make the set-up far slower.
        auto fill = database->write([&](db::WriteTx& tx) {
            // Runs on across slots, spaces and days, and modulo 500 picks the learner. On the
            // first day room-a takes learners 0 to 129 and room-b 130 to 259. A day uses 390
            // numbers in a row, fewer than 500, so nobody is booked twice on it.
            int n = 0;
            for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
                if (d.dayOfWeek() > 5)
                    continue;
                for (const QString& space : kSpaces) {
                    for (int s = 0; s < slotList.size(); ++s) {
                        for (int k = 0; k < 10; ++k) {
                            tx.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, "
                                                   "week_day, slot, student_slug, "
                                                   "teaching_space_slug) VALUES (?, ?, ?, ?, ?, "
                                                   "?)"),
                                    {kCentre, isoDate(d), actualWeekDayLabelForDay(d),
                                     roster::rosterClockLabel(slotList[s]),
                                     QStringLiteral("learner-%1").arg((n++) % 500), space});
                        }
                    }
                }
            }
            return n;
        });
        // The lambda refers to locals of this constructor, so the write has to finish before the
        // constructor returns.
        rows = bench::run(std::move(fill));
    }

    RosterDataDeps deps() {
        RosterDataDeps d;
        d.schedule = std::make_shared<institution::ScheduleStore>(*database);
        // Returns no rows at all, which is different from an empty list, so the schedule has to
        // come from the local store.
        d.loadScheduleDayFromCloud =
            [](QString, QString) -> QCoro::Task<std::optional<institution::RosterRows>> {
            co_return std::nullopt;
        };
        d.hasPendingSchedule = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
        // A constant revision, so the schedule never appears to change during a load.
        d.scheduleRevision = [] { return 0; };
        d.drainOutbox = []() -> QCoro::Task<void> { co_return; };
        d.currentSyncScope = [] { return std::optional<QString>(); };
        d.sessionIds = [] { return session::FranchiseSessionIds{kCentre, QString()}; };
        return d;
    }
};

void BM_LoadRosterDay(benchmark::State& state) {
    // Static because the benchmark library may call this function several times while it settles
    // on an iteration count; the year is then built only on the first call.
    static Year year;
    auto writes = std::make_shared<RosterWriteCounters>();
    // The screen is passed twice, once as a QObject and once as the host that answers the loader's
    // questions.
    RosterDayLoader loader(year.deps(), kCentre, &year.screen, &year.screen, writes);
    const QList<QDateTime> slotList = buildDaySlots(kShown, std::nullopt, RosterTiming());
    int placed = 0;
    for (auto _ : state) {
        const RosterLoadOutcome out = bench::run(loader.loadRoster({}));
        RosterDayModel model;
        // Model and learner list start anew in each iteration, so nothing placed by one load
        // carries over to the next.
        QList<QVariantMap> students = year.screen.students;
        // A load without rows is applied as an empty list; it does not stop the run but shows up
        // as a low "placed" counter.
        applyLoadedRoster(model, students, kShown, slotList, std::chrono::minutes(45),
                          out.rows.value_or(QList<roster::RosterDayRow>()));
        // Reset each time, so the counter reports the last load and not a sum over all of them.
        placed = 0;
        for (const auto& list : model.slotAssignments)
            placed += int(list.size());
        benchmark::DoNotOptimize(model);
    }
    // The 258 weekdays, 3 spaces, 13 slots and 10 learners multiply to 100620 rows; a full load of
    // the shown space places 130. Other values mean the time was taken over a different amount of
    // work.
    state.counters["rows_in_file"] = year.rows;
    state.counters["placed"] = placed;
}
BENCHMARK(BM_LoadRosterDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
