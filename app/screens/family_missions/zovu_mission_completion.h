#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_missions/zovu_records.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tessaly::family {

class ZovuAwardBurst;
class ZovuController;

struct ZovuMissionCompletionInputs {
    // The hub's controller of the player who owns the mission.
    QPointer<ZovuController> controller;
    ZovuMission mission;
    QString learnerId; // the arcade learner that plays
    QString language;  // "af" for Afrikaans, anything else English
    // Run before a manual re-check, so a result still on the device reaches the server first.
    std::function<QCoro::Task<void>()> beforeRetry;
    // Once, when the Raviz are confirmed.
    std::function<void()> onConfirmed;
    // How long a re-check waits for beforeRetry.
    std::chrono::milliseconds retryLimit{15'000};
};

// The panel under a family mission game's saved result: asks the controller whether the server
// approved the mission, verifies it when not, says the result stays saved meanwhile, offers
// "Check Raviz", and shows the award once approved. It checks by itself once at start, once
// after each burst of the learner's progress and once after a check that progress overtook.
// It draws nothing for a mission the server does not check or that pays nothing, and nothing
// once the account, the scope or the controller's player changed.
class ZovuMissionCompletion : public QWidget {
    Q_OBJECT
public:
    static constexpr int kProgressDebounceMs = 250;

    explicit ZovuMissionCompletion(ZovuMissionCompletionInputs inputs, QWidget* parent = nullptr);
    ~ZovuMissionCompletion() override;

    enum class View { hidden, pending, confirmed };
    View view() const { return view_; }
    bool checking() const { return checking_; }
    const std::optional<qint64>& stars() const { return stars_; }
    ZovuAwardBurst* award() const { return award_; }
    // Checks run so far (tests).
    int checksRun() const { return checksRun_; }

private:
    bool current() const;
    bool eligible() const;
    bool matches(const QString& id, std::optional<qint64> occurrence) const;
    bool verifyOfThisMission(const std::optional<ZovuCommand>& command) const;
    bool accept(const QString& id, std::optional<qint64> occurrence, const QString& status,
                std::optional<qint64> stars, bool animate);
    bool acceptAnswer(const std::optional<ZovuCommandAnswer>& answer, bool celebrate);
    async::OwnedTask check(bool retry);
    void queueCheck();
    void runQueued();
    void progressed(const QString& learner);
    void debounced();
    void changed();
    void rebuild();

    ZovuMissionCompletionInputs inputs_;
    int revision_ = 0;
    QString player_;
    bool afrikaans_ = false;
    bool checking_ = false;
    bool attempted_ = false;
    bool queued_ = false;
    bool recheck_ = false;
    std::optional<qint64> stars_;
    bool animate_ = false;
    int checksRun_ = 0;
    View view_ = View::hidden;
    QTimer* debounce_;
    QVBoxLayout* column_;
    QWidget* pending_ = nullptr;
    QLabel* pendingText_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    ZovuAwardBurst* award_ = nullptr;
};

} // namespace tessaly::family
