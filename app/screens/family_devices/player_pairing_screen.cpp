/*
 * Signs a device in as a student with a pairing code typed in together with a device name. The
 * constructor builds the form with empty labels; retranslate() fills in the texts for the current
 * language, and refresh() sets whatever depends on busy_ and error_. Submitting runs pair(), which
 * awaits a replaceable pairing function and, on success, clears the navigation stack in favour of
 * the player mode screen. A failure leaves the form open with a message.
 */
#include "app/screens/family_devices/player_pairing_screen.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/family_devices_copy.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/player_client.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/tessaly_copy.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace tessaly::family {
namespace {

// Fits pairPlayer() to the form's callback: a result is dropped, so pair() learns only that the
// call finished or threw.
QCoro::Task<void> pairWithDefaults(QString code, QString deviceName) {
    auto pairing = pairPlayer(std::move(code), std::move(deviceName));
    co_await std::move(pairing);
}

// Plain text format keeps a message that happens to contain markup from being shown as rich text.
QLabel* pairingLabel(const char* name, const QString& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// An empty callback is replaced by the default one, so pair() can call pairDevice_ without a
// check.
PlayerPairingScreen::PlayerPairingScreen(const QString& languageCode, PairDevice pair,
                                         QWidget* parent)
    : QWidget(parent), pairDevice_(pair ? std::move(pair) : PairDevice(pairWithDefaults)) {
    setObjectName(QStringLiteral("PlayerPairingScreen"));
    ui::opensInLanguage(this, languageCode);
    // A child widget does not fill its own background by default, so without this the page colour
    // set below would not be painted.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0xF7, 0xF8, 0xFC));
    setPalette(page);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("player-pairing-app-bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#player-pairing-app-bar { background: #FFFFFF; "
                                      "border-bottom: 1px solid #E2E8F0; }"));
    bar->setMinimumHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 16, 4);
    back_ = new QPushButton(bar);
    back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back_->setIconSize(QSize(22, 22));
    back_->setObjectName(QStringLiteral("player-pairing-back"));
    back_->setFixedSize(48, 48);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                        "color: #0F172A; font-size: 22px; }"));
    connect(back_, &QPushButton::clicked, this, [this] {
        // Does nothing when there is no navigator or no page to go back to.
        if (app::Navigator* nav = app::Navigator::of(this); nav && nav->canPop())
            nav->pop();
    });
    barRow->addWidget(back_);
    title_ =
        pairingLabel("player-pairing-title",
                     QStringLiteral("color: #0F172A; font-size: 20px; font-weight: 700;"), bar);
    barRow->addWidget(title_, 1);
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("player-pairing-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("player-pairing-body"));
    body->setMaximumWidth(640);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    const QString muted = QStringLiteral("color: #475569; font-size: 15px;");
    const QString field = QStringLiteral(
        "QLineEdit { min-height: 48px; padding: 0 14px; border: 1px solid #94A3B8; "
        "border-radius: 12px; background: #FFFFFF; color: #0F172A; font-size: 16px; } "
        "QLineEdit:disabled { background: #E2E8F0; color: #64748B; }");
    intro_ = pairingLabel("player-pairing-intro", muted, body);
    column->addWidget(intro_);
    deviceLabel_ = pairingLabel("player-pairing-device-label",
                                QStringLiteral("color: #0F172A; font-weight: 700;"), body);
    column->addWidget(deviceLabel_);
    device_ = new QLineEdit(QStringLiteral("My device"), body);
    device_->setObjectName(QStringLiteral("player-pairing-device"));
    device_->setMaxLength(60);
    device_->setStyleSheet(field);
    column->addWidget(device_);
    codeLabel_ = pairingLabel("player-pairing-code-label",
                              QStringLiteral("color: #0F172A; font-weight: 700;"), body);
    column->addWidget(codeLabel_);
    code_ = new QLineEdit(body);
    code_->setObjectName(QStringLiteral("player-pairing-code"));
    code_->setMaxLength(10);
    // Shorter input has to count as acceptable, because QLineEdit emits returnPressed only when
    // its validator accepts the text. With {0,10}, Enter works at any length, and pair() receives
    // the text as typed.
    code_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), code_));
    // Only a hint to on-screen keyboards; the validator is what keeps other characters out.
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    code_->setStyleSheet(field);
    column->addWidget(code_);
    errorText_ =
        pairingLabel("player-pairing-error",
                     QStringLiteral("color: #B91C1C; font-size: 15px; font-weight: 600;"), body);
    errorText_->hide();
    column->addWidget(errorText_);
    submit_ = new QPushButton(body);
    submit_->setObjectName(QStringLiteral("player-pairing-submit"));
    submit_->setMinimumHeight(48);
    submit_->setCursor(Qt::PointingHandCursor);
    submit_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #4F46E5; color: #FFFFFF; border: none; border-radius: 14px; "
        "padding: 0 22px; font-size: 16px; font-weight: 700; } "
        "QPushButton:disabled { background: #A5B4FC; }"));
    connect(submit_, &QPushButton::clicked, this,
            [this] { ui::runOn(this, this->pair(code_->text())); });
    // Goes through the button because click() does nothing while it is disabled, so Enter obeys
    // the same busy state as the mouse.
    connect(code_, &QLineEdit::returnPressed, submit_, &QPushButton::click);
    column->addWidget(submit_, 0, Qt::AlignLeft);
    note_ = pairingLabel("player-pairing-note", QStringLiteral("color: #64748B; font-size: 13px;"),
                         body);
    column->addWidget(note_);
    column->addStretch(1);
    auto* centre = new QWidget;
    auto* centreRow = new QHBoxLayout(centre);
    centreRow->setContentsMargins(0, 0, 0, 0);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The body alone has a stretch factor and takes the width first, up to its cap of 640 pixels.
    // What is left goes to the spacers on either side, which keeps the column in the middle: a
    // width of 1000 leaves 180 on each side.
    centreRow->addStretch(0);
    centreRow->addWidget(body, 1, Qt::AlignTop);
    centreRow->addStretch(0);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);

    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        retranslate();
    });
    // The labels have no text up to this point; this is their first filling, while the handler
    // above serves later language changes.
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();
    retranslate();
}

QString PlayerPairingScreen::t(const QString& english) const {
    return familyDevicesText(english, afrikaans_);
}

// Sets the texts that depend on the language alone and leaves the rest to refresh(). The contents
// of both input fields stay as they are, since the user may have typed in them.
void PlayerPairingScreen::retranslate() {
    title_->setText(t(QStringLiteral("Login as student")));
    intro_->setText(t(QStringLiteral(
        "Ask your parent or guardian to open your student card and choose \u201cConnect "
        "device\u201d. Scan the QR code or enter the 10-digit code shown there.")));
    deviceLabel_->setText(t(QStringLiteral("Device name")));
    // Taken from the label, so it has to follow the label's new text.
    device_->setAccessibleName(deviceLabel_->text());
    codeLabel_->setText(t(QStringLiteral("10-digit pairing code")));
    code_->setAccessibleName(codeLabel_->text());
    note_->setText(t(QStringLiteral(
        "Pairing needs an internet connection. Never enter your parent\u2019s password here.")));
    refresh();
}

// To be called after each change of busy_ or error_, as nothing else carries them over to the
// widgets. Both fields are locked during a request, so what the user sees is what was sent.
void PlayerPairingScreen::refresh() {
    submit_->setText(busy_ ? t(QStringLiteral("Pairing\u2026")) : t(QStringLiteral("Enter code")));
    submit_->setEnabled(!busy_);
    device_->setEnabled(!busy_);
    code_->setEnabled(!busy_);
    errorText_->setVisible(error_.has_value());
    errorText_->setText(error_.value_or(QString()));
}

// Both keys click the back button and so share its check for a page to return to. The event is
// accepted to keep it from travelling on to the parent widget; other keys take the normal route.
void PlayerPairingScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) {
        back_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs one pairing attempt. The code is taken by value, so the coroutine has its own copy whatever
// happens to the field.
async::OwnedTask PlayerPairingScreen::pair(QString text) {
    if (busy_)
        co_return;
    // Set before the first suspension, so a second submit returns at once instead of sending the
    // code twice.
    busy_ = true;
    error_.reset();
    refresh();
    // Remembers success so that navigation can wait until after the try block; an exception thrown
    // there is then not reported as a failed pairing.
    bool paired = false;
    try {
        auto pairing = pairDevice_(std::move(text), device_->text());
        co_await std::move(pairing);
        paired = true;
    } catch (const FamilyRequestException& e) {
        // A request error brings its own message, which is shown in the page's language. Other
        // exceptions are logged and shown as one general sentence.
        error_ = familyClientText(e.message(), afrikaans_);
    } catch (...) {
        debugLog(QStringLiteral("[pairing] ") + logErrorText(std::current_exception()));
        error_ = t(QStringLiteral("Could not pair. Please try again."));
    }
    // Success and failure both pass here, so the form is usable again after an error. The code
    // stays in its field and can be corrected.
    busy_ = false;
    refresh();
    // Removing all earlier screens means that going back from player mode does not lead to this
    // form again.
    if (paired)
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pushScreenAndRemoveAll(QStringLiteral("PlayerModeScreen"));
}

} // namespace tessaly::family
