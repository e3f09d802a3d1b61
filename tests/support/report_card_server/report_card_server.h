#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly::reportcards {

using Json = nlohmann::ordered_json;

struct Reply {
    int status = 200;
    QList<QPair<QString, QString>> headers;
    QByteArray body;

    static Reply json(int status, const Json& body);
    // A failure with the message and the server's code.
    static Reply failure(int status, const std::string& message, const std::string& code = {});
};

// Who sends a request: the bearer (or whatever names the account), whether it manages reports,
// its display name (approvedBy) and the learners it sees (none: all of them).
struct Caller {
    QString bearer;
    bool canManage = false;
    QString name;
    std::optional<QStringList> learners;
};

// A request as it reached the server, with its bearer.
struct ServedRequest {
    QString method;
    QString path; // as sent, still percent-encoded, below the origin
    QList<QPair<QString, QString>> query;
    QString bearer;
    QByteArray body;
};

// The gateway's report card endpoints below "/v1/app": records per learner with revisions (an
// edit of the content or an upload raises contentRevision; an upload sets fileRevision), the
// stored files, approval and sharing with their conflict codes, a read mark per bearer, answers
// on demand and every request kept with its bearer.
class ReportCardServer {
public:
    static inline const std::string kChanged = "REPORT_CHANGED";
    static inline const std::string kFileRequired = "REPORT_FILE_REQUIRED";
    static inline const std::string kNotReady = "REPORT_NOT_READY";
    static inline const std::string kNoParent = "NO_LINKED_PARENT";

    // Whether the path (as sent) is one of this server's.
    static bool handles(const QString& path);
    Reply handle(const QString& method, const QString& path,
                 const QList<QPair<QString, QString>>& query, const QByteArray& body,
                 const Caller& caller);

    // A record as given (its id made when absent), with a file when bytes are given; returns its
    // id. Missing revisions start at 1 (with the file: fileRevision 1).
    std::string add(const std::string& learner, Json record,
                    std::optional<QByteArray> pdf = std::nullopt);
    // Whether sharing with the learner's parents finds a parent; true unless set.
    void setLinkedParent(const std::string& learner, bool linked);
    // The next request whose path ends with the suffix (any when empty) gets this answer.
    void answerNext(Reply reply, QString pathSuffix = {});

    std::optional<Json> record(const std::string& learner, const std::string& id) const;
    std::optional<QByteArray> file(const std::string& id) const;
    const std::vector<ServedRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    int count(const QString& method, const QString& pathSuffix) const;

    // A real one-page PDF naming the report.
    static QByteArray pdf(const QString& title);

private:
    struct Stored {
        std::string learner;
        Json record;
    };
    Reply list(const std::optional<std::string>& learner, const Caller& caller);
    Reply onRecord(const QString& method, const std::string& learner, const std::string& id,
                   const QString& action, const QList<QPair<QString, QString>>& query,
                   const QByteArray& body, const Caller& caller);
    Json view(const Json& record, const Caller& caller) const;
    bool sees(const Caller& caller, const std::string& learner) const;
    Stored* find(const std::string& learner, const std::string& id);
    std::string nextId();

    std::vector<Stored> records_;
    std::map<std::string, QByteArray> files_;
    std::map<std::string, bool> linkedParents_;
    // The share versions each bearer has viewed, by record id.
    std::map<std::string, std::set<std::string>> viewed_;
    std::deque<std::pair<QString, Reply>> answers_;
    std::vector<ServedRequest> requests_;
    int ids_ = 0;
    int shares_ = 0;
};

} // namespace tessaly::reportcards
