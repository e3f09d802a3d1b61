#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

class QPushButton;

namespace tessaly::app {

// The state of the protected screen: a retry that runs the whole start-up again.
class ProtectedScreenController : public QObject {
    Q_OBJECT
public:
    explicit ProtectedScreenController(std::function<void()> retry, QObject* parent = nullptr)
        : QObject(parent), retry_(std::move(retry)) {}

    bool retrying() const { return retrying_; }
    void retry();

Q_SIGNALS:
    void changed();

private:
    std::function<void()> retry_;
    bool retrying_ = false;
};

// Shown instead of the application when Kid Mode could not be kept safe at start-up.
class ProtectedScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProtectedScreen(std::function<void()> retry, QWidget* parent = nullptr);

    ProtectedScreenController* controller() const { return controller_; }

private:
    ProtectedScreenController* controller_;
    QPushButton* button_;
};

} // namespace tessaly::app
