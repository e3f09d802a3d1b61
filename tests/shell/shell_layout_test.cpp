/*
 * Builds the shell, the workspace and their parts as real widgets and checks their state and
 * geometry at the exact sizes where the layout changes. Window size and text scale are the two
 * inputs: a harness or a plain window gives the first, and the TextScale guard overrides the
 * second for the whole process. FamilyPage supplies the composed page for the workspace and rail
 * tests, while the other tests build just the widget they need. Most expected numbers sit on a
 * limit or one step past it, so a changed constant shows up here at once.
 */
#include "app/core/platform/ui_platform.h"
#include "app/core/utf8_text.h"
#include "app/ui/adaptive_glass.h"
#include "app/ui/desktop_workspace.h"
#include "app/ui/language_picker.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/tessaly_shell.h"
#include "app/ui/text_label.h"
#include "app/ui/theme.h"
#include "app/ui/ui_capabilities.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::ui;

namespace {

// Overrides the text scale for one scope and lifts both overrides at its end. Declare it before
// the page and the harness, so that the widgets are built under the scale and are gone before it
// is lifted.
struct TextScale {
    explicit TextScale(double scale) { platform::overrideUiSettings(scale, false); }
    ~TextScale() { platform::overrideUiSettings(std::nullopt, std::nullopt); }
};

// A family page as the family screens compose it: the shell around a workspace whose
// navigation is the destination rail.
struct FamilyPage {
    // Filled by the rail's callback, which captures this page by address. The page must therefore
    // stay where it is and outlive the widgets, which is why the tests declare it before the
    // harness.
    QStringList selections;
    DesktopWorkspace* workspace = nullptr;
    DesktopDestinationRail* rail = nullptr;
    TessalyShell* shell = nullptr;

    QWidget* build(bool enabled = true) {
        // Built from the inside out: the workspace takes the rail, and the shell takes the
        // workspace. "Play" is the label selected at the start.
        rail = new DesktopDestinationRail(s("My Team"), s("Play"),
                                          {{s("Play"), {}}, {s("Missions"), {}}},
                                          [this](const QString& label) { selections << label; });
        workspace = new DesktopWorkspace(new QLabel(s("content")), rail, enabled);
        shell = new TessalyShell(s("Family home"), std::nullopt, workspace);
        return shell;
    }
};

} // namespace

TEST(ShellLayout, TheDesktopWorkspaceNeedsTheWindowAndTextScaleOfTheThresholds) {
    // The first row sits on all three limits and is still active, so the limits are inclusive. The
    // next three each move one value just past its limit, and the last shows that a disabled
    // workspace stays off however large the window is.
    struct Case {
        const char* what;
        QSize window;
        double scale;
        bool enabled;
        bool active;
    } cases[] = {
        {"exactly 1100 by 600 at 1.6", {1100, 600}, 1.6, true, true},
        {"1099 wide", {1099, 600}, 1.6, true, false},
        {"599 high", {1100, 599}, 1.6, true, false},
        {"text scale 1.61", {1100, 600}, 1.61, true, false},
        {"disabled on a large window", {1600, 900}, 1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextScale scale(c.scale);
        FamilyPage page;
        test::WidgetHarness h(page.build(c.enabled), c.window);
        EXPECT_EQ(page.workspace->isActive(), c.active);
        // The scope is looked up from the rail, a widget inside the workspace, and must agree with
        // the workspace's own answer.
        EXPECT_EQ(DesktopWorkspaceScope::of(page.rail), c.active);
        EXPECT_EQ(page.rail->showsRail(), c.active);
        EXPECT_EQ(h.find<QLabel>(s("desktop-destination-rail-title"))->isVisible(), c.active);
        // An active workspace gives the rail its fixed width at the side. Otherwise the same
        // widget is laid out in the lower half of the workspace, so its position is measured in
        // workspace coordinates.
        if (c.active)
            EXPECT_EQ(page.rail->width(), DesktopWorkspace::kRailWidth);
        else
            EXPECT_GE(page.rail->mapTo(page.workspace, QPoint()).y(),
                      page.workspace->height() / 2); // bottom bar
        EXPECT_EQ(page.shell->header()->height(), TessalyShell::headerHeight(false, c.scale));
    }
}

TEST(ShellLayout, TheWorkspaceFollowsTheWindowAndTellsItsDependentsOnChange) {
    TextScale scale(1.0);
    FamilyPage page;
    test::WidgetHarness h(page.build(), QSize(1280, 720));
    ASSERT_TRUE(page.workspace->isActive());
    int changes = 0;
    QObject::connect(page.workspace->scope(), &DesktopWorkspaceScope::activeChanged,
                     [&](bool) { ++changes; });
    h.resize(QSize(1099, 720));
    EXPECT_FALSE(page.workspace->isActive());
    h.resize(QSize(1000, 700)); // still too small: no change to tell
    h.resize(QSize(1100, 700));
    EXPECT_TRUE(page.workspace->isActive());
    // One signal for leaving at 1099 and one for coming back at 1100; the resize between them
    // crosses no limit.
    EXPECT_EQ(changes, 2);
    // Outside the page there is no workspace scope to find, and the lookup answers false there.
    EXPECT_FALSE(DesktopWorkspaceScope::of(h.widget()->parentWidget()));
}

TEST(ShellLayout, HeaderHeightFollowsTextScaleAndSubtitle) {
    EXPECT_EQ(TessalyShell::headerHeight(true, 1.5), 142);
    EXPECT_EQ(TessalyShell::headerHeight(false, 1.0), 68);
    TextScale scale(1.5);
    TessalyShell shell(s("Prepare a request"), s("North Centre"), new QLabel(s("body")));
    // The shell takes its scale from the override and has a subtitle, so it must arrive at the
    // same 142 as the static formula for (true, 1.5).
    EXPECT_EQ(shell.header()->maximumHeight(), 142);
}

TEST(ShellLayout, AWidgetsOwnTextSizeFollowsTheTextScale) {
    QLabel heading(s("Policies"));
    for (const double factor : {1.0, 1.5}) {
        TextScale scale(factor);
        // The unscaled size is passed each time, so the second round gives 16 * 1.5 = 24 points
        // and does not build on the size set in the first.
        setTextSize(&heading, 16);
        EXPECT_DOUBLE_EQ(heading.font().pointSizeF(), 16 * factor);
        EXPECT_TRUE(heading.font().bold());
    }
}

TEST(ShellLayout, ColumnsAndActionGridFollowTheWidthTheyAreOffered) {
    TextScale scale(1.0);
    QWidget window;
    window.resize(1280, 800);
    auto* columns = new DesktopColumns(new QLabel(s("a")), new QLabel(s("b")), 1, 2, &window);
    window.show();
    // One pixel short of the 780 that two columns need.
    columns->setGeometry(0, 0, 779, 300);
    test::pump();
    EXPECT_FALSE(columns->sideBySide());
    // Decided in the pass that places them, not on a later turn.
    columns->setGeometry(0, 0, 780, 300);
    EXPECT_TRUE(columns->sideBySide());
    auto labels = columns->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    // The columns share the width 1 to 2 after a gap of 24: 780 - 24 = 756, so the first gets 252
    // and the second starts at 252 + 24 = 276.
    EXPECT_EQ(labels[0]->geometry(), QRect(0, 0, 252, labels[0]->height()));
    EXPECT_EQ(labels[1]->x(), 276);
    window.resize(1099, 800); // the workspace is gone: stacked again
    // 900 would be wide enough for two columns, but the window is below 1100, and that decides
    // first.
    columns->setGeometry(0, 0, 900, 300);
    test::pump();
    EXPECT_FALSE(columns->sideBySide());

    // Two columns need a width of at least 600 and a text scale of at most 1.3. With a gap of 16,
    // each tile is (600 - 16) / 2 = 292 wide; a single column takes the full 600.
    EXPECT_EQ(actionGridColumns(600, 1.3), 2);
    EXPECT_DOUBLE_EQ(actionGridTileWidth(600, 2), 292);
    EXPECT_EQ(actionGridColumns(600, 1.31), 1);
    EXPECT_EQ(actionGridColumns(599, 1.0), 1);
    EXPECT_DOUBLE_EQ(actionGridTileWidth(600, 1), 600);

    std::vector<QWidget*> tiles;
    for (int i = 0; i < 3; ++i) {
        auto* tile = new QWidget;
        tile->setMinimumHeight(50);
        tiles.push_back(tile);
    }
    DesktopActionGrid grid(tiles);
    grid.resize(600, 200);
    // Setting the geometry on the layout itself places the tiles at once, without showing the grid
    // or running the event loop.
    grid.layout()->setGeometry(QRect(0, 0, 600, 200));
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 292, 50));
    EXPECT_EQ(tiles[1]->geometry(), QRect(308, 0, 292, 50));
    // The odd tile keeps its column width and does not stretch. It starts at 50 + 4 = 54, which
    // makes the whole grid 54 + 50 = 104 high.
    EXPECT_EQ(tiles[2]->geometry(), QRect(0, 54, 292, 50));
    EXPECT_EQ(grid.layout()->heightForWidth(600), 104);
}

TEST(ShellLayout, LanguagePickerShowsAndSwitchesTheLanguage) {
    // Remembers nothing: a read finds no saved choice, so the language starts from the en_US given
    // to the scope, and a write is dropped.
    struct NoStore : LanguagePreference {
        QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
        QCoro::Task<void> write(QString) override { co_return; }
    };
    auto* shell = new TessalyShell(s("Worlds"), std::nullopt, new QLabel(s("x")));
    auto* scope = new TessalyLanguageScope(shell, {s("en_US"), std::make_shared<NoStore>()});
    test::WidgetHarness h(scope, QSize(1280, 720));
    auto* picker = h.find<TessalyLanguagePicker>(s("tessaly-language-picker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->text(), s("EN"));
    EXPECT_EQ(picker->toolTip(), s("Language"));
    EXPECT_GE(picker->width(), 76);
    EXPECT_GE(picker->height(), 48);
    EXPECT_TRUE(picker->englishAction()->isChecked());
    EXPECT_EQ(picker->menu()->actions()[1]->text(), s("Afrikaans"));

    picker->afrikaansAction()->trigger();
    // The choice passes through a coroutine interface, so the test waits for the new code before
    // it reads the texts that depend on it.
    EXPECT_TRUE(test::waitUntil([&] { return scope->code() == u"af"; }));
    EXPECT_EQ(picker->text(), s("AF"));
    EXPECT_EQ(picker->toolTip(), s("Taal"));
    EXPECT_TRUE(picker->afrikaansAction()->isChecked());
}

TEST(ShellLayout, RailEntriesReportTheirLabelAndShowTheSelection) {
    TextScale scale(1.0);
    FamilyPage page;
    test::WidgetHarness h(page.build(), QSize(1280, 720));
    auto* play = h.find<QToolButton>(s("family-nav-Play"));
    auto* missions = h.find<QToolButton>(s("family-nav-Missions"));
    ASSERT_TRUE(play && missions);
    EXPECT_TRUE(play->isChecked());
    EXPECT_FALSE(missions->isChecked());
    // A click reports the label and leaves the checked entry alone. The page decides whether the
    // selection moves, so the two cannot disagree when it refuses.
    EXPECT_TRUE(h.click(s("family-nav-Missions")));
    EXPECT_EQ(page.selections, QStringList{s("Missions")});
    EXPECT_FALSE(missions->isChecked()); // until the page selects it
    page.rail->setSelectedLabel(s("Missions"));
    EXPECT_TRUE(missions->isChecked());
    EXPECT_FALSE(play->isChecked());
}

TEST(ShellLayout, TheBackControlShowsWhenThePageCanGoBack) {
    auto* root = new QWidget;
    // The navigator has root as its parent, so it is deleted with it.
    auto& nav = *new app::Navigator(
        [](const app::RouteSettings&) { return new QLabel(QStringLiteral("root")); }, nullptr,
        root);
    nav.resize(1280, 720);
    // The first route gives the page pushed below something to go back to; the back click then
    // takes the depth from 2 to 1.
    nav.pushNamed(s("/root"));
    test::WidgetHarness h(root, QSize(1280, 720));
    TessalyShell* shell = nullptr;
    nav.push(
        [&] { return shell = new TessalyShell(s("Worlds"), std::nullopt, new QLabel(s("x"))); },
        s("worlds"));
    test::pump();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->backButton()->isVisible());
    QTest::mouseClick(shell->backButton(), Qt::LeftButton);
    EXPECT_EQ(nav.depth(), 1);
}

TEST(ShellLayout, CapabilitiesOverrideAndShadows) {
    // Blanks around the word and its case do not matter. An unknown word gives nullopt and not
    // false, which lets resolveLowPower fall back to its second argument: "maybe" with false gives
    // false, "enabled" with true gives true.
    EXPECT_EQ(UiCapabilities::parseOverride(s("  ON ")), true);
    EXPECT_EQ(UiCapabilities::parseOverride(s("Yes")), true);
    EXPECT_EQ(UiCapabilities::parseOverride(s("0")), false);
    EXPECT_EQ(UiCapabilities::parseOverride(s("maybe")), std::nullopt);
    EXPECT_EQ(UiCapabilities::parseOverride(s("enabled")), std::nullopt);
    EXPECT_EQ(UiCapabilities::parseOverride(s("")), std::nullopt);
    EXPECT_TRUE(UiCapabilities::resolveLowPower(s(" ON "), false));
    EXPECT_FALSE(UiCapabilities::resolveLowPower(s("maybe"), false));
    EXPECT_TRUE(UiCapabilities::resolveLowPower(s("enabled"), true));
    EXPECT_FALSE(UiCapabilities::lowPowerUi()); // the delivered build has no override

    const BoxShadow strong = adaptiveCardShadow(true).front();
    // The top byte is the alpha: 0x33 is 51 of 255, or 0.2, and 0x14 is 20 of 255, or about 0.08.
    EXPECT_EQ(strong.color.rgba(), 0x33000000u);
    EXPECT_EQ(strong.offset, QPoint(0, 8));
    EXPECT_EQ(strong.blurRadius, 20);
    const BoxShadow faint = adaptiveCardShadow(false).front();
    EXPECT_EQ(faint.color.rgba(), 0x14000000u);
    EXPECT_EQ(faint.offset, QPoint(0, 1));
    EXPECT_EQ(faint.blurRadius, 4);
    // The tolerance covers an alpha rounded to a step of 1/255, which is about 0.004.
    EXPECT_NEAR(glassFill(std::nullopt, true).alphaF(), 0.08, 0.005);
    EXPECT_NEAR(glassFill(std::nullopt, false).alphaF(), 0.14, 0.005);
    EXPECT_EQ(glassFill(QColor(Qt::red), true), QColor(Qt::red));
}

TEST(ShellLayout, GlassBlursWhatLiesBehindItButNotInLowPower) {
    // A sharp black and white edge behind the panel comes out grey only where it is blurred.
    struct Split : QWidget {
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.fillRect(0, 0, width() / 2, height(), Qt::black);
            p.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::white);
        }
    };
    for (bool blur : {true, false}) {
        SCOPED_TRACE(blur ? "blur" : "low power");
        auto* backdrop = new Split;
        AdaptiveGlassContainer::Style style;
        // Square corners and a transparent fill leave the blur as the one thing that can change
        // the colour sampled below.
        style.cornerRadius = 0;
        style.fill = QColor(Qt::transparent);
        auto* glass = new AdaptiveGlassContainer(nullptr, style, blur);
        auto* layout = new QVBoxLayout(backdrop);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(glass);
        test::WidgetHarness h(backdrop, QSize(200, 100));
        test::pump(10);
        const QImage shot = h.grab();
        // Two pixels left of the edge, inside the black half: at a width of 200 the edge is at 100
        // and the sample at 98. Unblurred it stays black, and blurred it takes in some of the
        // white.
        const QColor edge = shot.pixelColor(shot.width() / 2 - 2, shot.height() / 2);
        if (blur)
            EXPECT_GT(edge.lightness(), 40);
        else
            EXPECT_LT(edge.lightness(), 10);
    }
}

TEST(ShellLayout, TitlesKeepToTwoLinesWithAnEllipsis) {
    TextLabel label(
        s("A very long learning world title that does not fit on two short lines at all"), 2);
    const QStringList lines =
        label.visibleLines(QFontMetrics(label.font()).horizontalAdvance(s("A very long learn")));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    // A text that fits comes back as one line, with no ellipsis and no empty second line.
    EXPECT_EQ(TextLabel(s("Short"), 2).visibleLines(400), QStringList{s("Short")});
}
