#pragma once

#include "app/db_helper/sql.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tessaly::student_sync {

class StudentCloudScopeResolver;

struct StudentResultsCloudOptions {
    // Both required.
    std::shared_ptr<const StudentCloudScopeResolver> scopes;
    std::function<QCoro::Task<QString>()> deviceId;
    // Epoch milliseconds; the system clock when empty.
    std::function<qint64()> clockMs;
};

// The cloud copy of a learner's result rows: one document per result below the learner's scope,
// read back in the local row shape. Best effort: failures are logged and answered as false or an
// empty list; the reconciliation sends what did not arrive.
class StudentResultsCloudRepository {
public:
    // Throws std::invalid_argument when a required part is missing.
    explicit StudentResultsCloudRepository(StudentResultsCloudOptions options);

    // True when the learner document and the result document were both written.
    QCoro::Task<bool> syncResult(QVariantMap row);
    // The learner's cloud results as rows, newest first.
    QCoro::Task<db::SqlRows> loadRemoteResults(QString studentSlug, bool throwOnError = false);

    // The same row gives the same id on every device: a name-based UUID of its identity.
    static QString buildResultId(const QVariantMap& row);
    static QString moduleOf(const QVariant& type);
    // A number, or null when either count is missing or the total is not above 0.
    static QVariant accuracyOf(const QVariantMap& row);
    // A cloud result document as a local row.
    static db::SqlRow rowOfDocument(const QString& documentId, const QVariantMap& fields);
    // The rows newest first by their date key (rows without a readable date last).
    static void sortNewestFirst(db::SqlRows& rows);

private:
    qint64 nowMs() const;
    StudentResultsCloudOptions options_;
};

// The text of a value as the result ids name it: integers plainly, reals always with a
// fractional part, text trimmed, nothing as "".
QString resultIdText(const QVariant& value);

} // namespace tessaly::student_sync
