/*
 * Hosts the arcade hub in two kinds of page and registers a builder for each. ArcadeScreen
 * resolves its player, tab and arguments into a route, turns that into hub inputs, adds music when
 * the services offer it, and resolves again when the remembered player changes. Its exit runs in
 * stages: leave() sets leaving_, runLeave() waits for the audio to close, then a queued step pops
 * the page. ArcadeHubPage has no audio of its own, so its exit pops at once.
 */
#include "app/screens/gamification/arcade/arcade_screen.h"

#include "app/core/detach.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/game_audio_controller.h"
#include "app/screens/gamification/arcade/arcade_platform_screen.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::arcade {

ArcadeScreen::ArcadeScreen(std::shared_ptr<const ArcadeHubServices> services,
                           std::optional<ArcadeRoutePlayer> player, QString initialTab,
                           std::optional<QVariantMap> arguments, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), player_(std::move(player)),
      initialTab_(std::move(initialTab)), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("arcade-screen"));
    // Has to come before the route is resolved, since that step reads through currentPlayer.
    if (!services_ || !services_->currentPlayer)
        throw ArcadeArgumentError(QStringLiteral("The Arcade hub needs its links."));
    route_ =
        resolveArcadeRoute(player_, arguments_, initialTab_, services_->currentPlayer->value());
    ArcadeHubInputs inputs = arcadeRouteHubInputs(route_, arguments_);
    // The hub keeps this callback, so it holds a guarded pointer that turns null once the screen
    // is destroyed.
    QPointer<ArcadeScreen> self(this);
    inputs.onExit = [self] {
        if (self)
            self->leave();
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    hub_ = new ArcadePlatformScreen(services_, std::move(inputs), this);
    column->addWidget(hub_);
    // Only a screen without a player of its own follows the remembered one; a given player stays
    // fixed.
    if (!route_.ownPlayer)
        connect(services_->currentPlayer.get(), &CurrentArcadePlayer::changed, this,
                &ArcadeScreen::rememberedChanged);

    if (services_->audio && services_->preferences) {
        const std::shared_ptr<play::ArcadeAudioService> audio = services_->audio();
        if (audio) {
            // The callbacks hold the service by shared pointer, so it lives at least as long as
            // the controller. Without a service or preferences audio_ stays null, which the other
            // methods check for.
            audio_ = new play::GameAudioController(
                [audio](QString cue) { return audio->playLessonCue(std::move(cue)); },
                [audio] { return audio->playArcadeHomeMusic(); }, QStringLiteral("arcade.audio"),
                [audio] { return audio->stopMusic(); }, services_->preferences, true, this);
            async::detach(QStringLiteral("arcade.audio.load"), audio_->load());
        }
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                resumed_ = state == Qt::ApplicationActive;
                followApplication();
            });
}

ArcadeScreen::~ArcadeScreen() {
    // Runs before QWidget's destructor deletes the controller as a child.
    if (audio_)
        audio_->dispose();
}

void ArcadeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followApplication();
    // A route that fell back to the remembered player has nothing new to store, and remembered_
    // keeps later shows from storing again.
    if (remembered_ || !route_.ownPlayer)
        return;
    remembered_ = true;
    // After the first frame, while still shown.
    QPointer<ArcadeScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        // The event loop may have hidden the screen or started its exit before this runs, so both
        // are checked again.
        if (self && self->isVisible() && !self->leaving_)
            self->services_->currentPlayer->remember(self->route_.player);
    });
}

void ArcadeScreen::followApplication() {
    if (audio_ && !audio_->closed())
        async::detach(QStringLiteral("arcade.audio.active"),
                      audio_->setActive(resumed_ && !leaving_ && isVisible()));
}

void ArcadeScreen::rememberedChanged() {
    // Checked again because route_ is replaced below, while the connection was decided by the
    // first route.
    if (route_.ownPlayer || leaving_)
        return;
    route_ =
        resolveArcadeRoute(player_, arguments_, initialTab_, services_->currentPlayer->value());
    ArcadeHubInputs inputs = arcadeRouteHubInputs(route_, arguments_);
    QPointer<ArcadeScreen> self(this);
    // The inputs are built afresh, so the exit has to be attached again.
    inputs.onExit = [self] {
        if (self)
            self->leave();
    };
    hub_->setInputs(std::move(inputs));
}

void ArcadeScreen::leave() {
    app::Navigator* nav = app::Navigator::of(this);
    if (leaving_ || !nav || !nav->canPop())
        return;
    // Set before the task starts, so a second tap while the audio is closing returns early instead
    // of popping twice.
    leaving_ = true;
    async::detach(QStringLiteral("arcade.leave"), runLeave(QPointer<ArcadeScreen>(this)));
}

QCoro::Task<void> ArcadeScreen::runLeave(QPointer<ArcadeScreen> self) {
    if (self && self->audio_) {
        auto close = self->audio_->close();
        co_await std::move(close);
    }
    // The screen may have been destroyed while the close was awaited.
    if (!self)
        co_return;
    QTimer::singleShot(0, self, [self] {
        if (!self)
            return;
        app::Navigator* nav = app::Navigator::of(self);
        QWidget* top = nav ? nav->currentPage() : nullptr;
        // Pops only if this screen is still the current page or sits inside it; otherwise a page
        // opened meanwhile would be closed instead.
        if (top && (top == self || top->isAncestorOf(self)))
            nav->pop();
    });
}

ArcadeHubPage::ArcadeHubPage(std::shared_ptr<const ArcadeHubServices> services,
                             ArcadeHubInputs inputs, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("arcade-hub-page-holder"));
    QPointer<ArcadeHubPage> self(this);
    // Replaces whatever exit the given inputs carried.
    inputs.onExit = [self] {
        app::Navigator* nav = self ? app::Navigator::of(self) : nullptr;
        QWidget* top = nav ? nav->currentPage() : nullptr;
        if (top && (top == self || top->isAncestorOf(self)))
            nav->pop();
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    hub_ = new ArcadePlatformScreen(std::move(services), std::move(inputs), this);
    column->addWidget(hub_);
}

void registerArcadeHubScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("ArcadeScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                     std::optional<QVariantMap> arguments;
                     const QVariant given = o.value(QStringLiteral("arguments"));
                     // Anything but a map leaves the arguments absent, which differs from an empty
                     // map being given.
                     if (given.typeId() == QMetaType::QVariantMap)
                         arguments = given.toMap();
                     QString tab = o.value(QStringLiteral("initialTab")).toString();
                     if (tab.isEmpty())
                         tab = QStringLiteral("games");
                     return new ArcadeScreen(c.service(kArcadeHubServices), givenArcadePlayer(o),
                                             std::move(tab), std::move(arguments));
                 });
    registry.addPushedOnly(QStringLiteral("ArcadePlatformScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               return new ArcadeHubPage(c.service(kArcadeHubServices),
                                                        arcadeHubInputsFromOptions(o));
                           });
}

} // namespace tessaly::arcade
