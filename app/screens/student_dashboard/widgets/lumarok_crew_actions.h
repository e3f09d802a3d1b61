#pragma once

#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace tessaly::student_dashboard {

// A crew card: icon tile, arrow, title and subtitle; livelier while hovered or focused, a
// little smaller while pressed.
class LumarokCrewAction : public QAbstractButton, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 140;
    LumarokCrewAction(QString title, QString subtitle, QString icon, QColor accent,
                      std::function<void()> action, QWidget* parent = nullptr);

    bool hovered() const { return hovered_; }
    bool focused() const { return focused_; }
    bool pressedNow() const { return pressed_; }
    bool active() const { return hovered_ || focused_; }
    // What is drawn now: 0 at rest, 1 fully active (or fully pressed).
    double activeShown() const { return activeShown_; }
    double pressShown() const { return pressShown_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    QColor accent() const { return accent_; }
    void setTexts(QString title, QString subtitle);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void follow();
    void animate(QVariantAnimation& animation, double& shown, double target);

    struct DrawnKey {
        QSize size;
        qreal ratio = 0;
        double active = -1, press = -1;
        bool focus = false;
        int mode = -1;
        bool operator==(const DrawnKey&) const = default;
    };
    void paintCard(QPainter& p, const shared::DashboardLook& dashboard);

    QString title_, subtitle_, icon_;
    QColor accent_;
    QPixmap drawn_;
    DrawnKey drawnKey_;
    bool hovered_ = false;
    bool focused_ = false;
    bool pressed_ = false;
    double activeShown_ = 0;
    double pressShown_ = 0;
    QVariantAnimation activeAnimation_;
    QVariantAnimation pressAnimation_;
};

// Lays its children out in equal columns: four from 1000 wide (unless the text is scaled past
// 19 pixels for 14), two from 520, else one; 12 between them both ways.
class LumarokCrewActionGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 12;
    explicit LumarokCrewActionGrid(QList<QWidget*> children, QWidget* parent = nullptr);

    static int columnsFor(int width, double textScale);
    int columns() const { return columnsFor(width(), textScale()); }
    const QList<QWidget*>& items() const { return children_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    static double textScale();
    int place(int width, bool apply) const;
    QList<QWidget*> children_;
};

// The arcade's three doors: play, the store and the Razur wallet.
class LumarokArcadeLaunchpad : public LumarokPanel {
    Q_OBJECT
public:
    LumarokArcadeLaunchpad(std::function<void()> arcadePlay, std::function<void()> store,
                           std::function<void()> wallet, QWidget* parent = nullptr);
    LumarokCrewActionGrid* grid() const { return grid_; }
    // The card carrying the stable key ("student-arcade-play", ...), or null.
    LumarokCrewAction* card(const QString& key) const;

protected:
    void restyle() override;

private:
    QLabel* title_;
    QLabel* subtitle_;
    LumarokEyebrow* eyebrow_;
    LumarokCrewActionGrid* grid_;
};

} // namespace tessaly::student_dashboard
