/*
 * Exercises the outbox writes of NodeSyncService against a real temporary SQLite database. The
 * Outbox fixture supplies the service with a scope, a clock and a reward callback that a test can
 * change or observe. Operations go in through sendOrQueue, queueRow, or the separate prepareRow,
 * stage and announce steps, and the tests then read sync_queue back in insertion order to check
 * ids, statuses, scope stamps and which older rows were replaced. Rows with a missing stamp, a
 * broken payload or a special status are put in by raw SQL beforehand.
 */
#include "app/core/async.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;

namespace {

// A scope is JSON text that is handled as one string, so its exact spelling counts. Row ids carry
// it percent-encoded, and payloads carry it as a string value, not as a nested array.
const QString kScopeA = QStringLiteral(R"(["u1","t1","c1"])");
const QString kScopeB = QStringLiteral(R"(["u2","t1",null])");

// Starting from Json::object() makes an empty list give {} and not null. A repeated key keeps its
// last value.
Json jsonObject(std::initializer_list<std::pair<const char*, Json>> members) {
    Json o = Json::object();
    for (const auto& [k, v] : members)
        o[k] = v;
    return o;
}

// A real outbox over a temporary tessaly.db, with a scope the test sets.
struct Outbox {
    test::TempDatabase tmp;
    // The scope callback reads this anew on each call, so a test can switch scopes between sends.
    // An empty optional means no scope.
    std::optional<QString> scope = kScopeA;
    QList<QPair<QString, QString>> upgrades;
    bool upgradeFails = false;
    // Counts microseconds. Row ids carry the value whole, while created_at and updated_at carry it
    // in milliseconds.
    std::function<qint64()> clock;
    std::unique_ptr<sync::NodeSyncService> service;

    // The callbacks capture this, so the fixture must stay at the address where it was built. The
    // unique_ptr member rules out copying, and the declared destructor keeps an implicit move from
    // being generated.
    explicit Outbox(std::function<qint64()> fixedClock = {}) : clock(std::move(fixedClock)) {
        sync::NodeSyncService::Dependencies deps;
        deps.database = &tmp.helper();
        deps.syncScope = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(scope); // g++ 12 moves a member named in co_return
        };
        // Throws before it records anything, so a failed call leaves upgrades as it was.
        deps.recordRewardsUpgrade = [this](QString learner,
                                           QString syncScope) -> QCoro::Task<void> {
            if (upgradeFails)
                throw TessalyException(QStringLiteral("store unavailable"));
            upgrades.append({learner, syncScope});
            co_return;
        };
        deps.clockMicros = clock;
        service = std::make_unique<sync::NodeSyncService>(std::move(deps));
    }
    // The service has to go before the other members, because it was given a pointer into tmp and
    // callbacks that read scope, upgrades and upgradeFails.
    ~Outbox() { service.reset(); }

    // Runs the write to its end before returning, so consecutive sends never overlap, and an
    // exception from the service reaches the caller, which the EXPECT_THROW checks depend on.
    bool send(const QString& entity, const QString& op, Json payload,
              const QString& type = QStringLiteral("student")) {
        return test::runTask(service->sendOrQueue(entity, type, op, std::move(payload)));
    }
    // SQLite normally gives a new row the largest rowid plus one, so this is insertion order even
    // after older rows were deleted. Tests that index rows by position rely on it.
    QList<QVariantMap> rows() const {
        return tmp.rows(QStringLiteral("SELECT * FROM sync_queue ORDER BY rowid"));
    }
    // Bypasses the service: the payload is stored exactly as given, with no scope stamp and no
    // check that it parses. open() runs first because a test may insert before its first send.
    void insertRaw(const QString& id, const QString& op, const QString& entity,
                   const QString& payload, const QString& status = QStringLiteral("pending")) {
        test::runTask(tmp.helper().open());
        tmp.exec(
            QStringLiteral(
                "INSERT INTO sync_queue (id, entity_type, entity_id, op, payload_json, status, "
                "created_at, updated_at) VALUES (?, 'student', ?, ?, ?, ?, 1, 1)"),
            {id, entity, op, payload, status});
    }
};

// NULL and an absent column both come out as an empty string, so checks for NULL look at the
// QVariant itself.
QString field(const QVariantMap& row, const char* name) {
    return row.value(QString::fromLatin1(name)).toString();
}

// Text that does not parse yields a null Json. Where a test stores such a row, it has to check
// is_object() before it asks for members.
Json payloadOf(const QVariantMap& row) {
    return json::parse(field(row, "payload_json").toUtf8()).value_or(Json());
}

// The sink captures this, so the destructor must replace it before lines goes away. It installs an
// empty sink and does not bring back an earlier one, so two captures must not be nested.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        setDebugLogSink([this](const QString& line) { lines.append(line); });
    }
    ~LogCapture() { setDebugLogSink({}); }
};

} // namespace

TEST(OutboxEnqueue, RowIsStampedAndItsIdAndTimesFollowTheClock) {
    Outbox box([] { return qint64(1715000000123456); });
    // The fixture sets no gateway access; the call returns false and the row stays pending.
    EXPECT_FALSE(box.send(QStringLiteral("ana 1"), sync::ops::kLessonCompleted,
                          jsonObject({{"studentSlug", "ana 1"}}), QStringLiteral("lesson")));
    box.scope.reset();
    box.send(QStringLiteral("ana 1"), sync::ops::kLessonCompleted,
             jsonObject({{"studentSlug", "ana 1"}}), QStringLiteral("lesson"));

    const auto rows = box.rows();
    ASSERT_EQ(rows.size(), 2);
    // An id is built as micros_scope_op_entity. The scope is percent-encoded, the entity id keeps
    // its space, and the word unscoped fills the place of a missing scope.
    EXPECT_EQ(field(rows[0], "id"),
              u"1715000000123456_%5B%22u1%22%2C%22t1%22%2C%22c1%22%5D_LESSON_COMPLETED_ana 1");
    // Same microsecond: the next id moves on by one instead of colliding.
    EXPECT_EQ(field(rows[1], "id"), u"1715000000123457_unscoped_LESSON_COMPLETED_ana 1");
    for (const auto& row : rows) {
        EXPECT_EQ(field(row, "status"), u"pending");
        EXPECT_EQ(field(row, "entity_type"), u"lesson");
        // 1715000000123456 microseconds become 1715000000123 milliseconds. The second id moved on
        // to ...457, which still falls in the same millisecond, so both rows show equal times.
        EXPECT_EQ(row.value(QStringLiteral("created_at")).toLongLong(), 1715000000123);
        EXPECT_EQ(row.value(QStringLiteral("updated_at")).toLongLong(), 1715000000123);
        EXPECT_EQ(row.value(QStringLiteral("attempts")).toInt(), 0);
        EXPECT_TRUE(row.value(QStringLiteral("last_error")).isNull());
    }
    EXPECT_EQ(payloadOf(rows[0]),
              jsonObject({{"studentSlug", "ana 1"}, {"_syncScope", json::toStd(kScopeA)}}));
    // Without a scope the stamp is still written, as null, and not left out.
    EXPECT_EQ(payloadOf(rows[1]), jsonObject({{"studentSlug", "ana 1"}, {"_syncScope", nullptr}}));
}

TEST(OutboxEnqueue, ScheduleDaysReplaceTheirScopesOlderRowAndSupersedeUnstampedOnes) {
    Outbox box;
    // Three older rows for the same day: one with no stamp, one stamped with the other scope and
    // one whose payload does not parse. Only the unstamped one may be superseded, since neither of
    // the others can be shown to belong to the current scope.
    box.insertRaw(QStringLiteral("legacy"), sync::ops::kScheduleSyncDay,
                  QStringLiteral("12|2024-05-14"), QStringLiteral(R"({"day":"2024-05-14"})"));
    box.insertRaw(QStringLiteral("other-scope"), sync::ops::kScheduleSyncDay,
                  QStringLiteral("12|2024-05-14"),
                  QString(QStringLiteral(R"({"_syncScope":)") +
                          QString::fromUtf8(json::dump(json::toStd(kScopeB))) + QLatin1Char('}')));
    box.insertRaw(QStringLiteral("broken"), sync::ops::kScheduleSyncDay,
                  QStringLiteral("12|2024-05-14"), QStringLiteral("{not json"));

    box.send(QStringLiteral("12|2024-05-14"), sync::ops::kScheduleSyncDay,
             jsonObject({{"rows", 1}}), QStringLiteral("schedule_day"));
    box.send(QStringLiteral("12|2024-05-14"), sync::ops::kScheduleSyncDay,
             jsonObject({{"rows", 2}}), QStringLiteral("schedule_day"));
    // Both sends raise the revision, although the second one replaced the row of the first.
    EXPECT_EQ(box.service->scheduleRevision(), 2);

    QMap<QString, QString> statusById;
    QList<Json> scoped;
    for (const auto& row : box.rows()) {
        statusById.insert(field(row, "id"), field(row, "status"));
        const Json payload = payloadOf(row);
        // The is_object() check skips the broken row, whose payload comes back as null.
        if (payload.is_object() && payload.value("_syncScope", Json()) == json::toStd(kScopeA))
            scoped.append(payloadOf(row));
    }
    EXPECT_EQ(statusById.value(QStringLiteral("legacy")), u"superseded");
    EXPECT_EQ(statusById.value(QStringLiteral("other-scope")), u"pending");
    EXPECT_EQ(statusById.value(QStringLiteral("broken")), u"pending");
    ASSERT_EQ(scoped.size(), 1);
    EXPECT_EQ(scoped.first().value("rows", 0), 2);
    // Four ids are left: the three raw rows and the second send. The unstamped row stays in the
    // table with a new status, while the first send's row is gone altogether.
    EXPECT_EQ(statusById.size(), 4);
}

TEST(OutboxEnqueue, LearnerSettingsAreReplacedOnlyWithinTheirOwnScope) {
    Outbox box;
    box.send(QStringLiteral("ana-1"), sync::ops::kSaveStudentSettings, jsonObject({{"v", 1}}));
    box.scope = kScopeB;
    box.send(QStringLiteral("ana-1"), sync::ops::kSaveStudentSettings, jsonObject({{"v", 2}}));
    box.scope.reset();
    box.send(QStringLiteral("ana-1"), sync::ops::kSaveStudentSettings, jsonObject({{"v", 3}}));
    box.send(QStringLiteral("ana-1"), sync::ops::kSaveStudentSettings, jsonObject({{"v", 4}}));
    box.scope = kScopeA;
    box.send(QStringLiteral("ana-1"), sync::ops::kSaveStudentSettings, jsonObject({{"v", 5}}));

    QList<int> left;
    for (const auto& row : box.rows())
        left.append(payloadOf(row).value("v", 0));
    // Scope A sent 1 and 5, scope B sent 2, and no scope sent 3 and 4. So 5 replaces 1, 4 replaces
    // 3, and 2 stays. Having no scope counts as a scope of its own here, and a replacement takes a
    // new place at the end instead of the old row's position.
    EXPECT_EQ(left, (QList<int>{2, 4, 5}));
    const auto rows = box.rows();
    EXPECT_TRUE(
        field(rows[1], "id").contains(QStringLiteral("_unscoped_SAVE_STUDENT_SETTINGS_ana-1")));
    EXPECT_TRUE(payloadOf(rows[1]).at("_syncScope").is_null());
}

// A lesson completion replaces the waiting one of the same learner and session in its scope;
// other lessons, other scopes and rows already sent stay.
TEST(OutboxEnqueue, ALessonCompletionReplacesTheWaitingOneOfItsLearnerAndSession) {
    Outbox box;
    // The learner and session go into the payload separately from the entity id, so that a test
    // can make the two disagree.
    const auto lesson = [](const char* slug, const char* session, int v) {
        return jsonObject({{"studentSlug", slug}, {"sessionId", session}, {"v", v}});
    };
    const QString type = QStringLiteral("lesson");
    box.insertRaw(QStringLiteral("sent"), sync::ops::kLessonCompleted, QStringLiteral("ana:s1"),
                  QString(QStringLiteral(R"({"studentSlug":"ana","sessionId":"s1","v":0,)"
                                         R"("_syncScope":)") +
                          QString::fromUtf8(json::dump(json::toStd(kScopeA))) + QLatin1Char('}')),
                  QStringLiteral("done"));
    box.send(QStringLiteral("ana:s1"), sync::ops::kLessonCompleted, lesson("ana", "s1", 1), type);
    box.send(QStringLiteral("ana:s2"), sync::ops::kLessonCompleted, lesson("ana", "s2", 2), type);
    // The same entity id made of another learner and session.
    box.send(QStringLiteral("ana:s1"), sync::ops::kLessonCompleted, lesson("ana:s1", "", 3), type);
    box.scope = kScopeB;
    box.send(QStringLiteral("ana:s1"), sync::ops::kLessonCompleted, lesson("ana", "s1", 4), type);
    box.scope = kScopeA;
    box.send(QStringLiteral("ana:s1"), sync::ops::kLessonCompleted, lesson("ana", "s1", 5), type);

    QList<int> left;
    for (const auto& row : box.rows())
        left.append(payloadOf(row).value("v", -1));
    // Only 1 is gone, replaced by 5. Row 0 is already done, 2 has another session, and 4 belongs
    // to scope B. Row 3 shares the entity id ana:s1, but its payload names the learner ana:s1 with
    // an empty session, so a match on the entity id alone would wrongly remove it.
    EXPECT_EQ(left, (QList<int>{0, 2, 3, 4, 5}));
}

TEST(OutboxEnqueue, XpForALearnerWithAHeldRowIsHeldInThatScopeOnly) {
    Outbox box;
    // The entity id is x on purpose: the held learner has to be recognised from studentSlug in the
    // payload.
    box.insertRaw(QStringLiteral("held"), sync::ops::kXpAdd, QStringLiteral("x"),
                  QString(QStringLiteral(R"({"studentSlug":"ana-1","_syncScope":)") +
                          QString::fromUtf8(json::dump(json::toStd(kScopeA))) + QLatin1Char('}')),
                  QStringLiteral("rewards_held"));

    // The learner comes from studentSlug or, when that is absent, from the entity id, and is
    // trimmed in both cases. The first send names ana-1 only in its payload and the second only in
    // its entity id, yet both must be held.
    box.send(QStringLiteral("ignored"), sync::ops::kXpAdd,
             jsonObject({{"studentSlug", " ana-1 "}, {"xp", 10}}));
    box.send(QStringLiteral(" ana-1 "), sync::ops::kXpAdd, jsonObject({{"xp", 5}}));
    box.send(QStringLiteral("ben-2"), sync::ops::kXpAdd, jsonObject({{"xp", 7}}));
    box.scope = kScopeB;
    box.send(QStringLiteral("ana-1"), sync::ops::kXpAdd, jsonObject({{"xp", 3}}));

    const auto rows = box.rows();
    ASSERT_EQ(rows.size(), 5);
    const QStringList statuses{field(rows[1], "status"), field(rows[2], "status"),
                               field(rows[3], "status"), field(rows[4], "status")};
    // Rows 1 and 2 belong to the held learner. Row 3 is another learner and row 4 is the same
    // learner in scope B, so both of those stay pending.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("rewards_held"), QStringLiteral("rewards_held"),
                                     QStringLiteral("pending"), QStringLiteral("pending")}));
    EXPECT_EQ(field(rows[1], "last_error"), u"REWARDS_UPGRADE_REQUIRED");
    EXPECT_TRUE(rows[3].value(QStringLiteral("last_error")).isNull());
    const QList<QPair<QString, QString>> expected{{QStringLiteral("ana-1"), kScopeA},
                                                  {QStringLiteral("ana-1"), kScopeA}};
    // One call for each newly held row, with the trimmed learner and the scope of the write. The
    // raw row did not pass through the service and adds none.
    EXPECT_EQ(box.upgrades, expected);

    // The reward store failing does not fail the write; it is only logged.
    box.scope = kScopeA;
    box.upgradeFails = true;
    LogCapture log;
    box.send(QStringLiteral("ana-1"), sync::ops::kXpAdd, jsonObject({{"xp", 1}}));
    EXPECT_EQ(field(box.rows().last(), "status"), u"rewards_held");
    EXPECT_EQ(log.lines
                  .filter(QStringLiteral(
                      "[cloud-sync] reward upgrade retained in the XP queue; cache update "
                      "unavailable"))
                  .size(),
              1);
}

TEST(OutboxEnqueue, SettingsKnowWhenAFileSelectionOfTheSameScopeIsWaiting) {
    Outbox box;
    // The learner is matched by the trimmed studentSlug, since the entity id here names nobody.
    box.insertRaw(QStringLiteral("f1"), sync::ops::kSaveSelectedFile, QStringLiteral("entity"),
                  QString(QStringLiteral(R"({"studentSlug":" ana-1 ","_syncScope":)") +
                          QString::fromUtf8(json::dump(json::toStd(kScopeA))) + QLatin1Char('}')));
    // The entity id matches ben-2, but with an unreadable payload neither learner nor scope can be
    // confirmed, so the row must not count.
    box.insertRaw(QStringLiteral("f2"), sync::ops::kSaveSelectedFile, QStringLiteral("ben-2"),
                  QStringLiteral("{oops"));
    auto queued = [&](const QString& learner) {
        return test::runTask(box.service->queueRow(
            learner, QStringLiteral("student"), sync::ops::kSaveStudentSettings, jsonObject({})));
    };
    const auto record = queued(QStringLiteral("ana-1"));
    EXPECT_TRUE(record.hasOlderFileSelection);
    EXPECT_EQ(record.scope, kScopeA);
    EXPECT_FALSE(record.id.isEmpty());
    EXPECT_FALSE(queued(QStringLiteral("ben-2")).hasOlderFileSelection);
    box.scope = kScopeB;
    EXPECT_FALSE(queued(QStringLiteral("ana-1")).hasOlderFileSelection);
    // A missing scope is no wildcard: the waiting row stamped with scope A must not be found.
    box.scope.reset();
    EXPECT_FALSE(queued(QStringLiteral("ana-1")).hasOlderFileSelection);
}

TEST(OutboxEnqueue, HomeLessonCompletionsOfTheCurrentScopeRaiseTheLessonRevision) {
    Outbox box;
    // The spy has to be connected before the first send, or it would miss that signal.
    QSignalSpy spy(box.service.get(), &sync::NodeSyncService::lessonRevisionChanged);
    box.send(QStringLiteral("as-1"), sync::ops::kCatchupComplete, jsonObject({}),
             QStringLiteral("catchup_assignment"));
    box.send(QStringLiteral("as-1"), sync::ops::kLessonCompleted, jsonObject({}),
             QStringLiteral("lesson"));
    box.scope.reset();
    box.send(QStringLiteral("as-2"), sync::ops::kCatchupComplete, jsonObject({}),
             QStringLiteral("catchup_assignment"));
    // Only the first of the three sends counts. The second has the right entity but is an ordinary
    // lesson completion, and the third is a home lesson sent without a scope.
    EXPECT_EQ(box.service->lessonRevision(), 1);
    EXPECT_EQ(spy.count(), 1);
}

TEST(OutboxEnqueue, AFailedWriteWritesNothingAndTheChainGoesOn) {
    Outbox box([] { return qint64(1715000000000000); });
    // A payload that is an array and a string that is not valid UTF-8 are both refused before a
    // row exists.
    EXPECT_THROW(box.send(QStringLiteral("a"), sync::ops::kXpAdd, Json::array()), TessalyException);
    EXPECT_THROW(box.send(QStringLiteral("a"), sync::ops::kXpAdd,
                          jsonObject({{"name", std::string("\xff\xfe")}})),
                 TessalyException);
    box.send(QStringLiteral("a"), sync::ops::kXpAdd, jsonObject({{"xp", 1}}));
    // The id the next row will get is taken already: that write fails, the one after it does not.
    const QString taken =
        QStringLiteral("1715000000000001_%5B%22u1%22%2C%22t1%22%2C%22c1%22%5D_XP_ADD_a");
    box.insertRaw(taken, sync::ops::kXpAdd, QStringLiteral("a"), QStringLiteral("{}"));
    EXPECT_THROW(box.send(QStringLiteral("a"), sync::ops::kXpAdd, jsonObject({{"xp", 2}})),
                 db::DatabaseException);
    // The clock stands still, so this succeeds only because the failed write used up its
    // microsecond: trying ...001 again would collide once more.
    box.send(QStringLiteral("a"), sync::ops::kXpAdd, jsonObject({{"xp", 3}}));
    QList<int> xp;
    for (const auto& row : box.rows())
        xp.append(payloadOf(row).value("xp", 0));
    // The 0 is the raw row, whose {} has no xp. The value 2 is absent because its insert failed.
    EXPECT_EQ(xp, (QList<int>{1, 0, 3}));
}

TEST(OutboxEnqueue, AThousandInterleavedWritesKeepCallOrderAndNeverShareAnId) {
    Outbox box([] { return qint64(1715000000000000); }); // a clock that never moves
    // Skips waiting for the disk at each commit. Order and ids are checked here, not survival of a
    // power loss, and a thousand commits run faster this way.
    test::runTask(box.tmp.helper().rawExecute(QStringLiteral("PRAGMA synchronous = OFF")));
    // Scope answers arrive in a different order than the calls.
    box.service->setSyncScopeSource([]() -> QCoro::Task<std::optional<QString>> {
        co_await async::delay(std::chrono::milliseconds(QRandomGenerator::global()->bounded(3)));
        co_return kScopeA;
    });
    int calls = 0;
    // A coroutine lambda reaches its captures through the closure object, so producer and all are
    // named locals that outlive the tasks they start. The row count is a parameter and is copied
    // into the coroutine itself.
    auto producer = [&](int rows) -> QCoro::Task<void> {
        std::vector<QCoro::Task<bool>> pending;
        for (int i = 0; i < rows; ++i) {
            // Nothing suspends between taking the number and calling sendOrQueue, so seq is the
            // true call order even with four producers taking turns.
            const int seq = calls++;
            pending.push_back(box.service->sendOrQueue(
                QStringLiteral("learner-") + QString::number(seq % 7), QStringLiteral("lesson"),
                sync::ops::kLessonCompleted, jsonObject({{"seq", seq}})));
            // Gives way after about one row in four, so that the producers interleave at random
            // points instead of each finishing its rows in one go.
            if (QRandomGenerator::global()->bounded(4) == 0)
                co_await async::delay(0ms);
        }
        for (auto& task : pending)
            co_await std::move(task);
    };
    auto all = [&]() -> QCoro::Task<void> {
        // A QCoro task starts running when it is created, so all four producers are under way
        // before the first await. Awaiting each call directly would run them one after another.
        auto a = producer(250);
        auto b = producer(250);
        auto c = producer(250);
        auto d = producer(250);
        co_await std::move(a);
        co_await std::move(b);
        co_await std::move(c);
        co_await std::move(d);
    };
    test::runTask(all(), 60000);

    const auto rows = box.rows();
    // The entity ids repeat after seven rows, yet nothing may be replaced: these payloads name no
    // learner or session to match on.
    ASSERT_EQ(rows.size(), 1000);
    QSet<QString> ids;
    qint64 lastMicros = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Row i must hold call i, although the scope answers for neighbouring calls can come back
        // in the opposite order.
        EXPECT_EQ(payloadOf(rows[i]).value("seq", -1), i);
        const QString id = field(rows[i], "id");
        ids.insert(id);
        const qint64 micros = id.section(QLatin1Char('_'), 0, 0).toLongLong();
        // With a frozen clock each id has to move past the one before, so the leading number must
        // strictly rise.
        EXPECT_GT(micros, lastMicros);
        lastMicros = micros;
    }
    EXPECT_EQ(ids.size(), 1000);
}

TEST(OutboxEnqueue, TheOutboxTableIsMadeWhenTheServiceFirstSeesAnOpenedFile) {
    Outbox box;
    test::runTask(box.tmp.helper().open());
    // The table is dropped after opening but before the first send, so the send succeeds only if
    // the service creates the table itself.
    box.tmp.exec(QStringLiteral("DROP TABLE sync_queue"));
    box.send(QStringLiteral("a"), sync::ops::kLessonCompleted, jsonObject({}));
    EXPECT_EQ(box.rows().size(), 1);
}

TEST(OutboxEnqueue, TheSharedOutboxRefusesToWriteUntilTheSessionConnectsItsScope) {
    const QByteArray saved = qgetenv("TESSALY_DATA_DIR");
    test::TempDatabase elsewhere;
    qputenv("TESSALY_DATA_DIR", elsewhere.dir().toUtf8());
    db::DBHelper::setUpInstance(test::applicationSchema({}));
    try {
        test::runTask(sync::NodeSyncService::instance().sendOrQueue(
            QStringLiteral("a"), QStringLiteral("student"), sync::ops::kXpAdd, jsonObject({})));
        ADD_FAILURE() << "an unconnected outbox must not write";
    } catch (const TessalyException& e) {
        // Checking the text shows that the missing scope caused the refusal and not some other
        // TessalyException.
        EXPECT_TRUE(e.message().contains(QStringLiteral("sync scope")));
    }
    // An unset variable reads as a null array and must be removed again, because putting back an
    // empty value would leave it set.
    if (saved.isNull())
        qunsetenv("TESSALY_DATA_DIR");
    else
        qputenv("TESSALY_DATA_DIR", saved);
}

// A local change and its outbox row land together or not at all, also when the caller's own
// statement after the staging fails; listeners hear of the row only after the commit.
TEST(OutboxStaging, TheLocalChangeAndItsRowCommitTogetherOrNotAtAll) {
    Outbox box([] { return qint64(1715000000000000); });
    db::DBHelper& helper = box.tmp.helper();
    const auto settings = QStringLiteral(
        "INSERT INTO student_settings (student_slug, json, updated_at) VALUES (?, '{}', 1)");
    int revisions = 0;
    QObject::connect(box.service.get(), &sync::NodeSyncService::lessonRevisionChanged,
                     [&](int) { ++revisions; });

    struct Case {
        const char* learner;
        bool failAfterStaging;
    };
    for (const Case c : {Case{"kept", false}, Case{"dropped", true}}) {
        const QString learner = QString::fromLatin1(c.learner);
        // Preparing is awaited before the transaction opens, because the callback given to write()
        // is a plain function and cannot co_await. stage() therefore receives a row that is
        // already complete.
        const sync::OutboxRow row = test::runTask(
            box.service->prepareRow(learner, QStringLiteral("student"), sync::ops::kCatchupComplete,
                                    jsonObject({{"n", 1}})));
        auto write = helper.write([&](db::WriteTx& tx) {
            tx.exec(settings, {learner});
            sync::StagedRow staged = box.service->stage(tx, row);
            if (c.failAfterStaging)
                tx.exec(settings, {learner}); // the same key again: the write fails here
            return staged;
        });
        // The failed write yields no StagedRow, so there is nothing to announce. The later checks
        // on the tables show that its settings row and outbox row were both rolled back.
        if (c.failAfterStaging) {
            EXPECT_THROW(test::runTask(std::move(write)), db::DatabaseException);
            continue;
        }
        const sync::StagedRow staged = test::runTask(std::move(write));
        EXPECT_EQ(revisions, 0) << "nothing is announced before announce()";
        test::runTask(box.service->announce(staged));
        EXPECT_EQ(revisions, 1);
    }
    const auto rows = box.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(field(rows[0], "entity_id"), u"kept");
    EXPECT_EQ(payloadOf(rows[0]).value("_syncScope", std::string()), R"(["u1","t1","c1"])");
    // group_concat joins all slugs with commas, so a leftover from the failed case would make the
    // text longer than kept.
    EXPECT_EQ(box.tmp
                  .value(QStringLiteral("SELECT group_concat(student_slug) FROM "
                                        "student_settings"))
                  .toString(),
              u"kept");
}

// Each lookup of staging searches the outbox's index on (op, status, entity_id) with every
// column it constrains, in a file as opened and after the planner has counted a long queue, so
// staging a row does not walk the waiting rows of other entities and ops.
TEST(OutboxStaging, EveryLookupSearchesTheOpStatusEntityIndex) {
    Outbox box;
    // Makes sure the table and its index exist before any plan is asked for. This row is also the
    // extra one in the count of 2001 below.
    box.send(QStringLiteral("a"), sync::ops::kLessonCompleted, jsonObject({}));
    struct Lookup {
        const char* name;
        QString sql;
        QVariantList args;
        const char* constraint;
    };
    // Only the first lookup is given an entity id. The other three are expected to narrow by op
    // and status, the leading two columns of the index.
    const QList<Lookup> lookups{
        {"older rows of the entity",
         sync::stagingSql::kOlderRows,
         {sync::ops::kSaveStudentSettings, QStringLiteral("ana-1")},
         "(op=? AND status=? AND entity_id=?)"},
        {"held XP",
         sync::stagingSql::kRowsInStatus,
         {sync::ops::kXpAdd, sync::rowStatus::kRewardsHeld},
         "(op=? AND status=?)"},
        {"waiting file selections",
         sync::stagingSql::kWaitingRows,
         {sync::ops::kSaveSelectedFile},
         "(op=? AND status=?)"},
        {"XP rows to hold",
         sync::stagingSql::kWaitingRowIds,
         {sync::ops::kXpAdd},
         "(op=? AND status=?)"},
    };
    const auto check = [&](const char* file) {
        for (const Lookup& lookup : lookups) {
            QStringList plan;
            for (const QVariantMap& row :
                 box.tmp.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + lookup.sql, lookup.args))
                plan.append(field(row, "detail"));
            const QString expected =
                QStringLiteral("USING INDEX idx_sync_queue_op_status_entity ") +
                QString::fromLatin1(lookup.constraint);
            // A single plan line also rules out an extra sorting step, which SQLite would report
            // on a line of its own.
            EXPECT_TRUE(plan.size() == 1 && plan.first().contains(expected))
                << file << ", " << lookup.name << ": "
                << plan.join(QStringLiteral(" | ")).toStdString();
        }
    };
    check("as opened");

    // Two thousand waiting rows, most of them lesson completions and pending, then the
    // planner's statistics.
    box.tmp.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
        "INSERT INTO sync_queue (id, entity_type, entity_id, op, payload_json, status, "
        "created_at, updated_at) SELECT 'w' || i, 'student', 'learner-' || (i % 300), "
        "CASE WHEN i % 10 <> 0 THEN 'LESSON_COMPLETED' WHEN i % 40 = 0 THEN "
        "'SAVE_STUDENT_SETTINGS' WHEN i % 40 = 10 THEN 'SAVE_SELECTED_FILE' ELSE 'XP_ADD' END, "
        "'{}', CASE WHEN i % 7 = 0 THEN 'failed' ELSE 'pending' END, i, i FROM n"));
    // i runs from 0 to 1999. That gives 1800 lesson completions, 50 settings rows, 50 file
    // selections and 100 XP rows, plus the one sent at the start.
    ASSERT_EQ(box.rows().size(), 2001);
    // The stored statistics can change which plan SQLite prefers, so the same lookups are checked
    // a second time.
    box.tmp.exec(QStringLiteral("ANALYZE"));
    check("counted");
}

// Writing a row never waits for the database's lock, so a locked action may await it.
TEST(OutboxStaging, QueueingARowInsideALockedActionCompletes) {
    Outbox box;
    db::DBHelper& helper = box.tmp.helper();
    // The lock is held until this action ends, and the action awaits the row. If queueRow waited
    // for that lock, each would wait for the other and the task would never finish.
    auto locked = helper.withDbWriteLock([&](const db::DbLockToken&) -> QCoro::Task<QString> {
        auto queued = box.service->queueRow(QStringLiteral("a"), QStringLiteral("student"),
                                            sync::ops::kLessonCompleted, Json::object());
        const sync::EnqueueRecord record = co_await std::move(queued);
        QString id = record.id;
        co_return id;
    });
    const QString id = test::runTask(std::move(locked), 3000);
    ASSERT_EQ(box.rows().size(), 1);
    EXPECT_EQ(field(box.rows()[0], "id"), id);
}

TEST(OutboxStaging, AMissingDatabaseIsRefusedAtConstruction) {
    sync::NodeSyncService::Dependencies deps;
    // No dependency is set, so the constructor itself has to throw, before a caller can hold a
    // service without a database.
    EXPECT_THROW(sync::NodeSyncService service(std::move(deps)), TessalyException);
}
