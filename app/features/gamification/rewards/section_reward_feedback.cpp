/*
 * Carries a section's reward from estimate to confirmation through one shared Data block.
 * pending() may start a detached listen(), which awaits the confirmation, links the replacement as
 * `latest` and then opens the outcome that next() waits on. The estimate and its replacement end
 * up with the same Flight object, so takeFlight() on either one spends the mark for both.
 */
#include "app/features/gamification/rewards/section_reward_feedback.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

namespace tessaly::gamification {

// `next` is null unless a confirmation was given, and `latest` stays null until that confirmation
// has ended, whether well or badly.
struct SectionRewardFeedback::Data {
    QString message;
    qint64 xpAwarded = 0;
    qint64 rudovIzuzoveDaded = 0;
    qint64 pendingXp = 0;
    qint64 pendingRazurUnits = 0;
    bool isPending = false;
    bool celebrate = false;
    std::shared_ptr<Flight> flight = std::make_shared<Flight>();
    std::shared_ptr<async::detail::Outcome<SectionRewardFeedback>> next;
    std::shared_ptr<Data> latest;
};

namespace {

using Data = SectionRewardFeedback::Data;

// Hands this feedback's flight and celebration over to the one that replaces it.
void followUp(Data& from, Data& to) {
    if (!from.isPending)
        return;
    // The pointer is shared rather than the flag copied. If an estimate of 20 XP has already taken
    // its flight, the mark is false; the confirmed feedback arrives with a fresh flight set to
    // true, which is dropped here, so its takeFlight() returns false.
    to.flight = from.flight;
    to.celebrate = from.celebrate;
}

} // namespace

QCoro::Task<void> SectionRewardFeedback::listen(std::shared_ptr<Data> d,
                                                QCoro::Task<SectionRewardFeedback> confirmation) {
    std::optional<SectionRewardFeedback> delivered;
    try {
        delivered.emplace(co_await std::move(confirmation));
    } catch (...) {
        // The exception stops here, because those waiting in next() must still receive a value.
        debugLog(QStringLiteral("[rewards] section confirmation failed: ") +
                 logErrorText(std::current_exception()));
    }
    // A failed confirmation leaves the estimate on screen.
    if (!delivered)
        delivered.emplace(
            SectionRewardFeedback::pending(d->message, d->pendingXp, d->pendingRazurUnits, false));
    followUp(*d, *delivered->d_);
    // Both results are stored before the outcome opens, since next() dereferences the value as
    // soon as it wakes.
    d->latest = delivered->d_;
    d->next->value.emplace(*delivered);
    d->next->done.open();
}

SectionRewardFeedback::SectionRewardFeedback(QString message) : d_(std::make_shared<Data>()) {
    d_->message = std::move(message);
}

SectionRewardFeedback SectionRewardFeedback::earned(QString message, qint64 xp, qint64 razurUnits,
                                                    bool celebrate) {
    SectionRewardFeedback f(std::move(message));
    f.d_->xpAwarded = xp;
    f.d_->rudovIzuzoveDaded = razurUnits;
    f.d_->flight->celebrate = celebrate;
    return f;
}

SectionRewardFeedback
SectionRewardFeedback::pending(QString message, qint64 xp, qint64 razurUnits, bool celebrate,
                               std::optional<QCoro::Task<SectionRewardFeedback>> confirmation) {
    SectionRewardFeedback f(std::move(message));
    f.d_->pendingXp = xp;
    f.d_->pendingRazurUnits = razurUnits;
    f.d_->isPending = true;
    f.d_->celebrate = celebrate;
    f.d_->flight->celebrate = celebrate;
    if (confirmation) {
        // The outcome must exist before listen() is called: a QCoro task runs at once up to its
        // first suspension, and listen() writes through `next`.
        f.d_->next = std::make_shared<async::detail::Outcome<SectionRewardFeedback>>();
        async::detach(QStringLiteral("rewards.section_confirmation"),
                      listen(f.d_, std::move(*confirmation)));
    }
    return f;
}

const QString& SectionRewardFeedback::message() const {
    return d_->message;
}
qint64 SectionRewardFeedback::xpAwarded() const {
    return d_->xpAwarded;
}
qint64 SectionRewardFeedback::rudovIzuzoveDaded() const {
    return d_->rudovIzuzoveDaded;
}
qint64 SectionRewardFeedback::pendingXp() const {
    return d_->pendingXp;
}
qint64 SectionRewardFeedback::pendingRazurUnits() const {
    return d_->pendingRazurUnits;
}
bool SectionRewardFeedback::isPending() const {
    return d_->isPending;
}
bool SectionRewardFeedback::celebrate() const {
    return d_->celebrate;
}

bool SectionRewardFeedback::hasNext() const {
    return d_->next != nullptr;
}

QCoro::Task<SectionRewardFeedback> SectionRewardFeedback::next() const {
    // The local pointer keeps the outcome alive while this coroutine is suspended, even if the
    // feedback object goes.
    const auto out = d_->next;
    if (!out)
        throw TessalyException(QStringLiteral("Nothing follows this reward feedback."));
    co_await out->done.wait();
    SectionRewardFeedback f = *out->value;
    co_return f;
}

std::optional<SectionRewardFeedback> SectionRewardFeedback::latest() const {
    if (!d_->latest)
        return std::nullopt;
    return SectionRewardFeedback(d_->latest);
}

// Confirmed amounts show the burst whatever the celebrate flag says, while an estimate needs the
// flag. So 15 XP earned gives true, 15 XP pending without celebrate gives false, and zero amounts
// give false.
bool SectionRewardFeedback::showsBurst() const {
    if (d_->xpAwarded > 0 || d_->rudovIzuzoveDaded > 0)
        return true;
    if (d_->pendingXp > 0 || d_->pendingRazurUnits > 0)
        return d_->celebrate;
    return false;
}

bool SectionRewardFeedback::takeFlight() const {
    const bool granted = d_->flight->celebrate && showsBurst();
    d_->flight->celebrate = false;
    return granted;
}

const SectionRewardFeedback::Flight* SectionRewardFeedback::flight() const {
    return d_->flight.get();
}

} // namespace tessaly::gamification
