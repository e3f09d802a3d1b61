#pragma once

#include "app/api/session_links.h"
#include "app/core/screen_keys.h"
#include "app/features/evaluation/models/evaluation_types.h"
#include "app/features/evaluation/services/evaluation_learner_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tessaly::report_cards {
class ReportCardFileService;
}
namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::evaluation {

class CorvantaStudentApi;
class EvaluationProviders;
class EvaluationRemoteApi;
class EvaluationReportListCache;

// The learner-evaluations client the centre's dialogs share: made on first read, then the same
// one for the run.
class CentreEvaluationApiProvider {
public:
    explicit CentreEvaluationApiProvider(std::function<std::shared_ptr<CorvantaStudentApi>()> make)
        : make_(std::move(make)) {}
    std::shared_ptr<CorvantaStudentApi> read() {
        if (!api_)
            api_ = make_();
        return api_;
    }

private:
    std::function<std::shared_ptr<CorvantaStudentApi>()> make_;
    std::shared_ptr<CorvantaStudentApi> api_;
};

// What the saved-evaluation list, the report-card details, the remote evaluation detail and the
// centre's evaluations dialog use, built once by the composition root.
struct SavedEvaluationServices {
    // The local learner and result rows.
    std::shared_ptr<SavedEvaluationStore> store;
    // The local store and the sync service.
    std::shared_ptr<const EvaluationProviders> evaluation;
    // A publishing client for the report files and the report-link resolver.
    std::function<std::shared_ptr<EvaluationRemoteApi>()> remoteApi;
    // A default learner-evaluations client.
    std::function<std::shared_ptr<CorvantaStudentApi>()> corvantaApi;
    std::shared_ptr<api::SessionScopeLink> scope;
    // The learner's cloud result rows and completed home lessons as result rows; both answer an
    // empty list when they fail.
    std::function<QCoro::Task<QList<QVariantMap>>(QString slug)> remoteResults;
    std::function<QCoro::Task<QList<QVariantMap>>(QString slug)> homeResults;
    // Shows a saved file in the file manager; throws when nothing could be started.
    std::function<QCoro::Task<void>(QString path)> reveal;
    // Saving and sharing a previewed report.
    std::shared_ptr<report_cards::ReportCardFileService> files;
    // The saved lists per scope, kept for the run.
    std::shared_ptr<EvaluationReportListCache> lists;
    // What the learner rows draw their avatar and name with.
    std::shared_ptr<const widgets::LearnerComponentServices> learnerComponents;
    // What the dashboards hand to the centre's evaluations dialog.
    std::shared_ptr<CentreEvaluationApiProvider> centreEvaluationApiProvider;

    // Throws std::invalid_argument naming the first one missing.
    void check() const;
};
inline constexpr ui::ScreenServiceKey<SavedEvaluationServices> kSavedEvaluationServices{
    "savedEvaluations"};

} // namespace tessaly::evaluation
