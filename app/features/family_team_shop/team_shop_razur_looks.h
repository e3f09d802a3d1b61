#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/arcade/store_catalogue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class KidAppearanceController;

// Texts of the child's Razur looks, shown as they stand.
namespace razur_looks_text {
inline const QString kNoArcadeId = QStringLiteral("Connect your learner to use the Razur store.");
inline const QString kUnconfirmed =
    QStringLiteral("Purchase not confirmed. Retry the same item to check it.");
inline const QString kInCollection = QStringLiteral(" is in your collection!");
} // namespace razur_looks_text

struct TeamShopRazurLooksOptions {
    QString basePath; // the family repository's base path
    QString path;     // the shop's path
    std::optional<QString> arcadeId;
    std::optional<arcade::DodarAderur> wallet; // as the opener knows it
    std::optional<qint64> xp;
    std::function<QCoro::Task<arcade::StoreCatalogue>()> loadStore;
    std::function<void()> onChanged;
    // The "Buy <name>?" dialog; true for "Buy for …". Without one nothing is bought.
    std::function<QCoro::Task<bool>(arcade::ArcadeCosmetic look)> confirmPurchase;
    // A short message at the bottom of the screen.
    std::function<void(QString text)> showMessage;
    // None: the arcade cloud service's store purchase of the learner's rewards account.
    std::function<QCoro::Task<void>(QString learner, QString itemId, qint64 priceUnits)> purchase;
    // None: a KidAppearanceController with the application's defaults.
    std::function<std::unique_ptr<KidAppearanceController>(QString arcadeId)> appearance;
};

// The child's Razur looks in the candyshop: the store catalogue (the last one shown first from
// the presentation cache), the child's wallet and look through the appearance controller, and
// the purchase of a look with Razur. It serves the scope it was made in; UI thread only.
class TeamShopRazurLooks : public QObject {
    Q_OBJECT
public:
    explicit TeamShopRazurLooks(TeamShopRazurLooksOptions options, QObject* parent = nullptr);
    ~TeamShopRazurLooks() override;

    static QString cosmeticsKeyFor(const QString& basePath, const QString& path,
                                   const std::optional<QString>& arcadeId);

    // Shows the cached catalogue, starts the appearance controller and the first load.
    void start();
    QCoro::Task<void> loadCosmetics();
    QCoro::Task<void> buyRazur(arcade::ArcadeCosmetic look);
    // The screen's refresh: the appearance controller's and the catalogue's.
    QCoro::Task<void> refresh();

    const TeamShopRazurLooksOptions& options() const { return o_; }
    bool current() const;
    int revision() const { return revision_; }
    // The appearance controller's wallet, else the opener's; none once the scope moved on.
    std::optional<arcade::DodarAderur> wallet() const;
    // The wallet's catalogue merged with the store's looks; both shelves show it.
    QList<arcade::ArcadeCosmetic> catalogue() const;
    QString cosmeticsKey() const;
    // The XP the wallets header shows.
    std::optional<qint64> headerXp() const;
    const arcade::StoreCatalogue& looks() const { return looks_; }
    bool looksLoading() const { return looksLoading_; }
    bool looksFailed() const { return looksFailed_; }
    bool buyingRazur() const { return buyingRazur_; }
    // The Razur shelf may offer buying: nothing runs, the last load worked, a learner is given.
    bool canOfferPurchase() const;
    KidAppearanceController* appearance() const { return appearance_.get(); }

    // Stops listening and ends the appearance controller.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void readCache();
    void scopeChanged();
    void lookChanged();
    QCoro::Task<void> purchase(QString learner, QString itemId, qint64 units);

    TeamShopRazurLooksOptions o_;
    int revision_ = 0;
    arcade::StoreCatalogue looks_;
    bool looksLoading_ = false;
    bool looksFailed_ = false;
    bool buyingRazur_ = false;
    bool disposed_ = false;
    std::unique_ptr<KidAppearanceController> appearance_;
};

} // namespace tessaly::family
