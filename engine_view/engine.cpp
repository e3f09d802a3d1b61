#include "engine_view/engine.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLibrary>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <iostream>

namespace tessaly::engine {

Engine::Engine(EngineProject project, QObject* parent)
    : QObject(parent), project_(std::move(project)), registry_(messenger_), view_(new QWidget) {
    view_->setObjectName(QStringLiteral("engine-view"));
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

Engine::~Engine() {
    // The application's widgets live in code of the library: destroy them before unloading it.
    delete view_.data();
    // While the event loop still runs, a timer or posted call of the library may come after this
    // (a stop requested early in start-up): the library then stays loaded until the process ends.
    if (library_ && library_->isLoaded() && !QCoreApplication::instance())
        library_->unload();
}

bool Engine::run() {
    library_ = std::make_unique<QLibrary>(project_.appLibraryPath);
    if (!library_->load()) {
        std::fprintf(stderr, "Cannot load the application library: %s\n",
                     qPrintable(library_->errorString()));
        return false;
    }
    auto entry = reinterpret_cast<AppEntryFunction>(library_->resolve(kAppEntryPoint));
    if (!entry) {
        std::fprintf(stderr, "The application library has no entry point.\n");
        return false;
    }
    return runWith(entry);
}

bool Engine::runWith(AppEntryFunction entry) {
    return entry && entry(this) == 0;
}

QWidget* Engine::view() const {
    return view_;
}

void Engine::setRootWidget(QWidget* root) {
    auto* layout = view_->layout();
    if (root_ && root_ != root) {
        layout->removeWidget(root_);
        root_->deleteLater();
    }
    root_ = root;
    if (root) {
        // A root made inside the view stays put: moving a finished tree polishes it again.
        if (root->parentWidget() != view_)
            root->setParent(view_);
        layout->addWidget(root);
    }
    scheduleFrame();
}

QWidget* Engine::rootWidget() const {
    return root_;
}

void Engine::scheduleFrame() {
    if (frameScheduled_)
        return;
    frameScheduled_ = true;
    QTimer::singleShot(0, this, [this] { drawFrame(); });
}

void Engine::drawFrame() {
    frameScheduled_ = false;
    if (!root_ || !view_)
        return; // nothing to draw until the application has put up its UI
    // Render off screen: the frame exists before the window is shown.
    QImage frame(view_->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    view_->render(&frame);
    ++framesDrawn_;
    auto callbacks = std::move(nextFrame_);
    nextFrame_.clear();
    for (auto& cb : callbacks)
        cb();
    Q_EMIT frameDrawn();
}

void Engine::addNextFrameCallback(std::function<void()> callback) {
    nextFrame_.push_back(std::move(callback));
}

void Engine::reloadSystemFonts() {
    // Qt watches the system's font configuration itself; relayout so new metrics apply.
    if (root_)
        root_->updateGeometry();
    scheduleFrame();
}

void Engine::resyncOutputStreams() {
    std::ios::sync_with_stdio(true);
    std::cout.flush();
    std::cerr.flush();
}

std::unique_ptr<ViewController> ViewController::create(const EngineProject& project,
                                                       QSize physicalSize) {
    auto engine = std::make_unique<Engine>(project);
    engine->view()->resize(physicalSize);
    if (!engine->run())
        return nullptr;
    return std::make_unique<ViewController>(std::move(engine));
}

ViewController::ViewController(std::unique_ptr<Engine> engine) : engine_(std::move(engine)) {}

ViewController::~ViewController() = default;

QWidget* ViewController::view() const {
    return engine_->view();
}

} // namespace tessaly::engine
