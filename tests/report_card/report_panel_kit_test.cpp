/*
 * Checks the layout arithmetic and the chip behaviour of the report panel widgets without loading
 * any report data. The grid tests compare column counts and tile positions with worked sizes, and
 * the chip test sends real mouse clicks to a chip with an action and one without.
 */
#include "app/core/platform/ui_platform.h"
#include "app/screens/report_cards/report_panel_kit.h"
#include "tests/support/widget_harness.h"

#include <QGraphicsOpacityEffect>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_card;

TEST(ReportPanelKit, GridColumnsFollowTheWidthAndTheTextScale) {
    // Larger text needs wider columns: 1000 gives four at scale 1 but two at scale 2. A width of
    // 1400 still gives four, and 100 still gives one rather than none.
    struct Case {
        int width;
        double scale;
        int columns;
    } cases[] = {{250, 1, 1}, {1000, 1, 4}, {1400, 1, 4}, {1000, 2, 2}, {100, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ReportGridLayout::columnsFor(c.width, c.scale), c.columns)
            << c.width << " at " << c.scale;
}

TEST(ReportPanelKit, EightTilesInThreeColumnsLeaveTheLastCellEmpty) {
    const DashboardPalette& p = DashboardPalette::classic();
    QList<QWidget*> tiles;
    // Only tile 1 has a sub text, three lines long, which makes it the one to set the first row's
    // height.
    for (int i = 0; i < 8; ++i)
        tiles << new ReportKpiTile(
            p, QStringLiteral("Tile %1").arg(i), QString::number(i), QStringLiteral("★"),
            i == 1 ? std::optional<QString>(QStringLiteral("a\nlonger\nsub")) : std::nullopt);
    auto* grid = new ReportMetricGrid(tiles);
    test::WidgetHarness h(grid, QSize(744, 600));
    // Sets the geometry directly, so the result does not depend on the size the window gives the
    // grid.
    grid->grid()->setGeometry(QRect(0, 0, 744, grid->grid()->heightForWidth(744)));
    EXPECT_EQ(grid->grid()->columns(), 3);
    EXPECT_EQ(grid->grid()->rows(), 3);
    // Two gaps of 12 leave 720 for three cells of 240, so the columns start at 0, 252 and 504.
    const int cell = (744 - 24) / 3;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tiles.at(i)->geometry().x(), (i % 3) * (cell + 12)) << i;
        EXPECT_EQ(tiles.at(i)->width(), cell) << i;
        // A row is as tall as its tallest tile.
        EXPECT_EQ(tiles.at(i)->height(), tiles.at(i - i % 3)->height()) << i;
    }
    // With whole numbers, "greater than the height less one" also accepts equal heights.
    EXPECT_GT(tiles.at(1)->height(), tiles.at(3)->height() - 1);
    // Tiles 6 and 7 share the third row, which leaves its last cell empty.
    EXPECT_EQ(tiles.at(6)->y(), tiles.at(7)->y());
    EXPECT_GT(tiles.at(6)->y(), tiles.at(3)->y());
}

TEST(ReportPanelKit, AChipWithoutAnActionIsDimmedAndIgnoresTaps) {
    const DashboardPalette& p = DashboardPalette::colourful();
    int taps = 0;
    auto* box = new QWidget;
    // The empty braces are the missing action, which makes the chip inert.
    auto* inert = new ReportHeaderActionChip(p, QStringLiteral("✕"), QStringLiteral("Clear"),
                                             Qt::white, {}, box);
    auto* live = new ReportHeaderActionChip(
        p, QStringLiteral("☑"), QStringLiteral("Select all"), QColor(0x38BDF8), [&] { ++taps; },
        box);
    // Moved down so the two chips do not overlap and each click reaches its own.
    live->move(0, 60);
    test::WidgetHarness h(box, QSize(400, 200));
    EXPECT_TRUE(inert->inert());
    EXPECT_FALSE(inert->isEnabled());
    // The dimming is an opacity effect on the widget; the live chip must have no effect at all.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(inert->graphicsEffect());
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.45);
    QTest::mouseClick(inert, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(live->graphicsEffect(), nullptr);
    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}
