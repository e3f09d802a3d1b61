// The eight trials the service issues for a mission round: shaped like the game's own trials
// in the selection's language, drawn from the request id so a repeated request gets the same
// round. Games the service does not know get plain number questions.
#include "tests/support/rewards_server/mission_trials.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>

namespace tessaly::rewards {

namespace {

// The mutable state is what makes consecutive draws differ, so one object has to be handed by
// reference through a whole round. Copying it would replay the same numbers in both copies.
struct MissionDraw {
    std::uint64_t state;
    // Advances the state first, then takes the result from its upper 31 bits, because the low bits
    // of such a generator repeat in short cycles. The result lies in 0 to k - 1, and k must be
    // above zero, since it is the divisor.
    int operator()(int k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % std::uint64_t(k));
    }
};

// Builds four distinct choices around the answer a, which must not be negative. For a = 7 they are
// 7, 8, 6 and 9; for a = 0 the lower neighbour would be -1, so 3 takes its place and the choices
// are 0, 1, 3 and 2.
Json numberTrial(const std::string& prompt, int a, const std::string& clue, MissionDraw& draw) {
    std::vector<std::string> options{std::to_string(a), std::to_string(a + 1),
                                     std::to_string(a > 0 ? a - 1 : a + 3), std::to_string(a + 2)};
    // Shuffles from the back: position i - 1 is swapped with one at or before it, possibly itself.
    // Four options use three draws.
    for (std::size_t i = options.size(); i > 1; --i)
        std::swap(options[i - 1], options[std::size_t(draw(int(i)))]);
    // The answer is stored as text in the same form as the options, so the two can be compared
    // directly.
    return Json{{"prompt", prompt},
                {"options", options},
                {"answer", std::to_string(a)},
                {"sequence", Json::array()},
                {"clue", clue}};
}

// Takes the list by value, so the caller's own order stays as it was. That matters for shapes and
// symbols, which are indexed again in later trials.
Json shuffled(std::vector<std::string> items, MissionDraw& draw) {
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[std::size_t(draw(int(i)))]);
    return items;
}

// The sentence must contain the blank "___", because the explanation is made by replacing it with
// the answer.
struct MissionWord {
    const char* sentence;
    const char* answer;
    // The order here does not matter, as the choices are shuffled together with the answer.
    std::array<const char*, 3> wrong;
};

// Both language tables need eight entries, since the word trial indexes either one modulo 8.
const MissionWord kMissionWordsEn[8] = {
    {"The cat sits on the ___.", "mat", {"map", "man", "mud"}},
    {"I drink water from a ___.", "cup", {"cap", "cub", "pup"}},
    {"The hen has an ___.", "egg", {"leg", "peg", "beg"}},
    {"We kick the ___.", "ball", {"bell", "bowl", "wall"}},
    {"A fish can ___.", "swim", {"slim", "swing", "skim"}},
    {"The dog wags its ___.", "tail", {"tall", "nail", "sail"}},
    {"We sleep in a ___.", "bed", {"bad", "red", "bud"}},
    {"The bird has two ___.", "wings", {"rings", "kings", "winks"}},
};
const MissionWord kMissionWordsAf[8] = {
    {"Die kat slaap op die ___.", "mat", {"man", "mes", "mop"}},
    {"Ek drink uit my ___.", "beker", {"bakker", "beter", "peper"}},
    {"Die hen lê ’n ___.", "eier", {"reier", "geier", "lier"}},
    {"Ons skop die ___.", "bal", {"bad", "bak", "pal"}},
    {"Die vis ___ in die dam.", "swem", {"stem", "swerm", "swel"}},
    {"Die hond swaai sy ___.", "stert", {"sterk", "ster", "hert"}},
    {"Saans slaap ek in my ___.", "bed", {"bid", "bek", "bes"}},
    {"Die voël vlieg met sy ___.", "vlerke", {"vlekke", "perke", "werke"}},
};

// The table position identifies a colour in both languages, so a drawn index gives a matching name
// and ink whichever language is chosen.
struct MissionColour {
    const char* en;
    const char* af;
    // The ink values are larger than a signed 32-bit integer can hold, hence the 64-bit type.
    std::int64_t ink;
};
const MissionColour kMissionColours[4] = {{"green", "groen", 0xFF75E6CE},
                                          {"yellow", "geel", 0xFFFFD878},
                                          {"purple", "pers", 0xFFB49CFF},
                                          {"pink", "pienk", 0xFFFF9AAD}};

} // namespace

// One generator serves the whole round, so the number and order of draws are part of the result:
// an added or moved draw changes what follows it for the same request id.
Json missionTrialsFor(const Json& selection, const std::string& requestId) {
    const std::string game = selection.value("game", "");
    const bool af = selection.value("language", "") == "af";
    // A missing or non-integer band counts as 1, and others are clamped, so 0 becomes 1 and 9
    // becomes 5. The ranges further down rely on 1 to 5.
    const int band = std::clamp(selection.contains("band") && selection["band"].is_number_integer()
                                    ? selection["band"].get<int>()
                                    : 1,
                                1, 5);
    // Both texts are built before one is chosen, so the expressions passed in must be valid in
    // either language.
    const auto tr = [af](const std::string& en, const std::string& afr) { return af ? afr : en; };
    // std::hash promises equal results for equal text only within one run of the program, so tests
    // should not expect particular trials for a given id.
    MissionDraw draw{std::hash<std::string>{}(requestId) | 1};
    const std::vector<std::string> symbols{"●", "▲", "■", "★"};
    const std::vector<std::string> shapes{"●", "▲", "■", "◆"};
    // The star signals of the radar: five of eight, in an order of the request.
    std::vector<char> targets{1, 0, 1, 1, 0, 1, 1, 0};
    // This shuffle runs for other games too, so making it depend on the game would shift their
    // draws and change their rounds.
    for (std::size_t i = targets.size(); i > 1; --i)
        std::swap(targets[i - 1], targets[std::size_t(draw(int(i)))]);

    // Drawn once per round, outside the loop, so that the word trials walk through the table from
    // one starting point.
    const int wordBase = draw(8);
    Json trials = Json::array();
    for (int n = 0; n < 8; ++n) {
        Json t;
        if (game == "space_radar") {
            const std::string launch = tr("Launch", "Lanseer");
            // A diamond has a null answer, meaning that no tap is the right response; the target
            // flag carries the same choice as a boolean.
            t = Json{{"prompt", targets[std::size_t(n)] ? "★" : "◆"},
                     {"options", {launch}},
                     {"answer", targets[std::size_t(n)] ? Json(launch) : Json(nullptr)},
                     {"target", bool(targets[std::size_t(n)])},
                     {"sequence", Json::array()},
                     {"clue", tr("Tap only the STAR. Wait when you see a diamond.",
                                 "Tik net die STER. Wag wanneer jy ’n diamant sien.")}};
        } else if (game == "space_scan") {
            const std::string shape = shapes[std::size_t(draw(4))];
            t = Json{{"prompt", shape},
                     {"options", shuffled(shapes, draw)},
                     {"answer", shape},
                     {"sequence", Json::array()},
                     {"clue", tr("Find exactly the same shape.", "Vind presies dieselfde vorm.")}};
        } else if (game == "cargo_recall") {
            // The sequence grows with the band, from two symbols in band 1 to six in band 5.
            // Symbols may repeat in it, because the question asks for a position and not for a
            // symbol.
            const int count = std::min(band + 1, 6);
            std::vector<std::string> sequence;
            for (int i = 0; i < count; ++i)
                sequence.push_back(symbols[std::size_t(draw(4))]);
            // The index is zero-based while the prompt counts from one: p = 2 asks for position 3
            // and the answer is sequence[2].
            const int p = draw(count);
            t = Json{{"prompt", tr("Which cargo was in position ", "Watter vrag was in posisie ") +
                                    std::to_string(p + 1) + "?"},
                     {"options", shuffled(symbols, draw)},
                     {"answer", sequence[std::size_t(p)]},
                     {"sequence", sequence},
                     {"clue", tr("Remember the cargo from left to right.",
                                 "Onthou die vrag van links na regs.")}};
        } else if (game == "colour_clash") {
            const int w = draw(4);
            // Moves on by one to three places, so the ink never matches the written word. With w =
            // 3 and a draw of 2 this is 6 % 4 = 2.
            const int ink = (w + 1 + draw(3)) % 4;
            const auto name = [&](int i) {
                return std::string(af ? kMissionColours[i].af : kMissionColours[i].en);
            };
            std::vector<std::string> names;
            for (int i = 0; i < 4; ++i)
                names.push_back(name(i));
            // The rule alternates, with the ink asked for in trials 0, 2, 4 and 6 and the word in
            // the others. Rule, clue and answer must follow this same flag.
            const bool inkRule = n % 2 == 0;
            t = Json{
                {"prompt", name(w)},
                {"options", shuffled(names, draw)},
                {"answer", inkRule ? name(ink) : name(w)},
                {"sequence", Json::array()},
                {"ink", kMissionColours[ink].ink},
                {"rule",
                 inkRule ? tr("INK COLOUR", "INKKLEUR") : tr("WRITTEN WORD", "GESKREWE WOORD")},
                {"clue", inkRule ? tr("Choose the colour of the letters.",
                                      "Kies die kleur van die letters.")
                                 : tr("Choose the word you read.", "Kies die woord wat jy lees.")}};
        } else if (game == "word_rocket") {
            // Eight consecutive indices modulo 8 use each sentence once in a round. With wordBase
            // 5, trial 0 takes entry 5 and trial 3 wraps to entry 0.
            const MissionWord& item = (af ? kMissionWordsAf : kMissionWordsEn)[(n + wordBase) % 8];
            std::string explanation = item.sentence;
            // The 3 is the length of the blank. A sentence without one would make replace throw,
            // as find would return npos.
            explanation.replace(explanation.find("___"), 3, item.answer);
            t = Json{{"prompt", item.sentence},
                     {"options",
                      shuffled({item.answer, item.wrong[0], item.wrong[1], item.wrong[2]}, draw)},
                     {"answer", item.answer},
                     {"sequence", Json::array()},
                     {"clue", tr("Choose the word that completes the sentence.",
                                 "Kies die woord wat die sin voltooi.")},
                     {"explanation", explanation}};
        } else if (game == "story_detective") {
            const int hat = draw(4);
            // The same offset as for the ink keeps the bag a different colour from the hat, so the
            // passage has a single right answer and one tempting wrong one.
            const int bag = (hat + 1 + draw(3)) % 4;
            const auto name = [&](int i) {
                std::string s = af ? kMissionColours[i].af : kMissionColours[i].en;
                return s;
            };
            // Works on its own copy and raises the first byte, which suits the colour names
            // because they begin with plain ASCII letters. The cast keeps toupper within its
            // allowed range.
            const auto capital = [](std::string s) {
                s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
                return s;
            };
            std::vector<std::string> options;
            for (int i = 0; i < 4; ++i)
                options.push_back(capital(name(i)));
            // Options and answer both go through capital, so they match exactly, while the passage
            // uses the lower-case names.
            t = Json{
                {"prompt", tr("What colour is Vessa’s hat?", "Watter kleur is Vessa se hoed?")},
                {"passage",
                 tr("Vessa wears a " + name(hat) + " hat. Her bag is " + name(bag) + ".",
                    "Vessa dra ’n " + name(hat) + " hoed. Haar sak is " + name(bag) + ".")},
                {"options", shuffled(options, draw)},
                {"answer", capital(name(hat))},
                {"sequence", Json::array()},
                {"explanation", tr("The first sentence says Vessa wears a " + name(hat) + " hat. " +
                                       capital(name(bag)) + " describes her bag.",
                                   "Die eerste sin sê Vessa dra ’n " + name(hat) + " hoed. " +
                                       capital(name(bag)) + " beskryf haar sak.")}};
        } else if (game == "alien_riddles") {
            // Bands 1 and 2 draw a step from 1 to 3; higher bands have a fixed step of 4, 5 or 6.
            // In band 3 with b = 4 the prompt shows 4, 8 and 12, and the answer is 16.
            const int step = band <= 2 ? draw(3) + 1 : band + 1;
            const int b = draw(8) + 1;
            t = numberTrial(std::to_string(b) + "  " + std::to_string(b + step) + "  " +
                                std::to_string(b + 2 * step) + "  ?",
                            b + 3 * step,
                            tr("Find the rule, then the next number.",
                               "Vind die reël, dan die volgende getal."),
                            draw);
        } else if (game == "mission_supplies") {
            // The ranges widen with the band: band 1 gives 2 to 6 apples and 1 to 4 pears, band 5
            // gives 2 to 26 and 1 to 20.
            const int a = draw(5 * band) + 2;
            const int b = draw(4 * band) + 1;
            t = numberTrial(tr("Vessa packs " + std::to_string(a) + " apples and " +
                                   std::to_string(b) + " pears. How many pieces of fruit?",
                               "Vessa pak " + std::to_string(a) + " appels en " +
                                   std::to_string(b) + " pere. Hoeveel vrugte is daar?"),
                            a + b, tr("Count both supplies.", "Tel albei voorrade."), draw);
        } else if (game == "meteor_maths") {
            // The largest operand is 5, 12 or 20, the last one for bands 3 to 5.
            const int m = band == 1 ? 5 : band == 2 ? 12 : 20;
            const int c = draw(m) + 1;
            const int d = draw(m) + 1;
            const std::string clue =
                tr("Power the rocket with numbers.", "Gee die vuurpyl krag met getalle.");
            // Odd trials subtract the smaller number from the larger, so the result is never
            // negative. Equal numbers give 0, which numberTrial handles.
            t = n % 2 == 1 ? numberTrial(std::to_string(std::max(c, d)) + " − " +
                                             std::to_string(std::min(c, d)) + " = ?",
                                         std::max(c, d) - std::min(c, d), clue, draw)
                           : numberTrial(std::to_string(c) + " + " + std::to_string(d) + " = ?",
                                         c + d, clue, draw);
        } else {
            // This form has no clue and makes no draws, so its options stay in order with the
            // answer first.
            t = Json{{"prompt", "Which is " + std::to_string(n + 1) + "?"},
                     {"options", {std::to_string(n + 1), std::to_string(n + 2)}},
                     {"answer", std::to_string(n + 1)},
                     {"sequence", Json::array()}};
        }
        Json trial{{"trialId", "trial_" + std::to_string(n)}};
        // Copies the members of t into the object that already holds the id. No branch sets
        // trialId, so the id survives.
        trial.update(t);
        trials.push_back(trial);
    }
    return trials;
}

} // namespace tessaly::rewards
