/*
 * Turns a practice summary into coloured slices, draws them as a ring with the total in the
 * middle, and reports which slice a mouse release lands on. The order and counts of the slice list
 * drive both the painting and the hit test. Both run clockwise from twelve o'clock, so a change to
 * the angles in one has to be matched in the other.
 */
#include "app/screens/family_learning/practice_mix_chart.h"

#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <cmath>

namespace tessaly::family {

namespace {

// Indexed by the section's numeric value, with index 7 kept for practice that has no section. A
// section value above 7 would read past the table.
constexpr QRgb kPracticeSliceColours[] = {0xFF91DDFF, 0xFFBCABFF, 0xFFAEE6A3, 0xFFFFD18D,
                                          0xFFFFA6C5, 0xFF88DED2, 0xFFCBD1FF, 0xFFB6BAC9};

// In radians, about 2 degrees. It takes over from 12% of the sweep once a slice is wider than
// about 0.29 radians.
constexpr double kPracticeMaxGap = 0.035;
// Inner edge for hits, as a fraction of the radius. The painted band starts at 0.74, so a release
// just inside the ring still counts.
constexpr double kPracticeHole = 0.62;

} // namespace

QColor practiceSliceColour(std::optional<arcade::DevelopmentalSection> section) {
    return QColor::fromRgba(kPracticeSliceColours[section ? int(*section) : 7]);
}

QString practiceSectionName(std::optional<arcade::DevelopmentalSection> section) {
    return section ? arcade::developmentalSectionName(*section) : QStringLiteral("other");
}

QList<PracticeSlice> PracticeSlice::fromReport(const LearningProgressSummary& summary) {
    QList<PracticeSlice> slices;
    const QMap<arcade::DevelopmentalSection, int> coverage = summary.coverage();
    int covered = 0;
    for (arcade::DevelopmentalSection s : arcade::developmentalSections()) {
        const int count = coverage.value(s);
        if (count <= 0)
            continue;
        covered += count;
        slices.append({s, count, practiceSliceColour(s)});
    }
    // With 10 practice entries and 7 covered, the remainder slice counts 3. No slice is added when
    // nothing is left over.
    const int other = int(summary.practice().size()) - covered;
    if (other > 0)
        slices.append({std::nullopt, other, practiceSliceColour(std::nullopt)});
    return slices;
}

void paintPracticeMix(QPainter& painter, const QRectF& area, const QList<PracticeSlice>& slices) {
    const double d = std::min(area.width(), area.height());
    const double r = d / 2;
    const double stroke = 0.26 * r;
    // The pen straddles its path, so the path is one stroke smaller than the area. A side of 200
    // gives a stroke of 26 and a path of 174, which is a band from radius 74 to 100.
    const double ring = d - stroke;
    const QRectF circle(area.center().x() - ring / 2, area.center().y() - ring / 2, ring, ring);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x2A, 0x2F, 0x45), stroke, Qt::SolidLine, Qt::FlatCap));
    // This base ring shows through the gaps, and is all that is drawn when the total is zero.
    painter.drawEllipse(circle);
    int total = 0;
    for (const PracticeSlice& s : slices)
        total += s.count;
    if (total > 0) {
        double start = -M_PI / 2;
        for (const PracticeSlice& s : slices) {
            const double sweep = s.count * 2 * M_PI / total;
            const double gap = std::min(0.12 * sweep, kPracticeMaxGap);
            painter.setPen(QPen(s.color, stroke, Qt::SolidLine, Qt::FlatCap));
            // Qt's angles run anticlockwise in sixteenths of a degree; ours clockwise in radians.
            const double from = start + gap / 2;
            painter.drawArc(circle, int(std::lround(-qRadiansToDegrees(from) * 16)),
                            int(std::lround(-qRadiansToDegrees(sweep - gap) * 16)));
            // Advancing by the full sweep, not the shortened arc, stops the gaps from adding up
            // and keeps the boundaries where sliceAt expects them.
            start += sweep;
        }
    }
    painter.restore();
}

PracticeMixChart::PracticeMixChart(QList<PracticeSlice> slices,
                                   std::function<void(const PracticeSlice&)> onSelect,
                                   QString caption, QWidget* parent)
    : QWidget(parent), slices_(std::move(slices)), onSelect_(std::move(onSelect)),
      caption_(std::move(caption)) {
    setObjectName(QStringLiteral("practice-mix-chart"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::number(total()) + u' ' + caption_);
}

int PracticeMixChart::total() const {
    int sum = 0;
    for (const PracticeSlice& s : slices_)
        sum += s.count;
    return sum;
}

std::optional<int> PracticeMixChart::sliceAt(QPointF point) const {
    const double dx = point.x() - width() / 2.0;
    const double dy = point.y() - height() / 2.0;
    const double r = std::min(width(), height()) / 2.0;
    const double distance = std::hypot(dx, dy);
    const int sum = total();
    if (distance < kPracticeHole * r || distance > r || sum <= 0)
        return std::nullopt;
    // Adding a quarter turn puts zero at the top, and the full turn keeps fmod's input positive. A
    // point straight to the right gives π/2; with counts 3 and 1 the first slice ends at 3π/2, so
    // it is index 0.
    const double angle = std::fmod(std::atan2(dy, dx) + M_PI / 2 + 2 * M_PI, 2 * M_PI);
    double end = 0;
    for (int i = 0; i < slices_.size(); ++i) {
        end += slices_.at(i).count * 2 * M_PI / sum;
        if (end > angle)
            return i;
    }
    return std::nullopt;
}

void PracticeMixChart::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    const std::optional<int> hit = sliceAt(event->position());
    if (hit && onSelect_) {
        // The callback gets a reference to this copy, which stays valid even if slices_ goes away
        // during the call.
        const PracticeSlice chosen = slices_.at(*hit);
        onSelect_(chosen);
    }
}

void PracticeMixChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPracticeMix(p, QRectF(rect()), slices_);
    // The total over its caption, scaled down together to fit a 140 × 140 box.
    QFont big = font();
    big.setBold(true);
    big.setPointSizeF(30);
    QFont small = font();
    const QString number = QString::number(total());
    const QFontMetricsF bm(big);
    const QFontMetricsF sm(small);
    const QRectF captionBox =
        sm.boundingRect(QRectF(0, 0, 120, 1000), Qt::AlignHCenter | Qt::TextWordWrap, caption_);
    const double w = std::max(bm.horizontalAdvance(number), captionBox.width());
    const double h = bm.height() + captionBox.height();
    // Only ever shrinks: text 175 high gets a scale of 0.8. The inner max calls prevent division
    // by zero.
    const double scale = std::min({1.0, 140.0 / std::max(w, 1.0), 140.0 / std::max(h, 1.0)});
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    // Comes after the scaling because h is in unscaled units.
    p.translate(0, -h / 2);
    p.setPen(Qt::white);
    p.setFont(big);
    p.drawText(QRectF(-w / 2, 0, w, bm.height()), Qt::AlignCenter, number);
    p.setFont(small);
    p.setPen(QColor(0xC9, 0xCD, 0xE0));
    // Uses the same 120 width as the measurement, so the caption wraps at the same places.
    p.drawText(QRectF(-60, bm.height(), 120, captionBox.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, caption_);
}

} // namespace tessaly::family
