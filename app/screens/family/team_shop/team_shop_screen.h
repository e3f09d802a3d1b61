#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/features/family/team_shop/team_shop_controller.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/arcade/store_catalogue.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tessaly::family {

class FamilyRepository;
class KidCosmicShelf;
class KidShopWallets;
class TeamRewardEditor;
class TeamShopRazurLooks;
class TeamStockSheet;
class ZovuShell;

// Loads the child's arcade store catalogue.
using TeamShopStoreLoader = std::function<QCoro::Task<arcade::StoreCatalogue>()>;

// What the opener gives the shop, fixed for its life. Exactly one of `parent` and `child` is set.
struct TeamShopScreenArguments {
    std::shared_ptr<FamilyRepository> repository;
    // "/team-shop" below "/player" on a child's device; TeamShopController::parentPath(family)
    // below "/families" for a parent.
    QString path;
    bool parent = false;
    bool child = false;
    std::optional<arcade::DodarAderur> wallet;
    std::optional<qint64> xp;
    std::optional<QString> arcadeId;
    TeamShopStoreLoader loadStore;
    bool ownsRepository = false;
    // Open the reward editor once, after the first load that leaves the shop actionable.
    bool openEditor = false;
    std::optional<Json> templateReward;
    std::function<void()> onRazurStore;
    std::function<void()> onChanged;
};

inline constexpr ui::ScreenArgumentKey<TeamShopScreenArguments> kTeamShopArguments{
    "teamShopArguments"};

// "TeamShopScreen", pushed by name with kTeamShopArguments.
void registerTeamShopScreens(ui::ScreenRegistry& registry);

// The family's Team shop: a parent's managing view ("My Team’s shop": budget, own rewards,
// the ready-made collection, orders to review) or a child's candyshop (wallets, Zovu treats,
// Razur looks, XP discoveries, own orders). It renders the controller's state afresh on every
// change; dialogs, sheets and the editor follow the controller's details counter while open.
class TeamShopScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAllGoodies = QStringLiteral("All goodies");
    static inline const QString kZovuTreats = QStringLiteral("Zovu treats");
    static inline const QString kRazurLooks = QStringLiteral("Razur looks");
    static inline const QString kXpDiscoveries = QStringLiteral("XP discoveries");

    // `components` draw the child's looks on its shelves.
    TeamShopScreen(TeamShopScreenArguments arguments, const QString& languageCode,
                   widgets::LearnerComponentServices components = {}, QWidget* parent = nullptr);
    ~TeamShopScreen() override;

    TeamShopController& controller() const { return *controller_; }
    const TeamShopScreenArguments& arguments() const { return arguments_; }
    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter);
    QScrollArea* scrollArea() const { return scroll_; }
    QToolButton* refreshButton() const { return refresh_; }
    // The child's Razur looks; null in the parent's view.
    TeamShopRazurLooks* looks() const { return looks_; }

    // The status line of an order ("Waiting for approval", ...), in English.
    static QString orderStatusLine(const QString& status);
    // The child's main button label for an item, in English.
    static QString childButtonLabel(const Json& item, const Json& shop, bool loading,
                                    bool requested);

    // Rebuilds the page from the state now (it also follows the controller by itself).
    void rebuild();
    // Rebuilds on the next turn of the event loop, once for any number of changes; a control
    // that changes the state is never deleted inside its own click.
    void scheduleRebuild();

private:
    void refreshAll();
    void scrollToTop();
    void addHeader(QVBoxLayout* column);
    void addParentChips(QVBoxLayout* column);
    void addRewards(QVBoxLayout* column);
    void addGoodies(QVBoxLayout* column);
    void addOrders(QVBoxLayout* column);
    QWidget* itemTile(const Json& item, const QSet<QString>& requested);
    QWidget* offerTile(const TeamRewardOffer& offer);
    QWidget* orderCard(const Json& order);

    // The child's wallets header, the Razur looks shelves and their state.
    QWidget* walletsBlock();
    QWidget* shelfBlock(bool unlocks);
    void startLooks();
    void refreshLooks();
    bool looksLoading() const;
    bool looksFailed() const;
    void retryLooks();

    friend QCoro::Task<std::optional<Json>> teamShopConfirmBuy(QPointer<TeamShopScreen>, Json);
    friend QCoro::Task<std::optional<TeamStockChoice>> teamShopChooseStock(QPointer<TeamShopScreen>,
                                                                           TeamRewardOffer);
    friend QCoro::Task<bool> teamShopConfirmArchive(QPointer<TeamShopScreen>, Json);
    friend QCoro::Task<std::optional<Json>> teamShopEditReward(QPointer<TeamShopScreen>,
                                                               std::optional<Json>);

    bool canSaveReward(const std::optional<Json>& reward) const;
    QString rewardBlockedMessage() const;
    QString t(const QString& key) const;
    QString f(const QString& key, const QList<QPair<QString, QString>>& values) const;

    TeamShopScreenArguments arguments_;
    widgets::LearnerComponentServices components_;
    TeamShopController* controller_ = nullptr;
    TeamShopRazurLooks* looks_ = nullptr;
    // Kept across rebuilds: a shelf keeps how many goodies it shows.
    KidShopWallets* wallets_ = nullptr;
    KidCosmicShelf* razurShelf_ = nullptr;
    KidCosmicShelf* xpShelf_ = nullptr;
    QString filter_ = kAllGoodies;
    bool afrikaans_ = false;
    ZovuShell* shell_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QTimer rebuildTimer_;
    QPointer<TeamRewardEditor> editor_;
    QPointer<TeamStockSheet> stockSheet_;
};

} // namespace tessaly::family
