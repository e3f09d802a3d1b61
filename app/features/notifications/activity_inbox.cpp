/*
 * Fetches an account's inbox through injected requests, keeps each answer in memory under a key
 * made of scope and institution flag, and records which items were read. That same key, with
 * another prefix, also addresses the stored read receipts. A read runs from receipt to post to
 * dropped receipt and ends in one process-wide event; receipts whose post failed are sent again
 * later, and until then a fresh load shows their items as read. The coroutines guard members with
 * a QPointer, because the repository can be destroyed while they are suspended.
 */
#include "app/features/notifications/activity_inbox.h"

#include "app/api/api_errors.h"
#include "app/api/gateway_client.h"
#include "app/api/path_segment.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/core/preferences.h"

#include <QDateTime>
#include <QPointer>
#include <stdexcept>

namespace tessaly::notifications {

namespace {

QString inboxText(const QVariantMap& item, const char* key) {
    return item.value(QString::fromLatin1(key)).toString().trimmed();
}

// Absent, null or "" counts as not set.
bool inboxStampSet(const QVariantMap& item, const char* key) {
    const QVariant v = item.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

// Accepts a true bool, the text "true" in any letter case or "1", and a number equal to 1. So "
// TRUE " and 1.0 count as on, while 2, "yes" and an absent value count as off.
bool inboxFlagOn(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
               v.toString().trimmed() == u"1";
    bool number = false;
    const double d = v.toDouble(&number);
    return number && d == 1;
}

} // namespace

bool isCentreWorkNotification(const QVariantMap& item) {
    const QString type = inboxText(item, "type");
    if (type == u"schedule_request_updated" || type == u"catchup_home_completed")
        return true;
    if (type != u"lesson_completed")
        return false;
    const QString origin = inboxText(item, "completionOrigin");
    const QString target = inboxText(item, "target");
    // Tested before the home markers, so a centre marker wins: origin "home" with target "center"
    // gives false.
    if (origin == u"centre" || target == u"center")
        return false;
    // A missing "result" becomes an empty map and then an empty text, so the last comparison just
    // fails.
    const QString resultTarget =
        item.value(QStringLiteral("result")).toMap().value(QStringLiteral("target")).toString();
    return origin == u"home" || target == u"home" || resultTarget.trimmed() == u"home";
}

bool isCentreNewNotification(const QVariantMap& item) {
    if (!isCentreWorkNotification(item))
        return false;
    // "isNew" counts only as a real bool, whereas "is_new" also takes the text and number forms. A
    // single set stamp outweighs both, so the "readAt" written by this repository ends the new
    // state even if "is_new" is still on.
    const QVariant isNew = item.value(QStringLiteral("isNew"));
    const bool marked = (isNew.typeId() == QMetaType::Bool && isNew.toBool()) ||
                        inboxFlagOn(item.value(QStringLiteral("is_new")));
    return marked && !inboxStampSet(item, "openedAt") && !inboxStampSet(item, "readAt") &&
           !inboxStampSet(item, "read_at");
}

// An item without a destination gives an empty text and therefore is marked on opening.
bool marksReadOnOpen(const QVariantMap& item) {
    const QString destination = inboxText(item, "destination");
    return destination != u"report" && destination != u"invoice";
}

// Emits even for an event equal to the last one, unlike setDocumentViewed, which stays silent when
// nothing changes.
void ActivityInboxOpened::set(QVariantMap event) {
    value_ = std::move(event);
    emit changed();
}

void ActivityInboxOpened::setDocumentViewed(std::optional<QString> scope) {
    if (documentViewed_ == scope)
        return;
    documentViewed_ = std::move(scope);
    emit documentViewedChanged();
}

// resolveSyncScope and receipts are left out of the check because they may be empty; the code that
// uses them tests them first.
ActivityInboxRepository::ActivityInboxRepository(Deps deps, bool institution, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), institution_(institution) {
    if (!deps_.getList || !deps_.post || !deps_.currentSyncScope || !deps_.scopeRevision)
        throw std::invalid_argument("ActivityInboxRepository needs all of its dependencies");
}

// Created on the first call and never deleted, so the reference stays valid until the process
// ends, whichever repositories come and go. As a QObject it belongs to the thread of that first
// call.
ActivityInboxOpened& ActivityInboxRepository::opened() {
    static ActivityInboxOpened* value = new ActivityInboxOpened;
    return *value;
}

QString ActivityInboxRepository::storeKeyFor(const QString& scope, bool institution) {
    return kKeyPrefix + scope + u'.' +
           (institution ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<QString> ActivityInboxRepository::storeKey() const {
    const std::optional<QString> scope = deps_.currentSyncScope();
    if (!scope)
        return std::nullopt;
    return storeKeyFor(*scope, institution_);
}

// Prefers the scope known now and awaits resolveSyncScope only when there is none. An empty
// resolved scope counts as no scope. The result is none in that case, and lastKey_ then keeps its
// earlier value.
QCoro::Task<std::optional<QString>> ActivityInboxRepository::resolveKey() {
    std::optional<QString> key = storeKey();
    if (!key && deps_.resolveSyncScope) {
        const bool institution = institution_;
        QPointer<ActivityInboxRepository> self(this);
        auto resolve = deps_.resolveSyncScope();
        const std::optional<QString> scope = co_await std::move(resolve);
        // Must come before lastKey_ is written, since the object may have gone during the wait.
        if (!self)
            throw CancelledException(QStringLiteral("The activity inbox closed."));
        if (scope && !scope->isEmpty())
            key = storeKeyFor(*scope, institution);
    }
    if (key)
        lastKey_ = key;
    co_return key;
}

QCoro::Task<QList<QVariantMap>> ActivityInboxRepository::load(bool force) {
    auto resolve = resolveKey();
    const std::optional<QString> key = co_await std::move(resolve);
    if (!key)
        throw api::StateError(QStringLiteral("Nobody is signed in for the activity inbox."));
    // The lookup tests for the key, not for content, so a kept empty inbox is also returned
    // without a request.
    if (!force)
        if (const auto kept = kept_.constFind(*key); kept != kept_.constEnd()) {
            QList<QVariantMap> copy = *kept;
            co_return copy;
        }
    QList<QPair<QString, QString>> query{
        {QStringLiteral("institution"),
         institution_ ? QStringLiteral("true") : QStringLiteral("false")}};
    QPointer<ActivityInboxRepository> self(this);
    auto get = deps_.getList(QStringLiteral("/app/activity-inbox"), std::move(query));
    const Json answer = co_await std::move(get);
    // The screen that owned the inbox may have closed while it answered.
    if (!self)
        throw CancelledException(QStringLiteral("The activity inbox closed while loading."));
    // Entries that are not objects are dropped, and an answer that is not an array leaves the list
    // empty.
    QList<QVariantMap> items;
    if (answer.is_array())
        for (const Json& item : answer)
            if (item.is_object())
                items.append(json::toVariantMap(item));
    // A receipt still waiting to be sent already counts: the notice stays read.
    const QStringList waiting = receiptsOf(*key);
    // Receipts are read after the answer has arrived, so one stored while the request was running
    // is applied too.
    if (!waiting.isEmpty()) {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        for (QVariantMap& item : items)
            if (waiting.contains(item.value(QStringLiteral("id")).toString()) &&
                !item.contains(QStringLiteral("readAt"))) {
                item.insert(QStringLiteral("readAt"), now);
                item.insert(QStringLiteral("isNew"), false);
            }
    }
    // Kept under the scope it was asked for: a late answer never fills another account's inbox.
    kept_.insert(*key, items);
    co_return items;
}

// The forced load also replaces the kept answer, and its exceptions pass through to the caller. If
// an id occurs twice, the first item is returned.
QCoro::Task<std::optional<QVariantMap>> ActivityInboxRepository::fetch(QString id) {
    // The local variable hides the method of the same name, so the call needs "this->".
    auto load = this->load(true);
    const QList<QVariantMap> items = co_await std::move(load);
    for (const QVariantMap& item : items)
        if (item.value(QStringLiteral("id")).toString() == id)
            co_return item;
    co_return std::nullopt;
}

QCoro::Task<void> ActivityInboxRepository::markRead(QString id) {
    auto resolve = resolveKey();
    const std::optional<QString> key = co_await std::move(resolve);
    if (!key)
        throw api::StateError(QStringLiteral("Nobody is signed in for the activity inbox."));
    // The event names the scope and revision the read began in, so a read that finishes after
    // an account switch is never taken for the new account's.
    const int revision = deps_.scopeRevision();
    const QString path =
        QStringLiteral("/app/activity-inbox/") + api::pathSegment(id) + QStringLiteral("/read");
    // Copied now because the event below is published even if the repository is gone by then.
    const bool institution = institution_;
    QPointer<ActivityInboxRepository> self(this);
    // The receipt has to be written before the post starts: if the post throws, the receipt is
    // already stored and the kept item already reads as read. Without a receipt store, the kept
    // item changes only after the post succeeds.
    if (deps_.receipts) {
        auto keep = keepReceipt(*key, id, true);
        co_await std::move(keep);
        if (!self)
            throw CancelledException(QStringLiteral("The activity inbox closed."));
        markKeptRead(*key, id);
    }
    auto post = deps_.post(path, Json::object());
    co_await std::move(post);
    // If the repository has gone, the receipt stays stored, and a later sendPendingReceipts for
    // that key posts the same id again.
    if (self) {
        if (deps_.receipts) {
            auto drop = keepReceipt(*key, id, false);
            co_await std::move(drop);
        }
        if (self)
            markKeptRead(*key, id);
    }
    // Uses locals and the process-wide object alone, so it needs no check of self. A post that
    // throws never gets here.
    opened().set({{QStringLiteral("id"), id},
                  {QStringLiteral("key"), *key},
                  {QStringLiteral("revision"), revision},
                  {QStringLiteral("institution"), institution}});
}

// Changes the kept list in place and does nothing if no list is kept for the key. Each item with
// the id is stamped, and an existing "readAt" is overwritten.
void ActivityInboxRepository::markKeptRead(const QString& key, const QString& id) {
    if (auto kept = kept_.find(key); kept != kept_.end()) {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        for (QVariantMap& item : *kept)
            if (item.value(QStringLiteral("id")).toString() == id) {
                item.insert(QStringLiteral("readAt"), now);
                item.insert(QStringLiteral("isNew"), false);
            }
    }
}

namespace {

// Swaps the prefix: "activity_inbox.v1.u1.false" becomes "activity_inbox_receipts.v1.u1.false".
// The cut goes by length without looking at the text, so the argument must come from storeKeyFor.
QString receiptKeyFor(const QString& storeKey) {
    return ActivityInboxRepository::kReceiptPrefix +
           storeKey.mid(ActivityInboxRepository::kKeyPrefix.size());
}

} // namespace

QStringList ActivityInboxRepository::receiptsOf(const QString& key) const {
    if (!deps_.receipts)
        return {};
    return deps_.receipts->getStringList(receiptKeyFor(key)).value_or(QStringList{});
}

// Cannot await resolveSyncScope, so the list is empty until the current scope is known.
QStringList ActivityInboxRepository::pendingReceipts() const {
    const std::optional<QString> key = storeKey();
    return key ? receiptsOf(*key) : QStringList{};
}

// Adds or removes one id, and writes nothing when the list already agrees. Key and id are taken by
// value because the coroutine still needs them after a suspension.
QCoro::Task<void> ActivityInboxRepository::keepReceipt(QString key, QString id, bool keep) {
    QStringList ids = receiptsOf(key);
    if (keep == ids.contains(id))
        co_return;
    if (keep)
        ids.append(id);
    else
        ids.removeAll(id);
    Preferences* store = deps_.receipts;
    // Removing the last id deletes the whole entry: dropping "a" from ["a"] leaves no key behind,
    // which receiptsOf reads as an empty list.
    auto write = ids.isEmpty() ? store->remove(receiptKeyFor(key))
                               : store->setStringList(receiptKeyFor(key), ids);
    co_await std::move(write);
}

QCoro::Task<void> ActivityInboxRepository::sendPendingReceipts() {
    if (!deps_.receipts)
        co_return;
    auto resolve = resolveKey();
    const std::optional<QString> key = co_await std::move(resolve);
    if (!key)
        co_return;
    QPointer<ActivityInboxRepository> self(this);
    // A snapshot, since keepReceipt rewrites the stored list during the loop. Ids added meanwhile
    // wait for the next call.
    const QStringList waiting = receiptsOf(*key);
    for (const QString& id : waiting) {
        const QString path =
            QStringLiteral("/app/activity-inbox/") + api::pathSegment(id) + QStringLiteral("/read");
        try {
            auto post = deps_.post(path, Json::object());
            co_await std::move(post);
        } catch (...) {
            co_return; // the rest waits for the next try
        }
        if (!self)
            co_return;
        // Dropped one by one after its own post: if the third of three posts fails, only the third
        // receipt remains. The failed post ends the loop without an exception, so a caller can go
        // on to load.
        auto drop = keepReceipt(*key, id, false);
        co_await std::move(drop);
        if (!self)
            co_return;
    }
}

void ActivityInboxRepository::notifyDocumentViewed(const std::optional<QString>& scope) const {
    if (!scope || scope != deps_.currentSyncScope())
        return;
    // Setting an equal value emits nothing, so without the step through none a second view in the
    // same scope would go unnoticed. Listeners get two signals if a scope was set before, one if
    // not.
    opened().setDocumentViewed(std::nullopt);
    opened().setDocumentViewed(*scope);
}

namespace {

// A free function taking the client by value, so the coroutine frame owns a reference throughout
// the request. Captures of a coroutine lambda would live in the lambda object instead and could
// vanish before it resumes.
QCoro::Task<Json> inboxGetList(std::shared_ptr<api::GatewayClient> client, QString path,
                               QList<QPair<QString, QString>> query) {
    auto get = client->getJsonList(std::move(path), std::move(query));
    Json list = co_await std::move(get);
    co_return list;
}

QCoro::Task<void> inboxPost(std::shared_ptr<api::GatewayClient> client, QString path, Json body) {
    auto post = client->post(std::move(path), std::move(body));
    co_await std::move(post);
}

} // namespace

// Fills in the two requests only. The caller must add currentSyncScope and scopeRevision, or the
// repository's constructor throws.
ActivityInboxRepository::Deps gatewayInboxDeps(std::shared_ptr<api::GatewayClient> client) {
    if (!client)
        throw std::invalid_argument("gatewayInboxDeps needs a client");
    ActivityInboxRepository::Deps d;
    d.getList = [client](QString path, QList<QPair<QString, QString>> query) {
        return inboxGetList(client, std::move(path), std::move(query));
    };
    d.post = [client](QString path, Json body) {
        return inboxPost(client, std::move(path), std::move(body));
    };
    return d;
}

} // namespace tessaly::notifications
