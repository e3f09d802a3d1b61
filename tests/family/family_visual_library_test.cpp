/*
 * Checks the family picture catalogue, the built-in arcade games and the rule that turns an
 * approval into a star count, mostly through tables of cases walked by one loop. Title suggestions
 * are checked twice: against fixed lists of ids, and against suggestByPattern, a second form of
 * the rule that reads the same catalogue. A matcher that drifts from the rule therefore fails the
 * comparison, while a changed keyword shows up only in the fixed lists. idsOf reduces visuals to
 * ids so that both forms compare as plain ordered lists. The tests keep no state between them and
 * may run in any order.
 */
#include "app/features/family_visuals/family_star_acknowledgement.h"
#include "app/features/family_visuals/family_visual_library.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using tessaly::Json;
using tessaly::family::FamilyVisual;
using tessaly::family::FamilyVisualLibrary;

namespace {

QStringList idsOf(const QList<FamilyVisual>& visuals) {
    QStringList ids;
    for (const FamilyVisual& visual : visuals)
        ids.append(visual.visualId);
    return ids;
}

// The suggestion rule written out with one regular expression per match word, as the rule reads:
// compared with the library's own matcher on the tricky titles.
QStringList suggestByPattern(const QString& text, bool chore) {
    // Lower-casing has to come first, because the next step keeps only a-z, digits and spaces:
    // done later, "Walk" would lose its capital and become "alk".
    QString t = text.toLower();
    t.replace(QRegularExpression(QStringLiteral("[^a-z0-9 ]")), QStringLiteral(" "));
    // Collapsing runs of blanks lets a two-word keyword match across them: "ice  cream" becomes
    // "ice cream". Tabs and line breaks have already turned into spaces, so "Wash car\tand\nwash
    // up" ends as "wash car and wash up".
    t = t.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
    const QString fallback =
        chore ? QStringLiteral("chore_help") : QStringLiteral("reward_surprise");
    // A title of nothing but punctuation, such as "?!", is empty by now and gets the fallback of
    // its kind.
    if (t.isEmpty())
        return {fallback};
    QList<QPair<int, QString>> scored;
    for (const FamilyVisual& visual : FamilyVisualLibrary::all()) {
        // Only visuals of the opposite kind are passed over. An id with neither prefix, such as
        // family_star, stays a candidate for rewards and chores alike.
        if (visual.visualId.startsWith(chore ? "reward_" : "chore_"))
            continue;
        int score = 0;
        for (const QString& word : visual.keywords) {
            // A keyword has to start at the beginning or after a space, and to end at a space or
            // the end, with one plural s allowed. "dogs" thus matches "dog", while "dogss" and
            // "sweeties" match neither "dog" nor "sweet". Escaping keeps the characters of a
            // keyword literal.
            const QRegularExpression pattern(QStringLiteral("(^| )") +
                                             QRegularExpression::escape(word) +
                                             QStringLiteral("( |s |s$|$)"));
            // A keyword counts once however often it occurs, for its length plus 5. The scores of
            // one visual add up, so two three-letter words (8 + 8 = 16) beat a single nine-letter
            // one (14).
            if (pattern.match(t).hasMatch())
                score += int(word.size()) + 5;
        }
        if (score > 0)
            scored.append({score, visual.visualId});
    }
    // The sort must be stable: visuals with equal scores keep their catalogue order, which also
    // decides who makes the cut at six.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList ids;
    for (const auto& [score, id] : scored)
        if (ids.size() < 6)
            ids.append(id);
    return ids.isEmpty() ? QStringList{fallback} : ids;
}

} // namespace

// The positions matter as well as the counts: 30 rewards fill places 0 to 29, 29 chores follow
// from place 30, and family_star closes the table with neither prefix, which makes 60. Inserting
// or moving an entry breaks this test, and can also change which suggestion wins a tie.
TEST(FamilyVisualLibrary, HoldsSixtyVisualsInTableOrderWithSharedGlyphsOnlyForThePairs) {
    const auto& all = FamilyVisualLibrary::all();
    ASSERT_EQ(all.size(), 60u);
    EXPECT_EQ(all.front().visualId, "reward_ice_cream");
    EXPECT_EQ(all[29].visualId, "reward_stickers");
    EXPECT_EQ(all[30].visualId, "chore_bed");
    EXPECT_EQ(all.back().visualId, "family_star");
    int rewards = 0, chores = 0;
    QSet<QString> ids;
    QHash<QString, QStringList> byGlyph;
    for (const FamilyVisual& visual : all) {
        ids.insert(visual.visualId);
        rewards += visual.visualId.startsWith("reward_");
        chores += visual.visualId.startsWith("chore_");
        // Ids are added in table order, so inside a group that shares a glyph the reward stands
        // before the chore.
        byGlyph[visual.icon].append(visual.visualId);
        // Titles are lower-cased before matching, so a keyword with a capital in it could not
        // match.
        for (const QString& word : visual.keywords)
            EXPECT_EQ(word, word.toLower()) << visual.visualId.toStdString();
    }
    EXPECT_EQ(ids.size(), 60);
    EXPECT_EQ(rewards, 30);
    EXPECT_EQ(chores, 29);
    QList<QStringList> shared;
    for (const QStringList& group : byGlyph)
        if (group.size() > 1)
            shared.append(group);
    // QHash iterates in no fixed order, so the groups are sorted before they are compared with the
    // list.
    std::sort(shared.begin(), shared.end());
    EXPECT_EQ(shared, (QList<QStringList>{{"chore_sweep", "chore_vacuum"},
                                          {"reward_toy", "chore_sort"},
                                          {"reward_zoo", "chore_pet"}}));
    EXPECT_EQ(FamilyVisualLibrary::categories(),
              (QStringList{"Food", "Fun", "Family", "Sports", "Other", "School", "Home"}));
    EXPECT_EQ(FamilyVisualLibrary::resolve("reward_screen_time", false).semantics(),
              "Screen time picture");
}

TEST(FamilyVisualLibrary, LooksUpIdsExactlyAndFallsBackByKind) {
    struct Case {
        const char* id;
        bool chore;
        const char* found; // nullptr: byId gives none
        const char* resolved;
    };
    // Ids are neither trimmed nor case-folded, so a leading space or a capital R finds nothing.
    // The chore flag only picks the fallback: "chore_teeth" asked for as a reward still resolves
    // to itself.
    const Case cases[] = {
        {"reward_ice_cream", false, "reward_ice_cream", "reward_ice_cream"},
        {"Reward_ice_cream", false, nullptr, "reward_surprise"},
        {" reward_ice_cream", true, nullptr, "chore_help"},
        {"", false, nullptr, "reward_surprise"},
        {"", true, nullptr, "chore_help"},
        {"team_art_rocket", false, nullptr, "reward_surprise"},
        {"team_art_rocket", true, nullptr, "chore_help"},
        {"chore_teeth", false, "chore_teeth", "chore_teeth"},
    };
    for (const Case& c : cases) {
        const FamilyVisual* visual = FamilyVisualLibrary::byId(c.id);
        if (c.found) {
            ASSERT_NE(visual, nullptr) << c.id;
            EXPECT_EQ(visual->visualId, c.found);
        } else {
            EXPECT_EQ(visual, nullptr) << c.id;
        }
        EXPECT_EQ(FamilyVisualLibrary::resolve(c.id, c.chore).visualId, c.resolved) << c.id;
    }
    EXPECT_EQ(FamilyVisualLibrary::fallback(true).label, "Help out");
    EXPECT_EQ(FamilyVisualLibrary::fallback(false).label, "Surprise");
}

TEST(FamilyVisualLibrary, SuggestsWholeWordsBestFirstAndAgreesWithThePatternRule) {
    struct Case {
        const char* title;
        bool chore;
        QStringList expected;
    };
    // The same title can give different answers by kind: "Walk the dog" finds two chores but no
    // reward, so as a reward it falls back to the surprise. In "Roomys én koek" the accented
    // letter turns into a space, and the rest still matches.
    const Case cases[] = {
        {"Ice creams!", false, {"reward_ice_cream"}},
        {"Sport day", false, {"reward_sport", "reward_bowling"}},
        {"Walk the dog", true, {"chore_walk", "chore_pet"}},
        {"Walk the dog", false, {"reward_surprise"}},
        {"Family star", false, {"family_star"}},
        {"Family star", true, {"family_star"}},
        {"Stars", true, {"family_star"}},
        {"sweeties", false, {"reward_surprise"}},
        {"", false, {"reward_surprise"}},
        {"", true, {"chore_help"}},
        {"?!", true, {"chore_help"}},
        {"Pizza night", false, {"reward_pizza"}},
        {"walk dog", true, {"chore_walk", "chore_pet"}},
        {"Wash car\tand\nwash up", true, {"chore_car", "chore_dishes"}},
        {"Roomys én koek", false, {"reward_ice_cream"}},
        {"dogs cats", true, {"chore_pet"}},
        {"ice  cream", false, {"reward_ice_cream"}},
        {"icecreamy", false, {"reward_surprise"}},
        // More than six matches: exactly six, ties in table order.
        {"movie game pizza trip toy tablet cake soccer gift cereal",
         false,
         {"reward_screen_time", "reward_sport", "reward_breakfast", "reward_movie", "reward_pizza",
          "reward_gaming"}},
    };
    for (const Case& c : cases) {
        const QStringList got = idsOf(FamilyVisualLibrary::suggest(c.title, c.chore));
        EXPECT_EQ(got, c.expected) << c.title << " chore=" << c.chore;
        EXPECT_EQ(got, suggestByPattern(c.title, c.chore)) << c.title;
    }
    // Each catalogue label as a title of either kind, and a few odd ones, against the rule.
    QStringList titles{"s", "sss", "bed bed bed", "bedroom beds", "cars s", "1 2 3 park"};
    // Joining all the keywords of a visual builds a title with many matches at once, and the added
    // s puts its last word in the plural.
    for (const FamilyVisual& visual : FamilyVisualLibrary::all())
        titles << visual.label << visual.keywords.join(" ") + "s";
    for (const QString& title : titles)
        for (bool chore : {false, true}) {
            const QStringList got = idsOf(FamilyVisualLibrary::suggest(title, chore));
            EXPECT_EQ(got, suggestByPattern(title, chore)) << title.toStdString();
            // The fallback guarantees at least one suggestion, whatever the title, and the cut
            // allows no more than six.
            EXPECT_GE(got.size(), 1);
            EXPECT_LE(got.size(), 6);
        }
}

TEST(FamilyVisualLibrary, ScoresAMatchWordOnceByItsLength) {
    struct Case {
        const char* text;
        const char* word;
        int score;
    };
    // The score is the length of the word plus 5, spaces included: "ice cream" has 9 characters
    // and gives 14. The words of a phrase must stand next to each other, so "walk dog" scores 0 in
    // "walk the dog".
    const Case cases[] = {
        {"ice creams", "ice cream", 14},
        {"sport day", "sport", 10},
        {"walk the dog", "walk dog", 0},
        {"walk the dog", "walk", 9},
        {"dog dog dog", "dog", 8},
        {"sweeties", "sweet", 0},
        {"hot dogs", "dog", 8},
        {"dogss", "dog", 0},
        {"", "dog", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FamilyVisualLibrary::wordScore(c.text, c.word), c.score) << c.text;
}

TEST(ArcadeGameRepository, FindsBuiltInGamesByExactId) {
    const auto& games = tessaly::arcade::ArcadeGameRepository::all();
    ASSERT_EQ(games.size(), 37);
    EXPECT_EQ(games.front().id, "word_rocket");
    struct Case {
        const char* id;
        const char* title; // nullptr: none
        const char* image;
    };
    // An id need not resemble its title: "hangman" is the id of "Quan-dra Words", and "quandra"
    // finds nothing. Two games may share one image.
    const Case cases[] = {
        {"word_rocket", "Word Rocket", "assets/images/lumarok/vessa.png"},
        {"hangman", "Quan-dra Words", "assets/images/lumarok/duvorur.png"},
        {"memory_check", "Memory Check", "assets/images/lumarok/vessa.png"},
        {"Word_Rocket", nullptr, nullptr},
        {"quandra", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto* game = tessaly::arcade::ArcadeGameRepository::byId(c.id);
        // A null title marks an id that must not be found, and the loop moves on before anything
        // is read through the null pointer.
        if (!c.title) {
            EXPECT_EQ(game, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(game, nullptr) << c.id;
        EXPECT_EQ(game->title, c.title);
        EXPECT_EQ(game->imageAsset, c.image);
    }
}

TEST(FamilyStarAcknowledgement, CelebratesOnlyAFreshApprovalWithOneToAThousandStars) {
    // Builds the answer that passes every check, with the star count left open as Json so that
    // text and fractions can be tried too. The variants below each spoil or add one field.
    const auto approved = [](Json stars) {
        return Json{{"replayed", false}, {"item", {{"status", "APPROVED"}, {"stars", stars}}}};
    };
    const Json verify{{"kind", "mission_verify"}};
    const Json approve{{"kind", "mission_review"}, {"decision", "approve"}};
    struct Case {
        const char* name;
        Json command;
        Json answer;
        std::optional<int> stars;
    };
    Json noReplayed = approved(5);
    noReplayed.erase("replayed");
    Json replayed = approved(5);
    replayed["replayed"] = true;
    Json confirmed = approved(5);
    confirmed["alreadyConfirmed"] = true;
    Json notConfirmed = approved(5);
    notConfirmed["alreadyConfirmed"] = false;
    Json pending = approved(5);
    pending["item"]["status"] = "PENDING";
    // A verify command counts by its kind alone, while a review also needs the decision "approve".
    // "replayed" must be present and a real false, so leaving it out or sending the text "false"
    // gives no stars. "alreadyConfirmed" may be missing or false, and only true blocks. Stars must
    // be a whole number from 1 to 1000.
    const Case cases[] = {
        {"verify", verify, approved(5), 5},
        {"approve", approve, approved(1), 1},
        {"decline", Json{{"kind", "mission_review"}, {"decision", "decline"}}, approved(5), {}},
        {"review without decision", Json{{"kind", "mission_review"}}, approved(5), {}},
        {"other kind", Json{{"kind", "mission_done"}}, approved(5), {}},
        {"no kind", Json::object(), approved(5), {}},
        {"missing replayed", verify, noReplayed, {}},
        {"replayed", verify, replayed, {}},
        {"replayed as text",
         verify,
         Json{{"replayed", "false"}, {"item", approved(5)["item"]}},
         {}},
        {"already confirmed", verify, confirmed, {}},
        {"not yet confirmed", verify, notConfirmed, 5},
        {"not approved", verify, pending, {}},
        {"item not a map", verify, Json{{"replayed", false}, {"item", "APPROVED"}}, {}},
        {"stars 0", verify, approved(0), {}},
        {"stars 1000", verify, approved(1000), 1000},
        {"stars 1001", verify, approved(1001), {}},
        {"stars as text", verify, approved("5"), {}},
        {"stars fraction", verify, approved(2.5), {}},
        {"answer not a map", verify, Json::array(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessaly::family::acknowledgedFamilyStars(c.command, c.answer), c.stars) << c.name;
}
