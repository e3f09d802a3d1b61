#pragma once

#include <QFrame>
#include <functional>

namespace tessaly::parent {

// What a parent sees after "Add a child": create a game player or connect to a learning world.
// It never closes itself: closing is left to the caller's callbacks. It scrolls when the space
// the caller gives is too small.
class PlayerStartSheet : public QFrame {
    Q_OBJECT
public:
    PlayerStartSheet(std::function<void()> onCreatePlayer, std::function<void()> onConnectWorld,
                     std::function<void()> onClose, QWidget* parent = nullptr);

    // The height the whole content takes at a width, for the caller's limits.
    int contentHeight(int width) const;

private:
    QWidget* body_ = nullptr;
};

} // namespace tessaly::parent
