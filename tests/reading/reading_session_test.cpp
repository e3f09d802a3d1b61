/*
 * Checks the reading rules that need no screen: how loose route arguments become a
 * ReadingArguments, and what is made from it after the reading. The arguments feed the result row
 * and the arguments handed on to comprehension. Stored rows are then read back into an evaluation
 * result, and a measured speed is put into the evaluation session. Times are passed in as fixed
 * values, so the outcomes do not depend on the clock. The larger tests run through tables whose
 * case name is printed on failure.
 */
#include "app/core/utf8_text.h"
#include "app/features/reading/reading_session.h"
#include "app/utils/reading_timing.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::reading;

namespace {} // namespace

// Shows that several spellings of a key lead to the same field, and which default stands in when a
// value is missing or cannot be used.
TEST(ReadingArguments, AliasesDefaultsAndFolders) {
    struct Case {
        const char* name;
        QVariantMap args;
        qint64 wpm;
        ReadingMode mode;
        bool manualTest;
        QString storyPath;
        // Separate from the story's folder: the panel can be Afrikaans while the story path stays
        // English, as the home language case shows.
        bool afrikaansPanel;
    };
    const QString english = s("assets/LEVEL1/ABC.TXT");
    const QVariantMap story{{s("story"), s("abc")}};
    // Adds the story to a case's own arguments. The map is taken by value, so the shared story map
    // stays as it is for the next case.
    auto with = [&story](QVariantMap more) {
        more.insert(story);
        return more;
    };
    // A pace is rounded, so 120.6 gives 121, while text that is no number gives the default 100.
    // Zero means the speed test when no mode is named; with "Word-by-word" it stays an ordinary
    // reading at 0. A null under the first alias does not block a later one, so 80 is found. When
    // a mode text holds both "line" and "word", word wins. Level 7 in Afrikaans leads to the VLAK7
    // folder, and the story name is put in capitals.
    const Case cases[] = {
        {"a pace as the text 120.6", with({{s("readingWpm"), s("120.6")}}), 121, ReadingMode::page,
         false, english, false},
        {"an unparsable pace", with({{s("wpm"), s("abc")}}), 100, ReadingMode::page, false, english,
         false},
        {"no pace key", story, 100, ReadingMode::page, false, english, false},
        {"0 without a mode is the speed test", with({{s("reading_speed"), 0}}), 0,
         ReadingMode::page, true, english, false},
        {"0 in word mode is no test", with({{s("mode"), s("Word-by-word")}, {s("wpm"), 0}}), 0,
         ReadingMode::word, false, english, false},
        {"a later alias when the first is null",
         with({{s("readingWpm"), QVariant()}, {s("online_reading_speed"), 80}}), 80,
         ReadingMode::page, false, english, false},
        {"LINE", with({{s("readingMode"), s("LINE")}}), 100, ReadingMode::line, false, english,
         false},
        {"both words", with({{s("reading_mode"), s("line then word")}}), 100, ReadingMode::word,
         false, english, false},
        {"Afrikaans in any case", with({{s("language"), s("AFRIKAANS")}, {s("level"), 7}}), 100,
         ReadingMode::page, false, s("assets/VLAK7/ABC.TXT"), true},
        {"af is not Afrikaans", with({{s("language"), s("af")}}), 100, ReadingMode::page, false,
         english, false},
        {"the learner's home language afr",
         with({{s("student"), QVariantMap{{s("home_language"), s("afr")}}}}), 100,
         ReadingMode::page, false, english, true},
        {"the learner's language before the home language",
         with({{s("student"),
                QVariantMap{{s("language"), s("eng")}, {s("home_language"), s("afr")}}}}),
         100, ReadingMode::page, false, english, false},
    };
    for (const Case& c : cases) {
        const ReadingArguments a = ReadingArguments::read(c.args);
        EXPECT_EQ(a.wpm, c.wpm) << c.name;
        EXPECT_EQ(a.mode(), c.mode) << c.name;
        EXPECT_EQ(a.manualTest(), c.manualTest) << c.name;
        EXPECT_EQ(a.storyPath, c.storyPath) << c.name;
        EXPECT_EQ(a.afrikaansPanel(), c.afrikaansPanel) << c.name;
    }
}

// With a story, a pace of 0 and no mode would be the speed test. Without one manualTest() stays
// false and the slug that was passed is not taken over.
TEST(ReadingArguments, WithoutAStoryNothingElseIsRead) {
    const ReadingArguments a =
        ReadingArguments::read({{s("readingWpm"), 0}, {s("student_slug"), s("kid")}});
    EXPECT_FALSE(a.hasStory);
    EXPECT_FALSE(a.manualTest());
    EXPECT_FALSE(a.studentSlug);
    EXPECT_EQ(a.wpm, 0);
}

// The slug inside the student map wins over student_slug and loses its outer spaces. A label of
// spaces counts as missing, so the story name is shown instead.
TEST(ReadingArguments, LearnerSlugLabelAndLevelUsed) {
    const ReadingArguments a =
        ReadingArguments::read({{s("story"), s("storm")},
                                {s("student"), QVariantMap{{s("slug"), s(" kid-1 ")}}},
                                {s("student_slug"), s("other")},
                                {s("storyLabel"), s("  ")},
                                {s("level"), s("Level 3")},
                                {s("grade"), 4}});
    EXPECT_EQ(a.resolvedSlug(), s("kid-1"));
    EXPECT_EQ(a.resolvedStoryLabel(), s("storm"));
    // Level "Level 3" beside grade 4 gives 4. With no grade, the text "12" is read as 12 and a
    // text without a number falls back to 1.
    EXPECT_EQ(a.evaluationLevelUsed(), 4);
    EXPECT_EQ(
        ReadingArguments::read({{s("story"), s("x")}, {s("level"), s("x")}}).evaluationLevelUsed(),
        1);
    EXPECT_EQ(
        ReadingArguments::read({{s("story"), s("x")}, {s("level"), s("12")}}).evaluationLevelUsed(),
        12);
}

TEST(ReadingResults, TheRowAndTheComprehensionArguments) {
    const ReadingArguments a = ReadingArguments::read({{s("story"), s("story1.txt")},
                                                       {s("storyLabel"), s("Story one")},
                                                       {s("level"), 3},
                                                       {s("session_id"), s("s-1")},
                                                       {s("bgpPath"), s("/c/STORY1.BGP")},
                                                       {s("isEvaluation"), true}});
    // A fixed time, so that date_taken can be compared as a whole text, down to its three digits
    // of milliseconds.
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 30));
    const QVariantMap row = readingResultRow(a, s(" kid "), 90, now).toRow();
    EXPECT_EQ(row.value(s("student_slug")), s("kid"));
    // The same 90 is stored twice: as a floating point score and as a whole number under
    // reading_wpm. The type is checked because a QVariant holding an integer would pass the value
    // check alone.
    EXPECT_EQ(row.value(s("score")).typeId(), QMetaType::Double);
    EXPECT_EQ(row.value(s("score")).toDouble(), 90.0);
    EXPECT_EQ(row.value(s("reading_wpm")).toLongLong(), 90);
    EXPECT_EQ(row.value(s("type")), s("reading"));
    EXPECT_EQ(row.value(s("session_id")), s("s-1"));
    EXPECT_EQ(row.value(s("story_label")), s("Story one"));
    EXPECT_EQ(row.value(s("date_taken")), s("2026-03-01T09:30:00.000"));

    const QVariantMap c = comprehensionArguments(a, s("kid"), std::nullopt);
    // The name comes from the file in bgpPath and not from the story argument, which was
    // "story1.txt".
    EXPECT_EQ(c.value(s("story")), s("STORY1.BGP"));
    EXPECT_EQ(c.value(s("language")), s("eng"));
    EXPECT_EQ(c.value(s("level")), s("3"));
    EXPECT_EQ(c.value(s("isEvaluation")), true);
    EXPECT_EQ(c.value(s("bgpPath")), s("/c/STORY1.BGP"));
    // No student map was passed in, so the key is left out altogether rather than sent along as
    // null.
    EXPECT_FALSE(c.contains(s("student")));
}

// Speed and comprehension are looked for separately in a list ordered newest first, so the two
// figures may come from different rows.
TEST(ReadingResults, TheNewestMatchingRowDecidesAndATextIsNoFigure) {
    // Both figures are QVariant so that a case can put in a text, or {} for a value the row does
    // not have.
    auto row = [](const char* session, const char* type, QVariant wpm, QVariant score) {
        return QVariantMap{{s("session_id"), s(session)},
                           {s("type"), s(type)},
                           {s("reading_wpm"), wpm},
                           {s("score"), score}};
    };
    struct Case {
        const char* name;
        QList<QVariantMap> rows;
        std::optional<QString> session;
        double speed;
        double comprehension;
    };
    // In the first case the speed is 140 and the comprehension 75, because the older 90 and 20
    // come later in the list. "comp" and "comprehension" both count, as does "READING_TEST" in
    // capitals. The text "fast" sends the search to the score, 95. If that is a text too, the
    // speed is the fallback and the comprehension 0. A speed of 0 does not end the search, so the
    // older 70 is used.
    const Case cases[] = {
        {"newest first wins",
         {row("e", "reading", 140, 140.0), row("e", "comp", {}, 75.0),
          row("e", "reading", 90, 90.0), row("e", "comprehension", {}, 20.0)},
         s("e"),
         140,
         75},
        {"other sessions are skipped",
         {row("x", "reading", 200, 200.0), row("e", "READING_TEST", 120, 0.0)},
         s("e"),
         120,
         0},
        {"a text speed falls back to the score",
         {row("e", "reading", s("fast"), 95.0)},
         s("e"),
         95,
         0},
        {"a text everywhere counts as absent",
         {row("e", "reading", s("fast"), s("n/a")), row("e", "comprehension", {}, s("high"))},
         s("e"),
         60,
         0},
        {"a zero speed leaves an older one",
         {row("e", "reading", 0, 0.0), row("e", "reading", 70, 70.0)},
         s("e"),
         70,
         0},
        {"without a session every row counts",
         {row("x", "reading", 110, 110.0)},
         std::nullopt,
         110,
         0},
    };
    for (const Case& c : cases) {
        // The 60 is the fallback speed, which shows in the case where all figures are texts. The 4
        // is the level and comes back unchanged whatever the rows hold.
        const auto r = evaluationResultFromRows(c.rows, c.session, 60, 4);
        EXPECT_EQ(r.speedWpm, c.speed) << c.name;
        EXPECT_EQ(r.comprehensionPercentage, c.comprehension) << c.name;
        EXPECT_EQ(r.levelUsed, 4) << c.name;
    }
}

TEST(ReadingResults, TheEvaluationReadingSectionTakesTheSpeed) {
    using namespace tessaly::evaluation;
    const auto session = EvaluationSession::initial(s("ev"), s("kid"), 4);
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    // Returns a changed copy. The session itself stays in its initial state, which the second call
    // below relies on.
    const EvaluationSession done = withReadingProgress(session, 150, 3, now);
    const EvaluationSectionData* reading = done.sections().find(EvaluationSectionType::reading);
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(reading->completed());
    EXPECT_EQ(reading->inputs(), (QList<double>{150}));
    EXPECT_EQ(reading->total(), 150);
    EXPECT_EQ(done.gradedReadingSpeed(), 150);
    EXPECT_EQ(done.readingLevelUsed(), 3);
    EXPECT_EQ(done.lastUpdated(), now);
    // A speed of 0 is no measurement, so the section stays open instead of being completed with 0.
    EXPECT_FALSE(withReadingProgress(session, 0, 3, now)
                     .sections()
                     .find(EvaluationSectionType::reading)
                     ->completed());
}

TEST(ReadingResults, TheSpeedTestMeasuresEveryWordOfTheStory) {
    using namespace std::chrono_literals;
    namespace RT = tessaly::utils::ReadingTiming;
    // 300 words in two minutes are 150 a minute. For the single word in 121 seconds below, 60 /
    // 121 is about 0.496, just under the half that would round up to 1.
    EXPECT_EQ(RT::measuredWpm(120s, 300), 150);
    // One word over more than two minutes rounds to nothing.
    EXPECT_EQ(RT::measuredWpm(121s, 1), 0);
}
