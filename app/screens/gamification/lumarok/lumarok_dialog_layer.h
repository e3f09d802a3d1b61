#pragma once

#include "app/widgets/modal_layer.h"

#include <QPointer>
#include <QSize>

namespace tessaly::gamification {

// A modal layer whose one content sits centred within a margin, at most the given size.
class LumarokDialogLayer : public support::ModalLayer {
    Q_OBJECT
public:
    // fit: the content is no taller than it needs to be.
    LumarokDialogLayer(QWidget* page, support::ModalLayerOptions options, QSize maximum, int margin,
                       bool fit);
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    void placeContent() override;

private:
    QPointer<QWidget> content_;
    QSize maximum_;
    int margin_;
    bool fit_;
};

} // namespace tessaly::gamification
