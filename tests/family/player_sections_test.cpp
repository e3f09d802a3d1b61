/*
 * Tests the building blocks of a player's page: the action grid's layout, the choice between a
 * dressed portrait and a plain avatar, and section colours on dark and light pages. Each test runs
 * a table of rows, building fresh widgets per row and comparing measured geometry, chosen child
 * widgets or style sheets. The text scale is overridden for the whole process, so it is set before
 * the widgets are built and cleared in TearDown.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/player_section_rules.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/player_sections.h"
#include "app/ui/zovu_look.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/reward_documents.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

class PlayerSectionsTest : public test::ProcessStateFixture {
protected:
    std::unique_ptr<test::Components> components = std::make_unique<test::Components>();
    // Clears the scale override even when a test stops early, so it does not reach the tests that
    // follow in the same process.
    void TearDown() override {
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        ProcessStateFixture::TearDown();
    }
};

TEST_F(PlayerSectionsTest, ActionGridColumnsAndTileWidths) {
    // Inputs are the width and the text scale; the column count and the tile width are what the
    // grid must work out from them.
    struct Row {
        int width;
        double scale;
        int columns;
        double tile;
    };
    // Two columns need a width of at least 300 and a scale of at most 1.3. The tiles then share
    // what the 12 pixel gap leaves: (300 - 12) / 2 = 144 and (600 - 12) / 2 = 294. At 299, or at
    // scale 1.31, one tile takes the full width.
    for (const Row row : {Row{299, 1.0, 1, 299}, Row{300, 1.0, 2, 144}, Row{600, 1.3, 2, 294},
                          Row{900, 1.31, 1, 900}}) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(row.width).arg(row.scale).toStdString());
        platform::overrideUiSettings(row.scale, std::nullopt);
        int taps = 0;
        std::vector<QWidget*> tiles;
        for (int i = 0; i < 3; ++i)
            tiles.push_back(new PlayerActionTile(QStringLiteral("Practise %1").arg(i),
                                                 QStringLiteral("A game"), QIcon(), Qt::cyan,
                                                 [&taps] { ++taps; }));
        PlayerActionGrid grid(tiles);
        // The height is asked from the grid for this very width, because it depends on how many
        // rows the tiles fall into.
        grid.resize(row.width, grid.heightForWidth(row.width));
        grid.show();
        test::pump();
        EXPECT_EQ(grid.columns(), row.columns);
        EXPECT_DOUBLE_EQ(grid.tileWidth(), row.tile);
        EXPECT_EQ(tiles[0]->width(), int(row.tile));
        if (row.columns == 2) {
            // With two columns the second tile sits beside the first, at 144 + 12 = 156 for the
            // narrow row, and the third opens a new line. With one column the second tile is
            // already below the first.
            EXPECT_EQ(tiles[1]->x(), int(row.tile) + 12);
            EXPECT_EQ(tiles[2]->y(), tiles[0]->height() + 12);
        } else {
            EXPECT_EQ(tiles[1]->y(), tiles[0]->height() + 12);
        }
        // The three tiles share one counter, so a value of 1 shows that a click ran a single
        // callback.
        static_cast<PlayerActionTile*>(tiles[1])->click();
        EXPECT_EQ(taps, 1);
    }
}

TEST_F(PlayerSectionsTest, AppearanceOrThePlainAvatar) {
    const Json store = test::storeItem(test::storeItemId(1));
    // Differs from the valid item in its kind alone, so a rejection can be put down to that
    // member.
    Json refused = store;
    refused["kind"] = "spaceship";
    // The last three members are expectations: whether the appearance is usable, whether the plain
    // avatar is drawn, and how many owned items survive.
    struct Row {
        const char* name;
        std::optional<Json> appearance;
        const char* sourceKind;
        const char* slug;
        bool wallet;
        bool plain;
        int owned;
    };
    // A stray number in the owned ids is dropped and the two texts remain, so owned is 2. Trouble
    // in the equipped map or in a store item is treated more strictly: the whole appearance is
    // given up, valid ids included. What is drawn then depends on the player: a student with a
    // slug gets the plain avatar, the others an empty portrait.
    const Row rows[] = {
        {"a number among the owned ids",
         Json{{"ownedIds", Json::array({"a_look", 7, "b_look"})}, {"equipped", Json::object()}},
         "personal", "", true, false, 2},
        {"with store items",
         Json{{"ownedIds", Json::array({test::storeItemId(1)})},
              {"equipped", Json{{"frame", test::storeItemId(1)}}},
              {"storeItems", Json::array({store})}},
         "student", "kiran", true, false, 1},
        {"without equipped: a centre learner with a slug gets the plain avatar",
         Json{{"ownedIds", Json::array({"a_look"})}}, "student", "kiran", false, true, 0},
        {"without equipped: a home player gets the empty portrait",
         Json{{"ownedIds", Json::array({"a_look"})}}, "personal", "", false, false, 0},
        {"one refused store item spoils it",
         Json{{"ownedIds", Json::array({"a_look"})},
              {"equipped", Json::object()},
              {"storeItems", Json::array({store, refused})}},
         "student", "kiran", false, true, 0},
        {"an equipped value that is no text",
         Json{{"ownedIds", Json::array()}, {"equipped", {{"frame", 3}}}}, "personal", "", false,
         false, 0},
        {"no appearance, a learner without a slug", std::nullopt, "student", "", false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FamilyPlayer p;
        p.displayName = QStringLiteral("Kiran");
        p.sourceKind = QString::fromLatin1(row.sourceKind);
        if (*row.slug)
            p.studentSlug = QString::fromLatin1(row.slug);
        p.appearance = row.appearance;
        const auto wallet = FamilyPlayerAvatar::appearance(p);
        // An assertion and not an expectation, since the lines below go on to compare values that
        // make sense just when both sides agree.
        ASSERT_EQ(wallet.has_value(), row.wallet);
        if (wallet) {
            EXPECT_EQ(int(wallet->purchases().size()), row.owned);
            // The wallet made from an appearance serves drawing alone: it holds what is owned, but
            // no balance and no right to buy or equip, and it still does not count as unavailable.
            EXPECT_EQ(wallet->balanceUnits(), 0);
            EXPECT_FALSE(wallet->canPurchase());
            EXPECT_FALSE(wallet->canEquip());
            EXPECT_FALSE(wallet->unavailable());
        }
        FamilyPlayerAvatar avatar(components->services(), p, 64);
        // The two expectations are opposites, so an avatar holds exactly one of the two children.
        EXPECT_EQ(avatar.plainAvatar() != nullptr, row.plain);
        EXPECT_EQ(avatar.portrait() != nullptr, !row.plain);
        if (avatar.portrait()) {
            // A portrait without a usable appearance still has a wallet, but an empty one. That is
            // why the missing case compares with 0.
            EXPECT_EQ(avatar.portrait()->wallet().purchases().size(),
                      wallet ? wallet->purchases().size() : 0u);
            EXPECT_EQ(avatar.portrait()->wallet().balanceUnits(), 0);
        }
    }
}

TEST_F(PlayerSectionsTest, SectionStylesOnDarkAndLightPages) {
    struct Row {
        PlayerSectionKind kind;
        QRgb bright;
        QRgb deep;
    };
    for (const Row row : {Row{PlayerSectionKind::learning, 0xFF9BDCFF, 0xFF145B88},
                          Row{PlayerSectionKind::family, 0xFFFFBD9A, 0xFF8A3E14},
                          Row{PlayerSectionKind::razur, 0xFF7DE2BD, 0xFF116747}}) {
        // The dark page is recognised by this object name on the parent, while the light one gets
        // the family look. The headers are created as children, so each takes its colours from the
        // page it is on.
        QWidget dark;
        dark.setObjectName(QStringLiteral("zovu-backdrop"));
        QWidget light;
        FamilyLook::applyTo(&light);
        auto* onDark = new PlayerSectionHeader(row.kind, QStringLiteral("Learning"),
                                               QStringLiteral("Lessons"), &dark);
        auto* onLight = new PlayerSectionHeader(row.kind, QStringLiteral("Learning"),
                                                QStringLiteral("Lessons"), &light);
        dark.show();
        light.show();
        test::pump();
        // QColor::name() gives the colour as #rrggbb without alpha, so 0xFF9BDCFF is searched for
        // as "#9bdcff" in the style sheet.
        EXPECT_TRUE(
            onDark->titleLabel()->styleSheet().contains(QColor::fromRgba(row.bright).name()));
        EXPECT_TRUE(
            onLight->titleLabel()->styleSheet().contains(QColor::fromRgba(row.deep).name()));
        const PlayerSectionStyle& style = PlayerSectionStyle::of(row.kind);
        // The tint must be opaque and differ from white, so it has to be a blend with the page
        // colour and not a translucent layer over it.
        const QColor tint = style.background(Qt::white);
        EXPECT_EQ(tint.alpha(), 255);
        EXPECT_NE(tint, QColor(Qt::white));
        auto* panel =
            new PlayerSectionPanel(row.kind, {new QLabel(QStringLiteral("x"))}, 16, &light);
        EXPECT_EQ(panel->layout()->contentsMargins().left(), 16);
    }
}

} // namespace
} // namespace tessaly::family
