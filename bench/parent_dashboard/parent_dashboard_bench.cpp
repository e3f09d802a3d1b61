// The family home's inputs as the dashboard state gives them (per child: attention, open
// lessons; the new notices and the badge) for six children with 500 notices and 500 home tasks;
// once right after the inbox changed (the attention set rebuilt), and for a refresh that changes
// only the home tasks (split, outbox laid over, inputs again; the attention set kept).

#include "app/core/preferences.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/notifications/push_inbox_binding.h"
#include "app/features/parent_dashboard/parent_dashboard_controller.h"
#include "app/features/parent_dashboard/parent_dashboard_rules.h"
#include "app/features/parent_dashboard/parent_records_json.h"
#include "app/services/scope_changes.h"
#include "bench/support/bench_db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace tessaly;
using bench::run;

namespace {

// The dashboard's arcade sync without a service: nothing to sync, the binding the local table's.
class StoreArcadeSync : public parent::ParentArcadePlayerSync {
public:
    // The store is shared with the controller's own dependencies, so a binding read here comes
    // from the same local table.
    explicit StoreArcadeSync(std::shared_ptr<parent::ParentDashboardStore> store)
        : store_(std::move(store)) {}
    QCoro::Task<void> syncParentPlayers(qint64) override { co_return; }
    QCoro::Task<void> syncPlayer(QString, bool) override { co_return; }
    QCoro::Task<std::optional<parent::ArcadeCloudBinding>>
    arcadeCloudBinding(QString playerSlug) override {
        auto read = store_->arcadeCloudBinding(std::move(playerSlug));
        const std::optional<parent::ArcadeCloudBinding> binding = co_await std::move(read);
        co_return binding;
    }

private:
    std::shared_ptr<parent::ParentDashboardStore> store_;
};

constexpr int kChildren = 6;
constexpr int kNotices = 500;
constexpr int kTasks = 500;
// benchNotices() picks from this list with i % 5, so the number of entries and that divisor have
// to change together.
const char* const kDestinations[] = {"report", "invoice", "schedule", "lesson", "lesson_result"};

std::string childSlug(int i) {
    return "child-" + std::to_string(i);
}

// Builds 500 tasks spread over the six children in turn. Every fifth one is completed, which
// leaves 400 assigned. A different salt changes only the dates, while ids, children and statuses
// stay the same.
QList<Json> benchTasks(int salt) {
    QList<Json> tasks;
    for (int i = 0; i < kTasks; ++i) {
        // Keeps the day between 1 and 28, valid in any month. As 7 divides 28, one list has just
        // four different days: 1, 8, 15 and 22 for salt 0, and 2, 9, 16 and 23 for salt 1. Going
        // from one salt to the next therefore moves the date of every task.
        const int day = 1 + (i * 7 + salt) % 28;
        tasks.append(Json{{"id", "task-" + std::to_string(i)},
                          {"studentSlug", childSlug(i % kChildren)},
                          {"status", i % 5 == 0 ? "completed" : "assigned"},
                          {"assigned_at", "2026-11-" + std::string(day < 10 ? "0" : "") +
                                              std::to_string(day) + "T08:00:00Z"}});
    }
    return tasks;
}

// The slug cycles over seven children although the dashboard has six, so 71 of the 500 notices
// name child-6, who is not among the students. Every third notice is already seen, which leaves
// 333 new ones. The assignment ids match those of benchTasks(), but a notice and its task may name
// different children.
QList<QVariantMap> benchNotices() {
    QList<QVariantMap> items;
    for (int i = 0; i < kNotices; ++i)
        items.append(
            QVariantMap{{"id", QStringLiteral("n-%1").arg(i)},
                        {"destination", QString::fromLatin1(kDestinations[i % 5])},
                        {"studentSlug", QString::fromStdString(childSlug(i % (kChildren + 1)))},
                        {"assignmentId", QStringLiteral("task-%1").arg(i)},
                        {"isNew", i % 3 != 0}});
    return items;
}

struct BenchDashboard {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> helper;
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    std::unique_ptr<parent::ParentDashboardController> dashboard;
    QList<Json> tasks = benchTasks(0);
    // The constructor's lambdas read this and the tasks through the object's address each time
    // they are called. The object must therefore not be moved, and a change to either field shows
    // in the next answer.
    std::optional<QString> scope = QStringLiteral("[\"u\",\"t\",\"c\"]");

    // A loaded, signed-in guardian session that is ready without any waiting, like the other
    // answers below.
    static QCoro::Task<SessionData> session() {
        SessionData s;
        s.isLoaded = true;
        s.isAuthenticated = true;
        s.role = QStringLiteral("guardian");
        s.franchiseId = QStringLiteral("riverside");
        s.userSlug = QStringLiteral("guardian-1");
        s.displayName = QStringLiteral("Guardian One");
        co_return s;
    }
    static QCoro::Task<api::StudentFetchResult> students() {
        api::StudentFetchResult r;
        for (int i = 0; i < kChildren; ++i) {
            api::StudentDto dto;
            dto.slug = QString::fromStdString(childSlug(i));
            dto.learner = db::LearnerRow::fromJson(
                Json{{"slug", childSlug(i)}, {"name", "Child " + std::to_string(i)}});
            r.students.append(dto);
        }
        // Both lists hold the same six children, so every student is also one of the guardian's
        // own.
        r.guardianStudents = r.students;
        co_return r;
    }
    // Taking the list by value keeps it in the coroutine's own frame, so it does not depend on the
    // caller's temporary.
    static QCoro::Task<QList<parent::HomeTask>> copyOf(QList<parent::HomeTask> list) {
        co_return list;
    }
    static QCoro::Task<void> nothing() { co_return; }
    // Gives the notices of benchNotices() in JSON form, so the inbox loads at start the same items
    // that the first benchmark later sets directly.
    static QCoro::Task<Json> noticeList() {
        Json list = Json::array();
        for (const QVariantMap& item : benchNotices())
            list.push_back(
                Json{{"id", json::toStd(item.value("id").toString())},
                     {"destination", json::toStd(item.value("destination").toString())},
                     {"studentSlug", json::toStd(item.value("studentSlug").toString())},
                     {"assignmentId", json::toStd(item.value("assignmentId").toString())},
                     {"isNew", item.value("isNew").toBool()}});
        co_return list;
    }

    BenchDashboard() {
        helper = bench::makeBenchDatabase(dir, {.synchronous = 0, .applicationSchema = true});
        run(helper->open());
        notifications::ActivityInboxRepository::Deps in;
        // Path and query are ignored: every request gets the same notices.
        in.getList = [](QString, QList<QPair<QString, QString>>) { return noticeList(); };
        in.post = [](QString, Json) { return nothing(); };
        in.currentSyncScope = [this] { return scope; };
        in.scopeRevision = [] { return SessionScopeChanges::revision(); };
        parent::ParentDashboardDeps d;
        d.store = std::make_shared<parent::DbParentDashboardStore>(*helper);
        d.preferences = prefs.get();
        d.readSession = [] { return session(); };
        d.isChildDevice = []() -> QCoro::Task<bool> { co_return false; };
        d.currentSyncScope = [this] { return scope; };
        d.fetchStudentsForSession = [](SessionData,
                                       std::function<void(const QList<api::StudentDto>&)>) {
            return students();
        };
        // The tasks are parsed anew on each call, so a benchmark changes the server's answer by
        // replacing the field, and the parsing is part of a timed refresh.
        d.fetchHomeTasks = [this](bool) { return copyOf(parent::homeTasksFromJson(tasks)); };
        d.attachGuardianMapping = [](QString) { return nothing(); };
        d.fetchCentres = []() -> QCoro::Task<QList<repositories::CentreVm>> { co_return {}; };
        d.cachedTenant =
            [](SessionData) -> QCoro::Task<std::optional<parent::ParentTenantContext>> {
            co_return std::nullopt;
        };
        d.refreshTenant = [](SessionData) -> QCoro::Task<parent::ParentTenantContext> {
            co_return parent::ParentTenantContext{};
        };
        // Answers with one pending submission whatever ids are asked for, so a refresh has an
        // entry to combine with the tasks.
        d.homeLessonSubmissions = [](QSet<QString>) -> QCoro::Task<QHash<QString, QString>> {
            co_return QHash<QString, QString>{
                {QStringLiteral("task-1"), QStringLiteral("pending")}};
        };
        d.drainOutbox = [](int) { return nothing(); };
        d.listInvoices = [](QString, bool) -> QCoro::Task<QList<invoices::ParentInvoice>> {
            co_return {};
        };
        // Has to follow the line that sets d.store, since it takes its copy of that pointer here.
        d.arcadeSync = std::make_shared<StoreArcadeSync>(d.store);
        d.inbox = std::make_shared<notifications::ActivityInboxRepository>(std::move(in), false);
        d.pushTaps = std::make_shared<notifications::DesktopPushTaps>();
        d.resumed = [] { return true; };
        dashboard = std::make_unique<parent::ParentDashboardController>(
            std::move(d), parent::ParentDashboardArgs{});
        dashboard->start();
        // start() only sets the loading going. The event loop is turned until the refresh is
        // ready, the home tasks have been applied at least once and the inbox is loaded, so no
        // benchmark measures a half-filled dashboard. After ten seconds it throws instead of
        // waiting on.
        QElapsedTimer waited;
        waited.start();
        while (!(dashboard->refresh().ready() && dashboard->homeTasksRevision() > 0 &&
                 dashboard->homeInbox().loaded())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (waited.elapsed() > 10000)
                throw std::runtime_error("the dashboard did not load");
        }
    }

    // What the family home reads of the state for one build.
    int inputs() {
        // The total has no meaning of its own; it makes every value that is read count towards the
        // result, which the callers hand to DoNotOptimize.
        int sum = 0;
        for (const parent::FamilyChild& child : dashboard->students()) {
            const QString& slug = child.slug();
            sum += dashboard->providerNeedsAttention(slug) ? 1 : 0;
            sum += static_cast<int>(dashboard->activeLessonsForStudent(slug).size());
        }
        sum += static_cast<int>(dashboard->newNotices().size());
        return sum + dashboard->unreadNotifications();
    }
};

BenchDashboard& benchDashboard() {
    // Created on first use and never deleted, so there is no teardown at exit. Both benchmarks
    // work on this one object, and what one leaves in the inbox or the tasks is what the other
    // finds.
    static BenchDashboard* d = new BenchDashboard;
    return *d;
}

void BM_HomeInputsAfterAnInboxChange(benchmark::State& state) {
    BenchDashboard& d = benchDashboard();
    const QList<QVariantMap> notices = benchNotices();
    for (auto _ : state) {
        // Handing over the list is left out of the timing; what inputs() does with it is counted.
        state.PauseTiming();
        d.dashboard->homeInbox().setItemsForTests(notices); // a new list: the set is rebuilt
        state.ResumeTiming();
        benchmark::DoNotOptimize(d.inputs());
    }
}
BENCHMARK(BM_HomeInputsAfterAnInboxChange)->Unit(benchmark::kMillisecond);

void BM_HomeTasksRefreshThenInputs(benchmark::State& state) {
    BenchDashboard& d = benchDashboard();
    // Reading the inputs once first lets any rebuild still due from an earlier inbox change happen
    // before the counter is noted. Otherwise it would be blamed on the home tasks in the check
    // after the loop.
    d.inputs();
    const int rebuilds = d.dashboard->attentionRebuilds();
    int salt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new salt gives every task another date, so the refresh has a changed list to work on.
        // Building it is not timed.
        d.tasks = benchTasks(++salt);
        // Noted before the refresh is asked for: if it were read afterwards, a change already
        // applied would be missed and the wait below would not see it.
        const int revision = d.dashboard->homeTasksRevision();
        state.ResumeTiming();
        // The service's answer through the dashboard's own refresh: sort, outbox, split, apply.
        d.dashboard->refreshLiveLessonState(true);
        // The refresh finishes through the event loop, so events are handled until the revision
        // moves. Every pass relies on the refresh raising that number.
        while (d.dashboard->homeTasksRevision() == revision)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        benchmark::DoNotOptimize(d.inputs());
    }
    // Turns the result into an error if the attention set was rebuilt even once, because the
    // timings would then include work this benchmark is meant to leave out.
    if (d.dashboard->attentionRebuilds() != rebuilds)
        state.SkipWithError("the attention set was rebuilt for a home-task change");
}
BENCHMARK(BM_HomeTasksRefreshThenInputs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
