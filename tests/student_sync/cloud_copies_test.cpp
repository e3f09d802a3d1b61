// The results cloud copy and the report-card snapshot over the real document store client.

#include "app/services/scope_changes.h"
#include "tests/student_sync/student_sync_fixture.h"

#include <QTimer>

using namespace tessaly;
using namespace tessaly::student_sync;
using namespace tessaly::app::cloud;
using tessaly::test::runTask;

namespace {

// The tests call results and cards, the code under test, and use other to write documents as a
// second client would. cloudDoc reads back what is stored, and the server's request list shows
// whether anything was sent.
class CloudCopies : public tessaly::test::StudentSyncFixture {};

TEST_F(CloudCopies, AResultIsWrittenBelowTheLearnerAndReadBackAsARow) {
    const QVariantMap row{{"student_slug", "ana"}, {"type", "Reading_Test"},
                          {"score", 72},           {"total_questions", 10},
                          {"correct_answers", 8},  {"date_taken", " 2024-05-02 09:00:00 "},
                          {"story", "STORY3"},     {"extra_field", "kept"}};
    ASSERT_TRUE(runTask(results->syncResult(row)));
    const QString id = StudentResultsCloudRepository::buildResultId(row);
    // Writing a result also writes the learner's document above it. In a tenant scope that carries
    // the centre and no owner.
    const auto learner = cloudDoc("tenants/t1/students/ana");
    EXPECT_TRUE(learner.get("scopeType") == FieldValue("tenant"));
    EXPECT_TRUE(learner.get("centreId") == FieldValue("c1"));
    EXPECT_TRUE(learner.get("ownerUid").isNull());
    const auto doc = cloudDoc("tenants/t1/students/ana/results/" + id);
    ASSERT_TRUE(doc.exists);
    EXPECT_TRUE(doc.get("module") == FieldValue("reading"));
    // 8 correct of 10 gives 80; the row's score of 72 is not used for the accuracy.
    EXPECT_TRUE(doc.get("accuracy") == FieldValue(80.0));
    EXPECT_TRUE(doc.get("dateTaken") == FieldValue("2024-05-02 09:00:00"));
    EXPECT_TRUE(doc.get("deviceId") == FieldValue("device-1"));
    EXPECT_TRUE(doc.get("createdAt").asTimestamp());
    ASSERT_TRUE(doc.get("rawPayload").asMap());
    EXPECT_TRUE(doc.get("rawPayload").asMap()->value("extra_field") == FieldValue("kept"));

    // Another client's document without the row copy, and one whose date does not read.
    runTask(other->set(DocumentRef::at("tenants/t1/students/ana/results/web-1"),
                       FieldMap{{"studentSlug", "ana"},
                                {"activity", "spelling"},
                                {"score", 9},
                                {"total", 10},
                                {"correct", 9},
                                {"dateTaken", "2024-06-01"}},
                       SetMode::Merge));
    runTask(other->set(DocumentRef::at("tenants/t1/students/ana/results/web-2"),
                       FieldMap{{"activity", "ticket"}, {"dateTaken", "soon"}}, SetMode::Merge));
    // Rows come back newest first: web-1 from June, then the synced row from May, and web-2 last
    // because "soon" is no date. web-1 has no rawPayload, so its row is built from the document's
    // own fields, with activity becoming type and total becoming total_questions.
    const auto rows = runTask(results->loadRemoteResults("ana", true));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("cloud_result_id").toString(), "web-1");
    EXPECT_EQ(rows[0].value("type").toString(), "spelling");
    EXPECT_EQ(rows[0].value("total_questions").toInt(), 10);
    EXPECT_EQ(rows[1].value("extra_field").toString(), "kept");
    EXPECT_EQ(rows[1].value("source").toString(), "firestore");
    EXPECT_EQ(rows[2].value("cloud_result_id").toString(), "web-2");
}

TEST_F(CloudCopies, OwnerScopesLeaveTheCentreOutAndGuestsWriteNothing) {
    // The same repository object is used after the switch, so the scope has to be taken from the
    // session at the time of the call.
    session = tessaly::test::sessionWith(std::nullopt, std::nullopt, "u-1");
    ASSERT_TRUE(runTask(results->syncResult({{"student_slug", "ana"}, {"type", "reading"}})));
    const auto learner = cloudDoc("owners/u-1/students/ana");
    ASSERT_TRUE(learner.exists);
    // Looks for the key itself, because a stored null would also pass an isNull check.
    EXPECT_FALSE(learner.data.contains("centreId"));
    EXPECT_TRUE(learner.get("ownerUid") == FieldValue("u-1"));

    session = AppSession::guest();
    // Drops the owner's requests, so the final check covers the guest calls alone.
    server.clearRequests();
    EXPECT_FALSE(runTask(results->syncResult({{"student_slug", "ana"}, {"type", "reading"}})));
    EXPECT_TRUE(runTask(results->loadRemoteResults("ana")).isEmpty());
    // The same load without the flag returns an empty list; with it, a guest session is an error.
    EXPECT_THROW(runTask(results->loadRemoteResults("ana", true)), TessalyException);
    runTask(cards->refreshSnapshotFromRows({{{"student_slug", "ana"}}}, "ana"));
    EXPECT_FALSE(Preferences::instance().containsKey("student_report_card_current_ana"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CloudCopies, TheSnapshotKeepsTheLatestTwentyOfAllResults) {
    db::SqlRows rows;
    // Odd days have the type " Reading " and even days "reading"; trimmed and lowercased they form
    // one count of 25. The list keeps twenty, days 25 down to 6, while totalResults still covers
    // all the rows.
    for (int day = 1; day <= 25; ++day)
        rows.append(
            {{"student_slug", "ana"},
             {"type", day % 2 ? " Reading " : "reading"},
             {"score", 50 + day},
             {"date_taken", QStringLiteral("2024-05-%1 10:00:00").arg(day, 2, 10, QChar('0'))}});
    runTask(cards->refreshSnapshotFromRows(rows, "ana", true));
    const auto doc = cloudDoc("tenants/t1/students/ana/reportCards/current");
    ASSERT_TRUE(doc.exists);
    const Json data = fieldMapToJson(doc.data);
    EXPECT_EQ(data["summary"]["totalResults"], 25);
    EXPECT_EQ(data["latestResults"].size(), 20u);
    EXPECT_EQ(data["latestResults"][0]["date_taken"], "2024-05-25 10:00:00");
    EXPECT_EQ(data["countsByType"], Json::parse(R"({"reading":25})"));
    EXPECT_TRUE(doc.get("generatedAt").asTimestamp());
    const auto copy = Preferences::instance().getString("student_report_card_current_ana");
    ASSERT_TRUE(copy);
    const Json device = Json::parse(copy->toStdString());
    EXPECT_FALSE(device.contains("generatedAt"));
    EXPECT_EQ(device["summary"]["totalResults"], 25);
}

TEST_F(CloudCopies, TheSummaryWriteGuardsItsKeysAndTheAccount) {
    const DocumentRef card = DocumentRef::at("tenants/t1/students/ana/reportCards/current");
    server.clearRequests();
    // Caught by hand because the message matters as well as the type. One foreign key rejects the
    // whole write, the permitted summary included, before a request is sent.
    try {
        runTask(writeEducationalSummary(store, card, FieldMap{{"summary", 1}, {"foreign", 2}}));
        ADD_FAILURE() << "a foreign key was written";
    } catch (const TessalyException& e) {
        EXPECT_EQ(e.message(), "Unexpected educational summary fields.");
    }
    EXPECT_TRUE(server.requests().isEmpty());

    runTask(other->set(card, FieldMap{{"summary", 1}, {"addedByOthers", true}}, SetMode::Merge));
    // The stored document holds a key the writer does not know, so the write is declined with
    // false and the other client's summary of 1 stays.
    EXPECT_FALSE(runTask(writeEducationalSummary(store, card, FieldMap{{"summary", 2}})));
    EXPECT_TRUE(cloudDoc(card.path()).get("summary") == FieldValue(1));

    // A sign-out while the transaction reads: nothing in the cloud and no device copy either.
    runTask(other->remove(card));
    // The delay holds the next request for 400 ms and the timer changes the session at 100 ms, so
    // the change falls while the answer is pending. Both must be set up before runTask starts
    // waiting. The card was removed first, so finding one afterwards would mean that this refresh
    // wrote it.
    server.failNext(QString(), QString(), tessaly::cloud::CloudFault::delay(400));
    QTimer::singleShot(100, [] { SessionScopeChanges::sessionChanged(false); });
    runTask(
        cards->refreshSnapshotFromRows({{{"student_slug", "ana"}, {"type", "reading"}}}, "ana"));
    EXPECT_FALSE(cloudDoc(card.path()).exists);
    EXPECT_FALSE(Preferences::instance().containsKey("student_report_card_current_ana"));
    // Shows that the account check ended the refresh, not some other failure that would also leave
    // nothing behind.
    EXPECT_TRUE(log.join('\n').contains("Account changed during summary refresh."));
}

} // namespace
