#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tessaly::app {
class NavigatorKey;
}

namespace tessaly::family {

class ParentCloudSession;

// Where Kid Mode sends the navigator; the application hands in its own routes. Unset: the
// navigator's "/apiLogin" and "/parentDashboard" as the only route.
struct SharedPhoneNavigation {
    std::function<void(app::NavigatorKey& key)> toLogin;
    std::function<void(QWidget* context, bool showAffiliationCard,
                       std::optional<QString> franchiseId)>
        toParentDashboard;
};

// The wrapper around every page of the application. While Kid Mode holds this phone (the vault
// is locked and its child credential is the bearer in force) it shows the Kid Mode bar with its
// "Parent Mode" return above the pages, and a cover over them while a protected return was left
// unfinished. Its values follow the vault and the session at every scope revision.
class SharedPhoneBoundary : public QWidget {
    Q_OBJECT
public:
    // The return the bar runs on the navigator's page; the default is exitSharedPhone.
    using ReturnAction = std::function<QCoro::Task<void>(QWidget* context)>;
    // The "Sign in again" clean-up; the default is the full local sign-in clean-up.
    using SignInAgain = std::function<QCoro::Task<void>()>;

    SharedPhoneBoundary(app::NavigatorKey& navigatorKey, QWidget* child, QWidget* parent = nullptr);
    ~SharedPhoneBoundary() override;

    app::NavigatorKey& navigatorKey() const { return key_; }
    // The boundary around this widget, or around the page a dialog of this window lies over.
    static SharedPhoneBoundary* of(const QWidget* context);

    // The application's cloud sign-in, which a cloud parent's return needs; none: no cloud.
    void setCloudSession(std::shared_ptr<ParentCloudSession> cloud);
    std::shared_ptr<ParentCloudSession> cloudSession() const;
    void setNavigation(SharedPhoneNavigation navigation) { navigation_ = std::move(navigation); }
    // The login route as the only route, through the application's navigation when handed in.
    void toLogin();
    void toParentDashboard(QWidget* context, bool showAffiliationCard,
                           std::optional<QString> franchiseId);
    // "/parentDashboard" as the only route of the context's navigator.
    static void defaultParentDashboard(QWidget* context, std::optional<QString> franchiseId);
    void setReturnAction(ReturnAction action) { returnAction_ = std::move(action); }
    void setSignInAgain(SignInAgain clear) { signInAgain_ = std::move(clear); }

    bool active() const { return active_; }
    bool pinProtected() const { return pinProtected_; }
    bool returning() const { return returning_; }
    bool returnPending() const { return returnPending_; }

    // Reads the vault and the session again; only the latest of overlapping refreshes counts.
    QCoro::Task<void> refresh();

Q_SIGNALS:
    // Active, protection, returning or pending changed.
    void stateChanged();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runReturn(QPointer<SharedPhoneBoundary> self);
    static QCoro::Task<void> runSignInAgain(QPointer<SharedPhoneBoundary> self);

    void store(bool active, bool pinProtected, bool returnPending);
    void startReturn();
    void startSignInAgain();
    void apply();

    app::NavigatorKey& key_;
    std::shared_ptr<ParentCloudSession> cloud_;
    SharedPhoneNavigation navigation_;
    ReturnAction returnAction_;
    SignInAgain signInAgain_;
    bool active_ = false;
    bool pinProtected_ = true;
    bool returning_ = false;
    bool returnPending_ = false;
    int generation_ = 0;
    bool followsLanguage_ = false;

    QWidget* bar_;
    QLabel* barLine_;
    QPushButton* parentMode_;
    QWidget* content_;
    QWidget* cover_;
};

// Whether the Kid Mode bar's "Parent Mode" button is shown above this widget's page, so that a
// screen shows its own Parent Mode control only when the bar does not. False outside a boundary.
class SharedPhoneReturnScope {
public:
    static bool visibleOf(const QWidget* context);
};

} // namespace tessaly::family
