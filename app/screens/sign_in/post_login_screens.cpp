/*
 * Carries a restored sign-in to the parent dashboard, or shows why it stopped and offers a way
 * back to the login. PostLoginRouter reads the account on its first show, may open
 * UsernamePickScreen through pushUsernamePick(), and then navigates or fills its error panel;
 * PostLoginErrorScreen offers a retry, the login or a reset. The pages share one PostLoginServices
 * object, which supplies the API calls and the navigation and is checked in each constructor. In
 * the username page and the router, the asynchronous steps change plain state members and then
 * call render(), which copies that state into the widgets.
 */
#include "app/screens/sign_in/post_login_screens.h"

#include "app/api/identity_api.h"
#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::screens {
namespace {

const char* kWarning = "color: #b45309;";
const char* kAccent = "color: #0f766e;";

// A pointSize of 0 keeps the label's default size. Word wrap lets long failure texts fit the
// 520-pixel column.
QLabel* label(const QString& text, const QString& name, QWidget* parent, int pointSize = 0) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    if (pointSize > 0)
        ui::setTextSize(l, pointSize);
    return l;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// A column of at most 520 pixels in the middle of the page.
QVBoxLayout* centredColumn(QWidget* page) {
    // The page must not have a layout yet, because a widget holds only one. PostLoginRouter
    // therefore passes its inner panel_ and not itself.
    auto* outer = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    column->setMaximumWidth(520);
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    auto* layout = new QVBoxLayout(column);
    // Only the upper stretch is added here. Callers add their widgets and then a closing
    // addStretch(), and the two together keep the content vertically centred.
    layout->addStretch();
    return layout;
}

// The failure's own text where it is one of the identity service's fixed ones.
QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        const QString text = e.userText();
        // A TessalyException without a text of its own falls back to the general wording, so the
        // caller does not show an empty message.
        return text.isEmpty() ? userErrorText(error) : text;
    } catch (...) {
        return userErrorText(error);
    }
}

} // namespace

// Throws std::invalid_argument for an incomplete service set. The screens call it while they are
// being built, so a missing function shows up there and not at a later button press.
void PostLoginServices::check() const {
    // The chain stops at the first gap and names only that one. With both nav.toPublicLogin and
    // fullSignOut empty, the exception mentions nav.toPublicLogin.
    const char* missing = !identityApi                  ? "identityApi"
                          : !nav.toPublicHome           ? "nav.toPublicHome"
                          : !nav.toPublicLogin          ? "nav.toPublicLogin"
                          : !nav.toParentDashboard      ? "nav.toParentDashboard"
                          : !nav.toInstitutionDashboard ? "nav.toInstitutionDashboard"
                          : !fullSignOut                ? "fullSignOut"
                          : !clearIdentityToken         ? "clearIdentityToken"
                          : !suppressAutoRestoreOnce    ? "suppressAutoRestoreOnce"
                          : !confirmRejection           ? "confirmRejection"
                          : !sessionRejected            ? "sessionRejected"
                          : !setAffiliated              ? "setAffiliated"
                                                        : nullptr;
    if (missing)
        throw std::invalid_argument(std::string("post-login services lack ") + missing);
}

// The three buttons differ in how much they undo: Retry calls the function handed in, Back to
// Login only navigates, and Reset signs out fully before it navigates.
PostLoginErrorScreen::PostLoginErrorScreen(QString message, std::function<void()> retry,
                                           std::shared_ptr<const PostLoginServices> services,
                                           QWidget* parent)
    : QWidget(parent), retry_(std::move(retry)), services_(std::move(services)) {
    // The members are tested because the parameters have already been moved from. An empty retry
    // is refused here, since calling an empty std::function on the click would throw.
    if (!services_ || !retry_)
        throw std::invalid_argument("PostLoginErrorScreen needs its services and a retry");
    services_->check();
    setObjectName(QStringLiteral("post-login-error"));
    auto* column = centredColumn(this);
    column->addWidget(
        label(QStringLiteral("Continue Login"), QStringLiteral("post-login-title"), this, 18));
    auto* icon = label(QStringLiteral("\u26A0"), QStringLiteral("post-login-icon"), this, 28);
    icon->setStyleSheet(QString::fromLatin1(kWarning));
    column->addWidget(icon);
    column->addWidget(label(QStringLiteral("We could not finish loading your session."),
                            QStringLiteral("post-login-heading"), this, 13));
    column->addWidget(label(message, QStringLiteral("post-login-message"), this));
    auto* retryButton = button(QStringLiteral("Retry"), QStringLiteral("post-login-retry"), this);
    auto* back = button(QStringLiteral("Back to Login"), QStringLiteral("post-login-back"), this);
    auto* reset =
        button(QStringLiteral("Reset saved sign-in"), QStringLiteral("post-login-reset"), this);
    for (QPushButton* b : {retryButton, back, reset})
        column->addWidget(b);
    column->addStretch();
    connect(retryButton, &QPushButton::clicked, this, [this] { retry_(); });
    connect(back, &QPushButton::clicked, this,
            [this] { services_->nav.toPublicLogin(this, true); });
    connect(reset, &QPushButton::clicked, this, [this] { ui::runOn(this, resetSavedSignIn()); });
}

// The login opens only after the full sign-out has finished; if the sign-out throws, the
// navigation is not reached. The local shared pointer keeps the services alive through the wait.
async::OwnedTask PostLoginErrorScreen::resetSavedSignIn() {
    auto services = services_;
    co_await services->fullSignOut();
    services->nav.toPublicLogin(this, true);
}

// Builds each widget once and leaves visibility, texts and enabled state to the closing render().
// The message, the availability mark and the suggestions start hidden because their state members
// start empty or false.
UsernamePickScreen::UsernamePickScreen(std::shared_ptr<const PostLoginServices> services,
                                       QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    if (!services_)
        throw std::invalid_argument("UsernamePickScreen needs its services");
    services_->check();
    setObjectName(QStringLiteral("username-pick"));
    auto* column = centredColumn(this);
    column->addWidget(
        label(QStringLiteral("Pick a username"), QStringLiteral("username-title"), this, 18));
    column->addWidget(label(QStringLiteral("Your username is unique and used for greetings."),
                            QStringLiteral("username-intro"), this));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("username-field"));
    field_->setPlaceholderText(QStringLiteral("username"));
    column->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    checkButton_ = button(QStringLiteral("Check"), QStringLiteral("username-check"), this);
    saveButton_ = button(QStringLiteral("Save"), QStringLiteral("username-save"), this);
    buttons->addWidget(checkButton_);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);
    message_ = label(QString(), QStringLiteral("username-message"), this);
    message_->setStyleSheet(QString::fromLatin1(kWarning));
    available_ = label(QStringLiteral("Available"), QStringLiteral("username-available"), this);
    available_->setStyleSheet(QString::fromLatin1(kAccent));
    suggestionsHeading_ =
        label(QStringLiteral("Suggestions"), QStringLiteral("username-suggestions"), this);
    chips_ = new QWidget(this);
    chips_->setObjectName(QStringLiteral("username-chips"));
    // The layout belongs to chips_ and is not stored; render() finds it again through
    // chips_->layout().
    new QHBoxLayout(chips_);
    for (QWidget* w : {static_cast<QWidget*>(message_), static_cast<QWidget*>(available_),
                       static_cast<QWidget*>(suggestionsHeading_), chips_})
        column->addWidget(w);
    column->addStretch();
    connect(checkButton_, &QPushButton::clicked, this, [this] { ui::runOn(this, check()); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { ui::runOn(this, save()); });
    render();
}

// Brings the widgets in line with the state members, so each change to those members has to be
// followed by a call to it.
void UsernamePickScreen::render() {
    checkButton_->setEnabled(!checking_);
    checkButton_->setText(checking_ ? QStringLiteral("\u2026") : QStringLiteral("Check"));
    // Save depends only on saving_, not on isAvailable_. A name can be saved without a check
    // before it, and the availability only changes the highlight.
    saveButton_->setEnabled(!saving_);
    saveButton_->setText(saving_ ? QStringLiteral("\u2026") : QStringLiteral("Save"));
    saveButton_->setProperty("highlighted", isAvailable_);
    saveButton_->setStyleSheet(isAvailable_ ? QStringLiteral("background: #0f766e; color: white;")
                                            : QString());
    message_->setText(messageText_);
    message_->setVisible(!messageText_.isEmpty());
    available_->setVisible(isAvailable_);
    suggestionsHeading_->setVisible(!suggestions_.isEmpty());
    chips_->setVisible(!suggestions_.isEmpty());
    auto* chipLayout = chips_->layout();
    while (QLayoutItem* item = chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < suggestions_.size(); ++i) {
        const QString suggestion = suggestions_[i];
        auto* chip = button(suggestion, QStringLiteral("username-suggestion-%1").arg(i), chips_);
        chipLayout->addWidget(chip);
        connect(chip, &QPushButton::clicked, this,
                [this, suggestion] { applySuggestion(suggestion); });
    }
}

// The suggestion is only copied into the field, neither checked nor saved. The availability mark
// is dropped because it belonged to the name checked before, while suggestions_ is kept so the
// other proposals stay on offer.
void UsernamePickScreen::applySuggestion(const QString& suggestion) {
    field_->setText(suggestion);
    isAvailable_ = false;
    messageText_.clear();
    render();
}

// Asks the service whether the trimmed name is free. An empty name is answered locally without a
// request. The earlier answer is cleared before the wait, so an old availability mark or old
// suggestions are not shown beside a name still being checked.
async::OwnedTask UsernamePickScreen::check() {
    const QString name = field_->text().trimmed();
    if (name.isEmpty()) {
        messageText_ = QStringLiteral("Enter a username");
        isAvailable_ = false;
        render();
        co_return;
    }
    checking_ = true;
    messageText_.clear();
    isAvailable_ = false;
    suggestions_.clear();
    render();
    auto api = services_->identityApi();
    std::exception_ptr failure;
    api::UsernameCheckResponse answer;
    try {
        answer = co_await api->checkUsername(name);
    } catch (...) {
        failure = std::current_exception();
    }
    // After a failure isAvailable_ and suggestions_ keep the cleared values set before the
    // request, so only the message has to be filled.
    if (failure) {
        messageText_ = QStringLiteral("Check failed: ") + failureText(failure);
    } else {
        isAvailable_ = answer.available;
        suggestions_ = answer.suggestions;
        if (!answer.available)
            messageText_ = QStringLiteral("Username not available");
    }
    checking_ = false;
    render();
}

// Sends the trimmed name and lets the service decide whether it is free. Success closes the page
// with true; a failure leaves it open with a message and the button enabled again.
async::OwnedTask UsernamePickScreen::save() {
    const QString name = field_->text().trimmed();
    if (name.isEmpty()) {
        messageText_ = QStringLiteral("Enter a username");
        render();
        co_return;
    }
    saving_ = true;
    messageText_.clear();
    render();
    auto api = services_->identityApi();
    std::exception_ptr failure;
    try {
        co_await api->setUsername(name);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reset ahead of the branch, so both outcomes give the Save button back.
    saving_ = false;
    if (!failure) {
        render();
        Q_EMIT saved();
        // The page pops only while it is the current one, as pop() would otherwise close another
        // page lying above it. The value true is the result that pushUsernamePick() waits for.
        if (auto* nav = app::Navigator::of(this); nav && nav->currentPage() == this)
            nav->pop(true);
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const api::UsernameTakenException& taken) {
        // The name was refused as taken, so an earlier positive check no longer holds. The
        // suggestions from the exception replace the old ones; other failures leave the list as it
        // was.
        messageText_ = QStringLiteral("Username not available");
        suggestions_ = taken.suggestions();
        isAvailable_ = false;
    } catch (...) {
        messageText_ = QStringLiteral("Save failed: ") + failureText(failure);
    }
    render();
}

QCoro::Task<bool> pushUsernamePick(QWidget* from) {
    auto* nav = app::Navigator::of(from);
    if (!nav)
        co_return false;
    app::RouteHandle handle = nav->pushScreen(QStringLiteral("UsernamePickScreen"));
    const QVariant result = co_await handle.result();
    // The type is tested before the value because QVariant also converts other types, so a text
    // such as "true" would pass toBool(). A page closed without a result therefore counts as not
    // saved, the same answer as when no navigator is found.
    const bool saved = result.typeId() == QMetaType::Bool && result.toBool();
    co_return saved;
}

// Prepares the busy mark and the hidden panel but loads nothing yet. pickUsername gets its default
// here and can still be replaced before the first show, which starts load().
PostLoginRouter::PostLoginRouter(QString restoredToken,
                                 std::shared_ptr<const PostLoginServices> services, QWidget* parent)
    : QWidget(parent), restoredToken_(std::move(restoredToken)), services_(std::move(services)) {
    if (!services_)
        throw std::invalid_argument("PostLoginRouter needs its services");
    services_->check();
    setObjectName(QStringLiteral("post-login-router"));
    pickUsername = [](PostLoginRouter* self) { return pushUsernamePick(self); };
    auto* outer = new QVBoxLayout(this);
    busy_ = label(QStringLiteral("\u2026"), QStringLiteral("post-login-router-busy"), this, 20);
    outer->addWidget(busy_);
    // The panel is a widget of its own so that render() can swap it as a whole with the busy mark.
    panel_ = new QWidget(this);
    outer->addWidget(panel_);
    auto* column = centredColumn(panel_);
    title_ = label(QString(), QStringLiteral("post-login-router-title"), panel_, 18);
    heading_ = label(QString(), QStringLiteral("post-login-router-heading"), panel_, 13);
    errorLabel_ = label(QString(), QStringLiteral("post-login-router-error"), panel_);
    errorLabel_->setStyleSheet(QString::fromLatin1(kWarning));
    primary_ = button(QString(), QStringLiteral("post-login-router-primary"), panel_);
    auto* back =
        button(QStringLiteral("Back to Login"), QStringLiteral("post-login-router-back"), panel_);
    auto* logout =
        button(QStringLiteral("Log Out"), QStringLiteral("post-login-router-logout"), panel_);
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(heading_),
                       static_cast<QWidget*>(errorLabel_), static_cast<QWidget*>(primary_),
                       static_cast<QWidget*>(back), static_cast<QWidget*>(logout)})
        column->addWidget(w);
    column->addStretch();
    // The same load() serves both captions of this button. For "Choose username" it reads the
    // account again and, if the name is still missing, reaches the username page once more.
    connect(primary_, &QPushButton::clicked, this, [this] { ui::runOn(this, load()); });
    connect(back, &QPushButton::clicked, this, [this] { ui::runOn(this, backToLogin()); });
    connect(logout, &QPushButton::clicked, this, [this] { ui::runOn(this, logOut()); });
    render();
}

void PostLoginRouter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget is shown again whenever it was hidden in between, for example under another page.
    // The flag keeps such a return from starting a second load.
    if (!started_) {
        started_ = true;
        ui::runOn(this, load());
    }
}

void PostLoginRouter::render() {
    // The panel needs both a finished load and an error text. While the username page is open
    // loading_ is already false, but error_ is empty, so the busy mark stays and the panel does
    // not flash up behind it.
    const bool showPanel = !loading_ && error_.has_value();
    busy_->setVisible(!showPanel);
    panel_->setVisible(showPanel);
    if (needsUsername_) {
        title_->setText(QStringLiteral("Finish signing in"));
        heading_->setText(QStringLiteral("Your account needs a username."));
        primary_->setText(QStringLiteral("Choose username"));
    } else {
        title_->setText(QStringLiteral("Sign-in help"));
        heading_->setText(QStringLiteral("We could not finish signing you in."));
        primary_->setText(QStringLiteral("Try again"));
    }
    errorLabel_->setText(error_.value_or(QStringLiteral("Unknown error")));
    Q_EMIT stateChanged();
}

// Reads the account under the services' meTimeout. An overrun reaches load() as
// StepTimeoutException, which gets its own wording there.
QCoro::Task<api::MeResponse> PostLoginRouter::readMe() {
    auto api = services_->identityApi();
    auto me = api->me();
    const api::MeResponse answer = co_await async::withTimeout(std::move(me), services_->meTimeout,
                                                               QStringLiteral("identity account"));
    co_return answer;
}

// Reads the account, stores its affiliation, asks for a username where one is needed and then
// opens the dashboard. It also serves as the retry, so it first resets the error state of an
// earlier run. A failure in any awaited step inside the try block ends in the common handling
// below.
async::OwnedTask PostLoginRouter::load() {
    loading_ = true;
    error_.reset();
    needsUsername_ = false;
    render();
    debugLog(QStringLiteral("[post-login] parent/individual router load started"));
    auto services = services_;
    std::exception_ptr failure;
    try {
        const api::MeResponse me = co_await readMe();
        QSet<QString> roles;
        // Roles are compared trimmed and in lower case, and blank ones are dropped: " Guardian "
        // becomes "guardian" and counts as a parent role.
        for (const QString& role : me.roles)
            if (!role.trimmed().isEmpty())
                roles.insert(role.trimmed().toLower());
        const bool parentRole =
            roles.contains(QStringLiteral("parent")) || roles.contains(QStringLiteral("guardian"));
        const bool affiliated = me.isAffiliated;
        // The affiliation is stored before any navigation, so it is already in place when the
        // dashboard opens.
        co_await services->setAffiliated(affiliated);
        loading_ = false;
        // Only an affiliated account without a parent role must choose a username. A guardian
        // without one, or an account without affiliation, goes straight to the dashboard.
        if (!me.username && !parentRole && affiliated) {
            render();
            const bool saved = co_await pickUsername(this);
            if (saved) {
                // The content of the second answer is not used, but the read has to succeed: if it
                // throws, the error panel appears and not the dashboard. The affiliation still
                // comes from the first answer.
                const api::MeResponse again = co_await readMe();
                (void)again;
                route(affiliated);
            } else {
                loading_ = false;
                needsUsername_ = true;
                error_ = QStringLiteral("Choose a username to finish setting up your account.");
                render();
            }
            co_return;
        }
        route(affiliated);
        co_return;
    } catch (...) {
        // The exception is kept and handled after the block because C++ does not allow co_await
        // inside a catch handler, and the 401 case below has to wait.
        failure = std::current_exception();
    }
    debugLog(QStringLiteral("[post-login] router load failed: ") + logErrorText(failure));
    bool rejected401 = false;
    bool timedOut = false;
    try {
        std::rethrow_exception(failure);
    } catch (const api::IdentityApiException& e) {
        rejected401 = e.statusCode() == 401;
    } catch (const StepTimeoutException&) {
        timedOut = true;
    } catch (...) {
        // Any other failure takes the general text below.
    }
    // A 401 alone does not settle that the session is over; confirmRejection() runs first and
    // sessionRejected() gives the verdict. If it is rejected, the method leaves without an error
    // text, so the busy mark stays. Otherwise the 401 is shown like other load failures.
    if (rejected401) {
        co_await services->confirmRejection(restoredToken_);
        if (services->sessionRejected())
            co_return;
    }
    // Needed here because a failure of the first read or of setAffiliated() arrives while loading_
    // is still true, which would keep the panel hidden.
    loading_ = false;
    error_ =
        timedOut
            ? QStringLiteral("Could not finish signing in. Check your connection and try again.")
            : QStringLiteral("Could not load your account. Check your connection and try again.");
    render();
}

void PostLoginRouter::route(bool affiliated) {
    debugLog(QStringLiteral("[post-login] router opens the parent dashboard"));
    services_->nav.toParentDashboard(this, affiliated, std::nullopt, true);
}

// Leaves the restored account without the full sign-out of logOut(). Both steps are awaited before
// the login opens, so it does not start while the token is still being cleared or before the
// automatic restore is held back.
async::OwnedTask PostLoginRouter::backToLogin() {
    auto services = services_;
    co_await services->clearIdentityToken();
    co_await services->suppressAutoRestoreOnce();
    services->nav.toPublicLogin(this, true);
}

async::OwnedTask PostLoginRouter::logOut() {
    auto services = services_;
    co_await services->fullSignOut();
    services->nav.toPublicLogin(this, true);
}

// Ties the route names to constructors. A missing restoredToken or message option becomes an empty
// string, whereas a missing retry or service set makes the constructor throw. The retry is a
// function, so it travels under the typed key kPostLoginRetry.
void registerPostLoginScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("PostLoginRouter"), [](const ui::ScreenContext& c,
                                                                 const QVariantMap& options) {
        return new PostLoginRouter(options.value(QStringLiteral("restoredToken")).toString(),
                                   c.service(kPostLoginServices));
    });
    registry.addPushedOnly(QStringLiteral("PostLoginErrorScreen"), [](const ui::ScreenContext& c,
                                                                      const QVariantMap& options) {
        return new PostLoginErrorScreen(options.value(QStringLiteral("message")).toString(),
                                        ui::screenArgument(options, kPostLoginRetry),
                                        c.service(kPostLoginServices));
    });
    registry.addPushedOnly(QStringLiteral("UsernamePickScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap&) {
                               return new UsernamePickScreen(c.service(kPostLoginServices));
                           });
}

} // namespace tessaly::screens
