#pragma once

#include "tests/support/fake_http_server.h"
#include "tests/support/rewards_server/rewards_server.h"

#include <QString>

namespace tessaly::test {

// The rewards service on 127.0.0.1 below "/v1/app/arcade", over FakeHttpServer: the account
// state lives in the RewardsServer, the bearer's tenant claim picks the tenant, and every
// request is recorded with its bearer. Scripted failures and delays go through http().queue.
class FakeRewardsService {
public:
    FakeRewardsService();

    // The gateway origin to point the client at (GatewayConfig adds "/v1").
    QString origin() const { return http_.baseUrl(); }
    // The full path of a service path ("/students/ana/rewards" -> "/v1/app/arcade/...").
    static QString path(const QString& servicePath);

    rewards::RewardsServer& server() { return server_; }
    FakeHttpServer& http() { return http_; }
    // The next answers are worked out by the service and then lost: the connection closes.
    void loseAnswers(int count) { lose_ = count; }
    // Every answer waits this long before it is sent.
    void delayAnswers(int ms) { delay_ = ms; }
    // Requests to the service path, in order.
    QList<RecordedRequest> requestsTo(const QString& servicePath) const;

    // An unsigned three-part token with these claims (the fake reads, never checks, them).
    static QString token(const QString& uid, const QString& tenantId,
                         const QString& centreId = QStringLiteral("c1"));

private:
    FakeHttpServer http_;
    rewards::RewardsServer server_;
    int lose_ = 0;
    int delay_ = 0;
};

} // namespace tessaly::test
