/*
 * Holds a screen's copy of the inbox for the scope revision captured at construction. A refresh
 * either starts the read loop or, while one is running, leaves at most a note that a forced read
 * is wanted. Each round sends waiting receipts, loads, swaps in the answer and emits changed(); a
 * failed round keeps the previous items and sets the failed flag.
 */
#include "app/features/notifications/activity_inbox_controller.h"

#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/notifications/activity_inbox.h"

#include <stdexcept>

namespace tessaly::notifications {

ActivityInboxController::ActivityInboxController(ActivityInboxRepository& repository,
                                                 std::function<int()> scopeRevision,
                                                 QObject* parent)
    : QObject(parent), repository_(repository), scopeRevision_(std::move(scopeRevision)) {
    if (!scopeRevision_)
        throw std::invalid_argument("ActivityInboxController needs the scope revision");
    revision_ = scopeRevision_();
}

bool ActivityInboxController::scopeHolds() const {
    return !disposed_ && scopeRevision_() == revision_;
}

void ActivityInboxController::dispose() {
    disposed_ = true;
}

void ActivityInboxController::setItemsForTests(QList<QVariantMap> items) {
    auto json = std::make_shared<QList<Json>>();
    json->reserve(items.size());
    for (const QVariantMap& item : items)
        json->append(json::fromVariantMap(item));
    items_ = std::make_shared<QList<QVariantMap>>(std::move(items));
    json_ = std::move(json);
    loaded_ = true;
    Q_EMIT changed();
}

QCoro::Task<void> ActivityInboxController::refresh(bool force) {
    if (!scopeHolds())
        co_return;
    // An unforced request is dropped here, and several forced ones collapse into a single further
    // round.
    if (reading_) {
        if (force)
            forceQueued_ = true;
        co_return;
    }
    auto read = run(QPointer(this), force);
    co_await std::move(read);
}

// Static with a QPointer, so the loop can tell after each suspension whether the controller still
// exists.
QCoro::Task<void> ActivityInboxController::run(QPointer<ActivityInboxController> self, bool force) {
    self->reading_ = true;
    for (;;) {
        ++self->reads_;
        std::optional<QList<QVariantMap>> answer;
        try {
            // Sent before loading so that the answer can already reflect these reads. An exception
            // from either step leaves answer empty, which leads to the failed branch.
            auto receipts = self->repository_.sendPendingReceipts();
            co_await std::move(receipts);
            if (!self)
                co_return;
            auto load = self->repository_.load(force);
            answer = co_await std::move(load);
        } catch (...) {
            debugLog(QStringLiteral("[activity_inbox] ") + logErrorText(std::current_exception()));
        }
        if (!self)
            co_return;
        // Ends without changed(): an answer for an earlier scope is discarded.
        if (!self->scopeHolds()) {
            self->reading_ = false;
            self->forceQueued_ = false;
            co_return;
        }
        if (answer && *answer == *self->items_) {
            // The same items keep their list, so what was worked out from them stays.
            self->loaded_ = true;
            self->failed_ = false;
        } else if (answer) {
            // Built before the move below, which empties the answer.
            auto json = std::make_shared<QList<Json>>();
            json->reserve(answer->size());
            for (const QVariantMap& item : *answer)
                json->append(json::fromVariantMap(item));
            self->items_ = std::make_shared<QList<QVariantMap>>(std::move(*answer));
            self->json_ = std::move(json);
            self->loaded_ = true;
            self->failed_ = false;
        } else {
            self->failed_ = true;
        }
        Q_EMIT self->changed();
        // A slot on changed() may have deleted the controller. reading_ is still true during the
        // signal, so a forced refresh from a slot is queued and picked up here.
        if (!self || !self->forceQueued_)
            break;
        self->forceQueued_ = false;
        force = true;
    }
    if (self)
        self->reading_ = false;
}

} // namespace tessaly::notifications
