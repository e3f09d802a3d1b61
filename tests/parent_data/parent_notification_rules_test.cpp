/*
 * Pins down, in one table, when a parent notification counts as unread and when it also counts as
 * new. Both functions get the same item, and in the rows a new item is also an unread one with a
 * known destination.
 */
#include "app/features/public/parent_notification_rules.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

TEST(ParentNotices, UnreadAndNew) {
    struct Case {
        const char* name;
        Json item;
        bool unread;
        bool isNew;
    };
    // A read mark that is not null closes an item first, then the status "completed" in any case
    // but not trimmed. Next a flag decides, where true, "true" and 1 count as set; "1" and "yes"
    // do not, and even outrank an open status. Without a flag the status decides.
    const Case cases[] = {
        {"read_at wins over isNew",
         {{"read_at", "2026-12-01"}, {"isNew", true}, {"destination", "report"}},
         false,
         false},
        {"any read mark counts, false included",
         {{"viewedAt", false}, {"status", "sent"}},
         false,
         false},
        {"a null read mark does not", {{"opened_at", nullptr}, {"status", "sent"}}, true, false},
        {"Completed is closed", {{"status", "Completed"}, {"isNew", true}}, false, false},
        {"a leading blank is not", {{"status", " completed"}, {"isNew", true}}, true, false},
        {"isNew text true", {{"isNew", "true"}, {"destination", "invoice"}}, true, true},
        {"is_new number 1", {{"is_new", 1}, {"destination", "schedule"}}, true, true},
        {"isNew text 1", {{"isNew", "1"}, {"status", "sent"}}, false, false},
        {"isNew text yes", {{"isNew", "yes"}}, false, false},
        {"isNew false over an open status",
         {{"isNew", false}, {"status", "assigned"}},
         false,
         false},
        {"no flag, sent", {{"status", "sent"}, {"destination", "lesson"}}, true, true},
        {"no flag, pending", {{"status", "pending"}}, true, false},
        {"no flag, viewed", {{"status", "viewed"}, {"destination", "lesson"}}, false, false},
        {"lesson waiting to be sent",
         {{"status", "sent"}, {"destination", "lesson"}, {"submissionPending", true}},
         true,
         false},
        {"lesson marked completed",
         {{"status", "sent"}, {"destination", "lesson"}, {"completed", true}},
         true,
         false},
        {"lesson state submitted",
         {{"status", "sent"}, {"destination", "lesson"}, {"assignmentStatus", "Submitted"}},
         true,
         false},
        {"lesson state from lessonStatus",
         {{"status", "sent"}, {"destination", "lesson"}, {"lessonStatus", "removed"}},
         true,
         false},
        {"another destination", {{"status", "sent"}, {"destination", "inbox"}}, true, false},
        {"a destination with another spelling",
         {{"status", "sent"}, {"destination", "Lesson"}},
         true,
         false},
        {"not a map", Json::array(), false, false},
    };
    // A lesson that is waiting, completed, submitted or removed stays unread but is not new, so
    // checking just one of the two functions would miss the difference.
    for (const Case& c : cases) {
        EXPECT_EQ(parent::isParentNotificationUnread(c.item), c.unread) << c.name;
        EXPECT_EQ(parent::isParentNewNotification(c.item), c.isNew) << c.name;
    }
}

} // namespace
