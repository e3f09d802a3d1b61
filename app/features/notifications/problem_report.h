#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::api {
class GatewayClient;
}

namespace tessaly::notifications {

// A problem a parent reports from the family home: the page it happened on and what went wrong
// in the parent's own words. The description may hold private details: it is sent, never logged.
struct ProblemReport {
    QString context;
    QString description;
};

// Below the gateway's "/v1": POST "/v1/app/problem-reports".
inline const QString kProblemReportPath = QStringLiteral("/app/problem-reports");
inline const QString kProblemReportNeedsDescription = QStringLiteral("Describe the problem first.");

// {"context", "description"}, both trimmed; a blank description is refused
// (TessalyException with kProblemReportNeedsDescription) before anything is sent.
Json problemReportBody(const ProblemReport& report);

// What the problem report page sends through; start-up fills it, tests hand in their own.
struct ProblemReportServices {
    // POST below the gateway's "/v1"; throws on any answer outside 200-299.
    std::function<QCoro::Task<void>(QString path, Json body)> post;
};

inline constexpr ui::ScreenServiceKey<ProblemReportServices> kProblemReportServices{
    "problemReports"};

// Sends one report; a failure reaches the caller as it came (log detail, never the text).
QCoro::Task<void> sendProblemReport(std::shared_ptr<const ProblemReportServices> services,
                                    ProblemReport report);

// The services over a gateway client.
std::shared_ptr<const ProblemReportServices>
gatewayProblemReportServices(std::shared_ptr<api::GatewayClient> client);

} // namespace tessaly::notifications
