// The centre dashboard's catch-up marks over the real facade, database file and outbox, the
// fake gateway answering: home lessons and their guardians, a class catch-up with its outbox
// row, the selected learners at once, removing and clearing, and single-flight loads. The file
// is read back with sqlite3.
#include "app/api/api_errors.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/report_cards/report_card_cache.h"
#include "tests/centre/day_tabs_fixture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// The gateway's own wording. In the table below a 400 with this text gives the advice to link a
// parent, while a 503 with an empty body gives only the general failure notice.
const QString kNoGuardian =
    QStringLiteral("No guardian linked to student for do-at-home assignment.");

// Shares the steps of the marking tests: a board opened on kDay, the workflow rows read back from
// the cache, and the bodies of the home lessons the gateway received.
class CatchupMarks : public DayTabsTest {
protected:
    // The map goes from slot index to the slugs placed there: {1, {"ana"}} puts ana in the slot
    // the tests read back as 08:15. The controller is opened first, because the placing works on
    // the open board.
    InstitutionDashboardController& openOnDay(const QMap<int, QStringList>& placed) {
        InstitutionDashboardController& c = open();
        placeDay(QDate::fromString(kDay, Qt::ISODate), placed);
        return c;
    }
    // Writes straight into the controller's state, so it needs an open controller, and a row added
    // this way is lost when the controller is reset.
    void learnerRow(QVariantMap row) { controller->mutableState().students.append(row); }
    // Built anew on each call under the centre's scope, so a test reads what is stored and not a
    // copy it held from before the action.
    report_cards::ReportCardCache cache() {
        return runTask(
            report_cards::ReportCardCache::forStudent(catchup::institutionScope(kCentre), sections,
                                                      [this] { return resolvedScope(out.scope); }));
    }
    // Gives "workflow_key=status" in the order the rows are stored; comparisons with a whole list
    // therefore check that order too.
    QStringList cachedStatuses() {
        QStringList out2;
        for (const Json& r : runTask(cache().rows(catchup::kWorkflowSection)))
            out2 << catchup::fieldText(r, "workflow_key") + u'=' + catchup::fieldText(r, "status");
        return out2;
    }
    // Only calls to the home lesson route are taken, in the order the gateway recorded them.
    QList<Json> homeCalls() const {
        QList<Json> bodies;
        for (const auto& call : out.gateway.callsTo(FakeGateway::kCatchups))
            bodies << call.body;
        return bodies;
    }
};

// An outbox row's payload without the scope the outbox adds.
Json payloadOf(const QString& text) {
    Json payload = Json::parse(text.toStdString());
    payload.erase("_syncScope");
    return payload;
}

} // namespace

// Checks three helpers without a dashboard: which errors count as a permission refusal, how
// learners are keyed, and what a local removal sends.
TEST(CatchupMarkRules, RefusalsAreKnownByTheirStatus) {
    // The generic parameter keeps the concrete exception type; taken as a base class, the error
    // would be sliced and its status lost.
    const auto refused = [](auto error) {
        return catchup_marks::isPermissionRefusal(std::make_exception_ptr(error));
    };
    EXPECT_TRUE(refused(api::ApiException(403, QStringLiteral("forbidden"))));
    // Only the status decides: a 403 in the message text does not make a refusal, and neither does
    // an error without a status, as when offline.
    EXPECT_FALSE(refused(api::ApiException(500, QStringLiteral("error 403 in the body"))));
    EXPECT_FALSE(refused(std::runtime_error("403")));
    EXPECT_FALSE(refused(api::ApiException(std::nullopt, QStringLiteral("offline"))));

    // The board's learners: "slug", else "studentNumber", else "".
    const auto index = catchup_marks::learnerIndex(
        {{{"slug", "ana"}}, {{"studentNumber", 7}}, {{"name", "Kim"}}, {{"name", "Lee"}}});
    EXPECT_EQ(index.value("ana").value("slug").toString(), "ana");
    EXPECT_TRUE(index.contains("7"));
    EXPECT_EQ(index.value("").value("name").toString(), "Lee") << "a later one wins";

    // The payload takes its four fields by name, turning student_slug into studentSlug;
    // workflow_key is left behind.
    EXPECT_EQ(catchup_marks::removeLocalPayload({{"student_slug", "ana"},
                                                 {"day", kDay},
                                                 {"slot", "08:15"},
                                                 {"target", "center"},
                                                 {"workflow_key", "wk"}}),
              (Json{{"studentSlug", "ana"},
                    {"day", "2024-05-06"},
                    {"slot", "08:15"},
                    {"target", "center"}}));
}

// Each case marks one learner for home and follows the result through the notice, the request the
// gateway got, the stored row and the outbox. The cases differ in where the guardian comes from,
// what the gateway answers and whether the learner is saved locally.
TEST_F(CatchupMarks, HomeLessonsAndTheirGuardiansAsATable) {
    struct Case {
        const char* name;
        // The slug " g-row " has spaces around it on purpose: the lesson must be sent with
        // "g-row".
        QVariantMap learner; // the row in the learner list
        bool saved;          // a saved local row
        Json guardians;      // the gateway's guardian list
        FakeResponse reply;  // to the home lesson
        // Empty means the guardianId key must be absent from the body, not merely null or blank.
        std::optional<QString> guardianSent;
        QStringList snacks;
        // Empty after a refused lesson: no request row may remain for something the gateway did
        // not accept.
        QStringList stored; // target|is_do_at_home|remote_assignment_id
    } cases[] = {
        {"guardian from the row",
         {{"slug", "ana"}, {"guardian_slug", " g-row "}},
         true,
         Json::array(),
         FakeResponse::json(200, Json{{"id", "home-1"}}),
         QStringLiteral("g-row"),
         {"Lesson sent to home"},
         {"home|1|home-1"}},
        {"guardian from the list",
         {{"slug", "ana"}},
         true,
         Json::array({{{"guardianId", "g-list"}, {"studentSlugs", Json::array({"ana"})}}}),
         FakeResponse::json(200, Json{{"id", "home-2"}}),
         QStringLiteral("g-list"),
         {"Lesson sent to home"},
         {"home|1|home-2"}},
        {"no guardian: the learner only",
         {{"slug", "ana"}},
         true,
         Json::array(),
         FakeResponse::json(200, Json{{"id", "home-3"}}),
         std::nullopt,
         {"Lesson sent to home"},
         {"home|1|home-3"}},
        {"the gateway finds no guardian",
         {{"slug", "ana"}},
         true,
         Json::array(),
         FakeResponse::json(400, Json{{"error", json::toStd(kNoGuardian)}}),
         std::nullopt,
         {"This student does not have a linked parent/guardian yet. Link the parent to the "
          "student in admin before sending a do-at-home lesson."},
         {}},
        {"a refusal without a text",
         {{"slug", "ana"}},
         true,
         Json::array(),
         FakeResponse::json(503, Json::object()),
         std::nullopt,
         {"Failed to send lesson"},
         {}},
        {"no saved row",
         {{"slug", "ana"}},
         false,
         Json::array(),
         FakeResponse::json(200, Json{{"id", "never"}}),
         std::nullopt,
         {"Failed to assign catch-up: Save the student lesson before sending it home."},
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The database outlives the cases, so rows of the previous one go first; a leftover
        // learner would turn "no saved row" into an ordinary success.
        out.tmp.exec(QStringLiteral("DELETE FROM students"));
        out.tmp.exec(QStringLiteral("DELETE FROM catchup_requests"));
        if (k.saved)
            saveLearner({{"slug", "ana"}, {"name", "Ana"}});
        // Clearing comes before the profile, guardians and reply are set, so that calls and
        // answers of the last case do not reach this one.
        out.gateway.clear();
        out.gateway.setProfile(Json{{"tenantId", "t1"}, {"centreId", json::toStd(kCentre)}});
        out.gateway.setGuardians(k.guardians);
        out.gateway.queue(FakeGateway::kCatchups, k.reply);
        snacks.clear();
        // A new controller for each case, so the learner list holds just the row appended below
        // and no guardian found earlier.
        controller.reset();
        openOnDay({{1, {"ana"}}});
        learnerRow(k.learner);
        runTask(controller->catchupTab()->markCatchUpForStudent(1, "ana", catchup_marks::kHome));
        EXPECT_EQ(snacks, k.snacks);
        const QList<Json> sent = homeCalls();
        if (k.saved) {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent[0]["studentSlug"], "ana");
            EXPECT_EQ(sent[0]["slot"], "08:15");
            EXPECT_EQ(sent[0].contains("guardianId"), k.guardianSent.has_value());
            if (k.guardianSent)
                EXPECT_EQ(sent[0]["guardianId"], json::toStd(*k.guardianSent));
        } else {
            EXPECT_TRUE(sent.isEmpty()) << "nothing is sent without a saved row";
        }
        EXPECT_EQ(sqlite(QStringLiteral("SELECT target || '|' || is_do_at_home || '|' || "
                                        "ifnull(remote_assignment_id, '') FROM catchup_requests")),
                  k.stored);
        // A home lesson goes to the gateway directly. Even when it is refused, nothing is queued
        // for a later attempt.
        EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM sync_queue")), QStringList{"0"})
            << "no outbox row for a home lesson";
    }
    EXPECT_FALSE(logged("guardianSlug not linked locally for student=ana; sending studentSlug "
                        "only")
                     .isEmpty());
}

// A class catch-up writes a request row and an outbox row that must stand or fall together. The
// first half checks both rows, the second makes the outbox insert fail and expects neither.
TEST_F(CatchupMarks, AClassCatchupStoresItsRequestAndItsOutboxRowTogether) {
    // Keeps the outbox row in the queue, where it can be read; a delivered one could be gone by
    // then.
    out.unreachable = true;
    InstitutionDashboardController& c = openOnDay({{1, {"ana"}}});
    // Read after opening, so the loads that opening runs are not counted and the mark itself must
    // add exactly one.
    const int loads = c.catchupTab()->loadsRun();
    runTask(c.catchupTab()->markCatchUpForStudent(1, "ana"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT day || '|' || slot || '|' || student_slug || '|' || "
                                    "target || '|' || status || '|' || is_do_at_home FROM "
                                    "catchup_requests")),
              QStringList{"2024-05-06|08:15|ana|center|assigned|0"});
    const QStringList queued = sqlite(QStringLiteral("SELECT op, entity_type, entity_id, "
                                                     "payload_json FROM sync_queue"));
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].section(u'|', 0, 2), "ROSTER_CATCHUP|student|ana");
    // section(u'|', 3) takes all from the fourth column to the end, so a bar inside the JSON would
    // not cut the payload.
    EXPECT_EQ(payloadOf(queued[0].section(u'|', 3)), (Json{{"studentSlug", "ana"},
                                                           {"day", "2024-05-06"},
                                                           {"slot", "08:15"},
                                                           {"target", "center"},
                                                           {"franchiseId", json::toStd(kCentre)}}));
    EXPECT_EQ(snacks, QStringList{"Catch-up (center) assigned for ana (08:15)"});
    EXPECT_EQ(c.catchupTab()->loadsRun(), loads + 1);
    EXPECT_EQ(c.state().catchupTargetBySlug.value("ana"), "center") << "the load found it";

    // A failing write stores neither.
    out.tmp.exec(QStringLiteral("CREATE TRIGGER no_outbox BEFORE INSERT ON sync_queue BEGIN "
                                "SELECT RAISE(ABORT, 'the outbox is full'); END"));
    snacks.clear();
    runTask(c.catchupTab()->markCatchUpForStudent(2, "ana"));
    // RAISE(ABORT) by itself undoes only the failing insert. The count staying at 1 therefore
    // shows that the request of this second mark was not kept either.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM catchup_requests")), QStringList{"1"});
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM sync_queue")), QStringList{"1"});
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_TRUE(snacks[0].startsWith(QStringLiteral("Failed to assign catch-up: ")))
        << snacks[0].toStdString();
}

TEST_F(CatchupMarks, TheSelectedLearnersAtOnce) {
    out.unreachable = true;
    InstitutionDashboardController& c = openOnDay({{0, {"ana"}}, {1, {"ben"}}, {2, {"cid"}}});
    c.toggleRosterSelectionMode();
    for (const char* slug : {"ana", "ben", "cid"})
        c.toggleRosterStudentSelection(QString::fromLatin1(slug));
    ASSERT_EQ(c.selectedRosterStudents().size(), 3);
    // Taken after the selection is made, so the difference measures the assignment alone: three
    // learners, one load.
    const int loads = c.catchupTab()->loadsRun();
    runTask(c.catchupTab()->assignSelectedRosterCatchup("Catch-Up", catchup_marks::kCenter));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT entity_id FROM sync_queue WHERE op = "
                                    "'ROSTER_CATCHUP' ORDER BY created_at")),
              (QStringList{"ana", "ben", "cid"}));
    EXPECT_EQ(c.catchupTab()->loadsRun(), loads + 1) << "one load for the three";
    EXPECT_EQ(snacks, QStringList{"3 students sent to Catch-Up"}) << "no notice per learner";
    EXPECT_TRUE(c.selectedRosterStudents().isEmpty());
    EXPECT_FALSE(c.state().rosterSelectionMode);

    snacks.clear();
    // The first assignment ended the selection mode, so this toggle turns it on again. One learner
    // then checks the singular wording of the notice.
    c.toggleRosterSelectionMode();
    c.toggleRosterStudentSelection(QStringLiteral("ben"));
    runTask(c.catchupTab()->assignSelectedRosterCatchup("Catch-Up", catchup_marks::kCenter));
    EXPECT_EQ(snacks, QStringList{"1 student sent to Catch-Up"});
}

// Removes three lessons that each take another way: a completed one, an open one known only on
// this device, and an open one the gateway knows. A fourth stays out of the call to show that
// other rows are left alone.
TEST_F(CatchupMarks, AMixedRemoval) {
    out.unreachable = true;
    InstitutionDashboardController& c = openOnDay({});
    for (const char* slot : {"07:30", "08:15", "09:00"})
        runTask(out.tmp.helper().addCatchupRequest(kCentre, kDay, QString::fromLatin1(slot), "ana",
                                                   false, false, "center"));
    // Ordered by slot, so ids[0] is the 07:30 request and ids[1] the 08:15 one, whatever ids the
    // table gave them.
    const auto ids = out.tmp.rows(QStringLiteral("SELECT id FROM catchup_requests ORDER BY slot"));
    ASSERT_EQ(ids.size(), 3);
    const QVariant done = ids[0].value("id"), open1 = ids[1].value("id");
    runTask(cache().writeRows(catchup::kWorkflowSection,
                              {Json{{"workflow_key", "wk-done"}, {"status", "completed"}},
                               Json{{"workflow_key", "wk-open"}, {"status", "assigned"}},
                               Json{{"workflow_key", "wk-remote"}, {"status", "assigned"}},
                               Json{{"workflow_key", "wk-kept"}, {"status", "assigned"}}}));
    // The completed row has a remote_id and still must not reach the gateway. The open row without
    // one goes through the outbox. The last has a remote_id, and its local_id is text where the
    // others hold the database's own value.
    const QList<QVariantMap> rows{
        {{"workflow_key", "wk-done"},
         {"status", "completed"},
         {"remote_id", "r-done"},
         {"local_id", done},
         {"student_slug", "ana"}},
        {{"workflow_key", "wk-open"},
         {"status", "assigned"},
         {"local_id", open1},
         {"student_slug", "ana"},
         {"day", kDay},
         {"slot", "08:15"},
         {"target", "center"}},
        {{"workflow_key", "wk-remote"},
         {"status", "assigned"},
         {"remote_id", "r-open"},
         {"local_id", QStringLiteral("3")},
         {"student_slug", "ana"}},
    };
    runTask(c.catchupTab()->removeWorkflowLessons(rows));
    // The record is the number of rows and the verb of the question: one open lesson among the
    // three is enough to ask about removing and not clearing.
    EXPECT_EQ(askedRemove, QStringList{"3|remove"});
    const auto removed = out.gateway.callsTo(FakeGateway::kRemoved);
    ASSERT_EQ(removed.size(), 1) << "nothing sent for the completed row";
    EXPECT_TRUE(removed[0].path.contains(QStringLiteral("r-open")));
    const QStringList queued = sqlite(QStringLiteral("SELECT op, entity_id, payload_json FROM "
                                                     "sync_queue"));
    ASSERT_EQ(queued.size(), 1);
    // The outbox entry is named by the workflow key, since this lesson has no remote id to name it
    // by.
    EXPECT_EQ(queued[0].section(u'|', 0, 1), "CATCHUP_REMOVE_LOCAL|wk-open");
    EXPECT_EQ(payloadOf(queued[0].section(u'|', 2)), (Json{{"studentSlug", "ana"},
                                                           {"day", "2024-05-06"},
                                                           {"slot", "08:15"},
                                                           {"target", "center"}}));
    // The completed lesson's request is marked removed on the device although nothing was sent for
    // it.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT slot || '=' || status FROM catchup_requests ORDER BY "
                                    "slot")),
              (QStringList{"07:30=removed", "08:15=removed", "09:00=assigned"}))
        << "a local_id that is text leaves its request";
    EXPECT_EQ(cachedStatuses(), (QStringList{"wk-done=removed", "wk-open=removed",
                                             "wk-remote=removed", "wk-kept=assigned"}));
    EXPECT_TRUE(snacks.isEmpty());

    // Every row done: the question is to clear; a failing gateway stops at that row.
    askedRemove.clear();
    runTask(c.catchupTab()->removeWorkflowLessons(
        {{{"workflow_key", "wk-done"}, {"status", "completed"}}}));
    EXPECT_EQ(askedRemove, QStringList{"1|clear"});
    // An empty object as the body leaves no text to show, so the notice must be the tab's own.
    out.gateway.queue(FakeGateway::kRemoved, FakeResponse::json(500, Json::object()));
    runTask(c.catchupTab()->removeWorkflowLessons(
        {{{"workflow_key", "wk-kept"}, {"status", "assigned"}, {"remote_id", "r-kept"}}}));
    EXPECT_EQ(snacks, QStringList{"Could not remove this lesson. Connect and try again."});
    // The cached status stays assigned after the gateway's failure, so the lesson remains on the
    // list and can be removed again.
    EXPECT_TRUE(cachedStatuses().contains(QStringLiteral("wk-kept=assigned")));
}

// Calls made during a running load are folded together: any number of forced ones lead to a single
// further load, unforced ones to none.
TEST_F(CatchupMarks, TwoForcedLoadsDuringOneGiveOneMore) {
    InstitutionDashboardController& c = openOnDay({});
    CatchupTab* tab = c.catchupTab();
    // The slow answer holds the first load open while the next two calls arrive; with a quick one
    // they could each start a load of their own.
    out.gateway.delayAssignmentList(QStringLiteral("assigned"), 300);
    const int before = tab->loadsRun();
    // Kept as a task and not run to its end here: it has started and waits for the gateway, which
    // the next line confirms.
    auto first = tab->loadCatchups(true);
    ASSERT_TRUE(c.state().catchupsLoading);
    runTask(tab->loadCatchups(true));
    runTask(tab->loadCatchups(true));
    runTask(std::move(first));
    // Three forced calls, two loads: the first, and one more that stands for both later calls. It
    // is counted once the first task has ended, by which time the further load has run.
    EXPECT_EQ(tab->loadsRun(), before + 2);
    EXPECT_FALSE(c.state().catchupsLoading);

    auto again = tab->loadCatchups(true);
    ASSERT_TRUE(c.state().catchupsLoading);
    runTask(tab->loadCatchups(false));
    runTask(tab->loadCatchups(false));
    runTask(std::move(again));
    // Still measured from the first baseline: two loads from the forced round and one from this
    // round.
    EXPECT_EQ(tab->loadsRun(), before + 3) << "unforced calls during a load add none";
}
