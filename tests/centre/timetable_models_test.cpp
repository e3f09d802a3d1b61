/*
 * Checks how timetable records are read from JSON and written back, how a readable text colour is
 * picked, and how a slot finds its session for a given day. Most tests pass a small JSON text
 * through parse() into a reader and compare single fields, which pins the key aliases, the
 * defaults and the limits. The colour test compares the code with a separate computation, and the
 * slot test runs a table of days. Nothing here needs a gateway, a store or an event loop.
 */
#include "app/core/errors.h"
#include "app/features/affiliated/timetable_models.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::affiliated;
using tessaly::contract::ClassSession;
using tessaly::contract::TeachingSpace;

namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

// The WCAG 2.0 relative luminance, worked from the 8-bit channels.
double wcagLuminance(int r, int g, int b) {
    // Scales a channel to 0..1 and undoes the sRGB curve, with a straight line near black and a
    // power above it: 0xC4 is 196, so c is about 0.769 and the result about 0.552.
    const auto lin = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so the luminance of a grey is just its one linearised channel.
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

} // namespace

TEST(TimetableProfileRead, AnEmptyMapGivesTheDefaults) {
    const TimetableProfile p = TimetableProfile::fromJson(Json::object());
    // The id stays empty while the other fields checked below get usable values, so a missing id
    // is not hidden by a default.
    EXPECT_EQ(p.profileId, "");
    EXPECT_EQ(p.profileName, "Tessaly");
    EXPECT_EQ(p.teachingSpaceName, "Tessaly");
    EXPECT_EQ(p.classSessionName, "Tessaly");
    EXPECT_EQ(p.teachingSpaceCapacity, 10);
    EXPECT_EQ(p.classSessionCode, "011");
    EXPECT_EQ(p.startTime, "08:00");
    EXPECT_EQ(p.durationMinutes, 45);
    EXPECT_EQ(p.teachingSpaceColour, "#673AB7");
    EXPECT_EQ(p.classSessionColour, "#5FBF3F");
    EXPECT_EQ(p.languageKey, "english");
    EXPECT_EQ(p.levelCode, "grade 2");
    EXPECT_TRUE(p.assignments().isEmpty());
    EXPECT_TRUE(p.specialSessions.isEmpty());
    // Holds for an absent updatedAt as well as for an empty one.
    EXPECT_EQ(p.updatedAt.value_or(QString()), "");
}

// An id is looked for in profileId, then classSessionSlug, then teachingSpaceSlug. A blank text
// counts as missing and passes the search on, as in the second case, and a number is taken as its
// text, 12 giving "12".
TEST(TimetableProfileRead, FieldsComeFromTheirAliasesInOrder) {
    struct Case {
        const char* map;
        QString id;
    } cases[] = {
        {R"({"classSessionSlug":"mon-am","teachingSpaceSlug":"room-a"})", "mon-am"},
        {R"({"profileId":"  ","classSessionSlug":" ","teachingSpaceSlug":"room-a"})", "room-a"},
        {R"({"profileId":12})", "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimetableProfile::fromJson(parse(c.map)).profileId, c.id) << c.map;

    // One plain colour key fills both colours when neither has a key of its own.
    const TimetableProfile colour = TimetableProfile::fromJson(parse(R"({"colour":"#112233"})"));
    EXPECT_EQ(colour.teachingSpaceColour, "#112233");
    EXPECT_EQ(colour.classSessionColour, "#112233");
}

// A value that can be read is cut to a whole number and then raised to 1, so 0.4 becomes 0 and
// then 1, and a zero does not turn into the default. A value that can't be read passes the search
// on to the next alias: "12.5" as text is no whole number, so the capacity of 7 is used, or 10
// when there is no alias. The number 12.9 is cut to 12, though.
TEST(TimetableProfileRead, WholeNumbersAreReadTolerantlyAndRaisedToOne) {
    struct Case {
        const char* map;
        int capacity;
    } cases[] = {
        {R"({"teachingSpaceCapacity":0})", 1},
        {R"({"teachingSpaceCapacity":"0"})", 1},
        {R"({"teachingSpaceCapacity":-3})", 1},
        {R"({"teachingSpaceCapacity":0.4})", 1},
        {R"({"teachingSpaceCapacity":" 12 "})", 12},
        {R"({"teachingSpaceCapacity":12.9})", 12},
        {R"({"teachingSpaceCapacity":"12.5"})", 10},
        {R"({"teachingSpaceCapacity":"12.5","capacity":7})", 7},
        {R"({"teachingSpaceCapacity":"forty"})", 10},
        {R"({"teachingSpaceCapacity":null,"capacity":"30"})", 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimetableProfile::fromJson(parse(c.map)).teachingSpaceCapacity, c.capacity)
            << c.map;
}

// A container of the wrong kind throws instead of falling back to a default, unlike the single
// fields above. Callers that read stored or served profiles have to expect that.
TEST(TimetableProfileRead, AssignmentsAndSpecialSessionsMustHaveTheirKind) {
    EXPECT_THROW(TimetableProfile::fromJson(parse(R"({"slotSessionAssignments":["a"]})")),
                 TessalyException);
    EXPECT_THROW(TimetableProfile::fromJson(parse(R"({"specialSessions":{"a":1}})")),
                 TessalyException);
    // The null under the first key lets the snake_case alias supply the map. Its keys and values
    // are trimmed and 5 becomes "5". In the list, the text "skip" is no object and is dropped, so
    // two sessions remain, and the one with only a colour gets its title and start time from the
    // defaults.
    const TimetableProfile second = TimetableProfile::fromJson(parse(
        R"({"slotSessionAssignments":null,"slot_session_assignments":{" 07:30 ":" a ","08:15":5},
            "special_sessions":[{"title":"Lunch","duration":"30"},"skip",{"color":"#000000"}]})"));
    EXPECT_EQ(second.assignments(), (SlotAssignments{{"07:30", "a"}, {"08:15", "5"}}));
    ASSERT_EQ(second.specialSessions.size(), 2);
    EXPECT_EQ(second.specialSessions[0].title, "Lunch");
    EXPECT_EQ(second.specialSessions[0].durationMinutes, 30);
    EXPECT_EQ(second.specialSessions[1].title, "Break");
    EXPECT_EQ(second.specialSessions[1].colour, "#000000");
    EXPECT_EQ(second.specialSessions[1].startTime, "10:00");
}

TEST(TimetableProfileWrite, KeysInOrderAndUpdatedAtOnlyWhenSet) {
    TimetableProfile p; // built in code: no assignments map
    p.profileId = QStringLiteral("roster_time");
    // A blank updatedAt is treated as not set, so its key must be missing from the list below.
    p.updatedAt = QStringLiteral("  ");
    const Json out = p.toJson();
    QStringList keys;
    // Collects the keys as the object yields them, so a key moved in toJson() fails the comparison
    // even if its value is right.
    for (auto it = out.begin(); it != out.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.join(','),
              "profileId,profileName,teachingSpaceName,teachingSpaceCapacity,teachingSpaceSlug,"
              "classSessionSlug,classSessionName,classSessionCode,therapistSlug,startTime,"
              "durationMinutes,teachingSpaceColour,classSessionColour,languageKey,levelCode,"
              "slotSessionAssignments,specialSessions");
    // A profile without a map still writes an empty object, so the key is there in either case.
    EXPECT_EQ(out["slotSessionAssignments"], Json::object());

    p.updatedAt = QStringLiteral("2024-05-06T08:00:00Z");
    p.specialSessions = {TimetableSpecialSession{}};
    const Json again = p.toJson();
    EXPECT_EQ(again["updatedAt"], "2024-05-06T08:00:00Z");
    // Compares the dumped text, which pins the order of the keys along with the default values.
    EXPECT_EQ(
        again["specialSessions"][0].dump(),
        R"({"id":"","title":"Break","startTime":"10:00","durationMinutes":15,"colour":"#EF6C00"})");
    // What is written reads back the same.
    EXPECT_EQ(TimetableProfile::fromJson(again).toJson(), again);
}

TEST(TimetableProfileWrite, CopyKeepsWhatIsNotGivenAndAlwaysHasAMap) {
    TimetableProfile p;
    p.profileId = QStringLiteral("a");
    p.updatedAt = QStringLiteral("then");
    TimetableProfile::Changes c;
    c.startTime = QStringLiteral("07:30");
    const TimetableProfile copy = p.copyWith(c);
    EXPECT_EQ(copy.profileId, "a");
    EXPECT_EQ(copy.startTime, "07:30");
    EXPECT_EQ(copy.updatedAt, QStringLiteral("then"));
    // The source profile was built in code and has no map, while the copy holds an empty one. Code
    // that tells the two apart will see a copy as different from its source.
    ASSERT_TRUE(copy.slotSessionAssignments.has_value());
    EXPECT_TRUE(copy.slotSessionAssignments->isEmpty());
}

TEST(TimetableRecords, SummariesAndTherapistsReadTheirKeys) {
    // The map holds both slug and class_session_slug, and the specific key wins over the general
    // one. The duration "0" is read from text and raised to 1, as a capacity is.
    const ClassSession s = affiliated::readClassSession(parse(
        R"({"slug":"x","class_session_slug":"cs","displayName":"Phonics","durationMinutes":"0",
                  "levelCode":"g1","teachingSpaceSlug":"room-a","classSessionColour":"#000000"})"));
    EXPECT_EQ(s.slug, "cs");
    EXPECT_EQ(s.name, "Phonics");
    EXPECT_EQ(s.duration, 1);
    EXPECT_EQ(s.levelCode, "g1");
    EXPECT_EQ(s.teachingSpaceSlug, "room-a");
    EXPECT_EQ(s.colour, "#000000");
    EXPECT_EQ(s.code, "011");

    const TeachingSpace t =
        affiliated::readTeachingSpace(parse(R"({"teachingSpaceSlug":"r1","capacity":"4"})"));
    EXPECT_EQ(t.slug, "r1");
    EXPECT_EQ(t.capacity, 4);
    // Both a space without a colour and one with an unreadable colour end in the same opaque
    // purple, so drawing code gets a valid colour either way.
    EXPECT_EQ(affiliated::spaceColour(t).rgba(), 0xFF673AB7u);
    EXPECT_EQ(affiliated::spaceColour(affiliated::readTeachingSpace(parse(R"({"colour":"nope"})")))
                  .rgba(),
              0xFF673AB7u);

    // Without keys closer to the record, the slug comes from uid, the name from the email and the
    // role from tenantRole.
    const TimetableTherapist th =
        TimetableTherapist::fromJson(parse(R"({"uid":"u1","email":"a@b","tenantRole":"staff"})"));
    EXPECT_EQ(th.slug, "u1");
    EXPECT_EQ(th.name, "a@b");
    EXPECT_EQ(th.role, "staff");
    EXPECT_EQ(TimetableTherapist::fromJson(Json::object()), TimetableTherapist{});
}

TEST(TimetableColours, ReadableForegroundAgreesWithTheLuminanceRule) {
    struct Case {
        int r, g, b;
        double luminance;
    } cases[] = {{0xC4, 0xC4, 0xC4, 0.552}, {0xC3, 0xC3, 0xC3, 0.546}};
    // These two neighbouring greys lie on either side of the 0.55 limit, with 0.552 above and
    // 0.546 below, which ties the helper to known numbers before it judges the code.
    for (const Case& c : cases)
        EXPECT_NEAR(wcagLuminance(c.r, c.g, c.b), c.luminance, 0.0005);
    // Every grey and a sweep of colours fall on the side the independent computation gives.
    for (int v = 0; v < 256; v += 3) {
        for (const QColor colour : {QColor(v, v, v), QColor(v, 255 - v, 128), QColor(255, v, 0)}) {
            // Above 0.55 the background counts as light and takes black text; at or below it the
            // text is white.
            const bool dark = wcagLuminance(colour.red(), colour.green(), colour.blue()) > 0.55;
            EXPECT_EQ(readableForeground(colour), dark ? QColor(Qt::black) : QColor(Qt::white))
                << colour.name().toStdString();
        }
    }
    TimetableSpecialSession s;
    // The default #EF6C00 has a luminance of about 0.29, so its text is white. White itself has
    // 1.0 and takes black below.
    EXPECT_EQ(s.foreground(), QColor(Qt::white));
    s.colour = QStringLiteral("zz");
    EXPECT_EQ(s.foreground(), QColor(Qt::white)) << "the fallback orange";
    s.colour = QStringLiteral("#FFFFFF");
    EXPECT_EQ(s.foreground(), QColor(Qt::black));
}

// A dated key repeats every week on its weekday from its own date on. For 27 May both Mondays
// match and the later one, 20 May, gives "b" after trimming. For 13 May that key still lies ahead,
// so 6 May gives "a".
TEST(RecurringSlotSession, TheLatestDatedKeyOfTheWeekdayWins) {
    // 2024-05-06 and 2024-05-20 are Mondays; 2024-05-14 a Tuesday, 2024-05-05 a Sunday.
    const SlotAssignments dated{{"2024-05-06|07:30", "a"}, {"2024-05-20|07:30", " b "}};
    // A key with no date serves the days that no dated key matches. Tuesday 14 May gives "every",
    // while Monday 27 May still gives "b", as a dated key goes first.
    SlotAssignments withDefault = dated;
    withDefault.append(qMakePair(QStringLiteral("07:30"), QStringLiteral("every")));
    struct Case {
        const SlotAssignments* map;
        QDate day;
        QString slot;
        QString expected;
    } cases[] = {
        {&dated, {2024, 5, 27}, "07:30", "b"},
        {&dated, {2024, 5, 27}, " 07:30 ", "b"},
        {&dated, {2024, 5, 13}, "07:30", "a"},
        {&dated, {2024, 5, 20}, "07:30", "b"},
        {&dated, {2024, 5, 14}, "07:30", ""},
        {&dated, {2024, 5, 5}, "07:30", ""},
        {&withDefault, {2024, 5, 14}, "07:30", "every"},
        {&withDefault, {2024, 5, 5}, "07:30", "every"},
        {&withDefault, {2024, 5, 27}, "07:30", "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recurringSlotSession(*c.map, QDateTime(c.day, QTime(15, 0)), c.slot), c.expected)
            << c.day.toString(Qt::ISODate).toStdString() << " " << c.slot.toStdString();

    // The day asked for is a Monday, so a looser reading would match the first two keys. A third
    // part, a space before the slot and an unreadable date each make a key match nothing, and the
    // result is empty.
    const SlotAssignments odd{{"2024-05-06|07:30|x", "three"},
                              {"2024-05-06| 07:30", "spaced"},
                              {"not-a-date|07:30", "bad"}};
    EXPECT_EQ(recurringSlotSession(odd, QDateTime(QDate(2024, 5, 27), QTime()), "07:30"), "");
    // Both keys name the same Monday, so neither is later. The first in the list is kept, which
    // makes the order of the assignments matter.
    const SlotAssignments tie{{"2024-05-06|07:30", "first"},
                              {"2024-05-06T00:00:00|07:30", "second"}};
    EXPECT_EQ(recurringSlotSession(tie, QDateTime(QDate(2024, 5, 13), QTime()), "07:30"), "first");
}
