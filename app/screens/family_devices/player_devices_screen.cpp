/*
 * Shows a parent the devices signed in as one child and rebuilds the page body from the member
 * fields whenever they change. Buttons start run(), which sends one request, stores what comes
 * back and calls render(); removing a device goes through a dialog first. generation_ ties an
 * answer to the action that asked for it, and changed() raises it so that answers still under way
 * are dropped. A single-shot timer takes a login code away when it expires.
 */
#include "app/screens/family_devices/player_devices_screen.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/family_devices_copy.h"
#include "app/features/family_core/family_repository.h"
#include "app/screens/family_devices/devices_glyphs.h"
#include "app/screens/family_devices/pairing_qr_painter.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_task.h"
#include "app/ui/tessaly_copy.h"
#include "app/widgets/modal_layer.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace tessaly::family {
namespace {

const QColor kDevicesAccent = QColor::fromRgba(0xFFB6A0FF);

// Slashes and question marks are encoded too, so an id stays one path segment: "a/b" becomes
// "a%2Fb".
QString encodedSegment(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QLabel* devicesLabel(const QString& text, const char* name, const QString& style, QWidget* parent) {
    return bits::namedPlainLabel(text, QString::fromLatin1(name), style, parent);
}

QPushButton* devicesButton(const QString& text, const char* name, bool filled, QWidget* parent) {
    return bits::pillButton(text, QString::fromLatin1(name), filled, bits::PillLook{}, parent);
}

// The remove dialog over the page: answer 1 removes, 0 or none keeps the device.
class RemoveDeviceLayer : public support::ModalLayer {
public:
    // The options come from a lambda called on the spot, because the base class needs them before
    // this constructor's body runs.
    RemoveDeviceLayer(QWidget* page, QString title, QString text, QString cancel, QString remove)
        : support::ModalLayer(page, [] {
              support::ModalLayerOptions o;
              o.barrier = QColor(0, 0, 0, 138);
              o.barrierDismisses = true;
              o.escapeDismisses = true;
              return o;
          }()) {
        box_ = new QFrame(this);
        box_->setObjectName(QStringLiteral("remove-device-dialog"));
        box_->setStyleSheet(QStringLiteral("QFrame#remove-device-dialog { background: #20283D; "
                                           "border: 1px solid #3C4860; border-radius: 22px; }"));
        auto* column = new QVBoxLayout(box_);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        column->addWidget(devicesLabel(title, "remove-device-title",
                                       QStringLiteral("color: #F5F6FF; font-size: 19px; "
                                                      "font-weight: 800;"),
                                       box_));
        column->addWidget(devicesLabel(text, "remove-device-text",
                                       QStringLiteral("color: #BCC6D9; font-size: 15px;"), box_));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* no = devicesButton(cancel, "remove-device-cancel", false, box_);
        auto* yes = devicesButton(remove, "remove-device-confirm", true, box_);
        row->addWidget(no);
        row->addWidget(yes);
        column->addLayout(row);
        QObject::connect(no, &QPushButton::clicked, this, [this] { finish(0); });
        QObject::connect(yes, &QPushButton::clicked, this, [this] { finish(1); });
    }

protected:
    void placeContent() override {
        // Keeps 16 pixels free on both sides of a narrow page: a width of 360 gives 328, and from
        // 472 upwards the box stays at 440.
        const int w = std::min(440, width() - 32);
        // The wrapped labels make the height depend on the width. heightForWidth() is not positive
        // when a layout has no such dependence, and the size hint is used then.
        const int h =
            box_->heightForWidth(w) > 0 ? box_->heightForWidth(w) : box_->sizeHint().height();
        box_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
    bool onContent(const QPoint& point) const override { return box_->geometry().contains(point); }

private:
    QFrame* box_ = nullptr;
};

} // namespace

// Ids "f 1" and "p/2" give "/f%201/players/p%2F2". run() appends the pairing and device parts to
// this path.
QString PlayerDevicesScreen::pathFor(const QString& familyId, const QString& playerId) {
    return u'/' + encodedSegment(familyId) + QStringLiteral("/players/") + encodedSegment(playerId);
}

// input_ is declared before api_ and so is initialised first; the repository is then moved out of
// it. From here on input_.repository is null and api_ is the pointer to use.
PlayerDevicesScreen::PlayerDevicesScreen(PlayerDevicesInput input, const QString& languageCode,
                                         QWidget* parent)
    : QWidget(parent), input_(std::move(input)), api_(std::move(input_.repository)) {
    setObjectName(QStringLiteral("PlayerDevicesScreen"));
    ui::opensInLanguage(this, languageCode);
    path_ = pathFor(input_.familyId, input_.playerId);
    group_ = new ZovuCardGroup(this);
    expiry_ = new QTimer(this);
    expiry_->setSingleShot(true);
    // Dropping the record is enough to take the code off the page, since buildBody() draws the
    // panel only while pairing_ is set.
    connect(expiry_, &QTimer::timeout, this, [this] {
        pairing_.reset();
        render();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The family backdrop shows through the list.
    scroll_ = bits::backdropScroll(QStringLiteral("player-devices-scroll"),
                                   QStringLiteral("player-devices-body"));

    // Has to be known before the shell title and the first render() below, because t() chooses the
    // language by this flag.
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();
    ZovuShellOptions shell;
    shell.title = t(QStringLiteral("Child login & devices"));
    shell.body = scroll_;
    shell.showBack = true;
    shell.maxContentWidth = 980;
    auto* frame = new ZovuShell(std::move(shell), this);
    layout->addWidget(frame);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &PlayerDevicesScreen::applicationStateChanged);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &PlayerDevicesScreen::changed);
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        // The title label belongs to the shell and outlives a render(), so it is found by name and
        // changed in place. The body needs no such step, being built anew.
        if (auto* title = findChild<QLabel*>(QStringLiteral("zovu-shell-title")))
            title->setText(t(QStringLiteral("Child login & devices")));
        render();
    });
    render();
    // Set before the load starts, because run() reads it when that load ends.
    issueAfterLoad_ = input_.issueCode;
    ui::runOn(this, run(Action::Load));
}

// Closes the client even when the caller supplied it. The cards are child widgets that the QWidget
// destructor deletes after this body, so the group is disposed of while they still exist.
PlayerDevicesScreen::~PlayerDevicesScreen() {
    expiry_->stop();
    if (api_)
        api_->close();
    group_->dispose();
}

QString PlayerDevicesScreen::t(const QString& english) const {
    return familyDevicesText(english, afrikaans_);
}

// Makes the client on first use. run() calls this before it hands api_ itself to the loading and
// pairing functions, which would otherwise get a null pointer.
FamilyRepository& PlayerDevicesScreen::api() {
    if (!api_)
        api_ = std::make_shared<FamilyRepository>();
    return *api_;
}

// States other than active all count as background, so moving between them does not rebuild the
// page. A login code is left out of the body meanwhile, but pairing_ and its timer carry on: a
// code that has not expired by the time the application is active again reappears.
void PlayerDevicesScreen::applicationStateChanged(Qt::ApplicationState state) {
    const bool foreground = state == Qt::ApplicationActive;
    if (foreground == foreground_)
        return;
    foreground_ = foreground;
    render();
}

// Carries one action from request to redraw. A call made while another action runs, or after the
// account changed, is dropped and not queued. Where the generation no longer matches, the
// coroutine leaves without touching busy_, since changed() has already reset it.
async::OwnedTask PlayerDevicesScreen::run(Action action, PlayerDevice device) {
    if (accountChanged_ || busy_)
        co_return;
    const int generation = ++generation_;
    // Set before the first suspension, so a second click finds it; the render() below also draws
    // the buttons disabled.
    busy_ = true;
    error_.reset();
    render();
    // Requests hold the repository's shared state, never the page; results land only here,
    // while the page lives and the generation is current.
    FamilyRepository& client = api();
    try {
        switch (action) {
        case Action::Load:
        case Action::LoadMore: {
            const bool more = action == Action::LoadMore;
            // Left empty, this asks for the first page; LoadMore passes the cursor kept from the
            // answer before.
            std::optional<QString> after;
            if (more)
                after = devicesCursor_;
            auto load = loadPlayerDevices(api_, path_, after);
            PlayerDevicesLoad answer = co_await std::move(load);
            if (generation != generation_)
                co_return;
            pairingEnabled_ = answer.pairingEnabled;
            // LoadMore extends the list, while a plain load replaces it. After three pages, a
            // refresh therefore goes back to showing the first page alone.
            if (more)
                devices_.append(answer.page.items);
            else
                devices_ = std::move(answer.page.items);
            // Replaced on both paths, so the cursor belongs to the page fetched last.
            devicesCursor_ = std::move(answer.page.nextCursor);
            break;
        }
        case Action::Add: {
            auto create = issuePlayerPairingCode(api_, path_);
            PlayerPairingCode record = co_await std::move(create);
            if (generation != generation_)
                co_return;
            showCode(std::move(record));
            break;
        }
        case Action::Cancel: {
            // Leaves the switch instead of the coroutine, so that busy_ is still cleared below.
            if (!pairing_)
                break;
            const QString id = pairing_->id;
            auto withdraw = client.request(path_ + QStringLiteral("/pairing/") +
                                               encodedSegment(id) + QStringLiteral("/revoke"),
                                           std::nullopt, Json::object());
            co_await std::move(withdraw);
            if (generation != generation_)
                co_return;
            // Reached only when the request succeeded; after a failure the code stays on the page.
            // The expiry timer may keep running, which does no harm: it would reset an empty
            // pairing_, and showCode() stops it before another code is stored.
            pairing_.reset();
            break;
        }
        case Action::Remove: {
            const QString session = device.sessionId;
            auto revoke = client.request(path_ + QStringLiteral("/devices/") +
                                             encodedSegment(session) + QStringLiteral("/revoke"),
                                         std::nullopt, Json::object());
            // There is no answer to store, so the generation check after the catch blocks is
            // enough here. The list itself is updated by the reload at the end of run().
            co_await std::move(revoke);
            break;
        }
        }
    } catch (const FamilyRequestException& e) {
        // A request that fails after the account changed must not overwrite the message changed()
        // has set.
        if (generation == generation_)
            error_ = familyClientText(e.message(), afrikaans_);
    } catch (...) {
        // The details go to the log even for an outdated generation, while the page shows just a
        // general sentence.
        debugLog(QStringLiteral("[devices] ") + logErrorText(std::current_exception()));
        if (generation == generation_)
            error_ = t(QStringLiteral("Could not update devices. Please try again."));
    }
    // Needed again for a removal and for the error paths, which can arrive here after changed()
    // has put the page in its final state.
    if (generation != generation_)
        co_return;
    // Has to come before the follow-up actions, because run() returns at once while busy_ is set.
    busy_ = false;
    render();
    if (action == Action::Load && issueAfterLoad_) {
        // Only after the first load, and only when the account may issue codes.
        issueAfterLoad_ = false;
        // The flag is used up even if this load failed or pairing is off, so pressing Refresh
        // later does not create a code unasked.
        if (!accountChanged_ && pairingEnabled_)
            ui::runOn(this, run(Action::Add));
    } else if (action == Action::Remove && !accountChanged_) {
        // A fresh first page, which also clears a failed removal's message.
        ui::runOn(this, run(Action::Load));
    }
}

// Replaces the code held so far and sets the timer by the new record. An expiry ten minutes ahead
// gives a delay of 600000 milliseconds; one already past gives a negative difference, which is
// raised to 0.
void PlayerDevicesScreen::showCode(PlayerPairingCode record) {
    expiry_->stop();
    const QDateTime expires = QDateTime::fromString(record.expiresAt, Qt::ISODateWithMs);
    pairing_ = std::move(record);
    // An expiry that cannot be read counts as past: a code is never shown without one.
    const qint64 delay = expires.isValid()
                             ? std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(expires))
                             : 0;
    // QTimer counts milliseconds in an int, roughly 24.8 days at most, so a longer delay is capped
    // instead of overflowing. With 0 the timer fires once control is back in the event loop.
    expiry_->start(int(std::min<qint64>(delay, std::numeric_limits<int>::max())));
}

// Suspends until the dialog is closed. An empty answer does not equal 1, so closing the dialog
// without choosing counts as no.
QCoro::Task<bool> PlayerDevicesScreen::askRemove(QString deviceName) {
    auto* layer = new RemoveDeviceLayer(
        this, t(QStringLiteral("Remove device?")),
        t(QStringLiteral("Only {name} will lose access. Other devices stay signed in."))
            .replace(QStringLiteral("{name}"), deviceName),
        t(QStringLiteral("Cancel")), t(QStringLiteral("Remove device")));
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(wait);
    co_return answer == 1;
}

// The device is taken by value because it is used after the wait. While the dialog is open, a
// render() may delete the button that started this, along with the copy in its handler.
async::OwnedTask PlayerDevicesScreen::remove(PlayerDevice device) {
    auto ask = askRemove(device.deviceName);
    const bool yes = co_await std::move(ask);
    // The account can change while the dialog is open, so this is checked after the wait.
    if (!yes || accountChanged_)
        co_return;
    ui::runOn(this, run(Action::Remove, std::move(device)));
}

// Moves the page to its final state. accountChanged_ is not reset anywhere, so run() refuses
// further actions, and the devices and code of the earlier account are cleared from the fields.
// busy_ is reset here because an interrupted run() leaves without doing it.
void PlayerDevicesScreen::changed() {
    // Raised before the client is closed, so a request that fails because of the closing finds its
    // generation out of date.
    ++generation_;
    if (api_)
        api_->close();
    expiry_->stop();
    accountChanged_ = true;
    devices_.clear();
    pairing_.reset();
    busy_ = false;
    // buildBody() shows a fixed panel in this state and does not read error_, so this text is for
    // callers of error().
    error_ = t(QStringLiteral("Your account changed. Reopen My Family."));
    render();
}

// Swaps in a newly built body and keeps the scroll position. The old body is taken out first
// because setWidget() would delete it at once, and render() often runs inside a click handler of
// one of its buttons. deleteLater() waits until that handler has returned.
void PlayerDevicesScreen::render() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int offset = bar ? bar->value() : 0;
    QWidget* old = scroll_->takeWidget();
    QWidget* body = buildBody();
    scroll_->setWidget(body);
    body_ = body;
    if (old) {
        old->hide(); // taken out of the list, it would still paint until it goes
        old->deleteLater();
    }
    // The bar's range follows the new body's layout, so the offset is put back on the next pass of
    // the event loop. setValue() clamps it, which leaves a page that became shorter at its end.
    // With the bar as context, the call is dropped if the bar is gone.
    if (bar)
        QTimer::singleShot(0, bar, [bar, offset] { bar->setValue(offset); });
}

// Builds the page from the current fields without changing them, so a change to a field shows only
// after another render().
QWidget* PlayerDevicesScreen::buildBody() {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("player-devices-body"));
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 32);
    column->setSpacing(12);

    // Returns early with a single panel and no buttons, which leaves nothing on the page that
    // could start an action.
    if (accountChanged_) {
        auto* panel = new ZovuEmpty(t(QStringLiteral("Your account changed")),
                                    t(QStringLiteral("Reopen Family after signing in.")),
                                    devicesGlyph(DevicesGlyph::Link, kDevicesAccent), body);
        panel->setObjectName(QStringLiteral("player-devices-changed"));
        column->addWidget(panel);
        column->addStretch(1);
        return body;
    }

    // The name goes in after translation, because t() has to be given the fixed English text with
    // its placeholder.
    column->addWidget(
        devicesLabel(t(QStringLiteral("{name}\u2019s own space."))
                         .replace(QStringLiteral("{name}"), input_.playerName),
                     "player-devices-heading",
                     QStringLiteral("color: #F5F6FF; font-size: 25px; font-weight: 800;"), body));
    column->addWidget(devicesLabel(
        t(QStringLiteral("On their device, choose \u201cLogin as student\u201d. One code or QR "
                         "connects just this child.")),
        "player-devices-intro", QStringLiteral("color: #BCC6D9; font-size: 15px;"), body));

    // A message stays through redraws until the next run() clears it.
    if (error_) {
        auto* pause = new ZovuEmpty(t(QStringLiteral("A little pause")), *error_, QIcon(), body);
        pause->setObjectName(QStringLiteral("player-devices-pause"));
        column->addWidget(pause);
    }
    if (busy_)
        column->addWidget(devicesLabel(t(QStringLiteral("Confirming device access\u2026")),
                                       "player-devices-busy",
                                       QStringLiteral("color: #BCC6D9; font-size: 13px;"), body));
    // False until a load has answered, so the button is missing from the first render(). During a
    // reload the last known value still counts.
    if (pairingEnabled_) {
        auto* create = devicesButton(t(QStringLiteral("Create a new login code")),
                                     "player-devices-create", true, body);
        create->setIcon(devicesGlyph(DevicesGlyph::Qr, QColor::fromRgba(0xFF101425)));
        create->setEnabled(!busy_);
        connect(create, &QPushButton::clicked, this, [this] { ui::runOn(this, run(Action::Add)); });
        column->addWidget(create, 0, Qt::AlignLeft);
    }
    // Does not depend on pairingEnabled_: a code already issued stays visible if a later load
    // reports pairing as off.
    if (pairing_ && foreground_) {
        auto* inner = new QWidget;
        auto* code = new QVBoxLayout(inner);
        code->setContentsMargins(0, 0, 0, 0);
        code->setSpacing(12);
        code->addWidget(devicesLabel(t(QStringLiteral("Scan or enter the code")),
                                     "player-devices-code-title",
                                     QStringLiteral("color: #F5F6FF; font-size: 19px; "
                                                    "font-weight: 800;"),
                                     inner));
        auto* qr = new PairingQrView(inner);
        qr->setFixedSize(PairingQrView::kMaxSide, PairingQrView::kMaxSide);
        // The image is made from the record's own qr text and not from the digits shown below it.
        qr->setText(pairing_->qr);
        code->addWidget(qr, 0, Qt::AlignHCenter);
        QLabel* digits = devicesLabel(pairing_->code, "player-devices-code",
                                      QStringLiteral("color: #F5F6FF; font-size: 34px; "
                                                     "font-weight: 800;"),
                                      inner);
        QFont spaced = digits->font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 6);
        digits->setFont(spaced);
        digits->setAlignment(Qt::AlignHCenter);
        digits->setTextInteractionFlags(Qt::TextSelectableByMouse);
        code->addWidget(digits);
        // Fixed wording: the timer goes by the record's expiresAt and not by this number.
        QLabel* note = devicesLabel(t(QStringLiteral("One use \u00b7 expires in 10 minutes")),
                                    "player-devices-code-note",
                                    QStringLiteral("color: #BCC6D9; font-size: 13px;"), inner);
        note->setAlignment(Qt::AlignHCenter);
        code->addWidget(note);
        auto* withdraw = devicesButton(t(QStringLiteral("Cancel pairing code")),
                                       "player-devices-cancel-code", false, inner);
        withdraw->setEnabled(!busy_);
        connect(withdraw, &QPushButton::clicked, this,
                [this] { ui::runOn(this, run(Action::Cancel)); });
        code->addWidget(withdraw, 0, Qt::AlignHCenter);
        auto* panel = new ZovuPanel(inner, kDevicesAccent, 18, body);
        panel->setObjectName(QStringLiteral("player-devices-code-panel"));
        column->addWidget(panel);
    }

    auto* section = new ZovuSection(t(QStringLiteral("Connected devices")), {}, {}, body);
    section->setObjectName(QStringLiteral("player-devices-section"));
    column->addWidget(section);

    // Held back while busy, so the page does not claim there are no devices before the first
    // answer is in.
    if (devices_.isEmpty() && !busy_) {
        auto* empty = new ZovuEmpty(t(QStringLiteral("Their adventures can travel")),
                                    t(QStringLiteral("Create a login code to connect their own "
                                                     "device.")),
                                    devicesGlyph(DevicesGlyph::Device, kDevicesAccent), body);
        empty->setObjectName(QStringLiteral("player-devices-empty"));
        column->addWidget(empty);
    }
    for (const PlayerDevice& device : devices_) {
        // Compared below in its raw form; only the card's label is translated.
        const QString& status = device.status;
        auto* details = new QWidget;
        auto* lines = new QVBoxLayout(details);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(10);
        lines->addWidget(devicesLabel(
            t(QStringLiteral("Removing this device leaves other sessions signed in.")),
            "player-devices-warning", QStringLiteral("color: #BCC6D9; font-size: 14px;"), details));
        // Devices with another status are still listed, but without a way to remove them.
        if (status == u"active") {
            auto* remove = devicesButton(t(QStringLiteral("Remove device")),
                                         "player-devices-remove", false, details);
            remove->setEnabled(!busy_);
            // The handler keeps its own copy, since the reference points into devices_, which a
            // load may replace. this-> is needed because the local button named remove hides the
            // method.
            connect(remove, &QPushButton::clicked, this,
                    [this, device] { ui::runOn(this, this->remove(device)); });
            lines->addWidget(remove, 0, Qt::AlignLeft);
        }
        ZovuExpandableCardOptions card;
        card.id = device.sessionId;
        card.title = device.deviceName;
        card.status = t(status);
        // The group belongs to the page and not to the body, so it is the same object after each
        // rebuild.
        card.group = group_;
        card.icon = devicesGlyph(DevicesGlyph::Device, kDevicesAccent);
        card.details = details;
        card.accent = kDevicesAccent;
        column->addWidget(new ZovuExpandableCard(std::move(card), body));
    }

    // Present even with an empty list or after an error, which makes it the way to try a failed
    // load again.
    auto* refresh =
        devicesButton(t(QStringLiteral("Refresh devices")), "player-devices-refresh", false, body);
    refresh->setEnabled(!busy_);
    connect(refresh, &QPushButton::clicked, this, [this] { ui::runOn(this, run(Action::Load)); });
    column->addWidget(refresh, 0, Qt::AlignLeft);
    // Offered only while a cursor is held, as LoadMore without one would fetch the first page and
    // append it.
    if (devicesCursor_) {
        auto* more =
            devicesButton(t(QStringLiteral("More devices")), "player-devices-more", false, body);
        more->setEnabled(!busy_);
        connect(more, &QPushButton::clicked, this,
                [this] { ui::runOn(this, run(Action::LoadMore)); });
        column->addWidget(more, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    return body;
}

} // namespace tessaly::family
