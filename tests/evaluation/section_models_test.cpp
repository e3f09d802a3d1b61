/*
 * Tests the plain functions between stored data and the evaluation screens, without creating a
 * widget. One group describes charts by grade and converts field text to numbers and back. The
 * other reads a learner row into a profile and reading settings, packs those settings into the
 * arguments of the reading route, and later turns the result rows of that session into one reading
 * result. Much of the input is loose text, so the cases concentrate on fallbacks, trimming and
 * unreadable values.
 */
#include "app/features/evaluation/journey/section_models.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly::evaluation;

namespace {

// Packs a chart into one string so that a failed comparison is easy to read. "B:4@1/1" is chart B
// with 4 inputs, the first at index 1 of the domain's list, each worth at most 1.
QStringList keysOf(const QList<SectionChart>& charts) {
    QStringList keys;
    for (const SectionChart& c : charts)
        keys << QStringLiteral("%1:%2@%3/%4").arg(c.key).arg(c.count).arg(c.start).arg(c.max);
    return keys;
}

// Columns that are not listed stay absent from the map, which is how the cases below express a
// learner without that value.
tessaly::db::LearnerRow row(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return tessaly::db::LearnerRow::fromRow(m);
}

} // namespace

// A start index is the sum of the counts before it, because all charts of a domain share one flat
// input list: senior form starts at 0, 0 + 1 = 1, 1 + 4 = 5 and 5 + 4 = 9.
TEST(SectionModels, ChartsByGradeGroup) {
    struct Case {
        int grade;
        QStringList form, sequence, spacial;
    };
    const QStringList young{"A:1@0/10", "B:4@1/1"};
    const QStringList senior{"A:1@0/10", "B:4@1/1", "C:4@5/1", "D:3@9/1"};
    const std::vector<Case> cases{
        {0, young, {"A:1@0/10"}, {"1:5@0/1", "2:5@5/1"}},
        {3, young, {"A:1@0/10"}, {"1:5@0/1", "2:5@5/1"}},
        {4,
         senior,
         {"A:1@0/6", "B:1@1/6", "C:1@2/6", "D:1@3/6"},
         {"1:5@0/1", "2:5@5/1", "3:6@10/1"}},
        {12,
         senior,
         {"A:1@0/6", "B:1@1/6", "C:1@2/6", "D:1@3/6"},
         {"1:5@0/1", "2:5@5/1", "3:6@10/1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        EXPECT_EQ(keysOf(formPerceptionCharts(c.grade)), c.form);
        EXPECT_EQ(keysOf(sequenceCharts(c.grade)), c.sequence);
        EXPECT_EQ(keysOf(spacialRelationsCharts(c.grade)), c.spacial);
    }
    EXPECT_EQ(keysOf(auditorySteps()), QStringList({"1:1@0/3", "2:1@1/3", "3:1@2/4", "4:1@3/4",
                                                    "5:1@4/5", "6:1@5/5", "7:1@6/6", "8:1@7/6"}));
}

TEST(SectionModels, FieldsTotalsAndWarnings) {
    // Only an exact 1 counts as marked. A raw 2 would turn into 1 instead of being cleared, so the
    // value has to be normalised before it gets here.
    EXPECT_EQ(tileTapValue(1), 0);
    EXPECT_EQ(tileTapValue(0), 1);
    EXPECT_EQ(tileTapValue(2), 1);
    // Parsing trims blanks but applies no upper limit; 40 passes although no domain total is that
    // high. Text that is not a whole number gives nullopt, so a caller can tell it from a typed 0.
    EXPECT_EQ(parseManualTotal(QStringLiteral("40")), 40);
    EXPECT_EQ(parseManualTotal(QStringLiteral(" 7 ")), 7);
    for (const char* bad : {"", "abc", "4.5", "4a"})
        EXPECT_EQ(parseManualTotal(QString::fromLatin1(bad)), std::nullopt) << bad;
    // The flag decides how an absent total looks: "0" or an empty field.
    EXPECT_EQ(manualTotalText(std::nullopt, true), QStringLiteral("0"));
    EXPECT_EQ(manualTotalText(std::nullopt, false), QString());
    EXPECT_EQ(summaryBand(QString()), QStringLiteral("-"));
    EXPECT_EQ(summaryBand(QStringLiteral("2+")), QStringLiteral("2+"));

    const EvaluationSectionDefinition& one =
        evaluationSectionDefinition(EvaluationSectionType::oneMinuteReading);
    const auto data = [](double v) {
        return EvaluationSectionData(EvaluationSectionType::oneMinuteReading, {v}, v, true);
    };
    EXPECT_EQ(sectionWarningText(one, EvaluationSectionData::empty(one.type), AppLanguage::en),
              std::nullopt);
    // Both ends of the expected range belong to it, so 38 and 130 give no warning.
    for (double inside : {38.0, 85.0, 130.0})
        EXPECT_EQ(sectionWarningText(one, data(inside), AppLanguage::en), std::nullopt);
    EXPECT_EQ(sectionWarningText(one, data(25), AppLanguage::en),
              QStringLiteral("Score is outside the expected range (38-130)."));
    EXPECT_EQ(sectionWarningText(one, data(131), AppLanguage::af),
              QStringLiteral("Telling is buite die verwagte reeks (38-130)."));
    // The hint shows a wider range than the warning uses: 131 lies within 0-200 and still draws
    // the warning above.
    EXPECT_EQ(sectionHintText(one), QStringLiteral("0-200"));
    EXPECT_EQ(displayValue(85.0), QStringLiteral("85"));
    EXPECT_EQ(displayValue(12.5), QStringLiteral("12.5"));
    // Unlike parseManualTotal, this returns 0 for empty or unreadable text, so the caller cannot
    // tell it from an entered zero.
    EXPECT_EQ(readSectionField(QString(), true), 0.0);
    EXPECT_EQ(readSectionField(QStringLiteral(" 42 "), true), 42.0);
    EXPECT_EQ(readSectionField(QStringLiteral("4.5"), false), 4.5);
    EXPECT_EQ(readSectionField(QStringLiteral("."), false), 0.0);
}

TEST(SectionModels, LearnerProfileFromTheRow) {
    // The number is picked out of the surrounding text, "Level 12b" giving 12, and takes
    // precedence over the 4 passed in.
    LearnerProfile p = learnerProfile(
        row({{"online_level", "Level 12b"}, {"name", "Ana"}, {"online_language", "English"}}), 4);
    EXPECT_EQ(p.readingLevel, 12);
    EXPECT_EQ(p.name, QStringLiteral("Ana"));
    EXPECT_EQ(p.language, AppLanguage::en);
    p = learnerProfile(row({{"online_level", "15"}, {"learning_language", "afr"}}), 4);
    EXPECT_EQ(p.readingLevel, 15); // the profile takes the level unclamped
    EXPECT_EQ(p.language, AppLanguage::af);
    // With no level in the row, the second argument becomes the reading level.
    EXPECT_EQ(learnerProfile(row({}), 6).readingLevel, 6);
}

TEST(SectionModels, ReadingTestSettingsFromTheLearnerRow) {
    struct Case {
        const char* name;
        std::optional<tessaly::db::LearnerRow> row;
        QString story, label, mode;
        int level, wpm;
        bool testMode;
    };
    // The row's level is held between 1 and 13, so 0 becomes 1 and 15 becomes 13; without one the
    // session level 3 applies. A positive online speed is the gate for any speed: with it a tested
    // 120 wins over 90, without it the tested 120 is ignored and the speed is 0. Test mode is on
    // in just the cases with speed 0. A story without its own label lends its cleaned name to the
    // label.
    const std::vector<Case> cases{
        {"no row", std::nullopt, "", "", "full", 3, 0, true},
        {"level 0 and no speed", row({{"online_level", "0"}, {"tested_reading_speed", "120"}}), "",
         "", "full", 1, 0, true},
        {"level 15", row({{"online_level", "15"}}), "", "", "full", 13, 0, true},
        {"Level 12b", row({{"online_level", "Level 12b"}}), "", "", "full", 12, 0, true},
        {"online 0", row({{"online_reading_speed", "0"}, {"tested_reading_speed", "120"}}), "", "",
         "full", 3, 0, true},
        {"online -5", row({{"online_reading_speed", "-5"}, {"tested_reading_speed", "120"}}), "",
         "", "full", 3, 0, true},
        {"online x", row({{"online_reading_speed", "x"}, {"tested_reading_speed", "120"}}), "", "",
         "full", 3, 0, true},
        {"tested wins", row({{"online_reading_speed", "90"}, {"tested_reading_speed", "120"}}), "",
         "", "full", 3, 120, false},
        {"online alone", row({{"online_reading_speed", " 90 "}, {"tested_reading_speed", ""}}), "",
         "", "full", 3, 90, false},
        {"word method", row({{"online_reading_method", " Word-by-word "}}), "", "", "word", 3, 0,
         true},
        {"line method", row({{"online_reading_method", "lines"}}), "", "", "line", 3, 0, true},
        {"story with blanks and an extension", row({{"online_story", "  Market (Level 4).txt "}}),
         "MARKET", "MARKET", "full", 3, 0, true},
        {"story of digits", row({{"online_story", " 42 "}, {"online_story_label", " The 42 "}}),
         "42", "The 42", "full", 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadingTestSettings s = readingTestSettings(c.row, 3, 5);
        EXPECT_EQ(s.story, c.story);
        EXPECT_EQ(s.storyLabel, c.label);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(s.wpm, c.wpm);
        EXPECT_EQ(s.testMode, c.testMode);
        const QVariantMap args =
            readingTestArguments(QStringLiteral("ana"), c.row, 4, QStringLiteral("e1"), s);
        // The speed is passed under two keys that must agree. The level travels as text, so a
        // stored 15 arrives as "13".
        EXPECT_EQ(args.value(QStringLiteral("readingWpm")).toInt(), c.wpm);
        EXPECT_EQ(args.value(QStringLiteral("wpm")).toInt(), c.wpm);
        EXPECT_EQ(args.value(QStringLiteral("level")), QVariant(QString::number(c.level)));
    }
    // Without a session level the grade decides.
    EXPECT_EQ(readingTestSettings(std::nullopt, std::nullopt, 5).level, 5);
}

TEST(SectionModels, TheReadingRouteGetsTheLearnerAsRead) {
    // A look-up's own figures, NULL columns and a centre id kept as text all reach the route.
    const QVariantMap read{
        {QStringLiteral("slug"), QStringLiteral("ana")},
        {QStringLiteral("franchise_id"), QStringLiteral("centre-9")},
        {QStringLiteral("parent_id"), qlonglong(7)},
        {QStringLiteral("avatar"), QVariant(QMetaType::fromType<QString>())},
        {QStringLiteral("stats"), QVariantMap{{QStringLiteral("lessons"), 3}}},
    };
    const auto learner = std::make_optional(tessaly::db::LearnerRow::fromRow(read));
    const QVariantMap args =
        readingTestArguments(QStringLiteral("ana"), learner, 4, QStringLiteral("e1"),
                             readingTestSettings(learner, 3, 4));
    // Comparing the whole map shows that nothing is dropped or converted on the way through
    // LearnerRow, including the nested figures and the typed NULL.
    EXPECT_EQ(args.value(QStringLiteral("student")).toMap(), read);
    // isValid tells an absent learner from an empty one; toMap would return an empty map for both.
    EXPECT_FALSE(readingTestArguments(QStringLiteral("ana"), std::nullopt, 4, QStringLiteral("e1"),
                                      readingTestSettings(std::nullopt, 3, 4))
                     .value(QStringLiteral("student"))
                     .isValid());
}

TEST(SectionModels, ReadingResultFromTheResultRows) {
    const auto r = [](const char* session, const char* type, QVariant wpm, QVariant score) {
        return QVariantMap{{QStringLiteral("session_id"), QString::fromLatin1(session)},
                           {QStringLiteral("type"), QString::fromLatin1(type)},
                           {QStringLiteral("reading_wpm"), wpm},
                           {QStringLiteral("score"), score}};
    };
    // Newest first: the newest row with a positive speed and the newest comprehension decide.
    const QList<QVariantMap> rows{
        r("other", "reading", 300, 300),
        r("e1", "Reading", 0, 0),
        r("e1", "reading", QStringLiteral("x"), QVariant()),
        r("e1", "comprehension", QVariant(), 80),
        r("e1", "READING_TEST", 101.5, 1),
        r("e1", "reading", 90, 90),
        r("e1", "comp_questions", QVariant(), 40),
    };
    // The row of the other session is skipped, then the zero speed and the "x" without a score.
    // READING_TEST supplies 101.5, which shows that case is ignored and that a usable speed goes
    // before the score of 1. The older 90 and 40 change nothing. The 7 is handed through as the
    // level used.
    const std::optional<ReadingEvaluationResult> got =
        readingResultFromRows(rows, QStringLiteral("e1"), 7);
    // The test has to stop here on an empty result, because the next lines dereference it.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->speedWpm, 101.5);
    EXPECT_EQ(got->comprehensionPercentage, 80.0);
    EXPECT_EQ(got->levelUsed, 7);
    // A text score stands in for a missing speed.
    EXPECT_EQ(readingResultFromRows({r("e1", "reading", QVariant(), QStringLiteral(" 64 "))},
                                    QStringLiteral("e1"), 1)
                  ->speedWpm,
              64.0);
    // Comprehension alone is not a result; without a speed nothing is returned.
    EXPECT_EQ(
        readingResultFromRows({r("e1", "comprehension", QVariant(), 90)}, QStringLiteral("e1"), 1),
        std::nullopt);
    ReadingEvaluationResult shown;
    shown.speedWpm = 101;
    shown.comprehensionPercentage = 70;
    EXPECT_EQ(readingResultMessage(shown),
              QStringLiteral("Reading 101.0 WPM, Comprehension 70.0%"));
}
