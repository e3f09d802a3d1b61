#include "host/plugins/mpv_video_view.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <mpv/render_gl.h>

namespace tessaly::plugins {
namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(QByteArray(name))) : nullptr;
}

} // namespace

MpvVideoView::MpvVideoView(std::shared_ptr<MpvPlayer> player, QWidget* parent)
    : QOpenGLWidget(parent), player_(player), api_(&player->api()) {
    setMinimumSize(64, 64);
}

MpvVideoView::~MpvVideoView() {
    if (auto player = player_.lock())
        player->detachRender(); // calls release()
    else
        release();
}

void MpvVideoView::initializeGL() {
    auto player = player_.lock();
    if (!player || !player->handle() || render_)
        return;
    mpv_opengl_init_params gl{&procAddress, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (api_->renderCreate(&render_, player->handle(), params) < 0) {
        render_ = nullptr;
        return;
    }
    api_->renderSetUpdateCallback(render_, &MpvVideoView::onUpdate, this);
    player->attachRender([this] { release(); });
    player->setVideoEnabled(true);
}

void MpvVideoView::onUpdate(void* context) {
    // Called on a libmpv thread under its update lock, which release() takes too.
    auto* self = static_cast<MpvVideoView*>(context);
    QMetaObject::invokeMethod(
        self, [self] { self->update(); }, Qt::QueuedConnection);
}

void MpvVideoView::paintGL() {
    if (!render_)
        return;
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio),
                       0};
    int flip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    api_->render(render_, params);
    ++frames_;
}

void MpvVideoView::release() {
    if (!render_)
        return;
    if (auto player = player_.lock())
        player->setVideoEnabled(false);
    api_->renderSetUpdateCallback(render_, nullptr, nullptr);
    // The render context's GL objects go with the widget's own context current.
    const bool current = context() != nullptr;
    if (current)
        makeCurrent();
    api_->renderFree(render_);
    render_ = nullptr;
    if (current)
        doneCurrent();
}

QCoro::Task<std::shared_ptr<MediaPlayer>> MpvVideoPlaybackPlugin::createPlayer() {
    auto made = MpvPlayer::create(MediaKind::Video);
    std::shared_ptr<MediaPlayer> player = co_await std::move(made);
    co_return player;
}

QWidget* MpvVideoPlaybackPlugin::createView(std::shared_ptr<MediaPlayer> player, QWidget* parent) {
    auto mpv = std::dynamic_pointer_cast<MpvPlayer>(player);
    if (!mpv || !mpv->handle())
        return nullptr;
    return new MpvVideoView(std::move(mpv), parent);
}

} // namespace tessaly::plugins
