#include "tools/dev_backend/dev_player_home.h"

#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

using DevJson = DevPlayerHome::Json;

DevJson devPlayerRecord(const char* id, const char* kind) {
    return DevJson{{"playerId", id},          {"displayName", id}, {"sourceKind", kind},
                   {"centreId", "riverside"}, {"language", "en"},  {"progress", DevJson::object()}};
}

// Kiran reads as a riverside learner with his centre lesson; Maya keeps legacy rewards; the home
// player earns through the home rewards; only Kiran's home is the family mission hub. A
// completed lesson stays completed.
TEST(DevPlayerHome, TheHomesCarryTheirCapabilitiesAndKiransLesson) {
    DevPlayerHome homes;
    const struct {
        const char* id;
        const char* kind;
        bool lessons;
        bool rewards;
    } rows[] = {{"kiran-naidoo", "student", true, true},
                {"maya-naidoo", "student", false, false},
                {"home_abc", "personal", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto answer = homes.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"),
                                         devPlayerRecord(row.id, row.kind));
        ASSERT_EQ(answer.status, 200);
        const DevJson& caps = answer.body["capabilities"];
        EXPECT_EQ(caps["homeLessons"], row.lessons);
        EXPECT_EQ(caps["arcadeRewards"], row.rewards);
        EXPECT_EQ(caps["arcade"], true);
        EXPECT_EQ(caps["familyMessages"], true);
        EXPECT_EQ(caps["zovu"], row.lessons) << "Kiran alone plays family missions";
        EXPECT_EQ(answer.body.contains("homeLesson"), row.lessons);
        EXPECT_EQ(answer.body["displayName"], row.id) << "the record is kept";
    }
    const DevJson kiran = devPlayerRecord("kiran-naidoo", "student");
    auto home = homes.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"), kiran);
    EXPECT_EQ(home.body["homeLesson"]["assignmentId"], DevPlayerHome::kKiranLesson);
    EXPECT_EQ(home.body["homeLesson"]["completed"], false);
    EXPECT_EQ(home.body["learningWorld"]["centreId"], "riverside");
    homes.completeLesson(QString::fromLatin1(DevPlayerHome::kKiranLesson));
    home = homes.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/home"), kiran);
    EXPECT_EQ(home.body["homeLesson"]["completed"], true);
    EXPECT_EQ(home.body["homeLesson"]["available"], false);

    const auto learning =
        homes.handle(QStringLiteral("GET"), QStringLiteral("/v1/player/learning"), kiran);
    ASSERT_EQ(learning.status, 200);
    EXPECT_TRUE(learning.body["activated"].is_array());
    EXPECT_FALSE(DevPlayerHome::handles(QStringLiteral("POST"), QStringLiteral("/v1/player/home")));
    EXPECT_FALSE(
        DevPlayerHome::handles(QStringLiteral("POST"), QStringLiteral("/v1/player/lesson/start")));
}

} // namespace
} // namespace tessaly::devbackend
