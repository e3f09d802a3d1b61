/*
 * Drives institution dashboard facades and checks what comes out of them: the calls recorded by
 * the fake gateway, the rows in sync_queue, and the documents of the roster mirror in the cloud
 * store. Syncing a day touches all three, since its rows are normalised, queued, sent and copied
 * to the mirror under two aliases. Loading a day goes the other way, from a gateway answer to
 * mapped rows, and gives nothing if the session scope changed meanwhile. The drain throttle and
 * the mirror switch are shared between facades, so a test that has turned the mirror off must call
 * resetForTests before it counts on the mirror again.
 */
#include "app/db_helper/db_helper.h"
#include "app/sync/outbox_staging.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using institution::InstitutionDashboardFacade;
namespace roster_day = institution::roster_day;

namespace {

// The day is fixed to kDay, so the mirror checks here all look at one day. The five segments name
// a collection; appending "/" and a document id, as the sync test does, gives the path of one row.
QString rowsPath(const QString& alias) {
    return QStringLiteral("institution_roster_schedule/") + alias + QStringLiteral("/days/") +
           kDay + QStringLiteral("/rows");
}

// Adds call counters and a way to plant mirror documents to the centre fixture. The counters cover
// the whole test, not the time since the last check, so a second send is expected as 2, not as
// another 1.
class Facade : public CentreTest {
protected:
    int syncDayCalls() const { return out.gateway.callsTo(FakeGateway::kScheduleDay).size(); }
    int rosterReads() const { return out.gateway.callsTo(FakeGateway::kRosterDay).size(); }
    // Plants a mirror document as an earlier sync could have left it. A null space and an empty
    // one mean different things here: null leaves the field out, while "" stores it with an empty
    // value.
    void seedMirror(const QString& alias, const QString& id, const QString& space) {
        app::cloud::FieldMap fields{{QStringLiteral("student_slug"), app::cloud::FieldValue(id)}};
        // This must test for null, not for empty. With isEmpty() the "u1" and "u2" documents below
        // would be the same, and the case of a field that holds "" would go untested.
        if (!space.isNull())
            fields.set(QStringLiteral("teaching_space_slug"), app::cloud::FieldValue(space));
        runTask(cloud->set(app::cloud::CollectionRef::at(rowsPath(alias)).doc(id), fields,
                           app::cloud::SetMode::Overwrite));
    }
};

} // namespace

// The clock is nowMs, so no real time has to pass. Runs at 0 and 700 ms send, the one at 100 ms
// does not, which puts the throttle's limit somewhere between 100 and 700 ms. The two facades take
// turns to show that the limit is not kept per facade.
TEST_F(Facade, DrainsAreThrottledAcrossFacadesAndTheFirstAlwaysRuns) {
    auto& first = make();
    auto& second = make();
    // The entity id has the form centre|day|space. It ends in a bar because this day has no
    // teaching space.
    out.queue(QStringLiteral("c|d1|"), sync::ops::kScheduleSyncDay,
              Json{{"day", "d1"}, {"rows", Json::array()}}, QStringLiteral("schedule_day"));
    runTask(first.drainPending());
    EXPECT_EQ(syncDayCalls(), 1) << "the first drain of a run";

    out.queue(QStringLiteral("c|d2|"), sync::ops::kScheduleSyncDay,
              Json{{"day", "d2"}, {"rows", Json::array()}}, QStringLiteral("schedule_day"));
    nowMs += 100;
    // A skipped drain finishes without an error and leaves d2 in the queue. The drain at 700 ms
    // then sends it, which is why the count reaches 2.
    runTask(second.drainPending());
    EXPECT_EQ(syncDayCalls(), 1) << "100 ms later, through another facade: skipped";
    nowMs += 600;
    runTask(first.drainPending());
    EXPECT_EQ(syncDayCalls(), 2) << "700 ms after the first";
}

// Of four requests two stay open: lee's is completed, and max's 10:00 home lesson gives way to the
// one at 11:00. The second half checks that two facades give the same learners for a centre.
TEST_F(Facade, OpenCatchupsOnlyAndLearnersSharedBetweenFacades) {
    auto& f = make();
    db::DBHelper& db = out.tmp.helper();
    runTask(f.addCatchupRequest(kCentre, kDay, "08:00", "kim", false, false, "center"));
    runTask(f.addCatchupRequest(kCentre, kDay, "09:00", "lee", false, false, "center"));
    runTask(f.addCatchupRequest(kCentre, kDay, "10:00", "max", true, true, "home"));
    // A second home lesson overrides the first.
    runTask(f.addCatchupRequest(kCentre, kDay, "11:00", "max", true, true, "home"));
    // A status is set by row id, so the ids are read back from the table and matched by learner.
    const auto all = out.tmp.rows(QStringLiteral("SELECT id, student_slug FROM catchup_requests"));
    for (const auto& row : all) {
        if (row.value("student_slug").toString() == "lee")
            runTask(db.setInstitutionCatchupStatus(kCentre, row.value("id").toLongLong(),
                                                   QStringLiteral("completed")));
    }
    QStringList open;
    for (const auto& row : runTask(f.getCatchupsForDay(kCentre, kDay)))
        open << row.value("student_slug").toString() + u'@' + row.value("slot").toString() + u':' +
                    row.value("status").toString();
    EXPECT_EQ(open, (QStringList{"kim@08:00:assigned", "max@11:00:assigned"}));

    runTask(db.createStudent({{"slug", "kim"},
                              {"name", "Kim"},
                              {"franchise_id", kCentre},
                              {"school_grade", "3"},
                              {"learning_language", "english"}}));
    auto& other = make();
    const auto mine = runTask(f.getStudentsForFranchise(kCentre));
    const auto theirs = runTask(other.getStudentsForFranchise(kCentre));
    // The size is asserted first because two empty lists would also compare equal.
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine, theirs);
}

// Covers calls that pass straight through to the gateway: what goes into the query, path and body,
// and what a failing answer does to the caller.
TEST_F(Facade, GatewayCallsSendWhatTheyAreGiven) {
    out.gateway.setScheduleRequests(Json::array(
        {{{"id", "r1"}, {"day", "2024-05-06"}}, {{"id", "r2"}, {"day", "2024-05-07"}}}));
    auto& f = make();
    EXPECT_EQ(runTask(f.getScheduleRequests(QString())).size(), 2);
    // kDay is 2024-05-06, the day of r1 alone, so one of the two requests is left.
    EXPECT_EQ(runTask(f.getScheduleRequests(kDay)).size(), 1);
    const auto calls = out.gateway.callsTo(FakeGateway::kScheduleRequests);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_FALSE(calls[0].query.hasQueryItem("day")) << "an empty day sends no day";
    EXPECT_EQ(calls[1].query.queryItemValue("day"), kDay);

    // The id has a space to show that it reaches the recorded path whole. The body is an empty
    // object, not a missing one.
    runTask(f.removeCatchupAssignment(QStringLiteral("a 1")));
    const auto removed = out.gateway.callsTo(FakeGateway::kRemoved);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].path, "/catchup-assignments/a 1/removed");
    EXPECT_EQ(removed[0].body, Json::object());

    // A failed removal is thrown to the caller. This differs from a roster load, which answers a
    // 500 with an empty optional, and from a day's sync, which answers a 503 with false.
    out.gateway.queue(FakeGateway::kRemoved, FakeResponse::json(500, Json::object()));
    EXPECT_THROW(runTask(f.removeCatchupAssignment(QStringLiteral("a2"))), TessalyException);
    // signOuts counts from the start of the test, so a total of 1 also shows that the failed
    // removal signed nobody out.
    runTask(f.clearLocalAuthSession());
    EXPECT_EQ(signOuts, 1);
}

TEST_F(Facade, SyncingADaySendsNormalisedRowsAndMirrorsThemUnderEveryAlias) {
    auto& f = make();
    // Two of the four rows survive. The first is read through its older keys "time" and
    // "student_slug" and its time is trimmed to 07:30. The second has an empty slot and the third
    // has no learner, so both are dropped. The fourth keeps its space and target, has its name
    // trimmed to "Cee", and loses its status because that is blank.
    const QList<Json> rows{
        Json{{"time", " 07:30 "}, {"student_slug", "ab12"}},
        Json{{"slot", ""}, {"studentSlug", "no-slot"}},
        Json{{"slot", "08:00"}},
        Json{{"slot", "08:15"},
             {"studentSlug", "cd34"},
             {"teaching_space_slug", "room-b"},
             {"display_name", " Cee "},
             {"status", " "},
             {"target", "home"}},
    };
    EXPECT_TRUE(runTask(f.syncScheduleDay(kDay, kCentre, rows, QString(), QStringLiteral("Mon"))));

    const auto sent = out.gateway.callsTo(FakeGateway::kScheduleDay);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body["franchiseId"], json::toStd(kCentre));
    EXPECT_EQ(sent[0].body["teachingSpaceSlug"], "");
    EXPECT_EQ(sent[0].body["weekDay"], "Mon");
    // The rows are compared as text, so the order of the keys counts as well as their values.
    // Optional keys without a value must be absent, not empty: the first row has no
    // teachingSpaceSlug at all.
    EXPECT_EQ(sent[0].body["rows"].dump(),
              R"([{"slot":"07:30","studentSlug":"ab12"},)"
              R"({"slot":"08:15","studentSlug":"cd34","teachingSpaceSlug":"room-b",)"
              R"("displayName":"Cee","target":"home"}])");
    // The day also has a row in sync_queue although it was sent at once. Its entity id is built
    // from centre, day and space, with nothing after the last bar because no space was passed.
    const auto queued =
        out.tmp.rows(QStringLiteral("SELECT entity_id, entity_type FROM sync_queue"));
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].value("entity_id").toString(), kCentre + QStringLiteral("|2024-05-06|"));
    EXPECT_EQ(queued[0].value("entity_type").toString(), "schedule_day");

    // The mirror is written under the centre's id and the tenant's id, with the same document ids
    // in both. In "Mon__07_30_ab12" the double underscore marks the empty space, and the colon of
    // the slot has become an underscore.
    for (const QString& alias : {kCentre, kTenant}) {
        EXPECT_EQ(cloudIds(rowsPath(alias)),
                  (QStringList{"Mon__07_30_ab12", "Mon_room-b_08_15_cd34"}))
            << alias.toStdString();
    }
    // Read under the tenant's alias on purpose: franchise_id must still name the centre, because
    // the alias changes only the path.
    const auto doc = runTask(cloud->get(
        app::cloud::DocumentRef::at(rowsPath(kTenant) + QStringLiteral("/Mon_room-b_08_15_cd34")),
        app::cloud::ReadSource::Server));
    // The blank status is missing here as well. updated_at is local time with milliseconds and no
    // zone, so the expected text is built from nowMs in the same way and holds in whatever time
    // zone the test runs.
    EXPECT_EQ(app::cloud::fieldMapToJson(doc.data).dump(),
              R"({"franchise_id":")" + kCentre.toStdString() +
                  R"(","day":"2024-05-06","week_day":"Mon","slot":"08:15","student_slug":"cd34",)"
                  R"("teaching_space_slug":"room-b","display_name":"Cee","target":"home",)"
                  R"("updated_at":")" +
                  QDateTime::fromMSecsSinceEpoch(nowMs)
                      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                      .toStdString() +
                  R"("})");
}

// Syncing replaces the day's earlier mirror documents, but only those it may own. For room-a it
// removes a1 and the unspaced u1 and u2, and keeps b1. Without a space it removes u1 and u2 only,
// so that it cannot wipe the rows of a room it says nothing about.
TEST_F(Facade, ASpacedDayReplacesItsOwnAndUnspacedDocumentsOnly) {
    struct Case {
        QString space;
        QStringList kept;
    } cases[] = {
        {QStringLiteral("room-a"), {"Mon_room-a_09_00_new", "b1"}},
        {QString(), {"Mon__09_00_new", "a1", "b1"}},
    };
    for (const Case& c : cases) {
        // The store lives on between the cases, so the documents of the last case have to go
        // before new ones are planted.
        for (const QString& id : cloudIds(rowsPath(kCentre)))
            runTask(cloud->remove(app::cloud::CollectionRef::at(rowsPath(kCentre)).doc(id)));
        seedMirror(kCentre, "a1", "room-a");
        seedMirror(kCentre, "b1", "room-b");
        seedMirror(kCentre, "u1", "");
        seedMirror(kCentre, "u2", QString()); // no field at all
        ids.activeTenantId.clear();
        auto& f = make();
        const QList<Json> rows{Json{{"slot", "09:00"},
                                    {"studentSlug", "new"},
                                    {"teachingSpaceSlug", json::toStd(c.space)}}};
        // The added blank checks trimming: " room-a" must match the stored "room-a", and in the
        // second case the argument is a lone blank, which must count as no space.
        runTask(f.syncScheduleDay(kDay, kCentre, rows, QStringLiteral(" ") + c.space, "Mon"));
        QStringList kept = cloudIds(rowsPath(kCentre));
        kept.sort();
        QStringList expected = c.kept;
        expected.sort();
        EXPECT_EQ(kept, expected) << c.space.toStdString();
    }
}

// The mirror is an extra copy, so the sync returns true in all four cases. What differs is whether
// later syncs go on trying it: a refusal or an offline store leaves it on, a missing channel or
// app turns it off.
TEST_F(Facade, AMirrorFailureNeverFailsTheSyncAndOnlyAMissingCloudSwitchesItOff) {
    class Refusing : public MemoryDocumentStore {
    public:
        QString code, text;
        // The body has no co_await or co_return, so this is a plain function and the exception
        // leaves at the call itself, not when the returned task is awaited.
        QCoro::Task<app::cloud::QuerySnapshot> get(app::cloud::Query,
                                                   app::cloud::ReadSource) override {
            throw app::cloud::CloudException(code, text);
        }
    };
    struct Case {
        QString code, text;
        bool staysOn;
    } cases[] = {
        {"permission-denied", "Missing or insufficient permissions.", true},
        {"unavailable", "offline", true},
        {"unknown", "Unable to establish connection on channel", false},
        {"unknown", "[core/no-app] No Firebase App '[DEFAULT]' has been created", false},
    };
    for (const Case& c : cases) {
        // The switch is static, so the third case leaves it off for everyone. Without this reset
        // the fourth case would not reach its store, and the count of four warnings at the end
        // would fail.
        InstitutionDashboardFacade::resetForTests();
        auto refusing = std::make_shared<Refusing>();
        refusing->code = c.code;
        refusing->text = c.text;
        useMemoryStore = true;
        memory = refusing;
        auto& g = make();
        const QList<Json> rows{Json{{"slot", "07:30"}, {"studentSlug", "ab12"}}};
        EXPECT_TRUE(runTask(g.syncScheduleDay(kDay, kCentre, rows, QString(), "Mon")));
        // The text decides, not success or failure as such: both cases that turn the mirror off
        // carry the code "unknown", and their texts speak of a channel and of a missing app.
        EXPECT_EQ(InstitutionDashboardFacade::rosterMirrorOn(), c.staysOn) << c.text.toStdString();
    }
    EXPECT_EQ(logged("[warn] roster firestore sync failed: ").size(), 4);
}

// Two faults at once, which must be kept apart: the 503 keeps the day in the outbox and makes the
// result false, while the cloud that is not ready turns the mirror off.
TEST_F(Facade, AnUninitialisedCloudQueuesTheDayTurnsTheMirrorOffAndEndsALaterWatch) {
    cloudReady = false;
    out.gateway.queue(FakeGateway::kScheduleDay, FakeResponse::json(503, Json::object()));
    auto& f = make();
    const QList<Json> rows{Json{{"slot", "07:30"}, {"studentSlug", "ab12"}}};
    EXPECT_FALSE(runTask(f.syncScheduleDay(kDay, kCentre, rows, QString(), "Mon")))
        << "the outbox's answer: not sent now";
    EXPECT_FALSE(InstitutionDashboardFacade::rosterMirrorOn());
    // The day is still waiting with a status other than 'done', so a later drain can send it.
    EXPECT_EQ(
        out.tmp.rows(QStringLiteral("SELECT id FROM sync_queue WHERE status != 'done'")).size(), 1);
    EXPECT_EQ(
        logged("Firestore mirror unavailable: Firebase.initializeApp() has not completed.").size(),
        1);
    EXPECT_TRUE(cloudIds(rowsPath(kCentre)).isEmpty());

    cloudReady = true; // never switched back on for this run
    QObject owner;
    int ends = 0;
    // With the mirror off the watch is over before it starts. The handle is inactive at once, the
    // end callback comes exactly one time, perhaps only after the event loop has run, and no
    // roster read is made in its place.
    const auto watch = f.watchScheduleDayFromCloud(
        &owner, kDay, kCentre, [](const auto&) {}, [&] { ++ends; });
    EXPECT_FALSE(watch.isActive());
    EXPECT_TRUE(waitUntil([&] { return ends == 1; }));
    EXPECT_EQ(rosterReads(), 0);
}

TEST_F(Facade, RosterDayReadsMapRowsAndDropAnswersAfterAScopeChange) {
    // The first row tests the other key names and blanks, the second has a blank learner and is
    // dropped, and the third names its learner by "slug" and brings a day of its own.
    out.gateway.setRosterDay("centre-slug", kDay,
                             Json{{"day_iso", "2024-05-06"},
                                  {"weekDay", "Mon"},
                                  {"rows", Json::array({{{"time", "07:30"},
                                                         {"student_slug", " ab12 "},
                                                         {"student_number", " "},
                                                         {"label", "Abe"},
                                                         {"status", "booked"},
                                                         {"source", "corvanta_student_schedules"},
                                                         {"classSessionName", "Phonics"}},
                                                        {{"slot", "08:00"}, {"student_slug", "  "}},
                                                        {{"slot", "09:00"},
                                                         {"slug", "cd34"},
                                                         {"day", "2024-05-07"},
                                                         {"teaching_space_slug", "room-a"},
                                                         {"class_session_slug", "cs"}}})}});
    auto& f = make();
    const auto rows = runTask(f.loadScheduleDayFromCloud(kDay, "centre-slug"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2);
    // The row has no day of its own and takes it from day_iso. franchise_id is the centre's id
    // although the call was made with "centre-slug". The source and session name move into a
    // nested booking object, the blank number and the status are left out, and the space is
    // present but empty.
    EXPECT_EQ(
        (*rows)[0].dump(),
        R"({"franchise_id":")" + kCentre.toStdString() +
            R"(","day":"2024-05-06","week_day":"Mon","slot":"07:30",)"
            R"("corvanta_booking":{"source":"corvanta_student_schedules","classSessionName":"Phonics"},)"
            R"("student_slug":"ab12","display_name":"Abe","teaching_space_slug":""})");
    EXPECT_EQ((*rows)[1]["day"], "2024-05-07");
    EXPECT_EQ((*rows)[1]["class_session_slug"], "cs");
    const auto asked = out.gateway.callsTo(FakeGateway::kRosterDay);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query.queryItemValue("franchiseId"), "centre-slug") << "as passed";

    // The centre switches while the answer is on its way.
    FakeResponse slow =
        FakeResponse::json(200, Json{{"rows", Json::array({{{"slot", "1"}, {"slug", "x"}}})}});
    // The answer takes 150 ms and the scope changes after 40 ms, so the change falls while the
    // request is open. The answer is a valid 200 with one usable row, so nothing but the change
    // can be the reason for the empty result.
    slow.delayMs = 150;
    out.gateway.queue(FakeGateway::kRosterDay, slow);
    auto late = f.loadScheduleDayFromCloud(kDay, kCentre);
    QTimer::singleShot(40, [] {
        SessionScopeChanges::beginCredentialChange();
        SessionScopeChanges::endCredentialChange({.notifyPresentation = true, .signedIn = true});
    });
    EXPECT_FALSE(runTask(std::move(late)));

    // A failed load also gives an empty optional, but with a warning. The total of 1 shows that
    // the answer dropped above was not logged as a failure.
    out.gateway.queue(FakeGateway::kRosterDay, FakeResponse::json(500, Json::object()));
    EXPECT_FALSE(runTask(f.loadScheduleDayFromCloud(kDay, kCentre)));
    EXPECT_EQ(logged("[warn] authoritative roster API load failed: ").size(), 1);
}

// The pure rules behind the mirror and the outbox, which need no fixture. In the second id the
// week day and space are trimmed, then the blank, the colon, "é" and "/" each become one
// underscore. "é/1" gives "__1", and with the joining underscore there are three in a row.
TEST(RosterDayRules, DocumentIdsAndFailureTexts) {
    struct IdCase {
        const char *week, *space, *slot, *slug, *id;
    } ids[] = {
        {"Mon", "", "07:30", "ab12", "Mon__07_30_ab12"},
        {" Tue ", " room a ", "8:00", "é/1", "Tue_room_a_8_00___1"},
    };
    for (const IdCase& c : ids)
        EXPECT_EQ(
            roster_day::mirrorDocumentId(QString::fromUtf8(c.week), QString::fromUtf8(c.space),
                                         QString::fromUtf8(c.slot), QString::fromUtf8(c.slug)),
            QString::fromUtf8(c.id));
    // An outbox id trims the space too but keeps its bars and hyphens, unlike a document id, where
    // other characters are replaced.
    EXPECT_EQ(roster_day::entityId("c1", "2024-05-06", " room-a "), "c1|2024-05-06|room-a");
    // The match ignores case.
    EXPECT_TRUE(roster_day::switchesMirrorOff("FirebaseException: NO FIREBASE APP"));
    EXPECT_FALSE(roster_day::switchesMirrorOff("permission-denied: no"));
}
