#pragma once

#include "app/widgets/dashboard_view_mode.h"

#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QList>
#include <QMargins>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

namespace tessaly::ui {
class TextLabel;
}

namespace tessaly::widgets {

struct SectionMetric {
    int count = 0;
    QString icon; // a glyph
    QString label;
};

// The header card that opens a dashboard section: title, subtitle, refresh, key figures and a
// line on how fresh the content is.
class DashboardSectionIntro : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString subtitle;
        QString icon;
        QList<SectionMetric> metrics;
        QString statusText;
        bool isBusy = false;
        std::function<void()> onRefresh;
    };
    explicit DashboardSectionIntro(Inputs inputs, QWidget* parent = nullptr);

    // One row of equal tiles from 440 wide, else one tile a row.
    static int columnsFor(int width, int metrics);
    QToolButton* refreshButton() const { return refresh_; }
    QList<QWidget*> tiles() const { return tiles_; }
    QString statusIcon() const;
    bool progressShown() const;
    void dashboardLookChanged() override { restyle(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    // Places the parts in `area` (its layout's rectangle).
    void layoutTiles(const QRect& area);
    int tileTop() const;

    Inputs in_;
    QLabel* icon_;
    ui::TextLabel* title_;
    QToolButton* refresh_;
    ui::TextLabel* subtitle_;
    QList<QWidget*> tiles_;
    ui::TextLabel* statusIcon_;
    ui::TextLabel* status_;
    QProgressBar* progress_;
};

// The paging control under a long list; shows nothing when one page holds everything.
class DashboardPageControls : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    DashboardPageControls(int itemCount, int page, int pageSize,
                          std::function<void(int)> onPageChanged, QWidget* parent = nullptr);

    QString rangeText() const;
    QToolButton* previous() const { return previous_; }
    QToolButton* next() const { return next_; }
    void dashboardLookChanged() override;
    // Another range of the list, shown in place. No (and nothing changed) where the controls
    // were made for a list one page held, or one page holds this one: make new ones then.
    bool setRange(int itemCount, int page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int page_ = 0;
    int pageSize_ = 0;
    std::function<void(int)> onPageChanged_;
    ui::TextLabel* label_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
};

// A frosted panel for pop-up sheets.
class PremiumGlassPanel : public QWidget {
    Q_OBJECT
public:
    PremiumGlassPanel(QWidget* child, QMargins padding, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
};

// A round glass button with an optional corner tag. Tab reaches it (a click leaves no focus),
// Space, Enter and Return press it, and a thin ring marks it while it has the focus.
class GlassBubbleButton : public QAbstractButton {
    Q_OBJECT
public:
    GlassBubbleButton(QString icon, QColor color, std::function<void()> onTap, QString tooltip,
                      int size, QString badge = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString icon_;
    QColor color_;
    std::function<void()> onTap_;
    int size_;
    QString badge_;
};

// A sideways strip that a mouse wheel or touchpad scrolls sideways; its scroll bar is always
// shown. The wheel signal still reaches the areas around it.
class DesktopHorizontalScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit DesktopHorizontalScroll(QWidget* content, QWidget* parent = nullptr);
    // Applies one scroll signal's deltas (horizontal first, else vertical).
    bool scrollBy(QPoint delta);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// The centre badge, shown read-only.
class EditFranchiseDialog : public QDialog {
    Q_OBJECT
public:
    EditFranchiseDialog(QString name, QString avatar, QString badgeAsset,
                        QWidget* parent = nullptr);
};

} // namespace tessaly::widgets
