#pragma once

#include <QWidget>

namespace tessaly::app {
class NavigatorKey;
}

namespace tessaly::family {

// The wrapper Kid Mode places around every page, given the application's navigator key.
// Kid Mode itself is not built yet, so the boundary shows its child (an empty box when there is
// none) and guards nothing.
class SharedPhoneBoundary : public QWidget {
    Q_OBJECT
public:
    SharedPhoneBoundary(app::NavigatorKey& navigatorKey, QWidget* child, QWidget* parent = nullptr);

    app::NavigatorKey& navigatorKey() const { return key_; }

private:
    app::NavigatorKey& key_;
};

} // namespace tessaly::family
