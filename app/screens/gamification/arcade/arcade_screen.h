#pragma once

#include "app/features/gamification/arcade/platform/services/arcade_hub_services.h"
#include "app/screens/gamification/arcade/arcade_hub_options.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

namespace tessaly::ui {
class ScreenRegistry;
}
namespace tessaly::play {
class GameAudioController;
}

namespace tessaly::arcade {

class ArcadePlatformScreen;

// The screen behind "/arcade" and the student dashboard's arcade doors: shows the hub for the
// player it was given (else the player the route last opened, else the guest) with the arcade's
// music, and leaves one route back. `arguments` holds the route's tab, flags and callbacks.
class ArcadeScreen : public QWidget {
    Q_OBJECT
public:
    ArcadeScreen(std::shared_ptr<const ArcadeHubServices> services,
                 std::optional<ArcadeRoutePlayer> player, QString initialTab,
                 std::optional<QVariantMap> arguments, QWidget* parent = nullptr);
    ~ArcadeScreen() override;

    const ArcadeScreenRoute& route() const { return route_; }
    ArcadePlatformScreen* hub() const { return hub_; }
    bool leaving() const { return leaving_; }
    play::GameAudioController* audio() const { return audio_; }

    // The hub's exit: stops the music and goes back one route; nothing when it cannot.
    void leave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runLeave(QPointer<ArcadeScreen> self);
    void rememberedChanged();
    void followApplication();

    std::shared_ptr<const ArcadeHubServices> services_;
    std::optional<ArcadeRoutePlayer> player_;
    QString initialTab_;
    std::optional<QVariantMap> arguments_;
    ArcadeScreenRoute route_;
    ArcadePlatformScreen* hub_ = nullptr;
    play::GameAudioController* audio_ = nullptr;
    bool leaving_ = false;
    bool resumed_ = true;
    bool remembered_ = false;
};

// The page of a hub pushed by its name (the Kid Mode home's): the hub, whose exit closes this
// page.
class ArcadeHubPage : public QWidget {
    Q_OBJECT
public:
    ArcadeHubPage(std::shared_ptr<const ArcadeHubServices> services, ArcadeHubInputs inputs,
                  QWidget* parent = nullptr);
    ArcadePlatformScreen* hub() const { return hub_; }

private:
    ArcadePlatformScreen* hub_ = nullptr;
};

// "ArcadeScreen" (the route's) and "ArcadePlatformScreen" (pushed by the Kid Mode home).
void registerArcadeHubScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade
