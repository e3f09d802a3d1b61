/*
 * Sends one HTTP request and blocks until it finishes or five seconds pass, then hands back the
 * status, the raw bytes and the JSON parsed from them. `str` reads text fields out of that body,
 * so a reply that is missing, not JSON or of another shape comes out as an empty string.
 */
#pragma once

#include "app/core/json.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QTimer>
#include <QUrl>

namespace tessaly::devbackend {

struct Answer {
    int status = 0;
    Json body;
    QByteArray raw;
};

// Plain HTTP against the back-end, waiting in a local loop: no application client.
inline Answer call(const QByteArray& method, const QString& url, const Json& body = nullptr,
                   const QString& bearer = {}) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply* reply = nam.sendCustomRequest(request, method, bytes);
    // The sign-in page's certificate is the back-end's own.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply](const QList<QSslError>&) { reply->ignoreSslErrors(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // With no response in time the status attribute is unset and status reads 0. The loop is also
    // the timer's context, so destroying it cancels a timer still pending.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.raw = reply->readAll();
    // With exceptions off, bytes that are not JSON give a discarded value, which is_object() in
    // `str` rejects.
    a.body = Json::parse(a.raw.toStdString(), nullptr, false);
    reply->deleteLater();
    return a;
}

inline QString str(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

} // namespace tessaly::devbackend
