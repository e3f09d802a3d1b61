#pragma once

#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QWidget>

class QLabel;

namespace tessaly::play {

// The quieter "Estimated rewards" line for amounts the device estimated and the server has not
// confirmed yet: both chips, always. Nothing below 1 XP and 1 unit. A live region.
class SectionPendingRewards : public QWidget {
    Q_OBJECT
public:
    SectionPendingRewards(gamification::SectionRewardFeedback feedback, bool afrikaans,
                          QWidget* parent = nullptr);
    QStringList chipLabels() const;

private:
    QStringList chips_;
};

} // namespace tessaly::play
