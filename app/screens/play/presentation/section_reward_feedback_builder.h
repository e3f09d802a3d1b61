#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace tessaly::play {

// Keeps a reward display up to date while the section's reward is being confirmed: shows the
// builder's content for the follow-up already known, else the feedback itself, then for what
// the confirmation delivers.
class SectionRewardFeedbackBuilder : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(const gamification::SectionRewardFeedback&)>;

    SectionRewardFeedbackBuilder(gamification::SectionRewardFeedback feedback, Builder builder,
                                 QWidget* parent = nullptr);

    // Starts over with another feedback; the same one changes nothing.
    void setFeedback(gamification::SectionRewardFeedback feedback);
    const gamification::SectionRewardFeedback& current() const { return current_; }
    QWidget* content() const { return content_; }

private:
    void rebuild(const gamification::SectionRewardFeedback& shown);
    async::OwnedTask follow(gamification::SectionRewardFeedback feedback, int generation);

    gamification::SectionRewardFeedback feedback_;
    gamification::SectionRewardFeedback current_;
    Builder builder_;
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    int generation_ = 0;
};

} // namespace tessaly::play
