#pragma once

#include "engine/engine_project.h"
#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QLibrary;
class QWidget;

namespace tessaly::engine {

class Engine;

// The symbol the application library exports; it returns 0 when it started.
inline constexpr const char* kAppEntryPoint = "tessaly_app_main";
using AppEntryFunction = int (*)(Engine*);

// Runs the application library inside a view the host embeds.
class Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(EngineProject project, QObject* parent = nullptr);
    ~Engine() override;

    const EngineProject& project() const { return project_; }
    Messenger& messenger() { return messenger_; }
    PluginRegistry& plugins() { return registry_; }

    // Loads the application library and calls its entry point. False when either fails.
    bool run();
    // Runs an entry point linked in directly (tests, tools).
    bool runWith(AppEntryFunction entry);

    // The view the host embeds; the application puts its root widget in it.
    QWidget* view() const;
    void setRootWidget(QWidget* root);
    QWidget* rootWidget() const;

    // Asks for a frame; it is drawn on the next turn of the event loop once a root widget exists.
    void scheduleFrame();
    // One-shot: runs after the next frame has been drawn.
    void addNextFrameCallback(std::function<void()> callback);
    int framesDrawn() const { return framesDrawn_; }

    void reloadSystemFonts();
    void resyncOutputStreams();

Q_SIGNALS:
    void frameDrawn();

private:
    void drawFrame();

    EngineProject project_;
    Messenger messenger_;
    PluginRegistry registry_;
    std::unique_ptr<QLibrary> library_;
    QPointer<QWidget> view_; // owned; may be reparented into the host window
    QPointer<QWidget> root_;
    std::vector<std::function<void()>> nextFrame_;
    bool frameScheduled_ = false;
    int framesDrawn_ = 0;
};

// The engine together with its view, sized in physical pixels.
class ViewController {
public:
    // Null when the application library cannot be started.
    static std::unique_ptr<ViewController> create(const EngineProject& project, QSize physicalSize);
    explicit ViewController(std::unique_ptr<Engine> engine);
    ~ViewController();

    Engine* engine() const { return engine_.get(); }
    QWidget* view() const;
    void forceRedraw() { engine_->scheduleFrame(); }

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace tessaly::engine
