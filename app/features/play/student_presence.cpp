/*
 * Reports a learner's presence with pings triggered by a repeating timer and by application state
 * changes, and works out from presence rows whether a learner is online. start() picks the learner
 * and remembers the sync scope, send() builds a ping, and a serial queue checks at the ping's turn
 * whether it may still go out. What the queued pings read sits in a shared block that they hold
 * themselves, so they can outlive the object.
 */
#include "app/features/play/student_presence.h"

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/core/serial_work.h"

#include <QGuiApplication>
#include <QSet>
#include <QUuid>
#include <stdexcept>

namespace tessaly::presence {

// Owned jointly by the presence object and its queued pings. The scope function, the disposed flag
// and the lifecycle are read when a ping's turn comes, not when it was requested.
struct StudentPresence::Shared {
    explicit Shared(api::NodeApiClient::Options options) : client(std::move(options)) {}

    api::NodeApiClient client;
    async::SerialWork queue;
    std::function<std::optional<QString>()> syncScope;
    bool disposed = false;
    // Empty until the first state change arrives; until then the application doesn't count as
    // being in the background.
    std::optional<LifecycleState> lifecycle;
};

namespace {

// For these slugs start() returns before it changes anything, so pings for an earlier learner go
// on.
bool ignoredSlug(const QString& slug) {
    return slug.isEmpty() || slug == u"unknown" || slug == u"arcade_guest";
}

// keep holds the client's shared state while the ping runs.
QCoro::Task<void> sendPing([[maybe_unused]] std::shared_ptr<void> keep, api::NodeApiClient* client,
                           QString path, Json body) {
    try {
        auto post = client->postJson(std::move(path), std::move(body));
        co_await std::move(post);
    } catch (...) {
        // The next tick tries again; pings never reach the user.
    }
}

} // namespace

LifecycleState lifecycleOf(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
    case Qt::ApplicationInactive:
        return LifecycleState::Resumed;
    case Qt::ApplicationHidden:
        return LifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        return LifecycleState::Paused;
    }
    return LifecycleState::Hidden;
}

StudentPresence::StudentPresence(Deps deps, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>(std::move(deps.client))),
      activity_(std::move(deps.activity)),
      sessionId_(QUuid::createUuid().toString(QUuid::WithoutBraces)), interval_(deps.interval) {
    // Checked here because start() and the queued pings call the function without testing it.
    if (!deps.syncScope)
        throw std::invalid_argument("StudentPresence needs the current sync scope");
    shared_->syncScope = std::move(deps.syncScope);
    timer_.setSingleShot(false);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { send(true); });
}

StudentPresence::~StudentPresence() {
    // Queued pings keep what they need; the object itself sends nothing more.
    shared_->disposed = true;
}

void StudentPresence::start(const QString& studentSlug) {
    if (shared_->disposed || ignoredSlug(studentSlug))
        return;
    const std::optional<QString> scope = shared_->syncScope();
    // A repeated start for the same learner and scope leaves the running timer alone, while a
    // changed scope restarts it even for the same learner. With no scope the timer still runs, but
    // send() does nothing until a later start() finds one.
    if (studentSlug == slug_ && scope == scope_ && !slug_.isEmpty())
        return;
    slug_ = studentSlug;
    scope_ = scope;
    // Connected once per object; otherwise a second start() would make each state change send two
    // pings.
    if (!observing_) {
        observing_ = true;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(
                app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState s) { didChangeAppLifecycleState(lifecycleOf(s)); });
    }
    // The first ping is requested at once, and the restarted timer puts the next one a full
    // interval later.
    timer_.stop();
    send(true);
    timer_.start(interval_);
}

void StudentPresence::didChangeAppLifecycleState(LifecycleState state) {
    // Stored before the send because the queued ping reads it: with the old background state still
    // in place, the ping on return would be dropped.
    shared_->lifecycle = state;
    send(state == LifecycleState::Resumed);
}

void StudentPresence::dispose() {
    if (shared_->disposed)
        return;
    // Set before the last send, which still passes because the flag holds back active pings only.
    shared_->disposed = true;
    timer_.stop();
    if (observing_) {
        observing_ = false;
        if (auto* app = QCoreApplication::instance())
            QObject::disconnect(app, nullptr, this, nullptr);
    }
    send(false);
}

void StudentPresence::send(bool active) {
    if (slug_.isEmpty() || !scope_ || scope_->isEmpty())
        return;
    // Body and path are fixed now, so a later start() for another learner doesn't alter a ping
    // already in the queue.
    Json body = Json::object();
    body["sessionId"] = json::toStd(sessionId_);
    body["active"] = active;
    body["activity"] = json::toStd(activity_);
    const QString path =
        QStringLiteral("/students/") + api::pathSegment(slug_) + QStringLiteral("/presence");
    async::detach(QStringLiteral("presence"), shared_->queue.run([shared = shared_, scope = *scope_,
                                                                  active, path,
                                                                  body]() -> QCoro::Task<void> {
        // The scope is asked for again at the ping's turn. If the account has changed meanwhile,
        // the ping is dropped, an inactive one included.
        if (shared->syncScope() != scope)
            return []() -> QCoro::Task<void> { co_return; }();
        const bool background = shared->lifecycle && *shared->lifecycle != LifecycleState::Resumed;
        // If the application is hidden while an active ping waits, that ping is dropped, but the
        // inactive one queued behind it still goes out and reports the change.
        if (active && (shared->disposed || background))
            return []() -> QCoro::Task<void> { co_return; }();
        // The lambda is no coroutine itself. It passes everything by value into sendPing's own
        // frame, where the shared pointer keeps the raw client pointer valid.
        return sendPing(shared, &shared->client, path, body);
    }));
}

bool studentIsOnline(const QList<Json>& rows, const QStringList& ids, const QDateTime& now) {
    // Empty ids are left out, so a row without a slug, read as an empty text below, can't match.
    QSet<QString> wanted;
    for (const QString& id : ids)
        if (!id.isEmpty())
            wanted.insert(id);
    if (wanted.isEmpty())
        return false;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        const auto expires = json::readString(row, {"expiresAt"});
        if (!expires)
            continue;
        // A row whose expiry is missing or unreadable counts as expired, and so does one that
        // expires exactly at now.
        const QDateTime at = QDateTime::fromString(*expires, Qt::ISODateWithMs);
        if (!at.isValid() || at <= now)
            continue;
        if (wanted.contains(json::readString(row, {"studentSlug"}).value_or(QString())))
            return true;
        if (const auto aliases = row.find("aliases"); aliases != row.end() && aliases->is_array())
            for (const Json& alias : *aliases)
                if (auto text = json::asString(alias); text && wanted.contains(*text))
                    return true;
    }
    return false;
}

} // namespace tessaly::presence
