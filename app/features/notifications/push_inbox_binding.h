#pragma once

#include "app/features/notifications/activity_inbox.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::notifications {

// A notification the user tapped in the system's push tray, waiting to be opened.
struct PushTap {
    QString notificationId;
    QString syncScope;   // the account and centre it was sent to
    QVariantMap payload; // the push message's own fields ("type", "notificationId", ...)
};

// Where a tapped notification is read from and marked read.
struct NotificationSource {
    // None when the notification is not there any more.
    std::function<QCoro::Task<std::optional<QVariantMap>>(QString id)> fetch;
    std::function<QCoro::Task<void>(QString id)> markRead;
    // The source's own errors that mean no network, besides isNetworkFailure's; may be empty.
    std::function<bool(const std::exception_ptr&)> networkFailure;
};

// The activity inbox as a notification source; the inbox must outlive it.
NotificationSource inboxSource(ActivityInboxRepository& inbox);

// Where push taps come from.
class PushTapSource : public QObject {
    Q_OBJECT
public:
    virtual std::optional<PushTap> pendingTap() const = 0;
    virtual void clearTap() = 0;

signals:
    // The push service changed (a new tap, a new token, a new account).
    void changed();
};

// The desktop has no push messages: no tap ever arrives.
class DesktopPushTaps : public PushTapSource {
    Q_OBJECT
public:
    std::optional<PushTap> pendingTap() const override { return std::nullopt; }
    void clearTap() override {}
};

// Opens tapped push notifications on a screen: every 2 seconds, and at once whenever the push
// service changes (after asking the screen to refresh), it takes a pending tap of the current
// sync scope, fetches the item, marks it read (not reports or invoices) and hands it to the
// screen. A network failure keeps the tap for another try no sooner than 30 seconds later; any
// other failure drops it with a notice.
class PushInboxBinding : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPoll{2};
    static constexpr std::chrono::seconds kNetworkRetry{30};

    struct Deps {
        std::shared_ptr<PushTapSource> taps;
        NotificationSource source;
        // The taps this screen takes; may be empty (all). A refused tap stays for another screen.
        std::function<bool(const PushTap&)> acceptsTap;
        std::function<QCoro::Task<void>(QVariantMap item)> open;
        // The screen still wants taps (mounted) and is the current route.
        std::function<bool()> active;
        std::function<bool()> routeCurrent;
        std::function<QCoro::Task<void>()> refresh;
        std::function<std::optional<QString>()> currentSyncScope;
        // Says that the tapped update could not be opened (the screen's own words).
        std::function<void()> showOpenFailed;
        std::function<QDateTime()> now;
        // Off in tests that drive poll() themselves.
        bool startTimer = true;
    };

    // Every dependency is required (std::invalid_argument otherwise).
    explicit PushInboxBinding(Deps deps, QObject* parent = nullptr);
    ~PushInboxBinding() override;

    // One look for a pending tap; nothing while one is being opened.
    QCoro::Task<void> poll();
    bool busy() const { return busy_; }
    // Stops the beat and the push service's signal; later results open nothing.
    void dispose();

private:
    static QCoro::Task<void> onPushChanged(QPointer<PushInboxBinding> self);

    Deps deps_;
    QTimer timer_;
    QMetaObject::Connection changed_;
    std::optional<QDateTime> retryAfter_;
    bool busy_ = false;
    bool disposed_ = false;
};

// Whether a failure is the network's (no answer at all, or no answer in time).
bool isNetworkFailure(const std::exception_ptr& error);

} // namespace tessaly::notifications
