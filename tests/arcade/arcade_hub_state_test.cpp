/*
 * Drives an ArcadeHubState through loading, refreshing, launching and saving, with its device
 * check, wallet, XP, reward and launcher links replaced by small coroutines. A test sets fixture
 * fields, builds inputs with learner() and gets a running hub from started(), which wires both
 * together through links(). The hub works asynchronously, so tests wait on a condition with
 * waitUntil and then pump the event loop where a late answer or an unwanted second action could
 * still arrive. The fixture fields are the shared state: counters and lists record what the hub
 * asked for, and switches decide what it is told.
 */
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"
#include "app/features/gamification/progress_changes.h"
#include "tests/arcade/arcade_journal_fixture.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace tessaly;
using namespace tessaly::arcade;
using tessaly::test::runTask;
using tessaly::test::waitUntil;

namespace {

// Suspends the awaiting coroutine without blocking the event loop, so other hub work can overtake
// it. The timer lives in the coroutine frame and therefore lasts until the timeout has been
// delivered.
QCoro::Task<void> hubPause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await qCoro(timer).waitForTimeout();
}

// The callbacks made here capture the fixture and the hub keeps them, so a hub must not outlive
// its test. Tests hold it in a local unique_ptr, which goes before the fixture does.
class ArcadeHubStateTest : public test::ArcadeJournalTest {
protected:
    void SetUp() override {
        ArcadeJournalTest::SetUp();
        scope = kScope;
    }

    // The lambdas read the fields when they are called, so a test can flip childDeviceFails or
    // gameOpens on a hub that already exists. withLauncher is different: it is read while the
    // links are built and must be set before started().
    ArcadeHubLinks links() {
        ArcadeHubLinks l;
        l.journals = journals;
        l.isChildDevice = [this]() -> QCoro::Task<bool> {
            // Counted before the pause and before the failure, so the count shows that a load got
            // as far as asking, even if its answer never arrives.
            ++childDeviceAsks;
            if (childDeviceDelayMs > 0)
                co_await hubPause(childDeviceDelayMs);
            if (childDeviceFails)
                throw TessalyException(QStringLiteral("no policy"));
            co_return childDevice;
        };
        l.readWallet = [](QString) -> QCoro::Task<DodarAderur> {
            co_return DodarAderur(DodarAderur::Fields{});
        };
        l.readArcadeXp = [this](QString) -> QCoro::Task<qint64> {
            // The number is taken before any pause, which ties each answer to its request. Call 3
            // sleeps 120 ms and then returns 300, while call 4 returns 400 at once and so
            // overtakes it.
            const int call = ++xpReads;
            // The first of two quick refreshes answers last.
            if (call == 3)
                co_await hubPause(120);
            co_return qint64(call * 100);
        };
        l.rewardScopeKey = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("key");
        };
        l.hasPendingRewards = [this](QString, QString) -> QCoro::Task<bool> {
            co_return pendingRewards;
        };
        l.appVersion = [] { return QStringLiteral("1.2+3"); };
        // With no launcher both launch and openPack stay unset, so the hub has nothing to call for
        // either a game or a pack.
        if (withLauncher)
            l.launch = [this](ArcadeHubLaunch launch) -> QCoro::Task<bool> {
                // Games are recorded as id@level, such as word_rocket@1, and packs as pack:id, so
                // one list shows both what was opened and in which order. The entry is added even
                // when gameOpens makes the launch report failure.
                launched.append(launch.game.id + u'@' + QString::number(launch.level));
                co_return gameOpens;
            };
        if (withLauncher)
            l.openPack = [this](SkillPackDefinition pack) -> QCoro::Task<bool> {
                launched.append(QStringLiteral("pack:") + pack.id);
                co_return gameOpens;
            };
        return l;
    }

    ArcadeHubInputs learner(const QString& language = {}) {
        ArcadeHubInputs in;
        in.studentSlug = kPlayer;
        in.studentName = QStringLiteral("Kiran");
        in.student.learningLanguage = language;
        in.onExit = [this] { ++exits; };
        return in;
    }

    // Returns while the first load may still be running, so callers have to wait before they read
    // the snapshot.
    std::unique_ptr<ArcadeHubState> started(ArcadeHubInputs inputs) {
        auto state = std::make_unique<ArcadeHubState>(std::move(inputs), links());
        state->start();
        return state;
    }

    // Both halves are needed: a failed load also ends with loading() false, but leaves no
    // snapshot.
    static bool loaded(const ArcadeHubState& s) { return !s.loading() && s.snapshot(); }

    int childDeviceAsks = 0;
    int childDeviceDelayMs = 0;
    bool childDeviceFails = false;
    bool childDevice = false;
    int xpReads = 0;
    bool pendingRewards = false;
    bool withLauncher = true;
    bool gameOpens = true;
    QStringList launched;
    int exits = 0;
};

} // namespace

// The first hub stores af in the journals and is destroyed at the end of its block. The second
// uses the same journals with a learner set to English, so reading af again proves that the saved
// profile beats the learner's record.
TEST_F(ArcadeHubStateTest, FirstLoadTakesTheLearnersLanguageButNeverOverwritesASavedProfile) {
    {
        auto hub = started(learner(QStringLiteral("Afrikaans")));
        ASSERT_TRUE(waitUntil([&] { return loaded(*hub); }));
        EXPECT_EQ(hub->snapshot()->profile.language, "af");
        EXPECT_EQ(hub->profileLanguage(), "af");
        EXPECT_EQ(hub->appVersion(), "1.2+3");
        EXPECT_FALSE(hub->message());
    }
    auto again = started(learner(QStringLiteral("English")));
    ASSERT_TRUE(waitUntil([&] { return loaded(*again); }));
    EXPECT_EQ(again->snapshot()->profile.language, "af");
}

TEST_F(ArcadeHubStateTest, RestrictedUntilTheFirstLoadCompletes) {
    auto hub = started(learner());
    EXPECT_TRUE(hub->restricted());
    EXPECT_TRUE(hub->loading());
    ASSERT_TRUE(waitUntil([&] { return loaded(*hub); }));
    EXPECT_FALSE(hub->restricted());
    // The current inputs are copied so that childMode is the one thing that differs. The slug
    // stays the same, which is why the snapshot must still be there straight after setInputs, with
    // no waiting.
    ArcadeHubInputs child = hub->inputs();
    child.childMode = true;
    hub->setInputs(child);
    EXPECT_TRUE(hub->restricted());
    EXPECT_TRUE(hub->snapshot()); // the same player: nothing reloads
}

TEST_F(ArcadeHubStateTest, ALoadFailureOffersTheRetryText) {
    childDeviceFails = true;
    auto hub = started(learner());
    ASSERT_TRUE(waitUntil([&] { return !hub->loading(); }));
    EXPECT_EQ(hub->message(), "Could not load saved progress. Tap to try again.");
    EXPECT_FALSE(hub->snapshot());
    // The existing hub sees this change because its link reads the field at each call. The retry
    // then has to clear the old message as well as fill the snapshot.
    childDeviceFails = false;
    hub->load().start();
    ASSERT_TRUE(waitUntil([&] { return loaded(*hub); }));
    EXPECT_FALSE(hub->message());
}

TEST_F(ArcadeHubStateTest, APackWinsOverAPracticeAndTheHubLeavesAfterIt) {
    ArcadeHubInputs in = learner();
    in.kidLibrary = true;
    in.packId = QStringLiteral("memory_booster");
    in.practice = ArcadePracticeLaunch(1, QStringLiteral("word_rocket"),
                                       QStringLiteral("Your game"), QStringLiteral("en"));
    auto hub = started(in);
    ASSERT_TRUE(waitUntil([&] { return !launched.isEmpty() && exits == 1; }));
    // The wait ends as soon as one launch and one exit are seen. The extra time lets a wrongly
    // started practice show up as a second entry in launched, or a repeated exit raise the count
    // to 2.
    test::pump(30);
    EXPECT_EQ(launched, QStringList({"pack:memory_booster"}));
    EXPECT_EQ(exits, 1);
}

TEST_F(ArcadeHubStateTest, APracticeLeavesOnlyAfterItsGameOpened) {
    ArcadeHubInputs in = learner();
    in.kidLibrary = true;
    in.practice = ArcadePracticeLaunch(1, QStringLiteral("word_rocket"),
                                       QStringLiteral("Your game"), QStringLiteral("en"));
    // The launch is attempted and recorded but reports false, so the hub must stay open: launched
    // grows to one entry while exits remains 0. The second hub repeats the same inputs with a
    // launch that succeeds.
    gameOpens = false;
    {
        auto hub = started(in);
        ASSERT_TRUE(waitUntil([&] { return launched.size() == 1; }));
        test::pump(30);
        EXPECT_EQ(exits, 0);
    }
    gameOpens = true;
    auto hub = started(in);
    ASSERT_TRUE(waitUntil([&] { return exits == 1; }));
    EXPECT_EQ(launched.last(), "word_rocket@1");
}

TEST_F(ArcadeHubStateTest, WithoutALauncherNothingStarts) {
    // Has to come before started(), because links() decides there whether to set the launch
    // callbacks.
    withLauncher = false;
    ArcadeHubInputs in = learner();
    in.kidLibrary = true;
    in.practice = ArcadePracticeLaunch(1, QStringLiteral("word_rocket"),
                                       QStringLiteral("Your game"), QStringLiteral("en"));
    auto hub = started(in);
    QSignalSpy notices(hub.get(), &ArcadeHubState::notice);
    ASSERT_TRUE(waitUntil([&] { return hub->snapshot().has_value(); }));
    test::pump(30);
    // Besides the practice from the inputs, a direct request to play must also end quietly: no
    // exit, no message and no notice.
    hub->play(*ArcadeGameRepository::byId(QStringLiteral("hangman"))).start();
    test::pump(30);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(hub->message().has_value());
    EXPECT_EQ(notices.count(), 0);
}

TEST_F(ArcadeHubStateTest, AnAccountChangeMidLoadShowsNothingAndStaysLost) {
    // Holds the first load at the device question for 80 ms, so the session change below lands in
    // the middle of it. The later 200 ms pump gives the delayed answer time to come back and be
    // ignored.
    childDeviceDelayMs = 80;
    auto hub = started(learner());
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(hub->scopeLost());
    EXPECT_EQ(hub->message(), "Your account changed. Reopen Arcade for your current player.");
    test::pump(200);
    EXPECT_FALSE(hub->snapshot());
    EXPECT_TRUE(hub->restricted());
    // Comparing the count before and after load() shows that a hub with a lost scope does not even
    // begin: the device question is the trace a started load would leave.
    const int asks = childDeviceAsks;
    hub->load().start();
    test::pump(50);
    EXPECT_EQ(childDeviceAsks, asks);
    EXPECT_FALSE(hub->snapshot());

    // Another player starts over.
    ArcadeHubInputs other = learner();
    // A different slug is what clears the loss; the flag must be down as soon as setInputs
    // returns, before the new load has finished.
    other.studentSlug = QStringLiteral("arcade_player:8");
    hub->setInputs(other);
    EXPECT_FALSE(hub->scopeLost());
    ASSERT_TRUE(waitUntil([&] { return loaded(*hub); }));
}

TEST_F(ArcadeHubStateTest, TwoQuickProgressChangesShowTheSecondFigures) {
    auto hub = started(learner());
    ASSERT_TRUE(waitUntil([&] { return loaded(*hub) && xpReads == 2; }));
    EXPECT_EQ(hub->arcadeXp(), 200); // the load's own refresh
    // These notifications cause reads 3 and 4. Read 4 answers 400 first and read 3 brings 300
    // about 120 ms later, so a hub that simply kept the latest arrival would end on 300.
    gamification::ProgressChanges::instance().notify(kPlayer);
    gamification::ProgressChanges::instance().notify(kPlayer);
    ASSERT_TRUE(waitUntil([&] { return xpReads == 4; }));
    test::pump(250);
    EXPECT_EQ(hub->arcadeXp(), 400);
    // The notification names another player, so no read may follow and the count stays at 4.
    gamification::ProgressChanges::instance().notify(QStringLiteral("someone_else"));
    test::pump(30);
    EXPECT_EQ(xpReads, 4);
}

// A round waiting for the network shows as pending; once it is confirmed the hub says so with
// the new figures, until another round waits.
TEST_F(ArcadeHubStateTest, PendingRewardsThenConfirmedSaySo) {
    auto hub = started(learner());
    ASSERT_TRUE(waitUntil([&] { return loaded(*hub) && xpReads == 2; }));
    EXPECT_FALSE(hub->rewardPending() || hub->rewardsConfirmed()) << "nothing ever waited";
    // Sets the next pending answer, triggers a refresh and gives it time to finish. The comma
    // expression pumps for 250 ms and then yields true, so the result is false just when no new XP
    // read was seen.
    const auto refreshed = [&](bool pending) {
        pendingRewards = pending;
        const int before = xpReads;
        gamification::ProgressChanges::instance().notify(kPlayer);
        // The refresh answers after its reads (the first of them is slow).
        return waitUntil([&] { return xpReads > before; }) && (test::pump(250), true);
    };
    ASSERT_TRUE(refreshed(true));
    EXPECT_TRUE(hub->rewardPending());
    EXPECT_FALSE(hub->rewardsConfirmed());
    ASSERT_TRUE(refreshed(false));
    EXPECT_FALSE(hub->rewardPending());
    EXPECT_TRUE(hub->rewardsConfirmed());
    // Derived from the read counter instead of a fixed figure: if four reads have been made, the
    // hub must show 400, the answer to the last of them.
    EXPECT_EQ(hub->arcadeXp(), qint64(xpReads) * 100) << "the confirmed figures";
    ASSERT_TRUE(refreshed(false));
    EXPECT_TRUE(hub->rewardsConfirmed()) << "still said after another refresh";
    ASSERT_TRUE(refreshed(true));
    EXPECT_FALSE(hub->rewardsConfirmed());
    EXPECT_EQ(
        ArcadeHubState::rewardsConfirmedText(false),
        QStringLiteral("Your saved rewards are confirmed. Your XP and Razur are up to date."));
    EXPECT_EQ(ArcadeHubState::rewardsConfirmedText(true),
              QStringLiteral("Jou gestoorde belonings is bevestig. Jou XP en Razur is op datum."));
}

TEST_F(ArcadeHubStateTest, LanguageChangesAndProfileSaves) {
    auto hub = started(learner());
    ASSERT_TRUE(waitUntil([&] { return loaded(*hub); }));
    QPointer<ArcadeHubState> self(hub.get());
    // A refused language must leave the profile as it was, hence the check that it is still en
    // before a valid change is made.
    EXPECT_EQ(failureOf(ArcadeHubState::changeArcadeLanguage(self, QStringLiteral("de"))),
              "Your account changed. Reopen the Arcade for this player.");
    EXPECT_EQ(hub->snapshot()->profile.language, "en");
    runTask(ArcadeHubState::changeArcadeLanguage(self, QStringLiteral("af")));
    EXPECT_EQ(hub->snapshot()->profile.language, "af");

    ArcadeProfile edited = hub->snapshot()->profile;
    edited.ageBand = ArcadeAgeBand::eightToNine;
    // The generation is passed along with the edit so that the save is tied to the hub state it
    // was made from.
    EXPECT_TRUE(runTask(ArcadeHubState::saveProfile(self, edited, hub->generation())));
    EXPECT_EQ(hub->snapshot()->profile.ageBand, ArcadeAgeBand::eightToNine);

    // A save the scope change overtakes does not reach the screen.
    edited.ageBand = ArcadeAgeBand::tenToTwelve;
    // Raises the session change from a hook that runs while the save is under way. saveProfile
    // must then return false, and the hub drops its snapshot instead of showing the new age band.
    onResolve = [](int) { SessionScopeChanges::sessionChanged(true); };
    EXPECT_FALSE(runTask(ArcadeHubState::saveProfile(self, edited, hub->generation())));
    onResolve = nullptr;
    EXPECT_TRUE(hub->scopeLost());
    EXPECT_FALSE(hub->snapshot());
}

TEST_F(ArcadeHubStateTest, AnInactiveCheckAsksForTheParent) {
    ArcadeHubInputs in = learner();
    in.kidLibrary = true;
    in.checkId = QStringLiteral("memory_match");
    in.isLearningActive = [](QString) -> QCoro::Task<bool> { co_return false; };
    auto hub = started(in);
    ASSERT_TRUE(waitUntil([&] { return hub->message().has_value(); }));
    EXPECT_EQ(hub->message(), "Ask your parent to add this adventure, then connect and try again.");
    EXPECT_TRUE(launched.isEmpty());

    // The hub holds its own inputs, so this replacement takes effect at setInputs. The slug
    // changes too, because inputs for the same player would not start a new load.
    in.isLearningActive = [](QString) -> QCoro::Task<bool> { co_return true; };
    in.studentSlug = QStringLiteral("arcade_player:9");
    hub->setInputs(in);
    ASSERT_TRUE(waitUntil([&] { return exits == 1; }));
    EXPECT_EQ(launched, QStringList({"memory_match@1"}));
}
