#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_core/child_lesson_launch.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_player_home/child_lesson_copy.h"
#include "app/features/family_player_home/child_lesson_opener.h"
#include "tests/family/dev_family_session.h"
#include "tests/family_client/family_client_fixture.h"
#include "tools/dev_backend/dev_player_home.h"

#include <QTemporaryDir>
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

// Over the whole development back-end: the home lesson the parent's home offers ("Play lesson")
// is the lesson Kid Mode on the parent's device starts for the child, and the child's home
// carries the learning its parent set.
class DevPlayerHomeWalk : public test::FamilyClientTest {};

TEST_F(DevPlayerHomeWalk, TheParentsPlayLessonOpensTheLessonOnTheChildsSide) {
    namespace session = family::dev_session;
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const QString parent = session::familyJwt(backend);
    ASSERT_FALSE(parent.isEmpty());
    // The parent's side: Kiran's open home lesson becomes the lesson intent.
    DevJson kiransLessons = DevJson::array();
    for (const DevJson& task :
         session::call("GET", backend.origin() + "/v1/app/catchup-assignments", nullptr, parent)
             .value("items", DevJson::array()))
        if (task.value("studentSlug", "") == "kiran-naidoo")
            kiransLessons.push_back(task);
    const std::optional<family::ChildLearningIntent> intent =
        family::centreLessonIntent(kiransLessons);
    ASSERT_TRUE(intent && intent->assignmentId);

    // Kid Mode on this device for Kiran, then the child's home and its lesson start.
    const DevJson kid = session::call(
        "POST", backend.origin() + "/v1/families/family-naidoo/players/kiran-naidoo/shared-device",
        DevJson{{"returnProtection", "none"}, {"deviceId", "parent-phone"}}, parent);
    const QString child = json::toQString(json::member(kid, "token"));
    ASSERT_FALSE(child.isEmpty());
    const DevJson home = session::call("GET", backend.origin() + "/v1/player/home", nullptr, child);
    EXPECT_EQ(home["homeLesson"]["assignmentId"], intent->assignmentId->toStdString())
        << "one lesson on both sides";
    EXPECT_EQ(home["learning"]["available"], true);
    EXPECT_FALSE(home["learning"]["activated"].empty());
    EXPECT_FALSE(home["learning"]["catalogue"].empty());
    EXPECT_EQ(home["learning"]["focusPlan"][0]["gameId"], "word_rocket");
    // Through the child's own client, as the Kid Mode home starts it.
    bearer = child;
    family::FamilyRepositoryOptions o = options(QStringLiteral("/player"));
    o.gatewayBaseUrl = [&backend]() -> QString { return backend.origin() + QStringLiteral("/v1"); };
    family::PlayerRepository player(o);
    const DevJson answer = test::runTask(player.startLesson(*intent->assignmentId));
    const family::ChildLessonLaunch launch(0, json::toQString(home["arcadeId"]), answer);
    EXPECT_EQ(launch.assignmentId(), intent->assignmentId);
    EXPECT_EQ(launch.studentId(), QStringLiteral("kiran-naidoo"));
    // A lesson that cannot start is told to the child in its own words.
    std::exception_ptr refused;
    try {
        test::runTask(player.startLesson(QStringLiteral("home-lesson-gone")));
    } catch (...) {
        refused = std::current_exception();
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(family::childLessonFailureText(refused),
              family::child_lesson_text::kNoLongerAvailable);
}

} // namespace
} // namespace tessaly::devbackend
