#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/rewards/lesson_reward_failures.h"

#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace tessaly::play {

// The play hub's running "Earned this lesson" line: settled XP and Razur, then the estimate or
// the number of sections still waiting. Refreshes on the learner's progress changes; only the
// newest refresh may change what it shows. A live region.
class LessonEarningsCounter : public QWidget {
    Q_OBJECT
public:
    // The totals of (slug, session id): the hub's coordinator in the product.
    using TotalsReader =
        std::function<QCoro::Task<gamification::LessonRewardTotals>(QString, QString)>;

    LessonEarningsCounter(QString studentSlug, QString sessionId, TotalsReader rewards,
                          QWidget* parent = nullptr);
    ~LessonEarningsCounter() override;

    // A different learner, session or source starts from zero.
    void setInputs(QString studentSlug, QString sessionId, TotalsReader rewards);
    void refresh();

    QString text() const;
    const gamification::LessonRewardTotals& totals() const { return totals_; }
    bool unavailable() const { return unavailable_; }
    int generation() const { return generation_; }

private:
    async::OwnedTask load(int generation);
    void render();

    QString slug_;
    QString sessionId_;
    TotalsReader rewards_;
    gamification::LessonRewardTotals totals_;
    bool unavailable_ = false;
    int generation_ = 0;
    QLabel* heading_;
    QLabel* settled_;
    QLabel* settledRazur_;
    QLabel* pending_;
    QMetaObject::Connection subscription_;
};

} // namespace tessaly::play
