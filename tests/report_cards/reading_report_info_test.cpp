/*
 * Checks the arithmetic and text rules that turn an EvaluationSession and optional lesson progress
 * into the numbers of a reading report. Most cases build a ReadingReportInfo from the session, the
 * lesson progress and a flag that lets tested values stand in for missing current ones, then read
 * its getters. Progress is current minus tested, and a missing side leaves it empty.
 */
#include "app/features/evaluation/models/reading_report_info.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
using tessaly::report_cards::ReadingReportInfo;
using tessaly::report_cards::ReadingReportProgress;

namespace {

EvaluationSession session(const EvaluationSession::Changes& changes = {}) {
    return EvaluationSession::initial(QStringLiteral("s"), QStringLiteral("l"), 4)
        .copyWith(changes);
}

} // namespace

TEST(ReadingReportInfo, TypedCurrentValuesAndProgressTexts) {
    // The text is trimmed and rounded to a whole number, 87.5 up to 88. The second argument is an
    // upper bound that is itself allowed. The words inf and nan parse as doubles in Qt, so a
    // successful conversion alone isn't enough to accept a text.
    EXPECT_EQ(ReadingReportInfo::parseCurrent(QStringLiteral(" 87.5 ")), 88);
    EXPECT_EQ(ReadingReportInfo::parseCurrent(QStringLiteral("100"), 100), 100);
    for (const char* text : {"101", "-1", "abc", "", "inf", "nan"})
        EXPECT_EQ(ReadingReportInfo::parseCurrent(QString::fromLatin1(text), 100), std::nullopt)
            << text;

    // The suffix is added as given, with its leading space. Zero has no sign, and a missing value
    // gives an empty text without the suffix.
    EXPECT_EQ(ReadingReportInfo::formatProgress(12, QStringLiteral(" w.p.m")),
              QStringLiteral("+12 w.p.m"));
    EXPECT_EQ(ReadingReportInfo::formatProgress(-3), QStringLiteral("-3"));
    EXPECT_EQ(ReadingReportInfo::formatProgress(0), QStringLiteral("0"));
    EXPECT_EQ(ReadingReportInfo::formatProgress(std::nullopt, QStringLiteral("x")), QString());
    EXPECT_EQ(ReadingReportInfo::formatLevelProgress(1), QStringLiteral("+1 level"));
    EXPECT_EQ(ReadingReportInfo::formatLevelProgress(-1), QStringLiteral("-1 level"));
    EXPECT_EQ(ReadingReportInfo::formatLevelProgress(-2), QStringLiteral("-2 levels"));
    EXPECT_EQ(ReadingReportInfo::formatLevelProgress(0), QStringLiteral("0 levels"));
    EXPECT_EQ(ReadingReportInfo::formatLevelProgress(std::nullopt), QString());
}

TEST(ReadingReportInfo, CurrentValuesFollowTheirPrecedence) {
    const EvaluationSession tested = session({.gradedReadingSpeed = 84.5});
    // 84.5 rounds to 85. With the flag set the tested value also serves as the current one, giving
    // progress 0; without it both stay empty, so no change is told apart from an unknown one.
    const ReadingReportInfo withFallback(tested, std::nullopt, true);
    EXPECT_EQ(withFallback.testedReadingSpeed(), 85);
    EXPECT_EQ(withFallback.currentReadingSpeed(), 85);
    EXPECT_EQ(withFallback.progressReadingSpeed(), 0);
    const ReadingReportInfo without(tested);
    EXPECT_EQ(without.currentReadingSpeed(), std::nullopt);
    EXPECT_EQ(without.progressReadingSpeed(), std::nullopt);

    // For the level the order is online level 7, then latest lesson level 5, then typed level 4.
    ReadingReportProgress progress;
    progress.latestLevel = 5;
    progress.onlineLevel = 7;
    progress.latestReadingSpeed = 120;
    const EvaluationSession typed = session({.gradedReadingSpeed = 100.0,
                                             .comprehensionScore = 60.4,
                                             .readingLevelUsed = 3,
                                             .infoCurrentReadingSpeed = 90,
                                             .infoCurrentComprehension = 70.5,
                                             .infoCurrentLevel = 4});
    const ReadingReportInfo fromLessons(typed, progress);
    EXPECT_EQ(fromLessons.currentLevel(), 7);
    EXPECT_EQ(fromLessons.currentReadingSpeed(), 120);
    EXPECT_EQ(fromLessons.progressReadingSpeed(), 20);
    EXPECT_EQ(fromLessons.currentComprehension(), 71); // no lesson score: the typed one
    // Both sides are rounded before subtracting: 71 - 60 = 11, where 70.5 - 60.4 = 10.1 would
    // round to 10.
    EXPECT_EQ(fromLessons.progressComprehension(), 11);
    EXPECT_EQ(fromLessons.progressLevel(), 4);
    progress.onlineLevel.reset();
    EXPECT_EQ(ReadingReportInfo(typed, progress).currentLevel(), 5);
    EXPECT_EQ(ReadingReportInfo(typed).currentLevel(), 4);

    // A tested level of 0 still counts; the test level stands in for a missing used level.
    const ReadingReportInfo fromZero(session({.readingLevelUsed = 0, .infoCurrentLevel = 2}));
    EXPECT_EQ(fromZero.progressLevel(), 2);
    EXPECT_EQ(fromZero.levelProgressLabel(), QStringLiteral("+2 levels"));
    EXPECT_EQ(ReadingReportInfo(session({.infoTestLevel = 6, .infoCurrentLevel = 5}), {}, true)
                  .progressLevel(),
              -1);
    EXPECT_EQ(ReadingReportInfo(session({.infoTestLevel = 6}), {}, true).currentLevel(), 6);
    EXPECT_EQ(
        ReadingReportInfo(session({.infoTestLevel = 2, .infoCurrentLevel = -1})).progressLevel(),
        std::nullopt);
}

TEST(ReadingReportInfo, ManualValuesAreTheNineteenKeysAndEditsKeepOtherExtras) {
    const EvaluationSession s = session(
        {.infoExtras = TextMap{{"other", "x"}, {"aim_level", "3"}, {"position_2", "near"}}});
    const ReadingReportInfo info(s);
    const TextMap manual = info.manualValues();
    // All nineteen keys come back even when unset, then with an empty text, and the foreign key
    // other is left out. aim_reading_speed comes before keys that sort earlier, such as aim_level,
    // so the order is not alphabetical.
    ASSERT_EQ(manual.size(), 19);
    EXPECT_EQ(manual.begin()->first, QStringLiteral("aim_reading_speed"));
    EXPECT_EQ((manual.end() - 1)->first, QStringLiteral("auditory_4"));
    EXPECT_EQ(manual.value(QStringLiteral("aim_level")), QStringLiteral("3"));
    EXPECT_EQ(manual.value(QStringLiteral("aim_comprehension")), QString());

    // A blank text removes its key, and other texts are trimmed. Keys outside the nineteen are
    // ignored in the update, so other keeps x and unknown isn't added; position_2 stays because
    // the update doesn't name it.
    const TextMap updated = info.updatedManualValues(TextMap{{"aim_level", "   "},
                                                             {"aim_reading_speed", " 6 "},
                                                             {"other", "changed"},
                                                             {"unknown", "y"}});
    EXPECT_EQ(updated,
              (TextMap{{"other", "x"}, {"position_2", "near"}, {"aim_reading_speed", "6"}}));
}
