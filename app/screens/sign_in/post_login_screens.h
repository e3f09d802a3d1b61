#pragma once

#include "app/core/owned_task.h"
#include "app/features/sign_in/post_login_services.h"
#include "app/ui/screen_registry.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly::api {
struct MeResponse;
}

namespace tessaly::screens {

// Shown when the gateway session bootstrap failed: retry, back to login or a full reset.
// Pushed by name ("PostLoginErrorScreen") with the option `message` and its retry under
// kPostLoginRetry.
class PostLoginErrorScreen : public QWidget {
    Q_OBJECT
public:
    PostLoginErrorScreen(QString message, std::function<void()> retry,
                         std::shared_ptr<const PostLoginServices> services,
                         QWidget* parent = nullptr);

    static inline const QString kFatalMessage =
        QStringLiteral("Tessaly could not finish starting. Please retry or log in again.");

private:
    async::OwnedTask resetSavedSignIn();

    std::function<void()> retry_;
    std::shared_ptr<const PostLoginServices> services_;
};

inline constexpr ui::ScreenArgumentKey<std::function<void()>> kPostLoginRetry{"retry"};

// The choice of the account's unique username. Closes with true after a save.
class UsernamePickScreen : public QWidget {
    Q_OBJECT
public:
    explicit UsernamePickScreen(std::shared_ptr<const PostLoginServices> services,
                                QWidget* parent = nullptr);

Q_SIGNALS:
    void saved();

private:
    async::OwnedTask check();
    async::OwnedTask save();
    void applySuggestion(const QString& suggestion);
    void render();

    std::shared_ptr<const PostLoginServices> services_;
    QLineEdit* field_;
    QPushButton* checkButton_;
    QPushButton* saveButton_;
    QLabel* message_;
    QLabel* available_;
    QLabel* suggestionsHeading_;
    QWidget* chips_;
    bool checking_ = false;
    bool saving_ = false;
    QString messageText_;
    bool isAvailable_ = false;
    QStringList suggestions_;
};

// Finishes the restore of a parent or individual account from its identity token.
class PostLoginRouter : public QWidget {
    Q_OBJECT
public:
    PostLoginRouter(QString restoredToken, std::shared_ptr<const PostLoginServices> services,
                    QWidget* parent = nullptr);

    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool needsUsername() const { return needsUsername_; }

    // Opens the username choice; its result is true when a name was saved. Tests replace it.
    std::function<QCoro::Task<bool>(PostLoginRouter*)> pickUsername;

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    async::OwnedTask load();
    async::OwnedTask backToLogin();
    async::OwnedTask logOut();
    QCoro::Task<api::MeResponse> readMe();
    void route(bool affiliated);
    void render();

    QString restoredToken_;
    std::shared_ptr<const PostLoginServices> services_;
    bool started_ = false;
    bool loading_ = true;
    std::optional<QString> error_;
    bool needsUsername_ = false;
    QWidget* busy_;
    QWidget* panel_;
    QLabel* title_;
    QLabel* heading_;
    QLabel* errorLabel_;
    QPushButton* primary_;
};

// Opens the username choice ("UsernamePickScreen") above the given page and waits for its
// result.
QCoro::Task<bool> pushUsernamePick(QWidget* from);

// "PostLoginRouter" (option `restoredToken`), "UsernamePickScreen" and "PostLoginErrorScreen",
// pushed by name; their services come from the context (kPostLoginServices).
void registerPostLoginScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::screens
