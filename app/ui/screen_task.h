#pragma once

#include "app/core/owned_task.h"

#include <QWidget>

namespace tessaly::ui {

// How long a failure notice stays on the screen.
inline constexpr int kFailureNoticeMs = 4000;

// The notice of a screen: the snack bar above it, while the screen exists.
async::FailureNotice noticeOn(QWidget* screen);

// The one way a screen runs a coroutine: tied to its owner and reporting its failure, mapped
// to a user text, in the screen's notice.
inline void runOn(QWidget* screen, async::OwnedTask task) {
    std::move(task).start(noticeOn(screen));
}

} // namespace tessaly::ui
