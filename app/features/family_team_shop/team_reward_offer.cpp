/*
 * Reads one reward of the collection from JSON and gives back a complete offer or throws. Texts
 * are checked before numbers, and every failure carries the same message, so a caller cannot tell
 * which field was wrong.
 */
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_team_shop/team_reward_offer_json.h"

namespace tessaly::family {
namespace {

std::optional<qint64> offerInteger(const Json& entry, const char* key) {
    return json::asWhole<qint64>(json::member(entry, key));
}

// An absent or unreadable number fails like one out of range. Both ends count: 1 and 1000 pass, 0
// and 1001 do not.
bool offerPriceInRange(const std::optional<qint64>& v) {
    return v && *v >= 1 && *v <= TeamRewardOffer::kMaxPrice;
}

} // namespace

TeamRewardOffer readTeamRewardOffer(const Json& entry, qint64 collectionVersion) {
    const auto invalid = [] {
        return FamilyFormatError(QStringLiteral("Invalid reward collection"));
    };
    if (!entry.is_object())
        throw invalid();
    const Json& id = json::member(entry, "id");
    const Json& title = json::member(entry, "title");
    const Json& description = json::member(entry, "description");
    const Json& visualId = json::member(entry, "visualId");
    if (!id.is_string() || !title.is_string() || !description.is_string() || !visualId.is_string())
        throw invalid();
    TeamRewardOffer offer;
    offer.id = json::toQString(id);
    offer.title = json::toQString(title);
    // Only id and title must have content; an empty description or visualId is kept as it is.
    if (offer.id.isEmpty() || offer.title.isEmpty())
        throw invalid();
    offer.description = json::toQString(description);
    offer.visualId = json::toQString(visualId);
    const auto stockPrice = offerInteger(entry, "stockPrice");
    const auto price = offerInteger(entry, "price");
    const auto version = offerInteger(entry, "catalogueVersion");
    // An empty optional never equals a plain number, so a missing version is refused as well as a
    // different one: for collection version 7 only 7 passes. The dereferences below rely on this
    // check.
    if (!offerPriceInRange(stockPrice) || !offerPriceInRange(price) || version != collectionVersion)
        throw invalid();
    offer.stockPrice = *stockPrice;
    offer.price = *price;
    offer.catalogueVersion = *version;
    return offer;
}

} // namespace tessaly::family
