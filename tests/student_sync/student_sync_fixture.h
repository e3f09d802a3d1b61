/*
 * Wires the student sync classes to a local cloud server and a temporary database, so that tests
 * exercise the real client code. SetUp starts the server, then builds the stores, the scope
 * resolver, the results repository and the report card repository, each on top of the ones before
 * it. Session, cloud user and readiness are plain fields read through callbacks, so a test can
 * change them at any time. Tests seed and read the cloud through a second store, apart from the
 * one under test.
 */
#pragma once

// The learner cloud copies over the real document store client against the local cloud server,
// with a real database file and a session the test sets.

#include "app/cloud/firestore_document_store.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/student_sync/student_cloud_migration_service.h"
#include "app/features/student_sync/student_cloud_scope.h"
#include "app/features/student_sync/student_report_card_sync_repository.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "tests/cloud/document_store_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

namespace tessaly::test {

// Leaving out the tenant or the centre makes the resolver fall back on other sources. The role is
// parent in either case.
inline AppSession sessionWith(std::optional<QString> tenant, std::optional<QString> centre,
                              QString userId = QStringLiteral("user-1"),
                              QStringList slugs = {QStringLiteral("ana")}) {
    AppSession::Fields f;
    f.userId = std::move(userId);
    f.role = UserRole::parent;
    f.activeTenantId = std::move(tenant);
    f.centreId = std::move(centre);
    f.studentSlugs = std::move(slugs);
    f.isAuthenticated = true;
    return AppSession(f);
}

class StudentSyncFixture : public ProcessStateFixture {
protected:
    void SetUp() override {
        ProcessStateFixture::SetUp();
        // The sink holds a pointer to this fixture, so TearDown has to take it away again.
        setDebugLogSink([this](const QString& line) { log.append(line); });
        // Everything below needs the server's address. A failed assertion leaves SetUp at once,
        // and GoogleTest then skips the test body.
        ASSERT_TRUE(server.listen());
        identity->uid =
            server.addAccount(QStringLiteral("staff@example.org"), QStringLiteral("pw-123456"));
        // Two clients with the same identity: the code under test writes through the first, and
        // reading through the second shows what really reached the server.
        store = makeStore();
        other = makeStore();
        runTask(db().open());
        student_sync::StudentCloudScopeOptions o;
        o.documents = store;
        // The callbacks return the fields' values at the time of the call, not those at set-up.
        o.cloudInitialised = [this] { return cloudReady; };
        o.cloudUserId = [this] { return cloudUser; };
        o.session = [this] { return session; };
        scopes = std::make_shared<student_sync::StudentCloudScopeResolver>(o);
        student_sync::StudentResultsCloudOptions r;
        r.scopes = scopes;
        r.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        results = std::make_shared<student_sync::StudentResultsCloudRepository>(r);
        student_sync::StudentReportCardOptions c;
        c.scopes = scopes;
        c.results = results;
        // The return type is spelled out because a lambda would otherwise return a copy and not
        // the shared instance.
        c.preferences = []() -> Preferences& { return Preferences::instance(); };
        cards = std::make_shared<student_sync::StudentReportCardSyncRepository>(c);
    }
    void TearDown() override {
        setDebugLogSink({});
        ProcessStateFixture::TearDown();
    }

    // Call this only once the server is listening, since the address is copied into the
    // configuration here.
    std::shared_ptr<app::cloud::FirestoreDocumentStore> makeStore() {
        plugins::CloudConfig config;
        config.projectId = server.projectId();
        config.apiKey = server.apiKey();
        config.firestoreOrigin = QUrl(server.baseUrl());
        app::cloud::FirestoreOptions o;
        o.requestTimeout = std::chrono::milliseconds(3000);
        // A short delay keeps tests with transaction retries quick.
        o.transactionRetryDelay = std::chrono::milliseconds(5);
        return std::make_shared<app::cloud::FirestoreDocumentStore>(config, identity, o);
    }
    std::shared_ptr<student_sync::StudentCloudMigrationService>
    makeMigration(student_sync::SavedResultSyncCache::Options cache = {}) {
        student_sync::StudentCloudMigrationOptions m;
        // A plain pointer into the fixture's database, so the service must not outlive the
        // fixture.
        m.database = &db();
        m.scopes = scopes;
        m.results = results;
        m.reportCards = cards;
        m.cache = cache;
        return std::make_shared<student_sync::StudentCloudMigrationService>(m);
    }

    db::DBHelper& db() { return tmp.helper(); }
    // Asks the server explicitly, so a locally held copy cannot satisfy the check.
    app::cloud::DocumentSnapshot cloudDoc(const QString& path) {
        return runTask(
            other->get(app::cloud::DocumentRef::at(path), app::cloud::ReadSource::Server));
    }
    int cloudDocsUnder(const QString& collection) {
        return runTask(other->get(app::cloud::Query::all(app::cloud::CollectionRef::at(collection)),
                                  app::cloud::ReadSource::Server))
            .size();
    }
    // The slug also serves as the student number, and the franchise matches the centre of the
    // default session.
    void addLearner(const QString& slug) {
        tmp.exec(QStringLiteral("INSERT INTO students (slug, studentNumber, name, school_grade, "
                                "learning_language, franchise_id, status) VALUES (?, ?, 'Ana', "
                                "'Grade 3', 'English', 'c1', 'active')"),
                 {slug, slug});
    }
    // No session id is stored, so with the default type and score only the day tells a learner's
    // rows apart. It is padded to two digits: day 1 gives 2024-05-01.
    void addResult(const QString& slug, int day, const QString& type = QStringLiteral("reading"),
                   int score = 70) {
        tmp.exec(QStringLiteral("INSERT INTO results (student_slug, type, story, total_questions, "
                                "correct_answers, score, date_taken) VALUES (?, ?, 'STORY3', 10, "
                                "8, ?, ?)"),
                 {slug, type, score,
                  QStringLiteral("2024-05-%1 10:00:00").arg(day, 2, 10, QLatin1Char('0'))});
    }

    tessaly::cloud::CloudServer server;
    // Built from the server, which therefore has to be declared first.
    std::shared_ptr<app::cloud::test::ServerIdentity> identity =
        std::make_shared<app::cloud::test::ServerIdentity>(server);
    std::shared_ptr<app::cloud::FirestoreDocumentStore> store;
    std::shared_ptr<app::cloud::FirestoreDocumentStore> other;
    TempDatabase tmp;
    bool cloudReady = true;
    QString cloudUser;
    std::optional<AppSession> session = sessionWith(QStringLiteral("t1"), QStringLiteral("c1"));
    std::shared_ptr<student_sync::StudentCloudScopeResolver> scopes;
    std::shared_ptr<student_sync::StudentResultsCloudRepository> results;
    std::shared_ptr<student_sync::StudentReportCardSyncRepository> cards;
    QStringList log;
};

} // namespace tessaly::test
