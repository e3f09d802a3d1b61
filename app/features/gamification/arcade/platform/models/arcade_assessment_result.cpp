/*
 * Reads, checks and writes the result of a finished battery of arcade rounds, accepting it only
 * when it matches the fixed protocol of its check. One path judges JSON and the other an object
 * already in memory; both end in the same test of each module and the same overall time limit.
 * Identity and module count are settled first, because the later steps index the modules by the
 * catalogue's positions. Start, language, duration and comparability are derived from the modules.
 */
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"

#include <cmath>

namespace tessaly::arcade {

namespace {

constexpr qint64 kCheckTrials = 8;
constexpr double kCheckTolerance = 0.000001;
constexpr qint64 kCheckLongestModuleMs = 3600000;
// Four hours from the first module's start to the completion of the result, breaks between modules
// included.
constexpr qint64 kCheckLongestMs = 4 * 3600000;

[[noreturn]] void refuseCheck(const char* message) {
    throw ArcadeFormatError(QString::fromLatin1(message));
}

const char* const kCheckBadModules = "Arcade assessment modules do not match their protocol.";

void holdCheckIdentity(const QString& text) {
    if (text.isEmpty() || text.size() > 200)
        refuseCheck("Invalid Arcade assessment identity.");
}

// A missing key and an unfit value end in the same refusal, so callers always get a usable text.
QString checkIdentity(const Json& map, const char* key) {
    const Json* value = strict::given(map, key);
    const std::optional<QString> text = value ? strict::textOfLength(*value, 200) : std::nullopt;
    if (!text)
        refuseCheck("Invalid Arcade assessment identity.");
    return *text;
}

bool checkNear(double a, double b) {
    return std::abs(a - b) <= kCheckTolerance;
}

// A missing metric fails instead of counting as zero: adaptiveDifficulty has to be present with
// the value 0. The comparison is exact because the expected values are small whole numbers.
bool metricIs(const ArcadeGameSession& s, const char* name, double expected) {
    const std::optional<double> value = s.metric(QString::fromLatin1(name));
    return value && *value == expected;
}

// Whether module number `index` is the round the protocol asks of `game` in this result.
bool moduleKeepsProtocol(const ArcadeAssessmentResult& r, qsizetype index, const QString& gameId) {
    const ArcadeGameSession& s = r.modules.at(index);
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(gameId);
    if (!game || s.gameId != gameId || s.playerId != r.playerId)
        return false;
    // The session id ties the module to this result: result "r1" with game "cargo_recall" needs
    // the session id "r1:cargo_recall".
    if (s.sessionId != r.resultId + u':' + gameId)
        return false;
    if (s.difficulty < 1 || s.difficulty > 5 || (s.language != u"en" && s.language != u"af"))
        return false;
    // All 8 trials must be accounted for: 5 correct needs 3 incorrect, and then an accuracy of
    // 0.625.
    if (s.attempts != kCheckTrials || s.attempts != s.correct + s.incorrect)
        return false;
    if (!s.accuracy || !checkNear(*s.accuracy, double(s.correct) / double(kCheckTrials)))
        return false;
    // A check module carries no rewards; a nonzero amount of XP or Razur units refuses the whole
    // result.
    if (s.practiceXp != 0 || s.xpEarned != 0 || s.razurEarnedUnits != 0)
        return false;
    if (!metricIs(s, "assessmentModule", 1) || !metricIs(s, "adaptiveDifficulty", 0) ||
        !metricIs(s, "finalDifficulty", double(s.difficulty)))
        return false;
    if (s.level != s.difficulty)
        return false;
    // The measured time may exceed the span between start and completion by up to a second: a span
    // of 60000 ms accepts at most 61000 ms. A shorter measured time is accepted.
    if (s.durationMs < 1 || s.durationMs > kCheckLongestModuleMs ||
        s.durationMs > s.startedAt.millisecondsTo(s.completedAt) + 1000)
        return false;
    if (s.contentVersion != gameId + QStringLiteral("-v1") ||
        s.measurementVersion != u"arcade-assessment-fixed-v1")
        return false;
    // The loop below looks up only the game's own skills, so a surplus skill is caught by this
    // count.
    if (s.skillResults.size() != game->skills.size())
        return false;
    for (const QString& skill : game->skills) {
        const double* value = s.skillResults.find(skill);
        if (!value || !checkNear(*value, *s.accuracy))
            return false;
    }
    if (r.completedAt < s.completedAt)
        return false;
    // Modules follow one another in catalogue order, in one language and at one difficulty. A
    // module may start at the very moment the previous one completed, but not earlier.
    if (index > 0) {
        const ArcadeGameSession& previous = r.modules.at(index - 1);
        const ArcadeGameSession& first = r.modules.front();
        if (s.startedAt < previous.completedAt || s.language != first.language ||
            s.difficulty != first.difficulty)
            return false;
    }
    return true;
}

} // namespace

ArcadeAssessmentResult ArcadeAssessmentResult::fromJson(const Json& map) {
    ArcadeAssessmentResult r;
    r.assessmentId = checkIdentity(map, "assessmentId");
    r.resultId = checkIdentity(map, "resultId");
    r.playerId = checkIdentity(map, "playerId");
    r.protocolVersion = checkIdentity(map, "protocolVersion");

    const ArcadeAssessmentDefinition* check = ArcadeAssessmentRepository::byId(r.assessmentId);
    const Json* version = strict::given(map, "version");
    const Json* modules = strict::given(map, "modules");
    const Json* completed = strict::given(map, "completedAt");
    // The order of these conditions guards the dereferences after them. Requiring a battery means
    // at least one module, and the exact count keeps the catalogue index and front() below within
    // range.
    const bool supported =
        version && strict::integer(*version, 1, 1) && check && check->playable() &&
        check->isBattery() && r.protocolVersion == check->protocolVersion && modules &&
        modules->is_array() && modules->size() == std::size_t(check->modules.size()) && completed &&
        completed->is_string();
    if (!supported)
        refuseCheck("Unsupported or incomplete Arcade assessment.");

    try {
        r.completedAt = ArcadeTime::parseIso(*strict::text(*completed));
    } catch (const ArcadeFormatError&) {
        refuseCheck("Invalid Arcade assessment completion.");
    }

    for (const Json& module : *modules) {
        if (!module.is_object())
            refuseCheck("Invalid Arcade assessment module.");
        r.modules.append(ArcadeGameSession::fromJson(module));
    }
    for (qsizetype i = 0; i < r.modules.size(); ++i)
        if (!moduleKeepsProtocol(r, i, check->modules.at(i)))
            refuseCheck(kCheckBadModules);

    if (r.modules.front().startedAt.millisecondsTo(r.completedAt) > kCheckLongestMs)
        refuseCheck("Arcade assessment timing exceeds its protocol.");
    return r;
}

// Returns an unchanged copy when every check holds; nothing is corrected on the way.
ArcadeAssessmentResult ArcadeAssessmentResult::validated() const {
    for (const QString* text : {&assessmentId, &resultId, &playerId, &protocolVersion})
        holdCheckIdentity(*text);
    const ArcadeAssessmentDefinition* check = ArcadeAssessmentRepository::byId(assessmentId);
    if (!check || !check->playable() || !check->isBattery() ||
        protocolVersion != check->protocolVersion || modules.size() != check->modules.size())
        refuseCheck("Unsupported or incomplete Arcade assessment.");
    bool writable = false;
    try {
        // The completion must survive being written: its ISO text has to read back as the same
        // time. A text that does not parse leaves the flag false and is refused below like a
        // changed one.
        writable = ArcadeTime::parseIso(completedAt.toIso()) == completedAt;
    } catch (const ArcadeFormatError&) {
    }
    if (!writable)
        refuseCheck("Invalid Arcade assessment completion.");
    for (const ArcadeGameSession& module : modules)
        module.validated();
    for (qsizetype i = 0; i < modules.size(); ++i)
        if (!moduleKeepsProtocol(*this, i, check->modules.at(i)))
            refuseCheck(kCheckBadModules);
    if (modules.front().startedAt.millisecondsTo(completedAt) > kCheckLongestMs)
        refuseCheck("Arcade assessment timing exceeds its protocol.");
    return *this;
}

// Writes without checking anything. The version and keys are those fromJson demands, so a change
// here has to be made there as well.
Json ArcadeAssessmentResult::toJson() const {
    Json out = Json::object();
    out["version"] = 1;
    out["resultId"] = json::str(resultId);
    out["playerId"] = json::str(playerId);
    out["assessmentId"] = json::str(assessmentId);
    out["protocolVersion"] = json::str(protocolVersion);
    out["completedAt"] = json::str(completedAt.toIso());
    Json list = Json::array();
    for (const ArcadeGameSession& module : modules)
        list.push_back(module.toJson());
    out["modules"] = std::move(list);
    return out;
}

// Adds up the time measured inside the modules and leaves out breaks: modules of 60000 and 90000
// ms give 150000 whatever lies between them. Without modules the sum is 0.
qint64 ArcadeAssessmentResult::durationMs() const {
    qint64 total = 0;
    for (const ArcadeGameSession& module : modules)
        total += module.durationMs;
    return total;
}

ArcadeTime ArcadeAssessmentResult::startedAt() const {
    // Calling front() on an empty list is undefined behaviour, so an unfilled result throws
    // instead.
    if (modules.isEmpty())
        throw ArcadeStateError(
            QStringLiteral("An Arcade assessment without modules has no start."));
    return modules.front().startedAt;
}

QString ArcadeAssessmentResult::language() const {
    if (modules.isEmpty())
        throw ArcadeStateError(QStringLiteral("No element"));
    // The first module can speak for all of them, since the protocol test refuses mixed languages.
    return modules.front().language;
}

// Results compare when the same player did the same check under the same conditions, module by
// module in order. Scores, times and result ids are left out, as two attempts may differ in them.
bool ArcadeAssessmentResult::isComparableTo(const ArcadeAssessmentResult& other) const {
    if (playerId != other.playerId || assessmentId != other.assessmentId ||
        protocolVersion != other.protocolVersion || modules.size() != other.modules.size())
        return false;
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const ArcadeGameSession& a = modules.at(i);
        const ArcadeGameSession& b = other.modules.at(i);
        if (a.gameId != b.gameId || a.difficulty != b.difficulty || a.language != b.language ||
            a.attempts != b.attempts || a.contentVersion != b.contentVersion ||
            a.measurementVersion != b.measurementVersion)
            return false;
    }
    return true;
}

} // namespace tessaly::arcade
