// The learner settings repository over a real database file, the real outbox and the settings
// copies (a fake gateway answer and the cloud document on the local cloud server).

#include "app/api/gateway_client.h"
#include "app/core/async.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_settings_cloud_repository.h"
#include "app/features/student_sync/student_settings_service.h"
#include "app/sync/node_sync_service.h"
#include "tests/student_sync/student_sync_fixture.h"

using namespace tessaly;
using namespace tessaly::repositories;
using namespace tessaly::student_sync;
using namespace tessaly::app::cloud;
using tessaly::test::pump;
using tessaly::test::runTask;
using tessaly::test::waitUntil;

namespace {

// The outbox stores this text unchanged as _syncScope in a row's payload and percent-encoded in
// the row's id, so changing its parts or spacing also breaks the id suffix checked in
// ASaveAndItsOutboxRowLandTogether.
const QString kScope = QStringLiteral(R"(["user-1","t1","c1"])");

// Tests steer the repository, the outbox and the cloud copy through the members below. The
// callbacks capture this and read those members at each call, so assigning gateway, syncScope or
// now takes effect at the next call without building anything again.
class Settings : public tessaly::test::StudentSyncFixture {
protected:
    void SetUp() override {
        StudentSyncFixture::SetUp();
        sync::NodeSyncService::Dependencies d;
        d.database = &db();
        d.syncScope = [this]() -> QCoro::Task<std::optional<QString>> {
            const auto scope = syncScope; // a copy: the coroutine's return moves from it
            co_return scope;
        };
        d.recordRewardsUpgrade = [](QString, QString) -> QCoro::Task<void> { co_return; };
        outbox = std::make_unique<sync::NodeSyncService>(d);
        GatewaySettingsSource source =
            [this](QString) -> QCoro::Task<std::optional<api::GatewayStudentSettingsSnapshot>> {
            // With a gate set, the answer is held back until a test opens it. gateway is read
            // after the wait, so its value at the opening is what counts; a null gate means an
            // immediate answer.
            if (gatewayGate)
                co_await gatewayGate->wait();
            const auto answer = gateway;
            co_return answer;
        };
        cloud = std::make_shared<StudentSettingsCloudRepository>(source, scopes);
        repo = makeRepository();
    }
    std::unique_ptr<SettingsRepository> makeRepository() {
        SettingsRepositoryOptions o;
        o.database = &db();
        // The options carry a raw pointer, so SetUp has to create the outbox before it calls this
        // method, and the outbox has to outlive the repository.
        o.outbox = outbox.get();
        o.cloud = cloud;
        o.clockMs = [this] { return now; };
        // Short enough to wait through several ticks, yet long enough for the 60 ms and 40 ms
        // pumps of the background sync test to fit within one period.
        o.syncPeriod = std::chrono::milliseconds(150);
        // Throws on the second tick alone, so a count of 3 proves that the timer went on after a
        // failure.
        o.afterDrain = [this]() -> QCoro::Task<void> {
            ++ticks;
            if (ticks == 2)
                throw TessalyException(QStringLiteral("reconcile broke"));
            co_return;
        };
        return std::make_unique<SettingsRepository>(o);
    }
    // Overwrite drops whatever an earlier case left in the document, so it holds just the fields
    // passed here.
    void putCloudSettings(FieldMap fields) {
        runTask(other->set(DocumentRef::at("tenants/t1/students/ana/settings/main"),
                           std::move(fields), SetMode::Overwrite));
    }
    // A learner without a stored document gives a null Json here, while localTime dereferences the
    // result and so needs a document saved beforehand.
    Json local(const QString& slug = "ana") {
        const auto s = runTask(repo->loadLocal(slug));
        return s ? s->data : Json();
    }
    qint64 localTime() { return runTask(repo->loadLocal("ana"))->updatedAt; }

    std::optional<QString> syncScope = kScope;
    std::unique_ptr<sync::NodeSyncService> outbox;
    std::optional<api::GatewayStudentSettingsSnapshot> gateway;
    std::unique_ptr<async::Gate> gatewayGate;
    std::shared_ptr<StudentSettingsCloudRepository> cloud;
    // Declared after outbox so that it is destroyed first, while the outbox it points to still
    // exists.
    std::unique_ptr<SettingsRepository> repo;
    qint64 now = 9000;
    int ticks = 0;
};

// A time of 0 makes an untimed copy, which loses to a timed one: 0 against a cloud copy at 500
// gives the cloud copy.
api::GatewayStudentSettingsSnapshot gatewayAt(qint64 at, const char* level) {
    api::GatewayStudentSettingsSnapshot s;
    s.settings = Json{{"level", level}};
    s.updatedAtMs = at;
    return s;
}

// Each row checks one key of the result. A story gives way to its slug only when it is generic:
// STORY3 with "Lion King" becomes LIONKING, while STORY1 with "Story 2" stays. The spelling file
// loses its extension, bracketed part and space, so "ab cd (old).spl" becomes ABCD.
TEST(SettingsNormalisation, FillsAliasesAndCleansStoryAndFileCodes) {
    const struct {
        const char* name;
        const char* in;
        const char* key;
        Json expected;
    } cases[] = {
        {"ticketMode fills ticketType", R"({"ticketMode":"test"})", "ticketType", "test"},
        {"ticketType is kept", R"({"ticketMode":"test","ticketType":"fast"})", "ticketType",
         "fast"},
        {"story from its slug", R"({"story":"STORY3","storySlug":"Lion King"})", "story",
         "LIONKING"},
        {"generic stories stay", R"({"story":"STORY1","online_story":"Story 2"})", "story",
         "STORY1"},
        {"a generic reading file stays", R"({"percepReadingFile":"Story12.txt"})",
         "percepReadingFile", "Story12.txt"},
        {"a spelling file becomes its code", R"({"percepSpellingFile":"ab cd (old).spl"})",
         "percepSpellingFile", "ABCD"},
        {"ticketSelected whatever its value", R"({"online_ticket_selected":null})",
         "ticketSelected", nullptr},
        {"level from the column", R"({"online_level":" 3 "})", "level", " 3 "},
        {"a blank column is no alias", R"({"online_level":"  "})", "level", Json()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json in = Json::parse(c.in);
        const Json out = SettingsRepository::normalizeSettingsData(in);
        // A null expectation has two meanings: for level the key must be absent, for
        // ticketSelected it must be present and hold null. The default "missing" below keeps an
        // absent key from passing as a null one.
        if (c.expected.is_null() && std::string(c.key) == "level")
            EXPECT_FALSE(out.contains("level"));
        else
            EXPECT_EQ(out.value(c.key, Json("missing")), c.expected);
        EXPECT_EQ(in, Json::parse(c.in)); // the input is not changed
    }
}

TEST_F(Settings, SavesLocallyRepairingTheTableOnceAndCopiesIntoTheLearnerRow) {
    addLearner("ana");
    // Without its table the first save has to create it and then still store the document, which
    // the log line and the later reads confirm.
    tmp.exec("DROP TABLE student_settings");
    runTask(repo->saveLocal("ana",
                            Json{{"readingWpm", 140},
                                 {"narrationEnabled", true},
                                 {"language", "Afrikaans"},
                                 {"name", "Ana Botha"}},
                            1000));
    EXPECT_TRUE(log.contains("[sync] missing table detected, auto-healed"));
    EXPECT_EQ(tmp.value("SELECT name FROM students WHERE slug = 'ana'").toString(), "Ana Botha");
    // A rename made elsewhere is not undone by the name the document still holds, and a blank
    // name leaves the row's.
    tmp.exec("UPDATE students SET name = 'Ana' WHERE slug = 'ana'");
    // Saves are merged into the stored document: this one carries just level, and the 140 from the
    // first save is still there afterwards.
    runTask(repo->saveLocal("ana", Json{{"level", "2"}}, 2000));
    runTask(repo->saveLocal("ana", Json{{"name", "  "}}, 2000));
    EXPECT_EQ(local()["readingWpm"], 140);
    EXPECT_EQ(local()["level"], "2");
    EXPECT_EQ(localTime(), 2000);
    const auto row = tmp.rows("SELECT * FROM students WHERE slug = 'ana'").first();
    EXPECT_EQ(row.value("online_reading_speed").toString(), "140");
    EXPECT_EQ(row.value("narration_enabled").toInt(), 1);
    EXPECT_EQ(row.value("learning_language").toString(), "Afrikaans");
    EXPECT_EQ(row.value("online_language").toString(), "Afrikaans");
    EXPECT_EQ(row.value("online_level").toString(), "2");
    EXPECT_EQ(row.value("name").toString(), "Ana");

    // A row that cannot be parsed makes the load throw, so damaged settings are not mistaken for a
    // learner who has none. From here on local() would throw too.
    tmp.exec("UPDATE student_settings SET json = '{bad' WHERE student_slug = 'ana'");
    EXPECT_ANY_THROW(runTask(repo->loadLocal("ana")));

    // An empty slug does nothing.
    EXPECT_FALSE(runTask(repo->loadLocal("")));
    // The detailed calls report an empty slug in their result and do not throw, so callers have to
    // look at synced, message and source.
    const auto save = runTask(repo->saveAndSyncDetailed("", Json{{"level", "1"}}));
    EXPECT_FALSE(save.synced);
    EXPECT_EQ(save.message, "Missing student slug");
    const auto refresh = runTask(repo->refreshFromIdentityDetailed("", std::nullopt));
    EXPECT_EQ(refresh.source, "none");
    EXPECT_FALSE(refresh.settings);
}

TEST_F(Settings, ASaveIsQueuedWithItsRevisionOrFailsWithTheOutbox) {
    addLearner("ana");
    const auto queued = runTask(repo->saveAndSyncDetailed("ana", Json{{"level", "3"}}, std::nullopt,
                                                          /*waitForSync=*/false));
    // With waitForSync false the call returns once the row is queued, so synced is false although
    // both the local save and the queueing worked.
    EXPECT_FALSE(queued.synced);
    EXPECT_EQ(queued.message,
              "Saved locally. Online sync will retry when the backend is available.");
    EXPECT_EQ(queued.documentPath, "tenants/t1/students/ana/settings/main");
    const auto rows =
        tmp.rows("SELECT payload_json FROM sync_queue WHERE op = ?", {"SAVE_STUDENT_SETTINGS"});
    ASSERT_EQ(rows.size(), 1);
    const Json payload = Json::parse(rows[0].value("payload_json").toString().toStdString());
    // The revision is the fixture's clock at the time of the save, still at its initial 9000.
    EXPECT_EQ(payload["_settingsUpdatedAtMs"], 9000);
    EXPECT_EQ(payload["level"], "3");

    // The lesson settings service trusts this newer local revision: it is this scope's own.
    gateway = gatewayAt(100, "remote");
    settings::StudentSettingsServiceOptions so;
    so.gatewaySnapshot =
        [this](QString) -> QCoro::Task<std::optional<api::GatewayStudentSettingsSnapshot>> {
        const auto answer = gateway;
        co_return answer;
    };
    so.localLoader = [this](QString slug) { return repo->loadLocal(std::move(slug)); };
    so.cloudLoader = [this](QString slug) { return cloud->loadFirestoreSnapshot(std::move(slug)); };
    // This asks the real outbox whether the scope queued exactly this document at this time, so
    // the row from the save above has to be in the queue still.
    so.revisionCheck = [this](QString scope, Json data, QString slug, qint64 at) {
        return outbox->hasScopedSettingsRevision(std::move(scope), std::move(data), std::move(slug),
                                                 at);
    };
    so.scope = [this]() -> QCoro::Task<std::optional<QString>> {
        const auto scope = syncScope; // a copy: the coroutine's return moves from it
        co_return scope;
    };
    so.preferences = []() -> Preferences& { return Preferences::instance(); };
    settings::StudentSettingsService service(so);
    // Local 9000 is newer than the gateway's 100, and the outbox holds that revision under kScope,
    // so both conditions for the local copy are met.
    EXPECT_EQ(runTask(service.loadStudentSettings("ana")).value()["level"], "3");
    // Saved by another account on this device: the remote copy wins.
    syncScope = QStringLiteral(R"(["user-2","t1","c1"])");
    EXPECT_EQ(runTask(service.loadStudentSettings("ana")).value()["level"], "remote");

    // Without a scope the outbox refuses the row, and the save fails with it.
    syncScope.reset();
    // This second outbox gets no syncScope callback at all, so it has no scope to put on a row.
    sync::NodeSyncService::Dependencies d;
    d.database = &db();
    d.recordRewardsUpgrade = [](QString, QString) -> QCoro::Task<void> { co_return; };
    sync::NodeSyncService unscoped(d);
    SettingsRepositoryOptions o;
    o.database = &db();
    o.outbox = &unscoped;
    SettingsRepository failing(o);
    EXPECT_THROW(runTask(failing.saveAndSyncDetailed("ana", Json{{"level", "4"}})),
                 TessalyException);
    // The refusal for want of a scope leaves the document in place, unlike the database error in
    // the next test, which rolls it back.
    EXPECT_EQ(local()["level"], "4"); // kept on the device
}

TEST_F(Settings, ASaveAndItsOutboxRowLandTogether) {
    addLearner("ana");
    auto outboxRows = [this] {
        return tmp.rows("SELECT id, status, payload_json FROM sync_queue WHERE op = ? AND "
                        "entity_id = 'ana'",
                        {"SAVE_STUDENT_SETTINGS"});
    };
    runTask(repo->saveAndSyncDetailed("ana", Json{{"level", "3"}}, std::nullopt, false));
    // Moving the clock gives the second save its own revision, so the payload shows which save the
    // remaining row belongs to.
    now = 9500;
    runTask(repo->saveAndSyncDetailed("ana", Json{{"readingWpm", 120}}, std::nullopt, false));
    // The newer pending row of the same scope replaces the older one; it carries the whole
    // stored document as read back, under the outbox's own row id.
    auto rows = outboxRows();
    ASSERT_EQ(rows.size(), 1);
    const Json payload = Json::parse(rows[0].value("payload_json").toString().toStdString());
    EXPECT_EQ(payload["level"], "3");
    EXPECT_EQ(payload["readingWpm"], 120);
    EXPECT_EQ(payload["_settingsUpdatedAtMs"], 9500);
    EXPECT_EQ(payload["_syncScope"], json::toStd(kScope));
    // Scope, operation and slug form the end of the id, so rows of two accounts for the same
    // learner differ in it. The start of the id is left unchecked.
    EXPECT_TRUE(rows[0].value("id").toString().endsWith(
        QStringLiteral("_%5B%22user-1%22%2C%22t1%22%2C%22c1%22%5D_SAVE_STUDENT_SETTINGS_ana")))
        << rows[0].value("id").toString().toStdString();

    // A refused outbox row takes the document and the learner row copy back with it.
    tmp.exec("CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queue BEGIN SELECT "
             "RAISE(ABORT, 'outbox refused'); END");
    // A time of its own for the refused save: a stored 9500 afterwards shows that the revision was
    // rolled back along with the level.
    now = 9900;
    EXPECT_THROW(
        runTask(repo->saveAndSyncDetailed("ana", Json{{"level", "7"}}, std::nullopt, false)),
        db::DatabaseException);
    EXPECT_EQ(local()["level"], "3");
    EXPECT_EQ(localTime(), 9500);
    EXPECT_EQ(tmp.value("SELECT online_level FROM students WHERE slug = 'ana'").toString(), "3");
    // Replacing the older pending row is part of the same transaction, so the refusal must bring
    // that row back as well, or the earlier save would never be sent.
    rows = outboxRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("status").toString(), "pending");
}

TEST_F(Settings, ARefreshTakesTheNewerRemoteCopy) {
    struct Case {
        const char* name;
        std::optional<qint64> localAt; // none: no local document
        std::optional<api::GatewayStudentSettingsSnapshot> gateway;
        std::optional<qint64> cloudAt; // none: no cloud document
        const char* source;
        const char* level;
        // The revision expected in the local document after the refresh, whichever copy won.
        qint64 storedAt;
    };
    // Two choices are made in turn: gateway or cloud, then that remote copy or the local one. Ties
    // go to the gateway first (700 and 700) and to the remote second (5000 and 5000). An untimed
    // remote still replaces local 5000 and is stored at the clock's 9000.
    const Case cases[] = {
        {"an untimed gateway loses to the cloud", std::nullopt, gatewayAt(0, "g"), 500, "firestore",
         "c", 500},
        {"equal positive times pick the gateway", std::nullopt, gatewayAt(700, "g"), 700, "gateway",
         "g", 700},
        {"an older remote keeps the local copy", 5000, std::nullopt, 3000, "local", "L", 5000},
        {"an untimed remote is applied with now", 5000, std::nullopt, 0, "firestore", "c", 9000},
        {"equal times apply the remote", 5000, gatewayAt(5000, "g"), std::nullopt, "gateway", "g",
         5000},
        {"no remote copy", 5000, std::nullopt, std::nullopt, "local", "L", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both stores are emptied first, since a document left by the previous case could win this
        // one.
        tmp.exec("DELETE FROM student_settings");
        runTask(other->remove(DocumentRef::at("tenants/t1/students/ana/settings/main")));
        if (c.localAt)
            runTask(repo->saveLocal("ana", Json{{"level", "L"}}, *c.localAt));
        gateway = c.gateway;
        if (c.cloudAt)
            putCloudSettings(
                FieldMap{{"settings", FieldMap{{"level", "c"}}}, {"updatedAtMs", *c.cloudAt}});
        const auto result = runTask(repo->refreshFromIdentityDetailed("ana", std::nullopt));
        EXPECT_EQ(result.source, c.source);
        // localAvailable tells whether a document existed before the refresh. In the first case it
        // is false, although the refresh has stored one by the time it is checked.
        EXPECT_EQ(result.localAvailable, c.localAt.has_value());
        EXPECT_EQ(local()["level"], c.level);
        EXPECT_EQ(localTime(), c.storedAt);
    }
}

TEST_F(Settings, ASaveDuringASlowRefreshSurvivesIt) {
    runTask(repo->saveLocal("ana", Json{{"level", "old"}}, 1000));
    gateway = gatewayAt(3000, "remote");
    gatewayGate = std::make_unique<async::Gate>();
    // QCoro tasks start when called, so the refresh is already under way here and cannot get past
    // the closed gate.
    auto refresh = repo->refreshFromIdentityDetailed("ana", std::nullopt);
    // Judged against the 1000 stored at the start, the remote 3000 would win and erase this save.
    // The comparison has to use the document as it stands once the remote answer is in, which is
    // now at 6000.
    runTask(repo->saveLocal("ana", Json{{"level", "mine"}}, 6000));
    // The gate must open before the task is awaited, or the refresh would never finish.
    gatewayGate->open();
    const auto result = runTask(std::move(refresh));
    EXPECT_EQ(result.source, "local");
    EXPECT_EQ(local()["level"], "mine");
    EXPECT_EQ(localTime(), 6000);
}

// Column values arrive as loose text: " 1700 " is trimmed to the revision 1700, and a tested speed
// of "88.6" is rounded to 89.
TEST_F(Settings, SeedsFromTheLearnerRowOnce) {
    const QVariantMap row{{"slug", "ana"},
                          {"name", "Ana"},
                          {"settings_updated_at_ms", " 1700 "},
                          {"tested_reading_speed", "88.6"},
                          {"online_level", "3"},
                          {"online_reading_speed", 120}};
    const auto seeded = runTask(repo->loadOrSeed("ana", row));
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->updatedAt, 1700);
    EXPECT_EQ(local()["name"], "Ana");
    EXPECT_EQ(local()["testedReadingSpeed"], 89);
    EXPECT_EQ(local()["level"], "3");
    // A stored document ends the seeding, so the 9 in this row is ignored and the seeded 3 comes
    // back.
    EXPECT_EQ(runTask(repo->loadOrSeed("ana", {{"online_level", "9"}}))->data["level"], "3");
}

TEST_F(Settings, TheBackgroundSyncStartsOnceAndOutlivesAFailingTick) {
    repo->startBackgroundSync();
    repo->startBackgroundSync();
    pump(60);
    EXPECT_EQ(ticks, 0); // the first tick comes one period after the start
    ASSERT_TRUE(waitUntil([&] { return ticks >= 1; }));
    pump(40);
    // Two timers started back to back would both have fired by now and brought the count to 2.
    EXPECT_EQ(ticks, 1); // one timer, not two
    // Tick 2 throws in afterDrain, so reaching 3 needs a timer that survives the exception.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(log.join('\n').contains("[sync] background sync tick failed: reconcile broke"));
    EXPECT_TRUE(repo->backgroundSyncStarted());
}

TEST_F(Settings, TheNewerOfTheGatewayAndCloudCopies) {
    struct Case {
        const char* name;
        std::optional<api::GatewayStudentSettingsSnapshot> gateway;
        std::optional<FieldMap> cloud;
        bool signedIn;
        const char* level; // "" for none
        qint64 at;
    };
    // Taking a FieldValue lets the cases store the time as an integer, a text or a real number,
    // all of which the reader has to turn into milliseconds.
    const auto doc = [](FieldValue at) {
        return FieldMap{{"settings", FieldMap{{"level", "c"}}}, {"updatedAtMs", at}};
    };
    // Its time of 5000 beats the cloud's 500, so the case shows that a copy without settings is
    // passed over however new it is.
    api::GatewayStudentSettingsSnapshot emptyMap;
    emptyMap.updatedAtMs = 5000;
    // A tie goes to the cloud here, whereas refreshFromIdentityDetailed gives it to the gateway.
    // Settings that are not a map rule a cloud copy out even at 9000, a time of "1700" is read as
    // 1700, and 1.5 rounds to 2.
    const Case cases[] = {
        {"cloud 2,000 against gateway 1,000", gatewayAt(1000, "g"), doc(2000), true, "c", 2000},
        {"equal times", gatewayAt(2000, "g"), doc(2000), true, "c", 2000},
        {"an untimed cloud copy", gatewayAt(1000, "g"), doc(0), true, "g", 1000},
        {"a time as text", std::nullopt, doc("1700"), true, "c", 1700},
        {"a real time rounds", std::nullopt, doc(1.5), true, "c", 2},
        {"settings as a list", gatewayAt(1000, "g"),
         FieldMap{{"settings", FieldArray{FieldValue("x")}}, {"updatedAtMs", 9000}}, true, "g",
         1000},
        {"an empty gateway map", emptyMap, doc(500), true, "c", 500},
        {"signed out", gatewayAt(1000, "g"), doc(2000), false, "g", 1000},
        {"nothing anywhere", std::nullopt, std::nullopt, true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gateway = c.gateway;
        // A guest session has no document path, so the cloud document at 2000 is not used and the
        // gateway's 1000 is the answer.
        session = c.signedIn ? tessaly::test::sessionWith("t1", "c1") : AppSession::guest();
        if (c.cloud)
            putCloudSettings(*c.cloud);
        else
            runTask(other->remove(DocumentRef::at("tenants/t1/students/ana/settings/main")));
        const auto snapshot = runTask(cloud->loadSnapshot("ana"));
        if (!*c.level) {
            EXPECT_FALSE(snapshot);
            continue;
        }
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->settings["level"], c.level);
        EXPECT_EQ(snapshot->updatedAtMs, c.at);
        EXPECT_EQ(cloud->resolveSettingsDocumentPath("ana", std::nullopt).has_value(), c.signedIn);
    }
}

} // namespace
