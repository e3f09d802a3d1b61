#include "app/features/report_cards/report_card_record.h"

#include <cmath>

namespace tessaly::report_cards {

namespace record_json {

std::optional<QString> looseText(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(json::dump(value));
}

std::optional<qint64> looseInteger(const Json& value) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    const std::optional<QString> text = looseText(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QDateTime> date(const Json& value) {
    const QString text = looseText(value).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toUTC();
    return time;
}

QString isoText(const QDateTime& time) {
    return time.toString(Qt::ISODateWithMs);
}

} // namespace record_json

namespace {

using namespace record_json;

const Json& at(const Json& object, const char* key) {
    static const Json none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The first key whose value is not null.
const Json& first(const Json& object, const char* key, const char* alias) {
    const Json& value = at(object, key);
    return value.is_null() ? at(object, alias) : value;
}

QString text(const Json& value) {
    return looseText(value).value_or(QString());
}

QStringList stringList(const Json& value) {
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json& item : value) {
        const QString entry = text(item).trimmed();
        if (!entry.isEmpty())
            out << entry;
    }
    return out;
}

QMap<QString, QString> stringMap(const Json& value) {
    QMap<QString, QString> out;
    if (!value.is_object())
        return out;
    for (const auto& [key, entry] : value.items())
        out.insert(QString::fromStdString(key),
                   entry.is_null() ? QStringLiteral("null") : text(entry));
    return out;
}

std::optional<QString> strictText(const Json& object, const char* key, const QString& id) {
    const Json& value = at(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw ReportCardFormatError(QStringLiteral("Report card ") + id + QStringLiteral(": ") +
                                    QLatin1String(key) + QStringLiteral(" is not text"));
    return QString::fromStdString(value.get<std::string>());
}

bool strictTrue(const Json& value) {
    return value.is_boolean() && value.get<bool>();
}

Json orNull(const std::optional<QString>& value) {
    return value ? Json(json::toStd(*value)) : Json(nullptr);
}

Json orNull(const std::optional<qint64>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json orNull(const std::optional<QDateTime>& value) {
    return value ? Json(json::toStd(isoText(*value))) : Json(nullptr);
}

Json textArray(const QStringList& values) {
    Json out = Json::array();
    for (const QString& v : values)
        out.push_back(json::toStd(v));
    return out;
}

QString normalised(const QString& status) {
    return status.trimmed().toLower();
}

bool present(const std::optional<QString>& value) {
    return value && !value->trimmed().isEmpty();
}

} // namespace

ReportCardRecord ReportCardRecord::fromJson(const Json& object) {
    static const Json empty = Json::object();
    const Json& o = object.is_object() ? object : empty;
    ReportCardRecord r;
    r.id = text(at(o, "id"));
    r.tenantId = looseText(at(o, "tenantId"));
    r.centreId = looseText(at(o, "centreId"));
    r.studentId = text(first(o, "studentId", "studentSlug"));
    r.studentSlug = text(first(o, "studentSlug", "studentId"));
    r.studentName = text(first(o, "studentName", "student_slug"));
    r.parentUserIds = stringList(at(o, "parentUserIds"));
    r.guardianIds = stringList(at(o, "guardianIds"));
    r.title = text(at(o, "title"));
    r.term = looseText(at(o, "term"));
    r.year = looseInteger(at(o, "year"));
    r.reportType = text(at(o, "reportType"));
    r.fileName = looseText(at(o, "fileName"));
    r.contentType = looseText(at(o, "contentType"));
    r.storagePath = looseText(at(o, "storagePath"));
    r.byteSize = looseInteger(at(o, "byteSize"));
    r.createdAt = date(at(o, "createdAt"));
    r.updatedAt = date(at(o, "updatedAt"));
    r.uploadedAt = date(at(o, "uploadedAt"));
    r.createdBy = looseText(at(o, "createdBy"));
    r.visibleToParents = strictTrue(at(o, "visibleToParents"));
    r.status = looseText(at(o, "status")).value_or(QStringLiteral("draft"));
    r.source = looseText(at(o, "source"));
    r.sourceEvaluationSlug = looseText(at(o, "sourceEvaluationSlug"));
    r.sharedAt = date(at(o, "sharedAt"));
    r.shareVersion = looseText(at(o, "shareVersion"));
    r.isUnread = strictTrue(at(o, "isUnread"));
    r.reviewManaged = strictTrue(at(o, "reviewManaged"));
    r.contentRevision = looseInteger(at(o, "contentRevision")).value_or(0);
    r.approvedRevision = looseInteger(at(o, "approvedRevision"));
    r.fileRevision = looseInteger(at(o, "fileRevision"));
    r.approvedBy = strictText(o, "approvedBy", r.id);
    r.sourceSessionId = strictText(o, "sourceSessionId", r.id);
    r.reviewFields = stringMap(at(o, "reviewFields"));
    return r;
}

Json ReportCardRecord::toJson() const {
    Json fields = Json::object();
    for (auto it = reviewFields.cbegin(); it != reviewFields.cend(); ++it)
        fields[json::toStd(it.key())] = json::toStd(it.value());
    Json j = Json::object();
    j["id"] = json::toStd(id);
    j["tenantId"] = orNull(tenantId);
    j["centreId"] = orNull(centreId);
    j["studentId"] = json::toStd(studentId);
    j["studentSlug"] = json::toStd(studentSlug);
    j["studentName"] = json::toStd(studentName);
    j["parentUserIds"] = textArray(parentUserIds);
    j["guardianIds"] = textArray(guardianIds);
    j["title"] = json::toStd(title);
    j["term"] = orNull(term);
    j["year"] = orNull(year);
    j["reportType"] = json::toStd(reportType);
    j["fileName"] = orNull(fileName);
    j["contentType"] = orNull(contentType);
    j["storagePath"] = orNull(storagePath);
    j["byteSize"] = orNull(byteSize);
    j["createdAt"] = orNull(createdAt);
    j["updatedAt"] = orNull(updatedAt);
    j["uploadedAt"] = orNull(uploadedAt);
    j["createdBy"] = orNull(createdBy);
    j["visibleToParents"] = visibleToParents;
    j["status"] = json::toStd(status);
    j["source"] = orNull(source);
    j["sourceEvaluationSlug"] = orNull(sourceEvaluationSlug);
    j["sharedAt"] = orNull(sharedAt);
    j["shareVersion"] = orNull(shareVersion);
    j["isUnread"] = isUnread;
    j["reviewManaged"] = reviewManaged;
    j["contentRevision"] = contentRevision;
    j["approvedRevision"] = orNull(approvedRevision);
    j["approvedBy"] = orNull(approvedBy);
    j["fileRevision"] = orNull(fileRevision);
    j["sourceSessionId"] = orNull(sourceSessionId);
    j["reviewFields"] = std::move(fields);
    return j;
}

bool ReportCardRecord::isDraft() const {
    return normalised(status) == u"draft";
}

bool ReportCardRecord::isPublished() const {
    return normalised(status) == u"published";
}

bool ReportCardRecord::isArchived() const {
    return normalised(status) == u"archived";
}

bool ReportCardRecord::hasFile() const {
    return present(storagePath);
}

bool ReportCardRecord::hasCurrentFile() const {
    return hasFile() && fileRevision == contentRevision;
}

bool ReportCardRecord::isApproved() const {
    return reportType != kEvaluationReport && reviewManaged && hasFile() &&
           fileRevision == contentRevision && approvedRevision == contentRevision && approvedBy &&
           !approvedBy->isEmpty();
}

bool ReportCardRecord::hasNewShare() const {
    return isUnread && visibleToParents && isPublished() && hasFile() && shareVersion &&
           !shareVersion->isEmpty();
}

QString ReportCardRecord::effectiveFileName() const {
    const QString given = fileName.value_or(QString()).trimmed();
    if (!given.isEmpty())
        return given;
    QString name = title.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("report-card");
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return name;
}

} // namespace tessaly::report_cards
