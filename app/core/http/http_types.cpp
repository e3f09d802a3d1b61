/*
 * Builds a request's final URL, keeps an ordered header list that ignores case, and packs failures
 * into errors whose visible request and response carry no credential headers. HttpError's
 * constructor moves the request's credential headers into a private list, which sentCredential
 * reads and sentRequest merges back for a repeat. withoutCredentials and withError leave the error
 * as it is and return a changed copy, so a caller must use the result.
 */
#include "app/core/http/http_types.h"

#include <QUrlQuery>

namespace tessaly::http {

std::optional<QString> Headers::value(const QString& name) const {
    for (const auto& [k, v] : entries_) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

void Headers::set(const QString& name, const QString& value) {
    // Replacing the value in place keeps the entry's position and first spelling: setting "accept"
    // after "Accept" changes the value under "Accept".
    for (auto& entry : entries_) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    entries_.append({name, value});
}

void Headers::setIfAbsent(const QString& name, const QString& value) {
    if (!contains(name))
        entries_.append({name, value});
}

void Headers::remove(const QString& name) {
    entries_.removeIf([&](const QPair<QString, QString>& e) {
        return e.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QUrl HttpRequest::url() const {
    QUrl target(path, QUrl::StrictMode);
    // A path with its own scheme is used as it stands and baseUrl is ignored; a relative or
    // unparsable one is joined to baseUrl.
    if (target.scheme().isEmpty() || !target.isValid()) {
        QString base = baseUrl;
        if (!path.isEmpty() && !base.isEmpty()) {
            // "a/" with "/b" loses a slash and "a" with "b" gains one, so both give "a/b"; an
            // empty side is joined without one.
            if (base.endsWith(u'/') && path.startsWith(u'/'))
                base.chop(1);
            else if (!base.endsWith(u'/') && !path.startsWith(u'/'))
                base += u'/';
        }
        target = QUrl(base + path, QUrl::StrictMode);
    }
    if (!query.isEmpty()) {
        // Starting from the query already in target keeps pairs written in the path, ahead of the
        // added ones. QUrlQuery takes percent-encoded text, so a raw "%41" would be read as "A"
        // and has to go in as "%2541".
        QUrlQuery q(target);
        for (const auto& [k, v] : query)
            q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(k)),
                           QString::fromUtf8(QUrl::toPercentEncoding(v)));
        target.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return target;
}

bool HttpRequest::flag(const QString& name) const {
    const auto it = extra.constFind(name);
    // The type check keeps the text "true" or the number 1 from counting, which toBool alone would
    // accept.
    return it != extra.constEnd() && it->typeId() == QMetaType::Bool && it->toBool();
}

bool HttpRequest::hasQuery(const QString& name) const {
    for (const auto& [k, v] : query) {
        if (k == name)
            return true;
    }
    // A parameter may also sit in the path itself, as in "items?page=2", where the query list does
    // not show it.
    return QUrlQuery(QUrl(path)).hasQueryItem(name);
}

bool HttpRequest::bodyIsMap() const {
    const Json* j = std::get_if<Json>(&body);
    return j && j->is_object();
}

bool isCredentialHeader(const QString& name) {
    const QString n = name.toLower();
    return n == u"authorization" || n == u"proxy-authorization" || n == u"cookie" ||
           n == u"set-cookie" || n.contains(u"token") || n.contains(u"api-key") ||
           n.contains(u"apikey") || n.contains(u"secret") || n.contains(u"password");
}

namespace {

Headers takeCredentials(Headers& headers) {
    Headers taken;
    // Names are gathered first, because removing an entry inside the loop would change the list
    // being walked.
    QList<QString> names;
    for (const auto& [name, value] : headers.entries()) {
        if (isCredentialHeader(name)) {
            taken.set(name, value);
            names.append(name);
        }
    }
    for (const QString& name : names)
        headers.remove(name);
    return taken;
}

} // namespace

HttpError::HttpError(FailureKind kind, QString message, HttpRequest request,
                     std::optional<HttpResponse> response)
    : TessalyException(std::move(message), NotForUsers{}), kind_(kind),
      request_(std::move(request)), response_(std::move(response)) {
    sentCredentials_ = takeCredentials(request_.headers);
    // The returned lists are discarded here: only the request's own credentials stay available to
    // the client's hooks.
    if (response_) {
        takeCredentials(response_->request.headers);
        takeCredentials(response_->headers); // Set-Cookie and the like
    }
}

std::optional<QString> HttpError::sentCredential(const QString& name) const {
    return sentCredentials_.value(name);
}

HttpRequest HttpError::sentRequest() const {
    HttpRequest r = request_;
    for (const auto& [name, value] : sentCredentials_.entries())
        r.headers.set(name, value);
    return r;
}

HttpError HttpError::withoutCredentials() const {
    HttpError copy = *this;
    copy.sentCredentials_ = Headers();
    return copy;
}

std::optional<int> HttpError::statusCode() const {
    if (!response_)
        return std::nullopt;
    return response_->statusCode;
}

HttpError HttpError::withError(std::exception_ptr error) const {
    HttpError copy = *this;
    copy.error_ = std::move(error);
    return copy;
}

void HttpError::rethrow() const {
    if (error_)
        std::rethrow_exception(error_);
    throw *this;
}

QString failureKindName(FailureKind kind) {
    // With no default label, compilers can warn when a new FailureKind has no case here.
    switch (kind) {
    case FailureKind::ConnectionTimeout:
        return QStringLiteral("connection timeout");
    case FailureKind::SendTimeout:
        return QStringLiteral("send timeout");
    case FailureKind::ReceiveTimeout:
        return QStringLiteral("receive timeout");
    case FailureKind::BadResponse:
        return QStringLiteral("bad response");
    case FailureKind::Cancel:
        return QStringLiteral("cancelled");
    case FailureKind::ConnectionError:
        return QStringLiteral("connection error");
    case FailureKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace tessaly::http
