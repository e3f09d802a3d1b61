#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::evaluations {

using Json = nlohmann::ordered_json;

struct Reply {
    int status = 200;
    QList<QPair<QString, QString>> headers;
    QByteArray body;

    static Reply json(int status, const Json& body);
};

// One evaluation as the back-end keeps it for a learner.
struct RemoteEvaluation {
    std::string slug;
    std::string sessionId;
    std::string path;
    Json fields = Json::object();
    Json information = Json::object();
    int revision = 1;
    std::optional<int> grade; // the school grade it was taken at
    std::string createdAt;
    std::string requestId;           // of the learner-evaluations create that made it
    Json unassessed = Json::array(); // the reading fields that hold the default 0
};

// The learner as the learner-evaluations list describes it.
struct RemoteStudent {
    std::optional<int> grade;
    std::optional<std::string> gradeLabel;
    std::optional<std::string> slug;
};

// What the report route answers instead of the real file, on demand.
enum class ReportAnswer { file, html, json, cut };

// The gateway's assessment endpoints: each learner's remote evaluations, publish and replace,
// the server-made reports (real PDFs, an .xlsx fixture), the report-link resolver and the
// learner-evaluations routes (list, show with the replacement fingerprint, create, update,
// delete). Paths are the whole request paths as sent, still percent-encoded ("/v1/app/...",
// "/api/evaluations/..."); each segment is decoded after the split, so an encoded "/" stays in
// its segment.
class EvaluationServer {
public:
    EvaluationServer();

    // The reading report's Excel file the server hands out.
    static QByteArray readingReportXlsx();

    // The next publish or replace answers this status and body instead (message, code, errors).
    void failNextSend(int status, Json body);
    // The next report download answers so.
    void answerNextReport(ReportAnswer answer);
    // The content-disposition header of the next report; none: the server's usual name.
    void nameNextReport(std::optional<QString> disposition);

    const std::vector<RemoteEvaluation>& evaluationsOf(const std::string& learner) const;
    // The fingerprint a replacement must name: it changes with every stored result.
    static std::string fingerprint(const RemoteEvaluation& evaluation);
    // A learner with one remote evaluation already (for replacements).
    const RemoteEvaluation& seed(const std::string& learner, const std::string& sessionId);
    // Adds an evaluation as the learner-evaluations routes show it; the slug is made when empty.
    const RemoteEvaluation& add(const std::string& learner, RemoteEvaluation evaluation);
    // The school grade the list answers for the learner; none until set.
    void setStudent(const std::string& learner, RemoteStudent student);
    // The next learner-evaluations call answers this instead (an error, a malformed body).
    void answerNextLearnerCall(Reply reply);
    // The learner-evaluations calls that reached the server, as "METHOD learner[/evaluation]".
    const std::vector<std::string>& learnerCalls() const { return learnerCalls_; }

    // The legacy centre web site's evaluation page ("/student/evaluation/{slug}/edit"): a plain
    // page naming the evaluation; none for any other path.
    static std::optional<Reply> editPage(const QString& path);

    // Whether the path is one of this server's.
    static bool handles(const QString& path);
    Reply handle(const QString& method, const QString& path,
                 const QList<QPair<QString, QString>>& query, const QByteArray& body);

    // A real one-page PDF naming the evaluation and the report type.
    static QByteArray pdfReport(const QString& slug, const QString& reportType);

private:
    Reply send(const std::string& learner, const Json& body, bool replace);
    Reply report(const QString& slug, const QString& reportType, const QString& format);
    Reply resolve(const QString& sessionId);
    Reply learnerRoute(const QString& method, const std::string& learner,
                       const std::optional<std::string>& evaluation, const QByteArray& body);
    Json itemJson(const RemoteEvaluation& evaluation) const;
    std::string nextSlug();

    QByteArray xlsx_;
    std::map<std::string, std::vector<RemoteEvaluation>> learners_;
    std::deque<std::pair<int, Json>> failures_;
    std::deque<ReportAnswer> reportAnswers_;
    std::map<std::string, RemoteStudent> students_;
    std::deque<Reply> learnerAnswers_;
    std::vector<std::string> learnerCalls_;
    std::optional<std::optional<QString>> nextName_;
    int slugs_ = 0;
};

} // namespace tessaly::evaluations
