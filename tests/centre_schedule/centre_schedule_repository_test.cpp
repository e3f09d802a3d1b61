/*
 * Checks how a parent's centre schedule is fetched, validated, merged, stored and reused, by
 * running the repository against a fake HTTP server. Tests that load build a new RepoFixture
 * holding the server, the store, a settable clock and the sign-in scope, so no state passes
 * between them. Data goes from a canned answer through load() into the returned schedule, the
 * stored entry and the short-lived recent results; respond() then patches the stored entry and
 * drops the recent results. Request counts on the server tell a reused result from a new fetch.
 */
#include "tests/centre_schedule/schedule_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::centre_schedule;
using namespace tessaly::test;
using test::FakeResponse;

namespace {

// Both loads are started before either is awaited. QCoro tasks run at once up to their first
// suspension, so the second call finds the first still in flight; awaiting the first straight away
// would make them run one after the other.
QCoro::Task<QPair<ParentCentreSchedule, ParentCentreSchedule>> loadTwice(Repo& repo) {
    auto a = repo.load(QStringLiteral("kiran"), kFrom, kTo);
    auto b = repo.load(QStringLiteral("kiran"), kFrom, kTo);
    ParentCentreSchedule first = co_await std::move(a);
    ParentCentreSchedule second = co_await std::move(b);
    co_return qMakePair(first, second);
}

// Starts a load, lets an answer complete while that load is still waiting, then returns the load's
// error text. The load has to be started first and awaited last, or the two would not overlap.
QCoro::Task<QString> loadDuringRespond(Repo& repo, ParentCentreLesson lesson) {
    auto loading = repo.load(QStringLiteral("kiran"), kFrom, kTo);
    co_await repo.respond(lesson, QStringLiteral("attending"));
    try {
        co_await std::move(loading);
    } catch (const TessalyException& e) {
        co_return e.message();
    }
    // Returned as text so that a load which wrongly succeeds shows up as a plain mismatch in the
    // caller's comparison.
    co_return QStringLiteral("no error");
}

} // namespace

TEST(ParentCentreScheduleRepository, EqualLoadsInFlightShareOneRequest) {
    RepoFixture f;
    FakeResponse slow =
        FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00")})));
    // The delay keeps the first request open long enough for the second load to join it.
    slow.delayMs = 150;
    f.server.on("GET", kPath, slow);
    const auto [a, b] = test::runTask(loadTwice(*f.repo));
    EXPECT_EQ(f.server.count("GET", kPath), 1);
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.items.size(), 1);
    EXPECT_TRUE(a.fresh);
    const auto request = f.server.requestsTo(kPath).first();
    EXPECT_EQ(request.query.queryItemValue("fromDay"), "2025-03-03");
    EXPECT_EQ(request.query.queryItemValue("toDay"), "2025-03-16");
}

// A result can be reused while it is less than 30 seconds old, and only when the caller asks for
// it. The age counts from the last stored result, not from the first.
TEST(ParentCentreScheduleRepository, ReusesRecentResultsForUnderThirtySeconds) {
    RepoFixture f;
    f.server.on("GET", kPath, FakeResponse::json(200, answer(Json::array())));
    f.load();
    f.clock = f.clock.addSecs(25);
    f.load(true);
    EXPECT_EQ(f.server.count("GET", kPath), 1) << "25 s with reuseRecent";
    // This load ignores the 25-second-old result but stores its own, which restarts the age at
    // zero.
    f.load();
    EXPECT_EQ(f.server.count("GET", kPath), 2) << "without reuseRecent";
    // The latest result is now exactly 30 seconds old, which is already too old: the limit is
    // exclusive.
    f.clock = f.clock.addSecs(30);
    f.load(true);
    EXPECT_EQ(f.server.count("GET", kPath), 3) << "30 s after the last stored one";
}

// Loads 33 different ranges, one more than the limit, without moving the clock, so a missing
// result can only have been pushed out by the count and not by its age.
TEST(ParentCentreScheduleRepository, KeepsAtMostThirtyTwoRecentResults) {
    RepoFixture f;
    f.server.on("GET", kPath, FakeResponse::json(200, answer(Json::array())));
    for (int week = 0; week < 33; ++week)
        f.load(false, kFrom.addDays(7 * week), kTo.addDays(7 * week));
    // Week 32 was loaded last, so it is reused and the count stays at 33.
    f.load(true, kFrom.addDays(7 * 32), kTo.addDays(7 * 32));
    EXPECT_EQ(f.server.count("GET", kPath), 33) << "the newest is kept";
    // The default range is week 0, the first one loaded and so the one that made room. It has to
    // be fetched again, as request 34.
    f.load(true);
    EXPECT_EQ(f.server.count("GET", kPath), 34) << "the oldest was dropped";
}

// A fault in the outer object and a fault in a single lesson give different messages, and either
// one fails the whole load before anything is stored.
TEST(ParentCentreScheduleRepository, RefusesMalformedAnswers) {
    struct Case {
        const char* name;
        Json body;
        const char* error;
    };
    const QList<Case> cases{
        {"wrong source", Json{{"source", "cache"}, {"items", Json::array()}},
         "Invalid centre schedule response"},
        {"no items", Json{{"source", "centre_roster"}}, "Invalid centre schedule response"},
        {"items not a list", Json{{"source", "centre_roster"}, {"items", "x"}},
         "Invalid centre schedule response"},
        {"not an object", Json::array(), "Invalid centre schedule response"},
        {"bad lesson", answer(Json::array({lessonJson("2025-02-30", "9:00")})),
         "Invalid centre lesson"},
        {"item not an object", answer(Json::array({1})), "Invalid centre lesson"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps an entry stored by one case from hiding a failure in
        // the next.
        RepoFixture f;
        f.server.on("GET", kPath, FakeResponse::json(200, c.body));
        EXPECT_EQ(errorOf([&] { f.load(); }), c.error) << c.name;
        EXPECT_FALSE(f.storedEntry()) << c.name;
    }
}

// Sends six lessons out of order and expects three back. 17 March and 2 March fall just outside
// the range, while 16 March, its last day, is kept. The two 10:00 lessons on 4 March share a key,
// so they collapse into one and the later of them in the answer wins.
TEST(ParentCentreScheduleRepository, KeepsTheRangeCollapsesKeysAndSortsBySlot) {
    RepoFixture f;
    f.server.on(
        "GET", kPath,
        FakeResponse::json(
            200, answer(Json::array(
                     {lessonJson("2025-03-17", "09:00"), lessonJson("2025-03-16", "10:00"),
                      lessonJson("2025-03-04", "10:00", {{"classSessionName", "first"}}),
                      lessonJson("2025-03-04", "9:30"), lessonJson("2025-03-02", "09:00"),
                      lessonJson("2025-03-04", "10:00", {{"classSessionName", "later"}})}))));
    const ParentCentreSchedule s = f.load();
    QStringList got;
    for (const ParentCentreLesson& l : s.items)
        got << ParentCentreLesson::dayIso(l.day) + u' ' + l.slot + u' ' + l.classSessionName;
    // Slots sort by time and not as text: "9:30" comes before "10:00", although a text comparison
    // would put "10:00" first. The trailing spaces come from empty session names.
    EXPECT_EQ(got,
              QStringList({"2025-03-04 9:30 ", "2025-03-04 10:00 later", "2025-03-16 10:00 "}));
    const auto entry = f.storedEntry();
    ASSERT_TRUE(entry);
    // The comparison is on the text itself, so it also fixes the order of the fields in the stored
    // entry.
    EXPECT_TRUE(
        json::dump(*entry).startsWith(R"({"fromDay":"2025-03-03","toDay":"2025-03-16","items":[)"));
    // The stored entry holds the filtered and collapsed list, not the six lessons as received.
    EXPECT_EQ((*entry)["items"].size(), 3u);
}

// When the server says that requests are not available, the missing attendance answer does not
// mean that there is none. The answer is then taken from the stored copy, while the other lesson
// fields come from the new response.
TEST(ParentCentreScheduleRepository, KeepsCachedAnswersWhenTheServerReportsNone) {
    RepoFixture f;
    // The queued response serves the first load only; the one set with on() serves the second.
    f.server.queue("GET", kPath,
                   FakeResponse::json(
                       200, answer(Json::array({lessonJson(
                                "2025-03-04", "15:00",
                                {{"requestType", "attending"}, {"requestStatus", "approved"}})}))));
    f.server.on("GET", kPath,
                FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00",
                                                                       {{"status", "booked"}})}),
                                               false)));
    f.load();
    const ParentCentreSchedule s = f.load();
    // The lessons did come from the server, but the schedule is not marked fresh because its
    // attendance answers are old.
    EXPECT_FALSE(s.fresh);
    ASSERT_EQ(s.items.size(), 1);
    // The request fields survive from the first load, while the status "booked" is new from the
    // second.
    EXPECT_EQ(s.items[0].requestType, "attending");
    EXPECT_EQ(s.items[0].requestStatus, "approved");
    EXPECT_EQ(s.items[0].status, "booked");
    const auto entry = f.storedEntry();
    ASSERT_TRUE(entry);
    // The merged lesson is written back, so the answer also survives in the store and not just in
    // the returned schedule.
    EXPECT_EQ((*entry)["items"][0]["requestStatus"], "approved");
}

// A stored entry can serve any range that lies inside its own, cut down to the days asked for. A
// range that reaches outside it gives nothing, not a partial list.
TEST(ParentCentreScheduleRepository, GivesTheStoredCopyOnlyForACoveredRange) {
    RepoFixture f;
    f.server.on("GET", kPath,
                FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00"),
                                                            lessonJson("2025-03-12", "15:00")}))));
    EXPECT_FALSE(f.cached()) << "nothing stored yet";
    f.load();
    // Asks for 3 to 9 March out of a stored 3 to 16 March, so the lesson on 12 March is left out.
    const auto firstWeek = f.cached(kFrom, kFrom.addDays(6));
    ASSERT_TRUE(firstWeek);
    EXPECT_FALSE(firstWeek->fresh);
    ASSERT_EQ(firstWeek->items.size(), 1);
    EXPECT_EQ(firstWeek->items[0].day, QDate(2025, 3, 4));
    EXPECT_FALSE(f.cached(kTo.addDays(1), kTo.addDays(7))) << "the week after";

    // Another run reads the same file.
    Repo::Options o = f.options();
    o.preferences = makeSettingsPreferences(f.prefsFile);
    // This repository has its own preferences object over the same file and has loaded nothing
    // itself, so what it returns must have been read from disk.
    Repo later(o);
    EXPECT_EQ(test::runTask(later.loadCached(QStringLiteral("kiran"), kFrom, kTo))->items.size(),
              2);

    // Overwrites the entry with one whose day is not zero-padded and which has no end day or
    // items. A damaged entry reads as no entry and does not throw.
    test::runTask(f.store->setString(Repo::cacheKey(*f.scope, QStringLiteral("kiran")),
                                     QStringLiteral("{\"fromDay\":\"2025-3-3\"}")));
    EXPECT_FALSE(f.cached());
}

// Both lessons are stored first, so the test can tell a patch of the answered lesson from a change
// to the whole entry.
TEST(ParentCentreScheduleRepository, AnswersThenPatchesTheStoreAndForgetsRecentResults) {
    RepoFixture f;
    f.server.on("GET", kPath,
                FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00"),
                                                            lessonJson("2025-03-11", "15:00")}))));
    f.server.on("POST", "/v1/app/schedule-requests", FakeResponse::json(201, Json::object()));
    const ParentCentreSchedule s = f.load(true);
    test::runTask(f.repo->respond(s.items[0], QStringLiteral("not_attending")));
    EXPECT_EQ(f.invalidated, 1);
    const auto posts = f.server.requestsTo("/v1/app/schedule-requests");
    ASSERT_EQ(posts.size(), 1);
    // Compares raw bytes, so the field names, their order and the absence of any extra field are
    // all fixed.
    EXPECT_EQ(posts[0].body,
              QByteArray(R"({"studentSlug":"kiran","franchiseId":"c1","day":"2025-03-04",)"
                         R"("slot":"15:00","requestType":"not_attending",)"
                         R"("teachingSpaceSlug":"blue","classSessionSlug":"readers"})"));
    const auto entry = f.storedEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)["items"][0]["requestType"], "not_attending");
    // A sent answer is stored as "requested", since the centre has not approved it yet. The second
    // lesson keeps its empty status.
    EXPECT_EQ((*entry)["items"][0]["requestStatus"], "requested");
    EXPECT_EQ((*entry)["items"][1]["requestStatus"], "");
    // The clock has not moved, so this load would have reused the first result if respond() had
    // not dropped it.
    f.load(true);
    EXPECT_EQ(f.server.count("GET", kPath), 2) << "recent results were forgotten";
}

// The load's response may describe the attendance from before the answer. Storing it could undo
// the patch, so the load fails and leaves the store alone.
TEST(ParentCentreScheduleRepository, ALoadOverlappedByAnAnswerFails) {
    RepoFixture f;
    FakeResponse slow =
        FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-04", "15:00")})));
    // Long enough for the POST, which has no delay, to finish while the GET is still open.
    slow.delayMs = 300;
    f.server.on("GET", kPath, slow);
    f.server.on("POST", "/v1/app/schedule-requests", FakeResponse::json(200, Json::object()));
    const ParentCentreLesson lesson =
        ParentCentreLesson::fromJson(lessonJson("2025-03-04", "15:00"));
    EXPECT_EQ(test::runTask(loadDuringRespond(*f.repo, lesson)),
              "Attendance changed while loading");
    EXPECT_FALSE(f.storedEntry());
}

// Results are kept per sign-in scope. Without a scope there is nowhere to keep them, and a scope
// that changes during a load makes its result unusable.
TEST(ParentCentreScheduleRepository, StoresNothingWithoutAScopeOrAfterASignInChange) {
    {
        RepoFixture f;
        f.scope.reset();
        f.server.on("GET", kPath, FakeResponse::json(200, answer(Json::array())));
        // Both loads ask for reuse, yet both reach the server, because the first left nothing
        // behind. The load itself still works without a scope.
        f.load(true);
        f.load(true);
        EXPECT_EQ(f.server.count("GET", kPath), 2) << "no recent result kept";
        EXPECT_TRUE(f.store->keys().filter(Repo::kCachePrefix).isEmpty());
        EXPECT_FALSE(f.cached());
    }
    {
        RepoFixture f;
        // Changes the session from inside the request handler, so the change falls after the load
        // has sent its request and before it gets the response.
        f.server.on("GET", kPath, [&](const test::RecordedRequest&) {
            SessionScopeChanges::sessionChanged(true);
            f.scope = QStringLiteral("guardian:other");
            return FakeResponse::json(200,
                                      answer(Json::array({lessonJson("2025-03-04", "15:00")})));
        });
        EXPECT_EQ(errorOf([&] { f.load(); }), "Schedule session changed");
        // Searching by prefix covers the entries of both scopes, the old one and the new one.
        EXPECT_TRUE(f.store->keys().filter(Repo::kCachePrefix).isEmpty());
    }
}

// Letters, digits and "~-._" stay as they are and everything else becomes percent-encoded UTF-8,
// so "é" gives two bytes, %C3%A9. Unlike JavaScript's encodeURIComponent, this also encodes
// "!*'()".
TEST(ParentCentreScheduleRepository, EncodesKeysAsUriComponents) {
    EXPECT_EQ(Repo::uriComponent(QStringLiteral("a b/é~-._!*'()")),
              "a%20b%2F%C3%A9~-._%21%2A%27%28%29");
    EXPECT_EQ(Repo::cacheKey(QStringLiteral("g:1"), QStringLiteral("k 2")),
              "parent_centre_schedule_v1_g%3A1_k%202");
}
