#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/features/family_team_shop/team_shop_controller.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/arcade/store_catalogue.h"
#include "app/screens/family_team_shop/team_shop_arguments.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QHash>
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
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace tessaly::family {

class FamilyRepository;
class KidCosmicShelf;
class KidShopWallets;
class TeamRewardEditor;
class TeamRewardGrid;
class TeamRewardStack;
class TeamRewardTile;
class TeamShopRazurLooks;
class TeamStockSheet;
class ZovuShell;

// "TeamShopScreen", pushed by name with kTeamShopArguments.
void registerTeamShopScreens(ui::ScreenRegistry& registry);

// The family's Team shop: a parent's managing view ("My Team’s shop": budget, own rewards,
// the ready-made collection, orders to review) or a child's candyshop (wallets, Zovu treats,
// Razur looks, XP discoveries, own orders). On every change of the controller's state it keeps
// each part and card that would be made the same and makes only the others again; dialogs,
// sheets and the editor follow the controller's details counter while open.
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
    static QString childButtonLabel(const TeamShopItem& item, qint64 available, bool loading,
                                    bool requested);

    // Brings the page to the state now (it also follows the controller by itself). Tiles and
    // order cards not on the page yet are made a batch a turn, from the top.
    void rebuild();
    // The tiles and order cards on the page.
    int cardsShown() const { return cardsShown_; }
    // Nothing waits to be made: no rebuild is queued and every card is on the page.
    bool settled() const;

    static constexpr int kCardBatch = 12;
    static constexpr int kCatchUpBatch = 24;
    // Rebuilds on the next turn of the event loop, once for any number of changes; a control
    // that changes the state is never deleted inside its own click.
    void scheduleRebuild();

private:
    void refreshAll();
    void scrollToTop();
    // A tile or an order card, kept from one rebuild to the next while what it is made from
    // stays the same; its buttons follow the state in place.
    enum class CardKind { Item, Offer, Order };
    struct Card {
        CardKind kind = CardKind::Item;
        TeamShopItem item;   // an item card's
        TeamShopOrder order; // an order card's
        std::optional<TeamRewardOffer>
            offer; // the offer it shows, or a ready-made item stocks from
        bool afrikaans = false;
        QPointer<QWidget> widget;
        QPointer<TeamRewardTile> tile;
        QPointer<QPushButton> main;
        QPointer<QPushButton> second;
    };
    // A part of the page's column, kept while its key (all it shows) stays the same.
    struct Part {
        QString key;
        QPointer<QWidget> widget;
    };
    class Pass;

    void addHeader(Pass& pass);
    void addStateLines(Pass& pass);
    void addParentChips(Pass& pass);
    void addRewards(Pass& pass);
    void addGoodies(Pass& pass);
    void addOrders(Pass& pass);
    Card itemTile(const TeamShopItem& item, std::optional<TeamRewardOffer> offer, QWidget* grid);
    Card offerTile(const TeamRewardOffer& offer, QWidget* grid);
    QString offerButtonLabel(const TeamRewardOffer& offer) const;
    Card orderCard(const TeamShopOrder& order, QWidget* box);
    // Brings a card's buttons to the state now.
    void follow(const Card& card) const;
    void followItemTile(const Card& card) const;
    void followOfferTile(const Card& card) const;
    void followOrderCard(const Card& card) const;
    // On screen or within half a screen of it: a card farther off follows the state a batch a
    // turn later.
    bool nearView(const QWidget* card) const;
    void catchUp();
    void catchUpNearView();
    std::optional<TeamRewardOffer> offerOf(const TeamShopItem& item) const;
    TeamRewardGrid* grid(QPointer<TeamRewardGrid>& slot, const QString& name);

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

    bool canSaveReward(const std::optional<TeamRewardFields>& reward) const;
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
    // The shelves take their input again only after the looks changed.
    bool looksChanged_ = true;
    // Kept across rebuilds: the column's parts, the two grids, the box of order cards and the
    // cards by id, and the gaps of the column.
    std::vector<Part> parts_;
    QPointer<TeamRewardGrid> itemsGrid_;
    QPointer<TeamRewardGrid> offersGrid_;
    QPointer<TeamRewardStack> ordersBox_;
    QHash<QString, Card> itemCards_;
    QHash<QString, Card> offerCards_;
    QHash<QString, Card> orderCards_;
    QSpacerItem* ordersGap_ = nullptr;
    QSpacerItem* end_ = nullptr;
    int cardsShown_ = 0;
    bool filling_ = false;
    // The items a waiting order asks for, as of the last rebuild.
    QSet<QString> requested_;
    // Kept cards away from the view that have yet to follow the state.
    struct Lag {
        QHash<QString, Card>* cache = nullptr;
        QString key;
    };
    QList<Lag> lagging_;
    QTimer catchUpTimer_;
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
