/*
 * Drives the bee controller against a real temporary database, with fakes in place of the voice
 * and the reward flow. A round goes start, hear the word, draft, submit, next, and the controller
 * saves a checkpoint of it as it goes. Calling make() again builds a new controller over the same
 * database and rewards, which is how a restart is tested. The tests then check which answers
 * count, what is written and in what order, and what happens when speech, the journal or a save
 * fails or comes late.
 */
#include "app/core/async.h"
#include "app/core/utf8_text.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/spelling_bee/bee_controller.h"
#include "app/features/spelling_bee/bee_progress_store.h"
#include "app/features/spelling_bee/bee_voice.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
using namespace tessaly::json;
namespace tt = tessaly::test;

namespace {

// Speaks at once, or holds the answer until the test releases it.
struct FakeVoice : BeeVoice {
    QStringList said;
    int stops = 0;
    int retries = 0;
    bool answer = true;
    // While true, speak() stops at a gate kept in held until something opens it.
    bool hold = false;
    bool speaking_ = false;
    bool disposed = false;
    std::shared_ptr<async::Gate> held;

    QCoro::Task<bool> speak(QString text, QString, bool) override {
        said << text;
        speaking_ = true;
        Q_EMIT changed();
        if (hold) {
            auto gate = std::make_shared<async::Gate>();
            held = gate;
            auto w = gate->wait();
            co_await std::move(w);
        }
        speaking_ = false;
        // The answer is read only now, after the gate, so a test can change the outcome of speech
        // that is already waiting.
        co_return answer;
    }
    QCoro::Task<bool> speakRecorded(QString address, QString l, bool slow) override {
        auto t = speak(address, l, slow);
        co_return co_await std::move(t);
    }
    void retryCloud() override { ++retries; }
    QCoro::Task<void> stop() override {
        ++stops;
        co_return;
    }
    void dispose() override { disposed = true; }
    // held is emptied before the gate opens, so a new gate set by the resumed code is not lost.
    void release() {
        if (held)
            std::exchange(held, nullptr)->open();
    }
    bool speaking() const override { return speaking_; }
    bool audible() const override { return speaking_; }
    QString voiceLabel() const override { return s("Bee voice"); }
    std::optional<QString> notice() const override { return std::nullopt; }
    std::optional<QString> errorText() const override { return std::nullopt; }
};

// The reward flow: issues a session of the given words and keeps its journal.
struct FakeRewards : BeeRewards {
    // When set, the session counts as issued by the reward flow: sessionId(), newRewards() and
    // rewardOwner() all follow from it.
    std::optional<QString> issuedId;
    Json words = Json::array();
    // Outlives a controller, because make() reuses the fake, and so plays the part of the stored
    // journal.
    Json journal = Json::array();
    bool failRecord = false;
    bool failPrepare = false;
    int checks = 0;
    int finishes = 0;
    int slowChecks = 0; // the next checks wait 300 ms
    QStringList prepared;

    QCoro::Task<void> prepare(QString id, Json selection, bool alreadyStarted, bool,
                              std::optional<QString>) override {
        // Each call leaves its id with :new or :restored, which shows whether the controller took
        // up an earlier session. The note is made before a failure is thrown.
        prepared << id + (alreadyStarted ? s(":restored") : s(":new"));
        EXPECT_EQ(selection["game"], "bee");
        if (failPrepare)
            throw TessalyException(s("Refresh this learner\u2019s rewards account."));
        co_return;
    }
    QCoro::Task<void> acknowledgeStart() override { co_return; }
    QCoro::Task<void> record(int index, Json move) override {
        if (failRecord)
            throw TessalyException(s("journal refused"));
        // Moves must come in order with no gap or repeat: with an empty journal the index has to
        // be 0.
        EXPECT_EQ(index, int(journal.size()));
        journal.push_back(move);
        co_return;
    }
    QCoro::Task<Json> restore() override {
        const Json j = journal;
        co_return j;
    }
    QCoro::Task<void> finish() override {
        ++finishes;
        co_return;
    }
    QCoro::Task<void> check() override {
        ++checks;
        // Each slow check uses up one of slowChecks and waits; once none are left, checks return
        // at once.
        if (slowChecks > 0) {
            --slowChecks;
            auto d = async::delay(std::chrono::milliseconds(300));
            co_await std::move(d);
        }
    }
    void recoverInBackground() override {}
    std::optional<QString> sessionId() const override { return issuedId; }
    Json sessionWords() const override { return words; }
    bool newRewards() const override { return issuedId.has_value(); }
    std::optional<QString> rewardOwner() const override {
        return issuedId ? std::optional<QString>(s("owner-1")) : std::nullopt;
    }
    std::optional<BeeRewardResult> result() const override { return std::nullopt; }
    std::optional<QString> notice() const override { return std::nullopt; }
};

QList<BeeWord> wordsOf(const QStringList& texts) {
    QList<BeeWord> out;
    for (const QString& t : texts) {
        BeeWord w;
        w.text = t;
        w.source = s("test");
        out << w;
    }
    return out;
}

struct Bee : tt::ProcessStateFixture {
    tt::TempDatabase db;
    std::shared_ptr<FakeVoice> voice;
    std::shared_ptr<FakeRewards> rewards;
    std::shared_ptr<BeeController> bee;
    QStringList cues;
    QStringList words{s("cat"), s("dog"), s("sun")};

    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        tt::runTask(db.helper().open());
        tt::runTask(db.helper().ensureGameProgressTable());
        tt::runTask(db.helper().ensureStudentGameAwardsTable());
        // Each insert or update of a progress row adds one row here, so repeated saves of the same
        // progress row can still be counted. The tables above must exist first, as SQLite refuses
        // a trigger on a missing table.
        db.exec(s("CREATE TABLE progress_writes (n INTEGER)"));
        db.exec(s("CREATE TRIGGER count_insert AFTER INSERT ON arcade_game_progress BEGIN "
                  "INSERT INTO progress_writes VALUES (1); END"));
        db.exec(s("CREATE TRIGGER count_update AFTER UPDATE ON arcade_game_progress BEGIN "
                  "INSERT INTO progress_writes VALUES (1); END"));
    }
    void TearDown() override {
        if (bee)
            bee->dispose();
        bee.reset();
        tt::ProcessStateFixture::TearDown();
    }

    // A second call acts as a restart of the application: the old controller is disposed, while
    // the database and the rewards fake stay, so load() can find the earlier round. The voice is
    // new each time. Without rewards a null pointer is passed, even if a fake exists.
    std::shared_ptr<BeeController> make(bool withRewards = false) {
        if (bee)
            bee->dispose();
        voice = std::make_shared<FakeVoice>();
        if (withRewards && !rewards)
            rewards = std::make_shared<FakeRewards>();
        arcade::ArcadeXpLinks links;
        links.syncPlayer = [](QString) {};
        links.queueXpEvent = [](QString, Json, QString, QString, qint64) -> QCoro::Task<void> {
            co_return;
        };
        links.mirror = [](QString, QString, Json, QString, qint64) -> QCoro::Task<void> {
            co_return;
        };
        auto xp = std::make_shared<arcade::ArcadeXpStore>(db.helper(), links);
        auto store = std::make_shared<DatabaseBeeProgressStore>(
            db.helper(), s("ana"), BeeProgressStore::kGameId, false, xp);
        BeeSelection content;
        auto repo =
            std::make_shared<BeeWordRepository>(bundledBeeAssets(), content, wordsOf(words));
        bee = std::make_shared<BeeController>(
            BeeSelection{}, [this](const QString& cue) { cues << cue; }, repo,
            withRewards ? std::shared_ptr<BeeRewards>(rewards) : nullptr, store, voice);
        tt::runTask(bee->load());
        return bee;
    }

    int writes() {
        auto count = db.helper().read([](db::ReadTx& tx) {
            return tx.selectValue(s("SELECT COUNT(*) FROM progress_writes"), {}).toInt();
        });
        return tt::runTask(std::move(count));
    }
    Json document() {
        auto read = db.helper().getGameProgress(s("ana"), BeeProgressStore::kGameId);
        return tt::runTask(std::move(read));
    }
    // Submits without moving on, which takes a separate next(). zzz is in none of the word lists,
    // so it is wrong.
    void answerCurrent(bool right) {
        const QString text = bee->round()->current().text;
        bee->draft(right ? text : s("zzz"));
        tt::runTask(bee->submit());
    }
};

} // namespace

TEST_F(Bee, SubmitNeedsTheWordHeardAndAnAnswerButRevealDoesNot) {
    make();
    voice->answer = false; // the word was not spoken to its end
    tt::runTask(bee->start());
    ASSERT_TRUE(bee->playing());
    EXPECT_FALSE(bee->heard());
    bee->draft(bee->round()->current().text);
    tt::runTask(bee->submit());
    EXPECT_TRUE(bee->round()->answers.isEmpty()) << "not heard";
    voice->answer = true;
    tt::runTask(bee->listen());
    ASSERT_TRUE(bee->heard());
    EXPECT_TRUE(bee->canAnswer());
    bee->draft(s("   "));
    tt::runTask(bee->submit());
    EXPECT_TRUE(bee->round()->answers.isEmpty()) << "blank";
    // Revealing needs no text: it is recorded as an answer that is revealed and not correct. The
    // single miss cue also shows that the two refused submits gave no cue.
    tt::runTask(bee->submit(true));
    ASSERT_EQ(bee->round()->answers.size(), 1);
    EXPECT_TRUE(bee->round()->answers[0].revealed);
    EXPECT_FALSE(bee->round()->answers[0].correct);
    EXPECT_EQ(cues, QStringList{s("miss")});
    EXPECT_FALSE(bee->canAnswer()) << "answered";
}

TEST_F(Bee, TypingWritesOneCheckpointAfterTheLastKey) {
    make();
    tt::runTask(bee->start());
    // Starting writes on its own, so the count is taken after it.
    const int before = writes();
    bee->draft(s("c"));
    bee->draft(s("ca"));
    // This wait is shorter than the typing delay, and the next key starts the delay again. The 500
    // ms further down leaves room for a stray extra write to show up.
    tt::pump(200);
    bee->draft(s("cab"));
    EXPECT_EQ(writes(), before);
    ASSERT_TRUE(tt::waitUntil([&] { return writes() > before; }));
    tt::pump(500);
    EXPECT_EQ(writes(), before + 1);
    EXPECT_EQ(document()["checkpoint"]["draft"], "cab");
}

TEST_F(Bee, ARestartRestoresTheWordAnswersDraftAndTime) {
    make();
    tt::runTask(bee->start());
    answerCurrent(true);
    tt::runTask(bee->next());
    bee->draft(s("do"));
    // Lets some time pass, so the saved elapsed_ms is above zero and the later comparison means
    // something.
    tt::pump(30);
    tt::runTask(bee->saveProgress());
    const Json saved = document()["checkpoint"];
    const qint64 elapsed = saved["elapsed_ms"].get<qint64>();
    EXPECT_GT(elapsed, 0);
    const QString id = bee->round()->sessionId;

    make(); // the application starts again
    ASSERT_TRUE(bee->round());
    EXPECT_EQ(bee->round()->sessionId, id);
    EXPECT_EQ(bee->round()->index, 1);
    EXPECT_EQ(bee->round()->answers.size(), 1);
    EXPECT_TRUE(bee->round()->answers[0].correct);
    EXPECT_EQ(bee->round()->draft, s("do"));
    EXPECT_EQ(bee->round()->elapsedMs, elapsed);
    // A restored round is paused, so its clock stands at the saved value. resume() has the word
    // spoken again, which marks it heard.
    EXPECT_FALSE(bee->playing());
    tt::runTask(bee->resume());
    EXPECT_TRUE(bee->playing());
    EXPECT_TRUE(bee->heard());
}

TEST_F(Bee, TheJournalBeatsALaggingCheckpoint) {
    rewards = std::make_shared<FakeRewards>();
    rewards->issuedId = s("s-1");
    for (const QString& w : words)
        rewards->words.push_back(Json{{"text", toStd(w)}, {"source", "server"}});
    make(true);
    tt::runTask(bee->start());
    EXPECT_EQ(bee->round()->sessionId, s("bee:s-1"));
    EXPECT_TRUE(bee->round()->newRewards);
    answerCurrent(true); // journalled and saved
    // A second answer reaches the journal, but its checkpoint never lands.
    rewards->journal.push_back(Json{{"input", "dgo"}, {"revealed", false}});

    make(true);
    ASSERT_TRUE(bee->round());
    EXPECT_EQ(rewards->prepared.last(), s("s-1:restored"));
    // The checkpoint alone would give index 1 with one answer. The journal holds two moves, cat
    // right and dgo for dog, so the round is carried on to index 2.
    EXPECT_EQ(bee->round()->index, 2);
    ASSERT_EQ(bee->round()->answers.size(), 2);
    EXPECT_TRUE(bee->round()->answers[0].correct);
    EXPECT_FALSE(bee->round()->answers[1].correct);
    EXPECT_EQ(bee->round()->answers[1].input, s("dgo"));
}

TEST_F(Bee, TheLastNextCompletesTheFlight) {
    make();
    tt::runTask(bee->start());
    for (int i = 0; i < 3; ++i) {
        // Leaves the second word wrong, hence 2 correct words in 1 round.
        answerCurrent(i != 1);
        tt::runTask(bee->next());
    }
    EXPECT_TRUE(bee->completed());
    EXPECT_EQ(bee->progress()["rounds_completed"], 1);
    EXPECT_EQ(bee->progress()["words_correct"], 2);
    EXPECT_EQ(cues.last(), s("complete"));
    EXPECT_FALSE(bee->wordInRange());
    const int writesAfter = writes();
    tt::runTask(bee->resume());
    tt::runTask(bee->saveProgress());
    EXPECT_EQ(writes(), writesAfter) << "a completed round is never saved again";
    tt::runTask(bee->start());
    EXPECT_FALSE(bee->completed()) << "a new flight";
    EXPECT_EQ(bee->round()->index, 0);
}

TEST_F(Bee, GoingToTheBackgroundStopsAndSavesWithoutSpeakingAgain) {
    make();
    tt::runTask(bee->start());
    const int spoken = voice->said.size();
    bee->draft(s("ca"));
    const int before = writes();
    // Leaving saves the draft at once instead of waiting for the typing delay.
    tt::runTask(bee->setActive(false));
    EXPECT_GE(voice->stops, 1);
    EXPECT_GT(writes(), before);
    EXPECT_EQ(document()["checkpoint"]["draft"], "ca");
    EXPECT_FALSE(bee->canAnswer());
    // The word was heard before leaving and stays so, which lets the learner answer without
    // hearing it again.
    tt::runTask(bee->setActive(true));
    EXPECT_EQ(voice->said.size(), spoken);
    EXPECT_TRUE(bee->canAnswer());
}

TEST_F(Bee, ALateVoiceAnswerDoesNotMarkTheNextWordHeard) {
    make();
    tt::runTask(bee->start());
    answerCurrent(true);
    voice->hold = true;
    bool nextDone = false;
    auto goOn = [&]() -> QCoro::Task<void> {
        // next() moves to the second word and then waits in speak(). The lambda has a name, so its
        // captures last as long as the waiting coroutine.
        auto n = bee->next();
        co_await std::move(n);
        nextDone = true;
    };
    auto running = goOn();
    ASSERT_TRUE(tt::waitUntil([&] { return voice->held != nullptr; }));
    // The learner went on meanwhile: the round the word belonged to is replaced.
    voice->speaking_ = false;
    voice->hold = false;
    auto late = std::exchange(voice->held, nullptr);
    // The new round's word is not heard to its end, so heard() starts out false. When the held
    // call then returns true, a change in heard() could come only from that old call.
    voice->answer = false;
    tt::runTask(bee->start());
    EXPECT_FALSE(bee->heard());
    voice->answer = true;
    late->open();
    ASSERT_TRUE(tt::waitUntil([&] { return nextDone; }));
    EXPECT_FALSE(bee->heard()) << "the late answer belonged to another word";
}

TEST_F(Bee, SavesRunInOrderBehindASlowOne) {
    rewards = std::make_shared<FakeRewards>();
    make(true);
    tt::runTask(bee->start());
    // The first save meets the slow check and is still waiting when the second is asked for. Run
    // side by side, the older draft could land last and replace the newer one.
    rewards->slowChecks = 1;
    bee->draft(s("first"));
    bool firstDone = false;
    auto saveFirst = [&]() -> QCoro::Task<void> {
        auto t = bee->saveProgress();
        co_await std::move(t);
        firstDone = true;
    };
    auto first = saveFirst();
    bee->draft(s("second"));
    tt::runTask(bee->saveProgress());
    EXPECT_TRUE(firstDone) << "the second save waited for the first";
    EXPECT_EQ(document()["checkpoint"]["draft"], "second");
}

TEST_F(Bee, AFailingJournalOrSaveKeepsTheLearnerOnTheWord) {
    rewards = std::make_shared<FakeRewards>();
    rewards->issuedId = s("s-2");
    for (const QString& w : words)
        rewards->words.push_back(Json{{"text", toStd(w)}});
    make(true);
    tt::runTask(bee->start());
    rewards->failRecord = true;
    // An answer has to be journalled before it counts. When the journal refuses, the round keeps
    // no answer and the same word can be submitted again.
    answerCurrent(true);
    EXPECT_EQ(bee->error(), s("Your answer could not be saved. Please retry."));
    EXPECT_TRUE(bee->round()->answers.isEmpty()) << "it does not count";
    rewards->failRecord = false;

    // Updates and inserts are both refused, since a save may arrive as either.
    db.exec(s("CREATE TRIGGER refuse BEFORE UPDATE ON arcade_game_progress BEGIN "
              "SELECT RAISE(ABORT, 'refused'); END"));
    db.exec(s("CREATE TRIGGER refuse_insert BEFORE INSERT ON arcade_game_progress BEGIN "
              "SELECT RAISE(ABORT, 'refused'); END"));
    // Now the journal takes the answer and only the checkpoint fails. The answer has to count, or
    // the journal would hold a move that the round does not know.
    answerCurrent(true);
    EXPECT_EQ(bee->error(), s("Your answer needs saving. Please retry."));
    EXPECT_EQ(bee->round()->answers.size(), 1) << "journalled, so it counts";
    tt::runTask(bee->next());
    EXPECT_EQ(bee->round()->index, 0) << "next is refused while the error shows";
    tt::runTask(bee->retrySave());
    EXPECT_EQ(bee->error(), s("Could not save yet. Please retry."));
    db.exec(s("DROP TRIGGER refuse"));
    db.exec(s("DROP TRIGGER refuse_insert"));
    // A save that works clears the error, which is what lets next() move on.
    tt::runTask(bee->retrySave());
    EXPECT_FALSE(bee->error());
    tt::runTask(bee->next());
    EXPECT_EQ(bee->round()->index, 1);
}

TEST_F(Bee, AStartTheRewardServerRefusesShowsTheFlightError) {
    rewards = std::make_shared<FakeRewards>();
    rewards->failPrepare = true;
    make(true);
    tt::runTask(bee->start());
    EXPECT_EQ(bee->error(), s("Could not start this flight. Please try again."));
    EXPECT_FALSE(bee->playing());
    // The message follows the language of the new choice, so the same refusal now reads in
    // Afrikaans.
    bee->choose(BeeSelection{s("af-ZA"), 2, std::nullopt, false});
    tt::runTask(bee->start());
    EXPECT_EQ(bee->error(), s("Die vlug kon nie begin nie. Probeer weer."));
}
