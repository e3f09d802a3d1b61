#include "host/host_window.h"

#include "host/platform/window_os.h"
#include "host/plugins/registration.h"
#include "plugins/media_library.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tessaly::host {

HostWindow::HostWindow(engine::EngineProject project, UpdateChecks& updates)
    : project_(std::move(project)), updates_(updates) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HostWindow::~HostWindow() {
    onClosing();
}

quint64 HostWindow::windowHandleValue() {
    return static_cast<quint64>(winId());
}

bool HostWindow::openWindow(const QString& title, QPoint origin, QSize size) {
    setWindowTitle(title);
    // The size is the outer one, frame included; Qt scales logical pixels by the screen's DPI.
    createWithOuterFrame(this, QRect(origin, size));
    applySystemTheme(this);
    return onCreate();
}

bool HostWindow::onCreate() {
    controller_ = engine::ViewController::create(project_, size());
    if (!controller_ || !controller_->engine() || !controller_->view())
        return false;
    engine::Engine* engine = controller_->engine();
    plugins::registerHostPlugins(engine->plugins());

    setWindowTitle(QStringLiteral("Tessaly - ") + releaseVersionText());
    if (updates_.scriptExists())
        addUpdateMenuItem(this, kUpdateMenuText, kUpdateMenuCommand);

    updateChannel_ =
        std::make_unique<engine::MethodChannel>(engine->messenger(), kUpdateChannelName);
    updateChannel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, const engine::MethodResult& result) {
            updates_.handleCall(call, result, windowHandleValue());
        });

    layout()->addWidget(controller_->view());
    controller_->view()->setFocus();

    engine->addNextFrameCallback([this] {
        show();
        std::fprintf(stderr, "[host] first frame shown\n");
        Q_EMIT firstFrameShown();
        // Queued, so the automatic check runs from the event loop after the frame is shown.
        QMetaObject::invokeMethod(
            this, [this] { startAutomaticCheck(); }, Qt::QueuedConnection);
    });
    controller_->forceRedraw();
    return true;
}

void HostWindow::startAutomaticCheck() {
    updates_.launchUpdateClient(windowHandleValue(), true);
}

void HostWindow::onClosing() {
    updateChannel_.reset();
    if (controller_) {
        // The application library waits on the media library's load with code of its own: that
        // code runs, or is dropped, before the library is unloaded with the engine.
        plugins::settleMediaLibraryLoad();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    controller_.reset();
}

void HostWindow::bringForward() {
    if (!isVisible())
        return; // not shown yet: it appears with its first frame anyway
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    showNormal();
    raise();
    activateWindow();
}

void HostWindow::closeEvent(QCloseEvent* event) {
    onClosing();
    event->accept();
}

void HostWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && controller_)
        controller_->view()->setFocus();
    QWidget::changeEvent(event);
}

bool HostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
    auto* msg = static_cast<MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == kUpdateMenuCommand) {
        updates_.launchUpdateClient(windowHandleValue(), false);
        *result = 0;
        return true;
    }
    if (msg->message == 0x0320 /* WM_DWMCOLORIZATIONCOLORCHANGED */)
        applySystemTheme(this);
    if (msg->message == WM_FONTCHANGE && controller_)
        controller_->engine()->reloadSystemFonts();
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

} // namespace tessaly::host
