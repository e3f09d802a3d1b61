/*
 * Exercises the word and memory journals over a temporary database, and the recovery queue on its
 * own. Small builders make sessions and boards, and lists of steps feed them to the journals and
 * compare the resulting failure text. Steps in one list share their journals, so a result depends
 * on the steps before it and their order matters. What was stored is then read back, partly
 * through the journal and partly by plain SQL, so that a wrong write cannot hide behind a matching
 * wrong read.
 */
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/memory_reward_session.h"
#include "app/features/gamification/rounds/reward_recovery_queue.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/features/gamification/rounds/word_reward_session.h"
#include "tests/rounds/journal_rows.h"
#include "tests/rounds/round_fixtures.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using gamification::MemoryRewardSession;
using gamification::WordRewardJournal;
using gamification::WordRewardSession;
using test::failureText;
using test::runTask;

namespace {

// Goes both into the parsed sessions and into the journal queries. The two uses must carry the
// same text, or rows saved through a session would not be found by owner.
const QString kJournalOwner = QStringLiteral(R"(["u1","t1","c1"])");
const QString kJournalLearner = QStringLiteral("ana");

// Gives each test its own database. The constructor has to open it before creating the tables, and
// waits for both, so a test body starts with the schema in place.
struct Journals {
    test::TempDatabase tmp;
    Journals() {
        runTask(tmp.helper().open());
        runTask(tmp.helper().ensureTablesExist());
    }
    // Asks the schema catalogue, so it can tell a table that was never created from one that is
    // merely empty.
    bool hasTable(const char* name) const {
        return tmp.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"),
                         {QLatin1String(name)})
                   .toInt() == 1;
    }
    QString moves(const char* table, const QString& id) const {
        return test::journalledMoves(tmp, table, id);
    }
};

// Builds a session of words w0, w1 and so on. The same selection goes into the document and into
// parse, and the word count sets how many moves the journal takes: with 2 words, indexes 0 and 1
// are allowed and 2 is refused.
WordRewardSession beeSession(const std::string& id, int words, bool reorder = false) {
    const Json sel{{"game", "bee"}, {"language", "en"}, {"level", 3}};
    Json list = Json::array();
    for (int i = 0; i < words; ++i)
        list.push_back(test::issuedWord("w" + std::to_string(i)));
    Json doc = test::wordRound(sel, list, id);
    if (reorder) {
        // Json keeps keys in insertion order, so copying "words" first and the rest after it
        // yields equal content with different text. That is what lets a test tell a comparison of
        // text from a comparison of values.
        Json moved = Json::object();
        moved["words"] = doc["words"];
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "words")
                moved[it.key()] = it.value();
        doc = moved;
    }
    return WordRewardSession::parse(doc, test::cachedAccount(), kJournalOwner, sel,
                                    QString::fromStdString(id));
}

// Builds a level 1 board of four cards in two pairs. Level and card mode appear both in the
// document and as arguments to parse, so change them together.
MemoryRewardSession board(const std::string& id) {
    Json doc = test::issuedBase(id);
    doc["level"] = 1;
    doc["cardMode"] = "pictures";
    doc["board"] = Json::array({0, 1, 1, 0});
    return MemoryRewardSession::parse(doc, test::cachedAccount(), QStringLiteral("pictures"),
                                      std::nullopt, 1, kJournalOwner, 2,
                                      QString::fromStdString(id));
}

// Alternates [0,1] and [1,0], so turns(3) is [[0,1],[1,0],[0,1]]. A shorter list is therefore a
// prefix of a longer one, which the snapshot steps rely on: turns(10) agrees with the first ten
// entries of turns(4096).
Json turns(int count, Json last = Json()) {
    Json out = Json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(Json::array({i % 2 == 0 ? 0 : 1, i % 2 == 0 ? 1 : 0}));
    if (!last.is_null())
        out.push_back(last);
    return out;
}

} // namespace

// Checks that evidence once journalled can be repeated or extended but not altered, first step by
// step on one session and one board, then on rows marked complete.
TEST(RoundJournal, KeepsTheOriginalEvidence) {
    Journals j;
    WordRewardJournal words(j.tmp.helper());
    // The memory journal is the same class as the word journal with another Kind. It takes whole
    // turn lists through snapshot, where the word journal appends one move at a time.
    WordRewardJournal memory(j.tmp.helper(), WordRewardJournal::Kind{true, false});
    // Two words make index 1 the last move this session can take, which the limit steps below
    // depend on.
    const auto s1 = beeSession("s1", 2);
    const auto b1 = board("b1");
    runTask(words.save(kJournalLearner, s1));
    runTask(memory.save(kJournalLearner, b1));
    // A step whose text is left as {} must succeed; otherwise the failure must carry exactly the
    // given text.
    struct Step {
        const char* name;
        // A QCoro task begins running as soon as it is created. Holding a function instead delays
        // each step until the loop reaches it, which keeps the steps in order.
        std::function<QCoro::Task<void>()> run;
        QString text;
    };
    const std::vector<Step> steps = {
        {"the same session twice", [&] { return words.save(kJournalLearner, s1); }, {}},
        {"the same session in another key order",
         [&] { return words.save(kJournalLearner, beeSession("s1", 2, true)); },
         WordRewardJournal::kChanged},
        {"a move at the end",
         [&] {
             // Index 0 equals the current length of the list, so this is a plain append and the
             // list becomes [{"input":"w0"}].
             return words.append(kJournalLearner, s1, 0, Json{{"input", "w0"}});
         },
         {}},
        {"the same move again",
         [&] {
             // An index already filled accepts the identical move without adding anything, so a
             // caller that is unsure whether a move was stored can send it again.
             return words.append(kJournalLearner, s1, 0, Json{{"input", "w0"}});
         },
         {}},
        {"another move there",
         [&] {
             // Same index but other content: the stored move wins and the call fails, instead of
             // overwriting it.
             return words.append(kJournalLearner, s1, 0, Json{{"input", "x"}});
         },
         WordRewardJournal::kCannotChange},
        {"the same keys in another order",
         [&] {
             return words.append(kJournalLearner, s1, 0,
                                 Json{{"revealed", false}, {"input", "w0"}});
         },
         WordRewardJournal::kCannotChange},
        {"a gap after the end", [&] { return words.append(kJournalLearner, s1, 2, Json("z")); },
         WordRewardJournal::kOrder},
        {"a negative index", [&] { return words.append(kJournalLearner, s1, -1, Json("z")); },
         WordRewardJournal::kOrder},
        {"the last move the round allows",
         [&] { return words.append(kJournalLearner, s1, 1, Json("y")); },
         {}},
        {"past the round's limit", [&] { return words.append(kJournalLearner, s1, 2, Json("z")); },
         WordRewardJournal::kOrder},
        {"a move of a session never saved",
         [&] { return words.append(kJournalLearner, beeSession("s9", 2), 0, Json("z")); },
         WordRewardJournal::kMissingSession},
        {"another field",
         [&] { return words.mark(kJournalLearner, s1, QStringLiteral("moves"), 1); },
         WordRewardJournal::kField},
        {"4096 turns",
         [&] { return memory.snapshot(kJournalLearner, b1, turns(4096), false); },
         {}},
        {"4097 turns", [&] { return memory.snapshot(kJournalLearner, b1, turns(4097), false); },
         WordRewardJournal::kTooMuch},
        {"an older, shorter list",
         [&] { return memory.snapshot(kJournalLearner, b1, turns(10), false); },
         {}},
        {"a list that changes a turn",
         [&] {
             // Keeps the length at 4096 and changes only turn 5, from [1,0] to [1,2]. The refusal
             // must therefore come from comparing the turns themselves and not the lengths.
             Json changed = turns(4096);
             changed[5] = Json::array({1, 2});
             return memory.snapshot(kJournalLearner, b1, changed, false);
         },
         WordRewardJournal::kCannotChange},
        {"complete at the same length",
         [&] { return memory.snapshot(kJournalLearner, b1, turns(4096), true); },
         {}},
        {"the same length again, not complete",
         [&] { return memory.snapshot(kJournalLearner, b1, turns(4096), false); },
         {}},
        {"a board never saved",
         [&] { return memory.snapshot(kJournalLearner, board("b9"), turns(1), true); },
         WordRewardJournal::kMissingIssued},
    };
    // Both the call and the wait run inside failureText, so an exception is caught whichever of
    // them raises it. The step name in the message identifies the failing entry.
    for (const Step& s : steps)
        EXPECT_EQ(failureText([&] { runTask(s.run()); }), s.text) << s.name;
    // Only the two accepted new moves are there: the repeat added no second entry, and the refused
    // ones left no trace.
    EXPECT_EQ(j.moves("rewards_word_journal", "s1"), QStringLiteral(R"([{"input":"w0"},"y"])"));
    // No WHERE is needed, since b1 is the only board saved so far and b9 was refused. The value is
    // still 1 although the last accepted snapshot passed false, so completion is not undone by a
    // late, incomplete list.
    EXPECT_EQ(j.tmp.value(QStringLiteral("SELECT complete FROM rewards_memory_journal_v1")).toInt(),
              1);
    // The list of 10 was accepted but did not cut the stored one, and the list of 4097 was refused
    // whole instead of being shortened to fit.
    EXPECT_EQ(json::parse(j.moves("rewards_memory_journal_v1", "b1").toUtf8())->size(), 4096u);

    // A complete row takes no further move and no longer list.
    const auto s2 = beeSession("s2", 3);
    // With three words, index 0 is free and within the round's limit. Being complete is then the
    // only ground left for refusing the append.
    runTask(words.save(kJournalLearner, s2));
    runTask(words.mark(kJournalLearner, s2, QStringLiteral("complete"), 1));
    EXPECT_EQ(failureText([&] { runTask(words.append(kJournalLearner, s2, 0, Json("a"))); }),
              WordRewardJournal::kOrder);
    // Board b1 showed that a complete row accepts its own list again. Here a complete list of two
    // turns is followed by one of three, which must fail although the first two turns agree.
    const auto b2 = board("b2");
    runTask(memory.save(kJournalLearner, b2));
    runTask(memory.snapshot(kJournalLearner, b2, turns(2), true));
    EXPECT_EQ(failureText([&] { runTask(memory.snapshot(kJournalLearner, b2, turns(3), true)); }),
              WordRewardJournal::kCompleted);
    // The stored session keeps the issued key order and ends with the owner.
    const auto stored = json::parse(
        j.tmp
            .value(QStringLiteral("SELECT session FROM rewards_word_journal WHERE session_id = "
                                  "'s1'"))
            .toString()
            .toUtf8());
    // The refused save of s1 had "words" as its first key, so finding "sessionId" here also shows
    // that it did not replace the stored text.
    EXPECT_EQ(stored->begin().key(), "sessionId");
    EXPECT_EQ(stored->back(), kJournalOwner.toStdString());
    EXPECT_EQ(runTask(words.moves(kJournalLearner, s1)), Json::parse(R"([{"input":"w0"},"y"])"));
}

// Follows such a row through its life: read as it is, checked against its own list, then extended,
// at which point its moves go to the moves table.
TEST(RoundJournal, RowsJournalledAsOneListStayReadable) {
    // Rows of an earlier version hold their whole move list in the row itself.
    Journals j;
    WordRewardJournal words(j.tmp.helper());
    WordRewardJournal memory(j.tmp.helper(), WordRewardJournal::Kind{true, false});
    // Three words leave index 2 open after the two listed moves, so the row can still grow.
    const auto s1 = beeSession("s1", 3);
    const auto b1 = board("b1");
    runTask(words.save(kJournalLearner, s1));
    runTask(memory.save(kJournalLearner, b1));
    // The normal save creates the row first, because an UPDATE on a missing row would change
    // nothing. Only the moves column is then replaced with a list.
    j.tmp.exec(QStringLiteral("UPDATE rewards_word_journal SET moves = ? WHERE session_id = 's1'"),
               {QStringLiteral(R"([{"input":"w0"},"y"])")});
    j.tmp.exec(
        QStringLiteral("UPDATE rewards_memory_journal_v1 SET moves = ? WHERE session_id = 'b1'"),
        {QString::fromUtf8(json::dump(turns(3)))});
    EXPECT_EQ(runTask(words.moves(kJournalLearner, s1)), Json::parse(R"([{"input":"w0"},"y"])"));

    struct Step {
        const char* name;
        std::function<QCoro::Task<void>()> run;
        QString text;
    };
    const std::vector<Step> steps = {
        {"a listed move again",
         [&] { return words.append(kJournalLearner, s1, 1, Json("y")); },
         {}},
        {"another move at a listed index",
         [&] { return words.append(kJournalLearner, s1, 0, Json("z")); },
         WordRewardJournal::kCannotChange},
        {"a gap after the list", [&] { return words.append(kJournalLearner, s1, 3, Json("z")); },
         WordRewardJournal::kOrder},
        {"the next move", [&] { return words.append(kJournalLearner, s1, 2, Json("x")); }, {}},
        {"the new move again", [&] { return words.append(kJournalLearner, s1, 2, Json("x")); }, {}},
        {"a board list changing a listed turn",
         [&] {
             // Turn 1 lies within the three turns written into the row, so this conflict has to be
             // found against the row's own list.
             Json changed = turns(4);
             changed[1] = Json::array({1, 2});
             return memory.snapshot(kJournalLearner, b1, changed, false);
         },
         WordRewardJournal::kCannotChange},
        {"the board's next turn",
         [&] { return memory.snapshot(kJournalLearner, b1, turns(4), false); },
         {}},
        {"a board list changing the new turn",
         [&] {
             // Turn 3 was added by the step before, so this conflict has to be found against a
             // turn the journal stored itself. The refused call also passes true, yet must not
             // complete the row, as the next step still extends it.
             Json changed = turns(5);
             changed[3] = Json::array({1, 2});
             return memory.snapshot(kJournalLearner, b1, changed, true);
         },
         WordRewardJournal::kCannotChange},
        {"the board complete",
         [&] { return memory.snapshot(kJournalLearner, b1, turns(5), true); },
         {}},
    };
    for (const Step& s : steps)
        EXPECT_EQ(failureText([&] { runTask(s.run()); }), s.text) << s.name;

    // The two listed moves come first and the appended one last, so moving the list to its new
    // place kept its order.
    EXPECT_EQ(j.moves("rewards_word_journal", "s1"), QStringLiteral(R"([{"input":"w0"},"y","x"])"));
    EXPECT_EQ(runTask(words.moves(kJournalLearner, s1)),
              Json::parse(R"([{"input":"w0"},"y","x"])"));
    // Once it takes a move, the row's list lives in the moves table alone.
    EXPECT_EQ(j.tmp.value(QStringLiteral("SELECT moves FROM rewards_word_journal")).toString(),
              u"[]");
    // Two listed moves plus one appended make 3. Fewer would mean the old list was not carried
    // over; more would mean that repeating "x" was stored twice.
    EXPECT_EQ(j.tmp
                  .value(QStringLiteral("SELECT COUNT(*) FROM rewards_round_moves_v1 WHERE "
                                        "journal = 'rewards_word_journal'"))
                  .toInt(),
              3);
    // The last step completed b1 and nothing has settled it, so it is pending. Its moves must come
    // back as one list with the same text as the full turns, wherever they are kept.
    const auto pending = runTask(memory.pending(kJournalOwner, kJournalLearner));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].value(QStringLiteral("moves")).toString(),
              QString::fromUtf8(json::dump(turns(5))));
    EXPECT_EQ(runTask(memory.row(kJournalOwner, kJournalLearner, QStringLiteral("b1")))
                  ->value(QStringLiteral("moves")),
              pending[0].value(QStringLiteral("moves")));
}

// Covers start intents, which let a repeated start reuse its first id, and then which rows and
// learners count as pending.
TEST(RoundJournal, PendingRowsAndStartIntents) {
    Journals j;
    WordRewardJournal words(j.tmp.helper());
    // Acknowledging with no intent stored must do nothing, and must not create the intents table,
    // which the fixture's schema does not include.
    EXPECT_NO_THROW(
        runTask(words.acknowledgeStart(kJournalOwner, kJournalLearner, QStringLiteral("s1"))));
    EXPECT_FALSE(j.hasTable("rewards_word_start_intents_v1"));

    // Only the order of top-level keys is ignored when selections are matched. The second value
    // reorders those and gets "first" back; the third swaps x and y inside "nested", counts as a
    // different selection and keeps its own id.
    const Json a = Json::parse(R"({"game":"quandra","band":2,"nested":{"x":1,"y":2}})");
    const Json sameTop = Json::parse(R"({"nested":{"x":1,"y":2},"band":2,"game":"quandra"})");
    const Json otherNested = Json::parse(R"({"game":"quandra","band":2,"nested":{"y":2,"x":1}})");
    EXPECT_EQ(
        runTask(words.startIntent(kJournalOwner, kJournalLearner, a, QStringLiteral("first"))),
        u"first");
    EXPECT_EQ(runTask(words.startIntent(kJournalOwner, kJournalLearner, sameTop,
                                        QStringLiteral("second"))),
              u"first");
    EXPECT_EQ(runTask(words.startIntent(kJournalOwner, kJournalLearner, otherNested,
                                        QStringLiteral("third"))),
              u"third");
    // The same selection under another learner is a separate intent, so "first" is not returned
    // here.
    EXPECT_EQ(runTask(words.startIntent(kJournalOwner, QStringLiteral("bo"), a,
                                        QStringLiteral("fourth"))),
              u"fourth");
    // Acknowledging ends the intent, so the same selection then takes the newly offered id instead
    // of the old one.
    runTask(words.acknowledgeStart(kJournalOwner, kJournalLearner, QStringLiteral("first")));
    EXPECT_EQ(
        runTask(words.startIntent(kJournalOwner, kJournalLearner, a, QStringLiteral("fifth"))),
        u"fifth");

    // Only complete rows that are not settled either way are pending.
    const std::vector<std::tuple<std::string, const char*, int, int>> rows = {
        {"p1", "ana", 1, 0},
        {"open", "ana", 0, 0},
        {"done", "ana", 1, 1},
        {"gone", "ana", 1, -1},
        {"p2", "bo", 1, 0}};
    for (const auto& [id, slug, complete, settled] : rows) {
        // Each row is saved before it is marked, as the marks apply to an existing row. Of ana's
        // four rows only p1 is left pending: "open" is not complete, and settled values 1 and -1
        // both rule a row out.
        const auto s = beeSession(id, 1);
        const QString learner = QLatin1String(slug);
        runTask(words.save(learner, s));
        runTask(words.mark(learner, s, QStringLiteral("complete"), complete));
        runTask(words.mark(learner, s, QStringLiteral("settled"), settled));
    }
    const auto pending = runTask(words.pending(kJournalOwner, kJournalLearner));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].value(QStringLiteral("session_id")).toString(), u"p1");
    auto players = runTask(words.pendingPlayers(kJournalOwner));
    // Sorted so that the comparison does not depend on the order in which learners are returned.
    players.sort();
    EXPECT_EQ(players, (QStringList{"ana", "bo"}));
    EXPECT_TRUE(runTask(words.pendingPlayers(QStringLiteral("other"))).isEmpty());
    EXPECT_FALSE(runTask(words.row(kJournalOwner, kJournalLearner, QStringLiteral("missing"))));
}

// Shows that callers with the same kind, owner, learner and revision share one run and its
// failure, and that a finished run is not reused.
TEST(RoundJournal, RecoveryQueueJoinsTheRunningRecovery) {
    gamification::RewardRecoveryQueue queue;
    int started = 0;
    // Stays closed until all three waiters are in place. Without it a run could end before the
    // next caller arrives, and nothing would be left to join.
    async::Gate release;
    const auto task = [&]() -> QCoro::Task<void> {
        ++started;
        co_await release.wait();
        throw gamification::RewardStateError(QStringLiteral("offline"));
    };
    int failures = 0;
    // Each waiter counts the failure it receives itself, so the total shows how many callers were
    // told, while started shows how many runs there were.
    auto waiter = [&](int revision) -> QCoro::Task<void> {
        try {
            auto run =
                queue.run(QStringLiteral("word"), kJournalOwner, task, revision, kJournalLearner);
            co_await std::move(run);
        } catch (const TessalyException&) {
            ++failures;
        }
    };
    auto first = waiter(1);
    auto second = waiter(1);
    auto third = waiter(2); // a new scope revision runs on its own
    // The first waiter starts a run, the second joins it and the third starts another for revision
    // 2, hence 2 runs for 3 callers.
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(queue.running(QStringLiteral("word"), kJournalOwner, 1, kJournalLearner));
    release.open();
    // Two runs must give three failures: the joined caller receives the exception as well.
    test::waitUntil([&] { return failures == 3; });
    EXPECT_EQ(failures, 3);
    EXPECT_FALSE(queue.running(QStringLiteral("word"), kJournalOwner, 1, kJournalLearner));
    // The gate is already open and the earlier run is gone from the queue, so the same arguments
    // start a third run, even though the last one failed.
    auto again = waiter(1);
    EXPECT_EQ(started, 3);
}
