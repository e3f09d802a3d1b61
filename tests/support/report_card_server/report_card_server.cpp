/*
 * Answers report card requests from memory. handle() logs the request, uses up a matching scripted
 * answer if there is one, and otherwise routes to a list, a creation or onRecord(). Revision
 * numbers tie a report's content, file and approval together: an edit raises contentRevision, an
 * upload brings fileRevision level with it, and approving or sharing needs the two to agree. No
 * lock is taken here, so calls must not overlap.
 */
#include "tests/support/report_card_server/report_card_server.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

namespace tessaly::reportcards {

namespace {

const QString kApp = QStringLiteral("/v1/app");

std::string u8(const QString& text) {
    return text.toStdString();
}

// A missing key and a value that is not a string both read as empty, so callers need only one
// test.
std::string text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string now() {
    return u8(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
}

// The first match wins. A missing key and an empty value look the same here; use hasQuery() to
// tell them apart.
QString queryValue(const QList<QPair<QString, QString>>& query, const QString& key) {
    for (const auto& [k, v] : query) {
        if (k == key)
            return v;
    }
    return {};
}

bool hasQuery(const QList<QPair<QString, QString>>& query, const QString& key) {
    for (const auto& pair : query) {
        if (pair.first == key)
            return true;
    }
    return false;
}

// Accepts JSON integers only: 3 passes, while 3.0 and "3" give nothing.
std::optional<long long> integer(const Json& value) {
    if (value.is_number_integer())
        return value.get<long long>();
    return std::nullopt;
}

bool hasFile(const Json& r) {
    // A path that is missing, empty or made of spaces counts as no file.
    const std::string path = text(r, "storagePath");
    return path.find_first_not_of(' ') != std::string::npos;
}

// A missing or non-integer revision reads as -1, so revisions counted from 1 never equal it.
long long revisionOf(const Json& r, const char* key) {
    return integer(r.value(key, Json())).value_or(-1);
}

// With content and file both at 4 the file is current; a new title raises the content to 5 and the
// file falls behind until the next upload.
bool hasCurrentFile(const Json& r) {
    return hasFile(r) && revisionOf(r, "fileRevision") == revisionOf(r, "contentRevision");
}

Reply forbidden() {
    return Reply::failure(403, "Not permitted.", "FORBIDDEN");
}

Reply notFound() {
    return Reply::failure(404, "Report card not found.", "NOT_FOUND");
}

Reply item(int status, const Json& record) {
    return Reply::json(status, Json{{"item", record}});
}

} // namespace

Reply Reply::json(int status, const Json& body) {
    return {status,
            {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}},
            QByteArray::fromStdString(body.dump())};
}

Reply Reply::failure(int status, const std::string& message, const std::string& code) {
    Json body{{"message", message}};
    if (!code.empty())
        body["code"] = code;
    return json(status, body);
}

bool ReportCardServer::handles(const QString& path) {
    if (path == kApp + QStringLiteral("/report-cards"))
        return true;
    // "/v1/app/students/s1/report-cards" has five parts; a report id makes six and an action
    // seven. Empty parts are skipped, so a trailing slash changes nothing.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return path.startsWith(kApp + QStringLiteral("/students/")) && parts.size() >= 5 &&
           parts.size() <= 7 && parts[4] == u"report-cards";
}

QByteArray ReportCardServer::pdf(const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter and then the writer are destroyed at the end of this block, which finishes
        // the PDF; the bytes are complete only after that.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tessaly report cards"));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(18);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, writer.width(), writer.height() / 4.0),
                         Qt::AlignCenter | Qt::TextWordWrap, title);
    }
    return bytes;
}

std::string ReportCardServer::nextId() {
    return "rc-" + std::to_string(++ids_);
}

// Seeds a record without the permission and content checks of handle(). Fields the caller gives
// are kept and only missing ones are filled in, so a test can script states that requests would
// not produce.
std::string ReportCardServer::add(const std::string& learner, Json record,
                                  std::optional<QByteArray> pdfBytes) {
    if (!record.is_object())
        record = Json::object();
    if (text(record, "id").empty())
        record["id"] = nextId();
    const std::string id = text(record, "id");
    if (!record.contains("studentSlug"))
        record["studentSlug"] = learner;
    if (!record.contains("studentId"))
        record["studentId"] = learner;
    if (!record.contains("status"))
        record["status"] = "draft";
    if (!record.contains("contentRevision"))
        record["contentRevision"] = 1;
    if (!record.contains("createdAt"))
        record["createdAt"] = now();
    if (pdfBytes) {
        // Files are keyed by id alone, without the learner, so ids must be unique across learners.
        files_[id] = *pdfBytes;
        if (!record.contains("storagePath"))
            record["storagePath"] = "report-cards/" + learner + "/" + id + ".pdf";
        // The file counts as current by default; give an older fileRevision in the record to seed
        // an outdated file.
        if (!record.contains("fileRevision"))
            record["fileRevision"] = record["contentRevision"];
        record["byteSize"] = pdfBytes->size();
        if (!record.contains("contentType"))
            record["contentType"] = "application/pdf";
    }
    records_.push_back(Stored{learner, std::move(record)});
    return id;
}

void ReportCardServer::setLinkedParent(const std::string& learner, bool linked) {
    linkedParents_[learner] = linked;
}

void ReportCardServer::answerNext(Reply reply, QString pathSuffix) {
    answers_.emplace_back(std::move(pathSuffix), std::move(reply));
}

std::optional<Json> ReportCardServer::record(const std::string& learner,
                                             const std::string& id) const {
    for (const Stored& s : records_) {
        if (s.learner == learner && text(s.record, "id") == id)
            return s.record;
    }
    return std::nullopt;
}

std::optional<QByteArray> ReportCardServer::file(const std::string& id) const {
    const auto it = files_.find(id);
    return it == files_.end() ? std::nullopt : std::optional<QByteArray>(it->second);
}

// Counts requests that were refused or given a scripted answer too, since handle() logs them
// first. An empty suffix matches every path.
int ReportCardServer::count(const QString& method, const QString& pathSuffix) const {
    int n = 0;
    for (const ServedRequest& r : requests_) {
        if (r.method == method && r.path.endsWith(pathSuffix))
            ++n;
    }
    return n;
}

bool ReportCardServer::sees(const Caller& caller, const std::string& learner) const {
    // A caller without a learner set sees everyone; one with an empty set sees nobody.
    return !caller.learners || caller.learners->contains(QString::fromStdString(learner));
}

ReportCardServer::Stored* ReportCardServer::find(const std::string& learner,
                                                 const std::string& id) {
    for (Stored& s : records_) {
        // Points into records_, so it must not be kept across an insertion or removal there.
        if (s.learner == learner && text(s.record, "id") == id)
            return &s;
    }
    return nullptr;
}

Json ReportCardServer::view(const Json& record, const Caller& caller) const {
    Json out = record;
    const std::string share = text(record, "shareVersion");
    bool unread = false;
    // Unread is worked out per bearer and put only on the copy. The mark joins id and share
    // version: after "rc-1|share-1" was seen, sharing again as share-2 finds no mark and the
    // report is unread again. Managers always get false.
    if (!caller.canManage && !share.empty()) {
        const auto seen = viewed_.find(u8(caller.bearer));
        unread = seen == viewed_.end() || !seen->second.count(text(record, "id") + "|" + share);
    }
    out["isUnread"] = unread;
    return out;
}

Reply ReportCardServer::handle(const QString& method, const QString& path,
                               const QList<QPair<QString, QString>>& query, const QByteArray& body,
                               const Caller& caller) {
    requests_.push_back(ServedRequest{method, path, query, caller.bearer, body});
    // Scripted answers are tried in the order they were added, and the first whose suffix fits is
    // used once. They come before routing and permission checks, and the stored records stay
    // unchanged.
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (it->first.isEmpty() || path.endsWith(it->first)) {
            // Moved out before the erase, which destroys the element.
            Reply reply = std::move(it->second);
            answers_.erase(it);
            return reply;
        }
    }
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // Decoding after the split keeps an encoded slash (%2F) inside its own part.
    for (QString& part : parts)
        part = QUrl::fromPercentEncoding(part.toUtf8());
    if (parts.size() == 3 && parts[2] == u"report-cards")
        return method == u"GET" ? list(std::nullopt, caller)
                                : Reply::failure(405, "Method not allowed.");
    if (!handles(path))
        return Reply::failure(404, "Cannot " + u8(method) + " " + u8(path));
    const std::string learner = u8(parts[3]);
    if (!sees(caller, learner))
        return Reply::failure(404, "Student not found.", "STUDENT_NOT_FOUND");
    if (parts.size() == 5) {
        if (method == u"GET")
            return list(learner, caller);
        if (method != u"POST")
            return Reply::failure(405, "Method not allowed.");
        if (!caller.canManage)
            return forbidden();
        // Parsing without exceptions gives a discarded value for malformed JSON; that is not an
        // object, so it ends in the 400 below.
        const Json b = Json::parse(body.toStdString(), nullptr, false);
        if (!b.is_object() || text(b, "title").empty())
            return Reply::failure(400, "A report needs a title.", "VALIDATION_FAILED");
        Json r = Json::object();
        r["id"] = nextId();
        r["studentId"] = learner;
        r["studentSlug"] = learner;
        r["studentName"] = b.value("studentName", Json(learner));
        r["title"] = b["title"];
        // Copied only when present, so a field the client left out stays absent and does not
        // become null.
        for (const char* key : {"term", "year", "reportType", "source", "sourceEvaluationSlug",
                                "sourceSessionId", "fileName", "reviewFields"}) {
            if (b.contains(key))
                r[key] = b[key];
        }
        r["visibleToParents"] = b.value("visibleToParents", false);
        r["status"] = b.value("status", Json("draft"));
        r["reviewManaged"] = b.value("reviewManaged", false);
        // No fileRevision is set yet, so the report cannot be approved or shared until a file is
        // uploaded.
        r["contentRevision"] = 1;
        r["createdAt"] = now();
        r["createdBy"] = u8(caller.name);
        // Stores a copy, because the answer below still needs the record.
        records_.push_back(Stored{learner, r});
        return item(201, view(r, caller));
    }
    // handles() allowed five to seven parts and five returned above, so the id is there; with six
    // parts the action is empty.
    return onRecord(method, learner, u8(parts[5]), parts.size() == 7 ? parts[6] : QString(), query,
                    body, caller);
}

Reply ReportCardServer::list(const std::optional<std::string>& learner, const Caller& caller) {
    Json items = Json::array();
    for (const Stored& s : records_) {
        if (learner && s.learner != *learner)
            continue;
        if (!sees(caller, s.learner))
            continue;
        // Callers who cannot manage get only the reports made visible to parents.
        if (!caller.canManage && !s.record.value("visibleToParents", false))
            continue;
        items.push_back(view(s.record, caller));
    }
    return Reply::json(200, Json{{"items", items}, {"canManage", caller.canManage}});
}

Reply ReportCardServer::onRecord(const QString& method, const std::string& learner,
                                 const std::string& id, const QString& action,
                                 const QList<QPair<QString, QString>>& query,
                                 const QByteArray& body, const Caller& caller) {
    Stored* stored = find(learner, id);
    // A hidden report gets the same 404 as one that does not exist.
    if (!stored || (!caller.canManage && !stored->record.value("visibleToParents", false)))
        return notFound();
    Json& r = stored->record;
    // A PDF upload passes through here as well; it parses to a discarded value, which the file
    // branch does not use.
    const Json b =
        body.isEmpty() ? Json::object() : Json::parse(body.toStdString(), nullptr, false);

    if (action.isEmpty() && method == u"PATCH") {
        if (!caller.canManage)
            return forbidden();
        if (!b.is_object())
            return Reply::failure(400, "The body is not JSON.");
        bool content = false;
        for (const char* key : {"reviewFields", "title", "term", "year"}) {
            // Only a real change counts, and several changed fields raise the revision once: at
            // revision 2, a new title and term give 3, while resending the same title leaves 2.
            if (b.contains(key) && r.value(key, Json()) != b[key]) {
                r[key] = b[key];
                content = true;
            }
        }
        // Visibility and status are not content, so changing them keeps the file and the approval
        // valid.
        for (const char* key : {"visibleToParents", "status"}) {
            if (b.contains(key))
                r[key] = b[key];
        }
        if (content)
            r["contentRevision"] = revisionOf(r, "contentRevision") + 1;
        r["updatedAt"] = now();
        return item(200, view(r, caller));
    }
    if (action.isEmpty() && method == u"DELETE") {
        if (!caller.canManage)
            return forbidden();
        files_.erase(id);
        for (auto it = records_.begin(); it != records_.end(); ++it) {
            // Compares addresses, since stored already points at the element. After the erase
            // neither stored nor r may be used, so the branch returns without touching them.
            if (&*it == stored) {
                records_.erase(it);
                break;
            }
        }
        return Reply::json(200, Json{{"ok", true}});
    }
    if (action == u"file" && method == u"PUT") {
        if (!caller.canManage)
            return forbidden();
        // Tests only the leading signature, and does so before any change, so a refused upload
        // leaves the earlier file in place.
        if (body.size() < 4 || !body.startsWith("%PDF"))
            return Reply::failure(400, "The file is not a PDF.", "REPORT_FILE_INVALID");
        files_[id] = body;
        const QString name = queryValue(query, QStringLiteral("fileName"));
        if (!name.isEmpty())
            r["fileName"] = u8(name);
        r["contentType"] = "application/pdf";
        r["storagePath"] = "report-cards/" + learner + "/" + id + ".pdf";
        r["byteSize"] = body.size();
        r["uploadedAt"] = now();
        // An upload is a content change too: from content 3, both revisions become 4, and an
        // approval given for 3 no longer covers the report.
        const long long revision = revisionOf(r, "contentRevision") + 1;
        r["contentRevision"] = revision;
        r["fileRevision"] = revision;
        return item(200, view(r, caller));
    }
    if (action == u"download" && method == u"GET") {
        // Needs both a path in the record and stored bytes; a record seeded with only a
        // storagePath gets the 409.
        const auto bytes = files_.find(id);
        if (!hasFile(r) || bytes == files_.end())
            return Reply::failure(409, "The report has no file yet.", kFileRequired);
        // Without this parameter an outdated file is still served. With content at 5 and the file
        // at 4, asking for 5 is refused, as is an empty or non-numeric value.
        if (hasQuery(query, QStringLiteral("reviewRevision"))) {
            bool ok = false;
            const long long asked =
                queryValue(query, QStringLiteral("reviewRevision")).toLongLong(&ok);
            if (!ok || asked != revisionOf(r, "contentRevision") || !hasCurrentFile(r))
                return Reply::failure(409, "The report changed since it was reviewed.", kChanged);
        }
        std::string name = text(r, "fileName");
        if (name.empty())
            name = text(r, "title") + ".pdf";
        QString disposition = QString::fromStdString(name);
        // "Term 1.pdf" becomes "Term%201.pdf"; other characters are passed on as they are.
        disposition.replace(u' ', QStringLiteral("%20"));
        Reply reply;
        reply.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/pdf")},
                         {QStringLiteral("Content-Disposition"),
                          QStringLiteral("attachment; filename=\"") + disposition + u'"'}};
        reply.body = bytes->second;
        return reply;
    }
    if (action == u"viewed" && method == u"POST") {
        // Only the current share version is marked as seen. An old or missing one changes nothing
        // but still gets 200.
        const std::string share = b.is_object() ? text(b, "shareVersion") : std::string();
        if (!share.empty() && share == text(r, "shareVersion"))
            viewed_[u8(caller.bearer)].insert(id + "|" + share);
        return Reply::json(200, Json{{"ok", true}});
    }
    if ((action == u"approve" || action == u"share-to-parents") && method == u"POST") {
        if (!caller.canManage)
            return forbidden();
        const std::optional<long long> revision =
            b.is_object() ? integer(b.value("revision", Json())) : std::nullopt;
        // Tested before the file, so a caller with an outdated revision hears that the report
        // changed, even when its file is missing too.
        if (!revision || *revision != revisionOf(r, "contentRevision"))
            return Reply::failure(409, "The report changed since it was reviewed.", kChanged);
        if (!hasCurrentFile(r))
            return Reply::failure(409, "The report has no current file.", kFileRequired);
        if (action == u"approve") {
            r["approvedRevision"] = *revision;
            r["approvedBy"] = u8(caller.name.isEmpty() ? caller.bearer : caller.name);
            return item(200, view(r, caller));
        }
        // Approval is needed only for review-managed reports that are not evaluation reports.
        // Approved at 4 and then uploaded again at 5, such a report cannot be shared until 5 is
        // approved.
        const bool reviewed =
            r.value("reviewManaged", false) && text(r, "reportType") != "evaluation-report";
        if (reviewed && revisionOf(r, "approvedRevision") != *revision)
            return Reply::failure(409, "Approve the report before sharing it.", kNotReady);
        // A learner without an entry counts as linked; only an explicit false blocks sharing.
        const auto linked = linkedParents_.find(learner);
        if (linked != linkedParents_.end() && !linked->second)
            return Reply::failure(409, "No parent is linked to this learner.", kNoParent);
        r["status"] = "published";
        r["visibleToParents"] = true;
        r["sharedAt"] = now();
        // A new version on every share makes the report unread again for those who had viewed the
        // last one.
        r["shareVersion"] = "share-" + std::to_string(++shares_);
        return item(200, view(r, caller));
    }
    // Reached for an existing report when no branch takes the action and method, such as a GET
    // without an action.
    return Reply::failure(405, "Method not allowed.");
}

} // namespace tessaly::reportcards
