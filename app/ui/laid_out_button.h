#pragma once

#include <QLayout>
#include <QPushButton>

namespace tessaly::ui {

// A push button whose face is a layout of its own (labels, a portrait): it asks for the room
// its layout needs, where a plain button measures only its own text and cuts what it holds.
class LaidOutButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override {
        return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint();
    }
    QSize minimumSizeHint() const override {
        return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
    }
};

} // namespace tessaly::ui
