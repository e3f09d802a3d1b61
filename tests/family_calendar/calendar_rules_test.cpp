// The calendar's day rules: day texts, which days a repeating item falls on, occurrence
// numbers and the day walk across clock changes; and the owner key of a child's player token.
#include "app/features/family_calendar/calendar_dates.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "tests/family_calendar/calendar_fakes.h"
#include "tests/support/test_paths.h"
#include "tests/support/zone_scope.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Checks the calendar's free functions against fixed tables and, where python3 is installed,
// against a Python script run as a child process. A date case is a timing object in JSON text,
// parsed here, plus a day text; the same pair goes to calendarOccurs and calendarOccurrence, which
// answer two separate questions. The token cases start from one set of valid claims and spoil one
// thing at a time. The tests share no state and can run in any order.
Json timingOf(const char* text) {
    return Json::parse(text);
}

TEST(CalendarDates, DayTextsRepeatsAndOccurrencesAsOneTable) {
    // The year is padded to four digits, so sorting day texts as text also sorts them by date.
    EXPECT_EQ(calendarDate(QDate(2025, 3, 5)), QStringLiteral("2025-03-05"));
    EXPECT_EQ(calendarDate(QDate(987, 11, 2)), QStringLiteral("0987-11-02"));

    struct Case {
        const char* timing;
        const char* day;
        bool occurs;
        // The value -1 means that the number is not compared, as for the day before the series
        // starts.
        qint64 occurrence;
    };
    // The number does not depend on whether the day occurs. Weekly counts whole weeks: 8 January
    // is 7 days on, so 1, and 22 January gives 3 although until has passed. The value "none" stays
    // at 0 a week later, while an unknown value counts days, so 24 February is 14 after the 10th.
    // The until day itself still counts. 31 February must not roll over to 3 March, which is why
    // that row asks about 3 March.
    const Case cases[] = {
        // Weekly from Wednesday 2025-01-01 through 2025-01-15.
        {R"({"date":"2025-01-01","until":"2025-01-15","recurrence":"weekly"})", "2024-12-25", false,
         -1},
        {R"({"date":"2025-01-01","until":"2025-01-15","recurrence":"weekly"})", "2025-01-01", true,
         0},
        {R"({"date":"2025-01-01","until":"2025-01-15","recurrence":"weekly"})", "2025-01-02", false,
         0},
        {R"({"date":"2025-01-01","until":"2025-01-15","recurrence":"weekly"})", "2025-01-08", true,
         1},
        {R"({"date":"2025-01-01","until":"2025-01-15","recurrence":"weekly"})", "2025-01-15", true,
         2},
        {R"({"date":"2025-01-01","until":"2025-01-15","recurrence":"weekly"})", "2025-01-22", false,
         3},
        // Weekdays from Saturday 2025-01-04: first on Monday.
        {R"({"date":"2025-01-04","recurrence":"weekdays"})", "2025-01-04", false, 0},
        {R"({"date":"2025-01-04","recurrence":"weekdays"})", "2025-01-05", false, 1},
        {R"({"date":"2025-01-04","recurrence":"weekdays"})", "2025-01-06", true, 2},
        {R"({"date":"2025-01-04","recurrence":"weekdays"})", "2025-01-10", true, 6},
        {R"({"date":"2025-01-04","recurrence":"weekdays"})", "2025-01-11", false, 7},
        // Weekdays count calendar days: Friday 2025-01-03 to Monday is 3.
        {R"({"date":"2025-01-03","recurrence":"weekdays"})", "2025-01-06", true, 3},
        // Daily with until equal to and before date.
        {R"({"date":"2025-01-01","recurrence":"daily"})", "2025-01-03", true, 2},
        {R"({"date":"2025-02-10","until":"2025-02-10","recurrence":"daily"})", "2025-02-10", true,
         0},
        {R"({"date":"2025-02-10","until":"2025-02-10","recurrence":"daily"})", "2025-02-11", false,
         1},
        {R"({"date":"2025-02-10","until":"2025-02-09","recurrence":"daily"})", "2025-02-10", false,
         0},
        // One day only: "none", an unknown value, no recurrence at all.
        {R"({"date":"2025-02-10","recurrence":"none"})", "2025-02-10", true, 0},
        {R"({"date":"2025-02-10","recurrence":"none"})", "2025-02-17", false, 0},
        {R"({"date":"2025-02-10","until":"2025-02-01","recurrence":"none"})", "2025-02-10", false,
         0},
        {R"({"date":"2025-02-10","recurrence":"fortnightly"})", "2025-02-10", true, 0},
        {R"({"date":"2025-02-10","recurrence":"fortnightly"})", "2025-02-24", false, 14},
        {R"({"date":"2025-02-10"})", "2025-02-10", true, 0},
        {R"({"date":"2025-02-10"})", "2025-02-11", false, 1},
        // A date that does not parse never occurs.
        {R"({"date":"10/02/2025","recurrence":"daily"})", "2025-02-10", false, 0},
        {R"({"date":"2025-02-31","recurrence":"daily"})", "2025-03-03", false, 0},
        {R"({"date":2025,"recurrence":"daily"})", "2025-03-03", false, 0},
        {R"({"recurrence":"daily"})", "2025-03-03", false, 0},
    };
    for (const Case& c : cases) {
        const Json timing = timingOf(c.timing);
        const QString day = QString::fromLatin1(c.day);
        EXPECT_EQ(calendarOccurs(timing, day), c.occurs) << c.timing << " on " << c.day;
        if (c.occurrence >= 0)
            EXPECT_EQ(calendarOccurrence(timing, day), c.occurrence) << c.timing << " on " << c.day;
    }
}

TEST(CalendarDates, TheDayWalkNeitherSkipsNorRepeatsADayAtAClockChange) {
    struct Case {
        const char* zone;
        QDate first;
        QDate last;
    };
    // New York puts its clocks forward on 9 March 2025 and London puts them back on 26 October
    // 2025, both in the middle of their ranges. Johannesburg has no change and covers the turn of
    // the year.
    const Case cases[] = {
        {"America/New_York", QDate(2025, 3, 7), QDate(2025, 3, 11)},
        {"Europe/London", QDate(2025, 10, 24), QDate(2025, 10, 28)},
        {"Africa/Johannesburg", QDate(2024, 12, 30), QDate(2025, 1, 2)},
    };
    for (const Case& c : cases) {
        test::ZoneScope zone(c.zone);
        // The range arrives as local date-times; only their dates count.
        const QDateTime from(c.first, QTime(23, 30));
        // The late start and early end catch a walk that counts hours. In New York, 24 hours after
        // 23:30 on 8 March is 00:30 on 10 March, so such a walk would skip the 9th.
        const QDateTime to(c.last, QTime(0, 15));
        const QList<QDate> days = calendarDays(from.date(), to.date());
        ASSERT_EQ(days.size(), c.first.daysTo(c.last) + 1) << c.zone;
        for (qsizetype i = 0; i < days.size(); ++i)
            EXPECT_EQ(days.at(i), c.first.addDays(i)) << c.zone;
    }
    EXPECT_TRUE(calendarDays(QDate(2025, 1, 2), QDate(2025, 1, 1)).isEmpty());
}

// A key comes back only when scope and token are both present and the middle part of a three-part
// token decodes to a player's claims, each id being a non-empty text. The failing rows must give
// nullopt, not a key with a gap in it.
TEST(CalendarOwner, OwnerKeyOfTokensAndScopesAsOneTable) {
    const Json player = test::playerClaims();
    Json parent = player;
    parent["role"] = "parent";
    Json noFamily = player;
    noFamily.erase("familyId");
    Json emptyPlayer = player;
    emptyPlayer["playerId"] = "";
    Json numericIssuer = player;
    numericIssuer["issuerUid"] = 9;
    const std::optional<QString> scope = QStringLiteral("scope-1");
    // The key is a compact JSON array in a fixed order: scope, familyId, playerId, issuerUid. The
    // storage key is built from this exact text, so another order or an added space would point to
    // another record.
    const QString expected = QStringLiteral(R"(["scope-1","fam-1","kiran","uid-9"])");

    struct Case {
        const char* name;
        std::optional<QString> scope;
        std::optional<QString> token;
        std::optional<QString> key;
    };
    // In the padded row, toBase64 with only Base64UrlEncoding keeps trailing = signs where the
    // length calls for them. In the two-part row, section('.', 1, 1) picks the payload and leaves
    // the last part out.
    const Case cases[] = {
        {"player token", scope, test::calendarToken(player), expected},
        {"padded payload", scope,
         QStringLiteral("h.") +
             QString::fromLatin1(json::dump(player).toBase64(QByteArray::Base64UrlEncoding)) +
             QStringLiteral(".s"),
         expected},
        {"parent token", scope, test::calendarToken(parent), std::nullopt},
        {"missing claim", scope, test::calendarToken(noFamily), std::nullopt},
        {"empty claim", scope, test::calendarToken(emptyPlayer), std::nullopt},
        {"claim not a text", scope, test::calendarToken(numericIssuer), std::nullopt},
        {"two-part token", scope,
         QStringLiteral("h.") + test::calendarToken(player).section('.', 1, 1), std::nullopt},
        {"payload not base64", scope, QStringLiteral("h.*&^.s"), std::nullopt},
        {"no token", scope, std::nullopt, std::nullopt},
        {"no scope", std::nullopt, test::calendarToken(player), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendarOwnerKey(c.scope, c.token), c.key) << c.name;
}

// The first owner key has 38 bytes, and 48 with the suffix. That divides by 3, so no padding
// appears; the second key covers the padded case.
TEST(CalendarOwner, StorageKeyIsPaddedUrlSafeBase64) {
    // Expected values from Python's base64.urlsafe_b64encode of key + "|true|null".
    EXPECT_EQ(
        calendarStorageKey(QStringLiteral(R"(["scope-1","fam-1","player-7","uid-9"])")),
        QStringLiteral(
            "shared-calendar-v1:WyJzY29wZS0xIiwiZmFtLTEiLCJwbGF5ZXItNyIsInVpZC05Il18dHJ1ZXxudWxs"));
    // The ü takes two bytes in UTF-8, so the text has 18 + 10 = 28 bytes. One byte is left over
    // after 27, which gives the two = signs; they must be kept.
    EXPECT_EQ(calendarStorageKey(QString::fromUtf8(R"(["s","f","ü","u"])")),
              QStringLiteral("shared-calendar-v1:WyJzIiwiZiIsIsO8IiwidSJdfHRydWV8bnVsbA=="));
}

// Null counts as no rows, and elements that are not objects are dropped while the rest keep their
// order. An object in place of the list throws, so it cannot pass for an empty calendar.
TEST(CalendarOwner, RowsCopyObjectsOnly) {
    EXPECT_TRUE(calendarRows(Json()).isEmpty());
    const auto rows = calendarRows(Json::parse(R"([{"id":"a"},3,"x",null,{"id":"b"}])"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).at("id"), "b");
    EXPECT_THROW(calendarRows(Json::parse(R"({"id":"a"})")), std::invalid_argument);
}

} // namespace

namespace {

// 2,000 random series decided by Python's datetime must agree with the calendar's rules.
TEST(CalendarDates, RandomSeriesAgreeWithPythonDatetime) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 not found";
    QProcess process;
    process.start(python, {test::sourceDir() +
                               QStringLiteral("/tests/family_calendar/recurrence_reference.py"),
                           QStringLiteral("87"), QStringLiteral("2000")});
    // waitForFinished also returns false when the process could not start, so a failed start ends
    // the test here.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    int compared = 0;
    for (const QByteArray& line : lines) {
        // A line break at the end of the output leaves an empty last piece after the split, which
        // is not JSON.
        if (line.trimmed().isEmpty())
            continue;
        const Json c = Json::parse(line.toStdString());
        const QString day = json::toQString(c.at("day"));
        EXPECT_EQ(calendarOccurs(c.at("timing"), day), c.at("occurs").get<bool>())
            << line.toStdString();
        EXPECT_EQ(calendarOccurrence(c.at("timing"), day), c.at("occurrence").get<qint64>())
            << line.toStdString();
        ++compared;
    }
    // Without this count a script that printed nothing would pass, because the loop would have
    // nothing to compare.
    EXPECT_EQ(compared, 2000);
}

} // namespace
