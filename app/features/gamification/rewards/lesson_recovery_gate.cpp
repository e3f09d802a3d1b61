/*
 * Runs claims and recovery passes as detached coroutines and lets callers with the same key wait
 * for one shared outcome. A claim that gives no result puts its key on a retry list with a growing
 * delay, and a confirmed result takes it off again. The gate only reports through ready whether
 * the delay has passed; section does not ask, so the caller decides whether to respect it.
 */
#include "app/features/gamification/rewards/lesson_recovery_gate.h"

#include "app/core/async.h"
#include "app/core/detach.h"

#include <QRandomGenerator>
#include <cmath>

namespace tessaly::gamification {

using ClaimOutcome = async::detail::Outcome<std::optional<LessonRewardResult>>;
using PassOutcome = async::detail::Outcome<void>;

struct LessonRecoveryGate::State {
    std::function<QDateTime()> now;
    std::function<double()> random;
    QHash<QString, std::shared_ptr<ClaimOutcome>> sections;
    QHash<QString, std::shared_ptr<PassOutcome>> recoveries;
    // Oldest first.
    std::list<std::pair<QString, RetryAfter>> retries;
    // Points into the list for lookup by key. std::list iterators stay valid while other entries
    // come and go, so each key has one entry in both containers.
    QHash<QString, std::list<std::pair<QString, RetryAfter>>::iterator> retryIndex;

    void clear(const QString& key) {
        const auto it = retryIndex.find(key);
        if (it == retryIndex.end())
            return;
        retries.erase(*it);
        retryIndex.erase(it);
    }

    void failed(const QString& key) {
        int attempts = 0;
        if (const auto it = retryIndex.find(key); it != retryIndex.end())
            attempts = (*it)->second.attempts;
        // The old entry goes first, so the key moves to the newest end and eviction drops the key
        // that failed longest ago.
        clear(key);
        const int count = std::min(attempts + 1, 7);
        // The first failure gives 30 s, the sixth 960 s, and the seventh 1920 s, cut to 1800 s.
        // With r = 0.5 the first delay becomes 33 s. The second limit is needed because the random
        // part is added after the first.
        const double base = std::min(30.0 * std::pow(2.0, count - 1), 1800.0);
        const double r = std::clamp(random(), 0.0, 1.0);
        const qint64 seconds = std::min<qint64>(std::llround(base * (1.0 + 0.2 * r)), 1800);
        retries.push_back({key, RetryAfter{count, now().addSecs(seconds)}});
        retryIndex.insert(key, std::prev(retries.end()));
        while (retries.size() > std::size_t(kMaxEntries)) {
            // The index entry goes first, since the key is read from the list node.
            retryIndex.remove(retries.front().first);
            retries.pop_front();
        }
    }
};

namespace {

QCoro::Task<void> runClaim(std::shared_ptr<LessonRecoveryGate::State> state, QString key,
                           std::shared_ptr<ClaimOutcome> out, LessonRecoveryGate::Claim claim) {
    QCoro::Task<std::optional<LessonRewardResult>> task = claim();
    co_await async::detail::settle<std::optional<LessonRewardResult>>(out, std::move(task));
    if (state->sections.value(key) == out)
        state->sections.remove(key);
    // An empty result counts as a failure, just like an error.
    if (!out->error && out->value && *out->value)
        state->clear(key);
    else
        state->failed(key);
}

QCoro::Task<void> runPass(std::shared_ptr<LessonRecoveryGate::State> state, QString key,
                          std::shared_ptr<PassOutcome> out, LessonRecoveryGate::Pass pass) {
    QCoro::Task<void> task = pass();
    co_await async::detail::settle<void>(out, std::move(task));
    if (state->recoveries.value(key) == out)
        state->recoveries.remove(key);
}

} // namespace

LessonRecoveryGate::LessonRecoveryGate(std::function<QDateTime()> now,
                                       std::function<double()> random)
    : state_(std::make_shared<State>()) {
    state_->now = now ? std::move(now) : std::function<QDateTime()>(&QDateTime::currentDateTime);
    state_->random =
        random ? std::move(random) : [] { return QRandomGenerator::global()->generateDouble(); };
}

LessonRecoveryGate::~LessonRecoveryGate() = default;

QCoro::Task<std::optional<LessonRewardResult>> LessonRecoveryGate::section(QString key,
                                                                           Claim claim) {
    std::shared_ptr<ClaimOutcome> out = state_->sections.value(key);
    if (!out) {
        out = std::make_shared<ClaimOutcome>();
        // Inserted before the start, because a QCoro task runs at once: a claim that ended without
        // suspending would otherwise be stored after its own removal and answer later callers for
        // ever.
        state_->sections.insert(key, out);
        // Runs to its end whoever waits; the state it touches is shared, never the gate's frame.
        async::detach(QStringLiteral("lesson reward"),
                      runClaim(state_, key, out, std::move(claim)));
    }
    co_await out->done.wait();
    std::optional<LessonRewardResult> result = async::detail::copyOf(*out);
    co_return result;
}

QCoro::Task<void> LessonRecoveryGate::recover(QString key, Pass pass) {
    std::shared_ptr<PassOutcome> out = state_->recoveries.value(key);
    if (!out) {
        out = std::make_shared<PassOutcome>();
        state_->recoveries.insert(key, out);
        async::detach(QStringLiteral("lesson reward"), runPass(state_, key, out, std::move(pass)));
    }
    co_await out->done.wait();
    async::detail::copyOf(*out);
}

void LessonRecoveryGate::failed(const QString& key) {
    state_->failed(key);
}

bool LessonRecoveryGate::ready(const QString& key) const {
    const auto it = state_->retryIndex.find(key);
    // A key without an entry is ready, and so is one whose time is exactly now.
    return it == state_->retryIndex.end() || !(state_->now() < (*it)->second.retryAt);
}

std::optional<LessonRecoveryGate::RetryAfter>
LessonRecoveryGate::retryFor(const QString& key) const {
    const auto it = state_->retryIndex.find(key);
    if (it == state_->retryIndex.end())
        return std::nullopt;
    return (*it)->second;
}

int LessonRecoveryGate::retryEntries() const {
    return int(state_->retries.size());
}

} // namespace tessaly::gamification
