#pragma once

#include "app/core/json.h"
#include "app/features/family_team_shop/team_reward_offer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// The texts the shop's state gives; English keys of the family table unless marked as shown
// as they stand.
namespace team_shop_text {
inline const QString kShopUnverified =
    QStringLiteral("Your Team shop could not be verified. Please refresh.");
inline const QString kCollectionUnverified =
    QStringLiteral("Your reward collection could not be verified. Please refresh.");
inline const QString kConnect = QStringLiteral("Connect to refresh your Team shop.");
inline const QString kStockUnconfirmed =
    QStringLiteral("That stock purchase was not confirmed. Retry this same request.");
inline const QString kActionUnconfirmed =
    QStringLiteral("That action was not confirmed. Retry this same request.");
inline const QString kAccountChanged =
    QStringLiteral("Your account changed. Reopen your Team shop.");
inline const QString kStockAdded = QStringLiteral("Stock added · {amount} parent Raviz used");
// Shown as they stand.
inline const QString kPurchased = QStringLiteral("Purchased! Your reward is ready.");
inline const QString kRequestSent = QStringLiteral("Request sent to your parent.");
} // namespace team_shop_text

// A reward on the shop's shelves as its tile shows it, read once from the answer. A text or
// a number that is missing or of another type reads as "" or 0.
struct TeamShopItem {
    QString id;
    std::optional<QString> catalogueId; // text: a ready-made reward stocked from the collection
    bool available = false;             // exactly true; else hidden
    QString title;
    QString description;
    std::optional<QString> visualId; // when text
    qint64 price = 0;
    bool counted = false;            // "remaining" is there: the stock can run out
    std::optional<qint64> remaining; // when a whole number
    Json row;                        // as answered: what buy, archive and edit are given

    bool operator==(const TeamShopItem&) const = default;
};

// A reward request of the shop, read once from the answer as TeamShopItem is.
struct TeamShopOrder {
    QString id;
    QString itemId;
    QString status; // "PENDING", "APPROVED", "DECLINED", "CANCELLED"
    QString title;
    QString playerName;
    std::optional<QString> visualId; // when text
    qint64 price = 0;

    bool operator==(const TeamShopOrder&) const = default;
};

// What the shop's screen shows of the current answer: its object rows in order.
struct TeamShopShelf {
    QList<TeamShopItem> items;
    QList<TeamShopOrder> orders;
    // The child's Raviz to spend, spent and held for requests, when whole numbers.
    std::optional<qint64> available;
    std::optional<qint64> spent;
    std::optional<qint64> reserved;
    bool moreOrders = false; // "nextCursor" is text
};

// The reward the editor starts from: an item of the shop or a template.
struct TeamRewardFields {
    std::optional<QString> id; // when text: the item it saves over
    QString title;
    QString description;
    std::optional<QString> visualId; // when text
    bool priced = false;             // "price" is there and not null
    std::optional<qint64> price;     // when a whole number
    std::optional<qint64> stock;     // when a whole number

    static TeamRewardFields fromJson(const Json& reward);
};

// What the buy dialog shows, worked out afresh from the current answer each time it is built.
struct TeamShopBuyDialog {
    QString title;
    QString text;
    QString note; // empty when it can buy
    QString buyLabel;
    bool canBuy = false;
    Json command; // the "buy" command the buy button closes with
};

// What the stock sheet gets.
struct TeamShopStockSheet {
    TeamRewardOffer offer;
    qint64 budget = 0;
    bool canStock = false;
    QString note;
};

// The stock sheet's result.
struct TeamStockChoice {
    TeamRewardOffer offer;
    int quantity = 1;
};

// Opening parameters of the shop, fixed for its life. The dialogs, sheets and the editor are
// the screen's: the controller asks for them through these seams and re-checks its state when
// they close.
struct TeamShopOptions {
    std::shared_ptr<FamilyRepository> repository;
    QString path; // "/team-shop" on a child's device, parentPath(familyId) for a parent
    bool parent = false;
    bool child = false;
    bool ownsRepository = false;
    bool openEditor = false;
    std::optional<Json> templateReward;
    bool afrikaans = false;
    std::function<void()> onChanged;
    // The buy dialog (rebuilt on detailsChanged); the command or none for "Not now".
    std::function<QCoro::Task<std::optional<Json>>(Json item)> confirmBuy;
    // The stock sheet; the chosen offer and quantity, or none.
    std::function<QCoro::Task<std::optional<TeamStockChoice>>(TeamRewardOffer offer)> chooseStock;
    // "Hide this reward?"; true for "Hide reward".
    std::function<QCoro::Task<bool>(Json item)> confirmArchive;
    // The reward editor, from an item or a template (or nothing for a new reward); the "save"
    // command or none.
    std::function<QCoro::Task<std::optional<Json>>(std::optional<Json> reward)> editReward;
};

// The team shop's state and commands: loads and verifies the "team-shop-v1" answer, shows the
// last confirmed one from the presentation cache first, and sends one command at a time,
// keeping a command whose outcome is unknown for an exact retry, also across a close and
// reopen within the same scope. UI thread only.
class TeamShopController : public QObject {
    Q_OBJECT
public:
    explicit TeamShopController(TeamShopOptions options, QObject* parent = nullptr);
    ~TeamShopController() override;

    // "/" + the family id as one encoded segment + "/team-shop".
    static QString parentPath(const QString& familyId);
    // Verifies an answer and returns its collection; throws FamilyRequestException with the
    // shop's or the collection's text, or FamilyFormatError for a bad collection entry.
    static QList<TeamRewardOffer> verifyAnswer(const Json& answer, bool parent);
    static QString cacheKeyFor(const QString& basePath, const QString& path, bool parent);

    const TeamShopOptions& options() const { return o_; }
    const std::optional<Json>& shop() const { return shop_; }
    // The current answer's rows; empty without one.
    const TeamShopShelf& shelf() const { return shelf_; }
    const QList<TeamRewardOffer>& offers() const { return offers_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<Json>& pending() const { return pending_; }
    bool stockUp() const { return stockUp_; }
    void setStockUp(bool on);
    bool shown() const { return shown_; }
    bool loading() const { return loading_; }
    bool sending() const { return sending_; }
    bool editorOpened() const { return editorOpened_; }
    int details() const { return details_; }
    int revision() const { return revision_; }

    bool current() const;
    bool canBrowse() const;
    bool canAct() const;
    bool canManage() const;
    std::optional<qint64> allowance() const;
    QString cacheKey() const;

    // Starts the first load; the constructor has already shown the cached answer.
    void start();
    QCoro::Task<void> load(bool more = false);
    QCoro::Task<void> send(Json command);
    // Re-sends the pending command with its own requestId.
    QCoro::Task<void> retry();
    QCoro::Task<void> buy(Json item);
    QCoro::Task<void> stock(TeamRewardOffer offer);
    QCoro::Task<void> archive(Json item);
    QCoro::Task<void> edit(std::optional<Json> reward = std::nullopt);
    // "Show again", "Approve", "Decline" and "Cancel request".
    QCoro::Task<void> restore(const QString& itemId);
    QCoro::Task<void> review(const QString& orderId, bool approve);
    QCoro::Task<void> cancelOrder(const QString& orderId);

    TeamShopBuyDialog buyDialog(const Json& item) const;
    TeamShopStockSheet stockSheet(const TeamRewardOffer& offer) const;

    // Ends listening and closes an owned repository.
    void dispose();

    // The process-wide memory of unconfirmed commands, for tests.
    static void forgetPendingForTests();

Q_SIGNALS:
    // Rebuild.
    void changed();
    // Open dialogs, sheets and the editor rebuild.
    void detailsChanged(int details);
    // After a command: the shop list goes back to its top.
    void scrollToTop();

private:
    void updateDetails();
    void setShop(std::optional<Json> shop);
    void onScopeChanged();
    void keepPending(std::optional<Json> pending);
    QCoro::Task<void> openEditorOnce();

    TeamShopOptions o_;
    int revision_ = 0;
    int details_ = 0;
    std::optional<Json> shop_;
    TeamShopShelf shelf_;
    std::optional<QString> error_;
    std::optional<QString> notice_;
    bool stockUp_ = false;
    bool shown_ = false;
    QList<TeamRewardOffer> offers_;
    bool loading_ = false;
    bool sending_ = false;
    bool editorOpened_ = false;
    bool disposed_ = false;
    std::optional<Json> pending_;
};

} // namespace tessaly::family
