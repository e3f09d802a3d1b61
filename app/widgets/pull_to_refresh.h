#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace tessaly::widgets {

// The desktop's stand-ins for pulling a list down to refresh it: F5 anywhere on the page, or the
// wheel turned on upwards once the list is at its top.
class PullToRefresh : public QObject {
public:
    // Wheel travel past the top that counts as a pull (three notches of a common wheel).
    static constexpr int kPullDistance = 360;

    // Owned by `page`; `refresh` runs on each pull.
    PullToRefresh(QWidget* page, QAbstractScrollArea* scroll, std::function<void()> refresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* page_;
    // The scroll area goes before the page, and the last events of its viewport still pass
    // through here while it is half destroyed: watched objects are compared by address only.
    QPointer<QAbstractScrollArea> scroll_;
    QPointer<QWidget> viewport_;
    std::function<void()> refresh_;
    int pulled_ = 0;
};

} // namespace tessaly::widgets
