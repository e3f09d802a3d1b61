#include "app/screens/family_hub/family_hub_screen.h"
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "tests/components/components_fixture.h"
#include "tests/parent_dashboard/dashboard_fixture.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tessaly::parent {
namespace {

// The dashboard's "Player connections & devices": the hub gets the home's family and players,
// and the home's players reload with force only after the hub changed something, under the
// same account.
class FamilyWorkspaceTest : public test_support::DashboardTest {
protected:
    test::Components components;
    QStringList screens;
    QList<QVariantMap> options;
    std::unique_ptr<app::Navigator> navigator;
    QPointer<ParentDashboardScreen> screen;

    void SetUp() override {
        test_support::DashboardTest::SetUp();
        navigator = std::make_unique<app::Navigator>(
            [](const app::RouteSettings& s) -> QWidget* { return new QLabel(s.name); },
            [this](const QString& name, const QVariantMap& o) -> QWidget* {
                screens.append(name);
                options.append(o);
                return new QLabel(name);
            });
        navigator->resize(1280, 720);
    }

    void openDashboard() {
        new ui::SnackBarHost(navigator.get());
        ParentDashboardDeps d = deps();
        const widgets::LearnerComponentServices services = components.services();
        navigator->push(
            [this, d, services]() -> QWidget* {
                auto* s = new ParentDashboardScreen(d, {}, services);
                screen = s;
                return s;
            },
            QStringLiteral("/parentDashboard"));
        ASSERT_TRUE(test::waitUntil([this] {
            return screen->dashboard().adultContextReady() && family && family->loaded();
        }));
        test::pump(20);
    }

    // Opens the hub through the home's action; yields what it was handed.
    family::FamilyHubInput openHub() {
        screen->homeActions().openFamilyWorkspace();
        EXPECT_TRUE(test::waitUntil([this] { return screens.contains("FamilyHubScreen"); }));
        const family::FamilyHubInput input =
            ui::screenArgument(options.last(), family::kFamilyHubArguments);
        screens.clear();
        return input;
    }
};

TEST_F(FamilyWorkspaceTest, HandsTheHomesFamilyAndReloadsOnlyAfterAChange) {
    openDashboard();
    family->selected = family::FamilySummary::fromJson(
        Json{{"id", "f1"}, {"name", "Naidoo family"}, {"capabilities", {{"linkPlayers", true}}}});
    family->list = {family::FamilyPlayer::fromJson(Json{{"playerId", "kiran"},
                                                        {"displayName", "Kiran"},
                                                        {"language", "en"},
                                                        {"sourceKind", "student"},
                                                        {"progress", Json::object()}})};

    struct Case {
        const char* name;
        int changes;       // onChanged calls while the hub is open
        int forcedReloads; // the home's forced player loads after it closes
    } cases[] = {{"closed unchanged", 0, 0}, {"linked twice", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = family->forcedLoads;
        const family::FamilyHubInput input = openHub();
        ASSERT_TRUE(input.family);
        EXPECT_EQ(input.family->id, u"f1");
        ASSERT_EQ(input.players.size(), 1);
        EXPECT_EQ(input.players.first().displayName, u"Kiran");
        ASSERT_TRUE(input.onChanged);
        for (int i = 0; i < c.changes; ++i)
            input.onChanged();
        test::pump(10);
        EXPECT_EQ(family->forcedLoads, before); // nothing while the hub is open
        navigator->pop();
        test::pump(50);
        EXPECT_EQ(family->forcedLoads - before, c.forcedReloads);
    }

    // A change, then another account: the old account's players are not reloaded, and neither
    // are the new one's from a hub opened under the old.
    const family::FamilyHubInput input = openHub();
    QPointer<test_support::FakeFamilyPlayers> old(family);
    const void* oldAddress = family; // the dashboard drops it on the account change
    const int before = family->forcedLoads;
    input.onChanged();
    SessionScopeChanges::sessionChanged(false);
    test::pump(20);
    navigator->pop();
    test::pump(50);
    if (old)
        EXPECT_EQ(old->forcedLoads, before);
    if (family && static_cast<const void*>(family) != oldAddress)
        EXPECT_EQ(family->forcedLoads, 0);
}

} // namespace
} // namespace tessaly::parent
