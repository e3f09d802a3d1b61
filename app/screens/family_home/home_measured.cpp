/*
 * Keeps one part stretched over its whole area and answers size questions for it from small
 * caches, so a repeated question costs a lookup instead of another measurement. hold() copies the
 * part's size policy and limits and installs an event filter on it. From then on a layout request,
 * style change or font change, at the part or at the holder, leads to forget() and then
 * updateGeometry(), which makes the outer layout ask again. A size change that sends none of the
 * handled events leaves the old answers in place.
 */
#include "app/screens/family_home/home_measured.h"

#include <QEvent>
#include <QLayout>

namespace tessaly::family {

HomeMeasured::HomeMeasured(QWidget* parent) : QWidget(parent) {}

void HomeMeasured::hold(QWidget* part) {
    if (!part || part == part_)
        return;
    if (part_) {
        // The old part may own the button whose click led here, so it goes later.
        part_->removeEventFilter(this);
        // Hidden only after the filter is removed: its HideToParent event would otherwise reach
        // eventFilter() and hide this holder as well.
        part_->hide();
        part_->deleteLater();
    }
    part_ = part;
    if (part_->parentWidget() != this)
        part_->setParent(this);
    part_->installEventFilter(this);
    part_->setGeometry(rect());
    // The page's layout reads these of the holder as it would have of the part.
    setSizePolicy(part_->sizePolicy());
    setMinimumSize(part_->minimumSize());
    setMaximumSize(part_->maximumSize());
    forget();
    updateGeometry();
    // A child made under a shown widget without a layout stays hidden until shown.
    if (isVisible() && !part_->testAttribute(Qt::WA_WState_ExplicitShowHide))
        part_->show();
}

void HomeMeasured::forget() {
    heights_.fill(QPoint(-1, 0));
    hint_.reset();
    minimum_.reset();
}

bool HomeMeasured::hasHeightForWidth() const {
    return part_ && part_->hasHeightForWidth();
}

int HomeMeasured::heightForWidth(int width) const {
    if (!part_)
        return -1;
    for (const QPoint& known : heights_)
        if (known.x() == width)
            return known.y();
    int height = part_->layout() ? part_->layout()->totalHeightForWidth(width)
                                 : part_->heightForWidth(width);
    // The limits are applied here: a part with a minimum height of 72 that measures 60 is reported
    // as 72.
    height = qBound(part_->minimumHeight(), height, part_->maximumHeight());
    // The entries form a ring: with four widths stored, a fifth takes the place of the one written
    // longest ago.
    heights_[nextHeight_] = QPoint(width, height);
    nextHeight_ = (nextHeight_ + 1) % heights_.size();
    return height;
}

QSize HomeMeasured::sizeHint() const {
    if (!part_)
        return {};
    if (!hint_)
        hint_ = part_->sizeHint();
    return *hint_;
}

QSize HomeMeasured::minimumSizeHint() const {
    if (!part_)
        return {};
    if (!minimum_)
        minimum_ = part_->minimumSizeHint();
    return *minimum_;
}

bool HomeMeasured::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::ChildPolished:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        forget();
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool HomeMeasured::eventFilter(QObject* watched, QEvent* event) {
    if (part_ && watched == part_) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            forget();
            updateGeometry();
            break;
        case QEvent::HideToParent:
            // The holder hides with its part, so the page's layout leaves no empty slot with
            // spacing round it.
            hide();
            break;
        case QEvent::ShowToParent:
            show();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HomeMeasured::resizeEvent(QResizeEvent*) {
    if (part_)
        part_->setGeometry(rect());
}

} // namespace tessaly::family
