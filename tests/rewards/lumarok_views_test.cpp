/*
 * Builds the Lumarok reward screens as live widgets, drives them with clicks and direct calls, and
 * compares their texts, icons, progress and button states with worked examples. Discovery rules
 * start as JSON and go through LumarokRule::fromJson, so parsing is exercised along with the
 * views. The fixture sets process-wide asset and display settings, which is why overrides are set
 * before the widget that should feel them is built and cleared after the test. Acknowledging a
 * discovery and closing a page are asynchronous, so those tests wait for a state before they read
 * results.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/gamification/lumarok/source_achievements.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/screens/gamification/lumarok/discovery_art.h"
#include "app/screens/gamification/lumarok/discovery_sky.h"
#include "app/screens/gamification/lumarok/lumarok_journey_map.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/gamification/lumarok/lumarok_reveal.h"
#include "app/screens/gamification/lumarok/lumarok_rewards_guide.h"
#include "app/screens/gamification/lumarok/lumarok_source_collection.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/store_asset_image.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/reward_documents.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QCoro/QCoroTimer>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using gamification::LumarokJourneyMap;
using gamification::LumarokProgress;
using gamification::LumarokReveal;
using gamification::LumarokRule;
using gamification::LumarokUnlock;
using gamification::lumarok_look::Icon;

namespace {

// Without a world the reward id is the rule's own id. With one, the world takes its place, so
// rule("high", 200, 2, "WORLD", "maths") has id "high" but reward "maths", while its texts still
// say "high".
Json rule(const std::string& id, int xp, int order = 0, const char* type = "BADGE",
          const char* world = nullptr) {
    Json r{{"id", id},
           {"rewardId", world ? world : id.c_str()},
           {"xp", xp},
           {"order", order},
           {"active", true},
           {"celebrate", true},
           {"rewardType", type},
           {"title", "Title " + id},
           {"description", "Desc " + id},
           {"popupTitle", "Popup " + id},
           {"popupMessage", "Message " + id}};
    // The key is left out entirely for other rewards, so the parser meets a missing worldId and
    // not a null one.
    if (world)
        r["worldId"] = world;
    return r;
}

LumarokRule read(const Json& r) {
    return LumarokRule::fromJson(r);
}

// Shared setup for the screen tests. The base class runs first on the way in and last on the way
// out, so the settings made here lie inside its process-state handling.
class LumarokViews : public test::ProcessStateFixture {
protected:
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        utils::AssetManifestCache::setBundleFolder(test::binDir() + QStringLiteral("/data"));
    }
    void TearDown() override {
        // Two empty values drop both overrides, the text scale and reduced motion. Left in place,
        // they would change sizes and animations in whichever test runs next in the process.
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        test::ProcessStateFixture::TearDown();
    }
    // An acknowledgement that succeeds at once. Having co_return and no co_await, it never
    // suspends, so pages given this callback have nothing to wait for.
    static QCoro::Task<void> done(QList<LumarokRule>) { co_return; }
};

} // namespace

TEST_F(LumarokViews, RevealPagesTheirCardsAndButtons) {
    // The title has a typographic apostrophe and the character id is lower case, while the
    // expected card below names her as "Vessa".
    Json vessa = rule("vessa", 250, 0, "CHARACTER");
    vessa["title"] = "Vessa\u2019s Welcome";
    vessa["characterId"] = "vessa";
    // Two rules at the same 200 XP form one group, and a group is one page. The plain badge comes
    // first and the world second, which lets the checks tell "first rule" from "first world".
    const QList<LumarokRule> twoAtOnce{read(rule("low", 200, 1)),
                                       read(rule("high", 200, 2, "WORLD", "maths"))};
    const QList<LumarokRule> character{read(vessa)};
    const QList<LumarokRule> fragment{read(rule("frag", 300, 0, "KEY_FRAGMENT"))};
    using Cards = QList<QPair<QString, Icon>>;
    // Reduces the cards to text and icon pairs, which compare with == and keep their order.
    const auto cards = [](const QList<LumarokRule>& g) {
        Cards out;
        for (const auto& c : LumarokReveal::rewardCards(g))
            out.append({c.text, Icon(c.icon)});
        return out;
    };
    // The group's first card takes the first rule's title. The world adds a second card, made from
    // its description followed by " world", so two rules give two cards here.
    EXPECT_EQ(cards(twoAtOnce),
              (Cards{{"Title low", Icon::globe}, {"Desc high world", Icon::globe}}));
    EXPECT_EQ(cards(character), (Cards{{"Vessa\u2019s Welcome", Icon::globe},
                                       {"Vessa joins your crew", Icon::sparkle}}));
    // A key fragment adds nothing beyond its title card, and that card carries the key in place of
    // the globe.
    EXPECT_EQ(cards(fragment), (Cards{{"Title frag", Icon::key}}));
    // The discovery's own icon follows the reward type, and it can differ from the icon on the
    // title card: the character has a sparkle here but a globe on its first card above.
    EXPECT_EQ(gamification::discoveryIcon(fragment.first()), Icon::key);
    EXPECT_EQ(gamification::discoveryIcon(twoAtOnce.last()), Icon::globe);
    EXPECT_EQ(gamification::discoveryIcon(character.first()), Icon::sparkle);
    // The first rule alone decides the label; the page closes with the first world it finds.
    EXPECT_EQ(LumarokReveal::mainLabel(twoAtOnce, true), QStringLiteral("KEEP EXPLORING"));
    EXPECT_EQ(LumarokReveal::closingWorld(twoAtOnce), QStringLiteral("maths"));
    // With the world rule alone in the group it is also the first rule, so the label changes to an
    // invitation to explore.
    EXPECT_EQ(LumarokReveal::mainLabel({twoAtOnce.last()}, true), QStringLiteral("EXPLORE NOW"));
    // The flag says whether this is the last page. When more pages follow, the label is the same
    // whatever the reward.
    EXPECT_EQ(LumarokReveal::mainLabel(twoAtOnce, false), QStringLiteral("NEXT DISCOVERY"));

    test::WidgetHarness h(new LumarokReveal({twoAtOnce}, done, nullptr), QSize(1280, 720));
    auto* page = static_cast<LumarokReveal*>(h.widget());
    EXPECT_EQ(h.find<QLabel>("lumarokRevealCounter")->text(), QStringLiteral("DISCOVERY 1 OF 1"));
    EXPECT_EQ(h.find<QLabel>("lumarokRevealTitle")->text(), QStringLiteral("Title low"));
    EXPECT_EQ(h.find<QLabel>("lumarokRevealPopupTitle")->text(), QStringLiteral("Popup low"));
    // Card names count from 0, so the two cards of this group are 0 and 1, and a number 2 must not
    // exist.
    EXPECT_NE(h.find<QWidget>("lumarokRewardCard1"), nullptr);
    EXPECT_EQ(h.find<QWidget>("lumarokRewardCard2"), nullptr);
    // Starts from a value the page would not send, so a signal that never came can't pass for a
    // result. The connection is made before the click that closes the page.
    QVariant result = QStringLiteral("unset");
    QObject::connect(page, &LumarokReveal::finished, [&](QVariant v) { result = v; });
    ASSERT_TRUE(h.click("lumarokRevealMain"));
    // Closing is not finished when the click returns, so the result is read only once the page
    // reports itself closed.
    ASSERT_TRUE(test::waitUntil([&] { return page->closed(); }));
    EXPECT_EQ(result, QVariant(QStringLiteral("maths")));
}

// Follows two pages through a refused acknowledgement, a retry and an early exit. One counter runs
// through the whole test, so each step relies on the calls made before it.
TEST_F(LumarokViews, AcknowledgesOnceAndStaysOnAFailure) {
    int calls = 0;
    bool fail = true;
    // The counter and the flag are captured by reference, so the test can count calls and change
    // the outcome while the page keeps using the same callback.
    auto acknowledge = [&](QList<LumarokRule>) -> QCoro::Task<void> {
        ++calls;
        QTimer timer;
        timer.setSingleShot(true);
        // Holds the acknowledgement open for 50 ms, long enough for a second press to arrive while
        // the first is pending. The timer has to be running before the wait, since waiting on an
        // inactive one returns immediately.
        timer.start(50);
        co_await qCoro(timer).waitForTimeout();
        // The flag is read after the wait, so what counts is its value when the timer fires, not
        // when the button was pressed.
        if (fail)
            throw TessalyException(QStringLiteral("refused"));
        co_return;
    };
    const QList<QList<LumarokRule>> groups{{read(rule("a", 100))}, {read(rule("b", 200))}};
    test::WidgetHarness h(new LumarokReveal(groups, acknowledge, nullptr), QSize(1280, 720));
    auto* page = static_cast<LumarokReveal*>(h.widget());
    EXPECT_EQ(h.find<QPushButton>("lumarokRevealMain")->text(), QStringLiteral("NEXT DISCOVERY"));
    // Both presses happen without returning to the event loop, so the second surely finds the
    // first still pending. It must be dropped, which the single call counted below confirms.
    page->pressMain();
    page->pressMain();
    EXPECT_FALSE(h.find<QPushButton>("lumarokRevealMain")->isEnabled());
    // After the refusal the page stays on index 0 and enables its button again, so the same
    // discovery can be tried once more.
    ASSERT_TRUE(test::waitUntil([&] { return !page->busy(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(page->index(), 0);
    EXPECT_TRUE(h.find<QPushButton>("lumarokRevealMain")->isEnabled());
    fail = false;
    page->pressMain();
    // Waits for the new index and for the end of the work together, because the next press would
    // be ignored while the page is still busy.
    ASSERT_TRUE(test::waitUntil([&] { return page->index() == 1 && !page->busy(); }));
    EXPECT_EQ(h.find<QLabel>("lumarokRevealCounter")->text(), QStringLiteral("DISCOVERY 2 OF 2"));
    EXPECT_EQ(h.find<QPushButton>("lumarokRevealMain")->text(), QStringLiteral("KEEP EXPLORING"));
    EXPECT_LT(page->animationValue(), 0.5) << "the animation starts again";
    // Leaving early still acknowledges the page on show. That makes three calls: the refused one
    // and the retry for "a", then this one for "b". The page closes without a result.
    page->pressLater();
    ASSERT_TRUE(test::waitUntil([&] { return page->closed(); }));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(page->result().isValid());
}

TEST_F(LumarokViews, TheRevealAnimationAndReducedMotion) {
    EXPECT_DOUBLE_EQ(LumarokReveal::effectValue(0.2), 0.0) << "a dark silhouette at first";
    EXPECT_DOUBLE_EQ(LumarokReveal::effectValue(1.0), 1.0);
    // 0.875 is 1 − 0.5³, which a cubic ease-out reaches at its midpoint. 0.625 lies midway between
    // 0.25 and 1, which agrees with the value still being 0 at 0.2.
    EXPECT_NEAR(LumarokReveal::effectValue(0.625), 0.875, 1e-9);
    gamification::DiscoveryRevealEffect effect;
    // At the start the picture is faint, reduced to 65% and tinted navy, which gives the
    // silhouette. At progress 1 the tint has turned white.
    effect.setProgress(0);
    EXPECT_DOUBLE_EQ(effect.opacity(), 0.15);
    EXPECT_DOUBLE_EQ(effect.scale(), 0.65);
    EXPECT_EQ(effect.tint(), gamification::lumarok_look::kNavy);
    effect.setProgress(1);
    EXPECT_EQ(effect.tint(), QColor(Qt::white));
    // The same stars every time.
    const auto& stars = gamification::discoveryStars();
    // Replays the generator from the seed 27. Every next() moves it on, so the draws must stay in
    // the order x, y, radius; swapping two of these lines would compare the wrong numbers.
    gamification::SkyRandom again(27);
    EXPECT_DOUBLE_EQ(stars[0].x, again.next());
    EXPECT_DOUBLE_EQ(stars[0].y, again.next());
    EXPECT_DOUBLE_EQ(stars[0].radius, again.next() * 1.6 + 0.5);
    // The radius is draw × 1.6 + 0.5, so draws from 0 up to but not including 1 give sizes from
    // 0.5 to just under 2.1.
    for (const auto& s : stars) {
        EXPECT_GE(s.radius, 0.5);
        EXPECT_LT(s.radius, 2.1);
    }
    // Reduced motion is switched on before the page exists, and the page then begins with its
    // animation already at the end value.
    platform::overrideUiSettings(std::nullopt, true);
    test::WidgetHarness h(new LumarokReveal({{read(rule("a", 100))}}, done, nullptr),
                          QSize(1280, 720));
    EXPECT_DOUBLE_EQ(static_cast<LumarokReveal*>(h.widget())->animationValue(), 1.0);
}

TEST_F(LumarokViews, JourneyMapCardsAndStrip) {
    // Given out of order on purpose for the lookups below: the map sorts by XP, so cards 0 to 3
    // are zero (0), collected (50), world (100) and half (400).
    const QList<LumarokRule> rules{read(rule("zero", 0)), read(rule("half", 400)),
                                   read(rule("world", 100, 0, "WORLD", "maths")),
                                   read(rule("collected", 50))};
    // Only two rules have an unlock. "zero" has none and still counts as discovered, while "half"
    // has none and stays locked.
    const QList<LumarokUnlock> unlocks{{read(rule("world", 100, 0, "WORLD", "maths")), false},
                                       {read(rule("collected", 50)), true}};
    // Scale 1.0 gives the base strip height, and reduced motion lets the bar be checked without
    // waiting for it to grow.
    platform::overrideUiSettings(1.0, true);
    QStringList opened;
    // Builds a fresh map for a given XP total from the same rules and unlocks. The list of opened
    // worlds is declared before the harnesses, so it outlives the maps that write to it.
    const auto build = [&](qint64 xp) {
        return new LumarokJourneyMap(LumarokProgress(xp, rules, unlocks), nullptr,
                                     [&](QString w) { opened << w; });
    };
    test::WidgetHarness h(build(150));
    auto* map = static_cast<LumarokJourneyMap*>(h.widget());
    ASSERT_EQ(map->cards().size(), 4);
    const auto card = [&](int i) { return map->cards().at(i); };
    EXPECT_TRUE(card(0)->discovered()) << "0 XP is discovered without an unlock";
    EXPECT_EQ(card(0)->footer(), QStringLiteral("COLLECTED"));
    EXPECT_EQ(card(2)->footer(), QStringLiteral("EXPLORE"));
    // 150 of 400 XP is 0.375, and the 250 still needed shows up again in the accessible name and
    // in the line about the next discovery.
    EXPECT_EQ(card(3)->footer(), QStringLiteral("150 / 400 XP"));
    EXPECT_DOUBLE_EQ(card(3)->progress(), 0.375);
    EXPECT_DOUBLE_EQ(card(3)->bar()->shown(), 0.375) << "no growth without animations";
    EXPECT_EQ(card(3)->accessibleName(), QStringLiteral("Title half, 250 XP to discovery"));
    EXPECT_EQ(card(2)->accessibleName(), QStringLiteral("Title world, discovered"));
    EXPECT_EQ(h.find<QLabel>("lumarokNext")->text(), QStringLiteral("250 XP until Title half!"));
    EXPECT_EQ(h.find<QLabel>("lumarokTotalXp")->text(), QStringLiteral("150 XP"));
    EXPECT_EQ(map->strip()->height(), 238);
    // Only a discovered world opens.
    QTest::mouseClick(card(2), Qt::LeftButton);
    // Card 1 is discovered but is a badge, and card 3 is still locked, so neither click adds to
    // the list.
    QTest::mouseClick(card(1), Qt::LeftButton);
    QTest::mouseClick(card(3), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("maths")});

    // 1000 XP is past every rule. The footer stops at 400 / 400 and the progress at 1.0 where the
    // plain quotient would be 2.5, and with no target ahead the next line turns into a closing
    // message.
    test::WidgetHarness past(build(1000));
    auto* reached = static_cast<LumarokJourneyMap*>(past.widget())->cards().at(3);
    EXPECT_FALSE(reached->discovered()) << "reached but not unlocked stays locked";
    EXPECT_EQ(reached->footer(), QStringLiteral("400 / 400 XP"));
    EXPECT_DOUBLE_EQ(reached->progress(), 1.0);
    EXPECT_EQ(past.find<QLabel>("lumarokNext")->text(),
              QStringLiteral("Keep exploring. Your discoveries are yours to keep."));

    // An extra 0.3 of text scale adds 30 to the height, while a scale below 1 leaves the base of
    // 238 untouched.
    EXPECT_EQ(gamification::lumarokStripHeight(1.3), 268);
    EXPECT_EQ(gamification::lumarokStripHeight(0.8), 238);
    platform::overrideUiSettings(1.3, false);
    test::WidgetHarness scaled(build(150));
    EXPECT_EQ(static_cast<LumarokJourneyMap*>(scaled.widget())->strip()->height(), 268);
    auto* growing = static_cast<LumarokJourneyMap*>(scaled.widget())->cards().at(3);
    // Read straight after building, before the animation has had time to reach its target.
    EXPECT_LT(growing->bar()->shown(), 0.375) << "the bar grows over 700 ms";
    // Exact comparison works because 150 / 400 is 3/8, which a double holds exactly. The limit of
    // 3000 ms leaves ample room above the 700 ms of growth.
    ASSERT_TRUE(test::waitUntil([&] { return growing->bar()->shown() == 0.375; }, 3000));
}

TEST_F(LumarokViews, SourcePanelStates) {
    const auto account =
        gamification::RewardAccountSnapshot::fromJson(test::rewardAccountDocument(), "ana", "t1");
    // Makes a complete document around the given rules and unlocks. Its sums agree: 100 lesson XP
    // and 20 arcade XP make 120, and the arcade part is 15 from the memory game plus 5
    // unattributed.
    const auto document = [&](Json rules, Json unlocks) {
        Json doc{{"contractVersion", 2},
                 {"accountId", test::hex64('a')},
                 {"migrationId", test::hex64('b')},
                 {"revision", 5},
                 {"globalXp", 120},
                 {"lessonXp", 100},
                 {"arcadeXp", 20},
                 {"source",
                  {{"contractVersion", 2},
                   {"accountId", test::hex64('a')},
                   {"migrationId", test::hex64('b')},
                   {"games", {{"memory", 15}}},
                   {"observedArcadeXp", 20},
                   {"unattributedArcadeXp", 5}}},
                 {"rules", rules},
                 {"unlocks", unlocks}};
        return gamification::SourceAchievements::parse(doc, account);
    };
    // Tied to one game, so the eligible XP is the 15 earned in memory and not the total of 120.
    // That is 15 / 40, or 0.375.
    const Json locked{{"rule",
                       {{"id", "store_" + std::string(32, '1')},
                        {"title", "Memory star"},
                        {"xpSource", {{"type", "game"}, {"id", "memory"}}},
                        {"requiredXp", 40},
                        {"rewardId", "x"}}},
                      {"unlocked", false},
                      {"eligibleXp", 15}};
    // Counts lesson XP, 100 against the 80 required. The plain quotient would be 1.25, but an
    // earned achievement shows 1.0 and no numbers in its footer.
    const Json earned{{"rule",
                       {{"id", "store_" + std::string(32, '2')},
                        {"title", "Lesson star"},
                        {"xpSource", {{"type", "lesson"}}},
                        {"requiredXp", 80},
                        {"rewardId", test::storeItemId(1)}}},
                      {"unlocked", true},
                      {"eligibleXp", 100}};
    // Results keep the order of the rules, so index 0 is the locked one. The unlock entry refers
    // to its rule by id alone.
    const auto both =
        document(Json::array({locked, earned}),
                 Json::array({Json{{"rule", {{"id", earned["rule"]["id"]}}}, {"seen", false}}}));
    using gamification::LumarokSourceCollection;
    EXPECT_EQ(LumarokSourceCollection::footer(both.achievements()[0]),
              QStringLiteral("15 / 40 XP"));
    EXPECT_DOUBLE_EQ(LumarokSourceCollection::progress(both.achievements()[0]), 0.375);
    EXPECT_EQ(LumarokSourceCollection::footer(both.achievements()[1]),
              QStringLiteral("Earned \u00B7 yours to keep"));
    EXPECT_DOUBLE_EQ(LumarokSourceCollection::progress(both.achievements()[1]), 1.0);
    // The true flag brings up the "Last verified progress" line; the empty panel below passes
    // false and must not show it.
    test::WidgetHarness h(new LumarokSourceCollection(both, true, nullptr));
    // Spelling Bee is absent from the games in the document, yet the panel must list it with 0 XP.
    const QString text = h.visibleText();
    for (const char* line :
         {"LUMAROK ACHIEVEMENTS", "120 Global XP  \u00B7  100 Lesson XP",
          "Last verified progress \u00B7 connect to refresh", "Memory Match: 15 XP",
          "Spelling Bee: 0 XP", "Earlier XP stays in your total.", "Memory star", "Lesson XP"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    EXPECT_NE(h.find<QWidget>("lumarokSourceLock"), nullptr);
    EXPECT_NE(h.find<QWidget>("lumarokSourceSparkle"), nullptr);

    // With no rules the panel shows an invitation in place of achievements, while the list of
    // games remains.
    test::WidgetHarness empty(
        new LumarokSourceCollection(document(Json::array(), Json::array()), false, nullptr));
    const QString none = empty.visibleText();
    EXPECT_TRUE(none.contains(QStringLiteral("New treasures are coming. Keep exploring!")));
    EXPECT_TRUE(none.contains(QStringLiteral("Space Scan: 0 XP")));
    EXPECT_FALSE(none.contains(QStringLiteral("Last verified")));
}

TEST_F(LumarokViews, DiscoveryArtResolvesStoreArtwork) {
    // A path with a leading slash is joined to the scheme, host and port of the service; the /v1
    // part of the base is dropped. A bundled asset path, checked next, comes back unchanged.
    EXPECT_EQ(
        gamification::resolveLumarokArtwork("/store/assets/x.png", "https://gw.example:8443/v1"),
        QStringLiteral("https://gw.example:8443/store/assets/x.png"));
    EXPECT_EQ(
        gamification::resolveLumarokArtwork("assets/images/lumarok/a.png", "https://gw.example/v1"),
        QStringLiteral("assets/images/lumarok/a.png"));
    // A rule without artwork creates no image widget at all, so callers of image() have to expect
    // a null pointer.
    gamification::DiscoveryArt plain(read(rule("a", 1)), 100, nullptr);
    EXPECT_EQ(plain.image(), nullptr);
    Json art = rule("b", 1);
    art["artwork"] = "assets/images/lumarok/world_maths.png";
    gamification::DiscoveryArt pictured(read(art), 100, nullptr);
    ASSERT_NE(pictured.image(), nullptr);
    // Having an image widget is not enough: this asks whether it really displays a picture.
    EXPECT_TRUE(pictured.image()->showsImage());
}

TEST_F(LumarokViews, RewardsGuidePagesAndExampleWallet) {
    using gamification::LumarokRewardsGuide;
    // The first argument picks the language, English here and Afrikaans further down. The second
    // picks the third chapter, for a centre when true and for parents when false.
    test::WidgetHarness centre(new LumarokRewardsGuide(gamification::RewardsCopy(false), true),
                               QSize(900, 820));
    EXPECT_EQ(centre.find<QPushButton>("guideChip2")->text(), QStringLiteral("Centre guide"));
    // "Earn & grow" shows its ampersand, not a shortcut mark.
    for (const char* name : {"guideChip0", "guideChip1", "guideChip2", "guideEarn", "guideSpend"})
        EXPECT_TRUE(QKeySequence::mnemonic(centre.find<QPushButton>(name)->text()).isEmpty())
            << name;
    EXPECT_EQ(centre.find<QLabel>("guideTitle")->text(), QStringLiteral("TESSALY REWARDS GUIDE"));
    // A QString, not the builder expression: that would outlive the texts it joins.
    const auto amounts = [&]() -> QString {
        return centre.find<QLabel>("guideExampleXp")->text() + QLatin1Char('/') +
               centre.find<QLabel>("guideExampleRazur")->text();
    };
    // The example starts at 100 XP and 80 Razur. Earning adds 20 to both, giving 120 and 100;
    // spending takes 30 from Razur alone, giving 120 and 70.
    EXPECT_EQ(amounts(), QStringLiteral("100 XP/80 Razur"));
    ASSERT_TRUE(centre.click("guideEarn"));
    EXPECT_EQ(amounts(), QStringLiteral("120 XP/100 Razur"));
    ASSERT_TRUE(centre.click("guideSpend"));
    EXPECT_EQ(amounts(), QStringLiteral("120 XP/70 Razur"));
    EXPECT_EQ(centre.find<QLabel>("guideExampleMessage")->text(),
              QStringLiteral("Cosmetic chosen! Your available Razur is now 70. Your 120 XP stays "
                             "with you."));
    // Once the example has been spent, Earn can't be clicked until Reset brings the starting
    // amounts and the button back.
    EXPECT_FALSE(centre.click("guideEarn"));
    ASSERT_TRUE(centre.click("guideReset"));
    EXPECT_EQ(amounts(), QStringLiteral("100 XP/80 Razur"));
    EXPECT_TRUE(centre.find<QPushButton>("guideEarn")->isVisible());
    EXPECT_FALSE(centre.find<QPushButton>("guideReset")->isVisible());
    // A new page from its top.
    auto* guide = static_cast<LumarokRewardsGuide*>(centre.widget());
    // Scrolls to the very end first, so that the 0 read after the chip click comes from the change
    // of page.
    guide->body()->verticalScrollBar()->setValue(guide->body()->verticalScrollBar()->maximum());
    ASSERT_TRUE(centre.click("guideChip2"));
    EXPECT_EQ(guide->body()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(centre.visibleText().contains(QStringLiteral("Your centre. Your crew.")));
    ASSERT_TRUE(centre.click("guideChip1"));
    EXPECT_TRUE(centre.visibleText().contains(QStringLiteral("Streaks celebrate consistency")));

    test::WidgetHarness parent(new LumarokRewardsGuide(gamification::RewardsCopy(true), false),
                               QSize(900, 820));
    EXPECT_EQ(parent.find<QLabel>("guideTitle")->text(), QStringLiteral("TESSALY-BELONINGSGIDS"));
    EXPECT_EQ(parent.find<QPushButton>("guideChip2")->text(), QStringLiteral("Ouergids"));
    EXPECT_TRUE(parent.click("guideChip2"));
    EXPECT_TRUE(parent.visibleText().contains(QStringLiteral("’n Kort gids vir grootmense")));
    EXPECT_TRUE(parent.visibleText().contains(
        QStringLiteral("Volg toegewysde leerwerk, verken opsionele oefening en vier vordering.")));
}

TEST_F(LumarokViews, RewardsGuideNarrowAndWide) {
    using gamification::GuideResponsivePair;
    using gamification::LumarokRewardsGuide;
    // 560 is the smallest width that keeps the two halves side by side; one pixel less stacks
    // them.
    for (const auto& [width, side] : {std::pair{560, true}, std::pair{559, false}}) {
        test::WidgetHarness h(new GuideResponsivePair(new QWidget, new QWidget), QSize(width, 200));
        EXPECT_EQ(static_cast<GuideResponsivePair*>(h.widget())->sideBySide(), side) << width;
    }
    for (const auto& [width, wide] : {std::pair{900, true}, std::pair{420, false}}) {
        test::WidgetHarness h(new LumarokRewardsGuide(gamification::RewardsCopy(false), false),
                              QSize(width, 820));
        // Lets pending layout events run, so the nested pair has its real width before it is asked
        // how it is arranged.
        test::pump();
        EXPECT_EQ(h.find<GuideResponsivePair>("guideBalances")->sideBySide(), wide) << width;
        EXPECT_EQ(static_cast<LumarokRewardsGuide*>(h.widget())->heroSideBySide(), wide) << width;
    }
}
