#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/arcade/store_catalogue.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "app/session/session_scope.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::widgets {
class FlowLayout;
}

namespace tessaly::arcade {

class SpacePanel;

// What the store page is given by its host: the wallet to show, the host's buy-or-equip action
// and busy flag, the learner's picture and slug, and the loader of the learner's catalogue.
struct ArcadeStoreInputs {
    DodarAderur wallet = DodarAderur::defaultAppearance();
    std::function<QCoro::Task<void>(ArcadeCosmetic)> onPurchase;
    bool busy = false;
    std::optional<QString> avatar;
    QString studentSlug;
    std::function<QCoro::Task<StoreCatalogue>()> loadCatalogue;
};

// What the page works through: the portraits' services, the catalogue cache, the current sync
// scope and the guard that keeps another account's catalogue off the page.
struct ArcadeStoreServices {
    widgets::LearnerComponentServices components;
    StoreCatalogueCache* cache = nullptr;
    SyncScopeResolver resolveScope;
    // The fetch under the rewards presentation guard (guardedCatalogueLoad).
    GuardedCatalogueLoad guardedLoad;
};

// How one item card's button reads and whether it can be pressed.
struct StoreItemAction {
    QString key; // the copy key
    QList<QPair<QString, QString>> values;
    bool enabled = false;
    QString icon;
    bool gold = false; // the arcade gold, else the wallet's accent
};

// The Razur store: the wallet, the rewards account's notices, the real rewards collected at the
// centre, the collection with its filters and pages of 18, and one card per item with its
// preview and its buy-or-equip button. It never buys by itself: its buttons call the host's
// action, which hands in a new wallet.
class ArcadeStoreContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 18;

    // With a language code the page keeps that language (the hub's player's); without one it
    // follows the interface language around it.
    ArcadeStoreContent(ArcadeStoreServices services, ArcadeStoreInputs inputs,
                       const QString& languageCode = {}, QWidget* parent = nullptr);
    ~ArcadeStoreContent() override;

    // New inputs from the host: another learner, or the wallet moving to or from the rewards
    // account, starts over; the host no longer being busy refreshes.
    void setInputs(ArcadeStoreInputs inputs);
    void refresh();
    void scopeChanged();
    // A collection filter key ("category:…", a collection or a kind name; none for everything).
    void setFilter(std::optional<QString> filter);
    void setPage(int page);
    void press(const ArcadeCosmetic& item);

    const ArcadeStoreInputs& inputs() const { return inputs_; }
    const std::optional<QString>& filter() const { return filter_; }
    int page() const { return page_; }
    int shownPage() const;
    int lastPage() const;
    const StoreCatalogue& serverCatalogue() const { return server_; }
    bool loading() const { return loading_; }
    const QString& error() const { return error_; }
    int generation() const { return generation_; }
    // The items of the page shown, and every real reward.
    QList<ArcadeCosmetic> pageItems() const;
    QList<ArcadeCosmetic> realRewards() const;
    // The filter chips: label and key (empty for everything).
    QList<QPair<QString, QString>> chips() const;
    int columns() const { return columns_; }

    // The items to show for a wallet, a server catalogue and a filter, sorted.
    static QList<ArcadeCosmetic> visibleItems(const DodarAderur& wallet,
                                              const StoreCatalogue& server,
                                              const std::optional<QString>& filter);
    static StoreItemAction actionFor(const ArcadeCosmetic& item, const DodarAderur& wallet,
                                     bool busy);
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString t(const QString& key, const QList<QPair<QString, QString>>& values = {}) const;
    async::OwnedTask runRefresh(int generation);
    async::OwnedTask runPress(ArcadeCosmetic item);
    bool settled() const;
    int availableWidth() const;
    void rebuild();
    void rebuildChrome();
    void rebuildGrids();
    void fillGrid(QGridLayout* grid, const QList<ArcadeCosmetic>& items);
    void fillCollection();
    void updatePager();
    QWidget* card(const ArcadeCosmetic& item, QWidget* parent);
    // Fills a card made by card() again for another item or wallet.
    void fillCard(QWidget* card, const ArcadeCosmetic& item);

    ArcadeStoreServices services_;
    ArcadeStoreInputs inputs_;
    bool afrikaans_ = false;
    std::optional<QString> filter_;
    int page_ = 0;
    StoreCatalogue server_;
    bool loading_ = false;
    QString error_;
    int generation_ = 0;
    int columns_ = 0;
    QList<ArcadeCosmetic> items_; // filtered and sorted

    QScrollArea* scroll_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* error_label_ = nullptr;
    QBoxLayout* headerBlocks_ = nullptr;
    QWidget* walletAmount_ = nullptr;
    QString walletAmountKey_;
    QVBoxLayout* walletBlock_ = nullptr;
    QLabel* walletLine_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* realSection_ = nullptr;
    QGridLayout* realGrid_ = nullptr;
    widgets::FlowLayout* chipRow_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QWidget* pager_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* pageLine_ = nullptr;
    QLabel* footnote_ = nullptr;
    QList<QLabel*> fixedTexts_;
};

} // namespace tessaly::arcade
