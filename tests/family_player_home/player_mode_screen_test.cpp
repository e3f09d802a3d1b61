/*
 * Builds a real PlayerModeScreen inside a navigator, feeds it homes from a fake server and checks
 * which face, pages and pushes follow. Screens pushed by name become plain labels whose options
 * are recorded, so the tests read back what the home hands to the missions hub, the learning pages
 * and the arcade, and call the callbacks in it. Where a learning page has to act itself, the test
 * builds a LearningHubScreen from the recorded arguments. Much of this ends in later turns of the
 * event loop, so the tests wait for loading or busy to end before the next step. Each open()
 * deletes the window and screen before it.
 */
#include "app/core/preferences.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_learning/learning_hub.h"
#include "app/features/family_learning/player_learning_sync.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/features/family_player_home/player_home_copy.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/screens/family_kid_mode/child_arcade_page.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_entry_row.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/learning_story_overview.h"
#include "app/screens/family_player_home/player_kid_page.h"
#include "app/screens/family_player_home/player_mode_screen.h"
#include "app/services/scope_changes.h"
#include "app/services/secure_store.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "plugins/memory_secure_storage.h"
#include "tests/components/components_fixture.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/reward_documents.h"
#include "tests/support/temp_database.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::family {
namespace {

using test::FakeResponse;
using test::pump;
using test::runTask;
using test::waitUntil;

// cache() writes here and the home's cacheKey answers with it by default, so a cached home is
// found. A test sets the fixture's `key` to nullopt for a device without a credential.
const QString kScreenHomeKey = QStringLiteral("player_home:tenant-a:kiran");
const QString kScreenHomePath = QStringLiteral("/v1/player/home");

// Also answers the arcade's scope and refresh lookups further down, which return the same type.
QCoro::Task<std::optional<QString>> screenKeyAnswer(std::optional<QString> key) {
    co_return key;
}

// Nothing is queued for any assignment, so the lesson a test serves is not changed by the outbox.
QCoro::Task<std::optional<QString>> screenNoSubmission(QString) {
    co_return std::nullopt;
}

QCoro::Task<bool> screenLockAnswer(bool locked) {
    co_return locked;
}

// Ends at once and without an exception, which counts as success for the drain, the return to the
// parent and the sign-out.
QCoro::Task<void> screenNothing() {
    co_return;
}

// A full student record, so a test can erase one key and know exactly what is missing. Without a
// balance the key is left out and not sent as 0, because an unknown balance has to show as a dash.
Json screenKiranHome(Json capabilities, bool withBalance = true) {
    Json progress{{"source", "rewards_account"}, {"xp", Json{{"total", 820}}}};
    if (withBalance)
        progress["balanceRazurUnits"] = 12500;
    return Json{{"playerId", "kiran"},     {"arcadeId", "kiran"},
                {"sourceKind", "student"}, {"centreId", "centre-a"},
                {"displayName", "Kiran"},  {"language", "en"},
                {"progress", progress},    {"capabilities", std::move(capabilities)}};
}

// The base the tests start from: lessons, arcade and messages on, arcade rewards and zovu off.
// With zovu off the home keeps its simple face, and a test that needs more switches on single
// flags.
Json screenRiverside() {
    return Json{{"homeLessons", true},
                {"arcade", true},
                {"arcadeRewards", false},
                {"familyMessages", true},
                {"zovu", false}};
}

QString screenLabelText(const QWidget* root, const QString& name) {
    auto* label = root ? root->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// The texts every label under a widget shows, in one string.
QString screenShownTexts(const QWidget* root) {
    // Cards are added as "title / subtitle", so a test can look for a pair such as "My stuff / My
    // discoveries & achievements". Visibility is not checked: a label counts as soon as it exists
    // under the root.
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>())
        out << label->text();
    for (const auto* card : root->findChildren<FamilyActionCard*>())
        out << card->title() + QStringLiteral(" / ") + card->subtitle();
    return out.join(u'\n');
}

// The screens the home pushes by name, as plain pages that remember their options.
class PlayerModeScreenTest : public test::FamilyClientTest {
protected:
    QTemporaryDir folder;
    std::shared_ptr<Preferences> prefs;
    std::optional<QString> key = kScreenHomeKey;
    // Read through lambdas when the screen asks, so both can be set per row. The return is offered
    // only with the first true and the second false.
    bool kidModeLocked = false;
    bool boundaryShows = false;
    int returns = 0;
    int signOuts = 0;
    std::unique_ptr<test::Components> components;
    // Owns what is on screen: the navigator and the pages pushed on it are deleted with this
    // window.
    std::unique_ptr<QWidget> window;
    // Belongs to the current window and is replaced by open(). A screen pointer from an earlier
    // open() dangles from then on.
    app::Navigator* navigator = nullptr;
    ui::SnackBarHost* notices = nullptr;
    // Name and options of each screen pushed by name, oldest first. open() does not clear it, so a
    // test that counts or indexes the pushes clears it first.
    QList<QPair<QString, QVariantMap>> pushedScreens;
    // Stays at its defaults except where a test turns on arcade rewards and has to supply an
    // account.
    ChildArcadePreparationDeps arcadeDeps;

    void SetUp() override {
        test::FamilyClientTest::SetUp();
        setDefaultSecureStorage(std::make_shared<plugins::MemorySecureStorage>());
        ASSERT_TRUE(folder.isValid());
        prefs = makeSettingsPreferences(folder.filePath(QStringLiteral("prefs.ini")));
        bearer = QStringLiteral("player.bearer.token");
        components = std::make_unique<test::Components>();
    }

    void TearDown() override {
        // The window goes first, because its screens were given the component services; the base
        // fixture goes last.
        window.reset();
        components.reset();
        test::FamilyClientTest::TearDown();
    }

    // Uses the same preferences object the screen gets. Store the home before open(), since the
    // first load looks for it.
    void cache(const Json& home) {
        ASSERT_TRUE(runTask(prefs->setValue(kScreenHomeKey, QString::fromUtf8(json::dump(home)))));
    }

    // The intent, the journals and arcadeDeps are copied here, so a test has to set them before
    // open(). The key, the lock, the boundary flag and the counters are reached through `this` and
    // may still change while the screen lives.
    PlayerModeScreenOptions screenOptions(const QString& language) {
        PlayerModeScreenOptions o;
        o.home.repository = options(QStringLiteral("/player"));
        o.home.cacheKey = [this] { return screenKeyAnswer(key); };
        o.home.preferences = prefs;
        o.home.submission = [](QString id) { return screenNoSubmission(std::move(id)); };
        o.home.drain = [](int) { return screenNothing(); };
        o.home.resumed = [] { return true; };
        o.home.intent = intent;
        o.home.kidModeLocked = [this] { return screenLockAnswer(kidModeLocked); };
        o.components = components->services();
        o.bindLook = false;
        o.languageCode = language;
        o.arcade = arcadeDeps;
        // Counts the call and finishes at once. Nothing leaves the home, so the same screen can
        // still be examined after a return.
        o.returnToParent = [this](QWidget*) {
            ++returns;
            return screenNothing();
        };
        o.signOut = [this] {
            ++signOuts;
            return screenNothing();
        };
        o.boundaryShowsReturn = [this](const QWidget*) { return boundaryShows; };
        o.journals = journals;
        return o;
    }

    // The home as the bottom page of a navigator in a window of the given size.
    PlayerModeScreen* open(const QString& language = QStringLiteral("en"),
                           QSize size = QSize(1280, 720)) {
        // The assignment deletes the window before it, and with it that navigator, its pages and
        // their controller.
        window = std::make_unique<QWidget>();
        window->setProperty(ui::kOpeningLanguageProperty, language);
        window->resize(size);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        // No named route exists here. The second factory answers each screen name with a label
        // called "pushed-" plus the name, so a push by name succeeds without building the real
        // screen.
        navigator =
            new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; },
                               [this](const QString& screen, const QVariantMap& o) -> QWidget* {
                                   pushedScreens.append({screen, o});
                                   auto* page = new QLabel(screen);
                                   page->setObjectName(QStringLiteral("pushed-") + screen);
                                   return page;
                               },
                               nullptr, window.get());
        column->addWidget(navigator);
        notices = new ui::SnackBarHost(navigator);
        PlayerModeScreen* screen = nullptr;
        const PlayerModeScreenOptions o = screenOptions(language);
        // The builder sets `screen` while push() runs; open() counts on that having happened by
        // the time it returns the pointer.
        navigator->push([&screen, o] { return screen = new PlayerModeScreen(o); },
                        kPlayerModeScreen);
        window->show();
        return screen;
    }

    // Waits for the home's first load to end.
    void settle(PlayerModeScreen* screen) {
        // Waits for the home load only. The pump lets what follows it get under way, but a test
        // that needs the pushed hub or the lock waits for that separately. As in the other
        // helpers, the ASSERT returns from here and not from the test.
        ASSERT_TRUE(waitUntil([screen] { return !screen->controller().loading(); }));
        pump(10);
    }

    QWidget* top() const { return navigator->currentPage(); }

    // Handed to the next screen that open() builds, so it has to be set first.
    std::optional<ChildLearningIntent> intent;
    // Null except in the test with a journal database, where the loaded home uploads the rounds
    // kept there.
    std::shared_ptr<arcade::ArcadeJournals> journals;
};

// The face follows the state: the empty face while loading, disconnected or never loaded; the
// simple face for a home; the missions hub for a home with "zovu".
TEST_F(PlayerModeScreenTest, TheFaceFollowsTheHomeState) {
    // A row without a cached home has nothing on disk, and one that does not answer has its
    // connection dropped. Together with the missing key these decide which face is expected.
    const struct {
        const char* name;
        std::optional<Json> cached;
        bool answers;
        bool noKey;
        PlayerModeScreen::Face face;
        const char* notice; // the empty face's notice
        bool refresh;
        bool missionsLine;
    } rows[] = {
        {"never loaded, offline", std::nullopt, false, false, PlayerModeScreen::Face::empty,
         "player-home-first-connection", true, false},
        {"no credential", std::nullopt, false, true, PlayerModeScreen::Face::empty,
         "player-home-reconnect", false, false},
        {"a home", std::nullopt, true, false, PlayerModeScreen::Face::simple, nullptr, false,
         false},
        {"a cached home offline", screenKiranHome(screenRiverside()), false, false,
         PlayerModeScreen::Face::simple, nullptr, false, false},
    };
    // A home that is no complete player record is drawn from what it carries.
    Json partial = screenKiranHome(screenRiverside());
    // Still served with status 200. The home must be taken as a proper answer, online and with the
    // simple face, although its language is missing.
    partial.erase("language");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        // The rows share one preferences file, so a home stored in an earlier row has to go before
        // the next one starts.
        ASSERT_TRUE(runTask(prefs->remove(kScreenHomeKey)));
        if (row.cached)
            cache(*row.cached);
        key = row.noKey ? std::nullopt : std::optional<QString>(kScreenHomeKey);
        server.on(QStringLiteral("GET"), kScreenHomePath,
                  row.answers ? FakeResponse::json(200, screenKiranHome(screenRiverside()))
                              : FakeResponse::drop());
        PlayerModeScreen* screen = open();
        settle(screen);
        EXPECT_EQ(screen->face(), row.face);
        // Without a key nothing was asked, so being offline says nothing about that row and is not
        // checked.
        if (!row.noKey)
            EXPECT_EQ(screen->controller().offline(), !row.answers);
        if (row.notice)
            EXPECT_NE(screen->findChild<QWidget*>(QString::fromLatin1(row.notice)), nullptr);
        // Only the home that was never loaded offers "Refresh". Asking again can't mend a missing
        // credential, so the reconnect face has no such button.
        auto* refresh = screen->findChild<QPushButton*>(QStringLiteral("player-home-refresh"));
        EXPECT_EQ(refresh != nullptr, row.refresh);
        if (refresh)
            EXPECT_TRUE(refresh->isEnabled());
        // The offline line goes with a saved home on show. `cached` can serve as the expected
        // value because the one row that has a copy is also one whose request is dropped.
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("player-home-offline")) != nullptr,
                  row.cached.has_value());
        if (row.noKey)
            EXPECT_TRUE(server.requests().isEmpty());
    }

    server.on(QStringLiteral("GET"), kScreenHomePath, FakeResponse::json(200, partial));
    PlayerModeScreen* drawn = open();
    settle(drawn);
    EXPECT_FALSE(drawn->controller().offline());
    EXPECT_EQ(drawn->face(), PlayerModeScreen::Face::simple);

    // Before the first load ends: the progress bar and a disabled "Refresh".
    auto slow = FakeResponse::json(200, screenKiranHome(screenRiverside()));
    // Leaves time to examine the screen after the 20 ms pump, while the first load is still
    // running.
    slow.delayMs = 300;
    server.on(QStringLiteral("GET"), kScreenHomePath, slow);
    // The load above stored its home. Left on disk it would be shown straight away, and the empty
    // face would not appear.
    ASSERT_TRUE(runTask(prefs->remove(kScreenHomeKey)));
    PlayerModeScreen* loading = open();
    pump(20);
    ASSERT_TRUE(loading->controller().loading());
    EXPECT_EQ(loading->face(), PlayerModeScreen::Face::empty);
    EXPECT_NE(loading->findChild<QProgressBar*>(QStringLiteral("player-home-loading")), nullptr);
    auto* refresh = loading->findChild<QPushButton*>(QStringLiteral("player-home-refresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled());
    // Lets the slow answer arrive before the next open() deletes this screen.
    settle(loading);

    // "zovu" makes the missions hub, pushed over the home by its name, the child's whole home,
    // once for the child however often the home reloads.
    Json withZovu = screenRiverside();
    withZovu["zovu"] = true;
    server.on(QStringLiteral("GET"), kScreenHomePath,
              FakeResponse::json(200, screenKiranHome(withZovu)));
    pushedScreens.clear();
    PlayerModeScreen* missions = open();
    settle(missions);
    EXPECT_EQ(missions->face(), PlayerModeScreen::Face::missions);
    // The push may come in a later turn than the end of the load, so it is waited for.
    ASSERT_TRUE(waitUntil([this] { return !pushedScreens.isEmpty(); }));
    EXPECT_EQ(pushedScreens.last().first, QStringLiteral("ZovuHub"));
    // Takes the typed arguments back out of the options map. The callbacks in them are the home's
    // own, so calling one acts on `missions`.
    const ZovuHubArguments hub = ui::screenArgument(pushedScreens.last().second, kZovuHubArguments);
    EXPECT_TRUE(hub.kidMode);
    EXPECT_TRUE(bool(hub.onOpenArcade));
    EXPECT_TRUE(bool(hub.onOpenStuff));
    EXPECT_EQ(missions->findChild<QWidget*>(QStringLiteral("player-home-simple-under-missions")),
              nullptr);
    // A foreground load passes through the saved home and then the fresh one, and both carry
    // "zovu". Neither may push a second hub, so the count stays at 1.
    runTask(missions->controller().load(true));
    pump(50);
    EXPECT_EQ(pushedScreens.size(), 1);

    // The hub's play actions open the arcade on that game, level and language under their own
    // labels; a level the game does not offer throws the arcade's text and opens nothing.
    const struct {
        ZovuPlayAction ZovuHubArguments::*action;
        const char* label;
    } plays[] = {
        {&ZovuHubArguments::onPlayAtLevel, "Your practice choice · play at your own pace"},
        {&ZovuHubArguments::onPlayAssigned, "Assigned by your Vadevera Varuv"},
        {&ZovuHubArguments::onPlaySavedPick, "Your saved practice pick · choose your own pace"},
    };
    for (const auto& play : plays) {
        SCOPED_TRACE(play.label);
        ASSERT_TRUE(bool(hub.*play.action));
        // A busy home ignores a request to open the arcade, and it stays busy until the arcade
        // before it has closed, so each action waits its turn.
        ASSERT_TRUE(waitUntil([&] { return !missions->controller().busy(); }));
        // Opening adds the arcade's own page and the named screen on top of it. One pop() takes
        // both away, and the wait at the end of the loop sees the depth return to this value.
        const int depth = navigator->depth();
        const qsizetype before = pushedScreens.size();
        (hub.*play.action)(QStringLiteral("word_rocket"), QStringLiteral("2"),
                           QStringLiteral("af"));
        ASSERT_TRUE(waitUntil([&] { return pushedScreens.size() == before + 1; }));
        EXPECT_EQ(pushedScreens.last().first, kArcadePlatformScreen);
        EXPECT_EQ(ui::screenArgument(pushedScreens.last().second, arcade::kArcadeInitialPractice),
                  arcade::ArcadePracticeLaunch(2, QStringLiteral("word_rocket"),
                                               QString::fromUtf8(play.label),
                                               QStringLiteral("af")));
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == depth; }));
    }
    // Waits for the last arcade to close, so that a refusal below comes from the level and not
    // from a busy home.
    ASSERT_TRUE(waitUntil([&] { return !missions->controller().busy(); }));
    const int pushes = pushedScreens.size();
    // The level is checked within the call itself, so the exception reaches the caller directly
    // and not through a task.
    EXPECT_ANY_THROW(hub.onPlayAtLevel(QStringLiteral("word_rocket"), QStringLiteral("99"),
                                       QStringLiteral("en")));
    pump(20);
    EXPECT_EQ(pushedScreens.size(), pushes);
}

// The missions hub is handed what the home knows: its lesson with the lesson's flags, the
// centre's world, the XP total and Razur the rewards account gives, the leaderboard, and the
// family messages only when the home offers them.
TEST_F(PlayerModeScreenTest, TheMissionsHubIsHandedTheHomesLessonWorldXpAndRazur) {
    const Json lesson{
        {"assignmentId", "as-1"}, {"title", "Blending sounds"}, {"status", "assigned"}};
    struct Case {
        const char* name;
        bool messages;
        bool xpTotal;
    };
    for (const Case& k :
         {Case{"messages and a total", true, true}, Case{"no messages, no total", false, false}}) {
        SCOPED_TRACE(k.name);
        Json capabilities = screenRiverside();
        capabilities["zovu"] = true;
        capabilities["familyMessages"] = k.messages;
        Json home = screenKiranHome(capabilities);
        home["homeLesson"] = lesson;
        home["learningWorld"] = Json{{"tenantId", "tenant-a"},
                                     {"centreId", "centre-a"},
                                     {"centreName", "Riverside Reading Centre"},
                                     {"providerName", "Riverside"}};
        // Erases the whole xp object and not just its total. The hub must then get nullopt, which
        // is not the same as a total of 0.
        if (!k.xpTotal)
            home["progress"].erase("xp");
        server.on(QStringLiteral("GET"), kScreenHomePath, FakeResponse::json(200, home));
        // The case before stored its home and pushed its hub. Both are cleared so that last()
        // below can only be the hub of this screen.
        ASSERT_TRUE(runTask(prefs->remove(kScreenHomeKey)));
        pushedScreens.clear();
        PlayerModeScreen* screen = open();
        settle(screen);
        ASSERT_TRUE(waitUntil([this] { return !pushedScreens.isEmpty(); }));
        const ZovuHubArguments a =
            ui::screenArgument(pushedScreens.last().second, kZovuHubArguments);
        // 820 is the total in screenKiranHome's progress.
        EXPECT_EQ(a.xp, k.xpTotal ? std::optional<qint64>(820) : std::nullopt);
        // Expected in both cases: a home without XP must not lose its balance along with it.
        EXPECT_EQ(a.razurBalanceUnits, std::optional<qint64>(12500));
        ASSERT_TRUE(a.homeLesson.has_value());
        // The lesson is passed on as the JSON that was served. It is neither stale nor opening,
        // since the home came fresh from the service and no lesson has been started.
        EXPECT_EQ(a.homeLesson->homeLesson, std::optional<Json>(lesson));
        EXPECT_FALSE(a.homeLessonStale);
        EXPECT_FALSE(a.homeLessonOpening);
        ASSERT_TRUE(a.centreWorld.has_value());
        ASSERT_TRUE(a.centreWorld->provider.has_value());
        // The centre's own name is shown and not the providerName "Riverside", which the served
        // home carries as well.
        EXPECT_EQ(a.centreWorld->provider->displayName(),
                  QStringLiteral("Riverside Reading Centre"));
        EXPECT_TRUE(a.learningFromCentre);
        EXPECT_TRUE(bool(a.onOpenLeaderboard));
        // The capability reaches the hub as a callback that is either set or empty.
        EXPECT_EQ(bool(a.onOpenFamily), k.messages);
        // The leaderboard belongs to the learning hub, so that screen's name is the next one
        // pushed.
        a.onOpenLeaderboard();
        ASSERT_TRUE(
            waitUntil([this] { return pushedScreens.last().first == u"LearningHubScreen"; }));
    }
}

// "Parent Mode" and "Exit Kid Mode" are offered only on a locked phone whose boundary shows no
// button of its own; the return runs once and the menu's sign-out signs out.
TEST_F(PlayerModeScreenTest, TheParentReturnIsOfferedOnlyWhenTheVaultIsLocked) {
    // Two of the six rows offer the return: those that are locked and whose boundary shows
    // nothing. Whether the home loaded changes only the wording, "Parent Mode" on a loaded home
    // and "Exit Kid Mode" on the empty face.
    const struct {
        bool locked;
        bool boundary;
        bool answers;
        const char* label; // none: not offered
    } rows[] = {
        {false, false, true, nullptr},      {true, true, true, nullptr},
        {true, false, true, "Parent Mode"}, {false, false, false, nullptr},
        {true, true, false, nullptr},       {true, false, false, "Exit Kid Mode"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(row.locked)
                         .arg(row.boundary)
                         .arg(row.answers)
                         .toStdString());
        kidModeLocked = row.locked;
        boundaryShows = row.boundary;
        server.on(QStringLiteral("GET"), kScreenHomePath,
                  row.answers ? FakeResponse::json(200, screenKiranHome(screenRiverside()))
                              : FakeResponse::drop());
        ASSERT_TRUE(runTask(prefs->remove(kScreenHomeKey)));
        PlayerModeScreen* screen = open();
        settle(screen);
        // The lock is read apart from the home, so the button is looked for only once that answer
        // is in.
        ASSERT_TRUE(waitUntil([&] { return screen->controller().kidModeLocked() == row.locked; }));
        auto* button = screen->findChild<QPushButton*>(QStringLiteral("player-home-parent-return"));
        EXPECT_EQ(button != nullptr, row.label != nullptr);
        // Stops here for rows without the button, and also when button and label disagree, so a
        // failed check does not lead to a null pointer.
        if (!button || !row.label)
            continue;
        EXPECT_EQ(button->text(), QString::fromUtf8(row.label));
        // The counter runs on across screens, so each row starts it again.
        returns = 0;
        button->click();
        pump(10);
        EXPECT_EQ(returns, 1);
        // False again once the return's task has ended, so the screen isn't left in the middle of
        // a return.
        EXPECT_FALSE(screen->returning());
    }
    // The window is that of the last row, locked and offline, so this also shows that the empty
    // face offers the sign-out.
    auto* menu = window->findChild<QMenu*>(QStringLiteral("player-home-device-help-menu"));
    ASSERT_NE(menu, nullptr);
    QAction* signOut = nullptr;
    // Found by object name, because the visible text is itself checked below.
    for (QAction* a : menu->actions())
        if (a->objectName() == QStringLiteral("player-home-sign-out"))
            signOut = a;
    ASSERT_NE(signOut, nullptr);
    EXPECT_EQ(signOut->text(), QStringLiteral("Sign out of this device"));
    signOut->trigger();
    pump(10);
    EXPECT_EQ(signOuts, 1);
}

// The Rewards card: a dash without a known balance, the balance otherwise, and " · last
// confirmed" while the home shown is the saved copy; in Afrikaans too.
TEST_F(PlayerModeScreenTest, TheRewardsCardShowsTheBalanceOrADash) {
    // The amount goes through the same formatter the arcade offers, so the rows fix the words
    // around 12500 units and not how the number is written. Between them they cover a known and an
    // unknown balance, online and offline.
    const struct {
        const char* language;
        bool balance;
        bool offline;
        QString line;
    } rows[] = {
        {"en", false, false, QStringLiteral("— Razur")},
        {"en", true, false, arcade::DodarAderur::formatUnits(12500) + QStringLiteral(" Razur")},
        {"en", false, true, QStringLiteral("— Razur · last confirmed")},
        {"af", true, true,
         arcade::DodarAderur::formatUnits(12500) + QStringLiteral(" Razur · laas bevestig")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        const Json home = screenKiranHome(screenRiverside(), row.balance);
        ASSERT_TRUE(runTask(prefs->remove(kScreenHomeKey)));
        // An offline row has its home only on disk; an online row has nothing on disk. The balance
        // can therefore come from one place only in each.
        if (row.offline) {
            cache(home);
            server.on(QStringLiteral("GET"), kScreenHomePath, FakeResponse::drop());
        } else {
            server.on(QStringLiteral("GET"), kScreenHomePath, FakeResponse::json(200, home));
        }
        PlayerModeScreen* screen = open(QString::fromLatin1(row.language));
        settle(screen);
        ASSERT_EQ(screen->controller().offline(), row.offline);
        // The card is on the page this opens and not on the home, hence the search from top().
        screen->openRewardsPage();
        pump(10);
        auto* card = top()->findChild<FamilyActionCard*>(QStringLiteral("player-rewards-tessaly"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->subtitle(), row.line);
        // std::string makes this a comparison of text. Two plain char pointers would compare
        // addresses.
        EXPECT_EQ(card->title(), playerHomeText(QStringLiteral("Tessaly Rewards"),
                                                row.language == std::string("af")));
    }
}

// A child page opened for one scope turns into "Let’s connect again." once the scope moves
// on; the home itself drops its home and shows the reconnect notice.
TEST_F(PlayerModeScreenTest, APageAfterAScopeChangeAsksToConnectAgain) {
    server.on(QStringLiteral("GET"), kScreenHomePath,
              FakeResponse::json(200, screenKiranHome(screenRiverside())));
    PlayerModeScreen* screen = open();
    settle(screen);
    screen->openMePage();
    pump(10);
    // The home pushes this page itself and not by screen name, so it is the real page and no
    // recorded label.
    auto* page = qobject_cast<PlayerKidPage*>(top());
    ASSERT_NE(page, nullptr);
    // Checked before the change too, so the reconnect text further down can only come from the new
    // scope.
    EXPECT_FALSE(page->showsReconnect());
    EXPECT_TRUE(screenShownTexts(page).contains(
        QStringLiteral("My stuff / My discoveries & achievements")));
    EXPECT_TRUE(
        screenShownTexts(page).contains(QStringLiteral("From home / A little encouragement")));

    // Reaches the open page and the home below it. The page stays on the navigator and swaps its
    // content, while the home falls back to the empty face.
    SessionScopeChanges::sessionChanged(true);
    pump(10);
    EXPECT_TRUE(page->showsReconnect());
    EXPECT_EQ(screenLabelText(page, QStringLiteral("player-kid-page-reconnect")),
              QStringLiteral("Let’s connect again."));
    EXPECT_FALSE(screenShownTexts(page).contains(QStringLiteral("My stuff")));
    EXPECT_TRUE(screen->controller().disconnected());
    EXPECT_EQ(screen->face(), PlayerModeScreen::Face::empty);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("player-home-reconnect")), nullptr);
    // Nothing opens from a disconnected home.
    const int depth = navigator->depth();
    // Takes the open page away, which accounts for the depth of one less expected below. The three
    // calls after it must add nothing.
    navigator->pop();
    screen->openMissionsPage();
    screen->openStuff();
    screen->openArcade();
    pump(10);
    EXPECT_EQ(navigator->depth(), depth - 1);
}

// The back key never leaves the home, from the home itself or from a control on it.
TEST_F(PlayerModeScreenTest, TheBackKeyIsRefusedOnEveryFace) {
    // An answer gives the simple face; a dropped connection with no saved copy gives the empty
    // one.
    for (const bool answers : {true, false}) {
        server.on(QStringLiteral("GET"), kScreenHomePath,
                  answers ? FakeResponse::json(200, screenKiranHome(screenRiverside()))
                          : FakeResponse::drop());
        ASSERT_TRUE(runTask(prefs->remove(kScreenHomeKey)));
        PlayerModeScreen* screen = open();
        settle(screen);
        QWidget* control =
            screen->findChild<QToolButton*>(QStringLiteral("player-home-device-help"));
        ASSERT_NE(control, nullptr);
        // Qt passes a key press that a widget ignores on to its parent, so the one sent to the
        // tool button shows that the home catches keys from its controls as well.
        for (QWidget* target : {static_cast<QWidget*>(screen), control}) {
            for (const int key : {int(Qt::Key_Back), int(Qt::Key_Escape)}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                // A QKeyEvent starts out accepted. Without this the check below would pass even if
                // nothing had handled the key.
                press.setAccepted(false);
                QCoreApplication::sendEvent(target, &press);
                EXPECT_TRUE(press.isAccepted()) << key;
            }
        }
        EXPECT_EQ(navigator->depth(), 1);
        EXPECT_EQ(top(), screen);
    }
}

// Learning Worlds without a centre or centre lessons says no provider is connected; Me and the
// missions page offer what the capabilities allow.
TEST_F(PlayerModeScreenTest, ThePagesOfferWhatTheHomeAllows) {
    // homeLessons is left out altogether and not set to false. With a personal source and no
    // centre as well, this home must show no lesson card.
    Json home = screenKiranHome(Json{{"arcade", false}, {"familyMessages", false}});
    home["sourceKind"] = "personal";
    home.erase("centreId");
    server.on(QStringLiteral("GET"), kScreenHomePath, FakeResponse::json(200, home));
    PlayerModeScreen* screen = open();
    settle(screen);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("kid-home-lesson")), nullptr);

    screen->openWorldsPage();
    pump(10);
    EXPECT_NE(top()->findChild<QWidget*>(QStringLiteral("player-worlds-none")), nullptr);
    EXPECT_TRUE(screenShownTexts(top()).contains(QStringLiteral("No Vadevera Varuv connected")));
    // Back to the home after each page, so that the next one opens from the same place.
    navigator->pop();

    screen->openMePage();
    pump(10);
    EXPECT_EQ(top()->findChild<QWidget*>(QStringLiteral("player-me-family")), nullptr);
    navigator->pop();

    screen->openMissionsPage();
    pump(10);
    // Without the arcade this card stays on the page but locked, unlike the family card on Me,
    // which is not there at all when messages are off.
    auto* picked = top()->findChild<FamilyActionCard*>(QStringLiteral("player-missions-picked"));
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->locked()) << "no arcade";
    EXPECT_NE(top()->findChild<QWidget*>(QStringLiteral("player-missions-empty")), nullptr);
    navigator->pop();

    // A centre learner's missions page lists the centre's missions in the child's words.
    server.on(QStringLiteral("GET"), kScreenHomePath,
              FakeResponse::json(200, screenKiranHome(screenRiverside())));
    // The missions page reads this list on its own. The home served above carries no homeLesson,
    // so the card found below has to come from here.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning/assignments-v1"),
              FakeResponse::json(200, Json{{"version", "learning-assignments-v1"},
                                           {"items", Json::array({Json{{"id", "a-1"},
                                                                       {"title", "Rockets"},
                                                                       {"gameId", "word_rocket"},
                                                                       {"difficulty", 2},
                                                                       {"language", "en"},
                                                                       {"targetRounds", 3},
                                                                       {"completedRounds", 1},
                                                                       {"status", "assigned"}}})},
                                           {"canAssign", false}}));
    PlayerModeScreen* centre = open();
    settle(centre);
    // The lesson card follows the homeLessons capability: it is there although this home carries
    // no lesson.
    EXPECT_NE(centre->findChild<QWidget*>(QStringLiteral("kid-home-lesson")), nullptr);
    centre->openMissionsPage();
    pump(10);
    auto* missions = top()->findChild<QWidget*>(QStringLiteral("player-missions-assignments"));
    ASSERT_NE(missions, nullptr);
    // The list fills in after its own request. It is polled for up to 50 pumps of 10 ms, about
    // half a second, and after that the check below fails.
    for (int i = 0; i < 50 && !missions->findChild<QWidget*>(QStringLiteral("assignment-card-0"));
         ++i)
        pump(10);
    EXPECT_NE(missions->findChild<QWidget*>(QStringLiteral("assignment-card-0")), nullptr);
    EXPECT_TRUE(screenShownTexts(top()).contains(QStringLiteral("Missions from your centre")));
    EXPECT_FALSE(
        top()->findChild<FamilyActionCard*>(QStringLiteral("player-missions-picked"))->locked());
    navigator->pop();
    centre->openWorldsPage();
    pump(10);
    // The bubbles appear on the same page that showed player-worlds-none for the home without a
    // centre.
    EXPECT_NE(top()->findChild<QWidget*>(QStringLiteral("player-worlds-bubbles")), nullptr);
}

// The arcade: pushed as "/player/lumarok", the arcade screen by name over it with the home's
// player and flags; its exit closes both, the home reloads with the saved copy first and is
// no longer busy.
TEST_F(PlayerModeScreenTest, TheArcadeOpensByNameAndItsExitReloadsTheHome) {
    const struct {
        bool rewards;
        const char* tab;
    } rows[] = {{false, "games"}, {true, "store"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tab);
        Json capabilities = screenRiverside();
        capabilities["arcadeRewards"] = row.rewards;
        server.on(QStringLiteral("GET"), kScreenHomePath,
                  FakeResponse::json(200, screenKiranHome(capabilities)));
        // Clears what an earlier row set. Without rewards no account is supplied, and the arcade
        // has to open all the same.
        arcadeDeps = {};
        if (row.rewards) {
            // A usable cached account: the arcade without waiting.
            arcadeDeps.currentScopeKey = [] { return screenKeyAnswer(QStringLiteral("owner")); };
            // The outer lambda is no coroutine. It hands the player id to an inner one as a
            // parameter, so the id lives in the coroutine's own frame and does not depend on a
            // capture.
            arcadeDeps.read = [](QString player, QString) {
                return
                    [](QString p) -> QCoro::Task<std::optional<gamification::RewardAccountState>> {
                        gamification::RewardAccountState s;
                        s.snapshot = gamification::RewardAccountSnapshot::fromJson(
                            test::rewardAccountDocument("kiran"), p, QStringLiteral("t1"));
                        co_return s;
                    }(std::move(player));
            };
            arcadeDeps.refresh = [](QString) { return screenKeyAnswer(QStringLiteral("acc")); };
        }
        pushedScreens.clear();
        PlayerModeScreen* screen = open();
        settle(screen);
        ChildArcadeRequest request;
        request.tab = QString::fromLatin1(row.tab);
        screen->openArcade(request);
        // Set within the call, before the event loop turns. That is what lets the second tap be
        // turned away at once.
        EXPECT_TRUE(screen->controller().busy());
        screen->openArcade(request); // a second tap while it opens does nothing
        ASSERT_TRUE(waitUntil([&] { return !pushedScreens.isEmpty(); }));
        // Gives a second push time to turn up before exactly one is expected.
        pump(10);
        ASSERT_EQ(pushedScreens.size(), 1);
        EXPECT_EQ(pushedScreens[0].first, kArcadePlatformScreen);
        // Refers into the recorded list, so nothing may be added to it or cleared while `o` is in
        // use.
        const QVariantMap& o = pushedScreens[0].second;
        const arcade::ArcadeRoutePlayer player = ui::screenArgument(o, arcade::kArcadePlayer);
        EXPECT_EQ(player.slug, QStringLiteral("kiran"));
        EXPECT_EQ(player.name, QStringLiteral("Kiran"));
        EXPECT_TRUE(o.value(QStringLiteral("childMode")).toBool());
        EXPECT_EQ(o.value(QStringLiteral("serverRewards")).toBool(), row.rewards);
        // The opposite of serverRewards: with rewards off the first flag is false and the wallet
        // is marked empty.
        EXPECT_EQ(o.value(QStringLiteral("emptyWallet")).toBool(), !row.rewards);
        EXPECT_EQ(o.value(QStringLiteral("initialTab")).toString(), QString::fromLatin1(row.tab));
        // Three routes deep: the home, the arcade's own page, and the named screen over it.
        EXPECT_EQ(navigator->routeNames(),
                  (QStringList{kPlayerModeScreen, kLumarokPage, kArcadePlatformScreen}));

        // Cleared before the arcade closes, so a request seen afterwards must come from the reload
        // that follows.
        server.clearRequests();
        navigator->pop();
        // pop() removes the named screen only, and the page beneath it closes afterwards; hence
        // the wait for depth 1. The home has to be free again as well, or the next tap on the
        // arcade would be ignored.
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 1; }));
        ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return !screen->controller().busy(); }));
        EXPECT_EQ(top(), screen);
    }
}

// A home without its capabilities cannot open the arcade: the notice, and the home is free
// again.
TEST_F(PlayerModeScreenTest, AnArcadeThatCannotOpenSaysSo) {
    Json home = screenKiranHome(screenRiverside());
    // The home still loads and shows its face without this object. Only opening the arcade needs
    // it.
    home.erase("capabilities");
    server.on(QStringLiteral("GET"), kScreenHomePath, FakeResponse::json(200, home));
    PlayerModeScreen* screen = open();
    settle(screen);
    // The play bubble is not offered without "arcade"; the store card asks anyway.
    screen->openArcade();
    pump(20);
    EXPECT_EQ(notices->currentText(), QStringLiteral("Could not open Arcade. Please try again."));
    EXPECT_FALSE(screen->controller().busy());
    EXPECT_EQ(navigator->depth(), 1);
}

// An intent for a game opens the arcade with its practice at the intent's step, "Your game";
// one the arcade could not practise is refused with the notice and opens nothing.
TEST_F(PlayerModeScreenTest, AGameIntentHandsItsPracticeToTheArcade) {
    server.on(QStringLiteral("GET"), kScreenHomePath,
              FakeResponse::json(200, screenKiranHome(screenRiverside())));
    // Target, level and language are all filled in, which leaves the game id as the reason for the
    // refusal.
    ChildLearningIntent bad;
    bad.target = ChildLearningDestination::game;
    bad.gameId = QStringLiteral("quick_reading_check");
    bad.difficulty = 1;
    bad.language = QStringLiteral("en");
    intent = bad;
    pushedScreens.clear();
    PlayerModeScreen* screen = open();
    settle(screen);
    ASSERT_TRUE(waitUntil([&] {
        return notices->currentText() ==
               QStringLiteral("That activity is not available. Please choose it again.");
    }));
    EXPECT_TRUE(pushedScreens.isEmpty());

    // The same intent with a game the arcade can practise, and with Afrikaans, which has to travel
    // on into the practice launch.
    ChildLearningIntent game = bad;
    game.gameId = QStringLiteral("word_rocket");
    game.language = QStringLiteral("af");
    intent = game;
    screen = open();
    settle(screen);
    ASSERT_TRUE(waitUntil([&] { return !pushedScreens.isEmpty(); }));
    // The refused intent pushed nothing, so index 0 is this arcade.
    EXPECT_EQ(pushedScreens[0].first, kArcadePlatformScreen);
    const QVariantMap& o = pushedScreens[0].second;
    EXPECT_EQ(o.value(QStringLiteral("initialTab")).toString(), QStringLiteral("games"));
    const arcade::ArcadePracticeLaunch practice =
        ui::screenArgument(o, arcade::kArcadeInitialPractice);
    // The intent's difficulty 1 becomes the step; game and language pass through unchanged, and
    // only the label is added on the way.
    EXPECT_EQ(practice,
              arcade::ArcadePracticeLaunch(1, QStringLiteral("word_rocket"),
                                           QStringLiteral("Your game"), QStringLiteral("af")));
}

// The child's learning pages hand the arcade what the child chose: a pack or check the grown-up
// turned on, chosen on its own tab, and the galaxy's "Practise" a round again at its game, level
// and language. Each page reads again once the arcade closed; a level the game does not offer
// opens nothing and says the adventure could not open.
TEST_F(PlayerModeScreenTest, TheLearningPagesHandTheArcadeTheChosenContentAndRound) {
    server.on(QStringLiteral("GET"), kScreenHomePath,
              FakeResponse::json(200, screenKiranHome(screenRiverside())));
    // Each id stands in `activated` and again in the catalogue, where its kind, pack or check,
    // agrees with the tab it is opened from below.
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/player/learning"),
        FakeResponse::json(200, Json{{"activated", {"reading_booster", "memory_check"}},
                                     {"catalogue", Json::array({Json{{"id", "reading_booster"},
                                                                     {"kind", "pack"},
                                                                     {"title", "Reading Booster"}},
                                                                Json{{"id", "memory_check"},
                                                                     {"kind", "check"},
                                                                     {"title", "Memory check"}}})},
                                     {"playerId", "kiran"}}));
    // Taken from the current time, so the round is an hour old whenever the test runs.
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The round agrees with itself: 8 attempts are 6 correct and 2 incorrect, and the 60 s between
    // start and completion match durationMs 60000. Its game, level 2 and "af" are what the
    // practice launch has to carry further down.
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/player/learning/results"),
        FakeResponse::json(
            200,
            Json{{"playerId", "kiran"},
                 {"learnerId", "family_player:kiran"},
                 {"items", Json::array({Json{
                               {"id", "r-1"},
                               {"kind", "practice"},
                               {"gameId", "word_rocket"},
                               {"language", "af"},
                               {"difficulty", 2},
                               {"contentVersion", "arcade-content-v1"},
                               {"protocol", "arcade-indicators-v1"},
                               {"attempts", 8},
                               {"correct", 6},
                               {"incorrect", 2},
                               {"durationMs", 60000},
                               {"startedAt", end.addSecs(-60).toString(Qt::ISODate).toStdString()},
                               {"completedAt", end.toString(Qt::ISODate).toStdString()},
                               {"adaptive", false}}})}}));
    PlayerModeScreen* screen = open();
    settle(screen);
    // Checks what the learning pages have in common and returns the arguments for the rest. It
    // uses EXPECT because a fatal assertion returns without a value and won't compile in a lambda
    // that returns one.
    const auto hubArguments = [&] {
        EXPECT_EQ(pushedScreens.last().first, QStringLiteral("LearningHubScreen"));
        const LearningHubArguments a =
            ui::screenArgument(pushedScreens.last().second, kLearningHubArguments);
        EXPECT_EQ(a.path, QStringLiteral("/learning"));
        EXPECT_TRUE(a.ownsRepository);
        EXPECT_EQ(a.repository ? a.repository->basePath() : QString(), QStringLiteral("/player"));
        return a;
    };
    // `depth` is the depth before the arcade opened: 2 with only the hub's label over the home, 3
    // once a real hub has been pushed above that label. The wait for busy matters too, since the
    // next opening would otherwise be ignored.
    const auto closeArcade = [&](int depth) {
        navigator->pop();
        EXPECT_TRUE(waitUntil([&] { return navigator->depth() == depth; }));
        EXPECT_TRUE(waitUntil([&] { return !screen->controller().busy(); }));
    };

    const struct {
        const char* section;
        const char* id;
        const char* chosen;    // the arcade's key for it
        const char* notChosen; // the other kind's key, left out
    } rows[] = {{"packs", "reading_booster", "initialPackId", "initialCheckId"},
                {"checks", "memory_check", "initialCheckId", "initialPackId"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.section);
        // Closing an arcade reloads the home, so the second row waits for that load before it
        // opens its page.
        ASSERT_TRUE(waitUntil(
            [&] { return !screen->controller().loading() && !screen->controller().busy(); }));
        screen->openLearningPage(QString::fromLatin1(row.section));
        pump(10);
        const LearningHubArguments a = hubArguments();
        EXPECT_EQ(a.section, QString::fromLatin1(row.section));
        EXPECT_FALSE(a.childView);
        // The label pushed in the hub's place can't act, so a real hub is built from the same
        // arguments. It stays outside the navigator and belongs to this pointer alone.
        auto hub = std::make_unique<LearningHubScreen>(a);
        // The page builds again after the load has ended: the row it built while loading
        // takes no tap.
        const QString entryName = QStringLiteral("learning-entry-") + QString::fromLatin1(row.id);
        LearningEntryRow* entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Looked up again on each try, because a rebuild replaces the row and a pointer kept
            // from before could dangle.
            entry = hub->findChild<LearningEntryRow*>(entryName);
            return !hub->controller()->loading() && entry && entry->isEnabled();
        }));
        // Taken after the hub's first load has ended, so reading again adds exactly one.
        const int reads =
            server.count(QStringLiteral("GET"), QStringLiteral("/v1/player/learning"));
        entry->click();
        ASSERT_TRUE(waitUntil([&] { return pushedScreens.last().first == kArcadePlatformScreen; }));
        const QVariantMap& o = pushedScreens.last().second;
        EXPECT_EQ(o.value(QStringLiteral("initialTab")).toString(),
                  QString::fromLatin1(row.section));
        EXPECT_EQ(o.value(QString::fromLatin1(row.chosen)).toString(), QString::fromLatin1(row.id));
        // The other kind's key has to be missing altogether, not present with an empty value.
        EXPECT_FALSE(o.contains(QString::fromLatin1(row.notChosen)));
        // A pack or check travels by its id alone; the practice launch is for a single game.
        EXPECT_FALSE(o.contains(QString::fromLatin1(arcade::kArcadeInitialPractice.name)));
        pump(20);
        EXPECT_EQ(server.count(QStringLiteral("GET"), QStringLiteral("/v1/player/learning")), reads)
            << "the page reads again only once the arcade closed";
        closeArcade(2);
        EXPECT_TRUE(waitUntil([&] {
            return server.count(QStringLiteral("GET"), QStringLiteral("/v1/player/learning")) ==
                   reads + 1;
        }));
        // Deleted before the next row, so no earlier hub can read along and disturb its count.
        hub.reset();
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 1; }));
    }

    // The galaxy: the language slice's page plays its round again.
    ASSERT_TRUE(
        waitUntil([&] { return !screen->controller().loading() && !screen->controller().busy(); }));
    screen->openProgressPage();
    pump(10);
    const LearningHubArguments galaxy = hubArguments();
    // Marks the galaxy, where the packs and checks pages had it false. This page is also told the
    // child's id and name.
    EXPECT_TRUE(galaxy.childView);
    EXPECT_EQ(galaxy.section, QStringLiteral("insights"));
    EXPECT_EQ(galaxy.playerId, std::optional<QString>(QStringLiteral("kiran")));
    EXPECT_EQ(galaxy.playerName, std::optional<QString>(QStringLiteral("Kiran")));
    LearningHubScreen* hub = nullptr;
    // Pushed this time, so the navigator owns it. With the label below it the depth is now 3, the
    // value closeArcade waits for.
    navigator->push([&] { return hub = new LearningHubScreen(galaxy); });
    ASSERT_TRUE(waitUntil([&] { return !hub->controller()->loading(); }));
    ASSERT_NE(hub->storyOverview(), nullptr);
    // Opens the slice in which the served word_rocket round is found; its one details page holds
    // the practise button.
    hub->storyOverview()->explore(arcade::DevelopmentalSection::language);
    ASSERT_EQ(hub->storyOverview()->openDetails().size(), 1);
    auto* practise = hub->storyOverview()->openDetails().first()->findChild<QPushButton*>(
        QStringLiteral("learning-practise"));
    ASSERT_NE(practise, nullptr);
    const QString results = QStringLiteral("/v1/player/learning/results");
    const int reads = server.count(QStringLiteral("GET"), results);
    practise->click();
    ASSERT_TRUE(waitUntil([&] { return pushedScreens.last().first == kArcadePlatformScreen; }));
    // The hub has a busy state of its own, held while the arcade is open. The results are read
    // again before it ends, so one more read is expected once it is false.
    EXPECT_TRUE(hub->controller()->busy());
    const QVariantMap& o = pushedScreens.last().second;
    EXPECT_EQ(o.value(QStringLiteral("initialTab")).toString(), QStringLiteral("games"));
    // Level, game and language come from the served round. The label is the same one the missions
    // hub uses for onPlayAtLevel.
    EXPECT_EQ(
        ui::screenArgument(o, arcade::kArcadeInitialPractice),
        arcade::ArcadePracticeLaunch(2, QStringLiteral("word_rocket"),
                                     QStringLiteral("Your practice choice · play at your own pace"),
                                     QStringLiteral("af")));
    closeArcade(3);
    ASSERT_TRUE(waitUntil([&] { return !hub->controller()->busy(); }));
    EXPECT_EQ(server.count(QStringLiteral("GET"), results), reads + 1);
    EXPECT_FALSE(hub->controller()->error().has_value());

    // Built by hand, as no served round has level 99. It goes through the galaxy's own
    // onPlayRound, the callback the practise button leads to.
    LearningResultRow beyond;
    beyond.gameId = QStringLiteral("word_rocket");
    beyond.language = QStringLiteral("en");
    beyond.difficulty = 99;
    const int pushes = pushedScreens.size();
    runTask(hub->controller()->playChildRound(beyond, galaxy.onPlayRound));
    // The refusal ends as the controller's error text and does not escape from the task, and the
    // home must not be left busy by it.
    EXPECT_EQ(hub->controller()->error(), std::optional<QString>(learning_hub_text::kRoundFailed));
    EXPECT_EQ(pushedScreens.size(), pushes);
    EXPECT_FALSE(screen->controller().busy());
}

// The scope is itself JSON text, an array of three strings; the raw literal saves escaping its
// quotes.
QCoro::Task<std::optional<QString>> screenJournalScope() {
    co_return QStringLiteral(R"(["child","tenant-a","centre-a"])");
}

// A loaded home binds the learning sync for its arcade player, which uploads what the journal
// holds; a home that is gone disposes it.
TEST_F(PlayerModeScreenTest, ALoadedHomeUploadsItsPlayersJournalledRounds) {
    // The links below keep a bare pointer to this database, so it has to outlive everything that
    // uses the journals.
    test::TempDatabase database;
    arcade::ArcadeJournalLinks links;
    links.database = &database.helper();
    links.preferences = prefs.get();
    links.resolveScope = [] { return screenJournalScope(); };
    // A fixed clock two hours after the round was completed, so the round's age does not depend on
    // the day of the run.
    links.now = [] { return arcade::ArcadeTime::parseIso(QStringLiteral("2024-05-01T12:00:00Z")); };
    journals = std::make_shared<arcade::ArcadeJournals>(std::move(links));
    // Writes through the same journals the screen will be given, so the round is already waiting
    // when the home loads.
    const arcade::ArcadePlatformStore store =
        runTask(arcade::ArcadePlatformStore::forPlayer(journals, QStringLiteral("kiran")));
    arcade::ArcadeGameSession round;
    round.sessionId = QStringLiteral("round-1");
    round.playerId = QStringLiteral("kiran");
    round.gameId = QStringLiteral("hangman");
    round.completedAt = arcade::ArcadeTime::parseIso(QStringLiteral("2024-05-01T10:00:00Z"));
    // 60 times 1000000 microseconds is one minute, in step with durationMs 60000.
    round.startedAt = round.completedAt.plusMicros(-qint64(60) * 1000000);
    round.durationMs = 60000;
    round.attempts = 8;
    round.correct = 6;
    round.incorrect = 2;
    runTask(store.saveSession(round));

    server.on(QStringLiteral("GET"), kScreenHomePath,
              FakeResponse::json(200, screenKiranHome(screenRiverside())));
    // Names the learner by the service's id and by the plain player id that the journalled round
    // carries.
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/player/learning"),
              FakeResponse::json(200, Json{{"learnerId", "family_player:kiran"},
                                           {"learnerAliases", {"family_player:kiran", "kiran"}}}));
    // The accepted entry is the session id with "practice:" in front. After this answer the round
    // should no longer be pending.
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/player/learning/results"),
              FakeResponse::json(200, Json{{"learnerId", "family_player:kiran"},
                                           {"accepted", {"practice:round-1"}}}));
    PlayerModeScreen* screen = open();
    settle(screen);
    ASSERT_TRUE(waitUntil([&] {
        return server.count(QStringLiteral("POST"),
                            QStringLiteral("/v1/player/learning/results")) == 1;
    }));
    // The sync is a child of the screen and is deleted with it.
    auto* sync = screen->findChild<PlayerLearningSync*>();
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->arcadeId(), "kiran");
    // The request reaching the server is not the end: the answer still has to be entered in the
    // journal, so this is waited for separately.
    EXPECT_TRUE(waitUntil([&] { return runTask(store.pendingLearning()).isEmpty(); }));
    // The window is a fixture member and `database` a local. Left to TearDown, the screen and its
    // sync would outlive the database they reach through the journals.
    window.reset();
}

} // namespace
} // namespace tessaly::family
