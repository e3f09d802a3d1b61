/*
 * Exercises the parent home's schedule at two levels. The fixture tests drive refresh() on a
 * ParentHomeSchedule whose repository records its loads and whose clock is a plain field, so they
 * can check the date range, the reuse of a recent load, overlapping refreshes and a session
 * change. The remaining tests pass JSON rows and a fixed time straight to
 * ParentHomeOccurrence::upcoming() and check which rows survive, in what order, at which instant
 * and under what label. Session scope state is shared beyond one schedule, so the fixture resets
 * it around its tests.
 */
#include "app/api/node_api_client.h"
#include "app/core/async.h"
#include "app/features/centre_schedule/centre_schedule_repository.h"
#include "app/features/centre_schedule/parent_home_schedule.h"
#include "app/services/scope_changes.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"

#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;
using centre_schedule::ParentCentreSchedule;
using centre_schedule::ParentScheduleStudent;

namespace {

using HomeRepo = centre_schedule::ParentCentreScheduleRepository;

// Records each learner load; while `gate` is set, loads wait for it to open.
class GatedHomeRepo : public HomeRepo {
public:
    using HomeRepo::HomeRepo;
    // The call is recorded before the wait, so a test can count a load that is still held. The
    // local shared_ptr keeps the gate alive while the coroutine is suspended, even after the test
    // clears `gate`; loads that start after that run straight through.
    QCoro::Task<ParentCentreSchedule> load(QString id, QDate from, QDate to, bool) override {
        calls << id + u'|' + from.toString(Qt::ISODate) + u'|' + to.toString(Qt::ISODate);
        const std::shared_ptr<async::Gate> wait = gate;
        if (wait)
            co_await wait->wait();
        // An empty schedule is enough, since the tests look at the calls made and at available(),
        // which turns true even with no rows.
        co_return ParentCentreSchedule{};
    }
    // Answers that nothing is cached and records nothing, so `calls` counts only real loads.
    QCoro::Task<std::optional<ParentCentreSchedule>> loadCached(QString, QDate, QDate) override {
        co_return std::nullopt;
    }
    // One entry per student loaded, as id, first day and last day: "kiran|2025-03-03|2025-03-16".
    QStringList calls;
    std::shared_ptr<async::Gate> gate;
};

// Kiran has an empty list where Maya has "M-2", so the two give load key parts of different shape:
// "kiran:c1:" and "maya:c1:M-2".
const ParentScheduleStudent kHomeKiran{
    QStringLiteral("kiran"), QStringLiteral("Kiran"), {}, {}, QStringLiteral("c1")};
const ParentScheduleStudent kHomeMaya{QStringLiteral("maya"),
                                      QStringLiteral("Maya"),
                                      {},
                                      {QStringLiteral("M-2")},
                                      QStringLiteral("c1")};

// Holds one schedule with its repository and clock. Tests move time by assigning `now` and hold
// back loads by setting a gate on `repo`.
class ParentHomeScheduleTest : public ::testing::Test, public test::ApiFixture {
protected:
    void SetUp() override {
        // Scope state outlives a single schedule, so it is cleared before this test's schedule is
        // built; otherwise an earlier test's sessionChanged() could carry over.
        SessionScopeChanges::resetForTests();
        HomeRepo::Options o;
        api::NodeApiClient::Options c;
        c.config = config();
        c.links = links();
        o.client = std::make_shared<api::NodeApiClient>(c);
        repo = std::make_shared<GatedHomeRepo>(std::move(o));
        ParentHomeScheduleOptions options;
        options.repository = repo;
        // Captures the fixture rather than a time, so each reading sees the current value of
        // `now`.
        options.clock = [this] { return now; };
        schedule = std::make_unique<ParentHomeSchedule>(std::move(options));
    }
    void TearDown() override {
        // The schedule goes first, while `now` still exists for its clock: members are destroyed
        // in reverse order, which would otherwise end `now` before `schedule`. It also means the
        // reset below no longer meets a live schedule from this test.
        schedule.reset();
        SessionScopeChanges::resetForTests();
    }
    // Shared with the schedule, so `calls` and `gate` here belong to the very object that
    // refresh() loads from.
    std::shared_ptr<GatedHomeRepo> repo;
    std::unique_ptr<ParentHomeSchedule> schedule;
    // A Tuesday, 10:00 on the centre's clock.
    QDateTime now{QDate(2025, 3, 4), QTime(8, 0), QTimeZone::utc()};
};

// The range is the Monday of the current week on the centre's clock plus 13 days, two full weeks
// with both ends included: 3 March to 16 March. The last case shows that a Monday is its own
// start.
TEST_F(ParentHomeScheduleTest, RangeRunsFromThisMondayToTheSundayAfterNext) {
    struct Case {
        QDateTime now;
        QDate monday;
        QDate end;
    };
    const Case cases[] = {
        // A Sunday: the Monday six days earlier.
        {QDateTime(QDate(2025, 3, 9), QTime(12, 0), QTimeZone::utc()), QDate(2025, 3, 3),
         QDate(2025, 3, 16)},
        // 22:30 UTC on Sunday is already Monday on the centre's clock.
        {QDateTime(QDate(2025, 3, 9), QTime(22, 30), QTimeZone::utc()), QDate(2025, 3, 10),
         QDate(2025, 3, 23)},
        {QDateTime(QDate(2025, 3, 3), QTime(6, 0), QTimeZone::utc()), QDate(2025, 3, 3),
         QDate(2025, 3, 16)},
    };
    for (const Case& k : cases) {
        const auto [monday, end] = ParentHomeSchedule::rangeAt(k.now);
        EXPECT_EQ(monday, k.monday) << k.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(end, k.end) << k.now.toString(Qt::ISODate).toStdString();
    }
    // Checks that refresh() takes its range from the injected clock: on Sunday 9 March it still
    // asks from Monday 3 March.
    now = cases[0].now;
    test::runTask(schedule->refresh(false, {kHomeKiran}));
    EXPECT_EQ(repo->calls, (QStringList{"kiran|2025-03-03|2025-03-16"}));
    // The key joins the Monday and one part per student with '|', so a new week or a different set
    // of students gives a different key.
    EXPECT_EQ(ParentHomeSchedule::loadKey(QDate(2025, 3, 3), {kHomeKiran, kHomeMaya}),
              QStringLiteral("2025-03-03|kiran:c1:|maya:c1:M-2"));
}

TEST_F(ParentHomeScheduleTest, ReusesALoadForSixtySecondsUnlessForced) {
    QSignalSpy spy(schedule.get(), &ParentHomeSchedule::changed);
    test::runTask(schedule->refresh(false, {kHomeKiran}));
    EXPECT_TRUE(schedule->loaded());
    // At 59 seconds the load is still reused, so the count stays at 1; the forced refresh at that
    // same moment loads anyway.
    now = now.addSecs(59);
    test::runTask(schedule->refresh(false, {kHomeKiran}));
    EXPECT_EQ(repo->calls.size(), 1);
    test::runTask(schedule->refresh(true, {kHomeKiran}));
    EXPECT_EQ(repo->calls.size(), 2);
    // Exactly 60 seconds after the forced load is already too old, so the limit itself is not
    // included in the reuse.
    now = now.addSecs(60);
    test::runTask(schedule->refresh(false, {kHomeKiran}));
    EXPECT_EQ(repo->calls.size(), 3);
    // A lower bound: three loads must give at least three signals, but extra ones are allowed.
    EXPECT_GE(spy.count(), 3);
}

TEST_F(ParentHomeScheduleTest, OtherStudentsDuringALoadMakeOneFollowUp) {
    // QCoro tasks start running when called, so `first` reaches the gate before `second` and
    // `third` ask for a different set of students.
    repo->gate = std::make_shared<async::Gate>();
    auto first = schedule->refresh(false, {kHomeKiran});
    auto second = schedule->refresh(false, {kHomeKiran, kHomeMaya});
    auto third = schedule->refresh(false, {kHomeKiran, kHomeMaya});
    EXPECT_EQ(repo->calls.size(), 1);
    const auto gate = repo->gate;
    // The member is cleared before the gate opens, so the follow-up load finds no gate and cannot
    // stall. The local copy is what still lets the test open it.
    repo->gate.reset();
    gate->open();
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    test::runTask(std::move(third));
    // Kiran's first load, then a single follow-up for both students. A follow-up for each waiting
    // caller would have listed kiran and maya twice.
    EXPECT_EQ(repo->calls,
              (QStringList{"kiran|2025-03-03|2025-03-16", "kiran|2025-03-03|2025-03-16",
                           "maya|2025-03-03|2025-03-16"}));
}

// After the session change even a forced refresh leaves the call count at 1, so this schedule does
// not come back to life.
TEST_F(ParentHomeScheduleTest, ScopeChangeEmptiesItForGood) {
    test::runTask(schedule->refresh(false, {kHomeKiran}));
    EXPECT_TRUE(schedule->available());
    SessionScopeChanges::sessionChanged(true);
    EXPECT_FALSE(schedule->available());
    EXPECT_TRUE(schedule->rows().isEmpty());
    test::runTask(schedule->refresh(true, {kHomeKiran}));
    EXPECT_EQ(repo->calls.size(), 1);
}

// Builds a scheduled lesson row that upcoming() accepts when its time fits. Optional values that
// are not given are left out of the JSON, not written as null. Without a key, id and key become
// day and start, such as "2025-03-05|15:00".
Json homeRow(const QString& day, std::optional<QString> start, std::optional<QString> end = {},
             std::optional<QString> zone = {}, const QString& key = {}) {
    Json timing{{"date", day.toStdString()}, {"allDay", false}, {"recurrence", "none"}};
    if (start)
        timing["startTime"] = start->toStdString();
    if (end)
        timing["endTime"] = end->toStdString();
    if (zone)
        timing["timeZone"] = zone->toStdString();
    const QString k = key.isEmpty() ? day + u'|' + start.value_or(QString()) : key;
    return Json{{"id", k.toStdString()},
                {"key", k.toStdString()},
                {"kind", "lesson"},
                {"source", "learning"},
                {"day", day.toStdString()},
                {"timing", timing},
                {"lesson", {{"status", "scheduled"}}}};
}

QDateTime utcAt(int y, int m, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), QTimeZone::utc());
}

// Which rows reach the home and where they are placed. Expected instants were worked out with
// Python's zoneinfo.
TEST(ParentHomeOccurrence, PlacesOnlyLessonsStillToComeWithinSevenDays) {
    const QString sast = QStringLiteral("Africa/Johannesburg");
    const QString ny = QStringLiteral("America/New_York");
    // 16:10 in Johannesburg on a Tuesday.
    const QDateTime tuesday = utcAt(2025, 3, 4, 14, 10);
    // Each case has its own `now`, because a row must also fall inside the seven-day window for
    // its date or clock format to be what decides the result.
    struct Case {
        const char* name;
        QDateTime now;
        Json row;
        std::optional<QDateTime> start; // none: left out
    };
    // These six rows share a time that is accepted when nothing else is changed (15:00 in
    // Johannesburg, 13:00 UTC), so the altered field alone decides. The mixed capitals in
    // "Cancelled" and "COMPLETED" check that case is ignored.
    Json cancelled = homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"));
    cancelled["lesson"]["status"] = "Cancelled";
    Json allDone = homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"));
    allDone["states"] = {{"p1", "done"}, {"p2", "COMPLETED"}};
    Json someOpen = homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"));
    someOpen["states"] = {{"p1", "done"}, {"p2", "OPEN"}};
    Json allDay = homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"));
    allDay["timing"]["allDay"] = true;
    Json deleted = homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"));
    deleted["deleted"] = true;
    Json team = homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"));
    team["source"] = "team";
    // From Tuesday 16:10 the window closes on 11 March at 16:10, hence 16:11 is out and 16:09 is
    // in. New York jumps from 02:00 to 03:00 on 9 March, so 02:30 does not exist; on 2 November
    // 01:30 happens at 05:30 and again at 06:30 UTC, and the first is taken.
    const Case cases[] = {
        {"started 10 minutes ago", tuesday,
         homeRow(QStringLiteral("2025-03-04"), QStringLiteral("16:00"), QStringLiteral("17:00")),
         utcAt(2025, 3, 4, 14, 0)},
        {"ended a minute ago", tuesday,
         homeRow(QStringLiteral("2025-03-04"), QStringLiteral("15:00"), QStringLiteral("16:09")),
         std::nullopt},
        {"starts in 7 days and a minute", tuesday,
         homeRow(QStringLiteral("2025-03-11"), QStringLiteral("16:11")), std::nullopt},
        {"starts in 7 days less a minute", tuesday,
         homeRow(QStringLiteral("2025-03-11"), QStringLiteral("16:09")), utcAt(2025, 3, 11, 14, 9)},
        {"24:00", tuesday, homeRow(QStringLiteral("2025-03-05"), QStringLiteral("24:00")),
         std::nullopt},
        {"seconds 70", tuesday, homeRow(QStringLiteral("2025-03-05"), QStringLiteral("07:05:70")),
         std::nullopt},
        {"one part", tuesday, homeRow(QStringLiteral("2025-03-05"), QStringLiteral("7")),
         std::nullopt},
        {"07:05", tuesday, homeRow(QStringLiteral("2025-03-05"), QStringLiteral("07:05")),
         utcAt(2025, 3, 5, 5, 5)},
        {"07:05:30", tuesday, homeRow(QStringLiteral("2025-03-05"), QStringLiteral("07:05:30")),
         utcAt(2025, 3, 5, 5, 5, 30)},
        {"7:5", tuesday, homeRow(QStringLiteral("2025-03-05"), QStringLiteral("7:5")),
         utcAt(2025, 3, 5, 5, 5)},
        {"2025-1-5", utcAt(2025, 1, 4, 8, 0),
         homeRow(QStringLiteral("2025-1-5"), QStringLiteral("07:05")), std::nullopt},
        {"2025-01-05", utcAt(2025, 1, 4, 8, 0),
         homeRow(QStringLiteral("2025-01-05"), QStringLiteral("07:05")), utcAt(2025, 1, 5, 5, 5)},
        {"no zone is Johannesburg", tuesday,
         homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00")), utcAt(2025, 3, 5, 13, 0)},
        {"an unknown zone", tuesday,
         homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"), {},
                 QStringLiteral("Mars/Olympus")),
         std::nullopt},
        {"New York", tuesday,
         homeRow(QStringLiteral("2025-03-06"), QStringLiteral("07:05:30"), {}, ny),
         utcAt(2025, 3, 6, 12, 5, 30)},
        {"a time New York skips", utcAt(2025, 3, 8, 12, 0),
         homeRow(QStringLiteral("2025-03-09"), QStringLiteral("02:30"), {}, ny), std::nullopt},
        {"a time New York repeats: the earlier", utcAt(2025, 10, 30, 12, 0),
         homeRow(QStringLiteral("2025-11-02"), QStringLiteral("01:30"), {}, ny),
         utcAt(2025, 11, 2, 5, 30)},
        {"end before start", tuesday,
         homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"), QStringLiteral("14:00")),
         std::nullopt},
        {"no start", tuesday, homeRow(QStringLiteral("2025-03-05"), std::nullopt), std::nullopt},
        {"all day", tuesday, allDay, std::nullopt},
        {"cancelled", tuesday, cancelled, std::nullopt},
        {"every state done", tuesday, allDone, std::nullopt},
        {"one state open", tuesday, someOpen, utcAt(2025, 3, 5, 13, 0)},
        {"deleted", tuesday, deleted, std::nullopt},
        {"a team entry", tuesday, team, std::nullopt},
    };
    for (const Case& k : cases) {
        const QList<ParentHomeOccurrence> got = ParentHomeOccurrence::upcoming({k.row}, k.now);
        if (!k.start) {
            EXPECT_TRUE(got.isEmpty()) << k.name;
            continue;
        }
        // ASSERT stops the test here, because the checks below index got[0].
        ASSERT_EQ(got.size(), 1) << k.name;
        EXPECT_EQ(got[0].start.toUTC(), *k.start)
            << k.name << " got " << got[0].start.toUTC().toString(Qt::ISODate).toStdString();
        // A row without a zone must report Johannesburg by name, not an empty zone. The field is
        // read directly only once it is known to be there.
        EXPECT_EQ(got[0].timeZone, json::member(k.row["timing"], "timeZone").is_null()
                                       ? sast
                                       : json::toQString(k.row["timing"]["timeZone"]))
            << k.name;
    }
}

// The rows arrive out of order, and the second "a" starts earlier than the first. Input order
// still decides which "a" stays: the end of 15:45 in Johannesburg is 13:45 UTC.
TEST(ParentHomeOccurrence, SortsDropsDuplicateKeysAndLabelsTheZone) {
    const QDateTime tuesday = utcAt(2025, 3, 4, 14, 10);
    const QList<Json> rows{
        homeRow(QStringLiteral("2025-03-06"), QStringLiteral("09:00"), {},
                QStringLiteral("America/New_York"), QStringLiteral("b")),
        homeRow(QStringLiteral("2025-03-05"), QStringLiteral("15:00"), QStringLiteral("15:45"), {},
                QStringLiteral("a")),
        homeRow(QStringLiteral("2025-03-05"), QStringLiteral("08:00"), {}, {}, QStringLiteral("a")),
    };
    // Keeps the current default locale so the last line can put it back; the English labels below
    // are checked under a British one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QList<ParentHomeOccurrence> got = ParentHomeOccurrence::upcoming(rows, tuesday);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(json::toQString(got[0].entry["key"]), QStringLiteral("a"));
    EXPECT_EQ(got[0].end.toUTC(), utcAt(2025, 3, 5, 13, 45)) << "the first row of a key wins";
    EXPECT_EQ(got[0].timeLabel(), QStringLiteral("Wed, 5 Mar · 15:00 · South Africa"));
    EXPECT_EQ(got[1].timeLabel(), QStringLiteral("Thu, 6 Mar · 09:00 · America/New York"));
    // An Afrikaans screen names the day, the month and the country in Afrikaans; a zone's own
    // name stays as it is.
    const QString af = got[0].timeLabel(true);
    // The expected day and month come from QLocale itself, so the check follows the abbreviations
    // of the Qt in use instead of fixing their spelling.
    EXPECT_TRUE(af.startsWith(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica)
                                  .toString(got[0].start, QStringLiteral("ddd, d MMM"))))
        << af.toStdString();
    EXPECT_TRUE(af.endsWith(QStringLiteral(" · 15:00 · Suid-Afrika"))) << af.toStdString();
    for (const char* english : {"Wed", "Mar", "South Africa"})
        EXPECT_FALSE(af.contains(QString::fromUtf8(english))) << af.toStdString();
    EXPECT_TRUE(got[1].timeLabel(true).endsWith(QStringLiteral(" · 09:00 · America/New York")));
    QLocale::setDefault(before);
}

TEST(ParentHomeOccurrence, InstantsNamedFailures) {
    const QTimeZone ny("America/New_York");
    // Turns the outcome into text: the exception's message, or "placed" when parentHomeInstant()
    // returns normally. The instant itself is not looked at.
    const auto failure = [&](const QString& clock, QDate day) {
        try {
            parentHomeInstant(day, clock, ny);
        } catch (const TessalyException& e) {
            return e.message();
        }
        return QStringLiteral("placed");
    };
    EXPECT_EQ(failure(QStringLiteral("24:00"), QDate(2025, 3, 5)),
              QStringLiteral("Invalid calendar clock"));
    EXPECT_EQ(failure(QStringLiteral("aa:10"), QDate(2025, 3, 5)),
              QStringLiteral("Invalid calendar clock"));
    EXPECT_EQ(failure(QStringLiteral("02:30"), QDate(2025, 3, 9)),
              QStringLiteral("Invalid local time"));
    // An empty clock means midnight, which exists on 9 March because the jump comes at 02:00.
    // upcoming() is stricter and leaves out a row with no start.
    EXPECT_EQ(failure(QString(), QDate(2025, 3, 9)), QStringLiteral("placed")) << "none is 00:00";
}

} // namespace
