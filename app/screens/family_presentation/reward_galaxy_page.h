#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/family_presentation/reward_galaxy_tiles.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/player_portrait.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace tessaly::family {

class KidAppearanceController;
class PlayerRepository;
class RewardGalaxy;

inline const QString kRewardGalaxyPage = QStringLiteral("RewardGalaxyPage");

// The reward galaxy on a paired child's device until the Zovu hub hosts it: the Zovu home's
// family rewards, the child's wallet from its rewards account, the store's looks. Asking for a
// family reward opens the hub, which sends those requests.
class RewardGalaxyPage : public QWidget {
    Q_OBJECT
public:
    explicit RewardGalaxyPage(const widgets::LearnerComponentServices& services,
                              QWidget* parent = nullptr);
    ~RewardGalaxyPage() override;

private:
    async::OwnedTask load();
    void showGalaxy();

    widgets::LearnerComponentServices services_;
    std::unique_ptr<PlayerRepository> repository_;
    KidAppearanceController* appearance_ = nullptr;
    RewardGalaxyHome home_;
    QString playerId_;
    QVBoxLayout* body_;
    QLabel* status_;
    RewardGalaxy* galaxy_ = nullptr;
};

void registerRewardGalaxyPage(ui::ScreenRegistry& registry);

} // namespace tessaly::family
