// The rewards service's word, Memory and mission rounds: rounds issued so that they pass the
// client's checks, finishes that award within the receipt caps, and a finish repeated for a
// settled round answering the same receipt as replayed.

#include "app/features/memory/memory_timed_rules.h"
#include "tests/support/rewards_server/mission_trials.h"
#include "tests/support/rewards_server/rewards_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <set>

namespace tessaly::rewards {

namespace {

using Sorted = nlohmann::json; // keys sorted: the canonical text of these plain documents

// Json keeps its fields in insertion order, so hashing its text directly would make the digest
// depend on how the document was built. Parsing into the sorted type first gives {"b":1,"a":2} and
// {"a":2,"b":1} the same digest. Arrays keep their order.
std::string canonicalDigest(const Json& value) {
    const std::string text = Sorted::parse(value.dump()).dump();
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Each bank holds 12 different words and a round takes at most 10, so no round repeats a word. A
// shorter bank could break that.
const std::vector<std::string> kEnglish = {"planet", "rocket", "garden", "forest",
                                           "silver", "window", "basket", "candle",
                                           "bridge", "pencil", "market", "orange"};
const std::vector<std::string> kAfrikaans = {"wêreld",  "skool", "blom", "appel", "berg", "tafel",
                                             "venster", "boom",  "maan", "vis",   "perd", "brood"};

std::int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Takes neighbouring words from a start picked by the request id and wraps at the end: start 10
// with count 10 gives entries 10, 11 and 0 to 7. std::hash may differ between standard libraries,
// so which words an id yields is not fixed across platforms.
Json wordsFor(const Json& selection, const std::string& requestId, std::size_t count) {
    const auto& bank = selection.value("language", "en") == "af" ? kAfrikaans : kEnglish;
    std::size_t start = std::hash<std::string>{}(requestId) % bank.size();
    Json words = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& text = bank[(start + i) % bank.size()];
        words.push_back(Json{{"text", text},
                             {"source", "bank"},
                             {"sentence", "Find the word " + text + "."},
                             {"clue", std::to_string(text.size()) + " letters"},
                             {"alternatives", Json::array()}});
    }
    return words;
}

// The letters of a UTF-8 word, each as its own text.
std::vector<std::string> lettersOf(const std::string& word) {
    // QString holds UTF-16, so "wêreld" gives six letters with ê whole. Walking the std::string
    // would cut ê into two bytes that match no guess.
    const QString text = QString::fromStdString(word);
    std::vector<std::string> out;
    for (QChar c : text)
        out.push_back(QString(c).toStdString());
    return out;
}

// Won: every letter guessed before six misses.
std::pair<bool, int> judge(const std::string& word, const Json& guesses) {
    // The set keeps each letter once, so "window" is won with five right guesses. The full list
    // stays beside it to recognise letters that were already found.
    const std::vector<std::string> letters = lettersOf(word);
    std::set<std::string> needed(letters.begin(), letters.end());
    int misses = 0;
    // Evidence that is not an array counts as no guesses, which loses with 0 misses. Entries that
    // are not text are passed over without a miss.
    for (const Json& g : guesses.is_array() ? guesses : Json::array()) {
        if (!g.is_string())
            continue;
        // erase returns 0 for a wrong letter and also for a right one guessed before; the search
        // through the whole word tells them apart. Repeating a right letter costs nothing, while
        // repeating a wrong one counts again.
        if (needed.erase(g.get<std::string>()) == 0 &&
            std::find(letters.begin(), letters.end(), g.get<std::string>()) == letters.end())
            ++misses;
        // Tested after each guess, so whatever follows the sixth miss or the completed word has no
        // effect.
        if (misses >= 6)
            return {false, misses};
        if (needed.empty())
            return {true, misses};
    }
    return {needed.empty(), misses};
}

// The stars a stage round earns at an accuracy, as the arcade counts them.
int starsAt(double accuracy) {
    // For ten words: 10 right give 3 stars, 8 or 9 give 2, 6 or 7 give 1, and fewer give none.
    return accuracy >= 1.0 ? 3 : accuracy >= 0.8 ? 2 : accuracy >= 0.6 ? 1 : 0;
}

// The share of a mission round's responses that chose the answer of their trial.
double missionAccuracy(const Json& trials, const Json& responses) {
    // An empty trial list must leave here, since the share below divides by its size.
    if (!trials.is_array() || trials.empty() || !responses.is_array())
        return 0;
    std::size_t right = 0;
    // Trials and responses are paired by position. Responses beyond the last trial are ignored,
    // and missing ones count as wrong because the divisor is the number of trials: 6 right answers
    // to 8 trials give 0.75.
    for (std::size_t i = 0; i < trials.size() && i < responses.size(); ++i) {
        const Json& answer = trials[i].value("answer", Json());
        const Json& choice =
            responses[i].is_object() ? responses[i].value("choice", Json()) : Json();
        // A trial without an answer must not count as right; without the null test, a missing
        // choice would equal it.
        right += !answer.is_null() && choice == answer ? 1 : 0;
    }
    return double(right) / double(trials.size());
}

} // namespace

// The rounds come in the order they were settled and are matched by learner id alone, without the
// tenant.
std::vector<Json> RewardsServer::confirmedStageRounds(const std::string& learner) const {
    std::vector<Json> out;
    for (const auto& [who, round] : stageRounds_)
        if (who == learner)
            out.push_back(round);
    return out;
}

// One refusal is held per kind: a second call before the next finish replaces the first.
// finishRound removes it when it is used.
void RewardsServer::failNextFinish(const std::string& kind, int status, const std::string& code) {
    failFinish_[kind] = {status, code};
}

// Refused and repeated starts are counted too, because startRound counts before it checks
// anything. An unknown kind gives 0.
int RewardsServer::roundStarts(const std::string& kind) const {
    const auto it = starts_.find(kind);
    return it == starts_.end() ? 0 : it->second;
}

// The documents come in order of session id, not of settling. The evidence is added to a copy, so
// the issued document stays as it was sent.
std::vector<Json> RewardsServer::settledRoundDocuments() const {
    std::vector<Json> out;
    for (const auto& [sessionId, answer] : roundAnswers_)
        if (const auto it = issued_.find(sessionId); it != issued_.end()) {
            Json doc = it->second;
            if (const auto e = roundEvidence_.find(sessionId); e != roundEvidence_.end())
                doc["finishEvidence"] = e->second;
            out.push_back(std::move(doc));
        }
    return out;
}

int RewardsServer::roundFinishes(const std::string& kind) const {
    const auto it = finishes_.find(kind);
    return it == finishes_.end() ? 0 : it->second;
}

// Past the first check the kind is one of three, and the start and finish code relies on it: their
// last else branch takes whatever is not words or memory to be a mission.
Reply RewardsServer::round(Learner& l, const std::string& kind, const std::string& step,
                           const Json& body) {
    if (kind != "words" && kind != "memory" && kind != "missions")
        return failure(404, "Not found.", "NOT_FOUND");
    if (!body.is_object())
        return failure(400, "Invalid reward request.", "REWARDS_INVALID_REQUEST");
    if (step == "start")
        return startRound(l, kind, body);
    if (step == "finish")
        return finishRound(l, kind, body);
    return failure(404, "Not found.", "NOT_FOUND");
}

// The request id becomes the session id, and a repeated start gets the stored document back with
// its first content and times. The document is stored only at the very end, so a start refused
// along the way leaves nothing behind and its id can be used again.
Reply RewardsServer::startRound(Learner& l, const std::string& kind, const Json& body) {
    ++starts_[kind];
    if (!l.seed.earn)
        return failure(403, "This learner cannot earn rewards.", "REWARDS_NOT_ENABLED");
    if (body.value("policyFingerprint", "") != policyFingerprint_)
        return failure(409, "The reward policy changed.", "REWARDS_POLICY_CHANGED");
    const std::string requestId = body.value("requestId", "");
    if (requestId.empty())
        return failure(400, "Invalid reward request.", "REWARDS_INVALID_REQUEST");
    // This follows the earn and policy checks, so a repeated start is still refused once the
    // learner may no longer earn.
    if (const auto it = issued_.find(requestId); it != issued_.end())
        return Reply{200, it->second};
    const Json account = accountOf(l);
    // A round is given six hours, 21,600,000 ms. "issuedAtMs" is also where finishRound starts the
    // clock of a timed Memory board.
    Json doc{{"sessionId", requestId},
             {"accountId", account["accountId"]},
             {"schemeId", account["account"]["schemeId"]},
             {"migrationId", account["account"]["migrationId"]},
             {"policyFingerprint", policyFingerprint_},
             {"issuedAtMs", nowMs()},
             {"expiresAtMs", nowMs() + 6 * 3600 * 1000}};
    if (kind == "missions")
        doc["producerPolicyFingerprint"] = missionProducerPolicy();
    // Copied as sent. finishRound later reads "arcadeStage" from the issued document to decide
    // whether the round is recorded as a stage round.
    for (const char* key : {"arcadeStage", "nativeContent"})
        if (body.contains(key))
            doc[key] = body[key];
    if (kind == "words") {
        const Json& selection = body.value("selection", Json::object());
        const std::string game = selection.value("game", "");
        // A stage round and "bee" get ten words, a plain "quandra" round gets one. At the finish
        // the two forms of "quandra" are told apart by the evidence's game, "quandra" or
        // "quandra-stage".
        const bool stage = game == "quandra" && selection.value("roundMode", "") == "stage-10-v1";
        if (game != "bee" && game != "quandra")
            return failure(404, "This selection is not approved.", "REWARDS_CONTENT_UNAVAILABLE");
        const Json words = wordsFor(selection, requestId, game == "bee" || stage ? 10 : 1);
        doc["selection"] = selection;
        doc["words"] = words;
        // The fingerprint covers the selection as well as the words, so equal words under another
        // selection give another value.
        doc["contentFingerprint"] =
            canonicalDigest(Json{{"selection", selection}, {"words", words}});
    } else if (kind == "memory") {
        const int level = body.value("level", 1);
        // This count stands for an untimed board. A timed one replaces it below, before the cards
        // are dealt.
        int pairs = memory_rules::untimedPairs(level);
        doc["level"] = level;
        doc["cardMode"] = body.value("cardMode", "pictures");
        if (body.contains("challengeVersion")) {
            const std::string version = body["challengeVersion"];
            const Json& stage = body.value("arcadeStage", Json::object());
            const int number = memory_rules::timedVersionNumber(QString::fromStdString(version));
            const int track = stage.value("track", 1);
            const int stageLevel = stage.value("level", 1);
            // Tracks are laid end to end at five levels each, so track 2, level 3 is step 8.
            // Absent fields count as 1. A combination without a row gives a null pointer and is
            // refused, before anything is stored.
            const memory_rules::TimedBoardRow* row = memory_rules::timedBoard(
                number, (track - 1) * 5 + stageLevel, stage.value("stage", 1));
            if (!row)
                return failure(400, "Invalid timed board.", "REWARDS_INVALID_REQUEST");
            // Two cards make a pair: 4 rows of 5 columns are 20 cards and 10 pairs.
            pairs = row->rows * row->columns / 2;
            Json challenge{
                {"version", version},
                {"policyFingerprint", memory_rules::timedPolicyFingerprint(number).toStdString()},
                {"step", row->step}};
            // Added at this point because the document keeps insertion order, which puts "phase"
            // between "step" and "rows". For other versions it is absent, and finishRound then
            // reads it as 1.
            if (number == 3)
                challenge["phase"] = row->phase;
            challenge["rows"] = row->rows;
            challenge["columns"] = row->columns;
            challenge["pairs"] = pairs;
            challenge["memoryLevel"] = row->memoryLevel;
            challenge["previewMs"] = row->previewMs;
            challenge["targetMs"] = row->targetMs;
            challenge["masterMs"] = row->masterMs;
            doc["challengeVersion"] = version;
            doc["challenge"] = challenge;
            // The three running numbers count like digits with 6, 2 and 4 values, so pair 13
            // becomes "cg2:1,0,1,0". They give 48 different symbols; pair 48 would repeat pair 0.
            Json symbols = Json::array();
            for (int i = 0; i < pairs; ++i)
                symbols.push_back("cg2:" + std::to_string(i % 6) + "," + std::to_string(i / 6 % 2) +
                                  "," + std::to_string(i / 12 % 4) + ",0");
            doc["symbols"] = symbols;
        }
        // Faces dealt in a fixed shuffle of the request id.
        std::vector<int> board;
        // Each pair number goes in twice, so three pairs start as 0, 0, 1, 1, 2, 2.
        for (int i = 0; i < pairs; ++i)
            board.insert(board.end(), {i, i});
        // A Fisher-Yates shuffle from the back, driven by a linear congruential generator whose
        // unsigned overflow is intended. The shift drops the low bits, which repeat after short
        // periods in such a generator.
        std::size_t seed = std::hash<std::string>{}(requestId);
        for (std::size_t i = board.size(); i > 1; --i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            std::swap(board[i - 1], board[(seed >> 33) % i]);
        }
        doc["board"] = board;
    } else {
        const Json& selection = body.value("selection", Json::object());
        Json trials = Json::array();
        // Any other content version gets eight plain trials: trial 0 asks "Which is 1?", offers 1
        // and 2, and has the answer 1, always the first option.
        if (selection.value("contentVersion", "") == "arcade-missions-v1")
            trials = missionTrialsFor(selection, requestId);
        else
            for (int i = 0; i < 8; ++i)
                trials.push_back(Json{{"trialId", "trial_" + std::to_string(i)},
                                      {"prompt", "Which is " + std::to_string(i + 1) + "?"},
                                      {"options", {std::to_string(i + 1), std::to_string(i + 2)}},
                                      {"answer", std::to_string(i + 1)},
                                      {"sequence", Json::array()}});
        doc["selection"] = selection;
        doc["trials"] = trials;
        doc["contentFingerprint"] =
            canonicalDigest(Json{{"selection", selection}, {"trials", trials}});
    }
    // finishRound accepts only ids found in this map, so a round must be stored here before it can
    // pay.
    issued_[requestId] = doc;
    return Reply{200, doc};
}

// Pays the award and builds the answer in one step. Each call adds XP and units and raises the
// revision, even for an award of 0, so it must run once per settled round; finishRound ensures
// this by answering repeats before it gets here.
Json RewardsServer::roundAnswer(Learner& l, const Json& issued, const std::string& prefix,
                                const std::string& source, std::int64_t xp, std::int64_t units,
                                const std::string& reason) {
    l.seed.arcadeXp += xp;
    l.seed.earnedUnits += units;
    ++l.revision;
    // Read after the three changes above, so the totals in the receipt include this award: 20
    // arcade XP and an award of 12 show as 32.
    const Json account = accountOf(l);
    // The prefix names the kind of round, so session "r1" of a word round settles as "word_r1".
    // The same id serves as event and reference.
    const std::string id = prefix + issued["sessionId"].get<std::string>();
    const Json receipt{{"eventId", id},
                       {"referenceId", id},
                       {"schemaVersion", 1},
                       {"kind", "award"},
                       {"source", source},
                       {"accountId", account["accountId"]},
                       {"schemeId", account["account"]["schemeId"]},
                       {"migrationId", account["account"]["migrationId"]},
                       {"policyId", account["policy"]["id"]},
                       {"policyFingerprint", policyFingerprint_},
                       {"xpAwarded", xp},
                       {"rudovIzuzoveDaded", units},
                       {"razurProposedUnits", units},
                       {"razurSpentUnits", 0},
                       {"accountRevision", account["revision"]},
                       {"balanceRazurUnits", account["account"]["balanceRazurUnits"]},
                       {"totalXp", account["account"]["xp"]["total"]},
                       {"lessonXp", account["account"]["xp"]["lesson"]},
                       {"arcadeXp", account["account"]["xp"]["arcade"]},
                       {"reason", reason}};
    return Json{{"receipt", receipt}, {"rewardAccount", account}, {"replayed", false}};
}

// The steps run in a fixed order: scripted refusal, session lookup, replay, policy, judging,
// storing. A repeat is answered before the policy and evidence are looked at. A refusal returns
// before anything is stored or paid, so the round stays open and can be finished later.
Reply RewardsServer::finishRound(Learner& l, const std::string& kind, const Json& body) {
    ++finishes_[kind];
    if (const auto it = failFinish_.find(kind); it != failFinish_.end()) {
        // The binding copies status and code. Binding by reference would leave both dangling after
        // the erase on the next line.
        const auto [status, code] = it->second;
        failFinish_.erase(it);
        return Reply{status,
                     Json{{"error", "The reward session is no longer open."}, {"code", code}}};
    }
    const std::string sessionId = body.value("sessionId", "");
    const auto issuedIt = issued_.find(sessionId);
    if (issuedIt == issued_.end())
        return failure(404, "No such reward session.", "REWARDS_SESSION_MISSING");
    if (const auto it = roundAnswers_.find(sessionId); it != roundAnswers_.end()) {
        Json replay = it->second;
        replay["replayed"] = true;
        return Reply{200, replay};
    }
    const Json& issued = issuedIt->second;
    if (body.value("policyFingerprint", "") != issued.value("policyFingerprint", ""))
        return failure(409, "The reward policy changed.", "REWARDS_POLICY_CHANGED");
    Json answer;
    // A stage round's stars as the service judges them; none for a round of no stage.
    std::optional<int> stageStars;
    if (kind == "words") {
        const Json& evidence = body.value("evidence", Json::object());
        const std::string game = evidence.value("game", "");
        const Json& words = issued["words"];
        if (game == "quandra") {
            // A single word pays 12 XP and 3000 units or nothing. A loss settles the round as
            // well, so it cannot be played again under the same session. No stars are set, so this
            // form is never recorded as a stage round.
            const auto [won, misses] = judge(words[0]["text"], evidence.value("guesses", Json()));
            answer = roundAnswer(l, issued, "word_", "quandra", won ? 12 : 0, won ? 3000 : 0,
                                 won ? "eligible" : "unreviewed_loss");
        } else if (game == "quandra-stage") {
            const Json& rounds = evidence.value("rounds", Json::array());
            // Each won word pays 4 XP and 2000 units: 7 of 10 give 28 XP, 14000 units and 1 star.
            // Rounds beyond the issued words are not judged.
            int won = 0;
            for (std::size_t i = 0; i < words.size() && i < rounds.size(); ++i)
                won += judge(words[i]["text"], rounds[i]).first ? 1 : 0;
            answer = roundAnswer(l, issued, "word_", "quandra", 4 * won, 2000 * won,
                                 won ? "eligible" : "unreviewed_loss");
            stageStars = starsAt(words.empty() ? 0.0 : double(won) / double(words.size()));
        } else if (game == "bee") {
            const Json& answers = evidence.value("answers", Json::array());
            // An answer must equal the word at its position exactly, including case and accents.
            // Words without an answer lower the share: 9 right of 10 give 36 XP, 18000 units and 2
            // stars.
            int right = 0;
            for (std::size_t i = 0; i < words.size() && i < answers.size(); ++i)
                right += answers[i].value("input", "") == words[i].value("text", "") ? 1 : 0;
            answer = roundAnswer(l, issued, "word_", "bee", 4 * right, 2000 * right,
                                 right ? "eligible" : "unreviewed_loss");
            stageStars = starsAt(words.empty() ? 0.0 : double(right) / double(words.size()));
        } else {
            return failure(400, "Invalid evidence.", "REWARDS_INVALID_EVIDENCE");
        }
    } else if (kind == "memory") {
        const Json& turns = body.value("turns", Json::array());
        if (issued.contains("challenge")) {
            const Json& c = issued["challenge"];
            const int number = memory_rules::timedVersionNumber(
                QString::fromStdString(issued["challengeVersion"].get<std::string>()));
            // Finds the row of the start again from the stored step and phase, so the finish body
            // has no say in which targets apply.
            const memory_rules::TimedBoardRow* row =
                memory_rules::timedBoard(number, c["step"], c.value("phase", 1));
            // The time is measured by the service from issue to finish, not taken from the client.
            // The clamp gives 0 if the clock was set back and stops at 24 hours, 86,400,000 ms.
            const std::int64_t elapsed = std::clamp<std::int64_t>(
                nowMs() - issued["issuedAtMs"].get<std::int64_t>(), 0, 86400000);
            // Clearing a board takes at least one turn per pair, so a shorter list is raised to
            // that: 7 turns on a board of 10 pairs count as 10 moves.
            const std::int64_t moves = std::max<std::int64_t>(turns.size(), c["pairs"]);
            const int stars = memory_rules::timedStars(*row, moves, elapsed);
            // Pay begins at two stars: 2 give 10 XP and 2000 units, 3 give 15 XP and 3000 units.
            // One star pays nothing but is still reported and recorded for the stage.
            answer = roundAnswer(l, issued, "memory_", "memory", stars >= 2 ? 5 * stars : 0,
                                 stars >= 2 ? 1000 * stars : 0,
                                 stars >= 2 ? "eligible" : "incomplete_or_abandoned");
            // Put beside the receipt before the answer is stored below, so a replay carries it
            // too.
            Json timed{{"version", issued["challengeVersion"]},
                       {"policyFingerprint", c["policyFingerprint"]},
                       {"step", c["step"]}};
            if (c.contains("phase"))
                timed["phase"] = c["phase"];
            timed["elapsedMs"] = elapsed;
            timed["moves"] = moves;
            timed["stars"] = stars;
            answer["memoryChallenge"] = timed;
            stageStars = stars;
        } else {
            // An untimed board pays the same amount whatever its turns were, and sets no stage
            // stars.
            answer = roundAnswer(l, issued, "memory_", "memory", 10, 2000, "eligible");
        }
    } else {
        // The pay is fixed and the accuracy only decides the stars: 5 right of 8 trials is 0.625,
        // which gives 1 star.
        answer = roundAnswer(l, issued, "mission_", "arcade_mission_v1", 4, 2000, "eligible");
        stageStars = starsAt(
            missionAccuracy(issued.value("trials", Json()),
                            body.value("evidence", Json::object()).value("responses", Json())));
    }
    // This entry marks the round as settled. From here on, a finish for the session gets this
    // answer back as a replay.
    roundAnswers_[sessionId] = answer;
    if (body.contains("evidence"))
        roundEvidence_[sessionId] = body["evidence"];
    // The stage comes from the issued document, not from the finish body, so a finish cannot move
    // its stars to another stage. Replays have returned earlier, so each settled round adds at
    // most one record.
    if (stageStars && issued.contains("arcadeStage") && issued["arcadeStage"].is_object()) {
        Json round = issued["arcadeStage"];
        round["stars"] = *stageStars;
        stageRounds_.emplace_back(l.id, std::move(round));
    }
    return Reply{200, answer};
}

} // namespace tessaly::rewards
