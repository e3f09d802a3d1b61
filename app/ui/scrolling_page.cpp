/*
 * Builds a screen's fixed title and scrolling body, and returns the parts the caller fills.
 */
#include "app/ui/scrolling_page.h"

#include "app/ui/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::ui {

ScrollingPage addScrollingPage(QWidget* screen, const QString& title, const QString& titleName,
                               double titlePoints) {
    auto* outer = new QVBoxLayout(screen);
    auto* heading = new QLabel(title, screen);
    heading->setObjectName(titleName);
    setTextSize(heading, titlePoints);
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(screen);
    // Lets the body follow the viewport's width and grow with its column; otherwise it would keep
    // its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    scroll->setWidget(body);
    // The stretch gives the spare height to the body, not the title.
    outer->addWidget(scroll, 1);
    return {heading, body, column};
}

} // namespace tessaly::ui
