#pragma once

#include <QSizeF>
#include <QWidget>
#include <array>
#include <cstdint>

class QPainter;

namespace tessaly::gamification {

// A small pseudo-random generator of our own (mulberry32): the same seed gives the same
// fractions on every platform and in every run.
class SkyRandom {
public:
    explicit SkyRandom(std::uint32_t seed) : state_(seed) {}
    // A fraction from 0 (included) to 1 (excluded).
    double next();

private:
    std::uint32_t state_;
};

// The star field of the reveal: for star i, x and y as fractions of the canvas and the radius.
struct SkyStar {
    double x;
    double y;
    double radius;
};
const std::array<SkyStar, 65>& discoveryStars();

// The reveal's sky for the animation value t on a w by h canvas: a radial glow around
// (w / 2, 0.32 h), four growing rings, 65 stars that brighten with t and, past 0.4, 16 fading
// gold rays. The low-power look draws the same without antialiasing.
void paintDiscoverySky(QPainter& p, const QSizeF& size, double t, bool lowPower = false);

class DiscoverySky : public QWidget {
public:
    explicit DiscoverySky(QWidget* parent = nullptr);
    void setValue(double t);
    double value() const { return t_; }
    void setLowPower(bool lowPower) { lowPower_ = lowPower; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double t_ = 0;
    bool lowPower_ = false;
};

} // namespace tessaly::gamification
