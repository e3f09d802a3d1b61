#pragma once

#include "app/cloud/document_store.h"
#include "app/core/json.h"
#include "app/db_helper/sql.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}

namespace tessaly::student_sync {

class StudentCloudScope;
class StudentCloudScopeResolver;
class StudentResultsCloudRepository;

struct StudentReportCardOptions {
    // All three required.
    std::shared_ptr<const StudentCloudScopeResolver> scopes;
    std::shared_ptr<StudentResultsCloudRepository> results;
    std::function<Preferences&()> preferences;
    // The device clock; the system clock when empty.
    std::function<QDateTime()> clock;
};

// The learner's current report-card snapshot (reportCards/current): headline metrics, counts per
// type and the latest 20 results, with a copy on the device.
class StudentReportCardSyncRepository {
public:
    static inline const QString kDeviceCopyPrefix = QStringLiteral("student_report_card_current_");
    static constexpr int kLatestResults = 20;

    // Throws std::invalid_argument when a required part is missing.
    explicit StudentReportCardSyncRepository(StudentReportCardOptions options);

    QCoro::Task<void> refreshSnapshotFromRows(db::SqlRows rows, QString studentSlug,
                                              bool rethrowErrors = false);
    QCoro::Task<void> refreshSnapshotFromRemote(QString studentSlug, bool rethrowErrors = false);
    Json buildCurrentSnapshot(const db::SqlRows& rows, const StudentCloudScope& scope,
                              const QString& studentSlug) const;

    static const QSet<QString>& allowedKeys();

private:
    StudentReportCardOptions options_;
};

// Sets the summary on the document as a merge inside a cloud transaction. Fails at once for a key
// outside the allowed set, and when the session's scope moved since the call began; answers
// false, writing nothing, when the stored document holds keys outside the set.
QCoro::Task<bool> writeEducationalSummary(std::shared_ptr<app::cloud::DocumentStore> documents,
                                          app::cloud::DocumentRef document,
                                          app::cloud::FieldMap data);

} // namespace tessaly::student_sync
