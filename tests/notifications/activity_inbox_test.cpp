// The activity inbox over the fake gateway: which items are centre work and new, the kept
// answers per scope, reads on one encoded segment with their process-wide event, and the push
// binding's taps.
#include "app/api/gateway_client.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/push_inbox_binding.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/fake_gateway.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::notifications;

namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON.
QVariantMap item(const char* jsonText) {
    return json::toVariantMap(*json::parse(QByteArray(jsonText)));
}

// Gives the inbox tests one fake gateway and an account they can change in mid-test. Repositories
// made here read the scope and revision through the fixture, so assigning to those members acts on
// repositories that already exist.
class InboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        tokens->node = QStringLiteral("a.b.c");
        // The read event is process-wide, so one left by an earlier test would otherwise still be
        // there when this one starts.
        ActivityInboxRepository::opened().resetForTests();
    }

    // Each call builds its own client and repository, with nothing kept from earlier loads; the
    // flag chooses between the centre's inbox and the family's. The two sync lambdas are replaced
    // after gatewayInboxDeps has filled in the rest, and they hold the fixture's address, so a
    // repository must not be used after its test ends.
    std::shared_ptr<ActivityInboxRepository> repository(bool institution) {
        api::GatewayClient::Options g;
        g.config = gateway.config();
        g.links = {tokens, gate, scope};
        ActivityInboxRepository::Deps d = gatewayInboxDeps(std::make_shared<api::GatewayClient>(g));
        d.currentSyncScope = [this] { return syncScope; };
        d.scopeRevision = [this] { return revision; };
        return std::make_shared<ActivityInboxRepository>(std::move(d), institution);
    }

    test::FakeGateway gateway;
    std::shared_ptr<test::FakeBearerSource> tokens = std::make_shared<test::FakeBearerSource>();
    std::shared_ptr<test::FakeGate> gate = std::make_shared<test::FakeGate>();
    std::shared_ptr<test::FakeScope> scope = std::make_shared<test::FakeScope>();
    // An empty optional stands for nobody being signed in.
    std::optional<QString> syncScope = QStringLiteral("t1:centre-a");
    int revision = 3;
};

TEST(InboxRules, CentreWorkAndNewAsOneTable) {
    struct Case {
        const char* item;
        bool work;
        bool isNew;
    };
    // The new mark is accepted as isNew or is_new and as true, 1 or "true". A filled readAt,
    // read_at or openedAt overrides it, while an empty readAt does not. An item that is not centre
    // work is not new either, even with isNew true: the invoice row gives false for both.
    const Case cases[] = {
        {R"({"type":"schedule_request_updated","isNew":true})", true, true},
        {R"({"type":"catchup_home_completed","is_new":1})", true, true},
        {R"({"type":"catchup_home_completed","is_new":"true"})", true, true},
        {R"({"type":"catchup_home_completed","isNew":false})", true, false},
        {R"({"type":"catchup_home_completed","isNew":true,"readAt":"2026-01-05"})", true, false},
        {R"({"type":"catchup_home_completed","isNew":true,"read_at":"x"})", true, false},
        {R"({"type":"catchup_home_completed","isNew":true,"openedAt":"x"})", true, false},
        {R"({"type":"catchup_home_completed","isNew":true,"readAt":""})", true, true},
        // A lesson done at the centre is never the centre's news, whatever else it says.
        {R"({"type":"lesson_completed","completionOrigin":"centre","target":"home","isNew":true})",
         false, false},
        {R"({"type":"lesson_completed","target":"center","isNew":true})", false, false},
        {R"({"type":"lesson_completed","completionOrigin":"home","isNew":true})", true, true},
        {R"({"type":"lesson_completed","target":"home","isNew":true})", true, true},
        {R"({"type":"lesson_completed","result":{"target":"home"},"isNew":true})", true, true},
        {R"({"type":"lesson_completed","isNew":true})", false, false},
        {R"({"type":"invoice_ready","isNew":true})", false, false},
        {R"({"isNew":true})", false, false},
    };
    for (const Case& c : cases) {
        // The trace names the row's JSON when an expectation fails, as the checks themselves print
        // only true or false.
        SCOPED_TRACE(c.item);
        EXPECT_EQ(isCentreWorkNotification(item(c.item)), c.work);
        EXPECT_EQ(isCentreNewNotification(item(c.item)), c.isNew);
    }
    // Reports and invoices are the two destinations here that open without being marked read; a
    // schedule item is marked.
    EXPECT_FALSE(marksReadOnOpen(item(R"({"destination":"report"})")));
    EXPECT_FALSE(marksReadOnOpen(item(R"({"destination":"invoice"})")));
    EXPECT_TRUE(marksReadOnOpen(item(R"({"destination":"schedule"})")));
}

TEST_F(InboxTest, AnswersAreKeptPerScopeAndFlagUntilForced) {
    // One item belongs to the centre and one to the family, so an answer of size 1 from each
    // repository shows that the two do not mix.
    gateway.setActivityInbox(Json::parse(R"([
        {"id":"n1","type":"catchup_home_completed","isNew":true,"institution":true},
        {"id":"p1","type":"invoice_ready","isNew":true,"institution":false}])"));
    const auto centre = repository(true);
    const auto family = repository(false);

    EXPECT_EQ(test::runTask(centre->load()).size(), 1);
    EXPECT_EQ(test::runTask(family->load()).size(), 1);
    // An assertion and not an expectation, because the next lines index the first two calls.
    ASSERT_EQ(gateway.callsTo(test::FakeGateway::kActivityInbox).size(), 2);
    EXPECT_EQ(gateway.calls()[0].query.queryItemValue(QStringLiteral("institution")), u"true");
    EXPECT_EQ(gateway.calls()[1].query.queryItemValue(QStringLiteral("institution")), u"false");
    EXPECT_EQ(gateway.calls()[0].bearer, u"a.b.c");

    // Kept: no further request until forced, or until the scope is another one.
    test::runTask(centre->load());
    EXPECT_EQ(gateway.callsTo(test::FakeGateway::kActivityInbox).size(), 2);
    // Passing true forces a request even though an answer is kept for this scope, which takes the
    // count from 2 to 3.
    test::runTask(centre->load(true));
    EXPECT_EQ(gateway.callsTo(test::FakeGateway::kActivityInbox).size(), 3);
    // The repository was built under centre-a and is not rebuilt: it asks for the scope at each
    // load, finds no answer kept for centre-b and sends the fourth request.
    syncScope = QStringLiteral("t1:centre-b");
    test::runTask(centre->load());
    EXPECT_EQ(gateway.callsTo(test::FakeGateway::kActivityInbox).size(), 4);

    // Nobody signed in: no request, a failure.
    syncScope.reset();
    EXPECT_ANY_THROW(test::runTask(centre->load()));
    EXPECT_EQ(gateway.callsTo(test::FakeGateway::kActivityInbox).size(), 4);
}

TEST_F(InboxTest, AReadGoesToOneEncodedSegmentAndIsAnnouncedWithItsScope) {
    // The first id holds a slash and a question mark, which unencoded would split the path or
    // start a query; the gateway must get it back whole.
    gateway.setActivityInbox(Json::parse(R"([
        {"id":"a/b?c","type":"catchup_home_completed","isNew":true},
        {"id":"n2","type":"catchup_home_completed","isNew":true}])"));
    const auto centre = repository(true);
    test::runTask(centre->load());
    int events = 0;
    // The connection is tied to this local object, so it ends with the test and the counter is not
    // touched afterwards through the process-wide notifier.
    QObject listening;
    QObject::connect(&ActivityInboxRepository::opened(), &ActivityInboxOpened::changed, &listening,
                     [&] { ++events; });

    test::runTask(centre->markRead(QStringLiteral("a/b?c")));
    const QList<test::FakeGateway::Call> reads =
        gateway.callsTo(test::FakeGateway::kActivityInboxRead);
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(gateway.inboxReads(), QStringList{QStringLiteral("a/b?c")});
    EXPECT_EQ(events, 1);
    const QVariantMap event = ActivityInboxRepository::opened().value().value();
    EXPECT_EQ(event.value(QStringLiteral("id")).toString(), u"a/b?c");
    // The key joins a fixed prefix, the sync scope and the institution flag, so a listener can
    // tell whether an event concerns its own inbox.
    EXPECT_EQ(event.value(QStringLiteral("key")).toString(), u"activity_inbox.v1.t1:centre-a.true");
    EXPECT_EQ(event.value(QStringLiteral("revision")).toInt(), 3);
    EXPECT_TRUE(event.value(QStringLiteral("institution")).toBool());
    // The kept answer shows it read without another request.
    const QList<QVariantMap> kept = test::runTask(centre->load());
    // Only the item that was read loses its new mark; its neighbour in the kept answer stays new.
    EXPECT_FALSE(isCentreNewNotification(kept[0]));
    EXPECT_TRUE(isCentreNewNotification(kept[1]));

    // Ids that cannot be one segment never reach the gateway; a refused read announces nothing.
    for (const char* bad : {"", ".", ".."})
        EXPECT_ANY_THROW(test::runTask(centre->markRead(QString::fromLatin1(bad))));
    // This id is a valid segment, so the request does go out and is refused. That is why the read
    // calls rise from 1 to 2 while the event count stays at 1.
    EXPECT_ANY_THROW(test::runTask(centre->markRead(QStringLiteral("missing"))));
    EXPECT_EQ(gateway.callsTo(test::FakeGateway::kActivityInboxRead).size(), 2);
    EXPECT_EQ(events, 1);
}

// A tap source the test controls.
class ScriptedTaps : public PushTapSource {
public:
    std::optional<PushTap> pendingTap() const override { return tap; }
    void clearTap() override { tap.reset(); }
    // Sends the signal by hand. Setting the tap alone stays silent, so a test can choose between
    // polling and being notified.
    void changedNow() { emit changed(); }
    std::optional<PushTap> tap;
};

TEST_F(InboxTest, PushTapsOpenOnlyTheirOwnScopeAndRetryOnlyNetworkFailures) {
    gateway.setActivityInbox(Json::parse(R"([
        {"id":"n1","type":"catchup_home_completed","isNew":true,"destination":"lesson_result"},
        {"id":"r1","type":"catchup_home_completed","isNew":true,"destination":"report"}])"));
    const auto centre = repository(true);
    auto taps = std::make_shared<ScriptedTaps>();
    QList<QVariantMap> opened;
    int failures = 0, refreshes = 0;
    // The binding reads this clock by reference, so the retry delay is tested by moving the
    // variable and not by waiting.
    QDateTime now(QDate(2026, 1, 5), QTime(8, 0));
    PushInboxBinding::Deps d;
    d.taps = taps;
    d.source = inboxSource(*centre);
    d.open = [&](QVariantMap i) -> QCoro::Task<void> {
        opened << i;
        co_return;
    };
    d.active = [] { return true; };
    d.routeCurrent = [] { return true; };
    d.refresh = [&]() -> QCoro::Task<void> {
        ++refreshes;
        co_return;
    };
    d.currentSyncScope = [this] { return syncScope; };
    d.showOpenFailed = [&] { ++failures; };
    d.now = [&] { return now; };
    // With no timer the binding acts only when the test polls or the source signals, which keeps
    // the counts below exact.
    d.startTimer = false;
    PushInboxBinding binding(std::move(d));

    // Another account's tap waits.
    taps->tap = PushTap{QStringLiteral("n1"), QStringLiteral("t2:other")};
    test::runTask(binding.poll());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(taps->tap.has_value());

    // Ours opens once, read first; a report opens without being read.
    taps->tap = PushTap{QStringLiteral("n1"), *syncScope};
    // The id is looked up in the inbox, marked read, opened, and the tap is cleared so that a
    // second poll would not open it again.
    test::runTask(binding.poll());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(QStringLiteral("id")).toString(), u"n1");
    EXPECT_EQ(gateway.inboxReads(), QStringList{QStringLiteral("n1")});
    EXPECT_FALSE(taps->tap.has_value());
    taps->tap = PushTap{QStringLiteral("r1"), *syncScope};
    // This tap goes through the source's signal instead of poll(), so there is no task to run and
    // the test waits for the result.
    taps->changedNow();
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 2; }, 5000));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(gateway.inboxReads().size(), 1);

    // The network gone: kept, and tried again no sooner than 30 seconds later.
    // Every try of the request finds the connection dropped, until the network is back.
    bool offline = true;
    // The handler captures the flag by reference: clearing it later brings the network back
    // without registering another handler.
    gateway.on(test::FakeGateway::kActivityInbox, [&](const test::FakeGateway::Call&) {
        return offline ? test::FakeResponse::drop()
                       : test::FakeResponse::json(200, Json{{"items", gateway.activityInbox()}});
    });
    taps->tap = PushTap{QStringLiteral("n1"), *syncScope};
    test::runTask(binding.poll());
    // The tap stays and no notice is shown, since a dropped connection says nothing about whether
    // the item exists.
    EXPECT_TRUE(taps->tap.has_value());
    EXPECT_EQ(failures, 0);
    // At 29 seconds the poll must do nothing; the 2 seconds added below make 31, past the limit,
    // and the kept tap opens.
    now = now.addSecs(29);
    test::runTask(binding.poll());
    EXPECT_EQ(opened.size(), 2);
    offline = false;
    now = now.addSecs(2);
    test::runTask(binding.poll());
    EXPECT_EQ(opened.size(), 3);

    // Any other failure drops the tap with the notice.
    taps->tap = PushTap{QStringLiteral("gone"), *syncScope};
    test::runTask(binding.poll());
    EXPECT_FALSE(taps->tap.has_value());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(opened.size(), 3);

    // Once disposed it hears nothing more.
    binding.dispose();
    // The tap carries the current scope and a known id, so only the disposal can keep it from
    // opening.
    taps->tap = PushTap{QStringLiteral("n1"), *syncScope};
    test::runTask(binding.poll());
    EXPECT_EQ(opened.size(), 3);
    // The desktop's source never has a tap.
    EXPECT_FALSE(DesktopPushTaps().pendingTap().has_value());
}

} // namespace
