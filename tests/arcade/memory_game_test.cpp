// The memory game: its board, its saved progress, its screen over a fake reward flow, the word
// game's arcade selection and practice store, and the picture atlas.

#include "app/core/preferences.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/memory/memory_board.h"
#include "app/features/memory/memory_progress_store.h"
#include "app/features/quandra/arcade_quandra_practice_store.h"
#include "app/features/quandra/arcade_quandra_selection.h"
#include "app/screens/gamification/arcade/widgets/lumarok_memory_atlas.h"
#include "app/screens/memory/memory_board_view.h"
#include "app/screens/memory/memory_game_screen.h"
#include "app/screens/memory/memory_levels_page.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using memory::MemoryBoard;
using memory::MemoryCardMode;
using memory::MemoryCheckpoint;
using memory::MemoryResult;
using memory::MemoryTurn;
using test::runTask;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A board whose faces lie in pairs side by side: cards 2k and 2k + 1 match.
QList<int> pairedFaces(int pairs) {
    // For example, 3 pairs give 0, 0, 1, 1, 2, 2: turning cards 0 and 1 is a match, cards 0 and 2
    // a miss.
    QList<int> faces;
    for (int i = 0; i < pairs; ++i)
        faces << i << i;
    return faces;
}

// Time moves only when a test sets now, so elapsed times can be compared exactly. The function
// from fn() points back at this object, so the clock must stay in place and outlive the board or
// screen that uses it; the tests declare it first.
struct FakeClock {
    qint64 now = 0;
    std::function<qint64()> fn() {
        return [this] { return now; };
    }
};

// Stands in for the XP store and counts what is booked. The rig hands one instance to all its
// stores, so an event booked through one store is also known to the next.
class CountingBooking : public memory::MemoryXpBooking {
public:
    explicit CountingBooking(db::DBHelper& db) : db_(db) {}
    int booked = 0;
    qint64 xp = 0;

private:
    // Once per event, as the arcade XP store books.
    QCoro::Task<bool> book(QString event, QString slug, Json,
                           db::DBHelper::GameProgressUpdate update, qint64 amount) override {
        // A repeated event leaves before the counters and the write, so neither the XP nor the
        // saved progress changes.
        if (events_.contains(event))
            co_return false;
        // The event is marked before the write is awaited, so a second call arriving during that
        // wait is already refused.
        events_.insert(event);
        ++booked;
        xp += amount;
        // The progress update is written as part of the booking, and true is returned only once
        // that write has ended. The row is the one of kGameId, whatever key the calling store
        // uses.
        auto write = db_.updateGameProgress(slug, memory::MemoryProgressStore::kGameId, update);
        co_await std::move(write);
        co_return true;
    }
    // Only borrowed: the database has to outlive the booking.
    db::DBHelper& db_;
    QSet<QString> events_;
};

// The reward flow as the rewards service would run it, issuing the board it is given.
class FakeMemoryRewards : public memory::MemoryRewards {
public:
    int starts = 0;
    int finishes = 0;
    // One entry per call of record(), each holding the turns passed in that call.
    QList<QList<MemoryTurn>> recorded;
    std::optional<QString> lastSaved;
    // Left empty, start() deals side-by-side pairs for the number of pairs asked for.
    QList<int> board;
    std::optional<QStringList> symbols;
    bool refuse = false;

    QCoro::Task<memory::IssuedMemoryBoard> start(int, int pairs, MemoryCardMode,
                                                 std::optional<QString> version, QString requestId,
                                                 std::optional<QString> saved) override {
        // Counted before a refusal is thrown, so a refused start still shows up as 1 in starts.
        ++starts;
        lastSaved = saved;
        if (refuse)
            throw TessalyException(s("No rewards account."));
        memory::IssuedMemoryBoard out;
        // The caller's request id becomes the session id and goes into the document too: request
        // "b-1" gives {"sessionId":"b-1"}. A resumed screen hands that document back as `saved`,
        // where lastSaved keeps it for the test.
        out.sessionId = requestId;
        out.board = board.isEmpty() ? pairedFaces(pairs) : board;
        out.symbols = symbols;
        out.document = s(R"({"sessionId":"%1"})").arg(requestId);
        Q_UNUSED(version);
        co_return out;
    }
    QCoro::Task<void> record(QList<MemoryTurn> turns) override {
        recorded.append(turns);
        co_return;
    }
    QCoro::Task<memory::MemoryRewardOutcome> finish(QList<MemoryTurn>) override {
        // The outcome is fixed and ignores the turns, so 12 XP and 3000 units in a test can only
        // have come from here.
        ++finishes;
        memory::MemoryRewardOutcome out;
        out.xp = 12;
        out.razurUnits = 3000;
        out.reason = s("eligible");
        co_return out;
    }
};

// Wires the game's services to a temporary database and the fakes. The database is declared first
// because the booking is built from its helper, and so it is also destroyed last. The service
// functions capture this rig, so it must outlive the screens and pages that use them and must not
// be copied.
struct MemoryRig {
    test::TempDatabase database;
    std::shared_ptr<CountingBooking> booking = std::make_shared<CountingBooking>(database.helper());
    std::shared_ptr<FakeMemoryRewards> rewards = std::make_shared<FakeMemoryRewards>();
    int rewardFlows = 0;
    int atlasBuilds = 0;
    std::shared_ptr<screens::MemoryGameServices> services =
        std::make_shared<screens::MemoryGameServices>();
    std::shared_ptr<Preferences> preferences = makeMemoryPreferences();

    MemoryRig() {
        services->progress = [this](QString player, bool practice, QString key) {
            return store(player, practice, key);
        };
        // Counts the flows made, which is separate from the boards started on them. Each flow is
        // the same fake object, so its counters run on across several screens of one rig.
        services->makeRewards = [this](QString, std::optional<Json>, std::optional<Json>) {
            ++rewardFlows;
            return std::shared_ptr<memory::MemoryRewards>(rewards);
        };
        // Every audio call finishes at once without a sound, so no test waits for playback.
        services->makeAudio = [this] {
            auto quiet = []() -> QCoro::Task<void> { co_return; };
            return std::make_shared<screens::MemoryAudioController>(
                [](QString) -> QCoro::Task<void> { co_return; }, quiet, quiet, preferences);
        };
        // A plain image of the real atlas's size, 1024 × 512, so the screen tests need neither the
        // font nor the portraits. The count shows how often a screen asked for it.
        services->buildAtlas = [this]() -> QCoro::Task<QImage> {
            ++atlasBuilds;
            QImage atlas(1024, 512, QImage::Format_ARGB32_Premultiplied);
            atlas.fill(Qt::darkBlue);
            co_return atlas;
        };
    }

    std::shared_ptr<memory::MemoryProgressStore>
    store(const QString& player = s("kiran"), bool practice = false,
          const QString& key = memory::MemoryProgressStore::kGameId) {
        // Each call makes a new store over the same database and booking. What one store saved can
        // therefore be read through another, as after a restart.
        return std::make_shared<memory::MemoryProgressStore>(database.helper(), player, practice,
                                                             key, booking);
    }
};

// Waits until the screen has dealt its board.
void waitReady(const screens::MemoryGameScreen& screen) {
    // Waits at most about one second, 200 steps of 5 ms. qWait keeps the event loop running, which
    // the screen's start-up tasks need in order to finish.
    for (int i = 0; i < 200 && !screen.ready(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(screen.ready());
}

// Turns every pair of a side-by-side board.
void solve(screens::MemoryGameScreen& screen) {
    for (int card = 0; card + 1 < screen.board()->faces().size(); card += 2) {
        screen.turnCard(card);
        screen.turnCard(card + 1);
    }
}

} // namespace

// ---- the board ------------------------------------------------------------------------------

TEST(MemoryBoardPlay, TwoCardsMakeATurnAndAPairStaysOpen) {
    FakeClock clock;
    // Cards 0 and 2 share a face, and so do 1 and 3, so the first turn below, 0 then 1, is a miss.
    MemoryBoard board({0, 1, 0, 1}, 2, 2, clock.fn());
    EXPECT_EQ(board.flip(0), MemoryBoard::Flip::first);
    EXPECT_EQ(board.flip(0), MemoryBoard::Flip::refused); // the same card twice
    clock.now = 1500;
    EXPECT_EQ(board.flip(1), MemoryBoard::Flip::missed);
    EXPECT_TRUE(board.faceUp(0) && board.faceUp(1));    // a miss shows until hidden
    EXPECT_EQ(board.flip(2), MemoryBoard::Flip::first); // the next flip hides it first
    EXPECT_FALSE(board.faceUp(1));
    // Card 0 can be turned again because the flip of card 2 hid the missed pair and began a new
    // turn.
    EXPECT_EQ(board.flip(0), MemoryBoard::Flip::matched);
    EXPECT_TRUE(board.matched(0) && board.matched(2));
    EXPECT_EQ(board.flip(2), MemoryBoard::Flip::refused); // found cards stay open
    board.flip(1);
    clock.now = 4000;
    EXPECT_EQ(board.flip(3), MemoryBoard::Flip::matched);
    EXPECT_TRUE(board.complete());
    // The three turns are 0-1 missed, 2-0 matched and 1-3 matched. The two refused flips count for
    // nothing, and each turn keeps its cards in the order they were flipped, so the second is {2,
    // 0} and not {0, 2}.
    EXPECT_EQ(board.moves(), 3);
    EXPECT_EQ(board.turns(), (QList<MemoryTurn>{{0, 1}, {2, 0}, {1, 3}}));
    clock.now = 9000; // the clock stops with the last pair
    EXPECT_EQ(board.elapsedMs(), 4000);
}

TEST(MemoryBoardPlay, ThePreviewAndAnInactiveBoardStopTheClock) {
    FakeClock clock;
    MemoryBoard board(pairedFaces(2), 2, 2, clock.fn());
    board.setPreview(true);
    EXPECT_TRUE(board.faceUp(3));
    EXPECT_EQ(board.flip(0), MemoryBoard::Flip::refused);
    clock.now = 2000;
    board.setPreview(false);
    clock.now = 2500;
    // The 2000 ms of the preview are left out: 2500 - 2000 = 500.
    EXPECT_EQ(board.elapsedMs(), 500);
    board.setActive(false);
    clock.now = 9000;
    // Nothing is added after the board went inactive at 2500, although the clock now stands at
    // 9000.
    EXPECT_EQ(board.elapsedMs(), 500);
    EXPECT_EQ(board.flip(0), MemoryBoard::Flip::refused);
}

TEST(MemoryBoardPlay, SavedTurnsReplayOrFail) {
    // No clock is passed, so real time runs on after the restore. That is why the elapsed time is
    // checked as at least 3200 and not as exactly that.
    MemoryBoard board(pairedFaces(2), 2, 2);
    // Card 0 may appear in both turns because the first, 0-2, was a miss. Only the second, 0-1,
    // finds a pair, yet both count as moves.
    board.restore({{0, 2}, {0, 1}}, 3200);
    EXPECT_TRUE(board.matched(0) && board.matched(1));
    EXPECT_EQ(board.moves(), 2);
    EXPECT_GE(board.elapsedMs(), 3200);
    // Three histories that could not have been played: one card turned twice in a turn, a card 4
    // on a board of cards 0 to 3, and card 1 turned again after its pair was found.
    const QList<QList<MemoryTurn>> bad = {{{0, 0}}, {{0, 4}}, {{0, 1}, {1, 2}}};
    for (const auto& turns : bad)
        EXPECT_THROW(board.restore(turns, 0), memory::MemoryHistoryError);
    EXPECT_THROW(MemoryBoard({0, 0, 1}, 3, 1), memory::MemoryArgumentError);
    // Four equal faces fill a 2 × 2 board and are even in number, but are refused as well: a face
    // may not occur four times.
    EXPECT_THROW(MemoryBoard({0, 0, 0, 0}, 2, 2), memory::MemoryArgumentError);
}

// ---- saved progress -------------------------------------------------------------------------

class MemoryProgress : public test::ProcessStateFixture {};

TEST_F(MemoryProgress, ACheckpointReadsBackAndAFinishedBoardCountsOnce) {
    MemoryRig rig;
    auto store = rig.store();
    MemoryCheckpoint saved;
    saved.level = 2;
    saved.sessionId = s("b-1");
    // Card k matches card k + 3, so the saved turn {0, 3} is a found pair. Six cards fit the 2
    // columns by 3 rows, and the symbols below are one for each of the three faces.
    saved.board = {0, 1, 2, 0, 1, 2};
    saved.columns = 2;
    saved.rows = 3;
    saved.turns = {{0, 3}};
    saved.elapsedMs = 4100;
    saved.symbols = QStringList{s("cg2:0,0,0,0"), s("cg2:1,0,0,0"), s("cg2:2,0,0,0")};
    saved.timedStep = 4;
    saved.challengeVersion = s("memory-timed-v1");
    saved.rewardDocument = s(R"({"sessionId":"b-1"})");
    runTask(store->save(saved));
    const auto snapshot = runTask(store->read());
    // The whole checkpoint is compared, so a field lost on the way to the database or back fails
    // here. Checkpoints are kept per card mode, which is why letters has none.
    EXPECT_EQ(snapshot.checkpointFor(MemoryCardMode::pictures), saved);
    EXPECT_FALSE(snapshot.checkpointFor(MemoryCardMode::letters));

    MemoryResult result;
    result.level = 2;
    result.pairs = 3;
    result.moves = 5;
    result.seconds = 9;
    // Three pairs in five moves: 3 / 5 = 0.6.
    result.accuracy = 0.6;
    const auto after = runTask(store->complete(result, s("b-1"), MemoryCardMode::pictures));
    EXPECT_FALSE(after.checkpointFor(MemoryCardMode::pictures));
    // Finishing level 2 opens level 3.
    EXPECT_EQ(after.unlockedLevel, 3);
    EXPECT_EQ(after.bestMoves.value(2), 5);
    EXPECT_EQ(after.boardsCompleted, 1);
    // Three pairs earned 3 XP here; the free play case in the next test earns 2 for two pairs.
    EXPECT_EQ(after.totalXp, 3);
    // The same board again, or its checkpoint saved late, changes nothing.
    runTask(store->complete(result, s("b-1"), MemoryCardMode::pictures));
    runTask(store->save(saved));
    const auto again = runTask(store->read());
    EXPECT_EQ(again.boardsCompleted, 1);
    EXPECT_FALSE(again.checkpointFor(MemoryCardMode::pictures));
    EXPECT_EQ(rig.booking->booked, 1);
}

// Each case differs from free play in one point only, so a wrong result names the condition that
// broke. The board counts as completed in all five; only the XP depends on the case.
TEST_F(MemoryProgress, OnlyFreePlayOfASignedInPlayerBooksLocalXp) {
    struct Case {
        const char* name;
        QString player;
        bool practice;
        QString key;
        bool rewarded;
        bool books;
    };
    const QString stageKey = s("arcade_stage_v2_abc_memory_match_1_1_en_tier1_bundled_timed_v1");
    const Case cases[] = {
        {"free play", s("kiran"), false, memory::MemoryProgressStore::kGameId, false, true},
        {"practice only", s("kiran"), true, memory::MemoryProgressStore::kGameId, false, false},
        {"the guest", s("arcade_guest"), false, memory::MemoryProgressStore::kGameId, false, false},
        {"a stage's key", s("kiran"), false, stageKey, false, false},
        {"a reward board", s("kiran"), false, memory::MemoryProgressStore::kGameId, true, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case gives an empty database and a booking that knows no events.
        // Otherwise the shared session id "x" would make the later cases look like repeats.
        MemoryRig rig;
        auto store = rig.store(c.player, c.practice, c.key);
        MemoryResult result;
        result.pairs = 2;
        result.moves = 2;
        result.rewarded = c.rewarded;
        const auto after = runTask(store->complete(result, s("x"), MemoryCardMode::pictures));
        EXPECT_EQ(rig.booking->booked, c.books ? 1 : 0) << c.name;
        EXPECT_EQ(after.totalXp, c.books ? 2 : 0) << c.name;
        EXPECT_EQ(after.boardsCompleted, 1) << c.name;
    }
}

// ---- the game screen ------------------------------------------------------------------------

class MemoryScreen : public test::ProcessStateFixture {};

TEST_F(MemoryScreen, AnIssuedBoardPlaysExactlyItsSymbolsAndReportsTurnsAndTime) {
    MemoryRig rig;
    FakeClock clock;
    // Step 1 of the first timed rules: a 2 × 2 board.
    rig.rewards->board = {1, 0, 0, 1};
    rig.rewards->symbols = QStringList{s("cg2:3,1,0,0"), s("cg2:4,0,2,0")};
    std::optional<MemoryResult> reported;
    QString reportedSession;
    std::optional<std::pair<qint64, qint64>> reward;
    screens::MemoryGameScreen::Inputs in;
    in.level = 1;
    // A stage's key rather than the game's own, so this board's progress is kept apart from free
    // play.
    in.progress = rig.store(s("kiran"), false, s("arcade_stage_v2_x_bundled_timed_v1"));
    in.timedStep = 1;
    in.clock = clock.fn();
    in.reduceMotion = true;
    // The callbacks write to locals of this test by reference, so those locals are declared before
    // the screen and outlive it.
    in.onReward = [&](qint64 xp, qint64 units) { reward = std::pair(xp, units); };
    in.onResult = [&](MemoryResult r, QString session, MemoryCardMode) -> QCoro::Task<void> {
        reported = r;
        reportedSession = session;
        co_return;
    };
    screens::MemoryGameScreen screen(rig.services, {}, in);
    waitReady(screen);
    EXPECT_TRUE(screen.rewarded());
    EXPECT_EQ(screen.board()->faces(), (QList<int>{1, 0, 0, 1}));
    // The view must show the issued symbols unchanged, since the issued faces refer to them.
    EXPECT_EQ(screen.boardView()->symbols(), rig.rewards->symbols);
    // The timed board shows its faces first; no card turns meanwhile.
    EXPECT_TRUE(screen.board()->preview());
    screen.turnCard(0);
    EXPECT_EQ(screen.board()->moves(), 0);
    // The fake clock still reads 0 when play begins, so from here clock.now is the elapsed time
    // itself.
    screen.endPreview();
    screen.turnCard(0);
    clock.now = 2000;
    screen.turnCard(1); // a miss
    // Turning card 0 again hides the missed pair 0-1 and starts the second turn. On the board 1,
    // 0, 0, 1 the matches are 0-3 and 1-2, so the game ends after three turns.
    screen.turnCard(0);
    screen.turnCard(3);
    screen.turnCard(1);
    clock.now = 5400;
    screen.turnCard(2);
    // The result arrives from a task after the last card, once the reward flow has finished, so
    // the test has to let the event loop run.
    for (int i = 0; i < 200 && !reported; ++i)
        QTest::qWait(5);
    ASSERT_TRUE(reported);
    // The result carries the id of the board that was played, which is what lets the receiver
    // recognise a repeat.
    EXPECT_EQ(reportedSession, screen.sessionId());
    EXPECT_EQ(reported->pairs, 2);
    EXPECT_EQ(reported->moves, 3);
    // 5400 ms are reported as 5 whole seconds; elapsedMs keeps the exact value.
    EXPECT_EQ(reported->seconds, 5);
    EXPECT_EQ(reported->elapsedMs, 5400);
    EXPECT_EQ(reported->timedStep, 1);
    EXPECT_EQ(reported->challengeVersion, s("memory-timed-v1"));
    // Two pairs in three moves.
    EXPECT_DOUBLE_EQ(reported->accuracy, 2.0 / 3.0);
    EXPECT_EQ(reported->xp, 12);
    EXPECT_EQ(reward, (std::pair<qint64, qint64>(12, 3000)));
    EXPECT_EQ(rig.rewards->finishes, 1);
    EXPECT_FALSE(rig.rewards->recorded.isEmpty()); // turns are journalled as they are played
}

// The way back of the stage frame: a board mid-play may go (its checkpoint keeps it); a finished
// board stays until its round has been handed on, so closing never ends that save.
TEST_F(MemoryScreen, AFinishedBoardStaysUntilItsRoundIsHandedOn) {
    MemoryRig rig;
    FakeClock clock;
    rig.rewards->board = {1, 0, 0, 1};
    rig.rewards->symbols = QStringList{s("cg2:3,1,0,0"), s("cg2:4,0,2,0")};
    // Holds the result callback open until the test releases it, which makes the moment between
    // the last card and the finished hand-over long enough to check.
    auto holdResult = std::make_shared<async::Gate>();
    bool told = false;
    screens::MemoryGameScreen::Inputs in;
    in.level = 1;
    in.progress = rig.store(s("kiran"), false, s("arcade_stage_v2_x_bundled_timed_v1"));
    in.timedStep = 1;
    in.clock = clock.fn();
    in.reduceMotion = true;
    in.onResult = [&](MemoryResult, QString, MemoryCardMode) -> QCoro::Task<void> {
        auto opened = holdResult->wait();
        co_await std::move(opened);
        told = true;
    };
    screens::MemoryGameScreen screen(rig.services, {}, in);
    waitReady(screen);
    screen.endPreview();
    screen.turnCard(0);
    screen.turnCard(3);
    // One pair is found and one still open, so the screen may close.
    EXPECT_TRUE(screen.routeMayClose());
    screen.turnCard(1);
    screen.turnCard(2);
    ASSERT_TRUE(screen.board()->complete());
    // About 200 ms for the reward flow to end and the callback to reach the gate. `told` cannot be
    // set before the gate opens, so the check that matters here is that the route stays shut
    // although the board is complete.
    for (int i = 0; i < 40; ++i)
        QTest::qWait(5);
    EXPECT_FALSE(told);
    EXPECT_FALSE(screen.routeMayClose());
    holdResult->open();
    // Opening the gate only lets the callback go on; it finishes in the event loop, so the test
    // waits again.
    for (int i = 0; i < 200 && !told; ++i)
        QTest::qWait(5);
    ASSERT_TRUE(told);
    EXPECT_TRUE(screen.routeMayClose());
}

TEST_F(MemoryScreen, APracticeOnlyBoardAsksForNoRewardSession) {
    MemoryRig rig;
    screens::MemoryGameScreen::Inputs in;
    in.level = 3;
    in.progress = rig.store(s("kiran"), true);
    in.practiceOnly = true;
    // Replaces chance with the highest value each draw allows, so the deal is the same on every
    // run.
    in.draw = [](int bound) { return bound - 1; };
    screens::MemoryGameScreen screen(rig.services, {}, in);
    waitReady(screen);
    // No reward flow is even made, which is stricter than making one and not starting it.
    EXPECT_EQ(rig.rewardFlows, 0);
    EXPECT_EQ(rig.rewards->starts, 0);
    EXPECT_FALSE(screen.rewarded());
    // Level 3 deals 2 × 4 cards.
    EXPECT_EQ(screen.board()->columns() * screen.board()->rows(), 8);
    EXPECT_EQ(rig.atlasBuilds, 1);
    EXPECT_FALSE(screen.boardView()->atlas().isNull());
}

TEST_F(MemoryScreen, ARefusedRewardBoardPlaysAsPractice) {
    MemoryRig rig;
    rig.rewards->refuse = true;
    screens::MemoryGameScreen::Inputs in;
    in.progress = rig.store();
    screens::MemoryGameScreen screen(rig.services, {}, in);
    waitReady(screen);
    // The start was tried once and threw. The screen takes that as a practice board and still
    // becomes ready, telling the player through the notice.
    EXPECT_EQ(rig.rewards->starts, 1);
    EXPECT_FALSE(screen.rewarded());
    // Found by its object name, so renaming the label in the screen breaks this test.
    auto* notice = screen.findChild<QLabel*>(s("memoryNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), screens::MemoryGameScreen::kPracticeNotice);
}

TEST_F(MemoryScreen, ACheckpointResumesAfterARestart) {
    MemoryRig rig;
    QString session;
    QList<int> faces;
    {
        // The inner block ends the first screen before the database is reopened, so the second one
        // can take nothing from it except what was saved.
        screens::MemoryGameScreen::Inputs in;
        in.level = 2;
        in.progress = rig.store();
        screens::MemoryGameScreen screen(rig.services, {}, in);
        waitReady(screen);
        faces = screen.board()->faces();
        session = screen.sessionId();
        screen.turnCard(0);
        screen.turnCard(1);
        // Lets the event loop write the checkpoint before the screen is destroyed; without it the
        // saved turn might not be there to read.
        QTest::qWait(50);
    }
    rig.database.reopen(); // a new run of the program
    const auto snapshot = runTask(rig.store()->read());
    const auto saved = snapshot.checkpointFor(MemoryCardMode::pictures);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->turns, (QList<MemoryTurn>{{0, 1}}));
    screens::MemoryGameScreen::Inputs in;
    in.level = 2;
    in.progress = rig.store();
    in.checkpoint = saved;
    screens::MemoryGameScreen screen(rig.services, {}, in);
    waitReady(screen);
    // The session id has to survive, because it identifies the board when it is completed.
    EXPECT_EQ(screen.sessionId(), session);
    EXPECT_EQ(screen.board()->faces(), faces);
    EXPECT_EQ(screen.board()->moves(), 1);
    EXPECT_TRUE(screen.board()->matched(0)); // side-by-side pairs from the fake rewards
    // The saved reward document goes back into start(), so the reward flow can carry on the
    // earlier session rather than open a new one.
    EXPECT_EQ(rig.rewards->lastSaved, saved->rewardDocument);
    EXPECT_TRUE(screen.rewarded());
}

TEST_F(MemoryScreen, AFlipTurnsInTwoHundredMillisecondsAndAtOnceUnderReducedMotion) {
    MemoryBoard board(pairedFaces(2), 2, 2);
    // The view watches the board but does not own it, so the board is declared first and outlives
    // the view.
    screens::MemoryBoardView view(&board, MemoryCardMode::numbers, false);
    view.resize(400, 400);
    board.flip(0);
    EXPECT_TRUE(view.animating());
    // The test moves the animation on by hand: 100 of 200 ms is half a turn, and the next 100
    // complete it. No real time is involved.
    view.advance(100);
    EXPECT_DOUBLE_EQ(view.turn(0), 0.5);
    view.advance(100);
    EXPECT_DOUBLE_EQ(view.turn(0), 1.0);
    EXPECT_FALSE(view.animating());
    // With reduced motion the flip is at its end value at once, without any advance().
    view.setReduceMotion(true);
    board.flip(1);
    EXPECT_DOUBLE_EQ(view.turn(1), 1.0);
    EXPECT_FALSE(view.animating());
}

TEST_F(MemoryScreen, TheLevelsPageListsTwentyLevelsAndOpensOnlyUnlockedOnes) {
    MemoryRig rig;
    MemoryResult done;
    done.level = 1;
    done.pairs = 2;
    done.moves = 3;
    // Saved before the page is made, so that the page finds level 1 finished and level 2 unlocked
    // when it loads.
    runTask(rig.store()->complete(done, s("old"), MemoryCardMode::pictures));
    screens::MemoryLevelsPage page(
        rig.services, {{s("studentSlug"), s("kiran")}, {s("playerName"), s("Kiran")}}, {});
    for (int i = 0; i < 200 && !page.loaded(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(page.loaded());
    EXPECT_EQ(page.playerSlug(), s("kiran"));
    int open = 0;
    for (int level = 1; level <= 20; ++level) {
        auto* button = page.findChild<QPushButton*>(s("memoryLevel%1").arg(level));
        // Stops here if a button is missing, as the next line uses the pointer. The level number
        // shows which one it was.
        ASSERT_NE(button, nullptr) << level;
        open += button->isEnabled() ? 1 : 0;
    }
    // Levels 1 and 2 are open; the other 18 buttons exist but are disabled.
    EXPECT_EQ(open, 2);
    EXPECT_TRUE(page.findChild<QPushButton*>(s("memoryLevel1"))->text().contains(s("3 turns")));
    // Without a student slug the player is the guest, who books no local XP.
    EXPECT_EQ(screens::MemoryLevelsPage::playerOf({}), s("arcade_guest"));
}

// ---- the word game's arcade selection and practice store -------------------------------------

TEST(ArcadeQuandraSelectionRules, BandsAndLanguagesAreChecked) {
    EXPECT_EQ(quandra::ArcadeQuandraSelection(3, s("af")).key(), s("arcade-quandra-v1:af:3"));
    // 0 and 6 lie just outside the bands 1 to 5, and "fr" is not among the accepted languages.
    for (const auto& [band, language] :
         {std::pair(0, "en"), std::pair(6, "en"), std::pair(2, "fr"), std::pair(2, "")})
        EXPECT_THROW(quandra::ArcadeQuandraSelection(band, s(language)),
                     arcade::ArcadeArgumentError)
            << band << language;
    arcade::ArcadeProfile profile;
    profile.language = s("af");
    // Here 9 is brought down to band 5, the highest, whereas the constructor refuses a band above
    // 5.
    const auto chosen = quandra::ArcadeQuandraSelection::forPlayer(profile, 9);
    EXPECT_EQ(chosen.band(), 5);
    EXPECT_EQ(chosen.language(), s("af"));
}

class ArcadeQuandraPractice : public test::ArcadeJournalTest {};

TEST_F(ArcadeQuandraPractice, EachStageAndSelectionKeepsItsOwnCheckpointInTheJournal) {
    // The journal belongs to the account signed in when it is opened, so signing in comes first.
    signIn(kScope);
    const arcade::ArcadePlatformStore journal = open();
    auto first = std::make_shared<quandra::ArcadeQuandraPracticeStore>(journal, s("stage-a"),
                                                                       s("arcade-quandra-v1:en:1"));
    // Reads and updates go through the base interface, as the word game would use it; `first` is
    // kept for checkpointId(), which the tests need as well.
    std::shared_ptr<quandra::QuandraStore> store = first;
    // A checkpoint that was never saved reads as an empty object and is not an error.
    EXPECT_EQ(runTask(store->read()), Json::object());
    // The update works on a copy and returns the whole new document, which replaces the stored
    // one.
    runTask(store->update([](const Json& doc) {
        Json next = doc;
        next["xp"] = 7;
        return next;
    }));
    EXPECT_EQ(runTask(store->read()).value("xp", 0), 7);
    // Read straight from the journal, past the practice store, to show that the value was really
    // saved there and not just held in memory.
    const auto stored = runTask(journal.factoryCheckpoint(first->checkpointId()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("xp", 0), 7);
    EXPECT_TRUE(first->checkpointId().startsWith(s("quandra_")));
    // The prefix takes 8 of the 72 characters, leaving 64 for the rest of the id.
    EXPECT_EQ(first->checkpointId().size(), 72);
    // The same stage with band 2 instead of 1: the selection is part of the checkpoint's identity,
    // so the 7 XP are not seen here.
    std::shared_ptr<quandra::QuandraStore> other =
        std::make_shared<quandra::ArcadeQuandraPracticeStore>(journal, s("stage-a"),
                                                              s("arcade-quandra-v1:en:2"));
    EXPECT_EQ(runTask(other->read()), Json::object());
    // After the account changed, the store reaches nothing.
    signIn(s(R"(["u-2","tenant-1","centre-1"])"));
    // The store still holds the journal opened for the first account. It throws instead of
    // returning an empty object, so a changed account cannot be mistaken for a player without
    // progress.
    EXPECT_THROW(runTask(store->read()), arcade::ArcadePlatformScopeChanged);
    EXPECT_THROW(quandra::ArcadeQuandraPracticeStore(journal, QString(), s("k")),
                 arcade::ArcadeArgumentError);
}

// ---- the picture atlas ----------------------------------------------------------------------

class MemoryAtlas : public test::ProcessStateFixture {
protected:
    static QString bundle() { return QDir(test::binDir()).filePath(s("data")); }
};

TEST_F(MemoryAtlas, ThirtyTwoCellsWithPortraitsACometAndGlyphs) {
    arcade::LumarokMemoryAtlas maker(bundle());
    const QImage atlas = runTask(maker.build());
    EXPECT_EQ(atlas.size(), QSize(1024, 512));
    // Pip's portrait fills the third cell of the first row, five pixels in from every side.
    const QRect pip = arcade::LumarokMemoryAtlas::cellRect(2);
    EXPECT_EQ(pip.topLeft(), QPoint(256, 0));
    int opaqueInside = 0;
    // Goes down the middle column over 118 pixels and wants more than 60 of them nearly opaque, so
    // gaps in the portrait's outline do not matter.
    for (int y = 5; y < 123; ++y)
        opaqueInside += qAlpha(atlas.pixel(pip.left() + 64, y)) > 200 ? 1 : 0;
    EXPECT_GT(opaqueInside, 60);
    for (int y = 0; y < 128; ++y) {
        // The outer five pixels hold at most the faint halo.
        EXPECT_LE(qAlpha(atlas.pixel(pip.left() + 4, y)), 30) << y;
        // right() is the last column inside the rectangle, 383 here, so this reads column 379, the
        // fifth from the right edge, to mirror the fifth from the left.
        EXPECT_LE(qAlpha(atlas.pixel(pip.right() - 4, y)), 30) << y;
    }
    for (int x = pip.left(); x <= pip.right(); ++x)
        EXPECT_LE(qAlpha(atlas.pixel(x, 3)), 30) << x;
    // Cell 9 holds the comet: its head in the cell's green tint, its white glint, and no glyph
    // at the cell's centre.
    const QRect comet = arcade::LumarokMemoryAtlas::cellRect(9);
    // QRect::center() rounds down for an even size: cell 9 begins at 128 and gives 191. Adding 1
    // gives 192, the true middle from which the offsets below are measured.
    const QPoint centre = comet.center() + QPoint(1, 1);
    const QColor head = atlas.pixelColor(centre + QPoint(-14 + 10, 16 + 10));
    // rgb() leaves the alpha out, so only the colour is compared.
    EXPECT_EQ(head.rgb(), QColor::fromRgba(0xFF317555).rgb());
    EXPECT_GT(atlas.pixelColor(centre + QPoint(-20, 10)).lightness(), head.lightness());
    // An empty glyph name marks the cell that gets the comet.
    EXPECT_TRUE(arcade::LumarokMemoryAtlas::glyphName(9).isEmpty());
    EXPECT_EQ(arcade::LumarokMemoryAtlas::glyphName(4), s("rocket_launch"));
    EXPECT_EQ(arcade::LumarokMemoryAtlas::glyphName(31), s("favorite"));
    // A glyph cell carries ink in its tint around its centre.
    const QRect star = arcade::LumarokMemoryAtlas::cellRect(6);
    int inked = 0;
    // Leaves out 24 pixels or so at each side, so a rim or halo cannot count as ink. 79 × 79 =
    // 6241 pixels remain, of which more than 500 must be nearly opaque.
    for (int y = star.top() + 24; y < star.bottom() - 24; ++y)
        for (int x = star.left() + 24; x < star.right() - 24; ++x)
            inked += qAlpha(atlas.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(inked, 500);
    // Every glyph is in the shipped font.
    for (int cell = 0; cell < 32; ++cell)
        EXPECT_FALSE(maker.drawnByHand(cell)) << cell;
}

TEST_F(MemoryAtlas, TheFontLoadsOnceForTwoBuilds) {
    arcade::LumarokMemoryAtlas maker(bundle());
    runTask(maker.build());
    runTask(maker.build());
    // The maker keeps its font between builds; the count belongs to this maker.
    EXPECT_EQ(maker.fontLoads(), 1);
}

TEST_F(MemoryAtlas, AMissingPortraitFailsTheBuild) {
    QTemporaryDir folder;
    // QFile::copy does not create folders, so both must exist before the files are copied.
    QDir(folder.path()).mkpath(s("assets/fonts"));
    QDir(folder.path()).mkpath(s("assets/images/lumarok"));
    // The font and the other three portraits are present, so the missing pip.png is the one thing
    // left that can fail the build.
    ASSERT_TRUE(QFile::copy(QDir(bundle()).filePath(arcade::LumarokMemoryAtlas::kFontAsset),
                            QDir(folder.path()).filePath(arcade::LumarokMemoryAtlas::kFontAsset)));
    for (const char* crew : {"vessa", "duvorur", "reze"})
        ASSERT_TRUE(QFile::copy(
            QDir(bundle()).filePath(s("assets/images/lumarok/%1.png").arg(s(crew))),
            QDir(folder.path()).filePath(s("assets/images/lumarok/%1.png").arg(s(crew)))));
    arcade::LumarokMemoryAtlas maker(folder.path());
    // A try block instead of EXPECT_THROW, because the message has to name the missing file.
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        runTask(maker.build());
        ADD_FAILURE() << "the build did not fail";
    } catch (const arcade::MemoryAtlasError& e) {
        EXPECT_TRUE(e.message().contains(s("pip.png"))) << e.message().toStdString();
    }
    // The folder does not exist at all. Making the maker is outside the check, so the error has to
    // come from build().
    arcade::LumarokMemoryAtlas noFont(QDir(folder.path()).filePath(s("nowhere")));
    EXPECT_THROW(runTask(noFont.build()), arcade::MemoryAtlasError);
}
