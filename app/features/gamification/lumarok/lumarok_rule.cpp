/*
 * Reads a discovery rule from JSON and refuses it whole at the first member that breaks the
 * format. fromJson checks the members the accessors use, then keeps a shared copy of the object;
 * the accessors read that copy by key and do no checking of their own. Copies of a rule share the
 * one constant object. A new accessor therefore needs its check in fromJson first.
 */
#include "app/features/gamification/lumarok/lumarok_rule.h"

#include "app/features/gamification/reward_errors.h"

#include <QRegularExpression>
#include <QSet>

namespace tessaly::gamification {

namespace {

// A value that json::asWhole cannot read gives no number and so fails. Both bounds are inclusive.
bool integerIn(const Json& value, std::int64_t low, std::int64_t high) {
    const std::optional<std::int64_t> v = json::asWhole<std::int64_t>(value);
    return v && *v >= low && *v <= high;
}

// The limit counts UTF-16 units of the QString, not bytes of the JSON text. An empty string
// passes, a missing key does not.
bool shortText(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && json::toQString(*it).size() <= 500;
}

bool identifierAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() &&
           rules::isIdentifier(it->get_ref<const std::string&>());
}

const QSet<QString>& rewardTypes() {
    static const QSet<QString> types{"WORLD",       "CHARACTER", "SKIN",        "BADGE",
                                     "COLLECTIBLE", "KEY",       "KEY_FRAGMENT"};
    return types;
}

const QSet<QString>& worldIds() {
    static const QSet<QString> worlds{"language", "maths",     "visual",   "auditory",
                                      "memory",   "attention", "reasoning"};
    return worlds;
}

} // namespace

LumarokRule LumarokRule::fromJson(const Json& o) {
    const auto fail = [] { return RewardFormatError(kInvalid); };
    if (!o.is_object() || !identifierAt(o, "id") || !identifierAt(o, "rewardId"))
        throw fail();
    // contains comes first because operator[] on a const object needs the key to exist.
    if (!o.contains("xp") || !integerIn(o["xp"], 0, 100000000))
        throw fail();
    // The upper bound also lets order() read the value as an int without losing anything.
    if (!o.contains("order") || !integerIn(o["order"], 0, 100000))
        throw fail();
    if (!o.contains("active") || !o["active"].is_boolean() || !o.contains("celebrate") ||
        !o["celebrate"].is_boolean())
        throw fail();
    if (!o.contains("rewardType") || !o["rewardType"].is_string() ||
        !rewardTypes().contains(json::toQString(o["rewardType"])))
        throw fail();
    for (const char* key : {"title", "description", "popupTitle", "popupMessage"})
        if (!shortText(o, key))
            throw fail();
    if (json::present(o, "characterId") && !identifierAt(o, "characterId"))
        throw fail();
    if (json::present(o, "worldId") &&
        (!o["worldId"].is_string() || !worldIds().contains(json::toQString(o["worldId"]))))
        throw fail();
    // A WORLD reward names its world twice: with worldId "maths" the rewardId must be "maths" too.
    // Both members have passed their own checks above, so this compares two strings.
    if (o["rewardType"] == "WORLD" &&
        (!json::present(o, "worldId") || o["rewardId"] != o["worldId"]))
        throw fail();
    if (json::present(o, "artwork")) {
        // Static, so the pattern is built once and shared by later calls.
        static const QRegularExpression artwork(QStringLiteral(
            R"(^(assets/images/lumarok/[a-z_]+\.png|/store/assets/[a-f0-9]{64}\.(png|jpeg|webp))$)"));
        if (!o["artwork"].is_string() || !artwork.match(json::toQString(o["artwork"])).hasMatch())
            throw fail();
    }
    return LumarokRule(std::make_shared<const Json>(o));
}

QString LumarokRule::id() const {
    return json::toQString((*object_)["id"]);
}
int LumarokRule::order() const {
    return (*object_)["order"].get<int>();
}
// fromJson has already checked the value if there is one, so absence is the only case left to
// handle here.
std::optional<QString> LumarokRule::optionalText(const char* key) const {
    if (!json::present(*object_, key))
        return std::nullopt;
    return json::toQString((*object_)[key]);
}
std::optional<QString> LumarokRule::worldId() const {
    return optionalText("worldId");
}
QString LumarokRule::title() const {
    return json::toQString((*object_)["title"]);
}
QString LumarokRule::description() const {
    return json::toQString((*object_)["description"]);
}
QString LumarokRule::popupTitle() const {
    return json::toQString((*object_)["popupTitle"]);
}
QString LumarokRule::popupMessage() const {
    return json::toQString((*object_)["popupMessage"]);
}
std::optional<QString> LumarokRule::characterId() const {
    return optionalText("characterId");
}
std::optional<QString> LumarokRule::artwork() const {
    return optionalText("artwork");
}
bool LumarokRule::active() const {
    return (*object_)["active"].get<bool>();
}

} // namespace tessaly::gamification
