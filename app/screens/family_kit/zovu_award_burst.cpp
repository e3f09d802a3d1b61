/*
 * Shows a card that counts up the Raviz earned while small stars fly outwards from its centre. One
 * number, flight_, drives the whole picture: it runs from 0 to 1, and both the counter text and
 * the particle overlay are derived from it. The first show event announces the card and either
 * starts the animation or jumps to the end state. Animation steps and finish go through
 * showFlight, so counter and particles stay in step.
 */
#include "app/screens/family_kit/zovu_award_burst.h"

#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/zovu_look.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

namespace {

// The colour is written through name(), which drops the alpha, so a translucent colour comes out
// opaque. Without a colour the label keeps what the surrounding style gives it.
QLabel* awardBurstLine(const QString& text, ZovuText role, QWidget* parent,
                       std::optional<QRgb> colour = std::nullopt) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(ZovuLook::font(role));
    if (colour)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(*colour).name()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The card is read out as one label; its lines stay out of the tree.
    label->setAccessibleName(QString());
    label->setAccessibleDescription(QString());
    return label;
}

// Fast at first and slow towards the end: halfway through, t = 0.5 gives 1 - 0.125 = 0.875. Input
// outside 0 to 1 is clamped.
double awardEaseOutCubic(double t) {
    const double u = 1.0 - std::clamp(t, 0.0, 1.0);
    return 1.0 - u * u * u;
}

} // namespace

void paintZovuParticles(QPainter& painter, const QRectF& card, double t, const QColor& colour) {
    // Nothing is drawn at either end of the flight, so the resting card has no stars on it.
    // Written as a negation, the test also turns away NaN.
    if (!(t > 0.0 && t < 1.0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = colour;
    fill.setAlphaF(float(std::clamp(1.0 - t, 0.0, 1.0)));
    painter.setBrush(fill);
    const QPointF centre = card.center();
    // The stars start 14 pixels from the centre and travel up to 43% of the card's width, capped
    // at 135. On a card 300 wide that is 129, so at t = 0.5 they are 14 + 64.5 = 78.5 pixels out.
    const double reach = 14.0 + t * std::min(0.43 * card.width(), 135.0);
    for (int i = 0; i < ZovuAwardBurst::kParticles; ++i) {
        const double angle = i * 2.0 * M_PI / ZovuAwardBurst::kParticles;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * reach;
        QPainterPath star;
        // Eight corners 45 degrees apart, alternating between radius 6 and radius 2, make a star
        // with four points.
        for (int j = 0; j < 8; ++j) {
            const double a = j * M_PI / 4.0;
            const double r = j % 2 == 0 ? 6.0 : 2.0;
            const QPointF p = at + QPointF(std::cos(a), std::sin(a)) * r;
            if (j == 0)
                star.moveTo(p);
            else
                star.lineTo(p);
        }
        star.closeSubpath();
        painter.drawPath(star);
    }
    painter.restore();
}

// A transparent layer over the card that holds no progress of its own; it reads the burst's flight
// at each paint. The burst is its parent, so the pointer stays valid as long as the layer lives.
class ZovuAwardBurst::Particles : public QWidget {
public:
    explicit Particles(ZovuAwardBurst* burst) : QWidget(burst), burst_(burst) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintZovuParticles(painter, QRectF(rect()), burst_->flight(),
                           QColor::fromRgba(zovu::kLime));
    }

private:
    ZovuAwardBurst* burst_;
};

ZovuAwardBurst::ZovuAwardBurst(qint64 stars, bool animate, bool afrikaans, QWidget* parent)
    : QWidget(parent), stars_(stars), animate_(animate), afrikaans_(afrikaans) {
    setObjectName(QStringLiteral("zovu-award-burst"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString::number(stars_) + (afrikaans_ ? QStringLiteral(" Raviz verdien")
                                                            : QStringLiteral(" Raviz earned")));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        awardBurstLine(QStringLiteral("✦"), ZovuText::HeadlineMedium, content, zovu::kLime));
    counter_ = awardBurstLine(QString(), ZovuText::HeadlineLarge, content);
    counter_->setObjectName(QStringLiteral("zovu-award-count"));
    column->addWidget(counter_);
    // `animate` also picks the wording: a burst without animation speaks of a reward that was
    // already saved, not one just earned.
    const QString saved = animate_ ? (afrikaans_ ? QStringLiteral("Verdien · veilig gestoor")
                                                 : QStringLiteral("Earned · safely saved"))
                                   : (afrikaans_ ? QStringLiteral("Missiebeloning reeds gestoor")
                                                 : QStringLiteral("Mission reward already saved"));
    column->addWidget(awardBurstLine(saved, ZovuText::BodyLarge, content));
    column->addWidget(awardBurstLine(afrikaans_
                                         ? QStringLiteral("Jou Spanplaneet · My Span se winkel")
                                         : QStringLiteral("Your Team planet · My Team’s shop"),
                                     ZovuText::BodyMedium, content, zovu::kMuted));
    column->addWidget(awardBurstLine(afrikaans_
                                         ? QStringLiteral("Razur bly jou Lumarok-geldeenheid.")
                                         : QStringLiteral("Razur stays your Lumarok currency."),
                                     ZovuText::BodySmall, content, zovu::kMuted));
    card_ = new ZovuPanel(content, QColor::fromRgba(zovu::kLime), 18, this);
    card_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);

    // The layer is left out of the layout on purpose, since it has to lie over the card;
    // showFlight gives it its place.
    particles_ = new Particles(this);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kFlightMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // A system that starts asking for less motion ends the flight at once.
        if (ZovuLook::motion(this, kFlightMs) == 0) {
            finish();
            return;
        }
        showFlight(v.toDouble());
    });
    // Puts "+0 Raviz" in the counter before the first show. It touches the counter, the card and
    // the particles, so it must come after all three are made.
    showFlight(0.0);
}

// With 100 stars the count at half flight is 87.5, rounded to 88; at the end the factor is exactly
// 1 and the full amount shows.
qint64 ZovuAwardBurst::shownCount() const {
    return qint64(std::llround(double(stars_) * awardEaseOutCubic(flight_)));
}

QString ZovuAwardBurst::counterText() const {
    return QStringLiteral("+") + QString::number(shownCount()) + QStringLiteral(" Raviz");
}

// Works in any state, whether the animation is running, already over or was never started, and
// calling it twice changes nothing.
void ZovuAwardBurst::finish() {
    if (animation_->state() != QAbstractAnimation::Stopped)
        animation_->stop();
    showFlight(1.0);
}

void ZovuAwardBurst::showFlight(double t) {
    flight_ = std::clamp(t, 0.0, 1.0);
    counter_->setText(counterText());
    // The card can be moved or resized by the layout, so its geometry is copied at each step; the
    // whole widget's area serves while the card has no valid one.
    particles_->setGeometry(card_->geometry().isValid() ? card_->geometry() : rect());
    particles_->raise();
    particles_->update();
}

void ZovuAwardBurst::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_)
        return;
    // Set before anything else happens, so hiding and showing the burst again neither repeats the
    // announcement nor replays the flight.
    started_ = true;
    QAccessibleEvent shown(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
    if (animate_ && ZovuLook::motion(this, kFlightMs) > 0)
        animation_->start();
    else
        finish();
}

void ZovuAwardBurst::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Before the first show a style change is ignored, because showEvent makes its own check of
    // the motion setting.
    if (event->type() == QEvent::StyleChange && started_ && ZovuLook::motion(this, kFlightMs) == 0)
        finish();
}

} // namespace tessaly::family
