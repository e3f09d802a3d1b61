/*
 * Turns a parent's problem report into a JSON body and posts it through a replaceable service
 * function, which by default wraps the gateway client.
 */
#include "app/features/notifications/problem_report.h"

#include "app/api/gateway_client.h"
#include "app/core/errors.h"

#include <stdexcept>

namespace tessaly::notifications {

namespace {

// The client is a by-value parameter, so the coroutine keeps it alive until the post has finished.
QCoro::Task<void> problemReportPost(std::shared_ptr<api::GatewayClient> client, QString path,
                                    Json body) {
    auto post = client->post(std::move(path), std::move(body));
    co_await std::move(post);
}

} // namespace

Json problemReportBody(const ProblemReport& report) {
    // Trimmed before the test, so a description of spaces alone is refused too. The context may be
    // empty.
    const QString description = report.description.trimmed();
    if (description.isEmpty())
        throw TessalyException(kProblemReportNeedsDescription);
    Json body = Json::object();
    body["context"] = json::str(report.context.trimmed());
    body["description"] = json::str(description);
    return body;
}

QCoro::Task<void> sendProblemReport(std::shared_ptr<const ProblemReportServices> services,
                                    ProblemReport report) {
    if (!services || !services->post)
        throw TessalyException(QStringLiteral("The problem report is not set up."));
    // Built before the post is started, so a refused description throws with nothing sent.
    Json body = problemReportBody(report);
    auto post = services->post(kProblemReportPath, std::move(body));
    co_await std::move(post);
}

std::shared_ptr<const ProblemReportServices>
gatewayProblemReportServices(std::shared_ptr<api::GatewayClient> client) {
    // A null client fails here at set-up instead of at the first report.
    if (!client)
        throw std::invalid_argument("gatewayProblemReportServices needs a client");
    auto s = std::make_shared<ProblemReportServices>();
    s->post = [client](QString path, Json body) {
        return problemReportPost(client, std::move(path), std::move(body));
    };
    return s;
}

} // namespace tessaly::notifications
