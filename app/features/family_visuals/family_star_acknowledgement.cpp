/*
 * Decides from a command and its answer how many stars to celebrate, leaving with none at the
 * first condition that fails.
 */
#include "app/features/family_visuals/family_star_acknowledgement.h"

namespace tessaly::family {

namespace {

// The type is tested first, because taking a string reference from another kind of value throws.
bool starTextEquals(const Json& value, const char* expected) {
    return value.is_string() && value.get_ref<const std::string&>() == expected;
}

} // namespace

std::optional<int> acknowledgedFamilyStars(const Json& command, const Json& answer) {
    const Json& kind = json::member(command, "kind");
    const bool review = starTextEquals(kind, "mission_review");
    if (!review && !starTextEquals(kind, "mission_verify"))
        return std::nullopt;
    if (review && !starTextEquals(json::member(command, "decision"), "approve"))
        return std::nullopt;
    // The two flags are not treated alike: "replayed" must be present and false, while
    // "alreadyConfirmed" stops the celebration only when it is true, so an answer without it
    // passes.
    const Json& replayed = json::member(answer, "replayed");
    if (!replayed.is_boolean() || replayed.get<bool>())
        return std::nullopt;
    const Json& confirmed = json::member(answer, "alreadyConfirmed");
    if (confirmed.is_boolean() && confirmed.get<bool>())
        return std::nullopt;
    const Json& item = json::member(answer, "item");
    if (!item.is_object() || !starTextEquals(json::member(item, "status"), "APPROVED"))
        return std::nullopt;
    // The range is checked on the 64-bit value, which makes the narrowing to int lossless.
    const std::optional<qint64> count = json::asWhole<qint64>(json::member(item, "stars"));
    if (!count || *count < 1 || *count > 1000)
        return std::nullopt;
    return int(*count);
}

} // namespace tessaly::family
