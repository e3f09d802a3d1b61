/*
 * Runs the engagement screen, for a parent and for a child, over a real repository and a fake HTTP
 * server. The fixture serves one changeable document from both base routes; a test alters it or
 * replaces a route, opens the screen, and then clicks widgets found by object name. Results are
 * read from three places: the widgets, the screen's state object and the requests the server
 * recorded. Answers and renders come through the event loop, so a check has to follow settle() or
 * a wait of its own.
 */
#include "app/api/session_links.h"
#include "app/features/family_core/family_repository.h"
#include "app/screens/family_engagement/family_engagement_screen.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/services/scope_changes.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tessaly::family {
namespace {

using namespace std::chrono_literals;

// A gate that finishes each call at once and never asks for a login, so that a refusal such as the
// 403 below is seen only through the page's own error.
class EngagementQuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The text is taken by value because the coroutine's frame then owns it; a reference could outlive
// the temporary that the callbacks in open() pass.
QCoro::Task<std::optional<QString>> engagementAnswer(std::optional<QString> text) {
    co_return text;
}

// The ids have a blank, which the page sends percent-encoded; the fake matches decoded.
const QString kParentBase = QStringLiteral("/v1/families/fam 1/players/kiran 7/engagement");
// There is no player id in the child's route, so the ids set in open() show up in the parent's
// requests only.
const QString kChildBase = QStringLiteral("/v1/player/family");

// Sets id and readAt last, so they win over the same keys in fields. An unread message carries
// readAt as an explicit null rather than leaving the key out.
Json message(const char* id, Json fields, bool read = false) {
    fields["id"] = id;
    fields["readAt"] = read ? Json("2026-12-01T08:00:00Z") : Json();
    return fields;
}

// One child's encouragement over a fake gateway, on the parent's or the child's side.
class FamilyEngagementTest : public test::ProcessStateFixture {
protected:
    test::FakeHttpServer server;
    Json document;
    // Read through a callback at each use, so a test can shorten it before or after the screen is
    // built.
    std::chrono::milliseconds timeout = 15s;

    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        document = Json{
            {"capabilities", Json{{"familyMessages", true}}},
            {"presets", Json{{"proud", "Proud of <b>you</b>"}, {"share", "Helping & sharing"}}},
            {"messages",
             Json{{"items", Json::array({message("m-1", Json{{"text", "Well done"}})})}}}};
        // The handler reads document when a request comes in, not when it is registered: a change
        // made by a test shows from the next load on, with no need to register the route again.
        for (const QString& base : {kParentBase, kChildBase})
            server.on(QStringLiteral("GET"), base, [this](const test::RecordedRequest&) {
                return test::FakeResponse::json(200, document);
            });
    }

    QString base(bool child) const { return child ? kChildBase : kParentBase; }

    // Shown and, unless told, left until its answer is in and laid out.
    std::unique_ptr<test::WidgetHarness> open(bool child, bool settled = true) {
        FamilyRepositoryOptions o;
        // Joined to the "/v1" of gatewayBaseUrl below, this gives the start of kParentBase or
        // kChildBase; the three have to agree or the fake has no route to match.
        o.basePath = child ? QStringLiteral("/player") : QStringLiteral("/families");
        o.blocked = [] { return false; };
        o.scope = [] { return engagementAnswer(QStringLiteral(R"(["parent-1","tenant-a"])")); };
        o.token = [] { return engagementAnswer(QStringLiteral("a.bearer")); };
        o.gate = std::make_shared<EngagementQuietGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        // Ignores the duration the repository proposes and puts the fixture's in its place, for
        // loads and commands alike.
        o.timeout = [this](std::chrono::milliseconds) { return timeout; };
        FamilyEngagementInput input;
        input.familyId = QStringLiteral("fam 1");
        input.playerId = QStringLiteral("kiran 7");
        // Markup in the name shows whether the page prints it literally or lets the label read it
        // as rich text.
        input.playerName = QStringLiteral("Kiran <i>K</i>");
        input.childView = child;
        // The callbacks moved in here point back to the fixture, so a harness must not outlive it;
        // the tests hold theirs as locals.
        input.repository = std::make_shared<FamilyRepository>(std::move(o));
        auto harness = std::make_unique<test::WidgetHarness>(
            new FamilyEngagementScreen(std::move(input)), QSize(1280, 720));
        if (settled)
            settle(*harness);
        return harness;
    }

    static FamilyEngagementScreen* page(const test::WidgetHarness& h) {
        // The unchecked cast holds because open() puts a FamilyEngagementScreen into each harness
        // it makes.
        return static_cast<FamilyEngagementScreen*>(h.widget());
    }
    static FamilyEngagementState& state(const test::WidgetHarness& h) { return *page(h)->state(); }

    // Until the page is idle, rendered (a render follows its change) and laid out.
    static void settle(const test::WidgetHarness& h) {
        // A failed ASSERT returns from this function only, which is also why it returns void. The
        // calling test goes on after a timeout, with the failure recorded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state(h).busy(); }, 5000));
        // busy() turns false before the widgets are rebuilt, so stopping at the line above could
        // still find the old ones.
        QTest::qWait(20);
    }

    // Clicks, then waits until the page is idle again. The result tells only whether the click
    // went through, not how the command ended. A test that looks at the page while a request runs
    // has to use h.click() instead.
    static bool press(test::WidgetHarness& h, const QString& name) {
        QApplication::processEvents();
        const bool clicked = h.click(name);
        QApplication::processEvents();
        // Gives the click time to start its request; settle() would otherwise pass at once on a
        // page that is not busy yet.
        QTest::qWait(20);
        settle(h);
        return clicked;
    }

    static QPushButton* button(const test::WidgetHarness& h, const QString& name) {
        return h.find<QPushButton>(name);
    }

    static ZovuExpandableCard* card(const test::WidgetHarness& h, const char* id) {
        return h.find<ZovuExpandableCard>(QStringLiteral("zovu-card-") + QLatin1String(id));
    }

    static QString cardText(const ZovuExpandableCard* c, const char* label) {
        const auto* l = c->findChild<QLabel*>(QString::fromLatin1(label));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

TEST_F(FamilyEngagementTest, CardsShowTheirFallbacksAndOnlyUnreadOnesOfferGotItToTheChild) {
    // Together the four cover the order of choice. The title is the text, else the title, else
    // "Family encouragement"; the body is the text, else the description, else no label at all.
    // "with-text" has all three fields, so it shows that the text wins.
    document["messages"]["items"] = Json::array(
        {message("with-text", Json{{"text", "<b>Brave</b> today"},
                                   {"title", "Ignored"},
                                   {"description", "Ignored too"}}),
         message("titled", Json{{"title", "Proud of you"}, {"description", "Ten pages read"}}),
         message("bare", Json::object(), /*read=*/true),
         message("read-text", Json{{"text", "Thanks"}}, /*read=*/true)});
    struct Row {
        const char* id;
        const char* title;
        const char* body; // "<none>": no body label
        const char* status;
        bool gotIt; // on the child's side
    } rows[] = {
        {"with-text", "<b>Brave</b> today", "<b>Brave</b> today", "From your family", true},
        {"titled", "Proud of you", "Ten pages read", "From your family", true},
        {"bare", "Family encouragement", "<none>", "Read", false},
        {"read-text", "Thanks", "Thanks", "Read", false},
    };
    for (const bool child : {false, true}) {
        auto h = open(child);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.id) + (child ? " child" : " parent"));
            ZovuExpandableCard* c = card(*h, row.id);
            ASSERT_NE(c, nullptr);
            const auto* title = c->findChild<QLabel*>(QStringLiteral("zovu-card-title"));
            ASSERT_NE(title, nullptr);
            // With Qt's automatic format, "<b>Brave</b> today" would be drawn as bold text and its
            // tags would vanish, though text() would still return them; hence the check of the
            // format itself.
            EXPECT_EQ(title->textFormat(), Qt::PlainText);
            EXPECT_EQ(title->text(), QString::fromUtf8(row.title));
            EXPECT_EQ(cardText(c, "zovu-card-status"), QString::fromUtf8(row.status));
            // The details come with the card's first opening.
            EXPECT_EQ(cardText(c, "family-engagement-message"), QStringLiteral("<none>"));
            c->header()->click();
            QApplication::processEvents();
            EXPECT_EQ(cardText(c, "family-engagement-message"), QString::fromUtf8(row.body));
            // The button needs both an unread message and the child's side: "titled" has it for
            // the child and not for the parent, "bare" for neither.
            EXPECT_EQ(c->findChild<QPushButton*>(QStringLiteral("family-engagement-got-it")) !=
                          nullptr,
                      child && row.gotIt);
        }
        EXPECT_EQ(h->find<QWidget>(QStringLiteral("family-engagement-empty")), nullptr);
        // The child's name is plain text on the parent's side; the child reads its own line.
        const QString line = h->find<QLabel>(QStringLiteral("family-engagement-for"))->text();
        EXPECT_EQ(line, child ? QStringLiteral("Messages from your grown-up.")
                              : QStringLiteral("For Kiran <i>K</i>"));
    }

    // An empty list makes room for kindness; a document without a list shows no panel.
    document["messages"]["items"] = Json::array();
    // The harness is a temporary that lives to the end of this statement, long enough for the
    // comparison; the pointer must not be kept beyond it.
    EXPECT_NE(open(false)->find<QWidget>(QStringLiteral("family-engagement-empty")), nullptr);
    document.erase("messages");
    EXPECT_EQ(open(false)->find<QWidget>(QStringLiteral("family-engagement-empty")), nullptr);
}

// Only the boolean true turns the chips on. The string "true", an empty object and a missing key
// all count as off, and on the child's side even true gives no chips.
TEST_F(FamilyEngagementTest, PresetChipsOnlyForAParentWithFamilyMessages) {
    struct Row {
        bool child;
        Json capabilities;
        bool chips;
    } rows[] = {
        {false, Json{{"familyMessages", true}}, true},
        {false, Json{{"familyMessages", false}}, false},
        {false, Json{{"familyMessages", "true"}}, false},
        {false, Json::object(), false},
        {false, Json(), false},
        {true, Json{{"familyMessages", true}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.capabilities.dump() + (row.child ? " child" : " parent"));
        // A null row stands for a document without the key, which is a different case from the
        // empty object in the row before it.
        if (row.capabilities.is_null())
            document.erase("capabilities");
        else
            document["capabilities"] = row.capabilities;
        auto h = open(row.child);
        QPushButton* proud = button(*h, QStringLiteral("family-engagement-preset-proud"));
        QPushButton* share = button(*h, QStringLiteral("family-engagement-preset-share"));
        EXPECT_EQ(proud != nullptr, row.chips);
        EXPECT_EQ(share != nullptr, row.chips);
        if (proud && share) {
            // Server labels as written, in the order given; "&" is no shortcut mark.
            EXPECT_EQ(proud->text(), QStringLiteral("Proud of <b>you</b>"));
            // Qt takes a single "&" in a button's text as a shortcut mark and "&&" as a literal
            // one, so the label "Helping & sharing" has to be doubled to be shown as written.
            EXPECT_EQ(share->text(), QStringLiteral("Helping && sharing"));
            EXPECT_LT(proud->geometry().x(), share->geometry().x());
        }
    }
}

// Sends the side's command (a preset chip, or "Got it" on the open card).
bool startCommand(test::WidgetHarness& h, bool child) {
    // Returns without settling, so the caller can look at the command while it runs. False means
    // the card or the button wasn't there or couldn't be clicked.
    if (!child)
        return h.click(QStringLiteral("family-engagement-preset-share"));
    auto* c = h.find<ZovuExpandableCard>(QStringLiteral("zovu-card-m-1"));
    if (!c)
        return false;
    // A header click toggles the card, so one that is already open must be left alone or it would
    // close. The details, with their button, exist only once the card has been opened.
    if (!c->isOpen())
        c->header()->click();
    QApplication::processEvents();
    return h.click(QStringLiteral("family-engagement-got-it"));
}

TEST_F(FamilyEngagementTest, AnUnconfirmedCommandIsSentAgainByteForByteUntilConfirmed) {
    // Lets the hanging POST fail after 300 ms instead of 15 s. It applies to the loads too, so the
    // 150 ms delay of the reload below has to stay well under it.
    timeout = 300ms;
    struct Row {
        bool child;
        const char* key;
        const char* value;
        const char* notice;
    } rows[] = {
        {false, "preset", "share", "Encouragement sent. A little love goes a long way!"},
        {true, "messageId", "m-1", "Saved successfully."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.child ? "child" : "parent");
        const QString commands = base(row.child) + QStringLiteral("/commands");
        server.clearRequests();
        // The server takes the request and never answers, so the page can't know whether the
        // command was carried out. That is the case in which it must be kept for a retry.
        server.on(QStringLiteral("POST"), commands, test::FakeResponse::hang());
        auto h = open(row.child);
        ASSERT_TRUE(startCommand(*h, row.child));
        settle(*h);
        // The command outlives its failed request: settle() has seen the page idle, yet pending()
        // still holds what the retry will send.
        const auto pending = state(*h).pending();
        ASSERT_TRUE(pending.has_value());
        EXPECT_EQ(
            *state(*h).error(),
            QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
        // While it is unconfirmed nothing new can start; only the retry is offered.
        for (const char* name : {"family-engagement-preset-share", "family-engagement-preset-proud",
                                 "family-engagement-got-it"})
            if (QPushButton* b = button(*h, QString::fromLatin1(name)))
                EXPECT_FALSE(b->isEnabled()) << name;
        ASSERT_NE(button(*h, QStringLiteral("family-engagement-retry")), nullptr);

        // Confirmed this time, with the reload slowed so the notice shows while it runs.
        server.on(QStringLiteral("POST"), commands, test::FakeResponse::json(200, Json::object()));
        // The 150 ms leave room for the 20 ms wait below to end while the reload is still running,
        // so busy() and the notice can be seen together.
        server.on(QStringLiteral("GET"), base(row.child), [this](const test::RecordedRequest&) {
            test::FakeResponse r = test::FakeResponse::json(200, document);
            r.delayMs = 150;
            return r;
        });
        ASSERT_TRUE(h->click(QStringLiteral("family-engagement-retry")));
        // pending() is emptied when the POST is confirmed, before the reload ends. Waiting for
        // idle here would miss the moment the next checks are about.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state(*h).pending(); }, 5000));
        QTest::qWait(20); // rendered; the reload still runs
        EXPECT_TRUE(state(*h).busy());
        EXPECT_EQ(h->find<QWidget>(QStringLiteral("family-engagement-notice")) != nullptr, true);
        settle(*h);

        const auto sent = server.requestsTo(commands);
        ASSERT_EQ(sent.size(), 2);
        // Compares the raw bodies, not parsed values, so the request id, the key order and the
        // spacing must all be the same. A retry under a new id could be carried out a second time.
        EXPECT_EQ(sent[0].body, sent[1].body);
        const Json first = sent[0].json();
        ASSERT_TRUE(first.is_object());
        std::vector<std::string> keys;
        for (auto it = first.begin(); it != first.end(); ++it)
            keys.push_back(it.key());
        // This is the order of writing, not of the alphabet, which would put "kind" first; the
        // check needs a Json that keeps its keys in the order they were added.
        EXPECT_EQ(keys, (std::vector<std::string>{"requestId", "kind", row.key}));
        EXPECT_EQ(first["kind"], row.child ? "message_read" : "message_send");
        EXPECT_EQ(first[row.key], row.value);
        // The pattern is a random (version 4) UUID in lower case without braces: the third group
        // starts with 4 and the fourth with 8, 9, a or b.
        EXPECT_TRUE(QRegularExpression(
                        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                       "[0-9a-f]{12}$"))
                        .match(QString::fromStdString(first["requestId"].get<std::string>()))
                        .hasMatch());
        EXPECT_EQ(h->find<QPushButton>(QStringLiteral("family-engagement-retry")), nullptr);
        EXPECT_FALSE(state(*h).error());
        ASSERT_TRUE(state(*h).notice());
        EXPECT_EQ(*state(*h).notice(), QString::fromUtf8(row.notice));
        EXPECT_NE(card(*h, "m-1"), nullptr); // the document came back

        // The next command is a new one.
        server.clearRequests();
        // The POST route still confirms, and the served document has not changed, so m-1 is unread
        // after the reload and the child can press "Got it" on it again.
        ASSERT_TRUE(startCommand(*h, row.child));
        settle(*h);
        const auto next = server.requestsTo(commands);
        ASSERT_EQ(next.size(), 1);
        // A confirmed command gives up its id. Were it used again, the server could take the new
        // command for a repeat of the old one.
        EXPECT_NE(next[0].json()["requestId"], first["requestId"]);
    }
}

// A status below 500 is a definite no, so the command is dropped and the chips work again. After a
// 500 or 503 it may or may not have been carried out, so it stays pending with its retry button,
// and the chips stay off. The two 409 rows differ only in their code, which picks the text.
TEST_F(FamilyEngagementTest, ARefusalBelow500DropsTheCommandAndAnyOtherFailureKeepsIt) {
    struct Row {
        int status;
        Json body;
        bool kept;
        const char* text;
    } rows[] = {
        {409, Json{{"code", "ENGAGEMENT_REQUEST_CONFLICT"}}, false,
         "This item has changed. Refresh before trying again."},
        {409, Json{{"code", "ZOVU_REQUEST_CONFLICT"}}, false,
         "This mission request already exists. Check the player\u2019s missions before sending "
         "another."},
        {403, Json::object(), false,
         "This Family or Player is no longer available to your account."},
        {503, Json::object(), true, "My Family could not refresh. Please try again."},
        {500, Json::object(), true, "My Family could not refresh. Please try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        server.on(QStringLiteral("POST"), kParentBase + QStringLiteral("/commands"),
                  test::FakeResponse::json(row.status, row.body));
        auto h = open(false);
        ASSERT_TRUE(press(*h, QStringLiteral("family-engagement-preset-proud")));
        EXPECT_EQ(state(*h).pending().has_value(), row.kept);
        EXPECT_EQ(h->find<QPushButton>(QStringLiteral("family-engagement-retry")) != nullptr,
                  row.kept);
        ASSERT_TRUE(state(*h).error());
        EXPECT_EQ(*state(*h).error(), QString::fromUtf8(row.text));
        EXPECT_TRUE(h->visibleText().contains(QString::fromUtf8(row.text)));
        // The opposite of kept: a pending command blocks new ones, a dropped one frees the chips.
        EXPECT_EQ(button(*h, QStringLiteral("family-engagement-preset-proud"))->isEnabled(),
                  !row.kept);
        // A failure must not leave a success notice beside its error.
        EXPECT_FALSE(state(*h).notice());
    }
}

TEST_F(FamilyEngagementTest, MoreMessagesAppendsEachPageAndReplacesTheCursor) {
    document["messages"] = Json{{"items", Json::array({message("m-1", Json{{"text", "One"}}),
                                                       message("m-2", Json{{"text", "Two"}})})},
                                {"nextCursor", "c-2"}};
    server.on(QStringLiteral("GET"), kParentBase + QStringLiteral("/messages"),
              [](const test::RecordedRequest& r) {
                  // Only "c-2" gets the middle page; any other cursor gets the last one, which has
                  // no nextCursor. The walk is c-2 with m-3 and m-4, then c-4 with m-5, then the
                  // end.
                  if (r.query.queryItemValue(QStringLiteral("after")) == u"c-2")
                      return test::FakeResponse::json(
                          200,
                          Json{{"items", Json::array({message("m-3", Json{{"text", "Three"}}),
                                                      message("m-4", Json{{"text", "Four"}})})},
                               {"nextCursor", "c-4"}});
                  return test::FakeResponse::json(
                      200, Json{{"items", Json::array({message("m-5", Json{{"text", "Five"}})})}});
              });
    auto h = open(false);
    // Read from the state in list order, so a page put in the wrong place, repeated or swapped for
    // the earlier ones shows at once.
    const auto ids = [&] {
        QStringList out;
        for (const EngagementMessage& m : state(*h).messages())
            out << m.id;
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{"m-1", "m-2"}));

    ASSERT_TRUE(press(*h, QStringLiteral("family-engagement-more")));
    EXPECT_EQ(ids(), (QStringList{"m-1", "m-2", "m-3", "m-4"}));
    // The new cursor has to replace the old: still holding "c-2", the next press would fetch m-3
    // and m-4 again.
    EXPECT_EQ(state(*h).messagesCursor(), QStringLiteral("c-4"));
    EXPECT_NE(card(*h, "m-4"), nullptr);

    ASSERT_TRUE(press(*h, QStringLiteral("family-engagement-more")));
    EXPECT_EQ(ids(), (QStringList{"m-1", "m-2", "m-3", "m-4", "m-5"}));
    // A page without nextCursor clears the cursor, and with it goes the button, so the end of the
    // list can't be asked for again.
    EXPECT_FALSE(state(*h).messagesCursor());
    EXPECT_EQ(button(*h, QStringLiteral("family-engagement-more")), nullptr);
    EXPECT_NE(card(*h, "m-5"), nullptr);

    const auto pages = server.requestsTo(kParentBase + QStringLiteral("/messages"));
    ASSERT_EQ(pages.size(), 2);
    // rawTarget is the path as sent, where the blank in "fam 1" is %20. The route above matches
    // the decoded path, so it could not show whether the encoding was right.
    EXPECT_TRUE(pages[0].rawTarget.startsWith(
        QStringLiteral("/v1/families/fam%201/players/kiran%207/engagement/messages?")));
    EXPECT_EQ(pages[0].query.queryItemValue(QStringLiteral("after")), u"c-2");
    EXPECT_EQ(pages[1].query.queryItemValue(QStringLiteral("after")), u"c-4");
}

TEST_F(FamilyEngagementTest, ALongListBuildsItsCardsAsItScrollsToTheEnd) {
    Json items = Json::array();
    for (int n = 0; n < 60; ++n)
        items.push_back(message(("n-" + std::to_string(n)).c_str(), Json{{"text", "Hi"}}));
    document["messages"] = Json{{"items", items}};
    auto h = open(false);
    // Just the first batch has widgets after opening, though the state holds all 60 messages; that
    // is why n-59 has no card yet.
    EXPECT_EQ(page(*h)->cardsBuilt(), FamilyEngagementScreen::kCardBatch);
    EXPECT_EQ(card(*h, "n-59"), nullptr);
    auto* scroll = h->find<QScrollArea>(QStringLiteral("family-engagement-scroll"));
    ASSERT_NE(scroll, nullptr);
    // The list is as tall as all its cards from the start, and one jump to its end fills in the
    // cards down to there without any further scrolling.
    QScrollBar* bar = scroll->verticalScrollBar();
    // The bar has no range until the list is laid out, and a jump to a maximum of 0 would not
    // scroll at all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    QApplication::processEvents();
    const int cardHeight = card(*h, "n-0")->height();
    // The maximum plus the viewport's height is the height of the whole content: a maximum of 5400
    // with a viewport of 600 makes 6000. It must exceed 60 cards while only the first batch is
    // built, so the rest are counted in before they exist.
    EXPECT_GT(bar->maximum() + scroll->viewport()->height(), 60 * cardHeight);
    bar->setValue(bar->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(*h)->cardsBuilt() == 60; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Reads the maximum afresh on each pass, since it can move as built cards take the
            // place of reserved height.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QApplication::processEvents();
            return page(*h)->cardsBuilt() == 60;
        },
        5000));
    EXPECT_NE(card(*h, "n-59"), nullptr);
    // A rebuild keeps every card that was shown.
    ASSERT_TRUE(press(*h, QStringLiteral("family-engagement-refresh")));
    // Back at a single batch, the content would lose the cards the reader had scrolled to.
    EXPECT_EQ(page(*h)->cardsBuilt(), 60);
}

// The turn that renders the answer lays the list out as it stays: a card sized while the rest of
// the list still had its estimated height would be shown (and painted) stretched until the next.
TEST_F(FamilyEngagementTest, TheAnswersFirstFrameShowsEveryCardAtItsOwnHeight) {
    Json items = Json::array();
    for (int n = 0; n < 60; ++n)
        items.push_back(message(("n-" + std::to_string(n)).c_str(),
                                Json{{"title", "Proud of you " + std::to_string(n)},
                                     {"description", "Twenty minutes before bed."}}));
    document["messages"] = Json{{"items", items}};
    // Opened without settle(), whose extra 20 ms of event handling could repair a wrong first
    // layout before it is looked at.
    auto h = open(false, false);
    QElapsedTimer clock;
    clock.start();
    // Handles events one turn at a time and stops after the turn in which the answer came in, so
    // little else runs before the render is checked. The clock is read between turns only.
    while (state(*h).busy() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(state(*h).busy());
    // One turn: the render the answer queued, and what it posts.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(page(*h)->cardsBuilt(), FamilyEngagementScreen::kCardBatch);
    for (int n = 0; n < page(*h)->cardsBuilt(); ++n) {
        const ZovuExpandableCard* c = card(*h, ("n-" + std::to_string(n)).c_str());
        ASSERT_NE(c, nullptr);
        // A card stretched to fill spare space would be taller than the height it asks for at its
        // own width.
        EXPECT_EQ(c->height(), c->heightForWidth(c->width())) << n;
    }
    // And the next turn finds nothing to move.
    const QRect first = card(*h, "n-0")->geometry();
    // Card n-7 is used without a null check, so the first batch has to hold at least eight cards.
    const QRect last = card(*h, "n-7")->geometry();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(card(*h, "n-0")->geometry(), first);
    EXPECT_EQ(card(*h, "n-7")->geometry(), last);
}

TEST_F(FamilyEngagementTest, ARefreshShowsTheBusyLineOnlyWhileItRuns) {
    auto h = open(false);
    // Looks the label up anew on each call, because a render may create or remove it and a kept
    // pointer could dangle.
    const auto busyLine = [&] { return h->find<QLabel>(QStringLiteral("family-engagement-busy")); };
    EXPECT_EQ(busyLine(), nullptr);
    // Replaced after open(), so the first load is quick and only the refreshes are slowed. Their
    // 150 ms outlast the 20 ms wait below.
    server.on(QStringLiteral("GET"), kParentBase, [this](const test::RecordedRequest&) {
        test::FakeResponse r = test::FakeResponse::json(200, document);
        r.delayMs = 150;
        return r;
    });
    // The second round shows that the line comes back after it was removed, and that the chips
    // recover each time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(h->click(QStringLiteral("family-engagement-refresh")));
        QTest::qWait(20); // rendered; the answer is still on its way
        ASSERT_TRUE(state(*h).busy());
        ASSERT_NE(busyLine(), nullptr);
        EXPECT_TRUE(busyLine()->isVisible());
        EXPECT_EQ(busyLine()->text(), QStringLiteral("Refreshing encouragement\u2026"));
        // Under the child's line, above the chips.
        const auto* line = h->find<QLabel>(QStringLiteral("family-engagement-for"));
        const auto* chip = button(*h, QStringLiteral("family-engagement-preset-proud"));
        // Positions are mapped to the page because the widgets may have different parents, whose
        // own coordinates can't be compared.
        EXPECT_GT(busyLine()->mapTo(h->widget(), QPoint()).y(),
                  line->mapTo(h->widget(), QPoint()).y());
        EXPECT_LT(busyLine()->mapTo(h->widget(), QPoint()).y(),
                  chip->mapTo(h->widget(), QPoint()).y());
        EXPECT_FALSE(chip->isEnabled());
        settle(*h);
        EXPECT_EQ(busyLine(), nullptr);
        EXPECT_TRUE(button(*h, QStringLiteral("family-engagement-preset-proud"))->isEnabled());
        EXPECT_NE(card(*h, "m-1"), nullptr);
    }
}

TEST_F(FamilyEngagementTest, AFailedLoadShowsNoMessagesAndAnAccountChangeIsFinal) {
    auto h = open(false);
    ASSERT_NE(card(*h, "m-1"), nullptr);
    server.on(QStringLiteral("GET"), kParentBase, test::FakeResponse::json(404, Json::object()));
    ASSERT_TRUE(press(*h, QStringLiteral("family-engagement-refresh")));
    // A load that fails takes the earlier messages off the page rather than leaving them under the
    // error, while the section itself stays.
    EXPECT_EQ(card(*h, "m-1"), nullptr);
    EXPECT_EQ(*state(*h).error(), QStringLiteral("My Family or this Player is not available yet."));
    EXPECT_NE(h->find<QWidget>(QStringLiteral("family-engagement-section")), nullptr);

    // Announced through a static call, not through this page, so the state has to be listening for
    // it by itself.
    SessionScopeChanges::sessionChanged(false);
    QApplication::processEvents();
    EXPECT_TRUE(state(*h).accountChanged());
    EXPECT_NE(h->find<QWidget>(QStringLiteral("family-engagement-changed")), nullptr);
    EXPECT_EQ(h->find<QWidget>(QStringLiteral("family-engagement-refresh")), nullptr);
    server.clearRequests();
    // Called on the state directly, as the button is gone by now. The refusal must lie in the
    // state too, not only in the missing button.
    state(*h).refresh();
    // A request would need a moment to reach the server; without the wait the list could be empty
    // just because it was checked too early.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace tessaly::family
