/*
 * Runs a real ParentDashboardController over a temporary database file and in-memory preferences,
 * with the services it calls answered from plain fields of the fixture. A test fills those fields,
 * calls open(), which builds the dependencies and starts the controller, waits with waitReady(),
 * and then reads the controller, the counters and the recorded arguments. Gates hold a fake answer
 * back, so that a test can act while a request is still out. The callbacks capture the fixture and
 * read its fields at call time, so a field changed mid-test shows in the next call, and the
 * controller has to be destroyed before those fields are.
 */
#pragma once

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/notifications/push_inbox_binding.h"
#include "app/features/parent_dashboard/family_child_json.h"
#include "app/features/parent_dashboard/parent_dashboard_controller.h"
#include "app/features/parent_dashboard/parent_records_json.h"
#include "app/services/scope_changes.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace tessaly::parent::test_support {

// The family's players as the dashboard sees them, counting what it was asked for.
class FakeFamilyPlayers : public DashboardFamilyPlayers {
public:
    // Has no suspension point, so the load is over as soon as it is called. A forced load raises
    // both counters: after one plain and one forced call loads is 2 and forcedLoads is 1.
    QCoro::Task<void> load(bool force) override {
        ++loads;
        if (force)
            ++forcedLoads;
        loaded_ = true;
        co_return;
    }
    // Counts the call and nothing more; loaded_ and loads stay as they were.
    void refreshIfStale() override { ++staleChecks; }
    void setLinkedStudents(const QString& centreId, const QList<FamilyChild>& students) override {
        linkedCentre = centreId;
        linkedStudents = students;
    }
    bool loaded() const override { return loaded_; }
    bool loading() const override { return loading_; }
    bool failed() const override { return failed_; }
    QList<family::FamilyPlayer> players() const override { return list; }
    // The fake is its own signal source: whoever connects to controller() hears the changed() that
    // announce() emits.
    QObject* controller() override { return this; }
    std::optional<family::FamilySummary> selectedFamily() override { return selected; }
    // New players, flags or family, told as the controller would.
    void announce() { Q_EMIT changed(); }

    int loads = 0;
    int forcedLoads = 0;
    int staleChecks = 0;
    QString linkedCentre;
    QList<FamilyChild> linkedStudents;
    QList<family::FamilyPlayer> list;
    std::optional<family::FamilySummary> selected;
    // Public so that a test can set a state directly. Setting one emits nothing; call announce()
    // afterwards if listeners have to hear of it.
    bool loaded_ = false;
    bool loading_ = false;
    bool failed_ = false;
};

// The home schedule over calendar rows the test lays out.
class FakeHomeSchedule : public DashboardHomeSchedule {
public:
    // The counter belongs to the caller and is not owned here, so it must outlive this object. It
    // lives outside so that a test can read it before a schedule exists.
    FakeHomeSchedule(int* refreshes, QList<Json> rows)
        : refreshes_(refreshes), rows_(std::move(rows)) {}
    // The force flag is ignored and each call replaces last, so last holds the learners of the
    // latest refresh.
    QCoro::Task<void> refresh(bool,
                              QList<centre_schedule::ParentScheduleStudent> students) override {
        ++*refreshes_;
        last = std::move(students);
        co_return;
    }
    // The rows are the test's, but the choice of lessons is made by the real
    // upcomingCentreLessons(), against the time passed in.
    QList<UpcomingCentreLesson> upcoming(const QDateTime& now) const override {
        return upcomingCentreLessons(rows_, now);
    }
    bool loaded() const override { return true; }
    bool failed() const override { return false; }
    QObject* controller() override { return this; }
    QList<centre_schedule::ParentScheduleStudent> last;

private:
    int* refreshes_;
    QList<Json> rows_;
};

// Gives the slug under both spellings, so readers of either key find the same learner.
inline Json learner(const char* slug, const char* name) {
    return Json{{"slug", slug}, {"student_slug", slug}, {"name", name}};
}

// Slug and learner row are both taken from the same JSON, which keeps the two from disagreeing.
inline api::StudentDto studentDto(Json raw) {
    api::StudentDto dto;
    dto.slug = json::toQString(json::member(raw, "slug"));
    dto.learner = db::LearnerRow::fromJson(raw);
    return dto;
}

// A dashboard over a real database file with the services it calls played by the test.
// The dashboard's arcade sync without a service: the syncs do nothing, the binding is the
// local table's.
class StoreArcadeSync : public ParentArcadePlayerSync {
public:
    explicit StoreArcadeSync(std::shared_ptr<ParentDashboardStore> store)
        : store_(std::move(store)) {}
    QCoro::Task<void> syncParentPlayers(qint64) override { co_return; }
    QCoro::Task<void> syncPlayer(QString, bool) override { co_return; }
    // Reads through the store that deps() also hands to the dashboard, so a binding laid in the
    // local table is the one reported here.
    QCoro::Task<std::optional<ArcadeCloudBinding>> arcadeCloudBinding(QString playerSlug) override {
        auto read = store_->arcadeCloudBinding(std::move(playerSlug));
        const std::optional<ArcadeCloudBinding> binding = co_await std::move(read);
        co_return binding;
    }

private:
    std::shared_ptr<ParentDashboardStore> store_;
};

class DashboardTest : public ::testing::Test {
protected:
    test::TempDatabase files;
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    // The entries match session.userSlug, the tenant id of freshTenant() and the centre id. The
    // dashboard and the inbox both ask for it through a callback, so a test can change or clear it
    // while they run.
    std::optional<QString> scope = QStringLiteral("[\"u-naidoo\",\"t-riverside\",\"riverside\"]");

    SessionData session;
    bool childDevice = false;
    api::StudentFetchResult students;
    QList<api::StudentDto> savedStudents;
    // When set, fetchStudents() hands savedStudents to its callback ahead of the real answer.
    bool callSaved = false;
    std::shared_ptr<async::Gate> studentsGate; // holds the learner fetch while set
    int studentFetches = 0;
    // Runs inside every learner fetch while it is set, after the saved learners were handed over
    // and before the gate is looked at.
    std::function<void()> duringStudentFetch;

    QList<Json> homeTasks;
    bool homeTasksFail = false;
    std::shared_ptr<async::Gate> homeTasksGate;
    int homeTaskFetches = 0;
    // Lesson id to submission state, as askSubmissions() answers it.
    QHash<QString, QString> submissions;

    QStringList attached;
    // One entry per request, in order: the learner's slug and whether the request was forced.
    QList<QPair<QString, bool>> invoiceAsks;
    std::shared_ptr<async::Gate> invoiceGate;
    QHash<QString, QList<invoices::ParentInvoice>> invoiceLists;
    // The row limit of each outbox drain, so its size is also the number of drains.
    QList<int> drains;
    int inboxReads = 0;
    std::shared_ptr<async::Gate> inboxGate;
    QList<Json> inboxItems;
    QStringList posts;
    bool postsFail = false;
    // Stands still until a test moves it, which lets time limits be tested without waiting.
    QDateTime clock = QDateTime(QDate(2026, 12, 18), QTime(9, 0), Qt::UTC);
    int scheduleRefreshes = 0;
    QList<Json> scheduleRows;
    // Borrowed pointer, set when the makeFamilyPlayers callback runs and null until then. The
    // object belongs to whoever received the unique_ptr and must not be used after that owner is
    // gone.
    FakeFamilyPlayers* family = nullptr;
    bool visible = true;

    // Survives a second open(), because deps() makes an inbox only when there is none. Declared
    // after prefs, whose raw pointer it may hold, so it is released first.
    std::shared_ptr<notifications::ActivityInboxRepository> inbox;
    std::unique_ptr<ParentDashboardController> dashboard;

    void SetUp() override {
        session.isLoaded = true;
        session.isAuthenticated = true;
        session.role = QStringLiteral("guardian");
        session.franchiseId = QStringLiteral("riverside");
        session.userSlug = QStringLiteral("u-naidoo");
        session.displayName = QStringLiteral("Asha Naidoo");
        session.franchiseName = QStringLiteral("Riverside Reading");
        students.students = {studentDto(learner("kiran", "Kiran")),
                             studentDto(learner("maya", "Maya"))};
        setDebugLogSink([](const QString& line) {
            if (qEnvironmentVariableIsSet("BH_LOG"))
                fprintf(stderr, "%s\n", qPrintable(line));
        });
        // Opens the file, so the schema is there for the rows a test lays in.
        test::runTask(files.helper().getParentById(0));
    }

    // The controller goes first, while every field its callbacks reach still exists. The pump then
    // lets work that is already queued run before the fixture itself is destroyed.
    void TearDown() override {
        dashboard.reset();
        test::pump(5);
    }

    // Copies: a member handed to co_return is moved from.
    QCoro::Task<SessionData> readSession() {
        SessionData copy = session;
        co_return copy;
    }
    QCoro::Task<bool> isChild() { co_return childDevice; }
    // The order matters to tests: count, saved learners, duringStudentFetch, gate, answer. The
    // answer is copied after the gate, so learners changed while the fetch is held are the ones it
    // returns.
    QCoro::Task<api::StudentFetchResult>
    fetchStudents(SessionData, std::function<void(const QList<api::StudentDto>&)> onSaved) {
        ++studentFetches;
        if (callSaved)
            onSaved(savedStudents);
        if (duringStudentFetch)
            duringStudentFetch();
        if (studentsGate) {
            // The local pointer keeps this gate alive while the coroutine is suspended. A test may
            // reset the field meanwhile, so that later fetches pass without waiting.
            const std::shared_ptr<async::Gate> gate = studentsGate;
            co_await gate->wait();
        }
        api::StudentFetchResult copy = students;
        co_return copy;
    }
    QCoro::Task<QList<HomeTask>> fetchHomeTasks(bool) {
        ++homeTaskFetches;
        if (homeTasksGate) {
            const std::shared_ptr<async::Gate> gate = homeTasksGate;
            co_await gate->wait();
        }
        // Looked at after the gate, so a test can still turn a held fetch into a failure.
        if (homeTasksFail)
            throw TessalyException(QStringLiteral("Account unavailable"));
        QList<HomeTask> copy = homeTasksFromJson(homeTasks);
        co_return copy;
    }
    // Ids without a known submission are left out of the answer instead of being mapped to an
    // empty state.
    QCoro::Task<QHash<QString, QString>> askSubmissions(QSet<QString> ids) {
        QHash<QString, QString> out;
        for (const QString& id : ids)
            if (submissions.contains(id))
                out.insert(id, submissions.value(id));
        co_return out;
    }
    QCoro::Task<void> drain(int limit) {
        drains.append(limit);
        co_return;
    }
    QCoro::Task<void> attach(QString slug) {
        attached.append(slug);
        co_return;
    }
    QCoro::Task<QList<repositories::CentreVm>> centres() { co_return {}; }
    // Nothing is cached, so in this fixture a tenant context can come from freshTenant() alone.
    QCoro::Task<std::optional<ParentTenantContext>> cachedTenant(SessionData) {
        co_return std::nullopt;
    }
    QCoro::Task<ParentTenantContext> freshTenant(SessionData) {
        ParentTenantContext c;
        c.tenantId = QStringLiteral("t-riverside");
        c.tenantName = QStringLiteral("Riverside");
        c.centreId = QStringLiteral("riverside");
        co_return c;
    }
    // The request is recorded before the gate, so a test can wait for it to be out and only then
    // let the answer through. A slug without an entry in invoiceLists gets an empty list.
    QCoro::Task<QList<invoices::ParentInvoice>> listInvoices(QString slug, bool force) {
        invoiceAsks.append({slug, force});
        if (invoiceGate) {
            const std::shared_ptr<async::Gate> gate = invoiceGate;
            co_await gate->wait();
        }
        QList<invoices::ParentInvoice> copy = invoiceLists.value(slug);
        co_return copy;
    }
    // Path and query are ignored. The array is built after the gate, from the items as they stand
    // at that moment.
    QCoro::Task<Json> inboxList(QString, QList<QPair<QString, QString>>) {
        ++inboxReads;
        if (inboxGate) {
            const std::shared_ptr<async::Gate> gate = inboxGate;
            co_await gate->wait();
        }
        Json list = Json::array();
        for (const Json& item : inboxItems)
            list.push_back(item);
        co_return list;
    }
    // A failing post throws before it is recorded, so posts lists the successful ones only.
    QCoro::Task<void> inboxPost(QString path, Json) {
        if (postsFail)
            throw TessalyException(QStringLiteral("offline"));
        posts.append(path);
        co_return;
    }

    std::shared_ptr<notifications::ActivityInboxRepository> makeInbox() {
        notifications::ActivityInboxRepository::Deps d;
        d.getList = [this](QString path, QList<QPair<QString, QString>> query) {
            return inboxList(std::move(path), std::move(query));
        };
        d.post = [this](QString path, Json body) {
            return inboxPost(std::move(path), std::move(body));
        };
        d.currentSyncScope = [this] { return scope; };
        d.scopeRevision = [] { return SessionScopeChanges::revision(); };
        // The same preferences object as the dashboard's, passed as a raw pointer that the fixture
        // keeps alive.
        d.receipts = prefs.get();
        return std::make_shared<notifications::ActivityInboxRepository>(std::move(d), false);
    }

    // Builds a new set of dependencies, with a new store, on each call; the inbox is the part that
    // is reused. Callers may replace single callbacks in the returned struct before using it.
    ParentDashboardDeps deps() {
        ParentDashboardDeps d;
        d.store = std::make_shared<DbParentDashboardStore>(files.helper());
        d.preferences = prefs.get();
        d.readSession = [this] { return readSession(); };
        d.isChildDevice = [this] { return isChild(); };
        d.currentSyncScope = [this] { return scope; };
        d.fetchStudentsForSession = [this](SessionData s,
                                           std::function<void(const QList<api::StudentDto>&)> cb) {
            return fetchStudents(std::move(s), std::move(cb));
        };
        d.fetchHomeTasks = [this](bool force) { return fetchHomeTasks(force); };
        d.attachGuardianMapping = [this](QString slug) { return attach(std::move(slug)); };
        d.fetchCentres = [this] { return centres(); };
        d.cachedTenant = [this](SessionData s) { return cachedTenant(std::move(s)); };
        d.refreshTenant = [this](SessionData s) { return freshTenant(std::move(s)); };
        d.homeLessonSubmissions = [this](QSet<QString> ids) {
            return askSubmissions(std::move(ids));
        };
        d.drainOutbox = [this](int limit) { return drain(limit); };
        d.listInvoices = [this](QString slug, bool force) {
            return listInvoices(std::move(slug), force);
        };
        // Needs d.store, so the store has to be set before this line.
        d.arcadeSync = std::make_shared<StoreArcadeSync>(d.store);
        if (!inbox)
            inbox = makeInbox();
        d.inbox = inbox;
        d.pushTaps = std::make_shared<notifications::DesktopPushTaps>();
        d.makeFamilyPlayers = [this] {
            auto players = std::make_unique<FakeFamilyPlayers>();
            // The raw pointer is taken before ownership moves away, since players is empty after
            // the move.
            family = players.get();
            return std::unique_ptr<DashboardFamilyPlayers>(std::move(players));
        };
        d.makeHomeSchedule = [this] {
            // The rows are copied when the factory runs. Changing scheduleRows later does not
            // reach a schedule that already exists.
            return std::unique_ptr<DashboardHomeSchedule>(
                std::make_unique<FakeHomeSchedule>(&scheduleRefreshes, scheduleRows));
        };
        d.routeCurrent = [this] { return visible; };
        d.resumed = [] { return true; };
        d.now = [this] { return clock; };
        return d;
    }

    // The opener is set before start(), so it is in place from the first event on. On a second
    // call the new controller is constructed before the assignment destroys the old one, so both
    // exist for a moment.
    ParentDashboardController& open(ParentDashboardArgs args = {}) {
        dashboard = std::make_unique<ParentDashboardController>(deps(), std::move(args));
        dashboard->setActivityOpener([](ParentNotice) -> QCoro::Task<void> { co_return; }, [] {});
        dashboard->start();
        return *dashboard;
    }

    // Needs open() first. On a timeout it records a non-fatal failure with the controller's state
    // and returns false, so callers wrap it in ASSERT_TRUE to stop there.
    bool waitReady() {
        const bool ready = test::waitUntil(
            [this] { return dashboard->refresh().ready() && !dashboard->refresh().loading(); });
        if (!ready)
            ADD_FAILURE() << "not ready: adult " << dashboard->adultContextReady() << " failed "
                          << dashboard->loadFailed() << " "
                          << dashboard->lastErrorText().toStdString() << " signed out "
                          << SessionScopeChanges::signedOut() << " pending "
                          << SessionScopeChanges::pendingCredentialChanges() << " fetches "
                          << studentFetches << " runs " << dashboard->dashboardRuns();
        return ready;
    }

    // Keeps the controller's order, so a comparison also checks how the learners are sorted.
    QStringList shownSlugs() const {
        QStringList out;
        for (const FamilyChild& s : dashboard->students())
            out.append(s.slug());
        return out;
    }

    // The independent view of the file.
    QList<QVariantMap> sqlRows(const QString& sql) const { return files.rows(sql); }
};

} // namespace tessaly::parent::test_support
