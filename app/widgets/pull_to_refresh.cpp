/*
 * Listens for F5 on the page and for wheel turns on the list's viewport, and runs the refresh
 * callback for either one.
 */
#include "app/widgets/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace tessaly::widgets {

PullToRefresh::PullToRefresh(QWidget* page, QAbstractScrollArea* scroll,
                             std::function<void()> refresh)
    : QObject(page), page_(page), scroll_(scroll), viewport_(scroll->viewport()),
      refresh_(std::move(refresh)) {
    // A key the focused control leaves alone reaches the page on its way up.
    page_->installEventFilter(this);
    viewport_->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        refresh_();
        return true;
    }
    // Wheel events are only counted here and still go on to the list, so it scrolls as usual.
    if (event->type() == QEvent::Wheel && viewport_ && watched == viewport_.data() && scroll_) {
        const int up = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const QScrollBar* bar = scroll_->verticalScrollBar();
        // At 120 a notch, the third one reaches 360 and refreshes; a turn without upward travel,
        // or one away from the top, starts the count again.
        if (up > 0 && bar->value() == bar->minimum()) {
            pulled_ += up;
            if (pulled_ >= kPullDistance) {
                pulled_ = 0;
                refresh_();
            }
        } else {
            pulled_ = 0;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessaly::widgets
