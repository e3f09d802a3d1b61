/*
 * Checks the Team shop's reward art, tiles, grid and stock sheet by building the real widgets and
 * reading back their text, geometry, pixels and callbacks. Most tests are tables: a list of input
 * and expected values run through one loop, with the failing row named in the message. Art is read
 * from a bundle folder set through a static call, so a test that needs real pictures sets the
 * folder first. The stock sheet tests share one offer and work their totals out from its stock
 * price, while callbacks write into local variables that the test then compares.
 */
#include "app/features/family_core/family_copy_table.h"
#include "app/features/family_team_shop/team_reward_offer.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_team_shop/team_reward_art.h"
#include "app/screens/family_team_shop/team_reward_tiles.h"
#include "app/screens/family_team_shop/team_stock_sheet.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPixmapCache>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tessaly::family;

namespace {

// The two prices differ so that a mix-up shows: a parent pays stockPrice, 40, for each piece of
// stock, and a child later pays price, 25, for one reward. Three pieces therefore cost 120 on the
// sheet while the child line stays at 25.
TeamRewardOffer movieNightOffer() {
    TeamRewardOffer offer;
    offer.id = QStringLiteral("team_movie_night");
    offer.title = QStringLiteral("Movie night");
    offer.description = QStringLiteral("You choose the film.");
    offer.visualId = QStringLiteral("reward_team_movie_night");
    offer.catalogueVersion = 1;
    offer.stockPrice = 40;
    offer.price = 25;
    return offer;
}

// Gives a marker text when the label is not there, so a renamed or dropped label fails as a
// readable text mismatch instead of a null dereference.
QString stockSheetText(const QWidget* root, const char* name) {
    const auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

// The rejected ids each break one part of the match: an unlisted name, no prefix, a prefix with
// nothing after it, a prefix in capitals, a file ending, and a path step. The name has to match as
// a whole, so an id can't steer the asset path to another file. An empty string and no value both
// give no art.
TEST(TeamRewardArt, NamesTheBundledArtOnlyForTheTenTeamVisuals) {
    const struct {
        std::optional<QString> visualId;
        std::optional<QString> asset;
    } cases[] = {
        {QStringLiteral("reward_team_movie_night"),
         QStringLiteral("assets/images/family/team_rewards/movie_night.jpg")},
        {QStringLiteral("reward_team_skip_chore"),
         QStringLiteral("assets/images/family/team_rewards/skip_chore.jpg")},
        {QStringLiteral("reward_team_extra_story"),
         QStringLiteral("assets/images/family/team_rewards/extra_story.jpg")},
        {QStringLiteral("reward_team_pizza"), std::nullopt},
        {QStringLiteral("movie_night"), std::nullopt},
        {QStringLiteral("reward_team_"), std::nullopt},
        {QStringLiteral("REWARD_TEAM_iou"), std::nullopt},
        {QStringLiteral("reward_team_movie_night.jpg"), std::nullopt},
        {QStringLiteral("reward_team_../iou"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamRewardArt::asset(c.visualId), c.asset)
            << c.visualId.value_or("null").toStdString();
    // The table above spells out three names, so the size check is what notices a name added or
    // removed elsewhere in the list.
    EXPECT_EQ(TeamRewardArt::names().size(), 10);
}

TEST(TeamRewardArt, EveryArtFileIsBundledAtTheTileRatio) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    for (const QString& name : TeamRewardArt::names()) {
        // Reads the file straight from the source tree, so a name without a picture on disk fails
        // here. The optional is dereferenced at once, which relies on every entry of names()
        // giving an asset once the prefix is put before it.
        const QImage image(tessaly::test::sourceDir() + QStringLiteral("/") +
                           *TeamRewardArt::asset(QStringLiteral("reward_team_") + name));
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(image.width(), 600) << name.toStdString();
        // With the width fixed at 600, the tolerance admits heights from 488 to 495: 600 / 488 is
        // about 1.230 and 600 / 495 about 1.212.
        EXPECT_NEAR(double(image.width()) / image.height(), 1.22, 0.01) << name.toStdString();
    }
}

TEST(TeamRewardPicture, ShowsTheArtTheGiftCardOrTheFamilyPicture) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    {
        TeamRewardPicture art(QStringLiteral("reward_team_iou"));
        EXPECT_TRUE(art.hasArt());
        EXPECT_TRUE(art.showsImage());
        EXPECT_EQ(art.familyPicture(), nullptr);
        // The picture keeps the 1.22 ratio of the art files, so 244 wide gives 244 / 1.22 = 200
        // high.
        EXPECT_EQ(art.heightForWidth(244), 200);
    }
    {
        // An id outside the team art falls back to a FamilyPicture child, which must choose the
        // same icon as contentFor does for that id. With team art that child is null, so the two
        // ways of drawing exclude each other.
        TeamRewardPicture other(QStringLiteral("reward_pizza"));
        EXPECT_FALSE(other.hasArt());
        ASSERT_NE(other.familyPicture(), nullptr);
        EXPECT_EQ(other.familyPicture()->pictureSize(), 82);
        EXPECT_EQ(other.familyPicture()->content().icon,
                  FamilyPicture::contentFor(QStringLiteral("reward_pizza"), {}, false).icon);
    }
    // The folder stays changed after this test, so a later test that needs real art has to set it
    // again at its start.
    tessaly::utils::AssetManifestCache::setBundleFolder(QStringLiteral("/nonexistent-bundle"));
    {
        // Art named but its file unreadable: the gift card on the dark box, never the tint.
        TeamRewardPicture missing(QStringLiteral("reward_team_iou"));
        // hasArt answers from the id alone and showsImage from the loaded file, which is why they
        // differ here. A missing file does not bring the family picture in.
        EXPECT_TRUE(missing.hasArt());
        EXPECT_FALSE(missing.showsImage());
        EXPECT_EQ(missing.familyPicture(), nullptr);
        missing.resize(244, 200);
        const QImage drawn = missing.grab().toImage();
        // The pixel is taken close to a corner, clear of the card drawn in the middle, so it shows
        // the box itself. Lightness runs from 0 to 255.
        EXPECT_LT(QColor(drawn.pixel(5, 5)).lightness(), 80) << "dark box";
        const QColor middle(drawn.pixel(122, 100));
        EXPECT_GT(middle.blue(), middle.green()) << "lavender gift card in the middle";
    }
}

TEST(TeamRewardGrid, ChoosesColumnsByWidthAndTextScale) {
    // The rows sit on both sides of each limit: two columns start at 340, three at 700, and a text
    // scale of 1.5 forces one column at any width tried. Tile width is what remains after the 14
    // pixel gaps, rounded down: (699 - 14) / 2 gives 342 and (700 - 28) / 3 gives 224.
    const struct {
        int width;
        double scale;
        int columns;
        int childWidth;
    } cases[] = {
        {339, 1.0, 1, 339}, {340, 1.0, 2, 163}, {699, 1.0, 2, 342}, {700, 1.0, 3, 224},
        {700, 1.4, 3, 224}, {340, 1.5, 1, 340}, {700, 1.5, 1, 700}, {1200, 1.5, 1, 1200},
    };
    for (const auto& c : cases) {
        const TeamRewardGridLayout grid = TeamRewardGrid::layoutFor(c.width, c.scale);
        EXPECT_EQ(grid.columns, c.columns) << c.width << " at " << c.scale;
        EXPECT_EQ(grid.childWidth, c.childWidth) << c.width << " at " << c.scale;
    }
}

TEST(TeamRewardGrid, FlowsTilesInRowsFourteenApart) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    const struct {
        int width;
        double scale;
        int tileWidth;
    } cases[] = {
        {339, 1.0, 339},
        {340, 1.0, 163},
        {700, 1.0, 224},
        {700, 1.5, 700},
    };
    for (const auto& c : cases) {
        std::vector<QWidget*> tiles;
        // Four tiles leave a last row that is not full at three columns, with tile 3 alone under
        // tile 0. At two columns they fill two rows, and at one column they stack.
        for (int i = 0; i < 4; ++i) {
            TeamRewardTileInput input;
            input.title = QStringLiteral("Reward %1").arg(i);
            input.description = QStringLiteral("Something to look forward to.");
            input.priceLabel = QStringLiteral("20 Raviz");
            input.visualId = QStringLiteral("reward_team_iou");
            input.mainButton = new QPushButton(QStringLiteral("Buy"));
            tiles.push_back(new TeamRewardTile(std::move(input)));
        }
        auto* page = new QWidget;
        auto* grid = new TeamRewardGrid(tiles, page);
        // The text scale comes before the height is asked for, because it decides the column
        // count: 700 wide is three columns at 1.0 but one at 1.5.
        grid->setTextScale(c.scale);
        tessaly::test::WidgetHarness h(page, QSize(c.width, 2000));
        // The page has no layout of its own, so the grid is placed by hand, with the height it
        // asks for at that same width.
        grid->setGeometry(0, 0, c.width, grid->heightForWidth(c.width));
        const int columns = grid->currentLayout().columns;
        for (int i = 0; i < 4; ++i) {
            const QRect r = tiles[size_t(i)]->geometry();
            EXPECT_EQ(r.width(), c.tileWidth) << c.width;
            // Each column starts one tile and one gap after the last. At 700 wide the tiles are
            // 224, so the columns begin at 0, 238 and 476.
            EXPECT_EQ(r.x(), (i % columns) * (c.tileWidth + 14)) << c.width << " tile " << i;
            // A tile below the first row is compared with the one directly above it.
            // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to
            // reach the edge before the gap of 14.
            if (i >= columns)
                EXPECT_EQ(r.y(), tiles[size_t(i - columns)]->geometry().bottom() + 1 + 14)
                    << c.width << " tile " << i;
        }
        // The grid's height ends at the last tile's lower edge, with no gap left after the final
        // row.
        EXPECT_EQ(grid->heightForWidth(c.width), tiles.back()->geometry().bottom() + 1);
    }
}

TEST(TeamRewardTile, PlacesTheMainButtonFirstOrLastAndMutesItsBorder) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    for (const bool buttonFirst : {false, true}) {
        TeamRewardTileInput input;
        input.title = QStringLiteral("Movie night");
        input.description = QStringLiteral("You choose the film.");
        input.priceLabel = QStringLiteral("25 Raviz");
        input.note = QStringLiteral("2 left");
        input.badge = QStringLiteral("Ready-made");
        // The bare pointers are kept because the input is moved into the tile, and the buttons
        // must still be recognised when the column is read back.
        auto* main = new QPushButton(QStringLiteral("Buy"));
        auto* second = new QPushButton(QStringLiteral("Hide"));
        input.mainButton = main;
        input.secondButton = second;
        input.buttonFirst = buttonFirst;
        input.muted = buttonFirst;
        int taps = 0;
        input.onTap = [&taps] { ++taps; };
        TeamRewardTile tile(std::move(input));
        QStringList order;
        // Reads the column in layout order and skips items that hold no widget, such as spacing.
        // The picture and the badge do not appear in the expected list, and the badge is checked
        // apart as a child of the picture.
        for (int i = 0; i < tile.column()->count(); ++i)
            if (QWidget* w = tile.column()->itemAt(i)->widget())
                order.append(w == main     ? QStringLiteral("main")
                             : w == second ? QStringLiteral("second")
                                           : w->objectName());
        const QStringList expected =
            buttonFirst ? QStringList{"team-reward-title",       "main",
                                      "team-reward-description", "team-reward-price",
                                      "team-reward-note",        "second"}
                        : QStringList{"team-reward-title",
                                      "team-reward-description",
                                      "team-reward-price",
                                      "team-reward-note",
                                      "main",
                                      "second"};
        EXPECT_EQ(order, expected);
        ASSERT_NE(tile.findChild<QLabel*>("team-reward-badge"), nullptr);
        EXPECT_EQ(tile.findChild<QLabel*>("team-reward-badge")->parentWidget(), tile.picture());
        EXPECT_EQ(tile.muted(), buttonFirst);
        // The tile gets its full size before the click, so that the point (120, 20) lies inside
        // it.
        tile.resize(244, tile.heightForWidth(244));
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(120, 20));
        EXPECT_EQ(taps, 1);
    }
    TeamRewardTileInput plain;
    plain.mainButton = new QPushButton;
    TeamRewardTileInput faint;
    faint.mainButton = new QPushButton;
    faint.muted = true;
    EXPECT_LT(TeamRewardTile(std::move(faint)).borderColour().alphaF(),
              TeamRewardTile(std::move(plain)).borderColour().alphaF());
}

// Tiles of one size share their drawn panel, yet a muted one keeps its fainter border whichever
// of the two is painted first.
TEST(TeamRewardTile, ATileOfTheSameSizeKeepsItsOwnBorder) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    for (const bool mutedFirst : {false, true}) {
        SCOPED_TRACE(mutedFirst ? "muted first" : "plain first");
        // Without an empty cache the second pass could pick up a panel drawn in the first, and the
        // order of painting would no longer be what is tested.
        QPixmapCache::clear();
        // Measures how far the border stands out as the difference in lightness between an edge
        // pixel and a panel pixel. Both readings come from the same drawing, so the panel's own
        // shade cancels out.
        const auto edge = [](bool muted) {
            TeamRewardTileInput input;
            input.title = QStringLiteral("Movie night");
            input.muted = muted;
            TeamRewardTile tile(std::move(input));
            tile.resize(244, 320);
            const QImage drawn = tile.grab().toImage();
            // The top edge's straight part, against the middle of the panel.
            const QColor border(drawn.pixel(122, 0));
            const QColor panel(drawn.pixel(122, 260));
            return std::abs(border.lightness() - panel.lightness());
        };
        const int first = edge(mutedFirst);
        const int second = edge(!mutedFirst);
        const int plain = mutedFirst ? second : first;
        const int faint = mutedFirst ? first : second;
        EXPECT_GT(plain, faint);
    }
}

TEST(TeamStockSheet, ShowsTheTotalBalanceLeftAndEnablesOnlyAnAffordableStock) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    // The budget is 120 and the stock price 40, so three is the most that can be bought and leaves
    // exactly 0. Four costs 160: the balance becomes a dash, the shortage line appears and the
    // button is disabled. While canStock is false the note takes the balance's place and no
    // shortage is claimed, even for four.
    const struct {
        bool canStock;
        int quantity;
        QString pay;
        QString after;
        bool shortShown;
        bool enabled;
        QString button;
    } cases[] = {
        {true, 1, "You pay 40 Raviz now", "After purchase: 80 Raviz left", false, true,
         "Buy stock · 40 Raviz"},
        {true, 3, "You pay 120 Raviz now", "After purchase: 0 Raviz left", false, true,
         "Buy stock · 120 Raviz"},
        {true, 4, "You pay 160 Raviz now", "After purchase: — Raviz left", true, false,
         "Buy stock · 160 Raviz"},
        {false, 3, "You pay 120 Raviz now", "Checking current stock and your Zovu budget…", false,
         false, "Buy stock · 120 Raviz"},
        {false, 4, "You pay 160 Raviz now", "Checking current stock and your Zovu budget…", false,
         false, "Buy stock · 160 Raviz"},
    };
    for (const auto& c : cases) {
        QList<int> confirmed;
        TeamStockSheetInput input;
        input.offer = movieNightOffer();
        input.budget = 120;
        input.canStock = c.canStock;
        input.note = QStringLiteral("Checking current stock and your Zovu budget…");
        input.onConfirm = [&confirmed](int quantity) { confirmed.append(quantity); };
        auto* page = new QWidget;
        auto* sheet = new TeamStockSheet(input, page);
        auto* column = new QVBoxLayout(page);
        column->addWidget(sheet);
        // The sheet hands its confirm button out separately, so the test places it under the
        // sheet, where the harness can click it.
        column->addWidget(sheet->confirmButton());
        tessaly::test::WidgetHarness h(page, QSize(600, 900));
        EXPECT_EQ(sheet->quantity(), 1);
        sheet->setQuantity(c.quantity);
        const QString label = QStringLiteral("%1 of %2").arg(c.quantity).arg(c.canStock);
        EXPECT_EQ(stockSheetText(sheet, "team-stock-pay"), c.pay) << label.toStdString();
        EXPECT_EQ(stockSheetText(sheet, "team-stock-after"), c.after) << label.toStdString();
        EXPECT_EQ(stockSheetText(sheet, "team-stock-child"),
                  "Your child pays 25 earned Raviz for one reward.");
        EXPECT_EQ(sheet->findChild<QLabel*>("team-stock-short")->isVisible(), c.shortShown)
            << label.toStdString();
        EXPECT_EQ(sheet->confirmButton()->isEnabled(), c.enabled) << label.toStdString();
        EXPECT_EQ(sheet->confirmButton()->text(), c.button);
        EXPECT_EQ(sheet->confirmButton()->objectName(), "confirm-team-stock");
        // The click reports whether it could be made, so a disabled button has to refuse it and
        // leave the confirmed list empty.
        EXPECT_EQ(h.click(QStringLiteral("confirm-team-stock")), c.enabled);
        EXPECT_EQ(confirmed, c.enabled ? QList<int>{c.quantity} : QList<int>{});

        // A refreshed balance keeps the chosen quantity and works the totals out again.
        input.budget = 200;
        input.canStock = true;
        sheet->setInput(input);
        EXPECT_EQ(sheet->quantity(), c.quantity);
        EXPECT_TRUE(sheet->confirmButton()->isEnabled());
        // With 200 to spend even the row of four is affordable and leaves 200 - 160 = 40. Rows
        // that were blocked before must therefore recover from the new input alone.
        EXPECT_EQ(stockSheetText(sheet, "team-stock-after"),
                  QStringLiteral("After purchase: %1 Raviz left").arg(200 - 40 * c.quantity));
    }
}

TEST(TeamStockSheet, OffersOneToTenAndTakesTheChoice) {
    TeamStockSheetInput input;
    input.offer = movieNightOffer();
    input.budget = 1000;
    input.canStock = true;
    TeamStockSheet sheet(input);
    auto* box = sheet.findChild<QComboBox*>("team-stock-quantity");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 10);
    EXPECT_EQ(box->itemText(0), "1");
    EXPECT_EQ(box->itemText(9), "10");
    box->setCurrentIndex(6);
    // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so the
    // signal is sent by hand. Index 6 is the entry 7, and 7 * 40 = 280.
    Q_EMIT box->activated(6);
    EXPECT_EQ(sheet.quantity(), 7);
    EXPECT_EQ(sheet.total(), 280);
    EXPECT_EQ(sheet.confirmButton()->text(), "Buy stock · 280 Raviz");
}

TEST(TeamStockSheet, SitsInTheSheetFrameSpeaksAfrikaansAndNeverClosesItself) {
    tessaly::utils::AssetManifestCache::setBundleFolder(tessaly::test::sourceDir());
    auto* page = new QWidget;
    // The locale is set before the sheet's body is made, since child widgets inherit it from their
    // parent.
    page->setLocale(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
    tessaly::test::WidgetHarness h(page, QSize(1280, 720));
    QList<int> confirmed;
    TeamStockSheetInput input;
    input.offer = movieNightOffer();
    input.budget = 120;
    input.canStock = true;
    input.onConfirm = [&confirmed](int quantity) { confirmed.append(quantity); };
    auto* body = new TeamStockSheet(input, page);
    body->setQuantity(3);
    ZovuSheet* sheet = TeamStockSheet::open(page, body);
    sheet->open();
    const QList<QPair<QString, QString>> total = {
        {QStringLiteral("amount"), QStringLiteral("120")}};
    EXPECT_TRUE(h.visibleText().contains(familyText(QStringLiteral("Stock your Team shop"), true)));
    EXPECT_TRUE(h.visibleText().contains(
        familyText(QStringLiteral("A real treat. A clear promise."), true)));
    EXPECT_EQ(stockSheetText(body, "team-stock-pay"),
              familyFormat(QStringLiteral("You pay {amount} Raviz now"), total, true));
    EXPECT_EQ(body->confirmButton()->text(),
              familyFormat(QStringLiteral("Buy stock · {amount} Raviz"), total, true));
    // Both sides of the comparisons above come from the same copy table and would agree even on
    // English text. This line proves that the words really changed.
    EXPECT_NE(body->confirmButton()->text(), "Buy stock · 120 Raviz") << "the Afrikaans row";

    EXPECT_TRUE(h.click(QStringLiteral("confirm-team-stock")));
    EXPECT_EQ(confirmed, QList<int>{3});
    EXPECT_FALSE(sheet->isFinished()) << "the caller closes the sheet";

    bool finished = false;
    // Starts with a value so that the empty answer at the end must have been written by the wait.
    std::optional<int> answer = 7;
    // The closure is kept in a named variable because a coroutine lambda reads its captures from
    // the closure object, which has to outlive the suspended task. The state is a shared pointer
    // passed by value, so the coroutine holds its own share.
    auto waitForSheet =
        [&finished,
         &answer](std::shared_ptr<tessaly::support::ModalLayer::State> state) -> QCoro::Task<void> {
        answer = co_await tessaly::support::ModalLayer::wait(std::move(state));
        finished = true;
    };
    auto task = waitForSheet(sheet->state());
    EXPECT_TRUE(h.click(QStringLiteral("zovu-sheet-close")));
    ASSERT_TRUE(tessaly::test::waitUntil([&] { return finished; }));
    EXPECT_EQ(answer, std::nullopt);
    // Closing the sheet gives no answer and confirms nothing more, so the list still holds only
    // the earlier 3.
    EXPECT_EQ(confirmed, QList<int>{3});
}
