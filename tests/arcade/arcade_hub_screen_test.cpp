#include "app/core/platform/ui_platform.h"
#include "app/features/family_player_home/child_arcade_launch.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/screens/gamification/arcade/arcade_platform_screen.h"
#include "app/screens/gamification/arcade/arcade_screen.h"
#include "app/screens/gamification/arcade/arcade_support_page.h"
#include "app/screens/gamification/arcade/widgets/kid_game_library.h"
#include "app/screens/gamification/arcade/widgets/upcoming_learning_showcase.h"
#include "app/ui/screen_registry.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/support/widget_harness.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

using namespace tessaly;
using namespace tessaly::arcade;
using tessaly::test::waitUntil;

namespace {

// A key given twice keeps its last value, since insert replaces an earlier one.
QVariantMap hubMap(std::initializer_list<std::pair<QString, QVariant>> members) {
    QVariantMap m;
    for (const auto& [k, v] : members)
        m.insert(k, v);
    return m;
}

// The player a pusher hands the arcade screen: read from the learner's map with its fields, or
// from the fields alone.
std::optional<ArcadeRoutePlayer> routePlayer(const std::optional<QVariantMap>& arguments,
                                             const ArcadeScreenFields& fields) {
    // A map that is present decides, even an empty one; the fields are passed along with it.
    // Without a map the fields stand alone.
    if (arguments)
        return arcadeRoutePlayer(*arguments, fields);
    // With no field filled in there is no player at all, which lets resolveArcadeRoute fall back
    // on the remembered one. A player made from empty texts would hide it.
    if (fields.playerSlug.isEmpty() && fields.playerName.isEmpty() && fields.avatar.isEmpty())
        return std::nullopt;
    ArcadeRoutePlayer p = ArcadeRoutePlayer::named(fields.playerSlug, fields.playerName);
    // An empty field leaves the avatar that named() gave.
    if (!fields.avatar.isEmpty())
        p.avatar = fields.avatar;
    return p;
}

// Gives each test a set of hub services built on the journals of the base fixture. The service
// functions hold a pointer to the fixture, so a hub made by hub() must not outlive the test body's
// fixture object.
class ArcadeHubScreenTest : public test::ArcadeJournalTest {
protected:
    void SetUp() override {
        ArcadeJournalTest::SetUp();
        scope = kScope;
        auto services = std::make_shared<ArcadeHubServices>();
        services->links = [this] {
            ArcadeHubLinks l;
            l.journals = journals;
            l.isChildDevice = [this]() -> QCoro::Task<bool> {
                // The flags are read at each call, not when the services are built, so a test can
                // let one load fail and the next succeed. The exception travels in the task and
                // reaches the caller when it awaits the result.
                if (loadFails)
                    throw TessalyException(QStringLiteral("no policy"));
                co_return childDevice;
            };
            l.readWallet = [](QString) -> QCoro::Task<DodarAderur> {
                co_return DodarAderur(DodarAderur::Fields{});
            };
            l.readArcadeXp = [](QString) -> QCoro::Task<qint64> { co_return 0; };
            // Together with the empty wallet, zero experience and no pending rewards, a missing
            // scope key keeps rewards out of these tests.
            l.rewardScopeKey = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            l.hasPendingRewards = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
            return l;
        };
        services->currentPlayer = std::make_shared<CurrentArcadePlayer>();
        services->cloud = &ArcadeCloudService::instance();
        hubServices = services;
    }

    std::unique_ptr<ArcadePlatformScreen> hub(ArcadeHubInputs inputs) {
        return std::make_unique<ArcadePlatformScreen>(hubServices, std::move(inputs));
    }

    static bool loaded(ArcadePlatformScreen& s) {
        // Both parts are needed: a load that has ended without a snapshot does not count as
        // loaded.
        return !s.state().loading() && s.state().snapshot();
    }

    std::shared_ptr<const ArcadeHubServices> hubServices;
    // Set these before the load they are meant to affect; changing them later has no effect on an
    // answer already given.
    bool childDevice = false;
    bool loadFails = false;
};

} // namespace

// The player of the arcade route, from its map, its fields or the player it last opened.
TEST(ArcadeRoutePlayer, IsReadFromTheMapTheFieldsOrTheLastPlayer) {
    ArcadeRoutePlayer remembered;
    remembered.slug = QStringLiteral("last");
    remembered.name = QStringLiteral("Lee");
    struct Case {
        const char* name;
        std::optional<QVariantMap> arguments;
        ArcadeScreenFields fields;
        std::optional<ArcadeRoutePlayer> remembered;
        const char* slug;
        const char* player;
        const char* tab;
        bool studentLibrary;
        bool parentView;
    };
    // The slug here must lose to a map's own slug, while the tab serves as the fallback. In the
    // "unknown tab" row the map's "k" wins over "thandi", but "prizes" is no tab, so "store" is
    // taken from these fields.
    ArcadeScreenFields storeFields;
    storeFields.playerSlug = QStringLiteral("thandi");
    storeFields.initialTab = QStringLiteral("store");
    // The rows fix the order of precedence. An outer name beats the one in the student map, a
    // numeric id 7 becomes "arcade_player:7", and a missing name reads "Explorer". A blank slug in
    // a map means the guest, not the remembered player: the last player is used when neither a map
    // nor fields name anyone.
    const Case cases[] = {
        {"student map under an outer name",
         hubMap({{"student", hubMap({{"slug", "a1"}, {"name", "Ann"}})}, {"name", "Bea"}}),
         {},
         std::nullopt,
         "a1",
         "Bea",
         "games",
         true,
         false},
        {"family player id",
         hubMap({{"id", 7}}),
         {},
         std::nullopt,
         "arcade_player:7",
         "Explorer",
         "games",
         true,
         false},
        {"blank slug",
         hubMap({{"slug", "   "}}),
         {},
         remembered,
         "arcade_guest",
         "Explorer",
         "games",
         false,
         false},
        {"store tab",
         hubMap({{"slug", "k"}, {"arcadeTab", "store"}}),
         {},
         std::nullopt,
         "k",
         "Explorer",
         "store",
         true,
         false},
        {"unknown tab", hubMap({{"slug", "k"}, {"arcadeTab", "prizes"}}), storeFields, std::nullopt,
         "k", "Explorer", "store", true, false},
        {"parent view on a learner",
         hubMap({{"slug", "k"}, {"parentView", true}}),
         {},
         std::nullopt,
         "k",
         "Explorer",
         "games",
         false,
         true},
        {"parent view on the guest",
         hubMap({{"parentView", true}}),
         {},
         std::nullopt,
         "arcade_guest",
         "Explorer",
         "games",
         false,
         true},
        {"the screen's fields", std::nullopt, storeFields, remembered, "thandi", "Explorer",
         "store", true, false},
        {"the last player", std::nullopt, {}, remembered, "last", "Lee", "games", true, false},
        {"nobody",
         std::nullopt,
         {},
         std::nullopt,
         "arcade_guest",
         "Explorer",
         "games",
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is used twice, once to read the player and once for the tab, and the hub inputs
        // below read it a third time for the parent view.
        const ArcadeScreenRoute route = resolveArcadeRoute(
            routePlayer(c.arguments, c.fields), c.arguments, c.fields.initialTab, c.remembered);
        EXPECT_EQ(route.player.slug, c.slug);
        EXPECT_EQ(route.player.name, c.player);
        EXPECT_EQ(route.tab, c.tab);
        const ArcadeHubInputs in = arcadeRouteHubInputs(route, c.arguments);
        // The student library needs a learner and no parent view: the guest does not get it, and
        // neither does a parent looking at learner "k".
        EXPECT_EQ(in.studentLibrary, c.studentLibrary);
        EXPECT_EQ(in.parentView, c.parentView);
    }
}

// The four openers' options as they send them.
TEST(ArcadeRoutePlayer, EachOpenerOpensItsPlayerTabAndPresentation) {
    const QVariantMap thandi =
        hubMap({{"slug", "thandi"}, {"name", "Thandi"}, {"language", "English"}});
    // The student dashboard pushes the screen by name with its fields and the learner.
    ArcadeScreenFields dashboard{QStringLiteral("thandi"), QStringLiteral("Thandi"), QString(),
                                 QStringLiteral("store")};
    // The route gets no map here, so the tab has to come from the dashboard's field. The learner's
    // map joins in the next step, when the hub inputs are made.
    ArcadeScreenRoute route = resolveArcadeRoute(arcadeRoutePlayer(thandi, dashboard), std::nullopt,
                                                 dashboard.initialTab, std::nullopt);
    ArcadeHubInputs in = arcadeRouteHubInputs(route, thandi);
    EXPECT_EQ(in.studentSlug, "thandi");
    EXPECT_EQ(in.initialTab, "store");
    EXPECT_EQ(in.presentation(), ArcadePresentation::library);
    // The store page of a student library is titled as the shop; the parent's shop further down
    // opens the same page without the student library.
    EXPECT_EQ(arcadeLibraryTitle(arcadeInitialPage(in.initialTab, in.kidLibrary), in.studentLibrary,
                                 ArcadeV3Copy(false)),
              "Tessaly shop");

    // The play hub's "Save and open arcade".
    QVariantMap kiran = hubMap({{"slug", "kiran"},
                                {"name", "Kiran"},
                                {"arcadeOnly", false},
                                {"learning_language", "Afrikaans"}});
    // No tab is given, so the hub opens on its home page. The language hint "af" comes from the
    // text "Afrikaans" under learning_language.
    route = resolveArcadeRoute(arcadeRoutePlayer(kiran, {}), kiran, QString(), std::nullopt);
    in = arcadeRouteHubInputs(route, kiran);
    EXPECT_EQ(in.studentName, "Kiran");
    EXPECT_TRUE(in.studentLibrary);
    EXPECT_EQ(in.student.languageHint(), "af");
    EXPECT_EQ(arcadeInitialPage(in.initialTab, in.kidLibrary), ArcadePlatformPage::home);

    // The parent's "Tessaly Shop", with its assessment request.
    int requested = 0;
    // Starts from a copy of the learner's map, so the same child is named while the added keys
    // turn the student library into a parent's shop without the rest of the hub.
    QVariantMap shop = kiran;
    for (const auto& [k, v] : {std::pair<const char*, QVariant>{"arcadeTab", "store"},
                               {"destinationOnly", true},
                               {"parentView", true},
                               {"language", "Afrikaans"}})
        shop.insert(QString::fromLatin1(k), v);
    // The lambda is wrapped in a std::function first because a lambda has a type of its own, and
    // the argument is stored as the function type.
    ui::putScreenArgument(shop, kArcadeProfessionalAssessment,
                          std::function<void()>([&] { ++requested; }));
    route = resolveArcadeRoute(arcadeRoutePlayer(shop, {}), shop, QString(), std::nullopt);
    in = arcadeRouteHubInputs(route, shop);
    EXPECT_TRUE(in.parentView);
    EXPECT_TRUE(in.libraryOnly);
    EXPECT_FALSE(in.studentLibrary);
    EXPECT_EQ(in.presentation(), ArcadePresentation::library);
    EXPECT_EQ(arcadeInitialPage(in.initialTab, in.kidLibrary), ArcadePlatformPage::store);
    ASSERT_TRUE(in.onRequestProfessionalAssessment);
    // Calling it shows that the very function put into the options came through the route and the
    // inputs, not just that some function is set.
    in.onRequestProfessionalAssessment();
    EXPECT_EQ(requested, 1);

    // Kid Mode's arcade page, without rewards and with a pack.
    family::ChildArcadeLaunch kid;
    // The launch writes its own options, so the inputs are read from them directly, without a
    // route. As serverRewards has not been set, the rewards are paused and the inputs carry a
    // wallet source.
    kid.arcadeId = QStringLiteral("kid-7");
    kid.displayName = QStringLiteral("Kiran");
    kid.profile = Json{{"name", "Kiran"}, {"language", "Afrikaans"}};
    kid.request.tab = QStringLiteral("packs");
    kid.request.packId = QStringLiteral("no_such_pack");
    QVariantMap options = kid.screenOptions();
    // Typed arguments are added after screenOptions() has made the map; a new call makes a new map
    // without them.
    ui::putScreenArgument(options, kArcadeLearningActive,
                          std::function<QCoro::Task<bool>(QString)>(
                              [](QString) -> QCoro::Task<bool> { co_return true; }));
    in = arcadeHubInputsFromOptions(options);
    EXPECT_EQ(in.studentSlug, "kid-7");
    EXPECT_EQ(in.studentName, "Kiran");
    EXPECT_TRUE(in.childMode);
    EXPECT_TRUE(in.kidLibrary);
    EXPECT_TRUE(in.rewardsPaused);
    EXPECT_TRUE(in.walletSource);
    EXPECT_TRUE(in.isLearningActive);
    EXPECT_EQ(in.packId, "no_such_pack");
    EXPECT_EQ(in.student.libraryLanguage(), "af");
    // The pack id decides the presentation here, ahead of the child's library that kidLibrary
    // would suggest.
    EXPECT_EQ(in.presentation(), ArcadePresentation::openingContent);
    EXPECT_EQ(arcadeOpeningContentTitle(in.packId, in.checkId, ArcadeV3Copy(false)),
              "Your adventure");
    // Clears the tab and the pack first, so that the practice launch alone accounts for the new
    // presentation.
    kid.request = {};
    kid.request.practice = ArcadePracticeLaunch(1, QStringLiteral("hangman"),
                                                QStringLiteral("Your game"), QStringLiteral("en"));
    // Turning this on reverses both reward inputs checked above: rewards are no longer paused and
    // there is no wallet source.
    kid.serverRewards = true;
    options = kid.screenOptions();
    // A family mission's completion panel and its watcher of issued reward sessions.
    ui::putScreenArgument(options, kArcadeCompletionPanel,
                          ArcadeCompletionPanel([]() -> QWidget* { return nullptr; }));
    ui::putScreenArgument(
        options, kArcadeRewardSessionIssued,
        ArcadeRewardSessionIssued([](std::shared_ptr<const gamification::IssuedRewardSession>)
                                      -> QCoro::Task<void> { co_return; }));
    in = arcadeHubInputsFromOptions(options);
    EXPECT_TRUE(in.completionPanel);
    EXPECT_TRUE(in.onRewardSessionIssued);
    EXPECT_FALSE(in.rewardsPaused);
    EXPECT_FALSE(in.walletSource);
    EXPECT_EQ(in.practice, kid.request.practice);
    EXPECT_EQ(in.presentation(), ArcadePresentation::openingActivity);
    EXPECT_EQ(arcadeInitialPage(in.initialTab, in.kidLibrary), ArcadePlatformPage::play);
}

TEST(ArcadeHubLayout, PagesMenusAndNavigation) {
    // The two columns differ in the first row: "games" opens the play page for a child's library
    // but the home page of the hub. An unknown tab such as "prizes" opens home in both.
    const struct {
        const char* tab;
        ArcadePlatformPage kid;
        ArcadePlatformPage hub;
    } tabs[] = {{"games", ArcadePlatformPage::play, ArcadePlatformPage::home},
                {"packs", ArcadePlatformPage::skillPacks, ArcadePlatformPage::skillPacks},
                {"checks", ArcadePlatformPage::assess, ArcadePlatformPage::assess},
                {"stats", ArcadePlatformPage::stats, ArcadePlatformPage::stats},
                {"store", ArcadePlatformPage::store, ArcadePlatformPage::store},
                {"prizes", ArcadePlatformPage::home, ArcadePlatformPage::home}};
    for (const auto& t : tabs) {
        EXPECT_EQ(arcadeInitialPage(QString::fromLatin1(t.tab), true), t.kid) << t.tab;
        EXPECT_EQ(arcadeInitialPage(QString::fromLatin1(t.tab), false), t.hub) << t.tab;
    }
    // No tab is not the same as "games": a child's library then starts at home, not at play.
    EXPECT_EQ(arcadeInitialPage(std::nullopt, true), ArcadePlatformPage::home);
    // The argument asks for the restricted menu, which is one entry shorter. The entry for parents
    // stands last in the full one.
    EXPECT_EQ(arcadeMenuEntries(true).size(), 5);
    ASSERT_EQ(arcadeMenuEntries(false).size(), 6);
    EXPECT_EQ(arcadeMenuEntries(false).last().first, "For parents");
    // Each page needs a place in the navigation, whichever page is open. The hub and the student
    // library number their places separately: 4 is achievements in the first and the store in the
    // second.
    EXPECT_EQ(arcadeHubNavigationIndex(ArcadePlatformPage::readyForSchool), 2);
    EXPECT_EQ(arcadeHubNavigationIndex(ArcadePlatformPage::achievements), 4);
    EXPECT_EQ(arcadeHubNavigationIndex(ArcadePlatformPage::razur), 0);
    EXPECT_EQ(arcadeStudentNavigationIndex(ArcadePlatformPage::store), 4);
    EXPECT_EQ(arcadeStudentNavigationIndex(ArcadePlatformPage::home), 0);
    EXPECT_EQ(arcadeStudentNavigationLabels(ArcadeV3Copy(true)).at(1), "Vaardigheidspakke");
    EXPECT_EQ(arcadeEnumText(ArcadePlatformPage::readyForSchool),
              "ArcadePlatformPage.readyForSchool");
    EXPECT_EQ(arcadeCategoryColour(ArcadeCategory::reading), 0xFF8BE5C5u);
    EXPECT_EQ(arcadeCategoryColour(ArcadeCategory::logic), 0xFFFFD175u);
    EXPECT_EQ(arcadeCategoryColour(ArcadeCategory::auditory), 0xFFFFAD9Cu);
    const ArcadeV3Copy en(false);
    const ArcadeV3Copy af(true);
    // The same page can be named differently for a student, so the flag matters as much as the
    // page and the language.
    EXPECT_EQ(arcadeLibraryTitle(ArcadePlatformPage::stats, true, en), "Learning progress");
    EXPECT_EQ(arcadeLibraryTitle(ArcadePlatformPage::play, false, en), "Play");
    EXPECT_EQ(arcadeLibraryTitle(ArcadePlatformPage::home, true, en), "Tessaly Arcade");
    EXPECT_EQ(arcadeLibraryTitle(ArcadePlatformPage::stats, true, af), "Leervordering");
    EXPECT_EQ(arcadeLibraryTitle(ArcadePlatformPage::skillPacks, true, af), "My Vaardigheidspakke");
    EXPECT_EQ(arcadeLibraryTitle(ArcadePlatformPage::store, true, af), "Tessaly-winkel");
}

// The registered screens take their player from the typed argument only: without it the arcade
// screen keeps the player it last opened and the pushed hub is the guest's, whatever plain
// learner texts the options hold.
TEST_F(ArcadeHubScreenTest, TheTypedPlayerAloneNamesTheScreensPlayer) {
    ui::ScreenRegistry registry;
    registerArcadeHubScreens(registry);
    ui::ScreenServices services;
    // The context keeps a pointer to these services, so they are declared before it and live until
    // the end of the test, after the screens made in the loop are gone.
    services.put(kArcadeHubServices, hubServices);
    const ui::ScreenContext context{nullptr, nullptr, &services};
    ArcadeRoutePlayer last =
        ArcadeRoutePlayer::named(QStringLiteral("last"), QStringLiteral("Lee"));
    // Remembered once, before the loop. The "typed" row runs first, and the later rows still
    // expect "last", so building a screen for kiran must not replace the remembered player.
    hubServices->currentPlayer->remember(last);
    // The spaces round the slug and the empty name are deliberate: the screens are expected to
    // show "kiran" and "Explorer".
    ArcadeRoutePlayer kiran = ArcadeRoutePlayer::named(QStringLiteral(" kiran "), QString());
    kiran.student.learningLanguage = QStringLiteral("Afrikaans");
    // Four plain keys that look as if they named a player. If one of them were read, "ana" or
    // "Ana" would turn up in the results below.
    const QVariantMap plain{{QStringLiteral("playerSlug"), QStringLiteral("ana")},
                            {QStringLiteral("playerId"), QStringLiteral("ana")},
                            {QStringLiteral("studentSlug"), QStringLiteral("ana")},
                            {QStringLiteral("displayName"), QStringLiteral("Ana")}};
    QVariantMap typed = plain;
    ui::putScreenArgument(typed, kArcadePlayer, kiran);
    const struct {
        const char* name;
        QVariantMap options;
        bool ownPlayer;
        const char* routeSlug;
        const char* hubSlug;
        const char* hubName;
    } cases[] = {
        {"typed", typed, true, "kiran", "kiran", "Explorer"},
        {"plain texts only", plain, false, "last", "arcade_guest", "Explorer"},
        {"nothing", {}, false, "last", "arcade_guest", "Explorer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry gives a pointer to a factory, which is called with the context and the
        // options. The new widget has no parent, so the unique_ptr deletes it.
        std::unique_ptr<QWidget> screen(
            (*registry.find(QStringLiteral("ArcadeScreen")))(context, c.options));
        auto* arcade = qobject_cast<ArcadeScreen*>(screen.get());
        ASSERT_TRUE(arcade);
        EXPECT_EQ(arcade->route().ownPlayer, c.ownPlayer);
        EXPECT_EQ(arcade->route().player.slug, c.routeSlug);
        std::unique_ptr<QWidget> page(
            (*registry.find(QStringLiteral("ArcadePlatformScreen")))(context, c.options));
        auto* pushed = qobject_cast<ArcadeHubPage*>(page.get());
        ASSERT_TRUE(pushed);
        const ArcadeHubInputs& in = pushed->hub()->state().inputs();
        // The pushed hub does not look at the remembered player: where the arcade screen falls
        // back on "last", the hub opens for the guest.
        EXPECT_EQ(in.studentSlug, c.hubSlug);
        EXPECT_EQ(in.studentName, c.hubName);
        EXPECT_EQ(in.student.languageHint(),
                  c.ownPlayer ? std::optional<QString>(QStringLiteral("af")) : std::nullopt);
    }
}

TEST_F(ArcadeHubScreenTest, TheFullHubIsRestrictedUntilLoadedAndForAChild) {
    ArcadeHubInputs guest;
    auto screen = hub(guest);
    EXPECT_EQ(screen->presentation(), ArcadePresentation::fullHub);
    // Checked before the event loop has run. Until the hub knows whether the device is a child's
    // it shows the restricted menu and no shop button, so a child does not glimpse the parents'
    // entry.
    EXPECT_EQ(screen->menuEntries().size(), 5);
    EXPECT_FALSE(screen->hasStoreButton());
    // Waits for the menu as well as for the load, so the test does not depend on which of the two
    // changes first.
    ASSERT_TRUE(waitUntil([&] { return loaded(*screen) && screen->menuEntries().size() == 6; }));
    EXPECT_TRUE(screen->hasStoreButton());
    EXPECT_EQ(screen->menuEntries().last(), "For parents");

    screen->state().go(ArcadePlatformPage::support);
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<ArcadeSupportPage*>() != nullptr; }));
    // The support page itself is showing, so there is no notice text to read.
    EXPECT_EQ(screen->pageText(), QString());
    ArcadeHubInputs child = guest;
    // The device flag stays false, so child mode by itself must restrict the hub. The change
    // reaches a hub that is already open on the support page, which has to give way to the
    // guardian notice.
    child.childMode = true;
    screen->setInputs(child);
    ASSERT_TRUE(
        waitUntil([&] { return screen->pageText() == ArcadePlatformScreen::kGuardianNotice; }));
    EXPECT_FALSE(screen->hasStoreButton());
    EXPECT_EQ(screen->menuEntries().size(), 5);
}

TEST_F(ArcadeHubScreenTest, AParentViewShowsItsSubtitleOnlyUnrestricted) {
    ArcadeHubInputs parent;
    parent.studentSlug = kPlayer;
    parent.parentView = true;
    auto screen = hub(parent);
    // Before the load the view counts as restricted, even for a parent, and the subtitle stays
    // empty.
    EXPECT_EQ(screen->subtitle(), QString());
    ASSERT_TRUE(waitUntil([&] { return loaded(*screen) && !screen->subtitle().isEmpty(); }));
}

TEST_F(ArcadeHubScreenTest, AScopeLossShowsItsMessageAndOnlyLeaves) {
    ArcadeHubInputs learner;
    learner.studentSlug = kPlayer;
    learner.studentLibrary = true;
    learner.initialTab = QStringLiteral("stats");
    learner.studentName = QStringLiteral("Kiran");
    int exits = 0;
    learner.onExit = [&] { ++exits; };
    auto screen = hub(learner);
    ASSERT_TRUE(waitUntil([&] { return loaded(*screen); }));
    EXPECT_EQ(screen->shownTitle(), "Learning progress");
    EXPECT_EQ(screen->subtitle(), "Kiran");
    // Signing in while the hub is open counts as a change of account: the hub drops what it had
    // loaded and reports the scope as lost.
    signIn(kScope);
    ASSERT_TRUE(waitUntil(
        [&] { return screen->pageText().contains(ArcadePlatformScreen::kGettingReady); }));
    EXPECT_TRUE(screen->state().scopeLost());
    EXPECT_EQ(screen->state().message(),
              "Your account changed. Reopen Arcade for your current player.");
    // Moving to another page still works after the loss, but the library it opens must offer
    // nothing to play or to retry.
    screen->state().go(ArcadePlatformPage::play);
    ASSERT_TRUE(waitUntil([&] { return screen->library() != nullptr; }));
    // value(0, nullptr) gives null for an empty list, and && then stops before the second lookup
    // is dereferenced. A missing button fails the check instead of crashing the test.
    EXPECT_TRUE(
        screen->library()
            ->findChildren<QPushButton*>(QStringLiteral("kid-retry"))
            .value(0, nullptr) &&
        !screen->library()->findChild<QPushButton*>(QStringLiteral("kid-retry"))->isEnabled());
    for (KidGameTile* tile : screen->library()->tiles())
        EXPECT_FALSE(tile->tappable());
}

// After a failed load every shell page offers the one "Try again" and a way back: the student
// library's progress page and the parent's shop, which has no navigation of its own.
TEST_F(ArcadeHubScreenTest, AFailedLoadOnAShellPageCanBeTriedAgainOrLeft) {
    // Finds the button by its property, not by its text, which is checked separately. isVisibleTo
    // asks whether the button would show if the screen did; isVisible would be false here, as the
    // test does not show the window.
    const auto retryOf = [](ArcadePlatformScreen& s) -> QPushButton* {
        for (QPushButton* b : s.findChildren<QPushButton*>())
            if (b->property("hubRetry").toBool() && b->isVisibleTo(&s))
                return b;
        return nullptr;
    };
    // Several buttons may share this object name, so the text picks out the one that leads back.
    const auto backOf = [](ArcadePlatformScreen& s) -> QPushButton* {
        for (QPushButton* b : s.findChildren<QPushButton*>(QStringLiteral("hub-text")))
            if (b->text() == QStringLiteral("Back") && b->isVisibleTo(&s))
                return b;
        return nullptr;
    };
    struct Case {
        const char* name;
        bool studentLibrary;
        const char* tab;
    };
    // Each row names its type because a list of bare braces would give the loop nothing to deduce
    // one from.
    for (const Case& c :
         {Case{"progress page", true, "stats"}, Case{"parent's shop", false, "store"}}) {
        // Set again for every row, since the row before ends by letting the load succeed.
        loadFails = true;
        ArcadeHubInputs in;
        in.studentSlug = kPlayer;
        in.studentLibrary = c.studentLibrary;
        // The two rows are opposites: the progress page belongs to the student library, the shop
        // stands alone without navigation.
        in.libraryOnly = !c.studentLibrary;
        in.initialTab = QString::fromLatin1(c.tab);
        int exits = 0;
        in.onExit = [&exits] { ++exits; };
        auto screen = hub(in);
        // Both are awaited, since the getting-ready text alone also fits a load that is still
        // running.
        ASSERT_TRUE(waitUntil([&] {
            return screen->pageText().contains(ArcadePlatformScreen::kGettingReady) &&
                   retryOf(*screen);
        })) << c.name;
        EXPECT_TRUE(screen->pageText().contains("Could not load saved progress. Tap to try again."))
            << c.name;
        QPushButton* retry = retryOf(*screen);
        EXPECT_EQ(retry->text(), "Try again") << c.name;
        EXPECT_TRUE(retry->isEnabled()) << c.name;
        ASSERT_TRUE(backOf(*screen)) << c.name;
        // Leaving calls onExit, which here just counts. The screen therefore stays alive and the
        // retry button found above can still be pressed.
        backOf(*screen)->click();
        EXPECT_EQ(exits, 1) << c.name;
        // Must come before the click, because the new load reads the flag when it asks about the
        // device.
        loadFails = false;
        retry->click();
        EXPECT_TRUE(waitUntil([&] { return loaded(*screen); })) << c.name;
        EXPECT_FALSE(screen->pageText().contains(ArcadePlatformScreen::kGettingReady)) << c.name;
    }
}

// The library's chips and filters, its grid and its tiles.
TEST(KidGameLibrary, ChipsSectionsAndTheJourneyFilter) {
    KidGameLibraryOptions o;
    KidGameLibrary library(o);
    const QStringList all = library.chipLabels();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.front(), "All games");
    EXPECT_EQ(library.selectedChip(), "All games");
    EXPECT_EQ(library.tiles().size(), 12);
    EXPECT_TRUE(library.comingSoonShown());
    EXPECT_FALSE(library.comingSoonTitles().isEmpty());
    // The first chip stands for all games and has no section of its own; the others match the
    // headings in the same order.
    EXPECT_EQ(library.sectionHeadings(), all.mid(1));

    // A journey world hides the other sections but keeps the chips of those still shown.
    library.chooseWorld(QStringLiteral("memory"));
    // Choosing a world selects no chip, not even the one for the same section, so the selected
    // label is empty.
    EXPECT_EQ(library.selectedChip(), QString());
    EXPECT_EQ(library.chipLabels(), (QStringList{"All games", "Memory & Sequencing"}));
    EXPECT_EQ(library.sectionHeadings(), QStringList{"Memory & Sequencing"});
    EXPECT_TRUE(library.comingSoonShown());
    // A chip keeps the journey filter; the coming-soon panel goes.
    library.chooseSection(DevelopmentalSection::memory);
    EXPECT_EQ(library.journeySection(), "memory");
    EXPECT_EQ(library.selectedChip(), "Memory & Sequencing");
    EXPECT_FALSE(library.comingSoonShown());
    // Checks each tile against the bundled catalogue, so a game from another section cannot slip
    // through under the right heading.
    for (KidGameTile* tile : library.tiles())
        EXPECT_EQ(PlayerCatalogueEntry::bundled(tile->definition()).section(),
                  DevelopmentalSection::memory);
    // Choosing no section clears the journey filter as well as the chip, which brings back the
    // full set of chips and all 12 tiles.
    library.chooseSection(std::nullopt);
    EXPECT_FALSE(library.journeySection());
    EXPECT_EQ(library.chipLabels(), all);
    EXPECT_EQ(library.tiles().size(), 12);
}

// However narrow the library, every chip shows its whole label: the row wraps.
TEST(KidGameLibrary, ChipsWrapInsteadOfBeingCut) {
    for (const int width : {1280, 900, 480}) {
        KidGameLibraryOptions o;
        auto* library = new KidGameLibrary(o);
        test::WidgetHarness h(library, QSize(width, 900));
        test::pump(5);
        auto* row = library->findChild<QWidget*>(QStringLiteral("kid-chips"));
        ASSERT_NE(row, nullptr) << width;
        const QList<QPushButton*> chips = row->findChildren<QPushButton*>();
        ASSERT_EQ(chips.size(), library->chipLabels().size()) << width;
        for (QPushButton* chip : chips) {
            // Two different faults are ruled out: a chip that runs over the edge of its row, and,
            // just below, one squeezed under the width its label asks for.
            EXPECT_TRUE(row->rect().contains(chip->geometry()))
                << width << ' ' << chip->text().toStdString();
            EXPECT_GE(chip->width(), chip->sizeHint().width())
                << width << ' ' << chip->text().toStdString();
            // The row could itself be wider than the library, so the chip's right edge is measured
            // in the library's own coordinates too.
            EXPECT_GE(row->mapTo(library, chip->geometry().topRight()).x(), 0);
            EXPECT_LE(row->mapTo(library, chip->geometry().topRight()).x(), library->width());
        }
    }
}

TEST(KidGameLibrary, ColumnsByWidthAndTextScale) {
    const struct {
        double width;
        double scale;
        // The pairs sit on the limits. At normal text size 1200 gives four columns and 1199 three.
        // Text scale 1.4 leaves the four in place, while 1.5 at the same width cuts them to two.
        int columns;
    } rows[] = {{1199, 1.0, 3}, {1200, 1.0, 4}, {849, 1.0, 2},  {539, 1.0, 1},
                {1200, 1.4, 4}, {1200, 1.5, 2}, {1400, 1.6, 3}, {400, 1.8, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(KidLibraryGrid::columnsFor(r.width, r.scale), r.columns)
            << r.width << " " << r.scale;
    // Four columns have three gaps of 16, so a cell is (1200 - 48) / 4 = 288 wide; 288 / 1.5 =
    // 192, plus 192 makes 384.
    EXPECT_DOUBLE_EQ(KidLibraryGrid::cellHeightFor(1200, 4, 1.0), (1200 - 48) / 4.0 / 1.5 + 192);
    // Two columns have one gap, so a cell is 452 wide and 452 / 1.5 is about 301.3. Larger text
    // adds 290 instead of 192, which makes about 591.3.
    EXPECT_DOUBLE_EQ(KidLibraryGrid::cellHeightFor(920, 2, 1.5), (920 - 16) / 2.0 / 1.5 + 290);
}

TEST(KidGameLibrary, TilesNameTheirArtTextAndStatus) {
    // byId gives a pointer, so this test relies on the spelling game being in the repository. The
    // copy lets the tiles below take the definition without the lookup.
    const ArcadeGameDefinition bee = *ArcadeGameRepository::byId(QStringLiteral("spelling_bee"));
    EXPECT_EQ(KidGameTile::art(bee.id), "assets/images/arcade/game_tiles/spelling_bee_v2.jpg");
    const ArcadeGameDefinition* other = nullptr;
    // Takes the first game that is neither a check nor listed with a second picture, so the plain
    // file name is tested without tying the test to one id.
    for (const ArcadeGameDefinition& d : ArcadeGameRepository::all())
        if (!d.check && !KidGameTile::hasSecondTile(d.id)) {
            other = &d;
            break;
        }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(KidGameTile::art(other->id),
              QStringLiteral("assets/images/arcade/game_tiles/") + other->id + ".jpg");

    // The fourth argument marks the tile as being prepared. It has no tap function either, and
    // "Getting ready" takes precedence over the text for a game that is not ready.
    KidGameTile preparing(bee, QStringLiteral("Spelling Bee"), {}, true, QStringLiteral("en"));
    EXPECT_EQ(preparing.subtitle(), "Listen & spell");
    EXPECT_EQ(preparing.statusText(), "Getting ready");
    EXPECT_FALSE(preparing.isEnabled());
    // The accessible name joins title, subtitle and status, so a screen reader also hears why the
    // tile cannot be used.
    EXPECT_EQ(preparing.accessibleName(), "Spelling Bee. Listen & spell. Getting ready");
    ArcadeGameDefinition missing = *other;
    // The new id leaves the category as it was, so the tile has no picture of its own but still
    // has a category to fall back on for its subtitle.
    missing.id = QStringLiteral("no_picture_game");
    KidGameTile waiting(missing, QStringLiteral("Other"), {}, false, QStringLiteral("af"));
    EXPECT_EQ(waiting.statusText(), "Nog nie gereed nie");
    EXPECT_EQ(waiting.subtitle(), ArcadeV3Copy(true).category(other->category));
    // A picture that cannot be loaded: the fallback, and the tile stays usable.
    EXPECT_EQ(waiting.fallbackId(), "kid-game-fallback-no_picture_game");
    int taps = 0;
    // The same game as the first tile, now with a tap function and not in preparation; that makes
    // it enabled and turns the status into "Play".
    KidGameTile open(
        bee, QStringLiteral("Spelling Bee"), [&] { ++taps; }, false, QStringLiteral("en"));
    EXPECT_TRUE(open.isEnabled());
    EXPECT_EQ(open.statusText(), "Play");
    open.click();
    EXPECT_EQ(taps, 1);
    // One accessible element per tile: the texts are drawn, not separate labels.
    EXPECT_TRUE(open.findChildren<QLabel*>().isEmpty());
}

TEST(UpcomingLearningShowcase, TitlesCountsAndArrangement) {
    UpcomingLearningShowcase plain(std::nullopt, QStringLiteral("en"));
    EXPECT_EQ(plain.title(), "Next in your Arcade");
    // The numbers in brackets are counts of the folded items, so they change with the content of
    // the catalogue.
    EXPECT_EQ(plain.foldOuts(),
              (QStringList{"Explore the collection (5)", "Explore the collection (10)"}));
    UpcomingLearningShowcase named(QStringLiteral("Kiran"), QStringLiteral("af"));
    EXPECT_EQ(named.title(), "Leeravonture vir Kiran");
    EXPECT_EQ(named.foldOuts().value(1), "Verken die versameling (10)");
    // Both limits have to hold: the width must reach 640 and the text scale must stay below 1.5.
    // At 639, or at scale 1.5 even with 900, the parts are stacked.
    EXPECT_TRUE(UpcomingLearningShowcase::sideBySideFor(640, 1.4));
    EXPECT_FALSE(UpcomingLearningShowcase::sideBySideFor(639, 1.0));
    EXPECT_FALSE(UpcomingLearningShowcase::sideBySideFor(900, 1.5));
    // The checks are shown as stored, in English, whatever the language.
    bool english = false;
    // Looks through all the items, as the check may stand anywhere among them; one label equal to
    // the stored title is enough.
    for (QLabel* l : named.findChildren<QLabel*>(QStringLiteral("showcase-item")))
        english = english || l->text() == ArcadeAssessmentRepository::all().front().title;
    EXPECT_TRUE(english);
}

// The showcase says of each pack and check what the arcade's catalogue does: the packs and
// checks the arcade plays read "Available", the rest "Coming soon".
TEST(UpcomingLearningShowcase, SaysWhatTheArcadePlays) {
    UpcomingLearningShowcase named(QStringLiteral("Kiran"), QStringLiteral("en"));
    QStringList cards;
    for (QLabel* l : named.findChildren<QLabel*>(QStringLiteral("showcase-soon")))
        cards << l->text();
    EXPECT_EQ(cards, (QStringList{"Available", "Available", "Available"}));
    EXPECT_TRUE(named.playable());
    EXPECT_FALSE(named.findChild<QLabel*>(QStringLiteral("showcase-closing")));
    QStringList lines;
    // An item's label can run over several lines, and its status is the last. Index -1 counts from
    // the end, so the number of lines before it does not matter.
    for (QLabel* l : named.findChildren<QLabel*>(QStringLiteral("showcase-item-line")))
        lines << l->text().section(u'\n', -1);
    // Packs go in first and checks after them, because the whole lists are compared and the order
    // has to match that of the labels.
    QStringList expected;
    for (const SkillPackDefinition& pack : skillPacks()) {
        EXPECT_TRUE(skillPackPlayable(pack)) << pack.id.toStdString();
        expected << QStringLiteral("Available");
    }
    // A check without a card of its own in the game repository is passed over; where there is a
    // card, the two must agree on whether it can be played.
    for (const ArcadeAssessmentDefinition& check : ArcadeAssessmentRepository::all()) {
        expected << (check.playable() ? QStringLiteral("Available")
                                      : QStringLiteral("Coming soon"));
        // The check the showcase names is the check card the arcade's checks page lists.
        if (const ArcadeGameDefinition* card = ArcadeGameRepository::byId(check.id))
            EXPECT_EQ(card->playable(), check.playable()) << check.id.toStdString();
    }
    EXPECT_EQ(lines, expected);
    // Guards the comparison above, which would also pass if everything were marked available on
    // both sides. The number must be updated when a check becomes playable.
    EXPECT_EQ(expected.count(QStringLiteral("Coming soon")), 6);
}

// No retry function is set in the options. The button must still be there, but disabled, since
// pressing it could do nothing about a changed account.
TEST(KidGameLibrary, AnErrorWithoutARetryDisablesIt) {
    KidGameLibraryOptions o;
    o.error = QStringLiteral("Your account changed. Reopen Arcade for your current player.");
    o.walletSlug = QStringLiteral("arcade_player:7");
    o.generation = 3;
    // Filled with the merged catalogue, so the error is tested on a library that does have games
    // to show.
    o.entries = mergePlayerCatalogue();
    KidGameLibrary library(o);
    auto* retry = library.findChild<QPushButton*>(QStringLiteral("kid-retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(retry->isEnabled());
}
