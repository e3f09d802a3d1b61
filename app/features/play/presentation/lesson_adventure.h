#pragma once

#include <QFrame>
#include <QWidget>

namespace tessaly::play {

// The lesson's painted night sky behind the hub: a diagonal gradient, stars, a ringed planet
// beyond the right edge and a violet glow. The picture depends only on the size.
class LessonAdventureBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LessonAdventureBackdrop(QWidget* child, QWidget* parent = nullptr);
    // Paints the sky into an area of the given size (the benchmark paints it alone).
    static void paintSky(QPainter& painter, const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The card that tells how lesson Razur is earned.
class LessonRazurGuide : public QFrame {
    Q_OBJECT
public:
    explicit LessonRazurGuide(QWidget* parent = nullptr);
};

} // namespace tessaly::play
