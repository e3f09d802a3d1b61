/*
 * Checks how the controller loads a parent's families and the players of the selected one, against
 * a fake server and a clock the tests move by hand. A load reads the families page, settles the
 * selection and then reads that family's players; answers are delayed where a test must look at
 * the state between the two. Session scope changes are shared static state, so the fixture resets
 * them around each test. The filter that hides students who are not linked is tested through the
 * controller and then on its own, as a table over static functions.
 */
#include "app/features/family_home/family_stars_controller.h"
#include "app/services/scope_changes.h"
#include "tests/family_client/family_client_fixture.h"
#include "tests/support/coro.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

Json starsFamily(const char* id) {
    return Json{{"id", id},
                {"name", std::string("Family ") + id},
                {"capabilities", {{"linkPlayers", true}}}};
}

// The id doubles as the display name. Centre and slug are left out of the object when null, not
// written as JSON null, so such a player arrives without those fields.
Json starsPlayer(const char* id, const char* kind = "personal", const char* centre = nullptr,
                 const char* slug = nullptr) {
    Json p{{"playerId", id},
           {"displayName", id},
           {"language", "en"},
           {"sourceKind", kind},
           {"progress", Json::object()}};
    if (centre)
        p["centreId"] = centre;
    if (slug)
        p["studentSlug"] = slug;
    return p;
}

// Starts from an explicit array, so a page without items carries an empty list and not null.
Json starsPage(std::initializer_list<Json> items) {
    Json list = Json::array();
    for (const Json& item : items)
        list.push_back(item);
    return Json{{"items", list}};
}

QStringList starsIds(const QList<FamilyPlayer>& players) {
    QStringList ids;
    for (const FamilyPlayer& p : players)
        ids << p.playerId;
    return ids;
}

// Registering an answer for a path again replaces the earlier one, which is how tests change what
// the next load sees.
class FamilyStarsTest : public test::FamilyClientTest {
protected:
    void SetUp() override { SessionScopeChanges::resetForTests(); }
    void TearDown() override { SessionScopeChanges::resetForTests(); }

    // The clock reads the fixture's now at each call, so assigning to now moves the controller's
    // time. The lambda holds this, so the controller must not outlive the fixture.
    std::unique_ptr<FamilyStarsController> controller() {
        FamilyStarsOptions o;
        o.repository = options();
        o.clock = [this] { return now; };
        return std::make_unique<FamilyStarsController>(std::move(o));
    }
    void families(std::initializer_list<Json> items, int delayMs = 0) {
        FakeResponseWithDelay(QStringLiteral("/v1/families"), starsPage(items), delayMs);
    }
    void players(const char* family, std::initializer_list<Json> items, int delayMs = 0) {
        FakeResponseWithDelay(QStringLiteral("/v1/families/") + QString::fromLatin1(family) +
                                  QStringLiteral("/players"),
                              starsPage(items), delayMs);
    }
    // The delay holds the answer back for that many milliseconds, which gives a test time to
    // inspect a load that is still running.
    void FakeResponseWithDelay(const QString& path, const Json& body, int delayMs) {
        test::FakeResponse r = test::FakeResponse::json(200, body);
        r.delayMs = delayMs;
        server.on(QStringLiteral("GET"), path, r);
    }
    // Counts reads of the families page alone; the reads of players go to longer paths and are not
    // included. One full load therefore adds 1 here.
    int familyReads() const {
        return server.count(QStringLiteral("GET"), QStringLiteral("/v1/families"));
    }

    QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(10, 0));
};

TEST_F(FamilyStarsTest, ParentWithoutFamiliesIsLoadedWithNothingSelected) {
    families({});
    auto c = controller();
    test::runTask(c->load());
    EXPECT_TRUE(c->loaded());
    EXPECT_FALSE(c->failed());
    EXPECT_FALSE(c->loading());
    EXPECT_FALSE(c->selectedFamily().has_value());
    EXPECT_TRUE(c->players().isEmpty());
    // Without a family there is nobody whose players could be read, so the families page is the
    // sole request.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(FamilyStarsTest, SelectionFollowsTheFamiliesPage) {
    families({starsFamily("f1"), starsFamily("f2")});
    players("f1", {starsPlayer("a"), starsPlayer("b")});
    auto c = controller();
    test::runTask(c->load());
    ASSERT_TRUE(c->selectedFamily());
    EXPECT_EQ(c->selectedFamily()->id, QStringLiteral("f1"));
    EXPECT_EQ(starsIds(c->players()), (QStringList{"a", "b"}));

    // The selected family is gone: the first of the page is chosen, and its players are empty
    // until they arrive.
    families({starsFamily("f3"), starsFamily("f2")});
    players("f3", {starsPlayer("c")}, 400);
    // The task is started but not yet awaited. The players of f3 take 400 ms, and the checks below
    // fall between the switch of selection and their arrival.
    auto reload = c->load(true);
    ASSERT_TRUE(test::waitUntil([&] { return c->selectedFamily()->id == u"f3"; }));
    EXPECT_TRUE(c->players().isEmpty());
    EXPECT_TRUE(c->loading());
    test::runTask(std::move(reload));
    EXPECT_EQ(starsIds(c->players()), (QStringList{"c"}));

    // The same family stays selected: the old players show until the new page replaces them.
    families({starsFamily("f2"), starsFamily("f3")});
    players("f3", {starsPlayer("c"), starsPlayer("d")}, 400);
    auto again = c->load(true);
    // The players of f3 were read once in the previous reload, so a count of 2 means this reload
    // has handled the families page and is waiting for the new players.
    ASSERT_TRUE(test::waitUntil([&] {
        return server.count(QStringLiteral("GET"), QStringLiteral("/v1/families/f3/players")) == 2;
    }));
    // f2 is now first on the page, yet f3 stays: the selection is kept by id, and the first entry
    // is taken only when the selected id is missing.
    EXPECT_EQ(c->selectedFamily()->id, QStringLiteral("f3"));
    EXPECT_EQ(starsIds(c->players()), (QStringList{"c"}));
    test::runTask(std::move(again));
    EXPECT_EQ(starsIds(c->players()), (QStringList{"c", "d"}));
}

TEST_F(FamilyStarsTest, LoadsRunOneAtATimeAndOnlyForcedOnesRepeat) {
    // The 300 ms keep the first load in flight while the two others are tried.
    families({starsFamily("f1")}, 300);
    players("f1", {starsPlayer("a")});
    auto c = controller();
    auto first = c->load();
    // While one runs, a second load is dropped, forced or not.
    test::runTask(c->load());
    test::runTask(c->load(true));
    test::runTask(std::move(first));
    EXPECT_EQ(familyReads(), 1);
    // After a completed load only a forced one reads again.
    test::runTask(c->load());
    EXPECT_EQ(familyReads(), 1);
    test::runTask(c->load(true));
    EXPECT_EQ(familyReads(), 2);
}

TEST_F(FamilyStarsTest, RefreshIfStaleWaitsThirtySecondsAfterTheLastFinish) {
    families({starsFamily("f1")});
    players("f1", {starsPlayer("a")});
    auto c = controller();
    test::runTask(c->refreshIfStale());
    EXPECT_EQ(familyReads(), 0) << "nothing loaded yet";
    test::runTask(c->load());
    // The clock stood still during the load, so this is exactly the finish time the controller
    // recorded.
    const QDateTime finished = now;
    struct Case {
        qint64 afterMs;
        int reads;
    };
    // The limit includes its end: 29999 ms is still fresh and 30000 ms reads again. The reads
    // column is a running total that starts at 1 from the first load, and the two refused
    // refreshes do not move the finish time.
    for (const Case& k : {Case{29000, 1}, Case{29999, 1}, Case{30000, 2}}) {
        now = finished.addMSecs(k.afterMs);
        test::runTask(c->refreshIfStale());
        EXPECT_EQ(familyReads(), k.reads) << k.afterMs;
    }
}

TEST_F(FamilyStarsTest, RevisionChangeMidLoadEmptiesOnceAndIgnoresTheLateAnswer) {
    families({starsFamily("f1")});
    players("f1", {starsPlayer("a")});
    auto c = controller();
    test::runTask(c->load());
    ASSERT_EQ(c->players().size(), 1);
    families({starsFamily("f1")}, 300);
    auto reload = c->load(true);
    // Created after the reload has begun, so a signal sent when loading starts is not counted.
    QSignalSpy spy(c.get(), &FamilyStarsController::changed);
    // The controller reacts within this call. One signal covers the emptied players, the cleared
    // selection and the end of loading, all checked before the event loop runs.
    SessionScopeChanges::sessionChanged(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(c->players().isEmpty());
    EXPECT_FALSE(c->selectedFamily());
    EXPECT_FALSE(c->loading());
    test::runTask(std::move(reload));
    // Gives a signal sent late the chance to arrive, since without this the unchanged count would
    // prove little.
    test::pump(50);
    EXPECT_EQ(spy.count(), 1) << "the late answer tells nobody";
    EXPECT_TRUE(c->players().isEmpty());
    // Terminal: a new load is refused.
    const int before = familyReads();
    // The controller stays closed after a session change even for a forced load, so the next
    // session needs a new controller.
    test::runTask(c->load(true));
    EXPECT_EQ(familyReads(), before);
}

TEST_F(FamilyStarsTest, FailureAfterSuccessKeepsTheEarlierPlayers) {
    families({starsFamily("f1")});
    players("f1", {starsPlayer("a")});
    auto c = controller();
    test::runTask(c->load());
    server.on(QStringLiteral("GET"), QStringLiteral("/v1/families"),
              test::FakeResponse::json(500, Json{{"error", "down"}}));
    test::runTask(c->load(true));
    // Both flags are true together: failed describes the last attempt, loaded remembers that an
    // earlier one succeeded.
    EXPECT_TRUE(c->failed());
    EXPECT_TRUE(c->loaded());
    EXPECT_FALSE(c->loading());
    EXPECT_EQ(starsIds(c->players()), (QStringList{"a"}));
}

TEST_F(FamilyStarsTest, SetLinkedStudentsFiltersThroughTheController) {
    families({starsFamily("f1")});
    players("f1", {starsPlayer("kiran", "student", "c1", "kiran-naidoo"),
                   starsPlayer("other", "student", "c1", "someone-else"),
                   starsPlayer("home", "personal")});
    auto c = controller();
    test::runTask(c->load());
    EXPECT_EQ(c->players().size(), 3) << "before setLinkedStudents every player shows";
    QSignalSpy spy(c.get(), &FamilyStarsController::changed);
    // The record would hide "other" if it were applied, so the unchanged count of 3 shows that the
    // whole call was ignored.
    c->setLinkedStudents(QStringLiteral("   "), {Json{{"slug", "kiran-naidoo"}}});
    EXPECT_EQ(spy.count(), 0) << "a blank centre id changes nothing";
    EXPECT_EQ(c->players().size(), 3);
    // The centre id is trimmed before use, so " c1 " matches the players of c1. The filter works
    // on the players already held, without a new load, and tells listeners once.
    c->setLinkedStudents(QStringLiteral(" c1 "), {Json{{"slug", "kiran-naidoo"}}});
    EXPECT_EQ(spy.count(), 1);
    // "other" belongs to c1 but has a slug that is not linked, so it goes. "home" is a personal
    // player, which the filter does not touch.
    EXPECT_EQ(starsIds(c->players()), (QStringList{"kiran", "home"}));
}

// Unescaped, the slash would add a path segment, the question mark would start a query and the
// hash would cut off the rest. They must be sent as %2F, %3F and %23.
TEST_F(FamilyStarsTest, AFamilyIdFromTheServerStaysOneSegmentOfThePath) {
    families({starsFamily("f/1?x#y")});
    // Answers whatever path has no answer of its own, so a wrongly built path shows up in the
    // comparison below and not as a failed load.
    server.fallback([](const test::RecordedRequest&) {
        return test::FakeResponse::json(200, starsPage({starsPlayer("a")}));
    });
    auto c = controller();
    test::runTask(c->load());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].rawTarget, QStringLiteral("/v1/families/f%2F1%3Fx%23y/players"));
    EXPECT_EQ(starsIds(c->players()), (QStringList{"a"}));
}

// The linked-learner filter, one row per case.
TEST(FamilyStarsFilter, KeepsWhatTheGuardianMaySee) {
    struct Case {
        const char* name;
        QList<Json> records; // none given: setLinkedStudents never ran
        // Tells two cases apart that both come without records: false means no filter has been set
        // and everything shows, true with an empty list means no student is linked.
        bool linked;
        const char* kind;
        std::optional<QString> centre;
        std::optional<QString> slug;
        QStringList aliases;
        bool kept;
    };
    const QString c1 = QStringLiteral("c1");
    // A player is dropped when three things hold: it is a student, its centre is the guardian's,
    // and it has a usable identifier but none that is linked. The rows break these one at a time.
    // Blank slugs and aliases do not count as identifiers, so that player is kept. Blanks around
    // an identifier are trimmed on both sides, but letter case matters: "Kiran" does not link
    // "kiran". Identifiers inside nested rawPayload objects are found too.
    const Case cases[] = {
        {"before setLinkedStudents", {}, false, "student", c1, QStringLiteral("kiran"), {}, true},
        {"an empty learner list", {}, true, "student", c1, QStringLiteral("kiran"), {}, false},
        {"another centre",
         {},
         true,
         "student",
         QStringLiteral("c2"),
         QStringLiteral("kiran"),
         {},
         true},
        {"no centre on the player",
         {},
         true,
         "student",
         std::nullopt,
         QStringLiteral("kiran"),
         {},
         true},
        {"a personal player", {}, true, "personal", c1, std::nullopt, {}, true},
        {"blank slug and aliases",
         {Json{{"slug", "maya"}}},
         true,
         "student",
         c1,
         QStringLiteral("  "),
         {QStringLiteral(""), QStringLiteral(" ")},
         true},
        {"linked by slug",
         {Json{{"slug", "kiran"}}},
         true,
         "student",
         c1,
         QStringLiteral("kiran"),
         {},
         true},
        {"linked by an alias",
         {Json{{"studentNumber", "S-17"}}},
         true,
         "student",
         c1,
         QStringLiteral("kiran"),
         {QStringLiteral("S-17")},
         true},
        {"not linked",
         {Json{{"slug", "maya"}}},
         true,
         "student",
         c1,
         QStringLiteral("kiran"),
         {},
         false},
        {"ids only in nested rawPayload",
         {Json{{"name", "Kiran"}, {"rawPayload", {{"rawPayload", {{"externalId", "ext-9"}}}}}}},
         true,
         "student",
         c1,
         QStringLiteral("x"),
         {QStringLiteral("ext-9")},
         true},
        {"surrounding blanks",
         {Json{{"student_slug", "  kiran  "}}},
         true,
         "student",
         c1,
         QStringLiteral(" kiran "),
         {},
         true},
        {"other letter case",
         {Json{{"slug", "Kiran"}}},
         true,
         "student",
         c1,
         QStringLiteral("kiran"),
         {},
         false},
        {"a number is no identifier",
         {Json{{"studentNumber", 17}}},
         true,
         "student",
         c1,
         QStringLiteral("17"),
         {},
         false},
    };
    for (const Case& k : cases) {
        FamilyPlayer player;
        player.playerId = QStringLiteral("p");
        player.sourceKind = QString::fromLatin1(k.kind);
        player.centreId = k.centre;
        player.studentSlug = k.slug;
        player.studentAliases = k.aliases;
        // No value and an empty set are different answers: without a value the player is kept
        // whatever its centre, while an empty set drops a student of c1 who has an identifier.
        const std::optional<QSet<QString>> ids =
            k.linked ? std::optional<QSet<QString>>(
                           FamilyStarsController::linkedStudentIdentifiers(k.records))
                     : std::nullopt;
        EXPECT_EQ(FamilyStarsController::keepsPlayer(player, c1, ids), k.kept) << k.name;
    }
}

} // namespace
