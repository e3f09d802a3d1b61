// Where a class session is used and a teaching space's clean-up, over a file of 100,000 schedule
// rows of one centre stored under two ids (200 days, 10 spaces, 40 sessions, 50 learners per
// slot and space). Both run on the GUI thread without a break, so a figure over 16 ms holds it
// over a frame. The query plans of both statements are printed first.

#include "app/db_helper/transaction.h"
#include "app/features/affiliated/institution_dashboard/dashboard/roster_timetable_edits.h"
#include "bench/support/bench_db.h"

#include <QDate>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tessaly;
namespace edits = tessaly::institution::timetable_edits;

namespace {

// The rows alternate between these two ids, so a statement has to name both to reach all of the
// centre's rows; with one id it would find half of them.
const QStringList kIds{QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"),
                       QStringLiteral("riverside")};
// 200 days of 10 spaces with 50 learners each come to exactly this number. Row 100,000 would
// repeat row 0 in every column, so a larger table needs wider ranges in insertRows.
constexpr int kRows = 100000;

QString spaceOf(int k) {
    return QStringLiteral("space-%1").arg(k % 10);
}
QString sessionOf(int k) {
    return QStringLiteral("session-%1").arg(k % 40);
}

// Each column is worked out from the row number alone, so the same range gives the same rows
// again. Row 8,175, for example, has space 163 % 10 = 3, day 16 (22 January 2025), slot 08:15 and
// learner-25, under the second id.
void insertRows(const db::WriteTx& tx, int first, int count, const QString& onlySpace = {}) {
    const QString slotTimes[] = {"07:30", "08:15", "09:00", "09:45", "10:30"};
    for (int i = first; i < first + count; ++i) {
        const int space = (i / 50) % 10;
        if (!onlySpace.isEmpty() && spaceOf(space) != onlySpace)
            continue;
        const QDate day = QDate(2025, 1, 6).addDays((i / 500) % 200);
        QVariantMap row;
        row.insert(QStringLiteral("franchise_id"), kIds[i % 2]);
        row.insert(QStringLiteral("day"), day.toString(Qt::ISODate));
        row.insert(QStringLiteral("week_day"), day.toString(QStringLiteral("ddd")));
        row.insert(QStringLiteral("slot"), slotTimes[(i / 5000) % 5]);
        row.insert(QStringLiteral("student_slug"), QStringLiteral("learner-%1").arg(i % 50));
        row.insert(QStringLiteral("teaching_space_slug"), spaceOf(space));
        // Each space has four sessions of its own, taken in turn by day. Space 1 has session-4 to
        // session-7, and session-7 falls on every fourth day: 50 days of 50 learners, 2,500 rows.
        row.insert(QStringLiteral("class_session_slug"), sessionOf(space * 4 + (i / 500) % 4));
        tx.insert(QStringLiteral("schedule"), row);
    }
}

// The database is made in dir, so a caller declares dir first, to have the folder removed only
// after the database is closed.
std::unique_ptr<db::DBHelper> filledDatabase(const QTemporaryDir& dir) {
    auto database = bench::makeBenchDatabase(dir, {0, true});
    bench::run(database->open());
    bench::run(database->write([](db::WriteTx& tx) { insertRows(tx, 0, kRows); }));
    return database;
}

void printPlan(db::DBHelper& database, const char* what, const QString& sql,
               const QVariantList& args) {
    // Once per statement, however often the benchmark sets itself up.
    static QSet<QString> printed;
    if (printed.contains(sql))
        return;
    printed.insert(sql);
    // EXPLAIN QUERY PLAN only describes a statement, so the clean-up's DELETE can go through a
    // read transaction here without removing rows.
    const db::SqlRows plan = bench::run(database.read([&](db::ReadTx& tx) {
        return tx.select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args);
    }));
    std::fprintf(stderr, "%s:\n", what);
    for (const db::SqlRow& row : plan)
        std::fprintf(stderr, "  %s\n",
                     row.value(QStringLiteral("detail")).toString().toUtf8().constData());
}

void BM_SessionUsageLookup(benchmark::State& state) {
    QTemporaryDir dir;
    auto database = filledDatabase(dir);
    printPlan(*database, "session usage lookup", edits::bookedSessionGroupsSql(2, false),
              QVariantList{kIds[0], kIds[1], QStringLiteral("session-7")});
    institution::ScheduleStore schedule(*database);
    int groups = 0;
    for (auto _ : state) {
        const db::SqlRows rows =
            bench::run(edits::bookedSessionGroups(schedule, kIds, QStringLiteral("session-7")));
        groups = int(rows.size());
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = groups;
}
BENCHMARK(BM_SessionUsageLookup)->Unit(benchmark::kMillisecond);

void BM_TeachingSpaceCleanup(benchmark::State& state) {
    QTemporaryDir dir;
    auto database = filledDatabase(dir);
    // The statement clearSpaceFromSchedule runs on `schedule`.
    printPlan(*database, "teaching space clean-up",
              QStringLiteral("DELETE FROM schedule WHERE franchise_id IN (?, ?) AND "
                             "teaching_space_slug = ?"),
              QVariantList{kIds[0], kIds[1], QStringLiteral("space-3")});
    int removed = 0;
    for (auto _ : state) {
        // What is timed is one whole write call that clears 200 days of 50 learners, 10,000 rows.
        bench::run(database->write([](db::WriteTx& tx) {
            edits::clearSpaceFromSchedule(tx, kIds, QStringLiteral("space-3"));
        }));
        // The count and the refill stay out of the figure. The count has to come before the
        // refill, while the rows are still gone: 100,000 - 90,000 = 10,000.
        state.PauseTiming();
        removed = bench::run(database->read([](db::ReadTx& tx) {
            return kRows - tx.selectValue(QStringLiteral("SELECT COUNT(*) FROM schedule")).toInt();
        }));
        // Goes through all 100,000 row numbers but inserts only those of space-3, so the next pass
        // has the same rows to delete.
        bench::run(database->write(
            [](db::WriteTx& tx) { insertRows(tx, 0, kRows, QStringLiteral("space-3")); }));
        state.ResumeTiming();
    }
    state.counters["removed"] = removed;
}
BENCHMARK(BM_TeachingSpaceCleanup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
