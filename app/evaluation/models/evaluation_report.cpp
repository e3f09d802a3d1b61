/*
 * Turns evaluation reports, reading results and replacement requests into JSON, and reads the
 * first two back. A report's optional numbers and its bands are driven by two tables of key and
 * member pointer, which both directions walk, so a key is spelled once and cannot differ between
 * writing and reading.
 */
#include "app/evaluation/models/evaluation_report.h"

#include "app/evaluation/models/evaluation_json.h"

#include <array>
#include <utility>

namespace tessaly::evaluation {

namespace {

using RealField = std::optional<double> EvaluationReport::*;

// A new optional number needs a row here and a larger array size. Too many rows do not compile,
// but a size without its row leaves a null key, which both loops would use.
constexpr std::array<std::pair<const char*, RealField>, 8> kReals{{
    {"fixation", &EvaluationReport::fixation},
    {"regressions", &EvaluationReport::regressions},
    {"recognitionSpan", &EvaluationReport::recognitionSpan},
    {"durationOfFixation", &EvaluationReport::durationOfFixation},
    {"speedWpm", &EvaluationReport::speedWpm},
    {"comprehension", &EvaluationReport::comprehension},
    {"relativeEfficiency", &EvaluationReport::relativeEfficiency},
    {"readingAge", &EvaluationReport::readingAge},
}};

using BandField = QString EvaluationReport::*;

constexpr std::array<std::pair<const char*, BandField>, 4> kBands{{
    {"formPerceptionBand", &EvaluationReport::formPerceptionBand},
    {"sequenceBand", &EvaluationReport::sequenceBand},
    {"spacialRelationsBand", &EvaluationReport::spacialRelationsBand},
    {"auditoryBand", &EvaluationReport::auditoryBand},
}};

} // namespace

Json EvaluationReport::toJson() const {
    Json out = Json::object();
    for (const auto& [key, field] : kReals) {
        // Tests presence, not value: a speedWpm of 0.0 is written, while an unset one leaves no
        // key at all.
        if (const auto& v = this->*field)
            out[key] = *v;
    }
    out["calculationVersion"] = calculationVersion;
    for (const auto& [key, field] : kBands)
        out[key] = json::toStd(this->*field);
    return out;
}

EvaluationReport EvaluationReport::fromJson(const Json& json) {
    EvaluationReport r;
    for (const auto& [key, field] : kReals)
        r.*field = json_read::real(json, key);
    r.calculationVersion = json_read::whole(json, "calculationVersion").value_or(0);
    for (const auto& [key, field] : kBands)
        r.*field = json_read::textOr(json, key, QString());
    return r;
}

Json ReadingEvaluationResult::toJson() const {
    Json out = Json::object();
    out["speedWpm"] = speedWpm;
    out["comprehensionPercentage"] = comprehensionPercentage;
    out["levelUsed"] = levelUsed;
    return out;
}

ReadingEvaluationResult ReadingEvaluationResult::fromJson(const Json& json) {
    // The values are given by position, and the first two are both doubles, so swapping them would
    // still compile. A missing level reads as 1, not 0.
    return {json_read::real(json, "speedWpm").value_or(0.0),
            json_read::real(json, "comprehensionPercentage").value_or(0.0),
            json_read::whole(json, "levelUsed").value_or(1)};
}

Json EvaluationReplacement::toJson() const {
    Json out = Json::object();
    out["evaluationSlug"] = json::toStd(evaluationSlug);
    out["expectedFingerprint"] = json::toStd(expectedFingerprint);
    out["confirmationId"] = json::toStd(confirmationId);
    // Written as a constant: a replacement turned into JSON states the confirmation by itself, so
    // build one only once it has been given.
    out["confirmed"] = true;
    return out;
}

} // namespace tessaly::evaluation
