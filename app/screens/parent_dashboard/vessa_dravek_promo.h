#pragma once

#include "app/config/gateway_config.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QUrl>
#include <functional>
#include <optional>

class QBoxLayout;
class QToolButton;

namespace tessaly::parent {

// The reading centre's card: brand, benefits, an enrolment button and a link to its web site.
// It keeps no state of its own beyond the benefits section being open.
class VessaDravekPromo : public QFrame {
    Q_OBJECT
public:
    using Launcher = std::function<QCoro::Task<bool>(QUrl)>;
    static inline const QString kWebsiteFailed =
        QStringLiteral("Could not open the website. Please try again.");

    VessaDravekPromo(std::function<void()> onEnrol, QString enrolLabel, QWidget* parent = nullptr);

    // The site's address: https, the host, path "/"; none when the host does not make one.
    static std::optional<QUrl> websiteAddress(const QString& host = config::centreWebsiteHost());
    // Test seam: who opens the address (default: the desktop's browser).
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    void setWebsiteHost(QString host) { host_ = std::move(host); }
    bool benefitsOpen() const;
    // The web-site action; resolves once the launcher answered.
    QCoro::Task<void> openWebsite();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFailure();

    Launcher launcher_;
    // The centre's site host (a build setting); a secure address at the root is built from it.
    QString host_ = config::centreWebsiteHost();
    QWidget* benefits_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QBoxLayout* buttons_ = nullptr;
};

} // namespace tessaly::parent
