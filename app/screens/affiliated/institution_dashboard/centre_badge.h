#pragma once

#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/modal_layer.h"

#include <QAbstractButton>
#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;

namespace tessaly::institution {

// The badge area's size and its orbit: radius 116 around the badge's centre (140, 102).
inline constexpr int kCentreBadgeArea = 280;
inline constexpr int kOrbitActionSize = 50;
// Top-left corner of a 50 x 50 orbit action at an angle in degrees (clockwise from the right).
QPoint avatarOrbitPosition(double degrees);

// One round orbit action: an icon over the accent, the label as its tooltip and, when asked,
// a red dot at its top right corner.
class CentreOrbitAction : public QAbstractButton {
    Q_OBJECT
public:
    CentreOrbitAction(QString icon, QColor accent, QString label, QWidget* parent = nullptr);
    void setShowDot(bool on);
    bool showDot() const { return dot_; }
    QSize sizeHint() const override { return {kOrbitActionSize, kOrbitActionSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QColor accent_;
    bool dot_ = false;
};

// The centre's badge, large, with its three orbit actions: "Notifications" (120°), "Settings"
// (90°) and "Edit Centre" (60°). A tap on the badge itself edits the centre too.
class CentreBadge : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> notifications;
        std::function<void()> settings;
        std::function<void()> editCentre;
    };
    struct Labels {
        QString notifications, settings, editCentre;
    };
    CentreBadge(Actions actions, Labels labels, QWidget* parent = nullptr);

    void setNotificationDot(bool on);
    CentreOrbitAction* notificationsAction() const { return notifications_; }
    CentreOrbitAction* settingsAction() const { return settings_; }
    CentreOrbitAction* editAction() const { return edit_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Actions actions_;
    CentreOrbitAction* notifications_;
    CentreOrbitAction* settings_;
    CentreOrbitAction* edit_;
};

// The settings sheet's texts.
struct CentreSettingsTexts {
    QString title, about, legal, viewTitle, viewText, colourful, classic, logout;
};

// The settings sheet from the bottom of the screen: 34 % of the height at first, dragged
// between 24 % and 48 %. It follows the look live. Answers: kAbout, kLegal, kLogout; choosing a
// view mode keeps it open.
class CentreSettingsSheet : public support::ModalLayer {
    Q_OBJECT
public:
    static constexpr double kMinFraction = 0.24;
    static constexpr double kInitialFraction = 0.34;
    static constexpr double kMaxFraction = 0.48;
    enum Answer { kAbout = 0, kLegal = 1, kLogout = 2 };

    CentreSettingsSheet(QWidget* page, CentreSettingsTexts texts,
                        std::function<shared::DashboardViewMode()> mode,
                        std::function<void(shared::DashboardViewMode)> chooseMode);

    double fraction() const { return fraction_; }
    // A drag of the sheet by dy pixels (up is negative), kept between the two limits.
    void dragBy(int dy);
    QWidget* panel() const { return panel_; }
    // Shows the current mode and the current look again.
    void refreshLook();

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CentreSettingsTexts texts_;
    std::function<shared::DashboardViewMode()> mode_;
    std::function<void(shared::DashboardViewMode)> chooseMode_;
    QWidget* panel_;
    QWidget* handle_;
    QAbstractButton* colourful_;
    QAbstractButton* classic_;
    double fraction_ = kInitialFraction;
    std::optional<QPoint> dragFrom_;
};

} // namespace tessaly::institution
