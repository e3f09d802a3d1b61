/*
 * Supplies the display data for the arcade worlds: a fixed table of names, crew, colours and
 * objectives, and the lookups that read it. A caller takes an entry from find() or all(), then
 * asks that entry for its world name or for the objective of a level. objective() goes through
 * indexFor(), which turns the level into a position shared by the threshold list and both
 * objective lists. The crew functions stand apart and turn a crew value into a shown name or an
 * image path. The table does not change once it is built.
 */
#include "app/features/gamification/arcade/lumarok_expedition.h"

#include "app/core/utf8_text.h"

#include <algorithm>

namespace tessaly::arcade {
namespace {} // namespace

// The shown name is independent of the enumerator's name: pip appears to players as "Rud", while
// lumarokCrewAsset() still builds "pip.png". World titles in the table spell crew names out
// themselves, so a new display name has to be changed there too.
QString lumarokCrewName(LumarokCrew crew) {
    // Without a default case, a compiler that checks enum switches can report a crew member that
    // was added but not named here.
    switch (crew) {
    case LumarokCrew::vessa:
        return s("Vessa");
    case LumarokCrew::duvorur:
        return s("Duvorur");
    case LumarokCrew::pip:
        return s("Rud");
    case LumarokCrew::reze:
        return s("Reze");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; the name is
    // then empty.
    return {};
}

QString lumarokCrewAsset(LumarokCrew crew) {
    // Indexed by the enumerator's numeric value, so the order must match the declaration of
    // LumarokCrew. reze is 3 and picks the fourth name; a member inserted in the middle of the
    // enum needs its name at the same place here.
    static const char* names[] = {"vessa", "duvorur", "pip", "reze"};
    return s("assets/images/lumarok/") + s(names[int(crew)]) + s(".png");
}

// The table is built on the first call and lives until the program ends, so the returned reference
// and references to its entries stay valid.
const QList<LumarokExpedition>& LumarokExpedition::all() {
    // Within an entry, position i of levels, objectivesEnglish and objectivesAfrikaans describes
    // the same band, so the three lists must stay equally long and in step. An entry with levels
    // {1} has one objective for all levels. Several texts state numbers that the mission engine
    // computes, such as the seconds per signal of space_radar (2200 - 180 * level ms, so 2.02 s at
    // level 1) and the cargo count of cargo_recall (level + 1); change both sides together.
    static const QList<LumarokExpedition> table = {
        {s("word_rocket"),
         s("Wordlight Launchpad"),
         s("Woordlig-lanseerbasis"),
         LumarokCrew::vessa,
         0xFF8CDFF7,
         {s("Complete short everyday sentences."), s("Use clues in longer sentences."),
          s("Choose precise words from context."), s("Explore meaning and description."),
          s("Read carefully and use advanced vocabulary.")},
         {s("Voltooi kort alledaagse sinne."), s("Gebruik leidrade in langer sinne."),
          s("Kies presiese woorde uit die konteks."), s("Verken betekenis en beskrywing."),
          s("Lees aandagtig en gebruik gevorderde woordeskat.")},
         {1, 2, 3, 4, 5}},
        {s("story_detective"),
         s("Story Signal Station"),
         s("Storie-seinstasie"),
         LumarokCrew::duvorur,
         0xFFA6E9C5,
         {s("Find a fact in a short story."), s("Connect details across a passage."),
          s("Explain an inference using the story.")},
         {s("Vind \u2019n feit in \u2019n kort storie."),
          s("Verbind besonderhede in \u2019n leesstuk."),
          s("Verduidelik \u2019n afleiding uit die storie.")},
         {1, 3, 5}},
        {s("space_radar"),
         s("Starlight Watch"),
         s("Sterlig-wagpos"),
         LumarokCrew::reze,
         0xFF94E9D3,
         {s("Launch for stars; wait for diamonds. 2.02 seconds per signal."),
          s("Watch each signal. 1.84 seconds per signal."),
          s("Keep the rule as signals speed up. 1.66 seconds."),
          s("Stay accurate at 1.48 seconds per signal."),
          s("Fast signals: 1.30 seconds. Stars only!")},
         {s("Lanseer vir sterre; wag vir diamante. 2,02 sekondes per sein."),
          s("Kyk na elke sein. 1,84 sekondes per sein."),
          s("Hou by die re\u00ebl met vinniger seine. 1,66 sekondes."),
          s("Bly akkuraat met 1,48 sekondes per sein."),
          s("Vinnige seine: 1,30 sekondes. Net sterre!")},
         {1, 2, 3, 4, 5}},
        {s("meteor_maths"),
         s("Meteor Belt"),
         s("Meteoorgordel"),
         LumarokCrew::reze,
         0xFFFFBD8C,
         {s("Add and subtract with numbers from 1 to 5."),
          s("Add and subtract with numbers up to 12."),
          s("Add and subtract with numbers up to 20."), s("Multiply to plot a safe route."),
          s("Multiply and divide to navigate the belt.")},
         {s("Tel op en trek af met getalle van 1 tot 5."),
          s("Tel op en trek af met getalle tot 12."), s("Tel op en trek af met getalle tot 20."),
          s("Vermenigvuldig vir \u2019n veilige roete."),
          s("Vermenigvuldig en deel deur die gordel.")},
         {1, 2, 3, 4, 5}},
        {s("mission_supplies"),
         s("Rud\u2019s Supply Dock"),
         s("Rud se vragdok"),
         LumarokCrew::pip,
         0xFFFFD48B,
         {s("Count small supply totals and leftovers."),
          s("Read the problem before choosing an operation."),
          s("Work out larger supply and fuel amounts."), s("Solve bigger cargo problems."),
          s("Check the operation and solve the full problem.")},
         {s("Tel klein voorraadhoeveelhede en oorblyfsels."),
          s("Lees die probleem voor jy \u2019n bewerking kies."),
          s("Bereken groter voorraad- en brandstofhoeveelhede."), s("Los groter vragprobleme op."),
          s("Kontroleer die bewerking en los die probleem op.")},
         {1, 2, 3, 4, 5}},
        {s("alien_riddles"),
         s("Pattern Portals"),
         s("Patroonportale"),
         LumarokCrew::duvorur,
         0xFFC6ADFF,
         {s("Continue repeating shapes and number patterns."),
          s("Switch between shapes and counting patterns."),
          s("Find number patterns that increase by 4."),
          s("Find number patterns that increase by 5."),
          s("Find number patterns that increase by 6.")},
         {s("Voltooi herhalende vorm- en getalpatrone."), s("Wissel tussen vorm- en telpatrone."),
          s("Vind getalpatrone wat met 4 vermeerder."),
          s("Vind getalpatrone wat met 5 vermeerder."),
          s("Vind getalpatrone wat met 6 vermeerder.")},
         {1, 2, 3, 4, 5}},
        {s("colour_clash"),
         s("Aurora Beacons"),
         s("Aurora-bakens"),
         LumarokCrew::reze,
         0xFFF4A9D5,
         {s("Follow the changing rule: ink colour, then written word.")},
         {s("Volg die veranderende re\u00ebl: inkkleur, dan geskrewe woord.")},
         {1}},
        {s("cargo_recall"),
         s("Memory Freighter"),
         s("Geheue-vragskip"),
         LumarokCrew::pip,
         0xFFFFD48B,
         {s("Remember 2 cargo positions."), s("Remember 3 cargo positions."),
          s("Remember 4 cargo positions."), s("Remember 5 cargo positions."),
          s("Remember 6 cargo positions.")},
         {s("Onthou 2 vragposisies."), s("Onthou 3 vragposisies."), s("Onthou 4 vragposisies."),
          s("Onthou 5 vragposisies."), s("Onthou 6 vragposisies.")},
         {1, 2, 3, 4, 5}},
        {s("space_scan"),
         s("Moon Observatory"),
         s("Maansterrewag"),
         LumarokCrew::vessa,
         0xFF9EBBFF,
         {s("Scan the target and find exactly the same shape.")},
         {s("Bestudeer die teiken en vind presies dieselfde vorm.")},
         {1}},
        {s("hangman"),
         s("Secret Signal Lab"),
         s("Geheime-seinlaboratorium"),
         LumarokCrew::duvorur,
         0xFFA6E9C5,
         {s("Decode short words, one letter at a time."),
          s("Decode the next word bank with its clues."),
          s("Use the clue and known letters together."),
          s("Explore longer words and letter patterns."),
          s("Crack the most challenging word bank.")},
         {s("Ontsyfer kort woorde, een letter op \u2019n slag."),
          s("Ontsyfer die volgende woordbank met leidrade."),
          s("Gebruik die leidraad en bekende letters saam."),
          s("Verken langer woorde en letterpatrone."), s("Ontsyfer die uitdagendste woordbank.")},
         {1, 2, 3, 4, 5}},
        {s("spelling_bee"),
         s("Vessa\u2019s Word Comet"),
         s("Vessa se woordkomeet"),
         LumarokCrew::vessa,
         0xFF8CDFF7,
         {s("Listen and spell words from your selected reading list.")},
         {s("Luister en spel woorde uit jou gekose leeslys.")},
         {1}},
        {s("memory_match"),
         s("Rud\u2019s Orbit Pairs"),
         s("Rud se wentelbaanpare"),
         LumarokCrew::pip,
         0xFFC6ADFF,
         {s("Match pairs across 20 boards: more cards and shorter previews.")},
         {s("Pas pare op 20 borde: meer kaarte en korter voorskoue.")},
         {1}},
    };
    return table;
}

// Hands out a copy of the entry, so the caller may keep or alter it without touching the table.
// Ids are compared exactly, case included.
std::optional<LumarokExpedition> LumarokExpedition::find(const QString& gameId) {
    for (const LumarokExpedition& e : all())
        if (e.id == gameId)
            return e;
    return std::nullopt;
}

// Every other code, "AF" and "af-ZA" included, gets the English name. ArcadeMissionEngine accepts
// any text that begins with "af", so shorten a regional code before passing it here.
QString LumarokExpedition::worldName(const QString& language) const {
    return language == QLatin1String("af") ? worldAfrikaans : worldEnglish;
}

// Finds the last band whose threshold the level has reached. With levels {1, 3, 5}, level 4 gives
// index 1, level 9 gives 2, and level 0, below the first threshold, falls back to 0.
int LumarokExpedition::indexFor(int level) const {
    int index = 0;
    // The loop does not stop early and the last match wins, which is right only while the
    // thresholds ascend.
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i] <= level)
            index = i;
    // The inner max keeps the upper bound at 0 for an empty list; a bound of -1 would lie below
    // the lower one, which std::clamp does not allow.
    return std::clamp(index, 0, std::max(0, int(levels.size()) - 1));
}

// Uses the same exact "af" test as worldName(), so title and objective of one world come out in
// the same language.
QString LumarokExpedition::objective(int level, const QString& language) const {
    const QStringList& list =
        language == QLatin1String("af") ? objectivesAfrikaans : objectivesEnglish;
    const int i = indexFor(level);
    // indexFor() knows only the size of levels. When the chosen objective list is shorter, or
    // empty, the result is an empty string instead of a read past its end.
    return i < list.size() ? list[i] : QString();
}

} // namespace tessaly::arcade
