/*
 * Assembles an institution dashboard controller whose clock, timers, prompts and gateway answers a
 * test controls. open() wires the facade, timetable registry, live services and roster logic into
 * one controller and starts it; the lambdas it hands over read the fixture's fields when called,
 * so changing now, onTop or out.scope later reaches the running controller. ScriptedLogic can take
 * the place of the standard roster logic: it notes the loads and drains asked of it in calls,
 * while gates and failure switches decide how they end. The choice of logic and copyText are
 * settled when open() runs. TearDown drops the controller before the stores it works on.
 */
#pragma once

// A centre dashboard's controller over the real facade (a database file, the outbox to the fake
// gateway, the in-process document store for the live schedule), either with the real roster
// logic or with one that records and scripts the day's loads; the contract snapshot comes
// through the real contract repository from the fake gateway. Timers fire by hand, the clock is
// the test's.

#include "app/api/gateway_api_client.h"
#include "app/app_contract/tessaly_firestore_store.h"
#include "app/app_contract/tessaly_local_cache.h"
#include "app/app_contract/tessaly_repository.h"
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/dashboard/standard_roster_logic.h"
#include "app/features/affiliated/institution_dashboard/dashboard/startup_chain.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/session/session_storage.h"
#include "tests/centre/centre_fixture.h"
#include "tests/support/coro.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace tessaly::test {

// The time text needs its seconds: "08:15:00" parses, while "08:15" gives an invalid QTime, which
// QDateTime turns into midnight of that day without an error.
inline QDateTime localAt(const QString& day, const QString& time) {
    return QDateTime(QDate::fromString(day, Qt::ISODate), QTime::fromString(time, "HH:mm:ss"),
                     Qt::LocalTime);
}

// Timers fired by hand.
struct HandTimers {
    struct Entry {
        // The period doubles as the entry's name: a test picks the timers to fire by it, so two
        // timers of the same period fire together.
        std::chrono::milliseconds period;
        std::function<void()> tick;
        // Watches the object handed to the timer's owner. Once the owner destroys that object this
        // reads null and fire() passes the entry by, which is how a cancelled timer stays quiet.
        QPointer<QObject> handle;
    };
    // The returned function keeps a pointer to this HandTimers, so the object must stay alive and
    // at its address for as long as timers may be asked for.
    institution::DashboardTimers factory() {
        return [this](std::chrono::milliseconds period, std::function<void()> tick) {
            auto handle = std::make_unique<QObject>();
            // The entry takes a raw pointer while handle still owns the object; ownership then
            // goes to the caller and the entry just watches.
            entries.push_back({period, std::move(tick), handle.get()});
            return handle;
        };
    }
    void fire(std::chrono::milliseconds period) {
        // Entries run in the order they were made. They stay listed after their handle has gone,
        // so the size of entries tells how many timers were asked for, not how many are alive.
        for (Entry& e : entries)
            if (e.period == period && e.handle)
                e.tick();
    }
    std::vector<Entry> entries;
};

// Records the loads and steps the controller asks for; each can be held at a gate or made to
// fail. Its day access counts the same way.
class ScriptedLogic : public institution::DashboardRosterLogic,
                      public institution::DashboardDayAccess {
public:
    QCoro::Task<void> applyRosterTimingFromProfile(institution::InstitutionDashboardController&,
                                                   std::optional<affiliated::TimetableProfile>,
                                                   bool) override {
        calls << QStringLiteral("timing");
        co_return;
    }
    QCoro::Task<void> loadStudents(institution::InstitutionDashboardController&) override {
        // Noted before the gate, so a test can wait for the entry to appear, change something
        // while the load hangs, and then open the gate.
        calls << QStringLiteral("students");
        if (holdStudents) {
            const std::shared_ptr<async::Gate> gate = studentsGate;
            auto wait = gate->wait();
            co_await std::move(wait);
        }
        // Counts down one failure per load: with failStudents at 2 the next two loads throw and
        // the third succeeds. It is read after the gate, so a load already held can still be made
        // to fail.
        if (failStudents > 0) {
            --failStudents;
            throw TessalyException(QStringLiteral("learners failed"));
        }
    }
    QCoro::Task<void> loadRoster(institution::InstitutionDashboardController&, bool pull) override {
        // Told apart from loadRosterDay by its text: this one writes "roster" or "roster+pull",
        // the day access writes "day" with its own suffixes.
        calls << (pull ? QStringLiteral("roster+pull") : QStringLiteral("roster"));
        co_return;
    }
    QCoro::Task<bool> saveSlotAssignments(institution::InstitutionDashboardController&, int, bool,
                                          bool) override {
        // Reports a successful save, but neither stores anything nor adds to calls.
        co_return true;
    }
    // One object plays both roles, so loads asked for through the day access land in the same
    // calls list, in the order they came.
    institution::DashboardDayAccess* dayAccess() override { return this; }

    void cacheShownRosterDay() override {}
    std::optional<roster::RosterViewSnapshot> cachedRosterDay(const QDate&,
                                                              const QString&) const override {
        return std::nullopt;
    }
    QCoro::Task<void> loadRosterDay(bool pull, bool background) override {
        // The suffixes are joined into one entry: pull and background both true give
        // "day+pull+background", both false give plain "day".
        calls << QStringLiteral("day") + (pull ? QStringLiteral("+pull") : QString()) +
                     (background ? QStringLiteral("+background") : QString());
        if (holdDay) {
            // The gate of this call: a later case may put a new one in place.
            const std::shared_ptr<async::Gate> gate = dayGate;
            auto wait = gate->wait();
            co_await std::move(wait);
        }
    }
    QCoro::Task<void> settleRosterWrites() override {
        calls << QStringLiteral("settle");
        if (holdSettle) {
            const std::shared_ptr<async::Gate> gate = settleGate;
            auto wait = gate->wait();
            co_await std::move(wait);
        }
    }
    QCoro::Task<void> drainOutbox() override {
        calls << QStringLiteral("drain");
        // Unlike failStudents this is a switch that stays on: drains go on failing until the test
        // turns it off.
        if (failDrain)
            throw TessalyException(QStringLiteral("drain failed"));
        co_return;
    }
    void clearQueuedRosterCloudSeeds() override { calls << QStringLiteral("clearSeeds"); }
    // Nothing in this class moves the counters; a test that wants them to change sets writes
    // itself.
    institution::dashboard::RosterWriteCounters rosterWrites() const override { return writes; }
    QCoro::Task<bool> hasPendingSchedule(QString) override { co_return false; }
    QCoro::Task<QStringList> resolveScheduleFranchiseIds() override {
        co_return QStringList{kCentre};
    }
    QString canonicalFranchiseId() const override { return kCentre; }
    QCoro::Task<void> replaceRosterRowsFromCloud(QStringList, QString, institution::RosterRows,
                                                 std::function<bool()>, QString, QString) override {
        // The rows are dropped and the callback is not called, so a cloud answer leaves no trace
        // here.
        co_return;
    }
    std::optional<QString> currentSyncScope() const override { return scope; }

    // Compares whole entries, so count("day") leaves out "day+pull" and "day+background".
    int count(const QString& call) const { return int(calls.count(call)); }

    QStringList calls;
    bool holdStudents = false;
    std::shared_ptr<async::Gate> studentsGate = std::make_shared<async::Gate>();
    int failStudents = 0;
    bool holdDay = false;
    std::shared_ptr<async::Gate> dayGate = std::make_shared<async::Gate>();
    bool holdSettle = false;
    std::shared_ptr<async::Gate> settleGate = std::make_shared<async::Gate>();
    bool failDrain = false;
    institution::dashboard::RosterWriteCounters writes;
    // Returned as it stands at each call, so changing it while a load is held gives the controller
    // a different scope the next time it asks.
    std::optional<QString> scope = QStringLiteral("scope-a");
};

class LiveDashboardTest : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        // The resets are static calls, made at both ends of a test, so what these classes keep
        // beyond a single object does not pass from one test to the next.
        contract::TessalyRepositoryImpl::resetForTests();
        contract::TessalyFirestoreStore::resetForTests();
        useMemoryStore = true;
        out.gateway.on(FakeGateway::kScheduleDay, [](const FakeGateway::Call&) {
            return FakeResponse::json(200, Json{{"ok", true}});
        });
    }
    void TearDown() override {
        // The controller goes first because its callbacks point into this fixture, while work it
        // has already started still needs the database during the pump below.
        controller.reset();
        // Loads still queued behind one another end before the database goes.
        pump(300);
        contract::TessalyRepositoryImpl::resetForTests();
        contract::TessalyFirestoreStore::resetForTests();
        CentreTest::TearDown();
    }

    // The learner and parent lists come back empty and the session is blank, so the standard logic
    // has just the rows a test put in the database. The pending check, the revision and the drain
    // go to the real outbox service.
    institution::StandardRosterServices rosterServices() {
        institution::StandardRosterServices l;
        l.storedSession = []() -> QCoro::Task<SessionData> { co_return SessionData{}; };
        l.appSession = [] { return std::optional<AppSession>(); };
        l.listStudents = [](std::optional<QString>,
                            QString) -> QCoro::Task<QList<api::StudentDto>> {
            co_return QList<api::StudentDto>{};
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

    std::shared_ptr<contract::TessalyRepository> contractRepository() {
        api::ApiClient::Options a;
        a.config = out.gateway.config();
        a.links = links();
        auto api = std::make_shared<contract::TessalyApiClient>(
            std::make_shared<api::ApiClient>(out.gateway.config().gatewayOrigin(), a));
        // The cache and the store share this lookup, so both treat a centre's different ids alike.
        // It reads ids when called, not when the repository is built.
        contract::FranchiseAliases aliases = [this](const QString& id) {
            return session::resolveFranchiseAliasIds(id, ids);
        };
        auto cache =
            std::make_shared<contract::TessalyLocalCache>(contract::TessalyLocalCache::Options{
                [p = prefs]() -> Preferences& { return *p; }, aliases});
        // No cloud copy: the snapshot is the gateway's alone.
        auto store = std::make_shared<contract::TessalyFirestoreStore>(
            contract::TessalyFirestoreStore::Options{nullptr, [] { return false; }, aliases});
        api::GatewayApiClient::Options g;
        g.config = out.gateway.config();
        g.links = links();
        return std::make_shared<contract::TessalyRepositoryImpl>(
            contract::TessalyRepositoryImpl::Options{api, cache, store,
                                                     std::make_shared<api::GatewayApiClient>(g)});
    }

    // The controller, built and started (its after-frame steps wait for runAfterFirstFrame).
    institution::InstitutionDashboardController& open(bool scripted = false) {
        auto services = std::make_shared<institution::CentreDashboardServices>();
        // CentreTest::make leaves the new facade at the back of facades. It is moved out and the
        // emptied slot popped, so the caller becomes its sole owner.
        services->makeFacade = [this] {
            CentreTest::make();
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
            r.scopeResolver = [this]() -> QCoro::Task<std::optional<QString>> {
                std::optional<QString> current = out.scope;
                co_return current;
            };
            r.preferences = [p = prefs]() -> Preferences& { return *p; };
            return std::make_unique<institution::TimetableRepository>(std::move(r));
        };
        t.clockMs = [this] { return nowMs; };
        services->timetables =
            std::make_shared<institution::TimetableControllerRegistry>(std::move(t));

        auto live = std::make_shared<institution::DashboardLiveServices>();
        const std::shared_ptr<contract::TessalyRepository> repository = contractRepository();
        // The lambda holds the repository by shared_ptr, which keeps it alive after open()
        // returns.
        live->loadInstitutionDashboard = [repository](QString day, QString centre) {
            return repository->loadInstitutionDashboard(std::move(day), std::move(centre));
        };
        live->currentSyncScope = [this] { return out.scope; };
        live->students = students;

        institution::InstitutionDashboardController::Deps d;
        d.centre = services;
        if (scripted)
            d.makeLogic = [this](institution::InstitutionDashboardController&) {
                // The fixture keeps its own reference, so a test can read calls or open a gate
                // without going through the controller.
                return std::shared_ptr<institution::DashboardRosterLogic>(scriptedLogic);
            };
        else
            d.makeLogic = institution::standardRosterLogic(rosterServices());
        d.now = [this] { return now; };
        d.timers = timers.factory();
        d.routeOnTop = [this] { return onTop; };
        d.applicationActive = [this] { return active; };
        d.showSnackBar = [this](const QString& text) { snacks << text; };
        d.confirmRemoveSelected = [](int) -> QCoro::Task<bool> { co_return true; };
        // Keys as texts: the tests read which message was chosen (unless a test gives copy).
        d.text = copyText ? copyText : [](const QString& key) { return key; };
        d.live = live;
        institution::InstitutionDashboardController::Args args;
        args.franchiseId = kCentre;
        // A second open() builds the new controller before the assignment destroys the old one; a
        // reference returned by the first call is dead from then on.
        controller =
            std::make_unique<institution::InstitutionDashboardController>(std::move(d), args);
        controller->start();
        return *controller;
    }

    // weekDay is not worked out from day: a row for a Tuesday needs "Tue" passed in, or it is
    // stored as "Mon". The space and session slugs are stored as empty text, not as NULL.
    void insertRow(const QString& day, const QString& slot, const QString& slug,
                   const QString& weekDay = QStringLiteral("Mon")) {
        out.tmp.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, week_day, slot, "
                                    "student_slug, teaching_space_slug, class_session_slug) "
                                    "VALUES (?, ?, ?, ?, ?, '', '')"),
                     {kCentre, day, weekDay, slot, slug});
    }
    QStringList placed(int slot) const {
        QStringList keys;
        // value() gives an empty list for a slot without an entry and leaves the state as it was.
        // The controller must have been opened first.
        for (const roster::RosterEntry& m : controller->state().slotAssignments.value(slot))
            keys << institution::roster_card::learnerKey(m);
        return keys;
    }
    QStringList storedDay(const QString& day) {
        QStringList out2;
        const auto rows = out.tmp.rows(
            QStringLiteral("SELECT slot, student_slug FROM schedule WHERE day = ? ORDER BY slot, "
                           "student_slug"),
            {day});
        // A row for slot 08:15 and learner ana reads "08:15|ana". The query sorts the rows, so a
        // test can compare the whole list.
        for (const QVariantMap& r : rows)
            out2 << r.value("slot").toString() + u'|' + r.value("student_slug").toString();
        return out2;
    }

    std::shared_ptr<ScriptedLogic> scriptedLogic = std::make_shared<ScriptedLogic>();
    std::shared_ptr<screens::InstitutionStudentsProviders> students =
        std::make_shared<screens::InstitutionStudentsProviders>();
    std::unique_ptr<institution::InstitutionDashboardController> controller;
    HandTimers timers;
    QDateTime now = localAt(kDay, "08:15:00"); // a Monday
    bool onTop = true;
    bool active = true;
    QStringList snacks;
    // Left empty, keys are shown as they are. open() copies the function into the controller's
    // deps, so one set later is not picked up.
    std::function<QString(const QString&)> copyText;
};

} // namespace tessaly::test
