/*
 * Answers the HTTP routes of an evaluation service from memory. handle splits and decodes the
 * path, then hands over to learnerRoute, send, report or resolve, which look up or change the
 * evaluations kept per learner in learners_ and build a Reply. A test can seed evaluations and
 * students, and can queue answers that send, report and learnerRoute use up one at a time, oldest
 * first. Revision numbers tie the routes together: a change raises the revision, which alters the
 * fingerprint that a later replace has to present.
 */
#include "tests/support/evaluation_server/evaluation_server.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace tessaly::evaluations {

namespace {

// These prefixes are compared with the path as it arrived, before its segments are decoded.
const QString kStudents = QStringLiteral("/v1/app/students/");
const QString kEvaluations = QStringLiteral("/v1/app/evaluations/");
const QString kResolver = QStringLiteral("/api/evaluations/session/");

// A missing key and a value that is not a string both give empty text, so callers need only one
// test for a required field.
std::string text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The first pair wins when a key is repeated, and a missing key gives an empty string.
QString queryValue(const QList<QPair<QString, QString>>& query, const QString& key) {
    for (const auto& [k, v] : query) {
        if (k == key)
            return v;
    }
    return {};
}

// The code key is left out when no code is given.
Reply error(int status, const std::string& message, const std::string& code = {}) {
    Json body{{"message", message}};
    if (!code.empty())
        body["code"] = code;
    return Reply::json(status, body);
}

} // namespace

Reply Reply::json(int status, const Json& body) {
    return {status,
            {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}},
            QByteArray::fromStdString(body.dump())};
}

// The workbook is read once here and then served for each Excel report.
EvaluationServer::EvaluationServer() : xlsx_(readingReportXlsx()) {}

// The path names a Qt resource, so it must be built into the program. If it cannot be opened the
// result is empty and no error is raised.
QByteArray EvaluationServer::readingReportXlsx() {
    QFile file(QStringLiteral(":/evaluation_server/reading_report.xlsx"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each call covers one send, so two calls fail the next two. A null body is answered with no
// content at all.
void EvaluationServer::failNextSend(int status, Json body) {
    failures_.emplace_back(status, std::move(body));
}

void EvaluationServer::answerNextReport(ReportAnswer answer) {
    reportAnswers_.push_back(answer);
}

// Holds a single value, unlike the queues: a second call before the next report file replaces the
// first.
void EvaluationServer::nameNextReport(std::optional<QString> disposition) {
    nextName_ = std::move(disposition);
}

// An unknown learner gets a shared empty list, which keeps the returned reference valid and adds
// no entry to learners_. For a known learner it is the live list, which later requests change.
const std::vector<RemoteEvaluation>&
EvaluationServer::evaluationsOf(const std::string& learner) const {
    static const std::vector<RemoteEvaluation> none;
    const auto it = learners_.find(learner);
    return it == learners_.end() ? none : it->second;
}

// The revision is part of the hashed text, so a change that leaves the fields equal still gives a
// new fingerprint. The grade is not part of it.
std::string EvaluationServer::fingerprint(const RemoteEvaluation& e) {
    const std::string basis = e.slug + '|' + std::to_string(e.revision) + '|' + e.fields.dump();
    return QCryptographicHash::hash(QByteArray::fromStdString(basis), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The reference points into the learner's vector and may dangle once another evaluation is added
// for that learner; copy what is needed for longer.
const RemoteEvaluation& EvaluationServer::seed(const std::string& learner,
                                               const std::string& sessionId) {
    RemoteEvaluation e;
    e.slug = nextSlug();
    e.sessionId = sessionId;
    e.path = "scientific";
    e.fields = Json{{"name", "Earlier evaluation"}, {"one_minute_reading", 40}};
    learners_[learner].push_back(e);
    return learners_[learner].back();
}

// A slug that is already set is kept, and only an empty one is filled from the counter. The
// reference has the same short life as the one from seed.
const RemoteEvaluation& EvaluationServer::add(const std::string& learner,
                                              RemoteEvaluation evaluation) {
    if (evaluation.slug.empty())
        evaluation.slug = nextSlug();
    learners_[learner].push_back(std::move(evaluation));
    return learners_[learner].back();
}

// Replaces the whole student. Evaluations created earlier keep their grade, because learnerRoute
// copies it at creation.
void EvaluationServer::setStudent(const std::string& learner, RemoteStudent student) {
    students_[learner] = std::move(student);
}

// Used by the next call on the learner route, whatever its method or learner.
void EvaluationServer::answerNextLearnerCall(Reply reply) {
    learnerAnswers_.push_back(std::move(reply));
}

// Matches /student/evaluation/ev-1x/edit, which splits into four parts with the slug third.
// nullopt tells the caller that the path is not an edit page.
std::optional<Reply> EvaluationServer::editPage(const QString& path) {
    static const QString prefix = QStringLiteral("/student/evaluation/");
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (!path.startsWith(prefix) || parts.size() != 4 || parts[3] != u"edit")
        return std::nullopt;
    // Decoding comes before escaping; the other way round, an encoded %3C would turn into a live
    // tag in the page.
    const QString slug = QUrl::fromPercentEncoding(parts[2].toUtf8()).toHtmlEscaped();
    Reply reply;
    reply.headers.append(
        {QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8")});
    const QString page = QStringLiteral("<!doctype html><html><head><title>Evaluation ") + slug +
                         QStringLiteral("</title></head><body><h1>Corvanta evaluation</h1><p>"
                                        "Editing evaluation <b>") +
                         slug + QStringLiteral("</b>.</p></body></html>");
    reply.body = page.toUtf8();
    return reply;
}

// One counter serves all learners, so generated slugs do not repeat: after ev-4x comes ev-5x.
std::string EvaluationServer::nextSlug() {
    return "ev-" + std::to_string(++slugs_) + "x";
}

// Looks at the path alone. A path accepted here can still get an error from handle, for instance
// when the method does not fit.
bool EvaluationServer::handles(const QString& path) {
    // A path such as /v1/app/students/l1/ plus the collection name has five parts, and a slug
    // after it makes six; the learner is part 3 and the collection part 4.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (path.startsWith(kStudents) && (parts.size() == 5 || parts.size() == 6) &&
        parts[4] == u"corvanta-evaluations")
        return true;
    return (path.startsWith(kStudents) &&
            (path.endsWith(QLatin1String("/assessment-publish")) ||
             path.endsWith(QLatin1String("/assessment-replace-existing")))) ||
           (path.startsWith(kEvaluations) && path.endsWith(QLatin1String("/report"))) ||
           (path.startsWith(kResolver) && path.endsWith(QLatin1String("/report-link")));
}

Reply EvaluationServer::handle(const QString& method, const QString& path,
                               const QList<QPair<QString, QString>>& query,
                               const QByteArray& body) {
    // The path is split before decoding, so an encoded slash stays inside its learner or slug and
    // does not make another part.
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = QUrl::fromPercentEncoding(part.toUtf8());
    // Must come before the POST branch below: creating an evaluation is also a POST with five
    // parts under the students prefix and would be taken for a send.
    if (path.startsWith(kStudents) && (parts.size() == 5 || parts.size() == 6) &&
        parts[4] == u"corvanta-evaluations")
        return learnerRoute(
            method, parts[3].toStdString(),
            parts.size() == 6 ? std::optional(parts[5].toStdString()) : std::nullopt, body);
    if (method == u"POST" && path.startsWith(kStudents) && parts.size() == 5) {
        // With exceptions off, broken JSON gives a discarded value, which is not an object and so
        // gets the 400 as well.
        const Json request = Json::parse(body.toStdString(), nullptr, false);
        if (!request.is_object())
            return error(400, "The body is not a JSON object.");
        // Only the replace name turns on replacing; any other fifth part is handled as a plain
        // publish.
        return send(parts[3].toStdString(), request, parts[4] == u"assessment-replace-existing");
    }
    if (method == u"GET" && path.startsWith(kEvaluations) && parts.size() == 5)
        return report(parts[3], queryValue(query, QStringLiteral("report_type")),
                      queryValue(query, QStringLiteral("format")));
    if (method == u"GET" && path.startsWith(kResolver) && parts.size() == 5)
        return resolve(parts[3]);
    return error(404, "Not found.");
}

// Stores one assessment, either over an evaluation named by its slug or under its session id.
// Everything is checked before an evaluation is written, so a refused request leaves the stored
// ones as they were.
Reply EvaluationServer::send(const std::string& learner, const Json& body, bool replace) {
    // A queued failure is answered before the body is looked at, so nothing is stored and the same
    // request can succeed when repeated.
    if (!failures_.empty()) {
        auto [status, answer] = failures_.front();
        failures_.pop_front();
        return {status,
                {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}},
                answer.is_null() ? QByteArray() : QByteArray::fromStdString(answer.dump())};
    }
    const Json fields = body.value("fields", Json::object());
    if (text(body, "sessionId").empty() || !fields.is_object() || text(fields, "name").empty())
        return Reply::json(422, Json{{"message", "The assessment is incomplete."},
                                     {"code", "ASSESSMENT_FIELDS"},
                                     {"errors", Json{{"sessionId", Json::array({"Required"})}}}});
    RemoteEvaluation stored;
    stored.sessionId = text(body, "sessionId");
    stored.path = text(body, "path");
    stored.fields = fields;
    stored.information = body.value("information", Json::object());
    // Creates the learner's list on first use. The code below writes through this reference.
    std::vector<RemoteEvaluation>& mine = learners_[learner];
    bool updated = false;
    if (replace) {
        const Json r = body.value("replacement", Json::object());
        auto it = std::find_if(mine.begin(), mine.end(), [&](const RemoteEvaluation& e) {
            return e.slug == text(r, "evaluationSlug");
        });
        if (it == mine.end())
            return error(404, "The evaluation to replace was not found.", "ASSESSMENT_NOT_FOUND");
        // The caller must send the fingerprint of the evaluation as it stands now. This test
        // precedes the confirmation, so a stale request is reported as stale even when it is
        // unconfirmed too.
        if (text(r, "expectedFingerprint") != fingerprint(*it)) {
            Reply stale = Reply::json(409, Json{{"message", "The evaluation changed meanwhile."},
                                                {"code", "ASSESSMENT_STALE"},
                                                {"remoteEvaluationSlug", it->slug}});
            return stale;
        }
        if (r.value("confirmed", false) != true)
            return error(409, "The replacement was not confirmed.", "REPLACEMENT_UNCONFIRMED");
        // The new evaluation takes the old one's place in the list with the next revision, 3
        // becoming 4, but under a new slug. The old slug is no longer found afterwards.
        stored.revision = it->revision + 1;
        stored.slug = nextSlug();
        *it = stored;
    } else {
        // The session id is the assessment's identity: sending the same session again saves
        // over the evaluation it made, it does not add a second one.
        auto it = std::find_if(mine.begin(), mine.end(), [&](const RemoteEvaluation& e) {
            return e.sessionId == stored.sessionId;
        });
        if (it != mine.end()) {
            // The new entry overwrites the whole old one, so what the request does not carry has
            // to be copied over first: slug, grade and creation time. The revision goes up by one.
            stored.slug = it->slug;
            stored.revision = it->revision + 1;
            stored.grade = it->grade;
            stored.createdAt = it->createdAt;
            *it = stored;
            updated = true;
        } else {
            stored.slug = nextSlug();
            mine.push_back(stored);
        }
    }
    // 201 is kept for an evaluation that was added; an update or a replace answers 200.
    return Reply::json(
        replace || updated ? 200 : 201,
        Json{{"remoteEvaluationSlug", stored.slug},
             {"syncStatus", "fully_synced"},
             {"corvantaStudentSlug", learner},
             {"firestorePath", "students/" + learner + "/evaluations/" + stored.slug},
             {"syncMode", replace   ? "replace"
                          : updated ? "update"
                                    : "create"}});
}

// Draws a real one-page A4 document in memory, with the report type and slug in both its title and
// its text.
QByteArray EvaluationServer::pdfReport(const QString& slug, const QString& reportType) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer before the buffer is read, so the
        // document is complete by then.
        QPdfWriter writer(&buffer);
        writer.setTitle(reportType + u' ' + slug);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.drawText(QPointF(400, 600), reportType + QStringLiteral(" for ") + slug);
        painter.end();
    }
    return buffer.data();
}

Reply EvaluationServer::report(const QString& slug, const QString& reportType,
                               const QString& format) {
    // The request names no learner, so the slug is searched for in all lists.
    const bool known = std::any_of(learners_.begin(), learners_.end(), [&](const auto& entry) {
        return std::any_of(entry.second.begin(), entry.second.end(),
                           [&](const RemoteEvaluation& e) { return e.slug == slug.toStdString(); });
    });
    if (!known)
        return Reply::json(404, Json{{"error", "Evaluation not found."}});
    const bool excel = format == u"excel";
    if (excel && reportType != u"reading-report")
        return Reply::json(422, Json{{"error", "Excel is only made for reading reports."}});
    // Taken only after the checks above, so a 404 or 422 does not use up a queued answer. With an
    // empty queue the report is a normal file.
    const ReportAnswer answer =
        reportAnswers_.empty() ? ReportAnswer::file : reportAnswers_.front();
    if (!reportAnswers_.empty())
        reportAnswers_.pop_front();
    // Sends JSON with status 200 where a file is expected. It returns before nextName_ is read, so
    // a preset name waits for the next report.
    if (answer == ReportAnswer::json)
        return Reply::json(200, Json{{"error", "The report is still being prepared."}});

    Reply reply;
    reply.body = excel ? xlsx_ : pdfReport(slug, reportType);
    QString type =
        excel ? QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
              : QStringLiteral("application/pdf");
    // Only the declared type changes; the body is still the file.
    if (answer == ReportAnswer::html)
        type = QStringLiteral("text/html; charset=utf-8");
    // Keeps the first three bytes, so a PDF shrinks to "%PD".
    if (answer == ReportAnswer::cut)
        reply.body = reply.body.left(3);
    reply.headers.append({QStringLiteral("Content-Type"), type});
    const QString name = QStringLiteral("attachment; filename=\"") + reportType + u'-' + slug +
                         (excel ? QStringLiteral(".xlsx\"") : QStringLiteral(".pdf\""));
    // A preset disposition replaces the default, such as reading-report-ev-1x.pdf, for this report
    // only. When there is no value the header is left out.
    const std::optional<QString> disposition = nextName_ ? *nextName_ : std::optional(name);
    nextName_.reset();
    if (disposition)
        reply.headers.append({QStringLiteral("Content-Disposition"), *disposition});
    return reply;
}

// The name moves out of fields to a key of its own. A grade or creation time that is not set is
// sent as null, so its key is still present.
Json EvaluationServer::itemJson(const RemoteEvaluation& e) const {
    Json fields = Json::object();
    for (const auto& [key, value] : e.fields.items()) {
        if (key != "name")
            fields[key] = value;
    }
    return Json{{"evaluationSlug", e.slug},
                {"name", text(e.fields, "name")},
                {"fields", fields},
                {"grade", e.grade ? Json(*e.grade) : Json()},
                {"createdAt", e.createdAt.empty() ? Json() : Json(e.createdAt)},
                {"corvantaReady", true},
                {"corvantaStatus", "ready"},
                {"unassessedFields", e.unassessed}};
}

// Serves listing and creating without a slug, and reading, changing and deleting with one. The
// order of the steps matters: the call is recorded, a queued answer may end it, and only then is
// the body parsed.
Reply EvaluationServer::learnerRoute(const QString& method, const std::string& learner,
                                     const std::optional<std::string>& evaluation,
                                     const QByteArray& body) {
    // Recorded before a queued answer is used, so such calls are listed too. An entry reads like
    // "GET l1/ev-1x", or "GET l1" without a slug.
    learnerCalls_.push_back(method.toStdString() + ' ' + learner +
                            (evaluation ? '/' + *evaluation : std::string()));
    if (!learnerAnswers_.empty()) {
        Reply reply = learnerAnswers_.front();
        learnerAnswers_.pop_front();
        return reply;
    }
    std::vector<RemoteEvaluation>& mine = learners_[learner];
    if (!evaluation && method == u"GET") {
        // The count comes first because indexing would add an empty student for an unknown
        // learner. Such a learner is answered with a default student.
        const RemoteStudent student =
            students_.count(learner) ? students_[learner] : RemoteStudent{};
        Json items = Json::array();
        for (const RemoteEvaluation& e : mine)
            items.push_back(itemJson(e));
        return Reply::json(
            200, Json{{"student",
                       Json{{"grade", student.grade ? Json(*student.grade) : Json()},
                            {"gradeLabel", student.gradeLabel ? Json(*student.gradeLabel) : Json()},
                            {"slug", student.slug ? Json(*student.slug) : Json()}}},
                      {"items", items}});
    }
    // An empty body counts as an empty object, so a GET or DELETE without one gets past the check
    // below.
    const Json request =
        body.isEmpty() ? Json::object() : Json::parse(body.toStdString(), nullptr, false);
    if (!request.is_object())
        return error(400, "The body is not a JSON object.");
    if (!evaluation && method == u"POST") {
        const std::string requestId = text(request, "requestId");
        const Json fields = request.value("fields", Json());
        if (requestId.empty() || !fields.is_object())
            return error(400, "The request needs a requestId and fields.");
        // A repeated request id is the same create: it answers what the first one made.
        for (const RemoteEvaluation& e : mine) {
            // Looks only at this learner's evaluations, and comes before the name check. The item
            // is sent as it is now, with any changes made since it was created.
            if (e.requestId == requestId)
                return Reply::json(201, Json{{"item", itemJson(e)}});
        }
        if (text(fields, "name").empty())
            return Reply::json(422, Json{{"message", "The evaluation needs a name."},
                                         {"code", "EVALUATION_FIELDS"},
                                         {"errors", Json{{"name", Json::array({"Required"})}}}});
        RemoteEvaluation made;
        made.slug = nextSlug();
        made.requestId = requestId;
        made.fields = fields;
        made.path = "manual";
        // A copy of the grade at this moment; it stays unset when no student was set for the
        // learner.
        if (students_.count(learner))
            made.grade = students_[learner].grade;
        mine.push_back(made);
        return Reply::json(201, Json{{"item", itemJson(made)}});
    }
    // Without a slug the test matches nothing, so a PATCH or DELETE on the whole collection ends
    // in the 404 below.
    auto it = std::find_if(mine.begin(), mine.end(), [&](const RemoteEvaluation& e) {
        return evaluation && e.slug == *evaluation;
    });
    if (it == mine.end())
        return error(404, "The evaluation was not found.", "EVALUATION_NOT_FOUND");
    // The fingerprint sent here is the one a replace must return as expectedFingerprint.
    if (method == u"GET")
        return Reply::json(
            200, Json{{"item", itemJson(*it)}, {"replacementFingerprint", fingerprint(*it)}});
    if (method == u"PATCH") {
        // Merges key by key: sending only one_minute_reading leaves the name and the other fields
        // alone. A null is stored as a value and does not remove the key.
        for (const auto& [key, value] : request.items())
            it->fields[key] = value;
        // Makes fingerprints handed out earlier stale, so a replace based on them gets a 409.
        ++it->revision;
        return Reply::json(200, Json{{"item", itemJson(*it)}});
    }
    if (method == u"DELETE") {
        mine.erase(it);
        return Reply::json(200, Json::object());
    }
    return error(405, "Method not allowed.");
}

// Searches all learners, as the request carries only the session id. A replace stores the session
// id of its own request, so the replaced evaluation's earlier session no longer resolves if the
// two differ.
Reply EvaluationServer::resolve(const QString& sessionId) {
    for (const auto& [learner, evaluations] : learners_) {
        for (const RemoteEvaluation& e : evaluations) {
            if (e.sessionId == sessionId.toStdString())
                return Reply::json(200, Json{{"remoteEvaluationSlug", e.slug},
                                             {"corvantaStudentSlug", learner},
                                             {"resolution", "session"}});
        }
    }
    return Reply::json(404, Json{{"error", "No evaluation was sent for this session."}});
}

} // namespace tessaly::evaluations
