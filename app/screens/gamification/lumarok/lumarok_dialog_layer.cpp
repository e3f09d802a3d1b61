/*
 * Sizes and centres the one content widget of a modal layer, within the maximum size and the
 * margin on each side.
 */
#include "app/screens/gamification/lumarok/lumarok_dialog_layer.h"

#include <algorithm>

namespace tessaly::gamification {

LumarokDialogLayer::LumarokDialogLayer(QWidget* page, support::ModalLayerOptions options,
                                       QSize maximum, int margin, bool fit)
    : ModalLayer(page, options), maximum_(maximum), margin_(margin), fit_(fit) {}

void LumarokDialogLayer::setContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    // Giving a widget a new parent hides it, so it has to be shown again.
    content->show();
    placeContent();
}

void LumarokDialogLayer::placeContent() {
    if (!content_)
        return;
    const int w = std::max(0, std::min(maximum_.width(), width() - 2 * margin_));
    int h = std::max(0, std::min(maximum_.height(), height() - 2 * margin_));
    if (fit_) {
        const int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(w)
                                                         : content_->sizeHint().height();
        // A fitted content gets its wanted height, or its minimum if larger, but no more than the
        // space: with 500 free, wanting 300 gives 300 and wanting 700 gives 500.
        h = std::min(h, std::max(wanted, content_->minimumSizeHint().height()));
    }
    content_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace tessaly::gamification
