#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {
struct GatewayStudentSettingsSnapshot;
}

namespace tessaly::student_sync {

class StudentCloudScopeResolver;

struct StudentSettingsCloudSnapshot {
    Json settings = Json::object();
    qint64 updatedAtMs = 0; // 0 when unknown
};

using GatewaySettingsSource =
    std::function<QCoro::Task<std::optional<api::GatewayStudentSettingsSnapshot>>(QString slug)>;

// Reads a learner's settings from the gateway's snapshot and from the cloud document
// settings/main (which the back-end writes) and picks the newer. Never fails towards the caller.
class StudentSettingsCloudRepository {
public:
    // Both required (std::invalid_argument otherwise). The gateway source never throws.
    StudentSettingsCloudRepository(GatewaySettingsSource gateway,
                                   std::shared_ptr<const StudentCloudScopeResolver> scopes);

    QCoro::Task<std::optional<Json>> load(QString studentSlug);
    QCoro::Task<std::optional<StudentSettingsCloudSnapshot>> loadSnapshot(QString studentSlug);
    QCoro::Task<std::optional<StudentSettingsCloudSnapshot>>
    loadGatewaySnapshot(QString studentSlug);
    QCoro::Task<std::optional<StudentSettingsCloudSnapshot>>
    loadFirestoreSnapshot(QString studentSlug,
                          std::optional<QVariantMap> studentRow = std::nullopt);
    std::optional<QString>
    resolveSettingsDocumentPath(const QString& studentSlug,
                                const std::optional<QVariantMap>& studentRow) const;

    // The newer of the two; ties and untimed copies as the choice rule gives them.
    static std::optional<StudentSettingsCloudSnapshot>
    choose(const std::optional<StudentSettingsCloudSnapshot>& gateway,
           const std::optional<StudentSettingsCloudSnapshot>& cloud);

private:
    GatewaySettingsSource gateway_;
    std::shared_ptr<const StudentCloudScopeResolver> scopes_;
};

} // namespace tessaly::student_sync
