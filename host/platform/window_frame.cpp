#include "host/platform/window_os.h"

#include <QMargins>
#include <QWidget>
#include <QWindow>

namespace tessaly::host {

QMargins frameMarginsOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void createWithOuterFrame(QWidget* window, QRect outer) {
    // The margins are known only once the native window exists.
    window->winId();
    window->setGeometry(outer.marginsRemoved(frameMarginsOf(window)));
}

} // namespace tessaly::host
