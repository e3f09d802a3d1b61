/*
 * Checks the child's view of the centre schedule, which is read from the player calendar and not
 * from the parent's endpoint. A load passes through the family client, follows page cursors, picks
 * out the child's own lessons and stores them under a key made of the owner, the child and the
 * exact range. KidFixture adds a child's token and the family client to the parent fixture and
 * shares its server, store and clock. The tests change the token, the clock or the server's pages
 * and then look at the error text, the request count and the stored copy.
 */
#include "app/features/centre_schedule/kid_centre_schedule_repository.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_core/family_repository.h"
#include "tests/centre_schedule/schedule_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::centre_schedule;
using namespace tessaly::test;
using Kid = KidCentreScheduleRepository;

namespace {

const QString kCalendar = QStringLiteral("/v1/player/calendar");

// Wraps a lesson in a calendar entry that passes every filter by default, so a test can spoil one
// property at a time.
Json kidEntry(Json lesson, Json players = Json::array({"kiran-naidoo"})) {
    return Json{{"kind", "lesson"},
                {"source", "learning"},
                {"playerIds", std::move(players)},
                {"lesson", std::move(lesson)}};
}

// The repository options expect coroutines for the scope, token and owner; this turns a plain
// value into one.
QCoro::Task<std::optional<QString>> kidText(std::optional<QString> text) {
    co_return text;
}

// The callbacks capture this and read the members on each call, so a test may change the scope,
// bearer or clock after construction. For the same reason the fixture must stay where it was
// built.
struct KidFixture : RepoFixture {
    std::optional<QString> bearer = test::jwtWith(Json{{"role", "player"},
                                                       {"familyId", "family-naidoo"},
                                                       {"playerId", "kiran-naidoo"},
                                                       {"issuerUid", "parent-1"}});
    std::shared_ptr<family::FamilyRepository> familyClient;
    std::unique_ptr<Kid> kid;

    KidFixture(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        family::FamilyRepositoryOptions fo;
        fo.basePath = QStringLiteral("/player");
        fo.scope = [this] { return kidText(scope); };
        fo.token = [this] { return kidText(bearer); };
        fo.gate = gate;
        fo.gatewayBaseUrl = [this]() -> QString {
            return server.baseUrl() + QStringLiteral("/v1");
        };
        familyClient = std::make_shared<family::FamilyRepository>(fo);
        Kid::KidOptions o;
        // The owner depends on both the scope and the token, so changing the bearer alone is
        // enough to change it.
        o.owner = [this] { return kidText(family::calendarOwnerKey(scope, bearer)); };
        o.preferences = store;
        o.now = [this] { return clock; };
        o.deadline = deadline;
        o.base = options();
        kid = std::make_unique<Kid>(familyClient, QStringLiteral("kiran-naidoo"), o);
    }

    ParentCentreSchedule load(bool reuse = false) {
        // Two ids are in play: the repository was built with the player id "kiran-naidoo", while
        // the lessons are asked for by the student slug "kiran".
        return test::runTask(kid->load(QStringLiteral("kiran"), kFrom, kTo, reuse));
    }
    std::optional<ParentCentreSchedule> kidCached(QDate from = kFrom, QDate to = kTo) {
        return test::runTask(kid->loadCached(QStringLiteral("kiran"), from, to));
    }
    QString loadError() {
        try {
            load();
        } catch (const std::exception& e) {
            // Catches the standard base class, so the text of any standard exception can be
            // compared, whichever layer threw it.
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("no error");
    }
};

QStringList slotsOf(const ParentCentreSchedule& s) {
    QStringList out;
    for (const ParentCentreLesson& l : s.items)
        out << ParentCentreLesson::dayIso(l.day) + u' ' + l.slot;
    return out;
}

} // namespace

// The server has a valid answer ready, so the empty request list shows that the load stopped
// before sending, not that the reply was rejected.
TEST(KidCentreScheduleRepository, RefusesAParentCredentialWithoutSending) {
    KidFixture f;
    f.bearer = test::jwtWith(Json{{"role", "guardian"}, {"sub", "parent-1"}});
    f.server.on("GET", kCalendar, FakeResponse::json(200, Json{{"entries", Json::array()}}));
    EXPECT_EQ(f.loadError(), "Schedule session changed");
    EXPECT_FALSE(f.kidCached());
    EXPECT_TRUE(f.server.requests().isEmpty());
    EXPECT_EQ(errorOf([&] {
                  // A child's repository can show lessons but not answer for them, so respond()
                  // ends in an error of its own.
                  test::runTask(f.kid->respond(
                      ParentCentreLesson::fromJson(lessonJson("2025-03-04", "15:00")),
                      QStringLiteral("attending")));
              }),
              "Attendance responses require a parent");
}

// Ten entries arrive and three are kept: 9:30 and the two at 10:00. The others are skipped without
// an error for their player, missing player list, student slug, day, kind, source or for not being
// an object.
TEST(KidCentreScheduleRepository, KeepsOnlyTheChildsLessonEntries) {
    KidFixture f;
    // The unknown field is there to show that the stored lesson is not rebuilt from the parsed
    // one.
    Json extra = lessonJson("2025-03-04", "9:30", {{"futureField", 7}});
    Json other = lessonJson("2025-03-04", "11:00");
    other["studentSlug"] = "maya";
    f.server.on(
        "GET", kCalendar,
        FakeResponse::json(
            200, Json{{"entries",
                       Json::array({kidEntry(extra), kidEntry(lessonJson("2025-03-04", "10:00")),
                                    kidEntry(lessonJson("2025-03-04", "10:00")),
                                    kidEntry(lessonJson("2025-03-05", "12:00"),
                                             Json::array({"maya-naidoo"})),
                                    kidEntry(lessonJson("2025-03-05", "13:00"), nullptr),
                                    kidEntry(other), kidEntry(lessonJson("2025-03-17", "09:00")),
                                    Json{{"kind", "task"},
                                         {"source", "learning"},
                                         {"playerIds", Json::array({"kiran-naidoo"})},
                                         {"lesson", lessonJson("2025-03-06", "09:00")}},
                                    Json{{"kind", "lesson"},
                                         {"source", "family"},
                                         {"playerIds", Json::array({"kiran-naidoo"})},
                                         {"lesson", lessonJson("2025-03-06", "09:00")}},
                                    "not an entry"})}}));
    const ParentCentreSchedule s = f.load();
    EXPECT_TRUE(s.fresh);
    // Differs from the parent's schedule in two ways: equal lessons are not collapsed, and slots
    // sort as text, so "10:00" comes before "9:30".
    EXPECT_EQ(slotsOf(s), QStringList({"2025-03-04 10:00", "2025-03-04 10:00", "2025-03-04 9:30"}))
        << "not merged; plain text order";
    const auto request = f.server.requests().first();
    EXPECT_EQ(request.rawTarget,
              "/v1/player/calendar?fromDay=2025-03-03&toDay=2025-03-16&section=learning");

    // Opens the file through a new preferences object, so the check sees what was really written
    // and not a value held in memory.
    const auto reread = makeSettingsPreferences(f.prefsFile);
    QString storedKey;
    for (const QString& key : reread->keys())
        if (key.startsWith(Kid::kCachePrefix))
            storedKey = key;
    ASSERT_FALSE(storedKey.isEmpty());
    // The key ends with the player, the student and both days, so each range has an entry of its
    // own.
    EXPECT_TRUE(storedKey.endsWith(R"(,"kiran-naidoo","kiran","2025-03-03","2025-03-16"])"));
    const auto stored = json::parse(reread->getString(storedKey)->toUtf8());
    ASSERT_TRUE(stored && stored->is_array());
    // The stored list keeps the order of arrival: 9:30 is first here but last in the returned
    // schedule.
    EXPECT_EQ((*stored)[0], extra) << "the lesson objects as they came";

    EXPECT_EQ(f.kidCached()->fresh, false);
    EXPECT_EQ(f.kidCached()->items.size(), 3);
    // The inner range is covered by the stored one, yet it is a different key and so finds
    // nothing. The parent's repository would have served it.
    EXPECT_FALSE(f.kidCached(kFrom.addDays(1), kTo)) << "an inner range was never loaded";
}

// Entries that belong to someone else are skipped, but a lesson of this child with a bad day, here
// "2025-3-5" without padding, fails everything. The valid lesson before it is neither returned nor
// stored.
TEST(KidCentreScheduleRepository, FailsTheWholeLoadOnOneInvalidLesson) {
    KidFixture f;
    f.server.on(
        "GET", kCalendar,
        FakeResponse::json(
            200, Json{{"entries", Json::array({kidEntry(lessonJson("2025-03-04", "9:30")),
                                               kidEntry(lessonJson("2025-3-5", "9:30"))})}}));
    EXPECT_EQ(f.loadError(), "Invalid centre lesson");
    EXPECT_FALSE(f.kidCached());
}

TEST(KidCentreScheduleRepository, FollowsCursorsAndStopsOnBadOnes) {
    struct Case {
        const char* name;
        // Builds the response for a given cursor; the text is empty on the first request, which
        // carries none.
        std::function<Json(const QString& after)> page;
        const char* error; // empty: succeeds
        int requests;
    };
    // Paging ends well only when a page has no next cursor. A cursor seen before, or too many of
    // them, ends the load with an error and no partial result.
    const QList<Case> cases{
        {"three pages",
         [](const QString& after) {
             // The space in "c 1" makes the cursor need encoding on its way back to the server.
             const QString next = after.isEmpty()   ? QStringLiteral("c 1")
                                  : after == u"c 1" ? QStringLiteral("c2")
                                                    : QString();
             Json page{
                 {"entries", Json::array({kidEntry(lessonJson(after.isEmpty()   ? "2025-03-04"
                                                              : after == u"c 1" ? "2025-03-05"
                                                                                : "2025-03-06",
                                                              "09:00"))})}};
             if (!next.isEmpty())
                 page["nextCursor"] = json::str(next);
             return page;
         },
         "", 3},
        {"repeated cursor",
         [](const QString& after) {
             // The first page hands out "a" and the page for "a" hands it out again, so the load
             // stops after two requests and does not loop.
             return Json{{"nextCursor", after.isEmpty() ? "a" : "a"}};
         },
         "Schedule could not finish refreshing", 2},
        {"51 cursors",
         [](const QString& after) {
             // Each cursor is one "x" longer than the last, so none repeats and only the limit can
             // stop the load. One request without a cursor and 50 with one make 51; the cursor in
             // the last reply is not followed.
             return Json{{"nextCursor", json::str(after + u'x')}};
         },
         "Schedule could not finish refreshing", 51},
        {"unavailable",
         [](const QString&) {
             return Json{{"scheduleUnavailable", true}};
         },
         "Centre schedule unavailable", 1},
        {"entries not a list",
         [](const QString&) {
             return Json{{"entries", "x"}};
         },
         "calendar entries are not a list", 1},
    };
    for (const Case& c : cases) {
        KidFixture f;
        // Captures the current case by reference, which holds because the server lives only for
        // this round of the loop.
        f.server.on("GET", kCalendar, [&](const test::RecordedRequest& r) {
            return FakeResponse::json(200,
                                      c.page(r.query.queryItemValue("after", QUrl::FullyDecoded)));
        });
        if (*c.error) {
            EXPECT_EQ(f.loadError(), QString::fromUtf8(c.error)) << c.name;
        } else {
            EXPECT_EQ(slotsOf(f.load()),
                      QStringList({"2025-03-04 09:00", "2025-03-05 09:00", "2025-03-06 09:00"}));
        }
        EXPECT_EQ(f.server.requests().size(), c.requests) << c.name;
        // The cursor goes last and is encoded, so the second request of the first case ends in
        // "after=c%201".
        if (f.server.requests().size() > 1)
            EXPECT_TRUE(f.server.requests()[1].rawTarget.endsWith(
                QStringLiteral("&section=learning&after=") +
                Repo::uriComponent(
                    f.server.requests()[1].query.queryItemValue("after", QUrl::FullyDecoded))))
                << c.name;
        if (*c.error)
            EXPECT_FALSE(f.kidCached()) << c.name;
    }
}

// At 150 ms a page, no single request comes near the 400 ms limit. The load can only time out if
// the time is added up over pages: two are done at 300 ms and the third would need 450.
TEST(KidCentreScheduleRepository, AllPagesShareOneDeadline) {
    KidFixture f(std::chrono::milliseconds(400));
    f.server.on("GET", kCalendar, [](const test::RecordedRequest& r) {
        // Adding a letter gives a new cursor each time, so the check for repeated cursors does not
        // end the load first.
        FakeResponse page = FakeResponse::json(
            200, Json{{"nextCursor", json::str(r.query.queryItemValue("after") + u'n')}});
        page.delayMs = 150;
        return page;
    });
    EXPECT_EQ(f.loadError(), "Timed out during: centre schedule");
    EXPECT_LE(f.server.requests().size(), 3);
}

// The same 30-second limit as for the parent. At 10 seconds the result is reused and marked as not
// fresh; at exactly 30 it is fetched again.
TEST(KidCentreScheduleRepository, ReusesARecentLoadForUnderThirtySeconds) {
    KidFixture f;
    f.server.on(
        "GET", kCalendar,
        FakeResponse::json(
            200, Json{{"entries", Json::array({kidEntry(lessonJson("2025-03-04", "9:30"))})}}));
    EXPECT_TRUE(f.load().fresh);
    f.clock = f.clock.addSecs(10);
    const ParentCentreSchedule again = f.load(true);
    EXPECT_EQ(f.server.requests().size(), 1);
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(again.items.size(), 1);
    f.clock = f.clock.addSecs(20);
    f.load(true);
    EXPECT_EQ(f.server.requests().size(), 2);
}
