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

namespace tessaly {
class Preferences;
}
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
    void resetForTests() {
        value_.reset();
        documentViewed_.reset();
    }

    // The sync scope in which a parent document was last marked viewed; the family's "new"
    // markers refresh when it changes.
    const std::optional<QString>& documentViewed() const { return documentViewed_; }
    void setDocumentViewed(std::optional<QString> scope);

signals:
    void changed();
    void documentViewedChanged();

private:
    std::optional<QVariantMap> value_;
    std::optional<QString> documentViewed_;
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
        // Where read receipts wait until the gateway took them; may be null (not kept).
        Preferences* receipts = nullptr;
    };

    static inline const QString kKeyPrefix = QStringLiteral("activity_inbox.v1.");
    static inline const QString kReceiptPrefix = QStringLiteral("activity_inbox_receipts.v1.");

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
    // With a receipt store, the receipt is stored for the scope first and dropped once sent, so
    // a failed send leaves it for sendPendingReceipts and the item reads as read meanwhile.
    QCoro::Task<void> markRead(QString id);
    // Sends the receipts of the current scope that are still waiting; a failure keeps the rest.
    QCoro::Task<void> sendPendingReceipts();
    // The ids whose receipts wait for the current scope.
    QStringList pendingReceipts() const;

    // When the scope is the current sync scope: the shared document-viewed value goes to none
    // and then to the scope, so that its listeners refresh. Otherwise nothing.
    void notifyDocumentViewed(const std::optional<QString>& scope) const;

private:
    Deps deps_;
    bool institution_;
    QCoro::Task<std::optional<QString>> resolveKey();
    QCoro::Task<void> keepReceipt(QString key, QString id, bool keep);
    QStringList receiptsOf(const QString& key) const;
    void markKeptRead(const QString& key, const QString& id);

    QHash<QString, QList<QVariantMap>> kept_;
    std::optional<QString> lastKey_;
};

// Whether opening an item marks it read: reports and invoices stay unread until seen there.
bool marksReadOnOpen(const QVariantMap& item);

// The repository's requests through the gateway client.
ActivityInboxRepository::Deps gatewayInboxDeps(std::shared_ptr<api::GatewayClient> client);

} // namespace tessaly::notifications
