/*
 * Converts the report records to and from JSON and picks reading figures out of stored result
 * rows. Two tables pair a JSON key with a member pointer, and both directions of EvaluationReport
 * loop over them, so a key is written and read under the same name. readingFiguresFromRows walks
 * the rows once from the front and relies on the caller having sorted them newest first;
 * resultFigure decides what counts as a number there.
 */
#include "app/features/evaluation/models/evaluation_report.h"

#include "app/features/evaluation/models/evaluation_json.h"

#include <array>
#include <cmath>
#include <utility>

namespace tessaly::evaluation {

namespace {

using RealField = std::optional<double> EvaluationReport::*;

// The declared size must match the rows: a larger one would leave an entry with a null key that
// the loops would still visit. A field missing from the table is neither written nor read.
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

constexpr std::array<std::pair<const char*, BandField>, 4> kBandFields{{
    {"formPerceptionBand", &EvaluationReport::formPerceptionBand},
    {"sequenceBand", &EvaluationReport::sequenceBand},
    {"spacialRelationsBand", &EvaluationReport::spacialRelationsBand},
    {"auditoryBand", &EvaluationReport::auditoryBand},
}};

} // namespace

Json EvaluationReport::toJson() const {
    Json out = Json::object();
    for (const auto& [key, field] : kReals) {
        // The test asks whether a value is present, not whether it is zero, so a stored 0.0 is
        // still written.
        if (const auto& v = this->*field)
            out[key] = *v;
    }
    out["calculationVersion"] = calculationVersion;
    for (const auto& [key, field] : kBandFields)
        out[key] = json::toStd(this->*field);
    return out;
}

EvaluationReport EvaluationReport::fromJson(const Json& json) {
    EvaluationReport r;
    for (const auto& [key, field] : kReals)
        r.*field = json_read::real(json, key);
    r.calculationVersion = json_read::whole(json, "calculationVersion").value_or(0);
    for (const auto& [key, field] : kBandFields)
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

// Missing members fall back to the same values as the struct's own defaults: 0, 0 and level 1.
ReadingEvaluationResult ReadingEvaluationResult::fromJson(const Json& json) {
    return {json_read::real(json, "speedWpm").value_or(0.0),
            json_read::real(json, "comprehensionPercentage").value_or(0.0),
            json_read::whole(json, "levelUsed").value_or(1)};
}

Json EvaluationReplacement::toJson() const {
    Json out = Json::object();
    out["evaluationSlug"] = json::toStd(evaluationSlug);
    out["expectedFingerprint"] = json::toStd(expectedFingerprint);
    out["confirmationId"] = json::toStd(confirmationId);
    out["confirmed"] = true;
    return out;
}

std::optional<double> resultFigure(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    double v = 0;
    // Text is trimmed first, so " 85.5 " counts as 85.5, while "85%" gives nothing.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        v = value.toString().trimmed().toDouble(&ok);
    else
        v = value.toDouble(&ok);
    // Qt's text conversion accepts "nan" and "inf" as numbers, so the finite check is needed to
    // keep them out.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

ReadingFigures readingFiguresFromRows(const QList<QVariantMap>& rowsNewestFirst,
                                      const std::optional<QString>& sessionId) {
    ReadingFigures figures;
    for (const QVariantMap& row : rowsNewestFirst) {
        // Without a session id the filter is off and rows of all sessions compete.
        if (sessionId && row.value(QStringLiteral("session_id")).toString() != *sessionId)
            continue;
        const QString type = row.value(QStringLiteral("type")).toString().toLower();
        if (type == u"reading" || type == u"reading_test") {
            if (figures.speedWpm)
                continue;
            std::optional<double> v = resultFigure(row.value(QStringLiteral("reading_wpm")));
            // The score stands in only when reading_wpm is unreadable. With reading_wpm 0 and
            // score 95 the row gives no speed, and the search goes on to an older reading row.
            if (!v)
                v = resultFigure(row.value(QStringLiteral("score")));
            if (v && *v > 0)
                figures.speedWpm = v;
        } else if (type.contains(u"comp") && !figures.comprehension) {
            // The first matching row settles comprehension: an unreadable score is stored as 0.0,
            // and older rows are no longer looked at.
            figures.comprehension = resultFigure(row.value(QStringLiteral("score"))).value_or(0.0);
        }
    }
    return figures;
}

} // namespace tessaly::evaluation
