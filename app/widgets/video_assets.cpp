/*
 * Prepares a bundled video and plays it once inside a panel. The panel's constructor starts a
 * detached task: the factory resolves the asset name, gets a file for it and opens that in a new
 * player, and the resulting controller comes back to the panel's show(). A failure on the way
 * arrives there as a null controller, and prepared() reports which of the two it was. The
 * controller holds the player together with its views and signal connections, and dispose() takes
 * them down in order.
 */
#include "app/widgets/video_assets.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QVBoxLayout>

namespace tessaly::shared {
namespace {

QString platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

// The panel may be gone when the player is ready: then the player goes at once.
QCoro::Task<void> prepareFor(QPointer<AssetVideoPanel> panel,
                             QCoro::Task<std::shared_ptr<AppVideoController>> creating,
                             std::function<void(std::shared_ptr<AppVideoController>)> show) {
    std::shared_ptr<AppVideoController> controller = co_await std::move(creating);
    if (!panel) {
        if (controller) {
            auto release = controller->dispose();
            co_await std::move(release);
        }
        co_return;
    }
    show(std::move(controller));
}

} // namespace

AppVideoController::AppVideoController(std::shared_ptr<plugins::VideoPlaybackPlugin> playback,
                                       std::shared_ptr<plugins::MediaPlayer> player)
    : playback_(std::move(playback)), player_(std::move(player)) {}

AppVideoController::~AppVideoController() {
    // When dispose() was not called, the connections are cut and the player is disposed here;
    // after dispose() there is nothing left to do.
    for (const auto& c : subscriptions_)
        QObject::disconnect(c);
    if (player_)
        player_->dispose();
}

QCoro::Task<std::shared_ptr<AppVideoController>>
AppVideoController::fromAsset(VideoAssetControllerFactory& factory, QString asset) {
    auto playback = factory.playback();
    // createInitializedController() turns this, like an exception from a later step, into a log
    // line and a null controller.
    if (!playback)
        throw plugins::MediaPlayerError("no video playback on this machine");
    auto resolving = factory.resolveAssetPath(asset);
    const QString key = co_await std::move(resolving);
    auto copying = factory.files().fileFor(key);
    const QString file = co_await std::move(copying);
    auto creating = playback->createPlayer();
    std::shared_ptr<plugins::MediaPlayer> player = co_await std::move(creating);
    auto opening = player->open(file, false);
    co_await std::move(opening);
    auto controller = std::make_shared<AppVideoController>(playback, player);
    co_return controller;
}

QCoro::Task<void> AppVideoController::play() {
    if (player_)
        player_->play();
    co_return;
}

void AppVideoController::setLooping(bool looping) {
    if (player_)
        player_->setLooping(looping);
}

QWidget* AppVideoController::buildView(QWidget* parent) {
    if (!player_ || !playback_)
        return nullptr;
    QWidget* view = playback_->createView(player_, parent);
    if (view)
        views_.emplace_back(view);
    return view;
}

void AppVideoController::addSubscription(QMetaObject::Connection connection) {
    subscriptions_.push_back(std::move(connection));
}

QCoro::Task<void> AppVideoController::dispose() {
    for (auto it = subscriptions_.begin(); it != subscriptions_.end();
         it = subscriptions_.erase(it))
        QObject::disconnect(*it);
    // A view still on screen lets its picture go before the player does.
    for (const auto& view : std::exchange(views_, {}))
        if (view)
            view->hide();
    // player_ is emptied before the player is disposed, so a second dispose(), the destructor or a
    // late play() finds nothing to act on.
    if (auto player = std::exchange(player_, nullptr))
        player->dispose();
    co_return;
}

VideoAssetControllerFactory::VideoAssetControllerFactory(
    std::shared_ptr<plugins::VideoPlaybackPlugin> playback, QString supportFolder)
    : playback_(std::move(playback)),
      files_(utils::AssetManifestCache::bundleFolder(),
             QDir(supportFolder).filePath(QStringLiteral("video_cache"))) {}

QCoro::Task<QString> VideoAssetControllerFactory::resolveAssetPath(QString name) {
    // The index is loaded on first use and kept. Calls may overlap during the wait, hence the
    // second check: the index stored first stays.
    if (!index_) {
        auto load = utils::AssetManifestCache::lowercaseIndex();
        QHash<QString, QString> index = co_await std::move(load);
        if (!index_)
            index_ = std::move(index);
    }
    // Letter case does not matter: if the index holds "Intro.mp4" under "intro.mp4", then
    // "INTRO.mp4" gives "Intro.mp4". A name it does not hold comes back unchanged.
    const QString key = index_->value(name.toLower(), name);
    co_return key;
}

// The task uses this factory again after its waits, so the factory has to outlive it.
QCoro::Task<std::shared_ptr<AppVideoController>>
VideoAssetControllerFactory::createInitializedController(QString asset) {
    std::shared_ptr<AppVideoController> controller;
    try {
        auto making = AppVideoController::fromAsset(*this, asset);
        controller = co_await std::move(making);
    } catch (...) {
        debugLog(QStringLiteral("\u26A0\uFE0F Video init failed for ") + asset +
                 QStringLiteral(" on ") + platformName() + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
    }
    co_return controller;
}

AssetVideoPanel::AssetVideoPanel(VideoAssetControllerFactory& factory, QString asset,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<AssetVideoPanel> self(this);
    // The task holds the panel through a QPointer only, so the panel may be deleted while the
    // video is still being prepared.
    async::detach(QStringLiteral("video.prepare"),
                  prepareFor(self, factory.createInitializedController(std::move(asset)),
                             [self](std::shared_ptr<AppVideoController> c) {
                                 if (self)
                                     self->show(std::move(c));
                             }));
}

AssetVideoPanel::~AssetVideoPanel() {
    // A QCoro task starts at once and dispose() has no wait in it, so it has run to its end before
    // controller_ lets go of the object. A wait added to dispose() would need something else to
    // keep the controller alive.
    if (controller_)
        async::detach(QStringLiteral("video.dispose"), controller_->dispose());
}

void AssetVideoPanel::show(std::shared_ptr<AppVideoController> controller) {
    if (!controller) {
        // controller_ stays empty here, so the destructor has nothing to dispose.
        Q_EMIT prepared(false);
        return;
    }
    controller_ = std::move(controller);
    controller_->setLooping(false);
    if (QWidget* view = controller_->buildView(this))
        layout()->addWidget(view);
    async::detach(QStringLiteral("video.play"), controller_->play());
    // Emitted last: a slot finds the view, if there is one, in the layout and play() already
    // called.
    Q_EMIT prepared(true);
}

} // namespace tessaly::shared
