/*
 * Sets up a centre for the tests of the day's tabs and records what the dashboard asks of the
 * screens around it. SetUp prepares the gateway's answers and the catch-up providers, open() joins
 * them with the roster services and hooks into a controller, and TearDown takes it apart in the
 * opposite order. The hooks and service lambdas read the fixture's members when called, so a test
 * may change an answer, the clock or the scope after open(). placeDay works on the controller and
 * needs open() first, while saveLearner and sqlite need only the database.
 */
#pragma once

// A centre dashboard's controller with its learners tab, lessons and catch-up tab over the real
// facade and roster logic: a database file, the outbox to the fake gateway, the catch-up
// providers over the fake gateway's application API, and the screen's pages and questions
// replaced by recorders. Texts are the dashboard's English ones.

#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/features/affiliated/institution_dashboard/dashboard/catchup_tab.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"
#include "app/features/affiliated/institution_dashboard/dashboard/lesson_start.h"
#include "app/features/affiliated/institution_dashboard/dashboard/standard_roster_logic.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"
#include "app/features/affiliated/institution_dashboard/providers/completed_catchup_providers.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/features/report_cards/report_card_tables.h"
#include "app/screens/affiliated/institution_dashboard/institution_day_copy.h"
#include "app/session/session_storage.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/coro.h"

#include <QPointer>
#include <QProcess>
#include <gtest/gtest.h>

namespace tessaly::test {

// The lambdas given to the controller and providers hold this, so neither may outlive the fixture.
class DayTabsTest : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        useMemoryStore = true;
        // The profile names the same centre as the session, the saved learners and the
        // controller's arguments below.
        out.gateway.setProfile(Json{{"tenantId", "t1"}, {"centreId", json::toStd(kCentre)}});
        // Sends of a day succeed unless a test puts its own handler in place.
        out.gateway.on(FakeGateway::kScheduleDay, [](const FakeGateway::Call&) {
            return FakeResponse::json(200, Json{{"ok", true}});
        });
        api::NodeApiClient::Options o;
        o.config = out.gateway.config();
        o.links = links();
        screens::CatchupProviderDeps d;
        d.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
        // A plain pointer into out, so the providers have to be released before the base fixture
        // goes.
        d.database = &out.tmp.helper();
        // One store serves both the providers and the day services, so both work on the same
        // sections.
        sections = report_cards::databaseSections(out.tmp.helper());
        d.sections = sections;
        // Looked up on each call: a test that changes out.scope changes what the providers see
        // next.
        d.currentSyncScope = [this] { return out.scope; };
        d.resolveSyncScope = [this] { return resolvedScope(out.scope); };
        d.clock = [this] { return now; };
        catchups = std::make_shared<screens::CatchupWorkflowProviders>(d);
        views = std::make_shared<screens::CompletedCatchupProviders>(d);
    }
    void TearDown() override {
        // The controller goes first because it uses the providers, and the pump then lets queued
        // work finish before the base is torn down.
        controller.reset();
        catchups.reset();
        views.reset();
        pump(20);
        CentreTest::TearDown();
    }

    // Takes the scope by value, so the task answers with the scope as it was at the time of the
    // call, whatever the test sets later.
    static QCoro::Task<std::optional<QString>> resolvedScope(std::optional<QString> scope) {
        co_return scope;
    }

    // What the roster logic needs from outside: session, learners and parents are made up here,
    // while the questions about unsent changes and the drain go to the fixture's own outbox
    // service.
    institution::StandardRosterServices rosterServices() {
        institution::StandardRosterServices l;
        l.storedSession = [this]() -> QCoro::Task<SessionData> {
            SessionData s;
            s.isLoaded = true;
            // With signedIn false the session is still loaded and still names its role and centre.
            // Only the sign-in is missing.
            s.isAuthenticated = signedIn;
            s.role = QStringLiteral("franchise");
            s.franchiseId = kCentre;
            co_return s;
        };
        l.appSession = [] { return std::optional<AppSession>(); };
        // Both arguments are ignored, so the same learners come back whichever centre is asked
        // for.
        l.listStudents = [this](std::optional<QString>,
                                QString) -> QCoro::Task<QList<api::StudentDto>> {
            // Lets a test tell a new fetch from a list that was reused.
            ++learnerLists;
            QList<api::StudentDto> list;
            for (const Json& row : gatewayLearners)
                list << api::StudentDto::fromJson(row);
            co_return list;
        };
        l.listFreshParents = []() -> QCoro::Task<QList<repositories::GatewayParent>> {
            co_return QList<repositories::GatewayParent>{};
        };
        l.hasPendingSchedule = [this](QString day, QString centre) {
            return out.service->hasPendingSchedule(std::move(day), std::move(centre));
        };
        l.scheduleRevision = [this] { return out.service->scheduleRevision(); };
        l.drainOutbox = [this] { return out.service->drainPending(50); };
        l.currentSyncScope = [this] { return out.scope; };
        l.sessionIds = [this] { return ids; };
        l.userSlug = [] { return QStringLiteral("me"); };
        return l;
    }

    std::shared_ptr<institution::CentreDayServices> dayServices() {
        auto day = std::make_shared<institution::CentreDayServices>();
        day->catchups = catchups;
        day->catchupViews = views;
        day->students = students;
        // The outbox and preferences are passed as plain pointers and stay owned by the fixture,
        // which is one more reason to drop the controller before them.
        day->outbox = out.service.get();
        day->preferences = prefs.get();
        day->sections = sections;
        day->currentSyncScope = [this] { return out.scope; };
        day->resolveSyncScope = [this] { return resolvedScope(out.scope); };
        return day;
    }

    institution::CentreDayHooks hooks() {
        institution::CentreDayHooks h;
        h.playLesson = [this](QVariantMap arguments) -> QCoro::Task<bool> {
            // Recorded before the answer is given, so a lesson that is not completed is in the
            // list too.
            played << arguments;
            const bool done = lessonCompleted;
            co_return done;
        };
        h.openStudentDashboard = [this](QVariantMap learner) -> QCoro::Task<void> {
            opened << learner;
            co_return;
        };
        h.confirmDeleteStudent = [this](QString name) -> QCoro::Task<bool> {
            askedDelete << name;
            const bool yes = confirm;
            co_return yes;
        };
        h.confirmRemoveLessons = [this](int count, bool allDone) -> QCoro::Task<bool> {
            // Keeps the count and the kind of question: three lessons with allDone true give
            // "3|clear", two with it false give "2|remove".
            askedRemove << QStringLiteral("%1|%2").arg(count).arg(allDone ? "clear" : "remove");
            const bool yes = confirm;
            co_return yes;
        };
        return h;
    }

    // Evaluate and a learner's pages, recorded: the evaluations dialog answers
    // evaluationAnswer after whileAsking ran.
    institution::LearnerPageHooks pageHooks() {
        institution::LearnerPageHooks h;
        h.showEvaluations = [this](QString name, QString id) -> QCoro::Task<std::optional<bool>> {
            evaluationsAsked << name + u'|' + id;
            // Runs after the question is recorded and before evaluationAnswer is read, so it can
            // change the controller's state, or the answer itself, as if that happened while the
            // dialog was open. An empty function is skipped.
            if (whileAsking)
                whileAsking();
            const std::optional<bool> answer = evaluationAnswer;
            co_return answer;
        };
        h.toEvaluate = [this](int grade, QString id) -> QCoro::Task<void> {
            // Grade 3 and id "a1" are kept as "3|a1".
            journeys << QString::number(grade) + u'|' + id;
            co_return;
        };
        h.openReports = [this](QVariantMap learner) { reportsOpened << learner; };
        h.openStudentDashboard = [this](QVariantMap learner) -> QCoro::Task<void> {
            // Goes into the same list as the hook of that name in hooks(), so opened does not tell
            // which of the two was used.
            opened << learner;
            co_return;
        };
        return h;
    }

    // The controller, built and started; its after-frame steps are not run.
    institution::InstitutionDashboardController& open() {
        auto services = std::make_shared<institution::CentreDashboardServices>();
        services->makeFacade = [this] {
            CentreTest::make();
            // Takes the facade that make() left at the back and then pops the emptied entry.
            std::unique_ptr<institution::InstitutionDashboardFacade> f = std::move(facades.back());
            facades.pop_back();
            return f;
        };
        institution::TimetableControllerRegistry::Deps t;
        t.identity = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        t.makeRepository = [this] {
            api::NodeApiClient::Options o;
            o.config = out.gateway.config();
            o.links = links();
            institution::TimetableRepository::Deps r;
            r.api = std::make_shared<api::NodeBackendApi>(std::make_shared<api::NodeApiClient>(o));
            r.scopeResolver = []() -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            };
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<institution::TimetableRepository>(std::move(r));
        };
        // The registry's clock is nowMs and the controller's is now. They are separate members, so
        // a test that moves one has to move the other itself if both matter.
        t.clockMs = [this] { return nowMs; };
        services->timetables =
            std::make_shared<institution::TimetableControllerRegistry>(std::move(t));

        institution::InstitutionDashboardController::Deps d;
        d.centre = services;
        d.makeLogic = institution::standardRosterLogic(rosterServices());
        d.now = [this] { return now; };
        // Nothing fires by itself: the callback is dropped, so a test has to call timed work
        // directly.
        d.timers = [](std::chrono::milliseconds, std::function<void()>) {
            return std::make_unique<QObject>();
        };
        // The page counts as shown and the application as active throughout, so neither holds work
        // back.
        d.routeOnTop = [] { return true; };
        d.applicationActive = [] { return true; };
        d.showSnackBar = [this](const QString& text) { snacks << text; };
        // Agrees without recording anything and does not follow confirm, unlike the questions in
        // hooks().
        d.confirmRemoveSelected = [](int) -> QCoro::Task<bool> { co_return true; };
        d.text = [](const QString& key) {
            // The temporary byte array lives until the end of the full expression, so the pointer
            // is valid while text() runs.
            return institution::dayCopy(false).text(key.toUtf8().constData());
        };
        d.day = dayServices();
        d.dayHooks = hooks();
        d.learnerPages = pageHooks();
        institution::InstitutionDashboardController::Args args;
        args.franchiseId = kCentre;
        // A second open() in one test destroys the earlier controller, and references returned
        // before are then stale.
        controller =
            std::make_unique<institution::InstitutionDashboardController>(std::move(d), args);
        return *controller;
    }

    // A saved learner of the centre.
    void saveLearner(QVariantMap row) {
        // Overwrites a franchise_id already in the row, whereas grade and language are filled in
        // only when missing.
        row.insert(QStringLiteral("franchise_id"), kCentre);
        if (!row.contains(QStringLiteral("school_grade")))
            row.insert(QStringLiteral("school_grade"), QStringLiteral("3"));
        if (!row.contains(QStringLiteral("learning_language")))
            row.insert(QStringLiteral("learning_language"), QStringLiteral("english"));
        runTask(out.tmp.helper().createStudent(row));
    }

    // The shown day with slots of 45 minutes from 07:30 and the learners placed as given.
    void placeDay(const QDate& day, const QMap<int, QStringList>& placed, int slotCount = 6) {
        institution::InstitutionDashboardState& s = controller->mutableState();
        // Carries a time of day, 08:15, and not midnight.
        s.selectedDay = QDateTime(day, QTime(8, 15), Qt::LocalTime);
        s.slotStarts.clear();
        // Slot i starts i × 45 minutes after 07:30: slot 1 at 08:15, which is also the default
        // now, and slot 5, the last of six, at 11:15.
        const QDateTime first(day, QTime(7, 30), Qt::LocalTime);
        for (int i = 0; i < slotCount; ++i)
            s.slotStarts << first.addSecs(i * 45 * 60);
        for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
            for (const QString& slug : it.value()) {
                // Adds to what the slot already holds. The slot starts are rebuilt on each call
                // but placements are not cleared, so a second call adds to the first.
                s.slotAssignments[it.key()].append(roster::RosterEntry::ofLearner(
                    {{QStringLiteral("slug"), slug}, {QStringLiteral("name"), slug}}));
                // Holds one slot per learner. The map is walked in rising order, so a slug given
                // in two slots is indexed under the higher one.
                s.studentSlotIndex.insert(slug, it.key());
            }
        }
        // Sent once, after the whole day is in place, so listeners do not see it half filled.
        controller->notifyChanged();
    }

    // What the sqlite3 program reads from the file, one line per row, "|" between columns.
    QStringList sqlite(const QString& sql) const {
        // A separate process reads the file, so it sees what was committed and not what the
        // application merely holds in memory.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {out.tmp.path(), sql});
        p.waitForFinished(10000);
        QStringList lines =
            QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return lines;
    }

    std::shared_ptr<report_cards::SectionStore> sections;
    std::shared_ptr<screens::CatchupWorkflowProviders> catchups;
    std::shared_ptr<screens::CompletedCatchupProviders> views;
    std::shared_ptr<screens::InstitutionStudentsProviders> students =
        std::make_shared<screens::InstitutionStudentsProviders>();
    // Declared after the providers, so it would be destroyed before them even without the explicit
    // reset.
    std::unique_ptr<institution::InstitutionDashboardController> controller;
    QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(8, 15), Qt::LocalTime); // kDay, a Monday
    bool signedIn = true;
    // Raw gateway rows, parsed afresh on each listing, so a change shows at the next fetch.
    QList<Json> gatewayLearners;
    int learnerLists = 0;
    bool lessonCompleted = true;
    // One answer for both deleting a learner and removing lessons.
    bool confirm = true;
    QList<QVariantMap> played;
    QList<QVariantMap> opened;
    QStringList askedDelete;
    QStringList askedRemove;
    QStringList snacks;
    // Evaluate and a learner's pages.
    std::optional<bool> evaluationAnswer;
    std::function<void()> whileAsking;
    QStringList evaluationsAsked;
    QStringList journeys;
    QList<QVariantMap> reportsOpened;
};

} // namespace tessaly::test
