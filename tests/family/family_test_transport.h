#pragma once

#include "app/core/http/http_transport.h"

#include <QUrl>

namespace tessaly::test {

// The test server speaks plain HTTP: this transport sends an https request to the same host and
// port over http, so the rules that judge the https address are the real ones.
class PlainForTestsTransport : public http::HttpTransport {
public:
    QCoro::Task<http::HttpResponse> send(http::HttpRequest request) override {
        QUrl url(request.path);
        if (url.scheme() == QStringLiteral("https"))
            url.setScheme(QStringLiteral("http"));
        request.path = url.toString(QUrl::FullyEncoded);
        ++sent;
        co_return co_await http::HttpTransport::send(std::move(request));
    }
    int sent = 0;
};

} // namespace tessaly::test
