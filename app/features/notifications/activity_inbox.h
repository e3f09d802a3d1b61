#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {
class GatewayClient;
}

namespace tessaly::notifications {

// Work for the centre: an updated schedule request, a home catch-up done, or a lesson the
// learner finished at home (never one done at the centre).
bool isCentreWorkNotification(const QVariantMap& item);
// Centre work still marked new and neither opened nor read.
bool isCentreNewNotification(const QVariantMap& item);

// The last read event of any inbox in this process: "id", "key", "revision", "institution".
class ActivityInboxOpened : public QObject {
    Q_OBJECT
public:
    const std::optional<QVariantMap>& value() const { return value_; }
    void set(QVariantMap event);
    void resetForTests() { value_.reset(); }

signals:
    void changed();

private:
    std::optional<QVariantMap> value_;
};

// The activity inbox of the signed-in account on the gateway's own paths: GET
// "/v1/app/activity-inbox?institution=…" and POST "/v1/app/activity-inbox/{id}/read". An
// answer is kept per sync scope and flag until a forced load.
class ActivityInboxRepository : public QObject {
    Q_OBJECT
public:
    struct Deps {
        // GET below the gateway's "/v1" ("/app/activity-inbox"): the answer's list, or its
        // "items".
        std::function<QCoro::Task<Json>(QString path, QList<QPair<QString, QString>> query)>
            getList;
        // POST below "/v1"; throws on any answer outside 200-299.
        std::function<QCoro::Task<void>(QString path, Json body)> post;
        // The sync scope now; none while nobody is signed in.
        std::function<std::optional<QString>()> currentSyncScope;
        // The session scope revision now.
        std::function<int()> scopeRevision;
        // Asked when the scope now is not known yet (a restored session); may be empty.
        std::function<QCoro::Task<std::optional<QString>>()> resolveSyncScope;
    };

    static inline const QString kKeyPrefix = QStringLiteral("activity_inbox.v1.");

    // Every dependency is required (std::invalid_argument otherwise).
    ActivityInboxRepository(Deps deps, bool institution, QObject* parent = nullptr);

    // Process-wide: set whenever an item is marked read through any repository.
    static ActivityInboxOpened& opened();

    bool institution() const { return institution_; }
    // "activity_inbox.v1." + scope + "." + "true"/"false"; none without a scope.
    std::optional<QString> storeKey() const;
    static QString storeKeyFor(const QString& scope, bool institution);
    // The key of the last load or read; none before the first.
    const std::optional<QString>& lastKey() const { return lastKey_; }

    // The inbox of the current scope, the kept answer unless forced. Throws without a scope and
    // on any failure of the request.
    QCoro::Task<QList<QVariantMap>> load(bool force = false);
    // One item fetched afresh (a forced load); none when the inbox no longer lists it.
    QCoro::Task<std::optional<QVariantMap>> fetch(QString id);
    // Marks the item read on the gateway, then in the kept answer, then publishes opened().
    QCoro::Task<void> markRead(QString id);

private:
    Deps deps_;
    bool institution_;
    QCoro::Task<std::optional<QString>> resolveKey();

    QHash<QString, QList<QVariantMap>> kept_;
    std::optional<QString> lastKey_;
};

// Whether opening an item marks it read: reports and invoices stay unread until seen there.
bool marksReadOnOpen(const QVariantMap& item);

// The repository's requests through the gateway client.
ActivityInboxRepository::Deps gatewayInboxDeps(std::shared_ptr<api::GatewayClient> client);

} // namespace tessaly::notifications
