/*
 * Drives the family hub screen in a widget harness against a fake HTTP server, then checks what
 * the page shows, what its controller holds and which requests were sent. A test programs the
 * server's routes before it opens the screen, because loading starts on opening, and a route set
 * again replaces the earlier answer. It then waits for the controller to stop being busy before
 * reading widgets by object name. The fixture shares the server and a counter of the screen's
 * change callbacks, so tests with several cases reset or clear what the next case would otherwise
 * count.
 */
#include "app/api/session_links.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_hub/family_hub_controller.h"
#include "app/features/family_missions/zovu_family_selection.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/screens/family_hub/family_hub_screen.h"
#include "app/screens/family_hub/family_link_dialog.h"
#include "app/screens/family_presentation/collection_gallery.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tessaly::family {
namespace {

// A session gate that stays out of the way: its calls finish at once, and the end of a secondary
// session asks for no login, so what a test sees comes from the hub and the programmed answers.
class HubQuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Wraps a ready value as a task, the shape the repository's scope and token callbacks return. The
// text is taken by value, so the coroutine holds its own copy and does not depend on the caller's
// temporary.
QCoro::Task<std::optional<QString>> hubAnswer(std::optional<QString> text) {
    co_return text;
}

// Without linkPlayers the capabilities key is left out altogether rather than sent as false, so
// these families also cover an answer that lacks the key.
Json familyJson(const char* id, const char* name, bool linkPlayers) {
    Json family{{"id", id}, {"name", name}};
    if (linkPlayers)
        family["capabilities"] = Json{{"linkPlayers", true}};
    return family;
}

// The kind decides the card's subtitle: "student" is shown as "Linked learner" and "personal" as
// "Home Player".
Json playerJson(const char* id, const char* name, const char* kind) {
    return Json{{"playerId", id},
                {"displayName", name},
                {"language", "en"},
                {"sourceKind", kind},
                {"progress", Json{{"source", "legacy"}}}};
}

// Handed families go through the same fromJson as JSON of the served shape, so a test can compare
// the two without a second way of building them.
FamilySummary summary(const char* id, const char* name, bool linkPlayers = true) {
    return FamilySummary::fromJson(familyJson(id, name, linkPlayers));
}

FamilyPlayer player(const char* id, const char* name, const char* kind) {
    return FamilyPlayer::fromJson(playerJson(id, name, kind));
}

const QString kCapabilities = QStringLiteral("/v1/families/capabilities");
const QString kFamilies = QStringLiteral("/v1/families");
const QString kCandidates = QStringLiteral("/v1/families/linkable-players");

// The GET path of a family's members. Tests append "/link" to it for the POST that links a player.
QString playersPath(const char* family) {
    return QStringLiteral("/v1/families/%1/players").arg(QString::fromLatin1(family));
}

// The hub over a fake family service; each test programs the answers it needs.
class FamilyHubTest : public test::ProcessStateFixture {
protected:
    test::FakeHttpServer server;
    int changes = 0;

    // The capability is on unless a test programs it again before opening the page. The base
    // set-up runs first, before this fixture adds its own route.
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        capability(true);
    }

    // A delay holds the answer back so that a test can look at the page while the load is still
    // pending. The families and members helpers use theirs the same way.
    void capability(bool on, int delayMs = 0) {
        test::FakeResponse r = test::FakeResponse::json(200, Json{{"familyHub", on}});
        r.delayMs = delayMs;
        server.on(QStringLiteral("GET"), kCapabilities, r);
    }
    void families(Json items, int delayMs = 0) {
        test::FakeResponse r = test::FakeResponse::json(200, Json{{"items", std::move(items)}});
        r.delayMs = delayMs;
        server.on(QStringLiteral("GET"), kFamilies, r);
    }
    // Answers one family's players as a single page with no cursor. A test must program each
    // family it expects to be selected, since the id is part of the route.
    void members(const char* family, Json items, int delayMs = 0) {
        test::FakeResponse r = test::FakeResponse::json(200, Json{{"items", std::move(items)}});
        r.delayMs = delayMs;
        server.on(QStringLiteral("GET"), playersPath(family), r);
    }

    // Scope and token are fixed and nothing is blocked, so the account stays the same throughout a
    // test unless the test itself announces a session change.
    FamilyRepositoryOptions repository() {
        FamilyRepositoryOptions o;
        o.blocked = [] { return false; };
        o.scope = [] { return hubAnswer(QStringLiteral(R"(["parent-1","tenant-a"])")); };
        o.token = [] { return hubAnswer(QStringLiteral("parent.bearer")); };
        o.gate = std::make_shared<HubQuietGate>();
        // The server's address is read when the repository asks for it. The lambda keeps a pointer
        // to the fixture, which outlives the harness because that is local to the test body.
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        return o;
    }

    // Opens the page with an optional handed family and members. With settled false it returns
    // while the first load is still running, which is the only way to see the page before the
    // answers arrive.
    std::unique_ptr<test::WidgetHarness> open(std::optional<FamilySummary> family = {},
                                              QList<FamilyPlayer> players = {},
                                              bool settled = true) {
        FamilyHubInput input;
        input.family = std::move(family);
        input.players = std::move(players);
        // Counts how often the hub reports a change to its owner. Plain loads are expected to
        // leave it at 0, while linking a player or creating a family raises it to 1.
        input.onChanged = [this] { ++changes; };
        auto h = std::make_unique<test::WidgetHarness>(
            new FamilyHubScreen(std::move(input), repository()), QSize(1280, 720));
        if (settled)
            settle(*h);
        return h;
    }

    // The unchecked cast holds only for a harness built directly around the screen, as open()
    // does. The missions test puts a navigator in the harness and keeps its own pointer to the
    // screen instead.
    static FamilyHubScreen* page(const test::WidgetHarness& h) {
        return static_cast<FamilyHubScreen*>(h.widget());
    }
    static FamilyHubController& hub(const test::WidgetHarness& h) { return page(h)->hub(); }

    // Waits up to 5000 ms for the controller to go idle. A failed assertion leaves only this
    // function, so the caller carries on with the failure already recorded.
    static void settle(const test::WidgetHarness& h) {
        ASSERT_TRUE(test::waitUntil([&] { return !hub(h).busy(); }, 5000));
        // Idle is a state of the controller; the short pump gives queued events a turn before a
        // test reads the widgets.
        test::pump(10);
    }

    // Lists the cards as "title/subtitle", for example "Kiran/Linked learner", in gallery order. A
    // gallery that is absent or hidden gives an empty list, so an empty result means no members
    // are on view, whichever way the page does that.
    static QStringList memberNames(const test::WidgetHarness& h) {
        QStringList names;
        auto* gallery = h.find<CollectionGallery>(QStringLiteral("family-hub-gallery"));
        if (!gallery || !gallery->isVisible())
            return names;
        for (QWidget* card : gallery->cards())
            names << static_cast<CollectionCard*>(card)->title() + u'/' +
                         static_cast<CollectionCard*>(card)->subtitle();
        return names;
    }

    static FamilyLinkDialog* dialog(const test::WidgetHarness& h) {
        const auto all = h.widget()->findChildren<FamilyLinkDialog*>();
        // A finished dialog can still be a child of the page until it is deleted, so it is passed
        // over. Null therefore means that no dialog is open.
        for (FamilyLinkDialog* d : all)
            if (!d->isFinished())
                return d;
        return nullptr;
    }
};

// The handed list has Kiran and Maya while the server has Kiran and Anika. Maya on view shows that
// the handed members are used at first, and Anika afterwards shows that the server's list took
// over.
TEST_F(FamilyHubTest, HandedMembersShowInTheFirstFrameThenTheCapabilityDecides) {
    struct Case {
        const char* name;
        bool capability;
        const char* body; // what the page says once loaded
    } cases[] = {{"capability on", true, "Anika"},
                 {"capability off", false, "Family is not available"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the answer set by SetUp. The 150 ms here and on the families route keep the
        // load pending while the first frame is checked.
        capability(c.capability, 150);
        families(Json::array({familyJson("f1", "Naidoo family", true)}), 150);
        members("f1", Json::array({playerJson("kiran", "Kiran", "student"),
                                   playerJson("anika", "Anika", "personal")}));
        auto h =
            open(summary("f1", "Naidoo family"),
                 {player("kiran", "Kiran", "student"), player("maya", "Maya", "student")}, false);
        // Before any answer: the handed members with the loading line.
        EXPECT_TRUE(hub(*h).busy());
        EXPECT_EQ(memberNames(*h), QStringList({"Kiran/Linked learner", "Maya/Linked learner"}));
        EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Connecting your family\u2026")));
        settle(*h);
        EXPECT_TRUE(h->visibleText().contains(QString::fromUtf8(c.body)));
        EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Your team, together.")));
        EXPECT_EQ(h->find<QWidget>(QStringLiteral("family-hub-unavailable")) != nullptr,
                  !c.capability);
        // Loading is not a change, so the owner is told nothing, whether the capability is on or
        // off.
        EXPECT_EQ(changes, 0);
        server.clearRequests();
    }
}

// What the first load shows for the families page and the players answer.
struct LoadCase {
    // Also becomes the suffix of the test's name, so the names must still differ once punctuation
    // and spaces have turned into underscores.
    const char* name;
    Json families;
    bool handed;                // opened with "f2" and Kiran
    test::FakeResponse players; // every family's players page
    const char* selected;
    // A single family is expected to give 0 chips, not 1, and the row around the chips is expected
    // only when this is above 0.
    int chips;
    QStringList members;
    // Follows the selected family's linkPlayers capability, so it is false wherever "f2" is
    // selected.
    bool linkButton;
    const char* pause; // the pause panel's text, or none
};

// Joins the hub fixture with the table of cases. Each case runs as a test of its own, with a fresh
// server and counter, so nothing needs resetting between them.
class FamilyHubLoadTest : public FamilyHubTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(FamilyHubLoadTest, SelectsChipsMembersAndFailures) {
    const LoadCase& c = GetParam();
    families(c.families);
    // All three families give the same players answer, so a wrong selection would still load
    // normally. It is the checks on the family's id and on the request count for its path that
    // would catch it.
    for (const char* id : {"f1", "f2", "f3"})
        server.on(QStringLiteral("GET"), playersPath(id), c.players);
    std::optional<FamilySummary> handed;
    QList<FamilyPlayer> players;
    if (c.handed) {
        handed = summary("f2", "Dlamini family");
        players = {player("kiran", "Kiran", "student")};
    }
    auto h = open(handed, players);
    // Stops here when no family is selected, because the next line reads through the optional.
    ASSERT_TRUE(hub(*h).family());
    EXPECT_EQ(hub(*h).family()->id, QString::fromLatin1(c.selected));
    // Exactly one read: the selected family's members are asked for once during the first load,
    // even when a family was handed in.
    EXPECT_EQ(server.count(QStringLiteral("GET"), playersPath(c.selected)), 1);
    EXPECT_EQ(
        h->widget()->findChildren<QPushButton*>(QRegularExpression("^family-hub-chip-")).size(),
        c.chips);
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("family-hub-context")) != nullptr, c.chips > 0);
    EXPECT_EQ(memberNames(*h), c.members);
    EXPECT_EQ(h->find<QPushButton>(QStringLiteral("family-hub-link")) != nullptr, c.linkButton);
    auto* pause = h->find<QWidget>(QStringLiteral("family-hub-pause"));
    // Stops on a mismatch, so the text below is looked for only when the panel's presence is as
    // expected.
    ASSERT_EQ(pause != nullptr, c.pause != nullptr);
    if (c.pause) {
        EXPECT_TRUE(h->visibleText().contains(QStringLiteral("A little pause")));
        EXPECT_TRUE(h->visibleText().contains(QString::fromUtf8(c.pause)));
    }
}

// "f2" sits in the middle and is the one that cannot link players. Keeping it therefore differs
// from falling back to the first family, both in the id and in the link button.
const Json kThree =
    Json::array({familyJson("f1", "Naidoo family", true), familyJson("f2", "Dlamini family", false),
                 familyJson("f3", "Botha family", true)});
const Json kTwoPlayers = Json{{"items", Json::array({playerJson("kiran", "Kiran", "student"),
                                                     playerJson("anika", "Anika", "personal")})}};

// The first two cases differ in whether the handed "f2" is still in the answer: if it is, it stays
// selected, otherwise "f1", the first, is taken. The last two differ in the status of the players
// answer: a 403 means access is gone, so the handed Kiran is dropped, while after a 500 he stays
// on view beside the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, FamilyHubLoadTest,
    ::testing::Values(LoadCase{"handed family kept among three",
                               kThree,
                               true,
                               test::FakeResponse::json(200, kTwoPlayers),
                               "f2",
                               3,
                               {"Kiran/Linked learner", "Anika/Home Player"},
                               false,
                               nullptr},
                      LoadCase{"handed family missing: the first",
                               Json::array({familyJson("f1", "Naidoo family", true),
                                            familyJson("f3", "Botha family", true)}),
                               true,
                               test::FakeResponse::json(200, kTwoPlayers),
                               "f1",
                               2,
                               {"Kiran/Linked learner", "Anika/Home Player"},
                               true,
                               nullptr},
                      LoadCase{"one family, no chips",
                               Json::array({familyJson("f1", "Naidoo family", true)}),
                               false,
                               test::FakeResponse::json(200, kTwoPlayers),
                               "f1",
                               0,
                               {"Kiran/Linked learner", "Anika/Home Player"},
                               true,
                               nullptr},
                      LoadCase{"403 empties the members",
                               Json::array({familyJson("f2", "Dlamini family", false)}),
                               true,
                               test::FakeResponse::json(403, Json{{"code", "FAMILY_FORBIDDEN"}}),
                               "f2",
                               0,
                               {},
                               false,
                               "This Family or Player is no longer available to your account."},
                      LoadCase{"500 keeps the members",
                               Json::array({familyJson("f2", "Dlamini family", false)}),
                               true,
                               test::FakeResponse::json(500, Json{{"code", "BOOM"}}),
                               "f2",
                               0,
                               {"Kiran/Linked learner"},
                               false,
                               "My Family could not refresh. Please try again."}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "500 keeps the
        // members" becomes "500_keeps_the_members". The cast is needed because isalnum is
        // undefined for a negative char.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The handed "f2" is not in the families answer, so the hub moves to "f1". The 300 ms delay on its
// players opens a gap in which Kiran, a member of the other family, must no longer be shown.
TEST_F(FamilyHubTest, AnotherFamilyEmptiesTheMembersBeforeItsPlayersLoad) {
    families(Json::array(
        {familyJson("f1", "Naidoo family", true), familyJson("f3", "Botha family", true)}));
    members("f1", Json::array({playerJson("anika", "Anika", "personal")}), 300);
    auto h = open(summary("f2", "Gone family"), {player("kiran", "Kiran", "student")}, false);
    // Waits for the selection itself; settle() would run past the gap that the next checks look
    // into.
    ASSERT_TRUE(test::waitUntil([&] { return hub(*h).family() && hub(*h).family()->id == u"f1"; }));
    EXPECT_TRUE(hub(*h).busy());
    EXPECT_TRUE(hub(*h).players().isEmpty());
    EXPECT_TRUE(memberNames(*h).isEmpty());
    settle(*h);
    EXPECT_EQ(memberNames(*h), QStringList{"Anika/Home Player"});

    // A chip selects its family and loads its members; the refresh asks the first page again.
    members("f3", Json::array({playerJson("thandi", "Thandi", "student")}));
    // Chips are numbered from 0 in the order the families were served, so chip 1 is "f3".
    ASSERT_TRUE(h->click(QStringLiteral("family-hub-chip-1")));
    settle(*h);
    EXPECT_EQ(hub(*h).family()->id, u"f3");
    EXPECT_EQ(memberNames(*h), QStringList{"Thandi/Linked learner"});
    EXPECT_TRUE(h->find<QPushButton>(QStringLiteral("family-hub-chip-1"))->isChecked());
    EXPECT_FALSE(h->find<QPushButton>(QStringLiteral("family-hub-chip-0"))->isChecked());
    ASSERT_TRUE(h->click(QStringLiteral("family-hub-refresh")));
    settle(*h);
    // The refresh keeps the chosen "f3" although "f1" is first in the list.
    EXPECT_EQ(hub(*h).family()->id, u"f3");
    // One read from opening and one from the refresh; selecting by chip does not ask for the
    // families again.
    EXPECT_EQ(server.count(QStringLiteral("GET"), kFamilies), 2);
}

TEST_F(FamilyHubTest, LinkCancelSendsNothingAndAChoicePostsItsSourceOnce) {
    families(Json::array({familyJson("f1", "Naidoo family", true)}));
    // The server's handlers hold these by reference, so they are declared before the harness and
    // are still alive while it is torn down.
    int memberReads = 0;
    bool linked = false;
    server.on(QStringLiteral("GET"), playersPath("f1"), [&](const test::RecordedRequest&) {
        ++memberReads;
        Json items = Json::array({playerJson("kiran", "Kiran", "student")});
        // Lwazi joins the answer only after the POST has arrived, so seeing that card proves the
        // members were read again after linking.
        if (linked)
            items.push_back(playerJson("lwazi", "Lwazi", "student"));
        return test::FakeResponse::json(200, Json{{"items", items}});
    });
    // An opaque source with nesting and non-ASCII text, sent back as it came.
    const Json lwazi{{"kind", "student"},
                     {"centreId", "riverside"},
                     {"studentSlug", "lwazi-mokoena"},
                     {"extra", Json{{"nested", Json::array({1, 2.0, "é"})}}}};
    // Two pages: a request without "p2" as its cursor gets two candidates and the cursor "p2", and
    // the one that passes it gets a last candidate and no cursor.
    server.on(QStringLiteral("GET"), kCandidates, [&](const test::RecordedRequest& r) {
        if (r.query.queryItemValue(QStringLiteral("after")) == u"p2")
            return test::FakeResponse::json(
                200, Json{{"items", Json::array({Json{{"displayName", "Sipho"},
                                                      {"source", Json{{"kind", "personal"}}}}})}});
        return test::FakeResponse::json(
            200,
            Json{{"items", Json::array({Json{{"displayName", "Lwazi <b>M</b>"}, {"source", lwazi}},
                                        Json{{"displayName", "Zee"}, {"source", Json::object()}}})},
                 {"nextCursor", "p2"}});
    });
    server.on(QStringLiteral("POST"), playersPath("f1") + QStringLiteral("/link"),
              [&](const test::RecordedRequest&) {
                  linked = true;
                  return test::FakeResponse::json(200, Json{{"playerId", "lwazi"}});
              });
    auto h = open();
    ASSERT_EQ(memberReads, 1);

    // Cancel: nothing sent, nothing told.
    ASSERT_TRUE(h->click(QStringLiteral("family-hub-link")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(*h) != nullptr; }));
    // An open dialog does not count as busy, so settle() cannot be used to wait for the user's
    // choice.
    EXPECT_FALSE(hub(*h).busy());
    auto* firstName = dialog(*h)
                          ->findChild<QPushButton*>(QStringLiteral("family-link-candidate-0"))
                          ->findChild<QLabel*>(QStringLiteral("family-link-name"));
    // The name holds markup on purpose; plain format and the unchanged text show that it is
    // displayed literally.
    EXPECT_EQ(firstName->textFormat(), Qt::PlainText);
    EXPECT_EQ(firstName->text(), u"Lwazi <b>M</b>");
    QStringList kinds;
    for (QLabel* l : dialog(*h)->findChildren<QLabel*>(QStringLiteral("family-link-kind")))
        kinds << l->text();
    // Zee's source is an empty object, so a candidate without a kind is labelled "Home Player".
    EXPECT_EQ(kinds, QStringList({"Linked learner", "Home Player"}));
    ASSERT_TRUE(h->click(QStringLiteral("family-link-cancel")));
    // The dialog reports its result on a later turn, so events are run first and settle() then
    // waits for whatever the hub might have started.
    test::pump(50);
    settle(*h);
    EXPECT_EQ(dialog(*h), nullptr);
    EXPECT_EQ(server.count(QStringLiteral("POST"), playersPath("f1") + QStringLiteral("/link")), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(memberReads, 1);

    // "More Players" appends the next page; then a choice links it.
    ASSERT_TRUE(h->click(QStringLiteral("family-hub-link")));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(*h) != nullptr; }));
    ASSERT_TRUE(h->click(QStringLiteral("family-link-more")));
    // The first page's 2 candidates and the second page's 1 make 3. Reaching that total shows that
    // the new page was added and did not replace the first.
    ASSERT_TRUE(test::waitUntil(
        [&] { return hub(*h).linkDialog() && hub(*h).linkDialog()->candidates().size() == 3; }));
    test::pump(10);
    // The second page carried no cursor, so there is nothing more to ask for and the button goes
    // away.
    EXPECT_EQ(h->find<QPushButton>(QStringLiteral("family-link-more")), nullptr);
    EXPECT_NE(h->find<QPushButton>(QStringLiteral("family-link-candidate-2")), nullptr);
    // Added candidates come after the earlier ones, so index 0 is still Lwazi.
    ASSERT_TRUE(h->click(QStringLiteral("family-link-candidate-0")));
    // The dialog answers on a later turn; the page is busy again from the choice on.
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    settle(*h);
    const auto posts = server.requestsTo(playersPath("f1") + QStringLiteral("/link"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().json(), lwazi);
    // Comparing the bytes is stricter than comparing the JSON values: 2.0 rewritten as 2 would
    // still compare equal as a number but would differ here.
    EXPECT_EQ(posts.first().body, QByteArray::fromStdString(lwazi.dump()));
    EXPECT_EQ(changes, 1);
    // One read on opening and one after the link; the cancelled dialog added none.
    EXPECT_EQ(memberReads, 2);
    // The read after linking starts again at the first page, with no cursor.
    EXPECT_FALSE(server.requestsTo(playersPath("f1")).last().query.hasQueryItem("after"));
    EXPECT_EQ(hub(*h).players().size(), 2);
    EXPECT_EQ(memberNames(*h), QStringList({"Kiran/Linked learner", "Lwazi/Linked learner"}));
}

// Covers a sign-out at two moments: with the dialog still open, and with the link request sent but
// unanswered. Both must end in the same closed page, with nothing reported to the owner.
TEST_F(FamilyHubTest, ASignOutClosesTheDialogAndALateLinkChangesNothing) {
    families(Json::array({familyJson("f1", "Naidoo family", true)}));
    members("f1", Json::array({playerJson("kiran", "Kiran", "student")}));
    server.on(
        QStringLiteral("GET"), kCandidates,
        test::FakeResponse::json(
            200, Json{{"items", Json::array({Json{{"displayName", "Lwazi"},
                                                  {"source", Json{{"kind", "student"}}}}})}}));
    test::FakeResponse slowLink = test::FakeResponse::json(200, Json::object());
    // Long enough for the session change to fall between the arrival of the request and its
    // answer.
    slowLink.delayMs = 300;
    server.on(QStringLiteral("POST"), playersPath("f1") + QStringLiteral("/link"), slowLink);

    struct Case {
        const char* name;
        bool choose; // sign out after choosing (while the link is sent), else with the dialog open
    } cases[] = {{"dialog open", false}, {"link in flight", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session change is process-wide state, so the sign-out of the first case is cleared
        // before the second page opens.
        SessionScopeChanges::resetForTests();
        changes = 0;
        auto h = open();
        ASSERT_TRUE(h->click(QStringLiteral("family-hub-link")));
        ASSERT_TRUE(test::waitUntil([&] { return dialog(*h) != nullptr; }));
        if (c.choose) {
            ASSERT_TRUE(h->click(QStringLiteral("family-link-candidate-0")));
            // Waits until the server has the request; a click alone would not show that the link
            // is under way.
            ASSERT_TRUE(test::waitUntil([&] {
                return server.count(QStringLiteral("POST"),
                                    playersPath("f1") + QStringLiteral("/link")) > 0;
            }));
        }
        SessionScopeChanges::sessionChanged(false);
        // 400 ms outlasts the 300 ms link delay, so a late answer would arrive within this wait
        // and show up in the checks below.
        test::pump(400);
        EXPECT_EQ(dialog(*h), nullptr);
        EXPECT_TRUE(hub(*h).accountChanged());
        EXPECT_FALSE(hub(*h).busy());
        EXPECT_TRUE(hub(*h).families().isEmpty());
        EXPECT_TRUE(memberNames(*h).isEmpty());
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(
            h->visibleText().contains(QStringLiteral("Your account changed. Reopen My Team.")));
        EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Reopen Family after signing in.")));
        EXPECT_FALSE(h->find<QWidget>(QStringLiteral("family-hub-refresh"))->isEnabled());
        // Final: nothing starts again.
        const int sent = int(server.requests().size());
        // Even an explicit load after the account change must send nothing, which the equal
        // request counts before and after confirm.
        hub(*h).load();
        test::pump(20);
        EXPECT_EQ(int(server.requests().size()), sent);
        // The server lives on across the cases, and the second one waits on a count of POSTs that
        // should hold only its own.
        server.clearRequests();
    }
}

// The families route keeps answering with an empty list, so the new family can only come from the
// POST's own answer.
TEST_F(FamilyHubTest, CreatingTheFirstFamilySelectsItWithNoMembersThenReadsThem) {
    families(Json::array());
    server.on(QStringLiteral("POST"), kFamilies,
              test::FakeResponse::json(200, familyJson("new-1", "My family", true)));
    // The delay leaves time to see the family selected while its members are still unread.
    members("new-1", Json::array(), 200);
    auto h = open();
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Your family starts here")));
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("family-hub-members")), nullptr);
    ASSERT_TRUE(h->click(QStringLiteral("family-hub-create")));
    ASSERT_TRUE(test::waitUntil([&] { return hub(*h).family().has_value(); }));
    // Selected at once, as the only family, before its first players page arrives.
    EXPECT_EQ(hub(*h).families().size(), 1);
    EXPECT_EQ(hub(*h).family()->id, u"new-1");
    EXPECT_TRUE(hub(*h).players().isEmpty());
    settle(*h);
    const auto created = server.requestsTo(kFamilies);
    // This path receives both the GET and the POST. The POST being last shows that the families
    // list is not read again after creating.
    ASSERT_EQ(created.last().method, u"POST");
    EXPECT_EQ(created.last().json(), Json::object());
    // Creating the family is the one change reported; reading its empty members afterwards adds
    // none.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(server.count(QStringLiteral("GET"), playersPath("new-1")), 1);
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Bring their adventures together")));
    EXPECT_NE(h->find<QPushButton>(QStringLiteral("family-hub-link")), nullptr);
}

TEST_F(FamilyHubTest, AfrikaansTitleComesFromTheFamilyTableAndServerTextStaysPlain) {
    families(Json::array({familyJson("f1", "<i>Naidoo</i>", true)}));
    members("f1", Json::array({playerJson("kiran", "Kiran", "student")}));
    FamilyHubInput input;
    // Built here rather than through open(), which takes no language. The input stays empty, so
    // the family and its members come from the server.
    auto h = std::make_unique<test::WidgetHarness>(
        new FamilyHubScreen(std::move(input), repository(), QStringLiteral("af")), QSize(900, 720));
    settle(*h);
    auto* title = h->find<QLabel>(QStringLiteral("zovu-shell-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Spanlede");
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Gekoppelde leerder")));
    EXPECT_TRUE(h->visibleText().contains(QStringLiteral("Koppel \u2019n bestaande kind")));
    // Card titles carry names from the server, so they must be in plain format for any markup in
    // them to show as typed.
    for (QLabel* label :
         h->widget()->findChildren<QLabel*>(QStringLiteral("collection-card-title")))
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(page(*h)->property("pageName").toString(), u"/family/home");
}

// The opener is tried with a remembered player who is a member, with one who is not, and with
// none. "gone" is not among the members, so it falls back to the first, "kiran", as does having
// nothing remembered.
TEST_F(FamilyHubTest, TheMissionsOpenerOpensTheRememberedPlayerElseTheFirst) {
    families(Json::array({familyJson("f1", "Naidoo family", true)}));
    members("f1", Json::array({playerJson("kiran", "Kiran", "student"),
                               playerJson("maya", "Maya", "personal")}));
    struct Case {
        const char* remembered;
        const char* opened;
    } cases[] = {{"maya", "maya"}, {"gone", "kiran"}, {nullptr, "kiran"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered ? c.remembered : "none");
        // The remembered player is process-wide, so without this reset "maya" from the first case
        // would still be there in the last one.
        ZovuFamilySelection::resetForTests();
        if (c.remembered)
            ZovuFamilySelection::remember(QStringLiteral("f1"), QString::fromLatin1(c.remembered));
        QStringList pushed;
        QVariantMap options;
        // Named pushes are recorded and answered with a blank widget, so the test sees the route
        // and its options without building the real missions page. The recorder writes to the
        // locals above, which are declared first so that they outlive the navigator.
        auto* nav = new app::Navigator(nullptr, [&](const QString& name, const QVariantMap& o) {
            pushed << name;
            options = o;
            return new QWidget;
        });
        test::WidgetHarness h(nav);
        // Becomes null if the screen is deleted, which the wait below checks before reading
        // through it.
        QPointer<FamilyHubScreen> screen;
        nav->push(
            [&] {
                FamilyHubInput input;
                input.family = summary("f1", "Naidoo family");
                screen = new FamilyHubScreen(std::move(input), repository());
                return screen.data();
            },
            QStringLiteral("FamilyHubScreen"));
        // Only the family is handed in, so 2 players means the served members have arrived.
        // Opening earlier could find no first player to fall back on.
        ASSERT_TRUE(test::waitUntil([&] {
            return screen && screen->hub().players().size() == 2 && !screen->hub().busy();
        }));
        test::pump(10);
        ASSERT_TRUE(h.click(QStringLiteral("family-hub-open-missions")));
        ASSERT_EQ(pushed, QStringList{"ZovuHub"});
        // Reads the typed arguments back out of the recorded options. They carry the members
        // already loaded, the link capability and a way back to managing the family.
        const ZovuHubArguments args = ui::screenArgument(options, kZovuHubArguments);
        EXPECT_EQ(args.familyId, QStringLiteral("f1"));
        EXPECT_EQ(args.playerId, QString::fromLatin1(c.opened));
        EXPECT_EQ(args.initialTab, QStringLiteral("Home"));
        EXPECT_TRUE(args.canLinkPlayers);
        ASSERT_TRUE(args.players);
        EXPECT_EQ(args.players->size(), 2);
        EXPECT_TRUE(args.onManageFamily);
        // An ordinary opening from the hub: none of the special modes is asked for.
        EXPECT_FALSE(args.focused || args.kidMode || args.startMission);
    }
}

} // namespace
} // namespace tessaly::family
