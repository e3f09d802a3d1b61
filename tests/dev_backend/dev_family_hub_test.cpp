/*
 * Drives DevFamilyHub directly through handle(), with no server: method, path, query, body and the
 * caller's claims go in, and an optional reply comes out. An empty reply means the hub leaves the
 * request to the family routes, so the EXPECT_FALSE checks assert a pass-through, not an error.
 * The hub remembers links and created families between calls, so the order of requests inside a
 * test matters. Each test builds its own hub from the same callbacks and starts without that
 * state.
 */
#include "tools/dev_backend/dev_family_hub.h"

#include <gtest/gtest.h>

using tessaly::devbackend::DevFamilyHub;
using Json = DevFamilyHub::Json;

namespace {

// Both callers are parents, so the role alone cannot separate them; the uid does, through the
// ownsFamily callback.
const Json kGuardian{{"uid", "guardian"}, {"role", "parent"}};
const Json kNewcomer{{"uid", "newcomer"}, {"role", "parent"}};

DevFamilyHub hubBackend() {
    DevFamilyHub::Options o;
    o.familyId = QStringLiteral("family-naidoo");
    o.centreId = QStringLiteral("riverside");
    o.ownsFamily = [](const Json& claims) { return claims.value("uid", "") == "guardian"; };
    // Stands in for the family service's member list. Kiran is also a centre learner below, which
    // is what keeps him out of the linkable candidates.
    o.players = [](const Json&) {
        return Json{{"items", Json::array({Json{{"playerId", "kiran-naidoo"},
                                                {"sourceKind", "student"},
                                                {"studentSlug", "kiran-naidoo"}}})}};
    };
    // Learners use snake_case keys here, while the hub's own replies and link bodies use
    // camelCase.
    o.centreLearners = [] {
        return Json::array({Json{{"student_slug", "kiran-naidoo"}, {"first_name", "Kiran"}},
                            Json{{"student_slug", "lwazi-mokoena"}, {"first_name", "Lwazi"}}});
    };
    return DevFamilyHub(o);
}

QUrlQuery after(const char* cursor) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("after"), QString::fromLatin1(cursor));
    return q;
}

TEST(DevFamilyHub, OffersOneCandidateAPageAndLinksItIntoTheMembers) {
    DevFamilyHub hub = hubBackend();
    const auto first = hub.handle("GET", "/v1/families/linkable-players", {}, {}, kGuardian);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->body["items"].size(), 1u);
    EXPECT_EQ(first->body["items"][0]["displayName"], "Lwazi");
    // Kept whole and posted back later as the link body, so the test links exactly what the hub
    // offered.
    const Json lwazi = first->body["items"][0]["source"];
    EXPECT_EQ(lwazi["kind"], "student");
    // Two centre learners less Kiran leave Lwazi, and the home player makes two candidates. At one
    // a page, cursor "1" leads to the second, whose page carries no cursor because nothing follows
    // it.
    EXPECT_EQ(first->body["nextCursor"], "1");
    const auto second =
        hub.handle("GET", "/v1/families/linkable-players", after("1"), {}, kGuardian);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body["items"][0]["source"]["kind"], "personal");
    EXPECT_FALSE(second->body.contains("nextCursor"));

    // Before a link the members are the family service's; a source it does not offer goes on.
    EXPECT_FALSE(hub.handle("GET", "/v1/families/family-naidoo/players", {}, {}, kGuardian));
    EXPECT_FALSE(hub.handle("POST", "/v1/families/family-naidoo/players/link", {},
                            Json{{"kind", "student"}, {"studentSlug", "kiran-naidoo"}}, kGuardian));
    const auto linked =
        hub.handle("POST", "/v1/families/family-naidoo/players/link", {}, lwazi, kGuardian);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->status, 200);
    const auto members = hub.handle("GET", "/v1/families/family-naidoo/players", {}, {}, kGuardian);
    ASSERT_TRUE(members);
    // Kiran from the players callback comes first and the linked Lwazi is appended, hence index 1
    // below.
    ASSERT_EQ(members->body["items"].size(), 2u);
    EXPECT_EQ(members->body["items"][1]["displayName"], "Lwazi");
    // The linked player is addressed by the learner's student slug.
    const auto progress = hub.handle(
        "GET", "/v1/families/family-naidoo/players/lwazi-mokoena/progress", {}, {}, kGuardian);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->body["playerId"], "lwazi-mokoena");
    // Linked once: only the home player is left to link.
    const auto left = hub.handle("GET", "/v1/families/linkable-players", {}, {}, kGuardian);
    ASSERT_EQ(left->body["items"].size(), 1u);
    EXPECT_EQ(left->body["items"][0]["displayName"], "Sipho");
}

TEST(DevFamilyHub, ANewcomerCreatesOneFamilyAndOthersPassThrough) {
    DevFamilyHub hub = hubBackend();
    const auto capability = hub.handle("GET", "/v1/families/capabilities", {}, {}, kNewcomer);
    ASSERT_TRUE(capability);
    EXPECT_EQ(capability->body["familyHub"], true);
    EXPECT_EQ(hub.handle("GET", "/v1/families", {}, {}, kNewcomer)->body["items"].size(), 0u);
    const auto created = hub.handle("POST", "/v1/families", {}, Json::object(), kNewcomer);
    ASSERT_TRUE(created);
    const Json family = created->body;
    EXPECT_EQ(family["capabilities"]["linkPlayers"], true);
    // Creating again answers the same family.
    EXPECT_EQ(hub.handle("POST", "/v1/families", {}, Json::object(), kNewcomer)->body, family);
    const auto listed = hub.handle("GET", "/v1/families", {}, {}, kNewcomer);
    ASSERT_EQ(listed->body["items"].size(), 1u);
    EXPECT_EQ(listed->body["items"][0], family);
    // The hub chooses the new family's id, so the path is built from the reply instead of a fixed
    // name.
    const QString players =
        QStringLiteral("/v1/families/") + QString::fromStdString(family["id"]) + "/players";
    EXPECT_EQ(hub.handle("GET", players, {}, {}, kNewcomer)->body["items"].size(), 0u);

    // No token, a player's, a staff member's and the guardian's own families go on to the
    // family routes.
    EXPECT_FALSE(hub.handle("GET", "/v1/families", {}, {}, std::nullopt));
    EXPECT_FALSE(hub.handle("GET", "/v1/families", {}, {}, Json{{"uid", "p"}, {"role", "player"}}));
    EXPECT_FALSE(
        hub.handle("GET", "/v1/families", {}, {}, Json{{"uid", "s"}, {"role", "centre_admin"}}));
    EXPECT_FALSE(hub.handle("GET", "/v1/families", {}, {}, kGuardian));
    // The newcomer got an answer on this same path; owning a family already is what makes the hub
    // step aside.
    EXPECT_FALSE(hub.handle("GET", "/v1/families/capabilities", {}, {}, kGuardian));
}

} // namespace
