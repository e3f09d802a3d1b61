#pragma once

#include "app/core/http/http_types.h"

#include <QCoro/QCoroTask>
#include <memory>

class QNetworkAccessManager;

namespace tessaly::http {

// Sends one request on the network and hands back whatever status came back. Throws HttpError
// only when no response arrived (time-out, no connection, cancelled).
class HttpTransport {
public:
    HttpTransport();
    virtual ~HttpTransport();
    virtual QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    std::unique_ptr<QNetworkAccessManager> nam_;
};

} // namespace tessaly::http
