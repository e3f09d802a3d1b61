#pragma once

#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace tessaly::student_dashboard {

// Draws a reading-speed trail: a soft area, the line and a dot on every value.
class TrailPainter {
public:
    TrailPainter(QList<int> values, QColor colour)
        : values_(std::move(values)), colour_(std::move(colour)) {}

    // Where each value lies in a chart of that size (at least two values).
    QList<QPointF> points(const QSizeF& size) const;
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const TrailPainter& previous) const;
    const QList<int>& values() const { return values_; }
    const QColor& colour() const { return colour_; }

private:
    QList<int> values_;
    QColor colour_;
};

// The chart, painted into a picture of its own that is redrawn only when the values, the colour
// or the size change.
class TrailChart : public QWidget {
    Q_OBJECT
public:
    explicit TrailChart(QList<int> values, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    const TrailPainter& painter() const { return painter_; }
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TrailPainter painter_;
    std::optional<TrailPainter> painted_;
    QPixmap layer_;
    int paints_ = 0;
};

// The learner's recent reading speeds (oldest first) as a trail; nothing at all below two.
class LumarokReadingTrail : public LumarokPanel {
    Q_OBJECT
public:
    explicit LumarokReadingTrail(QList<int> values, QWidget* parent = nullptr);

    // Dark teal in the classic look, light teal in the colourful one.
    static QColor trailColour(bool classic);
    TrailChart* chart() const { return chart_; }
    QString firstText() const;
    QString latestText() const;

protected:
    void restyle() override;

private:
    QList<int> values_;
    LumarokEyebrow* eyebrow_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* line_ = nullptr;
    TrailChart* chart_ = nullptr;
    QLabel* first_ = nullptr;
    QLabel* latest_ = nullptr;
};

} // namespace tessaly::student_dashboard
