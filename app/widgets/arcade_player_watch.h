#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {

class ArcadeCloudService;

// Wraps a view and, while enabled and really on screen under a settled session scope, keeps its
// player registered with the arcade cloud service and refreshed. The child is shown unchanged.
class ArcadePlayerWatch : public QWidget {
    Q_OBJECT
public:
    // The service is required.
    ArcadePlayerWatch(ArcadeCloudService* cloud, QString slug, QWidget* child, bool enabled,
                      QWidget* parent = nullptr);
    ~ArcadePlayerWatch() override;

    void setSlug(QString slug);
    void setWatching(bool enabled);
    const QString& slug() const { return slug_; }
    bool registered() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Registration {
        quint64 generation = 0;
        std::function<void()> unregister;
    };

    void reconsider();
    void endRegistration();

    QPointer<ArcadeCloudService> cloud_;
    QString slug_;
    bool enabled_;
    std::optional<QString> key_;
    std::shared_ptr<Registration> state_ = std::make_shared<Registration>();
    bool recheckPending_ = false;
};

} // namespace tessaly::arcade
