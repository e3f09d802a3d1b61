#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tessaly::notifications {

class ActivityInboxRepository;

// The inbox of one account scope for a screen: the items in the repository's order, a loaded
// and a failed flag. One read at a time; a forced request during a read is kept for the next
// read; once the scope revision moved nothing more is read or applied.
class ActivityInboxController : public QObject {
    Q_OBJECT
public:
    // scopeRevision: the session scope revision now (captured here).
    ActivityInboxController(ActivityInboxRepository& repository, std::function<int()> scopeRevision,
                            QObject* parent = nullptr);

    // Completes when this request's read (or its hand-over to the running one) is done.
    QCoro::Task<void> refresh(bool force = false);
    void dispose();

    const QList<QVariantMap>& items() const { return *items_; }
    // The same items as JSON, and one address per loaded list (changes with every load).
    const QList<Json>& itemsJson() const { return *json_; }
    const void* itemsIdentity() const { return json_.get(); }
    bool loaded() const { return loaded_; }
    bool failed() const { return failed_; }
    bool reading() const { return reading_; }
    bool disposed() const { return disposed_; }
    int reads() const { return reads_; }

    // Lays the given list in place (a benchmark or a test of what reads the items).
    void setItemsForTests(QList<QVariantMap> items);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> run(QPointer<ActivityInboxController> self, bool force);
    bool scopeHolds() const;

    ActivityInboxRepository& repository_;
    std::function<int()> scopeRevision_;
    int revision_;
    std::shared_ptr<const QList<QVariantMap>> items_ = std::make_shared<QList<QVariantMap>>();
    std::shared_ptr<const QList<Json>> json_ = std::make_shared<QList<Json>>();
    bool loaded_ = false;
    bool failed_ = false;
    bool reading_ = false;
    bool forceQueued_ = false;
    bool disposed_ = false;
    int reads_ = 0;
};

} // namespace tessaly::notifications
