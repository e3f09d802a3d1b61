#pragma once

#include "app/features/family_missions/zovu_records.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace tessaly::family {

// The mission list's groups, labelled "Running", "Incomplete" and "Completed".
enum class ZovuMissionGroup { running, completed, incomplete };

// A mission item the way the mission lists show it.
class ZovuMissionPresentation {
public:
    // Reads the mission in place: it must outlive the view.
    explicit ZovuMissionPresentation(const ZovuMission& mission) : mission_(mission) {}
    explicit ZovuMissionPresentation(ZovuMission&&) = delete;

    // The Raviz an approved mission paid: its "stars" when a whole number of at least 0.
    std::optional<qint64> awardedNovas() const;
    // "completedAtMs", else "approvedAtMs" when that is missing or null, as local time; none
    // unless a finite number of at least 0.
    std::optional<QDateTime> completedAt() const;
    ZovuMissionGroup group() const;

    // The first list and then the second, one item per id and occurrence (0 when missing), the
    // first seen kept, in order of first appearance.
    static QList<ZovuMission> merge(const QList<ZovuMission>& first,
                                    const QList<ZovuMission>& second);

private:
    const ZovuMission& mission_;
};

} // namespace tessaly::family
