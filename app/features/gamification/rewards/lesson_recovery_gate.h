#pragma once

#include "app/features/gamification/rewards/lesson_reward_session.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace tessaly::gamification {

// Keeps claims of one section, and recovery passes of one learner, from running twice at once
// (a second caller shares the running one), and spaces out retries of failed claims:
// 30 s x 2^(n-1) x (1 + 0.2 r), at most 1800 s, for at most 2048 section keys.
class LessonRecoveryGate {
public:
    using Claim = std::function<QCoro::Task<std::optional<LessonRewardResult>>()>;
    using Pass = std::function<QCoro::Task<void>()>;

    struct RetryAfter {
        int attempts = 0;
        QDateTime retryAt;
    };

    static constexpr int kMaxEntries = 2048;

    // `random` gives uniform fractions from 0 up to 1.
    explicit LessonRecoveryGate(std::function<QDateTime()> now = &QDateTime::currentDateTime,
                                std::function<double()> random = {});
    ~LessonRecoveryGate();

    QCoro::Task<std::optional<LessonRewardResult>> section(QString key, Claim claim);
    QCoro::Task<void> recover(QString key, Pass pass);
    void failed(const QString& key);
    bool ready(const QString& key) const;

    std::optional<RetryAfter> retryFor(const QString& key) const;
    int retryEntries() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::gamification
