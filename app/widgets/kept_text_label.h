#pragma once

#include "app/ui/text_label.h"

namespace tessaly::widgets {

// A label drawn once per text and copied afterwards.
class KeptTextLabel : public ui::TextLabel {
public:
    explicit KeptTextLabel(const QString& text = QString(), QWidget* parent = nullptr)
        : ui::TextLabel(text, parent) {
        setKeptPicture(true);
    }
};

} // namespace tessaly::widgets
