#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/family_core/player_devices.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QScrollArea;
class QTimer;

namespace tessaly::family {

class FamilyRepository;
class ZovuCardGroup;

// A family client for the devices page to use (and close) instead of its own.
inline constexpr ui::ScreenArgumentKey<std::shared_ptr<FamilyRepository>> kDevicesRepository{
    "repository"};

struct PlayerDevicesInput {
    QString familyId;
    QString playerId;
    QString playerName;
    std::shared_ptr<FamilyRepository> repository; // none: a new one over "/families"
    bool issueCode = false; // create a login code after the first load when pairing is enabled
};

// The parent's page of one child's own devices: lists the devices signed in as the child,
// removes a device's access, and issues a one-use login code shown as digits and a QR image.
// One action runs at a time; a result lands only for the current generation, and a change of
// the signed-in scope ends the page in a final "account changed" state.
class PlayerDevicesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlayerDevicesScreen(PlayerDevicesInput input, const QString& languageCode = {},
                                 QWidget* parent = nullptr);
    ~PlayerDevicesScreen() override;

    bool busy() const { return busy_; }
    bool accountChanged() const { return accountChanged_; }
    bool foreground() const { return foreground_; }
    bool pairingEnabled() const { return pairingEnabled_; }
    const std::optional<PlayerPairingCode>& pairing() const { return pairing_; }
    const QList<PlayerDevice>& devices() const { return devices_; }
    const std::optional<QString>& error() const { return error_; }
    ZovuCardGroup* cardGroup() const { return group_; }

    // The page's path below the base: "/<family>/players/<player>", each id percent-encoded.
    static QString pathFor(const QString& familyId, const QString& playerId);

private:
    enum class Action { Load, LoadMore, Add, Cancel, Remove };

    FamilyRepository& api();
    async::OwnedTask run(Action action, PlayerDevice device = {});
    void showCode(PlayerPairingCode record);
    async::OwnedTask remove(PlayerDevice device);
    QCoro::Task<bool> askRemove(QString deviceName);
    void changed();
    void applicationStateChanged(Qt::ApplicationState state);
    void render();
    QWidget* buildBody();
    QString t(const QString& english) const;

    PlayerDevicesInput input_;
    std::shared_ptr<FamilyRepository> api_;
    QString path_;
    QList<PlayerDevice> devices_;
    std::optional<PlayerPairingCode> pairing_;
    std::optional<QString> devicesCursor_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool accountChanged_ = false;
    bool foreground_ = true;
    bool pairingEnabled_ = false;
    bool issueAfterLoad_ = false;
    int generation_ = 0;
    bool afrikaans_ = false;
    QTimer* expiry_ = nullptr;
    ZovuCardGroup* group_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> body_;
};

} // namespace tessaly::family
