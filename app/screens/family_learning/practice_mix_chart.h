#pragma once

#include "app/features/family_learning/learning_progress_summary.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace tessaly::family {

// One slice of the practice mix: the practice rounds of one developmental section, or, without
// a section, the rounds of games the arcade does not place in one.
struct PracticeSlice {
    std::optional<arcade::DevelopmentalSection> section;
    int count = 1;
    QColor color;

    // The sections with practice in their fixed order, then the other rounds; the counts add up
    // to the summary's practice rounds.
    static QList<PracticeSlice> fromReport(const LearningProgressSummary& summary);
    bool operator==(const PracticeSlice&) const = default;
};

// The fixed colour of a section (none: other recorded practice); legend, ring and detail panel
// share it so the colour ties them together.
QColor practiceSliceColour(std::optional<arcade::DevelopmentalSection> section);
// "language" … "reasoning", "other" without a section.
QString practiceSectionName(std::optional<arcade::DevelopmentalSection> section);

// The ring of the practice mix over the shorter side of `area`: a dark full ring, then one arc
// per slice clockwise from the top, each shortened by a gap of min(0.12 × sweep, 0.035) rad.
void paintPracticeMix(QPainter& painter, const QRectF& area, const QList<PracticeSlice>& slices);

// The ring with the total and its caption in the middle; a tap on a slice selects it.
class PracticeMixChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 230;

    PracticeMixChart(QList<PracticeSlice> slices,
                     std::function<void(const PracticeSlice&)> onSelect, QString caption,
                     QWidget* parent = nullptr);

    int total() const;
    const QList<PracticeSlice>& slices() const { return slices_; }
    // The slice under a point of the widget: none in the hole (nearer than 0.62 r), outside the
    // ring, or while the total is 0.
    std::optional<int> sliceAt(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<PracticeSlice> slices_;
    std::function<void(const PracticeSlice&)> onSelect_;
    QString caption_;
};

} // namespace tessaly::family
