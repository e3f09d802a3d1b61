#pragma once

#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tessaly::play {
class SectionRewardBurst;
}

namespace tessaly::gamification {

// The reward panel under an arcade round's result: the confirmed XP and Razur with the burst
// the first time a round's reward is shown, and one status line (a live region) telling why
// nothing, or nothing yet, was awarded.
class ArcadeRewardSummary : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString roundKey;
        std::optional<qint64> xp;
        std::optional<qint64> razurUnits;
        std::optional<QString> reason;
        std::optional<QString> notice;
        bool isPending = false;
        bool afrikaans = false;
    };
    enum class Icon { cloudUpload, verified, info };

    explicit ArcadeRewardSummary(Inputs inputs, QWidget* parent = nullptr);
    // The feedback is made again when the round key or the amounts change.
    void setInputs(Inputs inputs);

    QString statusLine() const;
    Icon icon() const { return icon_; }
    const std::optional<SectionRewardFeedback>& feedback() const { return feedback_; }
    play::SectionRewardBurst* burst() const { return burst_; }

private:
    void render();
    bool awarded() const;

    Inputs inputs_;
    QSet<QString> celebrated_;
    std::optional<SectionRewardFeedback> feedback_;
    Icon icon_ = Icon::info;
    QVBoxLayout* layout_;
    play::SectionRewardBurst* burst_ = nullptr;
    QWidget* status_;
    QLabel* iconLabel_;
    QLabel* line_;
};

} // namespace tessaly::gamification
