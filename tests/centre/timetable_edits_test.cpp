// A slot's class session, the linked teaching space, deleting sessions and spaces, where a session
// is used and the default session, over the real facade and roster logic, a database file, the
// outbox and the fake gateway; the sheets and the confirmation built offscreen.
#include "app/features/affiliated/institution_dashboard/dashboard/roster_timetable_edits.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "app/screens/affiliated/institution_dashboard/roster_timetable_sheets.h"
#include "tests/centre/dashboard_live_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;
namespace edits = tessaly::institution::timetable_edits;
using affiliated::TimetableProfile;
using contract::ClassSession;
using contract::TeachingSpace;

namespace {

// The slug of the Blue room that SetUp puts on the gateway, and the id its profile is stored
// under. The id is "roster_space_" plus the slug with the dash turned into an underscore; the
// linking test shows the same for a slash, with "room-1/a" giving "roster_space_room_1_a".
const QString kRoom = QStringLiteral("room-1");
const QString kRoomProfile = QStringLiteral("roster_space_room_1");

// Text lookup shared by the pure rule tests, which pass it straight to the message builders, and
// by the fixture, which installs it as copyText. Exact sentences are compared, so a change to the
// dashboard copy shows up here.
QString english(const QString& key) {
    return dashboardCopy(false).text(key.toUtf8().constData());
}

// A space as the gateway lists it. The default of 12 seats is what the link sheet's card later
// shows as "12 seats", and the default colour is the one its text contrast is checked against.
Json spaceJson(const QString& slug, const QString& name, int capacity = 12,
               const QString& colour = QStringLiteral("#4A90E2")) {
    return Json{{"teaching_space_slug", json::toStd(slug)},
                {"name", json::toStd(name)},
                {"capacity", capacity},
                {"colour", json::toStd(colour)}};
}

// A session as the gateway lists it. Duration, language and level are fixed, and the sheets' texts
// are built from them: A reads "J1 • english • grade 3 • 45 mins". A session without its own code
// gets S1, as in "Seniors • S1".
Json sessionJson(const QString& slug, const QString& name, const QString& space,
                 const QString& code = QStringLiteral("S1")) {
    return Json{{"class_session_slug", json::toStd(slug)},
                {"name", json::toStd(name)},
                {"code", json::toStd(code)},
                {"colour", "#FF9800"},
                {"duration", 45},
                {"language", "english"},
                {"level_code", "grade 3"},
                {"teaching_space_slug", json::toStd(space)}};
}

// Builds a profile around a space slug. The space name is "Blue room" whatever the slug, so a
// profile for "attic" carries a name that cannot have come from its slug. The 45 minutes set the
// slot grid: a start of 07:30 puts the next slot at 08:15.
TimetableProfile roomProfile(const QString& id, const QString& space, const QString& start,
                             affiliated::SlotAssignments assignments = {},
                             const QString& session = {}) {
    TimetableProfile p;
    p.profileId = id;
    p.profileName = QStringLiteral("Roster ") + space;
    p.teachingSpaceSlug = space;
    p.teachingSpaceName = QStringLiteral("Blue room");
    p.teachingSpaceCapacity = 12;
    p.teachingSpaceColour = QStringLiteral("#4A90E2");
    p.startTime = start;
    p.durationMinutes = 45;
    p.classSessionSlug = session;
    if (session == u"A") {
        // As the timetable lists A, so the session the profile names reads the same.
        p.classSessionName = QStringLiteral("Juniors");
        p.classSessionCode = QStringLiteral("J1");
        p.classSessionColour = QStringLiteral("#FF9800");
        p.levelCode = QStringLiteral("grade 3");
    }
    // Each pair is a key and a session slug. The key is either "2026-01-05|07:30", which starts on
    // that day, or a bare "07:30", the undated form.
    p.slotSessionAssignments = assignments;
    return p;
}

// Tests seed the gateway and the device's schedule table, open the controller, run one edit, then
// check up to three places: the profile the gateway holds, the schedule rows and the outbox rows.
// The listed order matters, as tests take A with first() and C with last().
class TimetableEditsTest : public LiveDashboardTest {
protected:
    void SetUp() override {
        LiveDashboardTest::SetUp();
        copyText = english;
        // The later dates used with it, 12, 19 and 26 January, are Mondays too, so an entry made
        // on this day can recur on them.
        now = localAt(QStringLiteral("2026-01-05"), QStringLiteral("07:00:00")); // a Monday
        out.gateway.teachingSpaces() = Json::array({spaceJson(kRoom, QStringLiteral("Blue room"))});
        out.gateway.classSessions() =
            Json::array({sessionJson("A", "Juniors", kRoom, "J1"),
                         sessionJson("B", "Seniors", kRoom), sessionJson("C", "Readers", kRoom)});
    }

    // Writes straight to the gateway, so it has to run before openLoaded for the controller to
    // load it. Pass false for a second profile, or it takes over as the active one and the roster
    // opens on the wrong space.
    void storeProfile(const TimetableProfile& p, bool active = true) {
        out.gateway.profiles()[json::toStd(p.profileId)] = p.toJson();
        if (active)
            out.gateway.setActiveProfileId(p.profileId);
    }

    // The controller with its timetable loaded and the shown day read from the device.
    InstitutionDashboardController& openLoaded() {
        InstitutionDashboardController& c = open();
        // The state pointer can still be null here, hence the check on it. Waiting for a non-empty
        // list of spaces means a test has to leave at least one space on the gateway, or this wait
        // cannot succeed.
        EXPECT_TRUE(waitUntil([&] {
            const InstitutionTimetableState* t = c.timetableState();
            return t && !t->loading && !t->teachingSpaces.isEmpty();
        }));
        // Rows inserted with placeRow before this point are in the roster once it returns; rows
        // added later need another load.
        runTask(c.loadShownRoster(false, false));
        return c;
    }
    edits::Dashboard handle() { return edits::Dashboard(controller.get()); }
    // Returns a copy, so it is a snapshot: call it again after an edit to see the result. It
    // dereferences the state pointer and so belongs after openLoaded.
    InstitutionTimetableState timetable() { return *controller->timetableState(); }

    // Reads what the gateway holds, not what the controller keeps in memory, so an expectation on
    // it proves that the save arrived.
    TimetableProfile stored(const QString& id) {
        return TimetableProfile::fromJson(out.gateway.profiles()[json::toStd(id)]);
    }
    // A field as stored: reading a profile back fills blank texts from other fields.
    QString storedField(const QString& id, const char* key) {
        // The "?" stands in for a missing key, so an expected empty text passes only when the
        // field was really written as blank and not merely left out.
        return json::toQString(out.gateway.profiles()[json::toStd(id)].value(key, Json("?")));
    }
    // Answers through the weekly recurrence rule and not by an exact key: with only
    // "2026-01-05|07:30" stored, asking for 2026-01-12 still gives that entry's session.
    QString storedSessionOn(const QString& id, const QString& day, const QString& slot) {
        return affiliated::recurringSlotSession(
            stored(id).assignments(), QDateTime(QDate::fromString(day, Qt::ISODate), QTime(12, 0)),
            slot);
    }
    // Inserts into the device's table directly, past the edits and the outbox, so dayRows still
    // counts nothing for the day afterwards. The week day is not worked out from the date: a row
    // for 6 January has to be given "Tue".
    void placeRow(const QString& day, const QString& slot, const QString& slug,
                  const QString& space, const QString& session,
                  const QString& weekDay = QStringLiteral("Mon")) {
        out.tmp.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, week_day, slot, "
                                    "student_slug, teaching_space_slug, class_session_slug) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {kCentre, day, weekDay, slot, slug, space, session});
    }
    // The query has to name its result n. With no row at all, value(0) gives an empty row and the
    // count is 0.
    int count(const QString& sql, const QVariantList& args = {}) {
        return out.tmp.rows(sql, args).value(0).value(QStringLiteral("n")).toInt();
    }
    // The day is matched between two bars inside entity_id, so the count covers that day for every
    // centre and space. There is no filter on a row's state, only on its operation.
    int dayRows(const QString& day) {
        return count(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue WHERE op = "
                                    "'SCHEDULE_SYNC_DAY' AND entity_id LIKE ?"),
                     {QString(QStringLiteral("%|") + day + QStringLiteral("|%"))});
    }
    // A confirmation that answers and records what it was asked.
    edits::ConfirmDelete answering(bool yes) {
        // The lambda is a coroutine and reads its captures from the closure, not from its own
        // frame. It awaits nothing, and QCoro tasks start at once, so it is done before the call
        // returns; with an await added, the closure would have to outlive it.
        return [this, yes](QString title, QString message) -> QCoro::Task<bool> {
            asked << title + QStringLiteral(" / ") + message;
            co_return yes;
        };
    }
    // One entry for each confirmation asked, as "title / message". An empty list proves that an
    // edit was settled without asking.
    QStringList asked;
};

} // namespace

// ---- Slot sessions ----

TEST(TimetableEditRules, SlotSessionsRecurWeeklyFromTheirDay) {
    // Both days are Mondays, two weeks apart, so the 12th between them shows whether a later clear
    // reaches back.
    const QDate mon5(2026, 1, 5);
    const QDate mon19(2026, 1, 19);
    // An undated key, which applies to every day and not to one week day.
    const affiliated::SlotAssignments legacyB{{QStringLiteral("07:30"), QStringLiteral("B")}};
    // The padded slug has to be stored trimmed, as "A".
    const affiliated::SlotAssignments withA = edits::assignSlotSession({}, mon5, "07:30", " A ");
    // Clearing adds an empty entry dated the 19th and does not erase the one from the 5th. That
    // keeps history: the 12th still reads A from the 5th, while the 19th and 26th read the empty
    // entry.
    const affiliated::SlotAssignments cleared = edits::assignSlotSession(withA, mon19, "07:30", "");
    // 7 January is a Wednesday, so the new entry can recur only on Wednesdays.
    const affiliated::SlotAssignments withC =
        edits::assignSlotSession(legacyB, QDate(2026, 1, 7), "07:30", "C");
    const affiliated::SlotAssignments clearedLegacy =
        edits::assignSlotSession(legacyB, QDate(2026, 1, 7), "07:30", "");
    EXPECT_EQ(withA, (affiliated::SlotAssignments{{"2026-01-05|07:30", "A"}}));
    EXPECT_EQ(cleared.last(), (QPair<QString, QString>{"2026-01-19|07:30", ""}));
    // An empty text in shown means no session. The 4th is a Sunday and the 6th a Tuesday, so
    // neither falls on the entry's Monday. 31 December 2025 is a Wednesday like the 7th but lies
    // before it, which shows that an entry does not apply backwards.
    const struct {
        const affiliated::SlotAssignments* assignments;
        QDate day;
        const char* shown;
    } cases[] = {
        {&withA, QDate(2026, 1, 12), "A"},
        {&withA, QDate(2026, 1, 4), ""},
        {&withA, QDate(2026, 1, 6), ""},
        {&cleared, QDate(2026, 1, 12), "A"},
        {&cleared, mon19, ""},
        {&cleared, QDate(2026, 1, 26), ""},
        {&legacyB, QDate(2026, 1, 6), "B"},
        {&legacyB, QDate(2030, 3, 1), "B"},
        // C on one day drops the undated B: every other day loses it.
        {&withC, QDate(2026, 1, 7), "C"},
        {&withC, QDate(2026, 1, 8), ""},
        {&withC, QDate(2025, 12, 31), ""},
        // Clearing keeps the undated entry.
        {&clearedLegacy, QDate(2026, 1, 8), "B"},
    };
    // The time of day, 09:00, differs from the slot asked for, so the slot text alone has to pick
    // the entry, with the date deciding the week.
    for (const auto& k : cases)
        EXPECT_EQ(affiliated::recurringSlotSession(*k.assignments, QDateTime(k.day, QTime(9, 0)),
                                                   "07:30"),
                  QString::fromLatin1(k.shown))
            << k.day.toString(Qt::ISODate).toStdString();
}

TEST_F(TimetableEditsTest, ASlotSessionSaveStoresTheProfileThenTheDayWithItsOutboxRow) {
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30"));
    // With the profile's 45 minutes, ann's 07:30 is slot 0 and bob's 08:15 is slot 1. Saving slot
    // 0 may change ann's row only.
    placeRow("2026-01-05", "07:30", "ann", kRoom, "");
    placeRow("2026-01-05", "08:15", "bob", kRoom, "");
    InstitutionDashboardController& c = openLoaded();
    ASSERT_EQ(placed(0), QStringList{"ann"});

    runTask(edits::saveRosterSlotSessionAssignment(handle(), timetable(), 0, QStringLiteral("A")));
    EXPECT_EQ(storedSessionOn(kRoomProfile, "2026-01-12", "07:30"), "A");
    // 6 January is a Tuesday, so the Monday entry does not show on it.
    EXPECT_EQ(storedSessionOn(kRoomProfile, "2026-01-06", "07:30"), "");
    const auto rows = out.tmp.rows(QStringLiteral(
        "SELECT slot, class_session_slug FROM schedule WHERE day = '2026-01-05' ORDER BY slot"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("class_session_slug").toString(), "A");
    EXPECT_EQ(rows[1].value("class_session_slug").toString(), ""); // another slot
    // One outbox row for the day, sent with the new session.
    EXPECT_EQ(dayRows("2026-01-05"), 1);
    // The outbox sends on its own after the save has returned, so the call has to be waited for
    // before its body is read.
    ASSERT_TRUE(
        waitUntil([&] { return !out.gateway.callsTo(FakeGateway::kScheduleDay).isEmpty(); }));
    const Json sent = out.gateway.callsTo(FakeGateway::kScheduleDay).last().body;
    // The quotes are part of the search, so only a whole value "A" counts and not a letter inside
    // another text.
    EXPECT_TRUE(json::dump(sent).contains("\"A\"")) << json::dump(sent).constData();

    // Cleared on the 19th: the 12th keeps A, the 19th and 26th show none.
    c.days().changeRosterDay(localAt("2026-01-19", "00:00:00"));
    // Changing the day starts a load. Waiting for it to end makes sure the clear below works on
    // the settled 19th.
    ASSERT_TRUE(waitUntil([&] { return !c.state().rosterLoading; }));
    // No session given means clear the slot from the shown day on.
    runTask(edits::saveRosterSlotSessionAssignment(handle(), timetable(), 0, std::nullopt));
    EXPECT_EQ(storedSessionOn(kRoomProfile, "2026-01-12", "07:30"), "A");
    EXPECT_EQ(storedSessionOn(kRoomProfile, "2026-01-19", "07:30"), "");
    EXPECT_EQ(storedSessionOn(kRoomProfile, "2026-01-26", "07:30"), "");
    // The test placed no row on the 19th, yet the clear still queues that day for sending.
    EXPECT_EQ(dayRows("2026-01-19"), 1);
}

TEST_F(TimetableEditsTest, ADayChangeDuringTheSaveLeavesTheSaveOnItsOwnDay) {
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30"));
    placeRow("2026-01-05", "07:30", "ann", kRoom, "");
    InstitutionDashboardController& c = openLoaded();
    // The task runs up to its first wait as soon as it is created, so the save has already settled
    // on 5 January when the day changes below.
    auto save = edits::saveRosterSlotSessionAssignment(handle(), timetable(), 0, "B");
    // The profile's save is on its way; the user moves on a day.
    c.days().changeRosterDay(localAt("2026-01-06", "00:00:00"));
    // Finishes the save with the 6th on screen. The row, the profile entry and the outbox row all
    // have to name the 5th: an edit that read the selected day again after its wait would write to
    // the 6th.
    runTask(std::move(save));
    EXPECT_EQ(c.state().selectedDay, localAt("2026-01-06", "00:00:00"));
    EXPECT_EQ(out.tmp.rows("SELECT class_session_slug FROM schedule WHERE day = '2026-01-05'")
                  .value(0)
                  .value("class_session_slug")
                  .toString(),
              "B");
    EXPECT_EQ(stored(kRoomProfile).assignments(),
              (affiliated::SlotAssignments{{"2026-01-05|07:30", "B"}}));
    EXPECT_EQ(dayRows("2026-01-05"), 1);
    EXPECT_EQ(dayRows("2026-01-06"), 0);
}

TEST_F(TimetableEditsTest, AnUnreachableProfileSaveWaitsOnTheDeviceAndTheDayStillGoes) {
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30"));
    placeRow("2026-01-05", "07:30", "ann", kRoom, "");
    openLoaded();
    // A 503 counts as the back-end being out of reach: the profile stays on the device to be sent
    // later, and the edit goes on to the schedule row and the outbox. Contrast the next test,
    // where an unreadable answer stops the edit.
    out.gateway.queue(FakeGateway::kPutProfile, FakeResponse::json(503, Json{{"error", "down"}}));
    runTask(edits::saveRosterSlotSessionAssignment(handle(), timetable(), 0, "A"));
    EXPECT_TRUE(snacks.contains("Timetable saved on this device. Waiting to sync online."));
    EXPECT_EQ(out.tmp.rows("SELECT class_session_slug FROM schedule")
                  .value(0)
                  .value("class_session_slug"),
              "A");
    EXPECT_EQ(dayRows("2026-01-05"), 1);
}

TEST_F(TimetableEditsTest, AFailedProfileSaveIsToldAndLeavesTheRows) {
    // The back-end takes the profile but answers one that cannot be read: not a network failure,
    // so it reaches the caller.
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30"));
    placeRow("2026-01-05", "07:30", "ann", kRoom, "");
    openLoaded();
    const Json unreadable{
        {"item", {{"profileId", "roster_space_room_1"}, {"slotSessionAssignments", "x"}}}};
    // One answer for each of the two cases below, as each save uses one up.
    for (int i = 0; i < 2; ++i)
        out.gateway.queue(FakeGateway::kPutProfile, FakeResponse::json(200, unreadable));
    // The cases hold functions and not tasks, because a task starts when it is made. This way the
    // second save begins only after the first has ended and its messages have been cleared.
    const struct {
        const char* name;
        std::function<QCoro::Task<void>()> run;
    } cases[] = {
        {"slot session",
         [this] { return edits::saveRosterSlotSessionAssignment(handle(), timetable(), 0, "A"); }},
        {"default session",
         [this] { return setRosterDefaultSession(handle(), timetable().classSessions.first()); }},
    };
    for (const auto& k : cases) {
        snacks.clear();
        runTask(k.run());
        ASSERT_FALSE(snacks.isEmpty()) << k.name;
        // Only the start is compared, as the error's own text follows it.
        EXPECT_TRUE(snacks.last().startsWith("Timetable could not be saved: ")) << k.name;
    }
    // The profile is saved before the day, so its failure stops the edit early: ann's row keeps
    // its blank session and nothing is queued for the 5th.
    EXPECT_EQ(out.tmp.rows("SELECT class_session_slug FROM schedule")
                  .value(0)
                  .value("class_session_slug"),
              "");
    EXPECT_EQ(dayRows("2026-01-05"), 0);
}

// ---- The linked teaching space ----

TEST(TimetableEditRules, TheLinkedSpaceIsListedOrMadeUpFromTheProfile) {
    // Only the slug and name are set, so the #673AB7 and 10 expected for the listed case are
    // fallback values and not something the space states.
    TeachingSpace listed;
    listed.slug = QStringLiteral("room-1");
    listed.name = QStringLiteral("Blue room");
    // Order of precedence in the cases: an active slug wins even when it is not listed ("ghost"
    // gets a made-up space with a general name), and without one the active profile's own fields
    // supply the space.
    const struct {
        const char* name;
        std::optional<QString> active;
        std::optional<TimetableProfile> profile;
        std::optional<QString> slug, spaceName, colour;
        int capacity;
    } cases[] = {
        {"unknown active slug", QStringLiteral("ghost"), std::nullopt, QStringLiteral("ghost"),
         QStringLiteral("Teaching Space"), QStringLiteral("#673AB7"), 10},
        {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0},
        {"listed", QStringLiteral(" room-1 "), std::nullopt, QStringLiteral("room-1"),
         QStringLiteral("Blue room"), QStringLiteral("#673AB7"), 10},
        {"named by the profile only", std::nullopt,
         roomProfile("roster_space_attic", "attic", "08:00"), QStringLiteral("attic"),
         QStringLiteral("Blue room"), QStringLiteral("#4A90E2"), 12},
    };
    for (const auto& k : cases) {
        InstitutionTimetableState state;
        state.teachingSpaces = {listed};
        // " room-1 " has to be trimmed before the lookup; unmatched, it would yield the made-up
        // name instead of "Blue room".
        state.activeTeachingSpaceSlug = k.active;
        if (k.profile) {
            state.profiles = {*k.profile};
            // The profile counts only as the active one, so its id is set along with it.
            state.activeProfileId = k.profile->profileId;
        }
        const auto space = dashboard::rosterLinkedTeachingSpace(state);
        ASSERT_EQ(space.has_value(), k.slug.has_value()) << k.name;
        // With no linked space the other expected values are empty, and reading them below would
        // be invalid.
        if (!space)
            continue;
        EXPECT_EQ(space->slug, *k.slug) << k.name;
        EXPECT_EQ(space->name, *k.spaceName) << k.name;
        EXPECT_EQ(space->colour, *k.colour) << k.name;
        EXPECT_EQ(space->capacity, k.capacity) << k.name;
    }
}

TEST_F(TimetableEditsTest, LinkingASpaceMakesItsProfileOrKeepsTheOneItHas) {
    // All three seeded sessions belong to room-1, so the Green room has none and its new profile
    // has to start without a session. Added last, it also leaves the Blue room first in the list.
    out.gateway.teachingSpaces().push_back(spaceJson("room-1/a", "Green room", 8, "#009688"));
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:15"));
    InstitutionDashboardController& c = openLoaded();

    // The whole record is taken from the loaded timetable, since the new profile copies the
    // space's name and capacity along with its slug.
    TeachingSpace green;
    for (const auto& s : timetable().teachingSpaces)
        if (s.slug == "room-1/a")
            green = s;
    runTask(edits::saveRosterTeachingSpaceLink(handle(), timetable(), green));
    ASSERT_TRUE(out.gateway.profiles().contains("roster_space_room_1_a"));
    const TimetableProfile made = stored("roster_space_room_1_a");
    // A space without a profile gets one with the standard timing, 08:00 and 45 minutes, and not
    // the 07:15 of the room shown before.
    EXPECT_EQ(made.startTime, "08:00");
    EXPECT_EQ(made.durationMinutes, 45);
    EXPECT_EQ(made.profileName, "Roster Green room");
    EXPECT_EQ(made.teachingSpaceCapacity, 8);
    // The colour of the empty session; a profile whose last session is deleted ends up with the
    // same one.
    EXPECT_EQ(made.classSessionColour, "#5FBF3F");
    EXPECT_TRUE(made.assignments().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !c.state().slotStarts.isEmpty(); }));
    EXPECT_EQ(c.state().slotStarts.first(), localAt("2026-01-05", "08:00:00"));
    EXPECT_EQ(c.state().focusedSessionIndex, -1);

    // Back to the Blue room: its own profile and timing.
    const int puts = int(out.gateway.callsTo(FakeGateway::kPutProfile).size());
    TeachingSpace blue = timetable().teachingSpaces.first();
    runTask(edits::saveRosterTeachingSpaceLink(handle(), timetable(), blue));
    EXPECT_EQ(int(out.gateway.callsTo(FakeGateway::kPutProfile).size()), puts);
    EXPECT_EQ(dashboard::activeRosterTeachingSpaceSlug(timetable()), kRoom);
    // The starts from the Green room are still there, so a non-empty list proves nothing; the wait
    // ends only when the first start has gone from 08:00 to 07:15.
    ASSERT_TRUE(waitUntil([&] {
        return !c.state().slotStarts.isEmpty() &&
               c.state().slotStarts.first() == localAt("2026-01-05", "07:15:00");
    }));
}

TEST_F(TimetableEditsTest, AddSessionWithoutALinkedSpaceOpensTheLinkSheet) {
    out.gateway.classSessions() = Json::array();
    InstitutionDashboardController& c = openLoaded();
    // Clears the active space, so that asking for the slot sheet has no linked space to work with;
    // the next check confirms it.
    c.timetableController()->selectTeachingSpace(QString());
    ASSERT_FALSE(dashboard::rosterLinkedTeachingSpace(timetable()));
    QWidget page;
    page.resize(1280, 720);
    page.show();
    // The task opens its sheet before its first wait, so the sheet can be looked up at once. The
    // task then stays pending until a card is clicked.
    auto open = openSlotSessionSheet(&page, handle(), 0, {});
    auto* sheet = page.findChild<TimetableBottomSheet*>("tt-link-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(page.findChild<TimetableBottomSheet*>("tt-slot-sheet"));
    EXPECT_EQ(sheet->findChild<QLabel*>("tt-link-title")->text(), "Choose teaching space");
    const auto cards = sheet->findChildren<TimetableCard*>("tt-link-card");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->width(), 170);
    EXPECT_EQ(cards[0]->subtitle(), "12 seats");
    // White on #4A90E2.
    EXPECT_EQ(cards[0]->foreground(), QColor(Qt::white));
    cards[0]->click();
    runTask(std::move(open));
    EXPECT_EQ(dashboard::activeRosterTeachingSpaceSlug(timetable()), kRoom);
    // Choosing a space ends the request: the slot sheet does not follow by itself.
    EXPECT_FALSE(page.findChild<TimetableBottomSheet*>("tt-slot-sheet"));
}

TEST_F(TimetableEditsTest, TheSlotSheetListsTheSpacesSessionsAndSavesTheOneTapped) {
    // B is assigned to the first slot, so the sheet has a current session to name, "Seniors • S1",
    // and something to clear.
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30", {{"2026-01-05|07:30", "B"}}));
    InstitutionDashboardController& c = openLoaded();
    ASSERT_TRUE(c.rosterSessionForSlot(0));
    QWidget page;
    page.resize(900, 720);
    page.show();
    auto open = openSlotSessionSheet(&page, handle(), 0, {});
    auto* sheet = page.findChild<TimetableBottomSheet*>("tt-slot-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>("tt-slot-title")->text(), "Session For 07:30");
    EXPECT_EQ(sheet->findChild<QLabel*>("tt-slot-linked")->text(),
              "Linked teaching space: Blue room");
    EXPECT_EQ(sheet->findChild<QLabel*>("tt-slot-current")->text(),
              "Current session: Seniors • S1");
    const auto cards = sheet->findChildren<TimetableCard*>("tt-slot-card");
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->title(), "Juniors");
    EXPECT_EQ(cards[0]->subtitle(), "J1 • 45 mins");
    EXPECT_EQ(cards[0]->foreground(), QColor(Qt::white)); // on #FF9800 (luminance 0.44)
    ASSERT_TRUE(sheet->findChild<QPushButton*>("tt-slot-clear"));
    // The panel may take at most nine tenths of the page, here 648 of 720 pixels.
    EXPECT_LE(sheet->panel()->height(), 720 * 9 / 10);
    // QRect's bottom is top + height - 1, so a panel flush with the 720 pixel page ends at 719.
    EXPECT_EQ(sheet->panel()->geometry().bottom(), page.height() - 1);
    cards[0]->click();
    runTask(std::move(open));
    // A replaces B for the same day and slot, since the tapped card saves through the same edit as
    // the tests above.
    EXPECT_EQ(storedSessionOn(kRoomProfile, "2026-01-05", "07:30"), "A");
}

// ---- Deleting ----

TEST(TimetableEditRules, DeleteMessagesCountProfilesAndRows) {
    const QString lead = "This removes the session from the shared Tessaly roster. ";
    // With both counts at zero the message says it cannot be undone. As soon as one is above zero
    // both are named, so 0 profiles and 3 rows still mentions the 0. Singular is used for exactly
    // 1, and each noun follows its own count.
    const struct {
        int profiles, rows;
        const char* tail;
    } sessions[] = {
        {0, 0, "This cannot be undone."},
        {0, 3,
         "It will also clear 0 timetable profiles and 3 local roster rows that still "
         "reference it."},
        {1, 1,
         "It will also clear 1 timetable profile and 1 local roster row that still "
         "reference it."},
        {2, 0,
         "It will also clear 2 timetable profiles and 0 local roster rows that still "
         "reference it."},
    };
    for (const auto& k : sessions)
        EXPECT_EQ(edits::deleteSessionMessage(english, k.profiles, k.rows),
                  lead + QString::fromLatin1(k.tail));
    // Unlike a session's message this one counts placements only; at zero the last sentence is
    // dropped and not worded with a 0.
    const QString spaceLead = "This removes the teaching space from the shared Tessaly roster. "
                              "Saved roster timing profiles linked to it will be cleared.";
    EXPECT_EQ(edits::deleteSpaceMessage(english, 0), spaceLead);
    EXPECT_EQ(edits::deleteSpaceMessage(english, 1),
              spaceLead + " It will also remove 1 local roster placement still assigned to this "
                          "space.");
    EXPECT_EQ(edits::deleteSpaceMessage(english, 4),
              spaceLead + " It will also remove 4 local roster placements still assigned to this "
                          "space.");
}

TEST_F(TimetableEditsTest, DeletingASessionClearsItsProfilesAndRowsAfterTheRemoteDelete) {
    // The Blue room's profile holds A as its session and in one slot; another space's profile
    // uses it in a slot too.
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30",
                             {{"2026-01-05|07:30", "A"}, {"2026-01-05|08:15", "C"}}, "A"));
    storeProfile(roomProfile("roster_space_attic", "attic", "09:00", {{"2026-01-05|09:00", "A"}}),
                 false);
    // Two rows hold A on the 5th and one holds C on the 12th. Together with A's use in both
    // profiles this gives the "2 timetable profiles and 2 local roster rows" asked about below.
    placeRow("2026-01-05", "07:30", "ann", kRoom, "A");
    placeRow("2026-01-05", "07:30", "bob", kRoom, "A");
    placeRow("2026-01-12", "07:30", "cy", kRoom, "C");
    openLoaded();
    // A copy, kept because the same session is deleted twice: first refused, then accepted.
    const ClassSession a = timetable().classSessions.first();
    ASSERT_EQ(a.slug, "A");

    // Refused remotely: nothing local changes.
    out.gateway.failTimetableWrite(FakeGateway::kDeleteSession, 500);
    runTask(edits::deleteSession(handle(), a, answering(true)));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Delete Juniors? / This removes the session from the shared Tessaly "
                        "roster. It will also clear 2 timetable profiles and 2 local roster rows "
                        "that still reference it.");
    EXPECT_TRUE(snacks.last().startsWith("Failed to delete Juniors: "))
        << snacks.last().toStdString();
    // The remote delete comes first, so a refusal leaves rows, profile and session list as they
    // were, and the user can simply try again.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM schedule WHERE class_session_slug = 'A'"), 2);
    EXPECT_EQ(stored(kRoomProfile).classSessionSlug, "A");
    EXPECT_EQ(timetable().classSessions.size(), 3);

    // Accepted: both profiles and the rows let go of A; the room takes its next session, B.
    runTask(edits::deleteSession(handle(), a, answering(true)));
    EXPECT_EQ(snacks.last(), "Deleted session Juniors");
    const TimetableProfile room = stored(kRoomProfile);
    // B is the first session still listed for the room once A is gone. Only the slot entry naming
    // A is dropped, while the one for C stays.
    EXPECT_EQ(room.classSessionSlug, "B");
    EXPECT_EQ(room.classSessionName, "Seniors");
    EXPECT_EQ(room.assignments(), (affiliated::SlotAssignments{{"2026-01-05|08:15", "C"}}));
    EXPECT_TRUE(stored("roster_space_attic").assignments().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM schedule WHERE class_session_slug = 'A'"), 0);
    // Rows lose their session but are not removed, so ann, bob and cy keep their places.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM schedule"), 3); // the learners stay
    // The day whose rows let go of A is sent as it now stands; the 12th never held A.
    EXPECT_EQ(dayRows("2026-01-05"), 1);
    EXPECT_EQ(dayRows("2026-01-12"), 0);
    const QList<FakeGateway::Call> sent = out.gateway.callsTo(FakeGateway::kScheduleDay);
    // One message for the day carries both ann's and bob's rows, rather than one for each row
    // changed.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body["rows"].size(), 2u);
    for (const Json& row : sent[0].body["rows"])
        EXPECT_FALSE(row.contains("classSessionSlug")) << row.dump();
    // The roster stays on the Blue room although the attic's profile was saved last.
    EXPECT_EQ(dashboard::activeRosterTeachingSpaceSlug(timetable()), kRoom);
}

TEST_F(TimetableEditsTest, AProfileWithoutAnotherSessionTakesTheEmptyOne) {
    out.gateway.classSessions() = Json::array({sessionJson("A", "Juniors", kRoom)});
    // Z is a session the timetable does not list. It must survive the delete, which shows that
    // only entries naming the deleted session are cleared.
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30", {{"2026-01-05|08:15", "Z"}}, "A"));
    openLoaded();
    runTask(edits::deleteSession(handle(), timetable().classSessions.first(), answering(true)));
    EXPECT_EQ(asked.value(0), "Delete Juniors? / This removes the session from the shared "
                              "Tessaly roster. It will also clear 1 timetable profile and 0 "
                              "local roster rows that still reference it.");
    const TimetableProfile room = stored(kRoomProfile);
    // The stored text is read directly, because reading the profile back could fill the blanks
    // from other fields and hide what was saved.
    EXPECT_EQ(storedField(kRoomProfile, "classSessionSlug"), "");
    EXPECT_EQ(storedField(kRoomProfile, "classSessionName"), "");
    EXPECT_EQ(storedField(kRoomProfile, "classSessionCode"), "");
    EXPECT_EQ(room.classSessionColour, "#5FBF3F");
    EXPECT_EQ(room.assignments(), (affiliated::SlotAssignments{{"2026-01-05|08:15", "Z"}}));
}

TEST_F(TimetableEditsTest, ASessionNothingRefersToAndACancelledDelete) {
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30"));
    openLoaded();
    // C is named by no profile and no row, so the message takes its short form.
    const ClassSession c3 = timetable().classSessions.last();
    runTask(edits::deleteSession(handle(), c3, answering(false)));
    EXPECT_EQ(asked.value(0), "Delete Readers? / This removes the session from the shared "
                              "Tessaly roster. This cannot be undone.");
    // A "no" ends the edit before the remote call and without a message to the user.
    EXPECT_TRUE(out.gateway.callsTo(FakeGateway::kDeleteSession).isEmpty());
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(TimetableEditsTest, ASpaceWithSessionsIsRefusedWithoutADialog) {
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30"));
    openLoaded();
    runTask(
        edits::deleteTeachingSpace(handle(), timetable().teachingSpaces.first(), answering(true)));
    // The three seeded sessions belong to this room. The refusal comes before the question, so the
    // prepared "yes" is never used.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(snacks.value(0),
              "Delete the linked sessions in Blue room before deleting the teaching space.");
    EXPECT_TRUE(out.gateway.callsTo(FakeGateway::kDeleteSpace).isEmpty());
}

TEST_F(TimetableEditsTest, DeletingASpaceRemovesItsPlacementsWeeksAndProfileTiming) {
    // The room must have no sessions left, or the delete would be refused as in the test above.
    out.gateway.classSessions() = Json::array();
    out.gateway.teachingSpaces().push_back(spaceJson("room-2", "Green room"));
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30", {{"2026-01-05|07:30", "A"}}));
    placeRow("2026-01-05", "07:30", "ann", kRoom, "A");
    placeRow("2026-01-05", "07:30", "bob", "room-2", "");
    // A weekly record for the same room and day, which has to go along with the placements.
    out.tmp.exec(QStringLiteral("INSERT INTO schedule_weekly_days (franchise_id, day, "
                                "teaching_space_slug, authored) VALUES (?, '2026-01-05', ?, 1)"),
                 {kCentre, kRoom});
    openLoaded();
    const TeachingSpace blue = timetable().teachingSpaces.first();

    out.gateway.failTimetableWrite(FakeGateway::kDeleteSpace, 502);
    runTask(edits::deleteTeachingSpace(handle(), blue, answering(true)));
    EXPECT_EQ(asked.value(0),
              "Delete Blue room? / This removes the teaching space from the shared Tessaly "
              "roster. Saved roster timing profiles linked to it will be cleared. It will also "
              "remove 1 local roster placement still assigned to this space.");
    EXPECT_TRUE(snacks.last().startsWith("Failed to delete Blue room: "));
    // As with sessions, a refused remote delete leaves the placements and the weekly record in
    // place.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM schedule"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM schedule_weekly_days"), 1);

    runTask(edits::deleteTeachingSpace(handle(), blue, answering(true)));
    EXPECT_EQ(snacks.last(), "Deleted teaching space Blue room");
    EXPECT_EQ(out.tmp.rows("SELECT student_slug FROM schedule").size(), 1); // room-2's stays
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM schedule_weekly_days"), 0);
    const TimetableProfile reset = stored(kRoomProfile);
    // The stored fields are blank, while capacity and colour go back to the general 10 and
    // #673AB7. The profile itself is kept for its timing.
    EXPECT_EQ(storedField(kRoomProfile, "teachingSpaceSlug"), "");
    EXPECT_EQ(storedField(kRoomProfile, "teachingSpaceName"), "");
    EXPECT_EQ(reset.teachingSpaceCapacity, 10);
    EXPECT_EQ(reset.teachingSpaceColour, "#673AB7");
    EXPECT_EQ(storedField(kRoomProfile, "classSessionSlug"), "");
    EXPECT_TRUE(reset.assignments().isEmpty());
    EXPECT_EQ(reset.startTime, "07:30"); // the timing stays
    // The space that took the deleted one's place stays linked.
    EXPECT_EQ(dashboard::activeRosterTeachingSpaceSlug(timetable()), "room-2");
    // The day that held the removed placement is sent empty for the space, room-2's untouched.
    EXPECT_EQ(dayRows("2026-01-05"), 1);
    const QList<FakeGateway::Call> sent = out.gateway.callsTo(FakeGateway::kScheduleDay);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(json::toQString(sent[0].body["teachingSpaceSlug"]), kRoom);
    // An empty list of rows still has to be sent: it is what tells the back-end that the Blue room
    // holds nobody on that day.
    EXPECT_TRUE(sent[0].body["rows"].empty());
}

TEST_F(TimetableEditsTest, ADeleteThatEndsAfterTheScreenClosedSaysNothing) {
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30"));
    openLoaded();
    // The answer is held back for longer than the pump below runs, so the controller is disposed
    // while the delete is still under way.
    out.gateway.delayTimetableWrite(FakeGateway::kDeleteSession, 300);
    auto remove = edits::deleteSession(handle(), timetable().classSessions.last(), answering(true));
    pump(50);
    controller->dispose();
    runTask(std::move(remove));
    EXPECT_TRUE(snacks.isEmpty());
    // The delete did reach the gateway; only the message is dropped, as there is no screen left to
    // show it.
    EXPECT_EQ(out.gateway.callsTo(FakeGateway::kDeleteSession).size(), 1);
}

// ---- Where a session is used, and the default ----

TEST(TimetableEditRules, UsageJoinsProfilesAndBookings) {
    ClassSession s;
    s.slug = QStringLiteral("juniors");
    s.teachingSpaceSlug = QStringLiteral("blue");
    TeachingSpace blue;
    blue.slug = QStringLiteral("blue");
    blue.name = QStringLiteral("Blue room");
    TeachingSpace green;
    green.slug = QStringLiteral("green");
    green.name = QStringLiteral("Green room");
    // The student count is a QVariant so that one case can pass the text "x", which has to count
    // as 0.
    const auto group = [](const char* space, const char* day, const char* weekDay, const char* slot,
                          QVariant n) {
        return db::SqlRow{{"teaching_space_slug", space},
                          {"day", day},
                          {"week_day", weekDay},
                          {"slot", slot},
                          {"student_count", n}};
    };
    const auto entry = [](const char* slug, const char* name, const char* day, const char* slot,
                          int n) {
        return edits::SessionUsageEntry{slug, name, day, slot, n};
    };
    // Dated and with its own space, so it should merge with a booking for the same space, day and
    // slot: one entry with 3 students, not two entries. A booking in the green space instead stays
    // a second entry, and the profile's own shows 0.
    const TimetableProfile assigned =
        roomProfile("roster_space_blue", "blue", "09:00", {{"2025-03-03|09:00", "juniors"}});
    // No space and a padded, undated key: the entry falls back to the session's own space, the
    // slot is trimmed to "07:30" and the day reads "Recurring". The key for another session is
    // ignored.
    const TimetableProfile legacy =
        roomProfile("roster_space_blue", "", "09:00", {{" 07:30 ", "juniors"}, {"08:15", "other"}});
    const struct {
        const char* name;
        QList<TimetableProfile> profiles;
        db::SqlRows groups;
        QList<edits::SessionUsageEntry> expected;
    } cases[] = {
        {"one entry of 3 students",
         {assigned},
         {group("blue", "2025-03-03", "Mon", "09:00", 3)},
         {entry("blue", "Blue room", "2025-03-03", "09:00", 3)}},
        {"booked in another space",
         {assigned},
         {group("green", "2025-03-03", "Mon", "09:00", 2)},
         {entry("blue", "Blue room", "2025-03-03", "09:00", 0),
          entry("green", "Green room", "2025-03-03", "09:00", 2)}},
        {"an undated key recurs, in the session's space",
         {legacy},
         {},
         {entry("blue", "Blue room", "Recurring", "07:30", 0)}},
        {"a week day only",
         {},
         {group("green", "", "Tue", "10:00", "x")},
         {entry("green", "Green room", "Tue", "10:00", 0)}},
        {"no space",
         {},
         {group("", "2025-03-04", "Tue", "08:00", 1)},
         {entry("", "Unlinked Space", "2025-03-04", "08:00", 1)}},
        {"an unknown space by its slug, days sorted",
         {},
         {group("attic", "2025-03-05", "Wed", "08:00", 1),
          group("blue", "2025-03-04", "Tue", "11:00", 4)},
         {entry("blue", "Blue room", "2025-03-04", "11:00", 4),
          entry("attic", "attic", "2025-03-05", "08:00", 1)}},
    };
    // The expected lists are compared in order, so sorting is covered too: the 4th has to come
    // before the 5th although its group is passed second.
    for (const auto& k : cases) {
        InstitutionTimetableState state;
        state.teachingSpaces = {blue, green};
        state.profiles = k.profiles;
        EXPECT_EQ(edits::sessionUsage(state, s, k.groups), k.expected) << k.name;
    }
    EXPECT_EQ(english("tt.usage.count").arg(1),
              "This session is currently used in 1 roster placements.");
}

TEST_F(TimetableEditsTest, TheUsageSheetCountsBookedLearnersFromTheDevice) {
    storeProfile(roomProfile(kRoomProfile, kRoom, "07:30", {{"2026-01-05|07:30", "A"}}));
    for (const char* slug : {"ann", "bob", "cy"})
        placeRow("2026-01-05", "07:30", slug, kRoom, "A");
    // The second use of A, on a Tuesday. eve's row is in the same slot but holds B, so it must not
    // raise the count of 1 student there.
    placeRow("2026-01-06", "09:00", "dee", kRoom, "A", "Tue");
    placeRow("2026-01-06", "09:00", "eve", kRoom, "B", "Tue");
    openLoaded();
    QWidget page;
    page.resize(1280, 720);
    page.show();
    auto open = openSessionUsageSheet(&page, handle(), timetable().classSessions.first());
    // This sheet is waited for, unlike the others, since the bookings are read from the device
    // before it is built.
    ASSERT_TRUE(waitUntil([&] { return page.findChild<TimetableBottomSheet*>("tt-usage-sheet"); }));
    auto* sheet = page.findChild<TimetableBottomSheet*>("tt-usage-sheet");
    EXPECT_EQ(sheet->findChild<QLabel*>("tt-usage-line")->text(),
              "J1 • english • grade 3 • 45 mins");
    // Placements are distinct combinations of space, day and slot, not learners: four learners
    // hold A, in two places. The profile's entry for the 5th merges with the three bookings there.
    EXPECT_EQ(sheet->findChild<QLabel*>("tt-usage-count")->text(),
              "This session is currently used in 2 roster placements.");
    QStringList pills;
    for (QLabel* pill : sheet->findChildren<QLabel*>("tt-usage-pill"))
        pills << pill->text();
    EXPECT_EQ(pills, (QStringList{"3 students", "1 student"}));
    // Closes the sheet without a choice; the pending task could not end otherwise.
    sheet->finish(std::nullopt);
    runTask(std::move(open));
}

TEST_F(TimetableEditsTest, TheGroupedCountUsesTheSessionIndex) {
    openLoaded();
    // SQLite describes how it would run the query without running it. The three values bound below
    // fill the placeholders: two centres, then the session.
    const QString plan =
        QStringLiteral("EXPLAIN QUERY PLAN ") + edits::bookedSessionGroupsSql(2, false);
    QStringList details;
    for (const auto& row : out.tmp.rows(plan, {kCentre, "other", "A"}))
        details << row.value("detail").toString();
    // Only the start of the index name is checked, so any of the schedule table's indexes with
    // that prefix passes, while a plain scan of the table does not.
    EXPECT_TRUE(details.join('\n').contains("idx_schedule_")) << details.join('\n').toStdString();
}

TEST_F(TimetableEditsTest, ADefaultWithoutALinkedSpaceKeepsTheProfilesSpaceFields) {
    // The space slug is blank, but name, capacity and colour differ from the Blue room's, so the
    // checks can tell kept values from ones taken from the listed space.
    TimetableProfile p = roomProfile("roster_time", "", "07:45", {{"2026-01-05|07:45", "B"}});
    p.teachingSpaceName = QStringLiteral("Old hall");
    p.teachingSpaceCapacity = 6;
    p.teachingSpaceColour = QStringLiteral("#123456");
    p.therapistSlug = QStringLiteral("thandi");
    storeProfile(p);
    InstitutionDashboardController& c = openLoaded();
    c.timetableController()->selectTeachingSpace(QString());
    ASSERT_FALSE(dashboard::rosterLinkedTeachingSpace(timetable()));
    runTask(setRosterDefaultSession(handle(), timetable().classSessions.first()));
    const TimetableProfile saved = stored("roster_time");
    // The slug comes from the session, which belongs to room-1, while the other three space fields
    // stay as the profile had them.
    EXPECT_EQ(saved.teachingSpaceSlug, kRoom);
    EXPECT_EQ(saved.teachingSpaceName, "Old hall");
    EXPECT_EQ(saved.teachingSpaceCapacity, 6);
    EXPECT_EQ(saved.teachingSpaceColour, "#123456");
    EXPECT_EQ(saved.classSessionSlug, "A");
    EXPECT_EQ(saved.classSessionColour, "#FF9800");
    EXPECT_EQ(saved.levelCode, "grade 3");
    // Fields that have nothing to do with the session, like this one, the start time and the slot
    // entries, have to pass through the save unchanged.
    EXPECT_EQ(saved.therapistSlug, "thandi");
    EXPECT_EQ(saved.startTime, "07:45");
    EXPECT_EQ(saved.assignments(), p.assignments());
    EXPECT_EQ(snacks.last(), "Default session set to Juniors");
}

TEST_F(TimetableEditsTest, TheConfirmationIsDarkAndOnlyDeleteSaysYes) {
    openLoaded();
    QWidget page;
    page.resize(900, 720);
    page.show();
    // Both answers run on the same page, so each round must leave no layer behind for the next.
    for (const bool press : {true, false}) {
        auto ask =
            confirmTimetableDelete(&page, handle(), "Delete Juniors?", "This cannot be undone.");
        auto* layer = page.findChild<TimetableDeleteConfirm*>("tt-delete-confirm");
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->message(), "This cannot be undone.");
        EXPECT_EQ(layer->confirmButton()->text(), "Delete");
        EXPECT_TRUE(layer->confirmButton()->styleSheet().contains("#8F3342"));
        (press ? layer->confirmButton() : layer->cancelButton())->click();
        // The click settles the pending question: Delete gives true and Cancel gives false, the
        // same as press.
        EXPECT_EQ(runTask(std::move(ask)), press);
        // Lets the event loop run, so a layer that is deleted later rather than at once is gone
        // before the next round looks one up by the same name.
        pump(20);
    }
}
