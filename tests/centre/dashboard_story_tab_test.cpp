// The centre dashboard's "Upload Stories" tab: its way into the story builder, opened by name
// over the dashboard.
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/not_built_page.h"
#include "app/ui/navigator.h"
#include "tests/centre/centre_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

// Roster logic whose tasks end at once and never touch the controller, so opening the dashboard
// brings in no learners or placements through it. saveSlotAssignments answers true, which callers
// see as a save that went through.
class StoryTabIdleRoster : public DashboardRosterLogic {
public:
    QCoro::Task<void> applyRosterTimingFromProfile(InstitutionDashboardController&,
                                                   std::optional<affiliated::TimetableProfile>,
                                                   bool) override {
        co_return;
    }
    QCoro::Task<void> loadStudents(InstitutionDashboardController&) override { co_return; }
    QCoro::Task<void> loadRoster(InstitutionDashboardController&, bool) override { co_return; }
    QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController&, int, bool,
                                          bool) override {
        co_return true;
    }
};

// Puts a real InstitutionDashboard on a Navigator and records what is then opened by name. SetUp
// builds the centre services first, wraps them in the screen services, and pushes the dashboard
// last, because its builder needs both.
class DashboardStoryTabTest : public test::CentreTest {
protected:
    void SetUp() override {
        test::CentreTest::SetUp();
        auto centre = std::make_shared<CentreDashboardServices>();
        // The base make() leaves the new facade at the back of facades. Ownership moves out of
        // that entry, and the entry is popped so that no null pointer stays in the list.
        centre->makeFacade = [this] {
            test::CentreTest::make();
            std::unique_ptr<InstitutionDashboardFacade> f = std::move(facades.back());
            facades.pop_back();
            return f;
        };
        TimetableControllerRegistry::Deps t;
        // No identity here and no scope below: both answer nullopt, so the timetable code runs
        // without either.
        t.identity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        t.makeRepository = [this] {
            api::NodeApiClient::Options o;
            o.config = out.gateway.config();
            o.links = links();
            TimetableRepository::Deps r;
            r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
            r.scopeResolver = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            // The lambda holds its own shared pointer, so the reference it returns stays valid for
            // as long as the repository keeps the lambda.
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        // Time stands still for the registry.
        t.clockMs = [] { return qint64(0); };
        centre->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));
        auto s = std::make_shared<InstitutionDashboardScreenServices>();
        s->centre = centre;
        s->makeRosterLogic = [](InstitutionDashboardController&) {
            return std::make_shared<StoryTabIdleRoster>();
        };
        s->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        // The callback is dropped and a bare QObject stands in for the timer, so no timed work
        // starts during the test.
        s->timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        // Screens pushed by name that are not built open the not-built page, as in the app.
        nav = std::make_unique<app::Navigator>(
            [](const app::RouteSettings&) { return new QWidget; },
            [this](const QString& screen, const QVariantMap& options) -> QWidget* {
                // Both lists grow together, so the same index in each describes one request.
                pushed << screen;
                pushedOptions << options;
                return new screens::NotBuiltPage(QString(), screen);
            });
        InstitutionDashboardController::Args args;
        args.franchiseId = test::kCentre;
        args.franchiseName = QStringLiteral("Hillcrest");
        // The services and arguments are captured by value and do not depend on SetUp's locals.
        // The assignment inside keeps a pointer to the page that the navigator receives.
        nav->push([&, s, args] { return dashboard = new InstitutionDashboard(s, args); });
        nav->resize(1280, 800);
        nav->show();
    }
    void TearDown() override {
        // The pages go before the services and the base fixture they use. Pumping afterwards lets
        // queued work run while the base is still set up.
        nav.reset();
        test::pump(20);
        test::CentreTest::TearDown();
    }

    test::Components components;
    std::unique_ptr<app::Navigator> nav;
    // Not owned here: it points at the page handed to nav and is stale once nav is reset.
    InstitutionDashboard* dashboard = nullptr;
    QStringList pushed;
    QList<QVariantMap> pushedOptions;
};

} // namespace

// The tab is found by its index and its widgets by object name, so reordering the tabs or renaming
// those objects fails this test even when the screen looks unchanged.
TEST_F(DashboardStoryTabTest, TheOpenButtonPushesTheStoryBuilderForTheCentre) {
    ASSERT_NE(dashboard, nullptr);
    dashboard->selectTab(4);
    QWidget* page = dashboard->tabPage(4);
    ASSERT_NE(page, nullptr);
    auto* text = page->findChild<QLabel*>(QStringLiteral("dashboard-story-entry-text"));
    auto* open = page->findChild<QPushButton*>(QStringLiteral("dashboard-story-entry-open"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Create and upload local stories for your centre."));
    EXPECT_EQ(open->text(), QStringLiteral("Open Story Builder"));
    EXPECT_FALSE(open->icon().isNull()) << "with its pencil";
    // Compares pointers: the guided tour must point at this very button, not at one that looks
    // like it.
    EXPECT_EQ(dashboard->tourTargets().storyBuilderButton.widget(), open);

    open->click();
    // The push may come after click() returns. This has to be an ASSERT, because front() below
    // needs a non-empty list.
    ASSERT_TRUE(test::waitUntil([&] { return pushed.size() == 1; }));
    EXPECT_EQ(pushed.front(), QStringLiteral("StoryBuilderScreen"));
    EXPECT_EQ(pushedOptions.front().value(QStringLiteral("franchiseId")).toString(), test::kCentre);
    // Shows that the page really came on top, beyond the factory having been called.
    auto* top = qobject_cast<screens::NotBuiltPage*>(nav->currentWidget());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->screenName(), QStringLiteral("StoryBuilderScreen"));
}
