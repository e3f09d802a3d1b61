/*
 * Reads report card records from JSON, writes them back and answers questions about their state.
 * fromJson indexes the object's members once through RecordMembers, then converts each with the
 * lenient readers in record_json; two members are read strictly and can throw
 * ReportCardFormatError. toJson writes missing values as null. The state methods compute from the
 * fields on each call, mainly by comparing the file and approval revisions with the content
 * revision.
 */
#include "app/features/report_cards/report_card_record.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tessaly::report_cards {

namespace record_json {

// Text is kept as it is, untrimmed; other values become their JSON text, so 12 gives "12" and true
// gives "true". Only null counts as missing: an empty string is a value.
std::optional<QString> looseText(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(json::dump(value));
}

// Accepts numbers and numeric text: 12.9 gives 12, -3.7 gives -3 and " 42 " gives 42. The text
// "4.5" gives nothing, because text must be a whole number, and so does true.
std::optional<qint64> looseInteger(const Json& value) {
    if (value.is_number_integer())
        return json::asWhole<qint64>(value);
    if (value.is_number()) {
        const double d = value.get<double>();
        // The bound lies just under the largest qint64, about 9.22e18. Converting a double beyond
        // that range, or one that is not finite, is undefined in C++, so it must be refused before
        // the cast.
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
    // Tries the form with milliseconds first, then the plain one. Blank or unreadable text gives
    // no date instead of an error.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    // A time with a zone or offset is brought to UTC, so 10:00+02:00 becomes 08:00 UTC. One
    // without either stays local, since its zone is not known from the text.
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toUTC();
    return time;
}

// Qt ends a UTC time with Z and writes a local one without a zone, so date() reads both back as
// the same kind.
QString isoText(const QDateTime& time) {
    return time.toString(Qt::ISODateWithMs);
}

} // namespace record_json

namespace {

using namespace record_json;

// For fields that are not optional: null and empty text become the same here.
QString text(const Json& value) {
    return looseText(value).value_or(QString());
}

// Anything but an array gives an empty list. Items are trimmed and blank ones dropped, while
// duplicates stay: ["a", " ", null, 7] gives "a" and "7".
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
    // A null entry keeps its key, with the word "null" as its value, instead of vanishing from the
    // map.
    for (const auto& [key, entry] : value.items())
        out.insert(QString::fromStdString(key),
                   entry.is_null() ? QStringLiteral("null") : text(entry));
    return out;
}

// Only a JSON true counts; "true" and 1 read as false, so a malformed flag never makes a record
// visible or review-managed.
bool strictTrue(const Json& value) {
    return value.is_boolean() && value.get<bool>();
}

// These overloads write an explicit null for a missing value, so the key is still present in the
// object.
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

namespace record_members {

// The members fromJson reads, found in one pass over the object: a lookup by name walks the
// object's members each time, and a list of thousands of records reads each of them 36 times.
enum class RecordKey : std::uint8_t {
    id,
    tenantId,
    centreId,
    studentId,
    studentSlug,
    studentName,
    // The member spelled "student_slug", kept apart from "studentSlug" because it stands in only
    // for a missing student name.
    studentSlugSnake,
    parentUserIds,
    guardianIds,
    title,
    term,
    year,
    reportType,
    fileName,
    contentType,
    storagePath,
    byteSize,
    createdAt,
    updatedAt,
    uploadedAt,
    createdBy,
    visibleToParents,
    status,
    source,
    sourceEvaluationSlug,
    sharedAt,
    shareVersion,
    isUnread,
    reviewManaged,
    contentRevision,
    approvedRevision,
    fileRevision,
    approvedBy,
    sourceSessionId,
    reviewFields,
    // Must stay last: it is the size of the pointer array in RecordMembers, and the values before
    // it are the indices.
    count
};

// The map is built once and its views point at string literals, which live as long as the program.
// A new member needs an enum value and an entry here; without the entry its name is unknown and
// the member reads as null.
std::optional<RecordKey> recordKey(const std::string& name) {
    static const std::unordered_map<std::string_view, RecordKey> keys{
        {"id", RecordKey::id},
        {"tenantId", RecordKey::tenantId},
        {"centreId", RecordKey::centreId},
        {"studentId", RecordKey::studentId},
        {"studentSlug", RecordKey::studentSlug},
        {"studentName", RecordKey::studentName},
        {"student_slug", RecordKey::studentSlugSnake},
        {"parentUserIds", RecordKey::parentUserIds},
        {"guardianIds", RecordKey::guardianIds},
        {"title", RecordKey::title},
        {"term", RecordKey::term},
        {"year", RecordKey::year},
        {"reportType", RecordKey::reportType},
        {"fileName", RecordKey::fileName},
        {"contentType", RecordKey::contentType},
        {"storagePath", RecordKey::storagePath},
        {"byteSize", RecordKey::byteSize},
        {"createdAt", RecordKey::createdAt},
        {"updatedAt", RecordKey::updatedAt},
        {"uploadedAt", RecordKey::uploadedAt},
        {"createdBy", RecordKey::createdBy},
        {"visibleToParents", RecordKey::visibleToParents},
        {"status", RecordKey::status},
        {"source", RecordKey::source},
        {"sourceEvaluationSlug", RecordKey::sourceEvaluationSlug},
        {"sharedAt", RecordKey::sharedAt},
        {"shareVersion", RecordKey::shareVersion},
        {"isUnread", RecordKey::isUnread},
        {"reviewManaged", RecordKey::reviewManaged},
        {"contentRevision", RecordKey::contentRevision},
        {"approvedRevision", RecordKey::approvedRevision},
        {"fileRevision", RecordKey::fileRevision},
        {"approvedBy", RecordKey::approvedBy},
        {"sourceSessionId", RecordKey::sourceSessionId},
        {"reviewFields", RecordKey::reviewFields}};
    const auto found = keys.find(std::string_view(name));
    return found == keys.end() ? std::nullopt : std::optional<RecordKey>(found->second);
}

// The record's members by key; a missing one reads as null.
class RecordMembers {
public:
    // Stores pointers into the object, not copies, so the object must outlive this index and stay
    // unchanged. If a name is met twice, the first one is kept.
    explicit RecordMembers(const Json& object) {
        members_.fill(nullptr);
        for (auto it = object.begin(); it != object.end(); ++it)
            if (const std::optional<RecordKey> key = recordKey(it.key());
                key && !members_[std::size_t(*key)])
                members_[std::size_t(*key)] = &*it;
    }
    const Json& operator[](RecordKey key) const {
        // Static, so that the reference returned for a missing member remains valid after the
        // call.
        static const Json none;
        const Json* member = members_[std::size_t(key)];
        return member ? *member : none;
    }
    // The first of the two that is not null.
    const Json& first(RecordKey key, RecordKey alias) const {
        const Json& value = (*this)[key];
        return value.is_null() ? (*this)[alias] : value;
    }
    // Null or missing gives nothing, but a value of another type throws instead of being
    // converted. The number 5 as approvedBy in record r7 gives "Report card r7: approvedBy is not
    // text".
    std::optional<QString> strictText(RecordKey key, const char* name, const QString& id) const {
        const Json& value = (*this)[key];
        if (value.is_null())
            return std::nullopt;
        if (!value.is_string())
            throw ReportCardFormatError(QStringLiteral("Report card ") + id + QStringLiteral(": ") +
                                        QLatin1String(name) + QStringLiteral(" is not text"));
        return QString::fromStdString(value.get<std::string>());
    }

private:
    std::array<const Json*, std::size_t(RecordKey::count)> members_;
};

} // namespace record_members

ReportCardRecord ReportCardRecord::fromJson(const Json& object) {
    using record_members::RecordKey;
    // Both sides of the choice below are const objects that live on, so it yields a reference. A
    // temporary here would leave the index with dangling pointers.
    static const Json empty = Json::object();
    const record_members::RecordMembers o(object.is_object() ? object : empty);
    ReportCardRecord r;
    // Read before the strict members, whose error message names the record by this id.
    r.id = text(o[RecordKey::id]);
    r.tenantId = looseText(o[RecordKey::tenantId]);
    r.centreId = looseText(o[RecordKey::centreId]);
    // Id and slug stand in for each other: with only studentSlug "s1" both become "s1". An empty
    // string is not null, so it does not trigger the fallback.
    r.studentId = text(o.first(RecordKey::studentId, RecordKey::studentSlug));
    r.studentSlug = text(o.first(RecordKey::studentSlug, RecordKey::studentId));
    r.studentName = text(o.first(RecordKey::studentName, RecordKey::studentSlugSnake));
    r.parentUserIds = stringList(o[RecordKey::parentUserIds]);
    r.guardianIds = stringList(o[RecordKey::guardianIds]);
    r.title = text(o[RecordKey::title]);
    r.term = looseText(o[RecordKey::term]);
    r.year = looseInteger(o[RecordKey::year]);
    r.reportType = text(o[RecordKey::reportType]);
    r.fileName = looseText(o[RecordKey::fileName]);
    r.contentType = looseText(o[RecordKey::contentType]);
    r.storagePath = looseText(o[RecordKey::storagePath]);
    r.byteSize = looseInteger(o[RecordKey::byteSize]);
    r.createdAt = date(o[RecordKey::createdAt]);
    r.updatedAt = date(o[RecordKey::updatedAt]);
    r.uploadedAt = date(o[RecordKey::uploadedAt]);
    r.createdBy = looseText(o[RecordKey::createdBy]);
    r.visibleToParents = strictTrue(o[RecordKey::visibleToParents]);
    // A missing status reads as draft, but an empty one stays empty and then matches none of the
    // status tests.
    r.status = looseText(o[RecordKey::status]).value_or(QStringLiteral("draft"));
    r.source = looseText(o[RecordKey::source]);
    r.sourceEvaluationSlug = looseText(o[RecordKey::sourceEvaluationSlug]);
    r.sharedAt = date(o[RecordKey::sharedAt]);
    r.shareVersion = looseText(o[RecordKey::shareVersion]);
    r.isUnread = strictTrue(o[RecordKey::isUnread]);
    r.reviewManaged = strictTrue(o[RecordKey::reviewManaged]);
    // Content revision starts at 0, while the two below stay unset when missing. An unset optional
    // never equals 0, so a record without revisions is not taken as current or approved.
    r.contentRevision = looseInteger(o[RecordKey::contentRevision]).value_or(0);
    r.approvedRevision = looseInteger(o[RecordKey::approvedRevision]);
    r.fileRevision = looseInteger(o[RecordKey::fileRevision]);
    r.approvedBy = o.strictText(RecordKey::approvedBy, "approvedBy", r.id);
    r.sourceSessionId = o.strictText(RecordKey::sourceSessionId, "sourceSessionId", r.id);
    r.reviewFields = stringMap(o[RecordKey::reviewFields]);
    return r;
}

// Uses the names fromJson reads, so a written record can be read back. The "student_slug" alias is
// not written, as studentName already holds its value.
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

// The status tests ignore case and outer spaces, so " Draft " counts as a draft; the stored text
// itself is unchanged.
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

// A file belongs to one content revision: with content at 3 and the file at 2, there is a file but
// not a current one.
bool ReportCardRecord::hasCurrentFile() const {
    return hasFile() && fileRevision == contentRevision;
}

// File and approval must both match the content: with content 4, file 4 and approval 3 the result
// is false. Evaluation reports and records that are not review-managed never count as approved
// here, whatever their revisions say.
bool ReportCardRecord::isApproved() const {
    return reportType != kEvaluationReport && reviewManaged && hasFile() &&
           fileRevision == contentRevision && approvedRevision == contentRevision && approvedBy &&
           !approvedBy->isEmpty();
}

// The unread flag alone is not enough: the record must also be visible to parents, published, have
// a file and carry a share version.
bool ReportCardRecord::hasNewShare() const {
    return isUnread && visibleToParents && isPublished() && hasFile() && shareVersion &&
           !shareVersion->isEmpty();
}

QString ReportCardRecord::effectiveFileName() const {
    // A given name is returned without adding an extension, so "scan" stays "scan". Only the name
    // made from the title gets one: "Term 1" becomes "Term 1.pdf", "Term 1.PDF" stays, and a blank
    // title gives "report-card.pdf".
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
