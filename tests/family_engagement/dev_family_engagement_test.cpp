/*
 * Drives the dev engagement backend through handle() alone, with small callbacks in place of the
 * family service. One test pages through the messages before and after repeated POSTs, to show
 * that a request id takes effect once. The other sends requests under different claims and
 * compares the statuses. Both build their own backend and compare with what they read from it at
 * the start, so neither rests on how many messages it begins with.
 */
#include "tools/dev_backend/dev_family_engagement.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

using Json = DevFamilyEngagement::Json;

// The guardian's claims have no "device" key, and childHome below tells a guardian from a child by
// that absence alone; "role" is not looked at by the callbacks here.
const Json kGuardian{{"uid", "guardian-1"}, {"role", "parent"}};
const Json kKiranDevice{{"uid", "player:kiran-naidoo"}, {"role", "player"}, {"device", "kiran"}};
const Json kMayaDevice{{"uid", "player:maya-naidoo"}, {"role", "player"}, {"device", "maya"}};

DevFamilyEngagement engagement() {
    DevFamilyEngagement::Options o;
    // Ownership goes by uid, so both children's tokens fail it, which the 403 for Kiran's token on
    // the guardian's route needs.
    o.ownsFamily = [](const Json& claims) { return claims.value("uid", "") == "guardian-1"; };
    o.players = [](const Json&) {
        // These ids have to match the ones childHome builds and the one in kKiran; "ada" is left
        // out, so her path can give the 404.
        return Json{{"items", Json::array({Json{{"playerId", "kiran-naidoo"}},
                                           Json{{"playerId", "maya-naidoo"}}})}};
    };
    // The family service's answer for a paired child's device; a guardian's token is refused.
    o.childHome = [](const Json& claims) -> DevFamilyEngagement::Answer {
        const std::string device = claims.value("device", "");
        if (device.empty())
            return {403, Json{{"code", "PLAYER_ONLY"}}};
        // The device name becomes a player id: "kiran" gives "kiran-naidoo", the same id as in the
        // player list.
        return {200, Json{{"playerId", device + "-naidoo"}}};
    };
    return DevFamilyEngagement(std::move(o));
}

const QString kKiran = QStringLiteral("/v1/families/family-naidoo/players/kiran-naidoo/engagement");

TEST(DevFamilyEngagementTest, ARepeatedRequestIdAnswersAsTheFirstTimeWithoutASecondMessage) {
    DevFamilyEngagement e = engagement();
    // Counts over all pages, as a single page is capped at kMessagesPerPage. It starts after "0",
    // follows nextCursor, and returns at the first page without one, so a last page that carried a
    // cursor would keep the loop going.
    const auto count = [&] {
        int n = 0;
        QString after = QStringLiteral("0");
        for (;;) {
            QUrlQuery q;
            q.addQueryItem(QStringLiteral("after"), after);
            const auto page = e.handle(QStringLiteral("GET"), kKiran + QStringLiteral("/messages"),
                                       q, Json(), kGuardian);
            EXPECT_EQ(page.status, 200);
            EXPECT_LE(page.body["items"].size(),
                      std::size_t(DevFamilyEngagement::kMessagesPerPage));
            n += int(page.body["items"].size());
            if (!page.body.contains("nextCursor"))
                return n;
            after = QString::fromStdString(page.body["nextCursor"].get<std::string>());
        }
    };
    const int before = count();
    // One Json serves both POSTs, so the second has the same id and the same content as the first.
    const Json send{{"requestId", "0b7c2f4e-9d1a-4c3b-8e2f-5a6b7c8d9e01"},
                    {"kind", "message_send"},
                    {"preset", "proud"}};
    const auto first =
        e.handle(QStringLiteral("POST"), kKiran + QStringLiteral("/commands"), {}, send, kGuardian);
    const auto again =
        e.handle(QStringLiteral("POST"), kKiran + QStringLiteral("/commands"), {}, send, kGuardian);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(first.body, again.body);
    // Two answers of 200 but one more message: the second POST was answered without being applied.
    EXPECT_EQ(count(), before + 1);
    const auto doc = e.handle(QStringLiteral("GET"), kKiran, {}, Json(), kGuardian);
    // The new message comes first in the list, and its text is the wording for "proud", since the
    // command names only the preset.
    EXPECT_EQ(doc.body["messages"]["items"][0]["text"], "I’m so proud of you!");

    // The same id for another command is a conflict, and sends nothing.
    Json other = send;
    other["preset"] = "reading";
    EXPECT_EQ(
        e.handle(QStringLiteral("POST"), kKiran + QStringLiteral("/commands"), {}, other, kGuardian)
            .status,
        409);
    EXPECT_EQ(count(), before + 1);
}

TEST(DevFamilyEngagementTest, EachCallerReachesOnlyItsOwnMessages) {
    DevFamilyEngagement e = engagement();
    const QString child = QStringLiteral("/v1/player/family");
    // Taken before any read is sent, so that every row below that marks a message names this one.
    const Json kiranFirst = e.handle(QStringLiteral("GET"), child, {}, Json(), kKiranDevice)
                                .body["messages"]["items"][0];
    int request = 0;
    const auto read = [&](const std::optional<Json>& claims) {
        // The counter fills the last digit: the four calls below end in 0, 1, 2 and 3. With one
        // shared id, a later call could be answered as a repeat of an earlier one instead of on
        // its own claims.
        const std::string id = "1b7c2f4e-9d1a-4c3b-8e2f-5a6b7c8d9e0" + std::to_string(request++);
        return e
            .handle(
                QStringLiteral("POST"), child + QStringLiteral("/commands"), {},
                Json{{"requestId", id}, {"kind", "message_read"}, {"messageId", kiranFirst["id"]}},
                claims)
            .status;
    };
    struct Row {
        const char* what;
        int status;
        int expected;
    };
    // The requests are sent while this table is built; the loop below only compares the statuses
    // they left.
    const Row rows[] = {
        // Brace lists run in order: Kiran's own read comes last.
        {"Maya marks Kiran's message read", read(kMayaDevice), 403},
        {"a guardian's token on the child's route", read(kGuardian), 403},
        {"no token", read(std::nullopt), 401},
        {"a child's token on the guardian's route",
         e.handle(QStringLiteral("GET"), kKiran, {}, Json(), kKiranDevice).status, 403},
        {"a player outside the family",
         e.handle(QStringLiteral("GET"),
                  QStringLiteral("/v1/families/family-naidoo/players/ada/engagement"), {}, Json(),
                  kGuardian)
             .status,
         404},
        {"Kiran marks his own read", read(kKiranDevice), 200},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.status, row.expected) << row.what;
    const Json after = e.handle(QStringLiteral("GET"), child, {}, Json(), kKiranDevice).body;
    // Reading leaves the message at the head of the list, so index 0 is still the one Kiran
    // marked.
    EXPECT_EQ(after["messages"]["items"][0]["id"], kiranFirst["id"]);
    EXPECT_FALSE(after["messages"]["items"][0]["readAt"].is_null());
    EXPECT_FALSE(after.contains("presets"));
}

} // namespace
} // namespace tessaly::devbackend
