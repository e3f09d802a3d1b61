#include "app/api/api_errors.h"

namespace tessaly::api {
namespace {

QString printed(int status, const QString& method, const QString& path, const QString& body) {
    const QString shown = body.size() > 300 ? body.left(300) + QStringLiteral("...") : body;
    return QStringLiteral("GatewayHttpException(%1 %2 %3): %4")
        .arg(status)
        .arg(method, path, shown);
}

} // namespace

GatewayHttpException::GatewayHttpException(int statusCode, QString method, QString path,
                                           QString body)
    : TessalyException(printed(statusCode, method, path, body), NotForUsers{}),
      statusCode_(statusCode), method_(std::move(method)), path_(std::move(path)),
      body_(std::move(body)) {}

QString GatewayHttpException::logDetail() const {
    return QStringLiteral("GatewayHttpException(%1 %2 %3)").arg(statusCode_).arg(method_, path_);
}

} // namespace tessaly::api
