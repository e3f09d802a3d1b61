#pragma once

#include <QWidget>
#include <functional>

namespace tessaly::app {

class NavigatorKey;

// Around the application root: when the gateway session is rejected, the legacy session state
// is signed out and the user sent to the login route (or, for a paired child device, to the
// player reconnect screen). It reacts after the next frame, never inside the gate's notification.
class TessalySessionBoundary : public QWidget {
    Q_OBJECT
public:
    // Runs a callback after the next frame has been drawn (and asks for that frame).
    using AfterNextFrame = std::function<void(std::function<void()>)>;

    TessalySessionBoundary(NavigatorKey& navigatorKey, QWidget* child,
                           AfterNextFrame afterNextFrame = {}, QWidget* parent = nullptr);

private:
    void check();

    NavigatorKey& key_;
    AfterNextFrame afterNextFrame_;
};

} // namespace tessaly::app
