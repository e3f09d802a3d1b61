/*
 * SendingOutbox wires a NodeSyncService to public fields that its callbacks read at call time, so
 * a test changes the account, the credential or the network by assigning a field, even while a
 * send is in flight. Tests write rows with queue or send, push them out with drain, and read the
 * outcome through row and its shorthands, which query the database rather than the service. The
 * session links given to the HTTP client do nothing, so no login step or scope revision gets in
 * the way.
 */
#pragma once

// A real outbox over a temporary tessaly.db that sends to a fake gateway on loopback, with the
// scope, credential, affiliation and clock the test sets.

#include "app/api/outbox_operations.h"
#include "app/api/session_links.h"
#include "app/core/http/requests_in_flight.h"
#include "app/core/json.h"
#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"
#include "tests/support/coro.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/temp_database.h"

#include <QTcpServer>

namespace tessaly::test {

// A scope is a JSON array held as text. B differs from A in its first entry and has null as its
// third.
inline const QString kScopeA = QStringLiteral(R"(["u1","t1","c1"])");
inline const QString kScopeB = QStringLiteral(R"(["u2","t1",null])");

class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

class StillScope : public api::SessionScopeLink {
public:
    // The revision stays at 0, so account switches are played only through the scope, credential
    // and credentialChanging fields of the fixture.
    int revision() const override { return 0; }
    bool credentialChangeInProgress() const override { return false; }
};

// An empty list gives an empty object, not null, and a repeated key keeps its last value.
inline Json obj(std::initializer_list<std::pair<const char*, Json>> members) {
    Json o = Json::object();
    for (const auto& [k, v] : members)
        o[k] = v;
    return o;
}

// A port on 127.0.0.1 where nothing listens.
inline quint16 closedPort() {
    // Port 0 lets the system pick a free port. Once the probe is closed nobody listens there, so a
    // connection is refused at once instead of timing out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

struct SendingOutbox {
    // The database and the gateway are declared before service, so they are destroyed after it.
    TempDatabase tmp;
    FakeGateway gateway;
    std::optional<QString> scope = kScopeA;
    QString credential = QStringLiteral("token-a");
    bool affiliated = true;
    bool credentialChanging = false;
    bool unreachable = false;
    qint64 nowUs = 1'700'000'000'000'000;
    int recoveries = 0;
    QList<QPair<QString, QString>> upgrades;
    std::function<QCoro::Task<void>(QString, QString)> onUpgrade;
    std::unique_ptr<sync::NodeSyncService> service;

    SendingOutbox() {
        // The callbacks capture this. The destructor and the unique_ptr rule out moving and
        // copying the fixture, so that pointer stays valid.
        sync::NodeSyncService::Dependencies deps;
        deps.database = &tmp.helper();
        deps.syncScope = [this]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> current = scope;
            co_return current;
        };
        deps.recordRewardsUpgrade = [this](QString learner, QString s) -> QCoro::Task<void> {
            upgrades.append({learner, s});
            if (onUpgrade)
                co_await onUpgrade(learner, s);
        };
        // Every reading moves on by a millisecond, so rows keep a strict creation order.
        deps.clockMicros = [this] { return nowUs += 1000; };
        deps.credentialChangePending = [this] { return credentialChanging; };
        deps.recoverLessonRewards = [this]() -> QCoro::Task<void> {
            ++recoveries;
            co_return;
        };
        sync::NodeOutboxAccessOptions access;
        access.isAffiliated = [this] { return affiliated; };
        access.readCredential = [this]() -> QCoro::Task<QString> {
            QString token = credential;
            co_return token;
        };
        access.isPlayerCredential = [](const QString& token) {
            return token.startsWith(QStringLiteral("player:"));
        };
        access.client.config = gateway.config();
        access.client.links.gate = std::make_shared<QuietGate>();
        access.client.links.scope = std::make_shared<StillScope>();
        auto reachable = sync::nodeOutboxAccess(access);
        // The base URL changes between the two nodeOutboxAccess calls, so reachable is built for
        // the gateway and refused for the closed port. A test can then flip unreachable at any
        // time without rebuilding the service.
        access.client.config.gatewayBaseUrl =
            QStringLiteral("http://127.0.0.1:") + QString::number(closedPort());
        auto refused = sync::nodeOutboxAccess(access);
        deps.gatewayAccess = [this, reachable, refused] {
            return unreachable ? refused() : reachable();
        };
        service = std::make_unique<sync::NodeSyncService>(std::move(deps));
    }
    // A send a test left in flight ends while the service it resumes is still there: the
    // process's own outbox lives as long as the process.
    ~SendingOutbox() {
        // Aborting first makes a call that still waits for its answer end now; the event loop then
        // runs until no request and no drain is left, for at most five seconds.
        http::abortRequestsInFlight();
        waitUntil([this] { return http::requestsInFlight() == 0 && !service->drainRunning(); },
                  5000);
        pump(20);
        service.reset();
    }

    // Moves the clock without waiting: 2000 ms adds 2,000,000 to nowUs. Each reading adds its own
    // 1000 on top.
    void advanceMs(qint64 ms) { nowUs += ms * 1000; }

    // Writes a row without sending it.
    QString queue(const QString& entity, const QString& op, Json payload,
                  const QString& type = QStringLiteral("student")) {
        return runTask(service->queueRow(entity, type, op, std::move(payload))).id;
    }
    bool send(const QString& entity, const QString& op, Json payload, bool wait = true,
              const QString& type = QStringLiteral("student")) {
        return runTask(service->sendOrQueue(entity, type, op, std::move(payload), wait));
    }
    void drain(int limit = 50) { runTask(service->drainPending(limit)); }

    // An unknown id gives an empty map, so status and lastError read as empty text and attempts as
    // 0. A check for 0 attempts alone does not show that the row exists.
    QVariantMap row(const QString& id) const {
        const auto rows = tmp.rows(QStringLiteral("SELECT * FROM sync_queue WHERE id = ?"), {id});
        return rows.isEmpty() ? QVariantMap() : rows.front();
    }
    QString status(const QString& id) const {
        return row(id).value(QStringLiteral("status")).toString();
    }
    QString lastError(const QString& id) const {
        return row(id).value(QStringLiteral("last_error")).toString();
    }
    int attempts(const QString& id) const {
        return row(id).value(QStringLiteral("attempts")).toInt();
    }
};

} // namespace tessaly::test
