/*
 * Runs the two journeys of a shared phone, from the parent's account into Kid Mode and back, along
 * with the dialogs they need. Both are coroutines that mark the navigator, ask their question,
 * cover the window with the rocket overlay, change the session and then replace the pages. The
 * page, navigator or boundary may disappear during a wait, so they are held in guarded pointers
 * and tested afterwards. Failures are kept as exception pointers and turned into translated
 * notices at the end. The caller can supply its own session steps through the options; otherwise
 * the shared session functions are used.
 */
#include "app/screens/family_kid_mode/shared_phone_actions.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_kid_mode/kid_launch_scene.h"
#include "app/screens/family_kid_mode/kid_launch_overlay.h"
#include "app/screens/family_kid_mode/kid_mode_copy.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/screens/family_kid_mode/shared_phone_boundary.h"
#include "app/services/scope_changes.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/widgets/modal_layer.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tessaly::family {
namespace {

// A white card in the middle of the dimmed window, at most `maxWidth` wide.
class KidModeDialogLayer : public support::ModalLayer {
public:
    // The card needs its object name before it comes here, since the style rule selects by that
    // name. Selecting by name also keeps the white background and the rounding off the card's
    // children.
    KidModeDialogLayer(QWidget* page, QColor barrier, QWidget* card, int maxWidth)
        : ModalLayer(page, {barrier, false, false}), card_(card), maxWidth_(maxWidth) {
        card_->setParent(this);
        card_->setAttribute(Qt::WA_StyledBackground);
        card_->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }")
                                 .arg(card_->objectName()));
    }

protected:
    // In a window 400 wide a 440 limit gives 368, leaving 16 at each side. Below 272 the minimum
    // of 240 wins and the side margins shrink. A card taller than the window allows is cut to the
    // height less 32.
    void placeContent() override {
        const int w = std::max(240, std::min(maxWidth_, width() - 32));
        const int h = std::min(card_->heightForWidth(w) > 0 ? card_->heightForWidth(w)
                                                            : card_->sizeHint().height(),
                               height() - 32);
        card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
    bool onContent(const QPoint& point) const override { return card_->geometry().contains(point); }

private:
    QWidget* card_;
    int maxWidth_;
};

// The protection dialog's card over the still, compact rocket scene, which fills the window.
class KidModeRocketDialogLayer : public support::ModalLayer {
public:
    // Ownership passes down a chain: the layer owns the scene, the scene adopts the stage as its
    // content, and the stage owns the card.
    KidModeRocketDialogLayer(QWidget* page, QWidget* card, int maxWidth, bool reduceMotion)
        : ModalLayer(page, {Qt::transparent, false, false}), card_(card), maxWidth_(maxWidth) {
        stage_ = new QWidget;
        stage_->setObjectName(QStringLiteral("kid-mode-protection-stage"));
        KidRocketLaunchOptions options;
        options.reduceMotion = reduceMotion;
        options.child = stage_;
        // A null signal means this rocket stays where it is behind the card.
        scene_ = new KidRocketLaunch(nullptr, options, this);
        scene_->setObjectName(QStringLiteral("kid-mode-protection-backdrop"));
        card_->setParent(stage_);
        card_->setAttribute(Qt::WA_StyledBackground);
        card_->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }")
                                 .arg(card_->objectName()));
        // The scene's layout sizes the stage, so the layer watches the stage's resizes to keep the
        // card centred.
        stage_->installEventFilter(this);
        if (reduceMotion)
            return;
        // The card opens over 120 ms; it closes at once.
        auto* effect = new QGraphicsOpacityEffect(card_);
        // Starts invisible, so the card does not flash at full strength before the first tick.
        effect->setOpacity(0);
        card_->setGraphicsEffect(effect);
        auto* opening = new QVariantAnimation(this);
        opening->setStartValue(0.0);
        opening->setEndValue(1.0);
        opening->setDuration(kid_launch_timing::kSceneFadeInMs);
        QPointer<QWidget> c(card_);
        // Tied to the effect: the card or scene it sits on may go before the animation ends.
        connect(opening, &QVariantAnimation::valueChanged, effect,
                [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
        // Removing the effect deletes it and with it the tick connection, and the card is painted
        // directly again. The guard covers a card that went before the animation ended.
        connect(opening, &QVariantAnimation::finished, this, [c] {
            if (c)
                c->setGraphicsEffect(nullptr);
        });
        // The animation frees itself when it stops, so no pointer to it is kept.
        opening->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    // A resize event comes only when the stage's size changes, so the card is also placed
    // directly.
    void placeContent() override {
        scene_->setGeometry(rect());
        placeCard();
    }
    // The card's geometry is relative to the stage while the point is relative to the layer. With
    // the stage at y = 300, a card at (20, 10) is tested at (20, 310).
    bool onContent(const QPoint& point) const override {
        return card_->geometry().translated(stage_->mapTo(this, QPoint())).contains(point);
    }
    // The event is observed and still passed on, so the stage and the base class handle it as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == stage_ && event->type() == QEvent::Resize)
            placeCard();
        return ModalLayer::eventFilter(watched, event);
    }

private:
    // Uses the stage's size instead of the window's, because the rocket takes the upper part. On a
    // stage 300 high a card that wants 400 gets 284 and sits at y = 8.
    void placeCard() {
        const int sw = stage_->width();
        const int sh = stage_->height();
        const int w = std::max(240, std::min(maxWidth_, sw - 32));
        const int h = std::min(card_->heightForWidth(w) > 0 ? card_->heightForWidth(w)
                                                            : card_->sizeHint().height(),
                               std::max(0, sh - 16));
        card_->setGeometry((sw - w) / 2, std::max(0, (sh - h) / 2), w, h);
    }

    QWidget* card_;
    QWidget* stage_;
    KidRocketLaunch* scene_;
    int maxWidth_;
};

// Plain text keeps characters in a message from being read as markup. Zero points leaves the
// default size, and the label is returned so that callers can colour it.
ui::TextLabel* kidModeLabel(const QString& text, QWidget* parent, const QString& name,
                            qreal points = 0, bool bold = false) {
    auto* label = new ui::TextLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (points > 0 || bold) {
        QFont f = label->font();
        if (points > 0)
            f.setPointSizeF(points);
        f.setBold(bold);
        label->setFont(f);
    }
    return label;
}

QPushButton* kidModeButton(const QString& text, QWidget* parent, const QString& name,
                           bool primary) {
    // "Save & play" keeps its ampersand instead of making a shortcut of it.
    auto* button = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        primary ? QStringLiteral("QPushButton { background: #0f766e; color: white; border: none; "
                                 "border-radius: 10px; padding: 9px 16px; font-weight: 600; }")
                : QStringLiteral("QPushButton { background: #f4f6f8; color: #1f2937; "
                                 "border: 1px solid #9aa8b6; border-radius: 10px; "
                                 "padding: 9px 16px; }"));
    return button;
}

// The input hints only steer an on-screen keyboard, and the length limit does not keep letters
// out, so the dialog still checks for six digits when it is confirmed. The placeholder doubles as
// the accessible name because the field has no label of its own.
QLineEdit* kidModePinField(QWidget* parent, const QString& name, const QString& placeholder) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(6);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData | Qt::ImhHiddenText);
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; "
                                        "border: 1px solid #9aa8b6; border-radius: 8px; "
                                        "padding: 8px 10px; font-size: 16px; }"));
    return field;
}

// A launch or a return running on a navigator marks it, so that a second tap does nothing; the
// mark lives on the navigator, so it goes with it.
const char* const kKidLaunchMark = "tessalyKidModeLaunching";
const char* const kParentReturnMark = "tessalyKidModeReturning";

// Sets the mark while it exists and clears it when the owning coroutine ends, whether by an early
// return, an exception or success. The pointer is guarded because the navigator can be destroyed
// while the coroutine waits.
class KidModeMark {
public:
    KidModeMark(app::Navigator* nav, const char* mark) : nav_(nav), mark_(mark) {
        nav_->setProperty(mark_, true);
    }
    ~KidModeMark() {
        // An invalid QVariant removes the dynamic property altogether.
        if (nav_)
            nav_->setProperty(mark_, QVariant());
    }
    // A copy would clear the mark when it died, while the original journey was still running.
    KidModeMark(const KidModeMark&) = delete;
    KidModeMark& operator=(const KidModeMark&) = delete;

    // An unset property reads as an invalid variant, which converts to false.
    static bool on(const app::Navigator* nav, const char* mark) {
        return nav->property(mark).toBool();
    }

private:
    QPointer<app::Navigator> nav_;
    const char* mark_;
};

// With a null context or no host around it the notice is dropped silently, so failure paths can
// call this without further tests.
void kidModeNotice(QWidget* context, const QString& text) {
    if (auto* host = context ? ui::SnackBarHost::of(context) : nullptr)
        host->showNotice(text, ui::kFailureNoticeMs);
}

// Without a context the texts fall back to English.
bool kidModeAfrikaans(const QWidget* context) {
    return context && ui::TessalyCopy::of(context).isAfrikaans();
}

// The error must not be null, since rethrowing a null pointer is undefined. The message of a
// family error serves as the lookup key: it is translated if the table has it and shown as it
// stands if not. Other kinds of error get the general line below.
QString enterFailureMessage(std::exception_ptr error, bool afrikaans) {
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        return kidModeText(e.message(), afrikaans);
    } catch (...) {
    }
    return kidModeText(QStringLiteral("Could not safely enter Kid Mode. Connect and try again."),
                       afrikaans);
}

// Needs a non-null error as well. An exception of another type counts as no match and does not
// escape.
bool isFamilyCode(std::exception_ptr error, const QString& code) {
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        return e.code() == code;
    } catch (...) {
    }
    return false;
}

// Without a boundary above the context the session steps still get an object to work with, one
// that stands for no cloud sign-in.
std::shared_ptr<ParentCloudSession> kidModeCloud(const QWidget* context) {
    if (auto* boundary = SharedPhoneBoundary::of(context))
        return boundary->cloudSession();
    return std::make_shared<NoCloudSignIn>();
}

// The options are taken by reference into a coroutine, so they must outlive it; startSharedPhone
// keeps them in its own frame and awaits the task at once. The ids and enter options are taken by
// value and moved on.
QCoro::Task<void> runEnter(const StartSharedPhoneOptions& options, QString familyId,
                           QString playerId, SharedPhoneEnterOptions enter) {
    if (options.enter) {
        auto run = options.enter(std::move(familyId), std::move(playerId), std::move(enter));
        co_await std::move(run);
    } else {
        auto run =
            SharedPhoneSession::enter(std::move(familyId), std::move(playerId), std::move(enter));
        co_await std::move(run);
    }
}

} // namespace

// Needs a non-null error. The lock code is tested before the status, so a locked PIN that also
// arrives with 403 is reported as locked and not as a wrong PIN. An error that is not a family
// error is shown as a connection problem.
QString sharedPhoneReturnMessage(std::exception_ptr error, bool afrikaans) {
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        if (e.code() == QStringLiteral("PARENT_PIN_LOCKED"))
            return kidModeText(
                QStringLiteral(
                    "Too many attempts. Wait 15 minutes or sign in as the parent again."),
                afrikaans);
        if (e.status() == 403)
            return kidModeText(QStringLiteral("That PIN was not accepted. Try again."), afrikaans);
        return kidModeText(e.message(), afrikaans);
    } catch (...) {
    }
    return kidModeText(QStringLiteral("Connect to return to your parent account."), afrikaans);
}

// Gives the six digits, or nothing when the context is null or the dialog is left without an
// answer. In setup mode a second field must repeat the PIN; otherwise one field is enough. It only
// collects the digits: whether the PIN is right is decided by the caller's session step.
QCoro::Task<std::optional<QString>> parentPinDialog(QWidget* context, bool setup) {
    if (!context)
        co_return std::nullopt;
    const bool af = kidModeAfrikaans(context);
    // Captures the language and not the context, so it does not depend on the widget staying
    // alive.
    const auto t = [af](const char* key) { return kidModeText(QString::fromUtf8(key), af); };
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("parent-pin-dialog"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(kidModeLabel(setup ? t("Set your parent PIN") : t("Back to Parent Mode"),
                                   card, QStringLiteral("parent-pin-title"), 15, true));
    layout->addWidget(kidModeLabel(
        setup ? t("Choose six digits your child does not know. You will use this PIN to return "
                  "from Kid Mode.")
              : t("Enter your six-digit parent PIN. Your child can keep playing if you cancel."),
        card, QStringLiteral("parent-pin-text")));
    auto* pin = kidModePinField(card, QStringLiteral("parent-pin-field"), t("Parent PIN"));
    layout->addWidget(pin);
    // Stays null when unlocking; the later uses test for that.
    QLineEdit* confirm = nullptr;
    if (setup) {
        confirm = kidModePinField(card, QStringLiteral("parent-pin-confirm"), t("Confirm PIN"));
        layout->addWidget(confirm);
    }
    auto* error = kidModeLabel(QString(), card, QStringLiteral("parent-pin-error"));
    error->setInk(QColor::fromRgb(0xB91C1C));
    // Takes no room until a check fails.
    error->hide();
    layout->addWidget(error);
    auto* note = kidModeLabel(t("Connect to unlock. If you forget your PIN, sign out of Kid Mode "
                                "and sign in as the parent again."),
                              card, QStringLiteral("parent-pin-note"));
    note->setInk(QColor::fromRgb(0x4B5563));
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = kidModeButton(t("Cancel"), card, QStringLiteral("parent-pin-cancel"), false);
    auto* ok = kidModeButton(setup ? t("Save & play") : t("Unlock"), card,
                             QStringLiteral("parent-pin-confirm-button"), true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    auto* layer = new KidModeDialogLayer(context, QColor(15, 23, 42, 150), card, 440);
    QPointer<KidModeDialogLayer> l(layer);
    // The layer finishes with a number only, so the digits travel beside it in a string shared by
    // the button handlers and this coroutine.
    auto chosen = std::make_shared<QString>();
    // The digits leave the fields as soon as the dialog closes; only the answer holds them.
    const auto release = [pin, confirm] {
        pin->clear();
        if (confirm)
            confirm->clear();
    };
    QObject::connect(cancel, &QPushButton::clicked, layer, [l, release] {
        if (!l)
            return;
        release();
        l->finish(std::nullopt);
    });
    // Serves both the button and the Return key. A bad entry shows the error and leaves the dialog
    // open with its digits in place: "12345" fails for length, and in setup "123456" with "123465"
    // fails for the mismatch.
    const auto submit = [l, pin, confirm, error, chosen, release, setup, af] {
        if (!l)
            return;
        static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
        const QString first = pin->text();
        const bool valid =
            sixDigits.match(first).hasMatch() && (!setup || (confirm && confirm->text() == first));
        if (!valid) {
            error->setText(kidModeText(setup ? QStringLiteral("Enter matching six-digit PINs.")
                                             : QStringLiteral("Enter six digits."),
                                       af));
            error->show();
            return;
        }
        *chosen = first;
        // The answer was copied out first, so clearing the fields cannot lose it, and it is ready
        // before finish() ends the wait.
        release();
        l->finish(1);
    };
    QObject::connect(ok, &QPushButton::clicked, layer, submit);
    QObject::connect(pin, &QLineEdit::returnPressed, layer, submit);
    if (confirm)
        QObject::connect(confirm, &QLineEdit::returnPressed, layer, submit);
    layer->open();
    // Focus goes to the field once the layer is open, so the digits can be typed without a tap.
    pin->setFocus();
    auto wait = support::ModalLayer::wait(layer->state());
    // After this wait the context, layer and fields may be gone; the lines below use the answer
    // and the shared string alone.
    const std::optional<int> answer = co_await std::move(wait);
    if (!answer)
        co_return std::nullopt;
    QString result = *chosen;
    // The handlers may still share this string, so it is emptied and the digits leave with the
    // result.
    chosen->clear();
    co_return result;
}

// Gives true for a parent PIN, false for the one-tap return, and nothing when the context is null
// or the dialog is left without a choice. Callers must keep false apart from nothing: false still
// enters Kid Mode.
QCoro::Task<std::optional<bool>> kidModeProtectionDialog(QWidget* context) {
    if (!context)
        co_return std::nullopt;
    const bool af = kidModeAfrikaans(context);
    const auto t = [af](const char* key) { return kidModeText(QString::fromUtf8(key), af); };
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("kid-mode-protection-dialog"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(kidModeLabel(t("Play as kid"), card,
                                   QStringLiteral("kid-mode-protection-title"), 16, true));
    layout->addWidget(
        kidModeLabel(t("Your child plays in their own space. Your parent account stays signed in."),
                     card, QStringLiteral("kid-mode-protection-text")));
    auto* usePin =
        kidModeButton(t("Use a parent PIN"), card, QStringLiteral("kid-mode-protection-pin"), true);
    usePin->setIcon(kidModeGlyphIcon(QStringLiteral("\U0001F512")));
    layout->addWidget(usePin);
    auto* pinNote =
        kidModeLabel(t("Use your parent PIN to come back. This keeps parent controls protected."),
                     card, QStringLiteral("kid-mode-protection-pin-note"));
    pinNote->setInk(QColor::fromRgb(0x4B5563));
    layout->addWidget(pinNote);
    auto* tapNote = kidModeLabel(
        t("Come back with one tap. Anyone holding this phone can return to Parent Mode."), card,
        QStringLiteral("kid-mode-protection-tap-note"));
    tapNote->setInk(QColor::fromRgb(0x4B5563));
    layout->addWidget(tapNote);
    auto* oneTap = kidModeButton(t("Enter without a PIN"), card,
                                 QStringLiteral("kid-mode-protection-one-tap"), false);
    oneTap->setIcon(kidModeGlyphIcon(QStringLiteral("\U0001F513")));
    layout->addWidget(oneTap);
    auto* cancel =
        kidModeButton(t("Cancel"), card, QStringLiteral("kid-mode-protection-cancel"), false);
    layout->addWidget(cancel, 0, Qt::AlignRight);

    // The motion preference is read once and decides both the card's fade and the rocket behind
    // it.
    auto* layer = new KidModeRocketDialogLayer(context, card, 420, platform::reduceMotion());
    QPointer<KidModeRocketDialogLayer> l(layer);
    QObject::connect(usePin, &QPushButton::clicked, layer, [l] {
        if (l)
            l->finish(1);
    });
    QObject::connect(oneTap, &QPushButton::clicked, layer, [l] {
        if (l)
            l->finish(0);
    });
    QObject::connect(cancel, &QPushButton::clicked, layer, [l] {
        if (l)
            l->finish(std::nullopt);
    });
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(wait);
    // Tests whether there is an answer and not its value, because 0 is the valid choice of
    // entering without a PIN.
    if (!answer)
        co_return std::nullopt;
    co_return *answer == 1;
}

// Asks for the protection, enters the shared session behind the overlay and then swaps the pages
// for the child's home. If the family turns out to have no PIN, it closes the overlay, asks for
// one and enters a second time. Leaving either dialog ends the journey quietly without a notice.
QCoro::Task<void> startSharedPhone(QWidget* context, QString familyId, QString playerId,
                                   QString childName, StartSharedPhoneOptions options) {
    app::Navigator* nav = app::Navigator::of(context);
    // Without a navigator there is nowhere to go, and a set mark means that an earlier tap is
    // still being served.
    if (!nav || KidModeMark::on(nav, kKidLaunchMark))
        co_return;
    KidModeMark mark(nav, kKidLaunchMark);
    QPointer<QWidget> ctx(context);
    QPointer<app::Navigator> navigator(nav);
    QPointer<SharedPhoneBoundary> boundary(SharedPhoneBoundary::of(context));
    // Language and motion are read before the first wait, while the context is certain to exist.
    const bool af = kidModeAfrikaans(context);
    const bool reduceMotion = platform::reduceMotion();
    // Compared again after each dialog: a different number means the session scope changed while
    // the question was open, and the answer no longer belongs to it.
    const int revision = SessionScopeChanges::revision();

    auto ask = kidModeProtectionDialog(context);
    const std::optional<bool> protection = co_await std::move(ask);
    if (!protection || !ctx || SessionScopeChanges::revision() != revision)
        co_return;

    std::exception_ptr failure;
    bool pinRequired = false;
    // Shown before the session is touched, so the wait happens under the rocket.
    std::shared_ptr<KidLaunchOverlay> overlay =
        KidLaunchOverlay::show(navigator, childName, reduceMotion);
    try {
        SharedPhoneEnterOptions enter;
        enter.useParentPin = *protection;
        enter.cloud = kidModeCloud(ctx);
        auto run = runEnter(options, familyId, playerId, std::move(enter));
        co_await std::move(run);
    } catch (...) {
        // A handler may not contain co_await, so the exception is only stored here and the PIN
        // dialog runs after the block.
        failure = std::current_exception();
        // Counts only when a PIN was chosen. The same code after a one-tap choice is treated as an
        // ordinary failure.
        pinRequired = *protection && isFamilyCode(failure, QStringLiteral("PARENT_PIN_REQUIRED"));
    }
    if (pinRequired) {
        // The family has no parent PIN yet: set one and try once more with it.
        failure = nullptr;
        // The dialog needs the window to itself; a new overlay is shown once the PIN is set.
        overlay->close();
        if (!ctx)
            co_return;
        auto setup = parentPinDialog(ctx, true);
        std::optional<QString> pin = co_await std::move(setup);
        if (!pin || !ctx || SessionScopeChanges::revision() != revision)
            co_return;
        overlay = KidLaunchOverlay::show(navigator, childName, reduceMotion);
        try {
            SharedPhoneEnterOptions enter;
            enter.useParentPin = true;
            enter.pin = std::move(pin);
            enter.cloud = kidModeCloud(ctx);
            auto run = runEnter(options, familyId, playerId, std::move(enter));
            co_await std::move(run);
        } catch (...) {
            // This attempt does not look for a missing PIN again, so the question cannot repeat in
            // a loop.
            failure = std::current_exception();
        }
    }
    if (failure) {
        overlay->close();
        // The notice goes to the navigator, since moving to the login may take the context's page
        // away.
        if (isFamilyCode(failure, QStringLiteral("SHARED_PHONE_SIGNED_OUT"))) {
            // The parent's sign-in could not be put back: only signing in again is left.
            if (boundary)
                boundary->toLogin();
            if (navigator)
                kidModeNotice(navigator, enterFailureMessage(failure, af));
            co_return;
        }
        if (ctx)
            kidModeNotice(ctx, enterFailureMessage(failure, af));
        co_return;
    }
    // The session was entered, but there are no pages left to replace, so only the overlay is put
    // away.
    if (!navigator) {
        overlay->close();
        co_return;
    }
    // The home replaces every page, the scene's too; the scene fades out over it as it launches.
    QPointer<QWidget> fade = kidModeFadeIn(navigator, overlay->scene(), reduceMotion);
    navigator->pushScreenAndRemoveAll(
        QStringLiteral("PlayerModeScreen"),
        kidModeHomeOptions(familyId, playerId, childName, options.learningIntent));
    // The new home can land above the fading scene, so the scene is lifted back to the top.
    if (fade)
        fade->raise();
    overlay->complete();
}

// Finds out whether a PIN is needed, asks for it, unlocks the parent's session and confirms it
// from storage before opening the dashboard. Leaving the PIN dialog keeps the child in Kid Mode
// without a notice. A throw at one of these steps lands in the same handler, and the end of the
// function chooses between a notice alone and the sign-in page with a notice.
QCoro::Task<void> exitSharedPhone(QWidget* context, ExitSharedPhoneOptions options) {
    app::Navigator* nav = app::Navigator::of(context);
    if (!nav || KidModeMark::on(nav, kParentReturnMark))
        co_return;
    KidModeMark mark(nav, kParentReturnMark);
    QPointer<QWidget> ctx(context);
    QPointer<app::Navigator> navigator(nav);
    QPointer<SharedPhoneBoundary> boundary(SharedPhoneBoundary::of(context));
    const bool af = kidModeAfrikaans(context);
    const bool reduceMotion = platform::reduceMotion();
    // Fetched before the first wait, because finding it needs the context.
    const std::shared_ptr<ParentCloudSession> cloud = kidModeCloud(context);

    std::exception_ptr failure;
    bool signedOutAfter = false;
    std::shared_ptr<KidLaunchOverlay> overlay;
    try {
        bool required = true;
        if (options.requiresParentPin) {
            auto ask = options.requiresParentPin();
            required = co_await std::move(ask);
        } else {
            auto ask = SharedPhoneSession::requiresParentPin();
            required = co_await std::move(ask);
        }
        if (!ctx)
            co_return;
        std::optional<QString> pin;
        // When no PIN is needed `pin` stays empty and the unlock step receives no value.
        if (required) {
            auto dialog = parentPinDialog(ctx, false);
            pin = co_await std::move(dialog);
            if (!pin)
                co_return;
        }
        if (!navigator)
            co_return;
        // Comes after the PIN dialog, so the rocket does not cover the question and a cancelled
        // return shows no launch.
        overlay = KidLaunchOverlay::show(
            navigator, kidModeText(QStringLiteral("your parent account"), af), reduceMotion, true);
        if (options.unlock) {
            auto run = options.unlock(std::move(pin));
            co_await std::move(run);
        } else {
            SharedPhoneUnlockOptions unlock;
            unlock.firebaseAuth = cloud;
            auto run = SharedPhoneSession::unlock(std::move(pin), std::move(unlock));
            co_await std::move(run);
        }
        // The unlock step returning is not taken as proof; the stored session is read back and
        // must be authenticated.
        SessionStorage storage;
        auto read = storage.read();
        const SessionData session = co_await std::move(read);
        if (!session.isAuthenticated) {
            // Set before the throw, because the handler keeps just the exception and this flag
            // later sends the user to the sign-in.
            signedOutAfter = true;
            throw FamilyRequestException(
                QStringLiteral("Sign in again to return to your parent account."));
        }
        // The running session is loaded anew before the dashboard is opened. Without a caller's
        // hook or a shared manager this step is skipped.
        if (options.reinitialiseSession) {
            auto again = options.reinitialiseSession();
            co_await std::move(again);
        } else if (const std::shared_ptr<SessionManager> manager =
                       SessionRuntime::sharedManager()) {
            auto again = manager->initialize();
            co_await std::move(again);
        }
        if (navigator) {
            const QString slug = session.franchiseId.trimmed();
            // A slug of blanks counts as no franchise: "  " trims to empty and gives nullopt,
            // while " north " gives "north".
            const std::optional<QString> franchise =
                slug.isEmpty() ? std::nullopt : std::optional<QString>(slug);
            // The rocket flies back over the dashboard as it comes in.
            QPointer<QWidget> fade =
                kidModeFadeIn(navigator, overlay ? overlay->scene() : nullptr, reduceMotion);
            // Without a boundary the static default opens the dashboard, so the return works
            // outside one too.
            if (boundary)
                boundary->toParentDashboard(navigator, franchise.has_value(), franchise);
            else
                SharedPhoneBoundary::defaultParentDashboard(navigator, franchise);
            if (fade)
                fade->raise();
        }
        // Also runs when the navigator has gone, so the overlay is finished either way.
        if (overlay)
            overlay->complete();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Still null when the PIN check or the dialog failed, as the overlay is shown after them.
    if (overlay)
        overlay->close();
    if (signedOutAfter) {
        // The vault is already cleared: leave the disconnected Kid Mode home for the sign-in.
        if (boundary)
            boundary->toLogin();
        else if (navigator)
            navigator->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
    }
    // Comes after the move to the sign-in page and hangs on the navigator, which does not depend
    // on the page that was left.
    if (navigator)
        kidModeNotice(navigator, sharedPhoneReturnMessage(failure, af));
}

} // namespace tessaly::family
