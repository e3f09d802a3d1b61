/*
 * Plays one clip at a time on a shared media player and answers whether it reached its end. Each
 * play() draws a new number from counter_, settles the former play's completion with false, gets
 * the player from ensurePlayer() and then waits on its own Pending until a player signal, stop(),
 * dispose() or the cap ends the wait. Because another call can run at each suspension, the number
 * is compared again after it before the player is touched.
 */
#include "app/features/spelling_bee/media_bee_clip_player.h"

#include "app/api/session_links.h"
#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

namespace tessaly::spelling_bee {
using namespace tessaly::json;

// A completion settled once: by the clip's end (true), an error, a stop or the cap (false).
struct MediaBeeClipPlayer::Pending {
    async::Gate gate;
    bool result = false;
    void settle(bool value) {
        // The first settlement wins: an end signal that comes after a stop leaves the result
        // false.
        if (gate.isOpen())
            return;
        result = value;
        gate.open();
    }
};

namespace {

// The task owns its Pending through the by-value pointer, so the gate outlives a play() that gave
// up at the cap.
QCoro::Task<bool> outcomeOf(std::shared_ptr<MediaBeeClipPlayer::Pending> pending) {
    auto waiting = pending->gate.wait();
    co_await std::move(waiting);
    const bool result = pending->result;
    co_return result;
}

} // namespace

MediaBeeClipPlayer::MediaBeeClipPlayer(Maker makePlayer, std::chrono::milliseconds cap)
    : make_(std::move(makePlayer)), cap_(cap) {
    if (!make_)
        throw api::MissingLinksError(QStringLiteral("MediaBeeClipPlayer needs its player maker."));
}

MediaBeeClipPlayer::~MediaBeeClipPlayer() {
    // After dispose() player_ is empty, so the player is not disposed twice.
    if (player_)
        player_->dispose();
}

QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> MediaBeeClipPlayer::ensurePlayer() {
    if (player_) {
        auto made = player_;
        co_return made;
    }
    if (creating_) {
        // A second play while the first is still making the player waits for that one.
        auto same = creating_;
        auto waiting = same->gate.wait();
        co_await std::move(waiting);
        auto made = player_;
        co_return made;
    }
    auto creating = std::make_shared<Pending>();
    creating_ = creating;
    std::shared_ptr<plugins::MediaPlayer> made;
    try {
        auto making = make_();
        made = co_await std::move(making);
    } catch (...) {
        // creating_ is cleared before the waiters wake, so the next play starts a new attempt; the
        // waiters themselves find player_ empty and get null.
        creating_.reset();
        creating->settle(false);
        throw;
    }
    creating_.reset();
    // dispose() ran while the player was being made and had no player to release, so it is
    // released here and null is returned.
    if (disposed_) {
        if (made)
            made->dispose();
        made.reset();
    } else {
        player_ = made;
    }
    creating->settle(true);
    co_return made;
}

QCoro::Task<bool> MediaBeeClipPlayer::play(QString address, double rate) {
    if (disposed_)
        co_return false;
    // Holds the object through the suspensions below; it must therefore be owned by a shared_ptr.
    const auto keep = shared_from_this();
    const quint64 request = ++counter_;
    if (pending_)
        pending_->settle(false);
    auto pending = std::make_shared<Pending>();
    pending_ = pending;
    bool outcome = false;
    // Context object of both connections: they end with this call, so a reused player does not
    // signal an old play.
    QObject subscriptions;
    try {
        auto making = ensurePlayer();
        const std::shared_ptr<plugins::MediaPlayer> player = co_await std::move(making);
        if (player && current(request)) {
            QObject::connect(player.get(), &plugins::MediaPlayer::endReached, &subscriptions,
                             [pending] { pending->settle(true); });
            QObject::connect(player.get(), &plugins::MediaPlayer::failed, &subscriptions,
                             [pending](const QString& error) {
                                 debugLog(QStringLiteral("[bee.clip] ") + error);
                                 pending->settle(false);
                             });
            auto opening = player->open(address, false);
            co_await std::move(opening);
            // A stop or newer play during the opening makes the number stale, and the clip is not
            // started.
            if (current(request)) {
                player->setSpeed(rate);
                player->play();
                auto waiting =
                    async::withTimeout(outcomeOf(pending), cap_, QStringLiteral("bee clip"));
                try {
                    outcome = co_await std::move(waiting);
                } catch (const StepTimeoutException&) {
                    outcome = false;
                }
                // Only the current play may stop the player; an overtaken one would silence its
                // successor.
                if (!outcome && current(request))
                    player->stop();
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("[bee.clip] ") + logErrorText(std::current_exception()));
        outcome = false;
    }
    if (pending_ == pending)
        pending_.reset();
    co_return outcome;
}

void MediaBeeClipPlayer::stop() {
    // Also overtakes a play still waiting for its player or its opening.
    ++counter_;
    if (pending_)
        std::exchange(pending_, nullptr)->settle(false);
    if (player_)
        player_->stop();
}

void MediaBeeClipPlayer::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    ++counter_;
    if (pending_)
        std::exchange(pending_, nullptr)->settle(false);
    if (player_)
        std::exchange(player_, nullptr)->dispose();
}

} // namespace tessaly::spelling_bee
