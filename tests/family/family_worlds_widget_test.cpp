/*
 * Builds the child's home page, the learning world pages and their smaller parts as real widgets,
 * then checks them through object names, texts, sizes and clicks. Each test takes a page from
 * worldsPage, which carries the language and window size, puts a widget on it and looks up its
 * children by name, so those names are part of what is tested. Text scale and session scope are
 * process-wide, so the fixture resets them around each test. Logos come from a local server
 * through a transport that counts its requests. Layout expectations sit just on either side of the
 * widths and text scales where the arrangement changes.
 */
#include "app/core/platform/ui_platform.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/home_lesson_card.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/screens/family_presentation/provider_mark.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/text_label.h"
#include "family_test_transport.h"
#include "tests/components/components_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_paths.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Every test starts with fresh scope state and its own set of component services. Widgets made in
// a test body are destroyed before TearDown runs and before the components go, so they can use the
// services for their whole life.
class FamilyWorldsWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        SessionScopeChanges::resetForTests();
        components = std::make_unique<test::Components>();
        // The application's own logo is read from the source tree.
        utils::AssetManifestCache::setBundleFolder(test::sourceDir());
    }
    widgets::LearnerComponentServices services() { return components->services(); }
    std::unique_ptr<test::Components> components;
    void TearDown() override {
        // Several tests override the text scale and leave it set, and without this reset the next
        // test would lay out its widgets at that scale.
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        SessionScopeChanges::resetForTests();
    }
};

// The page owns whatever is parented to it, so tests create widgets with new and keep only raw
// pointers. The language is set before any child exists. The page is not shown here: a test that
// needs resize events has to show it itself.
std::unique_ptr<QWidget> worldsPage(const QString& language, QSize size = QSize(1280, 800)) {
    auto page = std::make_unique<QWidget>();
    page->setProperty(ui::kOpeningLanguageProperty, language);
    page->resize(size);
    new QVBoxLayout(page.get());
    return page;
}

// A missing label and a label with empty text both give an empty string, and a hidden label still
// returns its text. Tests that care about presence look for the widget itself.
QString visibleLabel(const QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// Grade 0 is a real value and reads as "Grade R" on the page. The calendar callback is left empty
// unless asked for, and its presence decides whether the third entry is the calendar or the
// worlds.
KidHomeInput kiranHome(bool calendar) {
    KidHomeInput in;
    in.name = QStringLiteral("Kiran");
    in.summary = QStringLiteral("2 missions today");
    in.schoolGrade = 0;
    in.xp = 120;
    in.razurText = QStringLiteral("12.5");
    in.onMissions = [] {};
    in.onRewards = [] {};
    in.onHero = [] {};
    in.onPlay = [] {};
    in.onWorlds = [] {};
    if (calendar)
        in.onCalendar = [] {};
    return in;
}

// The key ends up in the object name of the bubble, so "centre" is found as "world-centre", and
// the status becomes its subtitle.
LearningWorld world(const char* key, const char* name, const char* status = "Connected learning") {
    LearningWorld w;
    w.key = QString::fromUtf8(key);
    w.name = QString::fromUtf8(name);
    w.status = QString::fromUtf8(status);
    w.colour = QColor(0x9B, 0xDC, 0xFF);
    return w;
}

// Encodes a plain picture of the given size in memory, so that the server can hand out a real PNG
// whose proportions the test knows.
QByteArray pngOf(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

} // namespace

TEST_F(FamilyWorldsWidgetTest, KidHomeChoosesItsLayoutFromTheWindow) {
    struct Case {
        const char* what;
        QSize size;
        double scale;
        bool calendar;
        bool desktop;
        const char* third; // the third entry's key
        const char* missionsSubtitle;
        bool walletBelow;
    };
    // The desktop layout needs both width and normal text: 1000 pixels is too narrow, and 1280 at
    // scale 1.7 falls back to bubbles as well. On a phone the height decides: 390 by 700 is
    // compact, with the short missions text and the wallet below the bubbles, and 390 by 800 is
    // not.
    const Case cases[] = {
        {"desktop with a calendar",
         {1280, 800},
         1.0,
         true,
         true,
         "kid-calendar",
         "2 missions today",
         false},
        {"desktop without a calendar",
         {1280, 800},
         1.0,
         false,
         true,
         "kid-worlds",
         "2 missions today",
         false},
        {"narrower than the workspace",
         {1000, 800},
         1.0,
         true,
         false,
         "kid-calendar",
         "2 missions today",
         false},
        {"large text", {1280, 800}, 1.7, false, false, "kid-worlds", "2 missions today", false},
        {"compact phone", {390, 700}, 1.0, false, false, "kid-worlds", "Things to do", true},
        {"tall phone", {390, 800}, 1.0, true, false, "kid-calendar", "2 missions today", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scale has to be in place before KidHome is built, since its layout is read straight
        // after construction.
        platform::overrideUiSettings(c.scale, std::nullopt);
        auto page = worldsPage(QStringLiteral("en"), c.size);
        auto* home = new KidHome(kiranHome(c.calendar), services(), page.get());
        page->layout()->addWidget(home);
        EXPECT_EQ(home->desktopLayout(), c.desktop);
        EXPECT_EQ(home->findChild<QWidget*>(QString::fromUtf8(c.third)) != nullptr, true);
        EXPECT_EQ(visibleLabel(home, QStringLiteral("kid-home-grade")),
                  QStringLiteral("School grade: Grade R"));
        // The two layouts exclude each other: four action cards and no bubbles on a desktop, four
        // bubbles otherwise. The rest of the loop looks at bubbles only, so a desktop case ends
        // here.
        if (c.desktop) {
            EXPECT_EQ(home->findChildren<FamilyActionCard*>().size(), 4);
            EXPECT_TRUE(home->findChildren<FamilyBubble*>().isEmpty());
            auto* missions = home->findChild<FamilyActionCard*>(QStringLiteral("kid-do"));
            ASSERT_NE(missions, nullptr);
            EXPECT_EQ(missions->subtitle(), QString::fromUtf8(c.missionsSubtitle));
            continue;
        }
        const auto bubbles = home->findChildren<FamilyBubble*>();
        ASSERT_EQ(bubbles.size(), 4);
        QStringList order;
        // The bubbles may be spread over several groups, so the order is gathered group by group
        // and then compared as one list.
        for (auto* group : home->findChildren<FamilyBubbleGroup*>())
            for (auto* b : group->bubbles())
                order << b->objectName();
        EXPECT_EQ(order,
                  (QStringList{"kid-play", "kid-do", QString::fromUtf8(c.third), "kid-rewards"}));
        auto* missions = home->findChild<FamilyBubble*>(QStringLiteral("kid-do"));
        EXPECT_EQ(missions->input().subtitle.value_or(QString()),
                  QString::fromUtf8(c.missionsSubtitle));
        EXPECT_EQ(missions->input().diameter, 108);
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(c.third) == "kid-calendar") {
            auto* third = home->findChild<FamilyBubble*>(QStringLiteral("kid-calendar"));
            EXPECT_EQ(third->input().title, QStringLiteral("Schedule"));
            EXPECT_EQ(third->input().subtitle.value_or(QString()),
                      QStringLiteral("My plans & lessons"));
        }
        // The wallet stands above the bubbles, or below them on a compact screen.
        auto* column = home->findChild<QWidget*>(QStringLiteral("kid-home-bubbles"))->layout();
        // indexOf gives -1 for a widget that is not directly in this layout, and the check below
        // stops the test before a missing wallet could pass as standing above the bubbles.
        const int wallet = column->indexOf(home->findChild<KidWallet*>());
        const int group = column->indexOf(home->findChild<FamilyBubbleGroup*>());
        ASSERT_GE(wallet, 0);
        EXPECT_EQ(wallet > group, c.walletBelow);
    }
}

TEST_F(FamilyWorldsWidgetTest, KidHomeRelaysOutWhenTheWindowShrinks) {
    auto page = worldsPage(QStringLiteral("en"));
    auto* home = new KidHome(kiranHome(false), services(), page.get());
    page->layout()->addWidget(home);
    // Qt holds back resize events for a hidden window, so the page must be visible before it
    // shrinks.
    page->show();
    ASSERT_TRUE(home->desktopLayout());
    page->resize(900, 720);
    // Gives the event loop time to deliver the resize and any work posted by it before the layout
    // is read again.
    QTest::qWait(20);
    EXPECT_FALSE(home->desktopLayout());
    // The old cards must be gone from the widget tree, not merely hidden, because findChildren
    // returns hidden widgets too.
    EXPECT_EQ(home->findChildren<FamilyActionCard*>().size(), 0);
}

TEST_F(FamilyWorldsWidgetTest, FamilyFlowColumnsAndLockedCards) {
    struct Case {
        int width;
        int columns;
        int cell;
    };
    // The second column appears at exactly 680 pixels. The gap of 16 is taken off first, so each
    // cell is (680 - 16) / 2 = 332 wide and the second card starts at 332 + 16 = 348. One pixel
    // less gives a single column of the full 679.
    for (const Case& c : {Case{679, 1, 679}, Case{680, 2, 332}}) {
        SCOPED_TRACE(c.width);
        std::vector<QWidget*> cards;
        for (int i = 0; i < 3; ++i)
            cards.push_back(new FamilyActionCard(
                QStringLiteral("Card"), QStringLiteral("Sub"), {}, [] {}, Qt::cyan));
        FamilyFlow flow(cards);
        flow.resize(c.width, flow.heightForWidth(c.width));
        flow.show();
        EXPECT_EQ(flow.columns(), c.columns);
        EXPECT_EQ(flow.cellWidth(), c.cell);
        EXPECT_EQ(cards[1]->width(), c.cell);
        EXPECT_EQ(cards[1]->x(), c.columns == 2 ? c.cell + 16 : 0);
    }
    int taps = 0;
    FamilyActionCard open(
        QStringLiteral("Open"), {}, {}, [&taps] { ++taps; }, Qt::cyan);
    // A card without an action counts as locked: it is disabled and carries the lock label, so its
    // click does nothing and the count stays at 1.
    FamilyActionCard locked(QStringLiteral("Locked"), {}, {}, {}, Qt::cyan);
    open.click();
    locked.click();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(locked.isEnabled());
    EXPECT_NE(locked.findChild<QLabel*>(QStringLiteral("family-action-card-lock")), nullptr);
    EXPECT_EQ(open.findChild<QLabel*>(QStringLiteral("family-action-card-lock")), nullptr);
}

TEST_F(FamilyWorldsWidgetTest, ProviderMarkFetchesOnlyGoodAddressesAtItsSize) {
    test::FakeHttpServer server;
    server.on(QStringLiteral("GET"), QStringLiteral("/logo.png"),
              test::FakeResponse{200, {{"Content-Type", "image/png"}}, pngOf(400, 200)});
    server.on(QStringLiteral("GET"), QStringLiteral("/broken.png"),
              test::FakeResponse{200, {}, QByteArray("not a picture")});
    // The widget judges the https address it was given, and only then does the transport turn it
    // into http for the local server. The transport is shared by all the cases, which is why its
    // counter is set back to zero in each.
    auto transport = std::make_shared<test::PlainForTestsTransport>();
    const QString https = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    struct Case {
        const char* what;
        QString tenant;
        QString logo;
        bool fetches;
        bool logoShown;
        bool ownFallback;
    };
    // Only an https address with a host and without a user name is fetched. A failed picture and a
    // missing logo both lead to the built-in picture for the tenant "vessa-dravek", while the
    // tenant "t" has none to fall back on.
    const Case cases[] = {
        {"plain http", QStringLiteral("t"),
         QStringLiteral("http://127.0.0.1:%1/logo.png").arg(server.port()), false, false, false},
        {"a user name", QStringLiteral("t"),
         QStringLiteral("https://user@127.0.0.1:%1/logo.png").arg(server.port()), false, false,
         false},
        {"a relative path", QStringLiteral("t"), QStringLiteral("/logo.png"), false, false, false},
        {"a good https address", QStringLiteral("t"), https + QStringLiteral("/logo.png"), true,
         true, false},
        {"a picture that fails", QStringLiteral("vessa-dravek"),
         https + QStringLiteral("/broken.png"), true, false, true},
        {"the application's own centre without a logo", QStringLiteral("vessa-dravek"), QString(),
         false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport->sent = 0;
        LearningProviderMark mark(LearningProviderIdentity(c.tenant, QStringLiteral("Vessa Dravek"),
                                                           QStringLiteral("Ridgeview"), c.logo),
                                  46, Qt::cyan, false, transport);
        EXPECT_EQ(mark.fetching(), c.fetches);
        if (mark.fetching()) {
            // The fetch begins in the constructor but finishes through the event loop, so a spy
            // attached here still catches the signal. It fires for the broken picture too, which
            // makes it a sign of completion, not of success.
            QSignalSpy settled(&mark, &LearningProviderMark::logoSettled);
            ASSERT_TRUE(settled.wait(5000));
        }
        EXPECT_EQ(transport->sent, c.fetches ? 1 : 0);
        EXPECT_EQ(!mark.logo().isNull(), c.logoShown);
        if (c.logoShown) {
            // Decoded no wider than asked: 46 at the test screen's ratio.
            const int asked = providerLogoDecodeWidth(46, mark.devicePixelRatioF());
            EXPECT_EQ(mark.logo().width(), asked);
            // The served picture is 400 by 200, so half the width shows that the proportions were
            // kept: 46 wide would mean 23 high.
            EXPECT_EQ(mark.logo().height(), asked / 2);
        }
        EXPECT_EQ(!mark.fallbackPicture().isNull(), c.ownFallback);
        if (c.ownFallback)
            EXPECT_LE(mark.fallbackPicture().width(),
                      providerLogoDecodeWidth(46, mark.devicePixelRatioF()));
        EXPECT_EQ(mark.accessibleName(), QStringLiteral("Vessa Dravek, Ridgeview"));
        EXPECT_EQ(mark.objectName(), QStringLiteral("provider-logo"));
    }
    // With an empty identity there is no logo to fetch, so no transport is needed. The accessible
    // name falls back to general words, and the glow changes the object name, by which other tests
    // tell a mark that wants attention.
    LearningProviderMark glowing(LearningProviderIdentity({}, {}, {}, {}), 25, Qt::cyan, true,
                                 nullptr);
    EXPECT_EQ(glowing.objectName(), QStringLiteral("provider-logo-attention"));
    EXPECT_EQ(glowing.accessibleName(), QStringLiteral("Your centre"));
}

TEST_F(FamilyWorldsWidgetTest, HomeLessonCardPlaysOnlyWhenEnabled) {
    int plays = 0;
    HomeLessonCardInput in;
    in.homeLesson = Json{{"available", true}, {"isNew", true}};
    in.onPlay = [&plays] { ++plays; };
    in.provider.emplace(QStringLiteral("vessa-dravek"), QStringLiteral("Vessa Dravek"),
                        QStringLiteral("Ridgeview"), QString());
    HomeLessonCard card(in);
    EXPECT_EQ(card.objectName(), QStringLiteral("kid-home-lesson"));
    EXPECT_EQ(card.playButton()->objectName(), QStringLiteral("kid-home-lesson-play"));
    EXPECT_EQ(visibleLabel(&card, QStringLiteral("kid-home-lesson-provider")),
              QStringLiteral("Ridgeview"));
    ASSERT_NE(card.mark(), nullptr);
    card.playButton()->click();
    EXPECT_EQ(plays, 1);
    // A saved copy of the lesson keeps the play button in view but disabled, so the second click
    // must leave the count at 1.
    in.showingSaved = true;
    card.setInput(in);
    EXPECT_FALSE(card.playButton()->isEnabled());
    card.playButton()->click();
    EXPECT_EQ(plays, 1);
    // The same input is changed and handed over again, with the play callback still set. The
    // completed state alone hides the button, and resetting the provider removes the mark that an
    // earlier setInput had shown.
    in.homeLesson = Json{{"completed", true}};
    in.provider.reset();
    card.setInput(in);
    EXPECT_TRUE(card.playButton()->isHidden());
    EXPECT_EQ(card.mark(), nullptr);
    EXPECT_EQ(visibleLabel(&card, QStringLiteral("kid-home-lesson-title")),
              QStringLiteral("Submitted"));
}

TEST_F(FamilyWorldsWidgetTest, PortalKeepsOneBubblePerKeyAndItsConnectButton) {
    auto page = worldsPage(QStringLiteral("en"));
    LearningWorld a = world("centre", "A");
    LearningWorld other = world("other", "Other");
    LearningWorld b = world("centre", "B");
    b.provider.emplace(QStringLiteral("t"), QStringLiteral("B"), QStringLiteral("Ridgeview"),
                       QString());
    // Two worlds share the key "centre". The later one replaces the contents, while the place of
    // the first is kept, so the bubble titled "B" comes before "Other". The empty connect callback
    // leaves the button visible but disabled.
    auto* portal = new LearningWorldPortal({a, other, b}, {}, {}, page.get());
    page->layout()->addWidget(portal);
    const auto bubbles = portal->findChildren<FamilyBubble*>();
    ASSERT_EQ(bubbles.size(), 2);
    auto* first = portal->findChild<LearningWorldBubbles*>()->bubbles().front();
    EXPECT_EQ(first->objectName(), QStringLiteral("world-centre"));
    EXPECT_EQ(first->input().title, QStringLiteral("B"));
    // The subtitle is the status of the world, even though this world also has a provider with a
    // branch name of its own.
    EXPECT_EQ(first->input().subtitle.value_or(QString()), QStringLiteral("Connected learning"));
    ASSERT_NE(portal->connectButton(), nullptr);
    EXPECT_FALSE(portal->connectButton()->isEnabled());
    EXPECT_EQ(portal->connectButton()->text(), QStringLiteral("Connect a Vadevera Varuv"));

    auto empty = worldsPage(QStringLiteral("en"));
    int connects = 0;
    auto* none = new LearningWorldPortal(
        {}, [&connects] { ++connects; }, {}, empty.get());
    // The empty state may carry its title under either of two object names, and the check passes
    // as soon as one of them has text.
    EXPECT_EQ(visibleLabel(none, QStringLiteral("family-empty-title")).isEmpty() &&
                  visibleLabel(none, QStringLiteral("zovu-empty-title")).isEmpty(),
              false);
    none->connectButton()->click();
    EXPECT_EQ(connects, 1);
}

TEST_F(FamilyWorldsWidgetTest, WorldPageShowsWhatTheWorldHas) {
    struct Case {
        const char* what;
        bool lessonCard;
        bool action;
        const char* providerName;
        bool unavailable;
        bool providerLine;
    };
    // The unavailable notice appears only when there is neither a lesson card nor an action. The
    // provider line appears only when the provider has a name that differs from the world's:
    // "Dravek Group" is shown, while "Vessa Dravek" would repeat the title and an empty name has
    // nothing to say.
    const Case cases[] = {
        {"a lesson card and no actions", true, false, "Vessa Dravek", false, false},
        {"nothing to show", false, false, "Dravek Group", true, true},
        {"one action", false, true, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = worldsPage(QStringLiteral("en"));
        LearningWorld w = world("w", "Vessa Dravek");
        w.provider.emplace(QStringLiteral("vessa-dravek"), QString::fromUtf8(c.providerName),
                           QStringLiteral("Ridgeview"), QString());
        if (c.lessonCard)
            w.lessonCard = HomeLessonCardInput{Json{{"available", true}}, [] {}, false, false, {}};
        if (c.action)
            w.actions.push_back({{},
                                 QStringLiteral("reports"),
                                 QStringLiteral("Reports"),
                                 QStringLiteral("Read them"),
                                 {},
                                 [] {}});
        auto* screen = new LearningWorldScreen(w, {}, page.get());
        page->layout()->addWidget(screen);
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("learning-world-unavailable")) !=
                      nullptr,
                  c.unavailable);
        EXPECT_EQ(screen->findChild<HomeLessonCard*>() != nullptr, c.lessonCard);
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("world-action-reports")) != nullptr,
                  c.action);
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("learning-world-provider")) != nullptr,
                  c.providerLine);
        EXPECT_EQ(visibleLabel(screen, QStringLiteral("learning-world-scope")),
                  QStringLiteral("Lessons, schedules and reports stay with this learning "
                                 "provider."));
    }
}

TEST_F(FamilyWorldsWidgetTest, ScopeChangesCloseTheWorlds) {
    // Counts the taps that reach the action on the page. A tap on a bubble leaves its trace in
    // lastOpened instead, so the two are checked separately.
    int opened = 0;
    LearningWorld w = world("w", "Vessa Dravek");
    w.actions.push_back(
        {{}, QStringLiteral("schedule"), QStringLiteral("Schedule"), {}, {}, [&opened] {
             ++opened;
         }});
    auto page = worldsPage(QStringLiteral("en"));
    auto* screen = new LearningWorldScreen(w, {}, page.get());
    auto* bubbles = new LearningWorldBubbles({w}, {}, page.get());
    page->layout()->addWidget(screen);
    page->layout()->addWidget(bubbles);
    auto* action = screen->findChild<FamilyActionCard*>(QStringLiteral("world-action-schedule"));
    ASSERT_NE(action, nullptr);

    // A credential change that does not raise the revision still blocks every tap.
    SessionScopeChanges::beginCredentialChange({.notifyPresentation = false});
    // Both taps fall between begin and end and must be dropped, not queued: after the end the
    // count goes from 0 to 1, not to 2. The page must not claim that the account changed, because
    // the block is only temporary.
    action->click();
    bubbles->bubbles().front()->click();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(bubbles->lastOpened().isEmpty());
    EXPECT_FALSE(screen->showsChanged());
    SessionScopeChanges::endCredentialChange({.notifyPresentation = false});
    action->click();
    bubbles->bubbles().front()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(bubbles->lastOpened(), QStringLiteral("w"));

    // A sign-out shows the account-changed text at once, and signing in does not undo it.
    SessionScopeChanges::sessionChanged(false);
    EXPECT_TRUE(screen->showsChanged());
    EXPECT_EQ(visibleLabel(screen, QStringLiteral("learning-world-changed")),
              QStringLiteral("Your account changed. Reopen your Vadevera Varuv."));
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(screen->showsChanged());
    // The bubble was built before the sign-out and stays dead after the new sign-in. Its earlier
    // "w" has been cleared, and this tap must not set it again.
    bubbles->bubbles().front()->click();
    EXPECT_TRUE(bubbles->lastOpened().isEmpty());
    EXPECT_EQ(opened, 1);

    // A portal built after the new sign-in goes through the same sequence, to show that it also
    // keeps the changed text until it is opened afresh.
    auto later = worldsPage(QStringLiteral("en"));
    auto* portal = new LearningWorldPortal({w}, {}, {}, later.get());
    SessionScopeChanges::sessionChanged(false);
    EXPECT_TRUE(portal->showsChanged());
    SessionScopeChanges::sessionChanged(true);
    EXPECT_TRUE(portal->showsChanged());
}

TEST_F(FamilyWorldsWidgetTest, AfrikaansHeadingAndUpdateLabel) {
    // The language comes from the page alone, so the portal has to be parented to this page for
    // the Afrikaans texts to appear.
    auto page = worldsPage(QStringLiteral("af"));
    LearningWorld w = world("w", "Vessa Dravek");
    w.needsAttention = true;
    auto* portal = new LearningWorldPortal({w}, {}, {}, page.get());
    page->layout()->addWidget(portal);
    auto* heading =
        portal->findChild<ZovuSection*>(QStringLiteral("learning-world-portal-heading"));
    ASSERT_NE(heading, nullptr);
    bool found = false;
    // The heading holds several labels without a name to tell them apart, so any one of them with
    // the right text will do.
    for (auto* label : heading->findChildren<QLabel*>())
        found = found || label->text() == QString::fromUtf8("Leerwêrelde");
    EXPECT_TRUE(found);
    auto* bubble = portal->findChild<FamilyBubble*>(QStringLiteral("world-w"));
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(
        FamilyBubble::accessibleLabel(bubble->input()).contains(QStringLiteral("Nuwe leerwerk")));
    // The bubble has a glowing mark although this world has no provider, so the attention state
    // alone decides the name.
    EXPECT_NE(bubble->findChild<LearningProviderMark*>(QStringLiteral("provider-logo-attention")),
              nullptr);
}

TEST_F(FamilyWorldsWidgetTest, HeroAndCardFollowWidthAndTextScale) {
    struct Case {
        int width;
        double scale;
        bool heroSide;
        bool cardStacked;
    };
    // At normal text size the hero goes side by side from 215 pixels up, and 214 is one too few.
    // Larger text undoes that even at 300 pixels. The card keeps its row at 1.4 and stacks at 1.6,
    // so the two widgets do not share one limit.
    const Case cases[] = {{215, 1.0, true, false},
                          {214, 1.0, false, false},
                          {300, 1.4, false, false},
                          {300, 1.6, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.scale);
        platform::overrideUiSettings(c.scale, std::nullopt);
        // A window of its own, so its resize arrives at once.
        KidSpaceHero hero(
            services(), QStringLiteral("Kiran"), std::nullopt, std::nullopt, [] {}, false);
        hero.resize(c.width, 200);
        hero.show();
        EXPECT_EQ(hero.sideBySide(), c.heroSide);
        EXPECT_EQ(visibleLabel(&hero, QStringLiteral("kid-space-hero-label")),
                  QStringLiteral("MY SPACE"));
        // The card is neither resized nor shown, so its stacking here follows from the text scale
        // alone.
        FamilyActionCard card(
            QStringLiteral("Play"), QStringLiteral("Games"), {}, [] {}, Qt::cyan);
        EXPECT_EQ(card.stacked(), c.cardStacked);
    }
    // The page must be declared before the hero that gets it as parent. Locals die in reverse
    // order, so the hero detaches itself first; the other way round, the page would delete an
    // object that lives on the stack.
    auto page = worldsPage(QStringLiteral("en"));
    KidSpaceHero compact(services(), QStringLiteral("Kiran"), std::nullopt, std::nullopt, {}, true,
                         page.get());
    EXPECT_EQ(compact.findChild<QLabel*>(QStringLiteral("kid-space-hero-explore")), nullptr);
    int taps = 0;
    FamilyDestination destination(QStringLiteral("Reports"), QStringLiteral("Read"), {},
                                  [&taps] { ++taps; });
    destination.click();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(destination.accessibleName(), QStringLiteral("Reports"));
}

// The remembered heights never outlive what they were measured with: after each change the
// label answers as a plain label does, at a width it had already been asked.
TEST_F(FamilyWorldsWidgetTest, WrappedLabelHeightsFollowEveryChange) {
    struct Case {
        const char* name;
        std::function<void(QLabel&)> change;
    };
    // The changes capture this text by reference, so it has to outlive the table below.
    const QString words =
        QStringLiteral("Tap a colour. Explore your games, rounds and discoveries.");
    const Case cases[] = {
        {"longer text", [&words](QLabel& l) { l.setText(words + QStringLiteral(" ") + words); }},
        {"larger font",
         [](QLabel& l) {
             // The change goes through a copy, because font() gives no way to modify the label's
             // own font in place.
             QFont f = l.font();
             f.setPixelSize(30);
             l.setFont(f);
         }},
        {"style sheet font",
         [](QLabel& l) { l.setStyleSheet(QStringLiteral("font-size: 28px;")); }},
        {"margin", [](QLabel& l) { l.setMargin(20); }},
        {"indent", [](QLabel& l) { l.setIndent(60); }},
        {"no wrap", [](QLabel& l) { l.setWordWrap(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TextLabel wrapped(words);
        QLabel plain(words);
        // The cast gives both pointers one type, without which the list in the braces could not be
        // deduced.
        for (QLabel* label : {static_cast<QLabel*>(&wrapped), &plain}) {
            label->setWordWrap(true);
            label->ensurePolished();
        }
        // Asking at 140 before the change is what puts a height into the label's memory. Without
        // this call there would be nothing stale to find afterwards.
        const int before = wrapped.heightForWidth(140);
        ASSERT_EQ(before, plain.heightForWidth(140));
        c.change(wrapped);
        c.change(plain);
        // Polishing applies a new style sheet to the font, so both labels are measured in their
        // final state.
        wrapped.ensurePolished();
        plain.ensurePolished();
        EXPECT_EQ(wrapped.heightForWidth(140), plain.heightForWidth(140));
        // Shows that the change really altered the height. If it had not, a label that still
        // answered from memory would agree with the plain one and the case would prove nothing.
        EXPECT_NE(wrapped.heightForWidth(140), before);
    }
}
