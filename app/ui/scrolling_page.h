#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace tessaly::ui {

// A screen's page: a bold title above a frameless body that scrolls and takes the rest of the
// height. The content goes into `column`, a layout of `body`.
struct ScrollingPage {
    QLabel* title;
    QWidget* body;
    QVBoxLayout* column;
};

// Lays the page out as the screen's own layout; the title gets the object name and the size.
ScrollingPage addScrollingPage(QWidget* screen, const QString& title, const QString& titleName,
                               double titlePoints);

} // namespace tessaly::ui
