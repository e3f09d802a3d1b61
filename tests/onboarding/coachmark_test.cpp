/*
 * Runs guided step sequences over a test window and checks their result, their overlays and the
 * placement of their card. In the sequence tests a run is started and left pending while a driver
 * waits for the overlay and presses its buttons; the finished task then yields true for a
 * completed run and false for one cut short. Placement is tested as a plain calculation on
 * rectangles, without widgets. The reveal tests scroll a list that creates its target row late,
 * and compare the recorded scroll positions.
 */
#include "app/core/utf8_text.h"
#include "app/onboarding/coachmark_runner.h"
#include "tests/onboarding/tour_test_page.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using test::OverlayDriver;
using test::pump;
using test::runTask;
using test::waitUntil;

// Steps count from 1 to match the progress text, such as "1 / 3". They have no target, so the card
// shows without a highlight or a missing note.
std::vector<CoachmarkStep> freeSteps(int n) {
    std::vector<CoachmarkStep> steps;
    for (int i = 1; i <= n; ++i) {
        CoachmarkStep step;
        step.title = QStringLiteral("Step %1").arg(i);
        step.body = QStringLiteral("Body %1").arg(i);
        steps.push_back(step);
    }
    return steps;
}

class CoachmarkRunnerTest : public ::testing::Test {
protected:
    test::WidgetHarness ui{new QWidget, QSize(1400, 900)};
    // Must stay below ui: members are initialised in the order they are declared, and this one
    // needs the harness's widget.
    OverlayDriver driver{ui.widget()};

    // Counts visible overlays only, so one that still exists but is hidden does not matter.
    std::size_t overlaysLeft() const {
        std::size_t n = 0;
        for (auto* o : ui.widget()->findChildren<CoachmarkOverlay*>())
            n += o->isVisible() ? 1 : 0;
        return n;
    }
};

TEST_F(CoachmarkRunnerTest, AnEmptyListFinishesAtOnceWithoutShowingAnything) {
    auto run = CoachmarkRunner::runSequence(ui.widget(), {});
    // Checked before runTask, which would hide a late finish: an empty run must be complete as
    // soon as it is started.
    EXPECT_TRUE(run.isReady());
    EXPECT_TRUE(runTask(std::move(run)));
    EXPECT_EQ(overlaysLeft(), 0u);
}

TEST_F(CoachmarkRunnerTest, FinishOnTheLastStepIsTrueAndBackReturnsWithoutBackOnTheFirst) {
    auto run = CoachmarkRunner::runSequence(ui.widget(), freeSteps(3));
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Step 1"));
    EXPECT_EQ(driver.progress(), s("1 / 3"));
    EXPECT_FALSE(driver.has("rezi-guide-back"));
    driver.press("rezi-guide-next");
    // Each press is followed by a wait, so that the next reads see the new step and not the one
    // just left.
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.progress(), s("2 / 3"));
    EXPECT_TRUE(driver.has("rezi-guide-back"));
    driver.press("rezi-guide-back");
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_EQ(driver.title(), s("Step 1"));
    EXPECT_FALSE(driver.has("rezi-guide-back"));
    driver.press("rezi-guide-next");
    ASSERT_TRUE(driver.waitForOverlay());
    driver.press("rezi-guide-next");
    ASSERT_TRUE(driver.waitForOverlay());
    // The last step keeps the object name of the next button and changes only its text, so the
    // driver presses the same name to finish.
    auto* finish = driver.overlay()->findChild<QPushButton*>(s("rezi-guide-next"));
    EXPECT_EQ(finish->text(), s("Finish"));
    driver.press("rezi-guide-next");
    EXPECT_TRUE(runTask(std::move(run)));
    // Gives pending events a turn before the overlays are counted.
    pump(0);
    EXPECT_EQ(overlaysLeft(), 0u);
}

TEST_F(CoachmarkRunnerTest, ExitOrEscapeOnTheThirdOfFiveIsFalse) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Exit");
        auto run = CoachmarkRunner::runSequence(ui.widget(), freeSteps(5));
        // Two presses lead from step 1 to step 3. Both passes share one window, so the first run
        // must leave nothing that the second could pick up.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(driver.waitForOverlay());
            driver.press("rezi-guide-next");
        }
        ASSERT_TRUE(driver.waitForOverlay());
        EXPECT_EQ(driver.progress(), s("3 / 5"));
        if (escape)
            driver.escape();
        else
            driver.press("rezi-guide-exit");
        EXPECT_FALSE(runTask(std::move(run)));
        pump(0);
        EXPECT_EQ(overlaysLeft(), 0u);
    }
}

TEST_F(CoachmarkRunnerTest, TheCardShowsItsTextsAndDefaultTitle) {
    // The title is left empty to bring out the default one. As the only step it is also the last,
    // so its button reads Finish.
    CoachmarkStep step;
    step.body = s("Explains the thing.");
    step.source = s("From the roster.");
    step.tip = s("Be careful.");
    auto run = CoachmarkRunner::runSequence(ui.widget(), {step});
    ASSERT_TRUE(driver.waitForOverlay());
    const QString text = ui.visibleText();
    for (const char* t :
         {"REZE’S FIELD GUIDE", "Let’s explore", "Explains the thing.", "WHERE IT COMES FROM",
          "From the roster.", "REZE’S TIP", "Be careful.", "Exit", "Finish"})
        EXPECT_TRUE(text.contains(s(t))) << t;
    EXPECT_FALSE(driver.has("rezi-guide-missing")); // no key, never the note
    EXPECT_FALSE(driver.has("rezi-guide-highlight"));
    driver.press("rezi-guide-next");
    EXPECT_TRUE(runTask(std::move(run)));
}

TEST_F(CoachmarkRunnerTest, AVisibleTargetGetsTheHighlightAndAMissingOneTheNote) {
    auto* button = new QPushButton(s("Target"), ui.widget());
    button->setGeometry(40, 60, 200, 50);
    // A child added to a window that is already shown stays hidden until it is shown itself, and a
    // hidden target would not count as visible.
    button->show();
    TargetKey shown;
    shown.bind(button);
    CoachmarkStep a;
    a.target = shown;
    a.body = s("here");
    a.missingText = s("Not here.");
    // Copies everything, the missing text included, so that only the target differs between the
    // two steps.
    CoachmarkStep b = a;
    b.target = TargetKey(); // never bound
    auto run = CoachmarkRunner::runSequence(ui.widget(), {a, b});
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_TRUE(driver.has("rezi-guide-highlight"));
    EXPECT_FALSE(driver.has("rezi-guide-missing"));
    EXPECT_EQ(driver.overlay()->findChild<QWidget*>(s("rezi-guide-highlight"))->geometry(),
              QRect(40, 60, 200, 50));
    driver.press("rezi-guide-next");
    ASSERT_TRUE(driver.waitForOverlay());
    EXPECT_TRUE(driver.has("rezi-guide-missing"));
    EXPECT_FALSE(driver.has("rezi-guide-highlight"));
    EXPECT_TRUE(ui.visibleText().contains(s("Not here.")));
    driver.press("rezi-guide-next");
    EXPECT_TRUE(runTask(std::move(run)));
}

TEST_F(CoachmarkRunnerTest, TheSpotlightRepaintsOnlyWhenTheTargetMoves) {
    auto* button = new QPushButton(s("Target"), ui.widget());
    button->setGeometry(40, 60, 200, 50);
    button->show();
    TargetKey key;
    key.bind(button);
    CoachmarkStep step;
    step.target = key;
    auto run = CoachmarkRunner::runSequence(ui.widget(), {step});
    ASSERT_TRUE(driver.waitForOverlay());
    CoachmarkOverlay* o = driver.overlay();
    // Lets the opening paints settle, so that the count taken below is a steady base.
    pump(50);
    // Taken by value, because a later refresh changes the placement this is compared with.
    const QRectF before = *o->placement().visibleTarget;
    const int paints = o->spotlightPaints();
    o->refreshTarget();
    // A repaint is queued rather than done at once, so events must run before the count can show
    // that none was asked for.
    pump(20);
    EXPECT_EQ(o->spotlightPaints(), paints);
    button->move(400, 300);
    o->refreshTarget();
    pump(20);
    EXPECT_GT(o->spotlightPaints(), paints);
    EXPECT_NE(*o->placement().visibleTarget, before);
    driver.press("rezi-guide-exit");
    EXPECT_FALSE(runTask(std::move(run)));
}

TEST_F(CoachmarkRunnerTest, ClosingThePageDuringAPrepareOrADialogEndsFalseWithNoOverlay) {
    for (bool duringPrepare : {true, false}) {
        SCOPED_TRACE(duringPrepare ? "prepare" : "dialog");
        auto* page = new QWidget(ui.widget());
        page->setGeometry(0, 0, 1400, 900);
        page->show();
        // The gate holds the run inside prepare until the test opens it. The callback owns a share
        // of it, so it lives as long as any copy of the step.
        auto gate = std::make_shared<async::Gate>();
        CoachmarkStep step;
        step.body = s("x");
        if (duringPrepare)
            step.prepare = [gate]() -> QCoro::Task<void> { return gate->wait(); };
        auto run = CoachmarkRunner::runSequence(page, {step, step});
        // In the prepare case there is no overlay to wait for, as the card comes only once prepare
        // has ended.
        if (!duringPrepare)
            ASSERT_TRUE(driver.waitForOverlay());
        pump(10);
        // The page goes while the run is suspended, and the gate opens afterwards. The resumed run
        // must then notice the loss and end with false instead of showing a card.
        delete page;
        gate->open();
        EXPECT_FALSE(runTask(std::move(run)));
        pump(10);
        EXPECT_EQ(overlaysLeft(), 0u);
    }
}

// The placement as a pure rule, on a 1400 by 900 overlay without insets.
TEST(CoachmarkPlacement, FollowsThePreferenceOrder) {
    // A key and a target rectangle are separate inputs: a key without a visible target brings the
    // missing note, while no key at all only centres the card.
    struct Case {
        const char* name;
        QSizeF overlay;
        std::optional<QRectF> target;
        bool hasKey;
        QRectF card; // left, top, width, maximum height
        bool hole;
        bool missing;
    };
    const QSizeF wide(1400, 900);
    // The card keeps 12 from the edges and is 440 wide. Right of the first target it starts at 312
    // + 16 = 328, left of the second at 1000 - 16 - 440 = 544. Below a target ending at 300 it
    // starts at 312 and has 888 - 312 = 576 of height.
    const Case cases[] = {
        {"300 px target at the far left: to its right + 16", wide, QRectF(12, 100, 300, 60), true,
         QRectF(328, 12, 440, 876), true, false},
        {"target at the far right: to its left", wide, QRectF(1000, 100, 388, 60), true,
         QRectF(544, 12, 440, 876), true, false},
        {"full-width target high up: below it", wide, QRectF(0, 100, 1400, 200), true,
         QRectF(480, 312, 440, 576), true, false},
        {"full-width target low down: above it", wide, QRectF(0, 600, 1400, 200), true,
         QRectF(480, 12, 440, 576), true, false},
        {"little room either side: at the bottom", QSizeF(1400, 500), QRectF(0, 150, 1400, 200),
         true, QRectF(480, 488 - 285.6, 440, 285.6), true, false},
        {"missing target: centred, at most 560, with the note", wide, std::nullopt, true,
         QRectF(480, 170, 440, 560), false, true},
        {"zero-size target counts as missing", wide, QRectF(100, 100, 0, 0), true,
         QRectF(480, 170, 440, 560), false, true},
        {"target wholly outside the overlay counts as missing", wide, QRectF(100, 1000, 100, 100),
         true, QRectF(480, 170, 440, 560), false, true},
        {"no key: centred without the note", wide, std::nullopt, false, QRectF(480, 170, 440, 560),
         false, false},
        {"narrow overlay: the card takes the width left", QSizeF(400, 900), std::nullopt, false,
         QRectF(12, 170, 376, 560), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With 500 of height, only 126 is left above or below the target, so the card goes to the
        // bottom with 0.6 of 476, which is 285.6. Centred on 900, the height is min(876, 560) =
        // 560 and the top is 12 + (876 - 560) / 2 = 170.
        const CoachmarkPlacement p = placeCoachmark(c.overlay, {}, c.target, c.hasKey);
        EXPECT_NEAR(p.card.x(), c.card.x(), 0.01);
        EXPECT_NEAR(p.card.y(), c.card.y(), 0.01);
        EXPECT_NEAR(p.card.width(), c.card.width(), 0.01);
        EXPECT_NEAR(p.card.height(), c.card.height(), 0.01);
        EXPECT_EQ(p.visibleTarget.has_value(), c.hole);
        EXPECT_EQ(p.showMissing, c.missing);
    }
}

TEST(CoachmarkPlacement, InsetsAndTheKeyboardShrinkTheArea) {
    // The bottom inset of 10 is not added to the keyboard's 300; the larger one counts. The
    // visible part thus ends at 600, above the target at 700, and the card area at 600 - 12 = 588.
    CoachmarkInsets insets{20, 30, 40, 10, 300};
    // A target only under the keyboard inset is not visible.
    const auto hidden = placeCoachmark({1400, 900}, insets, QRectF(100, 700, 200, 50), true);
    EXPECT_FALSE(hidden.visibleTarget);
    EXPECT_TRUE(hidden.showMissing);
    // Card area 32..1348 by 42..588: centred height min(546, 560).
    EXPECT_NEAR(hidden.card.height(), 546, 0.01);
    // 546 fills the whole area, so centring leaves the card at its top edge.
    EXPECT_NEAR(hidden.card.y(), 42, 0.01);
}

// A list that builds its rows only as they scroll into view, like a lazily built list.
class LazyList : public QScrollArea {
public:
    LazyList(int rows, int keyRow, TargetKey key) : key_(key), keyRow_(keyRow) {
        // The content must keep its full height of rows times 50, or there would be nothing to
        // scroll.
        setWidgetResizable(false);
        auto* content = new QWidget;
        content->resize(300, rows * kRow);
        setWidget(content);
        // Qt sends this signal only when the value changes, so setting the current position again
        // records nothing and builds nothing.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            offsets.push_back(v);
            build();
        });
    }
    static constexpr int kRow = 50;
    std::vector<int> offsets;

    void build() {
        // The row at the lower edge of the view: at offset 2880 with a viewport of 400 this is
        // 3280 / 50 = 65, so row 60 is due. Rows already scrolled past count too, and the mounted
        // check keeps the row from being built twice.
        const int last = (verticalScrollBar()->value() + viewport()->height()) / kRow;
        if (keyRow_ <= last && !key_.isMounted()) {
            auto* row = new QPushButton(QStringLiteral("row"), widget());
            row->setGeometry(0, keyRow_ * kRow, 300, kRow);
            row->show();
            key_.bind(row);
        }
    }

private:
    // A copy that shares its binding with the test's key, so binding it here is seen there.
    TargetKey key_;
    int keyRow_;
};

TEST(RevealLazyTarget, JumpsByEightyPercentOfTheViewportUntilTheKeyIsBound) {
    TargetKey key;
    auto* list = new LazyList(200, 60, key);
    test::WidgetHarness ui(list, QSize(320, 400));
    // Starting away from the top makes the return to 0 a real change, which the list records. The
    // 500 itself is cleared from the record next.
    list->verticalScrollBar()->setValue(500);
    list->offsets.clear();
    const int viewport = list->viewport()->height();
    runTask(CoachmarkRunner::revealLazyTarget(key, list));
    EXPECT_TRUE(key.isMounted());
    // 80 percent of the viewport, but at least 100. A viewport of 400 gives 320, so the offsets
    // run 0, 320, 640 and so on.
    const int step = std::max(int(0.8 * viewport), 100);
    ASSERT_GE(list->offsets.size(), 2u);
    EXPECT_EQ(list->offsets.front(), 0); // from the top first
    for (std::size_t i = 1; i < list->offsets.size(); ++i)
        EXPECT_EQ(list->offsets[i], int(i) * step);
    // It stopped at the first jump that showed row 60.
    EXPECT_LT(list->offsets.back() - step, 60 * LazyList::kRow - viewport + LazyList::kRow);
}

TEST(RevealLazyTarget, StopsAfterFortyJumpsOrAtTheEnd) {
    TargetKey never;
    auto* list = new LazyList(2000, 100000, never); // the row is never reached
    test::WidgetHarness ui(list, QSize(320, 100));  // a small viewport: jumps of 100
    runTask(CoachmarkRunner::revealLazyTarget(never, list));
    // The content is 100000 high, so the end is far off and the limit of 40 jumps is what stops
    // it.
    EXPECT_EQ(list->verticalScrollBar()->value(), 40 * 100);

    TargetKey alsoNever;
    // Only 1500 high, so a few jumps reach the end, well before the limit of 40.
    auto* shortList = new LazyList(30, 100000, alsoNever);
    test::WidgetHarness other(shortList, QSize(320, 400));
    runTask(CoachmarkRunner::revealLazyTarget(alsoNever, shortList));
    EXPECT_EQ(shortList->verticalScrollBar()->value(), shortList->verticalScrollBar()->maximum());

    // A bound key does not scroll at all.
    TargetKey bound;
    // Any live widget will do to make the key mounted. The odd offset 37 would be lost if the call
    // first went to the top.
    bound.bind(shortList);
    shortList->verticalScrollBar()->setValue(37);
    runTask(CoachmarkRunner::revealLazyTarget(bound, shortList));
    EXPECT_EQ(shortList->verticalScrollBar()->value(), 37);
}

} // namespace
} // namespace tessaly::onboarding
