/*
 * Checks how finished and unfinished spelling bee rounds are stored and how the XP they earn is
 * booked, queued and copied onward. The Progress tests hand a made-up round to a
 * DatabaseBeeProgressStore over a temporary database, then read back the progress document, the
 * award rows and the XP_ADD rows. The order of calls matters throughout: a session can be saved
 * until it is completed, and it counts once. The last two tests leave that store out: one checks
 * the queued payload alone, the other copies awards into a cloud document store and reads the sums
 * there.
 */
#include "app/core/utf8_text.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/spelling_bee/bee_progress_store.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"
#include "tests/cloud/document_store_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;

namespace {

// The store on a real database, with the real award booking; the player sync and the mirror
// are recorded, the XP_ADD rows go to a real outbox on the same file.
struct Progress : tessaly::test::ProcessStateFixture {
    // Declared before the outbox that points at its helper, so it is destroyed after it.
    tessaly::test::TempDatabase db;
    std::unique_ptr<sync::NodeSyncService> outbox;
    QStringList synced;
    QStringList mirrored;

    // The database has to be open before the tables are made. The tasks are run to their end here,
    // so a test body starts with the tables in place.
    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        tessaly::test::runTask(db.helper().open());
        tessaly::test::runTask(db.helper().ensureGameProgressTable());
        tessaly::test::runTask(db.helper().ensureStudentGameAwardsTable());
        sync::NodeSyncService::Dependencies deps;
        deps.database = &db.helper();
        // The scope is fixed and always present; no test here runs the outbox without one.
        deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(QStringLiteral("scope-a"));
        };
        outbox = std::make_unique<sync::NodeSyncService>(std::move(deps));
    }
    void TearDown() override {
        // The outbox goes first, while the process state it was built in is still there. The
        // database member dies only with the fixture.
        outbox.reset();
        tessaly::test::ProcessStateFixture::TearDown();
    }
    // Each call makes a new XP store over the shared database. Its links keep `this` and a bare
    // pointer to the outbox, so a store must not be used after TearDown.
    std::shared_ptr<arcade::ArcadeXpStore> xpStore() {
        arcade::ArcadeXpLinks links;
        links.syncPlayer = [this](QString slug) { synced << slug; };
        sync::NodeSyncService* queue = outbox.get();
        // Not a coroutine itself: whoever calls the link gets the queue's own task to await.
        links.queueXpEvent = [queue](QString game, Json metrics, QString event, QString slug,
                                     qint64 xp) {
            return arcade::ArcadeSyncQueue::enqueueXpEvent(*queue, game, metrics, event, slug, xp);
        };
        links.mirror = [this](QString event, QString, Json, QString slug,
                              qint64) -> QCoro::Task<void> {
            // One entry per call, player first, for example ana/bee:q.
            mirrored << slug + QLatin1Char('/') + event;
            co_return;
        };
        return std::make_shared<arcade::ArcadeXpStore>(db.helper(), links);
    }
    // The defaults are the ordinary case, the learner ana playing the plain game for real. A test
    // changes owner, game or practice to step outside it.
    DatabaseBeeProgressStore store(const char* owner = "ana", const char* game = "spelling_bee",
                                   bool practice = false) {
        return DatabaseBeeProgressStore(db.helper(), s(owner), s(game), practice, xpStore());
    }
    // A finished round of `words` words, the first `correct` right.
    static BeeRound round(const char* id, int correct, int words = 10, bool newRewards = false,
                          const char* language = "en-ZA", int level = 2) {
        // The words are word0, word1 and so on. Answers below `correct` repeat the word and the
        // others say "miss", so text and flag agree: 8 of 10 gives eight right and two wrong.
        QList<BeeWord> list;
        QList<BeeAnswer> answers;
        for (int i = 0; i < words; ++i) {
            BeeWord w;
            w.text = QStringLiteral("word%1").arg(i);
            list << w;
            answers << BeeAnswer{i < correct ? w.text : s("miss"), i < correct, false};
        }
        // The last argument is the index. Set to the word count, and with one answer per word, it
        // makes the round finished. The 5000 comes back as durationMs in the award metrics.
        return BeeRound(s(id), newRewards, std::nullopt,
                        BeeSelection{s(language), level, std::nullopt, false}, list, answers, {},
                        5000, words);
    }
    // Reads straight from the database and not through the store under test. With nothing stored
    // the result is an empty object.
    Json document(const char* owner = "ana", const char* game = "spelling_bee") {
        return tessaly::test::runTask(db.helper().getGameProgress(s(owner), s(game)));
    }
    int awards(const char* owner = "ana") {
        return db
            .value(s("SELECT COUNT(*) FROM student_game_awards WHERE student_slug = ?"), {s(owner)})
            .toInt();
    }
    // Sorted by insertion, so first() is the earliest event.
    QList<QVariantMap> xpRows() {
        return db.rows(s("SELECT * FROM sync_queue WHERE op = 'XP_ADD' ORDER BY rowid"));
    }
};

} // namespace

TEST_F(Progress, CheckpointsThenCompletionAndNoCheckpointAfterIt) {
    DatabaseBeeProgressStore bee = store();
    EXPECT_EQ(tessaly::test::runTask(bee.read()), Json::object());
    // round() builds a finished round, so the index goes back to 0 and the answers are dropped to
    // get one that has just begun.
    BeeRound open = round("bee:1", 0);
    open.index = 0;
    open.answers.clear();
    tessaly::test::runTask(bee.save(open));
    EXPECT_EQ(document()["checkpoint"]["session_id"], "bee:1");
    open.draft = s("late"); // the saved copy is the round as it was
    EXPECT_EQ(document()["checkpoint"]["draft"], "");

    const BeeRound done = round("bee:1", 8);
    tessaly::test::runTask(bee.complete(done));
    // A late save of a session that is already completed. The null checkpoint below shows that it
    // did not bring the round back.
    tessaly::test::runTask(bee.save(done));
    const Json doc = document();
    EXPECT_TRUE(doc["checkpoint"].is_null());
    EXPECT_EQ(doc["last_result"]["session_id"], "bee:1");
    EXPECT_EQ(doc["completed_sessions"], (Json{{"bee:1", true}}));
    // Eight right words at 2 XP each.
    EXPECT_EQ(doc["total_xp"], 16);
}

TEST_F(Progress, TotalsAddUpAndTheBestAccuracyStays) {
    db.exec(s("INSERT INTO arcade_game_progress (student_slug, game_id, data_json) VALUES "
              "('ana', 'spelling_bee', ?)"),
            {s(R"({"rounds_completed": 3.0, "theme": "night"})")});
    // The document already holds 3 rounds, written as 3.0, and a theme that is no part of the
    // totals. Two new sessions bring the count to 5, and the theme has to survive both rewrites.
    DatabaseBeeProgressStore bee = store();
    tessaly::test::runTask(bee.complete(round("bee:a", 8)));
    tessaly::test::runTask(bee.complete(round("bee:b", 6)));
    tessaly::test::runTask(bee.complete(round("bee:b", 6))); // once per session
    const Json doc = document();
    // 8 of 10 is 80 percent and 6 of 10 is 60, so the later, weaker round leaves the 80 in place.
    EXPECT_EQ(doc["best_by_selection"], (Json{{"en-ZA|2|all", 80}}));
    EXPECT_EQ(doc["rounds_completed"], 5);
    // 8 + 6 right of 10 + 10 asked, and 16 + 12 = 28 XP. Counting the repeated bee:b again would
    // give 20, 30 and 40.
    EXPECT_EQ(doc["words_correct"], 14);
    EXPECT_EQ(doc["words_attempted"], 20);
    EXPECT_EQ(doc["total_xp"], 28);
    EXPECT_EQ(doc["theme"], "night");
    EXPECT_EQ(awards(), 2);
    // The XP store works from its own records, and its total has to agree with the document's
    // total_xp.
    EXPECT_EQ(tessaly::test::runTask(arcade::ArcadeXpStore(db.helper()).getTotal(s("ana"))), 28);
    // The lowest rowid is the award of bee:a. Its metrics hold that round's figures, not the
    // running totals.
    const QVariantMap award = db.rows(s("SELECT * FROM student_game_awards ORDER BY rowid"))[0];
    const Json metrics = *json::parse(award.value(s("metrics_json")).toString().toUtf8());
    EXPECT_EQ(metrics, (Json{{"won", true},
                             {"score", 8},
                             {"wordsCorrect", 8},
                             {"wordsAttempted", 10},
                             {"accuracy", 80},
                             {"language", "en-ZA"},
                             {"level", 2},
                             {"expert", false},
                             {"durationMs", 5000},
                             {"rewardPolicy", "bee-v1-2-per-correct"}}));
}

TEST_F(Progress, RoundsThatBookNoXpEvent) {
    // Seven right words are worth 14 XP in the document, except with newRewards set, where it gets
    // 0. The round is counted in each case, but no award row, queued event or player sync may
    // appear.
    const struct {
        const char* name;
        const char* owner;
        const char* game;
        bool practice;
        bool newRewards;
        int totalXp;
    } cases[] = {
        {"reward server round", "ana", "spelling_bee", false, true, 0},
        {"guest", "arcade_guest", "spelling_bee", false, false, 14},
        {"practice", "ana", "spelling_bee", true, false, 14},
        {"arcade stage document", "ana", "stage:garden:3", false, false, 14},
    };
    for (const auto& c : cases) {
        DatabaseBeeProgressStore bee = store(c.owner, c.game, c.practice);
        tessaly::test::runTask(bee.complete(round("bee:x", 7, 10, c.newRewards)));
        const Json doc = document(c.owner, c.game);
        EXPECT_EQ(doc["rounds_completed"], 1) << c.name;
        EXPECT_EQ(doc["total_xp"], c.totalXp) << c.name;
        EXPECT_EQ(awards(c.owner), 0) << c.name;
        // The cases reuse the session id bee:x, and two of them share ana's document. Without the
        // wipe the practice case would meet a session that is already completed and would not be
        // counted.
        db.exec(s("DELETE FROM arcade_game_progress"));
    }
    EXPECT_TRUE(xpRows().isEmpty());
    EXPECT_TRUE(synced.isEmpty());
}

TEST_F(Progress, UnfinishedOrBrokenRoundsWriteNothing) {
    DatabaseBeeProgressStore bee = store();
    // One answer short: the index says that ten words are done, but only nine answers exist.
    BeeRound nine = round("bee:9", 9);
    nine.answers.removeLast();
    // Caught by hand because the message is checked too. Reaching ADD_FAILURE means that nothing
    // was thrown.
    try {
        tessaly::test::runTask(bee.complete(nine));
        ADD_FAILURE();
    } catch (const BeeStateError& e) {
        EXPECT_EQ(e.message(), s("Finish the round before saving rewards"));
    }
    // The opposite gap: all ten answers are there, but the index still stands on the tenth word.
    BeeRound early = round("bee:9", 9);
    early.index = 9;
    EXPECT_THROW(tessaly::test::runTask(bee.complete(early)), BeeStateError);
    // An empty session id is reported as a format error, not as a state error.
    BeeRound broken = round("", 9);
    EXPECT_THROW(tessaly::test::runTask(bee.complete(broken)), BeeFormatError);
    EXPECT_EQ(document(), Json::object());
    EXPECT_EQ(awards(), 0);
}

TEST_F(Progress, StoredAnswersAreMarkedAgainBeforeTheyCount) {
    BeeRound r = round("bee:m", 3);
    r.answers[5].correct = true; // "miss" is not word5
    tessaly::test::runTask(store().complete(r));
    // Believing the stored flag would give 4 words and 8 XP. Comparing the answer's text with the
    // word gives 3 and 6.
    EXPECT_EQ(document()["words_correct"], 3);
    EXPECT_EQ(document()["total_xp"], 6);
}

TEST_F(Progress, AFailureInsideTheUpdateLeavesAwardAndDocumentAsTheyWere) {
    DatabaseBeeProgressStore bee = store();
    // Completed before the triggers exist, so there is a document and one award to compare with.
    tessaly::test::runTask(bee.complete(round("bee:1", 5)));
    const Json before = document();
    // Updates and inserts are both refused, so the test does not depend on which of them the store
    // uses to write.
    db.exec(s("CREATE TRIGGER refuse_progress BEFORE UPDATE ON arcade_game_progress BEGIN "
              "SELECT RAISE(ABORT, 'refused'); END"));
    db.exec(s("CREATE TRIGGER refuse_progress_insert BEFORE INSERT ON arcade_game_progress "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(tessaly::test::runTask(bee.complete(round("bee:2", 9))));
    EXPECT_EQ(document(), before);
    // Award and document stand or fall together: a count of 2 would mean that bee:2 kept its award
    // although its progress was refused.
    EXPECT_EQ(awards(), 1);
}

TEST_F(Progress, AnUnboundLearnersAwardIsQueuedForTheGatewayAndMirrored) {
    tessaly::test::runTask(store().complete(round("bee:q", 6)));
    // The row may arrive after complete() has returned, so it is waited for. The ASSERT stops the
    // test before first() could be called on an empty list.
    ASSERT_TRUE(tessaly::test::waitUntil([this] { return !xpRows().isEmpty(); }));
    const QVariantMap row = xpRows().first();
    EXPECT_EQ(row.value(s("entity_id")), s("ana"));
    EXPECT_EQ(row.value(s("entity_type")), s("student"));
    const Json payload = *json::parse(row.value(s("payload_json")).toString().toUtf8());
    EXPECT_EQ(payload["studentSlug"], "ana");
    EXPECT_EQ(payload["xp"], 12);
    EXPECT_EQ(payload["reason"], "arcade_spelling_bee");
    EXPECT_EQ(payload["sessionId"], "bee:q");
    EXPECT_EQ(payload["metrics"]["wordsCorrect"], 6);
    EXPECT_EQ(synced, QStringList{s("ana")});
    EXPECT_EQ(mirrored, QStringList{s("ana/bee:q")});

    // A learner bound to the arcade cloud goes through the arcade sync only.
    db.exec(s("INSERT INTO arcade_cloud_bindings (student_slug, owner_key, remote_id) VALUES "
              "('ben', 'o', 'r')"));
    tessaly::test::runTask(store("ben").complete(round("bee:b", 6)));
    // A row that should not come cannot be waited for, so the event loop runs for a while to let a
    // stray one show up. Ben's round then adds nothing to the queue or the mirror, only a player
    // sync.
    tessaly::test::pump(50);
    EXPECT_EQ(xpRows().size(), 1);
    EXPECT_EQ(mirrored.size(), 1);
    EXPECT_EQ(synced, (QStringList{s("ana"), s("ben")}));
}

TEST(ArcadeXpPayload, MetricsOnlyWhenThereAreAny) {
    // An empty metrics object leaves the key out altogether, while an XP of 0 stays in the
    // payload.
    const Json bare =
        arcade::ArcadeSyncQueue::xpEventPayload(s("hangman"), Json::object(), s("e1"), s("ana"), 0);
    EXPECT_EQ(
        bare,
        (Json{
            {"studentSlug", "ana"}, {"xp", 0}, {"reason", "arcade_hangman"}, {"sessionId", "e1"}}));
}

struct ArcadeXpMirror : app::cloud::test::DocumentStoreTest {
    std::shared_ptr<app::cloud::DocumentStore> documents;
    void SetUp() override {
        app::cloud::test::DocumentStoreTest::SetUp();
        // The base fixture's store is moved from here, so tests have to go through `documents`.
        documents = std::shared_ptr<app::cloud::DocumentStore>(std::move(store));
    }
    // A missing document is no error here: its snapshot has `exists` false.
    app::cloud::DocumentSnapshot at(const char* path) {
        return run(documents->get(app::cloud::DocumentRef::at(s(path))));
    }
};

TEST_F(ArcadeXpMirror, TheAwardIsCopiedOnceAndNotForZeroOrTheRewardsAccount) {
    // The callback says whether the player is held back from the mirror; true stops the copy.
    const auto open = [](QString) -> QCoro::Task<bool> { co_return false; };
    const auto blocked = [](QString) -> QCoro::Task<bool> { co_return true; };
    run(documents->set(app::cloud::DocumentRef::at(s("student_progress/ana")),
                       {{s("xp_total"), 10}, {s("xp_lesson_total"), 30}, {s("xp_game_total"), 5}},
                       app::cloud::SetMode::Overwrite));
    // The same event is sent twice. Game XP goes from 5 to 11 and not to 17, so the second call
    // adds nothing.
    for (int i = 0; i < 2; ++i)
        run(arcade::mirrorArcadeXpToCloud(documents, open, s("bee:1"), s("spelling_bee"),
                                          Json{{"score", 3}}, s("ana"), 6));
    run(arcade::mirrorArcadeXpToCloud(documents, open, s("bee:0"), s("spelling_bee"),
                                      Json::object(), s("ana"), 0));
    run(arcade::mirrorArcadeXpToCloud(documents, blocked, s("bee:2"), s("spelling_bee"),
                                      Json::object(), s("ana"), 4));
    const auto progress = at("student_progress/ana");
    // 41 is 30 lesson XP plus 11 game XP. The total is worked out from its parts; adding 6 to the
    // stored 10 would give 16.
    EXPECT_EQ(progress.get(s("xp_total")), app::cloud::FieldValue(qint64(41)));
    EXPECT_EQ(progress.get(s("xp_game_total")), app::cloud::FieldValue(qint64(11)));
    // The calls for bee:0 and bee:2 came later but did not replace this id.
    EXPECT_EQ(progress.get(s("last_game_event_id")), app::cloud::FieldValue(s("bee:1")));
    const auto award = at("student_progress/ana/game_awards/bee:1");
    EXPECT_TRUE(award.exists);
    EXPECT_EQ(award.get(s("xp_awarded")), app::cloud::FieldValue(qint64(6)));
    EXPECT_EQ(award.get(s("gameId")), app::cloud::FieldValue(s("spelling_bee")));
    EXPECT_FALSE(at("student_progress/ana/game_awards/bee:0").exists);
    EXPECT_FALSE(at("student_progress/ana/game_awards/bee:2").exists);
}
