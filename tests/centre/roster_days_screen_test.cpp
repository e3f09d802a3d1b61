// The roster card's day buttons, its calendar and "Refresh roster" on the centre dashboard's
// screen, over a roster logic that records the day's loads and steps.
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/screens/affiliated/institution_dashboard/roster_day_picker.h"
#include "app/ui/language_scope.h"
#include "app/widgets/roster_card.h"
#include "tests/centre/dashboard_live_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/widget_harness.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

// Reads back no saved language and drops writes, so each screen starts in the language given to
// open() and a switch made in one pass cannot reach the next.
struct NoStore : ui::LanguagePreference {
    QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
    QCoro::Task<void> write(QString) override { co_return; }
};

// Puts a real dashboard and controller on top of scripted roster logic and a fixed clock. The
// logic belongs to the fixture and is shared by every screen a test opens, so its counts run on
// and are compared with an earlier value.
class RosterDaysScreenTest : public test::CentreTest {
protected:
    void TearDown() override {
        // The screen goes first, while the services, logic and gateway it uses still exist. The
        // pump then lets work it left in the event loop finish before the base fixture is taken
        // down.
        harness.reset();
        test::pump(300);
        test::CentreTest::TearDown();
    }

    // Builds the services, shows the dashboard inside a language scope and pumps once so that it
    // can settle. The reference returned belongs to the current harness: don't use it after a
    // reset or another open().
    InstitutionDashboard& open(bool afrikaans = false) {
        auto centre = std::make_shared<CentreDashboardServices>();
        centre->makeFacade = [this] {
            test::CentreTest::make();
            // make() leaves the new facade in the fixture's list, but the dashboard needs to own
            // it. It is moved out and its emptied slot removed, so the list keeps no null entry.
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
            // The lambda holds its own copy of the pointer, so the reference it returns does not
            // go through the fixture.
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        t.clockMs = [this] { return nowMs; };
        centre->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));

        auto s = std::make_shared<InstitutionDashboardScreenServices>();
        s->centre = centre;
        s->makeRosterLogic = [this](InstitutionDashboardController&) {
            return std::shared_ptr<DashboardRosterLogic>(logic);
        };
        s->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        s->now = [this] { return now; };
        // The callback is discarded and a plain object is returned as the handle, so nothing the
        // screen schedules through this service ever fires during a test.
        s->timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        InstitutionDashboardController::Args args;
        args.franchiseId = test::kCentre;
        args.franchiseName = QStringLiteral("Hillcrest");
        auto* dashboard = new InstitutionDashboard(s, args);
        // The scope is the harness's root widget; the language test casts harness->widget() back
        // to it to switch language.
        harness = std::make_unique<test::WidgetHarness>(new ui::TessalyLanguageScope(
            dashboard, {afrikaans ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA"),
                        std::make_shared<NoStore>()}));
        test::pump(50);
        return *dashboard;
    }

    // Matches the accessible name, which is what the tests know the button by, and skips hidden
    // ones. Gives null when none is visible.
    QToolButton* roundButton(const QString& name) const {
        for (auto* b : harness->widget()->findChildren<QToolButton*>())
            if (b->accessibleName() == name && b->isVisible())
                return b;
        return nullptr;
    }
    // Converts to local time before taking the date. Midnight on 6 January at UTC+2 is 22:00 on
    // the 5th in UTC, which would otherwise read as the day before.
    QDate shown(InstitutionDashboard& d) const {
        return d.controller().state().selectedDay.toLocalTime().date();
    }
    // Null while no picker is open, which the calendar test also uses to tell that it has closed.
    RosterDayPicker* picker() const {
        return harness->widget()->findChild<RosterDayPicker*>(QStringLiteral("roster-day-picker"));
    }

    test::Components components;
    QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(8, 15), Qt::LocalTime); // a Monday
    std::shared_ptr<test::ScriptedLogic> logic = std::make_shared<test::ScriptedLogic>();
    std::unique_ptr<test::WidgetHarness> harness;
};

} // namespace

TEST_F(RosterDaysScreenTest, TheDayButtonsStepAndReturnToToday) {
    InstitutionDashboard& d = open();
    ASSERT_EQ(shown(d), QDate(2026, 1, 5));
    EXPECT_EQ(harness->find<QPushButton>("roster-today"), nullptr) << "today is shown";
    const struct {
        const char* button;
        QDate day;
    } steps[] = {
        {"Next day", QDate(2026, 1, 6)},
        {"Next day", QDate(2026, 1, 7)},
        {"Previous day", QDate(2026, 1, 6)},
    };
    for (const auto& step : steps) {
        // Taken before the click, since the count already includes the loads of opening and of
        // earlier steps.
        const int loads = logic->count("day");
        QToolButton* b = roundButton(QString::fromLatin1(step.button));
        ASSERT_NE(b, nullptr) << step.button;
        b->click();
        // The result is not checked here: on a timeout the two expectations below show whether the
        // day or the load count was wrong.
        test::waitUntil([&] { return shown(d) == step.day && logic->count("day") == loads + 1; });
        EXPECT_EQ(shown(d), step.day) << step.button;
        EXPECT_EQ(logic->count("day"), loads + 1) << "the new day loads";
    }
    ASSERT_TRUE(test::waitUntil([&] {
        auto* today = harness->find<QPushButton>("roster-today");
        return today && today->isVisible();
    })) << "another day is shown";
    ASSERT_TRUE(harness->click(QStringLiteral("roster-today")));
    test::waitUntil([&] { return shown(d) == QDate(2026, 1, 5); });
    EXPECT_EQ(shown(d), QDate(2026, 1, 5));
    // The screen opened at 08:15, yet coming back to today gives midnight: a day chosen by button
    // carries no time of day.
    EXPECT_EQ(d.controller().state().selectedDay.time(), QTime(0, 0));
}

TEST_F(RosterDaysScreenTest, TheHeadersDayIsInThePagesLanguageAndFollowsIt) {
    // Each pass opens in one language and switches to the other, so both directions are covered:
    // "Mon" becomes "Ma", then "Ma" becomes "Mon".
    for (const bool afrikaans : {false, true}) {
        InstitutionDashboard& d = open(afrikaans);
        ASSERT_NE(d.header(), nullptr);
        EXPECT_EQ(d.header()->subtitle()->text(), afrikaans ? "Ma, 05/01/2026" : "Mon, 05/01/2026");
        auto* scope = qobject_cast<ui::TessalyLanguageScope*>(harness->widget());
        test::runTask(scope->select(afrikaans ? QStringLiteral("en") : QStringLiteral("af")));
        EXPECT_TRUE(test::waitUntil([&] {
            return d.header()->subtitle()->text() ==
                   (afrikaans ? "Mon, 05/01/2026" : "Ma, 05/01/2026");
        })) << d.header()->subtitle()->text().toStdString();
    }
}

TEST_F(RosterDaysScreenTest, TheCalendarOffersTheYearsAroundAndPicksOrCancels) {
    const struct {
        bool afrikaans;
        const char* title;
        const char* cancel;
        bool pick;
        QDate expected;
    } cases[] = {
        {false, "Choose a day", "Cancel", true, QDate(2026, 2, 17)},
        {false, "Choose a day", "Cancel", false, QDate(2026, 1, 5)},
        {true, "Kies 'n dag", "Kanselleer", true, QDate(2026, 2, 17)},
    };
    for (const auto& k : cases) {
        // Removes the previous pass's screen before the next is built, so that two dashboards
        // never exist together.
        harness.reset();
        InstitutionDashboard& d = open(k.afrikaans);
        QPushButton* pill = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (auto* b : harness->widget()->findChildren<QPushButton*>("roster-day-pill"))
                if (b->isVisible())
                    pill = b;
            return pill != nullptr;
        })) << k.title;
        pill->click();
        ASSERT_TRUE(test::waitUntil([&] { return picker() != nullptr; })) << k.title;
        RosterDayPicker* p = picker();
        auto* title = p->findChild<QLabel*>(QStringLiteral("roster-day-picker-title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QString::fromUtf8(k.title));
        EXPECT_EQ(p->cancelButton()->text(), QString::fromUtf8(k.cancel));
        EXPECT_EQ(p->calendar()->selectedDate(), QDate(2026, 1, 5));
        // The range runs from the start of last year to the end of next year, counted from the
        // fixture's clock: 2026 gives 1 January 2025 to 31 December 2027.
        EXPECT_EQ(p->calendar()->minimumDate(), QDate(2025, 1, 1));
        EXPECT_EQ(p->calendar()->maximumDate(), QDate(2027, 12, 31));
        EXPECT_EQ(p->calendar()->firstDayOfWeek(), Qt::Monday);
        EXPECT_TRUE(test::shownWhole(p->okButton())) << k.title;
        // Both endings select 17 February first. Selecting alone must not move the dashboard; only
        // the OK button passes the day on.
        p->calendar()->setSelectedDate(QDate(2026, 2, 17));
        (k.pick ? p->okButton() : p->cancelButton())->click();
        ASSERT_TRUE(test::waitUntil([&] { return picker() == nullptr; })) << k.title;
        if (k.pick) {
            EXPECT_TRUE(test::waitUntil([&] { return shown(d) == k.expected; })) << k.title;
            EXPECT_EQ(d.controller().state().selectedDay.time(), QTime(0, 0));
        } else {
            test::pump(50);
            // Compares the full date and time. A cancel that set the same day again at midnight
            // would lose the 08:15 and fail here.
            EXPECT_EQ(d.controller().state().selectedDay, now) << "cancelled: nothing changes";
        }
    }
}

TEST_F(RosterDaysScreenTest, RefreshRosterShowsItsStatusAndTellsEachNewOneOnce) {
    InstitutionDashboard& d = open();
    const struct {
        bool failDrain;
        const char* status;
    } cases[] = {
        {false, "Latest available Tessaly roster loaded."},
        {true, "Roster could not refresh. Saved schedules are retained."},
    };
    for (const auto& k : cases) {
        logic->failDrain = k.failDrain;
        logic->holdSettle = true;
        // The gate holds the refresh in its loading state until the test has seen that text. Each
        // pass needs a new one, because the previous gate has been opened.
        logic->settleGate = std::make_shared<async::Gate>();
        ASSERT_TRUE(harness->click(QStringLiteral("roster-chip-refresh")));
        ASSERT_TRUE(test::waitUntil([&] {
            auto* line = harness->find<QLabel>(QStringLiteral("roster_import_status"));
            return line && line->text() == QStringLiteral("Loading the shared Tessaly roster...");
        }));
        logic->settleGate->open();
        ASSERT_TRUE(test::waitUntil([&] {
            auto* line = harness->find<QLabel>(QStringLiteral("roster_import_status"));
            return line && line->text() == QString::fromUtf8(k.status);
        })) << k.status;
        EXPECT_FALSE(d.controller().state().sharedRosterRefreshing);
        // Looked up again after the wait, so the check does not rest on a label from before a
        // redraw. The accessible name has to carry the same text as the label.
        auto* line = harness->find<QLabel>(QStringLiteral("roster_import_status"));
        EXPECT_EQ(line->accessibleName(), QString::fromUtf8(k.status));
    }
    // Four statuses, each told once; redraws of the same status stay quiet.
    InstitutionRosterTab* tab = d.rosterTab();
    // The sequence is loading, loaded, loading, failed. The loading text counts twice because
    // another status came between.
    EXPECT_EQ(tab->statusAnnouncements(), 4);
    const int builds = tab->builds();
    for (int i = 0; i < 3; ++i) {
        tab->rebuild();
        test::pump(20);
    }
    // Shows that the rebuilds really took place; without it, an unchanged announcement count could
    // simply mean that nothing was redrawn.
    EXPECT_GT(tab->builds(), builds);
    EXPECT_EQ(tab->statusAnnouncements(), 4);
}
