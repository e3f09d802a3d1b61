/*
 * Checks how a stored outbox row turns into an HTTP call. Each case queues one row, drains,
 * compares route, path and body with what the fake gateway received, and then looks at the status
 * and error left on the row. Requests for the list of catch-up assignments are left out of the
 * comparison, since they are lookups made on the way to the real call. The cases share one outbox
 * and run in table order, so rows that failed earlier are still in the table while later ones are
 * sent.
 */
#include "tests/support/printers.h"
#include "tests/sync/outbox_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using test::FakeGateway;
using test::obj;

namespace {

// Learner and day are fixed, so the assignments the gateway lists differ only in id, slot, target
// and status.
Json assignment(const char* id, const char* slot, const char* status,
                const char* target = "center") {
    return obj({{"id", id},
                {"student_slug", "ana"},
                {"day", "2026-03-02"},
                {"slot", slot},
                {"target", target},
                {"status", status}});
}

// The payload of a completion that knows no assignment id: the assignment has to be found by
// learner, day and slot. It names no target either, and the expected match at 09:00 is the one for
// the center, not the one for home.
Json local(const char* slot) {
    return obj({{"assignmentId", ""},
                {"studentSlug", "ana"},
                {"day", "2026-03-02"},
                {"slot", slot},
                {"result", obj({{"studentSlug", "ana"}})}});
}

} // namespace

TEST(OutboxOperations, EachOperationSendsItsBody) {
    struct Case {
        const char* name;
        QString op;
        // The entity id stands in for what the payload lacks. The settings and roster cases take
        // their studentSlug from it, and a completion with an empty assignmentId goes to a7. It is
        // used whole: "ana:reading" is sent as the slug without being split.
        QString entity;
        Json payload;
        QString route; // empty: no call of an operation
        QString path;
        // Compared only when a call is expected; the other cases leave it null.
        Json body;
        const char* status;
        const char* error;
    };
    // Two values change on the way out: the number 1 in weekDay is sent as the text "1", and the 3
    // in rows is dropped because it is not an object.
    const Json day = obj({{"day", "2026-03-02"},
                          {"weekDay", 1},
                          {"franchiseId", "c1"},
                          {"rows", Json::array({obj({{"slot", "09:00"}}), 3})}});
    auto withSpace = [&](Json space) {
        Json p = day;
        p["teachingSpaceSlug"] = space;
        return p;
    };
    const Json dayBody = obj({{"day", "2026-03-02"}, {"weekDay", "1"}, {"franchiseId", "c1"}});
    // Tells a missing space from an empty one. An empty text is sent as "", while a null or absent
    // space leaves the key out of the body.
    auto dayBodyWith = [&](std::optional<const char*> space) {
        Json b = dayBody;
        if (space)
            b["teachingSpaceSlug"] = *space;
        b["rows"] = Json::array({obj({{"slot", "09:00"}})});
        return b;
    };
    // Each entry gives name, op, entity, payload, route, path, body, status and error. Reals are
    // cut, not rounded: speedMs 250.9 becomes 250 and xp 7.9 becomes 7. Numeric text is read as a
    // number, "12" as 12, while a fromScheduleId of "x" is left out. An empty eventId falls back
    // to the sessionId, here s9. A catch-up without a lessonId gets one from day, slot and trimmed
    // learner: 2026-03-02:09:00:ana. The slug ".." ends as HTTP_400 although no request is made,
    // so an HTTP code on a row does not prove that the gateway answered.
    const std::vector<Case> cases = {
        {"lesson completed", sync::ops::kLessonCompleted, "ana b:s1",
         obj({{"studentSlug", "ana b"}, {"sessionId", "s1"}, {"result", obj({{"score", 3}})}}),
         FakeGateway::kLessonCompletions, "/students/ana b/lesson-completions",
         obj({{"studentSlug", "ana b"}, {"sessionId", "s1"}, {"result", obj({{"score", 3}})}}),
         "done", ""},
        {"lesson of a refused slug", sync::ops::kLessonCompleted, "x", obj({{"studentSlug", ".."}}),
         "", "", Json(), "pending", "HTTP_400"},
        {"settings with a text revision", sync::ops::kSaveStudentSettings, "ana",
         obj({{"fontSize", 3}, {"_settingsUpdatedAtMs", "1700"}}), FakeGateway::kStudentSettings,
         "/sync/student-settings",
         obj({{"studentSlug", "ana"},
              {"settings", obj({{"fontSize", 3}})},
              {"clientUpdatedAtMs", 1700}}),
         "done", ""},
        {"settings without a revision", sync::ops::kSaveStudentSettings, "ana",
         obj({{"fontSize", 3}}), FakeGateway::kStudentSettings, "/sync/student-settings",
         obj({{"studentSlug", "ana"}, {"settings", obj({{"fontSize", 3}})}}), "done", ""},
        {"selected file", sync::ops::kSaveSelectedFile, "ana:reading",
         obj({{"feature", "reading"}, {"fileName", "a.txt"}, {"speedMs", 250.9}}),
         FakeGateway::kSelectedFile, "/sync/selected-file",
         obj({{"studentSlug", "ana:reading"},
              {"feature", "reading"},
              {"fileName", "a.txt"},
              {"speedMs", 250}}),
         "done", ""},
        {"day with an empty space", sync::ops::kScheduleSyncDay, "c1|2026-03-02|", withSpace(""),
         FakeGateway::kScheduleDay, "/schedule/sync-day", dayBodyWith(""), "done", ""},
        {"day with a null space", sync::ops::kScheduleSyncDay, "c1|2026-03-02|", withSpace(nullptr),
         FakeGateway::kScheduleDay, "/schedule/sync-day", dayBodyWith(std::nullopt), "done", ""},
        {"day without a space", sync::ops::kScheduleSyncDay, "c1|2026-03-02|", day,
         FakeGateway::kScheduleDay, "/schedule/sync-day", dayBodyWith(std::nullopt), "done", ""},
        {"day with a padded space", sync::ops::kScheduleSyncDay, "c1|2026-03-02|r",
         withSpace(" room "), FakeGateway::kScheduleDay, "/schedule/sync-day", dayBodyWith("room"),
         "done", ""},
        {"roster move", sync::ops::kRosterMove, "ana",
         obj({{"fromSlot", "09:00"},
              {"toSlot", "10:00"},
              {"studentId", "12"},
              {"toScheduleId", 7.8}}),
         FakeGateway::kRosterMove, "/roster/move",
         obj({{"studentSlug", "ana"},
              {"fromSlot", "09:00"},
              {"toSlot", "10:00"},
              {"studentId", 12},
              {"toScheduleId", 7}}),
         "done", ""},
        {"roster remove", sync::ops::kRosterRemove, "ana", obj({{"fromScheduleId", "x"}}),
         FakeGateway::kRosterRemove, "/roster/remove",
         obj({{"studentSlug", "ana"}, {"fromSlot", ""}}), "done", ""},
        {"roster catch-up without a target", sync::ops::kRosterCatchup, "ana",
         obj({{"studentSlug", " ana "},
              {"day", "2026-03-02"},
              {"slot", "09:00"},
              {"franchiseId", "c1"}}),
         FakeGateway::kCatchups, "/catchup-assignments",
         obj({{"studentSlug", "ana"},
              {"day", "2026-03-02"},
              {"slot", "09:00"},
              {"target", "center"},
              {"taskType", "catchup_lesson"},
              {"lessonId", "2026-03-02:09:00:ana"},
              {"franchiseId", "c1"}}),
         "done", ""},
        {"completion by entity id", sync::ops::kCatchupComplete, "a7",
         obj({{"assignmentId", ""}, {"result", obj({{"score", 1}})}}), FakeGateway::kCompleted,
         "/catchup-assignments/a7/completed", obj({{"result", obj({{"score", 1}})}}), "done", ""},
        {"local completion, one match", sync::ops::kCatchupCompleteLocal, "ana|2026-03-02|09:00",
         local("09:00"), FakeGateway::kCompleted, "/catchup-assignments/m1/completed",
         obj({{"result", obj({{"studentSlug", "ana"}})}}), "done", ""},
        {"local completion, already completed", sync::ops::kCatchupCompleteLocal,
         "ana|2026-03-02|11:00", local("11:00"), "", "", Json(), "done", ""},
        {"local completion, two matches", sync::ops::kCatchupCompleteLocal, "ana|2026-03-02|10:00",
         local("10:00"), "", "", Json(), "pending", "SYNC_UNCONFIRMED"},
        {"local completion, no match", sync::ops::kCatchupCompleteLocal, "ana|2026-03-02|12:00",
         local("12:00"), "", "", Json(), "pending", "SYNC_UNCONFIRMED"},
        {"local removal", sync::ops::kCatchupRemoveLocal, "key",
         obj({{"studentSlug", "ana"},
              {"day", "2026-03-02"},
              {"slot", "09:00"},
              {"target", "center"}}),
         FakeGateway::kRemoved, "/catchup-assignments/m1/removed", Json::object(), "done", ""},
        {"xp with the session as event", sync::ops::kXpAdd, "ana",
         obj({{"studentSlug", "ana"}, {"xp", 7.9}, {"eventId", ""}, {"sessionId", "s9"}}),
         FakeGateway::kXpAdd, "/xp/add",
         obj({{"studentSlug", "ana"}, {"xp", 7}, {"eventId", "s9"}}), "done", ""},
        // A stored real beyond the integers, or an unsigned one beyond the signed range, is no
        // amount: none is sent rather than a wrapped or undefined one.
        {"xp of a real beyond the integers", sync::ops::kXpAdd, "ana",
         obj({{"studentSlug", "ana"}, {"xp", 1e300}}), FakeGateway::kXpAdd, "/xp/add",
         obj({{"studentSlug", "ana"}, {"xp", 0}}), "done", ""},
        {"xp beyond the signed range", sync::ops::kXpAdd, "ana",
         obj({{"studentSlug", "ana"}, {"xp", std::uint64_t(18446744073709551615u)}}),
         FakeGateway::kXpAdd, "/xp/add", obj({{"studentSlug", "ana"}, {"xp", 0}}), "done", ""},
        {"xp without xp or event", sync::ops::kXpAdd, "ana", obj({{"reason", "arcade_x"}}),
         FakeGateway::kXpAdd, "/xp/add",
         obj({{"studentSlug", "ana"}, {"xp", 0}, {"reason", "arcade_x"}}), "done", ""},
        {"notification", sync::ops::kNotificationSend, "n1",
         obj({{"title", "Hi"}, {"franchiseId", "c1"}}), FakeGateway::kNotifications,
         "/notifications/send", obj({{"title", "Hi"}, {"body", ""}, {"franchiseId", "c1"}}), "done",
         ""},
        {"unknown operation", QStringLiteral("FROBNICATE"), "x", obj({}), "", "", Json(), "pending",
         "SYNC_UNCONFIRMED"},
    };
    // One outbox for every case: a failed row waits out its back-off, so only the new row goes.
    test::SendingOutbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the calls of earlier cases, so the count below belongs to this row alone.
        box.gateway.clear();
        // These decide the local cases. At 09:00 the removed m1x and the home m1y do not count,
        // which leaves m1 as the single match. At 10:00 both m2 and m3 are open, so the outbox
        // does not choose and the row stays pending. At 11:00 m3's neighbour m4 is already
        // completed, so the row is done without a call. Nothing is listed at 12:00, which also
        // leaves the row pending.
        box.gateway.setAssignments(Json::array({
            assignment("m1", "09:00", "assigned"),
            assignment("m1x", "09:00", "removed"),
            assignment("m1y", "09:00", "assigned", "home"),
            assignment("m2", "10:00", "assigned"),
            assignment("m3", "10:00", "in_progress"),
            assignment("m4", "11:00", "completed"),
        }));
        // Queueing and draining are separate steps so that the id is known and the row can be read
        // back after the attempt.
        const QString id = box.queue(c.entity, c.op, c.payload);
        box.drain();
        QList<FakeGateway::Call> calls;
        for (const auto& call : box.gateway.calls()) {
            if (call.route != FakeGateway::kCatchupList)
                calls.append(call);
        }
        if (c.route.isEmpty()) {
            EXPECT_TRUE(calls.isEmpty());
        } else {
            // An ASSERT, because calls[0] is read next. A wrong count leaves the whole test, so
            // the cases after it do not run.
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].route, c.route);
            EXPECT_EQ(calls[0].path, c.path);
            // Dumped text tells 250 from 250.0, so a number sent with the wrong type fails here
            // even if its value is right.
            EXPECT_EQ(json::toQString(calls[0].body.dump()), json::toQString(c.body.dump()));
        }
        // Checked with or without a call, since a row can end as done without one, as the
        // completion at 11:00 does.
        EXPECT_EQ(box.status(id), QString::fromLatin1(c.status));
        EXPECT_EQ(box.lastError(id), QString::fromLatin1(c.error));
    }
}
