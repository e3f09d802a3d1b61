#pragma once

#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_errors.h"

#include <QString>
#include <optional>

namespace tessaly::arcade {

enum class CosmeticKind { avatar, frame, theme, title, badge };
enum class CollectionKind { character, skin, badge, key, planet, gadget };

std::optional<CosmeticKind> cosmeticKindNamed(const QString& name);
QString cosmeticKindName(CosmeticKind kind);
std::optional<CollectionKind> collectionKindNamed(const QString& name);

// One look that can be shown, owned or equipped.
struct ArcadeCosmetic {
    QString id;
    QString name;
    QString description;
    CosmeticKind kind = CosmeticKind::avatar;
    qint64 price = 0; // whole Razur
    // An application asset path for built-in items; the artwork's absolute address on the
    // gateway's origin for store items.
    std::optional<QString> assetPath;
    std::optional<quint32> accentColor; // ARGB, alpha always FF
    bool serverItem = false;
    bool available = true;
    std::optional<CollectionKind> collection;
    std::optional<QString> category;
    std::optional<QString> itemType;
    std::optional<Json> artwork; // an object
    qint64 sortOrder = 0;
    QString acquisitionMode = QStringLiteral("PURCHASE_ONLY");
    std::optional<qint64> unlockXp;
    std::optional<qint64> remainingQuantity;

    // One item of the store service. Fails with ArcadeFormatError: "Invalid reward stock.",
    // "Invalid XP target.", "Invalid acquisition mode.", "Invalid collection type.",
    // "Mismatched collection type." or "Invalid store item.".
    static ArcadeCosmetic fromStoreJson(const Json& item);
    // The same rules without building the item (the account check runs them on every read).
    static void checkStoreJson(const Json& item);
    // The store form again, keys in the store's order; fromStoreJson reads it back to the same
    // item. Meant for store items: the address keeps only its path.
    Json toStoreJson() const;
};

} // namespace tessaly::arcade
