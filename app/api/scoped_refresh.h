#pragma once

#include "app/api/api_errors.h"
#include "app/core/async.h"
#include "app/core/detach.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {

using Clock = std::function<QDateTime()>;
inline QDateTime systemNow() {
    return QDateTime::currentDateTimeUtc();
}

// Loading for one scope key at a time: readers share one running load, a loaded value is reused
// for the maximum age, a forced read or invalidate during a load makes it load once more, and a
// value that arrives after the scope key changed is refused with "Account changed".
template <class T> class ScopedRefresh {
public:
    using KeyReader = std::function<QCoro::Task<std::optional<QString>>()>;
    using Loader = std::function<QCoro::Task<T>()>;

    ScopedRefresh(KeyReader keyReader, Loader loader, std::chrono::milliseconds maxAge,
                  Clock clock = systemNow)
        : state_(std::make_shared<State>()) {
        state_->keyReader = std::move(keyReader);
        state_->loader = std::move(loader);
        state_->maxAge = maxAge;
        state_->clock = std::move(clock);
    }

    // For key readers that answer at once.
    static KeyReader immediate(std::function<std::optional<QString>()> reader) {
        return [reader = std::move(reader)]() -> QCoro::Task<std::optional<QString>> {
            co_return reader();
        };
    }

    QCoro::Task<T> read(bool force = false) {
        auto state = state_;
        const std::optional<QString> key = co_await state->keyReader();
        if (!key)
            throw StateError(QStringLiteral("Account unavailable"));
        if (state->key != key) {
            // A load still running for the old key keeps only its own readers.
            state->key = key;
            state->value.reset();
            state->loadedAt.reset();
            state->inFlight.reset();
            state->forceAgain = false;
        }
        if (state->inFlight) {
            if (force)
                state->forceAgain = true;
            auto shared = state->inFlight;
            co_await shared->done.wait();
            co_return async::detail::take<T>(*shared);
        }
        if (!force && state->loadedAt && state->value &&
            state->loadedAt->msecsTo(state->clock()) < state->maxAge.count()) {
            T fresh = *state->value; // a copy: the cache keeps its value
            co_return fresh;
        }

        state->loadedAt.reset();
        auto outcome = std::make_shared<async::detail::Outcome<T>>();
        state->inFlight = outcome;
        async::detach(QStringLiteral("scoped refresh"), runLoad(state, outcome, *key));
        co_await outcome->done.wait();
        co_return async::detail::take<T>(*outcome);
    }

    void invalidate() {
        state_->loadedAt.reset();
        if (state_->inFlight)
            state_->forceAgain = true;
    }

private:
    struct State {
        KeyReader keyReader;
        Loader loader;
        std::chrono::milliseconds maxAge{0};
        Clock clock;
        std::optional<QString> key;
        std::optional<T> value;
        std::optional<QDateTime> loadedAt;
        std::shared_ptr<async::detail::Outcome<T>> inFlight;
        bool forceAgain = false;
    };

    static QCoro::Task<bool> stillCurrent(std::shared_ptr<State> state, QString key) {
        const std::optional<QString> now = co_await state->keyReader();
        co_return now == key && state->key == key;
    }

    static QCoro::Task<T> load(std::shared_ptr<State> state, QString key) {
        while (true) {
            state->forceAgain = false;
            state->loadedAt.reset();
            std::optional<T> loaded;
            std::exception_ptr failure;
            try {
                T value = co_await state->loader();
                loaded.emplace(std::move(value));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                if (state->forceAgain) {
                    const bool current = co_await stillCurrent(state, key);
                    if (current)
                        continue;
                }
                std::rethrow_exception(failure);
            }
            const bool current = co_await stillCurrent(state, key);
            if (!current)
                throw StateError(QStringLiteral("Account changed"));
            state->value = std::move(loaded);
            state->loadedAt = state->clock();
            if (!state->forceAgain) {
                T stored = *state->value;
                co_return stored;
            }
        }
    }

    static QCoro::Task<void> runLoad(std::shared_ptr<State> state,
                                     std::shared_ptr<async::detail::Outcome<T>> outcome,
                                     QString key) {
        co_await async::detail::settle<T>(outcome, load(state, key));
        if (state->inFlight == outcome)
            state->inFlight.reset();
    }

    std::shared_ptr<State> state_;
};

// Whether a refresh of slowly changing reference data is due: at most once every 5 minutes per
// scope key. A refresh is marked before it runs, so a failed one is not repeated at once either.
class ReferenceRefreshPolicy {
public:
    static constexpr std::chrono::seconds kInterval{300};

    explicit ReferenceRefreshPolicy(Clock clock = systemNow) : clock_(std::move(clock)) {}

    bool take(const QString& scopeKey, bool force = false) {
        if (!force && lastKey_ == scopeKey && markedAt_ &&
            markedAt_->msecsTo(clock_()) < std::chrono::milliseconds(kInterval).count())
            return false;
        mark(scopeKey);
        return true;
    }

    void mark(const QString& scopeKey) {
        lastKey_ = scopeKey;
        markedAt_ = clock_();
    }

private:
    Clock clock_;
    std::optional<QString> lastKey_;
    std::optional<QDateTime> markedAt_;
};

} // namespace tessaly::api
