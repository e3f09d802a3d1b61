// The centre dashboard's Students and Catch up tabs on screen, over the real facade, roster
// logic, database file and outbox, under a navigator whose lesson page the test closes: the
// tiles' tour keys, the search emptied by a refresh, Play from a tile and a pill, the bins, a
// class catch-up started from the board and finished, and a learner's reports, dashboard and
// evaluation opened from the board, a pill and a tile.
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/screens/affiliated/institution_dashboard/institution_catchup_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_reports_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_students_tab.h"
#include "app/screens/report_cards/student_reports_page.h"
#include "app/ui/navigator.h"
#include "app/widgets/roster_card.h"
#include "tests/centre/day_tabs_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// Fixture that puts the whole dashboard on a navigator inside a widget harness. A test first
// stores learners, roster rows and catch-ups and sets the reachability flag and the optional
// services, then calls show(), since the screen takes those services when it is built. After that
// it works the widgets and reads the results from the recorded lists, the dashboard's state or the
// database.
class DayTabsScreen : public DayTabsTest {
protected:
    void TearDown() override {
        // The widgets go first: their services hold lambdas that capture this fixture and read its
        // clock, preferences and outbox, so they must not outlive what the base class takes down.
        // The pump in between gives work still queued in the event loop a turn while those members
        // exist.
        harness.reset();
        pump(20);
        DayTabsTest::TearDown();
    }

    // Wires the services, pushes the dashboard as the navigator's first page and returns it. It
    // can be called again in one test once the harness has been reset, as the Report Card test
    // does to open the screen with other services.
    InstitutionDashboard* show(QSize size = {1280, 720}) {
        auto centre = std::make_shared<CentreDashboardServices>();
        // The base class's make() keeps the new facade at the back of its own list, while the
        // dashboard needs to own it. The pointer is moved out and the emptied entry popped, so the
        // list is left as it was and the facade has one owner.
        centre->makeFacade = [this] {
            CentreTest::make();
            std::unique_ptr<InstitutionDashboardFacade> f = std::move(facades.back());
            facades.pop_back();
            return f;
        };
        TimetableControllerRegistry::Deps t;
        // This coroutine lambda captures nothing. Captures live in the closure and not in the
        // coroutine frame, so one added here would have to stay alive for as long as the task may
        // be suspended.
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
            // The pointer is copied when the repository is made, so pointing prefs at something
            // else later would not reach a repository that already exists.
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<TimetableRepository>(std::move(r));
        };
        // Reads nowMs at each call, so a test that changes the field moves the timetable's clock
        // without building the screen again.
        t.clockMs = [this] { return nowMs; };
        centre->timetables = std::make_shared<TimetableControllerRegistry>(std::move(t));

        auto s = std::make_shared<InstitutionDashboardScreenServices>();
        s->centre = centre;
        s->makeRosterLogic = standardRosterLogic(rosterServices());
        s->learnerComponents =
            std::make_shared<widgets::LearnerComponentServices>(components.services());
        s->now = [this] { return now; };
        // The callback is dropped and a bare object handed back as the timer, so nothing scheduled
        // through this service fires by itself. Refreshes in these tests come from what the test
        // does.
        s->timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        s->day = dayServices();
        s->reports = reports;
        s->evaluations = evaluations;

        // The navigator gets two builders: the first answers named routes, the second answers
        // screens opened by name with options. Both record what they were asked for before they
        // return an empty page, so a test can check the request without the real screen.
        auto* navigator = new app::Navigator(
            [this](const app::RouteSettings& route) -> QWidget* {
                // Only the lesson route is answered; any other route name gets no page and leaves
                // no entry in lessons.
                if (route.name != QStringLiteral("/play"))
                    return nullptr;
                lessons << route.arguments.toMap();
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("lesson-stub"));
                return page;
            },
            [this](const QString& name, const QVariantMap& options) -> QWidget* {
                // Flattens the request to name, learner slug and the centre flag, as in
                // "StudentDashboard|ana|true". An option that was not passed reads as empty text,
                // so the reports page gives "StudentReportsPage|ana|".
                screensOpened << name + u'|' +
                                     options.value("studentData").toMap().value("slug").toString() +
                                     u'|' + options.value("openedByCentre").toString();
                screenOptions << options;
                return new QWidget;
            });
        harness = std::make_unique<WidgetHarness>(navigator, size);
        // A plain pointer, set afresh by each show(); do not use it between a harness reset and
        // the next show().
        nav = navigator;
        InstitutionDashboardController::Args args;
        args.franchiseId = kCentre;
        args.franchiseName = QStringLiteral("Hillcrest");
        // The dashboard is made inside the builder, so the member is filled only once the
        // navigator has run it.
        nav->push([this, s, args] {
            dashboard = new InstitutionDashboard(s, args);
            return dashboard;
        });
        pump(10);
        return dashboard.data();
    }

    // Writes the learners straight into the controller's state, past the facade and the database,
    // then notifies so that the tabs redraw. For "ana" the row is slug ana, name ANA, level 2 and
    // nothing else, so any further detail a test sees must come from a saved row. A later load may
    // replace these rows.
    void setLearners(const QStringList& slugs) {
        InstitutionDashboardState& s = dashboard->controller().mutableState();
        s.students.clear();
        for (const QString& slug : slugs)
            s.students.append({{QStringLiteral("slug"), slug},
                               {QStringLiteral("name"), slug.toUpper()},
                               {QStringLiteral("online_level"), QStringLiteral("2")}});
        dashboard->controller().notifyChanged();
    }

    // Selects the Students tab and waits up to three seconds for tiles to be built. A timeout is
    // not reported here: the tab is returned either way, and null means the dashboard has no such
    // tab, so callers assert on the pointer and then on what they need.
    InstitutionStudentsTab* studentsOnScreen() {
        dashboard->selectTab(kStudentsTab);
        InstitutionStudentsTab* tab = dashboard->studentsTab();
        if (tab)
            waitUntil(
                [&] {
                    // The panel is asked for again on each poll because it may not exist yet when
                    // the tab is first selected.
                    return tab->panel() &&
                           !tab->panel()
                                ->findChildren<QWidget*>(QRegularExpression("^student-tile-.+"))
                                .isEmpty();
                },
                3000);
        return tab;
    }

    // A learner placed on the shown day, on the device and in the back-end's copy that a pull
    // brings.
    void placeOnRoster(const QString& slot, const QString& slug) {
        // The weekday is fixed to Mon, so it has to agree with kDay if that constant is changed.
        out.tmp.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, week_day, slot, "
                                    "student_slug, teaching_space_slug, class_session_slug) "
                                    "VALUES (?, ?, 'Mon', ?, ?, '', '')"),
                     {kCentre, kDay, slot, slug});
        out.gateway.setRosterDay(
            kCentre, kDay,
            Json{{"rows", Json::array({{{"slot", json::toStd(slot)},
                                        {"student_slug", json::toStd(slug)}}})}});
    }

    // The tile a key's control sits in, by its object name.
    static QString tileOf(const onboarding::TargetKey& key) {
        // Climbs from the control to the first ancestor named for a learner. Parts inside a tile
        // share the prefix, so their names are ruled out, or "card" could be taken for a slug. The
        // prefix is 13 characters long, so "student-tile-ana" yields "ana"; a key without a widget
        // yields "(none)".
        for (QWidget* w = key.widget(); w; w = w->parentWidget())
            if (w->objectName().startsWith(QStringLiteral("student-tile-")) &&
                w->objectName() != QStringLiteral("student-tile-actions") &&
                w->objectName() != QStringLiteral("student-tile-subtitle") &&
                w->objectName() != QStringLiteral("student-tile-card"))
                return w->objectName().mid(13);
        return QStringLiteral("(none)");
    }

    // Set before show(): the Report Card tab and Evaluate's services.
    std::shared_ptr<const report_cards::ReportCardServices> reports;
    std::shared_ptr<const evaluation::SavedEvaluationServices> evaluations;
    Components components;
    std::unique_ptr<WidgetHarness> harness;
    app::Navigator* nav = nullptr;
    // Clears itself when the page is deleted, so after a harness reset it reads as null and does
    // not dangle.
    QPointer<InstitutionDashboard> dashboard;
    // One argument map for each lesson opened, in order; tests wait on the size to know that a
    // Play got through.
    QList<QVariantMap> lessons;
    QStringList screensOpened;
    // The full options, at the same index as the line in screensOpened. They are kept because some
    // hold callbacks that a test calls as the opened screen would.
    QList<QVariantMap> screenOptions;
};

} // namespace

// Follows the keys through a search and back, using tilesBuilt() to tell a reused tile from a new
// one. The count stays at three while the contents are the same and rises by one when a single row
// changes.
TEST_F(DayTabsScreen, OnlyTheFirstTileBearsTheTourKeysAlsoAfterASearch) {
    show();
    setLearners({"ana", "ben", "cid"});
    InstitutionStudentsTab* tab = studentsOnScreen();
    ASSERT_NE(tab, nullptr);
    // Held by reference, so the checks after the search read the keys as the tab has them then and
    // not a copy from before it.
    const StudentsTourKeys& keys = tab->tourKeys();
    EXPECT_EQ(tileOf(keys.play), "ana");
    EXPECT_EQ(tileOf(keys.remove), "ana");
    EXPECT_EQ(tileOf(keys.dashboard), "ana");
    EXPECT_EQ(tileOf(keys.evaluate), "ana");
    EXPECT_EQ(tileOf(keys.tile), "ana");

    ASSERT_NE(tab->searchField(), nullptr);
    tab->searchField()->setText(QStringLiteral("cid"));
    // The filtered rows and the moved key are waited for separately, since the tiles may catch up
    // only after the row list has changed.
    ASSERT_TRUE(waitUntil([&] { return tab->shownRows().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return tileOf(keys.play) == QStringLiteral("cid"); }))
        << "the search put cid first";
    EXPECT_EQ(tileOf(keys.tile), "cid");
    EXPECT_EQ(tab->searchField()->text(), "cid") << "the field keeps its text across the rebuild";

    // Back to every learner: the tiles shown before come back, visible, ana first again.
    tab->searchField()->clear();
    ASSERT_TRUE(waitUntil([&] { return tileOf(keys.play) == QStringLiteral("ana"); }));
    // The tile on screen: a replaced one may still wait, hidden, to be dropped.
    const auto tileNamed = [&](const QString& key) -> QWidget* {
        // Two tiles may bear the same name for a moment, so the visible one is preferred. If none
        // is visible yet the first is returned, which lets the caller go on waiting for it to
        // appear.
        const auto tiles =
            tab->panel()->findChildren<QWidget*>(QStringLiteral("student-tile-") + key);
        for (QWidget* tile : tiles)
            if (tile->isVisible())
                return tile;
        return tiles.isEmpty() ? nullptr : tiles.first();
    };
    for (const char* key : {"ana", "ben", "cid"}) {
        QWidget* tile = tileNamed(QString::fromLatin1(key));
        ASSERT_NE(tile, nullptr) << key;
        EXPECT_TRUE(waitUntil([&] { return tile->isVisible(); })) << key;
    }
    EXPECT_EQ(tab->tilesBuilt(), 3) << "no tile built twice for the same contents";

    // A learner whose row changed is drawn anew.
    setLearners({"ana", "ben", "cid"});
    InstitutionDashboardState& st = dashboard->controller().mutableState();
    // Index 1 is ben, as setLearners keeps the order it is given. Only the level changes, from 2
    // to 5, so the other two rows stay equal to those already drawn.
    st.students[1].insert(QStringLiteral("online_level"), QStringLiteral("5"));
    dashboard->controller().notifyChanged();
    // The tile is looked up anew on each poll: the redraw replaces ben's tile, so a pointer taken
    // earlier would keep showing the old subtitle.
    ASSERT_TRUE(waitUntil([&] {
        auto* subtitle =
            tileNamed("ben")
                ? tileNamed("ben")->findChild<QLabel*>(QStringLiteral("student-tile-subtitle"))
                : nullptr;
        return subtitle && subtitle->isVisible() && subtitle->text().contains("Level 5");
    }));
    // Three from the start plus ben's new one. Setting the same three learners again just before
    // added none.
    EXPECT_EQ(tab->tilesBuilt(), 4);
}

TEST_F(DayTabsScreen, ARefreshEmptiesTheSearchField) {
    // The same two learners are stored on the device and in the gateway's answer, so a reload
    // gives two rows whichever side it reads.
    saveLearner({{"slug", "ana"}, {"name", "Ana"}});
    saveLearner({{"slug", "ben"}, {"name", "Ben"}});
    gatewayLearners = {Json{{"slug", "ana"}, {"name", "Ana"}},
                       Json{{"slug", "ben"}, {"name", "Ben"}}};
    show();
    runTask(dashboard->controller().loadStudentsByFranchise());
    InstitutionStudentsTab* tab = studentsOnScreen();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tab->shownRows().size() == 2; }));
    tab->searchField()->setText(QStringLiteral("be"));
    ASSERT_TRUE(waitUntil([&] { return tab->shownRows().size() == 1; }));

    QToolButton* refresh = tab->panel()->refreshButton();
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    // Both conditions are needed: an empty field alone would not show that the filter had been
    // lifted from the rows.
    EXPECT_TRUE(waitUntil(
        [&] { return tab->searchField()->text().isEmpty() && tab->shownRows().size() == 2; }));
}

TEST_F(DayTabsScreen, PlayFromATileAndFromAPillOpensTheLessonAndItsEndReloadsTheLearners) {
    // The reading speed is only on the saved row, as setLearners puts no such field in the state.
    // Finding 150 in the lesson's overrides therefore shows that Play read the database and not
    // the tile's row.
    saveLearner({{"slug", "ana"}, {"name", "Ana"}, {"online_reading_speed", 150}});
    placeOnRoster("08:15", "ana");
    show();
    setLearners({"ana"});
    InstitutionStudentsTab* tab = studentsOnScreen();
    ASSERT_NE(tab, nullptr);
    auto* play = qobject_cast<QAbstractButton*>(tab->tourKeys().play.widget());
    ASSERT_NE(play, nullptr);
    play->click();
    ASSERT_TRUE(waitUntil([&] { return lessons.size() == 1; }));
    EXPECT_EQ(lessons[0].value("slug").toString(), "ana");
    EXPECT_EQ(lessons[0].value("franchiseId").toString(), kCentre);
    EXPECT_EQ(lessons[0].value("lessonOverrides").toMap().value("readingWpm").toInt(), 150)
        << "the saved row's settings";
    // Taken while the lesson is still open, so only a load that follows its closing can raise the
    // count.
    const int lists = learnerLists;
    // Closing with a result stands for a finished lesson. The pop without one further down stands
    // for leaving by the back action, and the dashboard must tell the two apart.
    ASSERT_TRUE(nav->pop(true));
    EXPECT_TRUE(waitUntil([&] { return learnerLists > lists; }));

    // The pill's Play on the roster.
    dashboard->selectTab(kRosterTab);
    ASSERT_TRUE(waitUntil([&] {
        return dashboard->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-pill-ana"));
    }));
    QWidget* pill = dashboard->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-pill-ana"));
    QAbstractButton* pillPlay = nullptr;
    // The pill's buttons are told apart by their tooltips, so rewording "Play" would make this
    // search come up empty.
    for (auto* b : pill->findChildren<QAbstractButton*>())
        if (b->toolTip() == QStringLiteral("Play"))
            pillPlay = b;
    ASSERT_NE(pillPlay, nullptr);
    pillPlay->click();
    ASSERT_TRUE(waitUntil([&] { return lessons.size() == 2; }));
    EXPECT_EQ(lessons[1].value("slug").toString(), "ana");
    const int before = learnerLists;
    ASSERT_TRUE(nav->pop()) << "back: no result";
    // There is no condition to wait for when nothing should happen, so the loop runs for a while
    // to give an unwanted reload the chance to show up.
    pump(100);
    EXPECT_EQ(learnerLists, before) << "the back action changes nothing";
}

// With the gateway out of reach, changes stay in the outbox table, where the test can read them.
// The path goes from a drop on the bin to a request with status assigned, on to the board's start
// button and the lesson, and ends with status completed.
TEST_F(DayTabsScreen, TheBinsMarkAndTheBoardStartsAndFinishesTheClassCatchup) {
    out.unreachable = true;
    saveLearner({{"slug", "ana"}, {"name", "Ana"}});
    placeOnRoster("08:15", "ana");
    show();
    setLearners({"ana"});
    ASSERT_TRUE(waitUntil([&] {
        return dashboard->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-pill-ana"));
    }));
    // Calls the handler that a drop on the bin would reach, so no mouse drag has to be played out.
    dashboard->rosterTab()->card()->inputs().onCatchUpDrop(1, QStringLiteral("ana"));
    ASSERT_TRUE(waitUntil([&] {
        return sqlite(QStringLiteral("SELECT count(*) FROM sync_queue WHERE op = "
                                     "'ROSTER_CATCHUP'")) == QStringList{"1"};
    }));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT target || '|' || status FROM catchup_requests")),
              QStringList{"center|assigned"});

    dashboard->selectTab(kCatchupTab);
    ASSERT_NE(dashboard->catchupTab(), nullptr);
    QAbstractButton* start = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Looked up on each poll because the row appears only after the board has loaded. The
            // pointer from the last successful poll is the one clicked below.
            start = dashboard->catchupTab()->findChild<QAbstractButton*>(
                QStringLiteral("catchup-row-start"));
            return start && start->isVisible();
        },
        5000))
        << "the board shows the class row";
    start->click();
    ASSERT_TRUE(waitUntil([&] { return lessons.size() == 1; }));
    EXPECT_EQ(lessons[0].value("slug").toString(), "ana");
    // The result is what completes the request; this test does not touch the status itself.
    ASSERT_TRUE(nav->pop(true));
    EXPECT_TRUE(waitUntil([&] {
        return sqlite(QStringLiteral("SELECT status FROM catchup_requests")) ==
               QStringList{"completed"};
    }));
    // The pattern takes in every operation that begins with CATCHUP_COMPLETE, so comparing with a
    // one-item list also shows that no second completion was queued. The entity id joins slug, day
    // and the slot given to placeOnRoster: ana, 2024-05-06 and 08:15.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT op || '|' || entity_id FROM sync_queue WHERE op LIKE "
                                    "'CATCHUP_COMPLETE%'")),
              QStringList{"CATCHUP_COMPLETE_LOCAL|ana|2024-05-06|08:15"});
}

// Goes through the entries one after another and closes each opened screen before the next step.
// Because screensOpened grows by one each time, the expected size tells a new screen from an
// earlier one.
TEST_F(DayTabsScreen, TheBoardPillAndTileOpenALearnersReportsDashboardAndEvaluation) {
    out.unreachable = true;
    saveLearner({{"slug", "ana"}, {"name", "Ana"}});
    placeOnRoster("08:15", "ana");
    show();
    setLearners({"ana"});
    ASSERT_TRUE(waitUntil([&] {
        return dashboard->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-pill-ana"));
    }));
    // The pill's Edit: the learner's dashboard over its saved row, from the centre.
    QWidget* pill = dashboard->rosterTab()->findChild<QWidget*>(QStringLiteral("roster-pill-ana"));
    QAbstractButton* edit = nullptr;
    for (auto* b : pill->findChildren<QAbstractButton*>())
        if (b->toolTip() == QStringLiteral("Edit"))
            edit = b;
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_TRUE(waitUntil([&] { return screensOpened.size() == 1; }));
    EXPECT_EQ(screensOpened.back(), "StudentDashboard|ana|true");
    ASSERT_TRUE(nav->pop());

    // A home catch-up on the board: its report and details entries.
    dashboard->rosterTab()->card()->inputs().onHomeDrop(1, QStringLiteral("ana"));
    dashboard->selectTab(kCatchupTab);
    QAbstractButton* report = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            report = dashboard->catchupTab()->findChild<QAbstractButton*>(
                QStringLiteral("catchup-row-report"));
            return report && report->isVisible();
        },
        5000))
        << "the board shows the home row";
    report->click();
    ASSERT_TRUE(waitUntil([&] { return screensOpened.size() == 2; }));
    EXPECT_EQ(screensOpened.back(), "StudentReportsPage|ana|");
    // Its assessments evaluate the learner from the dashboard, which has no evaluations here.
    ui::screenArgument(screenOptions.back(), report_cards::kOpenAssessmentsArgument)(
        report_cards::ReportStudent::fromRow({{"slug", "ana"}}));
    // This test leaves the evaluations member null, so the callback ends in a message on the
    // dashboard and opens no screen.
    EXPECT_TRUE(waitUntil([&] {
        return dashboard->lastSnackBar() ==
               QStringLiteral("Evaluations are not available on this computer.");
    }));
    ASSERT_TRUE(nav->pop());
    auto* details =
        dashboard->catchupTab()->findChild<QAbstractButton*>(QStringLiteral("catchup-row-learner"));
    ASSERT_NE(details, nullptr);
    details->click();
    ASSERT_TRUE(waitUntil([&] { return screensOpened.size() == 3; }));
    EXPECT_EQ(screensOpened.back(), "StudentDashboard|ana|true");
    ASSERT_TRUE(nav->pop());

    // The tile's Evaluate.
    dashboard->showDashboardSnackBar(QStringLiteral("-"));
    InstitutionStudentsTab* tab = studentsOnScreen();
    ASSERT_NE(tab, nullptr);
    auto* evaluate = qobject_cast<QAbstractButton*>(tab->tourKeys().evaluate.widget());
    ASSERT_NE(evaluate, nullptr);
    evaluate->click();
    // The bar was overwritten with a dash before the tile was used, so the same text from the
    // reports step cannot satisfy this wait.
    EXPECT_TRUE(waitUntil([&] {
        return dashboard->lastSnackBar() ==
               QStringLiteral("Evaluations are not available on this computer.");
    }));
}

// Opens the screen twice, without and with the services, and checks that the second page stays
// unbuilt while another tab is showing.
TEST_F(DayTabsScreen, TheReportCardTabHoldsTheWorkspaceOnlyWithItsServicesAndBuildsItWhenShown) {
    show();
    EXPECT_EQ(qobject_cast<InstitutionReportsTab*>(dashboard->tabPage(kReportCardTab)), nullptr)
        << "a stand-in without the report services";
    // The services are handed over while show() builds the screen, so setting them on an open
    // dashboard would change nothing. The first screen is closed before the second is made.
    harness.reset();
    pump(20);
    // Empty service objects are enough, since the workspace that would call them is never built
    // here.
    reports = std::make_shared<report_cards::ReportCardServices>();
    evaluations = std::make_shared<evaluation::SavedEvaluationServices>();
    show();
    auto* page = qobject_cast<InstitutionReportsTab*>(dashboard->tabPage(kReportCardTab));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dashboard->reportsTab(), page);
    EXPECT_EQ(dashboard->header()->tabs()[kReportCardTab]->label(), "Report Card");
    // Changes the learners while the tab is out of sight, which would bring on a build if the page
    // reacted to every notification.
    setLearners({"ana", "ben"});
    pump(20);
    EXPECT_EQ(page->builds(), 0) << "nothing is asked for until the tab shows";
    EXPECT_EQ(page->workspace(), nullptr);
}

TEST_F(DayTabsScreen, TheToursRevealPlacesACatchupSectionTheListHasNotReached) {
    // Saved lessons fill the first sections well past the fold as the board first shows.
    out.unreachable = true;
    // Twelve rounds of one home and one class request make 24 open ones, home0 to home11 and
    // class0 to class11, so the finished class section starts far down the list.
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i);
        for (const bool home : {true, false})
            runTask(out.tmp.helper().addCatchupRequest(
                kCentre, kDay, QStringLiteral("14:00"), QLatin1String(home ? "home" : "class") + n,
                false, home, QLatin1String(home ? "home" : "center")));
    }
    // Added as an open class request like the others and then set to completed in the table, which
    // makes it the only entry in the finished class list. All of this has to be stored before
    // show().
    runTask(out.tmp.helper().addCatchupRequest(kCentre, kDay, QStringLiteral("15:00"),
                                               QStringLiteral("zed"), false, false,
                                               QStringLiteral("center")));
    out.tmp.exec(QStringLiteral("UPDATE catchup_requests SET status = 'completed' WHERE "
                                "student_slug = 'zed'"));
    show();
    dashboard->selectTab(kCatchupTab);
    InstitutionCatchupBoard* board = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            board = dashboard->catchupTab()->section()->board();
            return board && board->lists().doneClass.size() == 1 && board->panel()->isVisible();
        },
        5000));
    pump(20);
    const onboarding::TargetKey done = dashboard->tourTargets().catchupClassDone;
    // Cards are counted from zero, so this is the fourth. The card already exists as a widget but
    // is not yet inside the scrolled content, which the next checks confirm before the reveal.
    QWidget* card = board->cards().value(3);
    ASSERT_EQ(done.widget(), card);
    ASSERT_FALSE(board->panel()->widget()->isAncestorOf(card)) << "below what the list built";

    runTask(dashboard->tourController()->reveal(done));
    // Must hold before the mapping below, because mapTo() needs the viewport to be an ancestor of
    // the card.
    ASSERT_TRUE(board->panel()->widget()->isAncestorOf(card));
    // The card's top left corner in viewport coordinates. A y from 0 up to, but not including, the
    // viewport's height puts the top edge on screen; the lower part may still run past the fold.
    const QPoint at = card->mapTo(board->panel()->viewport(), QPoint(0, 0));
    EXPECT_GE(at.y(), 0);
    EXPECT_LT(at.y(), board->panel()->viewport()->height()) << "scrolled into view";
}
