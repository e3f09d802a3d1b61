#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"

#include <cmath>

namespace tessaly::arcade {

namespace {

constexpr qint64 kSessionMax = ArcadeGameSession::kMaxInteger;
constexpr qsizetype kSessionTextMax = 200;
constexpr qsizetype kSessionIndicatorMax = 40;

[[noreturn]] void refuseSession(const char* message) {
    throw ArcadeFormatError(QString::fromLatin1(message));
}

const char* const kSessionIncompletePack = "Incomplete Skill Pack activity.";
const char* const kSessionBadMetric = "Invalid Arcade session metric.";
const char* const kSessionBadContent = "Invalid Arcade content language or version.";
const char* const kSessionBadChronology = "Invalid Arcade session chronology or accuracy.";
const char* const kSessionBadIndicators = "Invalid Arcade skill indicators.";
const char* const kSessionBadCounts = "Invalid Arcade session counts.";
const char* const kSessionBadIdentity = "Invalid Arcade session identity.";

ArcadeTime sessionTime(const Json& map, const char* key) {
    const Json* value = strict::given(map, key);
    const std::optional<QString> text = value ? strict::text(*value) : std::nullopt;
    if (!text)
        throw ArcadeFormatError(QStringLiteral("Invalid date format"));
    return ArcadeTime::parseIso(*text);
}

// An integer of 0 to the largest exact one when given, its fallback when missing.
qint64 countOr(const Json& map, const char* key, qint64 fallback) {
    const Json* value = strict::given(map, key);
    if (!value)
        return fallback;
    const std::optional<qint64> n = strict::integer(*value, 0, kSessionMax);
    if (!n)
        refuseSession(kSessionBadMetric);
    return *n;
}

std::optional<qint64> optionalCount(const Json& map, const char* key) {
    const Json* value = strict::given(map, key);
    if (!value)
        return std::nullopt;
    const std::optional<qint64> n = strict::integer(*value, 0, kSessionMax);
    if (!n)
        refuseSession(kSessionBadMetric);
    return n;
}

std::optional<double> optionalReal(const Json& map, const char* key) {
    const Json* value = strict::given(map, key);
    if (!value)
        return std::nullopt;
    const std::optional<double> n = strict::finiteNumber(*value);
    if (!n || *n < 0)
        refuseSession(kSessionBadMetric);
    return n;
}

QString textOr(const Json& map, const char* key, const QString& fallback) {
    const Json* value = strict::given(map, key);
    if (!value)
        return fallback;
    const std::optional<QString> text = strict::text(*value);
    if (!text)
        refuseSession(kSessionBadContent);
    return *text;
}

QString sessionIdentity(const Json& map, const char* key) {
    const Json* value = strict::given(map, key);
    const std::optional<QString> text =
        value ? strict::textOfLength(*value, kSessionTextMax) : std::nullopt;
    if (!text)
        refuseSession(kSessionBadIdentity);
    return *text;
}

Json sessionNumber(const ArcadeNumber& n) {
    return n.isInteger() ? Json(std::int64_t(n.integer())) : Json(n.toDouble());
}

template <typename T> Json sessionOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

ArcadeGameSession ArcadeGameSession::fromJson(const Json& map) {
    ArcadeGameSession s;
    const Json* packId = strict::given(map, "packId");
    const Json* packSessionId = strict::given(map, "packSessionId");
    const Json* packIndex = strict::given(map, "packActivityIndex");
    const bool pack = packId || packSessionId || packIndex;
    if (pack && (!packId || !packSessionId || !packIndex || !packIndex->is_number_integer()))
        refuseSession(kSessionIncompletePack);

    s.startedAt = sessionTime(map, "startedAt");
    s.completedAt = sessionTime(map, "completedAt");

    if (const Json* accuracy = strict::given(map, "accuracy")) {
        s.accuracy = strict::finiteNumber(*accuracy);
        if (!s.accuracy || *s.accuracy < 0)
            refuseSession(kSessionBadMetric);
    }

    {
        const Json* language = strict::given(map, "language");
        const std::optional<QString> code =
            language ? strict::text(*language) : std::optional<QString>(QStringLiteral("en"));
        if (!code || (*code != u"en" && *code != u"af"))
            refuseSession(kSessionBadContent);
        s.language = *code;
        const Json* content = strict::given(map, "contentVersion");
        const std::optional<QString> version =
            content ? strict::textOfLength(*content, 128)
                    : std::optional<QString>(QStringLiteral("arcade-content-v1"));
        if (!version)
            refuseSession(kSessionBadContent);
        s.contentVersion = *version;
    }

    if (s.completedAt < s.startedAt || (s.accuracy && *s.accuracy > 1))
        refuseSession(kSessionBadChronology);

    if (const Json* skills = strict::given(map, "skillResults")) {
        if (!skills->is_object() || skills->size() > std::size_t(kSessionIndicatorMax))
            refuseSession(kSessionBadIndicators);
        for (auto it = skills->begin(); it != skills->end(); ++it) {
            const std::optional<double> n = strict::finiteNumber(it.value());
            if (!n || *n < 0 || *n > 1)
                refuseSession(kSessionBadIndicators);
            s.skillResults.insert(QString::fromStdString(it.key()), *n);
        }
    }
    if (const Json* metrics = strict::given(map, "extraMetrics")) {
        if (!metrics->is_object() || metrics->size() > std::size_t(kSessionIndicatorMax))
            refuseSession(kSessionBadIndicators);
        for (auto it = metrics->begin(); it != metrics->end(); ++it) {
            const Json& v = it.value();
            const QString key = QString::fromStdString(it.key());
            if (v.is_number_integer() && strict::integer(v, INT64_MIN, INT64_MAX)) {
                s.extraMetrics.insert(key, ArcadeNumber(qint64(v.get<std::int64_t>())));
                continue;
            }
            const std::optional<double> n = strict::finiteNumber(v);
            if (!n)
                refuseSession(kSessionBadIndicators);
            s.extraMetrics.insert(key, ArcadeNumber(*n));
        }
    }

    s.correct = countOr(map, "correct", 0);
    s.incorrect = countOr(map, "incorrect", 0);
    s.attempts = countOr(map, "attempts", 0);
    s.difficulty = countOr(map, "difficulty", 1);
    if (s.difficulty < 1 || s.difficulty > 20 || s.attempts < s.correct + s.incorrect)
        refuseSession(kSessionBadCounts);

    if (pack) {
        s.packId = strict::textOfLength(*packId, kSessionTextMax);
        s.packSessionId = strict::textOfLength(*packSessionId, kSessionTextMax);
        if (!s.packId || !s.packSessionId)
            refuseSession(kSessionIncompletePack);
        s.packActivityIndex = strict::integer(*packIndex, 0, kSessionMax);
        if (!s.packActivityIndex)
            refuseSession(kSessionBadMetric);
    }

    s.sessionId = sessionIdentity(map, "sessionId");
    s.playerId = sessionIdentity(map, "playerId");
    s.gameId = sessionIdentity(map, "gameId");

    s.durationMs = countOr(map, "durationMs", 0);
    s.level = optionalCount(map, "level");
    s.score = optionalCount(map, "score");
    s.omissionErrors = optionalCount(map, "omissionErrors");
    s.commissionErrors = optionalCount(map, "commissionErrors");
    s.highestStreak = optionalCount(map, "highestStreak");
    s.practiceXp = countOr(map, "practiceXp", 0);
    s.xpEarned = countOr(map, "xpEarned", 0);
    s.razurEarnedUnits = countOr(map, "razurEarnedUnits", 0);
    s.reactionTimeMean = optionalReal(map, "reactionTimeMean");
    s.reactionTimeMedian = optionalReal(map, "reactionTimeMedian");
    s.reactionTimeVariability = optionalReal(map, "reactionTimeVariability");

    s.appVersion = textOr(map, "appVersion", QString());
    s.deviceType = textOr(map, "deviceType", QString());
    s.measurementVersion =
        textOr(map, "measurementVersion", QStringLiteral("arcade-indicators-v1"));
    return s;
}

Json ArcadeGameSession::toJson() const {
    Json out = Json::object();
    if (packId && packSessionId && packActivityIndex) {
        out["packId"] = json::str(*packId);
        out["packSessionId"] = json::str(*packSessionId);
        out["packActivityIndex"] = std::int64_t(*packActivityIndex);
    }
    out["sessionId"] = json::str(sessionId);
    out["playerId"] = json::str(playerId);
    out["gameId"] = json::str(gameId);
    out["startedAt"] = json::str(startedAt.toIso());
    out["completedAt"] = json::str(completedAt.toIso());
    out["durationMs"] = std::int64_t(durationMs);
    out["difficulty"] = std::int64_t(difficulty);
    out["correct"] = std::int64_t(correct);
    out["incorrect"] = std::int64_t(incorrect);
    out["attempts"] = std::int64_t(attempts);
    out["level"] = sessionOrNull(level);
    out["score"] = sessionOrNull(score);
    out["accuracy"] = sessionOrNull(accuracy);
    out["reactionTimeMean"] = sessionOrNull(reactionTimeMean);
    out["reactionTimeMedian"] = sessionOrNull(reactionTimeMedian);
    out["reactionTimeVariability"] = sessionOrNull(reactionTimeVariability);
    out["omissionErrors"] = sessionOrNull(omissionErrors);
    out["commissionErrors"] = sessionOrNull(commissionErrors);
    out["highestStreak"] = sessionOrNull(highestStreak);
    out["practiceXp"] = std::int64_t(practiceXp);
    out["xpEarned"] = std::int64_t(xpEarned);
    out["razurEarnedUnits"] = std::int64_t(razurEarnedUnits);
    Json skills = Json::object();
    for (const auto& [key, value] : skillResults)
        skills[json::toStd(key)] = value;
    out["skillResults"] = std::move(skills);
    Json metrics = Json::object();
    for (const auto& [key, value] : extraMetrics)
        metrics[json::toStd(key)] = sessionNumber(value);
    out["extraMetrics"] = std::move(metrics);
    out["appVersion"] = json::str(appVersion);
    out["deviceType"] = json::str(deviceType);
    out["measurementVersion"] = json::str(measurementVersion);
    out["language"] = json::str(language);
    out["contentVersion"] = json::str(contentVersion);
    return out;
}

ArcadeGameSession ArcadeGameSession::withPracticeXp(qint64 xp) const {
    ArcadeGameSession copy = *this;
    copy.practiceXp = xp;
    return copy;
}

std::optional<double> ArcadeGameSession::metric(const QString& name) const {
    const ArcadeNumber* n = extraMetrics.find(name);
    if (!n)
        return std::nullopt;
    return n->toDouble();
}

} // namespace tessaly::arcade
