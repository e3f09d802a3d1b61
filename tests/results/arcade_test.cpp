/*
 * Exercises the database helper's arcade side through a fixture: round awards, player statistics,
 * family players, achievements and daily quests. Tests seed or inspect tables directly through
 * `tmp`, while calls under test go through `db()` and `runTask`, which hands back the result to
 * check. A learner's award is followed into progress totals, statistics, the game's progress
 * document and the outbox. The outbox checks depend on `bind` having been called for that learner
 * first.
 */
#include "tests/results/results_fixture.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

class Arcade : public ResultsFixture {
protected:
    bool award(const QString& slug, const char* game, const char* event, qint64 xp,
               const char* metrics = R"({"score":10})") {
        // Works on a copy and reads `rounds` with a default of 0, so the first award for a game
        // yields 1.
        auto bump = [](const Json& doc) {
            Json next = doc;
            next["rounds"] = doc.value("rounds", 0) + 1;
            return next;
        };
        return runTask(db().recordArcadeXpAward(event, game, j(metrics), slug, bump, xp)).awarded;
    }
    QVariantMap stats(const QString& slug) {
        return runTask(db().getArcadeStatsForPlayer(std::nullopt, slug));
    }
};

TEST_F(Arcade, AwardsGrantOncePerEventAndAddUpStatistics) {
    bind(QStringLiteral("ana"));
    tmp.exec("INSERT INTO student_progress (student_slug, xp_total, xp_game_total, "
             "xp_lesson_total) VALUES ('ana', 100, 100, 0)");
    // The two tables disagree on purpose: 100 game XP in progress, 140 in statistics. The award
    // builds on the higher figure, so both end at 140 + 10 = 150 rather than 110.
    tmp.exec("INSERT INTO arcade_stats (student_slug, xp, best_score, streak) VALUES "
             "('ana', 140, 20, 2)");
    EXPECT_TRUE(award("ana", "hangman", "e1", 10, R"({"score":15,"won":true})"));
    // Padding around the event id is ignored, so this counts as a repeat of e1. Its score of 99
    // must leave no trace: the best score stays at the seeded 20, which 15 did not beat.
    EXPECT_FALSE(award("ana", "hangman", " e1 ", 10, R"({"score":99,"won":true})"));
    auto row = progressRow("ana");
    EXPECT_EQ(row.value("xp_game_total").toInt(), 150);
    EXPECT_EQ(row.value("xp_total").toInt(), 150);
    auto s = stats("ana");
    EXPECT_EQ(s.value("xp").toInt(), 150);
    EXPECT_EQ(s.value("games_played").toInt(), 1);
    EXPECT_EQ(s.value("words_completed").toInt(), 1);
    EXPECT_EQ(s.value("best_score").toDouble(), 20.0);
    EXPECT_EQ(s.value("streak").toInt(), 3);

    const Json doc = runTask(db().getGameProgress("ana", "hangman"));
    EXPECT_EQ(doc["rounds"], 1);
    // The stored document gains `last_metrics` and `last_played` beside the callback's own change,
    // yet the queued `changes` below carry only `rounds`.
    EXPECT_EQ(doc["last_metrics"], j(R"({"score":15,"won":true})"));
    EXPECT_TRUE(doc["last_played"].is_string());
    const auto queued = outbox("ana");
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0]["type"], "round");
    EXPECT_EQ(queued[0]["eventId"], "e1");
    EXPECT_EQ(queued[0]["xp"], 10);
    EXPECT_EQ(queued[0]["changes"], j(R"([{"path":["rounds"],"value":1}])"));
    EXPECT_EQ(announced(), 1);

    // A ledger row under the bare event id blocks that event too.
    tmp.exec("INSERT INTO student_game_awards (id, student_slug, game_id, xp_awarded) VALUES "
             "('e2', 'ana', 'hangman', 5)");
    EXPECT_FALSE(award("ana", "hangman", "e2", 10));
    // The same event id still counts for another game, so a repeat is judged by game and event
    // together.
    EXPECT_TRUE(award("ana", "memory_match", "e2", 10));
}

TEST_F(Arcade, RoundEdgeCases) {
    // `words`, `streak` and `best` are running totals after the round, not per-round gains, so the
    // order of the cases matters.
    struct Case {
        const char* game;
        const char* metrics;
        qint64 xp;
        bool awarded;
        int words;
        int streak;
        double best;
    };
    // Words per round are held between 0 and 10: 14 adds 10, and -2 adds nothing. A score sent as
    // text is ignored, so "80" leaves the best at 50. A hangman win adds one word, and a round
    // without a win sets the streak to 0. Zero XP is still accepted, but negative XP is refused
    // and changes nothing, so the quiz win does not raise the streak.
    const Case cases[] = {
        {"spelling_bee", R"({"wordsCorrect":14,"score":50})", 5, true, 10, 0, 50},
        {"spelling_bee", R"({"wordsCorrect":-2,"score":"80"})", 5, true, 10, 0, 50},
        {"hangman", R"({"won":true,"score":60})", 0, true, 11, 1, 60},
        {"hangman", R"({"won":false})", 0, true, 11, 0, 60},
        {"quiz", R"({"won":true})", -1, false, 11, 0, 60},
    };
    int event = 0;
    for (const auto& c : cases) {
        // Each case gets a fresh event id, since a reused one could be refused as a repeat. The
        // temporary byte array outlives the call, which keeps the pointer valid.
        EXPECT_EQ(award("ben", c.game, QByteArray::number(++event).constData(), c.xp, c.metrics),
                  c.awarded)
            << c.metrics;
        const auto s = stats("ben");
        EXPECT_EQ(s.value("words_completed").toInt(), c.words) << c.metrics;
        EXPECT_EQ(s.value("streak").toInt(), c.streak) << c.metrics;
        EXPECT_EQ(s.value("best_score").toDouble(), c.best) << c.metrics;
    }
    // Four of the five cases count; the refused one does not.
    EXPECT_EQ(stats("ben").value("games_played").toInt(), 4);
    EXPECT_FALSE(award("", "hangman", "x", 1));
    EXPECT_FALSE(award("ben", "hangman", "  ", 1));
    EXPECT_TRUE(outbox("ben").isEmpty()) << "an unbound learner queues nothing";
}

TEST_F(Arcade, FamilyPlayersAndTheirStatistics) {
    const qint64 first =
        runTask(db().insertArcadePlayer({{"parent_id", 7},
                                         {"screen_name", "Zed"},
                                         {"school_grade", 3},
                                         {"created_at", "2026-01-01T10:00:00.000"}}));
    runTask(db().insertArcadePlayer({{"parent_id", 7}, {"screen_name", "Amy"}, {"cloud_id", "c"}}));
    const auto players = runTask(db().getArcadePlayersByParent(7));
    ASSERT_EQ(players.size(), 2);
    EXPECT_EQ(players[0].value("screen_name").toString(), "Amy");
    EXPECT_EQ(players[1].value("school_grade").toString(), "3");
    EXPECT_EQ(players[1].value("is_arcade_only").toInt(), 1);
    // Zed was inserted without a `cloud_id` and receives a generated one of 36 characters, the
    // length of a hyphenated UUID.
    EXPECT_EQ(players[1].value("cloud_id").toString().size(), 36);

    // Player 12 has two rows without a usable slug, one NULL and one empty. The lookup returns the
    // later row's 9 XP, not the sum of 14, and afterwards both rows carry the `arcade_player:12`
    // slug.
    tmp.exec("INSERT INTO arcade_stats (arcade_player_id, student_slug, xp, updated_at) VALUES "
             "(12, NULL, 5, '2026-01-01T10:00:00.000'), (12, '', 9, '2026-01-02T10:00:00.000'), "
             "(13, NULL, 1, '2026-01-03T10:00:00.000')");
    EXPECT_EQ(stats("arcade_player:12").value("xp").toInt(), 9);
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM arcade_stats WHERE student_slug = "
                        "'arcade_player:12'")
                  .toInt(),
              2);
    EXPECT_EQ(runTask(db().getArcadeStatsForPlayer(13, QString())).value("xp").toInt(), 1);
    // With neither a player id nor a slug, the result is the empty statistics map.
    EXPECT_EQ(runTask(db().getArcadeStatsForPlayer(std::nullopt, QString())),
              db::DBHelper::emptyArcadeStats());
    EXPECT_GT(first, 0);
}

TEST_F(Arcade, AchievementsOnceAndQuestsRewritten) {
    bind(QStringLiteral("ana"));
    EXPECT_TRUE(runTask(db().getAchievementCodes("ana")).isEmpty());
    runTask(db().unlockAchievement("ana", "first_lesson"));
    runTask(db().unlockAchievement("ana", "first_lesson"));
    EXPECT_EQ(runTask(db().getAchievementCodes("ana")), QSet<QString>{"first_lesson"});
    EXPECT_TRUE(runTask(db().hasAchievement("ana", "first_lesson")));
    const auto queued = outbox("ana");
    // The second unlock adds no code, no outbox entry and no further announcement.
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0]["codes"], j(R"(["first_lesson"])"));
    EXPECT_EQ(announced(), 1);

    runTask(db().upsertDailyQuest("read", "2026-03-01", "ana", 1));
    // The query has no filter, so it must run while the table holds just one quest.
    const QString oldId = tmp.value("SELECT id FROM student_daily_quests").toString();
    // Same code, date and learner: the quest is replaced, not added, and its row id changes, so an
    // id held from before no longer matches.
    runTask(db().upsertDailyQuest("read", "2026-03-01", "ana", 2, 2, true));
    runTask(db().upsertDailyQuest("abc", "2026-03-01", "ana", 1));
    runTask(db().upsertDailyQuest("read", "2026-03-02", "ana", 1));
    const auto quests = runTask(db().getDailyQuests("ana", "2026-03-01"));
    // The quest for 2026-03-02 is left out, and `abc` comes before `read` although it was stored
    // later.
    ASSERT_EQ(quests.size(), 2);
    EXPECT_EQ(quests[0].value("code").toString(), "abc");
    EXPECT_EQ(quests[0].value("progress").toInt(), 0);
    EXPECT_EQ(quests[0].value("completed").toInt(), 0);
    EXPECT_EQ(quests[1].value("target").toInt(), 2);
    EXPECT_EQ(quests[1].value("completed").toInt(), 1);
    EXPECT_NE(quests[1].value("id").toString(), oldId);
}

} // namespace
