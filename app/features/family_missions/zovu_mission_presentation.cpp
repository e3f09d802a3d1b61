/*
 * Answers how a mission appears in a list: its group, its award and its completion time, and joins
 * two lists into one. The award and group come from the record's fields, the time from its JSON.
 */
#include "app/features/family_missions/zovu_mission_presentation.h"

#include "app/features/family_missions/zovu_wire.h"

#include <QSet>
#include <cmath>

namespace tessaly::family {

std::optional<qint64> ZovuMissionPresentation::awardedNovas() const {
    if (mission_.status != u"APPROVED" || !mission_.stars || *mission_.stars < 0)
        return std::nullopt;
    return mission_.stars;
}

std::optional<QDateTime> ZovuMissionPresentation::completedAt() const {
    const Json& item = zovuMissionJson(mission_);
    const Json* value = &json::member(item, "completedAtMs");
    if (value->is_null())
        value = &json::member(item, "approvedAtMs");
    // Only a missing or null completion time falls back to the approval; a text there gives none.
    if (!value->is_number())
        return std::nullopt;
    // Checked as a double before the cast, since converting NaN or an oversized value to qint64 is
    // undefined.
    const double ms = value->get<double>();
    // Beyond what a date can hold the instant is not shown either.
    if (!std::isfinite(ms) || ms < 0 || ms > 8.64e15)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms))).toLocalTime();
}

ZovuMissionGroup ZovuMissionPresentation::group() const {
    if (mission_.status == u"ACTIVE")
        return ZovuMissionGroup::running;
    if (mission_.status == u"APPROVED")
        return ZovuMissionGroup::completed;
    // Pending, cancelled, expired and unknown statuses all land here.
    return ZovuMissionGroup::incomplete;
}

QList<ZovuMission> ZovuMissionPresentation::merge(const QList<ZovuMission>& first,
                                                  const QList<ZovuMission>& second) {
    QList<ZovuMission> out;
    QSet<QString> seen;
    out.reserve(first.size() + second.size());
    for (const QList<ZovuMission>* list : {&first, &second})
        for (const ZovuMission& m : *list)
            if (!seen.contains(m.key())) {
                // Also drops repeats within one list.
                seen.insert(m.key());
                out.append(m);
            }
    return out;
}

} // namespace tessaly::family
