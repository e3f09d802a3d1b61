/*
 * Drives the reading of a centre's catch-up rows, from single requests up to joined lists, with a
 * fake gateway as the back-end. CatchupSources tests the assignment reader's reuse and
 * invalidation, the join of device rows with back-end rows, and two sources loaded under one time
 * limit. SavedCatchups tests the load that delivers saved and local rows first and back-end rows
 * second. The reader asks for its scope key and the time through lambdas over fixture members, so
 * a test steers a living reader by changing `key` or `now`. Many checks count the gateway's
 * recorded calls, since reuse shows there and not in the rows.
 */
#include "app/api/api_errors.h"
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/core/preferences.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_loading.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_sync_service.h"
#include "app/features/affiliated/institution_dashboard/services/centre_assignment_reader.h"
#include "app/features/report_cards/report_card_cache.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using institution::CentreAssignmentReader;
using report_cards::ReportCardCache;
using report_cards::RowsSection;

namespace {

// Items that are not objects are dropped without an error and the order of the rest is kept, so a
// size check on the result counts usable rows.
QList<Json> objects(const Json& list) {
    QList<Json> out;
    for (const Json& item : list)
        if (item.is_object())
            out.append(item);
    return out;
}

// Accepts both spellings of the slug. A row with neither gives an empty string instead of being
// skipped, so the result lines up with the rows by index.
QStringList slugs(const QList<Json>& rows) {
    QStringList out;
    for (const Json& r : rows)
        out << json::readString(r, {"student_slug", "studentSlug"}, QString());
    return out;
}

// Takes the list by value: the coroutine's frame then owns the rows, and the task does not depend
// on the caller's list staying alive.
QCoro::Task<QList<Json>> rowsOf(QList<Json> rows) {
    co_return rows;
}

// Odd rows are completed and even ones get `status`: assignments(3) gives a-0 assigned, a-1
// completed, a-2 assigned. The row counts expected below follow from this split.
Json assignments(int count, const char* status = "assigned") {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(FakeGateway::Assignment{QStringLiteral("a-%1").arg(i),
                                               QStringLiteral("s-%1").arg(i),
                                               QString::fromLatin1(i % 2 ? "completed" : status)}
                           .toJson());
    return list;
}

class CatchupSources : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        api::NodeApiClient::Options o;
        o.config = out.gateway.config();
        o.links = links();
        api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
    }

    // Each call gives a reader with no list loaded yet. The key and clock lambdas capture the
    // fixture and are asked again later, so a test can move time or sign out under a reader it
    // already holds; the reader must not outlive the fixture.
    std::unique_ptr<CentreAssignmentReader> reader() {
        auto backend = api;
        CentreAssignmentReader::Fetch fetch =
            [backend](std::optional<QString> status) -> QCoro::Task<QList<Json>> {
            // A missing status becomes an empty string, which listCalls() later shows as an empty
            // entry. The lambda is no coroutine itself: it hands copies to the static one, whose
            // frame keeps the back-end alive for the length of the request.
            return list(backend, status.value_or(QString()));
        };
        return std::make_unique<CentreAssignmentReader>(
            std::move(fetch), api::ScopedRefresh<QList<Json>>::immediate([this] { return key; }),
            [this] { return now; });
    }
    static QCoro::Task<QList<Json>> list(std::shared_ptr<api::NodeBackendApi> backend,
                                         QString status) {
        auto call = backend->getCatchupAssignments(QString(), status);
        const Json items = co_await std::move(call);
        co_return objects(items);
    }
    // Gives the status asked for by each list request, in the order the gateway returns its calls.
    // queryItemValue() yields an empty string for an absent item, so an unfiltered request appears
    // as an empty entry.
    QStringList listCalls() const {
        QStringList out;
        for (const auto& c : this->out.gateway.callsTo(FakeGateway::kCatchupList))
            out << c.query.queryItemValue(QStringLiteral("status"));
        return out;
    }

    std::shared_ptr<api::NodeBackendApi> api;
    // Part of what decides whether a loaded list may be reused; an empty optional stands for a
    // signed-out user.
    std::optional<QString> key = QStringLiteral("scope:1:") + kCentre;
    QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-06T10:00:00Z"), Qt::ISODate);
};

} // namespace

TEST_F(CatchupSources, TheActiveListAsksByStatusFromThreeHundredRows) {
    // One row below the limit: the unfiltered answer is taken as the whole list and no request by
    // status follows.
    out.gateway.setAssignments(assignments(299));
    auto r = reader();
    const QList<Json> active = runTask(r->active());
    EXPECT_EQ(active.size(), 299); // completed ones too: callers filter
    EXPECT_EQ(listCalls(), QStringList{QString()});

    out.gateway.setAssignments(assignments(300));
    // Drops the calls recorded for the first reader, which would otherwise lead the list compared
    // below. The 300 rows were set before this and are still served afterwards.
    out.gateway.clear();
    auto big = reader();
    const QList<Json> byStatus = runTask(big->active());
    // An answer of 300 rows is not trusted to be complete, so the active statuses are asked for
    // one by one after it.
    EXPECT_EQ(listCalls(), (QStringList{QString(), QStringLiteral("assigned"),
                                        QStringLiteral("in_progress"), QStringLiteral("started")}));
    // Of the 300 rows the 150 even ones are assigned; nothing is in progress or started, and the
    // 150 completed ones are not asked for on this path.
    EXPECT_EQ(byStatus.size(), 150);
}

TEST_F(CatchupSources, ReadsAreReusedForFifteenSecondsUnderOneScopeKey) {
    out.gateway.setAssignments(assignments(3));
    auto r = reader();
    QList<Json> first = runTask(r->all());
    first[0]["status"] = "changed by the caller";
    const QList<Json> second = runTask(r->all());
    EXPECT_EQ(listCalls().size(), 1);
    EXPECT_EQ(second[0]["status"], "assigned") << "callers get copies of their own";

    // One second past the fifteen, with the key unchanged, so the second request comes from age
    // alone.
    now = now.addSecs(16);
    runTask(r->all());
    EXPECT_EQ(listCalls().size(), 2);

    // The clock stands still here: the list is fresh but belongs to another key, and that alone
    // causes the third request.
    key = QStringLiteral("scope:2:") + kCentre; // the scope revision moved
    runTask(r->all());
    EXPECT_EQ(listCalls().size(), 3);

    key.reset(); // signed out
    try {
        runTask(r->all());
        FAIL() << "a read without an account";
    } catch (const api::StateError& e) {
        EXPECT_EQ(e.message(), u"Account unavailable");
    }
    // Still three: without a key the reader fails before it sends a request, and it does not fall
    // back on the list it holds either.
    EXPECT_EQ(listCalls().size(), 3);
}

TEST_F(CatchupSources, InvalidateDuringALoadGivesTheSecondLoadsList) {
    out.gateway.setAssignments(assignments(1));
    // Holds the first answer back for 300 ms, which leaves time to invalidate while that load is
    // under way.
    out.gateway.delayAssignmentList(QString(), 300);
    auto r = reader();
    std::optional<QList<Json>> got;
    // The coroutine works through the lambda's reference captures, so `run`, `got` and `r` have to
    // live until the task is done; all of them last to the end of the test.
    auto run = [&]() -> QCoro::Task<void> {
        auto reading = r->all();
        got = co_await std::move(reading);
    };
    auto task = run();
    // The request must have reached the gateway before the invalidation, or there would be no load
    // in progress to overtake.
    ASSERT_TRUE(waitUntil([&] { return listCalls().size() == 1; }));
    r->invalidate();
    out.gateway.setAssignments(assignments(2));
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    // The reading began before the invalidation, yet it ends with the second request's two rows
    // instead of the single row set at first. The caller does not have to ask again.
    EXPECT_EQ(listCalls().size(), 2);
    EXPECT_EQ(got->size(), 2);
}

TEST_F(CatchupSources, LoadCatchupsJoinsTheDevicesOpenRowsWithTheBackEnd) {
    make();
    // The service takes ownership of the facade, so it is moved out of the fixture's list and the
    // emptied slot removed, leaving no null pointer behind.
    std::unique_ptr<institution::InstitutionDashboardFacade> facade = std::move(facades.back());
    facades.pop_back();
    auto& db = out.tmp.helper();
    const auto local = [&](const char* slug, const char* target) {
        runTask(db.addCatchupRequest(kCentre, kDay, QStringLiteral("14:00"),
                                     QString::fromLatin1(slug), false, QByteArray(target) == "home",
                                     QString::fromLatin1(target)));
    };
    local("ann", "home");   // back-end says center: the device's home row comes later and wins
    local("ben", "center"); // the same as the back-end's: one entry
    local("cy", "center");
    // The 3 is the id of the third row inserted, cy. Completed on the device, it is no longer an
    // open row and must be missing from every result below.
    runTask(db.setInstitutionCatchupStatus(kCentre, 3, QStringLiteral("completed")));
    struct Remote {
        const char* slug;
        const char* target;
        const char* day;
        const char* status;
    };
    // An empty day counts for whichever day is asked for, so ben and dee take part. Eve is dropped
    // for her other day and fay for her completed status.
    const QList<Remote> remote{{"ann", "center", "2024-05-06", "assigned"},
                               {"ben", "center", "", "started"},
                               {"dee", "home", "", "in_progress"},
                               {"eve", "home", "2024-05-07", "assigned"},
                               {"fay", "center", "2024-05-06", "completed"}};
    QList<Json> rows;
    for (const Remote& r : remote)
        rows << Json{{"id", "x"},
                     {"studentSlug", r.slug},
                     {"target", r.target},
                     {"day", r.day},
                     {"status", r.status}};
    institution::CatchupSyncService service(std::move(facade));
    const auto result =
        runTask(service.loadCatchups({}, kDay, kCentre, [rows] { return rowsOf(rows); }));
    // Ann has center from the back-end and then home from the device, which is applied later and
    // stays; ben agrees on both sides; dee comes from the back-end alone.
    const QMap<QString, QString> expected{{"ann", "home"}, {"ben", "center"}, {"dee", "home"}};
    EXPECT_EQ(result.targetBySlug, expected);

    const auto down = []() -> QCoro::Task<QList<Json>> {
        throw api::StateError(QStringLiteral("Account unavailable"));
        // Not reached, but a co_return is what makes the lambda a coroutine: the exception is then
        // stored in the task and thrown where it is awaited, not at the call.
        co_return QList<Json>();
    };
    const auto offline = runTask(service.loadCatchups({}, kDay, kCentre, [&] { return down(); }));
    const QMap<QString, QString> localOnly{{"ann", "home"}, {"ben", "center"}};
    EXPECT_EQ(offline.targetBySlug, localOnly);
    // Checked before the next load, whose source fails too and could add a line of its own.
    EXPECT_EQ(logged("[institution.catchup] remote active assignment fetch failed: ").size(), 1);

    // The device has no rows for this day and the back-end fails, which gives an empty map and no
    // exception.
    const auto none = runTask(
        service.loadCatchups({}, QStringLiteral("2024-05-08"), kCentre, [&] { return down(); }));
    EXPECT_TRUE(none.targetBySlug.isEmpty());
}

TEST_F(CatchupSources, OneFailingSourceGivesTheOtherWithTheFlag) {
    out.gateway.setAssignments(assignments(2));
    // The braces nest as list, object and pair: one row with one member.
    out.gateway.setHomeLessonResults(Json::array({{{"student_slug", "h-1"}}}));
    auto r = reader();
    const auto all = [&]() { return r->all(); };
    const auto home = [this]() -> QCoro::Task<QList<Json>> {
        auto call = api->getCentreHomeLessonResults();
        const Json items = co_await std::move(call);
        co_return objects(items);
    };
    // Rows come in the order of the arguments, assignments before home lessons, whichever source
    // answers first.
    const RowsSection both =
        runTask(institution::loadCentreCatchupSources(all, home, std::chrono::milliseconds(300)));
    EXPECT_EQ(slugs(both.value), (QStringList{"s-0", "s-1", "h-1"}));
    EXPECT_FALSE(both.remoteFailed);

    FakeResponse late = FakeResponse::json(200, Json{{"items", Json::array()}});
    // Twice the limit of 300 ms, so the load has to go on without this answer. The result is then
    // final, with `loading` false, and has the failure flag set.
    late.delayMs = 600; // held past the limit
    out.gateway.queue(FakeGateway::kHomeLessonResults, late);
    r->invalidate();
    const RowsSection held =
        runTask(institution::loadCentreCatchupSources(all, home, std::chrono::milliseconds(300)));
    EXPECT_EQ(slugs(held.value), (QStringList{"s-0", "s-1"}));
    EXPECT_TRUE(held.remoteFailed);
    EXPECT_FALSE(held.loading);
    EXPECT_FALSE(held.cacheFailed);

    out.gateway.scriptAssignmentList(QString(), FakeResponse::json(500, Json{{"error", "x"}}));
    // The client sends a GET once more after a dropped connection: every answer drops.
    out.gateway.on(FakeGateway::kHomeLessonResults,
                   [](const FakeGateway::Call&) { return FakeResponse::drop(); });
    // `now` has not moved, so without this the reader would answer from its list and the scripted
    // 500 would not be met.
    r->invalidate();
    try {
        runTask(institution::loadCentreCatchupSources(all, home, std::chrono::milliseconds(300)));
        FAIL() << "both sources failed";
    } catch (const api::StateError& e) {
        // With both sources down there are no rows to show, and the load throws one message of its
        // own in place of either source's error.
        EXPECT_EQ(e.message(), u"Centre lessons unavailable");
    }
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(QStringLiteral("a.b.c"))) << "no bearer in the log";
}

TEST(CatchupSavedJoin, MergeByRowKey) {
    const auto row = [](const char* text) { return Json::parse(text); };
    // The key is slug, day and target joined by bars. Target falls back to center and a missing
    // day leaves its part empty; the values are neither trimmed nor lowercased, so " A " and
    // "Home" stay as they are.
    EXPECT_EQ(institution::catchupRowKey(row(R"({"studentSlug":"ada-1","day":"2025-03-04"})")),
              u"ada-1|2025-03-04|center");
    EXPECT_EQ(institution::catchupRowKey(row(R"({"student_slug":" A ","target":"Home"})")),
              u" A ||Home");
    // For a, the completed local twin overrides the saved assigned row and the result is no longer
    // active, so it goes. Row e goes for its own removed status, and b stays because it has no
    // twin.
    const QList<Json> saved{
        row(R"({"student_slug":"a","day":"d","target":"center","status":"assigned","title":"Saved"})"),
        row(R"({"student_slug":"b","day":"d","target":"home","status":"in_progress"})"),
        row(R"({"student_slug":"e","day":"d","target":"home","status":"removed"})")};
    const QList<Json> local{
        row(R"({"student_slug":"a","day":"d","target":"center","status":"completed"})"),
        row(R"({"student_slug":"c","day":"d","target":"center","slot":"09:00"})"),
        row(R"({"student_slug":"c","day":"d","target":"center","slot":"10:00","status":"assigned"})")};
    const QList<Json> merged = institution::mergeSavedCatchups(saved, local);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0]["student_slug"], "b"); // saved and active, no local twin
    // The slot is not part of the key: both local rows have the key c|d|center, and the later one
    // replaces the earlier.
    EXPECT_EQ(merged[1]["student_slug"], "c"); // two slots, one row
    EXPECT_EQ(merged[1]["slot"], "10:00");
    EXPECT_EQ(merged[1]["status"], "assigned");
}

namespace {

class SavedCatchups : public CentreTest {
protected:
    // Makes a new object on the same preferences and keys at every call, so rows read back through
    // one prove they were stored and not just held in memory.
    ReportCardCache cache() {
        return ReportCardCache(prefs.get(), QStringLiteral(R"(["u1","t1","c1"])"),
                               QStringLiteral("institution:c1"));
    }
    // Runs one load to its end and returns the sections in the order delivered. The handlers write
    // to locals by reference, so the wait for `ended` must come before the return.
    QList<RowsSection> run(institution::RowsLoader local, institution::RowsLoader remote,
                           bool active) {
        QList<RowsSection> got;
        bool ended = false;
        QObject owner;
        institution::loadSavedCatchups(
            &owner, cache(), std::move(local), std::move(remote), QStringLiteral("completed-home"),
            active, [&](const RowsSection& s) { got << s; }, [&] { ended = true; },
            report_cards::SectionLimits{std::chrono::milliseconds(500),
                                        std::chrono::milliseconds(500)});
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a list.
        EXPECT_TRUE(waitUntil([&] { return ended; }));
        return got;
    }
};

QCoro::Task<QList<Json>> failing() {
    throw api::StateError(QStringLiteral("offline"));
    co_return {};
}

} // namespace

TEST_F(SavedCatchups, LocalRowsOverSavedTwinsThenTheRemoteRowsWhichAreSaved) {
    // Row 1 has a local twin, row 2 has none, and 5 is not an object. Just the first can show up
    // in the section built from the local rows.
    runTask(cache().write(QStringLiteral("completed-home"),
                          Json::parse(R"([{"id":1,"title":"Saved","status":"assigned"},
                                          {"id":2,"title":"Gone"}, 5])")));
    const QList<Json> local{Json::parse(R"({"id":1,"status":"completed"})"),
                            Json::parse(R"({"id":null,"title":"No id"})")};
    const QList<Json> remote{Json::parse(R"({"id":9,"title":"Fresh"})")};
    const auto got = run([=] { return rowsOf(local); }, [=] { return rowsOf(remote); }, false);
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].loading);
    ASSERT_EQ(got[0].value.size(), 2);
    // The title comes from the saved row and the status from the local one laid over it. The local
    // row with a null id has no twin and passes through unchanged.
    EXPECT_EQ(got[0].value[0], Json::parse(R"({"id":1,"title":"Saved","status":"completed"})"));
    EXPECT_EQ(got[0].value[1]["title"], "No id");
    EXPECT_FALSE(got[1].loading);
    EXPECT_EQ(got[1].value, remote);
    // The back-end's rows replace the saved list as a whole: rows 1 and 2 are gone from it.
    EXPECT_EQ(runTask(cache().rows(QStringLiteral("completed-home"))), remote);
    // The scope is itself JSON text placed as a string inside a JSON array, hence the escaped
    // quotes.
    EXPECT_EQ(cache().keyOf(QStringLiteral("x")),
              uR"(report_card_v1:["[\"u1\",\"t1\",\"c1\"]","institution:c1","x"])");

    // The local rows failing: the saved rows; the remote failing: them again, flagged.
    const auto offline = run([] { return failing(); }, [] { return failing(); }, false);
    ASSERT_EQ(offline.size(), 2);
    EXPECT_EQ(offline[0].value, remote);
    // Failing local rows do not count as a cache failure while saved rows exist to take their
    // place; the next test shows the flag set when there are none.
    EXPECT_FALSE(offline[0].cacheFailed);
    EXPECT_TRUE(offline[1].remoteFailed);
    EXPECT_EQ(offline[1].value, remote);
}

TEST_F(SavedCatchups, NothingSavedAndNoLocalRowsGivesTheEmptyListFlagged) {
    const auto got = run([] { return failing(); }, [] { return failing(); }, true);
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].cacheFailed);
    EXPECT_TRUE(got[0].value.isEmpty());
    EXPECT_TRUE(got[1].remoteFailed);
    EXPECT_TRUE(got[1].cacheFailed);
    // Without a sync scope nothing is kept.
    ReportCardCache none(prefs.get(), std::nullopt, QStringLiteral("institution:c1"));
    runTask(none.write(QStringLiteral("s"), Json::array({Json::object()})));
    EXPECT_TRUE(runTask(none.rows(QStringLiteral("s"))).isEmpty());
}
