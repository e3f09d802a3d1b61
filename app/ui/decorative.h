#pragma once

class QWidget;

namespace tessaly::ui {

// A picture that only decorates (a coin beside its amount, an icon beside its text): assistive
// technology is told it is not there, so a screen reader reads the text once and skips it.
void markDecorative(QWidget* widget);
bool isDecorative(const QWidget* widget);

} // namespace tessaly::ui
