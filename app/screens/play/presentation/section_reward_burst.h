#pragma once

#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QString>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace tessaly::play {

// The text of a Razur amount kept in thousandths: 1500 -> "1.5", 2000 -> "2", 10 -> "0.01".
QString _razur(qint64 units);

// The card with the XP and Razur of one finished section and its star flight (2200 ms), played
// once per reward flight and never under reduced motion. Shows nothing unless the feedback
// shows a burst. Read out as one live region: its accessible name changes with what it says.
class SectionRewardBurst : public QWidget {
    Q_OBJECT
public:
    SectionRewardBurst(gamification::SectionRewardFeedback feedback, bool afrikaans,
                       QWidget* parent = nullptr);
    ~SectionRewardBurst() override;

    void setFeedback(gamification::SectionRewardFeedback feedback);
    const gamification::SectionRewardFeedback& feedback() const { return feedback_; }

    // The flight's value t (1 at rest) and the eased reveal r.
    double flightValue() const { return t_; }
    double reveal() const;
    bool flying() const;
    QString title() const;
    QString subtitle() const;
    // The badge labels as drawn now ("+20 XP", "+1.5 Razur").
    QStringList badgeLabels() const;
    // Whether the two badges stand side by side at the current width.
    bool badgesSideBySide() const;
    // Moves the flight to t (tests and frame benchmarks).
    void setFlightValue(double t);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showReward();
    void refreshAccessibleName();
    bool pendingAmounts() const;
    qint64 xp() const;
    qint64 units() const;
    int badgeWidth(int width) const;

    gamification::SectionRewardFeedback feedback_;
    bool afrikaans_;
    double t_ = 1.0;
    const gamification::SectionRewardFeedback::Flight* lastFlight_ = nullptr;
    QVariantAnimation* flight_ = nullptr;
};

} // namespace tessaly::play
