/*
 * Turns a built-in table into the catalogue of family pictures and finds pictures in it by id or
 * by the words of a title. The table is converted once, on first use, and then stays unchanged, so
 * the references and pointers handed out remain valid. A title is normalised, scored against the
 * keywords of each visual of the right kind, and the best scores are returned. Ids or titles that
 * match nothing end at a fallback picture, so resolve and suggest have a result for any input.
 */
#include "app/features/family_visuals/family_visual_library.h"

#include <algorithm>

namespace tessaly::family {

namespace {

// One row of the source table. Keywords are compared as written, so they must already be in the
// form normalise() gives: lower case a-z, digits and single spaces; a capital or an accent would
// never match. The initializer_list only refers to its words, whose array lives as long as the
// static row, so a list taken from a temporary row would dangle.
struct FamilyVisualRow {
    const char* id;
    const char* label;
    const char* category;
    const char* icon;
    std::initializer_list<const char*> keywords;
};

// Three pairs share a glyph: toy and sort toys, animals and feed pet, sweep and vacuum.
const FamilyVisualRow kFamilyVisualRows[] = {
    {"reward_ice_cream", "Ice cream", "Food", "ice_cream", {"ice cream", "icecream", "roomys"}},
    {"reward_movie", "Movie", "Fun", "movie", {"movie", "film", "cinema"}},
    {"reward_gaming", "Gaming", "Fun", "gaming", {"gaming", "game", "console"}},
    {"reward_pizza", "Pizza", "Food", "pizza", {"pizza", "takeaway"}},
    {"reward_outing", "Outing", "Family", "outing", {"outing", "trip", "adventure"}},
    {"reward_toy", "Toy", "Fun", "toy", {"toy", "teddy", "doll"}},
    {"reward_screen_time", "Screen time", "Fun", "screen_time", {"screen", "tablet", "television"}},
    {"reward_treat", "Treat", "Food", "treat", {"treat", "cake", "sweet"}},
    {"reward_sport", "Sport", "Sports", "sport", {"sport", "soccer", "football"}},
    {"reward_surprise", "Surprise", "Other", "surprise", {"surprise", "gift", "present"}},
    {"reward_breakfast", "Breakfast", "Food", "breakfast", {"breakfast", "pancake", "cereal"}},
    {"reward_dinner", "Dinner", "Food", "dinner", {"dinner", "restaurant", "meal"}},
    {"reward_baking", "Baking", "Food", "baking", {"bake", "baking", "cookie"}},
    {"reward_picnic", "Picnic", "Family", "picnic", {"picnic", "park"}},
    {"reward_swimming", "Swimming", "Sports", "swimming", {"swim", "pool", "water"}},
    {"reward_cycling", "Cycling", "Sports", "cycling", {"bike", "bicycle", "cycling"}},
    {"reward_fishing", "Fishing", "Family", "fishing", {"fish", "fishing"}},
    {"reward_camping", "Camping", "Family", "camping", {"camp", "camping", "tent"}},
    {"reward_music", "Music", "Fun", "music", {"music", "song", "sing"}},
    {"reward_art", "Art time", "Fun", "art", {"art", "paint", "drawing"}},
    {"reward_book", "New book", "School", "book", {"book", "story"}},
    {"reward_puzzle", "Puzzle", "Fun", "puzzle", {"puzzle", "jigsaw"}},
    {"reward_playdate", "Play date", "Family", "playdate", {"playdate", "friend"}},
    {"reward_zoo", "Animals", "Family", "pet", {"zoo", "animal"}},
    {"reward_beach", "Beach", "Family", "beach", {"beach", "sea", "sand"}},
    {"reward_choice", "Your choice", "Other", "choice", {"choose", "choice", "pick"}},
    {"reward_bowling", "Bowling", "Sports", "bowling", {"bowling", "sport"}},
    {"reward_dance", "Dance", "Fun", "dance", {"dance", "dancing"}},
    {"reward_photo", "Photo fun", "Family", "photo", {"photo", "camera"}},
    {"reward_stickers", "Stickers", "Fun", "stickers", {"sticker", "badge"}},
    {"chore_bed", "Make bed", "Home", "bed", {"bed", "bedding", "bedroom bed"}},
    {"chore_room", "Tidy room", "Home", "room", {"room", "tidy", "kamer"}},
    {"chore_dishes", "Dishes", "Home", "dishes", {"dish", "dishes", "wash up", "skottel"}},
    {"chore_pet", "Feed pet", "Home", "pet", {"dog", "cat", "pet", "feed"}},
    {"chore_bin", "Take out bin", "Home", "bin", {"bin", "trash", "rubbish"}},
    {"chore_laundry", "Laundry", "Home", "laundry", {"laundry", "washing", "clothes"}},
    {"chore_homework", "Homework", "School", "homework", {"homework", "huiswerk"}},
    {"chore_garden", "Garden", "Home", "garden", {"garden", "gardening", "plants"}},
    {"chore_help", "Help out", "Family", "help", {"help", "granny", "grandma", "grandpa"}},
    {"chore_table", "Set table", "Home", "table", {"table", "dinner table"}},
    {"chore_sweep", "Sweep", "Home", "sweep", {"sweep", "broom", "floor"}},
    {"chore_vacuum", "Vacuum", "Home", "sweep", {"vacuum", "carpet"}},
    {"chore_teeth", "Brush teeth", "Home", "teeth", {"teeth", "brush"}},
    {"chore_shower", "Shower", "Home", "shower", {"shower", "bath"}},
    {"chore_bag", "Pack bag", "School", "bag", {"bag", "schoolbag", "backpack"}},
    {"chore_read", "Read", "School", "read", {"read", "reading", "lees"}},
    {"chore_water", "Water plants", "Home", "water", {"water plants", "watering"}},
    {"chore_shoes", "Pack shoes", "Home", "shoes", {"shoe", "shoes", "uniform"}},
    {"chore_cook", "Help cook", "Home", "cook", {"cook", "cooking", "kitchen"}},
    {"chore_car", "Wash car", "Home", "car", {"car", "wash car"}},
    {"chore_sort", "Sort toys", "Home", "toy", {"toys", "pack away", "blocks"}},
    {"chore_recycle", "Recycle", "Home", "recycle", {"recycle", "recycling", "paper"}},
    {"chore_lunch", "Pack lunch", "School", "lunch", {"lunch", "lunchbox"}},
    {"chore_practice", "Practice", "School", "practice", {"practice", "practise", "spelling"}},
    {"chore_kindness", "Be kind", "Family", "kindness", {"kind", "kindness", "share"}},
    {"chore_walk", "Walk dog", "Sports", "walk", {"walk dog", "walking", "walk"}},
    {"chore_exercise", "Get moving", "Sports", "exercise", {"exercise", "training", "stretch"}},
    {"chore_sleep", "Bedtime", "Home", "sleep", {"sleep", "bedtime"}},
    {"chore_calendar", "Get ready", "School", "calendar", {"ready", "routine", "morning"}},
    {"family_star", "Family star", "Other", "star", {"star", "family"}},
};

std::vector<FamilyVisual> buildFamilyVisuals() {
    std::vector<FamilyVisual> visuals;
    visuals.reserve(std::size(kFamilyVisualRows));
    for (const FamilyVisualRow& row : kFamilyVisualRows) {
        FamilyVisual visual{QString::fromUtf8(row.id),
                            QString::fromUtf8(row.label),
                            QString::fromUtf8(row.category),
                            QString::fromUtf8(row.icon),
                            {}};
        for (const char* word : row.keywords)
            visual.keywords.append(QString::fromUtf8(word));
        visuals.push_back(std::move(visual));
    }
    return visuals;
}

// Tests for the opposite prefix and not for the own one, so "family_star", which has neither, can
// be suggested for chores and rewards alike. A new id with another prefix would behave the same
// way.
bool otherKindOfVisual(const FamilyVisual& visual, bool chore) {
    return visual.visualId.startsWith(chore ? QStringLiteral("reward_") : QStringLiteral("chore_"));
}

} // namespace

const std::vector<FamilyVisual>& FamilyVisualLibrary::all() {
    static const std::vector<FamilyVisual> visuals = buildFamilyVisuals();
    return visuals;
}

// Collected from the table in row order, so moving rows can move chips. At present this gives
// Food, Fun, Family, Sports, Other, School, Home.
const QStringList& FamilyVisualLibrary::categories() {
    static const QStringList chips = [] {
        QStringList list;
        for (const FamilyVisual& visual : all())
            if (!list.contains(visual.category))
                list.append(visual.category);
        return list;
    }();
    return chips;
}

// The pointer leads into the static catalogue; callers must not delete it.
const FamilyVisual* FamilyVisualLibrary::byId(const QString& id) {
    for (const FamilyVisual& visual : all())
        if (visual.visualId == id)
            return &visual;
    return nullptr;
}

// Both ids must stay in the table, since the pointers are used without a null check. They are
// looked up once, on the first call.
const FamilyVisual& FamilyVisualLibrary::fallback(bool chore) {
    static const FamilyVisual* help = byId(QStringLiteral("chore_help"));
    static const FamilyVisual* surprise = byId(QStringLiteral("reward_surprise"));
    return chore ? *help : *surprise;
}

const FamilyVisual& FamilyVisualLibrary::resolve(const QString& id, bool chore) {
    const FamilyVisual* visual = byId(id);
    return visual ? *visual : fallback(chore);
}

// A dropped character only marks a pending space, which is written when the next kept character
// arrives. That joins runs and leaves no space at either end: "Wash--up!" becomes "wash up".
// Accented letters are dropped too, so "Café" becomes "caf", and a title without a-z or digits
// becomes empty.
QString FamilyVisualLibrary::normalise(const QString& text) {
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    bool pendingSpace = false;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!kept) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !out.isEmpty())
            out.append(QLatin1Char(' '));
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

// Looks at each place where the word occurs until one stands alone, so a hit inside a longer word
// does not hide a later one. In "dogs" the word "dog" earns 3 + 5 = 8, but in "dishes" the word
// "dish" earns 0, as only a single "s" may follow.
int FamilyVisualLibrary::wordScore(const QString& normalised, const QString& word) {
    // An empty word would be found at the very start of a text, so it is ruled out before the
    // search.
    if (word.isEmpty())
        return 0;
    const qsizetype n = normalised.size();
    for (qsizetype at = normalised.indexOf(word); at >= 0; at = normalised.indexOf(word, at + 1)) {
        // A word must begin the text or follow a space: "cat" inside "vacate" is passed over.
        if (at > 0 && normalised.at(at - 1) != QLatin1Char(' '))
            continue;
        const qsizetype end = at + word.size();
        // The comparisons with n come first so that at() never reads past the end of the text.
        const bool whole = end == n || normalised.at(end) == QLatin1Char(' ') ||
                           (normalised.at(end) == QLatin1Char('s') &&
                            (end + 1 == n || normalised.at(end + 1) == QLatin1Char(' ')));
        if (whole)
            return int(word.size()) + 5;
    }
    return 0;
}

// The scores of all matching keywords add up, which favours the more specific picture. For the
// chore "Walk dog", chore_walk earns 13 for "walk dog" and 9 for "walk", 22 in all, and so comes
// before chore_pet with 8 for "dog".
QList<FamilyVisual> FamilyVisualLibrary::suggest(const QString& text, bool chore) {
    const QString normalised = normalise(text);
    if (normalised.isEmpty())
        return {fallback(chore)};
    // Points into the static catalogue, so visuals are copied only once they are chosen.
    struct Candidate {
        const FamilyVisual* visual;
        int score;
    };
    std::vector<Candidate> candidates;
    for (const FamilyVisual& visual : all()) {
        if (otherKindOfVisual(visual, chore))
            continue;
        int score = 0;
        for (const QString& word : visual.keywords)
            score += wordScore(normalised, word);
        if (score > 0)
            candidates.push_back({&visual, score});
    }
    if (candidates.empty())
        return {fallback(chore)};
    // The sort must be stable to keep catalogue order among equals: for the reward "sport", Sport
    // and Bowling both earn 10 and Sport stays first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    QList<FamilyVisual> result;
    for (const Candidate& candidate : candidates) {
        // Cut after sorting, so the six kept are the best and not merely the first in the table.
        if (result.size() == 6)
            break;
        result.append(*candidate.visual);
    }
    return result;
}

} // namespace tessaly::family
