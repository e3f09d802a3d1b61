/*
 * Checks how a lesson is read from JSON, refused, written back, shown and answered, and how the
 * centre's clock is worked out. The reading tests start from one valid object and change it, so a
 * failure points to the changed field. Reading throws when a required field is missing or
 * malformed but drops a bad colour quietly. The clock tests pass the instant in, first at two
 * chosen moments and then in a long sweep against the installed zone data.
 */
#include "app/features/centre_schedule/centre_lesson.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::centre_schedule;

namespace {

Json baseLesson() {
    return Json{{"studentSlug", "kiran"},      {"centreId", "c1"},
                {"day", "2025-03-04"},         {"slot", "09:00"},
                {"teachingSpaceSlug", "blue"}, {"classSessionSlug", "readers"}};
}

// Turns the expected refusal into an empty result, after checking that its message is the same for
// each bad field. An exception of another type is not caught and fails the test.
std::optional<ParentCentreLesson> tryRead(const Json& map) {
    try {
        return ParentCentreLesson::fromJson(map);
    } catch (const CentreScheduleFormatError& e) {
        EXPECT_EQ(e.message(), "Invalid centre lesson");
        return std::nullopt;
    }
}

} // namespace

TEST(ParentCentreLesson, ReadsOrRefusesEachField) {
    struct Case {
        const char* name;
        const char* key;
        Json value; // null removes the key
        bool valid;
    };
    // The day must be a real date in the padded form YYYY-MM-DD, with outer spaces allowed; 2025
    // is no leap year, so 29 February is refused. The slot need not look like a time: the number
    // 930 is accepted.
    const QList<Case> cases{
        {"trimmed day", "day", " 2025-03-04 ", true},
        {"date-time day", "day", "2025-03-04T00:00:00", false},
        {"no such date", "day", "2025-02-29", false},
        {"unpadded day", "day", "2025-3-4", false},
        {"day without dashes", "day", "20250304", false},
        {"blank slot", "slot", "   ", false},
        {"no learner", "studentSlug", nullptr, false},
        {"no centre", "centreId", nullptr, false},
        {"no end, status or room", "endTime", nullptr, true},
        {"numeric slot", "slot", 930, true},
    };
    for (const Case& c : cases) {
        Json map = baseLesson();
        if (c.value.is_null())
            map.erase(c.key);
        else
            map[c.key] = c.value;
        EXPECT_EQ(tryRead(map).has_value(), c.valid) << c.name;
    }
    // These four keys are enough: without a teaching space or class the lesson is still read.
    EXPECT_EQ(tryRead(Json{{"day", " 2025-03-04 "},
                           {"slot", "9:00"},
                           {"studentSlug", "a"},
                           {"centreId", "c"}})
                  ->day,
              QDate(2025, 3, 4));
}

TEST(ParentCentreLesson, TakesOnlySixDigitColours) {
    struct Case {
        Json value;
        std::optional<QString> written;
    };
    // A colour counts only as a string of # and six hex digits, written in lower case. The other
    // forms, even one with a leading space, are left out while the lesson itself stays valid.
    const QList<Case> cases{{"#ABCDEF", QStringLiteral("#abcdef")},
                            {"ABCDEF", std::nullopt},
                            {"#abc", std::nullopt},
                            {0xABCDEF, std::nullopt},
                            {" #ABCDEF", std::nullopt}};
    for (const Case& c : cases) {
        Json map = baseLesson();
        map["classSessionColour"] = c.value;
        map["teachingSpaceColour"] = c.value;
        const Json out = ParentCentreLesson::fromJson(map).toJson();
        for (const char* key : {"classSessionColour", "teachingSpaceColour"}) {
            if (c.written)
                EXPECT_EQ(json::toQString(out[key]), *c.written) << c.value.dump();
            else
                EXPECT_FALSE(out.contains(key)) << c.value.dump();
        }
    }
}

TEST(ParentCentreLesson, WritesItsFixedFormAndReadsItBack) {
    Json map = baseLesson();
    map["endTime"] = "09:45";
    map["classSessionColour"] = "#00FF10";
    map["status"] = "Booked";
    map["ignored"] = true;
    const ParentCentreLesson lesson = ParentCentreLesson::fromJson(map);
    const Json out = lesson.toJson();
    // Keys are compared in iteration order, so Json has to keep the order of insertion rather than
    // sort. Names absent from the input, such as teachingSpaceName, are still written; the unset
    // teachingSpaceColour is not.
    QStringList keys;
    for (auto it = out.begin(); it != out.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.join(u','),
              "studentSlug,centreId,day,slot,teachingSpaceName,classSessionName,"
              "teachingSpaceSlug,classSessionSlug,status,target,requestType,requestStatus,"
              "endTime,classSessionColour");
    EXPECT_EQ(ParentCentreLesson::fromJson(out), lesson);
    EXPECT_EQ(lesson.key(), "c1|kiran|2025-03-04|09:00|blue|readers");
    EXPECT_EQ(ParentCentreLesson::dayIso(QDate(987, 1, 2)), "0987-01-02");
}

TEST(ParentCentreLesson, ShowsTimeAnswerAndWhetherItCanBeAnswered) {
    ParentCentreLesson l = ParentCentreLesson::fromJson(baseLesson());
    l.endTime = QStringLiteral("10:00");
    EXPECT_EQ(l.displayTime(), "09:00 – 10:00");
    // An unpadded slot is shown alone, although an end is set.
    l.slot = QStringLiteral("9:00");
    EXPECT_EQ(l.displayTime(), "9:00");

    struct Label {
        const char* type;
        const char* status;
        const char* label;
    };
    // A rejection overrides the type and is found despite its capital, while approved must match
    // in lower case: Approved leaves the label at requested.
    for (const Label& c : QList<Label>{
             {"attending", "Rejected", "Your request was rejected"},
             {"do_at_home", "Approved", "Home lesson requested"},
             {"do_at_home", "approved", "Home lesson approved"},
             {"not_attending", "", "You marked can’t make it"},
             {"attending", "requested", "You marked attending"},
             {"", "", ""},
         }) {
        l.requestType = QString::fromUtf8(c.type);
        l.requestStatus = QString::fromUtf8(c.status);
        EXPECT_EQ(l.responseLabel(), QString::fromUtf8(c.label)) << c.type << " " << c.status;
    }

    // One minute before midnight a 09:00 lesson of the same day can still be answered, since days
    // are compared and not times. A finished, cancelled or home lesson cannot be, even on a later
    // day.
    const QDateTime now(QDate(2025, 3, 4), QTime(23, 59));
    struct Respond {
        QDate day;
        const char* status;
        const char* target;
        bool can;
    };
    for (const Respond& c : QList<Respond>{{QDate(2025, 3, 4), "", "", true},
                                           {QDate(2025, 3, 3), "", "", false},
                                           {QDate(2025, 3, 9), "Done", "", false},
                                           {QDate(2025, 3, 9), "CANCELLED", "", false},
                                           {QDate(2025, 3, 9), "", "HOME", false}}) {
        ParentCentreLesson r = l;
        r.day = c.day;
        r.status = QString::fromUtf8(c.status);
        r.target = QString::fromUtf8(c.target);
        EXPECT_EQ(r.canRespond(now), c.can) << c.day.toString().toStdString() << c.status;
    }

    l.requestType = QStringLiteral("not_attending");
    l.requestStatus = QStringLiteral("declined");
    // A declined answer no longer counts as chosen. Answering again sets the status to requested,
    // which makes the new choice count.
    EXPECT_EQ(l.selection(), "");
    const ParentCentreLesson answered = l.withResponse(QStringLiteral("attending"));
    EXPECT_EQ(answered.requestType, "attending");
    EXPECT_EQ(answered.requestStatus, "requested");
    EXPECT_EQ(answered.responseLabel(), "You marked attending");
    EXPECT_EQ(answered.selection(), "attending");
}

TEST(CentreScheduleNow, IsTwoHoursAheadOfUtcWithoutFractions) {
    const Qt::TimeSpec utc = Qt::UTC;
    EXPECT_EQ(centreScheduleNow(QDateTime(QDate(2025, 3, 4), QTime(23, 30), utc)),
              QDateTime(QDate(2025, 3, 5), QTime(1, 30)));
    // Fractions are cut off, not rounded: 23:59:59.900 rounded up would land on 5 March, and the
    // day decides whether a lesson can be answered.
    EXPECT_EQ(centreScheduleNow(QDateTime(QDate(2025, 3, 4), QTime(21, 59, 59, 900), utc)),
              QDateTime(QDate(2025, 3, 4), QTime(23, 59, 59)));
}

// The fixed offset holds as long as the centre's zone keeps no daylight saving; this sweep over
// the installed zone data records that limit (the last change there was in 1944).
TEST(CentreScheduleNow, MatchesTheCentreZoneFrom2000To2037) {
    const QTimeZone centre("Africa/Johannesburg");
    ASSERT_TRUE(centre.isValid()) << "no zone data installed";
    QDateTime instant(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime end(QDate(2038, 1, 1), QTime(0, 0), Qt::UTC);
    int checked = 0;
    while (instant < end) {
        const QDateTime wall = instant.toTimeZone(centre);
        const QDateTime ours = centreScheduleNow(instant);
        // Date and time are compared apart because == on two QDateTime values in different zones
        // compares instants, not what the clock shows.
        ASSERT_EQ(ours.date(), wall.date()) << instant.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(ours.time(), wall.time()) << instant.toString(Qt::ISODate).toStdString();
        // The step is a week plus 3:17:13, so the samples drift through the hours of the day as
        // well as the seasons. It is 616633 seconds, which gives 1945 samples before 2038.
        instant = instant.addSecs(7 * 24 * 3600 + 3 * 3600 + 17 * 60 + 13);
        ++checked;
    }
    EXPECT_GT(checked, 1900);
}
