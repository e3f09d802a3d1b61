/*
 * Turns a screen into a callback that shows failure texts in its snack bar.
 */
#include "app/ui/screen_task.h"

#include "app/ui/snack_bar.h"

#include <QPointer>

namespace tessaly::ui {

async::FailureNotice noticeOn(QWidget* screen) {
    // Becomes null when the screen is destroyed, which makes a late call harmless.
    QPointer<QWidget> target(screen);
    return [target](const QString& text) {
        if (!target)
            return;
        if (auto* notices = SnackBarHost::of(target)) {
            notices->clearNotices();
            notices->showNotice(text, kFailureNoticeMs);
        }
    };
}

} // namespace tessaly::ui
