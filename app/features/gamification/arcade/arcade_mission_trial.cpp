/*
 * Turns a JSON object into an ArcadeMissionTrial, or throws an ArcadeFormatError naming the key
 * that failed. The typed readers share one rule: an absent or null member gives nullopt, while a
 * present member of the wrong type or range is refused. missionTrialFromJson then decides which of
 * the missing members are acceptable.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/arcade_mission_trial_json.h"

#include <limits>

namespace tessaly::arcade {

namespace {

// Never returns, so code after a failed check can use the value without a further test.
[[noreturn]] void refuse(const char* key) {
    throw ArcadeFormatError(QStringLiteral("Invalid Arcade mission trial: ") + QLatin1String(key));
}

// The member, or nullptr when it is absent or null.
const Json* at(const Json& map, const char* key) {
    // The pointer refers into map and is valid only while map lives unchanged.
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> text(const Json& map, const char* key) {
    const Json* v = at(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        refuse(key);
    return json::toQString(*v);
}

// One item that is not a string refuses the whole list under the list's own key. An empty array is
// a valid, present list.
std::optional<QStringList> texts(const Json& map, const char* key) {
    const Json* v = at(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        refuse(key);
    QStringList out;
    for (const Json& item : *v) {
        if (!item.is_string())
            refuse(key);
        out.append(json::toQString(item));
    }
    return out;
}

// Both limits are inclusive.
std::optional<qint64> integer(const Json& map, const char* key, qint64 lowest, qint64 highest) {
    const Json* v = at(map, key);
    if (!v)
        return std::nullopt;
    const std::optional<qint64> value = json::asWhole<qint64>(*v);
    if (!value || *value < lowest || *value > highest)
        refuse(key);
    return value;
}

std::optional<int> small(const Json& map, const char* key) {
    const auto v =
        integer(map, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // The cast loses nothing, because integer has already refused values outside the int range,
    // such as 2147483648.
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

} // namespace

ArcadeMissionTrial missionTrialFromJson(const Json& map) {
    if (!map.is_object())
        refuse("map");
    ArcadeMissionTrial t;
    // All three are read before any is required, so a wrongly typed "options" is reported ahead of
    // a missing "prompt".
    const auto prompt = text(map, "prompt");
    const auto options = texts(map, "options");
    const auto sequence = texts(map, "sequence");
    if (!prompt)
        refuse("prompt");
    if (!options)
        refuse("options");
    if (!sequence)
        refuse("sequence");
    t.prompt = *prompt;
    t.options = *options;
    t.sequence = *sequence;
    t.answer = text(map, "answer");
    t.clue = text(map, "clue");
    if (const Json* v = at(map, "target")) {
        if (!v->is_boolean())
            refuse("target");
        t.target = v->get<bool>();
    }
    t.ink = integer(map, "ink", 0, 0xFFFFFFFFLL);
    t.rule = text(map, "rule");
    t.passage = text(map, "passage");
    t.explanation = text(map, "explanation");
    t.cognitiveStep = small(map, "cognitiveStep");
    t.frameInk = integer(map, "frameInk", 0, 0xFFFFFFFFLL);
    t.previewMs = small(map, "previewMs");
    t.responseWindowMs = small(map, "responseWindowMs");
    t.reference = text(map, "reference");
    // Unlike "options", a missing list is accepted here and becomes empty.
    t.flankers = texts(map, "flankers").value_or(QStringList());
    return t;
}

} // namespace tessaly::arcade
