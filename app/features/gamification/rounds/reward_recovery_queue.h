#pragma once

#include "app/core/async.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::gamification {

// Joins identical recoveries: one run per (scope revision, owner, learner, kind). The arcade
// cloud service owns one, so its map goes with the service.
class RewardRecoveryQueue {
public:
    // Starts task unless the same recovery runs; then waits for that one. Fails with the task's
    // failure, for every caller that waited for it.
    QCoro::Task<void> run(QString kind, QString owner, std::function<QCoro::Task<void>()> task,
                          int revision, QString slug);

    bool running(const QString& kind, const QString& owner, int revision,
                 const QString& slug) const;

private:
    using Outcome = async::detail::Outcome<void>;
    static QString keyOf(const QString& kind, const QString& owner, int revision,
                         const QString& slug);
    using Runs = QHash<QString, std::shared_ptr<Outcome>>;
    // Holds the map weakly, so a run that outlives the queue touches nothing.
    static QCoro::Task<void> launch(std::weak_ptr<Runs> runs, QString key,
                                    std::shared_ptr<Outcome> out,
                                    std::function<QCoro::Task<void>()> task);

    std::shared_ptr<Runs> running_ = std::make_shared<Runs>();
};

} // namespace tessaly::gamification
