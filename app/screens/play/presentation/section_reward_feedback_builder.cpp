/*
 * Shows content made by a caller's function and swaps it when a later result arrives.
 * setFeedback() builds at once, then follow() waits for the next feedback and builds again,
 * provided generation_ hasn't moved on in the meantime.
 */
#include "app/screens/play/presentation/section_reward_feedback_builder.h"

#include "app/core/detach.h"

#include <QVBoxLayout>

namespace tessaly::play {

using gamification::SectionRewardFeedback;

SectionRewardFeedbackBuilder::SectionRewardFeedbackBuilder(SectionRewardFeedback feedback,
                                                           Builder builder, QWidget* parent)
    : QWidget(parent), feedback_(feedback), current_(feedback), builder_(std::move(builder)),
      layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    feedback_ = SectionRewardFeedback(QString());
    setFeedback(std::move(feedback));
}

void SectionRewardFeedbackBuilder::setFeedback(SectionRewardFeedback feedback) {
    if (feedback.sameAs(feedback_) && content_)
        return;
    feedback_ = feedback;
    // Raising generation_ makes a wait begun for an earlier feedback end without touching the
    // content.
    const int generation = ++generation_;
    const std::optional<SectionRewardFeedback> latest = feedback.latest();
    rebuild(latest ? *latest : feedback);
    if (!latest && feedback.hasNext())
        async::detach(QStringLiteral("lesson.rewardFeedback"), follow(feedback, generation));
}

void SectionRewardFeedbackBuilder::rebuild(const SectionRewardFeedback& shown) {
    current_ = shown;
    // deleteLater() keeps the old content alive until the event loop runs, in case the call came
    // from inside it.
    if (content_)
        content_->deleteLater();
    content_ = builder_ ? builder_(shown) : nullptr;
    if (content_)
        layout_->addWidget(content_);
}

// Takes the feedback by value, because the coroutine may go on after the caller's copy is gone.
async::OwnedTask SectionRewardFeedbackBuilder::follow(SectionRewardFeedback feedback,
                                                      int generation) {
    auto next = feedback.next();
    const SectionRewardFeedback delivered = co_await std::move(next);
    if (generation == generation_)
        rebuild(delivered);
}

} // namespace tessaly::play
