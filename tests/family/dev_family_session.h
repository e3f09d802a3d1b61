#pragma once

#include "app/core/json.h"
#include "tools/dev_backend/dev_backend.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// Plain HTTP against a development back-end in the test's own process, and the demo family's
// parent signed in the way the application signs in.
namespace tessaly::family::dev_session {

// The answer's JSON (null when it is none), waiting in a local loop.
inline Json call(const QByteArray& method, const QString& url, const Json& body = nullptr,
                 const QString& bearer = {}, int* status = nullptr) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    const QByteArray bytes = body.is_null() ? QByteArray() : json::dump(body);
    QNetworkReply* reply = nam.sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto parsed = json::parse(reply->readAll());
    reply->deleteLater();
    return parsed.value_or(Json());
}

inline devbackend::DevAccount accountOf(const devbackend::DevBackend& b, const QString& kind,
                                        int nth = 0) {
    for (const devbackend::DevAccount& a : b.accounts())
        if (a.kind == kind && nth-- == 0)
            return a;
    return {};
}

// The family's parent signs in through the cloud and the identity session.
inline QString familyJwt(const devbackend::DevBackend& backend) {
    const devbackend::DevAccount family = accountOf(backend, QStringLiteral("family"));
    const Json cloud =
        call("POST", backend.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
             Json{{"email", family.email.toStdString()},
                  {"password", family.password.toStdString()},
                  {"returnSecureToken", true}});
    const Json session =
        call("POST", backend.origin() + "/v1/app/session", Json{{"accountType", "parent"}},
             json::toQString(json::member(cloud, "idToken")));
    return json::toQString(json::member(session, "tessalyJwt"));
}

} // namespace tessaly::family::dev_session
