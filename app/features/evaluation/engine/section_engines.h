#pragma once

#include <QList>
#include <QString>
#include <array>

// The scoring of the four perception sections: which charts and items a grade has, each item's
// maximum, how raw values are brought into range, and the section total.
namespace tessaly::evaluation {

struct FormPerceptionLayout {
    int chartA;
    int chartB;
    int chartC;
    int chartD;
};

struct SequenceLayout {
    int chartA;
    int chartB;
    int chartC;
    int chartD;
};

struct SpacialRelationsLayout {
    int chartA;
    int chartB;
    int chartC;
};

struct AuditoryStep {
    const char* label;
    int max;
};

class FormPerceptionEngine {
public:
    static FormPerceptionLayout layoutForGrade(int grade);
    static QList<int> chartMaxes(int grade);
    static QList<int> normalizeInputs(const QList<int>& inputs, int grade);
    static int calculateTotal(int grade, const QList<int>& inputs);
};

class SequenceEngine {
public:
    static SequenceLayout layoutForGrade(int grade);
    static QList<int> chartMaxes(int grade);
    static QList<int> normalizeInputs(const QList<int>& inputs, int grade);
    static int calculateTotal(int grade, const QList<int>& inputs);
};

class SpacialRelationsEngine {
public:
    static SpacialRelationsLayout layoutForGrade(int grade);
    static QList<int> chartLengths(int grade);
    static QList<int> chartMaxes(int grade);
    static QList<int> normalizeInputs(const QList<int>& inputs, int grade);
    static int calculateTotal(int grade, const QList<int>& inputs);
};

class AuditoryEngine {
public:
    static const std::array<AuditoryStep, 8>& steps();
    static QList<int> stepMaxes();
    static QList<int> normalizeInputs(const QList<int>& inputs);
    static int calculateTotal(const QList<int>& inputs);
};

// The sum of a generic section's values (0.0 for none).
double calculateSectionTotal(const QList<double>& values);

} // namespace tessaly::evaluation
