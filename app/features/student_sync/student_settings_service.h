#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::api {
struct GatewayStudentSettingsSnapshot;
}
namespace tessaly::repositories {
struct StudentSettings;
}
namespace tessaly::student_sync {
struct StudentSettingsCloudSnapshot;
}

namespace tessaly::settings {

struct StudentNarrationSettings {
    bool narrationEnabled = false;
    QString narrationLanguage = QStringLiteral("en-ZA");
    int preferredWpm = 120;
};

struct StudentSettingsServiceOptions {
    // All required.
    std::function<QCoro::Task<std::optional<api::GatewayStudentSettingsSnapshot>>(QString slug)>
        gatewaySnapshot;
    std::function<QCoro::Task<std::optional<repositories::StudentSettings>>(QString slug)>
        localLoader;
    std::function<QCoro::Task<std::optional<student_sync::StudentSettingsCloudSnapshot>>(
        QString slug)>
        cloudLoader;
    // Whether the outbox holds this scope's own queued (or delivered) revision of the settings.
    std::function<QCoro::Task<bool>(QString scope, Json data, QString slug, qint64 updatedAt)>
        revisionCheck;
    // The current sync scope, none when nobody is signed in.
    std::function<QCoro::Task<std::optional<QString>>()> scope;
    std::function<Preferences&()> preferences;
};

// The lesson settings in force for a learner when a lesson starts, and its narration. The
// server's copies come first; the local document only when it is newer and provably this scope's
// own queued revision. Every answer is dropped when the scope changes while it is worked out.
class StudentSettingsService {
public:
    // Throws std::invalid_argument when a part is missing.
    explicit StudentSettingsService(StudentSettingsServiceOptions options);

    QCoro::Task<std::optional<Json>> loadStudentSettings(QString studentSlug);
    QCoro::Task<StudentNarrationSettings> getNarrationSettings(QString studentSlug);

    // Every setting under both its row name and its lesson name.
    static Json normalizeLoadedSettings(const Json& settings);
    static StudentNarrationSettings narrationOf(const Json& settings);

private:
    StudentSettingsServiceOptions options_;
};

} // namespace tessaly::settings
