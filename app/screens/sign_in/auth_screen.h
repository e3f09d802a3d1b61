#pragma once

#include "app/core/owned_task.h"
#include "app/features/sign_in/auth_services.h"
#include "app/features/sign_in/sign_in_controller.h"
#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessaly::ui {
class ScreenRegistry;
struct ScreenContext;
} // namespace tessaly::ui

namespace tessaly::screens {

class AuthAccountChoice;

enum class AuthTab { login, registration };

// What the progress banner says while a flow runs.
enum class AuthProgress { signingIn, sendingReset, clearingSavedSignIn, creatingAccount };

// The step running: its label (the log's and the screen state's) and the flow it belongs to.
struct AuthStep {
    QString label;
    AuthProgress progress = AuthProgress::signingIn;
};

// What the route table opens the sign-in screen with.
struct AuthScreenArgs {
    bool autoRestore = false;
    AuthTab initialTab = AuthTab::login;
    std::optional<bool> centreAccount; // true: the centre account; absent: the remembered kind

    // The route table's options ("autoRestore", "initialTab", "centreAccount").
    static AuthScreenArgs fromOptions(const QVariantMap& options);
};

// The screen every user signs in through: a centre account against the legacy back-end, or a
// family account at the cloud sign-in, whose flows the sign-in controller runs; the screen holds
// the inputs and what they show. When it opens it first tries the saved sign-in.
class AuthScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAccountKindKey = QStringLiteral("login_use_corvanta");

    AuthScreen(std::shared_ptr<const AuthServices> services, AuthScreenArgs args,
               QWidget* parent = nullptr);
    ~AuthScreen() override;

    bool busy() const { return busy_; }
    bool restoring() const { return restoring_; }
    bool centreAccountChosen() const { return centreAccountChosen_; }
    bool passwordVisible() const { return passwordVisible_; }
    AuthTab tab() const { return tab_; }
    const std::optional<QString>& errorText() const { return errorText_; }
    const std::optional<QString>& noticeText() const { return noticeText_; }
    std::optional<QString> stepLabel() const;
    const std::optional<AuthStep>& step() const { return step_; }

    // The screen's operations; each may run while the screen is gone and then only logs.
    void login();
    void selectAccount(bool centreAccount);
    void toggleTab(AuthTab tab);
    void resetSavedSignIn();
    // "Create account": a family account with e-mail and password, signed in at once.
    void registerAccount();
    // "Forgot password?" (the reset e-mail), or for the centre account the help dialog.
    void sendPublicPasswordReset();
    // Either "Continue with Google": the browser sign-in, then the family session.
    void continueWithGoogle();
    // "Register via nearest franchise": the guided registration over this screen.
    void openLocationRegistrationFlow();

    // The e-mail check of the family sign-in.
    static bool isValidEmail(const QString& email);
    // A saved session that belongs to centre staff.
    static bool isInstitutionSession(const SessionData& session);

Q_SIGNALS:
    void stateChanged();

private:
    // Whether the step a flow ended on stays readable: a sign-in keeps the one it stopped at.
    enum class FlowStep { kept, cleared };

    // The restore's labelled steps, shown on the screen while it lives (sign_in::runStep).
    template <class T>
    static QCoro::Task<T> loginStep(QPointer<AuthScreen> self, QString label,
                                    std::function<QCoro::Task<T>()> action,
                                    std::chrono::milliseconds limit);
    static void setLoginPhase(const QPointer<AuthScreen>& self, const QString& label);
    static sign_in::StepShown stepShownOn(QPointer<AuthScreen> self);
    sign_in::SignInScreenHooks controllerHooks();

    // Every flow begins busy with the old banners gone, showing its first step when it names one.
    // Its steps are shown as the given progress.
    void beginFlow(AuthProgress progress, std::optional<QString> label = std::nullopt);
    // A flow of the controller ends here while the screen lives: its outcome shown and the
    // screen free again.
    async::OwnedTask finishFlow(QCoro::Task<sign_in::SignInOutcome> flow,
                                FlowStep step = FlowStep::kept);
    void showOutcome(const sign_in::SignInOutcome& outcome);

    QCoro::Task<void> resetSavedSignInFlow();
    QCoro::Task<void> locationRegistrationFlow();
    void showCorvantaPasswordHelp();
    QCoro::Task<void> open();
    async::OwnedTask run(QCoro::Task<void> flow);

    // The restore of a saved sign-in (auth_restore.cpp).
    QCoro::Task<void> attemptAutoRestore(bool centreAccount);
    static QCoro::Task<void> restorePersistedSession(QPointer<AuthScreen> self,
                                                     std::shared_ptr<const AuthServices> s,
                                                     bool centreAccount);
    static QCoro::Task<bool> routeCachedStartupSession(QPointer<AuthScreen> self,
                                                       std::shared_ptr<const AuthServices> s,
                                                       SessionData session, bool institution);
    static QCoro::Task<void> migrateStartupPreferences(std::shared_ptr<const AuthServices> s);

    void setError(const QString& text);
    void setNotice(const QString& text);
    QString text(const char* key) const;
    void buildUi();
    void buildRestoreView();
    QVBoxLayout* buildCard();
    void addTabs(QWidget* card, QVBoxLayout* column);
    void addMessages(QWidget* card, QVBoxLayout* column);
    void buildLoginForm();
    void buildRegisterForm();
    void addHelpRow(QWidget* card, QVBoxLayout* column);
    void buildSharedInputs();
    void chainEnterKeys();
    void placeSharedInputs();
    void render();

    std::shared_ptr<const AuthServices> services_;
    AuthScreenArgs args_;
    sign_in::SignInController controller_;

    bool busy_ = false;
    bool centreAccountChosen_ = false;
    bool passwordVisible_ = false;
    bool confirmVisible_ = false;
    std::optional<QString> errorText_;
    std::optional<QString> noticeText_;
    std::optional<AuthStep> step_;
    AuthProgress flow_ = AuthProgress::signingIn;
    AuthTab tab_ = AuthTab::login;
    bool restoring_ = true;

    QStackedWidget* pages_ = nullptr;
    QWidget* restoreView_ = nullptr;
    QWidget* formView_ = nullptr;
    QLabel* heading_ = nullptr;
    QPushButton* loginTab_ = nullptr;
    QPushButton* registerTab_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* resetSaved_ = nullptr;
    QLabel* progress_ = nullptr;
    QStackedWidget* forms_ = nullptr;
    QWidget* loginForm_ = nullptr;
    QWidget* registerForm_ = nullptr;
    QVBoxLayout* loginEmailSlot_ = nullptr;
    QVBoxLayout* loginPasswordSlot_ = nullptr;
    QVBoxLayout* registerEmailSlot_ = nullptr;
    QVBoxLayout* registerPasswordSlot_ = nullptr;
    QWidget* emailField_ = nullptr;
    QWidget* passwordField_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    QLineEdit* displayName_ = nullptr;
    QToolButton* passwordToggle_ = nullptr;
    QToolButton* confirmToggle_ = nullptr;
    QLabel* passwordNote_ = nullptr;
    AuthAccountChoice* accountChoice_ = nullptr;
    QPushButton* passwordHelp_ = nullptr;
    QPushButton* loginButton_ = nullptr;
    QWidget* loginSpinner_ = nullptr;
    QWidget* googleRow_ = nullptr;
    QPushButton* loginGoogle_ = nullptr;
    QPushButton* studentButton_ = nullptr;
    QPushButton* registerGoogle_ = nullptr;
    QPushButton* registerNearest_ = nullptr;
    QPushButton* createButton_ = nullptr;
    QWidget* createSpinner_ = nullptr;
};

// "AuthScreen" for the route table; its services come from the context (kAuthServices).
void registerAuthScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::screens
