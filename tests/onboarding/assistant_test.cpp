/*
 * Drives the assistant's launcher, help popup and page placement through real widgets in a test
 * window. The fixture tests put an assistant over a page, then read its popup data directly or
 * start the help flow, poll until the popup is visible, click its buttons by object name and let
 * the pending task finish. A counter shared with the injected help action shows whether it ran and
 * how often. The placement tests compare geometry and margins at given window sizes, and the last
 * test checks the text tables without a widget.
 */
#include "app/core/utf8_text.h"
#include "app/onboarding/assistant_widget.h"
#include "app/screens/support/support_copy.h"
#include "app/ui/language_scope.h"
#include "tests/onboarding/tour_test_page.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using test::pump;
using test::runTask;
using test::waitUntil;

// The counter goes up when the callback is called, before its task is awaited. The callback is a
// plain function that returns a task, so its captured pointer is not read from a suspended
// coroutine. The int behind runs must outlive every possible call.
support::VessaScreenHelpAction countingAction(const char* title, int* runs) {
    return {s(title),
            s("Own help."),
            s("❓"),
            [runs](QWidget*) -> QCoro::Task<void> {
                ++*runs;
                return []() -> QCoro::Task<void> { co_return; }();
            },
            {s("own")}};
}

// Searches again on each poll, since the popup can appear after the call starts, and skips hidden
// ones. Returns null if none is visible within 3000 ms, so callers assert on it first.
support::VessaHelpPopup* openPopup(QWidget* window) {
    support::VessaHelpPopup* found = nullptr;
    waitUntil(
        [&] {
            for (auto* p : window->findChildren<support::VessaHelpPopup*>()) {
                if (p->isVisible())
                    found = p;
            }
            return found != nullptr;
        },
        3000);
    return found;
}

class AssistantTest : public ::testing::Test {
protected:
    // Each test gets a new fixture and so a new page. The fixture does not delete it; the tests
    // hand it to the assistant they build.
    test::TourTestPage* page = new test::TourTestPage;
    // Actions hold the address of this counter. As a fixture member it outlives the harness and
    // widgets that are local to a test body.
    int ownRuns = 0;

    VessaAssistantWidget* dashboard(int tab) {
        VessaAssistantWidget::Options o;
        o.tourController = page->controller();
        o.tab = tab;
        o.helpActions = {countingAction("Dashboard help", &ownRuns)};
        o.bottom = 24;
        return new VessaAssistantWidget(page, std::move(o));
    }
};

TEST_F(AssistantTest, OnTheCatchUpTabTheRecommendedToursComeFirst) {
    test::WidgetHarness ui(dashboard(2), QSize(1400, 900));
    auto* assistant = static_cast<VessaAssistantWidget*>(ui.widget());
    // The task is kept rather than awaited, so that the test can work the popup while it is open.
    // runTask finishes it after the click on close.
    auto open = assistant->openHelp();
    auto* popup = openPopup(ui.widget());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(ui.visibleText().contains(s("Catch Up")));
    EXPECT_EQ(assistant->popupTitle(), s("Catch Up"));
    EXPECT_EQ(
        popup->visibleTitles(),
        (QStringList{s("Full Centre Tour"), s("Students"), s("Catch Up & Home Lessons"),
                     s("Corvanta & Tessaly"), s("Roster"), s("Roster sync & weekly schedule"),
                     s("Send the saved lesson home"), s("Student Dashboard"), s("Reading Reports"),
                     s("Report Card Records"), s("Story Builder"), s("Dashboard help")}));
    // An "&" in a title shows as itself, not as a shortcut mark.
    EXPECT_TRUE(popup->findChild<QPushButton*>(s("vessa-help-action-2"))
                    ->text()
                    .contains(s("Catch Up && Home Lessons")));
    // The search narrows by title, description and keywords.
    popup->setQuery(s("huiswerk"));
    // The word is in none of the twelve titles, so this hit has to come from a description or a
    // keyword.
    EXPECT_EQ(popup->visibleTitles(), (QStringList{s("Send the saved lesson home")}));
    popup->setQuery(s("zzz"));
    EXPECT_TRUE(popup->visibleTitles().isEmpty());
    EXPECT_TRUE(popup->findChild<QWidget*>(s("vessa-help-empty"))->isVisible());
    QTest::mouseClick(popup->findChild<QPushButton*>(s("vessa-help-close")), Qt::LeftButton);
    runTask(std::move(open));
    // Closing without a choice must run no action and must not move the page to another tab.
    EXPECT_EQ(ownRuns, 0);
    EXPECT_TRUE(page->tabChanges.empty());
}

TEST_F(AssistantTest, OnTheReportsTabTheFullTourComesFourth) {
    test::WidgetHarness ui(dashboard(3), QSize(1400, 900));
    auto* assistant = static_cast<VessaAssistantWidget*>(ui.widget());
    QStringList got;
    // The list can be read without opening the popup, so this test needs no task and no waiting.
    for (const auto& a : assistant->popupActions())
        got << a.title;
    EXPECT_EQ(got.mid(0, 4), (QStringList{s("Student Dashboard"), s("Reading Reports"),
                                          s("Report Card Records"), s("Full Centre Tour")}));
    // Twelve is also the number of titles on tab 2: the tab changes the order, not the number of
    // entries.
    EXPECT_EQ(got.size(), 12);
}

TEST_F(AssistantTest, AChosenActionRunsAfterTheDelayOnlyWhileTheScreenStays) {
    VessaAssistantWidget::Options o;
    // With no tour controller or tab set, the own action is the first entry, which is why the
    // click below goes to action 0.
    o.helpActions = {countingAction("Own help", &ownRuns)};
    o.right = 16;
    o.bottom = 16;
    test::WidgetHarness ui(new VessaAssistantWidget(page, std::move(o)), QSize(1400, 900));
    auto* assistant = static_cast<VessaAssistantWidget*>(ui.widget());
    // Through the launcher: one opening at a time.
    auto* button = assistant->launcher()->findChild<QPushButton*>(s("rezi-help-button"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click comes while the first opening is still under way and must be ignored. The
    // count below includes hidden popups, so a spare one that is not yet shown would also fail it.
    QTest::mouseClick(button, Qt::LeftButton);
    pump(10);
    EXPECT_EQ(ui.widget()->findChildren<support::VessaHelpPopup*>().size(), 1);
    auto* popup = openPopup(ui.widget());
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(popup->findChild<QPushButton*>(s("vessa-help-action-0")), Qt::LeftButton);
    pump(100);
    EXPECT_EQ(ownRuns, 0); // still waiting the 200 ms
    ASSERT_TRUE(waitUntil([&] { return ownRuns == 1; }, 2000));
    // The launcher can still count as opening after the action has run. Waiting for it ends the
    // first flow before the second assistant starts.
    ASSERT_TRUE(waitUntil([&] { return !assistant->launcher()->isOpening(); }, 2000));

    // Leaving during the wait runs nothing.
    auto* other =
        new VessaAssistantWidget(new QWidget, {{}, {}, {}, {}, {countingAction("x", &ownRuns)}});
    // The second assistant joins the same window so that openPopup can find its popup there.
    // Changing the parent hides a widget in Qt, hence the show below.
    other->setParent(ui.widget());
    other->setGeometry(0, 0, 1400, 900);
    other->show();
    auto open = other->openHelp();
    auto* second = openPopup(ui.widget());
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second->findChild<QPushButton*>(s("vessa-help-action-0")), Qt::LeftButton);
    pump(50);
    // Only about 50 of the 200 ms have passed, so the action is still pending. The task must
    // finish although its widget is gone, and the 300 ms pump outlasts the rest of the wait. The
    // count stays at the 1 from the first half.
    delete other;
    runTask(std::move(open));
    pump(300);
    EXPECT_EQ(ownRuns, 1);
}

TEST_F(AssistantTest, WithoutAreaOrSubtitleTheDefaultsShow) {
    test::WidgetHarness ui(new VessaAssistantWidget(page, {}), QSize(1400, 900));
    auto* assistant = static_cast<VessaAssistantWidget*>(ui.widget());
    EXPECT_EQ(assistant->popupTitle(), s("Tessaly"));
    EXPECT_EQ(assistant->popupSubtitle(),
              s("Find your way around, ask a question, or get a helping hand."));
    VessaAssistantWidget::Options withSubtitle;
    withSubtitle.helpSubtitle = s("Lesson help");
    withSubtitle.area = VessaAreaSummary{s("My lesson"), QString(), QString(), std::nullopt};
    // The fixture's page already belongs to the first assistant's setup, so this one gets a page
    // of its own.
    test::WidgetHarness other(new VessaAssistantWidget(new QWidget, withSubtitle), QSize(800, 600));
    auto* second = static_cast<VessaAssistantWidget*>(other.widget());
    EXPECT_EQ(second->popupTitle(), s("My lesson"));
    EXPECT_EQ(second->popupSubtitle(), s("Lesson help"));
}

TEST_F(AssistantTest, TheLauncherSitsAtItsOffsetsAndGoesCompactWithATop) {
    TargetKey anchor;
    VessaAssistantWidget::Options o;
    // The options take a copy of the key, yet the local one reports the mounted widget below:
    // copies of a key share one binding.
    o.anchorKey = anchor;
    o.top = 10;
    o.right = 30;
    test::WidgetHarness ui(new VessaAssistantWidget(page, o), QSize(1400, 900));
    auto* launcher = static_cast<VessaAssistantWidget*>(ui.widget())->launcher();
    EXPECT_TRUE(launcher->isCompact());
    // QRect::right() is the last pixel inside, one less than the edge, so 1 is added. Here the
    // edge is at 1370.
    EXPECT_EQ(launcher->geometry().right() + 1, 1400 - 30);
    EXPECT_EQ(launcher->y(), 10);
    EXPECT_EQ(launcher->width(), 280);
    EXPECT_EQ(launcher->findChild<QWidget*>(s("rezi-help-buddy")), nullptr);
    EXPECT_TRUE(anchor.isMounted());
    EXPECT_EQ(anchor.widget()->toolTip(), s("How To · Chat with Reze"));
    ui.resize(QSize(200, 600)); // 200 − 30 − 12 leaves 158
    EXPECT_EQ(launcher->width(), 158);

    VessaAssistantWidget::Options full;
    full.bottom = 20;
    test::WidgetHarness other(new VessaAssistantWidget(new QWidget, full), QSize(1000, 700));
    auto* big = static_cast<VessaAssistantWidget*>(other.widget())->launcher();
    // With a bottom offset and no top, the launcher takes its full form, including the buddy that
    // the compact one lacks.
    EXPECT_FALSE(big->isCompact());
    EXPECT_NE(big->findChild<QWidget*>(s("rezi-help-buddy")), nullptr);
    EXPECT_EQ(big->geometry().bottom() + 1, 700 - 20);
}

TEST_F(AssistantTest, TheLauncherFollowsALanguageChange) {
    VessaAssistantWidget::Options o;
    o.bottom = 20;
    auto* assistant = new VessaAssistantWidget(page, o);
    auto* scope = new ui::TessalyLanguageScope(assistant, {s("en"), nullptr});
    test::WidgetHarness ui(scope, QSize(1000, 700));
    // Looks the labels up afresh on each call, so the check holds whether a language change
    // rewrites the labels or replaces them.
    const auto labels = [&] {
        QWidget* launcher = assistant->launcher();
        return QStringList{
            launcher->findChild<QLabel*>(s("rezi-help-ask"))->text(),
            launcher->findChild<QLabel*>(s("rezi-help-buddy"))->text(),
            launcher->findChild<QLabel*>(s("rezi-help-greeting"))->text(),
            launcher->findChild<QPushButton*>(s("rezi-help-button"))->accessibleName()};
    };
    EXPECT_EQ(labels(), (QStringList{s("Ask Reze"), s("Your robot buddy"), s("Hi! Need a hand?"),
                                     s("Ask Reze")}));
    runTask(scope->select(s("af")));
    // Lets queued events run before the labels are read again.
    pump();
    EXPECT_EQ(labels(), (QStringList{s("Vra Reze"), s("Jou robotmaatjie"), s("Hallo! Kan ek help?"),
                                     s("Vra Reze")}));
    runTask(scope->select(s("en")));
    pump();
    EXPECT_EQ(labels().first(), s("Ask Reze"));
}

// A page whose fields and buttons run across its whole width, top to bottom.
QWidget* fullWidthPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // These margins belong to the layout, while the assistant reserves room through the page
    // widget's own margins. Keeping the two apart lets a test check that neither overwrites the
    // other.
    column->setContentsMargins(10, 10, 10, 10);
    for (int i = 0; i < 6; ++i) {
        auto* field = new QLineEdit(page);
        field->setObjectName(QStringLiteral("field-%1").arg(i));
        column->addWidget(field);
        // The stretches share out the spare height, so fields lie at many heights and the button
        // ends up at the bottom.
        column->addStretch(1);
    }
    auto* bar = new QPushButton(s("Next section"), page);
    bar->setObjectName(s("bottom-bar"));
    column->addWidget(bar);
    return page;
}

// The launcher stays at its offsets and the content keeps out from under it: beside it while
// the content keeps a useful width, else above or below it.
TEST(AssistantPlacement, TheContentKeepsClearOfTheLauncher) {
    // Each case sets either top or bottom, not both. The side names the margin in which the page
    // gives up room.
    struct Case {
        QSize size;
        std::optional<double> top;
        std::optional<double> bottom;
        double right;
        const char* side;
    };
    // At 900 and 1280 wide the content gives way on the right. At 700 it would become too narrow,
    // so the room is taken on the launcher's own edge: bottom for an offset of 24 or 136, top for
    // an offset of 0.
    const Case cases[] = {
        {{1280, 720}, {}, 136, 20, "right"}, {{900, 720}, {}, 136, 20, "right"},
        {{1280, 720}, {}, 24, 16, "right"},  {{700, 720}, {}, 24, 16, "bottom"},
        {{700, 720}, {}, 136, 20, "bottom"}, {{700, 720}, 0, {}, 132, "top"},
        {{1280, 720}, 0, {}, 132, "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " " << c.side);
        VessaAssistantWidget::Options o;
        o.top = c.top;
        o.bottom = c.bottom;
        o.right = c.right;
        QWidget* page = fullWidthPage();
        test::WidgetHarness ui(new VessaAssistantWidget(page, o), c.size);
        auto* assistant = static_cast<VessaAssistantWidget*>(ui.widget());
        const QRect launcher = assistant->launcher()->geometry();
        EXPECT_EQ(launcher.right() + 1, c.size.width() - int(c.right));
        if (c.bottom)
            EXPECT_EQ(launcher.bottom() + 1, c.size.height() - int(*c.bottom));
        else
            EXPECT_EQ(launcher.top(), int(*c.top));
        EXPECT_EQ(test::controlsUnder(assistant->launcher(), page), QStringList());
        const QMargins kept = assistant->reservedMargins();
        // Right is tested first, then bottom; top is what remains when both are zero.
        EXPECT_EQ(QString::fromLatin1(c.side), kept.right()    ? s("right")
                                               : kept.bottom() ? s("bottom")
                                                               : s("top"));
        // The page's own margins stay under what it gives up.
        EXPECT_EQ(page->contentsMargins(), kept);
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        // The button is last in the column, so it is the first to be cut off if the reserved room
        // leaves too little height.
        EXPECT_TRUE(test::shownWhole(page->findChild<QWidget*>(s("bottom-bar"))));
    }
}

TEST(AssistantPlacement, AResizedWindowMovesTheRoomItKeeps) {
    VessaAssistantWidget::Options o;
    o.bottom = 136;
    o.right = 20;
    QWidget* page = fullWidthPage();
    test::WidgetHarness ui(new VessaAssistantWidget(page, o), QSize(1280, 720));
    auto* assistant = static_cast<VessaAssistantWidget*>(ui.widget());
    EXPECT_GT(assistant->reservedMargins().right(), 0);
    // Crosses from a width that keeps room on the right to one that keeps it below, and later
    // back. The side no longer used must return to 0, or the page would lose room twice.
    ui.resize(QSize(700, 720));
    EXPECT_EQ(assistant->reservedMargins().right(), 0);
    EXPECT_GT(assistant->reservedMargins().bottom(), 0);
    EXPECT_EQ(test::controlsUnder(assistant->launcher(), page), QStringList());
    ui.resize(QSize(1280, 720));
    EXPECT_EQ(assistant->reservedMargins().bottom(), 0);
    EXPECT_EQ(test::controlsUnder(assistant->launcher(), page), QStringList());
}

// Every text the feature shows has both languages, once per key.
TEST(ToursCopy, EveryKeyHasBothLanguagesOnce) {
    // The set starts empty for each table, so a key may occur in both. The catalogue lookup below
    // also takes a section name, which keeps them apart.
    for (const auto* rows : {&toursCopyRows(), &support::supportCopyRows()}) {
        QSet<QString> seen;
        for (const ui::CopyRow& row : *rows) {
            const QString key = QString::fromUtf8(row.key);
            EXPECT_FALSE(seen.contains(key)) << row.key;
            seen.insert(key);
            // Both a null pointer and an empty string fail here.
            EXPECT_TRUE(row.english && *row.english) << row.key;
            EXPECT_TRUE(row.afrikaans && *row.afrikaans) << row.key;
        }
    }
    ui::CopyCatalog catalog;
    registerToursCopy(catalog);
    support::registerSupportCopy(catalog);
    // The last argument chooses the language: true gives Afrikaans, false English.
    EXPECT_EQ(catalog.text(s("tours"), s("card.next"), true), s("Volgende"));
    EXPECT_EQ(catalog.text(s("support"), s("launcher.ask"), false), s("Ask Reze"));
}

} // namespace
} // namespace tessaly::onboarding
