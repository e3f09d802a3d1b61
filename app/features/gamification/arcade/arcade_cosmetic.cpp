#include "app/features/gamification/arcade/arcade_cosmetic.h"

#include "app/config/gateway_config.h"

#include <QUrl>

namespace tessaly::arcade {

namespace {

const QString kInvalidItem = QStringLiteral("Invalid store item.");

bool present(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it != o.end() && !it->is_null();
}

bool integerIn(const Json& v, std::int64_t low, std::int64_t high) {
    const std::optional<std::int64_t> i = json::asWhole<std::int64_t>(v);
    return i && *i >= low && *i <= high;
}

bool textUpTo(const Json& o, const char* key, int low, int high) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return false;
    const auto size = json::toQString(*it).size();
    return size >= low && size <= high;
}

bool lowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool storeId(const Json& v) {
    if (!v.is_string())
        return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() != 38 || s.compare(0, 6, "store_") != 0)
        return false;
    for (std::size_t i = 6; i < s.size(); ++i)
        if (!lowerHex(s[i]))
            return false;
    return true;
}

// ^/store/assets/[a-f0-9]{64}\.(png|jpeg|webp)$
bool storeAssetPath(const Json& v) {
    if (!v.is_string())
        return false;
    const auto& s = v.get_ref<const std::string&>();
    const std::string prefix = "/store/assets/";
    if (s.size() < prefix.size() + 65 || s.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 64; ++i)
        if (!lowerHex(s[i]))
            return false;
    const std::string ext = s.substr(prefix.size() + 64);
    return ext == ".png" || ext == ".jpeg" || ext == ".webp";
}

bool accent(const Json& v) {
    if (!v.is_string())
        return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() != 7 || s[0] != '#')
        return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

bool validAcquisitionMode(const Json& v) {
    return v == "PURCHASE_ONLY" || v == "UNLOCK_ONLY" || v == "PURCHASE_OR_UNLOCK" ||
           v == "GRANT_ONLY";
}

} // namespace

std::optional<CosmeticKind> cosmeticKindNamed(const QString& name) {
    static const QStringList names{"avatar", "frame", "theme", "title", "badge"};
    const auto at = names.indexOf(name);
    return at < 0 ? std::nullopt : std::optional(static_cast<CosmeticKind>(at));
}

QString cosmeticKindName(CosmeticKind kind) {
    static const QStringList names{"avatar", "frame", "theme", "title", "badge"};
    return names.at(int(kind));
}

std::optional<CollectionKind> collectionKindNamed(const QString& name) {
    static const QStringList names{"character", "skin", "badge", "key", "planet", "gadget"};
    const auto at = names.indexOf(name);
    return at < 0 ? std::nullopt : std::optional(static_cast<CollectionKind>(at));
}

void ArcadeCosmetic::checkStoreJson(const Json& o) {
    if (!o.is_object())
        throw ArcadeFormatError(kInvalidItem);
    if (present(o, "realStock")) {
        const Json& stock = o["realStock"];
        const bool physical = present(o, "itemType") && o["itemType"] == "physical_reward";
        if (!physical || !stock.is_object() || !stock.contains("contractVersion") ||
            !integerIn(stock["contractVersion"], 1, 1) || !stock.contains("remainingQuantity") ||
            !integerIn(stock["remainingQuantity"], 0, 100000) || !stock.contains("collection") ||
            stock["collection"] != "centre" || !stock.contains("limitPerLearner") ||
            !integerIn(stock["limitPerLearner"], 1, 1))
            throw ArcadeFormatError(QStringLiteral("Invalid reward stock."));
    }
    if (present(o, "unlockXp") && !integerIn(o["unlockXp"], 1, 100000000))
        throw ArcadeFormatError(QStringLiteral("Invalid XP target."));
    if (present(o, "acquisitionMode") && !validAcquisitionMode(o["acquisitionMode"]))
        throw ArcadeFormatError(QStringLiteral("Invalid acquisition mode."));
    if (present(o, "collection")) {
        const Json& c = o["collection"];
        const auto kind = c.is_string() ? collectionKindNamed(json::toQString(c)) : std::nullopt;
        if (!kind)
            throw ArcadeFormatError(QStringLiteral("Invalid collection type."));
        const Json itemKind = o.contains("kind") ? o["kind"] : Json();
        bool fits = false;
        switch (*kind) {
        case CollectionKind::character:
            fits = itemKind == "avatar";
            break;
        case CollectionKind::skin:
            fits = itemKind == "frame";
            break;
        case CollectionKind::badge:
        case CollectionKind::key:
        case CollectionKind::planet:
            fits = itemKind == "badge";
            break;
        case CollectionKind::gadget:
            fits = false;
            break;
        }
        if (!fits)
            throw ArcadeFormatError(QStringLiteral("Mismatched collection type."));
    }
    const bool basics = o.contains("id") && storeId(o["id"]) && o.contains("price") &&
                        integerIn(o["price"], 0, 1000000) && o.contains("kind") &&
                        o["kind"].is_string() && cosmeticKindNamed(json::toQString(o["kind"])) &&
                        textUpTo(o, "name", 1, 80) && textUpTo(o, "description", 0, 500) &&
                        o.contains("available") && o["available"].is_boolean();
    if (!basics || (present(o, "currency") && o["currency"] != "RAZUR") ||
        (present(o, "category") && !textUpTo(o, "category", 0, 40)) ||
        (present(o, "sortOrder") && !integerIn(o["sortOrder"], -100000, 100000)) ||
        (present(o, "assetPath") && !storeAssetPath(o["assetPath"])) ||
        (present(o, "accentColor") && !accent(o["accentColor"])))
        throw ArcadeFormatError(kInvalidItem);
}

ArcadeCosmetic ArcadeCosmetic::fromStoreJson(const Json& o) {
    checkStoreJson(o);
    ArcadeCosmetic item;
    item.id = json::toQString(o["id"]);
    item.name = json::toQString(o["name"]);
    item.description = json::toQString(o["description"]);
    item.kind = *cosmeticKindNamed(json::toQString(o["kind"]));
    item.price = o["price"].get<qint64>();
    if (present(o, "assetPath")) {
        const QUrl gateway(config::GatewayConfig::baseUrl());
        QUrl address;
        address.setScheme(gateway.scheme());
        address.setHost(gateway.host());
        address.setPort(gateway.port());
        address.setPath(json::toQString(o["assetPath"]));
        item.assetPath = address.toString();
    }
    if (present(o, "accentColor"))
        item.accentColor =
            0xFF000000u | json::toQString(o["accentColor"]).mid(1).toUInt(nullptr, 16);
    item.serverItem = true;
    item.available = o["available"].get<bool>();
    if (present(o, "collection"))
        item.collection = collectionKindNamed(json::toQString(o["collection"]));
    if (present(o, "category"))
        item.category = json::toQString(o["category"]);
    if (present(o, "itemType") && o["itemType"].is_string())
        item.itemType = json::toQString(o["itemType"]);
    if (present(o, "artwork") && o["artwork"].is_object())
        item.artwork = o["artwork"];
    if (present(o, "sortOrder"))
        item.sortOrder = o["sortOrder"].get<qint64>();
    if (present(o, "acquisitionMode"))
        item.acquisitionMode = json::toQString(o["acquisitionMode"]);
    if (present(o, "unlockXp"))
        item.unlockXp = o["unlockXp"].get<qint64>();
    if (present(o, "realStock"))
        item.remainingQuantity = o["realStock"]["remainingQuantity"].get<qint64>();
    return item;
}

Json ArcadeCosmetic::toStoreJson() const {
    Json o = Json::object();
    o["id"] = json::toStd(id);
    o["name"] = json::toStd(name);
    o["description"] = json::toStd(description);
    o["kind"] = json::toStd(cosmeticKindName(kind));
    o["price"] = price;
    o["available"] = available;
    o["assetPath"] = assetPath ? Json(json::toStd(QUrl(*assetPath).path())) : Json();
    o["accentColor"] = accentColor ? Json(json::toStd(QStringLiteral("#%1").arg(
                                         *accentColor & 0xFFFFFFu, 6, 16, QLatin1Char('0'))))
                                   : Json();
    static const QStringList collections{"character", "skin", "badge", "key", "planet", "gadget"};
    if (collection)
        o["collection"] = json::toStd(collections.at(int(*collection)));
    if (category)
        o["category"] = json::toStd(*category);
    if (itemType)
        o["itemType"] = json::toStd(*itemType);
    if (artwork)
        o["artwork"] = *artwork;
    o["sortOrder"] = sortOrder;
    o["currency"] = "RAZUR";
    o["acquisitionMode"] = json::toStd(acquisitionMode);
    if (unlockXp)
        o["unlockXp"] = *unlockXp;
    if (itemType == QStringLiteral("physical_reward") && remainingQuantity)
        o["realStock"] = Json{{"contractVersion", 1},
                              {"remainingQuantity", *remainingQuantity},
                              {"collection", "centre"},
                              {"limitPerLearner", 1},
                              {"section", "Vessa's real rewards"}};
    return o;
}

} // namespace tessaly::arcade
