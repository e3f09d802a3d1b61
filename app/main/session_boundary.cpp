/*
 * Wraps the application's content widget and sends the user to the login once the session is
 * rejected. A gate change only schedules check, which decides by the state SessionLink reports
 * when it runs, not by the state at the time of the signal.
 */
#include "app/main/session_boundary.h"

#include "app/main/app_nav.h"
#include "app/session/session_link.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::app {

TessalySessionBoundary::TessalySessionBoundary(NavigatorKey& navigatorKey, QWidget* child,
                                               AfterNextFrame afterNextFrame, QWidget* parent)
    : QWidget(parent), key_(navigatorKey), afterNextFrame_(std::move(afterNextFrame)) {
    setObjectName(QStringLiteral("tessaly-session-boundary"));
    // Without a scheduler from the caller, a zero timer runs the callback on a later turn of the
    // event loop, once the notifying call has returned.
    if (!afterNextFrame_)
        afterNextFrame_ = [](std::function<void()> callback) {
            QTimer::singleShot(0, std::move(callback));
        };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // The connection ends with the boundary.
    connect(&SessionLink::instance(), &SessionLink::gateChanged, this, [this] {
        // Unlike the connection, a scheduled callback is not cancelled with the widget and may run
        // after its destruction; the QPointer is null by then.
        QPointer<TessalySessionBoundary> self(this);
        afterNextFrame_([self] {
            if (self)
                self->check();
        });
    });
}

void TessalySessionBoundary::check() {
    SessionLink& link = SessionLink::instance();
    if (!link.sessionRejected())
        return;
    // The local state is cleared before navigation, so the login does not open over the rejected
    // session's state.
    link.invalidateLocalSessionState();
    AppNav::toApiLoginGlobal(key_);
}

} // namespace tessaly::app
