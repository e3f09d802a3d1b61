// The weekly roster generator over the real facade and roster logic, a database file read back
// with sqlite3, the outbox and the fake gateway; its document read back with the poppler and qpdf
// tools; the sheet built offscreen.
#include "app/core/platform/reveal_file.h"
#include "app/features/affiliated/institution_dashboard/week/weekly_roster.h"
#include "app/features/affiliated/institution_dashboard/week/weekly_roster_pdf.h"
#include "app/features/documents/pdf_pages.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "app/screens/affiliated/institution_dashboard/weekly_roster_sheet.h"
#include "app/ui/outside_text.h"
#include "tests/centre/dashboard_live_fixture.h"
#include "tests/report_cards/report_pdf_tools.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QUrl>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;
using affiliated::TimetableProfile;
using affiliated::TimetableSpecialSession;
using contract::ClassSession;
using week::WeeklyRosterDayPreview;
using week::WeeklyRosterPreview;
using week::WeeklyRosterSlotPreview;

namespace {

// The slug joins everything in these tests: the class session, the profile, the stored rows and
// the back-end's rows all carry it. The name keeps its outer spaces and brackets on purpose of the
// checks below: the document's title shows the leading space, while the saved file's name turns
// the whole into "room_1_main".
const QString kWeekRoom = QStringLiteral("room-1");
const QString kWeekRoomName = QStringLiteral(" Room 1 (Main) ");

// Stands in for the dashboard's copy lookup; `false` picks English and `true` Afrikaans, as the
// language test further down does with its own lambda. The byte array from toUtf8() lives until
// the end of the full expression, so the raw pointer is valid for the whole call.
QString weekEnglish(const QString& key) {
    return dashboardCopy(false).text(key.toUtf8().constData());
}

// The shape of a learner in the controller's student list, also accepted by
// RosterEntry::ofLearner. The slug is what a stored booking names, so it must equal the slug given
// to placeRow() or bookRow() for the name to be found.
QVariantMap learner(const QString& slug, const QString& name) {
    return {{QStringLiteral("slug"), slug}, {QStringLiteral("name"), name}};
}

// The title doubles as the id, so two specials on one day need different titles to stay apart. The
// fixed quarter of an hour is what the document prints as "10:00 (15m)".
TimetableSpecialSession breakAt(const QString& start,
                                const QString& title = QStringLiteral("Break")) {
    TimetableSpecialSession s;
    s.id = title;
    s.title = title;
    s.startTime = start;
    s.durationMinutes = 15;
    s.colour = QStringLiteral("#FFEB3B");
    return s;
}

// Fixture for a dashboard with one room, one class session and one profile linking them. Tests
// place bookings first, then call openWeek(), then preview() and saveGeneratedWeek(); the result
// is read from three sides: the database file, the queue with the gateway's calls, and the
// messages gathered in `snacks`.
class WeekTest : public LiveDashboardTest {
protected:
    void SetUp() override {
        LiveDashboardTest::SetUp();
        copyText = weekEnglish;
        // A Monday morning, the first day of the week under test. Fixing the clock keeps the dates
        // in the expected texts stable.
        now = localAt(QStringLiteral("2026-01-05"), QStringLiteral("07:00:00"));
        // The gateway's answers are set here, before open(), so that the dashboard's first load
        // already finds the room, the session and the profile.
        out.gateway.teachingSpaces() = Json::array({Json{{"teaching_space_slug", "room-1"},
                                                         {"name", json::toStd(kWeekRoomName)},
                                                         {"capacity", 12},
                                                         {"colour", "#4A90E2"}}});
        out.gateway.classSessions() = Json::array({Json{{"class_session_slug", "A"},
                                                        {"name", "Juniors"},
                                                        {"code", "J1"},
                                                        {"colour", "#FF9800"},
                                                        {"duration", 45},
                                                        {"language", "english"},
                                                        {"level_code", "grade 3"},
                                                        {"teaching_space_slug", "room-1"}}});
        TimetableProfile p;
        p.profileId = QStringLiteral("roster_space_room_1");
        p.teachingSpaceSlug = kWeekRoom;
        p.teachingSpaceName = kWeekRoomName;
        p.startTime = QStringLiteral("08:00");
        p.durationMinutes = 45;
        // Session A is tied to 08:00 alone. A booking at 08:00 is therefore saved with "A", while
        // one at 08:45 has no session and is saved with an empty one, which the expected rows
        // below rely on.
        p.slotSessionAssignments = affiliated::SlotAssignments{{"08:00", "A"}};
        p.specialSessions = {breakAt(QStringLiteral("10:15"))};
        // The profile is filed under its own id and then made the active one; both steps use the
        // same id, as the active id has to name a stored profile for the room to be linked.
        out.gateway.profiles()[json::toStd(p.profileId)] = p.toJson();
        out.gateway.setActiveProfileId(p.profileId);
    }

    // Brings the controller to the state the generator starts from. The steps are ordered: the
    // timetable must have loaded with room-1 active before the roster load is run, and the day and
    // the learners are set last, over whatever the load left. EXPECT is used since a fatal ASSERT
    // cannot return from a function with a result.
    InstitutionDashboardController& openWeek() {
        InstitutionDashboardController& c = open();
        EXPECT_TRUE(waitUntil([&] {
            const InstitutionTimetableState* t = c.timetableState();
            return t && !t->loading && !t->teachingSpaces.isEmpty() &&
                   dashboard::activeRosterTeachingSpaceSlug(*t) == kWeekRoom;
        }));
        runTask(c.loadShownRoster(false, false));
        // A Saturday: its week is the Monday to Friday before it.
        c.mutableState().selectedDay = localAt(QStringLiteral("2026-01-10"), "09:00:00");
        // The centre's list holds two learners. A booked slug outside it, such as "cara", has no
        // name to show and appears under the slug itself.
        c.mutableState().students = {learner("amy", "Amy"), learner("ben", "Ben")};
        return c;
    }
    // Both helpers read the controller, so tests call them after openWeek(). timetable() returns a
    // copy: it is a snapshot, and a later change in the controller does not reach a value already
    // taken.
    week::Dashboard handle() { return week::Dashboard(controller.get()); }
    InstitutionTimetableState timetable() { return *controller->timetableState(); }

    // A booking the device and the back-end both hold.
    void placeRow(const QString& day, const QString& weekDay, const QString& slot,
                  const QString& slug) {
        // Both halves take the same day, slot and learner, so device and back-end agree and
        // pulling the day brings no different booking.
        storeRow(day, weekDay, slot, slug);
        bookRow(day, slot, slug);
    }
    // Writes a booking straight into the device's database, past the app's own saving code. The
    // class session is left empty on purpose: after a save the same row ends in "A" for 08:00, so
    // the column tells a saved row from an untouched one. `weekDay` is not derived from `day`; the
    // caller must pass a matching pair.
    void storeRow(const QString& day, const QString& weekDay, const QString& slot,
                  const QString& slug) {
        out.tmp.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, week_day, slot, "
                                    "student_slug, teaching_space_slug, class_session_slug) "
                                    "VALUES (?, ?, ?, ?, ?, ?, '')"),
                     {kCentre, day, weekDay, slot, slug, kWeekRoom});
    }
    // A booking only the back-end holds.
    void bookRow(const QString& day, const QString& slot, const QString& slug) {
        // The gateway is handed the full day each time, so earlier rows are kept in `booked` and
        // sent again with the new one. Booking amy and then ben on the 5th sets a day of one row,
        // then the same day with two.
        Json& rows = booked[day];
        if (rows.is_null())
            rows = Json::array();
        rows.push_back(Json{{"slot", json::toStd(slot)},
                            {"student_slug", json::toStd(slug)},
                            {"teaching_space_slug", json::toStd(kWeekRoom)}});
        out.gateway.setRosterDay(kCentre, day, Json{{"day", json::toStd(day)}, {"rows", rows}});
    }
    QHash<QString, Json> booked;
    // The stored rows as the sqlite3 program reads the file.
    QString sqlite(const QString& sql) {
        // A separate process opens the file, so it sees committed rows and nothing of a
        // transaction still open in the app. The result has one line per row with '|' between
        // columns, and an empty column prints as nothing: "…|cara|" is a row without a class
        // session. No rows gives an empty string.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {out.tmp.path(), sql});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString storedWeek() {
        // The fixed order makes the text comparable as a whole. There is no date limit, so a row
        // stored outside the week under test shows up here too.
        return sqlite(QStringLiteral(
            "SELECT day, week_day, slot, student_slug, class_session_slug FROM schedule WHERE "
            "teaching_space_slug = 'room-1' ORDER BY day, slot, student_slug"));
    }
    QString authoredDays() {
        // `authored` marks a day whose roster was set on purpose, even with no bookings. Rows in
        // `schedule` cannot show that, since an empty day has none.
        return sqlite(QStringLiteral("SELECT day FROM schedule_weekly_days WHERE authored = 1 "
                                     "AND teaching_space_slug = 'room-1' ORDER BY day"));
    }
    QStringList sentDays() {
        // Lists the days in the order the gateway received them, repeats included, so it checks
        // order as well as content. A call without a day adds an empty string.
        QStringList days;
        for (const FakeGateway::Call& c : out.gateway.callsTo(FakeGateway::kScheduleDay))
            days << json::toQString(c.body.value("day", Json("")));
        return days;
    }
    WeeklyRosterPreview preview() {
        // A missing preview is recorded as a failure and replaced by an empty week. Callers then
        // stop at their own size check of 5 before they index a day.
        std::optional<WeeklyRosterPreview> p =
            runTask(week::buildWeeklyRosterPreview(handle(), timetable()));
        EXPECT_TRUE(p.has_value());
        return p.value_or(WeeklyRosterPreview());
    }
};

} // namespace

TEST(WeekRules, WorkWeekRunsMondayToSunday) {
    // Each day of the week, the weekend included, belongs to the Monday before it: Saturday the
    // 10th and Sunday the 11th still give the 5th, and Monday the 12th starts a new week.
    // Wednesday 2025-12-31 gives 2025-12-29, a week that crosses into the next year. The result
    // holds five days, so its last is Monday plus four, the Friday.
    const struct {
        const char* day;
        const char* monday;
    } cases[] = {{"2026-01-05", "2026-01-05"}, {"2026-01-07", "2026-01-05"},
                 {"2026-01-10", "2026-01-05"}, {"2026-01-11", "2026-01-05"},
                 {"2026-01-12", "2026-01-12"}, {"2025-12-31", "2025-12-29"}};
    for (const auto& c : cases) {
        const QDate day = QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate);
        const QList<QDate> week = week::workWeekDays(day);
        ASSERT_EQ(week.size(), 5) << c.day;
        EXPECT_EQ(week.first().toString(Qt::ISODate), QString::fromLatin1(c.monday)) << c.day;
        EXPECT_EQ(week.last(), week.first().addDays(4)) << c.day;
    }
}

TEST(WeekRules, SyncRowsCarryTheScheduleSlugAndLeaveOutLearnersWithoutOne) {
    ClassSession a;
    a.slug = QStringLiteral("A");
    WeeklyRosterDayPreview day;
    day.date = QDate(2026, 1, 5);
    WeeklyRosterSlotPreview with;
    with.label = QStringLiteral("08:00");
    with.session = a;
    // The first learner has both a slug and a number, and the number wins: the row says "n9", with
    // the name trimmed to "Nia". The second has neither and drops out. The third has a slug alone,
    // which is used as it stands, "-1" included.
    with.students = {roster::RosterEntry::ofLearner(
                         {{"slug", "student-9"}, {"studentNumber", "n9"}, {"name", " Nia "}}),
                     roster::RosterEntry::ofLearner({{"name", "Nameless"}}),
                     roster::RosterEntry::ofLearner({{"slug", "-1"}, {"displayName", "Dee"}})};
    WeeklyRosterSlotPreview open;
    // A slot without a session and a learner without a name: the row keeps `classSessionSlug` as
    // an explicit null but leaves `displayName` out altogether.
    open.label = QStringLiteral("08:45");
    open.students = {roster::RosterEntry::ofLearner({{"studentNumber", "x7"}})};
    day.daySlots = {with, open};
    const QList<Json> rows = week::dayRowsForSync(day, kWeekRoom);
    // Four learners go in and three rows come out. The rows are compared as dumped text, so the
    // order of the keys is part of the check as well as their values.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].dump(), R"({"slot":"08:00","studentSlug":"n9","displayName":"Nia",)"
                              R"("teachingSpaceSlug":"room-1","classSessionSlug":"A"})");
    EXPECT_EQ(rows[1].dump(), R"({"slot":"08:00","studentSlug":"-1","displayName":"Dee",)"
                              R"("teachingSpaceSlug":"room-1","classSessionSlug":"A"})");
    EXPECT_EQ(rows[2].dump(), R"({"slot":"08:45","studentSlug":"x7",)"
                              R"("teachingSpaceSlug":"room-1","classSessionSlug":null})");
}

TEST_F(WeekTest, SaturdayGivesItsWeekSavedAsFiveDaysSentInOrder) {
    placeRow(QStringLiteral("2026-01-05"), QStringLiteral("Mon"), QStringLiteral("08:00"),
             QStringLiteral("amy"));
    placeRow(QStringLiteral("2026-01-05"), QStringLiteral("Mon"), QStringLiteral("08:00"),
             QStringLiteral("ben"));
    // A learner the centre's list does not hold: shown and written under its number.
    placeRow(QStringLiteral("2026-01-06"), QStringLiteral("Tue"), QStringLiteral("08:45"),
             QStringLiteral("cara"));
    openWeek();
    const WeeklyRosterPreview week = preview();
    ASSERT_EQ(week.size(), 5);
    QStringList dates;
    for (const WeeklyRosterDayPreview& d : week)
        dates << d.date.toString(Qt::ISODate);
    EXPECT_EQ(dates.join(u' '), "2026-01-05 2026-01-06 2026-01-07 2026-01-08 2026-01-09");
    // Both learners stand in Monday's first slot. Its session comes from the profile's assignment
    // for 08:00, as the stored rows carry none; that is why the entry's own `sessionSlug` is still
    // empty here.
    const WeeklyRosterSlotPreview& first = week[0].daySlots.value(0);
    EXPECT_EQ(first.label, "08:00");
    ASSERT_TRUE(first.session.has_value());
    EXPECT_EQ(first.session->slug, "A");
    ASSERT_EQ(first.students.size(), 2);
    EXPECT_EQ(first.students[0].name(), "Amy");
    EXPECT_EQ(first.students[0].sessionSlug, "");
    // The slot is looked up by its label rather than by position, so the check does not depend on
    // how many slots the day begins with.
    bool caraShown = false;
    for (const WeeklyRosterSlotPreview& s : week[1].daySlots)
        for (const roster::RosterEntry& m : s.students)
            caraShown |= s.label == u"08:45" && m.name() == u"cara";
    EXPECT_TRUE(caraShown);
    // Wednesday has no bookings, yet the profile's break is on it: specials come from the profile
    // and not from the day's rows.
    EXPECT_EQ(week[2].specials.size(), 1);

    ASSERT_TRUE(runTask(week::saveGeneratedWeek(handle(), timetable(), week)));
    const QString stored = storedWeek();
    // The save fills in the session that the slot has in the preview: amy and ben gain "A" at
    // 08:00, and cara at 08:45 stays without one.
    EXPECT_EQ(stored, "2026-01-05|Mon|08:00|amy|A\n2026-01-05|Mon|08:00|ben|A\n"
                      "2026-01-06|Tue|08:45|cara|");
    // All five days are marked, also Wednesday to Friday, which hold no booking. Without the mark
    // an empty day could not be told from one that was not saved.
    EXPECT_EQ(authoredDays(), "2026-01-05\n2026-01-06\n2026-01-07\n2026-01-08\n2026-01-09");
    EXPECT_EQ(sentDays(),
              (QStringList{"2026-01-05", "2026-01-06", "2026-01-07", "2026-01-08", "2026-01-09"}));
    const QList<FakeGateway::Call> calls = out.gateway.callsTo(FakeGateway::kScheduleDay);
    // Fatal on a wrong count, as the lines below index up to calls[4].
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[0].body["rows"].dump(),
              R"([{"slot":"08:00","studentSlug":"amy","displayName":"Amy","teachingSpaceSlug":)"
              R"("room-1","classSessionSlug":"A"},{"slot":"08:00","studentSlug":"ben",)"
              R"("displayName":"Ben","teachingSpaceSlug":"room-1","classSessionSlug":"A"}])");
    EXPECT_EQ(calls[4].body["rows"].dump(), "[]"); // an empty day is still sent
    EXPECT_EQ(json::toQString(calls[1].body["weekDay"]), "Tue");
    EXPECT_TRUE(snacks.contains("Weekly roster saved online for Mon-Fri"))
        << snacks.join(" / ").toStdString();

    // Saving the same week again leaves the same rows.
    ASSERT_TRUE(runTask(week::saveGeneratedWeek(handle(), timetable(), week)));
    EXPECT_EQ(storedWeek(), stored);
    // Five calls from each save: the second one sends the days again although nothing in them
    // changed.
    EXPECT_EQ(out.gateway.callsTo(FakeGateway::kScheduleDay).size(), 10);
}

TEST_F(WeekTest, AFailingThursdayWriteRollsBackTheWeekAndQueuesNothing) {
    placeRow(QStringLiteral("2026-01-05"), QStringLiteral("Mon"), QStringLiteral("08:00"),
             QStringLiteral("amy"));
    placeRow(QStringLiteral("2026-01-08"), QStringLiteral("Thu"), QStringLiteral("08:00"),
             QStringLiteral("ben"));
    openWeek();
    const WeeklyRosterPreview week = preview();
    const QString before = storedWeek();
    // The trigger is added after the preview, since building a preview can itself store days
    // pulled from the back-end, and it must not be refused. On saving, the insert for Thursday
    // aborts when Monday's rows have already had their turn, which is what makes the rollback
    // visible.
    out.tmp.exec(QStringLiteral("CREATE TRIGGER refuse_thursday BEFORE INSERT ON schedule WHEN "
                                "NEW.day = '2026-01-08' BEGIN SELECT RAISE(ABORT, 'refused'); "
                                "END"));
    snacks.clear();
    EXPECT_FALSE(runTask(week::saveGeneratedWeek(handle(), timetable(), week)));
    // `before` holds amy's row without a session. Had Monday's write survived, the row would now
    // end in "amy|A", so equality shows that the whole week was undone and not just the failing
    // day.
    EXPECT_EQ(storedWeek(), before);
    EXPECT_EQ(authoredDays(), "");
    // The sending side must follow the database: no day marked as authored, nothing in the queue
    // and no call made, otherwise the back-end would receive a week the device does not hold.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM sync_queue WHERE op = 'SCHEDULE_SYNC_DAY'"), "0");
    EXPECT_TRUE(sentDays().isEmpty());
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_TRUE(snacks[0].startsWith("Weekly roster could not be saved: "))
        << snacks[0].toStdString();
}

TEST_F(WeekTest, ADayTheGatewayDoesNotTakeGivesTheWaitingText) {
    placeRow(QStringLiteral("2026-01-07"), QStringLiteral("Wed"), QStringLiteral("08:00"),
             QStringLiteral("amy"));
    // Wednesday alone is turned away; the other days get a normal answer. A 503 concerns the
    // sending, so the save still returns true and the booking is in the file with its session.
    // What changes is the message, which speaks of waiting instead of saved online.
    out.gateway.on(FakeGateway::kScheduleDay, [](const FakeGateway::Call& c) {
        if (c.body.value("day", Json("")) == "2026-01-07")
            return FakeResponse::json(503, Json{{"error", "busy"}});
        return FakeResponse::json(200, Json{{"ok", true}});
    });
    openWeek();
    ASSERT_TRUE(runTask(week::saveGeneratedWeek(handle(), timetable(), preview())));
    EXPECT_EQ(storedWeek(), "2026-01-07|Wed|08:00|amy|A");
    EXPECT_EQ(sentDays().first(), "2026-01-05");
    EXPECT_TRUE(snacks.contains("Weekly roster saved on this device. Waiting to sync online."))
        << snacks.join(" / ").toStdString();
}

TEST_F(WeekTest, DaysNeverOpenedOnThisDeviceShowTheBackEndsBookings) {
    // Monday is on the device; Wednesday and Thursday were booked elsewhere and never opened.
    placeRow(QStringLiteral("2026-01-05"), QStringLiteral("Mon"), QStringLiteral("08:00"),
             QStringLiteral("amy"));
    // Booked at the back-end alone, with no row in the device's database. The preview has to fetch
    // these days itself.
    bookRow(QStringLiteral("2026-01-07"), QStringLiteral("08:00"), QStringLiteral("kiran"));
    bookRow(QStringLiteral("2026-01-08"), QStringLiteral("08:45"), QStringLiteral("maya"));
    openWeek();
    // Added after openWeek(), which replaces the student list. Without them the two bookings would
    // appear under their slugs, "kiran" and "maya", instead of the names expected below.
    controller->mutableState().students << learner("kiran", "Kiran") << learner("maya", "Maya");
    const WeeklyRosterPreview week = preview();
    ASSERT_EQ(week.size(), 5);
    // Flattens the week in the order day, slot, learner, so a single comparison catches a missing
    // booking, an extra one and one in the wrong place.
    QStringList seen;
    for (const WeeklyRosterDayPreview& d : week) {
        EXPECT_FALSE(d.unread) << d.date.toString(Qt::ISODate).toStdString();
        for (const WeeklyRosterSlotPreview& slot : d.daySlots)
            for (const roster::RosterEntry& m : slot.students)
                seen << d.date.toString("ddd") + u' ' + slot.label + u' ' + m.name();
    }
    EXPECT_EQ(seen.join(u','), "Mon 08:00 Amy,Wed 08:00 Kiran,Thu 08:45 Maya");
    // The pulled days are on the device now, as opening them would have left them.
    EXPECT_EQ(storedWeek(), "2026-01-05|Mon|08:00|amy|\n2026-01-07|Wed|08:00|kiran|\n"
                            "2026-01-08|Thu|08:45|maya|");

    // The document of that week lists them too.
    week::WeeklyRosterPdfInput in;
    in.preview = week;
    in.accent = QColor(0x4A, 0x90, 0xE2);
    in.spaceName = kWeekRoomName;
    in.now = now;
    in.bundleFolder = bundleFolder();
    // The document is drawn from the preview alone; it does not go back to the database or the
    // gateway.
    const PdfOnDisk pdf(week::renderWeeklyRosterPdf(in));
    const QString text = pdf.flatText();
    for (const char* name : {"Amy", "Kiran", "Maya"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(text.contains("Could not be read"));
}

TEST_F(WeekTest, ADayThatCannotBeReadSaysSoAndTheWeekIsNotSaved) {
    // The back-end answers no day; only Monday is on the device (the Tuesday before the week
    // lends Tuesday a pattern, which is not the day's own).
    storeRow(QStringLiteral("2026-01-05"), QStringLiteral("Mon"), QStringLiteral("08:00"),
             QStringLiteral("amy"));
    storeRow(QStringLiteral("2025-12-30"), QStringLiteral("Tue"), QStringLiteral("08:00"),
             QStringLiteral("ben"));
    openWeek();
    // Set after openWeek(), so opening the dashboard is still answered and the refusals begin with
    // the preview.
    out.gateway.on(FakeGateway::kRosterDay, [](const FakeGateway::Call&) {
        return FakeResponse::json(503, Json{{"error", "busy"}});
    });
    const WeeklyRosterPreview week = preview();
    ASSERT_EQ(week.size(), 5);
    // One mark for each day, so the pattern can be read at a glance: ".xxxx" is Monday read and
    // Tuesday to Friday not.
    QString unread;
    for (const WeeklyRosterDayPreview& d : week)
        unread += d.unread ? u'x' : u'.';
    EXPECT_EQ(unread, ".xxxx");
    EXPECT_EQ(week[0].daySlots.value(0).students.value(0).name(), "Amy");
    // Ben's booking on 2025-12-30, the Tuesday before, must not be shown as this Tuesday's. An
    // unread day stays empty and flagged rather than filled from an older week.
    EXPECT_TRUE(week[1].daySlots.isEmpty());

    // Saving would send those days away as empty: refused, nothing stored or queued.
    const QString before = storedWeek();
    snacks.clear();
    EXPECT_FALSE(runTask(week::saveGeneratedWeek(handle(), timetable(), week)));
    // The list is compared whole, so the refusal gives this one message and no second one about
    // saving.
    EXPECT_EQ(snacks, QStringList{weekEnglish("week.unreadSave")});
    EXPECT_EQ(storedWeek(), before);
    EXPECT_EQ(authoredDays(), "");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM sync_queue WHERE op = 'SCHEDULE_SYNC_DAY'"), "0");

    // The document says so under each such day, and shades its cells.
    week::WeeklyRosterPdfInput in;
    in.preview = week;
    in.accent = QColor(0x4A, 0x90, 0xE2);
    in.spaceName = kWeekRoomName;
    in.now = now;
    in.bundleFolder = bundleFolder();
    const PdfOnDisk pdf(week::renderWeeklyRosterPdf(in));
    // One notice for each of the four unread days, Tuesday to Friday; Monday has none.
    EXPECT_EQ(pdf.flatText().count("Could not be read"), 4);

    // So does the sheet, one notice in each such column.
    QWidget page;
    page.resize(1280, 720);
    page.show();
    // The sheet is found as a child of the page and is deleted with it, which is why the raw
    // pointer needs no delete.
    auto* sheet = new WeeklyRosterSheet(&page, QPointer(controller.get()), timetable(), week, {});
    sheet->open();
    for (int i = 0; i < 5; ++i) {
        auto* column = page.findChild<QWidget*>(QStringLiteral("weekly-roster-day-%1").arg(i));
        ASSERT_TRUE(column) << i;
        auto* notice = column->findChild<QLabel*>("weekly-roster-day-unread");
        // The notice is looked up inside its own column, so a notice in the wrong day fails here
        // even if the total were right. Column 0 is Monday, the one day that was read.
        EXPECT_EQ(notice != nullptr, i > 0) << i;
        if (notice)
            EXPECT_EQ(notice->text(), weekEnglish("week.unreadDay"));
    }
}

// ---- The document ----

namespace {

// The same session as the fixture's, built directly, since the document tests run without a
// controller or a gateway.
ClassSession juniors(const QString& colour = QStringLiteral("#FF9800")) {
    ClassSession s;
    s.slug = QStringLiteral("A");
    s.name = QStringLiteral("Juniors");
    s.code = QStringLiteral("J1");
    s.colour = colour;
    s.language = QStringLiteral("english");
    s.levelCode = QStringLiteral("grade 3");
    return s;
}

// Days of 08:00 onwards in 45-minute slots, every other slot with a session and `learners`
// learners; a special at 10:00 on Monday when asked.
WeeklyRosterPreview madeWeek(int slotCount, int learners, bool special) {
    WeeklyRosterPreview week;
    for (int d = 0; d < 5; ++d) {
        WeeklyRosterDayPreview day;
        day.date = QDate(2026, 1, 5).addDays(d);
        for (int i = 0; i < slotCount; ++i) {
            WeeklyRosterSlotPreview slot;
            // Labels count up from 08:00: i = 1 gives 08:45, i = 2 gives 09:30 and i = 12 gives
            // 17:00.
            slot.label = QTime(8, 0).addSecs(i * 45 * 60).toString(QStringLiteral("HH:mm"));
            if (i % 2 == 0)
                slot.session = juniors();
            // Learners follow a different rhythm from sessions, so the combinations mix. Of four
            // slots, 0 has a session and learners, 1 and 3 have learners without a session, and 2
            // has a session without learners, which is the case that prints "No students".
            if (i % 3 != 2)
                for (int l = 0; l < learners; ++l)
                    slot.students << roster::RosterEntry::ofLearner(
                        learner(QStringLiteral("l%1").arg(l), QStringLiteral("Learner %1").arg(l)));
            day.daySlots << slot;
        }
        if (special && d == 0)
            day.specials << dashboard::DaySpecialSession{
                breakAt(QStringLiteral("10:00"), QStringLiteral("Assembly")),
                QDateTime(day.date, QTime(10, 0))};
        week << day;
    }
    return week;
}

// Takes the week by value and moves it on, so a temporary from madeWeek() can be passed straight
// in. The clock is fixed because the document prints the export date.
week::WeeklyRosterPdfInput pdfInput(WeeklyRosterPreview week) {
    week::WeeklyRosterPdfInput in;
    in.preview = std::move(week);
    in.accent = QColor(0x4A, 0x90, 0xE2);
    in.spaceName = kWeekRoomName;
    in.franchiseName = QStringLiteral("Hillcrest");
    in.now = QDateTime(QDate(2026, 1, 5), QTime(9, 30));
    in.bundleFolder = bundleFolder();
    return in;
}

} // namespace

TEST(WeekPdf, TheDocumentReadsBackAsAnA3Week) {
    const PdfOnDisk pdf(week::renderWeeklyRosterPdf(pdfInput(madeWeek(4, 2, true))));
    const QString info = pdf.info();
    // A3 lying on its side, in points: 420 mm is 1190.55 and 297 mm is 841.89.
    EXPECT_EQ(pdf.pageSize(), "1190.55 x 841.89") << info.toStdString();
    // The two spaces after the dash are meant: one belongs to the title's pattern and the other is
    // the leading space of the room's name, which the title keeps.
    EXPECT_TRUE(info.contains("Weekly Roster -  Room 1 (Main)")) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Tessaly"))) << info.toStdString();
    // The three faces of the bundle's "Kids" and "Sen" files, embedded as subsets.
    const QString fonts = pdf.fonts();
    for (const char* file : {"Kids.ttf", "Sen/Sen-Regular.ttf", "Sen/Sen-Bold.ttf"}) {
        const QRawFont face(
            QDir(bundleFolder())
                .filePath(QStringLiteral("assets/fonts/") + QString::fromLatin1(file)),
            10);
        ASSERT_TRUE(face.isValid()) << file;
        // The name of an embedded font holds no spaces, so they are taken out of the family name
        // before matching. The pattern then reads one line of the font listing: a six-letter
        // subset prefix with '+', the family, the type, an encoding, and "yes" twice, for embedded
        // and for subset.
        QString family = face.familyName();
        family.remove(u' ');
        EXPECT_TRUE(fonts.contains(QRegularExpression("[A-Z]{6}\\+" + family +
                                                      "\\S*\\s+CID "
                                                      "TrueType\\s+\\S+\\s+yes\\s+yes")))
            << file << "\n"
            << fonts.toStdString();
    }
    // Exactly three, so no fallback font has slipped in for a character the bundled faces lack.
    EXPECT_EQ(fonts.count(QRegularExpression("CID TrueType")), 3) << fonts.toStdString();
    const QString text = pdf.flatText();
    for (const char* expected :
         {"Vessa Dravek Reading Centre/Leessentrum", "Hillcrest", "Roster for Teaching Space",
          "Time", "Mon, 05/01/2026", "Fri, 09/01/2026", "Special", "Assembly", "10:00 (15m)",
          "Juniors", "J1", "english - grade 3", "Open Slot", "Learner 1", "No students",
          "Exported 2026-01-05"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
    // The tool's report is kept so that a failure prints what it objected to.
    QString report;
    EXPECT_TRUE(pdf.checksClean(&report)) << report.toStdString();

    // Without a special session there is no "Special" row at all.
    const PdfOnDisk plain(week::renderWeeklyRosterPdf(pdfInput(madeWeek(2, 1, false))));
    EXPECT_FALSE(plain.flatText().contains("Special"));
    EXPECT_TRUE(plain.checksClean());
}

TEST(WeekPdf, ALongWeekBreaksBetweenRowsWithoutRepeatingTheHeader) {
    // Thirteen slots with up to ten learners each are too tall for one page, which forces a break;
    // the checks after it need at least a second page.
    const PdfOnDisk pdf(week::renderWeeklyRosterPdf(pdfInput(madeWeek(13, 10, true))));
    ASSERT_GE(pdf.pages(), 2);
    EXPECT_TRUE(pdf.text(1, 1).contains("Mon, 05/01/2026"));
    const QString second = pdf.flatText(2, 2);
    EXPECT_FALSE(second.contains("Mon, 05/01/2026")) << second.toStdString();
    EXPECT_FALSE(second.contains("Roster for Teaching Space"));
    EXPECT_TRUE(pdf.flatText(pdf.pages(), pdf.pages()).contains("Exported 2026-01-05"));
    // Every row stands whole on one page: each filled slot lists its last learner once.
    int lastLearners = 0;
    for (int page = 1; page <= pdf.pages(); ++page)
        lastLearners += int(pdf.flatText(page, page).count("Learner 9"));
    // Filled slots are those with i % 3 other than 2: of 0 to 12 that leaves out 2, 5, 8 and 11,
    // so nine remain, and nine on each of five days make 45. "Learner 9" is the last of learners 0
    // to 9, so a row cut off at the page's end would lose it and lower the count.
    EXPECT_EQ(lastLearners, 45);
    EXPECT_TRUE(pdf.checksClean());
    QTemporaryDir pictures;
    const QString prefix = QDir(pictures.path()).filePath("page");
    // Draws page 2 alone at a low resolution, as a check that a page after the break can be
    // rendered. The file name is matched with a wildcard, because the tool chooses how the page
    // number is written.
    ASSERT_EQ(QProcess::execute("pdftoppm",
                                {"-r", "50", "-png", "-f", "2", "-l", "2", pdf.path(), prefix}),
              0);
    EXPECT_FALSE(QDir(pictures.path()).entryList({"page*.png"}).isEmpty());
}

TEST(WeekPdf, TheExportedLineEndsTheLastRowsPageNeverOneOfItsOwn) {
    // A centre's usual day: two booked sessions, then open slots to the day's end, a break on
    // each day. Eleven slots fill the A3 page to just above its lower margin.
    for (int count = 9; count <= 16; ++count) {
        WeeklyRosterPreview week;
        for (int d = 0; d < 5; ++d) {
            WeeklyRosterDayPreview day;
            day.date = QDate(2026, 1, 5).addDays(d);
            for (int i = 0; i < count; ++i) {
                WeeklyRosterSlotPreview slot;
                slot.label = QTime(8, 0).addSecs(i * 45 * 60).toString(QStringLiteral("HH:mm"));
                if (i < 2) {
                    slot.session = juniors();
                    slot.students << roster::RosterEntry::ofLearner(
                        learner(QStringLiteral("l%1").arg(i), "Kiran Naidoo"));
                }
                day.daySlots << slot;
            }
            day.specials << dashboard::DaySpecialSession{breakAt(QStringLiteral("10:00")),
                                                         QDateTime(day.date, QTime(10, 0))};
            week << day;
        }
        const PdfOnDisk pdf(week::renderWeeklyRosterPdf(pdfInput(week)));
        const int last = pdf.pages();
        const QString end = pdf.flatText(last, last);
        EXPECT_TRUE(end.contains("Exported 2026-01-05")) << count;
        // The last slots of each day are open ones, so "Open Slot" on the final page shows that at
        // least one row shares it with the export line.
        EXPECT_TRUE(end.contains("Open Slot")) << count << " slots: the line alone on a page";
        for (const PdfOnDisk::Word& w : pdf.words(last))
            if (w.text == u"Exported")
                EXPECT_LE(w.bottom, 841.89 - 8) << count;
        if (count == 11)
            EXPECT_EQ(last, 1) << "the week that fills its page stays on it";
    }
}

TEST(WeekPdf, RulesOfNamesLabelsAndColours) {
    // Letters are lowered, and each run of other characters becomes a single underscore with none
    // left at the ends: " Room 1 (Main) " gives "room_1_main". A name with nothing usable, such as
    // "&&&", falls back to "weekly_roster", so the segment is not empty. In a file name the
    // fallback follows the fixed prefix, hence the doubled words for "##".
    EXPECT_EQ(week::sanitizeExportSegment(" Room 1 (Main) "), "room_1_main");
    EXPECT_EQ(week::sanitizeExportSegment("&&&"), "weekly_roster");
    EXPECT_EQ(week::weeklyRosterFileName(" Room 1 (Main) ", QDate(2025, 1, 6)),
              "weekly_roster_room_1_main_2025-01-06.pdf");
    EXPECT_EQ(week::weeklyRosterFileName("##", QDate(2025, 1, 6)),
              "weekly_roster_weekly_roster_2025-01-06.pdf");
    // Accents fold to their letters; other scripts stay; separators and controls never do.
    const struct {
        const char* name;
        const char* segment;
    } names[] = {{"Één", "een"},
                 {"Leeskamer Ü/2", "leeskamer_u_2"},
                 {"Straße", "straße"},
                 {"Ørsted\\..\\Room", "ørsted_room"},
                 {"a\tb\nc/../d", "a_b_c_d"},
                 {"Сад 3", "сад_3"},
                 {"ﬁ_ré", "fi_re"}};
    for (const auto& n : names)
        EXPECT_EQ(week::sanitizeExportSegment(QString::fromUtf8(n.name)),
                  QString::fromUtf8(n.segment))
            << n.name;

    // Five days without slots; the loop fills the first three, so days that have no labels are
    // covered too.
    WeeklyRosterPreview week(5);
    const QStringList labels[] = {{"13:00", "08:00-08:45"}, {"07:30", "08:15:00"}, {"08:15"}};
    for (int d = 0; d < 3; ++d)
        for (const QString& l : labels[d])
            week[d].daySlots << WeeklyRosterSlotPreview{l, {}, std::nullopt};
    // Plain HH:mm labels come first, in order of time across all days, and labels of any other
    // form follow them. That is why "08:00-08:45" stands after 13:00, and why "08:15:00" is a row
    // of its own and not joined to "08:15".
    EXPECT_EQ(week::pdfRowLabels(week).join(u' '), "07:30 08:15 13:00 08:00-08:45 08:15:00");
    // The key is minutes since midnight: 8 × 60 + 15 = 495. Minutes that are not a number count as
    // zero, so "8:x" gives 480.
    EXPECT_EQ(week::pdfSlotSortKey("08:15"), 495);
    EXPECT_EQ(week::pdfSlotSortKey("8:x"), 480);

    const struct {
        const char* text;
        const char* rgb;
        int alpha;
    } colours[] = {{"#FF9800", "#ff9800", 255},   {"f80", "#ff8800", 255},
                   {"#11223380", "#112233", 128}, {"#1122334", "#112233", 255},
                   {"#1122", "#90a4ae", 255},     {"#11223G", "#90a4ae", 255},
                   {"#112233GG", "#90a4ae", 255}, {"  ", "#90a4ae", 255}};
    for (const auto& c : colours) {
        const QColor got = week::pdfColorFromHexString(QString::fromLatin1(c.text));
        EXPECT_EQ(got.name(), QString::fromLatin1(c.rgb)) << c.text;
        EXPECT_EQ(got.alpha(), c.alpha) << c.text;
    }
    // A white space gives greys of the documented lightness.
    const QColor band = week::pdfShade(Qt::white, 0.78);
    EXPECT_NEAR(band.lightnessF(), 0.72, 0.005);
    EXPECT_NEAR(week::pdfShade(band, 0.88).lightnessF(), 0.4464, 0.005);
    EXPECT_NEAR(week::pdfLightness(band, 0.68).lightnessF(), 0.4896, 0.005);
    EXPECT_NEAR(week::pdfShade(band, 0.94).lightnessF(), 0.4032, 0.005);
}

TEST(WeekPdf, SavedIntoDownloadsElseDocumentsAndReplacedWhole) {
    QTemporaryDir root;
    const QString downloads = QDir(root.path()).filePath("Downloads");
    const QString documents = QDir(root.path()).filePath("Documents");
    const QString name = QStringLiteral("weekly_roster_x_2026-01-05.pdf");

    // An older file of the name is replaced, and nothing is left beside it.
    QDir().mkpath(downloads);
    QFile old(QDir(downloads).filePath(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the new content, so writing over it without replacing the file would leave its
    // tail behind and fail the comparison below.
    old.write("older and longer than the new one");
    old.close();
    EXPECT_EQ(week::saveWeeklyRosterPdf("%PDF-new", name, {downloads, documents}),
              QDir(downloads).filePath(name));
    QFile read(QDir(downloads).filePath(name));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "%PDF-new");
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files).size(), 1);

    // No downloads folder, or one that cannot be made: the documents folder.
    EXPECT_EQ(week::saveWeeklyRosterPdf("%PDF", name, {std::nullopt, documents}),
              QDir(documents).filePath(name));
    // A plain file in the place of a folder: no folder can be made beneath it, whatever rights the
    // test runs with. This makes the downloads folder fail without touching permissions.
    const QString blocked = QDir(root.path()).filePath("blocked");
    QFile plainFile(blocked);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    EXPECT_EQ(
        week::saveWeeklyRosterPdf("%PDF", name, {QDir(blocked).filePath("Downloads"), documents}),
        QDir(documents).filePath(name));

    // Both failing: the export fails with the documents folder's failure.
    try {
        // Two different subfolders, so the message shows which failure was passed on: it must name
        // "b", the second folder tried.
        week::saveWeeklyRosterPdf("%PDF", name,
                                  {QDir(blocked).filePath("a"), QDir(blocked).filePath("b")});
        // Reached when no exception came, which has to be reported by hand.
        ADD_FAILURE() << "no failure";
    } catch (const tessaly::documents::DocumentError& e) {
        EXPECT_TRUE(e.message().startsWith("Unable to save PDF: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("blocked/b")) << e.message().toStdString();
    }
}

// ---- The sheet ----

namespace {

// The file manager's side of a reveal, on a private bus.
class WeekFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Collects the items of every call in order; a test waits for it to fill, since the call
    // arrives through the event loop.
    QStringList shown;
public slots:
    // Name and parameters must match the file manager interface, a list of URIs and a startup id,
    // because the bus finds the slot by them. The class info above supplies the interface name
    // under which the slots are exported.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Searches from the top-level window rather than from the given widget, so sheets and dialogs
// placed elsewhere in the same window are found. Gives null when the name is absent or the widget
// is not a T, which is what the waiting loops test for.
template <class T> T* findNamed(QWidget* root, const QString& name) {
    return root->window()->findChild<T*>(name);
}

} // namespace

TEST_F(WeekTest, TheSheetShowsFiveColumnsSavesAndDownloads) {
    placeRow(QStringLiteral("2026-01-05"), QStringLiteral("Mon"), QStringLiteral("08:00"),
             QStringLiteral("amy"));
    openWeek();
    QWidget page;
    page.resize(1280, 720);
    page.show();

    QTemporaryDir home;
    const QString downloads = QDir(home.path()).filePath("Downloads");
    QProcess bus;
    // A bus of the test's own, so the reveal does not reach the desktop's real file manager. With
    // --nofork the daemon stays this process's child and can be killed at the end; its address
    // comes as a line on standard output, so reading waits until that line is complete.
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return bus.canReadLine(); }));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    QDBusConnection fm = QDBusConnection::connectToBus(address, "week-test-fm");
    WeekFileManager manager;
    // The object is registered before the service name is claimed. A caller that sees the name on
    // the bus then finds the object already answering.
    ASSERT_TRUE(fm.registerObject("/org/freedesktop/FileManager1", &manager,
                                  QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fm.registerService("org.freedesktop.FileManager1"));

    WeeklyRosterSheetHooks hooks;
    // Both folders are the same one inside the temporary directory, which does not exist until the
    // export makes it. The path is captured by value, so the hook does not depend on the local
    // variable.
    hooks.folders = [downloads] { return week::ExportFolders{downloads, downloads}; };
    hooks.reveal = [address](QString path) {
        platform::RevealOptions o;
        o.busAddress = address;
        return platform::revealFile(path, o);
    };
    hooks.bundleFolder = bundleFolder();
    bool closed = false;
    // The lambda is kept in a named variable because its coroutine goes on reading the captures
    // through the lambda object, which must therefore outlive the run. Catching inside turns a
    // failure into a test failure and still sets `closed`, so the wait for it ends.
    auto opening = [&]() -> QCoro::Task<void> {
        try {
            co_await openWeeklyRosterGenerator(&page, QPointer(controller.get()), hooks);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the generator failed: " << e.what();
        }
        closed = true;
    };
    // The task is held until the test ends; the sheet stays open inside it while the test clicks
    // its buttons.
    auto task = opening();
    ASSERT_TRUE(waitUntil([&] { return findNamed<QWidget>(&page, "weekly-roster-sheet"); }));
    auto* sheet = findNamed<WeeklyRosterSheet>(&page, "weekly-roster-sheet");
    for (int i = 0; i < 5; ++i) {
        auto* column = findNamed<QWidget>(&page, QStringLiteral("weekly-roster-day-%1").arg(i));
        ASSERT_TRUE(column) << i;
        // Five columns of 320 take 1600, more than the page's 1280, so the columns keep their
        // width instead of being squeezed to fit.
        EXPECT_EQ(column->width(), 320);
    }
    // The week of Monday 2026-01-05 is ISO week 2, as 1 January 2026 is a Thursday and so falls in
    // week 1.
    EXPECT_TRUE(findNamed<QLabel>(&page, "weekly-roster-week-line")
                    ->text()
                    .endsWith(QStringLiteral(" • Mon-Fri • Week 2")));
    const QList<QLabel*> titles = page.findChildren<QLabel*>("weekly-roster-slot-title");
    ASSERT_FALSE(titles.isEmpty());
    // Text from the centre's data is wrapped before it is shown, so the expectation goes through
    // the same function rather than comparing with the bare word.
    EXPECT_EQ(titles.first()->text(), ui::isolatedOutsideText("Juniors"));

    // Download: busy while it runs, then the dialog; "Take Me There" shows the file.
    auto* download = findNamed<QPushButton>(&page, "weekly-roster-download");
    download->click();
    // Checked straight after the click, before the event loop turns again: the sheet must be busy
    // at once, so that neither saving nor closing can start while the export runs.
    EXPECT_TRUE(sheet->downloading());
    EXPECT_FALSE(findNamed<QPushButton>(&page, "weekly-roster-save")->isEnabled());
    EXPECT_FALSE(findNamed<QPushButton>(&page, "weekly-roster-x")->isEnabled());
    ASSERT_TRUE(
        waitUntil([&] { return findNamed<QPushButton>(&page, "weekly-roster-take-me-there"); }));
    const QString file = QDir(downloads).filePath("weekly_roster_room_1_main_2026-01-05.pdf");
    EXPECT_TRUE(QFile::exists(file));
    // The dialog says where the file went.
    auto* where = findNamed<QLabel>(&page, "weekly-roster-saved-path");
    ASSERT_TRUE(where);
    // The label carries zero-width spaces, which let a long path wrap; they are taken out before
    // comparing with the real path.
    EXPECT_EQ(where->text().remove(QChar(0x200B)), QDir::toNativeSeparators(file));
    findNamed<QPushButton>(&page, "weekly-roster-take-me-there")->click();
    ASSERT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(QUrl(manager.shown.first()).toLocalFile(), file);
    // The sheet is free again after the dialog has been answered, so this is waited for and not
    // checked at once.
    ASSERT_TRUE(waitUntil([&] { return !sheet->downloading(); }));
    EXPECT_TRUE(download->isEnabled());

    // Save Week: the sheet closes once the week is stored.
    findNamed<QPushButton>(&page, "weekly-roster-save")->click();
    // Saving locks the other way round too: while it runs, the download button is off.
    EXPECT_TRUE(sheet->saving());
    EXPECT_FALSE(download->isEnabled());
    // `closed` is set when the generator's task has run to its end, which covers both the stored
    // week and the sheet's closing.
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(storedWeek(), "2026-01-05|Mon|08:00|amy|A");

    // The connection is dropped by its name while the bus still runs; only then is the daemon
    // stopped. The bounded wait reaps the process, so it does not outlast the test.
    QDBusConnection::disconnectFromBus("week-test-fm");
    bus.kill();
    bus.waitForFinished(3000);
}

// The day headers speak the dashboard's language on the sheet and in the file it saves.
TEST_F(WeekTest, DayHeadersSpeakTheDashboardsLanguageOnTheSheetAndInItsFile) {
    bool afrikaans = false;
    // Reads the flag by reference at each lookup, so changing `afrikaans` switches the language
    // without setting up the dashboard again.
    copyText = [&afrikaans](const QString& key) {
        return dashboardCopy(afrikaans).text(key.toUtf8().constData());
    };
    openWeek();
    // Built once, while the flag still says English, and used for both cases. The Afrikaans round
    // passes because the day names are chosen when the sheet and the document are made, not stored
    // in the preview.
    const WeeklyRosterPreview week = preview();
    QTemporaryDir downloads;
    WeeklyRosterSheetHooks hooks;
    hooks.folders = [&downloads] {
        return week::ExportFolders{downloads.path(), downloads.path()};
    };
    hooks.bundleFolder = bundleFolder();
    struct Case {
        bool afrikaans;
        QStringList days;
    };
    const Case cases[] = {{false,
                           {"Mon, 05/01/2026", "Tue, 06/01/2026", "Wed, 07/01/2026",
                            "Thu, 08/01/2026", "Fri, 09/01/2026"}},
                          {true,
                           {"Ma, 05/01/2026", "Di, 06/01/2026", "Wo, 07/01/2026", "Do, 08/01/2026",
                            "Vr, 09/01/2026"}}};
    for (const Case& c : cases) {
        // Must change before the sheet is built, as its headers are made with the language in
        // force then.
        afrikaans = c.afrikaans;
        QWidget page;
        page.resize(1280, 720);
        page.show();
        auto* sheet =
            new WeeklyRosterSheet(&page, QPointer(controller.get()), timetable(), week, hooks);
        sheet->open();
        QStringList shown;
        for (int i = 0; i < 5; ++i) {
            auto* column = page.findChild<QWidget*>(QStringLiteral("weekly-roster-day-%1").arg(i));
            ASSERT_TRUE(column) << i;
            // The title is looked up inside its column, so the list follows the columns' order and
            // a header on the wrong day shows.
            shown << column->findChild<QLabel*>("weekly-roster-day-title")->text();
        }
        EXPECT_EQ(shown, c.days);
        EXPECT_TRUE(page.findChild<QLabel*>("weekly-roster-week-line")
                        ->text()
                        .endsWith(c.afrikaans ? " • Ma-Vr • Week 2" : " • Mon-Fri • Week 2"));

        page.findChild<QPushButton*>("weekly-roster-download")->click();
        ASSERT_TRUE(
            waitUntil([&] { return page.findChild<QPushButton*>("weekly-roster-saved-cancel"); }));
        // Both rounds write the same file name into the same folder, so the second export replaces
        // the first and the text read here belongs to the current language.
        QFile file(QDir(downloads.path()).filePath("weekly_roster_room_1_main_2026-01-05.pdf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = PdfOnDisk(file.readAll()).flatText();
        for (const QString& day : c.days)
            EXPECT_TRUE(text.contains(day)) << day.toStdString();
        // The English header must be absent in the Afrikaans file; finding the Afrikaans one alone
        // would not rule out both being printed.
        EXPECT_EQ(text.contains("Mon, 05/01/2026"), !c.afrikaans);
        // The dialog is dismissed and the export left to finish before the page goes out of scope
        // at the end of the round, so nothing is still running on a deleted sheet.
        page.findChild<QPushButton*>("weekly-roster-saved-cancel")->click();
        ASSERT_TRUE(waitUntil([&] { return !sheet->downloading(); }));
    }
}

TEST_F(WeekTest, AFailedExportIsToldOnTheSheetWhichStaysOpen) {
    openWeek();
    QWidget page;
    page.resize(1280, 720);
    page.show();
    QTemporaryDir home;
    // As in the saving test, a plain file blocks both folders, so the export fails at its last
    // step, after the document has been made.
    const QString blocked = QDir(home.path()).filePath("blocked");
    QFile plain(blocked);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    WeeklyRosterSheetHooks hooks;
    hooks.folders = [blocked] {
        return week::ExportFolders{QDir(blocked).filePath("a"), QDir(blocked).filePath("b")};
    };
    hooks.bundleFolder = bundleFolder();
    auto task = openWeeklyRosterGenerator(&page, QPointer(controller.get()), hooks);
    ASSERT_TRUE(waitUntil([&] { return findNamed<QWidget>(&page, "weekly-roster-sheet"); }));
    auto* sheet = findNamed<WeeklyRosterSheet>(&page, "weekly-roster-sheet");
    // Clears what opening may have told, so the count of one below concerns the export alone.
    snacks.clear();
    findNamed<QPushButton>(&page, "weekly-roster-download")->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->downloading(); }));
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_TRUE(snacks[0].startsWith("Failed to export weekly roster PDF: Unable to save PDF: "))
        << snacks[0].toStdString();
    // The sheet covers the dashboard's bar, so it tells the same on its own.
    auto* told = sheet->findChild<QLabel*>("snack-bar-text");
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text(), snacks[0]);
    EXPECT_FALSE(findNamed<QWidget>(&page, "weekly-roster-saved-dialog"));
    // After the failure the sheet is idle again, and the week can still be saved from it.
    EXPECT_TRUE(findNamed<QPushButton>(&page, "weekly-roster-save")->isEnabled());
    // Closing the sheet lets the generator's task end, and running that task out here makes sure
    // it is done before `hooks` and the page are destroyed.
    findNamed<QPushButton>(&page, "weekly-roster-close")->click();
    runTask(std::move(task));
}

TEST_F(WeekTest, WithoutALinkedSpaceNothingOpens) {
    // Both the profiles and the rooms set up by the fixture are emptied before opening, so no room
    // can be active.
    out.gateway.profiles() = Json::object();
    out.gateway.teachingSpaces() = Json::array();
    // Calls open() directly: openWeek() waits for room-1 to become active, which cannot happen
    // here.
    InstitutionDashboardController& c = open();
    EXPECT_TRUE(waitUntil([&] {
        const InstitutionTimetableState* t = c.timetableState();
        return t && !t->loading;
    }));
    QWidget page;
    // The task has to end by itself, with nobody to close a sheet; it tells the user to link a
    // room and returns.
    runTask(openWeeklyRosterGenerator(&page, QPointer(controller.get())));
    EXPECT_FALSE(page.findChild<QWidget*>("weekly-roster-sheet"));
    EXPECT_TRUE(snacks.contains("Link a teaching space first")) << snacks.join(" / ").toStdString();
}

#include "weekly_roster_test.moc"
