#include "app/core/json.h"
#include "app/features/family/learning/learning_documents_json.h"
#include "app/features/family/learning/learning_progress_summary.h"
#include "tools/dev_backend/dev_learning.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using devbackend::DevLearning;

TEST(DevLearningRoutes, TheThreeLearningPathsNameTheirLearner) {
    const auto parent = DevLearning::parentRoute(
        QStringLiteral("/v1/families/fam-1/players/kiran-naidoo/learning/results"));
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ(parent->playerId, "kiran-naidoo");
    EXPECT_EQ(parent->rest, "/results");
    EXPECT_EQ(DevLearning::childRoute(QStringLiteral("/v1/player/learning"))->rest, "");
    EXPECT_EQ(DevLearning::staffRoute(
                  QStringLiteral("/v1/app/arcade/students/kiran-naidoo/learning/leaderboard"))
                  ->rest,
              "/leaderboard");
    EXPECT_FALSE(DevLearning::staffRoute(QStringLiteral("/v1/app/arcade/students/kiran-naidoo")));
    EXPECT_FALSE(DevLearning::childRoute(QStringLiteral("/v1/player/learning/other")));
}

TEST(DevLearningRoutes, KiransSeededRoundsUploadsCommandsAndSharing) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    DevLearning learning([now] { return now; });
    const DevLearning::Route results{QStringLiteral("kiran-naidoo"), QStringLiteral("/results")};
    DevLearning::Answer parent = learning.handle(QStringLiteral("GET"), results, Json::object(),
                                                 DevLearning::Viewer::parent);
    ASSERT_EQ(parent.status, 200);
    EXPECT_EQ(parent.body["items"].size(), 30u);
    const family::LearningProgressSummary summary = family::LearningProgressSummary::fromResponse(
        family::learningResultsFromJson(parent.body), std::nullopt,
        QStringLiteral("family_player:kiran-naidoo"), now.addSecs(1));
    EXPECT_EQ(summary.rejected, 1); // the contradictory pair
    EXPECT_EQ(summary.rows.size(), 28);
    bool trend = false;
    for (const family::LearningProgressGroup& g : summary.groups)
        trend = trend || g.trend().has_value();
    EXPECT_TRUE(trend);

    // Staff see rows only once the parent shares.
    DevLearning::Answer staff =
        learning.handle(QStringLiteral("GET"), results, Json::object(), DevLearning::Viewer::staff);
    EXPECT_TRUE(staff.body["items"].empty());
    EXPECT_EQ(staff.body["shared"], false);
    const DevLearning::Route commands{QStringLiteral("kiran-naidoo"), QStringLiteral("/commands")};
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), commands, family::learningSharingCommand(true),
                          DevLearning::Viewer::staff)
                  .status,
              403);
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), commands, family::learningSharingCommand(true),
                          DevLearning::Viewer::parent)
                  .body,
              Json::parse(R"({"centreSharing":true,"shared":true})"));
    staff =
        learning.handle(QStringLiteral("GET"), results, Json::object(), DevLearning::Viewer::staff);
    EXPECT_EQ(staff.body["items"].size(), 30u);
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), commands,
                          family::learningActivationCommand(QStringLiteral("memory_booster"), true),
                          DevLearning::Viewer::parent)
                  .body,
              Json::parse(R"({"activated":["reading_booster","memory_booster"]})"));

    // The child's upload is accepted by key and shows in the parent's results.
    Json round = parent.body["items"][0];
    round["id"] = "uploaded-1";
    const DevLearning::Answer upload =
        learning.handle(QStringLiteral("POST"), results, family::learningUploadBody({round}),
                        DevLearning::Viewer::child);
    EXPECT_EQ(upload.body["accepted"], Json::parse(R"(["practice:uploaded-1"])"));
    EXPECT_EQ(upload.body["learnerId"], "family_player:kiran-naidoo");
    parent = learning.handle(QStringLiteral("GET"), results, Json::object(),
                             DevLearning::Viewer::parent);
    EXPECT_EQ(parent.body["items"].size(), 31u);
    // A parent cannot upload for the child.
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), results, family::learningUploadBody({round}),
                          DevLearning::Viewer::parent)
                  .status,
              404);
}

} // namespace
} // namespace tessaly::test
