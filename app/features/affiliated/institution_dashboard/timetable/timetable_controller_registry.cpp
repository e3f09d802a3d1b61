/*
 * Shares one timetable controller per centre among its watchers and rebuilds them all when the
 * sync scope changes. watch() builds or reuses the controller and registers the watcher; if no
 * centre was watched before, it also starts the timer and asks for the scope. Each answer goes
 * from askScope to Core::scopeAnswered, which swaps the controllers and notifies their watchers.
 * When a centre's last watcher leaves, its controller is disposed, and with no centres left
 * polling stops.
 */
#include "app/features/affiliated/institution_dashboard/timetable/timetable_controller_registry.h"

#include "app/core/detach.h"
#include "app/features/affiliated/institution_dashboard/providers/leased_family.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <stdexcept>

namespace tessaly::institution {

using Watchers = screens::WatcherFamily<TimetableControllerRegistry::Rebuilt>;

struct TimetableControllerRegistry::Core {
    Deps deps;
    // The controller of each watched centre.
    QHash<QString, std::shared_ptr<InstitutionTimetableController>> members;
    Watchers watchers{[this](const QString& franchiseId) { lastWatcherLeft(franchiseId); }};
    // The scope the controllers were built in; none until the first answer.
    std::optional<QString> identity;
    // What the last poll answered, to pass on only answers that differ.
    std::optional<std::optional<QString>> lastPolled;
    quint64 round = 0; // a stop forgets the answers of polls still on their way
    QTimer timer;
    // Last, so it goes first.
    QObject owner;

    std::shared_ptr<InstitutionTimetableController> build(const QString& franchiseId) {
        auto controller = std::make_shared<InstitutionTimetableController>(
            deps.makeRepository(), franchiseId, deps.clockMs);
        async::detach(QStringLiteral("timetable.load"), controller->loadInitial());
        return controller;
    }

    // Controllers are built before the scope is known, so a first answer that names a scope
    // differs from the empty identity and rebuilds them; a first answer without a scope leaves
    // them as they are.
    void scopeAnswered(const std::optional<QString>& scope) {
        if (identity == scope)
            return;
        identity = scope;
        for (auto it = members.begin(); it != members.end(); ++it) {
            (*it)->dispose();
            *it = build(it.key());
            const auto controller = *it;
            watchers.notify(it.key(), controller);
        }
    }

    void lastWatcherLeft(const QString& franchiseId) {
        const auto it = members.find(franchiseId);
        if (it != members.end()) {
            (*it)->dispose();
            members.erase(it);
        }
        if (members.isEmpty())
            stop();
    }

    // Forgets the scope too, so the next first watcher starts afresh. Raising the round voids a
    // question still out: asked in round 0 and answered in round 1, it is dropped even if centres
    // are watched again.
    void stop() {
        timer.stop();
        identity.reset();
        lastPolled.reset();
        ++round;
    }
};

struct TimetableControllerRegistry::Lease::Hold {
    std::weak_ptr<TimetableControllerRegistry::Core> core;
    QString franchiseId;
    std::unique_ptr<Watchers::Watch> watch;
};

namespace {

using RegistryCorePtr = std::shared_ptr<TimetableControllerRegistry::Core>;

QCoro::Task<void> askScope(std::weak_ptr<TimetableControllerRegistry::Core> weak, bool first) {
    RegistryCorePtr core = weak.lock();
    if (!core)
        co_return;
    const quint64 round = core->round;
    auto resolve = core->deps.identity();
    // The strong reference is given up before the wait, so a slow answer does not keep the Core
    // alive past its registry.
    core.reset();
    const std::optional<QString> scope = co_await std::move(resolve);
    core = weak.lock();
    if (!core || core->round != round || core->members.isEmpty())
        co_return;
    // The first answer is not recorded as a poll. If it was "a" and the first poll says "a" too,
    // that poll is recorded and scopeAnswered ignores it; later "a" answers end here.
    if (!first) {
        if (core->lastPolled && *core->lastPolled == scope)
            co_return;
        core->lastPolled = scope;
    }
    core->scopeAnswered(scope);
}

} // namespace

TimetableControllerRegistry::TimetableControllerRegistry(Deps deps)
    : core_(std::make_shared<Core>()) {
    if (!deps.identity || !deps.makeRepository || !deps.clockMs)
        throw std::invalid_argument("TimetableControllerRegistry needs every dependency");
    core_->deps = std::move(deps);
    core_->timer.setInterval(core_->deps.pollInterval);
    std::weak_ptr<Core> weak = core_;
    QObject::connect(&core_->timer, &QTimer::timeout, &core_->owner, [weak] {
        async::detach(QStringLiteral("timetable.identity"), askScope(weak, false));
    });
}

// Callers may still hold controllers through shared pointers, so they are disposed here and not
// left to the last reference.
TimetableControllerRegistry::~TimetableControllerRegistry() {
    for (const auto& controller : std::as_const(core_->members))
        controller->dispose();
}

std::unique_ptr<TimetableControllerRegistry::Lease>
TimetableControllerRegistry::watch(QString franchiseId, Rebuilt onRebuilt) {
    // Read before the lookup below inserts an entry; after it the map is never empty, and polling
    // would not start.
    const bool firstWatcher = core_->members.isEmpty();
    auto& controller = core_->members[franchiseId];
    if (!controller)
        controller = core_->build(franchiseId);
    auto hold = std::make_shared<Lease::Hold>();
    hold->core = core_;
    hold->franchiseId = franchiseId;
    hold->watch = core_->watchers.watch(franchiseId, std::move(onRebuilt));
    if (firstWatcher) {
        core_->timer.start();
        async::detach(QStringLiteral("timetable.identity"), askScope(core_, true));
    }
    return std::unique_ptr<Lease>(new Lease(std::move(hold)));
}

int TimetableControllerRegistry::watchedCentres() const {
    return core_->members.size();
}

bool TimetableControllerRegistry::polling() const {
    return core_->timer.isActive();
}

TimetableControllerRegistry::Lease::~Lease() = default;

std::shared_ptr<InstitutionTimetableController>
TimetableControllerRegistry::Lease::controller() const {
    const RegistryCorePtr core = hold_->core.lock();
    if (!core)
        return nullptr;
    const auto it = core->members.constFind(hold_->franchiseId);
    return it == core->members.constEnd() ? nullptr : *it;
}

} // namespace tessaly::institution
