// The centre dashboard's "Report Card" tab over a real controller: the whole centre's report
// workspace built when the tab shows and again when the centre or its learners change, with the
// library and assessment history sections, its lesson history pushed as a page and its
// assessments evaluating the loaded learner.
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/saved_evaluation_services.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/report_workspace.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/screens/affiliated/institution_dashboard/institution_reports_tab.h"
#include "app/screens/report_cards/report_management_workspace.h"
#include "app/ui/navigator.h"
#include "plugins/memory_secure_storage.h"
#include "tests/centre/day_tabs_fixture.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// The tests drive the tab only through the controller: they change mutableState(), call
// notifyChanged(), and then read the tab's build count and the workspace it holds. showTab() has
// to run first, since it opens the controller and fills nav and tab.
class ReportsTabTest : public DayTabsTest {
protected:
    // The widgets go before the base fixture does, because the tab holds a reference to the
    // controller that the base set up. The pump lets events already queued run out while that
    // controller still exists.
    void TearDown() override {
        harness.reset();
        pump(20);
        DayTabsTest::TearDown();
    }

    // The report service over clients of the fake gateway; nothing here is sent anywhere else.
    std::shared_ptr<report_cards::ReportManagementService> service() {
        api::NodeApiClient::Options o;
        o.config = out.gateway.config();
        o.links = links();
        evaluation::CorvantaStudentApi::Options c;
        c.config = out.gateway.config();
        c.links = links();
        // This client and the evaluation client below each get a token store of their own, but
        // both stores lie over the one storage object, so they see the same saved tokens.
        c.tokens = std::make_shared<TokenStore>(storage);
        c.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        evaluation::EvaluationRemoteApi::Options e;
        e.config = out.gateway.config();
        e.links = links();
        e.tokens = std::make_shared<TokenStore>(storage);
        // The d captured here is the folder's path as a string, a different thing from the d of
        // dependencies declared on the next line. The path is copied, so the lambda does not reach
        // back into the fixture.
        e.reportFolders = [d = folder.path()] { return QStringList{d}; };
        report_cards::ReportManagementDeps d;
        d.repository = std::make_shared<report_cards::ReportCardRepository>(
            std::make_shared<api::NodeApiClient>(o));
        d.corvanta = std::make_shared<evaluation::CorvantaStudentApi>(std::move(c));
        report_cards::ReportCardFileService::Dependencies files;
        // Downloads and documents both land in the temporary folder, and opening a file merely
        // reports success, so a run leaves nothing in the user's own folders and starts no desktop
        // program.
        files.downloadsFolder = [p = folder.path()] { return p; };
        files.documentsFolder = [p = folder.path()] { return p; };
        files.openWithDesktop = [](const QString&) { return true; };
        d.files = std::make_shared<report_cards::ReportCardFileService>(std::move(files));
        d.evaluationReports = std::make_shared<report_cards::CorvantaReportService>(
            std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
        d.readingReports = std::make_shared<report_cards::TessalyReadingReportService>();
        d.skillsTests = std::make_shared<report_cards::TessalyReadingSkillsTestService>();
        d.localSessions = [](QString) -> QCoro::Task<QList<evaluation::EvaluationSession>> {
            co_return {};
        };
        // The results section still goes through the real loadSection(), with a saved read and an
        // online read that both give no rows. The two callbacks are moved into the load, so the
        // section reports and ends the way it does in use, only empty.
        d.results = [](QObject* owner, const QString&, report_cards::ResultsHandler onSection,
                       std::function<void()> onEnd) {
            report_cards::SectionLoad<db::SqlRows> load;
            load.readSaved = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
            load.fetchOnline = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
            load.onSection = std::move(onSection);
            load.onEnd = std::move(onEnd);
            return report_cards::loadSection(owner, std::move(load));
        };
        return std::make_shared<report_cards::ReportManagementService>(std::move(d));
    }

    InstitutionReportsTab* showTab() {
        InstitutionDashboardController& c = open();
        // The second learner has neither slug nor grade. Its number must therefore serve as its
        // key, which is why the tests look for "S-2" beside "ana", and its missing grade is what
        // the assessment test relies on.
        c.mutableState().students = {{{"slug", "ana"}, {"name", "Ana"}, {"school_grade", "Gr 2"}},
                                     {{"studentNumber", "S-2"}, {"name", "Numbered"}}};
        InstitutionReportsTab::Services s;
        s.reports = std::make_shared<report_cards::ReportCardServices>();
        s.evaluations = std::make_shared<evaluation::SavedEvaluationServices>();
        // The service is made on demand, not here, so the fixture must outlive the tab that holds
        // this function.
        s.makeService = [this] { return service(); };
        auto* navigator = new app::Navigator(
            [this](const app::RouteSettings& route) -> QWidget* {
                const QVariantMap a = route.arguments.toMap();
                // A pushed route is kept as one line of name, studentId and lessonHistoryOnly, for
                // example "/reportCard|ana|true". An argument that was not given leaves its part
                // empty, so a lost argument shows up in the comparison.
                routes << route.name + u'|' + a.value("studentId").toString() + u'|' +
                              a.value("lessonHistoryOnly").toString();
                return new QWidget;
            },
            [](const QString&, const QVariantMap&) -> QWidget* { return new QWidget; });
        harness = std::make_unique<WidgetHarness>(navigator, QSize(1280, 720));
        nav = navigator;
        // The builder both makes the tab and records it in the fixture, so tab is null until the
        // navigator has run it. Capturing c by reference is sound after this method returns,
        // because c names the controller itself and not a local object.
        nav->push([this, &c, s] { return tab = new InstitutionReportsTab(c, s); });
        pump(10);
        return tab;
    }

    QStringList workspaceSlugs() const {
        // This local list hides the fixture's own out for the length of the method. With no
        // workspace built the result is an empty list, not a failure.
        QStringList out;
        if (tab->workspace())
            for (const report_cards::ReportStudent& l : tab->workspace()->state()->learners())
                out << l.slug();
        return out;
    }

    std::shared_ptr<plugins::MemorySecureStorage> storage =
        std::make_shared<plugins::MemorySecureStorage>();
    // The directory is removed with the fixture, together with whatever the services wrote into
    // it.
    QTemporaryDir folder;
    std::unique_ptr<WidgetHarness> harness;
    // nav and tab are plain pointers for looking at the widgets; the fixture never deletes through
    // them, and they must not be used once the harness is gone.
    app::Navigator* nav = nullptr;
    InstitutionReportsTab* tab = nullptr;
    QStringList routes;
};

TEST_F(ReportsTabTest, TheWorkspaceIsBuiltWhenShownAndAgainForNewLearnersOrAnotherCentre) {
    showTab();
    InstitutionDashboardController& c = *controller;
    // Having learners and being pushed is not enough to build the workspace; the count stays at
    // zero until the report tab becomes the current one.
    EXPECT_EQ(tab->builds(), 0);
    c.mutableState().currentTab = kReportCardTab;
    c.notifyChanged();
    // These two checks stop the test on failure, since everything after them reads through the
    // workspace pointer.
    ASSERT_EQ(tab->builds(), 1);
    ASSERT_NE(tab->workspace(), nullptr);
    EXPECT_EQ(workspaceSlugs(), (QStringList{"ana", "S-2"})) << "the loaded learners, in order";
    EXPECT_EQ(tab->workspace()->property("franchiseId").toString(), kCentre);
    auto* title = tab->workspace()->findChild<QLabel*>(QStringLiteral("workspace-title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Report Cards & Assessments");
    auto* library = tab->workspace()->findChild<QToolButton*>(QStringLiteral("workspace-library"));
    auto* history = tab->workspace()->findChild<QToolButton*>(QStringLiteral("workspace-history"));
    ASSERT_NE(library, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(library->text().endsWith("Saved report library && uploaded PDFs"))
        << "its \"&\" shown, not taken for a shortcut";
    EXPECT_TRUE(history->text().endsWith("Saved assessment history"));

    // The changes are cumulative: each starts from the state the one before left, and builds is
    // the running total since the tab was made, not the number added by that row. Moving or
    // removing a row shifts the expectations of those after it.
    struct Change {
        const char* name;
        std::function<void()> apply;
        int builds;
        QStringList slugs;
        QString centre;
    };
    const Change changes[] = {
        {"nothing changed", [] {}, 1, {"ana", "S-2"}, kCentre},
        {"a learner loaded while another tab shows",
         [&] {
             c.mutableState().currentTab = kRosterTab;
             // Ben is added while the roster tab is current, so the workspace keeps its old two
             // learners and the count stays at 1. The next row only returns to the report tab, and
             // that brings the count to 2 with ben listed.
             c.mutableState().students.append({{"slug", "ben"}, {"name", "Ben"}});
         },
         1,
         {"ana", "S-2"},
         kCentre},
        {"the tab shown again",
         [&] { c.mutableState().currentTab = kReportCardTab; },
         2,
         {"ana", "S-2", "ben"},
         kCentre},
        {"a learner renamed",
         [&] { c.mutableState().students[2].insert("name", "Benjamin"); },
         3,
         {"ana", "S-2", "ben"},
         kCentre},
        {"another centre",
         [&] { c.mutableState().franchiseId = QStringLiteral("other-centre"); },
         4,
         {"ana", "S-2", "ben"},
         QStringLiteral("other-centre")},
        {"away and back, nothing changed",
         [&] {
             c.mutableState().currentTab = kRosterTab;
             // This extra notification lets the tab notice that it was left before the loop's own
             // one brings it back. The count stays at 4, so being shown again does not rebuild a
             // workspace whose centre and learners are the same.
             c.notifyChanged();
             c.mutableState().currentTab = kReportCardTab;
         },
         4,
         {"ana", "S-2", "ben"},
         QStringLiteral("other-centre")},
    };
    for (const Change& change : changes) {
        change.apply();
        c.notifyChanged();
        // The events get a moment to run before the count is read, so a rebuild that was merely
        // queued would be counted too.
        pump(5);
        EXPECT_EQ(tab->builds(), change.builds) << change.name;
        EXPECT_EQ(workspaceSlugs(), change.slugs) << change.name;
        EXPECT_EQ(tab->workspace()->property("franchiseId").toString(), change.centre)
            << change.name;
    }
}

TEST_F(ReportsTabTest, LessonHistoryIsAPageAndAssessmentsEvaluateTheLoadedLearner) {
    showTab();
    controller->mutableState().currentTab = kReportCardTab;
    controller->notifyChanged();
    ASSERT_NE(tab->workspace(), nullptr);
    report_cards::ReportWorkspace* state = tab->workspace()->state();
    // The list is copied, so the learners used below stay valid even if the workspace's state
    // changes its own list meanwhile.
    const QList<report_cards::ReportStudent> learners = state->learners();
    ASSERT_EQ(learners.size(), 2);

    // Emitting the state's signal stands in for the user's click. The route is awaited because the
    // page may be pushed in a later turn of the event loop.
    emit state->openReportCard(learners[0]);
    ASSERT_TRUE(waitUntil([&] { return routes.size() == 1; }));
    EXPECT_EQ(routes[0], "/reportCard|ana|true");

    // The answer is set before the signal goes out, since the evaluation asks for it on the way to
    // starting a journey.
    evaluationAnswer = true;
    emit state->openAssessments(learners[0]);
    ASSERT_TRUE(waitUntil([&] { return journeys.size() == 1; }));
    EXPECT_EQ(evaluationsAsked, QStringList{"Ana|ana"});
    EXPECT_EQ(journeys, QStringList{"2|ana"}) << "the grade of the loaded learner's map";
    // A learner known only by its number is evaluated from its own map.
    emit state->openAssessments(learners[1]);
    // Both lists grow across the two learners, so this waits for the second entry and the checks
    // below read the last one.
    ASSERT_TRUE(waitUntil([&] { return journeys.size() == 2; }));
    EXPECT_EQ(evaluationsAsked.back(), "Numbered|S-2");
    // Ana's "Gr 2" gave the journey grade 2; this learner's map has no grade, and the journey
    // starts with 1.
    EXPECT_EQ(journeys.back(), "1|S-2");
}

} // namespace
