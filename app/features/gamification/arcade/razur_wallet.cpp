/*
 * Holds the built-in cosmetics, the rules that sort them, and the wallet that works out earnings,
 * spending, ownership and the worn items. A wallet is filled either from a rewards account
 * snapshot or from the device's JSON record, and the same getters then serve both. Amounts are
 * kept in units, 1000 to one Razur, while prices and legacy figures are whole Razur and are
 * multiplied on the way in. Account figures, where set, take the place of the legacy sums.
 */
#include "app/features/gamification/arcade/razur_wallet.h"

#include "app/features/gamification/reward_account_store.h"

#include <cmath>
#include <stdexcept>

namespace tessaly::arcade {

namespace {

// Up to this value a double holds every whole number exactly; legacyNumber() caps its results
// here.
constexpr qint64 kMaxNumber = 9007199254740992LL; // 2^53

// A null asset leaves the path unset, for looks that have no picture of their own.
ArcadeCosmetic builtIn(const char* id, const char* name, CosmeticKind kind, qint64 price,
                       const char* mode, std::optional<qint64> unlockXp, const char* asset,
                       const char* description,
                       std::optional<CollectionKind> collection = std::nullopt) {
    ArcadeCosmetic c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.description = QString::fromUtf8(description);
    c.kind = kind;
    c.price = price;
    if (asset)
        c.assetPath = QString::fromUtf8(asset);
    c.acquisitionMode = QString::fromUtf8(mode);
    c.unlockXp = unlockXp;
    c.collection = collection;
    return c;
}

// The ids are stored in purchase and equipped records, so changing one cuts learners off from what
// they own or wear. Each kind needs an item with price 0, and the first such item is its default.
// Items that are granted or unlocked carry price 1, because owns() gives away every built-in item
// priced 0.
QList<ArcadeCosmetic> makeBuiltIns() {
    using K = CosmeticKind;
    const char* grant = "GRANT_ONLY";
    const char* unlock = "UNLOCK_ONLY";
    const char* buy = "PURCHASE_ONLY";
    return {
        builtIn("lumarok_duvorur", "Duvorur", K::avatar, 1, grant, {},
                "assets/images/lumarok/duvorur.png", "Your Memory & Sequencing companion."),
        builtIn("lumarok_reze", "Reze", K::avatar, 1, grant, {}, "assets/images/lumarok/reze.png",
                "A bright spark for Patterns & Reasoning."),
        builtIn("lumarok_lumi", "Lumi", K::avatar, 1, grant, {}, "assets/images/lumarok/lumi.png",
                "Discover the wonder in every detail."),
        builtIn("lumarok_pip", "Rud", K::avatar, 1, grant, {}, "assets/images/lumarok/pip.png",
                "Every number begins an adventure."),
        builtIn("lumarok_star_explorer", "Vessa — Star Explorer", K::frame, 1, unlock, 1000,
                nullptr, "An earned golden explorer glow."),
        builtIn("lumarok_memory_fragment", "Memory Key Fragment", K::badge, 1, unlock, 100, nullptr,
                "The first piece of your Memory Key.", CollectionKind::key),
        builtIn("badge_none", "No collectible badge", K::badge, 0, buy, {}, nullptr,
                "Your earned learning achievements always remain separate."),
        builtIn("avatar_profile", "Vessa", K::avatar, 0, buy, {}, "assets/images/lumarok/vessa.png",
                "Your first Lumarok friend. Vessa is always yours, for free."),
        builtIn("avatar_captain", "Cosmic Captain", K::avatar, 350, buy, {},
                "assets/images/arcade/avatar_captain.png",
                "Your golden cow captain, everywhere you play."),
        builtIn("avatar_fox", "Astro Fox", K::avatar, 450, buy, {},
                "assets/images/arcade/avatar_fox.png",
                "A bright-eyed explorer for every adventure."),
        builtIn("avatar_dragon", "Moon Dragon", K::avatar, 600, buy, {},
                "assets/images/arcade/avatar_dragon.png",
                "A little lunar magic for your player profile."),
        builtIn("frame_classic", "Classic", K::frame, 0, buy, {}, nullptr,
                "Your original explorer frame."),
        builtIn("theme_starlight", "Starlight", K::theme, 0, buy, {}, nullptr,
                "A little purple stardust."),
        builtIn("title_cadet", "Space Cadet", K::title, 0, buy, {}, nullptr,
                "Every adventure starts here."),
        builtIn("frame_orbit", "Golden orbit", K::frame, 80, buy, {}, nullptr,
                "A golden ring for your player portrait."),
        builtIn("title_moon", "Moon Explorer", K::title, 100, buy, {}, nullptr,
                "Wear your new title in the arcade and student dashboards."),
        builtIn("frame_nebula", "Nebula glow", K::frame, 160, buy, {}, nullptr,
                "Give your portrait a violet glow."),
        builtIn("theme_mint", "Mint galaxy", K::theme, 220, buy, {}, nullptr,
                "A fresh mint glow for your arcade."),
        builtIn("title_captain", "Cosmic Captain", K::title, 260, buy, {}, nullptr,
                "A title for your next great adventure."),
        builtIn("theme_sunset", "Sunset orbit", K::theme, 300, buy, {}, nullptr,
                "Warm peach and gold among the stars."),
    };
}

} // namespace

bool physicalReward(const ArcadeCosmetic& item) {
    return item.itemType == QStringLiteral("physical_reward");
}

bool purchasable(const ArcadeCosmetic& item) {
    // For a physical reward only the stock counts, not the acquisition mode; an unknown quantity
    // means it can't be bought.
    if (physicalReward(item))
        return item.remainingQuantity && *item.remainingQuantity > 0;
    return item.acquisitionMode == QLatin1String("PURCHASE_ONLY") ||
           item.acquisitionMode == QLatin1String("PURCHASE_OR_UNLOCK");
}

// Needs a known quantity of exactly 0. A physical reward of unknown stock is therefore neither
// purchasable nor sold out.
bool soldOut(const ArcadeCosmetic& item) {
    return physicalReward(item) && item.remainingQuantity && *item.remainingQuantity == 0;
}

// selected() passes over these avatars, so a learner who has one equipped is shown the default
// avatar.
bool retiredAvatar(const ArcadeCosmetic& item) {
    return item.id == QLatin1String("avatar_captain") || item.id == QLatin1String("avatar_fox") ||
           item.id == QLatin1String("avatar_dragon");
}

// The most specific source wins: the gadget item type, then an explicit collection, then the kind.
// The memory fragment is a badge by kind, but its explicit collection makes it a key. Themes and
// titles belong to no collection and give nullopt.
std::optional<CollectionKind> collectionKindOf(const ArcadeCosmetic& item) {
    if (item.itemType == QStringLiteral("gadget"))
        return CollectionKind::gadget;
    if (item.collection)
        return item.collection;
    switch (item.kind) {
    case CosmeticKind::avatar:
        return CollectionKind::character;
    case CosmeticKind::frame:
        return CollectionKind::skin;
    case CosmeticKind::badge:
        return CollectionKind::badge;
    default:
        return std::nullopt;
    }
}

// Marks items that can be collected but not worn; selected() falls back to the default if one of
// them is equipped.
bool showcaseOnly(const ArcadeCosmetic& item) {
    if (physicalReward(item))
        return true;
    const auto kind = collectionKindOf(item);
    return kind == CollectionKind::key || kind == CollectionKind::planet ||
           kind == CollectionKind::gadget;
}

const QList<ArcadeCosmetic>& builtInCosmetics() {
    // Built once on first use and kept until the program ends, so the references handed out by the
    // lookups below stay valid.
    static const QList<ArcadeCosmetic> items = makeBuiltIns();
    return items;
}

const ArcadeCosmetic& defaultCosmetic(CosmeticKind kind) {
    for (const auto& item : builtInCosmetics())
        if (item.kind == kind && item.price == 0)
            return item;
    // Reached only if the list above loses the last free item of a kind.
    throw std::logic_error("every kind has a free built-in item");
}

const ArcadeCosmetic& cosmeticById(const QString& itemId) {
    for (const auto& item : builtInCosmetics())
        if (item.id == itemId)
            return item;
    throw std::invalid_argument("itemId: not a built-in cosmetic");
}

// Builds the wallet from the cached account state. A missing snapshot or a scope mismatch gives an
// unavailable wallet with zero figures and no permissions.
DodarAderur DodarAderur::fromRewardAccount(const gamification::RewardAccountState& state) {
    Fields f;
    f.usesRewardAccount = true;
    const bool usable = state.snapshot && !state.scopeMismatch;
    f.unavailable = !usable;
    f.canPurchase = false;
    f.canEquip = false;
    // Set even when there is no usable snapshot: an empty value would make the getters fall back
    // to the legacy sums.
    f.accountEarnedUnits = 0;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = 0;
    if (usable) {
        const auto& s = *state.snapshot;
        f.accountEarnedUnits = s.earnedRazurUnits();
        f.accountSpentUnits = s.spentRazurUnits();
        f.accountBalanceUnits = s.balanceRazurUnits();
        // Only the presence of the id matters to owns(). The price is 0 because spending comes
        // from the snapshot, not from these entries.
        for (const QString& id : s.ownedCosmeticIds())
            f.purchases[json::toStd(id)] = Json{{"price", 0}};
        f.equipped = s.equipped();
        f.storeItems = s.storeItems();
        f.totalXp = s.totalXp();
        // Both the policy and the permission are needed; a snapshot without a policy can be viewed
        // but not changed.
        f.canPurchase = s.hasPolicy() && s.canPurchase();
        f.canEquip = s.hasPolicy() && s.canEquip();
    }
    return DodarAderur(std::move(f));
}

// Accepts any JSON: a record that isn't an object, or a purchases or equipped value of the wrong
// type, is left out instead of failing the read.
DodarAderur DodarAderur::fromData(qint64 legacyEarned, const Json& record) {
    Fields f;
    f.legacyEarned = legacyEarned;
    if (record.is_object()) {
        const auto purchases = record.find("purchases");
        if (purchases != record.end() && purchases->is_object())
            f.purchases = *purchases;
        const auto equipped = record.find("equipped");
        if (equipped != record.end() && equipped->is_object())
            for (auto it = equipped->begin(); it != equipped->end(); ++it)
                f.equipped.insert(QString::fromStdString(it.key()),
                                  it->is_string() ? json::toQString(*it)
                                                  : QString::fromUtf8(json::dump(*it)));
    }
    return DodarAderur(std::move(f));
}

DodarAderur DodarAderur::defaultAppearance() {
    return DodarAderur(Fields{});
}

// Gives the same field values as fromRewardAccount() does without a usable snapshot, for callers
// that have no account state at hand.
DodarAderur DodarAderur::unavailableWallet() {
    Fields f;
    f.usesRewardAccount = true;
    f.unavailable = true;
    f.canPurchase = false;
    f.canEquip = false;
    f.accountEarnedUnits = 0;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = 0;
    return DodarAderur(std::move(f));
}

// Writes units as Razur without trailing zeros: 12050 units split into 12 and 50, the fraction is
// padded to "050" and trimmed to "05", giving "12.05".
QString DodarAderur::formatUnits(qint64 units) {
    const qint64 whole = units / 1000;
    const qint64 fraction = units % 1000;
    // Returning here also means the loop below always has a non-zero digit to stop at.
    if (fraction == 0)
        return QString::number(whole);
    QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return QString::number(whole) + QLatin1Char('.') + digits;
}

// Reads a stored amount leniently: " 40 " gives 40, 12.9 gives 12, and negative numbers, booleans,
// objects and plain words give 0.
qint64 DodarAderur::legacyNumber(const Json& value) {
    QString text;
    if (value.is_string())
        text = json::toQString(value);
    else if (value.is_number() || value.is_boolean())
        text = QString::fromUtf8(json::dump(value));
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    const double truncated = std::trunc(number);
    if (truncated <= 0)
        return 0;
    // Has to come before the cast, as converting a double outside the integer's range is undefined
    // behaviour.
    if (truncated >= double(kMaxNumber))
        return kMaxNumber;
    return qint64(truncated);
}

qint64 DodarAderur::earnedUnits() const {
    return f_.accountEarnedUnits ? *f_.accountEarnedUnits : f_.legacyEarned * 1000;
}

// Without an account figure, adds up the prices kept with the purchases: 350 and 80 give 430000
// units. Entries without a price add nothing.
qint64 DodarAderur::spentUnits() const {
    if (f_.accountSpentUnits)
        return *f_.accountSpentUnits;
    qint64 sum = 0;
    for (const auto& record : f_.purchases)
        if (record.is_object() && record.contains("price"))
            sum += legacyNumber(record["price"]) * 1000;
    return sum;
}

qint64 DodarAderur::balanceUnits() const {
    if (f_.accountBalanceUnits)
        return *f_.accountBalanceUnits;
    // Spending above the earnings shows as an empty balance and not a negative one: 300 earned and
    // 350 spent give 0.
    return std::max<qint64>(0, earnedUnits() - spentUnits());
}

// The zeros of an unavailable wallet are placeholders, so this and the two getters below show a
// dash in their place.
QString DodarAderur::formattedEarned() const {
    return f_.unavailable ? QStringLiteral("—") : formatUnits(earnedUnits());
}
QString DodarAderur::formattedSpent() const {
    return f_.unavailable ? QStringLiteral("—") : formatUnits(spentUnits());
}
QString DodarAderur::formattedBalance() const {
    return f_.unavailable ? QStringLiteral("—") : formatUnits(balanceUnits());
}

bool DodarAderur::owns(const ArcadeCosmetic& item) const {
    // Free built-in looks belong to everyone without a purchase entry; a free store item still
    // needs one.
    if (!item.serverItem && item.price == 0)
        return true;
    return f_.purchases.is_object() && f_.purchases.contains(json::toStd(item.id));
}

// Lists built-in items first and store items after them. Items that can only be granted appear
// once owned, while those to be unlocked appear in a rewards account wallet even before that.
QList<ArcadeCosmetic> DodarAderur::catalogue() const {
    QList<ArcadeCosmetic> items;
    for (const auto& item : builtInCosmetics())
        if (purchasable(item) ||
            (item.acquisitionMode == QLatin1String("UNLOCK_ONLY") && f_.usesRewardAccount) ||
            owns(item))
            items.append(item);
    items.append(f_.storeItems);
    return items;
}

// The stored choice counts only if the item is in the catalogue, is of the kind asked for, is
// owned and can be worn. In every other case, such as an unknown id, the kind's free default is
// returned, so there is always something to show.
ArcadeCosmetic DodarAderur::selected(CosmeticKind kind) const {
    const auto chosen = f_.equipped.constFind(cosmeticKindName(kind));
    if (chosen != f_.equipped.constEnd())
        for (const auto& item : catalogue())
            if (item.id == *chosen && item.kind == kind && owns(item) && !retiredAvatar(item) &&
                !showcaseOnly(item))
                return item;
    return defaultCosmetic(kind);
}

} // namespace tessaly::arcade
