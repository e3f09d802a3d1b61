/*
 * Turns mission and receipt documents into checked objects, or throws RewardFormatError. A mission
 * has to match the request id, account, policy fingerprint and selection that were asked for; then
 * its eight trials are validated, and last the content fingerprint is recomputed. Receipts go
 * through the shared verifyRoundReceipt with the mission's own limits. The trial accessors read
 * the stored document without checking it again, so they rely on parse having run.
 */
#include "app/features/gamification/rounds/arcade_reward_session.h"

#include "app/config/build_settings.h"
#include "app/core/canonical_json.h"
#include "app/features/gamification/arcade/arcade_mission_trial_json.h"
#include "app/features/gamification/arcade/cognitive_pattern.h"
#include "app/features/gamification/arcade/missions/cognitive_challenge.h"
#include "app/features/gamification/reward_errors.h"

namespace tessaly::gamification {

using rounds::inRange;
using rounds::integerAt;
using rounds::member;

namespace {

const QSet<QString> kGames{QStringLiteral("word_rocket"),      QStringLiteral("story_detective"),
                           QStringLiteral("space_radar"),      QStringLiteral("meteor_maths"),
                           QStringLiteral("mission_supplies"), QStringLiteral("alien_riddles"),
                           QStringLiteral("colour_clash"),     QStringLiteral("cargo_recall"),
                           QStringLiteral("space_scan")};
// The subset of kGames that arcade-cognitive-v2 content may use.
const QSet<QString> kCognitiveGames{QStringLiteral("cargo_recall"), QStringLiteral("space_scan"),
                                    QStringLiteral("space_radar"), QStringLiteral("colour_clash")};

// Both bounds are inclusive, so 2 and 2 demand exactly two strings; a single entry that is not a
// string fails the whole list.
bool textList(const Json& v, std::size_t minimum, std::size_t maximum) {
    if (!v.is_array() || v.size() < minimum || v.size() > maximum)
        return false;
    for (const Json& item : v)
        if (!item.is_string())
            return false;
    return true;
}

bool absentOrText(const Json& trial, const char* key) {
    const Json& v = member(trial, key);
    return v.is_null() || v.is_string();
}

bool pattern(const Json& v) {
    return v.is_string() && arcade::CognitivePattern::supports(json::toQString(v));
}

// i counts from zero, so the ids run from trial_0 to trial_7 and a reordered list is refused. step
// matters only for cognitive trials; the caller passes 0 otherwise.
bool trialValid(const Json& t, std::size_t i, const QString& game, bool cognitive, int step) {
    if (!t.is_object() ||
        !rounds::textEquals(t, "trialId", QStringLiteral("trial_") + QString::number(i)) ||
        !rounds::isText(t, "prompt") || !textList(member(t, "options"), 1, 20) ||
        !textList(member(t, "sequence"), 0, std::size_t(-1)))
        return false;
    // A space_radar trial may leave out its answer but must carry a boolean target. An answer that
    // is present has to be one of the options, as in the other games.
    const bool radar = game == QLatin1String("space_radar");
    const Json& answer = member(t, "answer");
    if (!radar || !answer.is_null()) {
        if (!answer.is_string())
            return false;
        bool among = false;
        // options can be indexed directly because textList above has shown that it is an array;
        // the same holds for prompt and sequence further down.
        for (const Json& o : t["options"])
            among = among || o == answer;
        if (!among)
            return false;
    }
    if (radar ? !member(t, "target").is_boolean() : false)
        return false;
    for (const char* key : {"clue", "rule", "passage", "explanation"})
        if (!absentOrText(t, key))
            return false;
    if (!member(t, "ink").is_null() && !integerAt(t, "ink"))
        return false;
    // The upper limit is the largest unsigned 32-bit value; ink above only has to be an integer.
    if (!member(t, "frameInk").is_null() && !inRange(integerAt(t, "frameInk"), 0, 4294967295LL))
        return false;
    if (!cognitive)
        return true;
    // A cognitive trial must carry the step worked out from the stage's track and level, so a
    // trial made for another step is refused.
    const auto cognitiveStep = integerAt(t, "cognitiveStep");
    if (!cognitiveStep || *cognitiveStep != step ||
        !inRange(integerAt(t, "responseWindowMs"), 500, 30000))
        return false;
    if (!member(t, "previewMs").is_null() && !inRange(integerAt(t, "previewMs"), 1000, 20000))
        return false;
    if (!member(t, "reference").is_null() && !pattern(member(t, "reference")))
        return false;
    if (!member(t, "flankers").is_null() && !textList(member(t, "flankers"), 2, 2))
        return false;
    if ((game == QLatin1String("space_scan") || radar) && !pattern(t["prompt"]))
        return false;
    for (const Json& s : t["sequence"])
        if (!pattern(s))
            return false;
    // Sequence entries are patterns in every cognitive game, but options must be patterns only in
    // these two; the others may offer any text.
    if (game == QLatin1String("space_scan") || game == QLatin1String("cargo_recall"))
        for (const Json& o : t["options"])
            if (!pattern(o))
                return false;
    return true;
}

} // namespace

QString missionProducerPolicyFingerprint() {
    return QString::fromLatin1(config::build::kMissionProducerPolicyFingerprint);
}

ArcadeRewardSession ArcadeRewardSession::parse(const Json& json,
                                               const RewardAccountSnapshot& account,
                                               const QString& ownerScope, const Json& selection,
                                               const QString& requestId) {
    // refuse always throws, so code after a check may use what it tested, such as *band, *track
    // and *level.
    const auto refuse = [] { throw RewardFormatError(kUnverified); };
    if (!json.is_object() || !selection.is_object() ||
        !rounds::textEquals(json, "sessionId", requestId) || !rounds::sameAccount(json, account) ||
        !rounds::textEquals(json, "producerPolicyFingerprint",
                            missionProducerPolicyFingerprint()) ||
        !rounds::timesValid(json) || !member(json, "selection").is_object() ||
        json::canonicalText(json["selection"]) != json::canonicalText(selection))
        refuse();
    const Json& version = member(selection, "contentVersion");
    const bool cognitive = version == "arcade-cognitive-v2";
    const QString game = json::toQString(member(selection, "game"));
    const Json& language = member(selection, "language");
    const auto band = integerAt(selection, "band");
    if (!(cognitive || version == "arcade-missions-v1") || !kGames.contains(game) ||
        !(language == "en" || language == "af") || !inRange(band, 1, 5))
        refuse();
    const Json& trials = member(json, "trials");
    if (!trials.is_array() || trials.size() != 8)
        refuse();
    int step = 0;
    if (cognitive) {
        const Json& stage = member(json, "arcadeStage");
        const auto track = integerAt(stage, "track");
        const auto level = integerAt(stage, "level");
        // The band must equal level + track - 1 held within 1 to 5: level 2 on track 3 gives 4,
        // while level 4 on track 4 gives 7 and so 5. The range checks run first, so an empty track
        // or level is never dereferenced.
        if (!kCognitiveGames.contains(game) || !stage.is_object() ||
            !rounds::textEquals(stage, "version", QStringLiteral("arcade-stages-v3")) ||
            !rounds::textEquals(stage, "game", game) || !inRange(track, 1, 5) ||
            !inRange(level, 1, 5) || !inRange(integerAt(stage, "stage"), 1, 3) ||
            *band != std::clamp<qint64>(*level + *track - 1, 1, 5))
            refuse();
        step = arcade::CognitiveChallenge::stepFor(int(*track), int(*level));
    }
    for (std::size_t i = 0; i < trials.size(); ++i)
        if (!trialValid(trials[i], i, game, cognitive, step))
            refuse();
    // Only selection and trials enter the fingerprint, under exactly these keys; renaming or
    // adding a key would give a different fingerprint from the issued one.
    const Json content{{"selection", selection}, {"trials", trials}};
    if (!rounds::textEquals(json, "contentFingerprint", json::canonicalFingerprint(content)))
        refuse();
    // An ownerScope inside the document is discarded; the caller's value is the one kept.
    return ArcadeRewardSession(rounds::withoutOwner(json), ownerScope);
}

QList<Json> ArcadeRewardSession::trials() const {
    QList<Json> out;
    for (const Json& t : member(document_, "trials"))
        out.append(t);
    return out;
}

QList<arcade::ArcadeMissionTrial> ArcadeRewardSession::issuedTrials() const {
    QList<arcade::ArcadeMissionTrial> out;
    for (const Json& t : member(document_, "trials"))
        out.append(arcade::missionTrialFromJson(t));
    return out;
}

ArcadeRewardResult ArcadeRewardResult::parse(const Json& json, const RewardAccountSnapshot& account,
                                             const ArcadeRewardSession& session,
                                             const QString& studentSlug) {
    // Limits a receipt to 4 xpAwarded and 9000 razurProposedUnits. A bad account inside the answer
    // is reported with the mission's own text, and an account revision older than the cached one
    // is refused.
    rounds::ReceiptRules rules;
    rules.prefix = "mission_";
    rules.source = "arcade_mission_v1";
    rules.maxXp = 4;
    rules.maxProposedUnits = 9000;
    rules.reasons = rounds::roundReasons();
    rules.failure = kUnverified;
    rules.accountFailureIsReceiptFailure = true;
    rules.revisionNotBelowCached = true;
    RewardAccountSnapshot next =
        rounds::verifyRoundReceipt(json, account, session, studentSlug, rules);
    return ArcadeRewardResult(json["receipt"], std::move(next));
}

} // namespace tessaly::gamification
