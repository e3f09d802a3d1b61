#pragma once

#include "plugins/mpv_player.h"
#include "plugins/video_playback.h"

#include <QOpenGLWidget>
#include <memory>

namespace tessaly::plugins {

// Draws a player's picture through libmpv's render API into the widget's frame buffer.
class MpvVideoView : public QOpenGLWidget {
    Q_OBJECT
public:
    MpvVideoView(std::shared_ptr<MpvPlayer> player, QWidget* parent = nullptr);
    ~MpvVideoView() override;

    // Frames drawn so far (tests check that a picture arrived).
    int framesDrawn() const { return frames_; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    static void onUpdate(void* context);
    void release();

    std::weak_ptr<MpvPlayer> player_;
    mpv_render_context* render_ = nullptr;
    const MpvApi* api_ = nullptr;
    int frames_ = 0;
};

class MpvVideoPlaybackPlugin : public VideoPlaybackPlugin {
public:
    QCoro::Task<std::shared_ptr<MediaPlayer>> createPlayer() override;
    QWidget* createView(std::shared_ptr<MediaPlayer> player, QWidget* parent) override;
};

} // namespace tessaly::plugins
