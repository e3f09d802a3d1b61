/*
 * Checks the pings that tell the server whether a student is active, and the rule that turns the
 * server's rows into online or not. PresenceFixture answers each POST on the presence path and
 * reads back the active flag of the recorded requests, so the tests compare lists of flags in
 * order. Pings are queued and timed, so a test first waits for those it expects and then pumps the
 * event loop a little longer to catch one too many.
 */
#include "app/features/play/student_presence.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::presence;
using test::FakeResponse;
using namespace std::chrono_literals;

namespace {

const QString kPath = QStringLiteral("/v1/app/students/ana/presence");

struct PresenceFixture : test::ApiFixture {
    std::optional<QString> scope = QStringLiteral(R"(["u1","t1",null])");

    PresenceFixture() {
        tokens->node = QStringLiteral("a.b.c");
        server.on("POST", kPath, FakeResponse::json(200, Json::object()));
    }
    // syncScope reads the fixture's scope at call time, so a test can switch accounts after the
    // presence was made. It holds the fixture's address, so the fixture has to be declared before
    // the presence and outlive it.
    std::unique_ptr<StudentPresence> make(std::chrono::milliseconds interval = 30s) {
        StudentPresence::Deps d;
        d.activity = QStringLiteral("lesson");
        d.client.config = config();
        d.client.links = links();
        d.syncScope = [this] { return scope; };
        d.interval = interval;
        return std::make_unique<StudentPresence>(std::move(d));
    }
    QList<bool> pings() const {
        QList<bool> out;
        for (const auto& r : server.requestsTo(kPath))
            out << r.json()["active"].get<bool>();
        return out;
    }
};

} // namespace

TEST(StudentPresence, StartingTwiceSendsOnePingAndKeepsOneTimer) {
    PresenceFixture f;
    auto presence = f.make();
    presence->start("ana");
    presence->start("ana");
    presence->start("unknown");
    // At the default interval of 30 seconds no tick falls into this wait, so a second ping could
    // only come from the second start or from the id unknown.
    ASSERT_TRUE(test::waitUntil([&] { return f.pings().size() == 1; }));
    test::pump(100);
    EXPECT_EQ(f.pings(), QList<bool>{true});
    EXPECT_TRUE(presence->timerActive());
    EXPECT_EQ(f.server.requestsTo(kPath)[0].json(),
              (Json{{"sessionId", json::toStd(presence->sessionId())},
                    {"active", true},
                    {"activity", "lesson"}}));
}

TEST(StudentPresence, PingsOfAnOldAccountAreDropped) {
    PresenceFixture f;
    auto presence = f.make(30ms);
    presence->start("ana");
    f.scope = QStringLiteral(R"(["u2","t1",null])"); // before the queued ping's turn
    test::pump(150);                                 // several timer ticks
    presence->dispose();
    test::pump(100);
    EXPECT_TRUE(f.pings().isEmpty()) << "queued, timed and final pings";
}

TEST(StudentPresence, DisposeWithoutStartSendsNothingAndAFinalPingIsNeverOvertaken) {
    PresenceFixture f;
    f.make()->dispose();
    test::pump(100);
    EXPECT_TRUE(f.pings().isEmpty());

    FakeResponse slow = FakeResponse::json(200, Json::object());
    // The answer takes 300 ms, so the active ping is still under way at dispose. The inactive one
    // has to wait for it; sent side by side, they could arrive the other way round and leave the
    // student shown as active.
    slow.delayMs = 300;
    f.server.queue("POST", kPath, slow);
    auto presence = f.make();
    presence->start("ana");
    ASSERT_TRUE(test::waitUntil([&] { return f.pings().size() == 1; }));
    presence->dispose();
    presence->start("ana");
    EXPECT_FALSE(presence->timerActive());
    ASSERT_TRUE(test::waitUntil([&] { return f.pings().size() == 2; }));
    test::pump(100);
    EXPECT_EQ(f.pings(), (QList<bool>{true, false}));
}

TEST(StudentPresence, LifecycleChangesSendOnePingEachAndTheBackgroundSendsNoActivePing) {
    EXPECT_EQ(lifecycleOf(Qt::ApplicationActive), LifecycleState::Resumed);
    EXPECT_EQ(lifecycleOf(Qt::ApplicationInactive), LifecycleState::Resumed) << "still visible";
    EXPECT_NE(lifecycleOf(Qt::ApplicationHidden), LifecycleState::Resumed);
    EXPECT_NE(lifecycleOf(Qt::ApplicationSuspended), LifecycleState::Resumed);

    PresenceFixture f;
    auto presence = f.make(40ms);
    presence->start("ana");
    ASSERT_TRUE(test::waitUntil([&] { return !f.pings().isEmpty(); }));
    presence->didChangeAppLifecycleState(LifecycleState::Hidden);
    ASSERT_TRUE(test::waitUntil([&] { return f.pings().endsWith(false); }));
    const auto before = f.pings().size();
    // At 40 ms a tick, this wait spans about five ticks.
    test::pump(200);
    EXPECT_EQ(f.pings().size(), before) << "ticks in the background send nothing";
    presence->didChangeAppLifecycleState(LifecycleState::Resumed);
    ASSERT_TRUE(test::waitUntil([&] { return f.pings().size() > before; }));
    EXPECT_TRUE(f.pings().last());
    presence->dispose();
}

TEST(StudentIsOnline, TheServersExpiryDecides) {
    const QDateTime now = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);
    // A null expiry leaves the key out altogether, unlike the case with text that doesn't parse;
    // both count as offline.
    const auto row = [](Json expires, Json slug, Json aliases = Json::array()) {
        Json r{{"studentSlug", slug}, {"aliases", aliases}};
        if (!expires.is_null())
            r["expiresAt"] = expires;
        return r;
    };
    struct Case {
        const char* name;
        Json row;
        QStringList ids;
        bool online;
    } cases[] = {
        {"expired a second ago", row("2026-06-01T11:59:59Z", "ana"), {"ana"}, false},
        {"a second ahead", row("2026-06-01T12:00:01Z", "ana"), {"ana"}, true},
        {"no expiry", row(Json(), "ana"), {"ana"}, false},
        {"unparsable expiry", row("soon", "ana"), {"ana"}, false},
        {"alias is the number",
         row("2026-06-01T13:00:00Z", "x", Json::array({"S-17", 9})),
         {"ana", "S-17"},
         true},
        {"numeric alias", row("2026-06-01T13:00:00Z", "x", Json::array({9})), {"9"}, true},
        {"only empty ids", row("2026-06-01T13:00:00Z", ""), {"", ""}, false},
        {"someone else", row("2026-06-01T13:00:00Z", "ben"), {"ana"}, false},
    };
    // now is passed in, so a second either side of 12:00:00 decides the outcome. Ids match the
    // slug or an alias, the number 9 matching the text 9, and an empty id matches nothing, not
    // even an empty slug.
    for (const auto& c : cases)
        EXPECT_EQ(studentIsOnline({c.row}, c.ids, now), c.online) << c.name;
}
