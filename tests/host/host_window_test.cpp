#include "host/host_window.h"
#include "plugins/plugin_names.h"
#include "tests/support/child_process.h"
#include "tests/support/coro.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::host;

namespace {

struct RecordingOs : UpdateProcessOs {
    bool script = true;
    std::vector<bool> starts; // startup flag of each start
    bool visibleAtStart = false;
    QWidget* window = nullptr;
    struct Done : UpdateProcess {
        bool isRunning() override { return false; }
    };
    QString scriptPath(const QString& dir) override { return dir + QStringLiteral("/script"); }
    bool fileExists(const QString&) override { return script; }
    std::unique_ptr<UpdateProcess> start(const QString&, qint64, quint64, bool startup) override {
        starts.push_back(startup);
        visibleAtStart = window && window->isVisible();
        return std::make_unique<Done>();
    }
    qint64 currentProcessId() override { return 1; }
};

engine::EngineProject builtProject() {
    return engine::EngineProject::fromDataFolder(test::binDir() + QStringLiteral("/data"));
}

} // namespace

TEST(HostWindow, HiddenUntilTheFirstFrameThenTitledAndSized) {
    RecordingOs os;
    UpdateChecks updates(os, QStringLiteral("/release"));
    HostWindow window(builtProject(), updates);
    os.window = &window;
    ASSERT_TRUE(window.openWindow(QStringLiteral("Tessaly"), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(os.starts.empty());
    EXPECT_EQ(window.windowTitle(), u"Tessaly - 1.2.17+20");

    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }, 5000));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    ASSERT_TRUE(test::waitUntil([&] { return !os.starts.empty(); }, 2000));
    EXPECT_EQ(os.starts, std::vector<bool>{true}) << "one automatic check, after the first frame";
    EXPECT_TRUE(os.visibleAtStart);

    engine::Engine* engine = window.controller()->engine();
    EXPECT_EQ(engine->plugins().registrationOrder().size(), 14);
    EXPECT_EQ(engine->plugins().registrationOrder().first(), u"cloud_document_store");
    EXPECT_NE(engine->rootWidget(), nullptr);

    auto reply = engine->messenger().invoke(kUpdateChannelName, QStringLiteral("check"));
    ASSERT_TRUE(reply.isFinished());
    EXPECT_TRUE(reply.result().isSuccess());
    EXPECT_EQ(os.starts, (std::vector<bool>{true, false}));

    window.close();
    EXPECT_EQ(window.controller(), nullptr) << "closing releases the channel and the view";
}

TEST(HostWindow, AMissingApplicationLibraryFailsCreation) {
    RecordingOs os;
    UpdateChecks updates(os, QStringLiteral("/release"));
    HostWindow window(engine::EngineProject::fromDataFolder(QStringLiteral("/nowhere")), updates);
    EXPECT_FALSE(window.openWindow(QStringLiteral("Tessaly"), QPoint(10, 10), QSize(1280, 720)));
    test::pump(50);
    EXPECT_FALSE(window.isVisible());
}
