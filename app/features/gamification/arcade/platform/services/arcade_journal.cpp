/*
 * Reads and writes a journal's head as strict JSON, keeps the streak, prices a round in practice
 * XP and turns rounds into learning observations. Counters, ids and days read from a head pass
 * through small checkers that throw ArcadeFormatError instead of repairing a bad value, so a
 * damaged head is refused whole. Observations start in learningObservation. batteryLearning calls
 * it with the first module and overrides, then puts the totals of the whole check over that
 * module's figures. learningKey reads back the kind and id written there.
 */
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"

#include "app/core/canonical_json.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace tessaly::arcade {

namespace journal_rules {

// As this never returns, callers may dereference the optional they have just tested without an
// else branch.
[[noreturn]] void refuseProgress() {
    throw ArcadeFormatError(QStringLiteral("Invalid saved Arcade progress."));
}

// A counter that is not given counts as 0, but one that is given must be a whole number from 0 to
// kArcadeCounterMax. That top is 2^53 - 1, up to which a double still holds each integer exactly.
qint64 counterOf(const Json& head, const char* key) {
    const Json* value = strict::given(head, key);
    if (!value)
        return 0;
    const std::optional<qint64> n = strict::integer(*value, 0, kArcadeCounterMax);
    if (!n)
        refuseProgress();
    return *n;
}

// Unlike a counter, the member must be there: a head without the array is refused, while an empty
// array is fine. Repeated ids fold into one, and a single entry that is no text refuses the whole
// head.
QSet<QString> idsOf(const Json& head, const char* key) {
    const auto it = head.find(key);
    if (it == head.end() || !it->is_array())
        refuseProgress();
    QSet<QString> ids;
    for (const Json& v : *it) {
        const std::optional<QString> id = strict::text(v);
        if (!id)
            refuseProgress();
        ids.insert(*id);
    }
    return ids;
}

// Only the kind is checked, not that the text is a real date; advanceStreak copes with a day it
// cannot parse.
std::optional<QString> dayOf(const Json& head, const char* key) {
    const Json* value = strict::given(head, key);
    if (!value)
        return std::nullopt;
    const std::optional<QString> day = strict::text(*value);
    if (!day)
        refuseProgress();
    return day;
}

Json sortedIds(const QSet<QString>& ids) {
    // A QSet has no stable iteration order, so without the sort two equal heads could be written
    // as different bytes.
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    Json out = Json::array();
    for (const QString& id : sorted)
        out.push_back(json::str(id));
    return out;
}

Json dayJson(const std::optional<QString>& day) {
    return day ? json::str(*day) : Json(nullptr);
}

// A metric as the observation carries it: an integer in decimal, a real number as JSON writes
// it (3.0, 2.5).
QString metricText(const ArcadeNumber& n) {
    if (n.isInteger())
        return QString::number(n.integer());
    return QString::fromUtf8(json::dump(Json(n.toDouble())));
}

// The comparison is exact: a flag stored as 0.5 or 2 does not count as 1.
bool metricIs(const ArcadeGameSession& s, const char* name, double value) {
    return s.metric(QString::fromLatin1(name)) == value;
}

[[noreturn]] void refuseRound() {
    throw ArcadeFormatError(
        QStringLiteral("This Arcade result does not match its player or game."));
}

// Call it only for a session that has a launchVersion metric, as learningObservation does: version
// is dereferenced below without a test, while a missing level or stage is refused.
Json stageOf(const ArcadeGameSession& s) {
    const ArcadeNumber* version = s.extraMetrics.find(QStringLiteral("launchVersion"));
    const ArcadeNumber* level = s.extraMetrics.find(QStringLiteral("launchLevel"));
    const ArcadeNumber* stage = s.extraMetrics.find(QStringLiteral("launchStage"));
    if (!level || !stage)
        refuseRound();
    Json out = Json::object();
    // Version, level and stage leave as texts, not numbers, so a level of 4 is written as "4".
    out["version"] = json::str(metricText(*version));
    out["level"] = json::str(metricText(*level));
    out["stage"] = json::str(metricText(*stage));
    if (const ArcadeNumber* grade = s.extraMetrics.find(QStringLiteral("grade")))
        out["grade"] = json::str(metricText(*grade));
    out["completed"] = metricIs(s, "stageComplete", 1);
    out["razurUnits"] = std::int64_t(s.razurEarnedUnits);
    out["rewardConfirmed"] = metricIs(s, "rewardConfirmed", 1);
    return out;
}

} // namespace journal_rules

ArcadeJournalHead ArcadeJournalHead::read(const QByteArray& text) {
    const std::optional<Json> decoded = json::parse(text);
    if (!decoded || !decoded->is_object())
        journal_rules::refuseProgress();
    const Json& head = *decoded;
    const Json* version = strict::given(head, "schemaVersion");
    // The range 1 to 1 makes strict::integer yield nothing for another number or kind, and an
    // empty optional also differs from 1. The test comes before the other members so that another
    // schema gets its own message, not the one for damaged progress.
    if (!version || strict::integer(*version, 1, 1) != 1)
        throw ArcadeFormatError(QStringLiteral("This Arcade journal uses another version."));
    ArcadeJournalHead out;
    const auto profile = head.find("profile");
    if (profile == head.end() || !profile->is_object())
        journal_rules::refuseProgress();
    out.profile = ArcadeProfile::fromJson(*profile);
    out.practiceXp = journal_rules::counterOf(head, "practiceXp");
    out.achievements = journal_rules::idsOf(head, "achievements");
    out.claimedChallenges = journal_rules::idsOf(head, "claimedChallenges");
    out.currentStreak = journal_rules::counterOf(head, "currentStreak");
    out.bestStreak = journal_rules::counterOf(head, "bestStreak");
    out.lastPlayDay = journal_rules::dayOf(head, "lastPlayDay");
    out.practiceDay = journal_rules::dayOf(head, "practiceDay");
    out.practiceDayXp = journal_rules::counterOf(head, "practiceDayXp");
    // A head without this member keeps an empty map. If it is there, one value out of range
    // refuses the whole head.
    if (const Json* perGame = strict::given(head, "practiceGameDayXp")) {
        if (!perGame->is_object())
            journal_rules::refuseProgress();
        for (auto it = perGame->begin(); it != perGame->end(); ++it) {
            const std::optional<qint64> n = strict::integer(it.value(), 0, kArcadeCounterMax);
            if (!n)
                journal_rules::refuseProgress();
            out.practiceGameDayXp.insert(QString::fromStdString(it.key()), *n);
        }
    }
    return out;
}

// The members are set in the order the header promises, so keep new ones in step with it. The
// per-game map is written even when empty, as an empty object.
QByteArray ArcadeJournalHead::write() const {
    Json out = Json::object();
    out["schemaVersion"] = 1;
    out["profile"] = profile.toJson();
    out["practiceXp"] = std::int64_t(practiceXp);
    out["achievements"] = journal_rules::sortedIds(achievements);
    out["claimedChallenges"] = journal_rules::sortedIds(claimedChallenges);
    out["currentStreak"] = std::int64_t(currentStreak);
    out["bestStreak"] = std::int64_t(bestStreak);
    out["lastPlayDay"] = journal_rules::dayJson(lastPlayDay);
    out["practiceDay"] = journal_rules::dayJson(practiceDay);
    out["practiceDayXp"] = std::int64_t(practiceDayXp);
    Json perGame = Json::object();
    for (const auto& [game, xp] : practiceGameDayXp)
        perGame[json::toStd(game)] = std::int64_t(xp);
    out["practiceGameDayXp"] = std::move(perGame);
    return json::dump(out);
}

void ArcadeJournalHead::advanceStreak(const QString& dayKey) {
    // Days are compared as text, which matches calendar order because yyyy-MM-dd has fixed width
    // and the largest unit first. An earlier or equal day leaves all three streak members alone.
    if (lastPlayDay && dayKey <= *lastPlayDay)
        return;
    // The streak starts again at 1 unless the day is proven to follow the last one. From
    // 2024-02-28, the day 2024-02-29 adds one, while 2024-03-01 is two days on and gives 1. A day
    // that does not parse also gives 1.
    qint64 streak = 1;
    if (lastPlayDay) {
        const QDate last = QDate::fromString(*lastPlayDay, QStringLiteral("yyyy-MM-dd"));
        const QDate day = QDate::fromString(dayKey, QStringLiteral("yyyy-MM-dd"));
        if (last.isValid() && day.isValid() && last.daysTo(day) == 1)
            streak = std::min(currentStreak + 1, kArcadeCounterMax);
    }
    currentStreak = streak;
    bestStreak = std::max(bestStreak, streak);
    lastPlayDay = dayKey;
}

qint64 ArcadeProgressionService::practiceXpFor(const ArcadeGameSession& s) {
    // Leaving here for zero attempts also keeps the division below from dividing by zero.
    if (s.attempts <= 0 || s.durationMs < 1000)
        return 0;
    const double accuracy = s.accuracy ? *s.accuracy : double(s.correct) / double(s.attempts);
    const qint64 difficulty = std::clamp<qint64>(s.difficulty, 1, 5);
    // Difficulty 3 with 7 of 9 right gives 6 + 8 + floor(7.77) = 21. Difficulty 5 with accuracy 1
    // gives 10 + 8 + 10 = 28, the cap; a difficulty of 13 is first brought down to 5.
    const qint64 xp = 2 * difficulty + 8 + qint64(std::floor(10 * accuracy));
    return std::clamp<qint64>(xp, 0, 28);
}

QString arcadeLearningKind(const QString& gameId) {
    static const QSet<QString> checks{
        QStringLiteral("quick_reading_check"), QStringLiteral("memory_check"),
        QStringLiteral("attention_profile"), QStringLiteral("maths_profile")};
    return checks.contains(gameId) ? QStringLiteral("check") : QStringLiteral("practice");
}

Json learningObservation(const ArcadeGameSession& s, const ArcadeLearningOverrides& overrides) {
    // The replaced id is settled first because the kind below follows from it, not from the
    // session's own game.
    const QString gameId = overrides.gameId.value_or(s.gameId);
    Json o = Json::object();
    o["id"] = json::str(overrides.id.value_or(s.sessionId));
    o["kind"] = json::str(arcadeLearningKind(gameId));
    o["gameId"] = json::str(gameId);
    o["startedAt"] = json::str(s.startedAt.toIso());
    o["completedAt"] = json::str(s.completedAt.toIso());
    o["durationMs"] = std::int64_t(s.durationMs);
    o["difficulty"] = std::int64_t(s.difficulty);
    o["language"] = json::str(s.language);
    o["correct"] = std::int64_t(s.correct);
    o["incorrect"] = std::int64_t(s.incorrect);
    o["attempts"] = std::int64_t(s.attempts);
    o["protocol"] = json::str(overrides.protocol.value_or(s.measurementVersion));
    o["adaptive"] = journal_rules::metricIs(s, "adaptiveDifficulty", 1);
    // The launcher writes version 3; a staged round keeps its stage whichever version wrote it.
    if (journal_rules::metricIs(s, "launchVersion", 1) ||
        journal_rules::metricIs(s, "launchVersion", 2) ||
        journal_rules::metricIs(s, "launchVersion", 3))
        o["arcadeStage"] = journal_rules::stageOf(s);
    // The session's stated accuracy wins over the ratio. With neither a stated value nor attempts,
    // the member is left out instead of being written as 0.
    if (s.accuracy)
        o["accuracy"] = *s.accuracy;
    else if (s.attempts > 0)
        o["accuracy"] = double(s.correct) / double(s.attempts);
    o["contentVersion"] = json::str(s.contentVersion);
    if (s.packId)
        o["packId"] = json::str(*s.packId);
    if (s.packSessionId)
        o["packRunId"] = json::str(*s.packSessionId);
    if (overrides.modules)
        o["modules"] = *overrides.modules;
    return o;
}

Json batteryLearning(const ArcadeAssessmentResult& result) {
    // The code below takes modules.first(), which needs at least one module.
    if (result.modules.isEmpty())
        throw ArcadeFormatError(QStringLiteral("Unsupported or incomplete Arcade assessment."));
    Json modules = Json::array();
    qint64 duration = 0;
    qint64 correct = 0;
    qint64 incorrect = 0;
    qint64 attempts = 0;
    for (const ArcadeGameSession& m : result.modules) {
        Json module = Json::object();
        module["gameId"] = json::str(m.gameId);
        module["correct"] = std::int64_t(m.correct);
        module["incorrect"] = std::int64_t(m.incorrect);
        module["attempts"] = std::int64_t(m.attempts);
        module["difficulty"] = std::int64_t(m.difficulty);
        module["language"] = json::str(m.language);
        module["protocol"] = json::str(m.measurementVersion);
        module["contentVersion"] = json::str(m.contentVersion);
        if (m.reactionTimeMedian)
            module["reactionTimeMedian"] = *m.reactionTimeMedian;
        modules.push_back(std::move(module));
        duration += m.durationMs;
        correct += m.correct;
        incorrect += m.incorrect;
        attempts += m.attempts;
    }
    ArcadeLearningOverrides overrides;
    // The ids and protocol of the whole check replace the first module's, so an assessmentId of
    // maths_profile makes the kind "check".
    overrides.id = result.resultId;
    overrides.gameId = result.assessmentId;
    overrides.protocol = result.protocolVersion;
    overrides.modules = std::move(modules);
    // This base speaks for the first module alone. The lines after it replace its end, duration
    // and counts with those of the whole check, while difficulty and language stay the first
    // module's.
    Json o = learningObservation(result.modules.first(), overrides);
    o["startedAt"] = json::str(result.modules.first().startedAt.toIso());
    o["completedAt"] = json::str(result.completedAt.toIso());
    o["durationMs"] = std::int64_t(duration);
    o["correct"] = std::int64_t(correct);
    o["incorrect"] = std::int64_t(incorrect);
    o["attempts"] = std::int64_t(attempts);
    return o;
}

QString learningKey(const Json& observation) {
    const Json* kind = strict::given(observation, "kind");
    const Json* id = strict::given(observation, "id");
    if (!kind || !id || !kind->is_string() || !id->is_string())
        return {};
    // Putting the kind in front keeps a check and a practice round with the same id apart.
    return json::toQString(*kind) + u':' + json::toQString(*id);
}

QString sessionFingerprint(const ArcadeGameSession& session) {
    // Setting the XP to 0 first gives a session the same fingerprint whatever practice XP it was
    // awarded.
    return json::canonicalFingerprint(session.withPracticeXp(0).toJson());
}

} // namespace tessaly::arcade
