/*
 * Runs the roster's slot writes, day loads and cloud pulls against a fake screen, a fake gateway
 * and a real SQLite file. A write takes the slot's learners from the screen, stores the day with
 * an outbox row in one go and then sends it, while a load reads the stored day, or first pulls it,
 * and the layout functions turn the rows into slots of learners. The writer and the loader share
 * the screen and the writer's counters, through which a load notices a write that overlaps it; the
 * writer is therefore made first. Tests of one step run it to its end with runTask(), and tests of
 * overlapping steps keep a coroutine going while timers change things under it.
 */
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day_loader.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_placement_writer.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/sync/outbox_staging.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/printers.h"

#include <QProcess>
#include <QRegularExpression>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution::dashboard;
using tessaly::institution::InstitutionTimetableState;

namespace {

const QDate kMonday(2024, 5, 6); // kDay
const QString kOldId = QStringLiteral("77");

// What the roster logic reads of the screen and asks of it, kept as plain fields.
class FakeScreen : public QObject, public RosterWriteHost {
public:
    // The fields are open so that a test can change what the screen shows between two calls or in
    // the middle of one.
    bool mounted = true;
    QDate day = kMonday;
    QString space;
    QList<QVariantMap> students;
    QList<QDateTime> slotList;
    // This is what a write takes as the full content of a slot, not a list of additions: learners
    // left out here are removed from the slot when it is saved.
    QMap<int, QList<db::LearnerRow>> placed;
    QStringList snacks;
    int cached = 0;
    int reloads = 0;

    bool rosterMounted() const override { return mounted; }
    QDate shownDay() const override { return day; }
    QString shownTeachingSpace() const override { return space; }
    QList<QVariantMap> rosterStudents() const override { return students; }
    // No slot has a class session, so rows written through the screen carry none. A test that
    // needs a session hands it over in a SlotWrite.
    std::optional<ClassSession> rosterSessionForSlot(const InstitutionTimetableState&,
                                                     int) const override {
        return std::nullopt;
    }
    int shownSlotCount() const override { return int(slotList.size()); }
    // The index goes straight into the list, so it must be below shownSlotCount().
    QString slotTimeString(int i) const override { return roster::rosterClockLabel(slotList[i]); }
    RosterTiming rosterTiming() const override { return {}; }
    // A slot that no test has filled reads as empty, and asking for it does not add it to the map.
    QList<db::LearnerRow> slotLearners(int i) const override { return placed.value(i); }
    void showDashboardSnackBar(const QString& m) override { snacks << m; }
    void cacheCurrentRosterAssignments() override { ++cached; }
    void reloadRosterAfterWrites() override { ++reloads; }
    // The timing of a profile is ignored, which keeps the slot list, and with it the meaning of
    // each slot index, fixed during a test.
    void applyRosterTimingFromProfile(const TimetableProfile&, bool) override {}
    // The timer has the screen as its context, so a callback still waiting when the screen is
    // destroyed is dropped and not run on a dead object.
    void afterNextFrame(std::function<void()> fn) override { QTimer::singleShot(0, this, fn); }
};

// sqlite3's own answer on the file, one line per row.
QStringList sqlite(const QString& file, const QString& sql) {
    // A separate process sees only what has been committed to the file, so this checks the stored
    // result and not the state of the program's own connection. The sqlite3 program has to be on
    // the path; without it the answer is an empty list. Blank lines are dropped, so a query with
    // no rows gives an empty list as well.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Without a name the slug doubles as the name.
QVariantMap learner(const QString& slug, const QString& name = {}) {
    return {{"slug", slug}, {"name", name.isEmpty() ? slug : name}};
}

class RosterDay : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        // Each sent day is accepted unless a test queues another answer or makes the gateway
        // unreachable.
        out.gateway.on(FakeGateway::kScheduleDay, [](const FakeGateway::Call&) {
            return FakeResponse::json(200, Json{{"ok", true}});
        });
        screen = std::make_unique<FakeScreen>();
        // With the default timing index 0 is 07:30 and index 1 is 08:15, which is how the tests
        // below name their slots.
        screen->slotList = buildDaySlots(kMonday, std::nullopt, RosterTiming());
        facade = &make();
        RosterPlacementWriter::Deps w;
        w.schedule = std::make_shared<institution::ScheduleStore>(out.tmp.helper());
        w.syncScheduleDay = facade->rosterDayAccess().syncScheduleDay;
        // The ids are read when they are needed, so a test that assigns ids later changes what the
        // writer and its outbox see.
        w.sessionIds = [this] { return ids; };
        w.timetable = [] { return std::shared_ptr<institution::InstitutionTimetableController>(); };
        w.userSlug = [] { return QStringLiteral(" corvanta:{me} "); };
        // The fake is passed twice because it plays two parts, the QObject whose lifetime counts
        // and the host that is asked and told things.
        writer = std::make_unique<RosterPlacementWriter>(w, kCentre, screen.get(), screen.get());
        // Sharing the writer's counters is what lets a load give up when a write begins. A loader
        // with counters of its own would apply rows that the write has already made old.
        loader = std::make_unique<RosterDayLoader>(deps(), kCentre, screen.get(), screen.get(),
                                                   writer->counters());
    }
    // The users of the screen go before the screen, and all of them before the base fixture takes
    // down the facade and the database.
    void TearDown() override {
        loader.reset();
        writer.reset();
        screen.reset();
        CentreTest::TearDown();
    }

    RosterDataDeps deps() {
        return rosterDataDeps(facade->rosterDayAccess(), [this] { return out.scope; });
    }

    // A slot write of the shown day as a placement would schedule it.
    bool place(int slot, QList<QVariantMap> learners, bool feedback = true) {
        // The slot's content is replaced on the fake first, since the writer reads it from there.
        // An empty list therefore empties the slot.
        screen->placed[slot] = db::LearnerRow::fromRows(learners);
        return runTask(writer->saveSlotAssignments(slot, feedback));
    }
    // Puts a row straight into the table, past the writer, so it leaves no outbox row and nothing
    // is sent. The weekday is written as 'Mon' whatever the day, even for the Tuesday row of one
    // test.
    void insertRow(const QString& id, const QString& day, const QString& slot, const QString& slug,
                   const QString& space = {}) {
        out.tmp.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, week_day, slot, "
                                    "student_slug, teaching_space_slug) VALUES (?, ?, 'Mon', ?, "
                                    "?, ?)"),
                     {id, day, slot, slug, space});
    }
    // The condition is pasted into the statement as it stands; values belong in args, where they
    // are bound.
    int count(const QString& where, const QVariantList& args = {}) {
        return out.tmp.value(QStringLiteral("SELECT COUNT(*) FROM schedule WHERE ") + where, args)
            .toInt();
    }
    // Gives one element for each day sent, in the order of sending, and each element is that day's
    // whole array of rows. The size of the result is thus the number of sends, not of learners.
    QList<Json> sentRows() {
        QList<Json> rows;
        for (const auto& call : out.gateway.callsTo(FakeGateway::kScheduleDay))
            rows << call.body["rows"];
        return rows;
    }

    // The facade belongs to the base fixture's list; this pointer must not be used after that list
    // is cleared.
    institution::InstitutionDashboardFacade* facade = nullptr;
    std::unique_ptr<FakeScreen> screen;
    std::unique_ptr<RosterPlacementWriter> writer;
    std::unique_ptr<RosterDayLoader> loader;
};

TEST_F(RosterDay, SlotWritesKeepTheWeeklyPatternAndOneRowPerLearner) {
    // Last Monday's authored roster is this Monday's pattern until this Monday is written.
    insertRow(kCentre, "2024-04-29", "08:15", "pat");
    insertRow(kCentre, "2024-04-29", "07:30", "old");
    // This first write turns the inherited Monday into a stored one. The 07:30 slot gets ann and
    // bob in place of the pattern's "old", while pat's 08:15 row has to be copied along, or
    // writing one slot would empty the others.
    ASSERT_TRUE(place(0, {learner("ann"), learner("bob")}));
    // The 08:15 slot as shown: the pattern's learner, ann moved in, a number-only learner and one
    // with neither slug nor number.
    ASSERT_TRUE(place(
        1, {learner("pat"), learner("ann"), {{"studentNumber", "42"}}, {{"name", "nobody"}}}));

    const QString file = out.tmp.path();
    EXPECT_EQ(sqlite(file, "SELECT slot, group_concat(student_slug, ',') FROM (SELECT * FROM "
                           "schedule WHERE day = '2024-05-06' ORDER BY slot, student_slug) GROUP "
                           "BY slot"),
              (QStringList{"07:30|bob", "08:15|42,ann,pat"}))
        << "ann moved, the pattern's 08:15 learner kept, the number-only learner stored";
    // Writing this Monday must leave the Monday it inherited from untouched, so both rows inserted
    // above are still there.
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*) FROM schedule WHERE day = '2024-04-29'"),
              QStringList{"2"});
    EXPECT_EQ(sqlite(file, "PRAGMA integrity_check"), QStringList{"ok"});
    // The mark says that this day now has a roster of its own, so it no longer follows the earlier
    // week.
    EXPECT_EQ(sqlite(file, "SELECT authored FROM schedule_weekly_days WHERE day = '2024-05-06'"),
              QStringList{"1"});
    EXPECT_EQ(screen->snacks, (QStringList{"Saved 07:30 (2)", "Saved 08:15 (3)"}))
        << "the learner without slug or number is not counted";
    EXPECT_EQ(screen->cached, 2);
    EXPECT_EQ(screen->reloads, 2) << "each write was the last pending one";

    // Each write sent the whole day, and superseded nothing it did not replace.
    const QList<Json> sent = sentRows();
    // The second send holds bob at 07:30 and 42, ann and pat at 08:15, four rows, although only
    // the 08:15 slot was saved.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].size(), 4);
    EXPECT_EQ(out.tmp
                  .value("SELECT COUNT(*) FROM sync_queue WHERE op = 'SCHEDULE_SYNC_DAY' AND "
                         "status = 'done'")
                  .toInt(),
              2);

    // The day's read is served by an index.
    const QString plan = sqlite(file, "EXPLAIN QUERY PLAN SELECT * FROM schedule WHERE "
                                      "franchise_id IN ('a', 'b') AND day = '2024-05-06' AND "
                                      "COALESCE(teaching_space_slug, '') = ''")
                             .join(' ');
    EXPECT_TRUE(plan.contains("USING INDEX")) << plan.toStdString();
}

TEST_F(RosterDay, AnEmptiedSlotStillSendsTheDayWithNoRows) {
    ASSERT_TRUE(place(0, {learner("ann")}));
    // The day has no rows left, yet it must still be sent as an empty array. Skipping the send
    // because there is nothing to list would leave ann in the gateway's copy.
    ASSERT_TRUE(place(0, {}));
    EXPECT_EQ(count("day = ?", {kDay}), 0);
    const QList<Json> sent = sentRows();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].dump(), "[]");
}

TEST_F(RosterDay, AFailingInsertLeavesNeitherRowsNorAnOutboxRow) {
    ASSERT_TRUE(place(0, {learner("ann")}));
    // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open. That ann
    // is still there afterwards shows that the writer itself rolled back the removal of the old
    // slot and whatever it had inserted before "boom".
    out.tmp.exec("CREATE TRIGGER refuse BEFORE INSERT ON schedule WHEN NEW.student_slug = 'boom' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Both numbers are taken after the first, successful write, so the checks below measure the
    // failing one alone.
    const int queued = out.tmp.value("SELECT COUNT(*) FROM sync_queue").toInt();
    const int revision = out.service->scheduleRevision();

    EXPECT_FALSE(place(0, {learner("bob"), learner("boom")}));
    EXPECT_EQ(screen->snacks.last(), kFailedToSaveSchedule);
    EXPECT_EQ(sqlite(out.tmp.path(), "SELECT student_slug FROM schedule WHERE day = '2024-05-06'"),
              QStringList{"ann"})
        << "the slot is as it was";
    EXPECT_EQ(out.tmp.value("SELECT COUNT(*) FROM sync_queue").toInt(), queued);
    EXPECT_EQ(sentRows().size(), 1);
    EXPECT_GT(out.service->scheduleRevision(), revision) << "a pull meanwhile is still dropped";
}

TEST_F(RosterDay, AScreenClosedAfterTheWriteStillSendsTheDayButShowsNothing) {
    FakeResponse slow = FakeResponse::json(200, Json{{"ok", true}});
    // The held answer leaves a gap in which the day is stored but not yet acknowledged, and the
    // screen is closed in that gap.
    slow.delayMs = 200;
    out.gateway.queue(FakeGateway::kScheduleDay, slow);
    screen->placed[0] = db::LearnerRow::fromRows({learner("ann")});
    std::optional<bool> result;
    // The coroutine reads its captures from the lambda object, so the lambda is given a name and
    // stays in scope until the task has finished. Calling a temporary lambda would leave the
    // coroutine with dangling references after its first suspension.
    auto runBody = [&]() -> QCoro::Task<void> {
        auto save = writer->saveSlotAssignments(0);
        result = co_await std::move(save);
    };
    auto run = runBody();
    // The row in the table shows that the local write is complete; closing the screen before that
    // would test a different moment.
    ASSERT_TRUE(waitUntil([&] { return count("day = ?", {kDay}) == 1; }));
    // The screen goes, with its facade, while the day is on its way.
    writer.reset();
    loader.reset();
    screen.reset();
    facades.clear();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // The result is false although the day was stored and sent: it tells the caller that there is
    // no longer a screen to update, not that data was lost.
    EXPECT_FALSE(*result);
    ASSERT_EQ(sentRows().size(), 1);
    EXPECT_EQ(out.tmp.value("SELECT status FROM sync_queue").toString(), "done");
}

TEST_F(RosterDay, AnOfflineDayWaitsInTheOutboxAndSaysSo) {
    out.unreachable = true;
    // The save counts as successful once the day and its outbox row are stored, whether or not the
    // gateway can be reached.
    ASSERT_TRUE(place(0, {learner("ann")}));
    EXPECT_EQ(screen->snacks,
              QStringList{"Saved on this device for 07:30. Waiting to sync online."});
    EXPECT_TRUE(runTask(out.service->hasPendingSchedule(kDay, kCentre)));
}

TEST_F(RosterDay, LoadsShowTheStoredDayAndDropWhatTheyNoLongerShow) {
    // The four rows spell their slots in different ways. "730" and "07:30:00" are both read as
    // 07:30, "7:3" as 07:03, and "25:99 - x - y" as no time at all, so it is counted as invalid
    // and not placed.
    insertRow(kCentre, kDay, "730", "ann");
    insertRow(kCentre, kDay, "07:30:00", "bob");
    insertRow(kCentre, kDay, "7:3", "cid");
    insertRow(kCentre, kDay, "25:99 - x - y", "bad");
    // Only ann has a record; the other stored slugs have to be shown without one.
    screen->students = {learner("ann", "Ann A")};

    RosterLoadOutcome out1 = runTask(loader->loadRoster({}));
    ASSERT_TRUE(out1.rows);
    EXPECT_TRUE(out1.newest);
    RosterDayModel model;
    // The layout writes to the students it is given, so it gets a copy and the fake screen's list
    // stays as it was.
    QList<QVariantMap> students = screen->students;
    applyLoadedRoster(model, students, kMonday, screen->slotList, std::chrono::minutes(45),
                      *out1.rows);
    EXPECT_EQ(model.invalidBookingCount, 1);
    ASSERT_EQ(model.slotAssignments.value(0).size(), 1);
    // The 07:03 slot was not among the screen's slots. It is put in by time, ahead of 07:30, so
    // every later slot moves up and 07:30 is now index 1.
    EXPECT_EQ(model.slotStarts[0].toString("HH:mm"), "07:03") << "7:3 is a slot of its own";
    EXPECT_EQ(model.slotAssignments.value(1).size(), 2) << "730 and 07:30:00 share 07:30";
    QStringList names;
    for (const roster::RosterEntry& entry : model.slotAssignments.value(1))
        names << entry.name();
    // As text "07:30:00" sorts before "730", which puts bob ahead of ann even though both are at
    // the same time.
    EXPECT_EQ(names, (QStringList{"bob", "Ann A"})) << "by stored slot text; bob a placeholder";
    EXPECT_EQ(students[0].value("scheduledSlot"), "07:30");
    EXPECT_EQ(computeFirstRosterSlug(model.slotAssignments), "cid");

    // A load overtaken by a day change, a space change or a write applies nothing.
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    // The counters are held here so that the end of the held write can be awaited after the loop.
    std::shared_ptr<const RosterWriteCounters> counters = writer->counters();
    bool holding = true;
    const Case cases[] = {
        {"day", [&] { screen->day = kMonday.addDays(1); }},
        {"space", [&] { screen->space = QStringLiteral("room-b"); }},
        {"write",
         [&] {
             // This write stays pending until holding is cleared, so the load is overtaken by a
             // write that has begun but not finished. It is the last case because it would disturb
             // any that followed.
             async::detach(QStringLiteral("hold"), writer->saveRoster([&]() -> QCoro::Task<bool> {
                 while (holding)
                     co_await async::delay(std::chrono::milliseconds(10));
                 co_return true;
             }));
         }},
    };
    // The pull waits for the gateway, so the change lands while the load runs.
    this->out.gateway.on(FakeGateway::kRosterDay, [](const FakeGateway::Call&) {
        FakeResponse slow = FakeResponse::json(200, Json{{"rows", Json::array()}});
        slow.delayMs = 150;
        return slow;
    });
    for (const Case& c : cases) {
        // Day and space are put back before each case, so that only the case's own change can make
        // the load drop its rows.
        screen->day = kMonday;
        screen->space.clear();
        std::optional<RosterLoadOutcome> result;
        RosterLoadRequest request;
        // Without the cloud refresh the load would read the local rows at once and leave no time
        // for the change.
        request.refreshFromCloud = true;
        auto runBody = [&]() -> QCoro::Task<void> {
            auto load = loader->loadRoster(request);
            result = co_await std::move(load);
        };
        auto run = runBody();
        // The change comes at 40 ms, while the gateway holds its answer for 150 ms, so it falls
        // between the start of the load and the use of its rows.
        QTimer::singleShot(40, c.meanwhile);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); })) << c.name;
        EXPECT_FALSE(result->rows) << c.name;
        // The load gave no rows, but no later load had started, so it is still the newest one. A
        // caller can tell from this that nobody else is about to deliver the rows.
        EXPECT_TRUE(result->newest) << c.name;
    }
    // The held write has to end before the test returns, since its coroutine reads holding by
    // reference.
    holding = false;
    ASSERT_TRUE(waitUntil([&] { return counters->pending == 0; }));
}

TEST(RosterDayLayout, APlacedLearnerIsItsRecordWithItsRowsMarks) {
    institution::RosterPlacement booked;
    // The slot is written without its leading zero on purpose; both rows are at 08:15 once
    // normalised, so the session alone separates them.
    booked.slot = QStringLiteral("8:15");
    booked.learnerSlug = QStringLiteral("ann");
    booked.classSessionSlug = QStringLiteral("maths");
    // The keys are given in reverse alphabetical order. The entry is later expected with "source"
    // first, so the booking is compared in its normalised form and not byte for byte as stored.
    booked.booking =
        QStringLiteral(R"({"startTime":"08:15","source":"corvanta_student_schedules"})");
    institution::RosterPlacement number;
    number.slot = QStringLiteral("08:15");
    number.learnerSlug = QStringLiteral("42");
    // The list tags a placed learner with its slot; the entry sits in its slot instead.
    QList<QVariantMap> students{
        {{"slug", "ann"}, {"name", "ann"}, {"externalSlug", "ann-x"}, {"scheduledSlot", "07:30"}}};
    // No slots are passed in, so the layout has to make them from the rows: index 0 is 08:15
    // without a session, holding 42, and index 1 is 08:15 for "maths", holding ann.
    RosterDayModel model =
        layoutRosterDay(kMonday, {}, std::chrono::minutes(45),
                        {normalizedRosterRow(booked), normalizedRosterRow(number)}, students);
    // The booked row is a slot of its own, after the one without a session.
    ASSERT_EQ(model.slotAssignments.value(0).size(), 1);
    ASSERT_EQ(model.slotAssignments.value(1).size(), 1);
    const roster::RosterEntry ann = model.slotAssignments[1][0];
    EXPECT_EQ(ann.key(), "ann");
    EXPECT_EQ(ann.sessionSlug, "maths");
    EXPECT_EQ(ann.booking, R"({"source":"corvanta_student_schedules","startTime":"08:15"})");
    // Only externalSlug is left among the extras. The slot tag from the list is dropped, because
    // it says 07:30 and would contradict the place the entry now has.
    EXPECT_EQ(ann.learner.extra, (QVariantMap{{"externalSlug", "ann-x"}}));
    EXPECT_EQ(model.slotAssignments[0][0], roster::RosterEntry::placeholder("42"));
    // Ann's name merely repeats her slug and 42 is a placeholder, so there are names still to be
    // filled in from a fuller list.
    EXPECT_TRUE(slotAssignmentsContainFallbackNames(model.slotAssignments));

    // The list's records are laid over the entries; their marks stay.
    students = {{{"slug", "ann"}, {"name", "Ann A"}, {"avatar", "a1"}},
                {{"studentNumber", "42"}, {"name", "Number"}, {"online_level", "3"}}};
    // The return value says whether anything shown has changed, which is why the same call at the
    // end of the test has to give false.
    EXPECT_TRUE(hydrateSlotAssignmentsWithStudents(model.slotAssignments, students));
    const roster::RosterEntry placedAnn = model.slotAssignments[1][0];
    EXPECT_EQ(placedAnn.name(), "Ann A");
    EXPECT_EQ(placedAnn.avatar(), "a1");
    // The new record for ann has no externalSlug, and the old one survives. Hydrating adds to an
    // entry and does not replace it, or the ids used for matching would be lost.
    EXPECT_EQ(placedAnn.learner.extra, ann.learner.extra);
    EXPECT_EQ(placedAnn.sessionSlug, "maths");
    EXPECT_EQ(placedAnn.booking, ann.booking);
    const roster::RosterEntry placedNumber = model.slotAssignments[0][0];
    EXPECT_EQ(placedNumber.name(), "Number");
    EXPECT_EQ(placedNumber.key(), "42") << "its slug stays the key it was placed under";
    EXPECT_EQ(placedNumber.learner.onlineLevel, db::Given<QString>(QStringLiteral("3")));
    EXPECT_FALSE(slotAssignmentsContainFallbackNames(model.slotAssignments));
    EXPECT_FALSE(hydrateSlotAssignmentsWithStudents(model.slotAssignments, students))
        << "nothing shown changed the second time";
}

TEST_F(RosterDay, OldCentreIdsMoveOnceAndOnlyToAUuid) {
    // This row ties the old number 77 and the slug "hill" to the centre's present id; without it
    // the loader could not know that the three mean one centre.
    out.tmp.exec("INSERT INTO franchises (id, franchise_id, slug, name) VALUES (77, ?, 'hill', "
                 "'Hillcrest')",
                 {kCentre});
    insertRow(kOldId, kDay, "07:30", "ann");
    insertRow(QStringLiteral("hill"), kDay, "08:15", "bob");
    const QStringList resolved = runTask(loader->resolveScheduleFranchiseIds());
    EXPECT_TRUE(resolved.contains(kOldId) && resolved.contains("hill"));

    // The first load moves the rows of both old ids to the centre's id, ann's from 77 and bob's
    // from "hill", hence the count of two.
    runTask(loader->loadRoster({}));
    EXPECT_EQ(count("franchise_id = ?", {kCentre}), 2);
    insertRow(kOldId, kDay, "09:00", "cid");
    runTask(loader->loadRoster({}));
    EXPECT_EQ(count("franchise_id = ?", {kOldId}), 1) << "tried once per screen";

    // A centre known only by a slug keeps its rows where they are.
    ids = {QStringLiteral("hill"), QString()};
    // A fresh loader is needed here, as the first has already used its one attempt. The row left
    // under 77 must stay even so, because "hill" is not a UUID and rows are not moved to a slug.
    RosterDayLoader slugOnly(deps(), QStringLiteral("hill"), screen.get(), screen.get(),
                             writer->counters());
    runTask(slugOnly.loadRoster({}));
    EXPECT_EQ(count("franchise_id = ?", {kOldId}), 1);
}

TEST_F(RosterDay, ThePullReplacesTheDayUnlessSomethingLocalIsNewer) {
    const QStringList idsList{kCentre, kTenant};
    // The first row is in the day and space to be pulled and has to give way; the Tuesday row has
    // to survive, and it also makes room-z a known space of the centre.
    insertRow(kCentre, kDay, "07:30", "local", "room-a");
    insertRow(kCentre, "2024-05-07", "07:30", "tuesday", "room-z");
    // The first row names its learner by number. The second lies within the answer for this Monday
    // but carries the date of the next one, so it must be skipped and logged, not stored under
    // either day.
    out.gateway.setRosterDay(
        kCentre, kDay,
        Json{{"rows",
              Json::array(
                  {{{"slot", "08:15"}, {"student_slug", "n-1"}, {"teaching_space_slug", "room-a"}},
                   {{"slot", "09:00"}, {"student_slug", "x"}, {"day", "2024-05-13"}}})}});
    screen->students = {{{"slug", "nina"}, {"studentNumber", "n-1"}}};

    EXPECT_TRUE(
        runTask(loader->cloudPull().seedRosterFromFirestore(idsList, kDay, "room-a", "Mon")));
    // The local row is gone and the pulled one is stored under "nina", the slug of the record
    // whose number is n-1, so that later loads find her by slug.
    EXPECT_EQ(sqlite(out.tmp.path(), "SELECT slot, student_slug FROM schedule ORDER BY day"),
              (QStringList{"08:15|nina", "07:30|tuesday"}))
        << "matched by number; another day's row is not written";
    EXPECT_EQ(logged("rows of other days").size(), 1);
    EXPECT_EQ(sqlite(out.tmp.path(), "SELECT teaching_space_slug FROM schedule_weekly_days WHERE "
                                     "day = '2024-05-06' ORDER BY 1"),
              (QStringList{"room-a", "room-z"}))
        << "the day is marked for every known space";

    // An empty day clears every space of the centre.
    out.gateway.setRosterDay(kCentre, kDay, Json{{"rows", Json::array()}});
    EXPECT_TRUE(runTask(loader->cloudPull().seedRosterFromFirestore(idsList, kDay, "", "Mon")));
    EXPECT_EQ(count("day = ?", {kDay}), 0);
    // The first pull marked room-a and room-z. This one names no space and adds a third mark, so
    // the day counts as known everywhere and does not fall back on an earlier week.
    EXPECT_EQ(
        out.tmp.value("SELECT COUNT(*) FROM schedule_weekly_days WHERE day = ?", {kDay}).toInt(),
        3);
}

TEST_F(RosterDay, UnsentDaysOfTheSameWeekdayBlockThePull) {
    // The gateway offers an empty day, so a pull that wrongly went ahead would wipe local
    // placements.
    out.gateway.setRosterDay(kCentre, kDay, Json{{"rows", Json::array()}});
    const QStringList idsList{kCentre};
    // An unsent later day of the weekday does not hold this one back...
    out.unreachable = true;
    // Moving the shown day to 13 May makes the following placement one for that day, and being
    // offline keeps it waiting in the outbox.
    screen->day = kMonday.addDays(7);
    ASSERT_TRUE(place(0, {learner("bob")}));
    out.unreachable = false;
    // Days inherit forward only: 6 May takes nothing from 13 May, so the waiting write has no
    // bearing on it and the pull goes through.
    EXPECT_TRUE(runTask(loader->cloudPull().seedRosterFromFirestore(idsList, kDay, "", "Mon")));
    // ...an unsent earlier one does: this day would inherit it.
    out.unreachable = true;
    screen->day = kMonday.addDays(-7);
    ASSERT_TRUE(place(0, {learner("ann")}));
    out.unreachable = false;
    // The unsent roster of 29 April is what 6 May would show if it had none of its own. Storing
    // the gateway's empty day now would hide that newer local pattern.
    EXPECT_FALSE(runTask(loader->cloudPull().seedRosterFromFirestore(idsList, kDay, "", "Mon")));
    // So does one of the day itself.
    EXPECT_FALSE(runTask(loader->cloudPull().seedRosterFromFirestore(
        idsList, isoDate(kMonday.addDays(7)), "", "Mon")));
}

TEST_F(RosterDay, APlacementWhileThePullWaitsWins) {
    FakeResponse slow = FakeResponse::json(
        200, Json{{"rows", Json::array({{{"slot", "08:15"}, {"student_slug", "cloud"}}})}});
    slow.delayMs = 150;
    // The queued answer is held for 150 ms and used for one call only, so the pull is still
    // waiting when the placement is made.
    out.gateway.queue(FakeGateway::kRosterDay, slow);
    std::optional<bool> pulled;
    auto runBody = [&]() -> QCoro::Task<void> {
        auto seed = loader->cloudPull().seedRosterFromFirestore({kCentre}, kDay, "", "Mon");
        pulled = co_await std::move(seed);
    };
    auto run = runBody();
    QTimer::singleShot(30, [&] {
        // The placement comes 30 ms in, after the pull has made its request and before it has rows
        // to store.
        screen->placed[0] = db::LearnerRow::fromRows({learner("mine")});
        async::detach(QStringLiteral("place"), writer->saveSlotAssignments(0, false));
    });
    // Both sides have to be finished before the table is read; waiting for the pull alone could
    // catch the write halfway.
    ASSERT_TRUE(waitUntil([&] { return pulled.has_value() && writer->counters()->pending == 0; }));
    EXPECT_FALSE(*pulled);
    // The pull returned false and wrote nothing. One row is left, so "cloud" was neither added
    // beside the local learner nor put in its place.
    EXPECT_EQ(sqlite(out.tmp.path(), "SELECT student_slug FROM schedule"), QStringList{"mine"});
}

TEST_F(RosterDay, TheStagedDayReadsBackEveryCentreIdAndReplacesTheOlderUnsentDay) {
    out.unreachable = true;
    // The row is stored under another id of the same centre. The day has to be gathered from all
    // its ids, or this learner would be missing from what is sent.
    insertRow(kTenant, kDay, "07:30", "alias-row");
    ASSERT_TRUE(place(1, {learner("ann")}));
    ASSERT_TRUE(place(2, {learner("bob")}));
    const auto rows = out.tmp.rows("SELECT status, payload_json FROM sync_queue");
    ASSERT_EQ(rows.size(), 1) << "the newer day replaced the unsent older one";
    const Json payload = *json::parse(rows[0].value("payload_json").toString().toUtf8());
    // The three are the alias row at 07:30, ann and bob. The single payload holds both placements,
    // which is why the older unsent one can be dropped without losing ann.
    EXPECT_EQ(payload["rows"].size(), 3) << payload.dump();
    EXPECT_EQ(payload["franchiseId"], json::toStd(kCentre));
    EXPECT_EQ(count("franchise_id = ?", {kTenant}), 0) << "the day was made the canonical id's own";
}

// A placement's rows as the file holds them, read by the sqlite3 program and compared with
// roster_placement_golden.txt: the slot's schedule rows in a teaching space with its class
// session, and the day's outbox row.
TEST_F(RosterDay, APlacementLeavesTheseRows) {
    insertRow(kCentre, "2024-04-29", "08:15", "pat", "room-a");
    // The write carries its own day, space, label, learners and session, so nothing about the slot
    // has to be read from the screen at the time of saving.
    SlotWrite w;
    w.slotIndex = 1;
    w.day = kMonday;
    w.teachingSpaceSlug = QStringLiteral("room-a");
    w.slotLabel = QStringLiteral("08:15");
    w.learners = db::LearnerRow::fromRows(
        {learner("ann", "Ann A"), learner("bob", "Bob B"), {{"studentNumber", "42"}}});
    ClassSession session;
    session.slug = QStringLiteral("session-1");
    session.teachingSpaceSlug = QStringLiteral("room-a");
    w.session = session;
    ASSERT_TRUE(runTask(writer->saveSlotAssignmentsCaptured(w)));

    QProcess p;
    // With -bail the program stops at the first failing statement and does not go on to print the
    // later ones.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), out.tmp.path()});
    ASSERT_TRUE(p.waitForStarted());
    p.write(".headers on\n"
            ".mode list\n"
            ".nullvalue NULL\n"
            "SELECT franchise_id, day, week_day, slot, student_slug, teaching_space_slug, "
            "class_session_slug FROM schedule ORDER BY day, slot, student_slug;\n"
            "SELECT franchise_id, day, teaching_space_slug, authored FROM schedule_weekly_days "
            "ORDER BY day, teaching_space_slug;\n"
            "SELECT entity_type, entity_id, op, status, attempts, last_error, payload_json "
            "FROM sync_queue ORDER BY created_at, rowid;\n");
    // Closing the input tells sqlite3 that no more statements follow. It would otherwise keep
    // waiting for them, and so would the line below until its timeout.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    // Error output is added to the text, so a failed statement shows up as a difference from the
    // golden file and not as missing rows.
    QString actual = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    // The centre's id is replaced first because it has the form of a UUID itself; the other way
    // round it would turn into "<id>" and could not be told from the generated ones.
    actual.replace(kCentre, QStringLiteral("<centre>")).replace(uuid, QStringLiteral("<id>"));
    const auto expected =
        test::goldenText(QStringLiteral("tests/centre/roster_placement_golden.txt"), actual);
    // The golden text may be absent, so it is checked before it is read on the next line.
    ASSERT_TRUE(expected) << "tests/centre/roster_placement_golden.txt";
    EXPECT_EQ(actual.toStdString(), expected->toStdString());
}

} // namespace
