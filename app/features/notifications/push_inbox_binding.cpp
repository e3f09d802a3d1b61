/*
 * Turns a tap on a push notification into an opened inbox item. The timer beat and the tap
 * source's changed signal both lead to poll(), which checks that this screen may take the tap,
 * fetches the item, marks it read when its kind asks for that, clears the tap and opens the item.
 * busy_ keeps two fetches from overlapping, retryAfter_ holds polls back after a network failure,
 * and disposed_ makes late results end quietly. The work can outlast the binding, so it carries a
 * QPointer and tests it after a suspension before touching members.
 */
#include "app/features/notifications/push_inbox_binding.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/http/http_types.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <stdexcept>

namespace tessaly::notifications {

// The pointer must hold an exception, because rethrowing a null exception_ptr is undefined.
bool isNetworkFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StepTimeoutException&) {
        return true;
    } catch (const http::HttpError& e) {
        // A response means the server was reached, so a 404 counts as a real failure and drops the
        // tap, while a refused connection keeps it.
        return !e.response().has_value();
    } catch (...) {
        return false;
    }
}

namespace {

// A free coroutine with by-value arguments keeps them in its own frame, so they stay valid across
// the suspension whatever happens to the lambda that called it.
QCoro::Task<std::optional<QVariantMap>> inboxFetch(QPointer<ActivityInboxRepository> inbox,
                                                   QString id) {
    if (!inbox)
        throw TessalyException(QStringLiteral("The inbox is closed."));
    auto fetch = inbox->fetch(std::move(id));
    co_return co_await std::move(fetch);
}

QCoro::Task<void> inboxMarkRead(QPointer<ActivityInboxRepository> inbox, QString id) {
    if (!inbox)
        co_return;
    auto read = inbox->markRead(std::move(id));
    co_await std::move(read);
}

} // namespace

NotificationSource inboxSource(ActivityInboxRepository& inbox) {
    QPointer<ActivityInboxRepository> repository(&inbox);
    NotificationSource s;
    s.fetch = [repository](QString id) { return inboxFetch(repository, std::move(id)); };
    s.markRead = [repository](QString id) { return inboxMarkRead(repository, std::move(id)); };
    return s;
}

PushInboxBinding::PushInboxBinding(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
    // acceptsTap and source.networkFailure are not checked here because poll() tests them before
    // calling.
    if (!deps_.taps || !deps_.source.fetch || !deps_.source.markRead || !deps_.open ||
        !deps_.active || !deps_.routeCurrent || !deps_.refresh || !deps_.currentSyncScope ||
        !deps_.showOpenFailed || !deps_.now)
        throw std::invalid_argument("PushInboxBinding needs all of its dependencies");
    QPointer<PushInboxBinding> self(this);
    changed_ = connect(deps_.taps.get(), &PushTapSource::changed, this, [self] {
        if (self)
            async::detach(QStringLiteral("push.changed"), onPushChanged(self));
    });
    if (deps_.startTimer) {
        timer_.setInterval(kPoll);
        connect(&timer_, &QTimer::timeout, this,
                [this] { async::detach(QStringLiteral("push.poll"), poll()); });
        timer_.start();
    }
}

PushInboxBinding::~PushInboxBinding() {
    dispose();
}

void PushInboxBinding::dispose() {
    disposed_ = true;
    timer_.stop();
    disconnect(changed_);
}

QCoro::Task<void> PushInboxBinding::onPushChanged(QPointer<PushInboxBinding> self) {
    if (!self || self->disposed_)
        co_return;
    try {
        // A failed refresh is just logged, so the tap still gets its look below.
        auto refresh = self->deps_.refresh();
        co_await std::move(refresh);
    } catch (...) {
        debugLog(QStringLiteral("[push] inbox refresh failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (!self || self->disposed_)
        co_return;
    auto look = self->poll();
    co_await std::move(look);
}

QCoro::Task<void> PushInboxBinding::poll() {
    if (disposed_ || busy_ || !deps_.active() || !deps_.routeCurrent())
        co_return;
    const std::optional<PushTap> tap = deps_.taps->pendingTap();
    if (!tap || (deps_.acceptsTap && !deps_.acceptsTap(*tap)))
        co_return;
    const std::optional<QString> scope = deps_.currentSyncScope();
    // A tap sent to another account or centre is not this screen's to open.
    if (!scope || tap->syncScope != *scope)
        co_return;
    if (retryAfter_ && deps_.now() < *retryAfter_)
        co_return;
    // Set before the first suspension, so a beat that arrives during the fetch returns at the top
    // of poll().
    busy_ = true;
    QPointer<PushInboxBinding> self(this);
    std::optional<QVariantMap> item;
    std::exception_ptr failure;
    try {
        auto fetch = deps_.source.fetch(tap->notificationId);
        item = co_await std::move(fetch);
        if (!item)
            throw TessalyException(QStringLiteral("The tapped update is not in the inbox."));
        if (marksReadOnOpen(*item)) {
            auto read = deps_.source.markRead(tap->notificationId);
            co_await std::move(read);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    busy_ = false;
    // The scope may have changed during the fetch; the tap then stays pending and nothing is
    // opened.
    if (disposed_ || deps_.currentSyncScope() != scope)
        co_return;
    if (failure) {
        debugLog(QStringLiteral("[push] opening a tapped update failed: ") + logErrorText(failure));
        if (isNetworkFailure(failure) ||
            (deps_.source.networkFailure && deps_.source.networkFailure(failure))) {
            // After a failure at 12:00:00, the two-second beats return early until 12:00:30.
            retryAfter_ = deps_.now().addSecs(kNetworkRetry.count());
            co_return;
        }
        retryAfter_.reset();
        deps_.taps->clearTap();
        deps_.showOpenFailed();
        co_return;
    }
    retryAfter_.reset();
    // Cleared before opening: busy_ is already false, so a beat during open() would otherwise take
    // the same tap again.
    deps_.taps->clearTap();
    if (!deps_.active())
        co_return;
    auto open = deps_.open(*item);
    co_await std::move(open);
}

} // namespace tessaly::notifications
