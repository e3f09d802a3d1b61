#pragma once

#include "engine_view/engine.h"
#include "host/update_checks.h"

#include <QWidget>
#include <memory>

namespace tessaly::host {

// The main window: its whole client area is the engine's view. Hidden until the first frame.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    HostWindow(engine::EngineProject project, UpdateChecks& updates);
    ~HostWindow() override;

    // Creates the view, registers the plug-ins, sets the title and the update channel.
    bool openWindow(const QString& title, QPoint origin, QSize size);
    engine::ViewController* controller() const { return controller_.get(); }
    quint64 windowHandleValue();

    void bringForward();

Q_SIGNALS:
    // Once, right after the window first showed the view's frame.
    void firstFrameShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool onCreate();
    void onClosing();
    void startAutomaticCheck();

    engine::EngineProject project_;
    UpdateChecks& updates_;
    std::unique_ptr<engine::MethodChannel> updateChannel_;
    std::unique_ptr<engine::ViewController> controller_;
};

} // namespace tessaly::host
