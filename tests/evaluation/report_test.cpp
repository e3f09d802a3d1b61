#include "app/features/evaluation/engine/report_calculator.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "tests/support/printers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tessaly;
using namespace tessaly::evaluation;
using T = EvaluationSectionType;

namespace {

struct NormRow {
    int afFrom;
    int enFrom;
    double fixation;
    double regressions;
    double span;
    double age;
};

// The norm rows as the table gives them: the lowest one-minute score of each row per language.
const NormRow kRows[] = {
    {0, 0, 224, 52, 0.45, 6},      {38, 38, 174, 40, 0.57, 7},    {56, 50, 155, 35, 0.65, 8},
    {75, 70, 139, 31, 0.72, 9},    {88, 80, 129, 28, 0.78, 10},   {101, 92, 120, 25, 0.83, 11},
    {106, 102, 114, 23, 0.88, 12}, {116, 115, 109, 21, 0.92, 13}, {123, 121, 105, 20, 0.95, 14},
    {127, 125, 101, 19, 0.99, 15}, {129, 126, 96, 18, 1.04, 16},
};

int expectedRow(AppLanguage language, int score) {
    int row = 0;
    for (int i = 0; i < 11; ++i) {
        if (score >= (language == AppLanguage::af ? kRows[i].afFrom : kRows[i].enFrom))
            row = i;
    }
    return row;
}

EvaluationSession session(AppLanguage language = AppLanguage::en, int grade = 4) {
    return EvaluationSession::initial("id", "st", grade, language);
}

EvaluationSession withSection(const EvaluationSession& s, T type, QList<double> inputs,
                              double total, bool completed) {
    return s.copyWith({.sections = s.sections().with(
                           type, EvaluationSectionData(type, inputs, total, completed))});
}

// Hundredths of a / b rounded half up, in whole numbers only.
qint64 hundredthsHalfUp(qint64 a, qint64 b) {
    const qint64 q = a / b;
    const qint64 rem = a % b;
    return q + (2 * rem >= b ? 1 : 0);
}

} // namespace

TEST(EvaluationReportCalculator, EveryOneMinuteScoreInBothLanguages) {
    for (AppLanguage language : {AppLanguage::af, AppLanguage::en}) {
        for (int score = 0; score <= 140; ++score) {
            SCOPED_TRACE(nameOf(language).toStdString() + " " + std::to_string(score));
            const EvaluationReport r =
                generateReport(session(language).copyWith({.oneMinuteReadingScore = score}));
            const NormRow& row = kRows[expectedRow(language, score)];
            EXPECT_EQ(r.fixation, row.fixation);
            EXPECT_EQ(r.regressions, row.regressions);
            EXPECT_EQ(r.recognitionSpan, row.span);
            EXPECT_EQ(r.readingAge, row.age);
            EXPECT_EQ(r.calculationVersion, 1);
        }
    }
}

TEST(EvaluationReportCalculator, WorkedExample) {
    const EvaluationReport r = generateReport(session().copyWith({
        .oneMinuteReadingScore = 85,
        .gradedReadingSpeed = 100.4,
        .comprehensionScore = 72.5,
        .formPerceptionTotal = 12,
    }));
    EvaluationReport expected;
    expected.fixation = 129;
    expected.regressions = 28;
    expected.recognitionSpan = 0.78;
    expected.durationOfFixation = 0.47;
    expected.speedWpm = 100;
    expected.comprehension = 73;
    expected.relativeEfficiency = 0.64;
    expected.readingAge = 10;
    expected.calculationVersion = 1;
    expected.formPerceptionBand = QStringLiteral("2+");
    EXPECT_EQ(r, expected);
}

TEST(EvaluationReportCalculator, EdgeCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const EvaluationReport fromSection =
        generateReport(withSection(session(), T::oneMinuteReading, {37.5}, 37.5, true));
    EXPECT_EQ(fromSection.readingAge, 7.0) << "37.5 rounds to 38: row 1";
    EXPECT_EQ(generateReport(withSection(session(), T::oneMinuteReading, {80}, 80, false)).fixation,
              std::nullopt)
        << "an unfinished one-minute section counts for nothing";

    const EvaluationReport noScore = generateReport(session().copyWith(
        {.gradedReadingSpeed = 90.0, .comprehensionScore = 50.0, .sequenceTotal = 12}));
    EXPECT_EQ(noScore.fixation, std::nullopt);
    EXPECT_EQ(noScore.regressions, std::nullopt);
    EXPECT_EQ(noScore.recognitionSpan, std::nullopt);
    EXPECT_EQ(noScore.durationOfFixation, std::nullopt);
    EXPECT_EQ(noScore.relativeEfficiency, std::nullopt);
    EXPECT_EQ(noScore.readingAge, std::nullopt);
    EXPECT_EQ(noScore.speedWpm, 90.0);
    EXPECT_EQ(noScore.comprehension, 50.0);
    EXPECT_EQ(noScore.sequenceBand, u"2");

    const EvaluationSession scored = session().copyWith({.oneMinuteReadingScore = 100});
    const EvaluationReport speed0 = generateReport(scored.copyWith({.gradedReadingSpeed = 0.0}));
    EXPECT_EQ(speed0.speedWpm, 0.0);
    EXPECT_EQ(speed0.durationOfFixation, std::nullopt);
    EXPECT_EQ(speed0.relativeEfficiency, std::nullopt);
    for (double bad : {-1.0, nan, std::numeric_limits<double>::infinity(), 1e300}) {
        const EvaluationReport r = generateReport(scored.copyWith({.gradedReadingSpeed = bad}));
        EXPECT_EQ(r.speedWpm, std::nullopt) << bad;
        EXPECT_EQ(r.durationOfFixation, std::nullopt) << bad;
        EXPECT_EQ(r.relativeEfficiency, std::nullopt) << bad;
    }

    const EvaluationReport unfinished =
        generateReport(withSection(scored, T::reading, {120, 80}, 200, false));
    EXPECT_EQ(unfinished.speedWpm, std::nullopt);
    EXPECT_EQ(unfinished.comprehension, std::nullopt);

    const EvaluationReport finished =
        generateReport(withSection(scored, T::reading, {120.5, 80.4}, 200.9, true));
    EXPECT_EQ(finished.speedWpm, 121.0);
    EXPECT_EQ(finished.comprehension, 80.0);

    const EvaluationSession oneInput = withSection(scored, T::reading, {110}, 110, true);
    EXPECT_EQ(generateReport(oneInput).comprehension, std::nullopt);
    const EvaluationReport withComprehension =
        generateReport(withSection(oneInput, T::comprehension, {64.5}, 64.5, true));
    EXPECT_EQ(withComprehension.speedWpm, 110.0);
    EXPECT_EQ(withComprehension.comprehension, 65.0);

    EXPECT_EQ(generateReport(session().copyWith({.formPerceptionTotal = 22})).formPerceptionBand,
              u"");
    const EvaluationReport bySections = generateReport(
        withSection(withSection(session(AppLanguage::en, 2), T::auditory, {}, 36, true),
                    T::spacialRelations, {}, 9, false));
    EXPECT_EQ(bySections.auditoryBand, u"4") << "a completed section stands in for its total";
    EXPECT_EQ(bySections.spacialRelationsBand, u"");
    EXPECT_EQ(bySections.formPerceptionBand, u"");
}

TEST(EvaluationReportCalculator, DurationAndEfficiencyAgainstExactArithmetic) {
    for (int row = 0; row <= 10; ++row) {
        const NormRow& norms = kRows[row];
        const EvaluationSession scored =
            session(AppLanguage::af).copyWith({.oneMinuteReadingScore = norms.afFrom});
        const auto fixation = qint64(norms.fixation);
        const auto s = qint64(norms.fixation + norms.regressions);
        for (int speed = 1; speed <= 400; ++speed) {
            const EvaluationReport r =
                generateReport(scored.copyWith({.gradedReadingSpeed = double(speed)}));
            ASSERT_EQ(r.durationOfFixation,
                      double(hundredthsHalfUp(600000, speed * fixation)) / 100.0)
                << "row " << row << " speed " << speed;
            ASSERT_EQ(r.relativeEfficiency,
                      double(hundredthsHalfUp(100 * qint64(speed), s)) / 100.0)
                << "row " << row << " speed " << speed;
        }
    }
}

TEST(EvaluationReportCalculator, MeasuredIntegers) {
    EXPECT_EQ(_measuredInteger(2.5), 3);
    EXPECT_EQ(_measuredInteger(2.49), 2);
    EXPECT_EQ(_measuredInteger(0.0), 0);
    EXPECT_EQ(_measuredInteger(-0.1), std::nullopt);
    EXPECT_EQ(_measuredInteger(std::nullopt), std::nullopt);
    EXPECT_EQ(_measuredInteger(9007199254740992.0), 9007199254740992LL);
    EXPECT_EQ(_measuredInteger(1e17), std::nullopt);
}
