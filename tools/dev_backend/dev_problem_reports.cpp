/*
 * Takes in problem reports and keeps them in order of arrival, refusing one whose description is
 * empty after trimming.
 */
#include "tools/dev_backend/dev_problem_reports.h"

#include "tools/dev_backend/dev_text.h"

namespace tessaly::devbackend {

bool DevProblemReports::handles(const QString& method, const QString& path) {
    return method == QLatin1String("POST") && path == QLatin1String("/v1/app/problem-reports");
}

DevProblemReports::Answer DevProblemReports::handle(const QString& account, const Json& body) {
    const QString description = trimmedAt(body, "description");
    if (description.isEmpty())
        return {400, Json{{"error", "description_required"},
                          {"message", "Describe the problem first."}}};
    Report report;
    // Numbers follow the count, so the first is "report-1". They stay unique because reports are
    // only ever appended.
    report.id = QStringLiteral("report-") + QString::number(reports_.size() + 1);
    report.account = account;
    report.context = trimmedAt(body, "context");
    report.description = description;
    reports_.push_back(report);
    return {201, Json{{"id", u8(report.id)}, {"received", true}}};
}

} // namespace tessaly::devbackend
