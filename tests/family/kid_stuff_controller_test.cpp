/*
 * Checks how achievements and owned cosmetics are merged from the rewards service and an arcade
 * journal, and how badge progress follows from session facts. The controller cases seed a fake
 * service, run refresh() to completion and then read the controller's lists. The collection case
 * passes a hand-made wallet straight to the free functions. The progress cases use neither service
 * nor database: a static function gets sessions, a streak, units and recorded codes. Expected
 * lists are compared in order, so sorting and duplicates matter as well as content.
 */
#include "app/features/family_core/player_client.h"
#include "app/features/family_presentation/kid_stuff_controller.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/services/scope_changes.h"
#include "tests/family/kid_stuff_fixture.h"

#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

using arcade::ArcadeSessionFacts;
using arcade::ArcadeStatsService;

QStringList codesOf(const QList<arcade::ArcadeAchievementDefinition>& list) {
    QStringList out;
    for (const auto& d : list)
        out << d.code;
    return out;
}

QStringList idsOf(const QList<arcade::ArcadeCosmetic>& list) {
    QStringList out;
    for (const auto& i : list)
        out << i.id;
    return out;
}

class KidStuffControllerTest : public test::KidStuffFixture {};

// Each row runs against a fresh service and cache, so nothing owned or earned in one row can reach
// the next.
TEST_F(KidStuffControllerTest, DerivesAchievementsAndCollectionFromBothSources) {
    const std::string comet = test::storeItemId(1);
    const std::string ghost = test::storeItemId(9);
    struct Row {
        const char* name;
        std::function<void(rewards::LearnerSeed&)> seed;
        std::optional<QString> rewardPlayer;
        std::optional<KidArcadeJournal> journal;
        bool scopeChange = false;
        QStringList codes;
        QStringList collection;
        // Ids the player owns that match no entry in the collection; they are reported here
        // instead of being dropped.
        QStringList unlisted;
        bool wallet = true;
    };
    KidArcadeJournal perfect;
    perfect.earnedCodes = {QStringLiteral("PERFECT_ROUND")};
    KidArcadeJournal reversed;
    reversed.earnedCodes = {QStringLiteral("VESSA_EXPLORER"), QStringLiteral("BEAT_YOUR_BEST")};
    // No code is recorded here: EXPLORER_7 has to follow from the streak of 8 alone, as 8 is at
    // least 7.
    KidArcadeJournal streak;
    streak.bestStreak = 8;
    const Row rows[] = {
        {"an achievement in both sources is listed once",
         [](rewards::LearnerSeed& s) { s.achievements = {"PERFECT_ROUND"}; },
         QStringLiteral("ana"),
         perfect,
         false,
         {"PERFECT_ROUND"},
         {QString::fromStdString(comet)},
         {}},
        {"codes sorted whatever the source order",
         [](rewards::LearnerSeed& s) {
             // Neither source is in order here: with the reversed journal codes, the four must
             // come out merged and sorted.
             s.achievements = {"STREAK_3", "FIRST_MISSION"};
         },
         QStringLiteral("ana"),
         reversed,
         false,
         {"BEAT_YOUR_BEST", "FIRST_MISSION", "STREAK_3", "VESSA_EXPLORER"},
         {QString::fromStdString(comet)},
         {}},
        {"an owned retired avatar is only among the unlisted ids",
         [](rewards::LearnerSeed& s) { s.carried = {"avatar_fox"}; },
         QStringLiteral("ana"),
         std::nullopt,
         false,
         {},
         {QString::fromStdString(comet)},
         {"avatar_fox"}},
        {"a purchase no catalogue item has",
         [ghost](rewards::LearnerSeed& s) {
             // The ghost id is bought but never added to the store, so it has no name or kind to
             // show and must land among the unlisted ids. With comet the purchases come to 2000 +
             // 3000 = 5000, within the 7000 earned.
             s.purchases.push_back({ghost, 3000});
         },
         QStringLiteral("ana"),
         std::nullopt,
         false,
         {},
         {QString::fromStdString(comet)},
         {QString::fromStdString(ghost)}},
        {"no reward player id: the journal alone",
         {},
         std::nullopt,
         streak,
         false,
         {"EXPLORER_7"},
         {},
         {},
         false},
        {"a scope change empties it",
         [](rewards::LearnerSeed& s) { s.achievements = {"X_1"}; },
         QStringLiteral("ana"),
         perfect,
         true,
         {},
         {},
         {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Scope changes are signalled through static functions, so the last row's signal has to be
        // cleared before another controller is built.
        SessionScopeChanges::resetForTests();
        resetService();
        rewards::LearnerSeed seed;
        seed.earnedUnits = 7000;
        seed.purchases = {{comet, 2000}};
        // The row without a reward player leaves this function empty, and calling an empty
        // std::function throws.
        if (row.seed)
            row.seed(seed);
        service->server().addLearner("t1", "ana", seed);
        service->server().addStoreItem(test::storeItem(comet));
        // The controller is local to the loop body, so it is gone before the next resetService()
        // replaces the store it points to.
        auto c = make(QStringLiteral("kiran-arcade"), row.rewardPlayer, row.journal);
        test::runTask(c->refresh());
        // The signal comes after a completed refresh, so the row proves that lists already loaded
        // are emptied and current() turns false.
        if (row.scopeChange)
            SessionScopeChanges::sessionChanged(true);
        EXPECT_EQ(codesOf(c->achievements()).join(u','), row.codes.join(u','));
        EXPECT_EQ(idsOf(c->collection()).join(u','), row.collection.join(u','));
        EXPECT_EQ(c->unlistedOwnedIds().join(u','), row.unlisted.join(u','));
        EXPECT_EQ(c->wallet().has_value(), row.wallet);
        EXPECT_EQ(c->current(), !row.scopeChange);
        // A code without a catalogue text gets a title made from the code itself, STREAK_3
        // becoming "Streak 3", and an empty description. Only the sorting row reaches this check.
        for (const auto& a : c->achievements())
            if (a.code == u"STREAK_3") {
                EXPECT_EQ(a.title, QStringLiteral("Streak 3"));
                EXPECT_TRUE(a.description.isEmpty());
            }
    }
}

// The service never sends two store items of one id, so the wallet is made by hand.
TEST(KidStuffCollection, TwoCatalogueItemsWithOneOwnedIdGiveOneEntryAtTheFirstsPlace) {
    arcade::DodarAderur::Fields f;
    f.usesRewardAccount = true;
    // Both ids are owned, but frame_orbit exists as a built-in and as the store item below. The
    // result must hold two entries, not three.
    f.purchases = Json{{"frame_orbit", Json{{"price", 0}}}, {"title_moon", Json{{"price", 0}}}};
    arcade::ArcadeCosmetic store;
    store.id = QStringLiteral("frame_orbit");
    store.name = QStringLiteral("Orbit from the store");
    store.kind = arcade::CosmeticKind::frame;
    store.price = 80;
    store.serverItem = true;
    f.storeItems = {store};
    const arcade::DodarAderur wallet(f);
    const auto items = kidCollection(wallet);
    // frame_orbit comes before title_moon among the built-ins.
    EXPECT_EQ(idsOf(items).join(u','), QStringLiteral("frame_orbit,title_moon"));
    // The store's entry supplies the name while the built-in order decides the position.
    EXPECT_EQ(items.first().name, QStringLiteral("Orbit from the store"));
    EXPECT_TRUE(kidUnlistedOwnedIds(wallet, items).isEmpty());
}

// Two behaviours share one controller: overlapping refreshes read the journal once, and a later
// failed read leaves the earlier achievements in place.
TEST_F(KidStuffControllerTest, JournalFailureKeepsTheLastSnapshotAndRefreshesDoNotOverlap) {
    service->server().addLearner("t1", "ana", rewards::LearnerSeed{});
    bool fail = false;
    int reads = 0;
    KidStuffOptions o = options();
    o.journal = [&](QString) -> QCoro::Task<KidArcadeJournal> {
        ++reads;
        // Thrown inside a coroutine, the exception is held by the task and rethrown where the
        // controller awaits it, not at the call.
        if (fail)
            throw std::runtime_error("journal gone");
        KidArcadeJournal j;
        j.earnedCodes = {QStringLiteral("FIRST_MISSION")};
        co_return j;
    };
    KidStuffController c(QStringLiteral("kiran-arcade"), QStringLiteral("ana"), o);
    int notices = 0;
    QObject::connect(&c, &KidStuffController::changed, [&] { ++notices; });
    // A QCoro task starts running when it is called, so the first refresh is already under way
    // when the second is requested.
    auto first = c.refresh();
    auto second = c.refresh(); // dropped while the first runs
    test::runTask(std::move(second));
    test::runTask(std::move(first));
    EXPECT_EQ(reads, 1);
    // A lower bound only: the number of changed signals per refresh is not fixed by this test.
    EXPECT_GE(notices, 2);
    EXPECT_FALSE(c.loading());
    EXPECT_FALSE(c.arcadeFailed());
    fail = true;
    test::runTask(c.refresh());
    EXPECT_TRUE(c.arcadeFailed());
    // The list still holds the code from the first read, because the failing read returned no
    // journal to replace it.
    EXPECT_EQ(codesOf(c.achievements()), QStringList{"FIRST_MISSION"});
}

// Each row looks at one badge in the full progress list, comparing both its capped figure and its
// earned flag.
TEST(ArcadeStatsServiceTest, ProgressFollowsTheBadgeRules) {
    const auto mission = [](const char* game, std::optional<arcade::ArcadeCategory> category,
                            int attempts, int correct, int day) {
        ArcadeSessionFacts s;
        s.gameId = QString::fromLatin1(game);
        s.category = category;
        s.attempts = attempts;
        s.correct = correct;
        // One minute is long enough to count; the brief round below overrides it.
        s.durationMs = 60000;
        s.completedAt = QDateTime(QDate(2026, 12, day), QTime(10, 0), Qt::UTC);
        s.difficulty = QStringLiteral("easy");
        s.language = QStringLiteral("en");
        return s;
    };
    const QString game = arcade::ArcadeGameRepository::all().first().id;
    // Kept in a named variable because constData() points into its buffer.
    const QByteArray g = game.toUtf8();
    struct Row {
        const char* name;
        QList<ArcadeSessionFacts> sessions;
        int streak;
        std::optional<qint64> units;
        QSet<QString> earned;
        QString code;
        // An empty value means there is no figure at all, which the comparison keeps apart from 0.
        // RAZUR_1000 has none when the units are unknown.
        std::optional<int> current;
        bool isEarned;
    };
    QList<ArcadeSessionFacts> reading;
    // Twelve rounds on 1 to 12 December, each with 4 of 5 correct. The badge needs five, so the
    // figure must stop at 5 and not show 12.
    for (int i = 0; i < 12; ++i)
        reading << mission(g.constData(), arcade::ArcadeCategory::reading, 5, 4, 1 + i);
    // Five of five would make this a perfect round, so only the check flag can keep it from
    // counting.
    ArcadeSessionFacts check = mission(g.constData(), arcade::ArcadeCategory::reading, 5, 5, 3);
    check.check = true;
    // Also five of five, but one millisecond short of a second, which is too short to count.
    ArcadeSessionFacts brief = mission(g.constData(), arcade::ArcadeCategory::reading, 5, 5, 3);
    brief.durationMs = 999;
    // Units are shown in whole thousands, rounded down: 999,999 gives 999 and is not earned,
    // 1,000,000 gives 1000 and is. In the last row both rounds share game, category, difficulty
    // and language, so 3 of 5 (60%) beats the earlier 2 of 5 (40%). A recorded code can earn a
    // badge while its figure stays 0, as WORD_WIZARD shows.
    const Row rows[] = {
        {"no results: RAZUR_1000 has no figure",
         {},
         0,
         std::nullopt,
         {},
         "RAZUR_1000",
         std::nullopt,
         false},
        {"999,999 units show 999", {}, 0, 999999, {}, "RAZUR_1000", 999, false},
        {"1,000,000 units earn it", {}, 0, 1000000, {}, "RAZUR_1000", 1000, true},
        {"12 reading missions show 5 of 5",
         reading,
         0,
         std::nullopt,
         {},
         "READING_ROOKIE",
         5,
         true},
        {"a broken 8-day streak shows 7 of 7", {}, 8, std::nullopt, {}, "EXPLORER_7", 7, true},
        {"the booster session only from the recorded codes",
         reading,
         9,
         std::nullopt,
         {},
         "FIRST_BOOSTER_SESSION",
         0,
         false},
        {"a recorded category badge counts",
         {},
         0,
         std::nullopt,
         {"WORD_WIZARD"},
         "WORD_WIZARD",
         0,
         true},
        {"a check and a short round count for nothing",
         {check, brief},
         0,
         std::nullopt,
         {},
         "FIRST_MISSION",
         0,
         false},
        {"a perfect round of five",
         {mission(g.constData(), arcade::ArcadeCategory::words, 5, 5, 2)},
         0,
         std::nullopt,
         {},
         "PERFECT_ROUND",
         1,
         true},
        {"a better accuracy at the same key beats the best",
         {mission(g.constData(), arcade::ArcadeCategory::words, 5, 2, 2),
          mission(g.constData(), arcade::ArcadeCategory::words, 5, 3, 3)},
         0,
         std::nullopt,
         {},
         "BEAT_YOUR_BEST",
         1,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto progress = ArcadeStatsService::achievementProgress(row.sessions, row.streak,
                                                                      row.units, row.earned);
        // ASSERT leaves the test on a wrong size, so first() and last() are never called on an
        // empty list.
        ASSERT_EQ(progress.size(), 14);
        EXPECT_EQ(progress.first().definition.code, QStringLiteral("FIRST_BOOSTER_SESSION"));
        EXPECT_EQ(progress.last().definition.code, QStringLiteral("RAZUR_1000"));
        bool found = false;
        for (const auto& p : progress)
            if (p.definition.code == row.code) {
                found = true;
                EXPECT_EQ(p.current, row.current);
                EXPECT_EQ(p.earned, row.isEarned);
            }
        // Without this, a misspelt or missing code would skip the comparisons above and the row
        // would pass.
        EXPECT_TRUE(found);
    }
}

} // namespace
} // namespace tessaly::family
