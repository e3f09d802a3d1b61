#pragma once

#include <QLabel>

namespace tessaly::widgets {

// A plain-text label that draws its text once for each text, font, colour and size and then
// copies it: shaping text and decoding colour emoji on every paint is most of a row's paint.
// Rich text, selectable text and labels with a buddy paint as any label does.
class KeptTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit KeptTextLabel(const QString& text = QString(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessaly::widgets
