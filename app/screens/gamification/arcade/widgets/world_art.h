#pragma once

#include "app/features/gamification/arcade/factory/lumarok_world.h"

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace tessaly::arcade {

// The factory worlds' figures, drawn from shapes in a square of 100 units that stretches to
// the rectangle given: vehicles, characters, obstacles and collectibles in the world's colours.
class WorldArt {
public:
    // An unknown kind draws a plain card. The painter's state is as it was afterwards.
    static void sprite(QPainter& painter, const QString& kind, const QRectF& rect,
                       const LumarokWorld& world, bool happy = false, double lean = 0,
                       double phase = 0);
};

// One figure of a world as a square icon; it repaints only when its world, kind or mood change.
class WorldIcon : public QWidget {
    Q_OBJECT
public:
    WorldIcon(LumarokWorld world, QString kind, int size, bool happy = false,
              QWidget* parent = nullptr);
    void setFigure(const LumarokWorld& world, const QString& kind, bool happy);
    const QString& kind() const { return kind_; }
    QSize sizeHint() const override { return QSize(size_, size_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LumarokWorld world_;
    QString kind_;
    int size_;
    bool happy_;
};

} // namespace tessaly::arcade
