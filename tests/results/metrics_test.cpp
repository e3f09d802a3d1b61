/*
 * Checks how result rows are turned into the figures shown for a learner. The first test feeds
 * single rows to the static readers for speed, percent and date. The second hands a mixed list to
 * the constructor, which filters by learner, drops duplicates and sorts newest first; the metrics
 * are then read from that cleaned list.
 */
#include "app/db_helper/student_result_metrics.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tessaly;
using db::StudentResultMetrics;

namespace {

using Row = QVariantMap;

QString local(const char* time) {
    return QString::fromLatin1(time);
}

TEST(ResultMetrics, ValuesOfRows) {
    struct Case {
        const char* name;
        Row row;
        std::optional<qint64> reading;
        std::optional<qint64> percent;
    };
    // A speed field is preferred, and 0 there is a real value. The score stands in for the speed
    // only when the row has no questions and is no home task. A percent is refused when the
    // unrounded score is outside 0 to 100, so 100.2 has none although it would round to 100, while
    // 99.5 becomes 100.
    const Case cases[] = {
        {"speed 0 counts", {{"reading_wpm", 0}, {"score", 80}}, 0, 80},
        {"score is the speed", {{"score", 55.4}}, 55, 55},
        {"questions keep the score out", {{"score", 70}, {"total_questions", 3}}, std::nullopt, 70},
        {"home task rows keep the score out",
         {{"score", 70}, {"source", "remote_home_task"}},
         std::nullopt,
         70},
        {"above 100", {{"score", 100.2}}, 100, std::nullopt},
        {"half rounds up", {{"score", 99.5}}, 100, 100},
        {"negative", {{"score", -1}, {"wpm", "42"}}, 42, std::nullopt},
        {"not a number",
         {{"score", "fast"}, {"tested_reading_speed", "inf"}},
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StudentResultMetrics::readingWpm(c.row), c.reading) << c.name;
        EXPECT_EQ(StudentResultMetrics::percent(c.row), c.percent) << c.name;
    }
    EXPECT_EQ(StudentResultMetrics::perceptReadingLpm({{"lpm", 120}, {"reading_wpm", 3}}), 120);
    // A row whose dates cannot be read gets key 0, which places it behind dated rows.
    EXPECT_EQ(StudentResultMetrics::dateKey({{"date_taken", "garbage"}, {"created_at", "x"}}), 0);
    EXPECT_EQ(StudentResultMetrics::dateKey({{"last_date", "2026-01-01T00:00:00.000Z"}}),
              QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    // A time without a zone is read as local time, and digits beyond the milliseconds are cut:
    // .123456 counts as 123.
    EXPECT_EQ(StudentResultMetrics::dateKey({{"date_taken", "2026-01-01T10:00:00.123456"}}),
              QDateTime(QDate(2026, 1, 1), QTime(10, 0, 0, 123)).toMSecsSinceEpoch());
}

TEST(ResultMetrics, OrderingDeduplicationAndTheFiveMetrics) {
    const StudentResultMetrics::Rows rows{
        {{"type", "comprehension"},
         {"session_id", "s1"},
         {"score", 60},
         {"date_taken", local("2026-03-01T10:00:00.000")}},
        // The cloud copy of the same session's result.
        {{"type", "Comprehension "},
         {"session_id", "s1"},
         {"score", 60},
         {"source", "firestore"},
         {"date_taken", local("2026-03-01T10:00:00.000")}},
        {{"type", "comp"}, {"score", 90}, {"date_taken", local("2026-03-03T10:00:00.000")}},
        {{"type", "lesson_done"},
         {"session_id", "L"},
         {"date_taken", local("2026-03-02T10:05:00.000")}},
        {{"type", "lesson_done"},
         {"session_id", "L"},
         {"date_taken", local("2026-03-02T10:00:00.000")}},
        {{"type", "spelling"}, {"score", 40}, {"story", "a"}},
        {{"type", "spelling"}, {"score", 40}, {"story", "a"}},
        {{"type", "reading"},
         {"score", 50},
         {"student_slug", "other"},
         {"date_taken", local("2026-03-09T10:00:00.000")}},
        {{"type", "perceptual_reading"},
         {"lpm", 200},
         {"student_slug", " ana "},
         {"date_taken", local("2026-03-04T10:00:00.000")}},
        {{"type", "perceptual_spelling_adv"}, {"score", 10}},
    };
    // Ten rows go in and six remain. The cloud copy, one of the two lesson summaries, one of the
    // two equal spelling rows and the other learner's reading are dropped. Rows without a slug are
    // kept, and " ana " matches after trimming.
    const StudentResultMetrics m(rows, "ana", QVariantMap{{"tested_reading_speed", 42}});
    ASSERT_EQ(m.rows().size(), 6);
    EXPECT_EQ(StudentResultMetrics::typeOf(m.rows()[0]), "perceptual_reading");
    EXPECT_EQ(StudentResultMetrics::typeOf(m.rows().last()), "spelling")
        << "rows without a readable date sort last";
    // Of the two summaries of session L the earlier one stays, although it was given second.
    const Row summary = m.rows()[2];
    EXPECT_EQ(StudentResultMetrics::typeOf(summary), "lesson_done");
    // The date is rewritten in UTC, so instants are compared instead of texts; this lets the test
    // pass in whatever time zone it runs.
    EXPECT_EQ(QDateTime::fromString(summary.value("date_taken").toString(), Qt::ISODateWithMs),
              QDateTime::fromString(local("2026-03-02T10:00:00.000"), Qt::ISODateWithMs));
    EXPECT_TRUE(summary.value("date_taken").toString().endsWith('Z'));
    EXPECT_EQ(m.completedSessions(), 1);

    // The only reading row belongs to another learner, so the tested speed from the record also
    // serves as the current one, and there is nothing earlier to show.
    EXPECT_EQ(m.reading().currentDisplay(), "42");
    EXPECT_EQ(m.reading().testedDisplay(), "42");
    EXPECT_EQ(m.reading().previousDisplay(), "--");
    // "comp" counts as comprehension, and the order goes by date. The 60 appears once as the
    // previous value because its cloud copy is gone.
    EXPECT_EQ(m.comprehension().currentDisplay(), "90%");
    EXPECT_EQ(m.comprehension().previousDisplay(), "60%");
    EXPECT_EQ(m.spelling().current, 40);
    EXPECT_EQ(m.spelling().previous, std::nullopt) << "two equal rows count once";
    EXPECT_EQ(m.perceptReading().current, 200);
    EXPECT_EQ(m.perceptualSpelling().current, std::nullopt);
    EXPECT_EQ(rows[4].value("date_taken").toString(), "2026-03-02T10:00:00.000")
        << "the given rows are not changed";

    // Without a record the newest reading test gives the tested speed.
    const StudentResultMetrics tested(
        {{{"type", "reading_test"}, {"reading_wpm", 61}, {"date_taken", "2026-01-01T10:00:00"}},
         {{"type", "reading"}, {"reading_wpm", 70}, {"date_taken", "2026-01-02T10:00:00"}}},
        "ana");
    // The reading test gives the tested speed and also takes part in the reading series, where it
    // is the value before 70.
    EXPECT_EQ(tested.reading().tested, 61);
    EXPECT_EQ(tested.reading().current, 70);
    EXPECT_EQ(tested.reading().previous, 61);
}

} // namespace
