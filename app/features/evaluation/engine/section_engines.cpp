/*
 * Defines the items of each perception section and adds up their scores. A layout chosen by grade
 * leads to a list of maximums, normalized fits the raw inputs to that list, and the total is the
 * sum of the result. Inputs form one flat list in chart order, so a layout and its maximums must
 * agree in length. The auditory steps are the same for all grades.
 */
#include "app/features/evaluation/engine/section_engines.h"

#include "app/features/evaluation/models/evaluation_types.h"

#include <algorithm>
#include <numeric>

namespace tessaly::evaluation {

namespace {

// Exactly one value per maximum: clamped into 0..max, 0 where the inputs end; extra inputs go.
QList<int> normalized(const QList<int>& inputs, const QList<int>& maxes) {
    // Starting from zeros makes missing inputs count as 0. With maximums {10, 1, 1, 1, 1}, the
    // inputs {12, -1, 1} become {10, 0, 1, 0, 0}.
    QList<int> out(maxes.size(), 0);
    const qsizetype n = std::min(inputs.size(), maxes.size());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = std::clamp(inputs[i], 0, maxes[i]);
    return out;
}

int sum(const QList<int>& values) {
    return std::accumulate(values.begin(), values.end(), 0);
}

} // namespace

FormPerceptionLayout FormPerceptionEngine::layoutForGrade(int grade) {
    return isSeniorGrade(grade) ? FormPerceptionLayout{1, 4, 4, 3}
                                : FormPerceptionLayout{1, 4, 0, 0};
}

QList<int> FormPerceptionEngine::chartMaxes(int grade) {
    const FormPerceptionLayout l = layoutForGrade(grade);
    // The single 10 is chart A, one item scored out of ten; the remaining charts add one-point
    // items. The sums are 10 + 4 = 14 for junior grades and 10 + 11 = 21 for senior ones, the tops
    // of the form band tables.
    QList<int> maxes{10};
    // The parentheses matter: they mean this many ones, while braces would list two values.
    maxes.append(QList<int>(l.chartB + l.chartC + l.chartD, 1));
    return maxes;
}

QList<int> FormPerceptionEngine::normalizeInputs(const QList<int>& inputs, int grade) {
    return normalized(inputs, chartMaxes(grade));
}

int FormPerceptionEngine::calculateTotal(int grade, const QList<int>& inputs) {
    return sum(normalizeInputs(inputs, grade));
}

SequenceLayout SequenceEngine::layoutForGrade(int grade) {
    return isSeniorGrade(grade) ? SequenceLayout{1, 1, 1, 1} : SequenceLayout{1, 0, 0, 0};
}

QList<int> SequenceEngine::chartMaxes(int grade) {
    if (!isSeniorGrade(grade))
        return {10};
    const SequenceLayout l = layoutForGrade(grade);
    QList<int> maxes{6};
    // The flags are 0 or 1, so a senior grade ends with four maximums of 6, 24 in total.
    for (int present : {l.chartB, l.chartC, l.chartD}) {
        if (present == 1)
            maxes.append(6);
    }
    return maxes;
}

QList<int> SequenceEngine::normalizeInputs(const QList<int>& inputs, int grade) {
    return normalized(inputs, chartMaxes(grade));
}

int SequenceEngine::calculateTotal(int grade, const QList<int>& inputs) {
    return sum(normalizeInputs(inputs, grade));
}

SpacialRelationsLayout SpacialRelationsEngine::layoutForGrade(int grade) {
    return {5, 5, isSeniorGrade(grade) ? 6 : 0};
}

QList<int> SpacialRelationsEngine::chartLengths(int grade) {
    const SpacialRelationsLayout l = layoutForGrade(grade);
    QList<int> lengths{l.chartA, l.chartB};
    if (l.chartC > 0)
        lengths.append(l.chartC);
    return lengths;
}

QList<int> SpacialRelationsEngine::chartMaxes(int grade) {
    // One point per box: 16 is 5 + 5 + 6 and 10 is 5 + 5, so these counts must follow
    // layoutForGrade.
    return QList<int>(isSeniorGrade(grade) ? 16 : 10, 1);
}

QList<int> SpacialRelationsEngine::normalizeInputs(const QList<int>& inputs, int grade) {
    return normalized(inputs, chartMaxes(grade));
}

int SpacialRelationsEngine::calculateTotal(int grade, const QList<int>& inputs) {
    return sum(normalizeInputs(inputs, grade));
}

const std::array<AuditoryStep, 8>& AuditoryEngine::steps() {
    // The maximums add up to 36, the last total in the auditory band table; changing a step moves
    // that top.
    static constexpr std::array<AuditoryStep, 8> list{{
        {"1", 3},
        {"2", 3},
        {"3", 4},
        {"4", 4},
        {"5", 5},
        {"6", 5},
        {"7", 6},
        {"8", 6},
    }};
    return list;
}

QList<int> AuditoryEngine::stepMaxes() {
    QList<int> maxes;
    for (const AuditoryStep& step : steps())
        maxes.append(step.max);
    return maxes;
}

QList<int> AuditoryEngine::normalizeInputs(const QList<int>& inputs) {
    return normalized(inputs, stepMaxes());
}

int AuditoryEngine::calculateTotal(const QList<int>& inputs) {
    return sum(normalizeInputs(inputs));
}

double calculateSectionTotal(const QList<double>& values) {
    // The 0.0 keeps the running sum a double; an int 0 would cut the fraction off after each
    // addition.
    return std::accumulate(values.begin(), values.end(), 0.0);
}

} // namespace tessaly::evaluation
