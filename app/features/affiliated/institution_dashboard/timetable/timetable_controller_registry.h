#pragma once

#include "app/features/affiliated/institution_dashboard/timetable/institution_timetable_controller.h"
#include "app/session/session_scope.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::institution {

// One timetable controller per centre for as long as something watches it. While anything
// watches, the sync scope is asked for at once and then every two seconds; every change of it
// disposes each centre's controller and builds a new one over a new repository.
class TimetableControllerRegistry {
public:
    struct Deps {
        SyncScopeResolver identity;
        std::function<std::unique_ptr<TimetableRepository>()> makeRepository;
        std::function<qint64()> clockMs;
        std::chrono::milliseconds pollInterval{2000};
    };
    using Rebuilt = std::function<void(const std::shared_ptr<InstitutionTimetableController>&)>;

    // A watcher's hold on a centre's controller; dropping the last one disposes it.
    class Lease {
    public:
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // The centre's controller now (a new one after each scope change).
        std::shared_ptr<InstitutionTimetableController> controller() const;

    private:
        friend class TimetableControllerRegistry;
        struct Hold;
        explicit Lease(std::shared_ptr<Hold> hold) : hold_(std::move(hold)) {}
        std::shared_ptr<Hold> hold_;
    };

    // Every dependency is required.
    explicit TimetableControllerRegistry(Deps deps);
    ~TimetableControllerRegistry();

    // Builds the centre's controller (starting its initial load) unless one is watched already.
    // onRebuilt hears of each controller built after a scope change.
    std::unique_ptr<Lease> watch(QString franchiseId, Rebuilt onRebuilt = {});
    int watchedCentres() const;
    bool polling() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::institution
