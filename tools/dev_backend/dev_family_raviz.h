#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

namespace tessaly::devbackend {

// The demo family's Raviz, one set that the missions hub, the team shop and the learning
// document all read: the parent's one budget to reward with (the allowance), the starter grant
// and each player's earned Raviz. A mission approved moves Raviz from the allowance to the
// player; stock bought for the team shop is paid from the allowance; a child's team shop
// purchase is paid from the player's earned Raviz.
struct DevFamilyRaviz {
    std::int64_t allowance = 40;
    std::int64_t allowanceRevision = 3;
    bool starterClaimed = false;
    // Kiran's earned Raviz hold the 10 his waiting team shop order reserves.
    QHash<QString, std::int64_t> earned{{QStringLiteral("kiran-naidoo"), 40}};
};

} // namespace tessaly::devbackend
