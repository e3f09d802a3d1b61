/*
 * Feeds the development back-end's seeded rewards and achievements through the same functions that
 * build the child's tiles and titles. A seed that no longer fits those functions therefore fails
 * here, not just on screen.
 */
#include "app/features/family_presentation/kid_stuff_controller.h"
#include "app/features/family_presentation/reward_galaxy_tiles.h"
#include "app/features/family_visuals/family_visual_library.h"
#include "tools/dev_backend/dev_kid_stuff.h"

#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

// The demo's seed as the galaxy and "My stuff" read it.
TEST(DevKidStuff, KiransRewardsAndAchievementsReadAsTheDemoShowsThem) {
    const devbackend::DevKidStuff stuff;
    // The route is claimed for GET alone; the same path with POST is left to others.
    EXPECT_FALSE(devbackend::DevKidStuff::handles(QStringLiteral("POST"),
                                                  QStringLiteral("/v1/player/zovu")));
    ASSERT_TRUE(
        devbackend::DevKidStuff::handles(QStringLiteral("GET"), QStringLiteral("/v1/player/zovu")));
    // The balance is passed in by the caller and must come back unchanged as balanceRazurUnits.
    const auto answer = stuff.handle(Json{{"playerId", "kiran-naidoo"}}, 12500);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["player"]["playerId"], "kiran-naidoo");
    EXPECT_EQ(answer.body["progress"]["balanceRazurUnits"], 12500);

    RewardGalaxyTileInput in;
    in.canAct = true;
    // The tiles use the earned balance from the answer, not the 12500 handed in above.
    in.zovuBalance = answer.body["earned"]["balance"].get<qint64>();
    in.filter = QStringLiteral("Family");
    // Each reward must name a picture that the visual library knows, or its tile would have none
    // to show.
    for (const Json& row : answer.body["rewards"]["items"]) {
        in.familyRewards << row;
        EXPECT_TRUE(FamilyVisualLibrary::byId(json::toQString(row["visualId"])));
    }
    QStringList labels;
    // Price and label are joined so that one comparison covers content, order and number of tiles.
    for (const auto& tile : rewardGalaxyTiles(in))
        labels << tile.price + u'/' + tile.label;
    EXPECT_EQ(labels.join(u','),
              QStringLiteral("5 Raviz/Ask for it,10 Raviz/Ask for it,40 Raviz/Ask for it"));

    // A set suffices because the order of the titles comes from kidAchievements, not from the
    // seed.
    QSet<QString> codes;
    for (const std::string& code : devbackend::DevKidStuff::achievementsOf("kiran-naidoo"))
        codes.insert(QString::fromStdString(code));
    QStringList titles;
    for (const auto& d : kidAchievements(codes, std::nullopt, 12500))
        titles << d.title;
    EXPECT_EQ(titles.join(u','), QStringLiteral("First Mission,Perfect Round,Streak 3"));
    // Achievements belong to one player: Maya has none, although Kiran has three.
    EXPECT_TRUE(devbackend::DevKidStuff::achievementsOf("maya-naidoo").empty());
}

} // namespace
} // namespace tessaly::family
