/*
 * Checks the answers the outbox gives from its own table: whether a home lesson was submitted,
 * whether a day's schedule is still waiting, and whether a settings change is already recorded.
 * Rows are inserted straight into sync_queue, which allows any status, scope stamp or broken
 * payload. Whether a row counts depends on its status, on its payload and on how its _syncScope
 * compares with the current scope. The last test covers the drain throttle of SyncQueueStore,
 * which holds across separate stores.
 */
#include "app/sync/sync_queue_store.h"
#include "tests/support/printers.h"
#include "tests/sync/outbox_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using test::obj;

namespace {

void insert(test::SendingOutbox& box, const QString& id, const QString& op, const QString& entity,
            const QString& payload, const QString& status = QStringLiteral("pending")) {
    // The raw insert needs an open database with its tables, and in these tests nothing has used
    // the database before the first row.
    test::runTask(box.tmp.helper().open());
    test::runTask(box.tmp.helper().ensureTablesExist());
    // Every row gets 1 as both timestamps, so no expectation may rest on which row is older.
    box.tmp.exec(QStringLiteral("INSERT INTO sync_queue (id, entity_type, entity_id, op, "
                                "payload_json, status, created_at, updated_at) VALUES (?, 'x', ?, "
                                "?, ?, ?, 1, 1)"),
                 {id, entity, op, payload, status});
}

// Joins text instead of building a Json, so key order and number forms such as 1.0 are stored as
// written. The rest must be bare members without braces. The scope is itself JSON text and goes in
// as a string with its quotes escaped: {"_syncScope":"[\"u1\",\"t1\",\"c1\"]"}.
QString stamped(const QString& scope, const QString& rest = {}) {
    return QStringLiteral("{\"_syncScope\":") + QString::fromUtf8(json::dump(json::toStd(scope))) +
           (rest.isEmpty() ? QString() : QStringLiteral(",") + rest) + u'}';
}

} // namespace

TEST(OutboxQueries, HomeLessonSubmissionsWithinTheScope) {
    test::SendingOutbox box;
    const QString complete = sync::ops::kCatchupComplete;
    // a1 has a pending row followed by a done one, and a6 has them the other way round. Both must
    // read as submitted, so done wins whatever the insertion order.
    insert(box, QStringLiteral("1"), complete, QStringLiteral("a1"), stamped(test::kScopeA));
    insert(box, QStringLiteral("2"), complete, QStringLiteral("a1"), stamped(test::kScopeA),
           QStringLiteral("done"));
    // A failed row still reads as pending to the caller: the lesson was handed in but has not
    // arrived.
    insert(box, QStringLiteral("3"), complete, QStringLiteral("a2"), stamped(test::kScopeA),
           QStringLiteral("failed"));
    insert(box, QStringLiteral("4"), complete, QStringLiteral("a3"), stamped(test::kScopeB));
    // A payload that does not parse has no readable stamp. The row is passed over and must not
    // make the query fail for the others.
    insert(box, QStringLiteral("5"), complete, QStringLiteral("a4"), QStringLiteral("not json"));
    // A superseded completion counts neither as submitted nor as pending, so a5 has no answer at
    // all.
    insert(box, QStringLiteral("6"), complete, QStringLiteral("a5"), stamped(test::kScopeA),
           QStringLiteral("superseded"));
    insert(box, QStringLiteral("7"), complete, QStringLiteral("a6"), stamped(test::kScopeA),
           QStringLiteral("done"));
    insert(box, QStringLiteral("8"), complete, QStringLiteral("a6"), stamped(test::kScopeA));

    const std::vector<std::pair<const char*, std::optional<QString>>> cases = {
        {"a1", QStringLiteral("submitted")},
        {"a6", QStringLiteral("submitted")},
        {"a2", QStringLiteral("pending")},
        {"a3", std::nullopt},
        {"a4", std::nullopt},
        {"a5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(test::runTask(box.service->homeLessonSubmission(QString::fromLatin1(id))),
                  expected)
            << id;
    // Ids without an answer are missing from the map rather than mapped to empty text: a3 belongs
    // to the other scope and zz has no row.
    const auto all = test::runTask(box.service->homeLessonSubmissions(
        {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a6"),
         QStringLiteral("zz")}));
    EXPECT_EQ(all, (QHash<QString, QString>{{QStringLiteral("a1"), QStringLiteral("submitted")},
                                            {QStringLiteral("a2"), QStringLiteral("pending")},
                                            {QStringLiteral("a6"), QStringLiteral("submitted")}}));
    // Without a current scope both forms answer with nothing, even for a1, which read as submitted
    // just before.
    box.scope.reset();
    EXPECT_EQ(test::runTask(box.service->homeLessonSubmission(QStringLiteral("a1"))), std::nullopt);
    EXPECT_TRUE(
        test::runTask(box.service->homeLessonSubmissions({QStringLiteral("a1")})).isEmpty());
}

// A queued day matches when its text equals the day asked for, or when both parse, the queued one
// is not later and the weekdays agree. A row for 2026-03-02 thus covers 2026-03-09, seven days on,
// but not 2026-03-10.
TEST(OutboxQueries, PendingSchedulesOfTheDayOrAnEarlierSameWeekday) {
    test::SendingOutbox box;
    // All six rows share the entity id e, so the answers can only come from the payload, the
    // status and the stamp.
    const QString day = sync::ops::kScheduleSyncDay;
    // 2026-03-09 is a Monday.
    insert(box, QStringLiteral("1"), day, QStringLiteral("e"),
           stamped(test::kScopeA, QStringLiteral(R"("franchiseId":"c1","day":"2026-03-02")")));
    insert(box, QStringLiteral("2"), day, QStringLiteral("e"),
           QStringLiteral(R"({"franchiseId":"c2","day":"2026-03-10"})"));
    insert(box, QStringLiteral("3"), day, QStringLiteral("e"),
           stamped(test::kScopeB, QStringLiteral(R"("franchiseId":"c3","day":"2026-03-09")")));
    insert(box, QStringLiteral("4"), day, QStringLiteral("e"),
           stamped(test::kScopeA, QStringLiteral(R"("franchiseId":"c4","day":"2026-03-09")")),
           QStringLiteral("done"));
    insert(box, QStringLiteral("5"), day, QStringLiteral("e"),
           stamped(test::kScopeA, QStringLiteral(R"("franchiseId":"c5","day":"someday")")));
    insert(box, QStringLiteral("6"), day, QStringLiteral("e"),
           QStringLiteral(R"({"_syncScope":null,"franchiseId":"c6","day":"2026-03-09"})"));

    // Each entry gives the day asked for, the centre and the expected answer. Every row has its
    // own franchiseId, so the centre picks out the one row a case is about.
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"2026-03-09", "c1", true},  // a week earlier, same weekday
        {"2026-02-23", "c1", false}, // the queued day is later
        {"2026-03-10", "c1", false}, // another weekday
        {"2026-03-02", "c1", true},  // the same day
        {"2026-03-09", "c9", false}, // another centre
        {"2026-03-10", "c2", true},  // unstamped rows count in every scope
        {"2026-03-09", "c3", false}, // another account's row
        {"2026-03-09", "c4", false}, // already sent
        {"2026-03-09", "c5", false}, // a day that does not parse
        {"someday", "c5", true},     // unless it is the same text
        {"2026-03-09", "c6", true},  // a null stamp is no stamp
    };
    for (const auto& [asked, centre, expected] : cases)
        EXPECT_EQ(test::runTask(box.service->hasPendingSchedule(QString::fromLatin1(asked),
                                                                QString::fromLatin1(centre))),
                  expected)
            << asked << " " << centre;
}

TEST(OutboxQueries, ScopedSettingsRevisionMatchesOnlyTheSameChange) {
    test::SendingOutbox box;
    const QString settings = sync::ops::kSaveStudentSettings;
    // The row is already done and still counts as recorded. It holds 1.0 where the question has 1,
    // and its keys are in another order: numbers compare by value and objects by key.
    insert(box, QStringLiteral("1"), settings, QStringLiteral("ana"),
           stamped(test::kScopeA,
                   QStringLiteral(R"("b":{"x":[1,2]},"a":1.0,"_settingsUpdatedAtMs":1700)")),
           QStringLiteral("done"));
    // Stored for scope B while the fixture stays in scope A. The question about ben matches this
    // row in scope, settings and revision, and is still answered false, because the scope asked
    // for must also be the current one.
    insert(box, QStringLiteral("2"), settings, QStringLiteral("ben"),
           stamped(test::kScopeB, QStringLiteral(R"("a":1,"_settingsUpdatedAtMs":1700)")));
    // Holds neither _syncScope nor _settingsUpdatedAtMs, as those two keys are no part of the
    // settings compared.
    const Json same = obj({{"a", 1}, {"b", obj({{"x", Json::array({1, 2})}})}});

    struct Case {
        const char* name;
        QString scope;
        Json settings;
        const char* learner;
        qint64 revision;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"same change, other key order", test::kScopeA, same, "ana", 1700, true},
        {"revision 0", test::kScopeA, same, "ana", 0, false},
        {"another revision", test::kScopeA, same, "ana", 1701, false},
        {"one nested value differs", test::kScopeA,
         obj({{"a", 1}, {"b", obj({{"x", Json::array({1, 3})}})}}), "ana", 1700, false},
        {"text for a number", test::kScopeA,
         obj({{"a", "1"}, {"b", obj({{"x", Json::array({1, 2})}})}}), "ana", 1700, false},
        {"not the current scope", test::kScopeB, obj({{"a", 1}}), "ben", 1700, false},
        {"no learner", test::kScopeA, same, "", 1700, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::runTask(box.service->hasScopedSettingsRevision(
                      c.scope, c.settings, QString::fromLatin1(c.learner), c.revision)),
                  c.expected)
            << c.name;
}

TEST(SyncQueueStore, DrainsAreThrottledToOneStartedPer600Ms) {
    // Drain times outlive the store objects, so a drain started by an earlier test in the same
    // process could otherwise suppress the first one here.
    storage::SyncQueueStore::forgetDrainTimes();
    test::SendingOutbox box;
    qint64 now = 1'000'000;
    storage::SyncQueueStore store(*box.service, [&now] { return now; });
    storage::SyncQueueStore other(*box.service, [&now] { return now; });
    // The drain at 0 starts. The one at 300 is dropped although it comes from another store. The
    // one at 700 starts because the 600 ms run from the last drain that started; counted from the
    // dropped request, only 400 ms would have passed.
    for (qint64 at : {0, 300, 700}) {
        now = 1'000'000 + at;
        test::runTask((at == 300 ? other : store).drainPending());
    }
    // Each drain that starts runs the recovery callback once, which makes its count the number of
    // drains.
    EXPECT_EQ(box.recoveries, 2);
    storage::SyncQueueStore::forgetDrainTimes();

    // No wait argument is given, and the true answer shows that the store waited for the delivery.
    EXPECT_TRUE(test::runTask(store.sendOrQueue(QStringLiteral("ana:s1"), QStringLiteral("lesson"),
                                                sync::ops::kLessonCompleted,
                                                obj({{"studentSlug", "ana"}}))));
}
