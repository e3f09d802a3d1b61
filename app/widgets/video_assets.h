#pragma once

#include "app/features/shared/asset_file_cache.h"
#include "plugins/media_player.h"
#include "plugins/video_playback.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::shared {

class VideoAssetControllerFactory;

// One initialised player of one cached video file. Its owner disposes it; nothing is used
// after that.
class AppVideoController {
public:
    AppVideoController(std::shared_ptr<plugins::VideoPlaybackPlugin> playback,
                       std::shared_ptr<plugins::MediaPlayer> player);
    ~AppVideoController();

    // Resolves, copies and opens the asset; throws when any step fails.
    static QCoro::Task<std::shared_ptr<AppVideoController>>
    fromAsset(VideoAssetControllerFactory& factory, QString asset);

    QCoro::Task<void> play();
    void setLooping(bool looping);
    // A new view of the picture; the caller places and sizes it.
    QWidget* buildView(QWidget* parent = nullptr);
    QCoro::Task<void> dispose();

    bool disposed() const { return !player_; }
    std::shared_ptr<plugins::MediaPlayer> player() const { return player_; }
    // Follows the player for the controller's life (cancelled by dispose).
    void addSubscription(QMetaObject::Connection connection);

private:
    std::shared_ptr<plugins::VideoPlaybackPlugin> playback_;
    std::shared_ptr<plugins::MediaPlayer> player_;
    std::vector<QMetaObject::Connection> subscriptions_;
    std::vector<QPointer<QWidget>> views_;
};

// Hands out ready players of packaged videos, each copied once per run into the support
// folder's "video_cache". Kept for the run by its owner.
class VideoAssetControllerFactory {
public:
    VideoAssetControllerFactory(std::shared_ptr<plugins::VideoPlaybackPlugin> playback,
                                QString supportFolder);

    // The packaged key spelled like `name` but for letter case, or `name` unchanged; never fails.
    QCoro::Task<QString> resolveAssetPath(QString name);
    // Null (after logging why) when the asset cannot be copied or opened.
    QCoro::Task<std::shared_ptr<AppVideoController>> createInitializedController(QString asset);

    AssetFileCache& files() { return files_; }
    const std::shared_ptr<plugins::VideoPlaybackPlugin>& playback() const { return playback_; }

private:
    std::shared_ptr<plugins::VideoPlaybackPlugin> playback_;
    AssetFileCache files_;
    std::optional<QHash<QString, QString>> index_;
};

// A packaged clip shown once its player is ready: prepared when made, played once without
// looping, disposed with the panel; a panel closed while preparing disposes the late player.
class AssetVideoPanel : public QWidget {
    Q_OBJECT
public:
    AssetVideoPanel(VideoAssetControllerFactory& factory, QString asset, QWidget* parent = nullptr);
    ~AssetVideoPanel() override;

    const std::shared_ptr<AppVideoController>& controller() const { return controller_; }

Q_SIGNALS:
    // The player is ready (or not: no video is shown and the page carries on).
    void prepared(bool ready);

private:
    void show(std::shared_ptr<AppVideoController> controller);

    std::shared_ptr<AppVideoController> controller_;
};

} // namespace tessaly::shared
