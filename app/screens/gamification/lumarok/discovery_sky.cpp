/*
 * Paints the night sky behind a reveal, in which the animation value t alone moves the picture.
 * The stars come from a generator with a fixed seed and are computed once, so each paint finds
 * them in the same places. DiscoverySky keeps t and the low-power choice and hands them to
 * paintDiscoverySky.
 */
#include "app/screens/gamification/lumarok/discovery_sky.h"

#include "app/screens/gamification/lumarok/lumarok_look.h"

#include <QPainter>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tessaly::gamification {

// Relies on unsigned arithmetic wrapping at 32 bits, so the state and z must stay std::uint32_t.
// Dividing by 2 to the power of 32 keeps the result below 1.
double SkyRandom::next() {
    state_ += 0x6D2B79F5u;
    std::uint32_t z = state_;
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    z ^= z >> 14;
    return double(z) / 4294967296.0;
}

const std::array<SkyStar, 65>& discoveryStars() {
    static const std::array<SkyStar, 65> stars = [] {
        std::array<SkyStar, 65> out{};
        SkyRandom random(27);
        // Each star takes three numbers in the order x, y, radius; another order or an extra draw
        // would move the whole field. Radii run from 0.5 to just under 2.1.
        for (SkyStar& star : out) {
            star.x = random.next();
            star.y = random.next();
            star.radius = random.next() * 1.6 + 0.5;
        }
        return out;
    }();
    return stars;
}

void paintDiscoverySky(QPainter& p, const QSizeF& size, double t, bool lowPower) {
    using namespace lumarok_look;
    const double w = size.width();
    const double h = size.height();
    const QPointF c(w / 2, 0.32 * h);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, !lowPower);
    QRadialGradient glow(c, 0.55 * std::max(w, h));
    QColor centre = kSkyBlue;
    centre.setAlphaF(0.8f);
    // The blue at 0.8 over the navy.
    glow.setColorAt(0, QColor::fromRgbF(centre.redF() * 0.8f + kNavy.redF() * 0.2f,
                                        centre.greenF() * 0.8f + kNavy.greenF() * 0.2f,
                                        centre.blueF() * 0.8f + kNavy.blueF() * 0.2f));
    glow.setColorAt(1, kNavy);
    p.fillRect(QRectF(QPointF(0, 0), size), glow);

    QColor ring = kCyan;
    ring.setAlphaF(0.12f);
    p.setPen(QPen(ring, 1.4));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        // At t = 0 the radii are 60, 115, 170 and 225; at t = 1 each is 28 larger.
        const double r = 60 + 55 * i + 28 * t;
        p.drawEllipse(c, r, r);
    }

    p.setPen(Qt::NoPen);
    const auto& stars = discoveryStars();
    const float starOpacity = float(std::clamp(0.2 + 0.65 * t, 0.0, 1.0));
    for (std::size_t i = 0; i < stars.size(); ++i) {
        // Stars 0, 3, 6 and so on up to 63 are gold, 22 of the 65.
        QColor colour = i % 3 == 0 ? kGold : QColor(Qt::white);
        colour.setAlphaF(starOpacity);
        p.setBrush(colour);
        p.drawEllipse(QPointF(stars[i].x * w, stars[i].y * h), stars[i].radius, stars[i].radius);
    }

    if (t > 0.4) {
        QColor ray = kGold;
        // Opacity falls from 0.48 just past t = 0.4 to 0 at t = 1, while the rays grow: their
        // length is 20 + 40 t, so 40 at t = 0.5.
        ray.setAlphaF(float(std::clamp(0.8 * (1 - t), 0.0, 1.0)));
        p.setPen(QPen(ray, 2));
        for (int k = 0; k < 16; ++k) {
            const double angle = k * M_PI / 8;
            const QPointF dir(std::cos(angle), std::sin(angle));
            p.drawLine(c + dir * (100 + 90 * t), c + dir * (120 + 130 * t));
        }
    }
    p.restore();
}

DiscoverySky::DiscoverySky(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the widget before painting, so the sky's first fill has to cover all of
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DiscoverySky::setValue(double t) {
    if (t == t_)
        return;
    t_ = t;
    update();
}

void DiscoverySky::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDiscoverySky(p, size(), t_, lowPower_);
}

} // namespace tessaly::gamification
