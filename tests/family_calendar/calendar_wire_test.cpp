// The calendar over the real family client and a fake HTTP server: the reads' paths and
// queries, the commands' bodies, the family client's own texts on a conflict, and a reminder
// tap's id as one encoded segment.
#include "app/api/session_links.h"
#include "app/core/preferences.h"
#include "app/features/family_calendar/calendar_notifications.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_calendar/calendar_recent.h"
#include "app/features/family_calendar/family_calendar_client.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Each gate call completes at once and does nothing, so what these tests see comes from the client
// and the store, not from session handling.
class CalendarWireGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// Takes its text by value, so the coroutine frame owns a copy and nothing refers back to the
// lambda that started it.
QCoro::Task<std::optional<QString>> wireText(std::optional<QString> text) {
    co_return text;
}

// The base URL is read once from the running server and captured by value, so the options stay
// usable after this function returns. The server itself must outlive whatever is built from them.
FamilyRepositoryOptions wireOptions(test::FakeHttpServer& server) {
    FamilyRepositoryOptions o;
    o.scope = [] { return wireText(QStringLiteral("scope-1")); };
    o.token = [] { return wireText(QStringLiteral("player.bearer.token")); };
    o.gate = std::make_shared<CalendarWireGate>();
    const QString base = server.baseUrl() + QStringLiteral("/v1");
    o.gatewayBaseUrl = [base] { return base; };
    return o;
}

TEST(CalendarWire, ReadsCommandsAndAConflictThroughTheFamilyClient) {
    ZovuPresentationCache::resetForTests();
    test::FakeHttpServer server;
    // The page is built per request: both sections carry the player, but only "team" carries an
    // entry. The single entry expected after opening is therefore the team one, counted once. No
    // page holds a next cursor, so each section is finished after one read.
    server.on(
        QStringLiteral("GET"), QStringLiteral("/v1/player/calendar"),
        [](const test::RecordedRequest& r) {
            const QString section = r.query.queryItemValue(QStringLiteral("section"));
            Json page = Json::object();
            page["entries"] = Json::array();
            if (section == QLatin1String("team"))
                page["entries"].push_back(Json::parse(
                    R"({"id":"tidy","key":"tidy:2025-03-04","day":"2025-03-04","kind":"team_task","source":"team"})"));
            page["players"] = Json::parse(R"([{"playerId":"kiran","displayName":"Kiran"}])");
            return test::FakeResponse::json(200, page);
        });
    // The reply holds a code and no readable text, so the sentence checked further down has to
    // come from the client side.
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/player/calendar/commands"),
              test::FakeResponse::json(409, Json::parse(R"({"code":"CALENDAR_ITEM_CHANGED"})")));
    // The store gets a raw pointer to these preferences. They are declared before it and so are
    // destroyed after it.
    auto preferences = makeMemoryPreferences();
    SharedCalendarStoreOptions options;
    options.ownerKey = [] { return wireText(QStringLiteral(R"(["scope-1","f","kiran","u"])")); };
    options.preferences = preferences.get();
    auto store = SharedCalendarStore::create(FamilyCalendarClient::forPlayer(wireOptions(server)),
                                             std::move(options));
    EXPECT_EQ(store->basePath(), QStringLiteral("/player"));
    // Opens with times of 08:00, yet only the dates travel: the reads below carry fromDay
    // 2025-03-03 and toDay 2025-03-09.
    test::runTask(store->open(QDateTime(QDate(2025, 3, 3), QTime(8, 0)),
                              QDateTime(QDate(2025, 3, 9), QTime(8, 0))));
    const auto reads = server.requestsTo(QStringLiteral("/v1/player/calendar"));
    ASSERT_EQ(reads.size(), 2);
    QStringList sections;
    for (const auto& r : reads) {
        EXPECT_EQ(r.query.queryItemValue(QStringLiteral("fromDay")), QStringLiteral("2025-03-03"));
        EXPECT_EQ(r.query.queryItemValue(QStringLiteral("toDay")), QStringLiteral("2025-03-09"));
        EXPECT_FALSE(r.query.hasQueryItem(QStringLiteral("after")));
        EXPECT_EQ(r.header(QStringLiteral("Authorization")),
                  QStringLiteral("Bearer player.bearer.token"));
        sections.append(r.query.queryItemValue(QStringLiteral("section")));
    }
    // Sorted because the test accepts the two section reads in either order.
    sections.sort();
    EXPECT_EQ(sections, (QStringList{"learning", "team"}));
    ASSERT_EQ(store->entries().size(), 1);

    // The command's kind comes from the first argument, its id from the entry and its day from the
    // JSON. The id sent is "tidy", not the key "tidy:2025-03-04".
    test::runTask(store->action(QStringLiteral("done"), store->entries().at(0),
                                Json::parse(R"({"day":"2025-03-04"})")));
    // Waits for both conditions, so the checks below read a settled state: nothing is being sent
    // and the 409 has been counted as one rejection.
    ASSERT_TRUE(test::waitUntil([&] { return !store->sending() && store->rejectedCount() == 1; }));
    const auto posts = server.requestsTo(QStringLiteral("/v1/player/calendar/commands"));
    ASSERT_EQ(posts.size(), 1);
    const Json body = posts.at(0).json();
    EXPECT_EQ(body.at("kind"), "done");
    EXPECT_EQ(body.at("id"), "tidy");
    EXPECT_EQ(body.at("day"), "2025-03-04");
    // A rejected command stays in pending() with its error text, and the store's message repeats
    // that same text.
    EXPECT_EQ(
        store->pending().at(0).error,
        QStringLiteral("This calendar item changed or needs review. Refresh before trying again."));
    EXPECT_EQ(store->message(), store->pending().at(0).error);
    // Disposes of the store while the server and the preferences it uses still exist.
    store->dispose();
}

TEST(CalendarWire, AReminderTapReadsOneEncodedSegment) {
    test::FakeHttpServer server;
    // Answers whatever path is asked for, so a wrongly encoded id still gets its 200 and shows up
    // in the target comparison instead.
    server.fallback([](const test::RecordedRequest&) {
        return test::FakeResponse::json(200,
                                        Json::parse(R"({"id":"a/b c","destination":"calendar"})"));
    });
    auto client = FamilyCalendarClient::forPlayer(wireOptions(server));
    CalendarNotificationRepository repository(*client);
    const Json item = test::runTask(repository.getById(QStringLiteral("a/b c")));
    EXPECT_EQ(item.at("destination"), "calendar");
    ASSERT_EQ(server.requests().size(), 1);
    // Compares the raw target because a decoded path would hide the difference. Unencoded, the
    // slash in "a/b c" would split the id into two segments; here it must arrive as %2F and the
    // space as %20.
    EXPECT_EQ(server.requests().at(0).rawTarget,
              QStringLiteral("/v1/player/calendar/notifications/a%2Fb%20c"));
}

} // namespace
