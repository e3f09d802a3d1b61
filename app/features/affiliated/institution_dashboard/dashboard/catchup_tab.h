#pragma once

#include "app/core/json.h"
#include "app/features/affiliated/institution_dashboard/dashboard/centre_day_services.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <memory>

namespace tessaly::institution {

class CatchupSyncService;
class InstitutionDashboardController;
class InstitutionDashboardFacade;

namespace catchup_marks {

inline const QString kCenter = QStringLiteral("center");
inline const QString kHome = QStringLiteral("home");

// ROSTER_CATCHUP: studentSlug, day, slot, target, franchiseId.
Json rosterCatchupPayload(const QString& slug, const QString& day, const QString& slot,
                          const QString& target, const QString& franchiseId);
// CATCHUP_REMOVE_LOCAL: the row's student_slug, day, slot and target as they stand.
Json removeLocalPayload(const QVariantMap& row);
// The board's learners: "slug", else "studentNumber" ("" when neither), a later one winning.
QHash<QString, QVariantMap> learnerIndex(const QList<QVariantMap>& students);
// The lesson map a "To do in class" row starts its lesson with.
QVariantMap classLessonMap(const QVariantMap& row);
// A row's local_id when it is a whole number.
std::optional<qint64> integerLocalId(const QVariantMap& row);
// The home lesson's guardian on the learner's row: guardian_slug, parent_slug, guardianSlug,
// parentSlug, the first present, trimmed.
QString rowGuardian(const QVariantMap& learner);
// Whether a failure is the gateway's refusal (HTTP 403).
bool isPermissionRefusal(const std::exception_ptr& error);

} // namespace catchup_marks

// The Catch up tab of one dashboard: the shown day's catch-up targets (one load at a time, one
// forced follow-up at most), the refreshes of the board's sources, removing and clearing lessons,
// and marking roster learners for a class catch-up or a home lesson.
class CatchupTab : public QObject {
    Q_OBJECT
public:
    // The facade is the catch-up sync's own.
    CatchupTab(InstitutionDashboardController& dashboard,
               std::shared_ptr<const CentreDayServices> services, CentreDayHooks hooks,
               std::unique_ptr<InstitutionDashboardFacade> syncFacade);
    ~CatchupTab() override;

    QCoro::Task<void> loadCatchups(bool force = true);
    void invalidateCatchupTabProviders(bool force = true);
    QCoro::Task<void> removeWorkflowLessons(QList<QVariantMap> rows);
    QCoro::Task<void> markCatchUpForStudent(int slotIndex, QString slug,
                                            QString target = catchup_marks::kCenter,
                                            bool showFeedback = true, bool reloadCatchups = true);
    QCoro::Task<void> assignSelectedRosterCatchup(QString label, QString target);

    screens::CatchupWorkflowProviders* providers() const;
    // How many loads ran to their step of reading the targets.
    int loadsRun() const { return loadsRun_; }

private:
    QCoro::Task<void> removeOne(QVariantMap row);
    // The class catch-up's request and its ROSTER_CATCHUP row in one write, then the send.
    QCoro::Task<void> storeClassCatchup(QString slug, QString day, QString slot, QString target);
    bool sessionStable() const;
    QString centre() const;

    InstitutionDashboardController& dashboard_;
    std::shared_ptr<const CentreDayServices> services_;
    CentreDayHooks hooks_;
    std::unique_ptr<CatchupSyncService> sync_;
    std::unique_ptr<screens::CatchupWorkflowProviders::ReaderLease> reader_;
    std::unique_ptr<screens::CatchupWorkflowProviders::CounterLease> refresh_;
    std::unique_ptr<screens::CatchupWorkflowProviders::CounterLease> background_;
    int loadsRun_ = 0;
};

} // namespace tessaly::institution
