#include "tests/support/fake_rewards_service.h"

#include <QByteArray>

namespace tessaly::test {

namespace {

const QString kPrefix = QStringLiteral("/v1/app/arcade");

QByteArray base64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::string claimOf(const RecordedRequest& request, const char* claim) {
    const QString auth = request.header(QStringLiteral("Authorization")).value_or(QString());
    const QList<QString> parts = auth.mid(7).split(QLatin1Char('.'));
    if (!auth.startsWith(QLatin1String("Bearer ")) || parts.size() != 3)
        return {};
    const Json claims = Json::parse(
        QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding).toStdString(),
        nullptr, false);
    return claims.is_object() ? claims.value(claim, std::string()) : std::string();
}

} // namespace

FakeRewardsService::FakeRewardsService() {
    http_.fallback([this](const RecordedRequest& request) {
        if (!request.path.startsWith(kPrefix))
            return FakeResponse::json(404, Json{{"error", "Not found."}});
        const std::string tenant = claimOf(request, "tenantId");
        if (tenant.empty())
            return FakeResponse::json(401, Json{{"error", "Sign in again."}});
        const Json body = request.body.isEmpty() ? Json::object() : request.json();
        const bool board = request.method == QLatin1String("GET") &&
                           request.path == kPrefix + QStringLiteral("/rewards/leaderboard");
        const rewards::Reply reply =
            board ? server_.leaderboard(
                        request.query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded)
                            .toStdString(),
                        tenant, claimOf(request, "centreId"))
                  : server_.handle(request.method.toStdString(),
                                   request.path.mid(kPrefix.size()).toStdString(), body, tenant,
                                   claimOf(request, "uid"));
        if (lose_ > 0) {
            --lose_;
            return FakeResponse::drop();
        }
        FakeResponse response = FakeResponse::json(reply.status, reply.body);
        response.delayMs = delay_;
        return response;
    });
}

QString FakeRewardsService::path(const QString& servicePath) {
    return kPrefix + servicePath;
}

QList<RecordedRequest> FakeRewardsService::requestsTo(const QString& servicePath) const {
    return http_.requestsTo(path(servicePath));
}

QString FakeRewardsService::token(const QString& uid, const QString& tenantId,
                                  const QString& centreId) {
    const Json claims{{"uid", uid.toStdString()},
                      {"tenantId", tenantId.toStdString()},
                      {"centreId", centreId.toStdString()}};
    return QString::fromLatin1(base64url(R"({"alg":"none","typ":"JWT"})") + '.' +
                               base64url(QByteArray::fromStdString(claims.dump())) + ".sig");
}

} // namespace tessaly::test
