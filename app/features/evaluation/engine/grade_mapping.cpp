/*
 * Turns the totals of the four perception sections into band texts and into point scores from 1 to
 * 4. mapScore rounds a score, picks a table by domain and grade and searches it through lookUp;
 * fromSession compares the session's totals with three limits. The two paths share no tables, yet
 * the limits equal the upper ends of the tables' 1, 2 and 3 groups, so a changed table needs
 * matching limits.
 */
#include "app/features/evaluation/engine/grade_mapping.h"

#include "app/features/evaluation/models/evaluation_session.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace tessaly::evaluation {

namespace {

// The band texts in rising order; a table gives each band's range of totals.
constexpr std::array<const char*, 10> kBands{"-1", "1",  "1+", "-2", "2",
                                             "2+", "-3", "3",  "3+", "4"};

struct Range {
    int low;
    int high; // below low: the band has no totals in this table
};

// No total is both at least 1 and at most 0, so lookUp passes over this entry while the other
// bands keep their positions.
constexpr Range kNone{1, 0};

using BandTable = std::array<Range, 10>;

// clang-format off
constexpr BandTable kFormJunior{{{0, 1}, {2, 3}, {4, 5}, {6, 6}, {7, 8}, {9, 9}, {10, 10}, {11, 12}, {13, 13}, {14, 14}}};
constexpr BandTable kFormSenior{{{0, 2}, {3, 5}, {6, 8}, {9, 10}, {11, 11}, {12, 13}, {14, 15}, {16, 18}, {19, 20}, {21, 21}}};
constexpr BandTable kSequenceJunior{{{0, 1}, {2, 2}, {3, 4}, kNone, {5, 6}, kNone, {7, 7}, {8, 8}, {9, 9}, {10, 10}}};
constexpr BandTable kSequenceSenior{{{0, 2}, {3, 6}, {7, 9}, {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 21}, {22, 23}, {24, 24}}};
constexpr BandTable kSpacialJunior{{{0, 1}, {2, 2}, {3, 4}, kNone, {5, 6}, kNone, {7, 7}, {8, 8}, {9, 9}, {10, 10}}};
constexpr BandTable kSpacialSenior{{{0, 1}, {2, 4}, {5, 6}, kNone, {7, 8}, kNone, {9, 10}, {11, 13}, {14, 15}, {16, 16}}};
constexpr BandTable kAuditory{{{0, 4}, {5, 9}, {10, 14}, {15, 16}, {17, 20}, {21, 22}, {23, 26}, {27, 30}, {31, 35}, {36, 36}}};
// clang-format on

// Within each band number's group the middle band is tried first, then the one below it, then
// the one above it.
constexpr std::array<int, 10> kLookupOrder{1, 0, 2, 4, 3, 5, 7, 6, 8, 9};

// The ranges of a table do not overlap, so at most one band fits: in kFormJunior a total of 6 fits
// index 3, "-2". A total below 0 or above the last range gives an empty text.
QString lookUp(const BandTable& table, int total) {
    for (int band : kLookupOrder) {
        const Range r = table[size_t(band)];
        if (total >= r.low && total <= r.high)
            return QString::fromLatin1(kBands[size_t(band)]);
    }
    return {};
}

struct Bounds {
    int one;
    int two;
    int three;
};

// The limits are inclusive: 9 against {5, 9, 13} exceeds 5, meets 9 and scores 2. Totals past the
// third limit score 4, even those too large for lookUp to find a band.
int pointScore(std::optional<int> total, Bounds b) {
    const int t = total.value_or(0);
    if (t <= b.one)
        return 1;
    if (t <= b.two)
        return 2;
    if (t <= b.three)
        return 3;
    return 4;
}

} // namespace

QString GradeMappingEngine::mapScore(EvaluationDomain domain, int grade, double score) {
    // The ranges hold whole numbers with gaps between them: 6.5 would fall between {6, 6} and {7,
    // 8}, but as 7 it finds a band.
    const double rounded = std::round(score);
    // Every table ends far below this; a larger value, or one not finite, fits no int.
    if (!std::isfinite(rounded) || std::abs(rounded) > 1000.0)
        return {};
    const int total = int(rounded);
    switch (domain) {
    case EvaluationDomain::formPerception:
        return _mapFormPerception(grade, total);
    case EvaluationDomain::sequence:
        return _mapSequence(grade, total);
    case EvaluationDomain::spacialRelations:
        return _mapSpacialRelations(grade, total);
    case EvaluationDomain::auditory:
        return _mapAuditory(total);
    }
    return {};
}

QString GradeMappingEngine::_mapFormPerception(int grade, int total) {
    return lookUp(isSeniorGrade(grade) ? kFormSenior : kFormJunior, total);
}

QString GradeMappingEngine::_mapSequence(int grade, int total) {
    return lookUp(isSeniorGrade(grade) ? kSequenceSenior : kSequenceJunior, total);
}

QString GradeMappingEngine::_mapSpacialRelations(int grade, int total) {
    return lookUp(isSeniorGrade(grade) ? kSpacialSenior : kSpacialJunior, total);
}

QString GradeMappingEngine::_mapAuditory(int total) {
    return lookUp(kAuditory, total);
}

FinalPointScores FinalPointScoreEngine::fromSession(const EvaluationSession& session) {
    const bool senior = isSeniorGrade(session.grade());
    // The values are positional and of one type, so a swap would still compile; the order must
    // stay that of FinalPointScores, with auditory before spacialRelations.
    return {
        pointScore(session.formPerceptionTotal(), senior ? Bounds{8, 13, 20} : Bounds{5, 9, 13}),
        pointScore(session.sequenceTotal(), senior ? Bounds{9, 15, 23} : Bounds{4, 6, 9}),
        pointScore(session.auditoryTotal(), Bounds{14, 22, 35}),
        pointScore(session.spacialRelationsTotal(), senior ? Bounds{6, 8, 15} : Bounds{4, 6, 9}),
    };
}

} // namespace tessaly::evaluation
