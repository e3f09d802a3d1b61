#pragma once

#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/push_inbox_binding.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::institution {

class InstitutionDashboardController;

// What the dashboard's notifications reach: the centre's inbox, the push taps and the session's
// scope. Without it the dashboard counts and routes no notifications.
struct CentreNotificationServices {
    // A new inbox repository for one dashboard, its institution flag as given.
    std::function<std::shared_ptr<notifications::ActivityInboxRepository>(bool institution)>
        makeInbox;
    std::shared_ptr<notifications::PushTapSource> pushTaps;
    std::function<std::optional<QString>()> currentSyncScope;
    std::function<int()> scopeRevision;
};

// The centre's work notifications on the dashboard: the new ones and their count, the inbox's
// read events from anywhere in the process, push taps, and where an opened notification leads.
class CentreNotifications : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // After the catch-up tab is shown: brings its "Completed at home" section into view.
        std::function<QCoro::Task<void>()> revealHomeDone;
        // The push binding's notice that a tapped update could not be opened.
        std::function<void()> showOpenFailed;
        // Off in tests that drive the push binding themselves.
        bool pushTimer = true;
    };

    CentreNotifications(InstitutionDashboardController& dashboard,
                        std::shared_ptr<const CentreNotificationServices> services, Hooks hooks);
    ~CentreNotifications() override;

    notifications::ActivityInboxRepository& inbox() const { return *inbox_; }
    // Shared with a page that may outlive the dashboard (the inbox screen).
    std::shared_ptr<notifications::ActivityInboxRepository> sharedInbox() const { return inbox_; }
    notifications::PushInboxBinding* pushInbox() const { return push_.get(); }
    void setHooks(Hooks hooks);

    // _loadInstitutionNotifications: the new centre work of the inbox and its count; a failed
    // or stale load changes nothing.
    QCoro::Task<void> loadInstitutionNotifications(bool force = false);
    bool loading() const { return loading_ > 0; }
    // _openActivity: drops the item from the new list and routes to where its work is.
    QCoro::Task<void> openActivity(QVariantMap item);
    // Listener of the process-wide read event.
    void onInstitutionNotificationOpened();
    void dispose();

private:
    void removeById(const QString& id);
    bool alive() const;

    InstitutionDashboardController& dashboard_;
    std::shared_ptr<const CentreNotificationServices> services_;
    Hooks hooks_;
    std::shared_ptr<notifications::ActivityInboxRepository> inbox_;
    std::unique_ptr<notifications::PushInboxBinding> push_;
    QMetaObject::Connection opened_;
    int loading_ = 0;
    bool disposed_ = false;
};

} // namespace tessaly::institution
