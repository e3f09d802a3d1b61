#pragma once

#include "plugins/media_player.h"

#include <QCoro/QCoroTask>
#include <memory>

class QWidget;

namespace tessaly::plugins {

// The video playback plug-in: players of video files and the views that show their picture.
class VideoPlaybackPlugin : public engine::Plugin {
public:
    // Waits for the library; throws MediaPlayerError when it is not on this machine.
    virtual QCoro::Task<std::shared_ptr<MediaPlayer>> createPlayer() = 0;
    // A view of the player's picture; null for a player this plug-in did not make. The picture
    // is decoded while the view exists.
    virtual QWidget* createView(std::shared_ptr<MediaPlayer> player, QWidget* parent) = 0;
};

} // namespace tessaly::plugins
