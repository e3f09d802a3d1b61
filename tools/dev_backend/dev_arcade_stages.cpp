/*
 * Answers two arcade stage requests: a GET for a learner's confirmed progression and a POST for
 * the content of one stage. A caller first asks handles whether method and path belong here, then
 * calls handle, which matches the path again, lets the Caller's callbacks decide whether the
 * learner may be seen, and branches on the method. Progression is folded from settled rounds by
 * confirmedProgress, while content is cut from two fixed word tables by issuedItem and
 * fingerprinted. The object keeps just the script chosen at construction, so nothing is remembered
 * from one request to the next.
 */
#include "tools/dev_backend/dev_arcade_stages.h"

#include "app/core/canonical_json.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace tessaly::devbackend {

namespace {

using Json = DevArcadeStages::Json;

// Capture 1 is the learner and capture 2 the game, and handle reads them by these numbers, so a
// new group has to be non-capturing. The function-local static compiles the pattern once, on first
// use.
const QRegularExpression& progressionRoute() {
    static const QRegularExpression r(
        QStringLiteral("^/v1/app/arcade/(?:students|home-players-v1)/([^/]+)/rewards/"
                       "progression/([a-z_]+)$"));
    return r;
}

// Has a single capture, the learner; the game, level and stage of a content request come in the
// body instead.
const QRegularExpression& contentRoute() {
    static const QRegularExpression r(
        QStringLiteral("^/v1/app/arcade/students/([^/]+)/factory/v1/native-content$"));
    return r;
}

// For these games the track is the learner's school grade. A name found neither here nor in tiered
// gets a 404 from the progression call.
bool graded(const std::string& game) {
    for (const char* g : {"word_rocket", "story_detective", "meteor_maths", "mission_supplies",
                          "alien_riddles", "hangman", "spelling_bee"})
        if (game == g)
            return true;
    return false;
}

// These games have no grade: their progression is reported on track 1 with the kind "difficulty".
bool tiered(const std::string& game) {
    for (const char* g :
         {"memory_match", "cargo_recall", "colour_clash", "space_scan", "space_radar"})
        if (game == g)
            return true;
    return false;
}

// Leaves delayMs at its default of 0, so a refusal is sent at once even under the slow script.
DevArcadeStages::Answer refusal(int status, const char* message) {
    return {status, Json{{"message", message}}};
}

struct StageWord {
    const char* text;
    const char* clue;
    const char* sentence;
};

// A few words for each level of the two languages; a stage takes them from its level on.
const StageWord kEnglishWords[] = {
    {"moon", "It shines in the night sky", "The moon is round tonight."},
    {"star", "A tiny light far away", "I saw a bright star."},
    {"rocket", "It flies into space", "The rocket left with a roar."},
    {"planet", "Earth is one of these", "Mars is a red planet."},
    {"comet", "An icy traveller with a tail", "The comet lit the sky."},
    {"orbit", "The path around a planet", "The moon moves in an orbit."},
    {"galaxy", "Billions of stars together", "We live in a spiral galaxy."},
    {"crater", "A hole left by a rock from space", "The crater was deep."},
    {"meteor", "A shooting star", "A meteor flashed past."},
    {"asteroid", "A rock that circles the sun", "The asteroid was huge."},
    {"telescope", "It makes far things look near", "Look through the telescope."},
    {"astronaut", "A person who travels in space", "The astronaut waved."},
};
const StageWord kAfrikaansWords[] = {
    {"maan", "Dit skyn in die nag", "Die maan is vanaand rond."},
    {"ster", "'n Klein liggie ver weg", "Ek het 'n helder ster gesien."},
    {"vuurpyl", "Dit vlieg ruimte toe", "Die vuurpyl het gebrul."},
    {"planeet", "Die aarde is een", "Mars is 'n rooi planeet."},
    {"komeet", "'n Ysige reisiger met 'n stert", "Die komeet het geskyn."},
    {"wentelbaan", "Die pad om 'n planeet", "Die maan volg sy wentelbaan."},
    {"sterrestelsel", "Biljoene sterre saam", "Ons woon in 'n sterrestelsel."},
    {"krater", "'n Gat deur 'n rots uit die ruimte", "Die krater was diep."},
    {"meteoor", "'n Verskietende ster", "'n Meteoor het verbygeflits."},
    {"asteroide", "'n Rots wat om die son draai", "Die asteroide was groot."},
    {"teleskoop", "Dit laat ver dinge naby lyk", "Kyk deur die teleskoop."},
    {"ruimtevaarder", "Iemand wat in die ruimte reis", "Die ruimtevaarder het gewaai."},
};

// Picks a run of words whose first index moves by one for each stage and by three for each level,
// wrapping at the end of the table. Level 2, stage 3 starts at (1 * 3 + 3 - 1) % 12 = 5, "orbit";
// level 5, stage 3 gives 14 % 12 = 2, "rocket".
Json wordsFor(const std::string& game, const std::string& language, int level, int stage,
              bool bank) {
    const bool af = language == "af";
    const StageWord* words = af ? kAfrikaansWords : kEnglishWords;
    // The tables are reached through a bare pointer that carries no length, so this number has to
    // equal the row count of both.
    const int total = 12;
    // The spelling bee gets ten words with or without the bank, hangman ten from the bank and
    // otherwise one. Ten stays below the table's twelve, so a list never repeats a word.
    const int count = game == "spelling_bee" || bank ? 10 : 1;
    const int start = ((level - 1) * 3 + stage - 1) % total;
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const StageWord& w = words[(start + i) % total];
        list.push_back(Json{{"text", w.text},
                            {"source", af ? "Tessaly-ruimtewoorde" : "Tessaly space words"},
                            {"sentence", w.sentence},
                            {"clue", w.clue},
                            {"alternatives", Json::array()}});
    }
    return Json{{"kind", "words"}, {"words", list}};
}

// Builds eight trials from the same starting index as wordsFor. Each shows a word's clue as the
// prompt, with the word itself and three others of the same language to choose from.
Json rocketTrials(const std::string& language, int level, int stage) {
    const bool af = language == "af";
    const StageWord* words = af ? kAfrikaansWords : kEnglishWords;
    const int start = ((level - 1) * 3 + stage - 1) % 12;
    Json trials = Json::array();
    for (int i = 0; i < 8; ++i) {
        const StageWord& w = words[(start + i) % 12];
        const std::string answer = w.text;
        Json options = Json::array({answer});
        // The wrong options lie 3, 6 and 9 places after the answer. In a table of twelve these are
        // three different rows and none is the answer's own, so the loop ends after three steps
        // with four distinct choices.
        for (int k = 1; options.size() < 4; ++k)
            options.push_back(words[(start + i + k * 3) % 12].text);
        // The answer's place moves through the four buttons.
        std::swap(options[0], options[size_t(i % 4)]);
        trials.push_back(Json{{"prompt", std::string(w.clue) + ": ___"},
                              {"options", options},
                              {"answer", answer},
                              {"sequence", Json::array()},
                              {"clue", w.clue},
                              {"explanation", w.sentence}});
    }
    return Json{{"kind", "trials"}, {"trials", trials}};
}

std::string hexDigest(const Json& value) {
    return json::canonicalFingerprint(value).toStdString();
}

} // namespace

// Matches the exact lower-case spelling. No value is returned for any other text, and the back-end
// that owns this object then falls back to the normal script.
std::optional<DevArcadeStages::Script> DevArcadeStages::scriptNamed(const QString& name) {
    if (name == QLatin1String("normal"))
        return Script::normal;
    if (name == QLatin1String("none"))
        return Script::none;
    if (name == QLatin1String("nobank"))
        return Script::nobank;
    if (name == QLatin1String("unauthorized"))
        return Script::unauthorized;
    if (name == QLatin1String("slow"))
        return Script::slow;
    return std::nullopt;
}

// Ties each path to one method: a POST to the progression path or a GET of the content path is
// left to other routes. The handle method relies on this check, as it does not test its own match.
bool DevArcadeStages::handles(const QString& method, const QString& path) {
    return (method == QLatin1String("GET") && progressionRoute().match(path).hasMatch()) ||
           (method == QLatin1String("POST") && contentRoute().match(path).hasMatch());
}

// Absent fields count as English, level 1, stage 1 and no bank. The whole selection goes back
// inside the item, so the client can compare it with what it asked for.
Json DevArcadeStages::issuedItem(const Json& selection) {
    const std::string game = selection.value("game", "");
    const std::string language = selection.value("language", "en");
    const int level = selection.value("level", 1);
    const int stage = selection.value("stage", 1);
    const bool bank = selection.value("gameBankVersion", 0) == 1;
    Json payload;
    if (game == "hangman" || game == "spelling_bee")
        payload = wordsFor(game, language, level, stage, bank);
    else if (game == "word_rocket")
        payload = rocketTrials(language, level, stage);
    else
        return nullptr;
    const Json audience = Json{{"ages", "6-12"}, {"use", "practice"}};
    Json item = Json::object();
    item["schema"] = "arcade-native-content-v1";
    // The id comes from the selection, so asking twice for the same stage gives the same id; a
    // difference in the selection's fields leads to another fingerprint.
    item["id"] = "arcade_" + hexDigest(selection).substr(0, 40);
    item["revision"] = 1;
    item["selection"] = selection;
    item["audience"] = audience;
    item["payload"] = payload;
    // Covers the schema, selection, audience and payload. The id, revision and nextGradeAvailable
    // stay outside, so changing one of those does not alter the digest.
    item["digest"] = hexDigest(Json{{"schema", item["schema"]},
                                    {"selection", selection},
                                    {"audience", audience},
                                    {"payload", payload}});
    item["nextGradeAvailable"] = false;
    return item;
}

// Works in two passes: the first keeps the best stars of each stage whatever the order of the
// rounds, the second walks the ladder from 1:1 and stops where play could not have gone on.
Json DevArcadeStages::confirmedProgress(const std::string& game, int track,
                                        const std::vector<Json>& rounds) {
    // One row and one column larger than needed, so levels 1 to 5 and stages 1 to 3 index it
    // directly. Zero stands for a stage without stars.
    int best[6][4] = {};
    for (const Json& r : rounds) {
        if (!r.is_object() || r.value("game", "") != game || r.value("track", 0) != track)
            continue;
        const int level = r.value("level", 0);
        const int stage = r.value("stage", 0);
        // Rounds outside the ladder are ignored, which also keeps the indexes inside the array.
        // Stars are clamped to 0 to 3 before they compete with the best so far.
        if (level >= 1 && level <= 5 && stage >= 1 && stage <= 3)
            best[level][stage] =
                std::max(best[level][stage], std::clamp(r.value("stars", 0), 0, 3));
    }
    // Stages open in order: the next stage of a level after the one before it, a new level
    // after every stage of the one before it.
    Json stars = Json::object();
    Json passed = Json::array();
    bool open = true;
    // With best stars 3 for 1:1, 1 for 1:2 and 3 for 1:3, the result lists stars for 1:1 and 1:2
    // and passes 1:1 alone; 1:3 is left out because 1:2 did not open it.
    for (int level = 1; level <= 5 && open; ++level)
        for (int stage = 1; stage <= 3 && open; ++stage) {
            if (best[level][stage] == 0) {
                open = false;
                break;
            }
            const std::string key = std::to_string(level) + ":" + std::to_string(stage);
            stars[key] = best[level][stage];
            // A single star is still reported, but it ends the walk, since the next stage needs
            // two.
            if (best[level][stage] < 2)
                open = false;
            else
                passed.push_back(key);
        }
    return Json{{"stars", stars}, {"passed", passed}};
}

// Expects a method and path that handles accepted. Visibility is checked first for both calls; the
// script then affects content alone, so progression reads the same under every script.
DevArcadeStages::Answer DevArcadeStages::handle(const QString& method, const QString& path,
                                                const Json& body, const Caller& caller) const {
    const bool get = method == QLatin1String("GET");
    const QRegularExpressionMatch m = (get ? progressionRoute() : contentRoute()).match(path);
    const QString slug = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
    if (!caller.sees(slug))
        return refusal(403, "This learner is not yours.");
    if (get) {
        const std::string game = m.captured(2).toStdString();
        if (!graded(game) && !tiered(game))
            return refusal(404, "Not a stage game.");
        int track = 1;
        if (graded(game)) {
            // A grade such as "R" or an empty text fails the conversion and becomes track 1, as
            // does a number outside 1 to 10; "3" gives track 3.
            bool ok = false;
            const int grade = caller.schoolGrade(slug).trimmed().toInt(&ok);
            track = ok && grade >= 1 && grade <= 10 ? grade : 1;
        }
        const Json confirmed = confirmedProgress(
            game, track,
            caller.confirmedRounds ? caller.confirmedRounds(slug) : std::vector<Json>());
        return {200, Json{{"version", 3},
                          {"game", game},
                          {"kind", graded(game) ? "grade" : "difficulty"},
                          {"track", track},
                          {"stars", confirmed["stars"]},
                          {"passed", confirmed["passed"]}}};
    }
    // Tested before the body, so under this script a malformed selection is answered with 401 and
    // not 400.
    if (script_ == Script::unauthorized)
        return refusal(401, "Session expired.");
    if (!body.is_object() || !body.contains("game"))
        return refusal(400, "Invalid stage selection.");
    const bool bank = body.value("gameBankVersion", 0) == 1;
    if (bank && script_ == Script::nobank)
        return refusal(400, "No content banks on this service.");
    // A plain item names the stage without the bank's fields.
    Json selection = body;
    // Both bank fields are dropped before the item is built, so a request with gameBankVersion 0
    // gets the same id and digest as one that never named the bank.
    if (!bank) {
        selection.erase("gameBankVersion");
        selection.erase("contentGrade");
    }
    // The null item is a valid 200 answer. It stays when the script is none, and issuedItem also
    // returns null for a game without content.
    Answer answer{200, Json{{"contractVersion", 1}, {"item", nullptr}}};
    if (script_ != Script::none)
        answer.body["item"] = issuedItem(selection);
    // The wait is just a number here; the HTTP front reads it and holds the answer back for twenty
    // seconds.
    if (script_ == Script::slow)
        answer.delayMs = 20000;
    return answer;
}

} // namespace tessaly::devbackend
