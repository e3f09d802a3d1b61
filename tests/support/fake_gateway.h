#pragma once

#include "app/api/backend_config.h"
#include "tests/support/fake_http_server.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::test {

// The gateway's application API ("/v1/app") as the outbox uses it, over FakeHttpServer on
// 127.0.0.1. Every request is recorded with its bearer; answers are programmable per route and
// per call; accepted operations are applied once each (see fake_gateway.md for the contract).
class FakeGateway {
public:
    // One request as the gateway saw it.
    struct Call {
        QString method;
        QString route; // the route's pattern, "POST /catchup-assignments/{id}/completed"
        QString path;  // below "/v1/app", decoded
        QString bearer;
        Json body;
        QUrlQuery query;
        // For the routes with a repeat key: the key, and whether it was applied before.
        QString dedupeKey;
        bool repeat = false;
        int status = 0; // what was answered
    };
    using Handler = std::function<FakeResponse(const Call&)>;

    FakeGateway();
    ~FakeGateway();

    // The gateway origin for the clients (no "/v1").
    QString origin() const;
    api::BackendConfig config() const;
    FakeHttpServer& server() { return *server_; }

    // Answers for the next calls of a route ("POST /xp/add", "POST
    // /students/{slug}/lesson-completions", ...), used once each before its handler.
    void queue(const QString& route, FakeResponse response);
    // The answer for every call of a route; 200 {} by default.
    void on(const QString& route, Handler handler);
    // What GET /catchup-assignments lists (also changed by /completed and /removed).
    void setAssignments(Json assignments);
    const Json& assignments() const { return assignments_; }

    const QList<Call>& calls() const { return calls_; }
    QList<Call> callsTo(const QString& route) const;
    // Operations applied (accepted and not repeats), in arrival order.
    const QStringList& applied() const { return applied_; }
    int repeats() const;
    void clear();

    static inline const QString kLessonCompletions =
        QStringLiteral("POST /students/{slug}/lesson-completions");
    static inline const QString kStudentSettings = QStringLiteral("POST /sync/student-settings");
    static inline const QString kSelectedFile = QStringLiteral("POST /sync/selected-file");
    static inline const QString kScheduleDay = QStringLiteral("POST /schedule/sync-day");
    static inline const QString kRosterMove = QStringLiteral("POST /roster/move");
    static inline const QString kRosterRemove = QStringLiteral("POST /roster/remove");
    static inline const QString kCatchups = QStringLiteral("POST /catchup-assignments");
    static inline const QString kCatchupList = QStringLiteral("GET /catchup-assignments");
    static inline const QString kCompleted =
        QStringLiteral("POST /catchup-assignments/{id}/completed");
    static inline const QString kRemoved = QStringLiteral("POST /catchup-assignments/{id}/removed");
    static inline const QString kXpAdd = QStringLiteral("POST /xp/add");
    static inline const QString kXp = QStringLiteral("GET /xp/{slug}");
    static inline const QString kNotifications = QStringLiteral("POST /notifications/send");

private:
    FakeResponse answer(const RecordedRequest& request);

    std::unique_ptr<FakeHttpServer> server_;
    QHash<QString, QList<FakeResponse>> queued_;
    QHash<QString, Handler> handlers_;
    Json assignments_ = Json::array();
    QList<Call> calls_;
    QStringList applied_;
    QSet<QString> seen_;
};

} // namespace tessaly::test
