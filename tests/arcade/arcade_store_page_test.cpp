// The Razur store page: its wallet and notices, the refresh with the cache and its generation,
// filters, sorting, pages of 18 and the item cards' buttons.

#include "app/core/async.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "app/features/gamification/student_game_summary.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/arcade_store_content.h"
#include "app/services/scope_changes.h"
#include "app/ui/text_label.h"
#include "tests/components/components_fixture.h"
#include "tests/support/printers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

namespace tt = tessaly::test;

// Turns the event loop in 10 ms steps until the condition holds or the time is up. The condition
// is asked once more at the end, so one that comes true in the last step still counts.
bool storeWait(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        tt::pump(10);
    return done();
}

// Goes through fromStoreJson, so a look is read the way a fetched one is. The change runs last and
// can override any field set here, the name and price included; without one, the empty function
// must not be called.
ArcadeCosmetic storeLook(int n, int price, std::function<void(Json&)> change = {}) {
    Json item = tt::storeItem(tt::storeItemId(n), price);
    item.erase("ignored");
    item.erase("assetPath");
    item["name"] = "Look " + std::to_string(n);
    if (change)
        change(item);
    return ArcadeCosmetic::fromStoreJson(item);
}

// Balances are in thousandths, so 5000 is 5 Razur. Spent stays 0 and owned items are entered at
// price 0, which lets a test mark ownership without upsetting earned less spent.
DodarAderur rewardsWallet(qint64 balanceUnits, QList<ArcadeCosmetic> storeItems = {},
                          QStringList owned = {}) {
    DodarAderur::Fields f;
    f.usesRewardAccount = true;
    f.accountEarnedUnits = balanceUnits;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = balanceUnits;
    f.storeItems = std::move(storeItems);
    for (const QString& id : owned)
        f.purchases[json::toStd(id)] = Json{{"price", 0}};
    return DodarAderur(std::move(f));
}

// The page is declared last and so is destroyed first, while the cache it points to and the
// members its callbacks read through this still exist.
struct StorePage {
    tt::Components components;
    // Read afresh whenever the page resolves its scope, so assigning to it plays a change of
    // account.
    QString scope = QStringLiteral(R"(["u1","t1","c1"])");
    StoreCatalogueCache cache{components.tmp.helper(),
                              [] { return QStringLiteral("https://gateway.example"); }};
    StoreCatalogue served;
    int loads = 0;
    // Null lets a load answer at once; a closed gate keeps it waiting until the test opens it.
    std::shared_ptr<async::Gate> hold;
    std::unique_ptr<ArcadeStoreContent> page;

    ArcadeStoreServices services() {
        ArcadeStoreServices s;
        s.components = components.services();
        s.cache = &cache;
        s.resolveScope = [this]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> now = scope;
            co_return now;
        };
        s.guardedLoad = guardedCatalogueLoad(gamification::PresentationGuard{});
        return s;
    }
    ArcadeStoreInputs inputs(DodarAderur wallet) {
        ArcadeStoreInputs in;
        in.wallet = std::move(wallet);
        in.studentSlug = QStringLiteral("ana");
        in.loadCatalogue = [this]() -> QCoro::Task<StoreCatalogue> {
            ++loads;
            // The answer and the gate are both taken before the wait. A test can therefore change
            // served while a load hangs, and that load still returns the old looks, as a slow
            // fetch would.
            const StoreCatalogue answer = served;
            const auto gate = hold;
            if (gate)
                co_await gate->wait();
            co_return answer;
        };
        return in;
    }
    // Waits for the first load to finish before returning, so it does not suit a test that holds
    // the gate closed.
    void open(DodarAderur wallet, int width = 1280, const QString& language = {}) {
        page =
            std::make_unique<ArcadeStoreContent>(services(), inputs(std::move(wallet)), language);
        page->resize(width, 720);
        page->show();
        settle();
    }
    // A time-out is recorded as a fatal failure but leaves only this function; the test that
    // called it goes on.
    void settle() {
        ASSERT_TRUE(storeWait([this] { return !page->loading(); }));
    }
    // A missing label and a hidden one both give an empty string, so an empty result means that
    // nothing is shown, not that the label exists.
    QString text(const char* name) const {
        auto* label = page->findChild<QLabel*>(QLatin1String(name));
        return label && label->isVisibleTo(page.get()) ? label->text() : QString();
    }
    // Lists only the buttons on show and marks a disabled one with " (off)", so that one string
    // comparison covers both label and state.
    QStringList cardActions() const {
        QStringList out;
        for (auto* button : page->findChildren<QPushButton*>(QStringLiteral("cardAction")))
            if (button->isVisibleTo(page.get()))
                out << button->text() + (button->isEnabled() ? "" : " (off)");
        return out;
    }
};

// The service has a look ready, yet loads stays 0: a wallet without a rewards account never asks
// for the catalogue, and there is no refresh button to start it.
TEST(ArcadeStorePage, ALegacyWalletShowsTheBuiltInLooksOnly) {
    StorePage p;
    p.served = StoreCatalogue({storeLook(1, 1)}, Json());
    // This wallet counts whole Razur, not thousandths: 100 here is shown as 100 earned.
    p.open(DodarAderur::fromData(100, Json::object()));
    EXPECT_EQ(p.loads, 0);
    EXPECT_TRUE(p.page->serverCatalogue().isEmpty());
    EXPECT_FALSE(p.page->findChild<QPushButton*>("storeRefresh")->isVisibleTo(p.page.get()));
    EXPECT_TRUE(p.text("storeNotice").isEmpty());
    EXPECT_EQ(p.text("storeFootnote"),
              u"Your collection and equipped look are saved for this player on this device.");
    EXPECT_EQ(p.text("walletLine"), u"100 earned · 0 spent");
    // The retired avatars never show; Vessa comes first and is worn.
    const QList<ArcadeCosmetic> shown = p.page->pageItems();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().id, u"avatar_profile");
    for (const ArcadeCosmetic& item : shown)
        EXPECT_FALSE(retiredAvatar(item)) << item.id.toStdString();
    EXPECT_EQ(p.cardActions().first(), u"✓  Equipped (off)");
    // With 100 Razur a look at 80 can be bought, and one at 260 lacks 160.
    EXPECT_TRUE(p.cardActions().contains(u"🛍  Get · 80 RAZUR"));
    EXPECT_TRUE(p.cardActions().contains(u"🛍  160 more RAZUR needed (off)"))
        << p.cardActions().join(" | ").toStdString();
}

TEST(ArcadeStorePage, AnUnavailableWalletShowsADashAndOffersNothing) {
    StorePage p;
    p.served = StoreCatalogue({storeLook(1, 1)}, Json());
    p.open(DodarAderur::unavailableWallet());
    auto* amount = p.page->findChild<RederIruzav*>("walletAmount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->amountText(), u"—");
    // The dash says little when read aloud, so the accessible name puts the state into words.
    EXPECT_EQ(amount->accessibleName(), u"Razur unavailable");
    EXPECT_EQ(p.text("walletLine"), u"— earned · — spent");
    EXPECT_EQ(p.text("storeNotice"),
              u"Your new rewards account is unavailable. Connect to refresh your XP and Razur.");
    for (const QString& action : p.cardActions())
        EXPECT_TRUE(action.endsWith(" (off)")) << action.toStdString();
    EXPECT_EQ(p.text("storeFootnote"),
              u"Confirmed purchases and your equipped look are saved to this rewards account.");
}

TEST(ArcadeStorePage, PagesOfEighteenAndAStoredPagePastTheEnd) {
    StorePage p;
    QList<ArcadeCosmetic> looks;
    // Nineteen is one full page of 18 and one look over. The shared category lets the filter leave
    // out the built-in looks, which would otherwise add to the count.
    for (int n = 1; n <= 19; ++n)
        looks << storeLook(n, 1, [](Json& i) { i["category"] = "Trail"; });
    p.served = StoreCatalogue(looks.mid(0, 18), Json());
    p.open(rewardsWallet(5000));
    p.page->setFilter(QStringLiteral("category:Trail"));
    EXPECT_EQ(p.page->pageItems().size(), 18);
    // Page numbers count from 0 in code and from 1 on screen. Exactly 18 looks still make a single
    // page, so the pager stays hidden.
    EXPECT_EQ(p.page->lastPage(), 0);
    EXPECT_FALSE(p.page->findChild<QWidget*>("storePager")->isVisibleTo(p.page.get()));

    p.served = StoreCatalogue(looks, Json());
    p.page->refresh();
    p.settle();
    EXPECT_TRUE(p.page->findChild<QWidget*>("storePager")->isVisibleTo(p.page.get()));
    p.page->findChild<QPushButton*>("storeNext")->click();
    ASSERT_EQ(p.page->pageItems().size(), 1);
    EXPECT_EQ(p.page->pageItems().first().name, u"Look 19");
    EXPECT_EQ(p.text("storePage"), u"Page 2 of 2");

    // A shorter catalogue: the stored page stays, the last one is shown.
    p.page->setPage(5);
    EXPECT_EQ(p.page->page(), 5);
    EXPECT_EQ(p.page->shownPage(), 1);
    EXPECT_FALSE(p.page->findChild<QPushButton*>("storeNext")->isEnabled());
    // Previous steps back from the page shown, 1, and not from the stored 5; otherwise the click
    // would lead to 4 and change nothing on screen.
    p.page->findChild<QPushButton*>("storePrevious")->click();
    EXPECT_EQ(p.page->shownPage(), 0);
    EXPECT_EQ(p.page->columns(), 3);
    // Resizing a shown widget delivers its resize event directly, so the new column count can be
    // read without turning the event loop.
    p.page->resize(700, 720);
    EXPECT_EQ(p.page->columns(), 2);
    p.page->resize(500, 720);
    EXPECT_EQ(p.page->columns(), 1);
}

TEST(ArcadeStorePage, FiltersAndSortingAsATable) {
    const QList<ArcadeCosmetic> looks{
        storeLook(1, 0,
                  [](Json& i) {
                      i["category"] = "Books";
                      i["sortOrder"] = 0;
                  }),
        storeLook(2, 3,
                  [](Json& i) {
                      i["category"] = "Books";
                      i["sortOrder"] = 0;
                  }),
        storeLook(3, 2,
                  [](Json& i) {
                      i["category"] = "Stickers";
                      // The lowest sort order leads the whole list, ahead of even the built-in
                      // Vessa, though this look is neither free nor the dearest.
                      i["sortOrder"] = -5;
                  }),
        storeLook(4, 1,
                  [](Json& i) {
                      i["kind"] = "theme";
                      // The item type outranks the kind: this look is found under gadget and is
                      // missing under theme, where only Look 5 joins the built-in themes.
                      i["itemType"] = "gadget";
                  }),
        storeLook(5, 1, [](Json& i) { i["kind"] = "theme"; }),
    };
    const StoreCatalogue catalogue(looks, Json());
    // An empty balance shows that the list does not depend on what the player can afford.
    const DodarAderur wallet = rewardsWallet(0);
    // Catalogue looks are listed by name and built-in ones by id, so the expected lists show where
    // an entry comes from.
    const auto ids = [&](std::optional<QString> filter) {
        QStringList out;
        for (const ArcadeCosmetic& item :
             ArcadeStoreContent::visibleItems(wallet, catalogue, filter))
            out << (item.serverItem ? item.name : item.id);
        return out;
    };
    // Both books have sort order 0, so the price decides: Look 2 at 3 Razur comes before the free
    // Look 1. The character filter finds Vessa alone, as the retired avatars are left out.
    const struct {
        std::optional<QString> filter;
        QStringList shown;
    } cases[] = {
        {QStringLiteral("category:Books"), {"Look 2", "Look 1"}},
        {QStringLiteral("gadget"), {"Look 4"}},
        {QStringLiteral("theme"), {"theme_mint", "theme_sunset", "theme_starlight", "Look 5"}},
        {QStringLiteral("character"), {"avatar_profile"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(c.filter), c.shown) << c.filter->toStdString();
    // Equal sort orders: Vessa, then priced looks by price, then free ones.
    const QStringList all = ids(std::nullopt);
    EXPECT_EQ(all.first(), u"Look 3");
    EXPECT_EQ(all.at(1), u"avatar_profile");
    EXPECT_EQ(all.at(2), u"Look 2");
    EXPECT_LT(all.indexOf("frame_orbit"), all.indexOf("theme_sunset"));
    EXPECT_LT(all.indexOf("theme_sunset"), all.indexOf("Look 1"));

    StorePage p;
    p.served = catalogue;
    p.open(wallet);
    const auto chipLabels = [&] {
        QStringList out;
        for (const auto& chip : p.page->chips())
            out << chip.first;
        return out;
    };
    EXPECT_EQ(chipLabels(),
              (QStringList{"Everything", "Books", "Stickers", "Characters", "Skins", "Badges",
                           "Keys", "Planets", "Gadgets", "Colours", "Titles"}));
    // Choosing Books takes the Stickers chip away while the built-in kinds stay, so the row is
    // built anew for the chosen filter. Everything must remain in it, as the way back to the full
    // eleven.
    p.page->findChild<QPushButton*>("chip-category:Books")->click();
    EXPECT_EQ(chipLabels(), (QStringList{"Everything", "Books", "Characters", "Skins", "Badges",
                                         "Keys", "Planets", "Gadgets", "Colours", "Titles"}));
    p.page->findChild<QPushButton*>("chip-all")->click();
    EXPECT_FALSE(p.page->filter());
    EXPECT_EQ(chipLabels().size(), 11);
}

TEST(ArcadeStorePage, TheCardButtonsAsATable) {
    // Makes a change for storeLook that turns a look into a real reward with the given stock. The
    // inner function keeps its own copy of the number, because it runs after the outer one has
    // returned.
    const auto stock = [](int left) {
        return [left](Json& i) {
            i["itemType"] = "physical_reward";
            i["realStock"] = Json{{"contractVersion", 1},
                                  {"remainingQuantity", left},
                                  {"collection", "centre"},
                                  {"limitPerLearner", 1}};
        };
    };
    const ArcadeCosmetic redeemed = storeLook(1, 1, stock(2));
    const ArcadeCosmetic gone = storeLook(2, 1, stock(0));
    const ArcadeCosmetic two = storeLook(3, 2);
    const ArcadeCosmetic one = storeLook(4, 1);
    // Looks read from the cache carry the same mark: they can be viewed but not bought until a
    // fetch confirms them.
    ArcadeCosmetic cached = storeLook(5, 1);
    cached.available = false;
    // The price of 0 does not make it free to take; the look can be had only through XP.
    const ArcadeCosmetic far = storeLook(6, 0, [](Json& i) {
        i["acquisitionMode"] = "UNLOCK_ONLY";
        i["unlockXp"] = 900;
    });
    // 1500 thousandths are 1.5 Razur, enough for the look at 1 and half a Razur short of the one
    // at 2. The redeemed look still has stock, so its label must come from the ownership and not
    // from the count.
    const DodarAderur wallet =
        rewardsWallet(1500, {redeemed, gone, two, one, cached, far}, {redeemed.id});
    // The labels are the untranslated keys with their placeholders; amounts, prices and XP are
    // filled in only for the button, as the checks on the page below show.
    const struct {
        const ArcadeCosmetic* item;
        QString label;
        bool enabled;
    } cases[] = {
        {&redeemed, "Redeemed · collect at your centre", false},
        {&gone, "Sold out", false},
        {&two, "{amount} more RAZUR needed", false},
        {&one, "Get · {price} RAZUR", true},
        {&cached, "Store preview", false},
        {&far, "Earn {xp} more XP", false},
    };
    for (const auto& c : cases) {
        const StoreItemAction a = ArcadeStoreContent::actionFor(*c.item, wallet, false);
        EXPECT_EQ(a.key, c.label) << c.item->name.toStdString();
        EXPECT_EQ(a.enabled, c.enabled) << c.item->name.toStdString();
    }
    // With true as the last argument even the affordable look is disabled.
    EXPECT_FALSE(ArcadeStoreContent::actionFor(one, wallet, true).enabled);

    StorePage p;
    // Nothing is set in served, so the looks on this page come from the wallet's own store items.
    p.open(wallet, 1280);
    EXPECT_EQ(p.page->realRewards().size(), 2);
    const QStringList actions = p.cardActions();
    EXPECT_TRUE(actions.contains(u"✦  Redeemed · collect at your centre (off)"))
        << actions.join(" | ").toStdString();
    // 2 less 1.5 leaves 0.5: the missing amount keeps its fraction, where rounding would misstate
    // it.
    EXPECT_TRUE(actions.contains(u"🛍  0.5 more RAZUR needed (off)"));
    EXPECT_TRUE(actions.contains(u"🛍  Earn 900 more XP (off)"));
    EXPECT_EQ(p.text("realHeading"), u"Vessa's real rewards");
    QStringList stocks;
    for (auto* label : p.page->findChildren<QLabel*>("cardStock"))
        if (label->isVisibleTo(p.page.get()))
            stocks << label->text();
    // Sorted so that the check does not depend on the order in which the cards were created.
    stocks.sort();
    EXPECT_EQ(stocks, (QStringList{"2 available across participating centres", "Sold out"}));

    // Pressing calls the host's action with the item; a failure there is shown, not thrown.
    QStringList pressed;
    ArcadeStoreInputs in = p.inputs(wallet);
    in.onPurchase = [&pressed](ArcadeCosmetic item) -> QCoro::Task<void> {
        pressed << item.id;
        throw TessalyException(QStringLiteral("Your purchase was not completed."));
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of travelling in the task that the page awaits.
        co_return;
    };
    p.page->setInputs(in);
    for (auto* button : p.page->findChildren<SpaceButton*>("cardAction"))
        if (button->isEnabled() && button->text().contains("Get · 1 RAZUR")) {
            button->click();
            break;
        }
    // The action records the press before it throws, so this wait ends before the page has dealt
    // with the failure; the short pump gives it time to show the message.
    ASSERT_TRUE(storeWait([&] { return !pressed.isEmpty(); }));
    tt::pump(20);
    EXPECT_EQ(p.text("storeError"), u"Your purchase was not completed.");
}

TEST(ArcadeStorePage, TheCacheShowsAtOnceAndAnAccountChangeDropsTheOldRefresh) {
    StorePage p;
    const StoreCatalogue first({storeLook(1, 1), storeLook(2, 2)}, Json());
    p.served = first;
    p.open(rewardsWallet(5000));
    EXPECT_EQ(p.page->serverCatalogue().size(), 2);
    EXPECT_EQ(tt::runTask(p.cache.read(p.scope, "ana")).size(), 2);

    // The next open shows the cached looks (never offered) while the fetch waits.
    p.hold = std::make_shared<async::Gate>();
    // Built directly and not through open(), which would wait for a load that cannot finish while
    // the gate is closed.
    p.page = std::make_unique<ArcadeStoreContent>(p.services(), p.inputs(rewardsWallet(5000)));
    ASSERT_TRUE(storeWait([&] { return p.page->serverCatalogue().size() == 2; }));
    EXPECT_FALSE(p.page->serverCatalogue().at(0).available);
    EXPECT_TRUE(p.page->loading());
    EXPECT_EQ(p.page->findChild<QPushButton*>("storeRefresh")->text(), u"↻  Refreshing store…");

    // The account changes while the fetch runs: the list clears and the old fetch's looks are
    // neither shown nor cached.
    const QString oldScope = p.scope;
    // Scope and catalogue are swapped before the change is announced, because the load it starts
    // reads both. The waiting fetch already holds its copy of the first two looks.
    p.scope = QStringLiteral(R"(["u2","t1","c1"])");
    p.served = StoreCatalogue({storeLook(3, 3)}, Json());
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(p.page->serverCatalogue().isEmpty());
    // The first open had cached two looks for the old account. Emptying that entry now means that
    // anything found there later was written by the outdated fetch.
    tt::runTask(p.cache.write(oldScope, "ana", StoreCatalogue()));
    // The gate is still set, so opening it lets the old load go on together with any newer one
    // that waits on it.
    p.hold->open();
    p.settle();
    EXPECT_TRUE(tt::runTask(p.cache.read(oldScope, "ana")).isEmpty());
    ASSERT_EQ(p.page->serverCatalogue().size(), 1);
    EXPECT_EQ(p.page->serverCatalogue().at(0).name, u"Look 3");
    // The new account's look is cached under its own scope, so the outdated answer blocks neither
    // the display nor the cache of the current one.
    EXPECT_EQ(tt::runTask(p.cache.read(p.scope, "ana")).size(), 1);

    // A failing fetch keeps what is shown and says so.
    p.page->setInputs([&] {
        ArcadeStoreInputs in = p.inputs(rewardsWallet(5000));
        in.loadCatalogue = []() -> QCoro::Task<StoreCatalogue> {
            throw TessalyException(QStringLiteral("offline"));
            // As with the purchase above, this unreachable line makes the failure arrive when the
            // task is awaited, as a real network error would.
            co_return StoreCatalogue();
        };
        return in;
    }());
    p.page->refresh();
    p.settle();
    // Look 3 from the last good fetch stays in the list; an error must not empty the store.
    EXPECT_EQ(p.page->serverCatalogue().size(), 1);
    EXPECT_EQ(p.text("storeError"),
              u"Could not refresh the store. Your saved collection is still available.");
}

// A catalogue's unbroken names and descriptions (50 letters is within the 80 a name may have,
// 500 the most of a description) never widen a card past its column, so the wallet stays on
// the page; the words after a name keep their order.
TEST(ArcadeStorePage, LongUnbrokenNamesAndDescriptionsStayInTheirCards) {
    const std::string longName(50, 'W');
    const std::string longDescription(500, 'M');
    const auto item = [&](int n, const char* kind, const std::string& name,
                          const std::string& description) {
        return storeLook(n, 1, [&](Json& j) {
            j["kind"] = kind;
            j["name"] = name;
            j["description"] = description;
        });
    };
    // The first look pairs a long name with a short text, the second has both long, and the third
    // hides a direction override inside its name.
    const QList<ArcadeCosmetic> items{item(1, "frame", longName, "Short."),
                                      item(2, "title", longName, longDescription),
                                      item(3, "frame", "Eve‮evil", longDescription)};
    for (const int width : {1280, 900}) {
        // A new page for each width, so the cards are laid out for it from the start and nothing
        // carries over.
        StorePage p;
        p.served = StoreCatalogue(items, Json());
        p.open(rewardsWallet(5000), width);
        // Lets pending layout work finish, as the positions below are only meaningful after it.
        tt::pump(50);
        const QList<QWidget*> cards = p.page->findChildren<QWidget*>(QStringLiteral("storeCard"));
        int long_ = 0;
        for (QWidget* card : cards) {
            if (!card->isVisibleTo(p.page.get()))
                continue;
            // Maps the right edge of the card into page coordinates, which finds a card pushed out
            // by its neighbours as well as one that is too wide itself.
            EXPECT_LE(card->mapTo(p.page.get(), QPoint(card->width(), 0)).x(), width) << width;
            auto* name = card->findChild<ui::TextLabel*>(QStringLiteral("cardName"));
            ASSERT_TRUE(name);
            EXPECT_TRUE(name->showsOutsideText());
            // U+2068 opens a directional isolate and U+2069 closes it. Between them an override in
            // a name cannot reorder the text that follows; losing either mark would let it leak
            // out.
            EXPECT_TRUE(name->text().startsWith(QChar(0x2068)));
            EXPECT_TRUE(name->text().endsWith(QChar(0x2069)));
            // Looks for the name inside the text, since the two marks around it rule out an exact
            // match.
            if (name->text().contains(QString::fromStdString(longName)))
                ++long_;
        }
        // Exactly the first two looks carry the long name, so this also fails if the cards were
        // skipped as hidden or the name was cut in the label's text.
        EXPECT_EQ(long_, 2) << width;
        auto* wallet = p.page->findChild<QLabel*>(QStringLiteral("walletLine"));
        ASSERT_TRUE(wallet);
        EXPECT_LE(wallet->mapTo(p.page.get(), QPoint(wallet->width(), 0)).x(), width) << width;
    }
}

TEST(ArcadeStorePage, SpeaksAfrikaans) {
    StorePage p;
    p.open(DodarAderur::fromData(5, Json::object()), 900, QStringLiteral("af"));
    EXPECT_EQ(p.text("storeEyebrow"), u"DIE RAZUR-WINKEL");
    EXPECT_EQ(p.text("walletLine"), u"5 verdien · 0 bestee");
    // The look at 80 Razur lacks 75 with 5 in the wallet, so the amount is placed correctly in the
    // translated sentence too.
    EXPECT_TRUE(p.cardActions().contains(u"🛍  Nog 75 RAZUR nodig (off)"))
        << p.cardActions().join(" | ").toStdString();
}

} // namespace
} // namespace tessaly::arcade
