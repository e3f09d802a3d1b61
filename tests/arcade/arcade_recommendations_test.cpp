/*
 * Checks how DevelopmentalSelector ranks games for a learner and picks the step to start at. The
 * tests build practice records and a profile by hand, pass them to recommend() or step(), and
 * compare ids, reason or step with what they expect. Most expected id lists are cut from the
 * sorted catalogue rather than written out, so the ranking is checked against the games the
 * catalogue holds.
 */
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"

#include <gtest/gtest.h>

using namespace tessaly::arcade;

namespace {

DevelopmentalProgress practised(const QString& game, const QString& language, qint64 evidence,
                                int selectedStep = 1) {
    DevelopmentalProgress p;
    p.gameId = game;
    p.language = language;
    p.evidenceCount = evidence;
    p.selectedStep = selectedStep;
    return p;
}

ArcadeProfile profileIn(const QString& language) {
    ArcadeProfile p;
    p.language = language;
    return p;
}

QStringList idsOf(const QList<ArcadeRecommendation>& list) {
    // Keeps the order of the recommendations, so comparing the ids also compares the ranking.
    QStringList out;
    for (const ArcadeRecommendation& r : list)
        out << r.game.id;
    return out;
}

// Every game the selector may offer, by id.
QStringList offerable() {
    QStringList out;
    for (const DevelopmentalActivity& a : DevelopmentalCatalogue::activities())
        if (a.definition.playable() && !a.definition.check)
            out << a.id();
    // Sorted by id because that is how the selector breaks ties between games with equal evidence.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ArcadeRecommendations, LeastEvidenceFirstInTheProfilesLanguage) {
    const QStringList all = offerable();
    // Stops the test before all.at(i) below could reach past the end of a short catalogue.
    ASSERT_GE(all.size(), 6);
    struct Case {
        const char* name;
        QString language;
        QList<DevelopmentalProgress> progress;
        int limit;
        QStringList expected;
    };
    // The first playable ids, practised in English, then checked from Afrikaans.
    QList<DevelopmentalProgress> english;
    for (int i = 0; i < 4; ++i)
        english << practised(all.at(i), QStringLiteral("en"), 3);
    const QList<Case> cases = {
        {"no records: the first four by id", QStringLiteral("en"), {}, 4, all.mid(0, 4)},
        {"English practice leaves Afrikaans unpractised", QStringLiteral("af"), english, 4,
         all.mid(0, 4)},
        {"English practice moves them last", QStringLiteral("en"), english, 4, all.mid(4, 4)},
        {"equal evidence goes by id",
         QStringLiteral("en"),
         [&] {
             // Two games get evidence 2 and the rest 9, so the two lead. memory_match goes in
             // first, yet cargo_recall is expected first, which shows that ids and not record
             // order settle a tie.
             QList<DevelopmentalProgress> rows;
             for (const QString& id : all)
                 if (id != u"cargo_recall" && id != u"memory_match")
                     rows << practised(id, QStringLiteral("en"), 9);
             rows << practised(QStringLiteral("memory_match"), QStringLiteral("en"), 2)
                  << practised(QStringLiteral("cargo_recall"), QStringLiteral("en"), 2);
             return rows;
         }(),
         2,
         {QStringLiteral("cargo_recall"), QStringLiteral("memory_match")}},
        {"a limit above the candidates gives all", QStringLiteral("en"), {}, 500, all},
        {"another language gives nothing", QStringLiteral("fr"), {}, 4, {}},
    };
    for (const Case& c : cases) {
        const auto got =
            DevelopmentalSelector::recommend(profileIn(c.language), c.progress, c.limit);
        EXPECT_EQ(idsOf(got), c.expected) << c.name;
        for (const ArcadeRecommendation& r : got)
            EXPECT_EQ(r.reason, QStringLiteral("Explore this skill at your own step")) << c.name;
    }
}

TEST(ArcadeRecommendations, NeverChecksComingSoonOrUnreleasedGames) {
    const QStringList got =
        idsOf(DevelopmentalSelector::recommend(profileIn(QStringLiteral("en")), {}, 500));
    // Counts the games that must be left out, so the loop cannot pass by finding none.
    int excluded = 0;
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all()) {
        if (g.check || !g.enabled || g.planned) {
            ++excluded;
            EXPECT_FALSE(got.contains(g.id)) << g.id.toStdString();
        }
    }
    EXPECT_GT(excluded, 0);
    // An empty list would pass the checks above, so one ordinary game must be there.
    EXPECT_TRUE(got.contains(QStringLiteral("word_rocket")));
}

TEST(ArcadeRecommendations, StartStepIsTheHighestNotAboveTheSelectedOne) {
    DevelopmentalActivity activity = DevelopmentalCatalogue::byId(QStringLiteral("cargo_recall"));
    // The gap at 3 makes the rule visible: selected 3 falls back to 2, 9 to 4, and 0, which lies
    // below the lowest step, rises to 1.
    activity.steps = {1, 2, 4};
    const ArcadeProfile en = profileIn(QStringLiteral("en"));
    for (auto [selected, expected] : {std::pair{3, 2}, {0, 1}, {4, 4}, {9, 4}})
        EXPECT_EQ(DevelopmentalSelector::step(
                      activity, en, {practised(QStringLiteral("cargo_recall"), "en", 1, selected)}),
                  expected)
            << selected;
    EXPECT_EQ(DevelopmentalSelector::step(activity, en, {}), 1);
    // The recommendation carries that step; story_detective offers 1, 3 and 5.
    const auto got = DevelopmentalSelector::recommend(
        en, {practised(QStringLiteral("story_detective"), "en", 0, 4)}, 500);
    const auto it = std::find_if(got.begin(), got.end(), [](const ArcadeRecommendation& r) {
        return r.game.id == u"story_detective";
    });
    // Guards the dereference below. The selected step 4 lies between 3 and 5, so 3 is expected.
    ASSERT_NE(it, got.end());
    EXPECT_EQ(it->step, 3);
}
