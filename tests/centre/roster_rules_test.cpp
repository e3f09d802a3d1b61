/*
 * Checks the roster's rules without a dashboard or back-end: how a day is cut into slots around
 * special sessions, which timing profile a teaching space gets, how loose texts, flags, colours
 * and keys are read, and how attendance answers are matched and labelled. Small builders make the
 * profiles and special sessions, and most tests run a table of inputs against expected values
 * written out by hand. The tests share no changing state, so their order does not matter. The week
 * number test also needs the system's date program.
 */
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/schedule/attendance_response.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;
using namespace tessaly::institution::dashboard;
using affiliated::TimetableProfile;
using affiliated::TimetableSpecialSession;
using std::chrono::minutes;

namespace {

// Reduces slots to their clock text so that expected lists can be written by hand. The date is
// dropped here, so these lists say nothing about which day a slot falls on.
QStringList clocks(const QList<QDateTime>& slotList) {
    QStringList out;
    for (const QDateTime& t : slotList)
        out << t.toString(QStringLiteral("HH:mm"));
    return out;
}

// Builds a special session from its start text and length. An empty title becomes "Break", so a
// title needs to be given just where the sort order depends on it.
TimetableSpecialSession special(const QString& start, int minutesLong, const QString& title = {}) {
    TimetableSpecialSession s;
    s.title = title.isEmpty() ? QStringLiteral("Break") : title;
    s.startTime = start;
    s.durationMinutes = minutesLong;
    return s;
}

// The id is fixed to "roster_time", the centre-wide roster profile. The profile test relies on
// this: the same profile is found without an active space and not found once a space is active.
TimetableProfile profile(const QString& start, int length,
                         QList<TimetableSpecialSession> specials = {}) {
    TimetableProfile p;
    p.profileId = QStringLiteral("roster_time");
    p.startTime = start;
    p.durationMinutes = length;
    p.specialSessions = std::move(specials);
    return p;
}

// A Monday, which the weekday and label checks below depend on.
const QDate kMonday(2026, 1, 5);

// A slot is listed when it starts before 17:00, even if it ends later. One that would overlap a
// special session is not shortened: it moves to the session's end, and the following slots count
// on from there.
TEST(RosterSlots, DaySlotsFollowTheTimingAndStepAroundSpecialSessions) {
    struct Case {
        const char* name;
        std::optional<TimetableProfile> profile;
        QStringList expected;
    };
    // Steps of 45 minutes from 07:30. The last slot starts at 16:30 and runs to 17:15, the end
    // that the current-slot test uses.
    const QStringList noProfile{"07:30", "08:15", "09:00", "09:45", "10:30", "11:15", "12:00",
                                "12:45", "13:30", "14:15", "15:00", "15:45", "16:30"};
    // With a break from 10:00 to 10:15, a slot at 09:45 would end at 10:30, so it moves to 10:15.
    // From 08:00 it is the 09:30 slot that would end at 10:15, and it moves too. A session
    // starting at 09:45, just where the 09:00 slot ends, does not overlap it, so that slot stays
    // and the next starts at 10:00. A session from 07:00 to 08:00 covers the 07:30 start, so the
    // day begins at 08:00.
    const Case cases[] = {
        {"no profile", std::nullopt, noProfile},
        {"break at 10:00",
         profile("07:30", 45, {special("10:00", 15)}),
         {"07:30", "08:15", "09:00", "10:15", "11:00", "11:45", "12:30", "13:15", "14:00", "14:45",
          "15:30", "16:15"}},
        {"08:00 start, same break",
         profile("08:00", 45, {special("10:00", 15)}),
         {"08:00", "08:45", "10:15", "11:00", "11:45", "12:30", "13:15", "14:00", "14:45", "15:30",
          "16:15"}},
        {"special where a slot ends",
         profile("07:30", 45, {special("09:45", 15)}),
         {"07:30", "08:15", "09:00", "10:00", "10:45", "11:30", "12:15", "13:00", "13:45", "14:30",
          "15:15", "16:00", "16:45"}},
        {"special over the start",
         profile("07:30", 45, {special("07:00", 60)}),
         {"08:00", "08:45", "09:30", "10:15", "11:00", "11:45", "12:30", "13:15", "14:00", "14:45",
          "15:30", "16:15"}},
        {"240 minutes", profile("07:30", 240), {"07:30", "11:30", "15:30"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clocks(buildDaySlots(kMonday, c.profile, RosterTiming())), c.expected) << c.name;

    // 3 minutes are read as 5: 07:30 to 16:55 in steps of five.
    const QList<QDateTime> fine = buildDaySlots(kMonday, profile("07:30", 3), RosterTiming());
    // From 07:30 to 17:00 is 570 minutes, and 570 / 5 = 114 slots.
    EXPECT_EQ(fine.size(), 114);
    EXPECT_EQ(fine.last().toString("HH:mm"), "16:55");

    // Start texts out of form fall back to the roster's own start.
    RosterTiming timing;
    // Differs from the built-in 07:30, so a fallback to the given timing can be told from a
    // fallback to the default.
    timing.dayStartTime = QStringLiteral("09:00");
    // One minute digit, an hour past 23, a minute past 59 and plain words are all refused.
    // value(0) yields an empty text on an empty list, so a day without slots fails the comparison
    // instead of crashing.
    for (const char* bad : {"7:5", "24:00", "7:60", "seven"})
        EXPECT_EQ(clocks(buildDaySlots(kMonday, profile(bad, 240), timing)).value(0), "09:00")
            << bad;
    // A one-digit hour is accepted as long as the minutes have two digits.
    EXPECT_EQ(clocks(buildDaySlots(kMonday, profile("7:05", 240), timing)).value(0), "07:05");

    // Without a timing profile, the current roster profile still brings its special sessions.
    EXPECT_EQ(clocks(buildDaySlots(kMonday, std::nullopt, RosterTiming(),
                                   profile("08:00", 45, {special("10:00", 15)})))
                  .mid(0, 4),
              (QStringList{"07:30", "08:15", "09:00", "10:15"}));
}

// Starts are compared as times, not as text: "9:30" comes before "10:00", though its first
// character sorts later. Equal starts are then ordered by title.
TEST(RosterSlots, SpecialSessionsSortByStartThenTitleIgnoringCase) {
    const auto sorted =
        sortSpecialSessions({special("10:00", 15, "snack"), special("9:30", 15, "Zeta"),
                             special("10:00", 15, "Assembly")});
    QStringList titles;
    for (const auto& s : sorted)
        titles << s.title;
    EXPECT_EQ(titles, (QStringList{"Zeta", "Assembly", "snack"}));
    // An hour that cannot be read counts as 0 and the minutes still count: 0 * 60 + 15 = 15.
    EXPECT_EQ(specialSessionSortKey("xx:15"), 15);
}

// Blanks, hyphens and slashes in a slug each become an underscore, and letter case is kept. A
// blank slug gives the centre-wide id.
TEST(RosterSlots, ProfileIdsAndTheTimingProfileOfASpace) {
    EXPECT_EQ(rosterProfileIdForTeachingSpace("Room A-1"), "roster_space_Room_A_1");
    EXPECT_EQ(rosterProfileIdForTeachingSpace("room-1/a"), "roster_space_room_1_a");
    EXPECT_EQ(rosterProfileIdForTeachingSpace("  "), "roster_time");
    EXPECT_TRUE(isRosterProfileId(" roster_space_x "));
    EXPECT_FALSE(isRosterProfileId("profile_1"));

    InstitutionTimetableState state;
    // No space is active yet, so the centre-wide profile applies.
    state.profiles = {profile("08:00", 45)};
    EXPECT_EQ(rosterTimingProfile(state)->profileId, "roster_time");
    EXPECT_EQ(activeRosterProfileId(state), "roster_time");
    // A space without its own roster profile has none, though a centre-wide one exists.
    state.activeTeachingSpaceSlug = QStringLiteral("Room A-1");
    EXPECT_FALSE(rosterTimingProfile(state));
    EXPECT_EQ(activeRosterProfileId(state), "roster_space_Room_A_1");
    // The state lists no teaching space for the active slug, so one is made with a default name
    // and capacity.
    const auto made = rosterLinkedTeachingSpace(state);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Teaching Space");
    EXPECT_EQ(made->capacity, 10);
}

// The plan compares the resulting timing and slots with those shown, so saving an unchanged
// profile reports no change.
TEST(RosterSlots, ApplyingTheSameTimingChangesNothing) {
    const TimetableProfile p = profile("08:00", 45);
    RosterTiming current;
    current.dayStartTime = QStringLiteral("08:00");
    const QList<QDateTime> shown = buildDaySlots(kMonday, p, current);
    EXPECT_FALSE(planRosterTiming(p, kMonday, current, shown).changed);
    // 300 minutes are cut to 240. With the 3 minutes read as 5 above, slot lengths are held
    // between 5 and 240.
    const RosterTimingChange longer =
        planRosterTiming(profile("08:00", 300), kMonday, current, shown);
    EXPECT_TRUE(longer.changed);
    EXPECT_EQ(longer.timing.slotLength, minutes(240));
}

TEST(RosterText, NormalisedSlots) {
    // Three or four digits are read with the last two as minutes, so "730" is 07:30. Parts are
    // padded, and values too large are cut to the limit: "25:70" gives 23:59. Text that is no
    // single clock time, such as a range or five digits, comes back unchanged, and blank text
    // gives no value.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"730", "07:30"},
        {"1545", "15:45"},
        {"7:30:00", "07:30"},
        {"9:5", "09:05"},
        {"7:3", "07:03"},
        {"25:70", "23:59"},
        {"07:30 - 08:15", "07:30 - 08:15"},
        {"  ", std::nullopt},
        {"morning", "morning"},
        {"12345", "12345"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizeSlot(in), out) << in;
}

TEST(RosterText, LooseFlags) {
    // Words are trimmed and matched in any letter case, and a number other than 0 counts as true.
    // Unknown or empty input gives no value rather than false, so a caller can tell "not said"
    // from "no".
    const std::pair<QVariant, std::optional<bool>> cases[] = {
        {QVariant(), std::nullopt},   {QVariant(true), true},    {QVariant(2), true},
        {QVariant(0.0), false},       {QVariant(" YES "), true}, {QVariant("selected"), true},
        {QVariant("Offline"), false}, {QVariant("n"), false},    {QVariant("maybe"), std::nullopt},
        {QVariant(""), std::nullopt}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(coerceBool(in), out) << in.toString().toStdString();

    // The slug key is looked at before the student number, and a numeric value becomes text. A
    // name does not serve as a slug.
    EXPECT_EQ(studentSlug({{"studentNumber", 42}}), "42");
    EXPECT_EQ(studentSlug({{"name", "x"}}), "");
    EXPECT_EQ(studentSlug({{"slug", ""}, {"studentNumber", 7}}), "") << "an empty slug counts";
}

TEST(RosterText, TonesAreFixedByTheKey) {
    EXPECT_EQ(toneFromKey(""), 0xFFB0BEC5u);
    // "a" is 97: 97 mod 8 is 1; "ab" is 97*31+98 = 3105, mod 8 is 1 too; "08:00" folds to 6.
    EXPECT_EQ(toneFromKey("a"), 0xFFA3E1CBu);
    EXPECT_EQ(toneFromKey("ab"), 0xFFA3E1CBu);
    // Folds the key here again by the same rule. The mask keeps the value within 31 bits and
    // non-negative, so h % 8 is a valid palette index.
    qint64 h = 0;
    for (QChar c : QStringLiteral("08:00"))
        h = (h * 31 + c.unicode()) & 0x7FFFFFFF;
    // The order matters: swapping two entries changes the colour of keys already in use. For the
    // emoji below, code point 0x1F600 mod 8 is 0 and picks the first entry; folding its two halves
    // separately would give 3.
    const quint32 palette[] = {0xFF8ED1FC, 0xFFA3E1CB, 0xFFF9D29D, 0xFFF5A6C7,
                               0xFFC7B9FF, 0xFFB8E986, 0xFFFFE29A, 0xFFA6E3FF};
    EXPECT_EQ(toneFromKey("08:00"), palette[h % 8]);
    // A character beyond the basic plane is one code point, not two halves.
    EXPECT_EQ(toneFromKey(QString::fromUcs4(U"\U0001F600")), palette[0x1F600 % 8]);
}

// Compares with the ISO week number (%V). Steps of three days reach every weekday over time, and
// the range takes in years with a week 53, such as 2020 and 2026. Needs a date program that reads
// a list of dates from its input with "-f -".
TEST(RosterText, WeekNumbersMatchTheSystemCalendar) {
    QStringList days;
    for (QDate d(2020, 1, 1); d <= QDate(2030, 12, 31); d = d.addDays(3))
        days << d.toString(Qt::ISODate);
    QProcess date;
    date.start(QStringLiteral("date"),
               {QStringLiteral("-f"), QStringLiteral("-"), QStringLiteral("+%V")});
    ASSERT_TRUE(date.waitForStarted());
    date.write((days.join('\n') + '\n').toUtf8());
    // Ends the program's input. Without it, date would keep waiting for more lines and the wait
    // below would time out.
    date.closeWriteChannel();
    ASSERT_TRUE(date.waitForFinished());
    const QStringList weeks =
        QString::fromUtf8(date.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Must hold before the loop, which reads both lists by the same index.
    ASSERT_EQ(weeks.size(), days.size());
    for (qsizetype i = 0; i < days.size(); ++i)
        ASSERT_EQ(weekOfYear(QDate::fromString(days[i], Qt::ISODate)), weeks[i].toInt())
            << days[i].toStdString();
}

// Years are padded to four digits. Saturday has a day label but no schedule key, and weekday
// numbers out of range are held to the working week: 7 gives Fri, 0 gives Mon.
TEST(RosterText, DayKeysAndLabels) {
    EXPECT_EQ(dayLabel(kMonday), "Mon, 05/01/2026");
    EXPECT_EQ(isoDate(QDate(987, 3, 4)), "0987-03-04");
    EXPECT_EQ(actualWeekDayLabelForDay(QDate(2026, 1, 10)), "Sat");
    EXPECT_EQ(scheduleKeyForDay(QDate(2026, 1, 10)), "");
    EXPECT_EQ(weekdayKey(7), "Fri");
    EXPECT_EQ(weekdayKey(0), "Mon");
    // The space is trimmed, and the separator stays even when there is no space.
    EXPECT_EQ(rosterCacheKeyFor(kMonday, " room "), "2026-01-05|room");
    EXPECT_EQ(rosterCacheKeyFor(kMonday, ""), "2026-01-05|");
}

TEST(RosterText, SessionCodesSlugsAndAssignmentKeys) {
    // The name's letters and digits, in capitals, are cut to four and followed by the minutes:
    // "Room 2" gives ROOM + 45, "R2" gives R2 + 30. A name with neither uses AUTO.
    EXPECT_EQ(defaultSessionCodeForSpace("Room 2", minutes(45)), "ROOM45");
    EXPECT_EQ(defaultSessionCodeForSpace("R2", minutes(30)), "R230");
    EXPECT_EQ(defaultSessionCodeForSpace("#!*", minutes(45)), "AUTO45");
    // The slug is what stands between the braces. With nothing between them, the text is kept as
    // it is.
    EXPECT_EQ(cleanSlug("  corvanta:{abc}  "), "abc");
    EXPECT_EQ(cleanSlug("{}"), "{}");
    EXPECT_EQ(rosterSlotSessionAssignmentKey(QDate(2025, 3, 4), " 08:15 "), "2025-03-04|08:15");

    // Older entries are keyed by clock alone. Moving them adds the given day and trims both sides;
    // entries that already have a date keep it, and those with a blank key or value are dropped.
    const affiliated::SlotAssignments old{
        {" 08:15 ", " s1 "}, {"2025-01-01|09:00", "s2"}, {"", "x"}, {"10:00", " "}};
    EXPECT_TRUE(hasLegacySlotAssignments(old));
    const affiliated::SlotAssignments moved = migratedSlotAssignments(old, QDate(2025, 3, 4));
    EXPECT_EQ(moved, (affiliated::SlotAssignments{{"2025-03-04|08:15", "s1"},
                                                  {"2025-01-01|09:00", "s2"}}));
    // Moved entries no longer count as legacy, so a second pass would not put them on another day.
    EXPECT_FALSE(hasLegacySlotAssignments(moved));
}

// Run under TZ=Africa/Johannesburg and TZ=UTC.
TEST(RosterClock, CurrentSlotAndTodayOnTheLocalCalendar) {
    const QDate day = kMonday;
    const QList<QDateTime> slotList = buildDaySlots(day, std::nullopt, RosterTiming());
    const auto at = [&](const char* clock) {
        return QDateTime(day, QTime::fromString(QString::fromLatin1(clock), "HH:mm:ss"));
    };
    // Index 1 is the 08:15 slot. A time before the first slot or at the last slot's end of 17:15
    // gives -1.
    EXPECT_EQ(currentSlotIndex(at("08:15:00"), slotList, {}, minutes(45)), 1) << "start inclusive";
    EXPECT_EQ(currentSlotIndex(at("08:14:59"), slotList, {}, minutes(45)), 0);
    EXPECT_EQ(currentSlotIndex(at("07:00:00"), slotList, {}, minutes(45)), -1);
    EXPECT_EQ(currentSlotIndex(at("17:15:00"), slotList, {}, minutes(45)), -1) << "end exclusive";
    // The same instant given in UTC finds the same slot.
    EXPECT_EQ(currentSlotIndex(at("08:15:00").toUTC(), slotList, {}, minutes(45)), 1);

    EXPECT_TRUE(isViewingToday(at("23:59:00"), day));
    EXPECT_FALSE(isViewingToday(at("23:59:00"), day.addDays(1)));
    // 10 January 2026 is a Saturday, so even the same date does not count as today.
    EXPECT_FALSE(isViewingToday(QDateTime(QDate(2026, 1, 10), QTime(9, 0)), QDate(2026, 1, 10)))
        << "never today at weekends";
}

using schedule::AttendanceResponse;

// Both spellings must give equal answers, although the learner is padded with blanks in one and
// the slots are written "9:00" and "09:00:00".
TEST(Attendance, AnswersReadBothKeySpellingsAndNormaliseTheirSlot) {
    const AttendanceResponse camel =
        AttendanceResponse::fromJson(Json{{"studentSlug", " ann "},
                                          {"day", "2026-01-05"},
                                          {"slot", "9:00"},
                                          {"teachingSpaceSlug", "r1"},
                                          {"classSessionSlug", "s1"},
                                          {"requestType", "attending"},
                                          {"status", "pending"},
                                          {"updatedAt", "2026-01-05T10:00:00Z"}});
    const AttendanceResponse snake =
        AttendanceResponse::fromJson(Json{{"student_slug", "ann"},
                                          {"day", "2026-01-05"},
                                          {"slot", "09:00:00"},
                                          {"teaching_space_slug", "r1"},
                                          {"class_session_slug", "s1"},
                                          {"request_type", "attending"},
                                          {"status", "pending"},
                                          {"updated_at", "2026-01-05T10:00:00Z"}});
    EXPECT_EQ(camel, snake);
    EXPECT_EQ(camel.slot, "09:00");
    // Just zero seconds are dropped; other seconds and unreadable texts stay as given.
    EXPECT_EQ(AttendanceResponse::normalizeSlot("09:00:30"), "09:00:30");
    EXPECT_EQ(AttendanceResponse::normalizeSlot("9h00"), "9h00");
    // A missing time reads as the start of 1970, so an undated answer loses to a dated one when
    // the latest is chosen.
    EXPECT_EQ(AttendanceResponse::fromJson(Json::object()).updatedAt,
              QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
}

TEST(Attendance, TheLatestMatchingAnswerOfALearnerAlias) {
    const auto answer = [](const char* slug, const char* type, const char* at) {
        Json j{{"studentSlug", slug},       {"day", "2026-01-05"},    {"slot", "08:00"},
               {"teachingSpaceSlug", "r1"}, {"classSessionSlug", ""}, {"requestType", type}};
        // Leaves the key out altogether, to build an undated answer.
        if (*at)
            j["updatedAt"] = at;
        return AttendanceResponse::fromJson(j);
    };
    const QSet<QString> learner =
        AttendanceResponse::aliases({{"slug", "ann"}, {"studentNumber", "123"}});
    EXPECT_TRUE(learner.contains("123"));
    // "00123" matches alias "123" because leading zeros are ignored, and its 11:00 answer beats
    // ann's from 10:00. The 12:00 one is later, but its request type does not count, and the
    // undated one is the oldest.
    const QList<AttendanceResponse> answers{
        answer("ann", "attending", "2026-01-05T10:00:00Z"),
        answer("00123", "not_attending", "2026-01-05T11:00:00Z"),
        answer("ann", "asked_about", "2026-01-05T12:00:00Z"), answer("ann", "do_at_home", "")};
    // The asked slot "8:00" is normalised too, or it would not meet the stored "08:00".
    const auto found =
        AttendanceResponse::forBooking(answers, "2026-01-05", "r1", "", "8:00", learner);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->requestType, "not_attending");
    EXPECT_FALSE(
        AttendanceResponse::forBooking(answers, "2026-01-05", "r1", "s1", "08:00", learner))
        << "an empty session matches only an empty session";
    // A number made of zeros keeps one of them instead of becoming empty.
    EXPECT_TRUE(AttendanceResponse::aliases({{"studentNumber", "000"}}).contains("0"));
    // An empty alias would match answers that carry no learner, so a blank slug adds none.
    EXPECT_FALSE(AttendanceResponse::aliases({{"slug", " "}}).contains(""));
}

TEST(Attendance, RosterLabels) {
    const auto label = [](const char* type, const char* status) {
        return AttendanceResponse::fromJson(Json{{"requestType", type}, {"status", status}})
            .rosterLabel();
    };
    // An approved status adds nothing to an attending label, while a home request shows it. A
    // declined or canceled home request carries the status word itself, matched in lower case, and
    // an unknown request type is labelled as a home request.
    EXPECT_EQ(label("attending", "approved"), "Parent: Attending");
    EXPECT_EQ(label("not_attending", ""), "Parent: Can’t make it");
    EXPECT_EQ(label("do_at_home", "approved"), "Home requested · Approved");
    EXPECT_EQ(label("do_at_home", "declined"), "Parent: Home requested · declined");
    EXPECT_EQ(label("do_at_home", "Declined"), "Parent: Home requested");
    EXPECT_EQ(label("other", "canceled"), "Parent: Home requested · canceled");
}

} // namespace
