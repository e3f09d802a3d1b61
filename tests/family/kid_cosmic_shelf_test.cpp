/*
 * Exercises the widgets of the kid shop: the shelves with their tiles, the detail sheet, the
 * wallet cards, the look previews and the purchase confirmation. Helpers build looks and wallets,
 * the fixture puts a widget into a page with a set language, and the tests click with the mouse
 * and read labels by object name. Balances are in thousandths of a Razur while prices are whole
 * Razur, which explains most of the numbers. Sheets, tiles and layouts settle on later turns of
 * the event loop, so the tests pump it after an action, and the process-wide scope state is reset
 * around each fixture test.
 */
#include "app/features/family_team_shop/kid_shop_copy.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_team_shop/kid_cosmic_sheet.h"
#include "app/screens/family_team_shop/kid_cosmic_shelf.h"
#include "app/screens/family_team_shop/kid_shop_wallets.h"
#include "app/screens/family_team_shop/team_reward_tiles.h"
#include "app/screens/gamification/arcade/cosmetic_preview.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/zovu_look.h"
#include "tests/components/components_fixture.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;
using arcade::ArcadeCosmetic;
using arcade::DodarAderur;

namespace {

// Makes a store look named after its number. Without unlockXp it is bought at the price; with it,
// it becomes a discovery that is earned by XP.
ArcadeCosmetic cosmicLook(int n, qint64 price, std::optional<qint64> unlockXp = std::nullopt) {
    Json item = test::storeItem(test::storeItemId(n), int(price));
    item.erase("ignored");
    // With no picture path, the look does not depend on an image file; a test that wants artwork
    // sets a path itself.
    item.erase("assetPath");
    item["name"] = "Goodie " + std::to_string(n);
    if (unlockXp) {
        item["unlockXp"] = *unlockXp;
        item["acquisitionMode"] = "UNLOCK_ONLY";
    }
    return ArcadeCosmetic::fromStoreJson(item);
}

// Takes the balance in thousandths, so 12500 stands for 12.5 Razur. Spending is fixed at 2000 and
// earnings are the balance plus that, which keeps earned minus spent equal to the balance: 14500 -
// 2000 = 12500.
DodarAderur cosmicWallet(qint64 balanceUnits, QStringList owned = {}, qint64 xp = 0) {
    DodarAderur::Fields f;
    f.usesRewardAccount = true;
    f.accountEarnedUnits = balanceUnits + 2000;
    f.accountSpentUnits = 2000;
    f.accountBalanceUnits = balanceUnits;
    f.totalXp = xp;
    // Owning a look means having a purchase under its id; the price paid is zero and does not
    // change the balance above.
    for (const QString& id : owned)
        f.purchases[json::toStd(id)] = Json{{"price", 0}};
    return DodarAderur(std::move(f));
}

QString labelIn(const QWidget* root, const char* name) {
    const auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

class KidCosmicTest : public ::testing::Test {
protected:
    // The scope state belongs to the process, not to the fixture, so it is cleared before and
    // after. Otherwise a session change in one test could reach the widgets of the next.
    void SetUp() override { SessionScopeChanges::resetForTests(); }
    void TearDown() override { SessionScopeChanges::resetForTests(); }

    // A dark page holding the widget, in the given interface language.
    QWidget* page(QWidget* child, const QString& language = QStringLiteral("en")) {
        auto* p = new QWidget;
        p->setProperty(ui::kOpeningLanguageProperty, language);
        auto* column = new QVBoxLayout(p);
        child->setParent(p);
        column->addWidget(child);
        // The stretch takes up the spare height, so the child is not pulled to the full height of
        // the page.
        column->addStretch(1);
        return p;
    }
    // Each call replaces the harness, so a test works only with the shelf from its latest call.
    // The language is on the holder before the shelf is built beneath it.
    KidCosmicShelf* shelf(KidCosmicShelfInput input,
                          const QString& language = QStringLiteral("en")) {
        auto* holder = new QWidget;
        holder->setProperty(ui::kOpeningLanguageProperty, language);
        new QVBoxLayout(holder);
        auto* s = new KidCosmicShelf(components.services(), std::move(input), holder);
        holder->layout()->addWidget(s);
        harness = std::make_unique<test::WidgetHarness>(holder, QSize(1280, 720));
        return s;
    }

    // The harness is declared after the components and so is destroyed first, while the services
    // given to its shelf still exist.
    test::Components components;
    std::unique_ptr<test::WidgetHarness> harness;
};

} // namespace

TEST_F(KidCosmicTest, ShowsTwentyFourGoodiesAndExploresTheRest) {
    KidCosmicShelfInput in;
    // Thirty looks are more than one page of 24 but fewer than two, so a single click is enough to
    // show them all.
    for (int i = 1; i <= 30; ++i)
        in.items.append(cosmicLook(i, i));
    in.wallet = cosmicWallet(100000);
    auto* s = shelf(in);
    EXPECT_EQ(s->tiles().size(), 24);
    ASSERT_TRUE(s->moreButton());
    EXPECT_EQ(s->moreButton()->text(), QStringLiteral("Explore more goodies"));
    QTest::mouseClick(s->moreButton(), Qt::LeftButton);
    test::pump(10);
    EXPECT_EQ(s->tiles().size(), 30);
    // The count grows by a whole page, 24 + 24 = 48, and is not cut to the 30 looks there are. The
    // button goes because nothing is left beyond the count.
    EXPECT_EQ(s->visibleCount(), 48);
    EXPECT_EQ(s->moreButton(), nullptr);
    // New inputs keep the count.
    s->setInput(in);
    EXPECT_EQ(s->tiles().size(), 30);
}

TEST_F(KidCosmicTest, KeepsWhatTheModeAndTheWalletAllowAsATable) {
    // A look from the built-in catalogue that neither shelf may show, although the wallet below
    // owns it.
    ArcadeCosmetic retired = arcade::cosmeticById(QStringLiteral("avatar_fox"));
    ArcadeCosmetic gone = cosmicLook(2, 5);
    gone.available = false;
    ArcadeCosmetic goneOwned = cosmicLook(3, 5);
    goneOwned.available = false;
    const ArcadeCosmetic discovery = cosmicLook(4, 0, 200);
    const ArcadeCosmetic plain = cosmicLook(5, 8);
    const QList<ArcadeCosmetic> all{retired, gone, goneOwned, discovery, plain};
    // The zero balance is deliberate for this table: the plain look costs 8 and is kept all the
    // same, so the price plays no part in what is listed.
    const DodarAderur wallet = cosmicWallet(0, {retired.id, goneOwned.id});
    // The two modes share no look here. The buying shelf keeps the plain look and the unavailable
    // one that is owned, and drops the unavailable one that is not; the discovery shelf keeps just
    // the look with an XP goal. The ids are compared as lists, so the order of the input must be
    // kept as well.
    const struct {
        bool unlocks;
        QStringList kept;
    } cases[] = {
        {false, {goneOwned.id, plain.id}},
        {true, {discovery.id}},
    };
    for (const auto& c : cases) {
        KidCosmicShelfInput in{all, {}, wallet, std::nullopt, c.unlocks};
        QStringList ids;
        for (const ArcadeCosmetic& look : KidCosmicShelf::shelfItems(in))
            ids << look.id;
        EXPECT_EQ(ids, c.kept) << c.unlocks;
    }
    KidCosmicShelfInput in{all, {}, wallet, std::nullopt, false};
    EXPECT_EQ(KidCosmicShelf::goodieFor(goneOwned, in, false).status,
              QStringLiteral("In your collection"));

    // The one look given is filtered out, so the shelf is empty although its input is not. Its
    // text speaks of XP discoveries, whereas the default input below gives the text about goodies
    // on their way.
    auto* empty = shelf(KidCosmicShelfInput{{retired}, {}, wallet, std::nullopt, true});
    ASSERT_TRUE(empty->emptyText());
    EXPECT_EQ(empty->emptyText()->text(),
              QStringLiteral("Your next XP discoveries will appear here. Keep exploring!"));
    empty->setInput(KidCosmicShelfInput{});
    ASSERT_TRUE(empty->emptyText());
    EXPECT_EQ(empty->emptyText()->text(), QStringLiteral("Your space goodies are on their way. "
                                                         "Connect to refresh the shelves."));
}

TEST_F(KidCosmicTest, MeasuresXpAgainstEachDiscoveryAsATable) {
    const ArcadeCosmetic look = cosmicLook(1, 0, 200);
    // The bar runs in thousandths of the goal: 150 of 200 is 750, and 250 of 200 stops at 1000
    // while its caption still says 250. XP given directly is used where present, otherwise the
    // wallet's, so 50 leaves 150 to go. An unavailable wallet counts as unknown XP, not as zero,
    // and so shows no bar. Ownership outranks the sums: 10 XP of 200 still reads as in the
    // collection.
    const struct {
        const char* name;
        std::optional<qint64> xp;
        std::optional<DodarAderur> wallet;
        QString status;
        int bar; // thousandths; -1: none
        QString caption;
    } cases[] = {
        {"150 of 200", 150, std::nullopt, QStringLiteral("50 XP to discover"), 750,
         QStringLiteral("150 / 200 XP")},
        {"250 of 200", 250, std::nullopt, QStringLiteral("Connect to check unlock"), 1000,
         QStringLiteral("250 / 200 XP")},
        {"the wallet's XP", std::nullopt, cosmicWallet(0, {}, 50),
         QStringLiteral("150 XP to discover"), 250, QStringLiteral("50 / 200 XP")},
        {"no XP at all", std::nullopt, std::nullopt, QStringLiteral("Unlock at 200 XP"), -1, {}},
        {"an unavailable wallet",
         std::nullopt,
         DodarAderur::unavailableWallet(),
         QStringLiteral("Unlock at 200 XP"),
         -1,
         {}},
        {"owned", 10, cosmicWallet(0, {look.id}), QStringLiteral("In your collection"), -1, {}},
    };
    for (const auto& c : cases) {
        // The wallet and the XP are passed separately, so a row can give either one, both or
        // neither.
        auto* s = shelf(KidCosmicShelfInput{{look}, {}, c.wallet, c.xp, true});
        ASSERT_EQ(s->tiles().size(), 1) << c.name;
        KidCosmicTile* tile = s->tiles().first();
        EXPECT_EQ(labelIn(tile, "kid-cosmic-status"), c.status) << c.name;
        if (c.bar < 0) {
            // There must be no bar at all, not a bar standing at zero, which would claim that the
            // XP is known.
            EXPECT_EQ(tile->progressBar(), nullptr) << c.name;
        } else {
            ASSERT_TRUE(tile->progressBar()) << c.name;
            EXPECT_EQ(tile->progressBar()->value(), c.bar) << c.name;
            EXPECT_EQ(labelIn(tile, "kid-cosmic-progress-caption"), c.caption) << c.name;
        }
        // A discovery is earned and not sold, so no row has a buy button, not even the one with
        // more XP than the goal.
        EXPECT_EQ(tile->buyButton(), nullptr) << c.name;
    }
}

TEST_F(KidCosmicTest, OffersBuyingOnlyWhenTheBalanceCoversThePrice) {
    const ArcadeCosmetic look = cosmicLook(1, 40);
    // Gathers the ids handed to the buy callback, so a test can tell one purchase from none or
    // from two.
    QList<QString> bought;
    const auto onBuy = [&bought](ArcadeCosmetic l) { bought << l.id; };
    // The price of 40 Razur is 40000 units, so 39999 and 40000 stand on either side of the limit.
    // With buying withheld the balance is enough, so the sheet keeps its buy label but the button
    // is disabled. A missing or unavailable wallet is treated like too small a balance.
    const struct {
        const char* name;
        std::optional<DodarAderur> wallet;
        bool withBuy;
        QString sheetLabel;
        bool enabled;
    } cases[] = {
        {"39,999 units", cosmicWallet(39999), true, QStringLiteral("Keep saving Razur"), false},
        {"40,000 units", cosmicWallet(40000), true, QStringLiteral("Buy for 40 Razur"), true},
        {"40,000 units, buying withheld", cosmicWallet(40000), false,
         QStringLiteral("Buy for 40 Razur"), false},
        {"no wallet", std::nullopt, true, QStringLiteral("Keep saving Razur"), false},
        {"unavailable wallet", DodarAderur::unavailableWallet(), true,
         QStringLiteral("Keep saving Razur"), false},
    };
    for (const auto& c : cases) {
        // Leaving the callback empty is how a shelf is told that nothing may be bought from it.
        KidCosmicShelfInput in{{look}, {}, c.wallet, std::nullopt, false};
        if (c.withBuy)
            in.onBuy = onBuy;
        auto* s = shelf(in);
        ASSERT_EQ(s->tiles().size(), 1) << c.name;
        KidCosmicTile* tile = s->tiles().first();
        EXPECT_EQ(labelIn(tile, "kid-cosmic-status"), QStringLiteral("40 Razur")) << c.name;
        ASSERT_TRUE(tile->buyButton()) << c.name;
        // The tile names the price in each row, even when the balance is short; the advice to keep
        // saving appears in the sheet.
        EXPECT_EQ(tile->buyButton()->text(), QStringLiteral("Buy for 40 Razur")) << c.name;
        EXPECT_EQ(tile->buyButton()->isEnabled(), c.enabled) << c.name;

        tile->openDetails();
        test::pump(10);
        // Searched from the window because the sheet is not looked for inside the tile that opened
        // it. Each round sees its sheet deleted before the next begins, so the search cannot meet
        // an old one.
        auto* sheet = harness->widget()->window()->findChild<KidCosmicSheet*>();
        ASSERT_TRUE(sheet) << c.name;
        ASSERT_TRUE(sheet->buyButton()) << c.name;
        EXPECT_EQ(sheet->buyButton()->text(), c.sheetLabel) << c.name;
        EXPECT_EQ(sheet->buyButton()->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(labelIn(sheet, "kid-cosmic-sheet-explanation"),
                  QStringLiteral("Use your earned Razur to add this to your collection."));
        // A finished sheet is deleted on a later turn of the event loop.
        const QPointer<KidCosmicSheet> open(sheet);
        if (c.enabled) {
            // The click finishes the sheet at once, but the object lives until the event loop
            // runs. After the pump the sheet may be checked only through the guarded pointer.
            QTest::mouseClick(sheet->buyButton(), Qt::LeftButton);
            EXPECT_TRUE(sheet->isFinished()) << c.name;
            test::pump(10);
            EXPECT_FALSE(open) << c.name;
            EXPECT_EQ(bought, QList<QString>{look.id}) << c.name;
            // Emptied so that the tile's own button is checked by itself: it must also report
            // exactly one purchase, without going through the sheet.
            bought.clear();
            QTest::mouseClick(tile->buyButton(), Qt::LeftButton);
            EXPECT_EQ(bought, QList<QString>{look.id}) << c.name;
            bought.clear();
        } else {
            QTest::mouseClick(sheet->keepExploring(), Qt::LeftButton);
            EXPECT_TRUE(sheet->isFinished()) << c.name;
            test::pump(10);
            EXPECT_FALSE(open) << c.name;
        }
    }
    // Covers the rows with a disabled button: opening and closing their sheets must not have
    // bought anything.
    EXPECT_TRUE(bought.isEmpty());
}

TEST_F(KidCosmicTest, TheDetailSheetShowsTheGoodieOnlyWhileItsScopeHolds) {
    const ArcadeCosmetic look = cosmicLook(1, 0, 200);
    // The look is owned although 10 XP is far below its goal of 200, so the sheet must explain
    // ownership and not progress.
    auto* s = shelf(KidCosmicShelfInput{{look}, {}, cosmicWallet(0, {look.id}), 10, true});
    KidCosmicTile* tile = s->tiles().first();
    // Tapping anywhere on the tile opens it.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 8));
    test::pump(10);
    auto* sheet = harness->widget()->window()->findChild<KidCosmicSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labelIn(sheet, "kid-cosmic-sheet-explanation"),
              QStringLiteral("This discovery belongs to you! Your grown-up can help change your "
                             "equipped look."));
    EXPECT_EQ(sheet->buyButton(), nullptr);
    EXPECT_TRUE(sheet->scoped()->showsChild());
    // The scope change takes the goodie out of view but leaves the sheet itself standing, which is
    // why the pointer can still be used after the pump.
    SessionScopeChanges::sessionChanged(true);
    test::pump(10);
    EXPECT_FALSE(sheet->scoped()->showsChild());
}

TEST_F(KidCosmicTest, WalletCardsFlowInOneToThreeColumns) {
    // The limits are tested from both sides: a second column starts at exactly 330 and a third at
    // exactly 600.
    EXPECT_EQ(KidShopWallets::columnsFor(329), 1);
    EXPECT_EQ(KidShopWallets::columnsFor(330), 2);
    EXPECT_EQ(KidShopWallets::columnsFor(599), 2);
    EXPECT_EQ(KidShopWallets::columnsFor(600), 3);
    auto* wallets = new KidShopWallets(KidShopWalletsInput{});
    test::WidgetHarness h(page(wallets), QSize(1280, 720));
    const struct {
        int width;
        int columns;
        int secondCardX; // where the Razur card starts
    } cases[] = {{329, 1, 0}, {330, 2, 170}, {599, 2, 304}, {600, 3, 203}};
    // The start of the second card follows from a gap of 10 between columns. At 330 the cards are
    // (330 - 10) / 2 = 160 wide, so it starts at 170; at 600 they are (600 - 20) / 3 = 193 wide,
    // so it starts at 203. In one column it sits below the first card, at 0.
    for (const auto& c : cases) {
        wallets->setFixedWidth(c.width);
        test::pump(10);
        EXPECT_EQ(wallets->columns(), c.columns) << c.width;
        const KidWalletCard* razur = wallets->cards()[1];
        EXPECT_EQ(razur->x(), c.secondCardX) << c.width;
        // Whole-number division drops the remainder: at 599 the two cards are 294 wide each and
        // one pixel is left over.
        const int cardWidth = (c.width - 10 * (c.columns - 1)) / c.columns;
        EXPECT_EQ(razur->width(), cardWidth) << c.width;
    }
}

TEST_F(KidCosmicTest, WalletCardsShowWhatTheShopGave) {
    auto* wallets = new KidShopWallets(KidShopWalletsInput{});
    test::WidgetHarness h(page(wallets), QSize(900, 720));
    // The reference is used again after each setInput below, so the test relies on the cards being
    // updated in place and not rebuilt.
    const auto& cards = wallets->cards();
    // A value that was not given is a dash, never a zero, so a child is not told the wallet is
    // empty when nothing is known yet.
    EXPECT_EQ(cards[0]->value(), QStringLiteral("—"));
    EXPECT_EQ(cards[0]->caption(), QStringLiteral("— spent · — held"));
    EXPECT_EQ(cards[1]->value(), QStringLiteral("—"));
    EXPECT_EQ(cards[1]->caption(), QStringLiteral("— spent"));
    EXPECT_EQ(cards[2]->value(), QStringLiteral("—"));
    EXPECT_TRUE(wallets->checkingLine()->isHidden());

    wallets->setInput(
        KidShopWalletsInput{cosmicWallet(12500, {}, 820), 30, 4, 10, std::nullopt, true});
    // The first card's figures are whole counts shown as they come, unlike the Razur card beside
    // it, which divides by 1000: 12500 becomes 12.5 and the 2000 spent becomes 2.
    EXPECT_EQ(cards[0]->value(), QStringLiteral("30"));
    EXPECT_EQ(cards[0]->caption(), QStringLiteral("4 spent · 10 held"));
    EXPECT_EQ(cards[1]->value(), QStringLiteral("12.5"));
    EXPECT_EQ(cards[1]->caption(), QStringLiteral("2 spent"));
    // No XP was passed in, so the 820 comes from the wallet.
    EXPECT_EQ(cards[2]->value(), QStringLiteral("820"));
    EXPECT_EQ(cards[2]->caption(), QStringLiteral("Earn it. Keep it. Unlock!"));
    EXPECT_FALSE(wallets->checkingLine()->isHidden());
    EXPECT_EQ(wallets->checkingLine()->text(),
              QStringLiteral("Last confirmed · checking your wallets…"));

    // The XP given wins over the wallet's; an unavailable wallet shows dashes.
    wallets->setInput(
        KidShopWalletsInput{DodarAderur::unavailableWallet(), 0, 0, 0, std::nullopt, false});
    EXPECT_EQ(cards[1]->value(), QStringLiteral("—"));
    EXPECT_EQ(cards[1]->caption(), QStringLiteral("— spent"));
    EXPECT_EQ(cards[2]->value(), QStringLiteral("—"));
    wallets->setInput(KidShopWalletsInput{cosmicWallet(0, {}, 820), 0, 0, 0, 900, false});
    EXPECT_EQ(cards[2]->value(), QStringLiteral("900"));
}

TEST_F(KidCosmicTest, SpeaksAfrikaansInAnAfrikaansPage) {
    auto* wallets = new KidShopWallets(KidShopWalletsInput{});
    // The cards are built before they have a page, so their greeting has to follow the language of
    // the page they are put into afterwards.
    QWidget* p = page(wallets, QStringLiteral("af"));
    test::WidgetHarness h(p, QSize(900, 720));
    EXPECT_EQ(labelIn(wallets, "kid-shop-greeting"),
              QStringLiteral("’n Sterrestelsel vol lekkernye!"));
    const ArcadeCosmetic look = cosmicLook(1, 0, 200);
    auto* s = shelf(KidCosmicShelfInput{{look}, {}, std::nullopt, 150, true}, QStringLiteral("af"));
    EXPECT_EQ(labelIn(s->tiles().first(), "kid-cosmic-status"),
              QStringLiteral("Nog 50 XP om te ontdek"));
    // Goes through the whole copy table, not just the texts seen above, so a row added without
    // Afrikaans fails here under its key.
    for (const ui::CopyRow& row : kidShopCopyRows())
        EXPECT_STRNE(row.afrikaans, "") << row.key;
}

TEST_F(KidCosmicTest, PreviewsEachKindOfLookAsATable) {
    ArcadeCosmetic theme = arcade::cosmeticById(QStringLiteral("theme_mint"));
    ArcadeCosmetic title = arcade::cosmeticById(QStringLiteral("title_moon"));
    ArcadeCosmetic frame = arcade::cosmeticById(QStringLiteral("frame_orbit"));
    ArcadeCosmetic avatar = arcade::cosmeticById(QStringLiteral("avatar_profile"));
    ArcadeCosmetic key = arcade::cosmeticById(QStringLiteral("lumarok_memory_fragment"));
    ArcadeCosmetic none = arcade::cosmeticById(QStringLiteral("badge_none"));
    // A badge gets the artwork shape here because it has a picture path of its own; cosmicLook
    // leaves that path out, so it is set by hand.
    ArcadeCosmetic art = cosmicLook(9, 3);
    art.kind = arcade::CosmeticKind::badge;
    art.assetPath = QStringLiteral("assets/images/lumarok/vessa.png");
    using S = arcade::CosmeticPreview::Shape;
    const struct {
        ArcadeCosmetic look;
        S shape;
    } cases[] = {{avatar, S::portrait}, {frame, S::portrait}, {theme, S::themeCard},
                 {title, S::titleChip}, {art, S::badgeArt},   {key, S::keyIcon},
                 {none, S::noneIcon}};
    const DodarAderur wallet = cosmicWallet(0);
    // The shape depends on more than the kind: the table has a badge with artwork beside a key and
    // the "none" entry, each with its own form.
    for (const auto& c : cases) {
        auto* preview = new arcade::CosmeticPreview(components.services(), c.look, wallet);
        test::WidgetHarness h(page(preview), QSize(400, 300));
        EXPECT_EQ(preview->shape(), c.shape) << c.look.id.toStdString();
        // The preview wallet wears the look in its kind, whatever the learner owns.
        if (c.shape != S::keyIcon && c.shape != S::noneIcon && c.shape != S::badgeArt)
            EXPECT_EQ(preview->wallet().selected(c.look.kind).id, c.look.id)
                << c.look.id.toStdString();
        // Comparing two truths checks both directions: a portrait must have an avatar, and the
        // other shapes must not. The artwork below is held to the same rule.
        EXPECT_EQ(c.shape == S::portrait, preview->avatar() != nullptr);
        EXPECT_EQ(c.shape == S::badgeArt, preview->artwork() != nullptr);
        // Grabbing the page makes the preview paint itself, so its drawing code runs for each
        // shape too.
        EXPECT_FALSE(h.grab().isNull());
    }
    // The mint theme's accent colours the card.
    const DodarAderur worn = arcade::CosmeticPreview::previewWallet(theme, wallet);
    EXPECT_EQ(worn.selected(arcade::CosmeticKind::theme).id, QStringLiteral("theme_mint"));
    EXPECT_TRUE(worn.canEquip());
    EXPECT_FALSE(worn.usesRewardAccount());
}

TEST_F(KidCosmicTest, TheConfirmationAnswersForItsButtonsOnly) {
    const ArcadeCosmetic look = cosmicLook(1, 12);
    auto* holder = new QWidget;
    test::WidgetHarness h(holder, QSize(900, 720));
    // Both answers are tried one after the other in the same window, so the first dialog must not
    // stand in the way of the second.
    for (const bool yes : {true, false}) {
        const int revision = SessionScopeChanges::revision();
        // The task stays open while the dialog is up and yields its answer only after a button is
        // clicked, so it is kept here and finished further down.
        auto asking = confirmRazurLook(holder, revision, look);
        test::pump(10);
        auto* dialog = holder->window()->findChild<KidRazurConfirm*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(labelIn(dialog, "kid-razur-confirm-title"), QStringLiteral("Buy Goodie 1?"));
        EXPECT_EQ(labelIn(dialog, "kid-razur-confirm-text"),
                  QStringLiteral("12 Razur will come from your Razur wallet. Your Raviz stay in "
                                 "your Zovu wallet."));
        EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Buy for 12 Razur"));
        QTest::mouseClick(yes ? dialog->confirmButton() : dialog->notNowButton(), Qt::LeftButton);
        EXPECT_EQ(test::runTask(std::move(asking)), yes);
        // Gives the answered dialog a turn of the event loop to go away before the next round
        // searches the window by type.
        test::pump(10);
    }
}

// Screenshots of the wallets, both shelves and a detail sheet for a person to look at:
// TESSALY_KID_SHOP_SHOTS=<folder> team_shop_tests --gtest_also_run_disabled_tests
// --gtest_filter='*DISABLED_Screenshots*' (on a real display, e.g. Xvfb).
TEST_F(KidCosmicTest, DISABLED_Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_KID_SHOP_SHOTS");
    // Without a folder there is nowhere to save, so the run is reported as skipped and not as
    // passed.
    if (folder.isEmpty())
        GTEST_SKIP() << "no folder";
    utils::AssetManifestCache::setBundleFolder(test::sourceDir());
    // 10.5 Razur and 820 XP are chosen to show both outcomes: the comet at 3 Razur can be bought
    // and the galaxy at 40 cannot, while the aurora is 80 XP short of 900 and the key 680 short of
    // 1500.
    DodarAderur wallet = cosmicWallet(10500, {QStringLiteral("frame_orbit")}, 820);
    QList<ArcadeCosmetic> items = wallet.catalogue();
    ArcadeCosmetic comet = cosmicLook(11, 3);
    comet.name = QStringLiteral("Comet frame");
    ArcadeCosmetic galaxy = cosmicLook(12, 40);
    galaxy.name = QStringLiteral("Galaxy frame");
    galaxy.description = QStringLiteral("A look from the demo store.");
    // All the looks go into one list that both shelves receive; each shelf keeps those that fit
    // its mode.
    items.append(comet);
    items.append(galaxy);
    ArcadeCosmetic aurora = cosmicLook(13, 0, 900);
    aurora.name = QStringLiteral("Aurora trail");
    aurora.kind = arcade::CosmeticKind::theme;
    aurora.accentColor = 0xFF7DE2BD;
    ArcadeCosmetic key = cosmicLook(14, 0, 1500);
    key.name = QStringLiteral("Nebula key");
    key.kind = arcade::CosmeticKind::badge;
    key.collection = arcade::CollectionKind::key;
    items.append(aurora);
    items.append(key);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("af")}) {
        for (const QSize size : {QSize(1280, 720), QSize(900, 720)}) {
            auto* root = new QWidget;
            root->setProperty(ui::kOpeningLanguageProperty, language);
            ZovuLook::applyTo(root);
            root->setAutoFillBackground(true);
            QPalette pal = root->palette();
            pal.setColor(QPalette::Window, QColor::fromRgba(zovu::kDeep));
            root->setPalette(pal);
            auto* outer = new QVBoxLayout(root);
            auto* scroll = new QScrollArea(root);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto* body = new QWidget;
            body->setProperty(ui::kOpeningLanguageProperty, language);
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(24, 16, 24, 24);
            column->setSpacing(14);
            column->addWidget(new KidShopWallets(
                KidShopWalletsInput{wallet, 30, 4, 10, std::nullopt, true}, body));
            // It does nothing, but a callback has to be there, or the buy buttons would be
            // disabled in the pictures.
            const auto onBuy = [](ArcadeCosmetic) {};
            column->addWidget(
                new KidCosmicShelf(components.services(),
                                   KidCosmicShelfInput{items, onBuy, wallet, 820, false}, body));
            column->addWidget(new KidCosmicShelf(
                components.services(), KidCosmicShelfInput{items, {}, wallet, 820, true}, body));
            column->addStretch(1);
            scroll->setWidget(body);
            scroll->viewport()->setAutoFillBackground(false);
            // Has to come after setWidget, which switches background filling on for the widget it
            // takes. With body and viewport both unfilled, the deep colour of the root shows
            // through.
            body->setAutoFillBackground(false);
            outer->addWidget(scroll);
            root->resize(size);
            root->show();
            test::pump(300);
            // Language and width are enough for a unique name because both sizes have the same
            // height, as in "kid-shop-en-1280".
            const QString base = folder + QStringLiteral("/kid-shop-") + language +
                                 QLatin1Char('-') + QString::number(size.width());
            root->grab().save(base + QStringLiteral(".png"));
            auto* shelf =
                body->findChild<KidCosmicShelf*>(QStringLiteral("kid-cosmic-shelf-razur"));
            ASSERT_TRUE(shelf);
            shelf->tiles().at(shelf->tiles().size() - 1)->openDetails();
            test::pump(300);
            root->grab().save(base + QStringLiteral("-sheet.png"));
            // Closes the sheet before the next picture, which would otherwise show it on top of
            // the XP shelf.
            if (auto* sheet = root->findChild<KidCosmicSheet*>())
                sheet->finish(std::nullopt);
            auto* xp = body->findChild<KidCosmicShelf*>(QStringLiteral("kid-cosmic-shelf-xp"));
            // The second shelf may lie below the visible part of the page, so it is scrolled into
            // view before the last picture.
            scroll->ensureWidgetVisible(xp, 0, 0);
            test::pump(100);
            root->grab().save(base + QStringLiteral("-xp.png"));
            // Deletes the whole page with its children, and the pump then clears what was still
            // queued, so the next language or size starts afresh.
            delete root;
            test::pump(50);
        }
    }
}
