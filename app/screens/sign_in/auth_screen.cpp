#include "app/screens/sign_in/auth_screen.h"

#include "app/core/preferences.h"
#include "app/features/sign_in/auth_feedback.h"
#include "app/screens/sign_in/auth_copy.h"
#include "app/screens/sign_in/auth_step.h"
#include "app/screens/sign_in/auth_welcome.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "app/screens/support/learning_world_guide.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/text_label.h"
#include "app/ui/zovu_look.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace tessaly::screens {
namespace {

QCoro::Task<bool> bootstrapAndRoute(std::shared_ptr<GatewaySessionBootstrap> b,
                                    QPointer<QWidget> context) {
    auto run = b->bootstrapAndRoute(std::move(context));
    const auto session = co_await std::move(run);
    const bool signedIn = session.has_value();
    co_return signedIn;
}

QCoro::Task<void> storeAccountKind(std::shared_ptr<const AuthServices> s, bool centre) {
    auto store = s->preferences().setBool(AuthScreen::kAccountKindKey, centre);
    co_await std::move(store);
}

std::shared_ptr<const AuthServices> checked(std::shared_ptr<const AuthServices> services) {
    if (!services)
        throw std::invalid_argument("AuthScreen needs its services");
    services->check();
    return services;
}

const char* progressKey(AuthProgress progress) {
    switch (progress) {
    case AuthProgress::sendingReset:
        return "progressReset";
    case AuthProgress::clearingSavedSignIn:
        return "progressClearing";
    case AuthProgress::creatingAccount:
        return "progressCreating";
    case AuthProgress::signingIn:
        break;
    }
    return "progressSigningIn";
}

constexpr int kBannerPadding = 8; // above and below a banner's text

QLabel* banner(const QString& name, const QString& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #10131f; border-radius: "
                                        "8px; padding: %2px 10px; }")
                             .arg(colour)
                             .arg(kBannerPadding));
    return label;
}

// The banners' place under the tabs. It keeps the room of a two-line error and the reset link
// whether a banner shows or not, so a banner never moves the form under the pointer.
class MessageRoom : public QWidget {
public:
    explicit MessageRoom(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("auth-messages"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(8);
    }
    QVBoxLayout* column() const { return column_; }
    void reserveFor(QLabel* error, QWidget* link) {
        error_ = error;
        link_ = link;
        reserve();
    }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            reserve();
    }
    void showEvent(QShowEvent* event) override {
        reserve();
        QWidget::showEvent(event);
    }

private:
    // A minimum height: a layout asks the layout inside for the height for a width, passing
    // over an overridden size hint.
    void reserve() {
        if (!error_ || !link_)
            return;
        error_->ensurePolished();
        link_->ensurePolished();
        setMinimumHeight(2 * error_->fontMetrics().lineSpacing() + 2 * kBannerPadding +
                         column_->spacing() + link_->sizeHint().height());
    }

    QVBoxLayout* column_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* link_ = nullptr;
};

// A dialog drawn inside the window over a dimmed screen: a window of its own shows no title
// where there is no window manager, and the screen's dark sheet would reach its texts.
class HelpPanel : public QWidget {
public:
    HelpPanel(QWidget* screen, const QString& title, const QString& text, const QString& close)
        : QWidget(screen) {
        setAttribute(Qt::WA_StyledBackground, false);
        auto* centre = new QVBoxLayout(this);
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("auth-help-card"));
        card->setStyleSheet(
            QStringLiteral("#auth-help-card { background: #FFFFFF; border-radius: 16px; }"
                           "#auth-help-card QLabel { color: #0F172A; background: transparent; }"));
        card->setMaximumWidth(460);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        auto* heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("auth-help-title"));
        QFont font = heading->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        heading->setFont(font);
        heading->setWordWrap(true);
        column->addWidget(heading);
        auto* body = new QLabel(text);
        body->setObjectName(QStringLiteral("auth-help-text"));
        body->setWordWrap(true);
        column->addWidget(body);
        auto* ok = new QPushButton(close);
        ok->setObjectName(QStringLiteral("auth-centre-password-help-ok"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QWidget::deleteLater);
        column->addWidget(ok, 0, Qt::AlignRight);
        centre->addStretch();
        centre->addWidget(card, 0, Qt::AlignHCenter);
        centre->addStretch();
        screen->installEventFilter(this);
        setGeometry(screen->rect());
        raise();
        ok->setFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 150));
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape)
            deleteLater();
        else
            QWidget::keyPressEvent(event);
    }
};

// The spinner a busy button shows in place of its label, held in its middle by a layout of
// the button's own, whatever size the button takes later.
QWidget* smallSpinner(QPushButton* button, const QString& name) {
    auto* bar = new QProgressBar(button);
    bar->setObjectName(name);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    auto* centre = new QHBoxLayout(button);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(bar, 0, Qt::AlignCenter);
    bar->hide();
    return bar;
}

// A text input with its label above it, and the show/hide button for a hidden one.
struct Field {
    QWidget* box = nullptr;
    QLineEdit* edit = nullptr;
    QToolButton* toggle = nullptr;
    QLabel* label = nullptr;
};

Field makeField(const QString& name, const QString& label, const QString& hint, bool hidden,
                QWidget* parent) {
    Field f;
    f.box = new QWidget(parent);
    auto* column = new QVBoxLayout(f.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    f.label = new QLabel(label, f.box);
    column->addWidget(f.label);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    row->setSpacing(4);
    f.edit = new QLineEdit(f.box);
    f.edit->setObjectName(name);
    f.edit->setPlaceholderText(hint);
    Qt::InputMethodHints hints = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    if (hidden) {
        f.edit->setEchoMode(QLineEdit::Password);
        hints |= Qt::ImhSensitiveData | Qt::ImhHiddenText;
    }
    f.edit->setInputMethodHints(hints);
    row->addWidget(f.edit, 1);
    if (hidden) {
        f.toggle = new QToolButton(f.box);
        f.toggle->setObjectName(name + QStringLiteral("-toggle"));
        f.toggle->setText(QStringLiteral("👁"));
        row->addWidget(f.toggle);
    }
    return f;
}

QPushButton* textButton(const QString& name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel* divider(const QString& text, QWidget* parent) {
    auto* label = new ui::TextLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setInk(QColor::fromRgb(0x64748B));
    return label;
}

} // namespace

AuthScreenArgs AuthScreenArgs::fromOptions(const QVariantMap& options) {
    AuthScreenArgs a;
    a.autoRestore = options.value(QStringLiteral("autoRestore")).toBool();
    a.initialTab = options.value(QStringLiteral("initialTab")).toString() == u"register"
                       ? AuthTab::registration
                       : AuthTab::login;
    const QVariant centre = options.value(QStringLiteral("centreAccount"));
    if (centre.isValid() && !centre.isNull())
        a.centreAccount = centre.toBool();
    return a;
}

AuthScreen::AuthScreen(std::shared_ptr<const AuthServices> services, AuthScreenArgs args,
                       QWidget* parent)
    : QWidget(parent), services_(checked(std::move(services))), args_(args),
      controller_(services_, controllerHooks()) {
    setObjectName(QStringLiteral("auth-screen"));
    tab_ = args_.initialTab;
    if (services_->sessionRejected())
        noticeText_ = text("sessionExpired");
    buildUi();
    render();
    // After the navigator has installed the page: the restore may leave it at once.
    QTimer::singleShot(0, this, [this] { ui::runOn(this, run(open())); });
}

AuthScreen::~AuthScreen() = default;

async::OwnedTask AuthScreen::run(QCoro::Task<void> flow) {
    co_await std::move(flow);
}

QString AuthScreen::text(const char* key) const {
    return authCopy(this).text(key);
}

bool AuthScreen::isValidEmail(const QString& email) {
    const QString e = email.trimmed();
    for (const QChar c : e)
        if (c.isSpace())
            return false;
    if (e.count(u'@') != 1)
        return false;
    const qsizetype at = e.indexOf(u'@');
    if (at < 1)
        return false;
    const QString domain = e.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.', 1);
    return dot > 0 && dot < domain.size() - 1;
}

std::optional<QString> AuthScreen::stepLabel() const {
    if (!step_)
        return std::nullopt;
    return step_->label;
}

sign_in::StepShown AuthScreen::stepShownOn(QPointer<AuthScreen> self) {
    return [self](const QString& label) {
        if (!self)
            return;
        self->step_ = AuthStep{label, self->busy_ ? self->flow_ : AuthProgress::signingIn};
        self->render();
    };
}

void AuthScreen::setLoginPhase(const QPointer<AuthScreen>& self, const QString& label) {
    sign_in::enterStep(stepShownOn(self), label);
}

sign_in::SignInScreenHooks AuthScreen::controllerHooks() {
    QPointer<AuthScreen> self(this);
    sign_in::SignInScreenHooks hooks;
    hooks.stepShown = stepShownOn(self);
    hooks.screenGone = [self] { return self.isNull(); };
    hooks.openAccount = [self, s = services_] {
        return bootstrapAndRoute(s->bootstrap(), QPointer<QWidget>(self.data()));
    };
    return hooks;
}

// The failure mappings answer in English; the banners speak the screen's language.
void AuthScreen::setError(const QString& text) {
    errorText_ = app::feedbackInLanguage(text, authCopy(this).isAfrikaans());
    noticeText_.reset();
    render();
}

void AuthScreen::setNotice(const QString& text) {
    noticeText_ = app::feedbackInLanguage(text, authCopy(this).isAfrikaans());
    render();
}

void AuthScreen::beginFlow(AuthProgress progress, std::optional<QString> label) {
    busy_ = true;
    flow_ = progress;
    errorText_.reset();
    noticeText_.reset();
    if (label)
        step_ = AuthStep{std::move(*label), progress};
    render();
}

async::OwnedTask AuthScreen::finishFlow(QCoro::Task<sign_in::SignInOutcome> flow, FlowStep step) {
    const sign_in::SignInOutcome outcome = co_await std::move(flow);
    showOutcome(outcome);
    busy_ = false;
    if (step == FlowStep::cleared)
        step_.reset();
    render();
}

void AuthScreen::showOutcome(const sign_in::SignInOutcome& outcome) {
    using Kind = sign_in::SignInOutcome::Kind;
    switch (outcome.kind) {
    case Kind::resetSent:
        setNotice(text("resetSent"));
        break;
    case Kind::alreadyRegistered:
        tab_ = AuthTab::login;
        placeSharedInputs();
        errorText_.reset();
        noticeText_ = text("alreadyRegistered");
        break;
    case Kind::registrationTimedOut:
        setError(text("registrationTimedOut"));
        break;
    case Kind::failed:
        setError(outcome.failureText);
        break;
    case Kind::staff:
    case Kind::family:
    case Kind::left:
        break;
    }
}

// Opening: the account kind first (given or remembered), then the saved sign-in's restore.
QCoro::Task<void> AuthScreen::open() {
    QPointer<AuthScreen> self(this);
    const auto s = services_;
    const AuthScreenArgs args = args_;
    bool centre = false;
    if (args.centreAccount) {
        centre = *args.centreAccount;
        auto store = s->preferences().setBool(kAccountKindKey, centre);
        co_await std::move(store);
    } else {
        centre = s->preferences().getBool(kAccountKindKey).value_or(false);
    }
    if (!self)
        co_return;
    self->centreAccountChosen_ = centre;
    self->render();
    if (args.autoRestore) {
        auto restore = self->attemptAutoRestore(centre);
        co_await std::move(restore);
        co_return;
    }
    self->restoring_ = false;
    self->render();
}

void AuthScreen::login() {
    if (busy_)
        return;
    const QString email = email_->text().trimmed();
    const QString password = password_->text();
    const char* invalid = nullptr;
    if (email.isEmpty() || password.isEmpty())
        invalid = "emailPasswordRequired";
    else if (!centreAccountChosen_ && !isValidEmail(email))
        invalid = "invalidEmail";
    if (invalid) {
        setError(text(invalid));
        return;
    }
    if (centreAccountChosen_) {
        beginFlow(AuthProgress::signingIn, QStringLiteral("Starting login"));
        ui::runOn(this, finishFlow(controller_.signInCentre(email, password)));
    } else {
        beginFlow(AuthProgress::signingIn, QStringLiteral("Starting parent login"));
        ui::runOn(this, finishFlow(controller_.signInFamily(email, password)));
    }
}

void AuthScreen::selectAccount(bool centreAccount) {
    centreAccountChosen_ = centreAccount;
    errorText_.reset();
    noticeText_.reset();
    render();
    ui::runOn(this, run(storeAccountKind(services_, centreAccount)));
}

void AuthScreen::toggleTab(AuthTab tab) {
    // The desktop has no selection-click haptic.
    const bool changed = tab != tab_;
    tab_ = tab;
    errorText_.reset();
    noticeText_.reset();
    step_.reset();
    placeSharedInputs();
    render();
    if (!changed)
        return;
    const bool animate = style()->styleHint(QStyle::SH_Widget_Animate, nullptr, this) != 0;
    if (!animate)
        return;
    auto* effect = new QGraphicsOpacityEffect(forms_);
    forms_->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", forms_);
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, forms_,
            [forms = forms_] { forms->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void AuthScreen::resetSavedSignIn() {
    if (busy_)
        return;
    ui::runOn(this, run(resetSavedSignInFlow()));
}

QCoro::Task<void> AuthScreen::resetSavedSignInFlow() {
    QPointer<AuthScreen> self(this);
    const auto s = services_;
    beginFlow(AuthProgress::clearingSavedSignIn, QStringLiteral("Resetting saved sign-in"));
    std::exception_ptr failure;
    try {
        auto clear = s->clearSavedSignIn();
        co_await std::move(clear);
        if (self)
            self->setNotice(self->text("savedSignInReset"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->busy_ = false;
        self->step_.reset();
        self->render();
    }
    // Not shown on the screen: the application's error handler takes it.
    if (failure)
        s->reportError(failure);
}

// ---- registration, password help, Google sign-in and the guided registration ----

void AuthScreen::registerAccount() {
    if (busy_)
        return;
    const QString email = email_->text().trimmed();
    const QString password = password_->text();
    const QString confirmation = confirm_->text();
    const QString displayName = displayName_->text().trimmed();
    const char* invalid = nullptr;
    if (email.isEmpty() || password.isEmpty() || confirmation.isEmpty())
        invalid = "registerRequired";
    else if (!isValidEmail(email))
        invalid = "invalidEmail";
    else if (password.size() < 8)
        invalid = "passwordTooShort";
    else if (password != confirmation)
        invalid = "passwordsDiffer";
    if (invalid) {
        setError(text(invalid));
        return;
    }
    // The whole registration, the session's completion included, reads as creating the account.
    beginFlow(AuthProgress::creatingAccount, QStringLiteral("Creating account"));
    ui::runOn(this, finishFlow(controller_.registerFamily(email, password, displayName)));
}

void AuthScreen::sendPublicPasswordReset() {
    if (busy_)
        return;
    if (centreAccountChosen_) {
        showCorvantaPasswordHelp();
        return;
    }
    const QString email = email_->text().trimmed();
    if (!isValidEmail(email)) {
        setError(text("resetNeedsEmail"));
        return;
    }
    beginFlow(AuthProgress::sendingReset, QStringLiteral("Sending password reset"));
    ui::runOn(this, finishFlow(controller_.sendPasswordReset(email), FlowStep::cleared));
}

void AuthScreen::showCorvantaPasswordHelp() {
    auto* panel = new HelpPanel(this, text("centrePasswordHelp"), text("centrePasswordHelpText"),
                                text("gotIt"));
    panel->setObjectName(QStringLiteral("auth-centre-password-help"));
    panel->show();
}

void AuthScreen::continueWithGoogle() {
    if (busy_)
        return;
    beginFlow(AuthProgress::signingIn);
    ui::runOn(this, finishFlow(controller_.continueWithGoogle()));
}

void AuthScreen::openLocationRegistrationFlow() {
    if (busy_)
        return;
    ui::runOn(this, run(locationRegistrationFlow()));
}

QCoro::Task<void> AuthScreen::locationRegistrationFlow() {
    QPointer<AuthScreen> self(this);
    const auto s = services_;
    // Cleared first: backing out of the flow leaves the device unaffiliated all the same.
    auto clear = s->setAffiliated(false);
    co_await std::move(clear);
    if (!self)
        co_return;
    app::Navigator* nav = app::Navigator::of(self.data());
    if (!nav) {
        debugLog(QStringLiteral("[auth] the guided registration needs a navigator"));
        co_return;
    }
    const app::RouteHandle flow = nav->pushNamed(QStringLiteral("/chatBotRegister"));
    if (!flow.pushed()) {
        debugLog(QStringLiteral("[auth] the guided registration did not open"));
        co_return;
    }
    auto closed = flow.result();
    co_await std::move(closed);
}

void AuthScreen::buildUi() {
    family::ZovuLook::applyTo(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    // Each page is made inside its final parent and filled there: with the application's style
    // sheet, moving a finished tree polishes all of its widgets again.
    buildRestoreView();
    QVBoxLayout* column = buildCard();
    QWidget* card = column->parentWidget();
    addTabs(card, column);
    addMessages(card, column);
    forms_ = new QStackedWidget(card);
    column->addWidget(forms_);
    buildLoginForm();
    buildRegisterForm();
    addHelpRow(card, column);
    buildSharedInputs();
    chainEnterKeys();
    placeSharedInputs();
}

// The restore view: a spinner and one line on the dark background.
void AuthScreen::buildRestoreView() {
    restoreView_ = new family::ZovuBackdrop(nullptr, pages_);
    restoreView_->setObjectName(QStringLiteral("auth-restore-view"));
    pages_->addWidget(restoreView_);
    auto* restoreInner = new QWidget(restoreView_);
    restoreView_->layout()->addWidget(restoreInner);
    auto* restoreColumn = new QVBoxLayout(restoreInner);
    restoreColumn->addStretch();
    auto* spinner = new QProgressBar(restoreInner);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    restoreColumn->addWidget(spinner, 0, Qt::AlignCenter);
    auto* restoreText = new ui::TextLabel(text("restoring"), restoreInner);
    restoreText->setObjectName(QStringLiteral("auth-restore-text"));
    restoreText->setInk(QColor::fromRgb(0xE8EBFF));
    restoreColumn->addWidget(restoreText, 0, Qt::AlignCenter);
    restoreColumn->addStretch();
}

// The card, in the welcome frame; answers the card's column.
QVBoxLayout* AuthScreen::buildCard() {
    auto* welcome = new AuthWelcome(nullptr, pages_);
    formView_ = welcome;
    formView_->setObjectName(QStringLiteral("auth-welcome"));
    pages_->addWidget(formView_);
    auto* card = new QWidget(welcome->card());
    card->setObjectName(QStringLiteral("auth-card"));
    // The card is light inside the dark frame: its plain texts are dark.
    // The tab not shown reads as a plain choice beside the one that is.
    card->setStyleSheet(QStringLiteral(
        "QLabel { color: #0F172A; }"
        "#auth-tab-login:!checked, #auth-tab-register:!checked { background: #F1F5F9; "
        "color: #334155; }"
        // The two links take a line's height, not a button's: the card keeps its messages
        // within a 720-high window.
        "#auth-password-help, #auth-reset-saved { padding: 2px 4px; min-height: 0px; }"
        // The light card keeps the application's own fields and buttons under the dark look's,
        // for the same reason.
        "QLineEdit { background: #FFFFFF; color: #0F172A; border: 1px solid #D3DEDD; "
        "border-radius: 8px; "
        "padding: 6px 8px; } "
        "QLineEdit:focus { border: 1px solid #0F766E; padding: 6px 8px; } "
        "QPushButton { min-height: 0px; border-radius: 10px; padding: 9px 20px; "
        "font-weight: 600; } "
        "QToolButton { min-height: 0px; min-width: 0px; padding: 6px 10px; }"));
    welcome->setCardContent(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    heading_ = new QLabel(card);
    heading_->setObjectName(QStringLiteral("auth-heading"));
    QFont headingFont = heading_->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    heading_->setFont(headingFont);
    column->addWidget(heading_);
    return column;
}

void AuthScreen::addTabs(QWidget* card, QVBoxLayout* column) {
    auto* tabs = new QHBoxLayout;
    column->addLayout(tabs);
    loginTab_ = new QPushButton(text("tabLogin"), card);
    loginTab_->setObjectName(QStringLiteral("auth-tab-login"));
    registerTab_ = new QPushButton(text("tabRegister"), card);
    registerTab_->setObjectName(QStringLiteral("auth-tab-register"));
    for (QPushButton* b : {loginTab_, registerTab_}) {
        b->setCheckable(true);
        tabs->addWidget(b, 1);
    }
    connect(loginTab_, &QPushButton::clicked, this, [this] { toggleTab(AuthTab::login); });
    connect(registerTab_, &QPushButton::clicked, this,
            [this] { toggleTab(AuthTab::registration); });
}

void AuthScreen::addMessages(QWidget* card, QVBoxLayout* column) {
    auto* messages = new MessageRoom(card);
    column->addWidget(messages);
    notice_ = banner(QStringLiteral("auth-notice"), QStringLiteral("#7fd8cf"), messages);
    error_ = banner(QStringLiteral("auth-error"), QStringLiteral("#ffb27a"), messages);
    messages->column()->addWidget(notice_);
    messages->column()->addWidget(error_);
    resetSaved_ = textButton(QStringLiteral("auth-reset-saved"), messages);
    resetSaved_->setText(QStringLiteral("↻ ") + text("resetSavedSignIn"));
    connect(resetSaved_, &QPushButton::clicked, this, [this] { resetSavedSignIn(); });
    messages->column()->addWidget(resetSaved_, 0, Qt::AlignRight);
    progress_ = banner(QStringLiteral("auth-progress"), QStringLiteral("#b9dcff"), messages);
    messages->column()->addWidget(progress_);
    messages->column()->addStretch(1);
    messages->reserveFor(error_, resetSaved_);
}

void AuthScreen::buildLoginForm() {
    loginForm_ = new QWidget(forms_);
    forms_->addWidget(loginForm_);
    auto* loginColumn = new QVBoxLayout(loginForm_);
    loginColumn->setContentsMargins(0, 0, 0, 0);
    loginColumn->setSpacing(6);
    accountChoice_ = new AuthAccountChoice(loginForm_);
    accountChoice_->setObjectName(QStringLiteral("auth-account-choice"));
    loginColumn->addWidget(accountChoice_);
    loginEmailSlot_ = new QVBoxLayout;
    loginPasswordSlot_ = new QVBoxLayout;
    loginColumn->addLayout(loginEmailSlot_);
    loginColumn->addLayout(loginPasswordSlot_);
    passwordHelp_ = textButton(QStringLiteral("auth-password-help"), loginForm_);
    connect(passwordHelp_, &QPushButton::clicked, this, [this] { sendPublicPasswordReset(); });
    loginColumn->addWidget(passwordHelp_, 0, Qt::AlignRight);
    loginButton_ = new QPushButton(text("logIn"), loginForm_);
    loginButton_->setObjectName(QStringLiteral("auth-login-button"));
    loginButton_->setDefault(true);
    loginSpinner_ = smallSpinner(loginButton_, QStringLiteral("auth-login-spinner"));
    connect(loginButton_, &QPushButton::clicked, this, [this] { login(); });
    loginColumn->addWidget(loginButton_);
    googleRow_ = new QWidget(loginForm_);
    auto* google = new QVBoxLayout(googleRow_);
    google->setContentsMargins(0, 0, 0, 0);
    google->addWidget(divider(text("orContinueWith"), googleRow_));
    loginGoogle_ = new QPushButton(text("continueWithGoogle"), googleRow_);
    loginGoogle_->setObjectName(QStringLiteral("auth-google"));
    connect(loginGoogle_, &QPushButton::clicked, this, [this] { continueWithGoogle(); });
    google->addWidget(loginGoogle_);
    loginColumn->addWidget(googleRow_);
    studentButton_ = new QPushButton(QStringLiteral("☺ ") + text("loginAsStudent"), loginForm_);
    studentButton_->setObjectName(QStringLiteral("auth-login-as-student"));
    connect(studentButton_, &QPushButton::clicked, this, [this] {
        // The device pairing screen over the sign-in screen.
        if (auto* nav = app::Navigator::of(this); nav && !busy_)
            nav->pushScreen(QStringLiteral("PlayerPairingScreen"));
    });
    loginColumn->addWidget(studentButton_);
}

void AuthScreen::buildRegisterForm() {
    registerForm_ = new QWidget(forms_);
    forms_->addWidget(registerForm_);
    auto* reg = new QVBoxLayout(registerForm_);
    reg->setContentsMargins(0, 0, 0, 0);
    reg->setSpacing(10);
    auto* intro = new QLabel(text("registerIntro"), registerForm_);
    intro->setWordWrap(true);
    reg->addWidget(intro);
    registerGoogle_ = new QPushButton(text("continueWithGoogle"), registerForm_);
    registerGoogle_->setObjectName(QStringLiteral("auth-register-google"));
    connect(registerGoogle_, &QPushButton::clicked, this, [this] { continueWithGoogle(); });
    reg->addWidget(registerGoogle_);
    registerNearest_ =
        new QPushButton(QStringLiteral("📍 ") + text("registerNearest"), registerForm_);
    registerNearest_->setObjectName(QStringLiteral("auth-register-nearest"));
    connect(registerNearest_, &QPushButton::clicked, this,
            [this] { openLocationRegistrationFlow(); });
    reg->addWidget(registerNearest_);
    reg->addWidget(divider(text("orRegisterWithEmail"), registerForm_));
    registerEmailSlot_ = new QVBoxLayout;
    reg->addLayout(registerEmailSlot_);
    Field name = makeField(QStringLiteral("auth-display-name"), text("displayName"),
                           text("displayNameHint"), false, registerForm_);
    displayName_ = name.edit;
    reg->addWidget(name.box);
    registerPasswordSlot_ = new QVBoxLayout;
    reg->addLayout(registerPasswordSlot_);
    auto* passwordNote = new ui::TextLabel(text("passwordMinimum"), registerForm_);
    passwordNote_ = passwordNote;
    passwordNote->setInk(QColor::fromRgb(0x64748B));
    reg->addWidget(passwordNote_);
    Field confirm = makeField(QStringLiteral("auth-confirm"), text("confirmPassword"),
                              text("passwordHint"), true, registerForm_);
    confirm_ = confirm.edit;
    confirmToggle_ = confirm.toggle;
    connect(confirmToggle_, &QToolButton::clicked, this, [this] {
        confirmVisible_ = !confirmVisible_;
        render();
    });
    reg->addWidget(confirm.box);
    createButton_ = new QPushButton(text("createAccount"), registerForm_);
    createButton_->setObjectName(QStringLiteral("auth-create-account"));
    createSpinner_ = smallSpinner(createButton_, QStringLiteral("auth-create-spinner"));
    connect(createButton_, &QPushButton::clicked, this, [this] { registerAccount(); });
    reg->addWidget(createButton_);
    reg->addStretch();
}

void AuthScreen::addHelpRow(QWidget* card, QVBoxLayout* column) {
    auto* help = new QHBoxLayout;
    column->addLayout(help);
    help->addWidget(new support::LearningWorldGuideButton(true, card));
    help->addStretch();
    help->addWidget(new support::SupportChatButton(card));
}

// The shared inputs: placed in the form of the tab shown. Made last, they stay last in the
// tab order whichever form holds them.
void AuthScreen::buildSharedInputs() {
    QWidget* sharedForm = tab_ == AuthTab::login ? loginForm_ : registerForm_;
    Field email = makeField(QStringLiteral("auth-email"), text("email"), text("emailHint"), false,
                            sharedForm);
    email.edit->setInputMethodHints(email.edit->inputMethodHints() | Qt::ImhEmailCharactersOnly);
    email.edit->setProperty("autofillHint", QStringLiteral("email"));
    emailField_ = email.box;
    email_ = email.edit;
    Field password = makeField(QStringLiteral("auth-password"), text("password"),
                               text("passwordHint"), true, sharedForm);
    passwordField_ = password.box;
    password_ = password.edit;
    passwordToggle_ = password.toggle;
    connect(passwordToggle_, &QToolButton::clicked, this, [this] {
        passwordVisible_ = !passwordVisible_;
        render();
    });
}

// Enter moves on through the form; on the last input it runs the tab's action.
void AuthScreen::chainEnterKeys() {
    connect(email_, &QLineEdit::returnPressed, this, [this] {
        if (tab_ == AuthTab::login)
            password_->setFocus();
        else
            displayName_->setFocus();
    });
    connect(displayName_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(); });
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (tab_ == AuthTab::registration)
            confirm_->setFocus();
        else if (!busy_)
            login();
    });
    connect(confirm_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            registerAccount();
    });
}

void AuthScreen::placeSharedInputs() {
    const bool onLogin = tab_ == AuthTab::login;
    (onLogin ? loginEmailSlot_ : registerEmailSlot_)->addWidget(emailField_);
    (onLogin ? loginPasswordSlot_ : registerPasswordSlot_)->addWidget(passwordField_);
    password_->setProperty("autofillHint",
                           onLogin ? QStringLiteral("password") : QStringLiteral("newPassword"));
}

void AuthScreen::render() {
    pages_->setCurrentWidget(restoring_ ? restoreView_ : formView_);
    const bool onLogin = tab_ == AuthTab::login;
    heading_->setText(onLogin ? text("welcomeBack") : text("createYourAccount"));
    loginTab_->setChecked(onLogin);
    registerTab_->setChecked(!onLogin);
    loginTab_->setAccessibleDescription(onLogin ? QStringLiteral("selected") : QString());
    registerTab_->setAccessibleDescription(onLogin ? QString() : QStringLiteral("selected"));
    loginTab_->setEnabled(!busy_);
    registerTab_->setEnabled(!busy_);

    notice_->setVisible(noticeText_.has_value());
    notice_->setText(QStringLiteral("ℹ ") + noticeText_.value_or(QString()));
    error_->setVisible(errorText_.has_value());
    error_->setText(QStringLiteral("ℹ ") + errorText_.value_or(QString()));
    resetSaved_->setVisible(errorText_.has_value());
    resetSaved_->setEnabled(!busy_);
    const bool progress = busy_ && step_.has_value();
    progress_->setVisible(progress);
    if (progress)
        progress_->setText(text(progressKey(step_->progress)));

    forms_->setCurrentWidget(onLogin ? loginForm_ : registerForm_);
    accountChoice_->setValue(centreAccountChosen_);
    if (busy_)
        accountChoice_->setOnSelected({});
    else
        accountChoice_->setOnSelected([this](bool centre) { selectAccount(centre); });
    passwordHelp_->setText(centreAccountChosen_ ? text("centrePasswordHelp")
                                                : text("forgotPassword"));
    passwordHelp_->setEnabled(!busy_);
    googleRow_->setVisible(!centreAccountChosen_);
    studentButton_->setEnabled(!busy_);
    loginButton_->setEnabled(!busy_);
    loginButton_->setText(busy_ ? QString() : text("logIn"));
    loginSpinner_->setVisible(busy_);
    createButton_->setEnabled(!busy_);
    createButton_->setText(busy_ ? QString() : text("createAccount"));
    createSpinner_->setVisible(busy_);
    loginGoogle_->setEnabled(!busy_);
    registerGoogle_->setEnabled(!busy_);
    registerNearest_->setEnabled(!busy_);

    password_->setEchoMode(passwordVisible_ ? QLineEdit::Normal : QLineEdit::Password);
    passwordToggle_->setToolTip(passwordVisible_ ? text("hidePassword") : text("showPassword"));
    confirm_->setEchoMode(confirmVisible_ ? QLineEdit::Normal : QLineEdit::Password);
    confirmToggle_->setToolTip(confirmVisible_ ? text("hidePassword") : text("showPassword"));
    Q_EMIT stateChanged();
}

void registerAuthScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("AuthScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                     // Made inside the navigator that shows it, so it is styled only once.
                     return new AuthScreen(c.service(kAuthServices),
                                           AuthScreenArgs::fromOptions(options),
                                           c.navigator ? c.navigator->context() : nullptr);
                 });
}

} // namespace tessaly::screens
