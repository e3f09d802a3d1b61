#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QLabel;
class QPainter;
class QVariantAnimation;

namespace tessaly::family {

// Paints the award's star particles over `card` for the flight value t: nothing at 0 or from 1
// on, else 14 eight-pointed stars flying out from the centre and fading.
void paintZovuParticles(QPainter& painter, const QRectF& card, double t, const QColor& colour);

// The award card of a confirmed mission: "+n Raviz" counted up over 1700 ms with an ease-out
// curve and a burst of stars, or the full count at once when it should not celebrate or the
// system asks for less motion. Assistive technology reads one label for the whole card.
class ZovuAwardBurst : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFlightMs = 1700;
    static constexpr int kParticles = 14;

    ZovuAwardBurst(qint64 stars, bool animate, bool afrikaans, QWidget* parent = nullptr);

    // The flight value, 0 to 1.
    double flight() const { return flight_; }
    // The number the counter shows now.
    qint64 shownCount() const;
    bool animating() const { return animate_; }
    QString counterText() const;
    // Jumps to the end (tests, and a system that starts asking for less motion).
    void finish();
    // Draws the card at one point of its flight, 0 to 1.
    void showFlight(double t);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Particles;

    qint64 stars_;
    bool animate_;
    bool afrikaans_;
    bool started_ = false;
    double flight_ = 0.0;
    QVariantAnimation* animation_;
    QLabel* counter_;
    QWidget* card_;
    Particles* particles_;
};

} // namespace tessaly::family
