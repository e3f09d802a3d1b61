#pragma once

#include "app/features/evaluation/models/evaluation_types.h"

#include <QString>

namespace tessaly::evaluation {

class EvaluationSession;

// Band texts of the perception totals ("-2", "2", "2+"); empty outside a domain's table.
class GradeMappingEngine {
public:
    // The score rounds to the nearest whole number, halves away from zero; a score that is not
    // finite has no band.
    static QString mapScore(EvaluationDomain domain, int grade, double score);

private:
    static QString _mapFormPerception(int grade, int total);
    static QString _mapSequence(int grade, int total);
    static QString _mapSpacialRelations(int grade, int total);
    static QString _mapAuditory(int total);
};

struct FinalPointScores {
    int formPerception;
    int sequence;
    int auditory;
    int spacialRelations;

    double average() const {
        return (formPerception + sequence + auditory + spacialRelations) / 4.0;
    }

    friend bool operator==(const FinalPointScores&, const FinalPointScores&) = default;
};

// Point scores 1 to 4 of the four totals; a missing total counts as 0.
class FinalPointScoreEngine {
public:
    static FinalPointScores fromSession(const EvaluationSession& session);
};

} // namespace tessaly::evaluation
