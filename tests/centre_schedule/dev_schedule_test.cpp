/*
 * Walks one in-memory development schedule through reads, refusals and an attendance answer,
 * calling handle() directly with no HTTP server. The steps share a single DevSchedule and depend
 * on their order: the seeded lessons are read first, then an answer is posted, then the same
 * lessons are read again to see it. The family callback decides which students the caller may see,
 * and the flag before it tells a parent from staff.
 */
#include "tools/dev_backend/dev_schedule.h"

#include <gtest/gtest.h>

using tessaly::devbackend::DevSchedule;
using Json = DevSchedule::Json;

namespace {

// Both days are inclusive, so adding 13 gives 14 days: Monday 3 March runs to Sunday 16 March.
QUrlQuery fortnight(const QDate& monday) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("fromDay"), monday.toString(Qt::ISODate));
    q.addQueryItem(QStringLiteral("toDay"), monday.addDays(13).toString(Qt::ISODate));
    return q;
}

} // namespace

TEST(DevSchedule, ServesTheSeededLessonsAndKeepsAnswers) {
    DevSchedule schedule;
    // Stands in for the family check by accepting slugs that end in "-naidoo", so "lwazi" counts
    // as a stranger.
    const auto family = [](const QString& slug) {
        return slug.endsWith(QStringLiteral("-naidoo"));
    };
    const QDate monday(2025, 3, 3);
    const QString kiranPath = QStringLiteral("/v1/app/students/kiran-naidoo/centre-schedule");
    // A path is matched together with its method: the requests path takes a POST further down but
    // is not handled as a GET.
    ASSERT_TRUE(DevSchedule::handles(QStringLiteral("GET"), kiranPath));
    ASSERT_FALSE(
        DevSchedule::handles(QStringLiteral("GET"), QStringLiteral("/v1/app/schedule-requests")));

    DevSchedule::Answer kiran = schedule.handle(QStringLiteral("GET"), kiranPath, fortnight(monday),
                                                Json::object(), true, family);
    ASSERT_EQ(kiran.status, 200);
    EXPECT_EQ(kiran.body["source"], "centre_roster");
    EXPECT_EQ(kiran.body["requestsAvailable"], true);
    // Refers into kiran's body, so these checks must come before kiran is assigned again below.
    const Json& items = kiran.body["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]["day"], "2025-03-04");
    EXPECT_EQ(items[0]["slot"], "15:00");
    EXPECT_EQ(items[0]["endTime"], "15:45");
    EXPECT_EQ(items[0]["teachingSpaceName"], "Blue");
    EXPECT_EQ(items[1]["day"], "2025-03-06");
    // A lesson without an end time leaves the field out; it is not sent as null or empty text.
    EXPECT_FALSE(items[1].contains("endTime"));

    // Copies the list, because the answer it belongs to is a temporary that is gone at the end of
    // the statement.
    const Json maya = schedule
                          .handle(QStringLiteral("GET"),
                                  QStringLiteral("/v1/app/students/maya-naidoo/centre-schedule"),
                                  fortnight(monday), Json::object(), true, family)
                          .body["items"];
    ASSERT_EQ(maya.size(), 2u);
    EXPECT_EQ(maya[0]["status"], "cancelled");
    EXPECT_EQ(maya[1]["target"], "home");

    EXPECT_EQ(schedule
                  .handle(QStringLiteral("GET"), kiranPath, fortnight(monday), Json::object(),
                          false, family)
                  .status,
              403)
        << "staff read the mirror";
    // A student outside the family gives 404 and not 403, so the reply does not reveal whether
    // that student exists.
    EXPECT_EQ(schedule
                  .handle(QStringLiteral("GET"),
                          QStringLiteral("/v1/app/students/lwazi/centre-schedule"),
                          fortnight(monday), Json::object(), true, family)
                  .status,
              404);

    // The day and slot match Kiran's first seeded lesson, which is where the answer is expected to
    // appear later.
    const Json answer{{"studentSlug", "kiran-naidoo"},
                      {"franchiseId", "riverside"},
                      {"day", "2025-03-04"},
                      {"slot", "15:00"},
                      {"requestType", "not_attending"},
                      {"teachingSpaceSlug", "blue"},
                      {"classSessionSlug", "reading-explorers"}};
    // Staff are turned away from posting just as they are from reading, before the same body is
    // accepted from a parent.
    EXPECT_EQ(schedule
                  .handle(QStringLiteral("POST"), QStringLiteral("/v1/app/schedule-requests"), {},
                          answer, false, family)
                  .status,
              403);
    EXPECT_EQ(schedule
                  .handle(QStringLiteral("POST"), QStringLiteral("/v1/app/schedule-requests"), {},
                          answer, true, family)
                  .status,
              201);
    // Reads again through the same object; the answer is now merged into the seeded lesson with
    // the status "requested".
    kiran = schedule.handle(QStringLiteral("GET"), kiranPath, fortnight(monday), Json::object(),
                            true, family);
    EXPECT_EQ(kiran.body["items"][0]["requestType"], "not_attending");
    EXPECT_EQ(kiran.body["items"][0]["requestStatus"], "requested");
    // The same answer seen from the centre's side, looked up by franchise and day. Another
    // franchise on that day has none.
    const Json listed =
        schedule.requestsOn(QStringLiteral("riverside"), QStringLiteral("2025-03-04"));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["requestType"], "not_attending");
    EXPECT_TRUE(
        schedule.requestsOn(QStringLiteral("hillcrest"), QStringLiteral("2025-03-04")).empty());
}
