/*
 * Reads a played session from its saved JSON form, writes it back, and checks one already in
 * memory against the same rules. fromJson finds fields through the kSessionKeys table, fills a
 * fresh session and throws at the first broken rule, so a caller gets a whole session or none.
 * toJson does no checking and just writes the fields in the table's order. validated walks the
 * same rules as fromJson over the fields themselves. Both use the limits and messages defined at
 * the top, and a rule added, dropped or moved in one must change in the other, or the two would
 * disagree on what is refused and why.
 */
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"

#include <QDate>
#include <array>
#include <cmath>
#include <string_view>

namespace tessaly::arcade {

namespace {

// Upper bound for the counts, 2^53 - 1. It also keeps later sums of two counts far inside qint64.
constexpr qint64 kSessionMax = ArcadeGameSession::kMaxInteger;
// Longest session, player, game and pack id. The content version has its own limit of 128.
constexpr qsizetype kSessionTextMax = 200;
// Applies to skillResults and extraMetrics separately, so a session may hold 40 of each.
constexpr qsizetype kSessionIndicatorMax = 40;

// Being noreturn lets callers dereference an optional straight after the check that calls this.
// The messages must stay within Latin-1, or fromLatin1 would garble them.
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

// The keys in the order toJson writes them.
constexpr std::array<std::string_view, 32> kSessionKeys{"packId",
                                                        "packSessionId",
                                                        "packActivityIndex",
                                                        "sessionId",
                                                        "playerId",
                                                        "gameId",
                                                        "startedAt",
                                                        "completedAt",
                                                        "durationMs",
                                                        "difficulty",
                                                        "correct",
                                                        "incorrect",
                                                        "attempts",
                                                        "level",
                                                        "score",
                                                        "accuracy",
                                                        "reactionTimeMean",
                                                        "reactionTimeMedian",
                                                        "reactionTimeVariability",
                                                        "omissionErrors",
                                                        "commissionErrors",
                                                        "highestStreak",
                                                        "practiceXp",
                                                        "xpEarned",
                                                        "razurEarnedUnits",
                                                        "skillResults",
                                                        "extraMetrics",
                                                        "appVersion",
                                                        "deviceType",
                                                        "measurementVersion",
                                                        "language",
                                                        "contentVersion"};

using SessionFields = strict::Fields<kSessionKeys.size()>;

// Runs at compile time, so the key lookups in fromJson cost no string search while a session is
// being read.
consteval std::size_t sessionKey(std::string_view key) {
    return strict::keyIndex(kSessionKeys, key);
}

// The start and end times have no fallback: a missing one and one that is not text are refused
// with the same message.
ArcadeTime sessionTime(const Json* value) {
    const std::optional<QString> text = value ? strict::text(*value) : std::nullopt;
    if (!text)
        throw ArcadeFormatError(QStringLiteral("Invalid date format"));
    return ArcadeTime::parseIso(*text);
}

// An integer of 0 to the largest exact one when given, its fallback when missing.
qint64 countOr(const Json* value, qint64 fallback) {
    if (!value)
        return fallback;
    const std::optional<qint64> n = strict::integer(*value, 0, kSessionMax);
    if (!n)
        refuseSession(kSessionBadMetric);
    return *n;
}

// Unlike countOr, a missing value stays unset, which keeps "not measured" apart from a measured 0.
std::optional<qint64> optionalCount(const Json* value) {
    if (!value)
        return std::nullopt;
    const std::optional<qint64> n = strict::integer(*value, 0, kSessionMax);
    if (!n)
        refuseSession(kSessionBadMetric);
    return n;
}

// Zero is accepted and there is no upper limit here; only negative or non-finite numbers and
// values of another type are refused.
std::optional<double> optionalReal(const Json* value) {
    if (!value)
        return std::nullopt;
    const std::optional<double> n = strict::finiteNumber(*value);
    if (!n || *n < 0)
        refuseSession(kSessionBadMetric);
    return n;
}

// Sets no length limit of its own. A value of the wrong type is refused with the content message,
// even when the field is the app version or device type.
QString textOr(const Json* value, const QString& fallback) {
    if (!value)
        return fallback;
    const std::optional<QString> text = strict::text(*value);
    if (!text)
        refuseSession(kSessionBadContent);
    return *text;
}

// An identity has no default, so a missing value, a wrong type and a wrong length all end in the
// same refusal.
QString sessionIdentity(const Json* value) {
    const std::optional<QString> text =
        value ? strict::textOfLength(*value, kSessionTextMax) : std::nullopt;
    if (!text)
        refuseSession(kSessionBadIdentity);
    return *text;
}

// Adds a key the object does not hold yet, without looking for it first.
void appendField(Json::object_t& object, const char* key, Json value) {
    // Appending to the ordered object's underlying vector skips the search for an equal key that
    // its own emplace makes. The caller must therefore pass each key once, and the order of calls
    // becomes the order in the output.
    object.Container::emplace_back(key, std::move(value));
}

Json sessionNumber(const ArcadeNumber& n) {
    return n.isInteger() ? Json(std::int64_t(n.integer())) : Json(n.toDouble());
}

// Writes an unset value as an explicit null, so the key is still present in the output.
template <typename T> Json sessionOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

// The order of the steps decides which message a session with several faults gets, and validated
// relies on the same order. Moving a check changes the reported error even when the set of
// accepted sessions stays the same.
ArcadeGameSession ArcadeGameSession::fromJson(const Json& map) {
    ArcadeGameSession s;
    const SessionFields f(kSessionKeys, map);
    const Json* packId = f.given(sessionKey("packId"));
    const Json* packSessionId = f.given(sessionKey("packSessionId"));
    const Json* packIndex = f.given(sessionKey("packActivityIndex"));
    // One pack field is enough to make this a pack activity, and then the other two are required.
    const bool pack = packId || packSessionId || packIndex;
    // Only the presence of the fields and the index's type are settled here. An index of 2.0 or
    // "2" is refused as incomplete, while -1 passes this line and is refused further down with the
    // metric message.
    if (pack && (!packId || !packSessionId || !packIndex || !packIndex->is_number_integer()))
        refuseSession(kSessionIncompletePack);

    s.startedAt = sessionTime(f.given(sessionKey("startedAt")));
    s.completedAt = sessionTime(f.given(sessionKey("completedAt")));

    // Only the lower bound is checked here; the upper one waits for the chronology check. An
    // accuracy of 1.5 together with language "fr" therefore reports the language, and -0.5 reports
    // the metric.
    if (const Json* accuracy = f.given(sessionKey("accuracy"))) {
        s.accuracy = strict::finiteNumber(*accuracy);
        if (!s.accuracy || *s.accuracy < 0)
            refuseSession(kSessionBadMetric);
    }

    {
        const Json* language = f.given(sessionKey("language"));
        // English stands in only when no language is given. A given value that is not text, or is
        // neither "en" nor "af", is refused instead of defaulted.
        const std::optional<QString> code =
            language ? strict::text(*language) : std::optional<QString>(QStringLiteral("en"));
        if (!code || (*code != u"en" && *code != u"af"))
            refuseSession(kSessionBadContent);
        s.language = *code;
        const Json* content = f.given(sessionKey("contentVersion"));
        const std::optional<QString> version =
            content ? strict::textOfLength(*content, 128)
                    : std::optional<QString>(QStringLiteral("arcade-content-v1"));
        if (!version)
            refuseSession(kSessionBadContent);
        s.contentVersion = *version;
    }

    // Equal start and end times pass, and so does an accuracy of exactly 1.
    if (s.completedAt < s.startedAt || (s.accuracy && *s.accuracy > 1))
        refuseSession(kSessionBadChronology);

    if (const Json* skills = f.given(sessionKey("skillResults"))) {
        // The size is tested before the loop, so an oversized object is refused without reading
        // its entries. 40 entries pass and 41 do not.
        if (!skills->is_object() || skills->size() > std::size_t(kSessionIndicatorMax))
            refuseSession(kSessionBadIndicators);
        for (auto it = skills->begin(); it != skills->end(); ++it) {
            const std::optional<double> n = strict::finiteNumber(it.value());
            // Skill results are shares from 0 to 1, both ends included.
            if (!n || *n < 0 || *n > 1)
                refuseSession(kSessionBadIndicators);
            s.skillResults.insert(QString::fromStdString(it.key()), *n);
        }
    }
    if (const Json* metrics = f.given(sessionKey("extraMetrics"))) {
        if (!metrics->is_object() || metrics->size() > std::size_t(kSessionIndicatorMax))
            refuseSession(kSessionBadIndicators);
        for (auto it = metrics->begin(); it != metrics->end(); ++it) {
            const Json& v = it.value();
            const QString key = QString::fromStdString(it.key());
            // Whole numbers are tried first so that they are stored as integers and toJson can
            // write them as integers again. Other values must be finite reals; unlike skill
            // results, negative ones and those above 1 are allowed.
            if (const std::optional<qint64> whole = json::asWhole<qint64>(v)) {
                s.extraMetrics.insert(key, ArcadeNumber(*whole));
                continue;
            }
            const std::optional<double> n = strict::finiteNumber(v);
            if (!n)
                refuseSession(kSessionBadIndicators);
            s.extraMetrics.insert(key, ArcadeNumber(*n));
        }
    }

    s.correct = countOr(f.given(sessionKey("correct")), 0);
    s.incorrect = countOr(f.given(sessionKey("incorrect")), 0);
    s.attempts = countOr(f.given(sessionKey("attempts")), 0);
    s.difficulty = countOr(f.given(sessionKey("difficulty")), 1);
    // countOr has already limited each count, so correct + incorrect cannot overflow. With 6
    // correct and 3 incorrect, 8 attempts are refused, while 10 pass and leave one attempt counted
    // as neither. A difficulty of 0 is refused here with the counts message, but -1 has already
    // failed in countOr with the metric message.
    if (s.difficulty < 1 || s.difficulty > 20 || s.attempts < s.correct + s.incorrect)
        refuseSession(kSessionBadCounts);

    // The pointers can be dereferenced because the check at the top made sure that a pack has all
    // three. The contents are read only now, after the counts, to keep the order of messages.
    if (pack) {
        s.packId = strict::textOfLength(*packId, kSessionTextMax);
        s.packSessionId = strict::textOfLength(*packSessionId, kSessionTextMax);
        if (!s.packId || !s.packSessionId)
            refuseSession(kSessionIncompletePack);
        s.packActivityIndex = strict::integer(*packIndex, 0, kSessionMax);
        if (!s.packActivityIndex)
            refuseSession(kSessionBadMetric);
    }

    s.sessionId = sessionIdentity(f.given(sessionKey("sessionId")));
    s.playerId = sessionIdentity(f.given(sessionKey("playerId")));
    s.gameId = sessionIdentity(f.given(sessionKey("gameId")));

    // From here the fallbacks differ on purpose: durations and earnings become 0 when missing,
    // while level, score, error counts, streak and reaction times stay unset.
    s.durationMs = countOr(f.given(sessionKey("durationMs")), 0);
    s.level = optionalCount(f.given(sessionKey("level")));
    s.score = optionalCount(f.given(sessionKey("score")));
    s.omissionErrors = optionalCount(f.given(sessionKey("omissionErrors")));
    s.commissionErrors = optionalCount(f.given(sessionKey("commissionErrors")));
    s.highestStreak = optionalCount(f.given(sessionKey("highestStreak")));
    s.practiceXp = countOr(f.given(sessionKey("practiceXp")), 0);
    s.xpEarned = countOr(f.given(sessionKey("xpEarned")), 0);
    s.razurEarnedUnits = countOr(f.given(sessionKey("razurEarnedUnits")), 0);
    s.reactionTimeMean = optionalReal(f.given(sessionKey("reactionTimeMean")));
    s.reactionTimeMedian = optionalReal(f.given(sessionKey("reactionTimeMedian")));
    s.reactionTimeVariability = optionalReal(f.given(sessionKey("reactionTimeVariability")));

    s.appVersion = textOr(f.given(sessionKey("appVersion")), QString());
    s.deviceType = textOr(f.given(sessionKey("deviceType")), QString());
    s.measurementVersion =
        textOr(f.given(sessionKey("measurementVersion")), QStringLiteral("arcade-indicators-v1"));
    return s;
}

// Writes whatever the fields hold, without checks, so a session built in memory should pass
// validated first. The calls follow kSessionKeys, and reordering them changes the saved text.
Json ArcadeGameSession::toJson() const {
    Json out = Json::object();
    // A reference to the object inside out, so the appends below fill the returned value directly.
    Json::object_t& o = out.get_ref<Json::object_t&>();
    o.reserve(kSessionKeys.size());
    // Unlike the other optional fields, these keys are left out altogether instead of written as
    // null. A partly set pack would lose the parts it has, which is why validated refuses it.
    if (packId && packSessionId && packActivityIndex) {
        appendField(o, "packId", json::str(*packId));
        appendField(o, "packSessionId", json::str(*packSessionId));
        appendField(o, "packActivityIndex", std::int64_t(*packActivityIndex));
    }
    appendField(o, "sessionId", json::str(sessionId));
    appendField(o, "playerId", json::str(playerId));
    appendField(o, "gameId", json::str(gameId));
    appendField(o, "startedAt", json::str(startedAt.toIso()));
    appendField(o, "completedAt", json::str(completedAt.toIso()));
    appendField(o, "durationMs", std::int64_t(durationMs));
    appendField(o, "difficulty", std::int64_t(difficulty));
    appendField(o, "correct", std::int64_t(correct));
    appendField(o, "incorrect", std::int64_t(incorrect));
    appendField(o, "attempts", std::int64_t(attempts));
    appendField(o, "level", sessionOrNull(level));
    appendField(o, "score", sessionOrNull(score));
    appendField(o, "accuracy", sessionOrNull(accuracy));
    appendField(o, "reactionTimeMean", sessionOrNull(reactionTimeMean));
    appendField(o, "reactionTimeMedian", sessionOrNull(reactionTimeMedian));
    appendField(o, "reactionTimeVariability", sessionOrNull(reactionTimeVariability));
    appendField(o, "omissionErrors", sessionOrNull(omissionErrors));
    appendField(o, "commissionErrors", sessionOrNull(commissionErrors));
    appendField(o, "highestStreak", sessionOrNull(highestStreak));
    appendField(o, "practiceXp", std::int64_t(practiceXp));
    appendField(o, "xpEarned", std::int64_t(xpEarned));
    appendField(o, "razurEarnedUnits", std::int64_t(razurEarnedUnits));
    Json skills = Json::object();
    // Entries go out in the container's own iteration order.
    for (const auto& [key, value] : skillResults)
        skills.get_ref<Json::object_t&>().Container::emplace_back(json::toStd(key), value);
    appendField(o, "skillResults", std::move(skills));
    Json metrics = Json::object();
    for (const auto& [key, value] : extraMetrics)
        metrics.get_ref<Json::object_t&>().Container::emplace_back(json::toStd(key),
                                                                   sessionNumber(value));
    appendField(o, "extraMetrics", std::move(metrics));
    appendField(o, "appVersion", json::str(appVersion));
    appendField(o, "deviceType", json::str(deviceType));
    appendField(o, "measurementVersion", json::str(measurementVersion));
    appendField(o, "language", json::str(language));
    appendField(o, "contentVersion", json::str(contentVersion));
    return out;
}

namespace {

bool sessionCount(qint64 n) {
    return n >= 0 && n <= kSessionMax;
}

// The size of a QString counts UTF-16 units, so a character outside the basic plane takes two of
// the 200.
bool sessionIdentityFits(const QString& text) {
    return !text.isEmpty() && text.size() <= kSessionTextMax;
}

// An instant toIso writes and parseIso reads back as itself.
void holdSessionTime(ArcadeTime t) {
    // Midnight at the start of 1 January of year 1, in microseconds from 1970-01-01, whose Julian
    // day is 2440588. That is 1721426 - 2440588 = -719162 days, times 86400 seconds, times a
    // million.
    static const qint64 first = (QDate(1, 1, 1).toJulianDay() - 2440588) * qint64(86400) * 1000000;
    // The last microsecond of 31 December 9999: the start of the following day, less one.
    static const qint64 last =
        (QDate(9999, 12, 31).toJulianDay() - 2440588 + 1) * qint64(86400) * 1000000 - 1;
    if (t.micros() < first || t.micros() > last)
        throw ArcadeFormatError(QStringLiteral("Invalid date format"));
}

void holdOptionalCount(const std::optional<qint64>& n) {
    if (n && !sessionCount(*n))
        refuseSession(kSessionBadMetric);
}

void holdOptionalReal(const std::optional<double>& n) {
    // NaN compares false with everything, so testing only for below 0 would let it through.
    if (n && (!std::isfinite(*n) || *n < 0))
        refuseSession(kSessionBadMetric);
}

} // namespace

// Tests the fields directly, without building JSON and reading it back. Rules that fromJson gets
// from its typed readers, such as finite numbers and text lengths, have to be spelled out here.
ArcadeGameSession ArcadeGameSession::validated() const {
    const ArcadeGameSession& s = *this;
    const bool pack = s.packId || s.packSessionId || s.packActivityIndex;
    if (pack && (!s.packId || !s.packSessionId || !s.packActivityIndex))
        refuseSession(kSessionIncompletePack);
    holdSessionTime(s.startedAt);
    holdSessionTime(s.completedAt);
    if (s.accuracy && (!std::isfinite(*s.accuracy) || *s.accuracy < 0))
        refuseSession(kSessionBadMetric);
    if ((s.language != u"en" && s.language != u"af") || s.contentVersion.isEmpty() ||
        s.contentVersion.size() > 128)
        refuseSession(kSessionBadContent);
    if (s.completedAt < s.startedAt || (s.accuracy && *s.accuracy > 1))
        refuseSession(kSessionBadChronology);
    if (s.skillResults.size() > kSessionIndicatorMax)
        refuseSession(kSessionBadIndicators);
    for (const auto& [skill, value] : s.skillResults)
        if (!std::isfinite(value) || value < 0 || value > 1)
            refuseSession(kSessionBadIndicators);
    if (s.extraMetrics.size() > kSessionIndicatorMax)
        refuseSession(kSessionBadIndicators);
    // An integer metric is finite by nature, so only reals need the test; no range applies to
    // either.
    for (const auto& [name, value] : s.extraMetrics)
        if (!value.isInteger() && !std::isfinite(value.toDouble()))
            refuseSession(kSessionBadIndicators);
    // The range of all four is settled before the sum below is formed, so the addition cannot
    // overflow and a negative count gets the metric message, not the counts one.
    for (const qint64 n : {s.correct, s.incorrect, s.attempts, s.difficulty})
        if (!sessionCount(n))
            refuseSession(kSessionBadMetric);
    if (s.difficulty < 1 || s.difficulty > 20 || s.attempts < s.correct + s.incorrect)
        refuseSession(kSessionBadCounts);
    if (pack) {
        if (!sessionIdentityFits(*s.packId) || !sessionIdentityFits(*s.packSessionId))
            refuseSession(kSessionIncompletePack);
        if (!sessionCount(*s.packActivityIndex))
            refuseSession(kSessionBadMetric);
    }
    if (!sessionIdentityFits(s.sessionId) || !sessionIdentityFits(s.playerId) ||
        !sessionIdentityFits(s.gameId))
        refuseSession(kSessionBadIdentity);
    if (!sessionCount(s.durationMs))
        refuseSession(kSessionBadMetric);
    // The list holds pointers, so the optionals are looked at in place and not copied.
    for (const std::optional<qint64>* n :
         {&s.level, &s.score, &s.omissionErrors, &s.commissionErrors, &s.highestStreak})
        holdOptionalCount(*n);
    for (const qint64 n : {s.practiceXp, s.xpEarned, s.razurEarnedUnits})
        if (!sessionCount(n))
            refuseSession(kSessionBadMetric);
    for (const std::optional<double>* n :
         {&s.reactionTimeMean, &s.reactionTimeMedian, &s.reactionTimeVariability})
        holdOptionalReal(*n);
    return s;
}

// Leaves this session as it is and changes only practiceXp in the copy; xpEarned is not adjusted.
// The amount is not checked here, so a negative one is refused only when the copy goes through
// validated.
ArcadeGameSession ArcadeGameSession::withPracticeXp(qint64 xp) const {
    ArcadeGameSession copy = *this;
    copy.practiceXp = xp;
    return copy;
}

std::optional<double> ArcadeGameSession::metric(const QString& name) const {
    const ArcadeNumber* n = extraMetrics.find(name);
    // An absent name gives no value, which callers can tell from a stored 0.
    if (!n)
        return std::nullopt;
    return n->toDouble();
}

} // namespace tessaly::arcade
