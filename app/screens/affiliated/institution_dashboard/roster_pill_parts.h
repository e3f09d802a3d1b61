#pragma once

#include "app/features/schedule/attendance_response.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <optional>

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::institution::roster_pill {

// A fully rounded one-line badge under a learner's name: an optional glyph and a bold label in
// the badge's colour on a faint fill of it. A label too long for the room is cut with "…".
class PillBadge : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    PillBadge(QString glyph, QString label, QColor colour, double pixelSize, double spacing,
              QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    const QString& glyph() const { return glyph_; }
    const QColor& colour() const { return colour_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;
    QString text() const;

    QString glyph_;
    QString label_;
    QColor colour_;
    double pixelSize_;
    double spacing_;
};

// The kinds of a parent's answer the badge tells apart.
enum class RequestTone { attending, home, other };
RequestTone requestTone(const QString& requestType);

// "CAN RECEIVE HOME LESSONS" in teal.
PillBadge* homeLessonEligibilityBadge(bool afrikaans, double fontSize = 11);
// The parent's answer: green with a check when attending, orange with a house for a lesson at
// home, red with an exclamation mark otherwise.
PillBadge* guardianScheduleRequestBadge(const schedule::AttendanceResponse& response,
                                        bool afrikaans);
// The answer's roster label in the interface language.
QString scheduleRequestLabel(const schedule::AttendanceResponse& response, bool afrikaans);

// What a dragged learner pill shows under the pointer: the learner's portrait at 28 and the
// name in bold on a rounded fill of the tone, at 90% opacity. The portrait is the pill's own
// when it has one (already loaded), else a new one for the key.
QPixmap compactDragChip(const widgets::LearnerComponentServices& services, QWidget* pill,
                        const QString& key, const std::optional<QString>& avatar,
                        const QString& name, const QColor& tone);

// Drags a learner with the roster's payload and the compact chip, its corner at the pointer;
// blocks until the drop, as QDrag does.
Qt::DropAction startCompactRosterDrag(QWidget* pill, const QPixmap& chip, const QString& key,
                                      int fromSlot);

} // namespace tessaly::institution::roster_pill
