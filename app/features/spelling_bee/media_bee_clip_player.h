#pragma once

#include "app/features/spelling_bee/bee_voice.h"
#include "plugins/media_player.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaly::spelling_bee {

// Plays the bee's clips on one media player, made at the first play and reused: opened paused,
// set to the rate, then played to its end, an error, a stop or the cap.
class MediaBeeClipPlayer : public BeeClipPlayer,
                           public std::enable_shared_from_this<MediaBeeClipPlayer> {
public:
    using Maker = std::function<QCoro::Task<std::shared_ptr<plugins::MediaPlayer>>()>;
    static constexpr std::chrono::milliseconds kCap{45000};

    explicit MediaBeeClipPlayer(Maker makePlayer, std::chrono::milliseconds cap = kCap);
    ~MediaBeeClipPlayer() override;

    QCoro::Task<bool> play(QString address, double rate) override;
    void stop() override;
    void dispose() override;

    // The player once made (tests check it is reused).
    std::shared_ptr<plugins::MediaPlayer> player() const { return player_; }

    struct Pending;

private:
    QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> ensurePlayer();
    bool current(quint64 request) const { return !disposed_ && counter_ == request; }

    Maker make_;
    std::chrono::milliseconds cap_;
    std::shared_ptr<plugins::MediaPlayer> player_;
    std::shared_ptr<Pending> creating_;
    std::shared_ptr<Pending> pending_;
    quint64 counter_ = 0;
    bool disposed_ = false;
};

} // namespace tessaly::spelling_bee
