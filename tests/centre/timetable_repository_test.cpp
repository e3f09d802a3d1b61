/*
 * Checks how the timetable repository loads, saves and caches when the gateway answers, fails or
 * is slow, and when the signed-in scope changes. A test queues replies on the fake gateway, runs a
 * repository task to its end, and then looks at the result, at the recorded requests and at the
 * raw preference entries. Saves that fail go to a pending store, and a sync sends them again. A
 * repository belongs to the scope it started with, so the tests make a new one after a change of
 * scope.
 */
#include "app/api/api_errors.h"
#include "tests/centre/timetable_fixture.h"
#include "tests/support/printers.h"

using namespace tessaly;
using namespace tessaly::test;
using institution::TimetableRepository;

namespace {

// Adds failureOf(), which runs a task and returns the message of a TessalyException, or an empty
// text when the task succeeds. Other exceptions are not caught and fail the test.
class Repository : public TimetableTest {
protected:
    QString failureOf(QCoro::Task<void> task) {
        try {
            runTask(std::move(task));
        } catch (const TessalyException& e) {
            return e.message();
        }
        return {};
    }
    // For tasks with a result, which is dropped: only the failure counts here.
    template <class T> QString failureOf(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const TessalyException& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(Repository, OfflineSavesStayPendingAndReplayInOrderKeepingWhatFailed) {
    auto repo = repository();
    // Two queued 503 replies make the gateway fail for the two saves. The saves still complete
    // without throwing, which is what lets a user go on working offline.
    gateway.queue(FakeGateway::kPutProfile, down());
    gateway.queue(FakeGateway::kPutProfile, down());
    // The profile carries the id "x" but is saved under "a", and the id given as an argument wins.
    EXPECT_EQ(runTask(repo->saveRosterTime(kCentreId, profile("x", "07:00"), "a")).profileId, "a");
    runTask(repo->saveRosterTime(kCentreId, profile("b", "07:15"), "b"));
    EXPECT_TRUE(runTask(repo->hasPendingProfiles(kCentreId)));
    EXPECT_EQ(idsOf(runTask(repo->loadCachedProfiles(kCentreId))),
              (QStringList{"a@07:00", "b@07:15"}));

    // In the first round both sends fail and both profiles stay. In the second, a fails again and
    // b is accepted, so only a is left. A failure must not stop the replay, or b would never be
    // sent while a keeps failing.
    struct Round {
        QList<int> statuses; // the first PUTs fail with these; later ones are accepted
        QStringList pending;
    } rounds[] = {{{503, 503}, {"a@07:00", "b@07:15"}}, {{503}, {"a@07:00"}}};
    for (const Round& r : rounds) {
        // Forgets the calls of the round before, so the order checked below is that of this sync
        // alone.
        gateway.clear();
        for (int status : r.statuses) {
            if (status)
                gateway.queue(FakeGateway::kPutProfile, down());
        }
        runTask(repo->syncPendingProfiles(kCentreId));
        QStringList order;
        for (const auto& call : gateway.callsTo(FakeGateway::kPutProfile))
            order << call.path.section('/', -1);
        // Both are sent in each round, in the order they were saved, whatever became of the first.
        EXPECT_EQ(order, (QStringList{"a", "b"}));
        // Reads the raw entry instead of asking the repository, which pins the name of the key as
        // well as what is kept under it.
        const auto stored = prefs->getString(
            repo->prefix() + QStringLiteral("timetable_pending_profiles_") + kCentreId);
        QStringList pending;
        for (const QString& id : r.pending)
            pending << id;
        QStringList actual;
        // A missing or unreadable entry counts as an empty map, so it shows up as a failed
        // comparison and not as a crash.
        const Json kept = json::parse(stored.value_or("{}").toUtf8()).value_or(Json::object());
        for (auto it = kept.begin(); it != kept.end(); ++it)
            actual << json::toQString(it.key()) + u'@' + json::toQString((*it)["startTime"]);
        EXPECT_EQ(actual, pending);
    }
    // The last call of the second round, so this is the body for b. Saving a roster time does not
    // make the profile active, and the centre goes along in the body.
    const auto sent = gateway.callsTo(FakeGateway::kPutProfile).back().body;
    EXPECT_EQ(sent["active"], false);
    EXPECT_EQ(sent["franchiseId"], json::toStd(kCentreId));
    EXPECT_EQ(idsOf(runTask(repo->loadCachedProfiles(kCentreId))),
              (QStringList{"a@07:00", "b@07:15"}))
        << "b's stored version moved to the end";

    // The server holds an older a: the pending version is listed until it is sent.
    gateway.profiles()["a"] = profile("a", "06:00").toJson();
    // The result counts as coming from the server although one profile in it does not: the pending
    // a@07:00 takes the place of the server's a@06:00 and is listed after b.
    const auto loaded = runTask(repo->loadProfiles(kCentreId));
    EXPECT_TRUE(loaded.fromServer);
    EXPECT_EQ(idsOf(loaded.profiles), (QStringList{"b@07:15", "a@07:00"}));
}

// The id is chosen in this order: the one cached on the device if a loaded profile has it, then
// the bundle's, then the first profile. The cache is filled only if it was empty, so "zz" stays
// stored while "b" is returned, and with nothing cached the first id "a" is both returned and
// stored.
TEST_F(Repository, TheActiveProfileOfALoad) {
    struct Case {
        const char* name;
        std::optional<QString> cachedActive;
        QString bundleActive;
        QStringList serverIds;
        std::optional<QString> expected;
        std::optional<QString> storedAfter;
    } cases[] = {
        {"a cached id no profile has: the bundle's",
         QStringLiteral("zz"),
         "b",
         {"a", "b"},
         "b",
         "zz"},
        {"neither: the first", std::nullopt, "", {"a", "b"}, "a", "a"},
        {"no profiles: none", std::nullopt, "", {}, std::nullopt, std::nullopt},
        {"the device's choice stays", QStringLiteral("a"), "b", {"a", "b"}, "a", "a"},
    };
    for (const Case& c : cases) {
        // A fresh store for each case keeps an id stored by one from deciding the next. It has to
        // come before repository(), which takes hold of the current store.
        prefs = makeMemoryPreferences();
        auto repo = repository();
        runTask(repo->cacheProfiles(kCentreId, {}, c.cachedActive));
        gateway.profiles() = Json::object();
        for (const QString& id : c.serverIds)
            gateway.profiles()[json::toStd(id)] = profile(id).toJson();
        gateway.setActiveProfileId(c.bundleActive);
        const auto loaded = runTask(repo->loadProfiles(kCentreId));
        EXPECT_EQ(loaded.activeProfileId, c.expected) << c.name;
        EXPECT_EQ(runTask(repo->loadCachedActiveProfileId(kCentreId)), c.storedAfter) << c.name;
    }
    // This repository works on the store of the last case, which still holds "a" as the active id.
    // The blank id below therefore has an entry to remove.
    auto repo = repository();
    runTask(repo->cacheProfiles(kCentreId, {profile("a")}, QStringLiteral("  ")));
    EXPECT_EQ(runTask(repo->loadCachedActiveProfileId(kCentreId)), std::nullopt)
        << "a blank id removes the entry";
    EXPECT_FALSE(
        prefs->containsKey(repo->prefix() + QStringLiteral("timetable_active_") + kCentreId));

    // The profile list now fails, so the load must use the cache. The server still holds a and b,
    // so getting "c" proves where the profiles came from, and being first makes it active as no id
    // is cached.
    gateway.queue(FakeGateway::kProfiles, down());
    runTask(repo->cacheProfiles(kCentreId, {profile("c"), profile("d")}, std::nullopt));
    const auto offline = runTask(repo->loadProfiles(kCentreId));
    EXPECT_FALSE(offline.fromServer);
    EXPECT_EQ(offline.activeProfileId, QStringLiteral("c"));
}

TEST_F(Repository, StoredEntriesReadTolerantly) {
    auto repo = repository();
    // Runs one call before prefix() is read, as the other tests do: the prefix contains the scope,
    // which the repository gets through an asynchronous resolver.
    runTask(repo->cacheProfiles(kCentreId, {}, std::nullopt));
    const QString prefix = repo->prefix();
    // Of these three entries only the first can be used. Its id is trimmed to "a" and replaces the
    // map key "other"; the second has a blank id and the third is no object, and both are passed
    // over.
    runTask(prefs->setString(
        prefix + "timetable_pending_profiles_" + kCentreId,
        R"({"other":{"profileId":" a ","startTime":"07:00"},"x":{"profileId":" "},"y":3})"));
    // The assignments are a list where a map is needed, which makes reading the profile throw. For
    // the cached list that means an empty result, and the pending a is not mixed into it.
    runTask(prefs->setString(prefix + "timetable_profiles_" + kCentreId,
                             R"([{"profileId":"a","slotSessionAssignments":[1]}])"));
    runTask(prefs->setString(prefix + "timetable_teaching_spaces_" + kCentreId, "{broken"));
    EXPECT_TRUE(runTask(repo->loadCachedProfiles(kCentreId)).isEmpty()) << "one bad profile: none";
    EXPECT_TRUE(runTask(repo->loadCachedTeachingSpaces(kCentreId)).isEmpty());
    EXPECT_TRUE(runTask(repo->hasPendingProfiles(kCentreId)));
    // With no profiles on the server, whatever the load returns can only come from the pending
    // store.
    gateway.profiles() = Json::object();
    EXPECT_EQ(idsOf(runTask(repo->loadProfiles(kCentreId)).profiles), (QStringList{"a@07:00"}))
        << "read under the profile's own id";

    // The server's data is treated more strictly than the device's: a profile of the wrong shape
    // makes the load throw, and the cache does not step in.
    gateway.profiles()["bad"] = Json{{"profileId", "bad"}, {"slotSessionAssignments", "x"}};
    EXPECT_FALSE(failureOf(repo->loadProfiles(kCentreId)).isEmpty())
        << "an unreadable server profile fails the load";
}

TEST_F(Repository, NoScopeAnotherScopeOrAnUnsendableIdIsRefusedBeforeAnyRequest) {
    scope.reset();
    // The temporary repository lives to the end of the full expression, which includes running the
    // task, so the task doesn't outlive it.
    EXPECT_EQ(failureOf(repository()->loadProfiles(kCentreId)),
              TimetableRepository::kWaitingForSession);

    scope = kScope1;
    auto first = repository();
    // Refused as it is asked, before anything is kept or sent.
    EXPECT_THROW(first->saveRosterTime(kCentreId, profile(".."), ".."),
                 api::InvalidRequestException);
    // The throw above came from the call itself, without running a task, so it had to happen
    // before the pending store was written.
    EXPECT_FALSE(runTask(first->hasPendingProfiles(kCentreId))) << "nothing kept for it";
    runTask(first->cacheTeachingSpaces(kCentreId, {}));
    const QString firstPrefix = first->prefix();
    // The prefix is the scope text in percent-encoding between "v2_" and "_": the bracket becomes
    // %5B, the quote %22 and the comma %2C. Different scopes thus get different prefixes and their
    // entries can't mix.
    EXPECT_EQ(firstPrefix, QStringLiteral("v2_%5B%22u1%22%2C%22t1%22%2C%22c1%22%5D_"));

    // The first repository is now used under a scope that is not its own. It must refuse reads as
    // well as saves, or one account would see what another one stored.
    scope = kScope2;
    const QStringList keysBefore = prefs->keys();
    EXPECT_EQ(failureOf(first->saveRosterTime(kCentreId, profile("a"), "a")),
              TimetableRepository::kSessionChanged);
    EXPECT_EQ(failureOf(first->loadCachedProfiles(kCentreId)),
              TimetableRepository::kSessionChanged);
    // The refused save left no trace in the store, not even a pending entry that a later sync
    // would send.
    EXPECT_EQ(prefs->keys(), keysBefore);
    EXPECT_EQ(puts(), 0);

    auto second = repository();
    runTask(second->cacheTeachingSpaces(kCentreId, {}));
    EXPECT_NE(second->prefix(), firstPrefix);
    EXPECT_TRUE(prefs->containsKey(firstPrefix + "timetable_teaching_spaces_" + kCentreId))
        << "another account's keys stay";
}

TEST_F(Repository, AJobWhoseScopeChangedWhileQueuedSendsNothing) {
    auto repo = repository();
    FakeResponse slow = FakeResponse::json(200, Json{{"items", Json::array()}});
    // The delay has to be well above the 60 ms pumped below, so that the scope changes while this
    // reply is still on its way.
    slow.delayMs = 200;
    gateway.queue(FakeGateway::kProfiles, slow);
    // QCoro tasks start as soon as they are made, so the load is under way and the save waits
    // behind it before either is awaited.
    auto load = repo->loadProfiles(kCentreId);
    auto save = repo->saveRosterTime(kCentreId, profile("a"), "a");
    pump(60);
    scope = kScope2;
    // The reply itself is a good one. The load fails because the scope is looked at again after
    // waiting, so data asked for by one account is not handed to another.
    EXPECT_EQ(failureOf(std::move(load)), TimetableRepository::kSessionChanged)
        << "its owner changed while it ran";
    EXPECT_EQ(failureOf(std::move(save)), TimetableRepository::kSessionChanged);
    EXPECT_EQ(puts(), 0);
}

TEST_F(Repository, SpacesAndSessionsAreFilteredAndFallBack) {
    auto repo = repository();
    // A slug with nothing but a name is not enough for a space, so "x" is dropped, and so is the
    // entry without a slug. The key teaching_space_slug marks "r1" as a space, and for "r2" it is
    // enough that a colour key is present, even with null.
    gateway.teachingSpaces() = Json::array({{{"slug", "x"}, {"name", "only a name"}},
                                            {{"teaching_space_slug", "r1"}, {"name", "Room"}},
                                            {{"name", "no slug"}, {"capacity", 3}},
                                            {{"slug", "r2"}, {"colour", nullptr}}});
    // The same idea for sessions: "s1" has a code and is kept, while "s2" has only a slug and a
    // name.
    gateway.classSessions() =
        Json::array({{{"slug", "s1"}, {"code", "C1"}}, {{"slug", "s2"}, {"name", "n"}}});
    QStringList spaces;
    for (const auto& s : runTask(repo->loadTeachingSpaces(kCentreId)))
        spaces << s.slug;
    EXPECT_EQ(spaces, (QStringList{"r1", "r2"}));
    const auto sessions = runTask(repo->loadClassSessions(kCentreId));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].code, "C1");

    // The successful load above left its two spaces in the cache, and this failed request returns
    // them.
    gateway.queue(FakeGateway::kSpaces, down());
    EXPECT_EQ(runTask(repo->loadTeachingSpaces(kCentreId)).size(), 2) << "the offline copy";
    // This loader has no fallback and throws on the same 503, although the cache is filled.
    gateway.queue(FakeGateway::kSpaces, down());
    EXPECT_THROW(runTask(repo->loadTeachingSpacesFromCorvanta(kCentreId)), TessalyException);

    // A 404 for the general list sends the repository to the centre's own path. That path was
    // called once in the whole test, so the earlier, successful load did not use it.
    gateway.setClassSessionListStatus(404);
    EXPECT_EQ(runTask(repo->loadClassSessions(kCentreId)).size(), 1);
    EXPECT_EQ(gateway.callsTo(FakeGateway::kCentreSessions).size(), 1);
    EXPECT_EQ(gateway.callsTo(FakeGateway::kCentreSessions)[0].path,
              "/franchise/centre-1/class_sessions");

    gateway.clear();
    const QStringList keys = prefs->keys();
    // With an empty centre id the request leaves out franchiseId, and a failure gives an empty
    // list, not the spaces cached for another centre.
    gateway.queue(FakeGateway::kSpaces, down());
    EXPECT_TRUE(runTask(repo->loadTeachingSpaces(QString())).isEmpty());
    ASSERT_EQ(gateway.callsTo(FakeGateway::kSpaces).size(), 1);
    EXPECT_FALSE(gateway.callsTo(FakeGateway::kSpaces)[0].query.hasQueryItem("franchiseId"));
    EXPECT_EQ(prefs->keys(), keys) << "nothing stored for no centre";

    gateway.setTherapists(Json::array({{{"userSlug", "t-1"}, {"fullName", "Thandi"}}}));
    const auto therapists = runTask(repo->loadTherapists(kCentreId));
    ASSERT_EQ(therapists.size(), 1);
    EXPECT_EQ(therapists[0].name, "Thandi");
}

// Runs six requests against one gateway, each building on those before: the changes and deletions
// name ids that the two creations made, so the cases can't be reordered or run alone.
TEST_F(Repository, ASaveCreatesWithoutASlugAndChangesWithOneAndADeleteNamesItsKind) {
    auto repo = repository();
    contract::TeachingSpace room;
    // The slug in the record takes no part in a save. Whether it creates or changes is decided by
    // the last argument, and the bodies below have no slug of the record itself.
    room.slug = QStringLiteral("not sent");
    room.name = QStringLiteral("Room A");
    room.capacity = 8;
    room.colour = QStringLiteral("#112233");
    room.therapistSlug = QStringLiteral("t-1");
    contract::ClassSession phonics;
    phonics.slug = QStringLiteral("not sent");
    phonics.name = QStringLiteral("Phonics");
    phonics.code = QStringLiteral("C1");
    phonics.colour = QStringLiteral("#000000");
    phonics.duration = 30;
    phonics.language = QStringLiteral("english");
    phonics.levelCode = QStringLiteral("g1");
    phonics.teachingSpaceSlug = QStringLiteral("space-1");
    // Compared byte by byte, so the order of the keys, their snake_case names and the plain number
    // for the capacity all count.
    const QByteArray roomBody =
        R"({"name":"Room A","capacity":8,"colour":"#112233","therapist_slug":"t-1"})";
    const QByteArray phonicsBody =
        R"({"name":"Phonics","code":"C1","colour":"#000000","duration":30,"language":"english",)"
        R"("level_code":"g1","teaching_space_slug":"space-1"})";

    // In order: the fake gateway names what it creates "space-1", "session-2".
    struct Case {
        const char* what;
        // A function and not a task, because a task starts when it is made: six tasks in the table
        // would send their requests before the loop begins.
        std::function<QCoro::Task<Json>()> send;
        QString method, target;
        QByteArray body;
    } cases[] = {
        {"a new space", [&] { return repo->saveTeachingSpace(kCentreId, room, std::nullopt); },
         "POST", "/v1/app/teaching-space/create", roomBody},
        {"a changed space",
         [&] { return repo->saveTeachingSpace(kCentreId, room, QStringLiteral("space-1")); },
         "PATCH", "/v1/app/teaching-space/space-1", roomBody},
        {"a new session", [&] { return repo->saveClassSession(kCentreId, phonics, std::nullopt); },
         "POST", "/v1/app/class-session/create", phonicsBody},
        {"a changed session",
         [&] { return repo->saveClassSession(kCentreId, phonics, QStringLiteral("session-2")); },
         "PATCH", "/v1/app/class-session/session-2", phonicsBody},
        {"a session deleted",
         [&] { return repo->deleteClassSession(kCentreId, QStringLiteral("session-2")); }, "DELETE",
         "/v1/app/class-session/session-2", ""},
        {"a space deleted",
         [&] { return repo->deleteTeachingSpace(kCentreId, QStringLiteral("space-1")); }, "DELETE",
         "/v1/app/teaching-space/space-1", ""},
    };
    for (const Case& c : cases) {
        // Empties the request log, so the count of one below also shows that a save or deletion
        // causes no second request, such as a reload.
        gateway.server().clearRequests();
        runTask(c.send());
        ASSERT_EQ(gateway.server().requests().size(), 1) << c.what;
        const auto& sent = gateway.server().requests().first();
        EXPECT_EQ(sent.method, c.method) << c.what;
        // The query is cut off here and checked separately, so the path is compared exactly.
        EXPECT_EQ(sent.rawTarget.section(u'?', 0, 0), c.target) << c.what;
        EXPECT_EQ(sent.query.queryItemValue("franchiseId"), kCentreId) << c.what;
        EXPECT_EQ(sent.body, c.body) << c.what;
    }
    // Both kinds were created and then deleted under the right ids, so nothing may remain.
    EXPECT_TRUE(gateway.teachingSpaces().empty());
    EXPECT_TRUE(gateway.classSessions().empty());
}
