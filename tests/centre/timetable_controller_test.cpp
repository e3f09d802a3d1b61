/*
 * Runs the institution timetable controller against a fake gateway and checks the state it
 * publishes after loads, refreshes, saves and deletes. The cases on the shared fixture steer three
 * things: the answers queued on the gateway, the current scope and the clock. Timing matters in
 * several of them, since a delayed answer holds a load open while the test looks at the state or
 * edits it. Two plain tests follow: one covers slug cleaning and state lookups without a gateway,
 * the other the registry that shares one controller among a centre's watchers and replaces it when
 * the scope changes.
 */
#include "app/features/affiliated/institution_dashboard/timetable/institution_timetable_controller.h"
#include "app/features/affiliated/institution_dashboard/timetable/timetable_controller_registry.h"
#include "tests/centre/timetable_fixture.h"
#include "tests/support/printers.h"

using namespace tessaly;
using namespace tessaly::test;
using institution::InstitutionTimetableController;
using institution::InstitutionTimetableState;

namespace {

// Adds a controller factory, sample spaces and a clock to the timetable fixture. The tests build
// their controllers through make(), so a test may seed the offline store or queue answers first.
class Controller : public TimetableTest {
protected:
    std::shared_ptr<InstitutionTimetableController> make() {
        // The clock is read through the fixture each time it is asked, so the controller sees the
        // current nowMs rather than a copy taken here.
        return std::make_shared<InstitutionTimetableController>(repository(), kCentreId,
                                                                [this] { return nowMs; });
    }
    static contract::TeachingSpace space(const QString& slug, const QString& name = "S") {
        contract::TeachingSpace s;
        s.slug = slug;
        s.name = name;
        return s;
    }
    // Leaves the slug unset, as for a space not yet created; the save test reads the slug from the
    // saved result instead.
    static contract::TeachingSpace room(qint64 capacity, const QString& colour, const QString& name,
                                        const QString& therapist) {
        contract::TeachingSpace s;
        s.name = name;
        s.capacity = capacity;
        s.colour = colour;
        s.therapistSlug = therapist;
        return s;
    }
    // Joins slug and name, as in "room-a:Blue room", so one list comparison checks order, identity
    // and name together.
    static QStringList slugsOf(const QList<contract::TeachingSpace>& spaces) {
        QStringList out;
        for (const auto& s : spaces)
            out << s.slug + u':' + s.name;
        return out;
    }
    // Fixed, so that ids made from the clock can be predicted.
    qint64 nowMs = 1'715'000'000'000;
};

} // namespace

TEST_F(Controller, TheOfflineCopyShowsFirstAndConcurrentLoadsShareOne) {
    {
        // This repository is gone before the controller's own is made, so the profiles seen later
        // must come from the offline store and not from a live object.
        auto seed = repository();
        runTask(seed->cacheProfiles(kCentreId, {profile("p1", "07:00", "room-a"), profile("p2")},
                                    std::nullopt));
    }
    gateway.profiles()["p1"] = profile("p1", "07:30", "room-a").toJson();
    gateway.teachingSpaces() = Json::array(
        {{{"teaching_space_slug", "room-a"}, {"name", "Blue room"}, {"colour", "#0000FF"}},
         {{"teaching_space_slug", "room-z"}, {"name", "Last"}, {"capacity", 4}}});
    // The queued answer lists p1 alone, with a later start than the cached 07:00. It shows both
    // that server data replaces a cached entry and what happens to the unlisted p2.
    FakeResponse slow = FakeResponse::json(
        200, Json{{"items", Json::array({profile("p1", "07:30", "room-a").toJson()})}});
    // Long enough for the cached state to be seen while the request is still open; without the
    // delay the check on loading below would depend on luck.
    slow.delayMs = 300;
    gateway.queue(FakeGateway::kProfiles, slow);

    auto c = make();
    QList<InstitutionTimetableState> seen;
    c->listen([&](const InstitutionTimetableState& s) { seen << s; });
    auto first = c->loadInitial();
    // Started before the first load is awaited, so the two overlap and have to share a single
    // request.
    auto second = c->loadInitial();
    ASSERT_TRUE(waitUntil([&] { return !c->state().profiles.isEmpty(); }));
    EXPECT_TRUE(c->state().loading);
    EXPECT_EQ(idsOf(c->state().profiles), (QStringList{"p1@07:00", "p2@08:00"}));
    EXPECT_EQ(c->state().activeProfileId, QStringLiteral("p1")) << "the first cached profile";
    // The active space follows the active profile: p1 is held in room-a.
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, QStringLiteral("room-a"));
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(gateway.callsTo(FakeGateway::kProfiles).size(), 1) << "one load for both";
    EXPECT_FALSE(c->state().loading);
    // p1 moves from 07:00 to 07:30, while p2, which the answer does not mention, stays from the
    // offline copy.
    EXPECT_EQ(idsOf(c->state().profiles), (QStringList{"p1@07:30", "p2@08:00"}));
    EXPECT_EQ(slugsOf(c->state().teachingSpaces), (QStringList{"room-a:Blue room", "room-z:Last"}))
        << "the listed space keeps its name at the profile's place";
    runTask(c->loadInitial());
    EXPECT_EQ(gateway.callsTo(FakeGateway::kProfiles).size(), 1) << "after a complete load";
    EXPECT_FALSE(seen.isEmpty());
}

TEST_F(Controller, AFailedLoadRunsAgainAndAnEditDropsTheServersData) {
    // With no scope the load cannot succeed, yet it must still end with loading false, or the
    // timetable would appear to load for ever. It must not count as complete either, so that the
    // same controller can load once a scope exists.
    scope.reset();
    auto failing = make();
    runTask(failing->loadInitial());
    EXPECT_FALSE(failing->state().loading);
    scope = kScope1;
    runTask(failing->loadInitial());
    EXPECT_EQ(gateway.callsTo(FakeGateway::kProfiles).size(), 1) << "a failed load runs again";
    EXPECT_FALSE(failing->state().loading);

    gateway.profiles()["p1"] = profile("p1", "07:30", "room-a").toJson();
    FakeResponse slow =
        FakeResponse::json(200, Json{{"items", Json::array({profile("p1").toJson()})}});
    slow.delayMs = 200;
    gateway.queue(FakeGateway::kProfiles, slow);
    auto c = make();
    auto load = c->loadInitial();
    // 50 ms is well inside the 200 ms delay, so the selection below falls while the request is in
    // flight.
    pump(50);
    // Choosing a space already counts as an edit, though nothing is saved. The slug also arrives
    // with blanks, prefix and braces, which are stripped to "room-1" before it is kept.
    c->selectTeachingSpace(QStringLiteral(" corvanta:{room-1} "));
    runTask(std::move(load));
    EXPECT_TRUE(c->state().profiles.isEmpty()) << "the server's data came after an edit";
    // Dropping the answer must not skip the end of the load: the flag is cleared all the same.
    EXPECT_FALSE(c->state().loading);
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, QStringLiteral("room-1"));
}

TEST_F(Controller, RefreshesAnswerWhetherAnythingChanged) {
    gateway.profiles()["p1"] = profile("p1", "07:30", "room-a").toJson();
    gateway.teachingSpaces() = Json::array({{{"teaching_space_slug", "room-b"}, {"name", "B"}}});
    auto c = make();
    runTask(c->loadInitial());
    // room-a is not in the server's list; it is known through p1 and stands before the listed
    // room-b.
    EXPECT_EQ(slugsOf(c->state().teachingSpaces), (QStringList{"room-a:Tessaly", "room-b:B"}));

    // The steps run in order on one controller, so each result is measured against the state the
    // step before left. An offline refresh answers false instead of throwing, and only the move
    // from 07:30 to 07:45 counts as a change.
    struct Step {
        const char* name;
        std::function<void()> before;
        bool changed;
    } steps[] = {
        {"offline", [&] { gateway.queue(FakeGateway::kProfiles, down()); }, false},
        {"unchanged", [] {}, false},
        {"a start time moved",
         [&] { gateway.profiles()["p1"] = profile("p1", "07:45", "room-a").toJson(); }, true},
    };
    for (Step& s : steps) {
        s.before();
        EXPECT_EQ(runTask(c->refreshProfilesFromCloud()), s.changed) << s.name;
    }
    EXPECT_EQ(idsOf(c->state().profiles), (QStringList{"p1@07:45"}));

    EXPECT_TRUE(runTask(c->refreshTeachingSpacesAndSessionsFromCloud()));
    EXPECT_EQ(slugsOf(c->state().teachingSpaces), (QStringList{"room-b:B"}))
        << "a space known only from a profile goes when the server no longer lists it";
    // The same list a second time differs in nothing, so the answer turns false.
    EXPECT_FALSE(runTask(c->refreshTeachingSpacesAndSessionsFromCloud()));
    // The active slug may not point at a space that has gone; with room-a removed, room-b is the
    // one left.
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, QStringLiteral("room-b"));
}

TEST_F(Controller, SavingARosterTimeMakesItActiveAtOnceAndKeepsItOffline) {
    auto c = make();
    runTask(c->loadInitial());
    // Refuses the upload, so the save has to succeed from the offline store and stay pending.
    gateway.queue(FakeGateway::kPutProfile, down());
    // A blank id stands for a new profile; the save fills it in from the clock, giving
    // "profile_1715000000000".
    affiliated::TimetableProfile p = profile("  ", "07:00");
    const auto stored = runTask(c->saveRosterTime(p));
    EXPECT_EQ(stored.profileId, QStringLiteral("profile_") + QString::number(nowMs));
    EXPECT_EQ(c->state().activeProfileId, stored.profileId);
    // An empty slug, not an absent one: the saved profile is active but belongs to no space.
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, QString(""));
    EXPECT_TRUE(runTask(c->hasPendingSaves()));

    // The controller loaded under the first scope. Saving after the switch must throw before a
    // request goes out, or one scope's roster could be written under another; the call count
    // therefore stays at the earlier refused upload.
    scope = kScope2;
    try {
        runTask(c->saveRosterTime(profile("roster_time", "09:00", "room-a")));
        ADD_FAILURE() << "another scope";
    } catch (const TessalyException& e) {
        EXPECT_EQ(e.message(), institution::TimetableRepository::kSessionChanged);
    }
    EXPECT_EQ(gateway.callsTo(FakeGateway::kPutProfile).size(), 1) << "nothing more sent";
}

TEST_F(Controller, SpaceAndSessionEditsChangeTheStateOnlyAfterTheServer) {
    auto c = make();
    runTask(c->loadInitial());
    // Asks for a capacity of 0, which comes back as 1.
    const auto a = runTask(c->saveTeachingSpace(room(0, "#112233", "Room A", "t-1")));
    const auto b = runTask(c->saveTeachingSpace(room(6, "#445566", "Room B", "")));
    EXPECT_EQ(a.capacity, 1);
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, b.slug);
    // The second argument names the space to update, so no third space appears. It is cleaned like
    // other slugs before it is matched, and the updated space moves behind Room B and becomes
    // active.
    runTask(
        c->saveTeachingSpace(room(8, "#445566", "Room A+", "t-1"), " corvanta:" + a.slug + " "));
    EXPECT_EQ(slugsOf(c->state().teachingSpaces),
              (QStringList{b.slug + ":Room B", a.slug + ":Room A+"}));
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, a.slug);

    contract::ClassSession phonics;
    phonics.code = "C1";
    phonics.colour = "#000000";
    phonics.duration = 30;
    phonics.language = "english";
    phonics.levelCode = "g1";
    phonics.name = "Phonics";
    // The braces must go before the session is stored, otherwise it would not match the active
    // space's plain slug.
    phonics.teachingSpaceSlug = "{" + a.slug + "}";
    const auto s = runTask(c->saveClassSession(phonics));
    EXPECT_EQ(s.teachingSpaceSlug, a.slug);
    EXPECT_EQ(c->state().sessionsForActiveTeachingSpace().size(), 1);

    runTask(c->deleteTeachingSpace(a.slug));
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, b.slug) << "the first remaining space";
    EXPECT_EQ(c->state().classSessions.size(), 1) << "its sessions stay";
    runTask(c->deleteTeachingSpace(b.slug));
    // Absent, unlike the empty slug that follows a roster save without a space: there is nothing
    // left to select.
    EXPECT_EQ(c->state().activeTeachingSpaceSlug, std::nullopt);

    // Replaces the create route's answer with one that lacks a slug. The caller still gets the
    // result, but the space is not listed, because edits and deletes find a space by its slug.
    gateway.on(FakeGateway::kCreateSpace, [](const FakeGateway::Call&) {
        return FakeResponse::json(200, Json{{"name", "no slug"}});
    });
    const auto unnamed = runTask(c->saveTeachingSpace(room(2, "#000000", "Ghost", "")));
    EXPECT_EQ(unnamed.slug, "");
    EXPECT_TRUE(c->state().teachingSpaces.isEmpty());
    // Deleting a session has no offline fallback, in contrast to saving a roster time: the failure
    // reaches the caller as an exception.
    gateway.queue(FakeGateway::kDeleteSession, down());
    EXPECT_THROW(runTask(c->deleteClassSession(s.slug)), TessalyException);
    EXPECT_EQ(c->state().classSessions.size(), 1) << "a failed call changes nothing";
}

TEST(TimetableRules, SlugsViewsAndTheActiveSpace) {
    // Blanks go first, then a leading prefix, then one pair of braces. That order explains
    // "{corvanta:room-1}": the prefix is not at the front when looked for, so only the braces are
    // lost. Empty braces stay as they are.
    struct Clean {
        QString in, out;
    } cleans[] = {{"corvanta:{room-1}", "room-1"},
                  {"  corvanta:room-1  ", "room-1"},
                  {"{corvanta:room-1}", "corvanta:room-1"},
                  {"{}", "{}"},
                  {" {x} ", "x"}};
    for (const Clean& c : cleans)
        EXPECT_EQ(InstitutionTimetableController::cleanSlug(c.in), c.out) << c.in.toStdString();

    InstitutionTimetableState s;
    affiliated::TimetableProfile roster;
    roster.profileId = QStringLiteral("roster_space_a");
    roster.teachingSpaceSlug = QStringLiteral(" a ");
    affiliated::TimetableProfile spaced;
    spaced.profileId = QStringLiteral(" roster_time");
    spaced.teachingSpaceSlug = QStringLiteral("b");
    s.profiles = {spaced, roster};
    EXPECT_EQ(s.rosterProfileForSpace("a")->profileId, "roster_space_a");
    EXPECT_FALSE(s.rosterProfileForSpace("b")) << "the id is not trimmed";
    // A blank slug matches no space, so it finds no roster.
    EXPECT_FALSE(s.rosterProfileForSpace(" "));
    // Here the stored active id is trimmed before the lookup, unlike the profile's own id above.
    s.activeProfileId = QStringLiteral(" roster_space_a ");
    EXPECT_EQ(s.activeProfile()->profileId, "roster_space_a");

    const QList<contract::TeachingSpace> list{[] {
                                                  contract::TeachingSpace x;
                                                  x.slug = "a";
                                                  x.name = "first";
                                                  return x;
                                              }(),
                                              [] {
                                                  contract::TeachingSpace x;
                                                  x.slug = " ";
                                                  return x;
                                              }(),
                                              [] {
                                                  contract::TeachingSpace x;
                                                  x.slug = "b";
                                                  return x;
                                              }(),
                                              [] {
                                                  contract::TeachingSpace x;
                                                  x.slug = " a ";
                                                  x.name = "later";
                                                  return x;
                                              }()};
    // Slugs are compared trimmed and blank ones are dropped, so four entries become two: " a "
    // replaces "a" at index 0, and "b" follows.
    const auto deduped = InstitutionTimetableController::dedupeTeachingSpaces(list);
    ASSERT_EQ(deduped.size(), 2);
    EXPECT_EQ(deduped[0].name, "later") << "a later item takes the earlier one's place";
    EXPECT_EQ(deduped[1].slug, "b");
}

TEST(TimetableRegistry, OneControllerPerWatchedCentreRebuiltOnEveryScopeChange) {
    FakeGateway gateway;
    std::optional<QString> scope = kScope1;
    int asks = 0;
    auto prefs = makeMemoryPreferences();
    auto tokens = std::make_shared<FakeBearerSource>();
    institution::TimetableControllerRegistry::Deps d;
    // Serves both the registry's polling and the repository's scope check, so asks counts calls
    // from either.
    d.identity = [&]() -> QCoro::Task<std::optional<QString>> {
        ++asks;
        std::optional<QString> now = scope;
        co_return now;
    };
    // Builds a new repository on each call, while preferences and tokens are shared, so offline
    // data carries over from one controller to the next.
    d.makeRepository = [&] {
        api::NodeApiClient::Options o;
        o.config = gateway.config();
        o.links = {tokens, std::make_shared<FakeGate>(), std::make_shared<FakeScope>()};
        institution::TimetableRepository::Deps r;
        r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
        r.scopeResolver = d.identity;
        r.preferences = [p = prefs]() -> Preferences& { return *p; };
        return std::make_unique<institution::TimetableRepository>(std::move(r));
    };
    d.clockMs = [] { return qint64(1); };
    d.pollInterval = std::chrono::milliseconds(80);
    // Declared after the gateway, the scope and d, which its callbacks refer to, so it is
    // destroyed before them.
    institution::TimetableControllerRegistry registry(d);

    int rebuilt = 0;
    auto first = registry.watch(kCentreId, [&](const auto&) { ++rebuilt; });
    auto second = registry.watch(kCentreId);
    EXPECT_EQ(first->controller(), second->controller());
    EXPECT_EQ(registry.watchedCentres(), 1);
    EXPECT_TRUE(registry.polling());
    ASSERT_TRUE(waitUntil([&] { return rebuilt == 1; })) << "the first answer";
    // Taken after the first answer, since that answer already counts as a rebuild and the earlier
    // controller would be no fair comparison.
    const auto before = first->controller();
    // Room for several polls at 80 ms, so an unchanged scope is really asked for again and not
    // merely left alone.
    pump(300);
    EXPECT_EQ(rebuilt, 1) << "the same scope builds nothing";
    EXPECT_GE(asks, 3);

    scope = kScope2;
    ASSERT_TRUE(waitUntil([&] { return rebuilt == 2; }));
    EXPECT_NE(first->controller(), before);
    // The replaced controller is unmounted even though both watches are still held.
    EXPECT_FALSE(before->mounted());

    const auto last = first->controller();
    // Dropping a handle ends that watch. The controller stays mounted until the last one goes, and
    // then polling stops too.
    first.reset();
    EXPECT_TRUE(last->mounted()) << "still watched";
    second.reset();
    EXPECT_FALSE(last->mounted());
    EXPECT_EQ(registry.watchedCentres(), 0);
    EXPECT_FALSE(registry.polling());
}
