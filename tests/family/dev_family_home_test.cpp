/*
 * Exercises the development back-end's family routes by calling its handler directly, without a
 * server or network. A request passes as method, path, body and claims, and the answer's status
 * and body are compared. The two callbacks in the options supply what the handler cannot know
 * itself: who owns the family and which players it has.
 */
#include "tools/dev_backend/dev_family_home.h"

#include <gtest/gtest.h>

using tessaly::devbackend::DevFamilyHome;
using Json = DevFamilyHome::Json;

namespace {

// Builds a back-end whose configured family belongs to the uid "guardian" and holds one student
// and one personal player. Its second family, family-dlamini, comes from the class itself.
DevFamilyHome familyHomeBackend() {
    DevFamilyHome::Options o;
    o.familyId = QStringLiteral("family-naidoo");
    // The default keeps claims without a uid from throwing; they simply own nothing.
    o.ownsFamily = [](const Json& claims) { return claims.value("uid", "") == "guardian"; };
    o.players = [](const Json&) {
        return Json{
            {"items", Json::array({Json{{"playerId", "kiran-naidoo"},
                                        {"sourceKind", "student"},
                                        {"studentSlug", "kiran-naidoo"}},
                                   Json{{"playerId", "home_ab"}, {"sourceKind", "personal"}}})}};
    };
    return DevFamilyHome(o);
}

const Json kGuardian{{"uid", "guardian"}, {"role", "parent"}};

TEST(DevFamilyHome, ListsTwoFamiliesAndLinksByTheSource) {
    const DevFamilyHome backend = familyHomeBackend();
    const auto families = backend.handle("GET", "/v1/families", Json::object(), kGuardian);
    ASSERT_EQ(families.status, 200);
    ASSERT_EQ(families.body["items"].size(), 2u);
    EXPECT_EQ(families.body["items"][0]["capabilities"]["linkPlayers"], true);
    // The capability is left out, not set to false, so a client has to treat a missing key as a
    // refusal.
    EXPECT_FALSE(families.body["items"][1]["capabilities"].contains("linkPlayers"));
    EXPECT_EQ(
        backend.handle("GET", "/v1/families/family-dlamini/players", Json::object(), kGuardian)
            .body["items"]
            .size(),
        0u);

    struct Case {
        const char* name;
        const char* path;
        Json body;
        std::optional<Json> claims;
        int status;
        // Null for the refused requests, where no player id is expected in the answer.
        const char* playerId;
    };
    // Linking finds a player by its source. A student is matched by slug, while the personal
    // request with remote-7 is answered with home_ab, the list's personal player. Absent claims
    // give 401, but a signed-in stranger gets 403.
    const Case cases[] = {
        {"a linked learner",
         "/v1/families/family-naidoo/players/link",
         {{"kind", "student"}, {"studentSlug", "kiran-naidoo"}},
         kGuardian,
         200,
         "kiran-naidoo"},
        {"a home player",
         "/v1/families/family-naidoo/players/link",
         {{"kind", "personal"}, {"arcadePlayerId", "remote-7"}},
         kGuardian,
         200,
         "home_ab"},
        {"an unknown learner",
         "/v1/families/family-naidoo/players/link",
         {{"kind", "student"}, {"studentSlug", "nobody"}},
         kGuardian,
         404,
         nullptr},
        {"the family that may not link",
         "/v1/families/family-dlamini/players/link",
         {{"kind", "student"}, {"studentSlug", "kiran-naidoo"}},
         kGuardian,
         403,
         nullptr},
        {"another guardian",
         "/v1/families/family-naidoo/players/link",
         {{"kind", "student"}, {"studentSlug", "kiran-naidoo"}},
         Json{{"uid", "other"}},
         403,
         nullptr},
        {"no token",
         "/v1/families/family-naidoo/players/link",
         {{"kind", "student"}, {"studentSlug", "kiran-naidoo"}},
         std::nullopt,
         401,
         nullptr},
    };
    for (const Case& k : cases) {
        // Stops at once if the route is not claimed, since the answer would then say nothing about
        // linking.
        ASSERT_TRUE(DevFamilyHome::handles("POST", QString::fromLatin1(k.path))) << k.name;
        const auto answer = backend.handle("POST", QString::fromLatin1(k.path), k.body, k.claims);
        EXPECT_EQ(answer.status, k.status) << k.name;
        if (k.playerId)
            EXPECT_EQ(answer.body["playerId"], k.playerId) << k.name;
    }
    // Reading this family's players is not claimed here, so a dispatcher has to pass that request
    // on.
    EXPECT_FALSE(DevFamilyHome::handles("GET", "/v1/families/family-naidoo/players"));
}

} // namespace
