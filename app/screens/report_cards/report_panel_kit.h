#pragma once

#include "app/widgets/dashboard_view_mode.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// The display pieces a learner's report area is drawn with, coloured by the palette of the
// dashboard look in force.
namespace tessaly::report_card {

using shared::DashboardPalette;

QColor reportPanelColor(const DashboardPalette& palette);
QColor reportPanelBorderColor(const DashboardPalette& palette);
QColor reportSecondaryTextColor(const DashboardPalette& palette);
QColor reportSoftSurface(const DashboardPalette& palette, const QColor& tone = Qt::white,
                         double classicAlpha = 0.1, double colourfulAlpha = 0.08);
// The main text colour of the look.
QColor reportTextColor(const DashboardPalette& palette);
// "#AARRGGBB"-free style sheet form of a colour.
QString reportCss(const QColor& colour);

// A rounded panel (radius 18, a 1-pixel border, a soft shadow below) holding one child.
class ReportPanelCard : public QFrame {
    Q_OBJECT
public:
    ReportPanelCard(const DashboardPalette& palette, QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    void setHighlight(std::optional<QColor> border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_, border_;
    std::optional<QColor> highlight_;
    QWidget* child_;
};

// A panel with an inbox mark and one message.
class ReportEmptyPanel : public ReportPanelCard {
    Q_OBJECT
public:
    ReportEmptyPanel(const DashboardPalette& palette, const QString& message,
                     QWidget* parent = nullptr);
    QString message() const;
};

// A region's heading: icon and title in extra-bold.
class ReportSectionTitle : public QLabel {
    Q_OBJECT
public:
    ReportSectionTitle(const DashboardPalette& palette, const QString& title, const QString& icon,
                       QWidget* parent = nullptr);
};

// One key figure: icon, label, value (two lines at most) and an optional sub-line.
class ReportKpiTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 170;
    ReportKpiTile(const DashboardPalette& palette, const QString& label, const QString& value,
                  const QString& icon, const std::optional<QString>& subLine = std::nullopt,
                  QWidget* parent = nullptr);
    QString label() const;
    QString value() const;
    QString subLine() const;

private:
    QLabel* label_;
    QLabel* value_;
    QLabel* sub_ = nullptr;
};

// Rows of equal cells, 12 pixels apart: as many columns as 240 scaled pixels fit, one to four.
class ReportGridLayout : public QLayout {
public:
    explicit ReportGridLayout(QWidget* parent = nullptr);
    ~ReportGridLayout() override;

    static int columnsFor(int width, double textScale);
    int columns() const { return columns_; }
    int rows() const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    mutable int columns_ = 1;
};

class ReportMetricGrid : public QWidget {
    Q_OBJECT
public:
    explicit ReportMetricGrid(const QList<QWidget*>& tiles, QWidget* parent = nullptr);
    ReportGridLayout* grid() const { return grid_; }

private:
    ReportGridLayout* grid_;
};

// A value on a fully rounded pill.
class ReportValueBadge : public QLabel {
    Q_OBJECT
public:
    ReportValueBadge(const DashboardPalette& palette, const QString& value,
                     std::optional<QColor> background = std::nullopt,
                     std::optional<QColor> text = std::nullopt, QWidget* parent = nullptr);
};

// "Label: value" on a bordered pill.
class ReportMetaPill : public QLabel {
    Q_OBJECT
public:
    ReportMetaPill(const DashboardPalette& palette, const QString& label, const QString& value,
                   QWidget* parent = nullptr);
};

// An icon and a bold label on a chip tinted with its tone; without an action it is dimmed and
// does nothing.
class ReportHeaderActionChip : public QPushButton {
    Q_OBJECT
public:
    ReportHeaderActionChip(const DashboardPalette& palette, const QString& icon,
                           const QString& label, const QColor& tone,
                           std::function<void()> action = {}, QWidget* parent = nullptr);
    bool inert() const { return !action_; }
    double opacity() const { return action_ ? 1.0 : 0.45; }

private:
    std::function<void()> action_;
};

// The learner's picture in a round gradient ring.
class ReportStudentAvatarBadge : public QWidget {
    Q_OBJECT
public:
    explicit ReportStudentAvatarBadge(const QString& assetPath, int size = 64,
                                      QWidget* parent = nullptr);
    const QString& assetPath() const { return asset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString asset_;
    QImage picture_;
};

} // namespace tessaly::report_card
