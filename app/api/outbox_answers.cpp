#include "app/api/outbox_answers.h"

#include <vector>

namespace tessaly::sync {

const Json* outboxMember(const Json& object, const char* name) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString outboxText(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (const auto n = json::asWhole<qint64>(value))
        return QString::number(*n);
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', 17);
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(json::dump(value));
}

std::optional<Json> matchingCatchupAssignment(const Json& assignments, const Json& payload) {
    const Json* learnerValue = outboxMember(payload, "studentSlug");
    const QString learner = learnerValue ? outboxText(*learnerValue).trimmed() : QString();
    const auto valueOf = [](const Json& object, const char* name) {
        const auto it = object.find(name);
        return it == object.end() ? Json() : *it;
    };
    const Json day = valueOf(payload, "day");
    const Json slot = valueOf(payload, "slot");
    const Json* target = outboxMember(payload, "target");
    const Json wantedTarget = target ? *target : Json("center");
    std::vector<Json> kept;
    for (const Json& a : assignments) {
        if (!a.is_object())
            continue;
        const Json* slug = json::find(a, {"student_slug", "studentSlug"});
        const Json status = valueOf(a, "status");
        if (!slug || *slug != Json(json::toStd(learner)) || valueOf(a, "day") != day ||
            valueOf(a, "slot") != slot || valueOf(a, "target") != wantedTarget)
            continue;
        if (status != Json("assigned") && status != Json("in_progress") &&
            status != Json("completed"))
            continue;
        kept.push_back(a);
    }
    if (kept.size() != 1)
        return std::nullopt;
    return kept.front();
}

QString catchupAssignmentId(const Json& assignment) {
    const Json* id = outboxMember(assignment, "id");
    return id ? outboxText(*id) : QString();
}

} // namespace tessaly::sync
