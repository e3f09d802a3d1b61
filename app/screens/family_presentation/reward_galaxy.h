#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/family_presentation/reward_galaxy_tiles.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tessaly::family {

// What the owner (the child's Zovu hub) gives the galaxy; read again on every change.
struct RewardGalaxyInput {
    QList<Json> familyRewards;
    std::optional<qint64> zovuBalance;
    bool canAct = false;
    bool zovuBalanceStale = false;
    QSet<QString> requestedRewardIds;
    std::optional<arcade::DodarAderur> wallet;
    std::optional<QString> razurText;
    std::function<QCoro::Task<QList<arcade::ArcadeCosmetic>>()> loadStoreItems;
    // Buys the item or, when owned, uses it; fails when the server does not confirm.
    std::function<QCoro::Task<void>(arcade::ArcadeCosmetic)> onChooseRazur;
    std::function<QCoro::Task<void>(Json)> onRequestFamily;
};

// The child's reward list: the parent's family rewards for Raviz and the store's Razur items,
// one grid, each tile with what it costs and one button to ask for it, buy it or use it. Its
// texts are English in both languages. A change of the session scope empties it for good.
class RewardGalaxy : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPage = 24;

    RewardGalaxy(const widgets::LearnerComponentServices& services, RewardGalaxyInput input,
                 QWidget* parent = nullptr);
    ~RewardGalaxy() override;

    void setInput(RewardGalaxyInput input);
    const RewardGalaxyInput& input() const { return input_; }

    bool current() const;
    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter);
    int visibleCount() const { return visibleCount_; }
    void showMore();
    bool busy() const { return busy_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<arcade::ArcadeCosmetic>& storeItems() const { return storeItems_; }
    // Every tile under the current filter (the first visibleCount are shown).
    QList<RewardGalaxyTile> tiles() const;
    int columns() const;

    void load();
    void choose(const RewardGalaxyTile& tile);

Q_SIGNALS:
    void rebuilt();

private:
    async::OwnedTask runLoad();
    async::OwnedTask runChoose(RewardGalaxyTile tile);
    void invalidate();
    void rebuild();
    QWidget* buildTile(const RewardGalaxyTile& tile);

    widgets::LearnerComponentServices services_;
    RewardGalaxyInput input_;
    QList<arcade::ArcadeCosmetic> storeItems_;
    QString filter_ = QStringLiteral("All");
    int visibleCount_ = kPage;
    bool busy_ = false;
    bool loading_ = false;
    std::optional<QString> error_;
    int revision_;
    bool disposed_ = false;
    QVBoxLayout* holder_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace tessaly::family
