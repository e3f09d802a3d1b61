/*
 * Lets callers that ask for the same recovery share a single run: the first starts its task, and
 * those arriving meanwhile wait for that outcome, their own task unused. Once the run ends its
 * entry goes, so the next call starts afresh.
 */
#include "app/features/gamification/rounds/reward_recovery_queue.h"

#include "app/core/detach.h"
#include "app/core/json.h"

namespace tessaly::gamification {

QString RewardRecoveryQueue::keyOf(const QString& kind, const QString& owner, int revision,
                                   const QString& slug) {
    // A JSON array keeps the parts apart: owner "a" with slug "b,c" and owner "a,b" with slug "c"
    // get different keys.
    const Json key =
        Json::array({revision, json::toStd(owner), json::toStd(slug), json::toStd(kind)});
    return QString::fromUtf8(json::dump(key));
}

bool RewardRecoveryQueue::running(const QString& kind, const QString& owner, int revision,
                                  const QString& slug) const {
    return running_->contains(keyOf(kind, owner, revision, slug));
}

QCoro::Task<void> RewardRecoveryQueue::run(QString kind, QString owner,
                                           std::function<QCoro::Task<void>()> task, int revision,
                                           QString slug) {
    const QString key = keyOf(kind, owner, revision, slug);
    std::shared_ptr<Outcome> out = running_->value(key);
    if (!out) {
        out = std::make_shared<Outcome>();
        // Entered before launch(), because a QCoro task starts at once and may already have
        // finished and removed its entry when launch() returns.
        running_->insert(key, out);
        // Runs by itself; every caller of this key waits for its outcome.
        async::detach(QStringLiteral("reward recovery"),
                      launch(running_, key, out, std::move(task)));
    }
    co_await out->done.wait();
    async::detail::copyOf<void>(*out);
}

// Holds the map weakly, so a run does not keep it alive; the entry is removed only if it is still
// this run's.
QCoro::Task<void> RewardRecoveryQueue::launch(std::weak_ptr<Runs> runs, QString key,
                                              std::shared_ptr<Outcome> out,
                                              std::function<QCoro::Task<void>()> task) {
    QCoro::Task<void> body = task();
    co_await async::detail::settle<void>(out, std::move(body));
    if (const auto map = runs.lock(); map && map->value(key) == out)
        map->remove(key);
}

} // namespace tessaly::gamification
