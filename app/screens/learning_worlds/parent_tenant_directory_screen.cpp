/*
 * Lets a parent browse learning worlds and sign in to one. The directory screen loads its rows
 * through the service, and showState() turns its loading and failure flags and the row list into
 * one of four stacked pages. Pressing a row that can connect runs connectTo(), which opens the
 * sign-in dialog, waits for it to finish, empties its fields and, on success, leaves the page with
 * the result true. The dialog knows nothing of the service: it calls the function it was given and
 * stays open on failure. The work runs as coroutines tied to the widget that started them.
 */
#include "app/screens/learning_worlds/parent_tenant_directory_screen.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/features/public/parent_tenant_service.h"
#include "app/onboarding/registration_screens.h"
#include "app/screens/parent_dashboard/vessa_dravek_promo.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/tessaly_shell.h"

#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

namespace tessaly::learning_worlds {
namespace {

// The values are indexes into the stacked widget, so their order must match the order in which the
// screen's constructor adds its pages.
enum WorldPage { kLoadingPage, kErrorPage, kEmptyPage, kListPage };

// The object name is also the hook for the style sheet: names such as world-name or world-subtitle
// must match the selectors in kDirectoryStyle, or the text loses its light colour.
QLabel* worldLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // names and server texts are never markup
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

// Looks the text up at the moment of the call, so calling again after a language switch gives the
// new language.
QString worldCopy(const QWidget* w, const char* key) {
    return ui::TessalyCopy::of(w).text(QString::fromLatin1(key));
}

// The page sits on the family's dark backdrop: its list and cards stay see-through and dark,
// and every text is light on them.
const char* const kDirectoryStyle =
    "QScrollArea#worlds-list, QScrollArea#worlds-list > QWidget#qt_scrollarea_viewport, "
    "QWidget#worlds-list-body { background: transparent; border: none; }"
    "QScrollArea#worlds-list QScrollBar:vertical { background: transparent; width: 10px; "
    "margin: 2px; }"
    "QScrollArea#worlds-list QScrollBar::handle:vertical { background: rgba(245, 246, 255, 0.28); "
    "border-radius: 3px; min-height: 40px; }"
    "QScrollArea#worlds-list QScrollBar::add-line:vertical, "
    "QScrollArea#worlds-list QScrollBar::sub-line:vertical { height: 0; }"
    "QFrame#world-card { background: rgba(22, 28, 52, 0.92); "
    "border: 1px solid rgba(155, 220, 255, 0.28); border-radius: 16px; }"
    "QPushButton#world-row { background: transparent; border: none; border-radius: 12px; "
    "text-align: left; }"
    "QPushButton#world-row:hover { background: rgba(255, 255, 255, 0.07); }"
    "QPushButton#world-row:focus { border: 2px solid #9BDCFF; }"
    "QLabel#world-name { color: #FFFFFF; font-size: 17px; font-weight: 700; "
    "background: transparent; }"
    "QLabel#world-subtitle { color: #C9D2E6; font-size: 14px; background: transparent; }"
    "QLabel#world-icon-verified { color: #7EE2A8; font-size: 22px; background: transparent; }"
    "QLabel#world-icon-school, QLabel#world-chevron { color: #9BDCFF; font-size: 22px; "
    "background: transparent; }"
    "QLabel#worlds-directory-text { color: #E6EAF5; font-size: 15px; background: transparent; }"
    "QLabel#worlds-empty, QLabel#worlds-error { color: #E6EAF5; font-size: 16px; }"
    "QPushButton#worlds-retry { color: #9BDCFF; font-weight: 700; background: transparent; "
    "border: none; padding: 8px 16px; }";

} // namespace

// ---- The connect dialog ----

LearningWorldConnectDialog::LearningWorldConnectDialog(const QString& provider, Connect connect,
                                                       QWidget* parent)
    : QDialog(parent), connect_(std::move(connect)) {
    // connect_ is kept for submit(), which may call it several times, once for each attempt, since
    // a failed sign-in leaves the dialog open.
    setObjectName(QStringLiteral("world-connect-dialog"));
    setModal(true);
    const ui::TessalyCopy copy = ui::TessalyCopy::of(parent);
    // The provider's name is inserted as it came and shown as plain text.
    setWindowTitle(
        copy.format(QStringLiteral("worlds.connectTo"), {{QStringLiteral("provider"), provider}}));
    auto* column = new QVBoxLayout(this);
    auto* title = worldLabel(windowTitle(), QStringLiteral("world-connect-title"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(worldLabel(copy.text(QStringLiteral("worlds.account")),
                                 QStringLiteral("world-connect-account"), this));

    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("world-connect-email"));
    email_->setPlaceholderText(copy.text(QStringLiteral("worlds.email")));
    // Hints for on-screen keyboards: an email address should be neither capitalised nor completed
    // from a dictionary.
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                Qt::ImhNoPredictiveText);
    column->addWidget(worldLabel(copy.text(QStringLiteral("worlds.email")),
                                 QStringLiteral("world-connect-email-label"), this));
    column->addWidget(email_);

    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("world-connect-password"));
    password_->setEchoMode(QLineEdit::Password);
    // Besides the masked echo, this asks input methods not to predict or store what is typed.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);
    column->addWidget(worldLabel(copy.text(QStringLiteral("password")),
                                 QStringLiteral("world-connect-password-label"), this));
    column->addWidget(password_);

    // Hidden until showError() has a text, so the empty label takes no room in the column.
    error_ = worldLabel({}, QStringLiteral("world-connect-error"), this);
    error_->setStyleSheet(QStringLiteral("color: #c62828;"));
    error_->hide();
    column->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = new QPushButton(copy.text(QStringLiteral("cancel")), this);
    cancel_->setObjectName(QStringLiteral("world-connect-cancel"));
    // Push buttons in a dialog are auto-default unless told otherwise. Turning that off here keeps
    // Enter with the sign-in button, even when Cancel has the focus.
    cancel_->setAutoDefault(false);
    signIn_ = new QPushButton(copy.text(QStringLiteral("worlds.signIn")), this);
    signIn_->setObjectName(QStringLiteral("world-connect-submit"));
    signIn_->setDefault(true);
    signIn_->setStyleSheet(QStringLiteral("QPushButton { background: #1f6feb; color: white; "
                                          "border-radius: 6px; padding: 8px 16px; }"
                                          "QPushButton:disabled { background: #8aa9d6; }"));
    actions->addWidget(cancel_);
    actions->addWidget(signIn_);
    column->addLayout(actions);
    setMinimumWidth(420);

    QObject::connect(cancel_, &QPushButton::clicked, this, &LearningWorldConnectDialog::reject);
    // Enter and a click both arrive here, and the busy flag lets only one attempt run at a time.
    QObject::connect(signIn_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            ui::runOn(this, submit());
    });
}

// Cancel, Escape and closing the window all lead here, so ignoring the call while busy keeps the
// dialog open until the sign-in has an outcome.
void LearningWorldConnectDialog::reject() {
    if (!busy_)
        QDialog::reject();
}

// Empties both fields before deleting them, ahead of the dialog's own end. submit() and setBusy()
// test the field pointers because the fields can be gone while the dialog still exists.
void LearningWorldConnectDialog::releaseFields() {
    for (QLineEdit* field : {email_.data(), password_.data()})
        if (field) {
            field->clear();
            delete field;
        }
}

void LearningWorldConnectDialog::setBusy(bool busy) {
    busy_ = busy;
    // The casts give the list one element type, as the fields and buttons are of different
    // classes.
    for (QWidget* w :
         {static_cast<QWidget*>(email_.data()), static_cast<QWidget*>(password_.data()),
          static_cast<QWidget*>(cancel_), static_cast<QWidget*>(signIn_)})
        if (w)
            w->setEnabled(!busy);
    // The button's caption doubles as the progress display and returns to the sign-in text when
    // the attempt fails.
    signIn_->setText(worldCopy(parentWidget(), busy ? "worlds.connecting" : "worlds.signIn"));
}

// An empty text hides the label, which is how submit() clears an earlier error before a new
// attempt.
void LearningWorldConnectDialog::showError(const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

// One sign-in attempt. Missing credentials end it before anything is sent; otherwise the dialog is
// locked, the connect function awaited, and the dialog either accepted or unlocked with an error
// text.
async::OwnedTask LearningWorldConnectDialog::submit() {
    if (!email_ || !password_)
        co_return;
    const QString email = email_->text();
    if (parent::connectCredentialsMissing(email, password_->text())) {
        showError(worldCopy(parentWidget(), "worlds.enterCredentials"));
        co_return;
    }
    // Set before the first suspension, so no second press or cancel can get in while the call is
    // under way.
    setBusy(true);
    showError({});
    std::exception_ptr failure;
    // Both the call and the wait are inside the try, so an exception thrown on starting the
    // request is treated like one from the reply. It is carried out of the handler and dealt with
    // below.
    try {
        auto call = connect_(email, password_->text());
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    // A dialog gone meanwhile never gets here: the task ends with its owner.
    if (!failure) {
        // accept() is not held back by the busy flag, unlike reject(). The flag stays set, so the
        // fields remain disabled until connectTo() releases them.
        accept();
        co_return;
    }
    // Unlocks the dialog with the typed text still in place, so the parent can correct it and try
    // again.
    setBusy(false);
    showError(
        parent::connectFailureText(failure, worldCopy(parentWidget(), "worlds.connectFailed")));
}

// ---- The directory ----

ParentTenantDirectoryScreen::ParentTenantDirectoryScreen(
    std::shared_ptr<parent::ParentTenantService> service, QWidget* parent)
    : QWidget(parent), service_(std::move(service)) {
    setObjectName(QStringLiteral("parent-tenant-directory"));
    // Pages are added below in the order of WorldPage: loading, error, empty, list.
    pages_ = new QStackedWidget;

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("worlds-loading"));
    // A range of 0 to 0 makes the bar show endless activity instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    loadingColumn->addStretch();
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    loadingColumn->addStretch();
    pages_->addWidget(loading);

    auto* failed = new QWidget;
    auto* failedColumn = new QVBoxLayout(failed);
    errorText_ = worldLabel({}, QStringLiteral("worlds-error"), failed);
    errorText_->setAlignment(Qt::AlignCenter);
    retry_ = new QPushButton(failed);
    retry_->setObjectName(QStringLiteral("worlds-retry"));
    retry_->setFlat(true);
    retry_->setCursor(Qt::PointingHandCursor);
    failedColumn->addStretch();
    failedColumn->addWidget(errorText_);
    failedColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    failedColumn->addStretch();
    pages_->addWidget(failed);

    emptyText_ = worldLabel({}, QStringLiteral("worlds-empty"), nullptr);
    emptyText_->setAlignment(Qt::AlignCenter);
    pages_->addWidget(emptyText_);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("worlds-list"));
    // Lets the list body follow the width of the scroll area, so long names wrap and no sideways
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    listPage_ = new QWidget;
    listPage_->setObjectName(QStringLiteral("worlds-list-body"));
    listPage_->setAutoFillBackground(false);
    cards_ = new QVBoxLayout(listPage_);
    cards_->setContentsMargins(16, 16, 16, 16);
    cards_->setSpacing(12);
    scroll->setWidget(listPage_);
    pages_->addWidget(scroll);

    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("worlds-refresh"));
    refresh_->setText(QStringLiteral("\u21BB"));
    // The title starts empty; applyLanguage() fills it in together with the other fixed texts.
    shell_ = new ui::TessalyShell(QString(), std::nullopt, pages_, {refresh_}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(shell_);
    setStyleSheet(QString::fromLatin1(kDirectoryStyle));

    QObject::connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    QObject::connect(retry_, &QPushButton::clicked, this, [this] { reload(); });
    // Every text follows the language, also a switch while the page is open.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { applyLanguage(); });
    reload();
}

void ParentTenantDirectoryScreen::applyLanguage() {
    // The title label belongs to the shell and is found by its object name; if there is none, the
    // title is left alone.
    if (auto* title = shell_->findChild<QLabel*>(QStringLiteral("tessaly-shell-title")))
        title->setText(t("worlds"));
    refresh_->setToolTip(t("refresh"));
    refresh_->setAccessibleName(refresh_->toolTip());
    retry_->setText(t("retry"));
    emptyText_->setText(t("worlds.availableEmpty"));
    // Cards hold translated subtitles and captions, so showing the state again rebuilds them in
    // the new language.
    showState();
}

QString ParentTenantDirectoryScreen::t(const char* key) const {
    return worldCopy(this, key);
}

// load() has no guard of its own. A second load is kept out by the page: refresh is disabled and
// the retry button is out of view while one is running.
void ParentTenantDirectoryScreen::reload() {
    ui::runOn(this, load());
}

async::OwnedTask ParentTenantDirectoryScreen::load() {
    // Both flags are set before showState(), so a retry replaces the old error with the spinner at
    // once.
    loading_ = true;
    failed_ = false;
    showState();
    try {
        // A missing service is thrown into the same handler as a failed request, so the page shows
        // its error text instead of calling through null.
        if (!service_)
            throw std::runtime_error("no learning-world service");
        auto fetch = service_->directory();
        const Json answer = co_await std::move(fetch);
        // Rows are read inside the try as well, so an answer that makes the reader throw counts as
        // a failure and leaves worlds_ as it was.
        worlds_ = parent::learningWorldRows(answer);
    } catch (...) {
        // The previous list stays but is not shown while the error is.
        failed_ = true;
    }
    loading_ = false;
    showState();
}

// The order of the tests is the rule: loading hides everything else, failure hides a list kept
// from before, and the empty page appears only after a load that succeeded with no rows.
void ParentTenantDirectoryScreen::showState() {
    refresh_->setEnabled(!loading_);
    if (loading_) {
        pages_->setCurrentIndex(kLoadingPage);
        return;
    }
    if (failed_) {
        errorText_->setText(t("worlds.connectError"));
        pages_->setCurrentIndex(kErrorPage);
        return;
    }
    if (worlds_.isEmpty()) {
        pages_->setCurrentIndex(kEmptyPage);
        return;
    }
    // Taking an item hands it to the caller, and deleting it does not delete its widget, so the
    // two are released separately. The stretch at the end is an item without a widget.
    while (QLayoutItem* item = cards_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    cards_->addWidget(
        worldLabel(t("worlds.directory"), QStringLiteral("worlds-directory-text"), listPage_));
    for (const parent::LearningWorldRow& world : worlds_)
        cards_->addWidget(cardFor(world, listPage_));
    // Keeps a short list at the top instead of spreading its cards over the height.
    cards_->addStretch();
    pages_->setCurrentIndex(kListPage);
}

QWidget* ParentTenantDirectoryScreen::cardFor(const parent::LearningWorldRow& world,
                                              QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("world-card"));
    card->setProperty("worldId", world.id);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 12);

    // Only a world that can connect gets a pressable row.
    QWidget* row = nullptr;
    if (world.canConnect) {
        auto* button = new QPushButton(card);
        button->setFlat(true);
        // A push button takes its size from its own text, which is empty here, not from the labels
        // laid out inside it; the minimum height gives them room.
        button->setMinimumHeight(64);
        button->setCursor(Qt::PointingHandCursor);
        // The row is captured by value, because a refresh replaces worlds_ and the cards while a
        // handler may still need its data.
        QObject::connect(button, &QPushButton::clicked, this,
                         [this, world] { ui::runOn(this, connectTo(world)); });
        row = button;
    } else {
        row = new QWidget(card);
        row->setMinimumHeight(64);
    }
    // Both kinds of row share this name, but the hover and focus rules select QPushButton only, so
    // a row that cannot connect does not react.
    row->setObjectName(QStringLiteral("world-row"));
    auto* line = new QHBoxLayout(row);
    // The connected state picks both the sign and the object name, and through that name the
    // colour: green for a check, light blue for a house.
    auto* icon = worldLabel(world.connected ? QStringLiteral("\u2714") : QStringLiteral("\u2302"),
                            world.connected ? QStringLiteral("world-icon-verified")
                                            : QStringLiteral("world-icon-school"),
                            row);
    icon->setWordWrap(false);
    // This and the same setting on the other labels let clicks pass through to the button beneath;
    // without it a press on the text could miss the row.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* name = worldLabel(world.name, QStringLiteral("world-name"), row);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* subtitle = worldLabel(ui::TessalyCopy::of(this).text(world.subtitleKey()),
                                QStringLiteral("world-subtitle"), row);
    subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    if (world.canConnect) {
        auto* chevron = worldLabel(QStringLiteral("\u203A"), QStringLiteral("world-chevron"), row);
        chevron->setWordWrap(false);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(chevron);
    }
    column->addWidget(row);

    if (world.isVessaDravek()) {
        // The promo's handler holds only weak references, so it keeps neither the service nor the
        // screen alive and does nothing once either has gone.
        const std::weak_ptr<parent::ParentTenantService> weak = service_;
        QPointer<ParentTenantDirectoryScreen> self = this;
        auto* promo = new parent::VessaDravekPromo(
            [weak, self] {
                const auto service = weak.lock();
                if (!service || !self)
                    return;
                // The enrolment may report after the page has closed, so the notice checks the
                // screen again for itself. It uses the snack bar host found for the screen and
                // makes one only if there is none.
                auto notice = [self](QString key) {
                    if (!self)
                        return;
                    auto* host = ui::SnackBarHost::of(self);
                    if (!host)
                        host = new ui::SnackBarHost(self);
                    host->showNotice(ui::TessalyCopy::of(self).text(key), ui::kFailureNoticeMs);
                };
                // Detached, unlike the other tasks here, which are run on their widget: the
                // enrolment is not bound to the screen's life and gets a guarded pointer to it.
                async::detach(QStringLiteral("worlds.enrol"),
                              service->openVessaDravekEnrolment(QPointer<QObject>(self.data()),
                                                                std::move(notice)));
            },
            t("worlds.enrol"), card);
        promo->setObjectName(QStringLiteral("world-promo"));
        column->addWidget(promo);
    }
    return card;
}

// Takes the world by value so that the coroutine has its own copy across the waits, whatever
// happens to the list meanwhile.
async::OwnedTask ParentTenantDirectoryScreen::connectTo(parent::LearningWorldRow world) {
    // One dialog at a time: a press while dialog_ is still set does nothing, which includes the
    // delay after the dialog has finished.
    if (dialog_ || !service_)
        co_return;
    // The local copy and the one in the dialog's function hold the service for as long as the
    // sign-in needs it.
    const std::shared_ptr<parent::ParentTenantService> service = service_;
    const QString tenantId = world.id;
    auto* dialog = new LearningWorldConnectDialog(
        world.name,
        [service, tenantId](QString email, QString password) {
            return service->connect(tenantId, std::move(email), std::move(password));
        },
        this);
    dialog_ = dialog;
    // open() returns at once, so the outcome arrives through the finished signal, for acceptance
    // and rejection alike.
    dialog->open();
    auto finished = qCoro(dialog, &QDialog::finished);
    const int result = co_await std::move(finished);
    // Keeps the dialog out of sight during the delay, while its fields still exist.
    dialog->hide();
    auto wait = async::delay(std::chrono::milliseconds(kReleaseDelayMs));
    co_await std::move(wait);
    // The fields go first and the dialog after them, on both outcomes, so typed credentials do not
    // stay behind after a cancel either.
    dialog->releaseFields();
    dialog->deleteLater();
    // Only an accepted dialog leaves the page; after a cancel the directory stays as it was.
    if (result == QDialog::Accepted)
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pop(true);
}

void registerTenantDirectoryScreens(ui::ScreenRegistry& registry) {
    // Its route's result is true when a world was connected.
    registry.addPushedOnly(QStringLiteral("ParentTenantDirectoryScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap&) -> QWidget* {
                               // Either the registration services or their factory may be absent.
                               // The screen is then made with a null service: load() shows the
                               // error page and connectTo() returns at once.
                               const auto services = c.service(onboarding::kRegistrationServices);
                               std::shared_ptr<parent::ParentTenantService> tenants;
                               if (services && services->parentTenantService)
                                   tenants = services->parentTenantService();
                               return new ParentTenantDirectoryScreen(std::move(tenants));
                           });
}

} // namespace tessaly::learning_worlds
