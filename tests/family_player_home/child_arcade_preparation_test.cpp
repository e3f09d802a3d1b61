#include "app/core/async.h"
#include "app/features/family_core/child_arcade_preparation.h"
#include "app/screens/family_kid_mode/child_arcade_page.h"
#include "app/services/scope_changes.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/reward_documents.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace tessaly::family {
namespace {

using gamification::RewardAccountSnapshot;
using gamification::RewardAccountState;
using test::pump;

const QString kArcadeOwner = QStringLiteral(R"(["u1","t1","c1"])");
const QString kArcadeChild = QStringLiteral("kiran");

// A step the test settles by hand: the arcade refresh, or the wait's clock.
struct ArcadeHeldStep {
    std::shared_ptr<async::Gate> gate = std::make_shared<async::Gate>();
    bool fail = false;
    std::optional<QString> answer;
    void settle() { gate->open(); }
};

QCoro::Task<std::optional<QString>> arcadeHeldRefresh(std::shared_ptr<ArcadeHeldStep> step) {
    auto wait = step->gate->wait();
    co_await std::move(wait);
    if (step->fail)
        throw TessalyException(QStringLiteral("no connection"));
    const std::optional<QString> answer = step->answer;
    co_return answer;
}

QCoro::Task<void> arcadeHeldDelay(std::shared_ptr<ArcadeHeldStep> step) {
    auto wait = step->gate->wait();
    co_await std::move(wait);
}

QCoro::Task<std::optional<QString>> arcadeOwnerAnswer(std::optional<QString> owner) {
    co_return owner;
}

QCoro::Task<std::optional<RewardAccountState>>
arcadeStateAnswer(std::optional<RewardAccountState> s) {
    co_return s;
}

QCoro::Task<void> arcadeNoWork() {
    co_return;
}

RewardAccountState arcadeUsableState() {
    RewardAccountState s;
    s.snapshot = RewardAccountSnapshot::fromJson(test::rewardAccountDocument("kiran"), kArcadeChild,
                                                 QStringLiteral("t1"));
    return s;
}

// The preparation's sources, every call written to `log` in order.
class ArcadePreparationTest : public test::ProcessStateFixture {
protected:
    std::optional<RewardAccountState> state;
    QList<std::optional<QString>> owners{kArcadeOwner};
    std::shared_ptr<ArcadeHeldStep> refresh = std::make_shared<ArcadeHeldStep>();
    std::shared_ptr<ArcadeHeldStep> clock = std::make_shared<ArcadeHeldStep>();
    QList<std::chrono::milliseconds> waits;
    QStringList log;

    ChildArcadePreparationDeps deps() {
        ChildArcadePreparationDeps d;
        d.currentScopeKey = [this] {
            log << QStringLiteral("owner");
            const std::optional<QString> owner =
                owners.size() > 1 ? owners.takeFirst() : owners.first();
            return arcadeOwnerAnswer(owner);
        };
        d.read = [this](QString player, QString owner) {
            log << QStringLiteral("read ") + player + QStringLiteral(" ") + owner;
            return arcadeStateAnswer(state);
        };
        d.markUpgradeRequired = [this](QString player, QString) {
            log << QStringLiteral("mark ") + player;
            return arcadeNoWork();
        };
        d.refresh = [this](QString player) {
            log << QStringLiteral("refresh ") + player;
            return arcadeHeldRefresh(refresh);
        };
        d.delay = [this](std::chrono::milliseconds ms) {
            waits << ms;
            return arcadeHeldDelay(clock);
        };
        return d;
    }

    std::unique_ptr<ChildArcadePreparationRun> started() {
        auto run = std::make_unique<ChildArcadePreparationRun>(
            kArcadeChild, SessionScopeChanges::revision(), deps());
        run->start();
        pump(5);
        return run;
    }
};

// A usable cached account shows the arcade at once; the refresh runs on behind it, unawaited,
// and no wait is ever started.
TEST_F(ArcadePreparationTest, AUsableCacheIsReadyAtOnceWithoutWaiting) {
    state = arcadeUsableState();
    auto run = started();
    EXPECT_TRUE(run->ready());
    EXPECT_FALSE(run->loading());
    EXPECT_FALSE(run->error());
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("owner"), QStringLiteral("read kiran ") + kArcadeOwner,
                           QStringLiteral("refresh kiran"), QStringLiteral("owner")}));
    // Its late failure changes nothing.
    refresh->fail = true;
    refresh->settle();
    pump(5);
    EXPECT_TRUE(run->ready());
    EXPECT_FALSE(run->error());
}

// Without a usable account the refresh is awaited, at most 15 s on the clock; the outcome
// decides between the arcade and the retry text.
TEST_F(ArcadePreparationTest, WithoutAUsableCacheTheRefreshIsAwaitedAtMostFifteenSeconds) {
    enum class Cached { nothing, noAccount, otherScope };
    enum class Settles { refreshAnswers, refreshFindsNothing, refreshFails, clockFirst };
    const struct {
        Cached cached;
        Settles settles;
        bool ready;
    } rows[] = {
        {Cached::nothing, Settles::refreshAnswers, true},
        {Cached::noAccount, Settles::refreshAnswers, true},
        {Cached::otherScope, Settles::refreshAnswers, true},
        {Cached::nothing, Settles::refreshFindsNothing, false},
        {Cached::noAccount, Settles::refreshFails, false},
        {Cached::otherScope, Settles::clockFirst, false},
        {Cached::nothing, Settles::clockFirst, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.cached) * 10 + int(row.settles));
        state.reset();
        if (row.cached == Cached::noAccount)
            state = RewardAccountState{};
        if (row.cached == Cached::otherScope)
            state = RewardAccountState{std::nullopt, true};
        refresh = std::make_shared<ArcadeHeldStep>();
        clock = std::make_shared<ArcadeHeldStep>();
        waits.clear();
        log.clear();
        auto run = started();
        ASSERT_EQ(waits, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(15000)}));
        EXPECT_TRUE(run->loading());
        EXPECT_TRUE(run->preparing());
        EXPECT_FALSE(run->ready());
        EXPECT_EQ(run->statusText(), arcade_text::kGettingReady);
        switch (row.settles) {
        case Settles::refreshAnswers:
            refresh->answer = QStringLiteral("account-1");
            refresh->settle();
            break;
        case Settles::refreshFindsNothing:
            refresh->settle();
            break;
        case Settles::refreshFails:
            refresh->fail = true;
            refresh->settle();
            break;
        case Settles::clockFirst:
            clock->settle();
            break;
        }
        pump(5);
        EXPECT_EQ(run->ready(), row.ready);
        EXPECT_FALSE(run->loading());
        EXPECT_FALSE(run->preparing());
        EXPECT_EQ(run->statusText(),
                  row.ready ? arcade_text::kGettingReady : arcade_text::kCouldNotConnect);
        // A refresh that lands after the clock ran out changes nothing.
        refresh->answer = QStringLiteral("account-1");
        refresh->settle();
        clock->settle();
        pump(5);
        EXPECT_EQ(run->ready(), row.ready);
    }
}

// A child with no state at all is moved to server rewards before the refresh starts; one with
// a state is not.
TEST_F(ArcadePreparationTest, NoStateMarksTheUpgradeBeforeTheRefresh) {
    auto run = started();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log[2], QStringLiteral("mark kiran"));
    EXPECT_EQ(log[3], QStringLiteral("refresh kiran"));

    log.clear();
    state = RewardAccountState{};
    auto withState = started();
    EXPECT_FALSE(log.contains(QStringLiteral("mark kiran")));
}

// No owner, or another owner by the end of the run: the retry text, and "Try again" runs a new
// preparation that can succeed.
TEST_F(ArcadePreparationTest, AMissingOrChangedOwnerFailsAndTryAgainRunsAgain) {
    state = arcadeUsableState();
    owners = {std::nullopt, kArcadeOwner};
    auto run = started();
    EXPECT_FALSE(run->ready());
    EXPECT_EQ(run->error(), arcade_text::kCouldNotConnect);
    EXPECT_FALSE(log.contains(QStringLiteral("read kiran ") + kArcadeOwner));

    owners = {kArcadeOwner, QStringLiteral(R"(["u2","t1","c1"])"), kArcadeOwner};
    run->prepare();
    pump(5);
    EXPECT_FALSE(run->ready());
    EXPECT_EQ(run->error(), arcade_text::kCouldNotConnect);

    owners = {kArcadeOwner};
    run->prepare();
    pump(5);
    EXPECT_TRUE(run->ready());
    EXPECT_FALSE(run->error());
}

// Signing another owner in during the wait ends on the session text, never on the arcade, and
// nothing runs again.
TEST_F(ArcadePreparationTest, AScopeChangeDuringTheWaitEndsStale) {
    auto run = started();
    ASSERT_TRUE(run->preparing());
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(run->stale());
    EXPECT_FALSE(run->current());
    EXPECT_EQ(run->statusText(), arcade_text::kSessionChanged);
    refresh->answer = QStringLiteral("account-1");
    refresh->settle();
    pump(5);
    EXPECT_FALSE(run->ready());
    log.clear();
    run->prepare();
    pump(5);
    EXPECT_TRUE(log.isEmpty());

    // New inputs make a fresh page stale too.
    auto other = started();
    refresh = std::make_shared<ArcadeHeldStep>();
    other->setInputs(QStringLiteral("maya"), SessionScopeChanges::revision());
    EXPECT_TRUE(other->stale());
}

// The page shows the arcade only when ready and current; while a run is in progress its "Try
// again" is not offered, after a failure it is, and "Back to learning" always leaves.
TEST_F(ArcadePreparationTest, ThePageShowsTheArcadeOnlyOnceReady) {
    int built = 0;
    int backs = 0;
    ChildArcadePreparationInput in;
    in.playerId = kArcadeChild;
    in.revision = SessionScopeChanges::revision();
    in.builder = [&built] {
        ++built;
        auto* arcade = new QLabel(QStringLiteral("arcade"));
        arcade->setObjectName(QStringLiteral("test-arcade"));
        return arcade;
    };
    in.onBack = [&backs] { ++backs; };
    in.deps = deps();
    ChildArcadePreparation page(in);
    pump(5);
    EXPECT_EQ(page.view(), ChildArcadePreparation::View::waiting);
    EXPECT_EQ(page.findChild<QPushButton*>(QStringLiteral("child-arcade-retry")), nullptr);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("child-arcade-status"))->text(),
              arcade_text::kGettingReady);
    clock->settle();
    pump(5);
    auto* retry = page.findChild<QPushButton*>(QStringLiteral("child-arcade-retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("child-arcade-status"))->accessibleName(),
              arcade_text::kCouldNotConnect);
    EXPECT_EQ(built, 0);

    state = arcadeUsableState();
    retry->click();
    pump(5);
    EXPECT_EQ(page.view(), ChildArcadePreparation::View::arcade);
    EXPECT_EQ(built, 1);
    EXPECT_NE(page.findChild<QLabel*>(QStringLiteral("test-arcade")), nullptr);

    // The scope moves on under the open arcade: it is taken away.
    SessionScopeChanges::sessionChanged(true);
    pump(5);
    EXPECT_EQ(page.view(), ChildArcadePreparation::View::waiting);
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("child-arcade-status"))->text(),
              arcade_text::kSessionChanged);
    EXPECT_EQ(page.findChild<QPushButton*>(QStringLiteral("child-arcade-retry")), nullptr);
    page.findChild<QPushButton*>(QStringLiteral("child-arcade-back-to-learning"))->click();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(built, 1);
}

} // namespace
} // namespace tessaly::family
