#pragma once

#include "app/core/json.h"
#include "app/db_helper/sql.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::institution {

class InstitutionDashboardFacade;

// Which learners have an open catch-up on a day: slug (trimmed) to "home" or "center".
struct CatchupSyncResult {
    QMap<QString, QString> targetBySlug;
};

// Works out the day's catch-up targets of a centre from the device's open rows and the
// back-end's active assignments. Keeps nothing between calls.
class CatchupSyncService {
public:
    using ActiveLoader = std::function<QCoro::Task<QList<Json>>()>;

    // The facade is the service's own.
    explicit CatchupSyncService(std::unique_ptr<InstitutionDashboardFacade> facade,
                                std::chrono::milliseconds remoteLimit = std::chrono::seconds(8));
    ~CatchupSyncService();

    // Fails only when the local read fails; an unreachable back-end leaves the local rows.
    // The learner records do not change the answer.
    QCoro::Task<CatchupSyncResult> loadCatchups(db::SqlRows students, QString day,
                                                QString franchiseId, ActiveLoader active);

    // A row as the service compares it: id, student_slug, day, slot, target, title, status.
    static Json toCatchupRow(const Json& source);

private:
    QCoro::Task<std::optional<QList<Json>>> loadRemoteActiveAssignments(QString day,
                                                                        ActiveLoader active);

    std::unique_ptr<InstitutionDashboardFacade> facade_;
    std::chrono::milliseconds remoteLimit_;
};

} // namespace tessaly::institution
