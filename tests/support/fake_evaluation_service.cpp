/*
 * Answers HTTP requests from an in-memory evaluation back-end: one fallback handler checks the
 * path, then the bearer, runs the optional hook and only then lets the back-end act, so the hook
 * sees the state before the send.
 */
#include "tests/support/fake_evaluation_service.h"

namespace tessaly::test {

FakeEvaluationService::FakeEvaluationService() {
    http_.fallback([this](const RecordedRequest& request) {
        // The server splits the path as sent, so an encoded "/" stays inside its segment.
        const QString path = request.rawTarget.section(u'?', 0, 0);
        // Comes before the bearer check, so an unknown path is 404 even when signed out.
        if (!evaluations::EvaluationServer::handles(path))
            return FakeResponse::json(404, Json{{"error", "Not found."}});
        if (bearerOf(request).isEmpty())
            return FakeResponse::json(401, Json{{"message", "Sign in again."}});
        // The method alone decides here: each POST that passed both checks triggers the hook.
        if (request.method == u"POST" && onSend_)
            onSend_(request);
        QList<QPair<QString, QString>> query;
        for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded))
            query.append({key, value});
        const evaluations::Reply reply = server_.handle(request.method, path, query, request.body);
        FakeResponse response;
        response.status = reply.status;
        response.headers = reply.headers;
        response.body = reply.body;
        return response;
    });
}

QString FakeEvaluationService::bearerOf(const RecordedRequest& request) {
    const QString auth = request.header(QStringLiteral("Authorization")).value_or(QString());
    // The scheme is matched case-sensitively; 7 is the length of "Bearer " with its space.
    return auth.startsWith(QLatin1String("Bearer ")) ? auth.mid(7) : QString();
}

} // namespace tessaly::test
