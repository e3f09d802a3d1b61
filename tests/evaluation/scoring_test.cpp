/*
 * Checks how four evaluation domains turn raw inputs into a normalised list and a total, and a
 * total into a band and a point score from 1 to 4. The expected maxima and band ranges are spelled
 * out here instead of being read from the engines, so a changed limit makes a test fail. Grades up
 * to 3 follow the junior tables, grades from 4 the senior ones. withTotal puts one domain's total
 * into a session and pointOf reads that domain's score back, which lets a single loop walk all the
 * tables.
 */
#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/features/evaluation/engine/section_engines.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "tests/support/printers.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace tessaly;
using namespace tessaly::evaluation;

namespace {

// Parentheses choose the count-and-value constructor. With braces, repeat(12, 0) would be the
// two-element list {12, 0} instead of twelve zeros.
QList<int> repeat(int count, int value) {
    return QList<int>(count, value);
}

} // namespace

// Both functions of a case get the same raw list, so the total has to apply the limits itself:
// {12, 1, 1} at grade 3 counts 10 + 1 + 1 = 12, not 14.
TEST(SectionEngines, NormalisingAndTotals) {
    struct Case {
        const char* name;
        std::function<QList<int>(const QList<int>&)> normalize;
        std::function<int(const QList<int>&)> total;
        QList<int> inputs;
        QList<int> normalized;
        int expectedTotal;
    };
    // The grade is captured by value, so a lambda copied into a case still works after the
    // temporary pair from form(3) is gone.
    auto form = [](int g) {
        return std::pair{
            [g](const QList<int>& i) { return FormPerceptionEngine::normalizeInputs(i, g); },
            [g](const QList<int>& i) { return FormPerceptionEngine::calculateTotal(g, i); }};
    };
    auto seq = [](int g) {
        return std::pair{[g](const QList<int>& i) { return SequenceEngine::normalizeInputs(i, g); },
                         [g](const QList<int>& i) { return SequenceEngine::calculateTotal(g, i); }};
    };
    auto spatial = [](int g) {
        return std::pair{
            [g](const QList<int>& i) { return SpacialRelationsEngine::normalizeInputs(i, g); },
            [g](const QList<int>& i) { return SpacialRelationsEngine::calculateTotal(g, i); }};
    };
    const std::pair auditory{[](const QList<int>& i) { return AuditoryEngine::normalizeInputs(i); },
                             [](const QList<int>& i) { return AuditoryEngine::calculateTotal(i); }};
    // A list is cut or padded with zeros to the length of the grade, and each entry is held
    // between 0 and its own maximum. Twelve form entries at grade 2 keep the first five, 10 + 4 =
    // 14. {-3, -1, 5} becomes {0, 0, 1, 0, 0}. Nine auditory nines become the eight step maxima,
    // which add up to 36.
    const Case cases[] = {
        {"form 3", form(3).first, form(3).second, {12, 1, 1}, {10, 1, 1, 0, 0}, 12},
        {"form 4 empty", form(4).first, form(4).second, {}, repeat(12, 0), 0},
        {"form 4 list read at grade 2",
         form(2).first,
         form(2).second,
         {10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {10, 1, 1, 1, 1},
         14},
        {"form negative", form(0).first, form(0).second, {-3, -1, 5}, {0, 0, 1, 0, 0}, 1},
        {"sequence 4", seq(4).first, seq(4).second, {7, -2, 6, 6, 9}, {6, 0, 6, 6}, 18},
        {"sequence R", seq(0).first, seq(0).second, {11}, {10}, 10},
        {"sequence 4 list read at grade 3", seq(3).first, seq(3).second, {6, 6, 6, 6}, {6}, 6},
        {"spatial 4", spatial(4).first, spatial(4).second, repeat(16, 2), repeat(16, 1), 16},
        {"spatial 3", spatial(3).first, spatial(3).second, repeat(16, 2), repeat(10, 1), 10},
        {"auditory", auditory.first, auditory.second, repeat(9, 9), {3, 3, 4, 4, 5, 5, 6, 6}, 36},
        {"auditory short", auditory.first, auditory.second, {2, -4}, {2, 0, 0, 0, 0, 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.normalize(c.inputs), c.normalized) << c.name;
        EXPECT_EQ(c.total(c.inputs), c.expectedTotal) << c.name;
    }
    EXPECT_EQ(SpacialRelationsEngine::chartLengths(3), (QList<int>{5, 5}));
    EXPECT_EQ(SpacialRelationsEngine::chartLengths(4), (QList<int>{5, 5, 6}));
    EXPECT_EQ(calculateSectionTotal({38.0, 0.0}), 38.0);
    EXPECT_EQ(calculateSectionTotal({}), 0.0);
    EXPECT_EQ(AuditoryEngine::steps()[6].label, std::string("7"));
}

TEST(SectionEngines, MaximaOfEveryGrade) {
    const QList<int> juniorForm{10, 1, 1, 1, 1};
    const QList<int> seniorForm{10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Starting at -1 holds a negative grade to the junior limits too.
    for (int grade = -1; grade <= 12; ++grade) {
        SCOPED_TRACE(grade);
        const bool senior = grade >= 4;
        EXPECT_EQ(FormPerceptionEngine::chartMaxes(grade), senior ? seniorForm : juniorForm);
        EXPECT_EQ(SequenceEngine::chartMaxes(grade),
                  (senior ? QList<int>{6, 6, 6, 6} : QList<int>{10}));
        EXPECT_EQ(SpacialRelationsEngine::chartMaxes(grade), repeat(senior ? 16 : 10, 1));
        EXPECT_EQ(AuditoryEngine::stepMaxes(), (QList<int>{3, 3, 4, 4, 5, 5, 6, 6}));
        // A list far above every maximum reaches exactly the domain's total maximum.
        const QList<int> high = repeat(30, 99);
        // Thirty entries are more than the longest list has, so cutting and clamping both act
        // here: form gives 10 + 4 = 14 or 10 + 11 = 21.
        EXPECT_EQ(FormPerceptionEngine::calculateTotal(grade, high), senior ? 21 : 14);
        EXPECT_EQ(SequenceEngine::calculateTotal(grade, high), senior ? 24 : 10);
        EXPECT_EQ(SpacialRelationsEngine::calculateTotal(grade, high), senior ? 16 : 10);
        EXPECT_EQ(AuditoryEngine::calculateTotal(high), 36);
        // Layout fields count inputs, not points: senior form has 12 inputs although its total
        // reaches 21.
        const FormPerceptionLayout f = FormPerceptionEngine::layoutForGrade(grade);
        EXPECT_EQ(f.chartA + f.chartB + f.chartC + f.chartD, senior ? 12 : 5);
        const SequenceLayout s = SequenceEngine::layoutForGrade(grade);
        EXPECT_EQ(s.chartA + s.chartB + s.chartC + s.chartD, senior ? 4 : 1);
    }
}

namespace {

// The band table, lowest band first; {} where a band has no totals.
using Ranges = std::vector<std::optional<std::pair<int, int>>>;
// The position links a name to its range in Ranges, so reordering one side alone would pair totals
// with wrong bands.
const char* const kBandNames[] = {"-1", "1", "1+", "-2", "2", "2+", "-3", "3", "3+", "4"};

struct DomainTable {
    EvaluationDomain domain;
    Ranges junior;
    Ranges senior;
};

// Built at the first call, then shared by reference. The filled ranges of a list follow each other
// without gap or overlap, so a total from 0 to the top has exactly one band. An empty entry is a
// band no total reaches: junior sequence steps from 4 in "1+" straight to 5 in "2".
const std::vector<DomainTable>& bandTables() {
    using P = std::pair<int, int>;
    static const std::vector<DomainTable> tables{
        {EvaluationDomain::formPerception,
         {P{0, 1}, P{2, 3}, P{4, 5}, P{6, 6}, P{7, 8}, P{9, 9}, P{10, 10}, P{11, 12}, P{13, 13},
          P{14, 14}},
         {P{0, 2}, P{3, 5}, P{6, 8}, P{9, 10}, P{11, 11}, P{12, 13}, P{14, 15}, P{16, 18},
          P{19, 20}, P{21, 21}}},
        {EvaluationDomain::sequence,
         {P{0, 1}, P{2, 2}, P{3, 4}, {}, P{5, 6}, {}, P{7, 7}, P{8, 8}, P{9, 9}, P{10, 10}},
         {P{0, 2}, P{3, 6}, P{7, 9}, P{10, 11}, P{12, 13}, P{14, 15}, P{16, 17}, P{18, 21},
          P{22, 23}, P{24, 24}}},
        {EvaluationDomain::spacialRelations,
         {P{0, 1}, P{2, 2}, P{3, 4}, {}, P{5, 6}, {}, P{7, 7}, P{8, 8}, P{9, 9}, P{10, 10}},
         {P{0, 1}, P{2, 4}, P{5, 6}, {}, P{7, 8}, {}, P{9, 10}, P{11, 13}, P{14, 15}, P{16, 16}}},
        {EvaluationDomain::auditory,
         {P{0, 4}, P{5, 9}, P{10, 14}, P{15, 16}, P{17, 20}, P{21, 22}, P{23, 26}, P{27, 30},
          P{31, 35}, P{36, 36}},
         {P{0, 4}, P{5, 9}, P{10, 14}, P{15, 16}, P{17, 20}, P{21, 22}, P{23, 26}, P{27, 30},
          P{31, 35}, P{36, 36}}},
    };
    return tables;
}

// Only the domain under test gets a total; the others stay as a new session has them. The final
// return serves a value outside the listed domains.
EvaluationSession withTotal(EvaluationDomain domain, int grade, int total) {
    const EvaluationSession s = EvaluationSession::initial("id", "st", grade);
    switch (domain) {
    case EvaluationDomain::formPerception:
        return s.copyWith({.formPerceptionTotal = total});
    case EvaluationDomain::sequence:
        return s.copyWith({.sequenceTotal = total});
    case EvaluationDomain::spacialRelations:
        return s.copyWith({.spacialRelationsTotal = total});
    case EvaluationDomain::auditory:
        return s.copyWith({.auditoryTotal = total});
    }
    return s;
}

// Must pair domains and fields just as withTotal does, or the check would read a domain whose
// total was not set.
int pointOf(EvaluationDomain domain, const FinalPointScores& p) {
    switch (domain) {
    case EvaluationDomain::formPerception:
        return p.formPerception;
    case EvaluationDomain::sequence:
        return p.sequence;
    case EvaluationDomain::spacialRelations:
        return p.spacialRelations;
    case EvaluationDomain::auditory:
        return p.auditory;
    }
    return 0;
}

} // namespace

TEST(BandsAndPointScores, EveryTotalOfEveryTable) {
    for (const DomainTable& table : bandTables()) {
        for (int grade : {0, 3, 4, 12}) {
            const Ranges& ranges = grade > 3 ? table.senior : table.junior;
            // The last band of a list must be filled, because its upper end is taken as the
            // highest total without a check.
            const int top = ranges.back()->second;
            for (int total = -1; total <= top + 1; ++total) {
                SCOPED_TRACE(nameOf(table.domain).toStdString() + " grade " +
                             std::to_string(grade) + " total " + std::to_string(total));
                QString band;
                // Outside the table the band stays empty, but there is still a point score: 1
                // below zero, 4 above the top. Within the table the loop replaces this value.
                int point = total < 0 ? 1 : 4;
                for (size_t i = 0; i < ranges.size(); ++i) {
                    // The optional is tested before its bounds are read. Junior sequence with
                    // total 5 matches index 4, which gives band "2" and point 4 / 3 + 1 = 2.
                    if (ranges[i] && total >= ranges[i]->first && total <= ranges[i]->second) {
                        band = QString::fromLatin1(kBandNames[i]);
                        point = int(i / 3) + 1; // "-n", "n", "n+" are point score n
                    }
                }
                EXPECT_EQ(GradeMappingEngine::mapScore(table.domain, grade, total), band);
                EXPECT_EQ(pointOf(table.domain, FinalPointScoreEngine::fromSession(
                                                    withTotal(table.domain, grade, total))),
                          point);
            }
        }
    }
}

// Fractions behave as if rounded to the nearest whole number, halves away from zero: 13.5 counts
// as 14 and gets "4", 13.49 as 13 and gets "3+", -0.5 as -1 and gets no band. NaN, the infinities
// and 1e300 do not fit an int, and converting them is undefined in C++, so they must end in an
// empty band.
TEST(BandsAndPointScores, RoundingAndEdges) {
    using D = EvaluationDomain;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        D domain;
        int grade;
        double score;
        const char* band;
    } cases[] = {
        {D::formPerception, 3, 13.5, "4"}, {D::formPerception, 3, 13.49, "3+"},
        {D::auditory, 1, 35.5, "4"},       {D::auditory, 1, 37.5, ""},
        {D::sequence, 3, 2.5, "1+"},       {D::sequence, 3, 2.49, "1"},
        {D::sequence, 3, -0.5, ""},        {D::sequence, 3, -0.49, "-1"},
        {D::formPerception, 4, 21, "4"},   {D::formPerception, 3, 21, ""},
        {D::formPerception, 4, 22, ""},    {D::spacialRelations, 4, 8, "2"},
        {D::spacialRelations, 4, 9, "-3"}, {D::auditory, 12, nan, ""},
        {D::auditory, 12, inf, ""},        {D::auditory, 12, -inf, ""},
        {D::auditory, 12, 1e300, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GradeMappingEngine::mapScore(c.domain, c.grade, c.score), c.band)
            << nameOf(c.domain).toStdString() << " " << c.score;

    const FinalPointScores none =
        FinalPointScoreEngine::fromSession(EvaluationSession::initial("id", "st", 4));
    EXPECT_EQ(none, (FinalPointScores{1, 1, 1, 1}));
    EXPECT_EQ(none.average(), 1.0);
    EXPECT_EQ((FinalPointScores{1, 2, 3, 3}).average(), 2.25);
    // By the senior tables form 22 lies above the top of 21 and scores 4, sequence 10 is in "-2"
    // and scores 2, auditory 23 is in "-3" and scores 3, spatial 8 is in "2" and scores 2.
    // Auditory stands before spatial in the expected list.
    const FinalPointScores mixed =
        FinalPointScoreEngine::fromSession(EvaluationSession::initial("id", "st", 4)
                                               .copyWith({.formPerceptionTotal = 22,
                                                          .sequenceTotal = 10,
                                                          .auditoryTotal = 23,
                                                          .spacialRelationsTotal = 8}));
    EXPECT_EQ(mixed, (FinalPointScores{4, 2, 3, 2}));
}
