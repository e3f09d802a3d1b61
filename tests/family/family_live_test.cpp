/*
 * Puts the family kit's live widgets on a sized page and checks what they show, read out and do
 * when pressed. A page carries its language as a property that the widgets in it pick up, while
 * text scale and reduced motion come from overrides shared by the tests and cleared by the fixture
 * after each one. Tables of literal cases cover wallet states, balance labels, bubble grids and
 * spoken labels; the other tests drive single widgets with mouse events. Overrides have to be set
 * before the widgets are built, so that these start out with them.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/family_layout.h"
#include "app/screens/family_kit/family_live.h"
#include "app/ui/language_scope.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using family::FamilyBubble;
using family::FamilyBubbleInput;
using family::KidWallet;
using family::KidWalletInput;

namespace {

class FamilyLiveTest : public ::testing::Test {
protected:
    // Two empty values drop the overrides of text scale and reduced motion. Without this a scale
    // of 2.0 from one test would carry over to the next; gtest calls it even when an assertion has
    // ended the test early.
    void TearDown() override { platform::overrideUiSettings(std::nullopt, std::nullopt); }
};

// The language stands in a property of the page, so no language scope has to be opened for tests
// that don't switch languages.
QWidget* livePage(const QString& language) {
    auto* page = new QWidget;
    page->setProperty(ui::kOpeningLanguageProperty, language);
    return page;
}

// Gives an empty string both for a missing label and for one hidden inside its window, so a case
// that expects "" passes either way. Visibility is asked relative to the window, so the answer
// doesn't depend on the window itself being on screen.
QString labelText(const QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label && label->isVisibleTo(root->window()) ? label->text() : QString();
}

} // namespace

TEST_F(FamilyLiveTest, KidWalletStatesInEnglishAndAfrikaans) {
    struct Case {
        const char* what;
        // Filled by position: Zovu count, XP, balance text, stale flag. A fifth flag for the
        // compact form is left at its default here and set in the tap test.
        KidWalletInput input;
        const char* amount;
        const char* lineEn;
        const char* lineAf;
        // The note needs stale data and at least one known figure: a balance of 12.5 or a Zovu
        // count of 7 brings it up, while a stale wallet with nothing known leaves it out, as there
        // is nothing that was last confirmed.
        bool note;
        const char* xp; // "" when no XP line
    };
    // The balance alone decides the amount and the line under it. With a balance the line names
    // Tessaly, stale or not; without one a dash and the request to connect appear, even when a
    // Zovu count is known. XP follows whether a value is present, not its size, so 0 gives "0 XP"
    // and no value gives no line.
    const Case cases[] = {
        {"stale with a balance",
         {std::nullopt, std::nullopt, QStringLiteral("12.5"), true},
         "12.5",
         "From Tessaly",
         "Van Tessaly",
         true,
         ""},
        {"stale with nothing known",
         {std::nullopt, std::nullopt, std::nullopt, true},
         "—",
         "Connect to check",
         "Koppel om na te gaan",
         false,
         ""},
        {"stale with only a Zovu count",
         {7, std::nullopt, std::nullopt, true},
         "—",
         "Connect to check",
         "Koppel om na te gaan",
         true,
         ""},
        {"fresh with XP 0",
         {std::nullopt, 0, QStringLiteral("3"), false},
         "3",
         "From Tessaly",
         "Van Tessaly",
         false,
         "0 XP"},
        {"fresh without XP",
         {std::nullopt, std::nullopt, QStringLiteral("3"), false},
         "3",
         "From Tessaly",
         "Van Tessaly",
         false,
         ""},
    };
    for (const char* language : {"en", "af"}) {
        const bool af = QString::fromLatin1(language) == u"af";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.what);
            QWidget* page = livePage(QString::fromLatin1(language));
            // The page is the parent, so it deletes the card, and labelText() can find the card's
            // labels from the page.
            new KidWallet(c.input, page);
            test::WidgetHarness h(page, QSize(420, 400));
            EXPECT_EQ(labelText(page, QStringLiteral("kid-wallet-amount")),
                      QString::fromUtf8(c.amount));
            EXPECT_EQ(labelText(page, QStringLiteral("kid-wallet-word")), QStringLiteral("Razur"));
            EXPECT_EQ(labelText(page, QStringLiteral("kid-wallet-line")),
                      QString::fromUtf8(af ? c.lineAf : c.lineEn));
            EXPECT_EQ(labelText(page, QStringLiteral("kid-wallet-stale")),
                      !c.note ? QString()
                      : af    ? QStringLiteral("Laas bevestig · koppel om te herlaai")
                              : QStringLiteral("Last confirmed · connect to refresh"));
            EXPECT_EQ(labelText(page, QStringLiteral("wallet-xp")), QString::fromUtf8(c.xp));
            EXPECT_NE(h.find<QFrame>(QStringLiteral("kid-wallet-razur")), nullptr);
        }
    }
}

TEST_F(FamilyLiveTest, KidWalletTapsOnlyWithAnActionAndShowsItsChevron) {
    int taps = 0;
    KidWalletInput input{std::nullopt, 120, QStringLiteral("1"), false, true};
    auto* wallet = new KidWallet(input);
    test::WidgetHarness h(wallet, QSize(360, 200));
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("kid-wallet-chevron")), nullptr);
    EXPECT_EQ(h.find<QLabel>(QStringLiteral("kid-wallet-title")), nullptr); // compact
    // This click meets a card without an action and must pass without effect; the counter is read
    // after the second click.
    QTest::mouseClick(wallet, Qt::LeftButton);
    input.onTap = [&] { ++taps; };
    // The action arrives through setInput() on a card already shown, so the chevron has to be
    // added to a live widget, not just at construction.
    wallet->setInput(input);
    test::pump(0); // new parts of a shown card show on the next turn
    EXPECT_NE(h.find<QLabel>(QStringLiteral("kid-wallet-chevron")), nullptr);
    QTest::mouseClick(wallet, Qt::LeftButton);
    // Press and release together must call the action once, not once for each half of the click.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(labelText(wallet, QStringLiteral("wallet-xp")), QStringLiteral("120 XP"));
}

TEST_F(FamilyLiveTest, BalanceChipLabels) {
    struct Case {
        // Thousandths of a Razur: 12500 reads "12.5". Zero is a real balance and reads "0 Razur",
        // while no value reads "Razur unavailable" and drops the "saved" ending even though the
        // flag is set.
        std::optional<qint64> units;
        bool saved;
        const char* label;
    };
    for (const Case& c :
         {Case{12500, true, "12.5 Razur · saved"}, Case{12500, false, "12.5 Razur"},
          Case{0, false, "0 Razur"}, Case{std::nullopt, true, "Razur unavailable"}}) {
        SCOPED_TRACE(c.label);
        // Checks the static function first and the built chip afterwards, so a wrong text can be
        // told from a chip that doesn't use it.
        EXPECT_EQ(family::FamilyBalance::labelFor(c.units, c.saved), QString::fromUtf8(c.label));
        // Not translated, whatever the page's language.
        QWidget* page = livePage(QStringLiteral("af"));
        new family::FamilyBalance(c.units, c.saved, page);
        test::WidgetHarness h(page, QSize(300, 80));
        EXPECT_EQ(labelText(page, QStringLiteral("family-balance-label")),
                  QString::fromUtf8(c.label));
    }
}

TEST_F(FamilyLiveTest, BubbleGroupColumnsAndCellWidths) {
    struct Case {
        int width;
        int minCell;
        double scale;
        int columns;
        int cell;
    };
    // The gap between cells is 12. At 600 wide four columns leave (600 - 36) / 4 = 141 each, and
    // at double text scale three leave (600 - 24) / 3 = 192. At 1200 four columns would have 291
    // each, but the cell stops at 240. At 320 two columns get 154, so a cell can be narrower than
    // the minimum asked for.
    const Case cases[] = {{600, 140, 1.0, 4, 141},
                          {600, 140, 2.0, 3, 192},
                          {100, 140, 1.0, 1, 100},
                          {1200, 160, 1.0, 4, 240},
                          {320, 160, 1.0, 2, 154}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "/" << c.minCell << " at " << c.scale);
        const family::FamilyBubbleGrid grid = family::familyBubbleGrid(c.width, c.minCell, c.scale);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(int(grid.cellWidth), c.cell);

        // Set before the bubbles and the group are made, so the widgets work with the same scale
        // that was just passed to familyBubbleGrid().
        platform::overrideUiSettings(c.scale, true);
        std::vector<FamilyBubble*> bubbles;
        // Five bubbles are one more than the widest case has columns, so every case wraps and the
        // first bubble of the second row exists.
        for (int i = 0; i < 5; ++i)
            bubbles.push_back(new FamilyBubble({QStringLiteral("World %1").arg(i)}));
        auto* group = new family::FamilyBubbleGroup(bubbles, c.minCell);
        test::WidgetHarness h(group, QSize(c.width, 900));
        EXPECT_EQ(group->columns(), c.columns);
        EXPECT_EQ(bubbles[0]->width(), c.cell);
        // The first row is centred; a wrapped row starts 10 below the row above.
        const int row = std::min(c.columns, 5);
        // Cells plus the gaps between them. Four cells of 240 make 996, so in 1200 the row starts
        // at 102; four of 141 fill the 600 exactly and start at 0.
        const int total = row * c.cell + 12 * (row - 1);
        EXPECT_EQ(bubbles[0]->x(), (c.width - total) / 2);
        if (c.columns < 5) {
            // The index equal to the column count is the first bubble of the second row. The first
            // bubble's height stands for the whole row, which holds because the labels are alike
            // in length.
            EXPECT_EQ(bubbles[c.columns]->y(), bubbles[0]->height() + 10);
        }
    }
}

TEST_F(FamilyLiveTest, PressesFollowTheMotionSetting) {
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        // The motion setting goes in before the tile and the bubble are built, once for each pass
        // of the loop.
        platform::overrideUiSettings(1.0, reduced);
        auto* page = new QWidget;
        auto* tile = new family::FamilyPlayTile({QStringLiteral("Open"), {}, {}, [] {}}, page);
        // The page has no layout, so both widgets are placed by hand, with the tile ending at 80
        // and the bubble starting at 100, clear of each other.
        tile->setGeometry(0, 0, 240, 80);
        auto* bubble = new FamilyBubble({QStringLiteral("Pizza"), std::nullopt, {}, [] {}}, page);
        bubble->setGeometry(0, 100, 140, 160);
        test::WidgetHarness h(page, QSize(400, 400));
        // One at a time: a press elsewhere takes the focus and lets the first go.
        QTest::mousePress(tile, Qt::LeftButton);
        EXPECT_TRUE(tile->press().pressed());
        EXPECT_EQ(tile->press().lastDuration(), reduced ? 0 : 110);
        // The scale is compared just under reduced motion, where the change takes no time and the
        // final value is there at once. With full motion a 110 ms animation would still be on its
        // way, and the value would depend on timing.
        if (reduced) {
            EXPECT_DOUBLE_EQ(tile->press().scale(), 0.97);
        }
        QTest::mouseRelease(tile, Qt::LeftButton);
        EXPECT_FALSE(tile->press().pressed());
        QTest::mousePress(bubble, Qt::LeftButton);
        EXPECT_TRUE(bubble->press().pressed());
        EXPECT_EQ(bubble->press().lastDuration(), reduced ? 0 : 100);
        // The bubble's decoration runs on its own, longer duration, and must drop to 0 under the
        // same setting.
        EXPECT_EQ(bubble->decorationDuration(), reduced ? 0 : 220);
        if (reduced) {
            EXPECT_DOUBLE_EQ(bubble->press().scale(), 0.95);
        }
        QTest::mouseRelease(bubble, Qt::LeftButton);
        EXPECT_FALSE(bubble->press().pressed());
        if (reduced) {
            // With no animation the tile is back at full size without any waiting after its
            // release.
            EXPECT_DOUBLE_EQ(tile->press().scale(), 1.0);
        }
    }
}

TEST_F(FamilyLiveTest, TileAndBubbleWithoutAnActionDoNotReact) {
    platform::overrideUiSettings(1.0, true);
    auto* page = new QWidget;
    auto* tile = new family::FamilyPlayTile({QStringLiteral("Later")}, page);
    tile->setObjectName(QStringLiteral("tile"));
    tile->setGeometry(0, 0, 240, 80);
    auto* bubble = new FamilyBubble({QStringLiteral("Locked")}, page);
    // The harness clicks by object name, so the bubble needs one for the click at the end.
    bubble->setObjectName(QStringLiteral("bubble"));
    bubble->setGeometry(0, 100, 140, 160);
    test::WidgetHarness h(page, QSize(400, 400));
    QTest::mousePress(page, Qt::LeftButton, {}, tile->geometry().center());
    EXPECT_FALSE(tile->press().pressed());
    // The two differ without an action: the bubble is disabled as a widget, and the harness
    // reports that it couldn't click it, whereas the tile is checked just for not taking on the
    // pressed state.
    EXPECT_FALSE(bubble->isEnabled());
    EXPECT_FALSE(h.click(QStringLiteral("bubble")));
}

TEST_F(FamilyLiveTest, BubbleReadsOutItsLabelSelectionAndAttention) {
    struct Case {
        FamilyBubbleInput input;
        // The parts are joined with ". ": label, supporting text, then the attention part.
        // Attention reads the update text if there is one and "New activity" if not. Selection
        // isn't put into words; it shows as the checked state, as in the "Maths" case that is
        // selected.
        const char* label;
        bool badge;
    };
    const Case cases[] = {
        {{QStringLiteral("Reading"), QStringLiteral("Level 3")}, "Reading. Level 3", false},
        {{QStringLiteral("Reading"), std::nullopt, {}, {}, {}, 96, nullptr, false, true},
         "Reading. New activity",
         true},
        {{QStringLiteral("Maths"),
          QStringLiteral("2 new"),
          {},
          {},
          {},
          96,
          nullptr,
          true,
          true,
          QStringLiteral("A new lesson")},
         "Maths. 2 new. A new lesson",
         true},
        // The update text alone, without attention, is not read out.
        {{QStringLiteral("Maths"),
          std::nullopt,
          {},
          {},
          {},
          96,
          nullptr,
          false,
          false,
          QStringLiteral("A new lesson")},
         "Maths",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FamilyBubble::accessibleLabel(c.input), QString::fromUtf8(c.label));
        auto* bubble = new FamilyBubble(c.input);
        test::WidgetHarness h(bubble, QSize(160, 200));
        EXPECT_EQ(bubble->accessibleName(), QString::fromUtf8(c.label));
        EXPECT_EQ(bubble->isChecked(), c.input.selected);
        // The badge follows the attention flag, not the update text, so the last case has a text
        // but no badge.
        EXPECT_EQ(h.find<QWidget>(QStringLiteral("family-bubble-attention")) != nullptr, c.badge);
        // Its texts are drawn, not separate labels that would be read out again.
        EXPECT_TRUE(bubble->findChildren<QLabel*>().isEmpty());
    }
}

TEST_F(FamilyLiveTest, LoadingPanelAnnouncesThroughItsAccessibleName) {
    auto* panel = new family::FamilyLoadingPanel(QStringLiteral("Getting your rewards…"));
    test::WidgetHarness h(panel, QSize(400, 200));
    EXPECT_EQ(panel->accessibleName(), QStringLiteral("Getting your rewards…"));
    // The message lives in two places, the accessible name and the visible label. Changing it on a
    // panel already shown must update both, or what is read out and what is seen would drift
    // apart.
    panel->setMessage(QStringLiteral("Almost there"));
    EXPECT_EQ(panel->accessibleName(), QStringLiteral("Almost there"));
    EXPECT_EQ(labelText(panel, QStringLiteral("family-loading-message")),
              QStringLiteral("Almost there"));
}
