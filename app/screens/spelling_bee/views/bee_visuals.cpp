/*
 * Draws the spelling bee's custom widgets: a mascot that rocks above a row of sound bars while it
 * speaks, tinted chips, and a trail of hexagons with one cell per word. The trail works out each
 * cell's state from the round and each cell's rectangle from its own width, then hands both to the
 * cells, which run their own transitions. Where motion is reduced, the mascot holds its mid-swing
 * pose and the cells jump straight to their new look.
 */
#include "app/screens/spelling_bee/views/bee_visuals.h"

#include "app/core/platform/ui_platform.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <cmath>

namespace tessaly::spelling_bee {

QColor bee::color(quint32 argb, double opacity) {
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// Point-up hexagon stretched to the box: the tips touch the middle of the top and bottom edges,
// and the upright sides run from a quarter to three quarters of the height.
QPainterPath beeHexagon(const QSizeF& box) {
    const double w = box.width();
    const double h = box.height();
    QPainterPath path;
    path.moveTo(0.5 * w, 0);
    path.lineTo(w, 0.25 * h);
    path.lineTo(w, 0.75 * h);
    path.lineTo(0.5 * w, h);
    path.lineTo(0, 0.75 * h);
    path.lineTo(0, 0.25 * h);
    path.closeSubpath();
    return path;
}

BeeMascot::BeeMascot(double size, bool speaking, QWidget* parent)
    : QWidget(parent), size_(size), speaking_(speaking) {
    setObjectName(QStringLiteral("beeMascot"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Decorative: screen readers skip it.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    // Uses size_, so it relies on the initialiser list having run; the size stays fixed whether or
    // not the bars are showing.
    setFixedSize(sizeHint());
    picture_ = QImage(QDir(utils::AssetManifestCache::bundleFolder()).filePath(bee::kMascot));
    // Scaling down once here spares each animation frame from resampling a large image. A picture
    // that failed to load stays null, and painting then leaves it out.
    if (!picture_.isNull() && picture_.width() > 384)
        picture_ = picture_.scaledToWidth(384, Qt::SmoothTransformation);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setForeground(state == Qt::ApplicationActive); });
    applyMotionRule();
}

BeeMascot::~BeeMascot() {
    if (motion_)
        motion_->stop();
}

// The extra 18 pixels form a strip below the square picture area, where the sound bars stand.
QSize BeeMascot::sizeHint() const {
    return QSize(int(std::ceil(size_)), int(std::ceil(size_ + 18)));
}

void BeeMascot::setSpeaking(bool speaking) {
    if (speaking_ == speaking)
        return;
    speaking_ = speaking;
    applyMotionRule();
    update();
}

void BeeMascot::setForeground(bool foreground) {
    foreground_ = foreground;
    applyMotionRule();
}

void BeeMascot::setReduceMotionForTest(std::optional<bool> reduce) {
    reduceOverride_ = reduce;
    applyMotionRule();
}

bool BeeMascot::reduceMotion() const {
    return reduceOverride_.value_or(platform::reduceMotion());
}

// Progress of the swing from 0 to 1. Before any animation exists it is 0.5, the same pose
// applyMotionRule() parks a stopped animation at.
double BeeMascot::motion() const {
    return motion_ ? motion_->currentValue().toDouble() : 0.5;
}

bool BeeMascot::moving() const {
    return motion_ && motion_->state() == QAbstractAnimation::Running;
}

// The one place that starts or stops the swing; every setter that changes one of its conditions
// calls it. It can be called repeatedly, since a running animation is left alone. The animation
// object is created on first need.
void BeeMascot::applyMotionRule() {
    const bool move = foreground_ && speaking_ && !reduceMotion();
    if (move) {
        if (!motion_) {
            motion_ = new QVariantAnimation(this);
            motion_->setStartValue(0.0);
            motion_->setEndValue(1.0);
            motion_->setDuration(kMotionMs);
            connect(motion_, &QVariantAnimation::valueChanged, this, [this] { update(); });
            // Forward, then back, again and again.
            connect(motion_, &QVariantAnimation::finished, this, [this] {
                // Starting a stopped animation that runs backward begins at its end value, so
                // flipping the direction before start() continues from the current pose without a
                // jump.
                motion_->setDirection(motion_->direction() == QAbstractAnimation::Forward
                                          ? QAbstractAnimation::Backward
                                          : QAbstractAnimation::Forward);
                motion_->start();
            });
        }
        if (motion_->state() != QAbstractAnimation::Running)
            motion_->start();
        return;
    }
    if (motion_) {
        motion_->stop();
        // A stop may come during a backward pass, so the direction is reset for the next start to
        // run from 0. Half the duration gives a value of about 0.5: upright and at the top of the
        // bob.
        motion_->setDirection(QAbstractAnimation::Forward);
        motion_->setCurrentTime(kMotionMs / 2);
    }
    update();
}

double BeeMascot::barHeight(int i, double t) {
    // The sine term spans 0 to 20, so heights run from 7 to 27 pixels. Adding i shifts each bar by
    // one radian, which makes a wave along the row; at t = 0 bar 0 is 17 high.
    return (std::sin(14 * t + i) + 1) * 20 / 2 + 7;
}

void BeeMascot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double t = motion();
    const QPointF centre(size_ / 2, size_ / 2);
    const double glow = 0.8 * size_ / 2;
    QRadialGradient halo(centre, glow);
    halo.setColorAt(0, bee::color(bee::kGold, speaking_ ? 0.3 : 0.13));
    halo.setColorAt(1, bee::color(bee::kGold, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, glow, glow);
    if (!picture_.isNull()) {
        p.save();
        // The origin moves to the picture's middle so that the rotation pivots there. The lift is
        // 0 at both ends of the swing and 8 pixels at t = 0.5.
        p.translate(centre.x(), centre.y() - 8 * std::sin(M_PI * t));
        // The tilt is worked out in radians, but QPainter takes degrees: it goes from about +1.4
        // degrees at t = 0 through 0 to -1.4 at t = 1.
        p.rotate((0.5 - t) * 0.05 * 180.0 / M_PI);
        QSizeF fit = QSizeF(picture_.size()).scaled(QSizeF(size_, size_), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF(-fit.width() / 2, -fit.height() / 2), fit), picture_);
        p.restore();
    }
    if (speaking_) {
        // Nine bars of 4 pixels, each with 6 of spacing, take 90. With size_ at 120 the first bar
        // starts at 15 + 3 = 18 and the last ends at 102, leaving 18 on either side.
        const double rowWidth = 9 * (4 + 6);
        double x = (size_ - rowWidth) / 2 + 3;
        const double bottom = size_ + 18;
        p.setBrush(bee::color(bee::kGold));
        for (int i = 0; i < 9; ++i) {
            // Bars grow upward from the widget's bottom edge. Those taller than the 18-pixel strip
            // reach over the lower part of the picture.
            const double h = barHeight(i, t);
            p.drawRoundedRect(QRectF(x, bottom - h, 4, h), 4, 4);
            x += 10;
        }
    }
}

BeePanel::BeePanel(std::optional<QColor> accent, QWidget* parent)
    : arcade::SpacePanel(24, std::nullopt, accent, parent) {
    setObjectName(QStringLiteral("beePanel"));
}

void BeePanel::setAccent(std::optional<QColor> accent) {
    setBorderColor(accent);
}

BeeChip::BeeChip(const QString& icon, const QString& label, QColor color, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("beeChip"));
    QColor fill = color;
    fill.setAlphaF(0.1);
    QColor edge = color;
    edge.setAlphaF(0.22);
    // The selector names this frame's object name, so the border and fill do not spread to the
    // labels inside. Only the red, green and blue of the given colour are used; its alpha is
    // replaced by 0.10 and 0.22.
    setStyleSheet(QStringLiteral("#beeChip{background:rgba(%1,%2,%3,%4);border:1px solid "
                                 "rgba(%1,%2,%3,%5);border-radius:14px;}")
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue())
                      .arg(fill.alphaF(), 0, 'f', 2)
                      .arg(edge.alphaF(), 0, 'f', 2));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(6);
    const QString ink = QStringLiteral("color:%1;").arg(color.name());
    if (!icon.isEmpty()) {
        auto* mark = new QLabel(icon);
        mark->setStyleSheet(ink + QStringLiteral("font-size:16px;"));
        row->addWidget(mark);
    }
    label_ = new QLabel(label);
    label_->setStyleSheet(ink + QStringLiteral("font-size:12px;font-weight:bold;"));
    row->addWidget(label_);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString BeeChip::text() const {
    return label_->text();
}

// The fill is taken from state_ because the parameter has been moved from by then, so state_ has
// to be declared ahead of fill_. The first state shows at once, without a fade.
BeeTrailCell::BeeTrailCell(int number, QString state, QWidget* parent)
    : QWidget(parent), number_(number), state_(std::move(state)), fill_(fillOf(state_)),
      colour_(new QVariantAnimation(this)), size_(new QVariantAnimation(this)) {
    setAccessibleName(QStringLiteral("Word ") + QString::number(number) + QStringLiteral(", ") +
                      state_);
    setObjectName(QStringLiteral("beeTrailCell"));
    for (QVariantAnimation* a : {colour_, size_}) {
        a->setDuration(kChangeMs);
        a->setEasingCurve(QEasingCurve::InOutCubic);
    }
    connect(colour_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fill_ = v.value<QColor>();
        update();
    });
    connect(size_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setGeometry(v.toRect()); });
}

// Any state other than the three named here gets the dim fill, and paintEvent() gives it a grey
// number.
QColor BeeTrailCell::fillOf(const QString& state) {
    if (state == QLatin1String("correct"))
        return bee::color(bee::kMint);
    if (state == QLatin1String("practise"))
        return bee::color(bee::kCoral);
    if (state == QLatin1String("current"))
        return bee::color(bee::kGold);
    return bee::color(bee::kDim);
}

bool BeeTrailCell::animates() const {
    return isVisible() && !platform::reduceMotion();
}

void BeeTrailCell::setState(const QString& state) {
    if (state == state_)
        return;
    state_ = state;
    setAccessibleName(QStringLiteral("Word ") + QString::number(number_) + QStringLiteral(", ") +
                      state_);
    colour_->stop();
    if (animates()) {
        // Starts from the colour now on screen, so a change that interrupts a fade carries on from
        // the in-between shade. Only the fill fades; the tick, heart or number switches at the
        // next paint.
        colour_->setStartValue(fill_);
        colour_->setEndValue(fillOf(state_));
        colour_->start();
    } else {
        fill_ = fillOf(state_);
    }
    update();
}

void BeeTrailCell::place(const QRect& target) {
    // Compared with the goal, not the current geometry, so repeated layout passes during a glide
    // do not restart it.
    if (target == target_)
        return;
    // Must be read before target_ is overwritten. The first placement has no earlier goal and
    // jumps, so new cells do not slide in from a corner.
    const bool placed = target_.isValid();
    target_ = target;
    size_->stop();
    if (placed && animates()) {
        size_->setStartValue(geometry());
        size_->setEndValue(target);
        size_->start();
    } else {
        setGeometry(target);
    }
}

void BeeTrailCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(beeHexagon(QSizeF(size())), fill_);
    const double w = width();
    QFont f = font();
    if (state_ == QLatin1String("correct") || state_ == QLatin1String("practise")) {
        // setPixelSize() needs a value above zero, and a very narrow cell would round down to 0.
        f.setPixelSize(std::max(1, int(w * 0.5)));
        p.setFont(f);
        p.setPen(bee::color(bee::kInk));
        p.drawText(rect(), Qt::AlignCenter,
                   state_ == QLatin1String("correct") ? QStringLiteral("\u2713")
                                                      : QStringLiteral("\u2661"));
        return;
    }
    f.setBold(true);
    f.setPixelSize(std::max(1, int(w * 0.36)));
    p.setFont(f);
    p.setPen(state_ == QLatin1String("current") ? bee::color(bee::kInk) : bee::color(bee::kGrey));
    p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

BeeFlightTrail::BeeFlightTrail(const BeeRound& round, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("beeFlightTrail"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The cells move to their places themselves, gliding there while shown.
    arranged_ = new widgets::ArrangedLayout(
        this,
        [this](const QRect& area, bool apply) {
            // The layout also calls this just to measure; cells may move only when apply is set.
            if (apply)
                place(area.width());
            return area.width() > 0 ? heightForWidth(area.width()) : 0;
        },
        0);
    setRound(round);
}

double BeeFlightTrail::cellWidth(double available, int words) {
    if (words <= 0)
        return kMaxCell;
    // Shares the width left after the gaps equally, up to kMaxCell. With a gap of 10, say, 8 words
    // in 390 pixels get (390 - 70) / 8 = 40 each.
    return std::min(kMaxCell, (available - (words - 1) * kGap) / words);
}

// An answer outranks the index, so a word just answered shows its result even while the index
// still points at it. With answers right and wrong and index 2, the cells read correct, practise,
// current, then upcoming.
QString BeeFlightTrail::stateOf(const BeeRound& round, int i) {
    if (i < round.answers.size())
        return round.answers[i].correct ? QStringLiteral("correct") : QStringLiteral("practise");
    if (i == round.index)
        return QStringLiteral("current");
    return QStringLiteral("upcoming");
}

void BeeFlightTrail::setRound(const BeeRound& round) {
    round_ = round;
    // The same words keep their cells, so a new state shows as a change.
    if (cells_.size() == round.words().size()) {
        for (int i = 0; i < cells_.size(); ++i)
            cells_[i]->setState(stateOf(round, i));
    } else {
        qDeleteAll(cells_);
        cells_.clear();
        for (int i = 0; i < round.words().size(); ++i) {
            auto* cell = new BeeTrailCell(i + 1, stateOf(round, i), this);
            arranged_->addWidget(cell);
            // A child added to a parent that is already visible stays hidden until it is shown.
            cell->show();
            cells_.append(cell);
        }
    }
    place(width());
    // The wanted height depends on the number of cells, so the enclosing layout has to ask again.
    updateGeometry();
}

int BeeFlightTrail::heightForWidth(int width) const {
    const int n = int(cells_.size());
    if (n == 0)
        return 0;
    const double w = cellWidth(width, n);
    // The small addition absorbs floating-point error. In the example of 40-pixel cells, 400 / 50
    // should be exactly 8, and a result just below it would truncate to 7 and add a row. place()
    // must use the same formula, or the cells would not match the height reserved here.
    const int perRow = std::max(1, int((width + kGap) / (w + kGap) + 1e-9));
    const int rows = (n + perRow - 1) / perRow;
    return int(std::ceil(rows * 1.12 * w + (rows - 1) * kGap));
}

QSize BeeFlightTrail::sizeHint() const {
    const int n = int(cells_.size());
    // Asks for the width at which every cell has its full size in a single row.
    const int w = int(std::ceil(n * kMaxCell + std::max(0, n - 1) * kGap));
    return QSize(w, heightForWidth(w));
}

void BeeFlightTrail::place(int width) {
    const int n = int(cells_.size());
    if (n == 0)
        return;
    const double w = cellWidth(width, n);
    const double h = 1.12 * w;
    const int perRow = std::max(1, int((width + kGap) / (w + kGap) + 1e-9));
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow;
        const int inRow = std::min(perRow, n - row * perRow);
        const double rowWidth = inRow * w + (inRow - 1) * kGap;
        // Each row is centred by its own cell count, so spare width, such as when cells are capped
        // at kMaxCell, is split evenly between both sides.
        const double x = (width - rowWidth) / 2 + (i % perRow) * (w + kGap);
        const double y = row * (h + kGap);
        // Geometry is whole pixels; the cell paints its hexagon to its own size.
        cells_[i]->place(QRectF(x, y, w, h).toRect());
    }
}

} // namespace tessaly::spelling_bee
