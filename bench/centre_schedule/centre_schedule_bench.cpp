/*
 * Times the stages between the gateway's answer and a finished calendar document, each on its own,
 * with made-up lessons. benchLesson makes one lesson in the JSON form of an answer, and the other
 * builders repeat it: a year for one learner, a week for a hundred, a fortnight for six. The
 * benchmarks that load through a repository register their answers on the fixture's server before
 * asking for them; the others start from text or events built ahead of the timed loop. Started
 * with --write-calendar and a path, the program writes one calendar file and measures nothing.
 */
#include "app/features/centre_schedule/calendar_export.h"
#include "app/features/centre_schedule/linked_roster.h"
#include "tests/centre_schedule/schedule_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace tessaly;
using namespace tessaly::centre_schedule;

namespace {

const QDate kYearStart(2025, 1, 6); // a Monday
constexpr int kWeeks = 52;
const char* const kSlots[] = {"09:00", "10:30", "13:00", "15:00", "16:15"};

// n only picks the room, so 0 and 4 both give Room 1. The slot must be in HH:mm form, since the
// end time is parsed from it: 16:15 ends at 17:00.
Json benchLesson(const QString& student, const QDate& day, const QString& slot, int n) {
    return Json{{"studentSlug", json::str(student)},
                {"centreId", "c1"},
                {"day", json::str(ParentCentreLesson::dayIso(day))},
                {"slot", json::str(slot)},
                {"endTime", json::str(QTime::fromString(slot, QStringLiteral("HH:mm"))
                                          .addSecs(45 * 60)
                                          .toString(QStringLiteral("HH:mm")))},
                {"teachingSpaceName", json::str(QStringLiteral("Room %1").arg(n % 4 + 1))},
                {"classSessionName", "Readers"},
                {"teachingSpaceSlug", json::str(QStringLiteral("room-%1").arg(n % 4 + 1))},
                {"classSessionSlug", "readers"},
                {"classSessionColour", "#3366cc"},
                {"status", "booked"}};
}

// Five lessons a week, Monday to Friday.
Json yearOfLessons(const QString& student) {
    // The start time moves on by one slot each day and each week: Monday of week 0 is at 09:00,
    // Monday of week 1 at 10:30, and Friday of week 1 wraps round to 09:00. The year comes to 52 *
    // 5 = 260 lessons.
    Json items = Json::array();
    for (int week = 0; week < kWeeks; ++week)
        for (int d = 0; d < 5; ++d)
            items.push_back(benchLesson(student, kYearStart.addDays(7 * week + d),
                                        QString::fromLatin1(kSlots[(week + d) % 5]), d));
    return items;
}

// One year's answer for one learner, loaded through the repository from the loopback gateway;
// each load is a fresh one (no recent result is reused).
// Arg 1: the stored copy goes to the preferences file as in the app; 0: to memory, to show what
// the file write costs.
void BM_YearScheduleFromAnswer(benchmark::State& state) {
    test::RepoFixture f;
    // The store is swapped first and the repository built anew after it, so that its options are
    // taken after the change.
    if (state.range(0) == 0) {
        f.store = makeMemoryPreferences();
        f.repo = std::make_unique<test::Repo>(f.options());
    }
    // The Sunday that closes the 52nd week, 363 days after the start: 4 January 2026.
    const QDate to = kYearStart.addDays(7 * kWeeks - 1);
    f.server.on(
        "GET", test::kPath,
        test::FakeResponse::json(200, test::answer(yearOfLessons(QStringLiteral("kiran")))));
    qsizetype lessons = 0;
    for (auto _ : state) {
        ParentCentreSchedule s = f.load(false, kYearStart, to);
        lessons = s.items.size();
        benchmark::DoNotOptimize(s);
    }
    state.counters["lessons"] = double(lessons);
}
BENCHMARK(BM_YearScheduleFromAnswer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The answer's lessons alone: parsed text to the list the schedule holds, no network or store.
void BM_YearScheduleParseOnly(benchmark::State& state) {
    // The text is made once, outside the loop. Each pass parses it and builds the 260 lessons
    // again, and freeing them is timed too.
    const QByteArray body = json::dump(test::answer(yearOfLessons(QStringLiteral("kiran"))));
    for (auto _ : state) {
        const Json answer = json::parse(body).value_or(Json());
        ParentCentreSchedule s;
        for (const Json& item : answer["items"])
            s.items << ParentCentreLesson::fromJson(item);
        benchmark::DoNotOptimize(s);
    }
    state.counters["answer_kB"] = double(body.size()) / 1024.0;
}
BENCHMARK(BM_YearScheduleParseOnly)->Unit(benchmark::kMillisecond);

// 500 events: 100 learners, each at a weekday and time of their own five days a week.
QList<ParentCalendarEvent> fiveHundredEvents() {
    QList<ParentCalendarEvent> events;
    for (int learner = 0; learner < 100; ++learner) {
        const QString id = QStringLiteral("learner-%1").arg(learner);
        const ParentScheduleStudent student{
            id, QStringLiteral("Learner %1").arg(learner), {}, {}, {}};
        // The learner's number shifts the time and also picks the room: learner 7 has Wednesday at
        // 16:15 in Room 4.
        for (int d = 0; d < 5; ++d) {
            const Json l = benchLesson(id, kYearStart.addDays(d),
                                       QString::fromLatin1(kSlots[(learner + d) % 5]), learner);
            const auto e = ParentCalendarEvent::fromLesson(ParentCentreLesson::fromJson(l), student,
                                                           QStringLiteral("Vessa Centre"));
            // A lesson that yields no event is left out, so the events counter would show fewer
            // than 500.
            if (e)
                events << *e;
        }
    }
    return events;
}

void BM_BuildParentCalendar500(benchmark::State& state) {
    const QList<ParentCalendarEvent> events = fiveHundredEvents();
    const QDateTime stamp(QDate(2025, 1, 1), QTime(6, 0), Qt::UTC);
    qsizetype size = 0;
    for (auto _ : state) {
        const QString doc = buildParentCalendar(events, stamp);
        size = doc.size();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["events"] = double(events.size());
    state.counters["doc_kB"] = double(size) / 1024.0;
}
BENCHMARK(BM_BuildParentCalendar500)->Unit(benchmark::kMillisecond);

// Six learners with two lessons a day over 14 days, loaded once; the rows a repaint reads.
void BM_LinkedRosterRowsSixLearners(benchmark::State& state) {
    test::RepoFixture f;
    const QDate from(2025, 3, 3);
    const QDate to = from.addDays(13);
    QList<ParentScheduleStudent> students;
    for (int n = 0; n < 6; ++n) {
        const QString id = QStringLiteral("learner-%1").arg(n);
        students << ParentScheduleStudent{id, QStringLiteral("Learner %1").arg(n), {}, {}, {}};
        Json items = Json::array();
        // Learner n takes slots n and n + 1, so learner 4 has 16:15 and, wrapping round, 09:00 on
        // the same day.
        for (int d = 0; d < 14; ++d)
            for (int k = 0; k < 2; ++k)
                items.push_back(
                    benchLesson(id, from.addDays(d), QString::fromLatin1(kSlots[(n + k) % 5]), k));
        f.server.on("GET", QStringLiteral("/v1/app/students/%1/centre-schedule").arg(id),
                    test::FakeResponse::json(200, test::answer(std::move(items))));
    }
    // The answers of all six learners must be registered by now, because refresh asks for them and
    // runs to its end here. The loop then times rows() alone.
    ParentLinkedRoster roster(std::make_shared<test::Repo>(f.options()));
    test::runTask(roster.refresh(from, students, to));
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<Json> r = roster.rows();
        rows = r.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = double(rows);
    // Six learners with 14 days of two lessons make 168 rows. With fewer, the time would be that
    // of a smaller roster, so the run is reported as an error.
    if (rows != 6 * 14 * 2)
        state.SkipWithError("the roster did not load every learner");
}
BENCHMARK(BM_LinkedRosterRowsSixLearners)->Unit(benchmark::kMillisecond);

// The export of a Tuesday 15:00-15:45 lesson booked for eight weeks, for checking by hand.
int writeCalendar(const char* path) {
    const ParentScheduleStudent kiran{QStringLiteral("kiran"), QStringLiteral("Kiran"), {}, {}, {}};
    QList<ParentCalendarEvent> events;
    for (int week = 0; week < 8; ++week) {
        // The weeks run from 4 March to 22 April 2025, and the fixed 0 keeps them all in Room 1.
        Json l = benchLesson(QStringLiteral("kiran"), QDate(2025, 3, 4).addDays(7 * week),
                             QStringLiteral("15:00"), 0);
        const auto e = ParentCalendarEvent::fromLesson(ParentCentreLesson::fromJson(l), kiran,
                                                       QStringLiteral("Vessa Centre"));
        if (e)
            events << *e;
    }
    QFile file(QString::fromLocal8Bit(path));
    // WriteOnly empties a file that is already there. A path that cannot be opened gives 1, which
    // main returns as the exit status.
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(buildParentCalendar(events).toUtf8());
    std::printf("%lld lessons written to %s\n", static_cast<long long>(events.size()), path);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Looked at before the benchmark library handles the arguments, and taken only when exactly
    // one path follows the option.
    if (argc == 3 && std::strcmp(argv[1], "--write-calendar") == 0)
        return writeCalendar(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
