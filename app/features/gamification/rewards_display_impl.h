/*
 * Keeps one displayed value current for a slug: it loads at construction and again whenever that
 * slug or the session scope changes. Each load carries a generation number, and a load overtaken
 * by a newer one is dropped without touching the state.
 */
#pragma once

// The template part of rewards_display.h.

#include "app/features/gamification/progress_changes.h"
#include "app/services/scope_changes.h"

namespace tessaly::gamification {

template <class T>
RewardsDisplayState<T>::RewardsDisplayState(QString slug, std::function<QCoro::Task<T>()> loader,
                                            T fallback, PresentationGuard guard)
    : slug_(std::move(slug)), loader_(std::move(loader)), fallback_(std::move(fallback)),
      guard_(std::move(guard)) {
    connect(&ProgressChanges::instance(), &ProgressChanges::changed, this,
            [this](const QString& changed) {
                if (changed == slug_.trimmed())
                    invalidate();
            });
    // The old value gives way to the fallback and is announced before the reload, so nothing from
    // the previous session stays visible while loading.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this, [this] {
        value_ = fallback_;
        error_ = nullptr;
        emit changed();
        invalidate();
    });
    invalidate();
}

template <class T> void RewardsDisplayState<T>::invalidate() {
    ++generation_;
    loading_ = true;
    reload(generation_).start();
}

template <class T> async::OwnedTask RewardsDisplayState<T>::reload(int generation) {
    std::exception_ptr failure;
    std::optional<T> loaded;
    try {
        auto load = loadRewardsPresentation<T>(loader_, fallback_, guard_,
                                               slug_ == QLatin1String("arcade_guest"));
        loaded = co_await std::move(load);
    } catch (...) {
        failure = std::current_exception();
    }
    // If generation 6 started while 5 was loading, 5 ends here and loading_ stays true until the
    // newest load returns. A failed load keeps the earlier value_.
    if (generation != generation_)
        co_return;
    loading_ = false;
    if (failure)
        error_ = failure;
    else {
        error_ = nullptr;
        value_ = std::move(loaded);
    }
    emit changed();
}

} // namespace tessaly::gamification
