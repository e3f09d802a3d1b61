/*
 * Turns a series of values into a line chart inside a dashboard panel, with texts and the first
 * and last value around it. The panel builds the labels and the chart, the copy callback fills in
 * the texts, and restyle() hands the chart its colour. The chart then compares its current painter
 * with the one it last painted: if they differ it redraws its cached picture, otherwise it just
 * copies that picture to the screen. With fewer than two values no child widgets are created, so
 * later methods check for null.
 */
#include "app/screens/student_dashboard/widgets/lumarok_reading_trail.h"

#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/student_dashboard/widgets/lumarok_copy.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly::student_dashboard {

using shared::DashboardPalette;
using shared::DashboardViewScope;
namespace look = gamification::lumarok_look;

// The largest value (up to a million) lies 10 pixels below the top, and zero lies 8 pixels above
// the bottom. In a 212 x 100 chart the values 50 and 100 give (6, 51) and (206, 10). The early
// return also keeps n - 1 from being zero.
QList<QPointF> TrailPainter::points(const QSizeF& size) const {
    const int n = values_.size();
    QList<QPointF> out;
    if (n < 2)
        return out;
    int top = 0;
    for (int v : values_)
        top = std::max(top, v);
    // The lower bound of 1 avoids a division by zero when all values are 0; the line then lies
    // flat at the zero height.
    const double m = std::clamp(top, 1, 1000000);
    const double w = size.width();
    const double h = size.height();
    for (int i = 0; i < n; ++i)
        out << QPointF(6 + i * (w - 12) / (n - 1), h - 8 - values_[i] * (h - 18) / m);
    return out;
}

void TrailPainter::paint(QPainter& p, const QSizeF& size) const {
    const QList<QPointF> at = points(size);
    if (at.size() < 2)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath line(at.first());
    for (int i = 1; i < at.size(); ++i)
        line.lineTo(at[i]);
    // Filled before the line and the dots are drawn, so that both stay on top of it.
    QPainterPath area = line;
    area.lineTo(at.last().x(), size.height());
    area.lineTo(at.first().x(), size.height());
    area.closeSubpath();
    QColor soft = colour_;
    soft.setAlphaF(colour_.alphaF() * 0.10);
    p.fillPath(area, soft);
    p.setPen(QPen(colour_, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this, a brush already set on the painter would fill the open path too.
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    for (const QPointF& point : at)
        p.drawEllipse(point, 4, 4);
}

// The size is not compared here, so paintEvent() has to check it separately.
bool TrailPainter::shouldRepaint(const TrailPainter& previous) const {
    return colour_ != previous.colour_ || values_ != previous.values_;
}

TrailChart::TrailChart(QList<int> values, QWidget* parent)
    : QWidget(parent), painter_(std::move(values), QColor()) {
    setFixedHeight(100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The block around it says what the chart shows.
    setAccessibleName(QString());
}

void TrailChart::setColour(const QColor& colour) {
    painter_ = TrailPainter(painter_.values(), colour);
    // Compares with what is on the picture, not with the colour set before, so setting the same
    // colour again asks for no repaint.
    if (!painted_ || painter_.shouldRepaint(*painted_))
        update();
}

void TrailChart::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // In device pixels: 300 x 100 at a ratio of 2 needs a 600 x 200 picture. Comparing this size
    // catches a change of ratio as well as a resize.
    const QSize device = size() * ratio;
    if (!painted_ || painter_.shouldRepaint(*painted_) || layer_.size() != device) {
        layer_ = QPixmap(device);
        layer_.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, so it is cleared before the translucent area is
        // blended in.
        layer_.fill(Qt::transparent);
        QPainter into(&layer_);
        painter_.paint(into, size());
        painted_ = painter_;
        ++paints_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, layer_);
}

QColor LumarokReadingTrail::trailColour(bool classic) {
    return classic ? QColor(0x0F, 0x76, 0x6E) : QColor(0x5E, 0xEA, 0xD4);
}

LumarokReadingTrail::LumarokReadingTrail(QList<int> values, QWidget* parent)
    : LumarokPanel(parent), values_(std::move(values)) {
    if (values_.size() < 2) {
        // A single value is no trail: the block takes no space at all.
        setVisible(false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        setFixedSize(0, 0);
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(4);
    eyebrow_ = new LumarokEyebrow(QString());
    title_ = look::label(QString(), look::displayFont(20), Qt::white);
    title_->setWordWrap(true);
    line_ = look::label(QString(), look::bodyFont(13), Qt::white);
    chart_ = new TrailChart(values_);
    first_ = look::label(QString(), look::bodyFont(13, QFont::DemiBold), Qt::white);
    latest_ = look::label(QString(), look::bodyFont(13, QFont::DemiBold), Qt::white);
    auto* ends = new QHBoxLayout;
    ends->addWidget(first_);
    ends->addStretch(1);
    ends->addWidget(latest_);
    column->addWidget(eyebrow_);
    column->addWidget(title_);
    column->addWidget(line_);
    column->addSpacing(8);
    column->addWidget(chart_);
    column->addLayout(ends);
    // The callback uses the labels directly, so it is bound after they exist.
    bindLumarokCopy(this, [this](const support::CopyLookup& copy) {
        eyebrow_->setText(copy.text("trail.eyebrow"));
        title_->setText(copy.text("trail.title"));
        line_->setText(copy.text("trail.line"));
        first_->setText(copy.text("trail.first").arg(values_.first()));
        latest_->setText(copy.text("trail.latest").arg(values_.last()));
        QStringList all;
        for (int v : values_)
            all << QString::number(v);
        setAccessibleName(copy.text("trail.accessible").arg(all.join(QStringLiteral(", "))));
    });
    // First colours; the panel restyles again on show, when its place in the widget tree decides
    // the palette.
    restyle();
}

QString LumarokReadingTrail::firstText() const {
    return first_ ? first_->text() : QString();
}

QString LumarokReadingTrail::latestText() const {
    return latest_ ? latest_->text() : QString();
}

void LumarokReadingTrail::restyle() {
    if (!chart_)
        return;
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    const auto css = [](const QColor& c) {
        return QStringLiteral("color: %1; background: transparent;").arg(c.name());
    };
    title_->setStyleSheet(css(palette.textPrimary));
    line_->setStyleSheet(css(palette.textSecondary));
    first_->setStyleSheet(css(palette.textSecondary));
    latest_->setStyleSheet(css(palette.textPrimary));
    chart_->setColour(trailColour(lumarokClassic(this)));
}

} // namespace tessaly::student_dashboard
