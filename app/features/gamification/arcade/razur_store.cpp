/*
 * Reads and changes a learner's Razur wallet, choosing for each call between the rewards account,
 * the online player and the record on the device. A rewards account goes first: once one is cached
 * for the slug, the device record is no longer used for figures or changes. Because such an
 * account can appear during any co_await, the device paths look for it again just before they
 * answer or write. The successful change paths end in read(), so the caller gets a wallet built
 * after the change.
 */
#include "app/features/gamification/arcade/razur_store.h"

#include "app/core/json_numbers.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_command_store.h"

#include <QDateTime>

namespace tessaly::arcade {

namespace {

const QString kRazurGuest = QStringLiteral("arcade_guest");
const QString kCosmetics = QStringLiteral("arcade_cosmetics");
const QString kRazurFamilyPrefix = QStringLiteral("arcade_player:");

// Goes through text, so a number and a numeric string are read alike; a missing, non-numeric, zero
// or negative value gives 0.
qint64 toInt(const QVariant& value) {
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || number <= 0)
        return 0;
    return json::truncatedWhole<qint64>(number).value_or(0);
}

// The read-only text of a rewards-account wallet that may not make the change; preferMiddle says
// when the "saved to your account" text stands in for a wallet that can make the other change.
QString readOnlyText(const DodarAderur& wallet, bool preferMiddle) {
    // Must come first: an unavailable wallet has both permissions off, so the later tests would
    // call it ready to view.
    if (wallet.unavailable())
        return RazurStore::kUnavailable;
    if (preferMiddle)
        return RazurStore::kSavedToAccount;
    return RazurStore::kReadyToView;
}

} // namespace

// The slug is taken by value, so the coroutine keeps its own copy across the suspensions. The
// guest has no total here; RazurStore::earned() adds up the guest's games itself.
QCoro::Task<qint64> ArcadeXpStore::getTotal(QString slug) {
    slug = slug.trimmed();
    if (slug.isEmpty() || slug == kRazurGuest)
        co_return 0;
    auto readProgress = db_.getOrCreateStudentProgress(slug);
    const QVariantMap progress = co_await std::move(readProgress);
    auto readStats = db_.getArcadeStatsForPlayer(std::nullopt, slug);
    const QVariantMap stats = co_await std::move(readStats);
    // The two sources are compared, not added: 120 in the progress row and 90 in the statistics
    // give 120.
    const qint64 total = std::max(toInt(progress.value(QStringLiteral("xp_game_total"))),
                                  toInt(stats.value(QStringLiteral("xp"))));
    co_return total;
}

RazurStore::RazurStore(QString slug, RazurStoreLinks links)
    : slug_(slug.trimmed().isEmpty() ? kRazurGuest : slug.trimmed()), links_(links) {
    // The methods below use the links without testing them, so a missing one has to stop
    // construction.
    if (!links_.database || !links_.accounts || !links_.cloud)
        throw TessalyException(QStringLiteral("The Razur store needs all its links."));
}

QCoro::Task<DodarAderur> RazurStore::read() {
    auto wallet = readWallet(true);
    DodarAderur result = co_await std::move(wallet);
    co_return result;
}

QCoro::Task<DodarAderur> RazurStore::readAppearance() {
    auto wallet = readWallet(false);
    DodarAderur result = co_await std::move(wallet);
    co_return result;
}

QCoro::Task<bool> RazurStore::knowsBalance() {
    auto account = links_.accounts->read(slug_);
    const auto state = co_await std::move(account);
    // A cached account settles the question even when its wallet is unavailable, and the guest has
    // no account to wait for.
    if (state || slug_ == kRazurGuest)
        co_return true;
    auto online = links_.cloud->hasOnlineAccount();
    if (!co_await std::move(online))
        co_return true;
    // With a session but no cached account, only a finished sync shows that the device record is
    // the learner's own.
    co_return links_.cloud->status(slug_) == ArcadeSyncStatus::saved;
}

// Looks for a rewards account before and after reading the device record, as each co_await gives
// one time to arrive. Without the second look, a stale device wallet could be returned for a
// learner who has just moved to the account.
QCoro::Task<DodarAderur> RazurStore::readWallet(bool withEarned) {
    auto first = links_.accounts->read(slug_);
    const auto state = co_await std::move(first);
    if (state)
        co_return DodarAderur::fromRewardAccount(*state);
    qint64 earnedRazur = 0;
    // Without this sum the wallet has earned 0 and a balance of 0, so it serves for looks and
    // ownership but not for figures.
    if (withEarned) {
        auto sum = earned();
        earnedRazur = co_await std::move(sum);
    }
    auto record = links_.database->getGameProgress(slug_, kCosmetics);
    const Json cosmetics = co_await std::move(record);
    // An account that appeared while the legacy record was read wins.
    auto again = links_.accounts->read(slug_);
    const auto later = co_await std::move(again);
    if (later)
        co_return DodarAderur::fromRewardAccount(*later);
    co_return DodarAderur::fromData(earnedRazur, cosmetics);
}

// Works out the Razur earned on the device, in whole Razur. For the guest it is the sum of three
// games' total_xp; for other learners it is the lesson earnings in the cosmetics record plus the
// arcade XP total, so 40 from lessons and 120 XP give 160.
QCoro::Task<qint64> RazurStore::earned() {
    if (slug_ == kRazurGuest) {
        qint64 sum = 0;
        for (const char* game : {"memory_match", "hangman", "spelling_bee"}) {
            auto progress = links_.database->getGameProgress(slug_, QString::fromLatin1(game));
            const Json doc = co_await std::move(progress);
            // A game without a record, or with one that isn't an object, adds nothing.
            if (doc.is_object() && doc.contains("total_xp"))
                sum += DodarAderur::legacyNumber(doc["total_xp"]);
        }
        co_return sum;
    }
    auto record = links_.database->getGameProgress(slug_, kCosmetics);
    const Json cosmetics = co_await std::move(record);
    const qint64 lesson = cosmetics.is_object() && cosmetics.contains("lessonEarned")
                              ? DodarAderur::legacyNumber(cosmetics["lessonEarned"])
                              : 0;
    ArcadeXpStore xp(*links_.database);
    auto total = xp.getTotal(slug_);
    const qint64 arcade = co_await std::move(total);
    co_return lesson + arcade;
}

// Lets the caller go on only while no rewards account is cached for the slug. Both device paths
// call it twice, the second time just before the write, because the steps between them suspend.
QCoro::Task<void> RazurStore::requireLegacyStore() {
    auto read = links_.accounts->read(slug_);
    const auto state = co_await std::move(read);
    if (!state)
        co_return;
    const DodarAderur wallet = DodarAderur::fromRewardAccount(*state);
    // Either permission is enough for the "saved to your account" text; with neither, the learner
    // is told the account can only be viewed.
    throw ArcadeCloudException(readOnlyText(wallet, wallet.canPurchase() || wallet.canEquip()),
                               426);
}

QCoro::Task<bool> RazurStore::boundToCloud() {
    const QString slug = slug_;
    auto find = links_.database->read([slug](db::ReadTx& tx) {
        // The table is tested first because selecting from a table that doesn't exist is an SQL
        // error; without the table the player counts as unbound.
        const bool table = tx.hasTable(QStringLiteral("arcade_cloud_bindings"));
        return table && tx.selectValue(QStringLiteral("SELECT 1 FROM arcade_cloud_bindings "
                                                      "WHERE student_slug = ?"),
                                       {slug})
                            .isValid();
    });
    const bool bound = co_await std::move(find);
    co_return bound;
}

// Tries the routes in a fixed order: rewards account, online player, device record. The device is
// reached only without a rewards account, without an online session (or as the guest) and without
// a cloud binding.
QCoro::Task<DodarAderur> RazurStore::equip(QString itemId) {
    auto readState = links_.accounts->read(slug_);
    const auto state = co_await std::move(readState);
    if (state) {
        const DodarAderur wallet = DodarAderur::fromRewardAccount(*state);
        if (!wallet.canEquip())
            throw ArcadeCloudException(readOnlyText(wallet, wallet.canPurchase()), 426);
        // Searches the wallet's own catalogue and not just the built-in looks, so store items can
        // be worn too.
        std::optional<ArcadeCosmetic> item;
        for (const auto& candidate : wallet.catalogue())
            if (candidate.id == itemId) {
                item = candidate;
                break;
            }
        if (!item)
            throw gamification::RewardStateError(QStringLiteral("No element"));
        // The service takes the price in units of a thousandth, so a price of 350 is passed as
        // 350000. The flag is true for wearing and false for buying.
        auto choose = links_.cloud->selectRewardCosmetic(slug_, itemId, true, item->price * 1000);
        co_await std::move(choose);
        auto after = read();
        DodarAderur result = co_await std::move(after);
        co_return result;
    }
    auto guard = requireLegacyStore();
    co_await std::move(guard);
    // Knows built-in looks only and throws std::invalid_argument for any other id, before anything
    // is changed.
    const ArcadeCosmetic item = cosmeticById(itemId);
    if (slug_ != kRazurGuest) {
        auto session = links_.cloud->hasOnlineAccount();
        const bool online = co_await std::move(session);
        if (online) {
            // A signed-in legacy player's look lives on its cloud player.
            auto choose = links_.cloud->selectCosmetic(slug_, item.id, true);
            co_await std::move(choose);
            auto after = read();
            DodarAderur result = co_await std::move(after);
            co_return result;
        }
    }
    auto bound = boundToCloud();
    // A bound player without a session is refused, since a change made here would leave the device
    // and the online player with different looks.
    if (co_await std::move(bound))
        throw ArcadeCloudException(kSignInToChange);
    auto guardAgain = requireLegacyStore();
    co_await std::move(guardAgain);
    auto change =
        links_.database->updateGameProgress(slug_, kCosmetics, [item](const Json& record) {
            // Ownership is tested on the record handed to the update, not on one read earlier. It
            // doesn't depend on the balance, so 0 earned is enough.
            const DodarAderur wallet = DodarAderur::fromData(0, record);
            if (!wallet.owns(item))
                throw gamification::RewardStateError(kUnlockFirst);
            Json next = record.is_object() ? record : Json::object();
            // Replaces a missing or malformed value, so that the assignment below always has an
            // object to write into.
            if (!next.contains("equipped") || !next["equipped"].is_object())
                next["equipped"] = Json::object();
            // Keyed by kind, so the new item replaces only the worn item of its own kind.
            next["equipped"][json::toStd(cosmeticKindName(item.kind))] = json::toStd(item.id);
            return next;
        });
    co_await std::move(change);
    auto after = read();
    DodarAderur result = co_await std::move(after);
    co_return result;
}

// Follows the same order of routes as equip(), but checks the item before any store is read. Items
// that can only be granted or unlocked are turned away whatever the balance is.
QCoro::Task<DodarAderur> RazurStore::purchase(QString itemId) {
    const ArcadeCosmetic item = cosmeticById(itemId);
    if (!purchasable(item))
        throw ArcadeCloudException(kExploreToEarn);
    auto readState = links_.accounts->read(slug_);
    const auto state = co_await std::move(readState);
    if (state) {
        const DodarAderur wallet = DodarAderur::fromRewardAccount(*state);
        if (!wallet.canPurchase())
            throw ArcadeCloudException(readOnlyText(wallet, wallet.canEquip()), 426);
        auto choose = links_.cloud->selectRewardCosmetic(slug_, item.id, false, item.price * 1000);
        co_await std::move(choose);
        auto after = read();
        DodarAderur result = co_await std::move(after);
        co_return result;
    }
    auto guard = requireLegacyStore();
    co_await std::move(guard);
    if (slug_ != kRazurGuest) {
        auto session = links_.cloud->hasOnlineAccount();
        const bool online = co_await std::move(session);
        if (online) {
            auto choose = links_.cloud->selectCosmetic(slug_, item.id, false);
            co_await std::move(choose);
            auto after = read();
            DodarAderur result = co_await std::move(after);
            co_return result;
        }
    }
    // Only a guest or a family player spends Razur on the device, and only while unbound.
    if (slug_ != kRazurGuest && !slug_.startsWith(kRazurFamilyPrefix))
        throw ArcadeCloudException(kSignInToSpend);
    auto bound = boundToCloud();
    if (co_await std::move(bound))
        throw ArcadeCloudException(kSignInToSpend);
    // Summed before the update because it has to suspend, which the plain callback below can't do.
    auto sum = earned();
    const qint64 earnedRazur = co_await std::move(sum);
    auto guardAgain = requireLegacyStore();
    co_await std::move(guardAgain);
    // Local time with milliseconds and no zone offset.
    const QString boughtAt =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    auto change = links_.database->updateGameProgress(
        slug_, kCosmetics, [item, earnedRazur, boughtAt](const Json& record) {
            const DodarAderur wallet = DodarAderur::fromData(earnedRazur, record);
            // Buying an owned look again returns the record as it is: no second charge, the first
            // purchase time stays and the worn item doesn't change. Free built-in looks end here
            // too.
            if (wallet.owns(item))
                return record;
            // With 500 earned and 350 spent the balance is 150000 units, so 150 Razur: a price of
            // 100 passes and 160 throws, which leaves the record unwritten.
            if (wallet.balanceUnits() / 1000 < item.price)
                throw NotEnoughRazur();
            Json next = record.is_object() ? record : Json::object();
            if (!next.contains("purchases") || !next["purchases"].is_object())
                next["purchases"] = Json::object();
            // The price paid is stored with the purchase because spentUnits() adds up these
            // values; a later change of the built-in price doesn't alter past spending.
            next["purchases"][json::toStd(item.id)] =
                Json{{"price", item.price}, {"purchased_at", json::toStd(boughtAt)}};
            if (!next.contains("equipped") || !next["equipped"].is_object())
                next["equipped"] = Json::object();
            next["equipped"][json::toStd(cosmeticKindName(item.kind))] = json::toStd(item.id);
            return next;
        });
    co_await std::move(change);
    auto after = read();
    DodarAderur result = co_await std::move(after);
    co_return result;
}

QCoro::Task<DodarAderur> RazurStore::purchaseProduct(ArcadeCosmetic item) {
    if (!purchasable(item))
        throw ArcadeCloudException(kEarnedThroughDiscovery);
    // Only the id is passed on, so purchase() takes the price and kind from the built-in list and
    // not from the caller's copy.
    if (!item.serverItem) {
        auto buy = purchase(item.id);
        DodarAderur result = co_await std::move(buy);
        co_return result;
    }
    auto readState = links_.accounts->read(slug_);
    const auto state = co_await std::move(readState);
    // Store items have no device route: a missing account, a wallet that may not buy and an item
    // no longer offered are all refused with the same text.
    if (!state || !DodarAderur::fromRewardAccount(*state).canPurchase() || !item.available)
        throw ArcadeCloudException(kRefreshBeforeBuying);
    auto choose = links_.cloud->selectRewardCosmetic(slug_, item.id, false, item.price * 1000);
    co_await std::move(choose);
    auto after = read();
    DodarAderur result = co_await std::move(after);
    co_return result;
}

} // namespace tessaly::arcade
