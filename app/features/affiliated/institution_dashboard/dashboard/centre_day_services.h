#pragma once

#include "app/session/session_scope.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::sync {
class NodeSyncService;
}
namespace tessaly::report_cards {
class SectionStore;
}
namespace tessaly::screens {
class CatchupWorkflowProviders;
class CompletedCatchupProviders;
class InstitutionStudentsProviders;
} // namespace tessaly::screens

namespace tessaly::institution {

// What the learners tab, the lessons and the catch-up tab of a dashboard work over beyond its
// facade: the run's catch-up providers and learner cells, the outbox (its rows are staged with
// the changes they belong to), the preferences of the workflow cache and the sync scope.
struct CentreDayServices {
    std::shared_ptr<screens::CatchupWorkflowProviders> catchups;
    std::shared_ptr<screens::CompletedCatchupProviders> catchupViews;
    // Null: the dashboard keeps cells of its own.
    std::shared_ptr<screens::InstitutionStudentsProviders> students;
    sync::NodeSyncService* outbox = nullptr;
    Preferences* preferences = nullptr;
    // Where the workflow list is saved.
    std::shared_ptr<report_cards::SectionStore> sections;
    std::function<std::optional<QString>()> currentSyncScope;
    SyncScopeResolver resolveSyncScope;
};

// What only the screen can do for them: pages and questions.
struct CentreDayHooks {
    // Pushes "/play" with the arguments; true when the lesson page closed after a finished lesson.
    std::function<QCoro::Task<bool>(QVariantMap arguments)> playLesson;
    // Opens the learner's dashboard from the centre.
    std::function<QCoro::Task<void>(QVariantMap learner)> openStudentDashboard;
    // "Are you sure you want to delete …": true only for Delete.
    std::function<QCoro::Task<bool>(QString name)> confirmDeleteStudent;
    // Whether to remove (or, when every row is done, clear) that many lessons.
    std::function<QCoro::Task<bool>(int count, bool allDone)> confirmRemoveLessons;
};

} // namespace tessaly::institution
