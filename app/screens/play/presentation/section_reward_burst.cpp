/*
 * Paints a reward card whose whole look follows from one number, t_, that a QVariantAnimation
 * drives from 0 to 1; at 1 the card is at rest. showReward() decides whether a flight runs and
 * whether the card is visible, and it runs at construction and again for each new feedback.
 * reveal() turns t_ into the eased value that moves, fades and counts up the badges.
 * heightForWidth() and paintEvent() work out the same rows separately, so a change of spacing has
 * to be made in both.
 */
#include "app/screens/play/presentation/section_reward_burst.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/rewards/lesson_reward_failures.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tessaly::play {

namespace {

const QColor kBurstGold{0xFF, 0xC8, 0x4B};
const QColor kBurstMint{0x5E, 0xE6, 0xB5};
constexpr int kFlightMs = 2200;
constexpr int kPadX = 14;
constexpr int kPadY = 22;
constexpr int kGap = 12;

// Fast at first, then slowing: 0.5 gives 1 - 0.125 = 0.875.
double easeOutCubic(double x) {
    const double f = 1.0 - x;
    return 1.0 - f * f * f;
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

QPainterPath star(QPointF centre, double outer) {
    QPainterPath path;
    for (int k = 0; k < 8; ++k) {
        const double angle = k * M_PI / 4.0;
        const double r = k % 2 == 0 ? outer : outer * 0.3;
        const QPointF p(centre.x() + std::cos(angle) * r, centre.y() + std::sin(angle) * r);
        if (k == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QFont titleFont() {
    return lessonFont(QStringLiteral("Kids"), 23, QFont::Bold);
}
QFont subtitleFont() {
    return lessonFont(QStringLiteral("Sen"), 12);
}
QFont badgeFont() {
    return lessonFont(QStringLiteral("Sen"), 22, QFont::Black);
}

// Space above, icon, gap, one line of text and space below, in the order paintEvent places them.
int badgeHeight() {
    return 15 + 40 + 8 + QFontMetrics(badgeFont()).height() + 15;
}

// Loaded on the first call and kept, since a QPixmap needs the running application and can't be
// built at file scope. If the file can't be read the picture stays null and paintCoin draws a coin
// itself.
const QPixmap& coinPicture() {
    static const QPixmap picture(
        QDir(utils::AssetManifestCache::bundleFolder())
            .filePath(QStringLiteral("assets/images/arcade/razur_coin.png")));
    return picture;
}

void paintStarFlight(QPainter& p, const QRectF& area, double t) {
    if (t >= 1.0)
        return;
    const double w = area.width();
    const double h = area.height();
    const QPointF c(area.left() + 0.5 * w, area.top() + 0.48 * h);
    // b spreads the burst outward and reaches 1 at t = 0.8; f is its strength, full until 0.45 and
    // then falling to 0 at the end. At t = 0.4, b is already 0.875 and f still 1.
    const double b = easeOutCubic(std::clamp(t / 0.8, 0.0, 1.0));
    const double f = 1.0 - std::clamp((t - 0.45) / 0.55, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The ring.
    QPen ring(withAlpha(kBurstGold, 0.24 * f), 2.0 * (1.0 - t));
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const double radius = std::min(w, h) * b * 0.6 + 8;
    p.drawEllipse(c, radius, radius);
    // The rays.
    for (int i = 0; i < 24; ++i) {
        // The rays stand 15 degrees apart. g varies their reach from 0.72 to 1.02 over each four,
        // and drop bends them down by up to 32 px as b grows.
        const double theta = 2 * M_PI * i / 24.0 - M_PI / 3.0;
        const double g = 0.72 + 0.1 * (i % 4);
        const double drop = 32 * b * b;
        const double tb = std::max(b - 0.14, 0.0);
        const QPointF tip(c.x() + std::cos(theta) * 0.55 * w * g * b,
                          c.y() + std::sin(theta) * 0.55 * h * g * b + drop);
        const QPointF tail(c.x() + std::cos(theta) * 0.55 * w * g * tb,
                           c.y() + std::sin(theta) * 0.55 * h * g * tb + drop);
        const QColor colour = i % 2 == 1 ? kBurstGold : kBurstMint;
        // The margin of 1 keeps the box at least 2 px wide, so the gradient still has a length
        // when a ray is vertical or tail and tip coincide.
        const QRectF box = QRectF(tail, tip).normalized().adjusted(-1, -1, 1, 1);
        QLinearGradient shade(box.left(), 0, box.right(), 0);
        shade.setColorAt(0, Qt::transparent);
        shade.setColorAt(1, withAlpha(colour, f));
        QPen pen(QBrush(shade), i % 3 == 0 ? 3.0 : 1.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(tail, tip);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour, f));
        if (i % 3 == 0)
            p.drawPath(star(tip, (4 + (i % 4)) * f));
        else
            p.drawEllipse(tip, 2 * f, 2 * f);
    }
    // Two comets.
    for (int k = 0; k < 2; ++k) {
        // The second comet starts at t = 0.14, and each takes 0.7 to cross, so they end at 0.7 and
        // 0.84.
        const double progress = std::clamp((t - 0.14 * k) / 0.7, 0.0, 1.0);
        if (progress <= 0.0 || progress >= 1.0)
            continue;
        QPainterPath path(QPointF(area.left() - 20, area.top() + (0.7 - 0.4 * k) * h));
        path.quadTo(QPointF(area.left() + 0.45 * w, area.top() - 0.15 * h),
                    QPointF(area.left() + w + 20, area.top() + (0.2 + 0.5 * k) * h));
        const QColor colour = k == 0 ? kBurstGold : kBurstMint;
        const double length = path.length();
        const double at = length * progress;
        for (int j = 0; j < 8; ++j) {
            // Each piece is 7 px long and starts 6 px behind the one before, so neighbours overlap
            // by 1 and leave no gap. Near the start the pieces are cut at 0: with the head at 10
            // they are 3 to 10, then 0 to 4, and the rest are skipped.
            const double from = std::max(at - 6 * j - 7, 0.0);
            const double to = std::max(at - 6 * j, 0.0);
            if (to <= from)
                continue;
            QPen pen(withAlpha(colour, f * (1.0 - j / 9.0)), 3.0 * (1.0 - j / 9.0));
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            // On a curve equal steps of percent aren't equal distances, so lengths are converted
            // first.
            p.drawLine(path.pointAtPercent(path.percentAtLength(from)),
                       path.pointAtPercent(path.percentAtLength(to)));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour, f));
        p.drawPath(star(path.pointAtPercent(path.percentAtLength(at)), 7));
    }
    p.restore();
}

void paintSparkle(QPainter& p, const QRectF& box, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(star(box.center(), box.width() * 0.5));
    p.drawPath(
        star(box.center() + QPointF(box.width() * 0.32, -box.height() * 0.3), box.width() * 0.16));
}

void paintCoin(QPainter& p, const QRectF& box, const QColor& colour, double turn) {
    const QPixmap& picture = coinPicture();
    p.save();
    // With the origin at the middle of the box the coin turns about its own centre, and the
    // fallback drawing below can use fixed offsets from 0, 0.
    p.translate(box.center());
    p.rotate(qRadiansToDegrees(turn));
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    if (!picture.isNull()) {
        p.drawPixmap(local, picture, picture.rect());
    } else {
        p.setPen(QPen(colour, 3));
        p.setBrush(withAlpha(colour, 0.25));
        p.drawEllipse(local.adjusted(3, 3, -3, -3));
        p.setPen(QPen(colour, 2.5));
        p.drawLine(QPointF(0, -9), QPointF(0, 9));
        p.drawLine(QPointF(-5, -5), QPointF(5, -5));
        p.drawLine(QPointF(-5, 5), QPointF(5, 5));
    }
    p.restore();
}

} // namespace

QString _razur(qint64 units) {
    return gamification::razurText(units);
}

SectionRewardBurst::SectionRewardBurst(gamification::SectionRewardFeedback feedback, bool afrikaans,
                                       QWidget* parent)
    : QWidget(parent), feedback_(std::move(feedback)), afrikaans_(afrikaans) {
    setObjectName(QStringLiteral("sectionRewardBurst"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The height follows the width because the badges may stack; Maximum keeps the card from being
    // stretched taller than its hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    flight_ = new QVariantAnimation(this);
    flight_->setDuration(kFlightMs);
    flight_->setStartValue(0.0);
    flight_->setEndValue(1.0);
    connect(flight_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
    });
    showReward();
}

SectionRewardBurst::~SectionRewardBurst() = default;

void SectionRewardBurst::setFeedback(gamification::SectionRewardFeedback feedback) {
    feedback_ = std::move(feedback);
    showReward();
    updateGeometry();
    update();
}

// A flight is recognised by its address in lastFlight_, so setting feedback with the same flight
// again doesn't replay it. takeFlight() is asked even under reduced motion; only if it grants the
// flight and motion is allowed does t_ run from 0, otherwise a new flight goes straight to rest.
// The card is shown again only if show() or hide() was called on it before, so a new one waits for
// its parent.
void SectionRewardBurst::showReward() {
    const bool reduced = platform::reduceMotion();
    if (feedback_.flight() != lastFlight_) {
        lastFlight_ = feedback_.flight();
        const bool granted = feedback_.takeFlight();
        if (granted && !reduced) {
            flight_->stop();
            t_ = 0.0;
            flight_->start();
        } else {
            flight_->stop();
            t_ = 1.0;
        }
    } else if (reduced) {
        flight_->stop();
        t_ = 1.0;
    }
    // Never shown here: a burst without a parent would become a window of its own.
    if (!feedback_.showsBurst())
        hide();
    else if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
        show();
    refreshAccessibleName();
}

void SectionRewardBurst::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reduced motion may have been switched on since the flight started in the constructor.
    if (platform::reduceMotion() && flying()) {
        flight_->stop();
        t_ = 1.0;
    }
}

void SectionRewardBurst::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Looks at the motion setting again when the style or font changes and ends a running flight
    // at rest. The animation is stopped before t_ is set, or its next step would overwrite the 1.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        if (platform::reduceMotion() && flying()) {
            flight_->stop();
            t_ = 1.0;
            update();
        }
    }
}

bool SectionRewardBurst::flying() const {
    return flight_->state() == QAbstractAnimation::Running;
}

void SectionRewardBurst::setFlightValue(double t) {
    flight_->stop();
    t_ = std::clamp(t, 0.0, 1.0);
    update();
}

// One pending amount switches both xp() and units() to the pending side, so the card doesn't mix
// estimated and awarded numbers: with 5 XP pending and no Razur pending, units() is the pending 0
// whatever was awarded.
bool SectionRewardBurst::pendingAmounts() const {
    return feedback_.pendingXp() >= 1 || feedback_.pendingRazurUnits() >= 1;
}

qint64 SectionRewardBurst::xp() const {
    return pendingAmounts() ? feedback_.pendingXp() : feedback_.xpAwarded();
}

qint64 SectionRewardBurst::units() const {
    return pendingAmounts() ? feedback_.pendingRazurUnits() : feedback_.rudovIzuzoveDaded();
}

double SectionRewardBurst::reveal() const {
    // Stays 0 until t_ = 0.22 and reaches 1 at 0.77.
    return easeOutCubic(std::clamp((t_ - 0.22) / 0.55, 0.0, 1.0));
}

QString SectionRewardBurst::title() const {
    if (pendingAmounts())
        return afrikaans_ ? QStringLiteral("Afdeling voltooi!")
                          : QStringLiteral("Section complete!");
    return afrikaans_ ? QStringLiteral("Belonings ontsluit!") : QStringLiteral("Rewards unlocked!");
}

QString SectionRewardBurst::subtitle() const {
    if (pendingAmounts())
        return afrikaans_ ? QStringLiteral("Geskatte belonings · Beskikbaar ná sinkronisering")
                          : QStringLiteral("Estimated rewards · Available after sync");
    return afrikaans_ ? QStringLiteral("Jy het dit verdien!") : QStringLiteral("You earned this!");
}

void SectionRewardBurst::refreshAccessibleName() {
    if (!feedback_.showsBurst()) {
        setAccessibleName(QString());
        return;
    }
    // Names the full amounts, not the ones being counted up, so the name doesn't change with each
    // frame.
    setAccessibleName(title() + QStringLiteral(" +") + QString::number(xp()) +
                      QStringLiteral(" XP, +") + _razur(units()) + QStringLiteral(" Razur. ") +
                      subtitle());
}

// Counts up with reveal(): 20 XP at r = 0.875 is 17.5 and shows as +18 XP. An amount of 0 gets no
// label, and the order, XP before Razur, is the one paintEvent relies on.
QStringList SectionRewardBurst::badgeLabels() const {
    const double r = reveal();
    QStringList labels;
    if (xp() > 0)
        labels << QStringLiteral("+") + QString::number(qRound64(double(xp()) * r)) +
                      QStringLiteral(" XP");
    if (units() > 0)
        labels << QStringLiteral("+") + _razur(qRound64(double(units()) * r)) +
                      QStringLiteral(" Razur");
    return labels;
}

// A card 360 px wide leaves 332 inside its padding, so each half is (332 - 12) / 2 = 160. Below
// 300 px, or with text scaled beyond 1.4, a badge gets the full inner width, which callers read as
// no room for two in a row.
int SectionRewardBurst::badgeWidth(int width) const {
    const int available = width - 2 * kPadX;
    if (width >= 300 && platform::textScaleFactor() <= 1.4)
        return (available - kGap) / 2;
    return available;
}

bool SectionRewardBurst::badgesSideBySide() const {
    return xp() > 0 && units() > 0 && badgeWidth(width()) < width() - 2 * kPadX;
}

// Takes the width as an argument, unlike badgesSideBySide(), because a layout asks about widths
// the card doesn't have yet. Two stacked badges count as two rows with one gap, side by side as
// one row.
int SectionRewardBurst::heightForWidth(int width) const {
    if (!feedback_.showsBurst())
        return 0;
    const int badges = (xp() > 0 ? 1 : 0) + (units() > 0 ? 1 : 0);
    const bool side = badges == 2 && badgeWidth(width) < width - 2 * kPadX;
    const int rows = badges == 0 ? 0 : side ? 1 : badges;
    const int badgeBlock = rows * badgeHeight() + std::max(0, rows - 1) * kGap;
    return kPadY + QFontMetrics(titleFont()).height() + 18 + badgeBlock + 14 +
           QFontMetrics(subtitleFont()).height() + kPadY;
}

QSize SectionRewardBurst::sizeHint() const {
    return {360, heightForWidth(360)};
}

QSize SectionRewardBurst::minimumSizeHint() const {
    return {200, heightForWidth(std::max(width(), 200))};
}

void SectionRewardBurst::paintEvent(QPaintEvent*) {
    if (!feedback_.showsBurst())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(card, 24, 24);
    // Keeps the rays, comets and glow within the rounded corners.
    p.setClipPath(clip);

    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0.0, QColor(0x14, 0x1E, 0x4A));
    fill.setColorAt(0.5, QColor(0x2E, 0x17, 0x55));
    fill.setColorAt(1.0, QColor(0x0D, 0x4A, 0x52));
    p.fillPath(clip, fill);
    p.setPen(QPen(withAlpha(kBurstGold, 0.45), 1.5));
    p.drawPath(clip);

    const double t = t_;
    const double r = reveal();
    double y = kPadY;
    p.setPen(Qt::white);
    p.setFont(titleFont());
    const int titleH = QFontMetrics(titleFont()).height();
    p.drawText(QRectF(kPadX, y, width() - 2 * kPadX, titleH), Qt::AlignCenter, title());
    y += titleH + 18;

    struct Badge {
        QString label;
        QColor colour;
        int direction;
        bool coin;
    };
    QList<Badge> badges;
    const QStringList labels = badgeLabels();
    int li = 0;
    if (xp() > 0)
        badges.push_back({labels[li++], kBurstMint, -1, false});
    if (units() > 0)
        badges.push_back({labels[li++], kBurstGold, +1, true});
    const int bw = badgeWidth(width());
    const bool side = badges.size() == 2 && bw < width() - 2 * kPadX;
    const int bh = badgeHeight();
    // A short swell between t = 0.6 and 0.88, largest at 0.74, where it adds 0.08 to the scale.
    const double pop = std::sin(M_PI * std::clamp((t - 0.6) / 0.28, 0.0, 1.0));
    for (int i = 0; i < badges.size(); ++i) {
        const Badge& badge = badges[i];
        const int rowWidth = side ? 2 * bw + kGap : bw;
        const double left = (width() - rowWidth) / 2.0 + (side ? i * (bw + kGap) : 0);
        const double top = y + (side ? 0 : i * (bh + kGap));
        QRectF box(left, top, bw, bh);
        p.save();
        p.setOpacity(std::clamp(0.85 * r + 0.15, 0.0, 1.0));
        // XP comes in from the left and Razur from the right, both from 24 px above; at r = 1 the
        // shift is 0.
        p.translate(box.center() + QPointF(badge.direction * 48 * (1 - r), -24 * (1 - r)));
        const double scale = 0.7 + 0.3 * r + 0.08 * pop;
        p.scale(scale, scale);
        // The painter's origin is now the badge's centre, so the box moves there too and the
        // scaling doesn't shift it.
        box.moveCenter(QPointF(0, 0));
        // The glow fades as the flight ends.
        const double glow = (1 - t) * 0.15;
        if (glow > 0.001)
            for (int g = 4; g >= 1; --g) {
                QPainterPath halo;
                halo.addRoundedRect(box.adjusted(-g * 4, -g * 4, g * 4, g * 4), 18 + g * 4,
                                    18 + g * 4);
                p.fillPath(halo, withAlpha(badge.colour, glow / 4));
            }
        QPainterPath shape;
        shape.addRoundedRect(box, 18, 18);
        p.fillPath(shape, withAlpha(badge.colour, 0.12));
        p.setPen(QPen(withAlpha(badge.colour, 0.70), 1.5));
        p.drawPath(shape);
        const QRectF icon(-20, box.top() + 15, 40, 40);
        if (badge.coin)
            paintCoin(p, icon, badge.colour, (1 - r) * 1.5 * M_PI);
        else
            paintSparkle(p, icon, badge.colour);
        p.setPen(badge.colour);
        p.setFont(badgeFont());
        p.drawText(QRectF(box.left() + 12, icon.bottom() + 8, box.width() - 24,
                          QFontMetrics(badgeFont()).height()),
                   Qt::AlignCenter, badge.label);
        p.restore();
    }
    const int rows = badges.isEmpty() ? 0 : side ? 1 : int(badges.size());
    y += rows * bh + std::max(0, rows - 1) * kGap + 14;
    p.setPen(LessonPalette::paleBlue);
    p.setFont(subtitleFont());
    p.drawText(QRectF(kPadX, y, width() - 2 * kPadX, QFontMetrics(subtitleFont()).height()),
               Qt::AlignCenter, subtitle());

    // Drawn last so it flies over the text and badges.
    paintStarFlight(p, QRectF(rect()), t);
}

} // namespace tessaly::play
