/*
 * Drives a ZovuHub widget against a fake family server and checks what the user would see, which
 * requests go out and which screens open. The server's answers are mutable JSON members, so a test
 * sets them, calls open(), and later changes them and calls refreshView() to play a change on the
 * service. Screens the hub opens by name become empty stub pages whose names and options are
 * recorded. Because the hub works asynchronously, checks come after a waitUntil on a state or
 * after a pump of the event loop. Answers and services that the first read depends on have to be
 * in place before open().
 */
#include "app/features/family_calendar/calendar_entry_json.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_learning/practice_workspace.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_family_selection.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/gamification/progress_changes.h"
#include "app/screens/family_calendar/shared_calendar_screen.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_kit/zovu_hub_sheet.h"
#include "app/screens/family_missions/zovu_catalogue_sheet.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_missions/zovu_more_page.h"
#include "app/screens/family_team_shop/team_shop_screen.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "tests/family/zovu_fixture.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

// The two homes differ in the player part of the path alone, so a request count on one path tells
// whose home was read. The command endpoint is the same path with "/commands" added.
const QString kKiranHome = QStringLiteral("/v1/families/fam-1/players/kiran/zovu");
const QString kMayaHome = QStringLiteral("/v1/families/fam-1/players/maya/zovu");

// The id comes back in widget names and request paths: "kiran" gives the orb "child-orb-kiran".
FamilyPlayer zovuTestPlayer(const char* id, const char* name) {
    FamilyPlayer p;
    p.playerId = QString::fromLatin1(id);
    p.displayName = QString::fromLatin1(name);
    p.sourceKind = QStringLiteral("personal");
    return p;
}

// The id shows up in two places the tests search for: "m1" with occurrence 0 gives the card
// "mission-m1-0" and the title "Mission m1". The status decides which filter lists the mission; a
// "PENDING" one is looked up under kIncomplete.
Json zovuTestMission(const char* id, const char* status, int stars = 5,
                     const char* verification = "parent_review") {
    return Json{{"id", id},
                {"occurrence", 0},
                {"title", std::string("Mission ") + id},
                {"description", "Do it"},
                {"stars", stars},
                {"status", status},
                {"verification", verification},
                {"activity", {{"kind", "home"}}}};
}

// One test may call open() several times, for example once per table row. Each call replaces the
// harness and hub, while the server, request counts, recorded pushes and services carry on, so a
// loop has to clear or re-read whatever it compares.
class ZovuHubTest : public test::FamilyClientTest, public test::ZovuJournalFixture {
protected:
    // Microseconds. Time stands still until a test moves it: 40 seconds later is this value plus
    // 40 * 1'000'000.
    std::int64_t clockMicros = 1'800'000'000'000'000;
    // The GET handlers read these two when a request arrives. Assigning one changes nothing on
    // screen until the hub reads its home again.
    Json kiran;
    Json maya;
    // Bodies of the commands posted for Kiran, in order of arrival. Commands for Maya do not land
    // here, which lets a test prove that nothing was sent for the wrong child.
    QList<Json> commands;
    // When empty, a command gets the default 200 answer from SetUp. Set it to fail a command or to
    // change the home as a result of one.
    std::function<test::FakeResponse(const Json&)> answerCommand;
    // Names of the screens opened through the navigator's page factory. The hub is pushed with its
    // own builder and so is not listed.
    QStringList pushed;
    // Runs parallel to the pushed names: the options at an index belong to the name at that index,
    // so the two are cleared together when a loop reads the first entry.
    QList<QVariantMap> pushedOptions;
    // Filled just for a moment inside open(), which releases it to the harness. Afterwards it is
    // null, and nav() is the way to reach the navigator.
    std::unique_ptr<app::Navigator> navigator;
    std::unique_ptr<test::WidgetHarness> harness;
    // A guarded pointer, because the hub goes away with its harness. It then reads as null, and
    // find() returns null instead of searching a dead widget.
    QPointer<ZovuHub> hub;

    void SetUp() override {
        FamilyClientTest::SetUp();
        // The lambda reads the member at each call, so adding to clockMicros is enough to make
        // time pass for the hub.
        ZovuPresentationCache::setClockForTests([this] { return clockMicros; });
        // The mission ids differ between the children, so a card's name also tells whose home is
        // on screen.
        kiran = home(Json::array({zovuTestMission("m1", "ACTIVE")}));
        maya = home(Json::array({zovuTestMission("m9", "ACTIVE")}));
        server.on(QStringLiteral("GET"), kKiranHome, [this](const test::RecordedRequest&) {
            return test::FakeResponse::json(200, kiran);
        });
        server.on(QStringLiteral("GET"), kMayaHome, [this](const test::RecordedRequest&) {
            return test::FakeResponse::json(200, maya);
        });
        // Answers for Kiran's endpoint. A test that sends something for Maya registers hers
        // itself.
        server.on(QStringLiteral("POST"), kKiranHome + QStringLiteral("/commands"),
                  [this](const test::RecordedRequest& r) {
                      // Recorded before the answer is chosen, so a command that gets a 503 is
                      // counted as well.
                      commands.append(r.json());
                      if (answerCommand)
                          return answerCommand(r.json());
                      // The default plays a mission that was started: it echoes the requested id
                      // with the status "ACTIVE".
                      return test::FakeResponse::json(
                          200,
                          Json{{"item", {{"id", r.json()["missionId"]}, {"status", "ACTIVE"}}}});
                  });
    }
    void TearDown() override {
        // The widgets go first, so that no hub is still alive while the base fixture takes down
        // what it was built on.
        harness.reset();
        FamilyClientTest::TearDown();
    }

    // The smallest home the tests need: one page of missions with no further page, 40 in the
    // allowance and 10 earned. Tests add optional sections such as "history", "rewards" or
    // "capabilities" by key afterwards. Calling this again starts from scratch, so added keys and
    // a changed cursor are lost and have to be set again.
    static Json home(Json missions) {
        return Json{{"format", "zovu-home-v1"},
                    {"player", {{"playerId", "kiran"}}},
                    {"allowance", {{"balance", 40}, {"revision", 3}}},
                    {"earned", {{"balance", 10}}},
                    {"missions", {{"items", std::move(missions)}, {"nextCursor", nullptr}}}};
    }

    // Arguments of a parent's hub with Kiran in view. With players at 2 the list is Kiran then
    // Maya; with 1 it is Kiran alone. Each call makes its own repository.
    ZovuHubArguments parent(int players = 2) {
        ZovuHubArguments a;
        a.familyId = QStringLiteral("fam-1");
        a.playerId = QStringLiteral("kiran");
        a.playerName = QStringLiteral("Kiran");
        a.repository = std::make_shared<FamilyRepository>(options());
        QList<FamilyPlayer> list{zovuTestPlayer("kiran", "Kiran")};
        if (players > 1)
            list << zovuTestPlayer("maya", "Maya");
        a.players = list;
        return a;
    }

    // Handed to the hub when it is built, so a test fills it before open(). It outlives each hub:
    // what one open() was given, the next gets too, apart from the recovery sources, which are set
    // anew.
    ZovuHubServices services;

    // Builds the navigator, puts it in a fresh harness and pushes the hub on it. The returned
    // reference is good until the next open() or TearDown. Pass false for waitConfirmed to look at
    // the hub before its first answer, or when it has no family.
    ZovuHub& open(ZovuHubArguments args, bool waitConfirmed = true) {
        services.recovery = sources();
        // Stands in for the app's routes. Each named screen is noted with its options and replaced
        // by a plain widget of that name, so a test checks how a screen was asked for without
        // building it.
        navigator = std::make_unique<app::Navigator>(
            nullptr, [this](const QString& name, const QVariantMap& o) {
                pushed << name;
                pushedOptions << o;
                auto* page = new QWidget;
                page->setObjectName(name);
                return page;
            });
        // Taken before release() empties the unique_ptr, since the push below still needs the
        // navigator.
        auto* nav = navigator.get();
        harness = std::make_unique<test::WidgetHarness>(navigator.release());
        // The builder refers to this call's args and moves out of them, so it has to run within
        // open() and just once.
        nav->push(
            [&] {
                hub = new ZovuHub(std::move(args), services, nullptr, QStringLiteral("en"));
                return hub.data();
            },
            QStringLiteral("ZovuHub"));
        if (waitConfirmed) {
            // An EXPECT, because ASSERT macros return without a value and cannot stand in a
            // function that returns a reference. After a timeout the test therefore goes on and
            // reports its own failures too.
            EXPECT_TRUE(test::waitUntil([&] { return hub->controller().canAct(); }));
            test::pump();
        }
        return *hub;
    }

    // The cast holds because open() gives the harness a Navigator as its widget.
    app::Navigator* nav() const { return static_cast<app::Navigator*>(harness->widget()); }

    // Null means either that the hub is gone or that no descendant has this name and type.
    template <class T = QWidget> T* find(const char* name) const {
        return hub ? hub->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Visibility is judged relative to the hub, so a part counts as shown even while the hub
    // itself is covered or not on screen. A part that was never built and one that is hidden both
    // give false, and callers cannot tell them apart.
    bool shown(const char* name) const {
        QWidget* w = find(name);
        return w && w->isVisibleTo(hub);
    }
    // Visible label texts first, then visible button texts, one per line. The order follows the
    // widget tree and not the screen, so callers search it with contains().
    QString texts(QWidget* root) const {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->isVisibleTo(root))
                out << l->text();
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(root))
                out << b->text();
        return out.join(u'\n');
    }
    // A missing label gives an empty string, so a title check fails with a readable message
    // instead of a crash.
    QString title() const {
        auto* label = hub->findChild<QLabel*>(QStringLiteral("zovu-shell-title"));
        return label ? label->text() : QString();
    }
    // Counts from the start of the test, including the read each open() causes. Take the value
    // beforehand and compare the difference.
    int reads(const QString& path = kKiranHome) const {
        return server.count(QStringLiteral("GET"), path);
    }
    // Finds a button by name and presses it as a user could. The assertions inside leave this
    // helper alone, so after a failure here the test body still runs on.
    void click(const char* name) {
        auto* b = find<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        // Qt ignores click() on a disabled button. Without this check the failure would turn up
        // later, as a timeout with no hint of the cause.
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
        test::pump();
    }
};

// ---- the frame -------------------------------------------------------------------------------

TEST_F(ZovuHubTest, TheFrameFollowsThePlayersTheFocusAndTheTab) {
    // The expected orbs are listed in the order of the player list. Bar and newMission tell
    // whether the parent's navigation and the button for a new mission are shown.
    struct Case {
        const char* name;
        int players;
        bool focused;
        QStringList orbs;
        bool bar;
        bool newMission;
    };
    // A single player has nobody to switch to and gets no orbs. A focused hub drops the whole
    // frame, orbs, bar and button.
    const Case cases[] = {
        {"one player", 1, false, {}, true, true},
        {"two players", 2, false, {"child-orb-kiran", "child-orb-maya"}, true, true},
        {"focused", 2, true, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pushed.clear();
        ZovuHubArguments a = parent(c.players);
        // The focused row takes the player list away altogether, so its count of 2 has no effect
        // on the hub. It also asks for a mission to be started at once with a game chosen.
        if (c.focused) {
            a.focused = true;
            a.startMission = true;
            a.initialTab = zovu_tab::kMissions;
            a.missionGame = QStringLiteral("hangman");
            a.players.reset();
        }
        ZovuHub& h = open(a);
        QStringList orbs;
        // Collected by name prefix, so an orb too many or in the wrong order fails the comparison
        // as well as a missing one.
        for (QAbstractButton* b : h.findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(QStringLiteral("child-orb-")))
                orbs << b->objectName();
        EXPECT_EQ(orbs, c.orbs);
        EXPECT_EQ(shown("family-child-orbs"), !c.orbs.isEmpty());
        if (!c.orbs.isEmpty())
            EXPECT_TRUE(find<QAbstractButton>("child-orb-kiran")->isChecked());
        EXPECT_EQ(shown("zovu-parent-bar"), c.bar);
        EXPECT_EQ(shown("zovu-new-mission"), c.newMission);
        if (c.focused) {
            EXPECT_EQ(title(), QStringLiteral("Missions"));
            // Mission creation opens once, with the word game under its planner's id.
            ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
            // Extra turns of the event loop, so that a second opening would have happened before
            // the list is compared.
            test::pump(20);
            EXPECT_EQ(pushed, QStringList{"PlayerPracticeWorkspace"});
            const PracticeWorkspaceInputs workspace =
                ui::screenArgument(pushedOptions.last(), kPracticeWorkspaceInputs);
            // The game went in as "hangman" and has to arrive as "quandra".
            EXPECT_EQ(workspace.initialGame, QStringLiteral("quandra"));
            EXPECT_TRUE(workspace.missionMode);
            // Coming back to the hub must not start the mission creation again: one push before,
            // one after.
            nav()->pop();
            test::pump(20);
            EXPECT_EQ(pushed.size(), 1);
            h.go(zovu_tab::kZovu);
            EXPECT_EQ(title(), QStringLiteral("Raviz"));
            h.go(zovu_tab::kRewards);
            EXPECT_EQ(title(), QStringLiteral("Family Rewards"));
        } else {
            // Outside the focused mode the title stays the same on all six tabs, whereas the
            // focused hub names the tab. Moving between tabs must not open a screen either.
            for (const QString& tab : {zovu_tab::kHome, zovu_tab::kMissions, zovu_tab::kRewards,
                                       zovu_tab::kMore, zovu_tab::kZovu, zovu_tab::kCreate}) {
                h.go(tab);
                EXPECT_EQ(title(), QStringLiteral("My Team")) << tab.toStdString();
            }
            EXPECT_TRUE(pushed.isEmpty());
        }
    }
}

TEST_F(ZovuHubTest, APendingCommandDisablesTheStripAndTheActionsAndShowsTheRetry) {
    // The mission is waiting for the parent, so its card offers a decision to send.
    kiran = home(Json::array({zovuTestMission("m1", "PENDING")}));
    answerCommand = [](const Json&) { return test::FakeResponse::json(503, Json::object()); };
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    // The filter comes first: a pending mission's card is looked up in the list of incomplete
    // missions.
    h.setMissionFilter(zovu_filter::kIncomplete);
    auto* card = find<ZovuExpandableCard>("mission-m1-0");
    ASSERT_TRUE(card);
    // The decision buttons are in the card's body, so the card is opened before one is pressed.
    card->header()->click();
    test::pump();
    click("mission-not-yet");
    // Pending with nothing in flight is the state after the 503: the command is kept for another
    // try, and that is when the retry is offered.
    ASSERT_TRUE(test::waitUntil(
        [&] { return h.controller().pendingCommand().has_value() && !h.controller().sending(); }));
    test::pump(20);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands.first()["decision"], "not_yet");
    EXPECT_TRUE(shown("zovu-pending"));
    // While one command is unsettled the user can neither switch child, begin a mission nor
    // refresh.
    for (const char* name : {"child-orb-maya", "zovu-new-mission", "zovu-refresh"}) {
        auto* b = find<QAbstractButton>(name);
        ASSERT_TRUE(b) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
    }
    // The notice sits at the top of the page, so the page has to be scrolled there for the user to
    // see the retry.
    ASSERT_TRUE(h.scrollArea());
    EXPECT_EQ(h.scrollArea()->verticalScrollBar()->value(), 0);
    // The retry sends the same request again.
    answerCommand = {};
    // The emptied answerCommand brings back the default 200 answer, so this attempt goes through.
    click("zovu-retry-pending");
    ASSERT_TRUE(test::waitUntil([&] { return commands.size() == 2u; }));
    // An equal request id marks the second POST as the same decision sent again, not as a new one.
    EXPECT_EQ(commands[0]["requestId"], commands[1]["requestId"]);
}

TEST_F(ZovuHubTest, ATabKeepsItsOpenCardAndEachPlayerAndTabItsOwnScroll) {
    // Thirty cards make the page taller than the view, so that an offset of 300 can be reached.
    Json many = Json::array();
    for (int i = 0; i < 30; ++i)
        many.push_back(zovuTestMission(("m" + std::to_string(i)).c_str(), "ACTIVE"));
    kiran = home(many);
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    test::pump(20);
    auto* card = find<ZovuExpandableCard>("mission-m0-0");
    ASSERT_TRUE(card);
    card->header()->click();
    test::pump();
    ASSERT_EQ(h.cardGroup()->openId(), QStringLiteral("mission-m0-0"));
    // Going to the tab already in view changes nothing. Leaving it for another, below, closes the
    // card.
    h.go(zovu_tab::kMissions);
    EXPECT_EQ(h.cardGroup()->openId(), QStringLiteral("mission-m0-0"));
    h.scrollArea()->verticalScrollBar()->setValue(300);
    h.go(zovu_tab::kHome);
    EXPECT_FALSE(h.cardGroup()->openId());
    // The offset is stored under the player and the tab together when the tab is left.
    EXPECT_EQ(h.savedOffset(QStringLiteral("kiran"), zovu_tab::kMissions), 300);
    h.go(zovu_tab::kMissions);
    test::pump(20);
    EXPECT_EQ(h.scrollArea()->verticalScrollBar()->value(), 300);
    // Another player starts at the top of the same tab.
    click("child-orb-maya");
    // The switch completes later than the click, so the new player id is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().playerId() == u"maya"; }));
    test::pump(20);
    // The tab carries over to the other child but the offset does not: Kiran's 300 must not apply
    // to Maya's list.
    EXPECT_EQ(h.tab(), zovu_tab::kMissions);
    EXPECT_EQ(h.scrollArea()->verticalScrollBar()->value(), 0);
    // The choice is remembered for the family, beyond this hub.
    EXPECT_EQ(ZovuFamilySelection::last(QStringLiteral("fam-1")), QStringLiteral("maya"));
}

// A long list makes the cards near the view and more as a scroll nears the last one, in the list's
// order, with what follows the list after its last card; a notice keeps the cards it did not
// change, and a changed mission's card shows the change in its place.
TEST_F(ZovuHubTest, ALongListMakesItsCardsNearTheViewAndAChangedMissionShowsInItsPlace) {
    // Long enough that building the whole list at once would break the limit of 60 cards checked
    // below.
    Json many = Json::array();
    for (int i = 0; i < 120; ++i)
        many.push_back(zovuTestMission(("m" + std::to_string(i)).c_str(), "ACTIVE"));
    kiran = home(many);
    // A further page makes the hub offer "more-missions", which serves here as the mark for what
    // comes after the list.
    kiran["missions"]["nextCursor"] = "c2";
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    test::pump(20);
    // Looks the cards up by number and skips those not built yet. An index in the result equals
    // the mission's number as long as the built cards form an unbroken run from m0.
    const auto cards = [&] {
        QList<QWidget*> out;
        for (int i = 0; i < 120; ++i)
            if (QWidget* card = find(("mission-m" + std::to_string(i) + "-0").c_str()))
                out.append(card);
        return out;
    };
    const QList<QWidget*> first = cards();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), 60) << "only the cards near the view are made";
    EXPECT_EQ(first.first()->objectName(), QStringLiteral("mission-m0-0"));
    // Proves that unbroken run: if 20 cards are built, the last has to be m19.
    EXPECT_EQ(first.last()->objectName(), QStringLiteral("mission-m%1-0").arg(first.size() - 1));
    EXPECT_FALSE(find("more-missions")) << "what follows the list waits for its last card";

    QScrollBar* bar = h.scrollArea()->verticalScrollBar();
    // Each jump to the end has more cards built, which in turn moves the end. The limit of 200
    // turns lets a list that stops growing fail the size check instead of looping forever.
    for (int turn = 0; turn < 200 && cards().size() < 120; ++turn) {
        bar->setValue(bar->maximum());
        test::pump();
    }
    test::pump(5);
    const QList<QWidget*> all = cards();
    ASSERT_EQ(all.size(), 120);
    // A lookup by name says nothing about where a card is, so the order on the page is checked by
    // position.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1]->y(), all[i]->y()) << "in the list's order at " << i;
    // This compares pointers: building further cards must not rebuild those already there.
    EXPECT_EQ(all.mid(0, first.size()), first) << "the first cards stay as they were made";
    ASSERT_TRUE(shown("more-missions"));
    EXPECT_GT(find("more-missions")->y(), all.last()->y());

    // A notice that changes nothing keeps every card where it stands.
    Q_EMIT h.controller().changed();
    test::pump();
    // The same widgets at the same indices, so the notice rebuilt nothing.
    EXPECT_EQ(cards(), all);

    // A refresh that changes one mission remakes that card alone, though the hub cannot act
    // while it reads.
    int destroyed = 0;
    // Ends the connections when the test body returns. The cards die later, in TearDown, and would
    // otherwise count into a variable that no longer exists.
    QObject watching;
    // Card 5 is left out because it is the one expected to be replaced.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (i != 5)
            QObject::connect(all[i], &QObject::destroyed, &watching, [&] { ++destroyed; });
    many[5]["title"] = "Read the map";
    kiran = home(many);
    // home() starts with no further page, so the cursor is set again. Otherwise the end of the
    // list would change along with the mission.
    kiran["missions"]["nextCursor"] = "c2";
    // Guarded, because the old card may be deleted and a new one could be given the same address.
    // Once the old card is gone this reads as null, and the comparison below still tells the two
    // apart.
    const QPointer<QWidget> before = all[5];
    h.refreshView();
    // Waits for a different widget carrying the new title, since refreshView() returns before the
    // home has been read.
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* card = find("mission-m5-0");
        return card && card != before && texts(card).contains(QStringLiteral("Read the map"));
    }));
    test::pump(5);
    const QList<QWidget*> after = cards();
    ASSERT_EQ(after.size(), 120);
    for (qsizetype i = 1; i < after.size(); ++i)
        EXPECT_LT(after[i - 1]->y(), after[i]->y()) << "in the list's order at " << i;
    // The neighbours on both sides keep their own texts, so the change did not slip by one place.
    EXPECT_FALSE(texts(after[4]).contains(QStringLiteral("Read the map")));
    EXPECT_TRUE(texts(after[6]).contains(QStringLiteral("Mission m6")));
    for (qsizetype i = 0; i < after.size(); ++i)
        if (i != 5)
            EXPECT_EQ(after[i], all[i]) << "card " << i << " stays the widget it was";
    // Equal pointers alone could hide a card that was deleted and built again at the same address.
    // The count rules that out.
    EXPECT_EQ(destroyed, 0);
}

TEST_F(ZovuHubTest, AnOpenMissionCardFollowsARefreshInPlace) {
    // The second mission stays closed and serves as the control: neither the open nor the closed
    // card may be replaced.
    kiran = home(Json::array({zovuTestMission("m1", "PENDING"), zovuTestMission("m2", "PENDING")}));
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    h.setMissionFilter(zovu_filter::kIncomplete);
    test::pump();
    auto* card = find<ZovuExpandableCard>("mission-m1-0");
    QWidget* other = find("mission-m2-0");
    ASSERT_TRUE(card && other);
    card->header()->click();
    test::pump();
    ASSERT_TRUE(card->isOpen());
    // Looked up afresh each time, because the card may rebuild its body while the card widget
    // itself stays.
    const auto approve = [&] {
        return card->findChild<QAbstractButton*>(QStringLiteral("mission-approve"));
    };
    ASSERT_TRUE(approve());
    EXPECT_TRUE(approve()->isEnabled());

    // Loading begins within this call, so the next checks see the state during the read without
    // any wait.
    h.refreshView();
    ASSERT_TRUE(h.controller().loading());
    EXPECT_EQ(find("mission-m1-0"), card);
    EXPECT_EQ(find("mission-m2-0"), other);
    ASSERT_TRUE(approve());
    EXPECT_FALSE(approve()->isEnabled()) << "no approval while the home is read again";

    // With the home confirmed again, the open card must still be open and its button usable
    // without the user doing anything.
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().canAct(); }));
    test::pump();
    EXPECT_EQ(find("mission-m1-0"), card);
    EXPECT_EQ(find("mission-m2-0"), other);
    EXPECT_TRUE(card->isOpen());
    ASSERT_TRUE(approve());
    EXPECT_TRUE(approve()->isEnabled());
}

TEST_F(ZovuHubTest, AScopeChangeLeavesOnlyTheSessionNoticeAndClosesTheDialogAndTheSheet) {
    kiran = home(Json::array({zovuTestMission("m1", "PENDING")}));
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    h.setMissionFilter(zovu_filter::kIncomplete);
    ASSERT_TRUE(find<ZovuExpandableCard>("mission-m1-0"));
    find<ZovuExpandableCard>("mission-m1-0")->header()->click();
    test::pump();
    click("mission-open-details");
    ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
    // Guarded, because the change of session may delete the sheet as well as hide it. The same
    // goes for the dialog below.
    QPointer<ZovuHubSheet> sheet = h.openSheet();
    EXPECT_EQ(sheet->title(), QStringLiteral("Mission m1"));
    // Searched within the sheet, since the open card behind it has a button of the same name.
    auto* approve = sheet->findChild<QAbstractButton*>(QStringLiteral("mission-approve"));
    ASSERT_TRUE(approve);
    approve->click();
    // Approving asks for confirmation first, so at this point nothing has been sent.
    ASSERT_TRUE(test::waitUntil([&] { return h.openDialog() != nullptr; }));
    QPointer<QWidget> dialog = h.openDialog();

    SessionScopeChanges::sessionChanged(true);
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().locked(); }));
    test::pump(400);
    // Deleted and hidden both count as closed.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_TRUE(shown("zovu-session-changed"));
    EXPECT_FALSE(shown("zovu-parent-bar"));
    EXPECT_FALSE(shown("family-child-orbs"));
    EXPECT_FALSE(shown("zovu-new-mission"));
    // The refresh button stays in the frame but is disabled, unlike the bar, the orbs and the
    // button for a new mission, which go.
    EXPECT_FALSE(find<QAbstractButton>("zovu-refresh")->isEnabled());
    EXPECT_FALSE(shown("missions-filter-Running"));
    // Closing the confirmation from outside must not count as a yes.
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(ZovuHubTest, ARemovedPlayerClosesTheSheetButKeepsTheFrame) {
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kZovu);
    click("zovu-activity-history");
    ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
    QPointer<ZovuHubSheet> sheet = h.openSheet();
    // Takes the place of the answer registered in SetUp, so the next read learns that this child
    // may no longer be seen.
    server.on(QStringLiteral("GET"), kKiranHome,
              test::FakeResponse::json(404, Json{{"code", "FAMILY_ACCESS_DENIED"}}));
    h.refreshView();
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().removed(); }));
    test::pump(300);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // Removed and locked are separate states. Locked leaves the session notice alone on the page,
    // while removed closes the sheet and leaves the bar and the tab in place.
    EXPECT_FALSE(h.controller().locked());
    EXPECT_FALSE(shown("zovu-session-changed"));
    EXPECT_TRUE(shown("zovu-parent-bar"));
    EXPECT_EQ(h.tab(), zovu_tab::kZovu);
}

// ---- the controller listener -----------------------------------------------------------------

TEST_F(ZovuHubTest, TheFilterFollowsTheFinishedAndTheApprovedMissionOncePerRequest) {
    kiran = home(Json::array({zovuTestMission("m1", "PENDING")}));
    // The home changes before the command is answered. The hub reads it again after the command,
    // and a home still saying "PENDING" would contradict the approval.
    answerCommand = [this](const Json& c) {
        kiran = home(Json::array({zovuTestMission("m1", "APPROVED")}));
        return test::FakeResponse::json(
            200, Json{{"replayed", false},
                      {"item", {{"id", c["missionId"]}, {"status", "APPROVED"}, {"stars", 5}}}});
    };
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    h.setMissionFilter(zovu_filter::kIncomplete);
    find<ZovuExpandableCard>("mission-m1-0")->header()->click();
    test::pump();
    click("mission-approve");
    ASSERT_TRUE(test::waitUntil([&] { return h.openDialog() != nullptr; }));
    // Taken before the confirmation, so the difference covers this one command. The revision is
    // shared by the whole process and has no fixed starting value here.
    const int before = SharedCalendarStore::recentRevision();
    h.openDialog()->findChild<QAbstractButton*>(QStringLiteral("zovu-confirm-yes"))->click();
    // Both are needed: the answer has been taken in, and the home has been read again so that the
    // hub can act.
    ASSERT_TRUE(test::waitUntil([&] {
        return h.controller().acknowledgedCommand().has_value() && h.controller().canAct();
    }));
    test::pump(20);
    // The filter was kIncomplete. It moves along so that the approved mission stays in view.
    EXPECT_EQ(h.missionFilter(), zovu_filter::kCompleted);
    // The calendar reads again once for the answered command.
    EXPECT_EQ(SharedCalendarStore::recentRevision(), before + 1);
    // The award is celebrated until dismissed, and only once.
    ASSERT_TRUE(shown("zovu-celebration"));
    auto* nice = find("zovu-celebration")->findChild<QAbstractButton*>();
    ASSERT_TRUE(nice);
    nice->click();
    test::pump(20);
    EXPECT_FALSE(shown("zovu-celebration"));
    // A later notice about the same request leaves the filter the user chose.
    h.setMissionFilter(zovu_filter::kRunning);
    h.refreshView();
    // One read for opening, one after the command and one for this refresh. Reaching three shows
    // that the later notice has had its chance to interfere.
    ASSERT_TRUE(test::waitUntil([&] { return reads() >= 3; }));
    test::pump(50);
    // The acknowledged command is still known to the controller, so without a once-per-request
    // rule this refresh would move the filter back and celebrate again.
    EXPECT_EQ(h.missionFilter(), zovu_filter::kRunning);
    EXPECT_FALSE(shown("zovu-celebration"));
    EXPECT_EQ(SharedCalendarStore::recentRevision(), before + 1);
}

TEST_F(ZovuHubTest, TheInitialActionRunsOnceAndAPlayerSwitchFirstDropsIt) {
    // The first round lets the action run. The second changes the child in the gap between
    // planning the action and carrying it out.
    for (bool switchFirst : {false, true}) {
        SCOPED_TRACE(switchFirst);
        pushed.clear();
        pushedOptions.clear();
        ZovuHubArguments a = parent();
        a.initialAction = QStringLiteral("messages");
        // Does not wait for the first answer, so that the switch can come in before the action
        // opens its screen.
        ZovuHub& h = open(a, false);
        // Holds the running switch so that it can be finished at the end of the round.
        std::optional<QCoro::Task<void>> switching;
        if (switchFirst) {
            // After the first notice, before the next frame: the player changes.
            ASSERT_TRUE(h.actionOpened());
            switching.emplace(h.controller().select(zovuTestPlayer("maya", "Maya")));
        }
        ASSERT_TRUE(test::waitUntil([&] { return h.controller().canAct(); }));
        test::pump(50);
        // A further notice, which must not run the action a second time.
        h.refreshView();
        test::pump(100);
        // After a switch nothing may open: the action was meant for Kiran, and Maya is now in
        // view.
        EXPECT_EQ(pushed, switchFirst ? QStringList{} : QStringList{"FamilyEngagementScreen"});
        if (!switchFirst)
            EXPECT_EQ(pushedOptions.first().value(QStringLiteral("playerId")).toString(),
                      QStringLiteral("kiran"));
        if (switching)
            test::runTask(std::move(*switching));
    }
}

// The initial action opens the child's messages or the child's progress, once the data are in.
TEST_F(ZovuHubTest, TheInitialActionOpensTheMessagesOrTheProgress) {
    // The two screens take their options differently, one as plain map entries and one as a typed
    // argument. Each row brings its own reader, so the loop can compare both in the same way.
    const struct {
        const char* action;
        const char* screen;
        // The option asked for and the player it is for, as the pushed screen reads them.
        std::function<std::pair<QVariant, QString>(const QVariantMap&)> read;
        // A QVariant, because one row expects the text "messages" and the other the tab number 2.
        QVariant value;
    } rows[] = {
        {"messages", "FamilyEngagementScreen",
         [](const QVariantMap& o) {
             return std::make_pair(o.value(QStringLiteral("initialSection")),
                                   o.value(QStringLiteral("playerId")).toString());
         },
         QStringLiteral("messages")},
        {"progress", "PlayerPracticeWorkspace",
         [](const QVariantMap& o) {
             const PracticeWorkspaceInputs in = ui::screenArgument(o, kPracticeWorkspaceInputs);
             return std::make_pair(QVariant(in.initialTab), in.playerId);
         },
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        pushed.clear();
        pushedOptions.clear();
        ZovuHubArguments a = parent();
        a.initialAction = QString::fromLatin1(row.action);
        open(a);
        // open() returns once the data are in, but the screen may follow a little later, so the
        // push is waited for.
        ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
        test::pump(20);
        EXPECT_EQ(pushed, QStringList{QString::fromLatin1(row.screen)});
        const auto [value, player] = row.read(pushedOptions.first());
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(player, QStringLiteral("kiran"));
    }
}

// A reward idea made for the other child selects that child, shows its rewards and is sent on
// its own endpoint; a child who left the family meanwhile gets a notice and nothing is sent.
TEST_F(ZovuHubTest, ARewardIdeaForTheOtherChildIsSentForThatChild) {
    // Kept apart from the commands member, so that a command sent to the wrong child's endpoint is
    // noticed.
    QList<Json> mayaCommands;
    server.on(QStringLiteral("POST"), kMayaHome + QStringLiteral("/commands"),
              [&mayaCommands](const test::RecordedRequest& r) {
                  mayaCommands.append(r.json());
                  return test::FakeResponse::json(200, Json{{"item", {{"id", "reward-1"}}}});
              });
    // Both children have the same idea on offer, so the choice of the child is the thing that
    // decides where it is sent.
    for (const char* player : {"kiran", "maya"})
        server.on(QStringLiteral("GET"),
                  QStringLiteral("/v1/families/fam-1/players/%1/zovu/catalogue")
                      .arg(QLatin1String(player)),
                  test::FakeResponse::json(
                      200, Json{{"items", Json::array({Json{{"id", "idea-movie"},
                                                            {"version", 2},
                                                            {"kind", "reward"},
                                                            {"name", "Movie night pick"},
                                                            {"minimumStars", 5},
                                                            {"maximumStars", 30},
                                                            {"suggestedStars", 10}}})}}));
    kiran["capabilities"] = Json{{"catalogue", true}};
    maya["capabilities"] = Json{{"catalogue", true}};
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the child left" : "the other child");
        mayaCommands.clear();
        commands.clear();
        ZovuHub& h = open(parent());
        // Made after open(), because it hangs on the navigator that open() has just created.
        auto* notices = new ui::SnackBarHost(nav());
        h.go(zovu_tab::kMissions);
        // The ideas open from a sheet of the child in view.
        h.detail(QStringLiteral("Earlier player rewards"), [] { return std::vector<QWidget*>{}; });
        ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
        // Opens the ideas over the sheet already there. The hub then has two sheets to close when
        // the child changes.
        zovuRewardIdeas(h);
        ZovuCatalogueSheet* sheet = nullptr;
        // Searched from the window, which finds the sheet wherever in it the sheet is placed. It
        // also has to finish loading before a child or an idea can be chosen.
        ASSERT_TRUE(test::waitUntil([&] {
            sheet = h.window()->findChild<ZovuCatalogueSheet*>();
            return sheet && !sheet->loading();
        }));
        sheet->choosePlayer(QStringLiteral("maya"));
        ASSERT_TRUE(test::waitUntil([&] { return !sheet->loading(); }));
        sheet->pick(0);
        // Maya leaves the family after she was chosen in the sheet. The check therefore has to be
        // made on activation, against the players of that moment.
        if (gone)
            h.controller().setPlayers({zovuTestPlayer("kiran", "Kiran")});
        sheet->activate();
        if (gone) {
            ASSERT_TRUE(test::waitUntil([&] { return !notices->currentText().isEmpty(); }));
            EXPECT_EQ(notices->currentText(),
                      QStringLiteral("That player is no longer in your family. The reward was "
                                     "not added."));
            // Time for a mistaken switch or command to show itself before the checks.
            test::pump(50);
            EXPECT_EQ(h.controller().playerId(), QStringLiteral("kiran"));
        } else {
            // The command reaches Maya's endpoint, and the hub has moved to her and to her
            // rewards.
            ASSERT_TRUE(test::waitUntil([&] { return !mayaCommands.isEmpty(); }));
            EXPECT_EQ(mayaCommands.first()["kind"], "catalogue_activate");
            EXPECT_EQ(h.controller().playerId(), QStringLiteral("maya"));
            EXPECT_EQ(h.tab(), zovu_tab::kRewards);
            EXPECT_TRUE(test::waitUntil([&] { return h.openSheet() == nullptr; }))
                << "no sheet of the other child stays open";
        }
        EXPECT_TRUE(commands.isEmpty()) << "nothing is sent for the child in view before";
    }
}

// A title or a name of thousands of characters without a space is cut inside its card: the
// page never scrolls sideways and the main button keeps its label, wide and narrow.
TEST_F(ZovuHubTest, ALongTitleNeverWidensThePage) {
    // No space means no place to wrap, so the text either gets cut or pushes the layout wider.
    const std::string endless(3000, 'W');
    Json mission = zovuTestMission("m1", "ACTIVE");
    mission["title"] = endless;
    mission["description"] = endless;
    kiran = home(Json::array({mission}));
    // The narrower width is where a minimum size taken from the text would show first.
    for (const int width : {1280, 900}) {
        SCOPED_TRACE(width);
        ZovuHubArguments a = parent();
        QList<FamilyPlayer> players = *a.players;
        players[0].displayName = QString::fromStdString(endless);
        a.players = players;
        ZovuHub& h = open(a);
        // Resized after open(), which makes a new harness in each round.
        harness->resize(QSize(width, 800));
        h.go(zovu_tab::kMissions);
        test::pump(50);
        auto* card = find<ZovuExpandableCard>("mission-m1-0");
        ASSERT_TRUE(card);
        card->header()->click();
        test::pump(50);
        QScrollArea* page = h.scrollArea();
        // A maximum of 0 means there is nothing to scroll sideways. The width checks below say the
        // same for the page's content, the card and the hub.
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(page->widget()->width(), page->viewport()->width());
        EXPECT_LE(card->width(), page->viewport()->width());
        EXPECT_LE(h.width(), width);
        auto* create = find<QAbstractButton>("create-mission");
        ASSERT_TRUE(create);
        // On failure the message lists the buttons in question.
        EXPECT_TRUE(test::clippedButtons(&h).isEmpty())
            << test::clippedButtons(&h).join(u',').toStdString();
        EXPECT_LE(find("zovu-managing")->width(), width);
    }
}

// Every tile of the More page carries its icon.
TEST_F(ZovuHubTest, EveryMoreTileHasItsIcon) {
    ZovuHubArguments a = parent();
    a.allowPlayOnThisPhone = true;
    a.canLinkPlayers = true;
    ZovuHub& h = open(a);
    h.go(zovu_tab::kMore);
    const QList<FamilyActionCard*> tiles = h.findChildren<FamilyActionCard*>();
    // The number holds with both options above turned on. A tile added to or taken from the page
    // needs this count changed too.
    EXPECT_EQ(tiles.size(), 8);
    for (const FamilyActionCard* tile : tiles)
        EXPECT_TRUE(tile->hasIcon()) << tile->objectName().toStdString();
}

// ---- the pages -------------------------------------------------------------------------------

TEST_F(ZovuHubTest, TheHomeShowsTheRecentMomentsTheWaitingCountsAndTheLearningCards) {
    // One row per state of the home page. The moments fill the history, the reviews the missions
    // waiting for the parent, and family tells whether the hub gets a family id.
    struct Case {
        const char* name;
        int moments;
        int reviews;
        bool family;
        const char* status;
    };
    // The row without a family ends after the two learning cards, so its status text is not
    // compared.
    const Case cases[] = {
        {"no history", 0, 0, true, "Their next achievement starts here"},
        {"five moments", 5, 3, true, "5 recent moments"},
        {"no family", 1, 0, false, "1 recent moments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kiran = home(Json::array({zovuTestMission("m1", "ACTIVE")}));
        Json history = Json::array();
        // Moment i earns i + 1, so five moments carry the amounts 1 to 5.
        for (int i = 0; i < c.moments; ++i)
            history.push_back(
                Json{{"source", "mission"},
                     {"reason", "Moment " + std::to_string(i)},
                     {"entries", Json::array({Json{{"kind", "earned"}, {"amount", i + 1}}})}});
        // Without moments the key is left out altogether, so the page has to cope with a home that
        // has no history section.
        if (c.moments)
            kiran["history"] = history;
        Json reviews = Json::array();
        for (int i = 0; i < c.reviews; ++i)
            reviews.push_back(zovuTestMission(("r" + std::to_string(i)).c_str(), "PENDING"));
        // A section of its own: the mission list holds one active mission, so the count on the
        // tile has to come from here.
        kiran["pendingReviews"] = reviews;
        ZovuHubArguments a = parent();
        if (!c.family)
            a.familyId.reset();
        // A hub without a family is not waited for to become able to act. It gets a fixed pump
        // instead.
        ZovuHub& h = open(a, c.family);
        if (!c.family)
            test::pump(50);
        EXPECT_EQ(shown("parent-home-packs"), c.family);
        EXPECT_EQ(shown("parent-home-progress"), c.family);
        if (!c.family)
            continue;
        EXPECT_EQ(shown("parent-home-reviews"), c.reviews > 0);
        // The number is written out, because just one row has reviews and it has three.
        if (c.reviews)
            EXPECT_TRUE(find("parent-home-reviews")
                            ->accessibleName()
                            .endsWith(QStringLiteral("3 waiting for your approval")))
                << find("parent-home-reviews")->accessibleName().toStdString();
        auto* recent = find<ZovuExpandableCard>("recent");
        ASSERT_TRUE(recent);
        EXPECT_TRUE(texts(recent).contains(QString::fromLatin1(c.status)))
            << texts(recent).toStdString();
        recent->header()->click();
        test::pump();
        int rows = 0;
        // Counts the visible rows. The card previews at most two: 0 moments give 0 rows and 5 give
        // 2, while the sheet below lists all five.
        for (QWidget* w : recent->findChildren<QWidget*>(QStringLiteral("history-row")))
            rows += w->isVisibleTo(recent) ? 1 : 0;
        EXPECT_EQ(rows, std::min(2, c.moments));
        click("recent-open-history");
        ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
        ZovuHubSheet* sheet = h.openSheet();
        EXPECT_EQ(sheet->content()->findChildren<QWidget*>(QStringLiteral("history-row")).size(),
                  c.moments);
        if (!c.moments)
            EXPECT_TRUE(texts(sheet).contains(QStringLiteral("Every little win counts")));
        // The sheet is closed first, so that the tile on the page beneath can be used.
        sheet->close(false);
        test::pump(20);
        if (c.reviews) {
            // The reviews' tile shows the count and opens the missions waiting.
            click("parent-home-reviews");
            EXPECT_EQ(h.tab(), zovu_tab::kMissions);
            EXPECT_EQ(h.missionFilter(), zovu_filter::kIncomplete);
        }
    }
}

TEST_F(ZovuHubTest, TheRavizPageTotalsOpenMissionsAndOffersTheStarterClaimOnlyWhenThereIsOne) {
    // The open missions add up to 10 + 5 + 3 = 18. The approved one with 50 stars is finished and
    // must not be counted.
    kiran = home(
        Json::array({zovuTestMission("a", "ACTIVE", 10), zovuTestMission("b", "ACTIVE", 5),
                     zovuTestMission("c", "PENDING", 3), zovuTestMission("d", "APPROVED", 50)}));
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kZovu);
    EXPECT_TRUE(texts(find("zovu-parent-wallet"))
                    .contains(QStringLiteral("18 Raviz per completion across open missions")));
    EXPECT_FALSE(shown("zovu-starter"));
    EXPECT_FALSE(find<QAbstractButton>("zovu-top-up")->isEnabled());

    kiran["capabilities"] = {{"initialAllowance", true}};
    // The failed answer keeps the claim pending, which makes the disabled state below last long
    // enough to check.
    answerCommand = [](const Json&) { return test::FakeResponse::json(503, Json::object()); };
    h.refreshView();
    ASSERT_TRUE(test::waitUntil([&] { return shown("zovu-starter"); }));
    // The card can show before the hub may act, and click() insists on an enabled button.
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().canAct(); }));
    test::pump();
    click("zovu-receive-raviz");
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().pendingCommand().has_value(); }));
    test::pump(20);
    EXPECT_EQ(commands.first()["kind"], "allowance_claim");
    EXPECT_EQ(commands.first().size(), 2u); // the kind and its request id
    // A claim that is still pending must not be sent a second time.
    EXPECT_FALSE(find<QAbstractButton>("zovu-receive-raviz")->isEnabled());
    h.go(zovu_tab::kCreate);
    // The create cards show but do nothing while a command waits.
    find<QAbstractButton>("parent-create-mission")->click();
    test::pump(20);
    EXPECT_TRUE(pushed.isEmpty());
}

// An amount the service sends beyond the signed range shows as none, never as -1 or another
// number: the wallets show a dash and the missions no negative Raviz.
TEST_F(ZovuHubTest, AnAmountBeyondTheWholeNumbersShowsAsNone) {
    // The largest unsigned 64-bit number. Squeezed into a signed one it would turn into -1.
    const Json huge = std::uint64_t(18446744073709551615u);
    // One more than the largest signed 64-bit number, 9223372036854775807. Converted carelessly it
    // would become the most negative one.
    const Json justBeyond = std::uint64_t(9223372036854775808u);
    kiran = home(Json::array({zovuTestMission("a", "ACTIVE")}));
    kiran["missions"]["items"][0]["stars"] = huge;
    // With the occurrence out of range too, the test looks for the mission's title below and not
    // for a card name built from the number.
    kiran["missions"]["items"][0]["occurrence"] = justBeyond;
    kiran["allowance"]["balance"] = huge;
    kiran["earned"]["balance"] = justBeyond;
    ZovuHub& h = open(parent());
    // Matches a minus before a digit unless a word character or another hyphen stands in front.
    // "-5" is found, while the hyphen in "m1-0" is not.
    const QRegularExpression negative(QStringLiteral("(^|[^\\w-])-\\d"));
    h.go(zovu_tab::kZovu);
    for (const char* wallet : {"zovu-parent-wallet", "zovu-player-wallet"}) {
        QWidget* card = find(wallet);
        ASSERT_TRUE(card) << wallet;
        auto* amount = card->findChild<QLabel*>(QStringLiteral("zovu-wallet-amount"));
        ASSERT_TRUE(amount) << wallet;
        EXPECT_EQ(amount->text(), QStringLiteral("—")) << wallet;
    }
    EXPECT_FALSE(texts(hub).contains(negative)) << texts(hub).toStdString();
    h.go(zovu_tab::kMissions);
    test::pump();
    EXPECT_TRUE(texts(hub).contains(QStringLiteral("Mission a")));
    EXPECT_FALSE(texts(hub).contains(negative)) << texts(hub).toStdString();
}

TEST_F(ZovuHubTest, RewardsCopyArchiveAndReviewRequests) {
    // r1 has no picture of its own, which matters for the copy further down. r2 is archived, and
    // the cursor promises another page.
    kiran["rewards"] = {
        {"items",
         Json::array(
             {Json{{"id", "r1"}, {"title", "Ice cream"}, {"stars", 5}, {"status", "AVAILABLE"}},
              Json{{"id", "r2"},
                   {"title", "Old"},
                   {"stars", 9},
                   {"status", "ARCHIVED"},
                   {"visualId", "reward_movie"}}})},
        {"nextCursor", "c2"}};
    // "LOST" is a status the hub does not know. It has to ask for a refresh instead of showing the
    // raw word or offering a decision.
    kiran["redemptions"] = {{"items", Json::array({Json{{"id", "q1"},
                                                        {"rewardId", "r1"},
                                                        {"title", "Ice cream"},
                                                        {"stars", 5},
                                                        {"status", "PENDING"}},
                                                   Json{{"id", "q2"},
                                                        {"rewardId", "r1"},
                                                        {"title", "Lost"},
                                                        {"stars", 5},
                                                        {"status", "LOST"}}})}};
    // Counts the requests for the further page, to show that two quick calls end in one request.
    int pageReads = 0;
    server.on(QStringLiteral("GET"), kKiranHome + QStringLiteral("/zovuRewards"),
              [&](const test::RecordedRequest&) {
                  ++pageReads;
                  return test::FakeResponse::json(
                      200, Json{{"items", Json::array({Json{{"id", "r3"},
                                                            {"title", "Park"},
                                                            {"stars", 2},
                                                            {"status", "AVAILABLE"}}})},
                                {"nextCursor", nullptr}});
              });
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kRewards);
    click("rewards-earlier");
    ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
    ZovuHubSheet* sheet = h.openSheet();
    // Refers to the variable and not to the sheet of this moment, so it follows when the variable
    // is set again.
    const auto inSheet = [&](const char* name) {
        return sheet->findChild<QAbstractButton*>(QString::fromLatin1(name));
    };
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("9 Raviz · Archived")));
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("5 Raviz · Refresh to check status")));
    // "More rewards" twice quickly reads one page.
    inSheet("more-rewards")->click();
    // Comes while the first page is still on its way and must be dropped. Otherwise r3 could be
    // added twice.
    h.more(ZovuSectionKind::rewards);
    // The two rewards from the home and the one from the page.
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().home()->rewards.items.size() == 3; }));
    test::pump(20);
    EXPECT_EQ(pageReads, 1);
    EXPECT_FALSE(h.controller().home()->rewards.nextCursor);

    // "Not yet" on a request sends at once.
    sheet = h.openSheet();
    // The sheet was fetched anew just before, since its content may have been rebuilt when the
    // page arrived.
    sheet->findChild<ZovuExpandableCard*>(QStringLiteral("redemption-q1"))->header()->click();
    test::pump();
    sheet->findChild<QAbstractButton*>(QStringLiteral("redemption-not-yet"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return commands.size() == 1u; }));
    EXPECT_EQ(commands.first()["kind"], "redemption_review");
    EXPECT_EQ(commands.first()["decision"], "not_yet");
    // The review has to be settled before the next action, because the actions are disabled until
    // then.
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().canAct(); }));
    test::pump(20);

    // A reward without a picture is copied with the ice cream picture and no stock.
    sheet = h.openSheet();
    sheet->findChild<ZovuExpandableCard*>(QStringLiteral("reward-r1"))->header()->click();
    test::pump();
    sheet->findChild<QAbstractButton*>(QStringLiteral("reward-copy"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
    EXPECT_EQ(pushed.last(), QStringLiteral("TeamShopScreen"));
    // Read back as the typed argument that the real shop would receive.
    const TeamShopScreenArguments shop =
        ui::screenArgument(pushedOptions.last(), kTeamShopArguments);
    EXPECT_TRUE(shop.parent);
    EXPECT_FALSE(shop.ownsRepository);
    EXPECT_TRUE(shop.openEditor);
    EXPECT_EQ(shop.path, QStringLiteral("/fam-1/team-shop"));
    ASSERT_TRUE(shop.templateReward);
    EXPECT_EQ((*shop.templateReward)["visualId"], "reward_ice_cream");
    EXPECT_TRUE((*shop.templateReward)["stock"].is_null());
    EXPECT_FALSE(shop.loadStore) << "no arcade player, no Razur catalogue";
    // The shop reported a change: the hub reads again when it closes.
    const int before = reads();
    // Called by hand, as the stub page cannot change anything. The read is due when the shop
    // closes, hence the pop right after it.
    shop.onChanged();
    nav()->pop();
    ASSERT_TRUE(test::waitUntil([&] { return reads() == before + 1; }));
}

// The shop of a parent whose child plays in the arcade gets that learner's Razur catalogue.
TEST_F(ZovuHubTest, TheTeamShopOfAnArcadePlayerLoadsItsRazurCatalogue) {
    ZovuHubArguments a = parent();
    // The arcade id is what makes the difference: the shop opened in the test before had none and
    // was told not to load the store.
    a.arcadeId = QStringLiteral("kiran-arcade");
    ZovuHub& h = open(std::move(a));
    h.teamShop();
    ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
    EXPECT_EQ(pushed.last(), QStringLiteral("TeamShopScreen"));
    const TeamShopScreenArguments shop =
        ui::screenArgument(pushedOptions.last(), kTeamShopArguments);
    EXPECT_EQ(shop.arcadeId, std::optional<QString>(QStringLiteral("kiran-arcade")));
    EXPECT_TRUE(shop.loadStore);
}

TEST_F(ZovuHubTest, AnArchivedRewardHasNoArchiveAndAnAvailableOneArchivesAfterConfirm) {
    // One reward of each status, to compare what their details offer.
    kiran["rewards"] = {
        {"items",
         Json::array(
             {Json{{"id", "r1"}, {"title", "Ice"}, {"stars", 5}, {"status", "AVAILABLE"}},
              Json{{"id", "r2"}, {"title", "Old"}, {"stars", 9}, {"status", "ARCHIVED"}}})}};
    ZovuHub& h = open(parent());
    // The archived one goes first, since it sends nothing and leaves the command list empty for
    // the other.
    for (const char* id : {"r2", "r1"}) {
        SCOPED_TRACE(id);
        h.go(zovu_tab::kRewards);
        click("rewards-earlier");
        ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() != nullptr; }));
        ZovuHubSheet* list = h.openSheet();
        auto* card = list->findChild<ZovuExpandableCard*>(QStringLiteral("reward-") + id);
        ASSERT_TRUE(card);
        card->header()->click();
        test::pump();
        card->findChild<QAbstractButton*>(QStringLiteral("reward-open-details"))->click();
        // The details open as a second sheet, so having some sheet is not enough: it has to be a
        // different one from the list.
        ASSERT_TRUE(test::waitUntil([&] { return h.openSheet() && h.openSheet() != list; }));
        test::pump(20);
        EXPECT_EQ(h.openSheet()->title(), std::string(id) == "r2" ? u"Old" : u"Ice");
        auto* archive =
            h.openSheet()->findChild<QAbstractButton*>(QStringLiteral("reward-archive"));
        if (std::string(id) == "r2") {
            EXPECT_FALSE(archive);
            h.openSheet()->close(false);
            test::pump(20);
            continue;
        }
        ASSERT_TRUE(archive);
        // Presses archive, answers the confirmation with the given button and waits until the
        // dialog is gone. The button is looked up each time, because the sheet may have been
        // rebuilt since the last answer.
        const auto answer = [&](const char* button) {
            archive = h.openSheet()->findChild<QAbstractButton*>(QStringLiteral("reward-archive"));
            archive->click();
            ASSERT_TRUE(test::waitUntil([&] { return h.openDialog() != nullptr; }));
            h.openDialog()->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
            ASSERT_TRUE(test::waitUntil([&] { return h.openDialog() == nullptr; }));
            test::pump(50);
        };
        // After a no, nothing is sent and the details stay open, so the second answer can start
        // from the same sheet.
        answer("zovu-confirm-no");
        EXPECT_TRUE(commands.isEmpty());
        answer("zovu-confirm-yes");
        ASSERT_TRUE(test::waitUntil([&] { return commands.size() == 1u; }));
        EXPECT_EQ(commands.first()["kind"], "reward_archive");
        EXPECT_EQ(commands.first()["rewardId"], "r1");
    }
}

TEST_F(ZovuHubTest, LoadingMoreKeepsTheListWhenThePageIsNoListOfObjectsOrThePlayerChanged) {
    kiran = home(Json::array({zovuTestMission("m1", "ACTIVE")}));
    kiran["missions"]["nextCursor"] = "c2";
    // The items are numbers where objects are expected. Such a page has to be refused as a whole
    // and must not add empty missions.
    Json page = Json{{"items", Json::array({1, 2})}, {"nextCursor", nullptr}};
    server.on(QStringLiteral("GET"), kKiranHome + QStringLiteral("/zovuMissions"),
              [&](const test::RecordedRequest&) { return test::FakeResponse::json(200, page); });
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    click("more-missions");
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().error().has_value(); }));
    test::pump(20);
    EXPECT_EQ(*h.controller().error(), QStringLiteral("Couldn’t load more yet. Try again."));
    // The mission from the home is still there, alone.
    EXPECT_EQ(h.controller().home()->missions.items.size(), 1);
    EXPECT_TRUE(shown("zovu-error"));
    EXPECT_TRUE(shown("zovu-try-again"));
}

// ---- outward screens -------------------------------------------------------------------------

TEST_F(ZovuHubTest, TheCalendarRefreshesOnReturnOnlyAfterAChangeOrThirtySeconds) {
    // The seconds pass while the calendar is open. Refresh tells whether the return should cause a
    // read.
    struct Case {
        const char* name;
        int seconds;
        bool changed;
        bool refresh;
    };
    // The limit of 30 seconds lies between the first two rows. The third shows that a change
    // counts however short the visit was.
    const Case cases[] = {{"10 s, nothing changed", 10, false, false},
                          {"40 s", 40, false, true},
                          {"10 s, changed", 10, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pushed.clear();
        pushedOptions.clear();
        ZovuHub& h = open(parent());
        const int before = reads();
        h.openCalendar();
        ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
        EXPECT_EQ(pushed.last(), QStringLiteral("SharedCalendarScreen"));
        // Calls the callback the hub passed along, in place of the real calendar reporting a
        // change.
        if (c.changed)
            ui::screenArgument(pushedOptions.last(), kCalendarOnChanged)();
        clockMicros += qint64(c.seconds) * 1'000'000;
        nav()->pop();
        // A fixed wait, because the first row expects no read and there is no condition to wait
        // for.
        test::pump(100);
        EXPECT_EQ(reads(), before + (c.refresh ? 1 : 0));
        // Back to the starting time, so that each row measures from the same moment.
        clockMicros = 1'800'000'000'000'000;
    }
}

TEST_F(ZovuHubTest, CalendarEntriesOpenTheirLessonOrTheMissionTheyName) {
    ZovuHubArguments a = parent();
    QStringList opened;
    // Takes the id by value: a coroutine keeps its parameters in its own frame, so the text lasts
    // as long as the task.
    a.onOpenAssignedLesson = [&opened](QString id) -> QCoro::Task<void> {
        opened << id;
        co_return;
    };
    ZovuHub& h = open(a);
    h.openCalendarItem(
        CalendarEntryWire::read(Json{{"kind", "home_lesson"}, {"assignmentId", "as-1"}}));
    test::pump(50);
    // The lesson goes to the callback, and the hub must not start it on the server as well.
    EXPECT_EQ(opened, QStringList{"as-1"});
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/v1/families/lesson/start")), 0);
    // An entry with both ids starts the mission its "missionId" names.
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().canAct(); }));
    h.openCalendarItem(
        CalendarEntryWire::read(Json{{"kind", "mission"}, {"id", "cal-7"}, {"missionId", "m1"}}));
    ASSERT_TRUE(test::waitUntil([&] { return !commands.isEmpty(); }));
    // The calendar's own id, "cal-7", must not be taken for the mission: the command names "m1".
    EXPECT_EQ(commands.first()["kind"], "mission_start");
    EXPECT_EQ(commands.first()["missionId"], "m1");
}

TEST_F(ZovuHubTest, AnOpeningFailureSaysSoAndBringsTheNoticeIntoView) {
    Json many = Json::array();
    for (int i = 0; i < 30; ++i)
        many.push_back(zovuTestMission(("m" + std::to_string(i)).c_str(), "ACTIVE"));
    kiran = home(many);
    // An arcade activity without its learner cannot open.
    answerCommand = [](const Json& body) {
        // The server accepts the start, so the mission is active, yet the activity lacks what is
        // needed to open it. The two halves can fail apart from each other.
        return test::FakeResponse::json(
            200, Json{{"item", {{"id", body["missionId"]}, {"status", "ACTIVE"}}},
                      {"activity", {{"kind", "arcade"}, {"language", "en"}}}});
    };
    ZovuHub& h = open(parent());
    h.go(zovu_tab::kMissions);
    test::pump(20);
    QScrollBar* bar = h.scrollArea()->verticalScrollBar();
    bar->setValue(300);
    // Makes sure the page really was scrolled down. Otherwise the return to 0 below would prove
    // nothing.
    ASSERT_EQ(bar->value(), 300);
    h.startMission(h.controller().home()->missions.items.first());
    ASSERT_TRUE(test::waitUntil([&] { return !h.launching(); }));
    ASSERT_TRUE(test::waitUntil([&] { return bar->value() == 0; }));
    // The notice has to say that the start is kept, because the command itself succeeded and just
    // the opening failed.
    EXPECT_EQ(h.controller().notice(),
              std::optional<QString>(
                  QStringLiteral("Your mission start is saved. Tap Open mission to continue.")));
    EXPECT_FALSE(h.outcomeMission());
}

TEST_F(ZovuHubTest, ProgressOfTheWatchedLearnerSettlesOnceAndAPlayerSwitchCancelsIt) {
    // The arcade id is the learner whose progress this hub watches.
    ZovuHubArguments a = parent();
    a.arcadeId = QStringLiteral("kiran-arcade");
    ZovuHub& h = open(a);
    // One saved attempt, so that re-reading the saved attempts reads its journal row.
    const auto round = session(QStringLiteral("s-1"));
    writeRow(QStringLiteral("kiran-arcade"), round, true, 1, 1);
    // Ties the saved round to Kiran's mission m1, occurrence 0, so that the recovery has something
    // to read again.
    test::runTask(h.controller().recovery().bind(practice(), QStringLiteral("kiran-arcade"),
                                                 QStringLiteral("m1"), 0, QStringLiteral("kiran"),
                                                 round));
    test::pump(50);
    const int before = reads();
    // Cleared after the setup, so the count covers the reads caused by the progress reports.
    rowReads = 0;
    auto& progress = gamification::ProgressChanges::instance();
    progress.notify(QStringLiteral("another-learner"));
    test::pump(5);
    EXPECT_FALSE(h.settlementPending()) << "another learner only makes the calendar stale";
    // Three reports within the pause, which have to end in a single refresh.
    for (int i = 0; i < 3; ++i)
        progress.notify(QStringLiteral("kiran-arcade"));
    test::pump(5);
    EXPECT_TRUE(h.settlementPending());
    // Half the pause: the settlement is due but must not have run yet.
    test::pump(ZovuHub::kSettlementDelayMs / 2);
    EXPECT_EQ(reads(), before) << "not before the pause";
    ASSERT_TRUE(test::waitUntil([&] { return reads() == before + 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return rowReads > 0; })) << "the saved attempts read again";
    // Twice the pause gives a second settlement, if one were planned, the time to run.
    test::pump(2 * ZovuHub::kSettlementDelayMs);
    EXPECT_EQ(reads(), before + 1) << "three reports, one refresh";

    // A switch to another player drops the pending settlement.
    progress.notify(QStringLiteral("kiran-arcade"));
    test::pump(5);
    ASSERT_TRUE(h.settlementPending());
    click("child-orb-maya");
    ASSERT_TRUE(test::waitUntil([&] { return h.controller().playerId() == u"maya"; }));
    // Dropped together with the switch. Had it run later, it would have refreshed for a child no
    // longer in view.
    EXPECT_FALSE(h.settlementPending());
    test::pump(2 * ZovuHub::kSettlementDelayMs);
    EXPECT_EQ(reads(), before + 1);
    // Maya's one read comes from the switch itself.
    EXPECT_EQ(reads(kMayaHome), 1);
}

TEST_F(ZovuHubTest, AKidScheduleOpensTheFamilyCalendarAndParentLearningNeedsAFamily) {
    // A child's hub has neither a family id nor a player list.
    ZovuHubArguments kid;
    kid.kidMode = true;
    kid.playerId = QStringLiteral("kiran");
    kid.playerName = QStringLiteral("Kiran");
    kid.arcadeId = QStringLiteral("kiran-slug");
    // The "/player" option moves the repository to the child's own endpoints, so the home is read
    // from "/v1/player/zovu" and not from a family path.
    kid.repository = std::make_shared<FamilyRepository>(options(QStringLiteral("/player")));
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/player/zovu"),
        [this](const test::RecordedRequest&) { return test::FakeResponse::json(200, kiran); });
    ZovuHub& h = open(kid);
    // The child's "My Schedule": the parent's missions beside the centre lessons.
    h.openCalendar();
    ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
    EXPECT_EQ(pushed, QStringList{"SharedCalendarScreen"});
    nav()->pop();
    test::pump(20);
    // The parent's learning pages are not the child's.
    h.learningAdult(QStringLiteral("packs"));
    h.learningAdult(QStringLiteral("insights"));
    h.practiceWorkspace();
    test::pump(20);
    // Still just the calendar: none of the three calls above opened anything.
    EXPECT_EQ(pushed.size(), 1);

    pushed.clear();
    ZovuHubArguments noFamily = parent();
    noFamily.familyId.reset();
    // The hub from before is gone after this call, so h must not be used from here on. Without a
    // family there is no waiting for it to be able to act.
    ZovuHub& p = open(noFamily, false);
    p.learningAdult(QStringLiteral("packs"));
    p.practiceWorkspace();
    test::pump(20);
    EXPECT_TRUE(pushed.isEmpty());
    // With a family, "insights" is the workspace's insights tab.
    ZovuHub& f = open(parent());
    f.learningAdult(QStringLiteral("insights"));
    ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
    EXPECT_EQ(pushed, QStringList{"PlayerPracticeWorkspace"});
    const PracticeWorkspaceInputs workspace =
        ui::screenArgument(pushedOptions.last(), kPracticeWorkspaceInputs);
    // The same tab number that the initial action "progress" leads to.
    EXPECT_EQ(workspace.initialTab, 2);
    EXPECT_FALSE(workspace.missionMode);
}

// A push tray the test fills.
class ScriptedTaps : public notifications::PushTapSource {
public:
    // Hands out a copy and leaves the tap in the tray. A tap counts as used up once clearTap() is
    // called, and that is what the tests look at.
    std::optional<notifications::PushTap> pendingTap() const override { return tap; }
    void clearTap() override { tap.reset(); }
    void tapped(const char* id, const char* type) {
        notifications::PushTap t;
        t.notificationId = QString::fromLatin1(id);
        // The same scope that the test's currentSyncScope gives, so the tap belongs to the current
        // session.
        t.syncScope = QStringLiteral("scope-1");
        t.payload = {{QStringLiteral("type"), QString::fromLatin1(type)},
                     {QStringLiteral("notificationId"), t.notificationId}};
        // Stored before the signal goes out, because a listener may ask for the pending tap
        // straight away. A new tap replaces one that is still waiting.
        tap = t;
        emit changed();
    }
    std::optional<notifications::PushTap> tap;
};

TEST_F(ZovuHubTest, AChildsHubOpensATappedCalendarReminderAtItsDayAndEntry) {
    const QString path = QStringLiteral("/v1/player/calendar/notifications/");
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/player/zovu"),
        [this](const test::RecordedRequest&) { return test::FakeResponse::json(200, kiran); });
    server.on(QStringLiteral("GET"), path + QStringLiteral("n-1"),
              [](const test::RecordedRequest&) {
                  return test::FakeResponse::json(200, Json{{"id", "n-1"},
                                                            {"destination", "calendar"},
                                                            {"day", "2027-01-04"},
                                                            {"calendarId", "cal-3"}});
              });
    server.on(QStringLiteral("GET"), path + QStringLiteral("gone"),
              [](const test::RecordedRequest&) {
                  return test::FakeResponse::json(404, Json{{"error", "not found"}});
              });
    // The connection drops without an answer, in contrast to the 404 of "gone", which is an
    // answer.
    server.on(QStringLiteral("GET"), path + QStringLiteral("offline"),
              [](const test::RecordedRequest&) { return test::FakeResponse::drop(); });
    auto taps = std::make_shared<ScriptedTaps>();
    // Both services have to be set before open(), which passes them to the hub. The test keeps its
    // own handle to fill the tray later.
    services.pushTaps = taps;
    services.currentSyncScope = [] { return std::optional<QString>(QStringLiteral("scope-1")); };
    ZovuHubArguments kid;
    kid.kidMode = true;
    kid.playerId = QStringLiteral("kiran");
    kid.playerName = QStringLiteral("Kiran");
    kid.repository = std::make_shared<FamilyRepository>(options(QStringLiteral("/player")));
    ZovuHub& h = open(kid);
    ASSERT_TRUE(h.pushInbox());
    auto* notices = new ui::SnackBarHost(nav());
    // Requests for one notification since the test began.
    const auto fetched = [&](const char* id) {
        return server.count(QStringLiteral("GET"), path + QString::fromLatin1(id));
    };

    // Another kind of tap is left for the screen it belongs to.
    taps->tapped("n-1", "chat_message");
    // A fixed wait, since nothing is supposed to happen: the tap stays in the tray and no request
    // goes out.
    test::pump(50);
    EXPECT_TRUE(taps->tap);
    EXPECT_EQ(fetched("n-1"), 0);

    // A refused read drops the tap with the notice.
    taps->tapped("gone", "calendar_reminder");
    // A refusal is final, so trying again would not help and the tap is used up.
    ASSERT_TRUE(test::waitUntil([&] { return !taps->tap; }));
    EXPECT_EQ(notices->currentText(),
              QStringLiteral("Couldn’t open this update. Find it in Notifications when you’re "
                             "online."));
    EXPECT_TRUE(pushed.isEmpty());

    taps->tapped("n-1", "calendar_reminder");
    ASSERT_TRUE(test::waitUntil([&] { return !pushed.isEmpty(); }));
    EXPECT_FALSE(taps->tap);
    EXPECT_EQ(pushed, QStringList{"SharedCalendarScreen"});
    // The day and the calendar id of the answer become the day and the entry at which the calendar
    // opens.
    EXPECT_EQ(pushedOptions.last().value(QStringLiteral("initialDay")).toString(),
              QStringLiteral("2027-01-04"));
    EXPECT_EQ(pushedOptions.last().value(QStringLiteral("initialItemId")).toString(),
              QStringLiteral("cal-3"));

    // Under the calendar, a tap waits.
    taps->tapped("n-1", "calendar_reminder");
    test::pump(50);
    EXPECT_TRUE(taps->tap);
    // The one request is from the successful tap before. The waiting tap has not caused another.
    EXPECT_EQ(fetched("n-1"), 1);

    // Back on top, no answer keeps the tap for a later try, without a notice.
    nav()->pop();
    // Removes the message about the refused tap, so that the empty text below speaks for the
    // offline case alone.
    notices->clearNotices();
    // Takes the place of the tap that was waiting under the calendar, as the tray holds one at a
    // time.
    taps->tapped("offline", "calendar_reminder");
    // The request must have gone out and the attempt must be over. A count of at least one leaves
    // room for the request being repeated.
    ASSERT_TRUE(test::waitUntil([&] { return fetched("offline") >= 1 && !h.pushInbox()->busy(); }));
    test::pump(20);
    EXPECT_TRUE(taps->tap);
    EXPECT_TRUE(notices->currentText().isEmpty());
    EXPECT_EQ(pushed.size(), 1);

    // A parent's hub takes no taps.
    ZovuHub& p = open(parent());
    // The services still carry the tap source from above, so the missing inbox comes from this
    // being a parent's hub.
    EXPECT_FALSE(p.pushInbox());
}

} // namespace
} // namespace tessaly::family
