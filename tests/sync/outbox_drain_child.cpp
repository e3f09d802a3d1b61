// The child of the crash-safety test: drains tessaly.db at argv[1] to the gateway at argv[2]
// until no row waits, then exits 0. The test kills it at random moments.

#include "app/api/outbox_operations.h"
#include "app/api/session_links.h"
#include "app/db_helper/db_helper.h"
#include "app/sync/node_sync_service.h"
#include "tests/support/temp_database.h"

#include <QCoreApplication>
#include <QTimer>

using namespace tessaly;

namespace {

// Ignores what it is told about the session and never asks for a login, so a drain needs no user.
class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// A fixed revision and no credential change describe a session that stays the same throughout.
class StillScope : public api::SessionScopeLink {
public:
    int revision() const override { return 0; }
    bool credentialChangeInProgress() const override { return false; }
};

// Failed rows count as waiting too, so the loop goes round again until each row has left both
// states. db and outbox are locals of main and stay alive while app.exec() runs.
QCoro::Task<void> drainAll(db::DBHelper& db, sync::NodeSyncService& outbox) {
    while (true) {
        auto drain = outbox.drainPending(1000);
        co_await std::move(drain);
        auto count = db.read([](db::ReadTx& tx) {
            return tx
                .selectValue(QStringLiteral(
                    "SELECT COUNT(*) FROM sync_queue WHERE status IN ('pending', 'failed')"))
                .toInt();
        });
        if (co_await std::move(count) == 0)
            break;
    }
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Code 2 cannot be mistaken for the 0 of a finished drain.
    if (argc < 4)
        return 2;
    db::DBHelper db(test::applicationSchema(QString::fromLocal8Bit(argv[1])));

    const QString scope = QString::fromLocal8Bit(argv[3]);
    sync::NodeSyncService::Dependencies deps;
    deps.database = &db;
    deps.syncScope = [scope]() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> current = scope;
        co_return current;
    };
    deps.recoverLessonRewards = []() -> QCoro::Task<void> { co_return; };
    sync::NodeOutboxAccessOptions access;
    access.isAffiliated = [] { return true; };
    // The parent test expects this bearer on every call.
    access.readCredential = []() -> QCoro::Task<QString> { co_return QStringLiteral("token-a"); };
    access.isPlayerCredential = [](const QString&) { return false; };
    access.client.config.gatewayBaseUrl = QString::fromLocal8Bit(argv[2]);
    // Both addresses lead to the one fake gateway.
    access.client.config.identityBaseUrl = access.client.config.gatewayBaseUrl;
    access.client.links.gate = std::make_shared<QuietGate>();
    access.client.links.scope = std::make_shared<StillScope>();
    deps.gatewayAccess = sync::nodeOutboxAccess(std::move(access));
    sync::NodeSyncService outbox(std::move(deps));

    // Starts the drain from inside the event loop, because QCoreApplication::exit() has no effect
    // before exec() runs. The returned task is dropped, and the coroutine carries on by itself.
    QTimer::singleShot(0, [&] { drainAll(db, outbox); });
    return app.exec();
}
