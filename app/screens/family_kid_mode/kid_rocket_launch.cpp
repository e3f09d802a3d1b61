/*
 * Paints a rocket against a starry sky and moves it with two animation clocks, one for the flame
 * and one for the flight. The widget turns its clocks and options into a frame value, and a
 * stateless painter draws that frame from scratch on each paint. A listened-to signal starts the
 * flight once and also switches the caption, which is rewritten on language changes too. In place
 * of the caption the scene can hold a child widget in its lower part. Input that lands on the
 * scene is swallowed, apart from the back keys where leaving is allowed.
 */
#include "app/screens/family_kid_mode/kid_rocket_launch.h"

#include "app/features/family_kid_mode/kid_launch_scene.h"
#include "app/screens/family_kid_mode/kid_mode_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/outside_text.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/widgets/flow_layout.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

// Setting the value it already has emits nothing, so listeners hear real changes only.
void KidLaunchSignal::set(bool value) {
    if (value_ == value)
        return;
    // Stored before the signal goes out, because the scene's listener reads value() again instead
    // of using the argument.
    value_ = value;
    Q_EMIT changed(value_);
}

namespace {

constexpr QRgb kRocketNight = 0xFF10102D;

// The opacity replaces whatever alpha the colour constant carries, and it is clamped because the
// callers compute it.
QColor rocketColour(QRgb argb, double opacity = 1.0) {
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

// On a 400 by 800 scene the radius is 0.9 * 400 = 360. Beyond it the gradient repeats its last
// colour, so the corners are filled as well; the widget is marked opaque and relies on the sky
// covering it completely.
void rocketSky(QPainter& p, const QSizeF& size) {
    const QPointF centre(size.width() / 2, size.height() / 2);
    QRadialGradient sky(centre, 0.9 * std::min(size.width(), size.height()));
    sky.setColorAt(0, rocketColour(0xFF34306A));
    sky.setColorAt(1, rocketColour(kRocketNight));
    p.fillRect(QRectF(QPointF(0, 0), size), sky);
}

// Star positions come from modular arithmetic on the index, so the 44 stars look scattered yet
// fall in the same places on every paint without being stored. Star 1, for example, sits at x =
// 0.37 w and, before drift, y = 61/103 h, about 0.59 h. A star that drifts past the bottom wraps
// to the top through fmod.
void rocketStars(QPainter& p, const QSizeF& size, const KidRocketFrame& frame, double b, double f) {
    const double w = size.width();
    const double h = size.height();
    const bool warp = frame.mission && !frame.reduceMotion;
    // A mission draws streaks from the start. Otherwise they begin once the eased flight passes
    // 0.05, which is at about 0.37 of the flight clock, and lengthen with it.
    const bool streaks = f > 0.05 || warp;
    const double drift = frame.reduceMotion ? 0 : b * (frame.mission ? 0.4 : 0.045);
    const double length = frame.mission ? 18 : 32 * f;
    for (int i = 0; i < 44; ++i) {
        const double x = double((37 * i) % 101) / 100 * w;
        const double base = double((61 * i) % 103) / 103;
        const double y = std::fmod(base + drift, 1.0) * h;
        const QColor colour = rocketColour(0xFFFFFFFF, 0.2 + 0.16 * (i % 4));
        if (streaks) {
            p.setPen(QPen(colour, 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(x, y), QPointF(x, y + length));
        } else {
            const double r = i % 5 == 0 ? 2 : 1;
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QPointF(x, y), r, r);
        }
    }
}

// Works in the rocket's own units with the origin at its centre and y pointing to the tail;
// `flame` is the y of the tip. The compact tip moves from 55 towards 95 as the burn clock runs, or
// rests at 70 with reduced motion. The full-size tip sits around 112 and stretches by up to 70
// during the flight.
void rocketFlame(QPainter& p, const KidRocketFrame& frame, double b, double f) {
    // Seven whole waves per burn, so the wobble is zero at both ends and the looping flame shows
    // no jump.
    const double wobble = frame.reduceMotion ? 0 : std::sin(14 * M_PI * b);
    const double flame = frame.compact ? 55 + (frame.reduceMotion ? 15 : 40 * b) + 4 * wobble
                                       : 112 + 15 * wobble + 70 * f;
    QPainterPath outer;
    outer.moveTo(-16, 44);
    outer.quadTo(-30, 88, -8, 0.82 * flame);
    outer.lineTo(0, flame);
    outer.lineTo(11, 0.78 * flame);
    outer.quadTo(30, 81, 16, 44);
    outer.closeSubpath();
    QLinearGradient fire(0, 44, 0, flame);
    fire.setColorAt(0, rocketColour(0xFFFFF6AF));
    fire.setColorAt(0.5, rocketColour(0xFFFF9E35));
    fire.setColorAt(1, rocketColour(0xFFF94C53));
    p.setPen(Qt::NoPen);
    p.fillPath(outer, fire);

    QPainterPath inner;
    inner.moveTo(-9, 46);
    inner.quadTo(-12, 75, 0, 0.77 * flame);
    inner.quadTo(15, 73, 9, 46);
    inner.closeSubpath();
    p.fillPath(inner, rocketColour(0xFFFFF5C5));
}

// The twelve sparks share one path at evenly spaced phases, shrinking and fading as they fall.
// Spark 6 at b = 0.75 has m = 0.25, which puts it at y = 100 with radius 2.4 and opacity 0.6. A
// full turn of b brings each phase back to its start, so the loop is seamless.
void rocketSparks(QPainter& p, double b) {
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 12; ++k) {
        const double m = std::fmod(k / 12.0 + b, 1.0);
        const QPointF centre(std::sin(2.4 * k) * (65 * m + 12), 140 * m + 65);
        const double r = 3.2 * (1 - m);
        p.setBrush(rocketColour(0xFFFFC66B, 0.8 * (1 - m)));
        p.drawEllipse(centre, r, r);
    }
}

// The nose is at y = -85 and the fins reach 57. The order of drawing matters: the body covers the
// inner edges of the fins, and the nozzle goes last over the foot of the body.
void rocketHull(QPainter& p) {
    const QColor fin = rocketColour(0xFF79E6DB);
    QPainterPath left;
    left.moveTo(-26, 0);
    left.quadTo(-53, 18, -53, 57);
    left.lineTo(-20, 33);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(26, 0);
    right.quadTo(53, 18, 53, 57);
    right.lineTo(20, 33);
    right.closeSubpath();
    p.fillPath(left, fin);
    p.fillPath(right, fin);

    QPainterPath body;
    body.moveTo(0, -85);
    body.cubicTo(-20, -70, -32, -35, -29, 19);
    body.lineTo(-20, 42);
    body.quadTo(0, 49, 20, 42);
    body.lineTo(29, 19);
    body.cubicTo(32, -35, 20, -70, 0, -85);
    body.closeSubpath();
    QLinearGradient shine(-30, 0, 30, 0);
    shine.setColorAt(0, Qt::white);
    shine.setColorAt(1, rocketColour(0xFFACB7ED));
    p.fillPath(body, shine);

    p.setPen(Qt::NoPen);
    p.setBrush(rocketColour(0xFF5C4F9B));
    p.drawEllipse(QPointF(0, -22), 19, 19);
    QLinearGradient glass(-13, 0, 13, 0);
    glass.setColorAt(0, rocketColour(0xFF8CF5EF));
    glass.setColorAt(1, rocketColour(0xFF7394E8));
    p.setBrush(glass);
    p.drawEllipse(QPointF(0, -22), 13, 13);
    p.setBrush(rocketColour(0xFFFFFFFF, 0.7));
    p.drawEllipse(QPointF(-4, -27), 4, 4);

    const QPointF nozzle[] = {{-17, 41}, {17, 41}, {12, 52}, {-12, 52}};
    p.setBrush(rocketColour(0xFF6D6799));
    p.drawPolygon(nozzle, 4);
}

} // namespace

void KidRocketPainter::paint(QPainter& p, const QSizeF& size) const {
    const KidRocketFrame& frame = frame_;
    const double b = frame.reduceMotion ? 0 : frame.burn;
    // The cubic easing makes a slow lift-off: halfway through the flight clock only 0.125 of the
    // way is covered.
    const double f =
        frame.reduceMotion ? 0 : QEasingCurve(QEasingCurve::InCubic).valueForProgress(frame.flight);
    const double w = size.width();
    const double h = size.height();
    p.setRenderHint(QPainter::Antialiasing);
    rocketSky(p, size);
    rocketStars(p, size, frame, b, f);

    p.save();
    // The rocket is drawn for a 380 by 740 scene and follows the tighter side, so a 760 by 740
    // scene still gives 1.
    const double scale = std::clamp(std::min(w / 380, h / 740), 0.45, 1.35);
    const double anchor = frame.compact ? 0.65 * kidLaunchCompactTop(int(h)) : 0.38 * h;
    // The full travel takes the rocket out of sight. With h = 740 the centre goes from 281 to
    // about -422 when leaving, or to about 984 when returning, and the flame follows it out.
    const double travel = f * h * 0.95;
    p.translate(w / 2, frame.returning ? anchor + travel : anchor - travel);
    if (frame.returning)
        p.rotate(180); // nose down: the return flies down out of the screen
    const double s = frame.compact ? scale * 0.72 : scale;
    p.scale(s, s);
    // Flame and sparks come before the hull so that it hides where they begin.
    rocketFlame(p, frame, b, f);
    if (!frame.reduceMotion)
        rocketSparks(p, b);
    rocketHull(p);
    p.restore();
}

// child_ is read from options_ after the options were moved in, which depends on options_ being
// declared before child_ in the class.
KidRocketLaunch::KidRocketLaunch(KidLaunchSignal* ready, KidRocketLaunchOptions options,
                                 QWidget* parent)
    : QWidget(parent), ready_(ready), options_(std::move(options)), child_(options_.child) {
    setObjectName(QStringLiteral("kid-rocket-launch"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // From here child_ is the one pointer to the content.
    options_.child = nullptr;
    // The scene asks for no size: it covers whatever it is given.
    auto* arranged = new widgets::ArrangedLayout(
        this,
        [this](const QRect& area, bool apply) {
            // The layout may call this merely to measure; widgets are moved only when it asks to
            // apply.
            if (apply)
                place(area);
            return 0;
        },
        0, false);
    if (child_) {
        // The scene becomes the parent and so deletes the child with itself. Reparenting hides a
        // widget, hence the show() below.
        child_->setParent(this);
        arranged->addWidget(child_);
        child_->show();
    } else {
        caption_ = new QWidget(this);
        caption_->setObjectName(QStringLiteral("kid-rocket-caption"));
        caption_->setAccessibleDescription(QStringLiteral("live"));
        auto* column = new QVBoxLayout(caption_);
        column->setContentsMargins(24, 0, 24, 0);
        column->setSpacing(8);
        auto* title = new ui::TextLabel({}, caption_);
        title_ = title;
        title_->setObjectName(QStringLiteral("kid-rocket-title"));
        title_->setTextFormat(Qt::PlainText);
        title_->setAlignment(Qt::AlignHCenter);
        title_->setWordWrap(true);
        QFont big = title_->font();
        big.setPixelSize(32);
        big.setWeight(QFont::Black);
        title_->setFont(big);
        title->setInk(Qt::white);
        // The line holds the child's name: cut to the screen, its accents kept on their line.
        auto* line = new ui::TextLabel(ui::TextLabel::Outside{3}, caption_);
        line_ = line;
        line_->setObjectName(QStringLiteral("kid-rocket-line"));
        line_->setAlignment(Qt::AlignHCenter);
        QFont small = line_->font();
        small.setPixelSize(18);
        line_->setFont(small);
        line->setInk(QColor(255, 255, 255, 210));
        column->addWidget(title_);
        column->addWidget(line_);
        arranged->addWidget(caption_);
    }
    if (ready_)
        connect(ready_, &KidLaunchSignal::changed, this, [this] {
            updateCaption();
            launch();
        });
    // The caption comes first because start() launches at once when the signal is already true.
    updateCaption();
    start();
}

KidRocketLaunch::~KidRocketLaunch() {
    // The clocks are children; stopping them first keeps a last tick from painting a dying scene.
    if (burn_)
        burn_->stop();
    if (flight_)
        flight_->stop();
}

bool KidRocketLaunch::allowsBack() const {
    return options_.label.has_value() || child_ != nullptr;
}

// A clock that was not created yet counts as 0. A finished one keeps its end value, which is how
// the compact flame stays at full length.
KidRocketFrame KidRocketLaunch::frame() const {
    KidRocketFrame f;
    f.reduceMotion = options_.reduceMotion;
    f.returning = options_.returning;
    f.mission = options_.label.has_value();
    f.compact = child_ != nullptr;
    if (!f.reduceMotion) {
        f.burn = burn_ ? burn_->currentValue().toDouble() : 0;
        f.flight = flight_ ? flight_->currentValue().toDouble() : 0;
    }
    return f;
}

bool KidRocketLaunch::ticking() const {
    return (burn_ && burn_->state() == QAbstractAnimation::Running) ||
           (flight_ && flight_->state() == QAbstractAnimation::Running);
}

QString KidRocketLaunch::captionTitle() const {
    return title_ ? title_->text() : QString();
}

QString KidRocketLaunch::captionLine() const {
    return line_ ? line_->text() : QString();
}

// Made on first use, so a reduced-motion scene owns no clock at all. Each tick merely requests a
// repaint; the value is read back in frame().
QVariantAnimation* KidRocketLaunch::burnClock() {
    if (!burn_) {
        burn_ = new QVariantAnimation(this);
        burn_->setStartValue(0.0);
        burn_->setEndValue(1.0);
        burn_->setDuration(kid_launch_timing::kBurnMs);
        connect(burn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    return burn_;
}

QVariantAnimation* KidRocketLaunch::flightClock() {
    if (!flight_) {
        flight_ = new QVariantAnimation(this);
        flight_->setStartValue(0.0);
        flight_->setEndValue(1.0);
        flight_->setDuration(kid_launch_timing::kFlightMs);
        connect(flight_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    return flight_;
}

void KidRocketLaunch::start() {
    if (started_)
        return;
    started_ = true;
    if (!options_.reduceMotion) {
        // The waiting flame flickers for ever; the compact scene's grows once and holds.
        QVariantAnimation* burn = burnClock();
        burn->setLoopCount(child_ ? 1 : -1);
        burn->start();
    }
    // A signal that was true before the scene existed sends no change, so its value is checked
    // here.
    if (ready_ && ready_->value())
        launch();
}

// Reached from start() and from each signal change, including a change to false, so it tests the
// value itself. launched_ is not reset: the rocket flies at most once.
void KidRocketLaunch::launch() {
    if (!ready_ || !ready_->value() || launched_)
        return;
    launched_ = true;
    // Counts as launched even though no flight clock runs.
    if (options_.reduceMotion)
        return;
    flightClock()->start();
}

void KidRocketLaunch::updateCaption() {
    if (!title_)
        return;
    const bool ready = ready_ && ready_->value();
    const KidLaunchCaption caption =
        kidLaunchCaption(options_.childName, options_.label, options_.returning, ready);
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    // The lookup precedes the filling, because the table's keys contain the bare "%1". In
    // Afrikaans "Getting %1’s space ready…" first becomes "Maak %1 se ruimte gereed…" and then
    // takes the name.
    const QString title = kidModeText(caption.title, af);
    QString line = kidModeText(caption.line, af);
    if (line.contains(QStringLiteral("%1")))
        line = line.arg(ui::isolatedOutsideText(caption.argument));
    // Showing the scene again or a repeated language event often changes nothing; stopping here
    // avoids a needless announcement.
    if (title_->text() == title && line_->text() == line)
        return;
    title_->setText(title);
    line_->setText(line);
    // A live region: the new name is announced.
    caption_->setAccessibleName(title + QStringLiteral(". ") + line);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(caption_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // The new text may wrap to another height, so the caption is placed again.
    place(rect());
}

void KidRocketLaunch::place(const QRect& area) {
    const int w = area.width();
    const int h = area.height();
    if (child_) {
        const int top = kidLaunchCompactTop(h);
        child_->setGeometry(0, top, w, std::max(0, h - top));
    }
    if (caption_) {
        const int cw = std::min(w, 720);
        const int ch = caption_->heightForWidth(cw) > 0 ? caption_->heightForWidth(cw)
                                                        : caption_->sizeHint().height();
        // Centred across, 64 % of the way from the middle down to the bottom edge.
        const int y = int(std::lround((h - ch) * (1 + 0.64) / 2));
        caption_->setGeometry((w - cw) / 2, std::max(0, y), cw, ch);
    }
}

void KidRocketLaunch::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    KidRocketPainter(frame()).paint(p, QSizeF(size()));
}

void KidRocketLaunch::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag keeps repeated shows from connecting twice. It stays false while no scope is found,
    // so a later show tries again.
    if (!followsLanguage_)
        if (auto* scope = ui::TessalyLanguageScope::of(this)) {
            followsLanguage_ = true;
            connect(scope, &ui::TessalyLanguageScope::codeChanged, this,
                    [this] { updateCaption(); });
        }
    updateCaption(); // the language scope is known once the scene is in its window
}

void KidRocketLaunch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        updateCaption();
}

// Accepting the press, like the other pointer events below, keeps it from reaching the page under
// the scene.
void KidRocketLaunch::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void KidRocketLaunch::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void KidRocketLaunch::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void KidRocketLaunch::wheelEvent(QWheelEvent* event) {
    event->accept();
}

// An ignored key travels on to the parent widget. Other keys stop here, as do the back keys when
// the scene may not be left.
void KidRocketLaunch::keyPressEvent(QKeyEvent* event) {
    const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back;
    if (back && allowsBack()) {
        event->ignore(); // the page around a mission scene decides
        return;
    }
    event->accept();
}

} // namespace tessaly::family
