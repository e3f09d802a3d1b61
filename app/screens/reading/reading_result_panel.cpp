/*
 * Turns a plain description of a finished activity into the lesson result panel, with one button
 * for each action. glyphIcon draws the icons for such buttons, and runNow wraps ordinary work as
 * the task that an action's callback must return.
 */
#include "app/screens/reading/reading_result_panel.h"

#include "app/screens/play/presentation/lesson_result_panel.h"

#include <QPainter>
#include <QPixmap>

namespace tessaly::reading {

QCoro::Task<void> runNow(std::function<void()> step) {
    // Calling an empty std::function would throw, so an empty step is skipped and the task simply
    // ends.
    if (step)
        step();
    co_return;
}

QIcon glyphIcon(const QString& glyph, const QColor& colour) {
    QPixmap pm(48, 48);
    // A new pixmap holds undefined pixels, so it is cleared before the glyph is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = p.font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    // The 34 pixel glyph is centred in the 48 pixel square.
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

QWidget* buildResultPanel(ResultPanelSpec spec) {
    play::LessonResultPanel::Inputs in;
    in.title = spec.title;
    in.headline = spec.headline;
    in.message = spec.message;
    in.metricValue = spec.metricValue;
    in.metricLabel = spec.metricLabel;
    in.correct = spec.correct;
    in.total = spec.total;
    in.details = spec.details;
    in.rewardFeedback = spec.rewardFeedback;
    in.afrikaans = spec.afrikaans;
    for (const ResultActionSpec& a : spec.actions) {
        auto* button = new play::LessonResultAction(a.label, a.onPressed, a.icon, a.secondary);
        button->setObjectName(a.objectName);
        // The keys stay with the page or dialog the panel stands on.
        button->setFocusPolicy(Qt::NoFocus);
        in.actions << button;
    }
    return new play::LessonResultPanel(std::move(in));
}

} // namespace tessaly::reading
