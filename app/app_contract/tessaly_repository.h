#pragma once

#include "app/app_contract/dashboard_records.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::api {
class GatewayApiClient;
}

namespace tessaly::contract {

class TessalyApiClient;
class TessalyLocalCache;
class TessalyFirestoreStore;
struct CatchupDto;

// Where a screen asks for the dashboard contract of a centre.
class TessalyRepository {
public:
    virtual ~TessalyRepository() = default;
    // `day` is yyyy-MM-dd or empty; an empty `franchiseId` is the session's centre.
    virtual QCoro::Task<DashboardSnapshot> loadInstitutionDashboard(QString day,
                                                                    QString franchiseId) = 0;
    virtual QCoro::Task<std::vector<Catchup>> loadCatchups(QString franchiseId) = 0;
};

// Asks the gateway and merges its answer over the device copy and the cloud copy, then
// refreshes both copies. A missing feature (404), an expired session (401) or a refused request
// (422) is answered from the copies; after a 404 the gateway is not asked again during the run.
class TessalyRepositoryImpl : public TessalyRepository {
public:
    struct Options {
        std::shared_ptr<TessalyApiClient> apiClient;
        std::shared_ptr<TessalyLocalCache> localCache;
        std::shared_ptr<TessalyFirestoreStore> firestoreStore;
        std::shared_ptr<api::GatewayApiClient> gatewayClient; // the learner fallback
    };
    // Every collaborator is required.
    explicit TessalyRepositoryImpl(Options options);

    QCoro::Task<DashboardSnapshot> loadInstitutionDashboard(QString day,
                                                            QString franchiseId) override;
    QCoro::Task<std::vector<Catchup>> loadCatchups(QString franchiseId) override;

    const Options& collaborators() const { return options_; }

    // Later snapshots win per key, keeping the first position; the summary and roster day are
    // the last present snapshot's.
    static DashboardSnapshot mergeDashboardSnapshots(const std::optional<DashboardSnapshot>& first,
                                                     const std::optional<DashboardSnapshot>& second,
                                                     DashboardKind kind,
                                                     const std::optional<DashboardSnapshot>& third);
    // By trimmed slug; blank slugs are dropped.
    static std::vector<CatchupDto> mergeCatchups(const std::vector<CatchupDto>& list);

    // The gateway answered 404: not asked again until a new sign-in.
    static bool dashboardUnavailable();
    static bool catchupsUnavailable();
    static void resetForTests();

private:
    QCoro::Task<std::vector<StudentSummary>> loadStudentsFromGateway(QString franchiseId);
    QCoro::Task<DashboardSnapshot> saveBoth(QString franchiseId, DashboardSnapshot snapshot);

    Options options_;
};

} // namespace tessaly::contract
