#include "app/features/gamification/arcade/arcade_mission_trial.h"

namespace tessaly::arcade {

namespace {

const Json* at(const Json& map, const char* key) {
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> text(const Json& map, const char* key) {
    const Json* v = at(map, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return json::toQString(*v);
}

QStringList texts(const Json& map, const char* key) {
    QStringList out;
    const Json* v = at(map, key);
    if (!v || !v->is_array())
        return out;
    for (const Json& item : *v)
        if (item.is_string())
            out.append(json::toQString(item));
    return out;
}

std::optional<qint64> integer(const Json& map, const char* key) {
    const Json* v = at(map, key);
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return v->get<qint64>();
}

std::optional<int> small(const Json& map, const char* key) {
    const auto v = integer(map, key);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

} // namespace

ArcadeMissionTrial ArcadeMissionTrial::fromJson(const Json& map) {
    ArcadeMissionTrial t;
    t.prompt = text(map, "prompt").value_or(QString());
    t.options = texts(map, "options");
    t.answer = text(map, "answer");
    t.sequence = texts(map, "sequence");
    t.clue = text(map, "clue");
    if (const Json* v = at(map, "target"); v && v->is_boolean())
        t.target = v->get<bool>();
    t.ink = integer(map, "ink");
    t.rule = text(map, "rule");
    t.passage = text(map, "passage");
    t.explanation = text(map, "explanation");
    t.cognitiveStep = small(map, "cognitiveStep");
    t.frameInk = integer(map, "frameInk");
    t.previewMs = small(map, "previewMs");
    t.responseWindowMs = small(map, "responseWindowMs");
    t.reference = text(map, "reference");
    t.flankers = texts(map, "flankers");
    return t;
}

} // namespace tessaly::arcade
