// The centre roster over the real document store client against the local cloud server, with a
// real database file, and the learner and roster stores over it.

#include "app/cloud/firestore_document_store.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/student_sync/student_store.h"
#include "app/roster/centre_roster_repository.h"
#include "app/roster/roster_store.h"
#include "app/roster/roster_tables.h"
#include "tests/cloud/document_store_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/zone_scope.h"

#include <gtest/gtest.h>
#include <map>

using namespace tessaly;
using namespace tessaly::roster;
using namespace tessaly::app::cloud;
using tessaly::cloud::CloudServer;
using tessaly::test::pump;
using tessaly::test::runTask;
using tessaly::test::waitUntil;

namespace {

const QString kTenant = QStringLiteral("t1");
const QString kRosterCentre = QStringLiteral("c1");

AppSession sessionOf(UserRole role, bool authenticated = true) {
    AppSession::Fields f;
    f.userId = QStringLiteral("user-1");
    f.role = role;
    f.activeTenantId = kTenant;
    f.centreId = kRosterCentre;
    f.isAuthenticated = authenticated;
    return AppSession(f);
}

QStringList slugsOf(const db::SqlRows& rows) {
    QStringList out;
    for (const auto& r : rows)
        out.append(r.value(QStringLiteral("slug")).toString());
    return out;
}

using tessaly::test::ZoneScope;

class CentreRoster : public tessaly::test::ProcessStateFixture {
protected:
    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        setDebugLogSink([this](const QString& line) { log.append(line); });
        ASSERT_TRUE(server.listen());
        identity->uid =
            server.addAccount(QStringLiteral("staff@example.org"), QStringLiteral("pw-123456"));
        store = makeStore(identity);
        other = makeStore(identity);
        runTask(db().open());
        repo = makeRepository();
        db().setLearnerRosterHook(repo->learnerHook());
    }
    // A new run on the same file: a new database connection, cloud client and repository.
    void restart() {
        settle();
        db().setLearnerRosterHook({});
        repo.reset();
        tmp.reopen();
        runTask(db().open());
        store = makeStore(identity);
        repo = makeRepository();
        db().setLearnerRosterHook(repo->learnerHook());
    }
    int pendingPushes() {
        return tmp.value(QStringLiteral("SELECT count(*) FROM roster_pending_pushes")).toInt();
    }
    QString localValue(const char* column, const char* slug) {
        return tmp
            .value(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                       QStringLiteral(" FROM students WHERE slug = ?"),
                   {QString::fromLatin1(slug)})
            .toString();
    }
    void TearDown() override {
        settle();
        db().setLearnerRosterHook({});
        repo.reset();
        setDebugLogSink({});
        tessaly::test::ProcessStateFixture::TearDown();
    }

    std::shared_ptr<FirestoreDocumentStore> makeStore(std::shared_ptr<CloudIdentity> who) {
        plugins::CloudConfig config;
        config.projectId = server.projectId();
        config.apiKey = server.apiKey();
        config.firestoreOrigin = QUrl(server.baseUrl());
        FirestoreOptions o;
        // No test here waits on an unanswered request, so a generous limit costs nothing and keeps
        // a loaded machine from turning a slow answer into a fallback.
        o.requestTimeout = std::chrono::milliseconds(10000);
        o.pollInterval = std::chrono::milliseconds(40);
        o.maxPollInterval = std::chrono::milliseconds(160);
        return std::make_shared<FirestoreDocumentStore>(config, std::move(who), o);
    }
    std::shared_ptr<CentreRosterRepository> makeRepository() {
        CentreRosterOptions o;
        o.database = &db();
        o.documents = store;
        o.cloudInitialised = [this] { return cloudReady; };
        o.cloudUserId = [this] { return identity->uid; };
        o.session = [this] { return session; };
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        o.preferences = []() -> Preferences& { return Preferences::instance(); };
        o.metadataDelay = metadataDelay;
        return std::make_shared<CentreRosterRepository>(std::move(o));
    }

    db::DBHelper& db() { return tmp.helper(); }
    // Every push, reconciliation, local copy and counts write has finished.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !repo || repo->pendingWork() == 0; }));
    }

    void addLearner(const QString& slug, const QString& name, const QString& extra = {},
                    const QString& extraValues = {}, const QString& centre = kRosterCentre) {
        tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                                "learning_language, franchise_id, status") +
                     extra +
                     QStringLiteral(") VALUES (?, ?, ?, 'Grade 3', 'English', ?, 'active'") +
                     extraValues + QLatin1Char(')'),
                 {slug, slug, name, centre});
    }
    DocumentRef learnerDoc(const QString& slug) const {
        return DocumentRef::fromSegments({"tenants", kTenant, "students", slug});
    }
    DocumentSnapshot cloudDoc(const QString& path) {
        return runTask(other->get(DocumentRef::at(path), ReadSource::Server));
    }
    // Another device writes a learner document of the centre.
    void putLearner(const QString& slug, FieldMap fields) {
        fields.set("centreId", kRosterCentre);
        fields.set("studentSlug", slug);
        runTask(other->set(learnerDoc(slug), std::move(fields), SetMode::Merge));
    }
    int commits() const { return server.count(QStringLiteral("POST"), QStringLiteral(":commit")); }
    int queries() const {
        return server.count(QStringLiteral("POST"), QStringLiteral(":runQuery"));
    }

    CloudServer server;
    std::shared_ptr<tessaly::app::cloud::test::ServerIdentity> identity =
        std::make_shared<tessaly::app::cloud::test::ServerIdentity>(server);
    std::shared_ptr<FirestoreDocumentStore> store;
    std::shared_ptr<FirestoreDocumentStore> other;
    tessaly::test::TempDatabase tmp;
    bool cloudReady = true;
    std::optional<AppSession> session = sessionOf(UserRole::institutionAdmin);
    std::chrono::milliseconds metadataDelay{300};
    std::shared_ptr<CentreRosterRepository> repo;
    QStringList log;
};

TEST_F(CentreRoster, SessionsWithoutAStaffScopeReadLocallyAndWriteNothing) {
    addLearner("zoe", "Zoe");
    addLearner("ana", "ana");
    addLearner("old", "Old", ", unenrolled_at", ", 'x'");
    tmp.exec("UPDATE students SET status = 'archived' WHERE slug = 'old'");
    struct Case {
        const char* name;
        std::optional<AppSession> session;
        bool cloudReady;
    };
    const Case cases[] = {
        {"parent", sessionOf(UserRole::parent), true},
        {"guest", AppSession::guest(), true},
        {"staff signed out", sessionOf(UserRole::institutionStaff, false), true},
        {"no session", std::nullopt, true},
        {"cloud not initialised", sessionOf(UserRole::superAdmin), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session = c.session;
        cloudReady = c.cloudReady;
        EXPECT_EQ(slugsOf(runTask(repo->loadRoster(kRosterCentre))), (QStringList{"ana", "zoe"}));
        const auto one = runTask(repo->loadStudent("zoe"));
        ASSERT_TRUE(one);
        EXPECT_EQ(one->value("name").toString(), "Zoe");
        EXPECT_TRUE(one->contains("stats"));
        // Local rows only, as the table gives them.
        QStringList bySlugs =
            slugsOf(runTask(repo->loadStudentsBySlugs({"zoe", " ana ", "zoe", ""})));
        bySlugs.sort();
        EXPECT_EQ(bySlugs, (QStringList{"ana", "zoe"}));
        runTask(repo->syncStudentBySlug("zoe"));
        runTask(repo->reconcileCentreRoster(kRosterCentre));
        runTask(repo->deactivateStudent("zoe"));
        settle();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CentreRoster, AnEmptyCloudRosterListsNothingWhileTheReconciliationUploads) {
    addLearner("zoe", "Zoe Mkhize");
    addLearner("ana", "Ana");
    EXPECT_TRUE(runTask(repo->loadRoster(kRosterCentre)).isEmpty());
    settle();
    const auto zoe = cloudDoc("tenants/t1/students/zoe");
    ASSERT_TRUE(zoe.exists);
    EXPECT_TRUE(zoe.get("firstName") == FieldValue("Zoe"));
    EXPECT_TRUE(zoe.get("lastName") == FieldValue("Mkhize"));
    EXPECT_TRUE(zoe.get("centreId") == FieldValue(kRosterCentre));
    EXPECT_TRUE(zoe.get("updatedBy") == FieldValue(identity->uid));
    EXPECT_TRUE(zoe.get("deviceId") == FieldValue("device-1"));
    EXPECT_TRUE(zoe.get("updatedAt").asTimestamp());
    const FieldValue payload = zoe.get("rawPayload");
    const FieldMap* raw = payload.asMap();
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->value("franchise_id") == FieldValue(kRosterCentre));
    const auto meta = cloudDoc("tenants/t1/rosterMeta/current");
    EXPECT_TRUE(meta.get("localToFirestoreMigrationComplete") == FieldValue(true));
    EXPECT_TRUE(meta.get("localStudentCount") == FieldValue(2));
    EXPECT_TRUE(meta.get("studentCount") == FieldValue(2));
    EXPECT_TRUE(meta.get("activeStudentCount") == FieldValue(2));
    EXPECT_TRUE(cloudDoc("tenants/t1").get("updatedAtMs").asInteger());

    EXPECT_EQ(slugsOf(runTask(repo->loadRoster(kRosterCentre))), (QStringList{"ana", "zoe"}));
    // The cloud copy is kept for an offline start.
    settle();
    const auto cached = Preferences::instance().getString("centre_roster_cache_t1_c1");
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->contains("\"items\""));
}

TEST_F(CentreRoster, AReloadWithNothingChangedWritesNothingToTheCloud) {
    addLearner("zoe", "Zoe");
    runTask(repo->loadRoster(kRosterCentre));
    settle();
    const int before = commits();
    const auto stamp = server.document("tenants/t1/students/zoe")->at("updateTime");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slugsOf(runTask(repo->loadRoster(kRosterCentre))), QStringList{"zoe"});
        settle();
    }
    EXPECT_EQ(commits(), before);
    EXPECT_EQ(server.document("tenants/t1/students/zoe")->at("updateTime"), stamp);

    // After a restart the one write is the marker, counting the local learners, one of them of
    // another centre's and left out.
    addLearner("ana", "Ana", {}, {}, QStringLiteral("c2"));
    runTask(other->set(DocumentRef::at("tenants/t1/rosterMeta/current"),
                       FieldMap{{"localStudentCount", 0}}, SetMode::Merge));
    restart();
    const int restarted = commits();
    runTask(repo->loadRoster(kRosterCentre));
    settle();
    EXPECT_EQ(commits(), restarted + 1);
    EXPECT_TRUE(cloudDoc("tenants/t1/rosterMeta/current").get("localStudentCount") ==
                FieldValue(1));
    EXPECT_EQ(server.document("tenants/t1/students/zoe")->at("updateTime"), stamp);
}

TEST_F(CentreRoster, TwoLoadsShareOneReconciliation) {
    for (const char* slug : {"a1", "a2", "a3", "a4", "a5", "a6", "a7"})
        addLearner(slug, slug);
    auto first = repo->loadRoster(kRosterCentre);
    auto second = repo->loadRoster(kRosterCentre);
    runTask(std::move(first));
    runTask(std::move(second));
    settle();
    // Two roster reads and one reconciliation read; seven learners pushed once each (tenant
    // touch and learner document) and one migration marker and one counts write.
    EXPECT_EQ(queries(), 2 + 1 + 1);
    EXPECT_EQ(commits(), 7 * 2 + 1 + 1);
}

TEST_F(CentreRoster, TheReconciliationNeverPushesAStaleRowOverAnotherDevicesDocument) {
    addLearner("ana", "Ana (old)");
    addLearner("ben", "Ben");
    addLearner("moved", "Moved");
    putLearner("ana", FieldMap{{"displayName", "Ana (new)"}, {"active", true}});
    runTask(other->set(learnerDoc("moved"), FieldMap{{"studentSlug", "moved"}, {"centreId", "c2"}},
                       SetMode::Merge));
    runTask(repo->reconcileCentreRoster(kRosterCentre));
    settle();
    EXPECT_TRUE(cloudDoc("tenants/t1/students/ana").get("displayName") == FieldValue("Ana (new)"));
    EXPECT_TRUE(cloudDoc("tenants/t1/students/moved").get("centreId") == FieldValue("c2"));
    EXPECT_TRUE(cloudDoc("tenants/t1/students/ben").exists);

    // A live edit whose push fails is pushed again by the next reconciliation.
    runTask(db().rawExecute("UPDATE students SET name = 'Ben B' WHERE slug = 'ben'"));
    server.setReachable(false);
    runTask(repo->syncStudentBySlug("ben"));
    settle();
    server.setReachable(true);
    runTask(repo->reconcileCentreRoster(kRosterCentre));
    settle();
    EXPECT_TRUE(cloudDoc("tenants/t1/students/ben").get("name") == FieldValue("Ben B"));
    EXPECT_TRUE(log.filter("[centre.roster] sync failed tenant=t1 centre=c1 slug=ben").size() == 1);
}

// An edit made with the cloud unreachable survives a restart: the next load pushes it, and the
// cloud copy that load read first does not overwrite it locally.
TEST_F(CentreRoster, AnOfflineEditReachesTheCloudAfterARestartAndStaysInTheLocalRow) {
    addLearner("ana", "Ana");
    runTask(repo->loadRoster(kRosterCentre));
    settle();
    ASSERT_TRUE(cloudDoc("tenants/t1/students/ana").get("name") == FieldValue("Ana"));

    server.setReachable(false);
    const QVariantMap edit{{QStringLiteral("name"), QStringLiteral("Ana Edited")},
                           {QStringLiteral("school_grade"), QStringLiteral("4")}};
    EXPECT_EQ(runTask(db().updateStudentBySlug(QStringLiteral("ana"), edit)), 1);
    settle();
    EXPECT_EQ(pendingPushes(), 1);

    restart();
    server.setReachable(true);
    runTask(repo->loadRoster(kRosterCentre));
    settle();
    const auto ana = cloudDoc("tenants/t1/students/ana");
    EXPECT_TRUE(ana.get("name") == FieldValue("Ana Edited"));
    EXPECT_TRUE(ana.get("grade") == FieldValue("4"));
    EXPECT_EQ(localValue("name", "ana"), "Ana Edited");
    EXPECT_EQ(localValue("school_grade", "ana"), "4");
    EXPECT_EQ(pendingPushes(), 0) << "the confirmed push clears the mark";
}

TEST_F(CentreRoster, AnEditWithoutAScopeIsPushedOnceThereIsOneAndOtherDevicesEditsStillArrive) {
    addLearner("ben", "Ben");
    addLearner("cara", "Cara");
    putLearner("ben", FieldMap{{"displayName", "Ben"}, {"active", true}});
    putLearner("cara", FieldMap{{"displayName", "Cara (other device)"}, {"active", true}});

    cloudReady = false;
    runTask(db().updateStudentBySlug(QStringLiteral("ben"),
                                     {{QStringLiteral("name"), QStringLiteral("Ben Edited")}}));
    settle();
    EXPECT_TRUE(cloudDoc("tenants/t1/students/ben").get("displayName") == FieldValue("Ben"));

    cloudReady = true;
    runTask(repo->loadRoster(kRosterCentre));
    settle();
    EXPECT_TRUE(cloudDoc("tenants/t1/students/ben").get("displayName") == FieldValue("Ben Edited"));
    EXPECT_EQ(localValue("name", "ben"), "Ben Edited");
    // A learner without a local change takes the other device's edit and pushes nothing.
    EXPECT_EQ(localValue("name", "cara"), "Cara (other device)");
    EXPECT_FALSE(cloudDoc("tenants/t1/students/cara").get("deviceId") == FieldValue("device-1"));

    // A learner deleted here takes its mark with it.
    cloudReady = false;
    runTask(db().updateStudentBySlug(QStringLiteral("cara"),
                                     {{QStringLiteral("name"), QStringLiteral("Cara 2")}}));
    EXPECT_EQ(pendingPushes(), 1);
    runTask(db().deleteStudentBySlug(QStringLiteral("cara")));
    EXPECT_EQ(pendingPushes(), 0);
}

TEST_F(CentreRoster, PushesLessThanTheDelayApartGiveOneCountsWrite) {
    metadataDelay = std::chrono::milliseconds(750);
    repo = makeRepository();
    for (const char* slug : {"a", "b", "c"})
        addLearner(slug, slug);
    for (const char* slug : {"a", "b", "c"}) {
        runTask(repo->syncStudentBySlug(slug));
        pump(250);
    }
    EXPECT_EQ(commits(), 3 * 2);
    EXPECT_FALSE(cloudDoc("tenants/t1/rosterMeta/current").exists);
    settle();
    EXPECT_EQ(commits(), 3 * 2 + 1);
    const auto meta = cloudDoc("tenants/t1/rosterMeta/current");
    EXPECT_TRUE(meta.get("studentCount") == FieldValue(3));
    EXPECT_TRUE(meta.get("lastChangedBy") == FieldValue(identity->uid));
}

TEST_F(CentreRoster, LearnerDocumentsFollowTheRowRules) {
    struct Case {
        const char* slug;
        const char* columns; // extra columns and values of the local row
        const char* values;
        bool active;
        const char* status;
        QStringList guardians;
    };
    const Case cases[] = {
        {"plain", "", "", true, "active", {}},
        {"archived", "", "", false, "Archived", {}},
        {"same", ", guardian_slug, parent_slug", ", 'g1', 'g1'", true, "active", {"g1"}},
        {"both", ", guardian_slug, parent_slug", ", 'g1', 'p1'", true, "active", {"g1", "p1"}},
    };
    for (const Case& c : cases)
        addLearner(c.slug, c.slug, c.columns, c.values);
    tmp.exec("UPDATE students SET status = '  Archived ' WHERE slug = 'archived'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        runTask(repo->syncStudentBySlug(c.slug));
        const auto doc = cloudDoc(QStringLiteral("tenants/t1/students/") + c.slug);
        EXPECT_TRUE(doc.get("active") == FieldValue(c.active));
        EXPECT_TRUE(doc.get("status") == FieldValue(c.status));
        FieldArray guardians;
        for (const QString& g : c.guardians)
            guardians.push_back(FieldValue(g));
        EXPECT_TRUE(doc.get("guardianIds") == FieldValue(guardians));
        EXPECT_TRUE(doc.get("linkedParentIds") == FieldValue(guardians));
    }
    // A number 0 as `active` reads as inactive; class and group documents get safe ids.
    QVariantMap row{{"slug", "kid"},         {"name", "Kid One"},
                    {"active", 0},           {"class_name", "Grade 3 (A)"},
                    {"group_id", "Group B"}, {"franchise_id", kRosterCentre}};
    runTask(repo->syncStudentRow(row, std::nullopt));
    EXPECT_TRUE(cloudDoc("tenants/t1/students/kid").get("active") == FieldValue(false));
    const auto cls = cloudDoc("tenants/t1/classes/grade_3_a_");
    ASSERT_TRUE(cls.exists);
    EXPECT_TRUE(cls.get("name") == FieldValue("Grade 3 (A)"));
    EXPECT_TRUE(cls.get("active") == FieldValue(false));
    const auto group = cloudDoc("tenants/t1/groups/group_b");
    ASSERT_TRUE(group.exists);
    EXPECT_TRUE(group.get("groupId") == FieldValue("Group B"));
    EXPECT_TRUE(group.get("name") == FieldValue("Group B"));
    EXPECT_TRUE(group.get("studentIds") == FieldValue(FieldArray{FieldValue("kid")}));
}

TEST_F(CentreRoster, ASlugThatIsNoDocumentIdIsNeverPushed) {
    addLearner("a/b", "Slash");
    addLearner("..", "Dots");
    runTask(repo->syncStudentBySlug("a/b"));
    runTask(repo->reconcileCentreRoster(kRosterCentre));
    runTask(repo->deactivateStudent("a/b"));
    settle();
    EXPECT_FALSE(cloudDoc("tenants/t1/students/a").exists);
    for (const auto& r : server.requests())
        EXPECT_FALSE(r.path.contains("students/a/b")) << r.path.toStdString();
    EXPECT_FALSE(log.filter("not usable as a document id").isEmpty());
    // The look-ups fall back to the local row.
    EXPECT_EQ(runTask(repo->loadStudent("a/b"))->value("name").toString(), "Slash");
}

TEST_F(CentreRoster, ACloudFailureFallsBackToTheCachedCopyElseTheLocalRows) {
    addLearner("zoe", "Zoe");
    addLearner("ana", "Ana");
    addLearner("gone", "Gone");
    tmp.exec("UPDATE students SET status = 'deleted' WHERE slug = 'gone'");
    server.setReachable(false);
    EXPECT_EQ(slugsOf(runTask(repo->loadRoster(kRosterCentre))), (QStringList{"ana", "zoe"}));
    EXPECT_FALSE(log.filter("[centre.roster] remote load failed tenant=t1 centre=c1: ").isEmpty());
    settle();

    server.setReachable(true);
    putLearner("cloud-only", FieldMap{{"displayName", "Cloud Only"}, {"active", true}});
    runTask(repo->loadRoster(kRosterCentre)); // starts the upload of the local learners
    settle();
    runTask(repo->loadRoster(kRosterCentre)); // keeps the whole cloud roster
    settle();
    tmp.exec("DELETE FROM students WHERE slug = 'cloud-only'");
    server.setReachable(false);
    EXPECT_EQ(slugsOf(runTask(repo->loadRoster(kRosterCentre))),
              (QStringList{"ana", "cloud-only", "zoe"}));
    // Broken cache texts read as no cache.
    for (const char* text : {"", "not json", "[]", "{\"items\": 3}"}) {
        runTask(Preferences::instance().setString("centre_roster_cache_t1_c1", text));
        EXPECT_EQ(slugsOf(runTask(repo->loadRoster(kRosterCentre))), (QStringList{"ana", "zoe"}))
            << text;
    }
    settle();
}

TEST_F(CentreRoster, DeactivatedLearnersStayOutOfTheRoster) {
    addLearner("zoe", "Zoe");
    addLearner("ana", "Ana");
    runTask(repo->reconcileCentreRoster(kRosterCentre));
    settle();
    runTask(db().deleteStudentBySlug("zoe")); // tells the roster through the hook
    settle();
    const auto zoe = cloudDoc("tenants/t1/students/zoe");
    EXPECT_TRUE(zoe.get("active") == FieldValue(false));
    EXPECT_TRUE(zoe.get("status") == FieldValue("inactive"));
    // The raw copy still says active; the document's own flag wins.
    const FieldValue payload = zoe.get("rawPayload");
    const FieldMap* raw = payload.asMap();
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->value("status") == FieldValue("active"));
    EXPECT_EQ(slugsOf(runTask(repo->loadRoster(kRosterCentre))), QStringList{"ana"});
    settle();
    const auto meta = cloudDoc("tenants/t1/rosterMeta/current");
    EXPECT_TRUE(meta.get("studentCount") == FieldValue(2));
    EXPECT_TRUE(meta.get("activeStudentCount") == FieldValue(1));
    // A single look-up still finds the learner, marked inactive.
    const auto one = runTask(repo->loadStudent("zoe"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->value("active"), QVariant(false));
}

TEST_F(CentreRoster, CloudDocumentsMapBackToLocalRows) {
    putLearner("kid", FieldMap{{"displayName", "Kid Cloud"},
                               {"studentNumber", "N-7"},
                               {"grade", "Grade 4"},
                               {"guardianIds",
                                FieldArray{FieldValue(""), FieldValue("g1"), FieldValue("p1")}},
                               {"parentSlug", "p1"},
                               {"className", "4B"},
                               {"updatedAt", FieldValue::serverTimestamp()},
                               {"rawPayload", FieldMap{{"name", "Old"}, {"online_level", "3"}}}});
    putLearner("noslug", FieldMap{{"displayName", "No slug"}});
    runTask(other->set(learnerDoc("noslug"), FieldMap{{"studentSlug", ""}}, SetMode::Merge));
    const auto rows = runTask(repo->loadRoster(kRosterCentre));
    ASSERT_EQ(slugsOf(rows), QStringList{"kid"});
    const QVariantMap kid = rows.first();
    EXPECT_EQ(kid.value("name").toString(), "Kid Cloud");
    EXPECT_EQ(kid.value("studentNumber").toString(), "N-7");
    EXPECT_EQ(kid.value("school_grade").toString(), "Grade 4");
    EXPECT_EQ(kid.value("franchise_id").toString(), kRosterCentre);
    EXPECT_EQ(kid.value("guardian_slug").toString(), "g1");
    EXPECT_EQ(kid.value("parent_slug").toString(), "p1");
    EXPECT_EQ(kid.value("class_name").toString(), "4B");
    EXPECT_FALSE(kid.contains("group_id"));
    EXPECT_EQ(kid.value("online_level").toString(), "3");
    const QDateTime updated =
        QDateTime::fromString(kid.value("updated_at").toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(updated.isValid()) << kid.value("updated_at").toString().toStdString();
    EXPECT_LT(std::abs(updated.secsTo(QDateTime::currentDateTime())), 60);
    // The background copy reaches the local table.
    settle();
    const auto local = tmp.rows("SELECT name, franchise_id FROM students WHERE slug = 'kid'");
    ASSERT_EQ(local.size(), 1);
    EXPECT_EQ(local[0].value("name").toString(), "Kid Cloud");
}

// Update times read as the local time of their instant to the millisecond, on either side of a
// change of the zone's offset, within one second and before 1970.
TEST_F(CentreRoster, UpdateTimesReadAsTheirLocalTime) {
    const ZoneScope zone("Europe/Berlin");
    const qint64 summer = 1711846800; // 2024-03-31T01:00:00Z, when Berlin moves to summer time
    const std::map<QString, std::pair<Timestamp, const char*>> learners = {
        {"a", {{summer - 1, 999000000}, "2024-03-31T01:59:59.999"}},
        {"b", {{summer - 1, 1000000}, "2024-03-31T01:59:59.001"}},
        {"c", {{summer, 0}, "2024-03-31T03:00:00.000"}},
        {"d", {{summer, 42000000}, "2024-03-31T03:00:00.042"}},
        {"e", {{-1, 500000000}, "1970-01-01T00:59:59.500"}},
    };
    for (const auto& [slug, stamp] : learners)
        putLearner(slug, FieldMap{{"displayName", FieldValue(QStringLiteral("Learner ") + slug)},
                                  {"updatedAt", FieldValue(stamp.first)}});
    const auto rows = runTask(repo->loadRoster(kRosterCentre));
    ASSERT_EQ(rows.size(), qsizetype(learners.size()));
    for (const QVariantMap& row : rows) {
        const auto& [stamp, text] = learners.at(row.value("slug").toString());
        EXPECT_EQ(row.value("updated_at").toString(), QString::fromLatin1(text)) << text;
        EXPECT_EQ(row.value("updated_at").toString(), db::formatLocalTimestamp(stamp.toDateTime()));
    }
    settle();
}

TEST_F(CentreRoster, SingleAndSeveralLearnersReadTheCloudAndFallBackLocally) {
    addLearner("local", "Local");
    putLearner("kid", FieldMap{{"displayName", "Kid"}, {"active", true}});
    putLearner("off", FieldMap{{"displayName", "Off"}, {"active", false}});
    const auto kid = runTask(repo->loadStudent(" kid "));
    ASSERT_TRUE(kid);
    EXPECT_EQ(kid->value("name").toString(), "Kid");
    EXPECT_EQ(tmp.value("SELECT name FROM students WHERE slug = 'kid'").toString(), "Kid");
    EXPECT_EQ(runTask(repo->loadStudent("local"))->value("name").toString(), "Local");
    EXPECT_FALSE(runTask(repo->loadStudent("nobody")));
    EXPECT_FALSE(runTask(repo->loadStudent("  ")));
    EXPECT_EQ(slugsOf(runTask(repo->loadStudentsBySlugs({"off", "local", "kid", "nobody"}))),
              (QStringList{"kid", "local", "off"}));
    EXPECT_TRUE(runTask(repo->loadStudentsBySlugs({" ", ""})).isEmpty());
}

TEST_F(CentreRoster, WatchingShowsAnotherDevicesChangeAndStopsWhenCancelled) {
    addLearner("ana", "Ana");
    QObject owner;
    std::vector<QStringList> seen;
    RosterWatch watch = repo->watchRoster(
        &owner, " c1 ", [&](const db::SqlRows& rows) { seen.push_back(slugsOf(rows)); });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    settle();
    putLearner("ben", FieldMap{{"displayName", "Ben"}, {"active", true}});
    ASSERT_TRUE(waitUntil([&] {
        return !seen.empty() && seen.back() == QStringList{"ana", "ben"};
    }));
    EXPECT_TRUE(watch.isActive());
    watch.cancel();
    EXPECT_FALSE(watch.isActive());
    const size_t count = seen.size();
    putLearner("cid", FieldMap{{"displayName", "Cid"}, {"active", true}});
    pump(300);
    EXPECT_EQ(seen.size(), count);

    // Without a cloud scope the watch gives the local list and ends.
    session = sessionOf(UserRole::parent);
    bool ended = false;
    std::vector<QStringList> local;
    repo->watchRoster(
        &owner, kRosterCentre, [&](const db::SqlRows& rows) { local.push_back(slugsOf(rows)); }, {},
        [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    ASSERT_EQ(local.size(), 1u);
}

// ---- stores --------------------------------------------------------------------------------

TEST_F(CentreRoster, StoresForwardToTheRosterAndTheDatabase) {
    session = sessionOf(UserRole::parent);
    storage::StudentStore students(db(), repo);
    addLearner("zoe", "Zoe");
    addLearner("ana", "Ana");
    EXPECT_EQ(&students.database(), &db());
    EXPECT_EQ(runTask(students.getStudentsBySlugs({"ana", "zoe", "nobody"})).size(), 2);
    EXPECT_EQ(slugsOf(runTask(students.getStudentBySlug("ana"))), QStringList{"ana"});
    EXPECT_TRUE(runTask(students.getStudentBySlug("nobody")).isEmpty());
    EXPECT_EQ(slugsOf(runTask(students.getStudentsForFranchise(kRosterCentre))),
              (QStringList{"ana", "zoe"}));
    EXPECT_EQ(runTask(students.updateStudentBySlug("ana", {{"name", "Ana B"}})), 1);
    runTask(students.deleteStudentBySlug("zoe"));
    EXPECT_TRUE(runTask(db().getStudentBySlug("zoe")).isEmpty());
    EXPECT_FALSE(runTask(students.getFranchiseById("none")));

    // A staff session reads the cloud through the same store.
    session = sessionOf(UserRole::institutionStaff);
    putLearner("kid", FieldMap{{"displayName", "Kid"}, {"active", true}});
    EXPECT_EQ(slugsOf(runTask(students.getStudentBySlug("kid"))), QStringList{"kid"});
    runTask(students.syncStudentsForFranchise(kRosterCentre));
    EXPECT_TRUE(cloudDoc("tenants/t1/students/ana").exists);

    storage::RosterStore roster(db());
    runTask(roster.addCatchupRequest(kRosterCentre, "2024-05-06", "09:00", "ana", false, false,
                                     "center"));
    runTask(
        roster.addCatchupRequest(kRosterCentre, "2024-05-06", "10:00", "kid", true, true, "home"));
    runTask(db().setInstitutionCatchupStatus(
        kRosterCentre,
        tmp.value("SELECT id FROM catchup_requests WHERE slot = '10:00'").toLongLong(),
        "completed"));
    tmp.exec("INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, target, status) "
             "VALUES ('c1', '2024-05-06', '08:00', 'x', 'center', 'in_progress'), "
             "('c1', '2024-05-06', '11:00', 'y', 'center', 'removed')");
    QStringList open;
    for (const auto& r : runTask(roster.getCatchupsForDay(kRosterCentre, "2024-05-06")))
        open.append(r.value("status").toString());
    EXPECT_EQ(open, (QStringList{"in_progress", "assigned"}));
    EXPECT_EQ(runTask(roster.getDoAtHomeAssignmentsForFranchise(kRosterCentre)).size(), 1);
}

TEST(CentreRosterRules, NamesIdsAndActivity) {
    EXPECT_EQ(CentreRosterRepository::safeDocId(" Grade 3 (A)"), "grade_3_a_");
    EXPECT_EQ(CentreRosterRepository::safeDocId("Group B"), "group_b");
    using Split = std::pair<QString, QString>;
    EXPECT_EQ(CentreRosterRepository::splitDisplayName("  "), Split());
    EXPECT_EQ(CentreRosterRepository::splitDisplayName("Ana"), Split("Ana", ""));
    EXPECT_EQ(CentreRosterRepository::splitDisplayName(" Ana  van  Wyk "), Split("Ana", "van Wyk"));
    struct Case {
        QVariantMap row;
        bool active;
    };
    for (const Case& c :
         {Case{{{"active", true}, {"status", "deleted"}}, true}, Case{{{"active", false}}, false},
          Case{{{"active", 0}}, false}, Case{{{"active", 2.5}}, true},
          Case{{{"status", " Unenrolled "}}, false}, Case{{{"status", "pending"}}, true},
          Case{{}, true}, Case{{{"active", "no"}, {"status", "rejected"}}, false}})
        EXPECT_EQ(CentreRosterRepository::isRosterActive(c.row), c.active)
            << c.row.keys().join(',').toStdString();
    db::SqlRows rows{{{"name", "bea"}}, {{"slug", "Adam"}}, {{"name", "Zoe"}}, {{"name", "ana"}}};
    CentreRosterRepository::sortByName(rows);
    QStringList order;
    for (const auto& r : rows)
        order.append(r.value("name").toString() + r.value("slug").toString());
    EXPECT_EQ(order, (QStringList{"Adam", "ana", "bea", "Zoe"}));
}

TEST(CentreRosterRules, MissingDependenciesAreRefused) {
    EXPECT_THROW(CentreRosterRepository(CentreRosterOptions{}), std::invalid_argument);
}

} // namespace
