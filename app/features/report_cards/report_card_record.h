#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::report_cards {

// A record whose approvedBy or sourceSessionId is neither text nor null. Reading a list acts on
// the whole list, never on part of it, so such a record fails the list; the text names its id.
class ReportCardFormatError : public TessalyException {
public:
    explicit ReportCardFormatError(QString detail)
        : TessalyException(std::move(detail), NotForUsers{}) {}
};

// One report card of one learner as the gateway keeps it. Its JSON form is both the wire format
// and the saved form, so fromJson(toJson(r)) == r.
struct ReportCardRecord {
    QString id;
    std::optional<QString> tenantId;
    std::optional<QString> centreId;
    QString studentId;
    QString studentSlug;
    QString studentName;
    QStringList parentUserIds;
    QStringList guardianIds;
    QString title;
    std::optional<QString> term;
    std::optional<qint64> year;
    QString reportType;
    std::optional<QString> fileName;
    std::optional<QString> contentType;
    std::optional<QString> storagePath;
    std::optional<qint64> byteSize;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> uploadedAt;
    std::optional<QString> createdBy;
    bool visibleToParents = false;
    QString status = QStringLiteral("draft"); // as sent: comparisons trim and lower it
    std::optional<QString> source;
    std::optional<QString> sourceEvaluationSlug;
    std::optional<QDateTime> sharedAt;
    std::optional<QString> shareVersion;
    bool isUnread = false;
    bool reviewManaged = false;
    qint64 contentRevision = 0;
    std::optional<qint64> approvedRevision;
    std::optional<qint64> fileRevision;
    std::optional<QString> approvedBy;
    std::optional<QString> sourceSessionId;
    QMap<QString, QString> reviewFields;

    static inline const QString kEvaluationReport = QStringLiteral("evaluation-report");

    // Throws ReportCardFormatError for a non-text approvedBy or sourceSessionId; any other odd
    // value reads as its default.
    static ReportCardRecord fromJson(const Json& object);
    // All 34 keys, nulls included, approvedBy before fileRevision.
    Json toJson() const;

    bool isDraft() const;
    bool isPublished() const;
    bool isArchived() const;
    bool hasFile() const;
    bool hasCurrentFile() const;
    bool isApproved() const;
    bool hasNewShare() const;
    // The trimmed file name, else the title (or "report-card") with ".pdf" ensured.
    QString effectiveFileName() const;

    bool operator==(const ReportCardRecord&) const = default;
};

namespace record_json {
// The plain text of any JSON value (12 gives "12"); none for null.
std::optional<QString> looseText(const Json& value);
// Integers as they are, other numbers toward zero, decimal text parsed; none otherwise.
std::optional<qint64> looseInteger(const Json& value);
// A trimmed ISO 8601 text; an offset or "Z" gives UTC.
std::optional<QDateTime> date(const Json& value);
QString isoText(const QDateTime& time);
} // namespace record_json

} // namespace tessaly::report_cards
