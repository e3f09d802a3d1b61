// The centre dashboard's controller on an injected clock and hand-fired timers, with the
// roster's loads and writes recorded: the start order, the beats, the roster card's lookups and
// placing, moving and removing learners.
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

const QString kDayOne = QStringLiteral("2026-01-05"); // a Monday

// Uses local time because the slot starts below are made in local time too, so comparisons hold in
// whatever time zone the test runs.
QDateTime at(const QString& day, const QString& time) {
    return QDateTime(QDate::fromString(day, Qt::ISODate), QTime::fromString(time, "HH:mm:ss"),
                     Qt::LocalTime);
}

QVariantMap learner(const QString& slug, const QString& name = {}) {
    return {{QStringLiteral("slug"), slug}, {QStringLiteral("name"), name.isEmpty() ? slug : name}};
}

// One recorded write. The learners are copied at the moment of the call, so a test can tell the
// state behind the first of several writes from that behind the last.
struct SaveCall {
    int slot;
    bool feedback;
    bool cloud;
    QStringList learners; // the slot's learners when the write was scheduled
};

// Records what the controller asks of the roster's loads and writes.
class RecordingLogic : public DashboardRosterLogic {
public:
    // The overrides note the call and finish at once without touching the controller's state.
    // Learners and placements therefore exist only where a test puts them in.
    QCoro::Task<void> applyRosterTimingFromProfile(InstitutionDashboardController&,
                                                   std::optional<affiliated::TimetableProfile>,
                                                   bool) override {
        calls << QStringLiteral("timing");
        co_return;
    }
    QCoro::Task<void> loadStudents(InstitutionDashboardController&) override {
        calls << QStringLiteral("students");
        co_return;
    }
    QCoro::Task<void> loadRoster(InstitutionDashboardController&, bool pull) override {
        calls << (pull ? QStringLiteral("roster+pull") : QStringLiteral("roster"));
        co_return;
    }
    // Reads the slot from the controller's state when the write is asked for, so the change must
    // already be in the state by then. It reports success each time, so failed writes are not
    // covered here.
    QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController& c, int slot,
                                          bool feedback, bool cloud) override {
        QStringList keys;
        for (const roster::RosterEntry& m : c.state().slotAssignments.value(slot))
            keys << roster_card::learnerKey(m);
        saves.append({slot, feedback, cloud, keys});
        co_return true;
    }

    QStringList calls;
    QList<SaveCall> saves;
};

// Timers fired by hand.
struct ManualTimers {
    // The handle is a weak pointer to the object that the controller owns. It turns null when the
    // controller drops its timer, and that is how a stopped timer is recognised.
    struct Entry {
        std::chrono::milliseconds period;
        std::function<void()> tick;
        QPointer<QObject> handle;
    };
    DashboardTimers factory() {
        return [this](std::chrono::milliseconds period, std::function<void()> tick) {
            // Ownership of the handle goes to the caller, and only the weak pointer stays here.
            // The factory keeps the address of this struct, so the struct must stay in place while
            // controllers use it.
            auto handle = std::make_unique<QObject>();
            entries.push_back({period, std::move(tick), handle.get()});
            return handle;
        };
    }
    // Picks timers by their period and ticks those whose handle is still alive. Two live timers
    // with the same period would both tick, in the order they were started.
    void fire(std::chrono::milliseconds period) {
        for (Entry& e : entries)
            if (e.period == period && e.handle)
                e.tick();
    }
    // Lists the periods in milliseconds in the order the timers were started, leaving out those
    // that were dropped.
    QList<qint64> running() const {
        QList<qint64> out;
        for (const Entry& e : entries)
            if (e.handle)
                out << e.period.count();
        return out;
    }
    std::vector<Entry> entries;
};

// Builds a controller around fakes that read the fixture's members. Tests steer it by changing
// those members between calls, even after the controller exists. The controller must be gone
// before the fixture, which holds when a test keeps it in a local variable.
class DashboardControllerTest : public test::CentreTest {
protected:
    std::unique_ptr<InstitutionDashboardController> make(const QString& centre = test::kCentre) {
        auto services = std::make_shared<CentreDashboardServices>();
        services->makeFacade = [this] {
            // The base class's function of the same name is hidden by this one, hence the full
            // name. It leaves the new facade last in the shared list, from where it is moved out,
            // since the caller is to own it.
            test::CentreTest::make();
            std::unique_ptr<InstitutionDashboardFacade> f = std::move(facades.back());
            facades.pop_back();
            return f;
        };
        TimetableControllerRegistry::Deps t;
        // No identity here and no scope in the repository below, so the timetable side works
        // without a signed-in centre.
        t.identity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        t.makeRepository = [this] {
            api::NodeApiClient::Options o;
            o.config = out.gateway.config();
            o.links = links();
            TimetableRepository::Deps r;
            r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
            r.scopeResolver = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        // The timetable registry reads its own millisecond clock, apart from the controller's date
        // and time below. Changing one does not move the other.
        t.clockMs = [this] { return nowMs; };
        services->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));

        InstitutionDashboardController::Deps d;
        d.centre = services;
        // Hands out the fixture's own recorder, so the test can read the calls and writes while
        // the controller works and after it is disposed.
        d.makeLogic = [this](InstitutionDashboardController&) { return logic; };
        // Reads the member on every call, so assigning a new time in a test takes effect at once.
        d.now = [this] { return now; };
        d.timers = timers.factory();
        d.routeOnTop = [this] { return onTop; };
        d.applicationActive = [] { return true; };
        d.showSnackBar = [this](const QString& text) { snacks << text; };
        // Notes how many learners the question was about, then answers with the fixture's flag
        // without showing a dialog.
        d.confirmRemoveSelected = [this](int count) -> QCoro::Task<bool> {
            asked << count;
            const bool yes = confirm;
            co_return yes;
        };
        // Returns a pattern with %1 left in it, and the controller puts the count there. Any key
        // other than "removedOne" gets the plural text.
        d.text = [](const QString& key) {
            if (key == QStringLiteral("removedOne"))
                return QStringLiteral("%1 student removed from the roster");
            return QStringLiteral("%1 students removed from the roster");
        };
        InstitutionDashboardController::Args args;
        args.franchiseId = centre;
        return std::make_unique<InstitutionDashboardController>(std::move(d), args);
    }

    // A day of 07:30, 08:15, 09:00 … slots of 45 minutes with the learners placed as given.
    static void placeDay(InstitutionDashboardController& c, const QDateTime& day,
                         const QMap<int, QStringList>& placed, int slotCount = 6) {
        // Writes straight into the state, so placing a day this way records no save. Slot starts
        // are rebuilt but placements are kept: a second call adds to what the first one placed.
        InstitutionDashboardState& s = c.mutableState();
        s.selectedDay = day;
        s.slotStarts.clear();
        const QDateTime first(day.date(), QTime(7, 30), Qt::LocalTime);
        // With six slots the starts run from 07:30 to 11:15, and the last slot ends at 12:00.
        for (int i = 0; i < slotCount; ++i)
            s.slotStarts << first.addSecs(i * 45 * 60);
        for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
            // Fills both maps together, because the learner-to-slot index has to mirror the slot
            // lists.
            for (const QString& slug : it.value()) {
                s.slotAssignments[it.key()].append(roster::RosterEntry::ofLearner(learner(slug)));
                s.studentSlotIndex.insert(slug, it.key());
            }
        }
    }

    // The name differs from the slug, "Name s1" for "s1", which lets the tests tell a search by
    // name from a lookup by key.
    static void addStudents(InstitutionDashboardController& c, const QStringList& slugs) {
        for (const QString& slug : slugs)
            c.mutableState().students.append(learner(slug, QStringLiteral("Name ") + slug));
    }

    static QStringList keysIn(const InstitutionDashboardController& c, int slot) {
        QStringList keys;
        for (const roster::RosterEntry& m : c.state().slotAssignments.value(slot))
            keys << roster_card::learnerKey(m);
        return keys;
    }

    std::shared_ptr<RecordingLogic> logic = std::make_shared<RecordingLogic>();
    ManualTimers timers;
    // Monday at exactly the start of slot 1, so a test that leaves the time alone has slot 1 as
    // its current slot.
    QDateTime now = at(kDayOne, "08:15:00");
    bool onTop = true;
    bool confirm = true;
    QStringList snacks;
    QList<int> asked;
};

// Counts from 1, so in a learner list made from it "s14" stands at index 13.
QStringList numbered(const QString& prefix, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << prefix + QString::number(i);
    return out;
}

} // namespace

TEST_F(DashboardControllerTest, StartsItsTimersAndRunsTheLoadsInOrderAfterTheFirstFrame) {
    auto c = make();
    c->start();
    EXPECT_EQ(timers.running(), (QList<qint64>{3000, 30000, 15000}));
    // Nothing loads before the first frame is up.
    EXPECT_TRUE(logic->calls.isEmpty());
    // The test calls the step after the first frame by hand. That separates what starting does
    // from what waits for the screen.
    c->runAfterFirstFrame();
    ASSERT_TRUE(test::waitUntil([&] { return logic->calls.size() >= 2; }));
    // Only the first two calls are compared. Further loads may follow without breaking the test,
    // but students must come before the roster.
    EXPECT_EQ(logic->calls.mid(0, 2), (QStringList{"students", "roster+pull"}));
    EXPECT_EQ(c->state().selectedDay, now);
    EXPECT_FALSE(c->state().slotStarts.isEmpty());

    c->dispose();
    // Disposing must release each timer handle. A message shown afterwards is dropped instead of
    // reaching the snack bar.
    EXPECT_TRUE(timers.running().isEmpty());
    c->showSnackBar(QStringLiteral("late"));
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(DashboardControllerTest, TheRosterBeatRedrawsOnlyTodaysShownRosterOnTop) {
    auto c = make();
    c->start();
    int ticks = 0;
    QObject::connect(c.get(), &InstitutionDashboardController::clockTicked, [&] { ++ticks; });
    timers.fire(InstitutionDashboardController::kRosterTick);
    EXPECT_EQ(ticks, 1);

    // Each condition is switched off alone and put back before the next, so an unchanged count
    // points to that one condition.
    onTop = false; // a pushed screen covers the dashboard
    timers.fire(InstitutionDashboardController::kRosterTick);
    EXPECT_EQ(ticks, 1);
    onTop = true;

    c->setCurrentTab(kCatchupTab);
    timers.fire(InstitutionDashboardController::kRosterTick);
    EXPECT_EQ(ticks, 1);
    c->setCurrentTab(kRosterTab);

    now = at(QStringLiteral("2026-01-10"), "08:15:00"); // Saturday, the shown day
    // The shown day equals the clock's day, yet the beat stays silent and the day does not count
    // as today. On a Saturday matching dates are not enough.
    c->mutableState().selectedDay = now;
    timers.fire(InstitutionDashboardController::kRosterTick);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(c->isViewingToday());
}

TEST_F(DashboardControllerTest, TheCurrentSlotFollowsTheClockWithTheEndExclusive) {
    auto c = make();
    placeDay(*c, now, {});
    const struct {
        const char* time;
        int slot;
    } cases[] = {
        {"07:29:59", -1}, {"07:30:00", 0}, {"08:14:59", 0},
        {"08:15:00", 1},  {"11:59:59", 5}, {"12:00:00", -1},
    };
    for (const auto& k : cases) {
        // Only the clock moves, and the slots stay where they were. At 08:14:59 slot 0 still runs,
        // one second later slot 1 does, and at 12:00:00 none is left.
        now = at(kDayOne, QString::fromLatin1(k.time));
        EXPECT_EQ(c->currentSlotIndex(), k.slot) << k.time;
    }
}

TEST_F(DashboardControllerTest, SessionViewOffersTheSlotsWithLearnersAndFollowsItsFocus) {
    auto c = make();
    placeDay(*c, now, {});
    // When no slot has learners, all of them are offered, so the session view is never without a
    // slot to show.
    EXPECT_EQ(c->availableRosterSessionSlots(), (QList<int>{0, 1, 2, 3, 4, 5}));
    // Today at 08:15 with no stored focus: the current slot.
    EXPECT_EQ(c->resolvedRosterSessionFocus(), 1);

    placeDay(*c, now, {{2, {"a"}}, {5, {"b"}}});
    EXPECT_EQ(c->availableRosterSessionSlots(), (QList<int>{2, 5}));
    // The clock still stands in slot 1, but that slot has no learners and is not offered now, so
    // the focus falls on slot 2.
    EXPECT_EQ(c->resolvedRosterSessionFocus(), 2);
    c->setRosterViewMode(DashboardRosterView::session);
    EXPECT_EQ(c->state().focusedSessionIndex, 2);
    // A step moves along the offered slots and not along the indexes, so +1 goes from 2 straight
    // to 5. A further step at the end leaves the focus where it is.
    c->moveRosterSessionFocus(+1);
    EXPECT_EQ(c->state().focusedSessionIndex, 5);
    c->moveRosterSessionFocus(+1);
    EXPECT_EQ(c->state().focusedSessionIndex, 5);
    c->moveRosterSessionFocus(-1);
    EXPECT_EQ(c->state().focusedSessionIndex, 2);
    // The anchor points to the focused slot and the first learner in it.
    const roster_card::RosterAnchor anchor = c->takeRosterAnchor();
    EXPECT_EQ(anchor.slotIndex, 2);
    EXPECT_EQ(anchor.slug, QStringLiteral("a"));
}

TEST_F(DashboardControllerTest, ThePickListOffersTheRoomLeftAndLearnersNotPlacedElsewhere) {
    auto c = make();
    addStudents(*c, numbered("s", 12));
    placeDay(*c, now, {{0, numbered("s", 7)}, {1, {"s8"}}});
    PickListSelection pick(c->pickListFor(0));
    // A slot holds ten learners and seven are placed, which leaves room for three.
    EXPECT_EQ(pick.list().room, 3);
    QStringList offered;
    for (const PickCandidate& p : pick.list().candidates)
        offered << p.key;
    // s8 sits in another slot.
    EXPECT_EQ(offered,
              (QStringList{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s9", "s10", "s11", "s12"}));
    // There is room but nothing is newly ticked, and the learners already in the slot do not count
    // as a choice.
    EXPECT_FALSE(pick.addEnabled());
    for (const QString& key : {"s9", "s10", "s11"})
        pick.toggle(key);
    // Three ticks use up the room, so an unticked learner is locked. A ticked one stays enabled,
    // or the choice could not be changed.
    EXPECT_FALSE(pick.enabled(QStringLiteral("s12")));
    EXPECT_TRUE(pick.enabled(QStringLiteral("s11")));
    EXPECT_TRUE(pick.ticked(QStringLiteral("s1"))); // already in the slot, stays ticked
    pick.toggle(QStringLiteral("s1"));
    EXPECT_TRUE(pick.ticked(QStringLiteral("s1")));
    // Unticking s10 gives one place back, which s12 then takes. The result leaves out s10 and the
    // learners who were in the slot before.
    pick.toggle(QStringLiteral("s10"));
    EXPECT_TRUE(pick.enabled(QStringLiteral("s12")));
    pick.toggle(QStringLiteral("s12"));
    EXPECT_EQ(pick.toAdd(), (QStringList{"s9", "s11", "s12"}));
    // The search ignores case and matches part of the name, so "NAME S1" finds "Name s10" as well
    // as "Name s1".
    EXPECT_EQ(pick.shown(QStringLiteral("NAME S1")).size(), 4); // s1, s10, s11, s12

    placeDay(*c, now, {{3, numbered("f", 10)}});
    PickListSelection full(c->pickListFor(3));
    EXPECT_EQ(full.list().room, 0);
    EXPECT_TRUE(full.addEnabled()); // it only closes
    EXPECT_FALSE(full.enabled(QStringLiteral("s9")));
    EXPECT_TRUE(full.toAdd().isEmpty());
}

TEST_F(DashboardControllerTest, PlacingStopsAtTenAndWritesTheSlotOnce) {
    auto c = make();
    addStudents(*c, numbered("s", 20));
    placeDay(*c, now, {{0, numbered("s", 8)}, {2, {"s14"}}});
    // Eight learners leave two places. s9 takes the ninth, the empty key is skipped without using
    // one, s14 takes the tenth, and s11 to s13 find the slot full.
    test::runTask(c->assignStudentsToSlot(0, {"s9", "", "s14", "s11", "s12", "s13"}));
    // s9 and s14 fit; s14 leaves slot 2 through this write.
    EXPECT_EQ(keysIn(*c, 0).size(), 10);
    EXPECT_EQ(keysIn(*c, 0).mid(8), (QStringList{"s9", "s14"}));
    EXPECT_TRUE(keysIn(*c, 2).isEmpty());
    EXPECT_EQ(c->state().studentSlotIndex.value("s14"), 0);
    // Slot 2 loses s14 too, yet only the target slot is written, and just once for the whole
    // group.
    ASSERT_EQ(logic->saves.size(), 1);
    EXPECT_EQ(logic->saves[0].slot, 0);
    EXPECT_TRUE(logic->saves[0].feedback && logic->saves[0].cloud);
    // The learner list marks the placed learner with its slot's clock label.
    EXPECT_EQ(c->state().students[13].value("scheduledSlot").toString(), "07:30");

    // A learner the centre's list does not know shows under its slug.
    test::runTask(c->assignStudentsToSlot(4, {"ghost"}));
    EXPECT_EQ(c->state().slotAssignments.value(4).first().name(), "ghost");
}

TEST_F(DashboardControllerTest, AMoveWritesTheSourceQuietlyThenSendsTheDayWithTheTarget) {
    auto c = make();
    addStudents(*c, {"a", "b"});
    placeDay(*c, now, {{0, {"a", "b"}}, {1, numbered("f", 10)}});

    // Moving a learner to the slot it is already in changes nothing, so it must not cause a write
    // either.
    c->moveStudentToSlot("a", 0, 0);
    c->moveStudentToSlot("a", 0, 1); // full: refused
    EXPECT_TRUE(logic->saves.isEmpty());
    EXPECT_EQ(keysIn(*c, 0), (QStringList{"a", "b"}));

    c->moveStudentToSlot("a", 0, 3);
    // The move returns before its writes are done, so the test waits for both before reading them.
    ASSERT_TRUE(test::waitUntil([&] { return logic->saves.size() == 2; }));
    EXPECT_EQ(keysIn(*c, 0), (QStringList{"b"}));
    EXPECT_EQ(keysIn(*c, 3), (QStringList{"a"}));
    ASSERT_EQ(logic->saves.size(), 2);
    // The source goes first, with neither feedback nor a send. The target follows with both, so
    // the user gets one message and the day is sent once, after both slots have changed.
    EXPECT_EQ(logic->saves[0].slot, 0);
    EXPECT_FALSE(logic->saves[0].feedback);
    EXPECT_FALSE(logic->saves[0].cloud);
    EXPECT_EQ(logic->saves[1].slot, 3);
    EXPECT_TRUE(logic->saves[1].feedback);
    EXPECT_TRUE(logic->saves[1].cloud);
    int sends = 0;
    for (const SaveCall& s : logic->saves)
        sends += s.cloud ? 1 : 0;
    EXPECT_EQ(sends, 1);
}

TEST_F(DashboardControllerTest, RemovingTheSelectionAsksOnceAndWritesEachLearner) {
    auto c = make();
    placeDay(*c, now, {{0, {"a", "b", "c"}}, {2, {"d"}}});
    c->toggleRosterStudentSelection("a");
    c->toggleRosterStudentSelection("b");
    c->toggleRosterStudentSelection("zz"); // not placed: left out
    EXPECT_TRUE(c->state().rosterSelectionMode);
    EXPECT_EQ(c->selectedRosterStudents().size(), 2);

    confirm = false;
    // The question is asked with the count of 2, and a refusal leaves the slot as it was.
    test::runTask(c->removeSelectedRosterStudents());
    EXPECT_EQ(asked, (QList<int>{2}));
    EXPECT_EQ(keysIn(*c, 0).size(), 3);

    confirm = true;
    test::runTask(c->removeSelectedRosterStudents());
    ASSERT_TRUE(test::waitUntil([&] { return logic->saves.size() == 2; }));
    EXPECT_EQ(keysIn(*c, 0), (QStringList{"c"}));
    ASSERT_EQ(logic->saves.size(), 2);
    // The recorded learners show that each removal is written by itself: after "a" goes the slot
    // holds b and c, and after "b" only c.
    EXPECT_EQ(logic->saves[0].learners, (QStringList{"b", "c"}));
    EXPECT_EQ(logic->saves[1].learners, (QStringList{"c"}));
    for (const SaveCall& s : logic->saves) {
        EXPECT_EQ(s.slot, 0);
        EXPECT_FALSE(s.feedback);
        EXPECT_TRUE(s.cloud);
    }
    // Two writes still give a single message with the total. The writes carry no feedback of their
    // own, which would otherwise repeat it.
    EXPECT_EQ(snacks, (QStringList{"2 students removed from the roster"}));
    EXPECT_FALSE(c->state().rosterSelectionMode);

    // A selection of one takes the singular text. The flag is still set to agree, so this removal
    // goes through.
    c->toggleRosterStudentSelection("d");
    test::runTask(c->removeSelectedRosterStudents());
    EXPECT_EQ(snacks.last(), "1 student removed from the roster");
}

TEST_F(DashboardControllerTest, DraggingTheLastSelectedLearnerToTheBinEndsSelection) {
    auto c = make();
    placeDay(*c, now, {{1, {"a", "b"}}});
    // Only "a" is selected, so dragging it away empties the selection, and the selection mode must
    // end with it. "b" was never selected and stays in the slot.
    c->toggleRosterStudentSelection("a");
    c->removeStudentByDrag("a", 1);
    EXPECT_FALSE(c->state().rosterSelectionMode);
    EXPECT_TRUE(c->state().selectedRosterSlugs.isEmpty());
    EXPECT_EQ(keysIn(*c, 1), (QStringList{"b"}));
    ASSERT_TRUE(test::waitUntil([&] { return logic->saves.size() == 1; }));
    // The drag is written without feedback but is still sent to the cloud.
    EXPECT_FALSE(logic->saves[0].feedback);
    EXPECT_TRUE(logic->saves[0].cloud);
}
