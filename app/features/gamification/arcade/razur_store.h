#pragma once

#include "app/core/errors.h"
#include "app/features/gamification/arcade/arcade_xp_awards.h"
#include "app/features/gamification/arcade/razur_wallet.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::gamification {
class RewardAccountStore;
}

namespace tessaly::arcade {

class ArcadeCloudService;

// What the Razur store reads and changes: the database, the rewards account cache and the
// arcade cloud service. All three are required.
struct RazurStoreLinks {
    db::DBHelper* database = nullptr;
    gamification::RewardAccountStore* accounts = nullptr;
    ArcadeCloudService* cloud = nullptr;
};

// A learner's arcade XP: the larger of the progress row's game XP and the arcade statistics'.
// With links it also books awards of rounds.
class ArcadeXpStore {
public:
    using ProgressUpdate = std::function<Json(const Json&)>;

    explicit ArcadeXpStore(db::DBHelper& db) : db_(db) {}
    ArcadeXpStore(db::DBHelper& db, ArcadeXpLinks links);
    QCoro::Task<qint64> getTotal(QString slug);

    // Books the round once per (player, game, event) with its XP and applies the progress update
    // in the same transaction; true when it was new. A blank slug or the guest books nothing.
    // Afterwards the player's sync is asked for and, for a school learner without an arcade
    // binding, the award is queued for the gateway and mirrored to the cloud.
    QCoro::Task<bool> applyEvent(QString gameId, Json metrics, QString eventId, QString slug,
                                 ProgressUpdate update, qint64 xp);

private:
    db::DBHelper& db_;
    std::optional<ArcadeXpLinks> links_;
};

// A legacy purchase the learner's Razur cannot cover; the record is left as it was.
class NotEnoughRazur : public TessalyException {
public:
    NotEnoughRazur() : TessalyException(QStringLiteral("Not enough Razur for this look.")) {}
};

// The Razur store of one learner. A blank slug stands for the guest player "arcade_guest".
class RazurStore {
public:
    static inline const QString kUnavailable = QStringLiteral(
        "Your new rewards account is unavailable. Connect to refresh your XP and Razur.");
    static inline const QString kSavedToAccount =
        QStringLiteral("Your collection is saved to your rewards account. Connect to buy or "
                       "change your look. Shopping never spends XP.");
    static inline const QString kReadyToView =
        QStringLiteral("Your new rewards account is ready to view. Store purchases and changing "
                       "your look are not available yet; your collection is safe.");
    static inline const QString kSignInToChange =
        QStringLiteral("Sign in to change your online avatar.");
    static inline const QString kUnlockFirst = QStringLiteral("Unlock this cosmetic first.");
    static inline const QString kExploreToEarn =
        QStringLiteral("Explore Lumarok to earn this discovery.");
    static inline const QString kSignInToSpend =
        QStringLiteral("Sign in and connect to the internet to spend Razur.");
    static inline const QString kEarnedThroughDiscovery =
        QStringLiteral("This item is earned through discovery.");
    static inline const QString kRefreshBeforeBuying =
        QStringLiteral("Connect to your rewards account and refresh the store before buying.");

    // Throws when a link is missing.
    RazurStore(QString slug, RazurStoreLinks links);

    const QString& slug() const { return slug_; }

    // The learner's wallet: from the rewards account when the learner is on it, else the legacy
    // record with the earned Razur.
    QCoro::Task<DodarAderur> read();
    // The same wallet without the earned Razur: for screens that only show the look.
    QCoro::Task<DodarAderur> readAppearance();
    // Whether read's figures are the learner's: not while a signed-in learner's rewards account
    // has not reached this device and no sync has said the learner keeps the local record, whose
    // figure is then only the device's stand-in (the guest and a learner without a session keep
    // theirs on the device).
    QCoro::Task<bool> knowsBalance();
    // Wears the item; answers the wallet read afterwards.
    QCoro::Task<DodarAderur> equip(QString itemId);
    // Buys a built-in look (std::invalid_argument naming itemId for any other id): through the
    // rewards account, the signed-in legacy player, or on the device for a guest or a family
    // player (NotEnoughRazur when the balance cannot cover it). A bought look is worn at once.
    QCoro::Task<DodarAderur> purchase(QString itemId);
    // Buys any item: a built-in one as purchase does, a store item only through a rewards
    // account that may buy and only while the store offers it (never from the cache).
    QCoro::Task<DodarAderur> purchaseProduct(ArcadeCosmetic item);

private:
    QCoro::Task<DodarAderur> readWallet(bool withEarned);
    QCoro::Task<qint64> earned();
    QCoro::Task<void> requireLegacyStore();
    QCoro::Task<bool> boundToCloud();

    QString slug_;
    RazurStoreLinks links_;
};

} // namespace tessaly::arcade
