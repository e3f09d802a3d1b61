/*
 * Checks a guardian's picture choice at both ends: the dashboard controller that keeps it in
 * preferences and shows it, and the development backend that serves it under a family's profile
 * path. The first test opens two dashboards in turn over the same preferences, so what the second
 * one shows must come from storage. The second test keeps one backend object throughout, because
 * its later reads depend on the avatar posted earlier.
 */
#include "app/utils/avatar_assets.h"
#include "tests/parent_dashboard/dashboard_fixture.h"
#include "tools/dev_backend/dev_parent_profile.h"

#include <gtest/gtest.h>

namespace tessaly::parent {
namespace {

class ProfileAvatarSave : public test_support::DashboardTest {};

TEST_F(ProfileAvatarSave, TheChosenPictureIsStoredUnderTheGuardianKeyAndShown) {
    ParentDashboardArgs args;
    args.parentId = 12;
    ParentDashboardController& dashboard = open(args);
    // Nothing has been saved for guardian 12, so the default picture shows. Reading it first
    // proves that the later value comes from the save.
    EXPECT_EQ(dashboard.guardianAvatar(), utils::kGuideAvatar);
    int changes = 0;
    // Connected after open, so signals sent while opening are not counted.
    QObject::connect(&dashboard, &ParentDashboardController::changed, [&] { ++changes; });

    test::runTask(dashboard.saveGuardianAvatar(QStringLiteral("assets/avatar/parent_luna.png")));
    EXPECT_EQ(prefs->getString(QStringLiteral("guardian_avatar_12")),
              QStringLiteral("assets/avatar/parent_luna.png"));
    EXPECT_EQ(dashboard.guardianAvatar(), QStringLiteral("assets/avatar/parent_luna.png"));
    EXPECT_GE(changes, 1);

    // A dashboard opened later reads the stored picture back.
    dashboard.dispose();
    ParentDashboardController& again = open(args);
    EXPECT_EQ(again.guardianAvatar(), QStringLiteral("assets/avatar/parent_luna.png"));

    // Once the dashboard is gone the picture is still stored, but nothing is shown.
    again.dispose();
    // The object is still used after dispose, so dispose must not destroy it. A second picture is
    // needed here: saving parent_luna.png again would pass even if nothing were written.
    test::runTask(again.saveGuardianAvatar(QStringLiteral("assets/avatar/parent_orbit.png")));
    EXPECT_EQ(prefs->getString(QStringLiteral("guardian_avatar_12")),
              QStringLiteral("assets/avatar/parent_orbit.png"));
}

} // namespace
} // namespace tessaly::parent

namespace tessaly::devbackend {
namespace {

TEST(DevParentProfile, KeepsTheChosenAvatarAndNeverSendsAParentId) {
    using Json = DevParentProfile::Json;
    DevParentProfile::Options o;
    o.familyIds = {QStringLiteral("family-naidoo")};
    // A missing uid reads as empty text, which does not match, so such claims own no family.
    o.ownsFamily = [](const Json& claims) { return claims.value("uid", "") == "guardian"; };
    DevParentProfile profile(o);
    const Json guardian{{"uid", "guardian"}, {"role", "parent"}};
    const QString path = QStringLiteral("/v1/families/family-naidoo/parent-profile");
    ASSERT_TRUE(DevParentProfile::handles(path));
    EXPECT_FALSE(DevParentProfile::handles(QStringLiteral("/v1/families/family-naidoo/players")));

    DevParentProfile::Answer read = profile.handle(QStringLiteral("GET"), path, {}, guardian);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body.value("avatar", ""), "zovu");
    EXPECT_FALSE(read.body.contains("parentId"));

    EXPECT_EQ(
        profile.handle(QStringLiteral("POST"), path, Json{{"avatar", "luna"}}, guardian).status,
        200);
    EXPECT_EQ(profile.handle(QStringLiteral("GET"), path, {}, guardian).body.value("avatar", ""),
              "luna");

    // The ownsFamily callback looks at uid alone, so the family-other row is refused although the
    // callback would accept its claims. The last row has the right uid and path and is refused for
    // its role.
    const struct {
        const char* method;
        QString path;
        Json body;
        std::optional<Json> claims;
        int status;
    } refused[] = {
        {"POST", path, Json{{"avatar", "captain"}}, guardian, 422},
        {"GET", path, Json::object(), std::nullopt, 401},
        {"GET", path, Json::object(), Json{{"uid", "someone"}}, 403},
        {"GET", QStringLiteral("/v1/families/family-other/parent-profile"), Json::object(),
         guardian, 403},
        {"GET", path, Json::object(), Json{{"uid", "guardian"}, {"role", "player"}}, 403},
    };
    for (const auto& row : refused)
        EXPECT_EQ(
            profile.handle(QString::fromLatin1(row.method), row.path, row.body, row.claims).status,
            row.status)
            << row.method << " " << row.path.toStdString();
    // The refused "captain" post must leave the earlier choice in place.
    EXPECT_EQ(profile.handle(QStringLiteral("GET"), path, {}, guardian).body.value("avatar", ""),
              "luna");
}

} // namespace
} // namespace tessaly::devbackend
