/*
 * Tests the views built on catch-up rows: completed home lessons, the open rows of one day,
 * learners with online lessons, and the filtered student list. CatchupViews wires the providers to
 * a fake gateway and a test database. Its watched views deliver rows twice for a load, first what
 * the device has and then the joined result, while leased ones are read through value(). Views and
 * their sources are shared between holders and live as long as somebody holds them, so the tests
 * use request counts and weak pointers to see sharing and release. The plain tests call the row
 * and filter rules directly.
 */
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/features/affiliated/institution_dashboard/providers/completed_catchup_providers.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/features/report_cards/report_card_tables.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using report_cards::RowsSection;
using screens::CompletedCatchupProviders;
namespace cc = screens::completed_catchups;

namespace {

Json j(const char* text) {
    return Json::parse(text);
}

class CatchupViews : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        api::NodeApiClient::Options o;
        o.config = out.gateway.config();
        o.links = links();
        screens::CatchupProviderDeps d;
        d.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
        d.database = &out.tmp.helper();
        d.sections = report_cards::databaseSections(out.tmp.helper());
        // The scope is given twice, at once here and through a coroutine below. Both return the
        // same text, so rows saved under one are found under the other.
        d.currentSyncScope = [] { return std::optional<QString>(QStringLiteral("[\"u\"]")); };
        d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("[\"u\"]");
        };
        d.clock = [] { return QDateTime::currentDateTime(); };
        views = std::make_unique<CompletedCatchupProviders>(d);
    }
    // The order matters: the providers go first, then the event loop runs for 20 ms so work they
    // left queued can finish, and the base fixture is taken down last. The providers were given a
    // plain pointer to its database.
    void TearDown() override {
        views.reset();
        pump(20);
        CentreTest::TearDown();
    }
    // Adds a home request and marks it completed by SQL. The update sets the status alone, so a
    // completion time seen in a view must have come from the back-end. It matches by slug and so
    // touches all requests of that learner.
    void completedHome(const char* slug, const char* day, const char* slot) {
        auto& db = out.tmp.helper();
        runTask(db.addCatchupRequest(kCentre, QString::fromLatin1(day), QString::fromLatin1(slot),
                                     QString::fromLatin1(slug), true, true,
                                     QStringLiteral("home")));
        runTask(db.write([&](db::WriteTx& tx) {
            tx.exec(QStringLiteral("UPDATE catchup_requests SET status = 'completed' WHERE "
                                   "student_slug = ?"),
                    {QString::fromLatin1(slug)});
        }));
    }
    // Counts the list requests that asked for completed rows; the comparison adds 1 or 0, and
    // requests with another status or none are left out.
    int completedCalls() const {
        int n = 0;
        for (const auto& c : out.gateway.callsTo(FakeGateway::kCatchupList))
            n += c.query.queryItemValue(QStringLiteral("status")) == u"completed";
        return n;
    }

    std::unique_ptr<CompletedCatchupProviders> views;
};

} // namespace

TEST(CompletedCatchupRules, HomeLessonsAreEnrichedFromTheBackEndsHomeAssignments) {
    // Ann lacks day and slot, so there is something to fill in; ben and cy are complete and are
    // there to show which back-end rows must be ignored.
    const QList<Json> local{
        j(R"({"id":1,"student_slug":"ann","day":"","slot":"","payload":{"k":"local"}})"),
        j(R"({"id":2,"student_slug":"ben","day":"2024-05-06","slot":"14:00"})"),
        j(R"({"id":3,"student_slug":"cy","day":"2024-05-06","slot":"09:00"})")};
    // The first row tests several readings at once: a target with a capital, a payload that is
    // JSON inside a string, and no centre id, which does not keep it from matching.
    const QList<Json> remote{
        j(R"({"id":"r1","student_slug":"ann","target":"Home","completed_at":"2024-05-06T15:00:00Z",
              "payload":"{\"day\":\"2024-05-06\",\"k\":\"remote\",\"x\":1}","result":{"xpAwarded":9}})"),
        j(R"({"id":"r2","student_slug":"ann","target":"home","completed_at":"second"})"),
        j(R"({"id":"r3","student_slug":"ben","target":"home","franchise_id":"other",
              "day":"2024-05-06","slot":"14:00","completed_at":"other centre"})"),
        j(R"({"id":"r4","studentSlug":"cy","target":"center","completed_at":"a centre lesson"})")};
    const QList<Json> out = cc::enrichHomeLessons(local, remote, QStringLiteral("c1"));
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0]["day"], "2024-05-06") << "the day inside the payload";
    EXPECT_EQ(out[0]["completed_at"], "2024-05-06T15:00:00Z") << "the first of two by learner";
    EXPECT_EQ(out[0]["result"]["xpAwarded"], 9);
    // The payloads are merged by member: day and x come from the back-end, while k is on both
    // sides and the device's value stays.
    EXPECT_EQ(out[0]["payload"], j(R"({"day":"2024-05-06","k":"local","x":1})"));
    // Slug, day and slot all agree here, so the differing centre id is what rules the row out.
    EXPECT_EQ(out[1], local[1]) << "another centre's row is not used";
    EXPECT_EQ(out[2], local[2]) << "a centre lesson never enriches a home lesson";

    // The text is a JSON string whose content is JSON again. One decoding gives a string and not
    // an object, and the result is then the empty object.
    EXPECT_EQ(cc::normalizeCatchupPayload(Json("\"{\\\"a\\\":1}\"")), Json::object())
        << "decoded once";
    // The number 5 becomes the text "5", an empty submission time is carried over as it is, a null
    // result is kept, the payload is decoded, and members outside the fixed set are dropped.
    EXPECT_EQ(cc::identityRow(j(R"({"id":5,"studentSlug":"ann","submitted_at":"",
                                     "result":null,"payload":"{\"a\":1}","extra":1})")),
              j(R"({"id":"5","student_slug":"ann","completed_at":"","result":null,
                    "payload":{"a":1}})"));
    // The slug is trimmed and the status lowercased, a missing target becomes center, and a title
    // of blanks is left out instead of being kept empty.
    EXPECT_EQ(cc::activeRow(j(R"({"student_slug":" ann ","status":"Started","title":" "})")),
              j(R"({"id":"","student_slug":"ann","day":"","slot":"","target":"center",
                    "status":"started"})"));
}

TEST_F(CatchupViews, NoCompletedHomeLessonsOnTheDeviceAsksNothing) {
    auto lease = views->watchCompletedDoAtHomeRemote(kCentre);
    // The back-end's rows serve just to enrich home lessons the device already has. With none
    // there, the request is saved, as the count of 0 shows.
    EXPECT_TRUE(runTask((*lease)->value()).isEmpty());
    EXPECT_EQ(completedCalls(), 0);

    // Added without day or slot, so both the day and the time checked below must come from the
    // back-end. The lease's future has already given its empty answer and is invalidated to make
    // it load again.
    completedHome("ann", "", "");
    (*lease)->invalidate();
    out.gateway.setAssignments(Json::array(
        {FakeGateway::Assignment{"r1", "ann", "completed", kCentre, "", "", "home", "", "",
                                 "2024-05-06T15:00:00Z", j(R"({"day":"2024-05-06"})")}
             .toJson()}));
    const QList<Json> rows = runTask((*lease)->value());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["day"], "2024-05-06");
    EXPECT_EQ(rows[0]["completed_at"], "2024-05-06T15:00:00Z");
    EXPECT_EQ(completedCalls(), 1);
}

TEST_F(CatchupViews, TheCompletedViewsShowSavedRowsThenFreshOnesAndLoadAgainOnInvalidate) {
    // The second row names another centre and must not appear, which is why one row is expected
    // from two.
    out.gateway.setAssignments(Json::array(
        {FakeGateway::Assignment{"r1", "ann", "completed", kCentre, kDay, "14:00", "home", "", "",
                                 "2024-05-06T15:00:00Z"}
             .toJson(),
         FakeGateway::Assignment{"r2", "ben", "completed", "other", kDay, "14:00", "home"}
             .toJson()}));
    QList<QList<Json>> identity;
    auto watch = views->watchCompletedIdentityHomeTasks(
        kCentre, [&](const QList<Json>& rows) { identity << rows; });
    ASSERT_TRUE(waitUntil([&] { return identity.size() == 2; }));
    // Nothing has been saved yet, but the first step is still delivered, as an empty list. A
    // watcher can count on two deliveries here.
    EXPECT_TRUE(identity[0].isEmpty());
    ASSERT_EQ(identity[1].size(), 1);
    EXPECT_EQ(identity[1][0]["id"], "r1");
    EXPECT_EQ(completedCalls(), 1);

    // Sources and view are invalidated in turn, yet this must end in one reload: four lists in
    // total, where two separate reloads would give six.
    views->invalidateInstitutionCatchupSources(kCentre);
    views->invalidateCompletedIdentityHomeTasks(kCentre);
    ASSERT_TRUE(waitUntil([&] { return identity.size() == 4; }));
    // The wait above ends as soon as the fourth list is there; running the loop a little longer
    // gives a surplus delivery the chance to show up.
    pump(100);
    EXPECT_EQ(identity.size(), 4);
    EXPECT_EQ(identity[2], identity[1]) << "the saved rows first";
    EXPECT_EQ(completedCalls(), 2) << "one request for the reload";
}

TEST_F(CatchupViews, WatchersOfAViewShareOneLoadAndItsSourcesGoWithTheLast) {
    out.gateway.setAssignments(Json::array({FakeGateway::Assignment{
        "r1", "ann", "completed", kCentre, kDay, "14:00", "home", "", "", "2024-05-06T15:00:00Z"}
                                                .toJson()}));
    QList<QList<Json>> first;
    QList<QList<Json>> second;
    auto one = views->watchCompletedIdentityHomeTasks(
        kCentre, [&](const QList<Json>& rows) { first << rows; });
    auto two = views->watchCompletedIdentityHomeTasks(
        kCentre, [&](const QList<Json>& rows) { second << rows; });
    ASSERT_TRUE(waitUntil([&] { return first.size() == 2; }));
    pump(50);
    // The second watcher gets the whole sequence, the saved rows included, although it joined a
    // view that was already being watched.
    EXPECT_EQ(second, first);
    EXPECT_EQ(completedCalls(), 1) << "one load for both watchers";
    // The lease is a temporary and ends with this statement. If the weak pointer is still valid
    // afterwards, somebody else holds the future, and that is the view under test.
    const std::weak_ptr<screens::CatchupFuture> identity =
        views->watchCompletedIdentityRemote(kCentre)->shared();
    const std::weak_ptr<screens::CatchupFuture> remote =
        views->watchCompletedRemoteAssignments(kCentre)->shared();
    EXPECT_FALSE(identity.expired() || remote.expired()) << "the view holds its sources";

    // Dropping one watcher must leave the view running for the other: the reload brings the second
    // to four lists while the first stays at two.
    one.reset();
    views->invalidateCompletedIdentityHomeTasks(kCentre);
    ASSERT_TRUE(waitUntil([&] { return second.size() == 4; }));
    pump(50);
    EXPECT_EQ(first.size(), 2) << "a dropped watcher hears no more";
    EXPECT_FALSE(identity.expired());

    two.reset();
    // The release is not expected to be finished when reset() returns, so the event loop gets time
    // to run before the pointers are checked.
    pump(20);
    EXPECT_TRUE(identity.expired());
    EXPECT_TRUE(remote.expired());
}

TEST_F(CatchupViews, TheDayViewJoinsBackEndRowsWithTheDevicesAndKeepsOnlyOpenOnes) {
    auto& db = out.tmp.helper();
    // Ann's request is the first row of the table, hence the id 1 in the next call, which
    // completes it.
    runTask(db.addCatchupRequest(kCentre, kDay, QStringLiteral("14:00"), QStringLiteral("ann"),
                                 false, false, QStringLiteral("center")));
    runTask(db.setInstitutionCatchupStatus(kCentre, 1, QStringLiteral("completed")));
    out.gateway.setAssignments(Json::array(
        {FakeGateway::Assignment{"r1", "ann", "assigned", kCentre, kDay, "14:00", "center"}
             .toJson(),
         FakeGateway::Assignment{"r2", "ben", "assigned", "", kDay, "09:00", "home"}.toJson(),
         FakeGateway::Assignment{"r3", "ben", "in_progress", "", kDay, "10:00", "home"}.toJson(),
         FakeGateway::Assignment{"r4", "cy", "assigned", "", "2024-05-07", "10:00", "center"}
             .toJson(),
         FakeGateway::Assignment{"r5", "dee", "assigned", "", "", "10:00", "center"}.toJson()}));
    QList<RowsSection> got;
    auto watch = views->watchCatchupAssignmentsForDay(kDay, kCentre,
                                                      [&](const RowsSection& s) { got << s; });
    ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
    EXPECT_TRUE(got[0].loading);
    // The first section holds the device's open rows, so it is empty here; the back-end's rows do
    // not come before the second.
    EXPECT_TRUE(got[0].value.isEmpty()) << "the device's only row is completed";
    QStringList rows;
    for (const Json& r : got[1].value)
        rows << json::readString(r, {"student_slug"}, QString()) + u' ' +
                    json::readString(r, {"slot"}, QString()) + u' ' +
                    json::readString(r, {"day"}, QString());
    // Ann is open on the back-end, but the device's completed row for the same learner, day and
    // target hides her. Ben's two slots fall together and the later row, 10:00, stays. Cy belongs
    // to the next day. Dee has no day and is given the one being viewed.
    EXPECT_EQ(rows, (QStringList{"ben 10:00 2024-05-06", "dee 10:00 2024-05-06"}));
}

TEST_F(CatchupViews, OnlineLearnersAreListedOncePerLearnerOfTheCentre) {
    auto& db = out.tmp.helper();
    const auto learner = [&](const char* slug, const QString& centre) {
        runTask(db.createStudent({{"slug", slug},
                                  {"name", slug},
                                  {"franchise_id", centre},
                                  {"school_grade", "3"},
                                  {"learning_language", "english"}}));
    };
    learner("ann", kCentre);
    learner("ben", kCentre);
    learner("zed", QStringLiteral("another-centre"));
    const auto result = [&](const char* slug, const char* type, const char* at) {
        runTask(db.insertResult({{"student_slug", slug},
                                 {"type", type},
                                 {"date_taken", at},
                                 {"story", "S1"},
                                 {"score", 1},
                                 {"total_questions", 1},
                                 {"correct_answers", 1}}));
    };
    // Two lessons of one learner must give one row with the later date, 3 May.
    result("ann", "lesson_done", "2024-05-01T10:00:00");
    result("ann", "lesson_done", "2024-05-03T10:00:00");
    result("ben", "lesson_done", "2024-05-04T10:00:00");
    // A later result of another type: if it counted, ben's last date would be 9 May and not 4 May.
    result("ben", "reading", "2024-05-09T10:00:00");
    result("zed", "lesson_done", "2024-05-08T10:00:00");
    auto lease = views->watchCompletedOnlineStudents(kCentre);
    const QList<Json> rows = runTask((*lease)->value());
    ASSERT_EQ(rows.size(), 2);
    // Newest first: ben's 4 May comes before ann's 3 May. Zed's 8 May would lead the list, but
    // that learner belongs to another centre.
    EXPECT_EQ(rows[0], j(R"({"student_slug":"ben","last_date":"2024-05-04T10:00:00"})"));
    EXPECT_EQ(rows[1], j(R"({"student_slug":"ann","last_date":"2024-05-03T10:00:00"})"));
}

TEST(InstitutionStudentsFilter, SearchModeAndTargets) {
    using screens::filterInstitutionStudents;
    // Cy Lee has no slug, and the targets below name that learner by the student number 1003
    // instead.
    const db::SqlRows source{{{"name", "Ann"}, {"slug", "ann-1"}},
                             {{"name", "Ben"}, {"slug", "jan-2"}},
                             {{"name", "Cy Lee"}, {"studentNumber", "1003"}},
                             {{"name", "Dee"}, {"slug", "dee-4"}}};
    const QMap<QString, QString> targets{
        {"ann-1", "center"}, {"1003", "home"}, {"dee-4", "elsewhere"}};
    struct Case {
        const char* query;
        const char* mode;
        QMap<QString, QString> targets;
        QStringList names;
    };
    // The search ignores case and looks in name and slug, so AN finds Ben through jan-2. The query
    // is not trimmed: "ann " finds nobody, while "cy " matches the start of Cy Lee. Search and
    // mode must both hold, so "e" with catchup_center is empty: Ann has the target but no e.
    const Case cases[] = {
        {"AN", "all", {}, {"Ann", "Ben"}},
        {"ann ", "all", {}, {}},
        {"cy ", "all", {}, {"Cy Lee"}},
        {"", "catchup_home", {}, {}},
        {"", "catchup_home", targets, {"Cy Lee"}},
        {"", "catchup_center", targets, {"Ann"}},
        {"", "catchup_any", targets, {"Ann", "Cy Lee", "Dee"}},
        {"e", "catchup_center", targets, {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const auto& row : filterInstitutionStudents(source, QString::fromLatin1(c.query),
                                                         QString::fromLatin1(c.mode), c.targets))
            names << row.value(QStringLiteral("name")).toString();
        EXPECT_EQ(names, c.names) << c.query << " / " << c.mode;
    }
}

TEST(InstitutionStudentsFilter, AChangeOfTheTargetsAloneRecomputes) {
    screens::InstitutionStudentsProviders p;
    int changes = 0;
    p.listenFilteredStudents([&] { ++changes; });
    p.studentsSource().set({{{"name", "Ann"}, {"slug", "ann-1"}}});
    EXPECT_EQ(p.filteredStudents().size(), 1);
    p.studentFilterMode().set(QStringLiteral("catchup_center"));
    // The mode now asks for a target and the map is still empty, so the list is too. Setting the
    // map alone must bring Ann back.
    EXPECT_TRUE(p.filteredStudents().isEmpty());
    p.catchupTargets().set({{"ann-1", "center"}});
    EXPECT_EQ(p.filteredStudents().size(), 1);
    // One change for each input set so far: the source rows, the mode and the targets.
    EXPECT_EQ(changes, 3);
    p.studentsLoading().set(true);
    EXPECT_EQ(changes, 3) << "the loading flag is not an input of the list";
    EXPECT_EQ(p.studentsSearchQuery().value(), u"");
}
