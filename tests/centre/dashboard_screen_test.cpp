// The centre dashboard's screen over its controller, with the roster's loads and writes
// recorded: the roster tab's pills and chips, the tabs still to come and the selection.
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_student_action_pill.h"
#include "app/widgets/roster_card.h"
#include "tests/centre/centre_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

class NoLogic : public DashboardRosterLogic {
public:
    QCoro::Task<void> applyRosterTimingFromProfile(InstitutionDashboardController&,
                                                   std::optional<affiliated::TimetableProfile>,
                                                   bool) override {
        co_return;
    }
    QCoro::Task<void> loadStudents(InstitutionDashboardController&) override { co_return; }
    QCoro::Task<void> loadRoster(InstitutionDashboardController&, bool) override { co_return; }
    QCoro::Task<bool> saveSlotAssignments(InstitutionDashboardController&, int slot, bool,
                                          bool) override {
        saved << slot;
        co_return true;
    }
    QList<int> saved;
};

class DashboardScreenTest : public test::CentreTest {
protected:
    InstitutionDashboard* open() {
        auto centre = std::make_shared<CentreDashboardServices>();
        centre->makeFacade = [this] {
            test::CentreTest::make();
            std::unique_ptr<InstitutionDashboardFacade> f = std::move(facades.back());
            facades.pop_back();
            return f;
        };
        TimetableControllerRegistry::Deps t;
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
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        t.clockMs = [this] { return nowMs; };
        centre->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));

        auto s = std::make_shared<InstitutionDashboardScreenServices>();
        s->centre = centre;
        s->makeRosterLogic = [this](InstitutionDashboardController&) { return logic; };
        s->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        s->now = [] {
            return QDateTime(QDate(2026, 1, 5), QTime(8, 15), Qt::LocalTime); // a Monday
        };
        s->timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        InstitutionDashboardController::Args args;
        args.franchiseId = test::kCentre;
        args.franchiseName = QStringLiteral("Hillcrest");
        auto* dashboard = new InstitutionDashboard(s, args);
        harness = std::make_unique<test::WidgetHarness>(dashboard);
        return dashboard;
    }

    static void place(InstitutionDashboard& d, const QMap<int, QStringList>& placed) {
        InstitutionDashboardState& s = d.controller().mutableState();
        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            for (const QString& slug : it.value()) {
                s.slotAssignments[it.key()].append(
                    {{QStringLiteral("slug"), slug}, {QStringLiteral("name"), slug.toUpper()}});
                s.studentSlotIndex.insert(slug, it.key());
            }
        d.controller().notifyChanged();
    }

    static QString chipText(InstitutionDashboard& d, const char* name) {
        auto* chip = d.rosterTab()->findChild<QPushButton*>(QString::fromLatin1(name));
        return chip ? chip->text() : QString();
    }

    test::Components components;
    std::shared_ptr<NoLogic> logic = std::make_shared<NoLogic>();
    std::unique_ptr<test::WidgetHarness> harness;
};

} // namespace

TEST_F(DashboardScreenTest, TheRosterTabShowsEachPlacedLearnerAndTheSelectionChips) {
    InstitutionDashboard* d = open();
    ASSERT_NE(d->rosterTab()->card(), nullptr);
    place(*d, {{1, {"ana", "ben"}}});
    ASSERT_TRUE(test::waitUntil([&] { return d->rosterTab()->pills().size() == 2; }));
    EXPECT_NE(d->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-pill-ana")), nullptr);
    EXPECT_TRUE(chipText(*d, "roster-chip-select").endsWith(QStringLiteral("Select")));
    EXPECT_TRUE(chipText(*d, "roster-chip-clear").isEmpty());

    d->controller().toggleRosterSelectionMode();
    ASSERT_TRUE(test::waitUntil(
        [&] { return chipText(*d, "roster-chip-select").endsWith(QStringLiteral("Done")); }));
    d->controller().toggleRosterStudentSelection(QStringLiteral("ana"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return chipText(*d, "roster-chip-select").endsWith(QStringLiteral("Done (1)")); }));
    EXPECT_TRUE(chipText(*d, "roster-chip-clear").endsWith(QStringLiteral("Clear")));
    // The chips whose parts come later say so.
    d->rosterTab()->findChild<QPushButton*>(QStringLiteral("roster-chip-generate"))->click();
    EXPECT_EQ(d->lastSnackBar(), QStringLiteral("Generate Week is not built yet."));
}

TEST_F(DashboardScreenTest, TheOtherTabsSayPlainlyTheyAreNotBuiltYet) {
    InstitutionDashboard* d = open();
    ASSERT_NE(d->header(), nullptr);
    d->header()->tabs()[2]->click();
    EXPECT_EQ(d->controller().state().currentTab, kCatchupTab);
    EXPECT_EQ(d->tabs()->currentIndex(), kCatchupTab);
    auto* text =
        d->tabPage(kCatchupTab)->findChild<QLabel*>(QStringLiteral("dashboard-tab-stand-in-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("This part of Tessaly is not built yet"));
    d->selectTab(kRosterTab);
    EXPECT_EQ(d->tabs()->currentIndex(), kRosterTab);
}
