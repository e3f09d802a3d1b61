#pragma once

#include "app/core/owned_task.h"
#include "app/features/account/account_services.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tessaly::screens {

// The installed version split at "+": the version before it, the build after it.
struct InstalledVersion {
    QString version;
    QString build;
    static InstalledVersion fromProductVersion(const QString& productVersion);
};

// "About & updates": the installed release and a check for updates through the host program.
class DesktopUpdatesScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopUpdatesScreen(std::shared_ptr<const DesktopUpdatesServices> services,
                                  QWidget* parent = nullptr);

    bool checking() const { return checking_; }
    const std::optional<QString>& resultMessage() const { return message_; }

private:
    async::OwnedTask readVersion();
    async::OwnedTask check();
    void render();

    std::shared_ptr<const DesktopUpdatesServices> services_;
    enum class VersionState { Reading, Failed, Read } versionState_ = VersionState::Reading;
    InstalledVersion version_;
    bool checking_ = false;
    std::optional<QString> message_;

    QLabel* versionLabel_;
    QPushButton* checkButton_;
    QLabel* messageLabel_;
};

} // namespace tessaly::screens
