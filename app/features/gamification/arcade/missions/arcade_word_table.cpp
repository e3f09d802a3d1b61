// The sentence-word mission's built-in items: per language five levels of ten. At levels 1 and
// 2 the distractors look and sound like the answer; from level 3 they are words of the same
// kind that do not fit the sentence. docs/lesson-content.md describes them.
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/missions/arcade_mission_content.h"

#include <QRegularExpression>

namespace tessaly::arcade {

namespace {

// One fill-in-the-gap item held as plain C strings, so both tables are constant data and no
// QString is built until a level is asked for. The pointers refer to string literals, which live
// as long as the program, so nothing here is owned or freed.
struct WordRow {
    // UTF-8 text with one gap written as three underscores, at any place in the sentence. The
    // marker is left in the text that forDifficulty returns.
    const char* sentence;
    // Written just as it must stand in the gap, with no capital or full stop, because the sentence
    // carries its own punctuation.
    const char* answer;
    // The array size sets the count: a fourth word does not compile, but a row with only two would
    // compile and leave a null pointer, which QString::fromUtf8 turns into an empty option.
    const char* wrong[3];
};

// The first index is the level minus one, so level 3 is kEnglishWords[2], which opens with the
// slippery path. Keep ten full rows in each level: a missing row would still compile and come out
// as an item with empty texts. A distractor is wrong only for its own sentence, so "map" is a
// distractor at level 1 and an answer at level 2. Where a sentence is split over two literals the
// compiler joins them, so the space before the break must stay.
const WordRow kEnglishWords[5][10] = {
    {
        {"The cat sits on the ___.", "mat", {"map", "man", "mud"}},
        {"I drink water from a ___.", "cup", {"cap", "cub", "pup"}},
        {"The hen has an ___.", "egg", {"leg", "peg", "beg"}},
        {"We kick the ___.", "ball", {"bell", "bowl", "wall"}},
        {"A fish can ___.", "swim", {"slim", "swing", "skim"}},
        {"I put a hat on my ___.", "head", {"bed", "heap", "read"}},
        {"The dog wags its ___.", "tail", {"tall", "nail", "sail"}},
        {"I see with my ___.", "eyes", {"ears", "keys", "yes"}},
        {"We sleep in a ___.", "bed", {"bad", "red", "bud"}},
        {"The bird has two ___.", "wings", {"rings", "kings", "winks"}},
    },
    {
        {"The soup is hot, so I wait for it to ___.", "cool", {"cook", "coil", "call"}},
        {"A rabbit uses its long ears to ___.", "hear", {"heat", "hair", "near"}},
        {"I use a towel to ___ my wet hands.", "dry", {"try", "cry", "dye"}},
        {"The seed needs water to ___.", "grow", {"glow", "grew", "crow"}},
        {"Please ___ the door gently so it does not bang.", "close", {"clothes", "cloak", "clues"}},
        {"We follow the ___ to find the hidden box.", "map", {"mop", "nap", "cap"}},
        {"An empty basket has ___ inside it.", "nothing", {"nodding", "knitting", "noting"}},
        {"My shoelace is loose. I need to ___ it.", "tie", {"toe", "tip", "pie"}},
        {"The glass fell and ___. Now it is in pieces.", "broke", {"brook", "brake", "spoke"}},
        {"A ___ carries people across the river.", "boat", {"boot", "goat", "bolt"}},
    },
    {
        {"The path was slippery after the rain, so we walked ___.",
         "carefully",
         {"quickly", "loudly", "happily"}},
        {"Zara shared her lunch with a friend. That was ___.",
         "generous",
         {"greedy", "lonely", "ordinary"}},
        {"The torch helped us see in the ___ cave.", "dark", {"sunny", "tiny", "empty"}},
        {"The bus was delayed: it arrived ___ than expected.",
         "later",
         {"earlier", "sooner", "faster"}},
        {"Put the ice cream in the freezer so it stays ___.",
         "frozen",
         {"melted", "warm", "boiling"}},
        {"The instructions were ___. Everyone knew what to do.",
         "clear",
         {"confusing", "missing", "silent"}},
        {"We ___ the two leaves to find how they were different.",
         "compared",
         {"ignored", "dropped", "hid"}},
        {"No one could hear the bell because the playground was ___.",
         "noisy",
         {"quiet", "empty", "tidy"}},
        {"After the long walk, the hikers needed a ___ before continuing.",
         "rest",
         {"race", "journey", "problem"}},
        {"The bridge joins the two riverbanks, allowing people to ___ safely.",
         "cross",
         {"sink", "fall", "jump"}},
    },
    {
        {"The damaged container was not watertight; water began to ___ through a crack.",
         "leak",
         {"freeze", "settle", "sparkle"}},
        {"The team checked every measurement twice to improve its ___.",
         "accuracy",
         {"speed", "decoration", "volume"}},
        {"The two reports contradicted each other: they gave ___ accounts of the event.",
         "conflicting",
         {"identical", "supportive", "balanced"}},
        {"Because rainfall was scarce, the gardeners used water ___.",
         "sparingly",
         {"wastefully", "generously", "carelessly"}},
        {"Amina revised her explanation after finding new ___.",
         "evidence",
         {"excuses", "decorations", "holidays"}},
        {"The repair is temporary; we need a more ___ solution.",
         "permanent",
         {"temporary", "fragile", "hasty"}},
        {"The warning was visible but the lettering was too faint to be ___.",
         "legible",
         {"invisible", "audible", "flexible"}},
        {"The hikers took a detour because the usual route was ___.",
         "blocked",
         {"open", "scenic", "shorter"}},
        {"The experiment was repeated to check whether the result was ___.",
         "consistent",
         {"colourful", "ancient", "expensive"}},
        {"The invitation was optional, so attendance was ___.",
         "voluntary",
         {"compulsory", "forbidden", "crowded"}},
    },
    {
        {"The sample came from only one class, so the conclusion may not be ___ of the whole "
         "school.",
         "representative",
         {"responsible", "reversible", "responsive"}},
        {"People strongly disagreed about the decision; it was ___.",
         "controversial",
         {"unanimous", "conventional", "effortless"}},
        {"Both explanations fit the available facts; the evidence remains ___.",
         "inconclusive",
         {"decisive", "irrelevant", "exaggerated"}},
        {"The revised timetable is provisional and may change after the trial. It is not yet "
         "___.",
         "final",
         {"provisional", "flexible", "temporary"}},
        {"The reviewer distinguished a correlation from proof of ___.",
         "causation",
         {"coincidence", "opinion", "similarity"}},
        {"The speaker conceded a weakness in the proposal: she ___ that it existed.",
         "acknowledged",
         {"denied", "concealed", "invented"}},
        {"A transparent selection process makes the criteria available for public ___.",
         "scrutiny",
         {"secrecy", "applause", "entertainment"}},
        {"The summary retained the main argument while omitting ___ details.",
         "peripheral",
         {"essential", "central", "fundamental"}},
        {"The conclusion goes beyond what the data supports and is therefore ___.",
         "speculative",
         {"verified", "conclusive", "accurate"}},
        {"The two rules cannot both be followed in this situation; they are ___.",
         "incompatible",
         {"interchangeable", "identical", "complementary"}},
    },
};

// Same shape and level order as the English table, but the rows are not translations of each
// other: row eight of level 1 asks for "eyes" there and "ore" here. Nothing pairs rows across the
// languages, so each table can be edited alone. The texts hold characters outside ASCII, such as
// ê, ë and the ’ of ’n, so they must stay UTF-8 for the decoding in forDifficulty. An answer may
// return as a distractor elsewhere, as "afkoel" does at levels 2 and 3.
const WordRow kAfrikaansWords[5][10] = {
    {
        {"Die kat slaap op die ___.", "mat", {"man", "mes", "mop"}},
        {"Ek drink uit my ___.", "beker", {"bakker", "beter", "peper"}},
        {"Die hen lê ’n ___.", "eier", {"reier", "geier", "lier"}},
        {"Ons skop die ___.", "bal", {"bad", "bak", "pal"}},
        {"Die vis ___ in die dam.", "swem", {"stem", "swerm", "swel"}},
        {"Ek dra ’n hoed op my ___.", "kop", {"kos", "pop", "kap"}},
        {"Die hond swaai sy ___.", "stert", {"sterk", "ster", "hert"}},
        {"Ek hoor met my ___.", "ore", {"bore", "tore", "ooie"}},
        {"Saans slaap ek in my ___.", "bed", {"bid", "bek", "bes"}},
        {"Die voël vlieg met sy ___.", "vlerke", {"vlekke", "perke", "werke"}},
    },
    {
        {"Die pap is warm. Ek wag dat dit ___.", "afkoel", {"afkook", "afloop", "afkeur"}},
        {"Die haas se lang ore help hom om te ___.", "hoor", {"boor", "koor", "hoop"}},
        {"Ek droog my nat hande met ’n ___.", "handdoek", {"handskoen", "handsak", "hoofdoek"}},
        {"Die saadjie kry water en begin ___.", "groei", {"groet", "gooi", "gloei"}},
        {"Ma vra dat ek die deur sag moet ___.", "toemaak", {"toelaat", "toestaan", "opmaak"}},
        {"Ons lees die ___ om die pad te kry.", "kaart", {"kaas", "kraal", "kaats"}},
        {"Die mandjie is leeg; daar is ___ in nie.", "niks", {"nek", "nuk", "nes"}},
        {"My skoenveter is los. Ek moet dit ___.", "vasmaak", {"vasbyt", "vasvra", "vaskyk"}},
        {"Die bord val en breek in ___.", "stukke", {"stokke", "stappe", "stompe"}},
        {"Die ___ neem ons oor die rivier.", "boot", {"boom", "brood", "boor"}},
    },
    {
        {"Die paadjie is glad ná die reën. Ons stap ___.",
         "versigtig",
         {"vinnig", "luidrugtig", "slordig"}},
        {"Vivoza deel haar kos met ’n maat. Sy is ___.",
         "vrygewig",
         {"gierig", "eensaam", "gewoon"}},
        {"Die flits help ons om in die ___ skuur te sien.",
         "donker",
         {"helder", "sonnige", "warm"}},
        {"Die bus is vertraag en kom ___ as gewoonlik.", "later", {"vroeër", "gouer", "vinniger"}},
        {"Sit die roomys in die vrieskas sodat dit nie ___ nie.",
         "smelt",
         {"vries", "afkoel", "styf"}},
        {"Die verduideliking is ___. Nou verstaan almal die taak.",
         "duidelik",
         {"verwarrend", "stil", "verlore"}},
        {"Ons ___ die blare om verskille raak te sien.",
         "vergelyk",
         {"ignoreer", "verf", "versteek"}},
        {"Die kinders praat so hard dat niemand die klok ___ nie.",
         "hoor",
         {"koop", "teken", "dra"}},
        {"Ná die lang stap neem ons ’n ___ voordat ons verder gaan.",
         "ruskans",
         {"wedloop", "klimtog", "reis"}},
        {"Die brug verbind die twee oewers. Ons kan die rivier veilig ___.",
         "oorsteek",
         {"insink", "omval", "opklim"}},
    },
    {
        {"Die kraak in die houer laat water ___.", "uitlek", {"vries", "kook", "skitter"}},
        {"Ons meet elke lengte twee keer om ___ te verseker.",
         "akkuraatheid",
         {"spoed", "versiering", "volume"}},
        {"Die twee getuies se weergawes weerspreek mekaar. Hulle is ___.",
         "teenstrydig",
         {"identies", "ondersteunend", "gebalanseerd"}},
        {"Omdat die dam byna leeg is, gebruik ons water ___.",
         "spaarsaam",
         {"verkwistend", "roekeloos", "gulhartig"}},
        {"Die navorser verander haar verklaring toe nuwe ___ opduik.",
         "bewyse",
         {"verskonings", "gerugte", "versierings"}},
        {"Die noodherstel is tydelik; ons benodig ’n ___ oplossing.",
         "blywende",
         {"tydelike", "breekbare", "haastige"}},
        {"Die handskrif is so onduidelik dat die boodskap nie ___ is nie.",
         "leesbaar",
         {"onsigbaar", "hoorbaar", "buigbaar"}},
        {"Die gewone roete is versper. Ons moet ’n ___ volg.",
         "ompad",
         {"reël", "stroom", "resep"}},
        {"Ons herhaal die proef om te kyk of die uitslag ___ bly.",
         "dieselfde",
         {"kleurvol", "antiek", "duur"}},
        {"Deelname is nie verpligtend nie; dit is ___.",
         "vrywillig",
         {"verpligtend", "verbode", "oorvol"}},
    },
    {
        {"Slegs een klas is ondervra. Die steekproef is moontlik nie ___ van die hele skool nie.",
         "verteenwoordigend",
         {"verantwoordelik", "verwisselbaar", "veranderlik"}},
        {"Die skrywer sê dit nie reguit nie, maar ___ dat die besluit omstrede was.",
         "impliseer",
         {"ontken", "vergeet", "verbied"}},
        {"Albei verklarings pas by die feite. Die beskikbare bewyse is nog nie ___ nie.",
         "afdoende",
         {"irrelevant", "oordrewe", "vervals"}},
        {"Die rooster is voorlopig en kan ná die proeflopie verander. Dit is nog nie ___ nie.",
         "finaal",
         {"voorlopig", "buigsaam", "tydelik"}},
        {"Dat twee verskynsels saam voorkom, bewys nie ’n ___ verband tussen hulle nie.",
         "oorsaaklike",
         {"toevallige", "vriendelike", "oppervlakkige"}},
        {"Die voorsitter erken ’n tekortkoming in die plan; sy probeer dit nie ___ nie.",
         "verdoesel",
         {"erken", "uitvind", "vier"}},
        {"Die keuringsvereistes is openbaar sodat die proses aan ___ onderwerp kan word.",
         "ondersoek",
         {"geheimhouding", "applous", "vermaak"}},
        {"Die opsomming behou die kernargument en laat ___ besonderhede weg.",
         "bykomstige",
         {"wesenlike", "sentrale", "fundamentele"}},
        {"Die gevolgtrekking gaan verder as wat die gegewens staaf en is dus ___.",
         "spekulatief",
         {"geverifieer", "afdoende", "akkuraat"}},
        {"Die twee voorskrifte bots in hierdie situasie en is daarom ___.",
         "onversoenbaar",
         {"uitruilbaar", "onafhanklik", "onopvallend"}},
    },
};

} // namespace

// Returns ten lists of five strings in a fixed order: sentence, answer, then the three
// distractors. Callers must rely on position, since nothing labels the parts. No shuffling happens
// here, so the answer is always at index 1 and the rows keep their table order. The language must
// be exactly "en" or "af": unlike the story lookup below, "EN" or "en-ZA" is refused.
QList<QStringList> ArcadeWordContent::forDifficulty(const QString& language, int level) {
    // Once the check below has passed, false can only mean Afrikaans, which is why one flag is
    // enough to choose the table.
    const bool english = language == QLatin1String("en");
    // Has to come before the tables are touched, because level - 1 is used as an array index:
    // level 0 would read before the first block and level 6 past the last.
    if ((!english && language != QLatin1String("af")) || level < 1 || level > 5)
        throw ArcadeArgumentError(QStringLiteral("Unsupported vocabulary selection."));
    // A reference to an array of ten keeps the length in the type, so the loop below covers the
    // whole level without a separate count and without copying rows. With "af" and 4 it binds to
    // kAfrikaansWords[3].
    const WordRow(&rows)[10] = english ? kEnglishWords[level - 1] : kAfrikaansWords[level - 1];
    QList<QStringList> out;
    for (const WordRow& r : rows) {
        // Decoding as UTF-8 keeps letters such as the ê in "lê" whole. The first English item
        // starts as "The cat sits on the ___." and "mat", and the loop then adds "map", "man" and
        // "mud".
        QStringList item{QString::fromUtf8(r.sentence), QString::fromUtf8(r.answer)};
        for (const char* wrong : r.wrong)
            item.append(QString::fromUtf8(wrong));
        out.append(item);
    }
    return out;
}

// Picks the stories whose id starts with the language and tier, in the order all() gives them.
// Levels share tiers, so two levels can return the same list. If no id matches, the result is an
// empty list and not an error. Note that the level comes first here, while the word lookup takes
// the language first.
QList<ArcadeStoryItem> ArcadeStoryContent::forDifficulty(int level, const QString& language) {
    // Reduces a language tag to its first part, in lower case: "en-ZA" and "EN_za" both become
    // "en", and a plain "af" stays as it is. An empty text stays empty and is refused by the next
    // check.
    const QString code =
        language.toLower().section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
    // Without this check a level of 0 would quietly count as tier 1 and a level of 9 as tier 3,
    // since the tier expression accepts any number.
    if ((code != QLatin1String("en") && code != QLatin1String("af")) || level < 1 || level > 5)
        throw ArcadeArgumentError(
            QStringLiteral("Unsupported Story Detective language or difficulty."));
    // Levels 1 and 2 give tier 1, levels 3 and 4 give tier 2, and level 5 alone gives tier 3.
    const int tier = level <= 2 ? 1 : level <= 4 ? 2 : 3;
    // For "en" at level 4 this is "en-t2-". The closing hyphen keeps the match to the whole tier
    // number, so "en-t1-" cannot match an id that starts with "en-t10".
    const QString prefix = code + QStringLiteral("-t") + QString::number(tier) + QLatin1Char('-');
    QList<ArcadeStoryItem> out;
    // The id is the only thing compared, so a story with an id in another form is left out without
    // an error. The match is case-sensitive, which the lower-case code above allows for.
    for (const ArcadeStoryItem& item : all())
        if (item.id.startsWith(prefix))
            out.append(item);
    return out;
}

} // namespace tessaly::arcade
