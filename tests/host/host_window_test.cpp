/*
 * Opens real host windows on the built data folder and checks when they appear, how large they are
 * and what closing them releases. The update process is replaced by a recorder, which UpdateChecks
 * calls and HostWindow reaches through UpdateChecks, so each start can be compared with the state
 * of the window at that moment. Showing the window and the automatic check both depend on the
 * event loop, which the tests run through waitUntil and pump. The outer-frame helpers are also
 * tested on plain widgets, and the process set-up on a socket pair.
 */
#include "host/host_window.h"
#include "host/platform/window_os.h"
#include "plugins/plugin_names.h"
#include "tests/support/child_process.h"
#include "tests/support/coro.h"

#include <QApplication>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tessaly;
using namespace tessaly::host;

namespace {

// Starts nothing and notes the startup flag of each request. The returned process reports that it
// is not running, so a second check is not refused as busy. With script left true, any path asked
// for exists.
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
        // Taken during the start itself, because a later look at the window could not tell which
        // came first. Without a window it is false.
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
    // Set only now, since the window needs updates and updates needs os; it must be in place
    // before the event loop can bring the first frame.
    os.window = &window;
    ASSERT_TRUE(window.openWindow(QStringLiteral("Tessaly"), QPoint(10, 10), QSize(1280, 720)));
    // openWindow returns with the window made but hidden and with no check started; both follow
    // once the event loop runs below.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(os.starts.empty());
    EXPECT_EQ(window.windowTitle(), u"Tessaly - 1.2.17+20");
    // The size given is the outer one: the frame, not the client area, is 1280 x 720.
    const QRect outer(10, 10, 1280, 720);
    ASSERT_NE(window.windowHandle(), nullptr) << "created before it is shown";
    EXPECT_EQ(window.frameGeometry(), outer);

    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }, 5000));
    EXPECT_EQ(window.frameGeometry(), outer);
    // The client area is the outer rectangle less the frame. With margins of 2 on each side, for
    // example, it would start at 12, 12 and measure 1276 x 716.
    EXPECT_EQ(window.geometry(), outer.marginsRemoved(frameMarginsOf(&window)));
    EXPECT_EQ(window.controller()->view()->size(), window.size())
        << "the view fills the client area";
    // Waited for separately, as the check need not have started at the moment the window becomes
    // visible.
    ASSERT_TRUE(test::waitUntil([&] { return !os.starts.empty(); }, 2000));
    EXPECT_EQ(os.starts, std::vector<bool>{true}) << "one automatic check, after the first frame";
    EXPECT_TRUE(os.visibleAtStart);

    engine::Engine* engine = window.controller()->engine();
    EXPECT_EQ(engine->plugins().registrationOrder().size(), 14);
    EXPECT_EQ(engine->plugins().registrationOrder().first(), u"cloud_document_store");
    EXPECT_NE(engine->rootWidget(), nullptr);

    // A check asked for over the channel is answered before invoke returns and is not the
    // automatic one, so its flag is false and the record becomes true, false.
    auto reply = engine->messenger().invoke(kUpdateChannelName, QStringLiteral("check"));
    ASSERT_TRUE(reply.isFinished());
    EXPECT_TRUE(reply.result().isSuccess());
    EXPECT_EQ(os.starts, (std::vector<bool>{true, false}));

    window.close();
    // The engine pointer taken above came from this controller and must not be used from here on.
    EXPECT_EQ(window.controller(), nullptr) << "closing releases the channel and the view";
}

TEST(HostWindow, TheOuterFrameIsTheRequestedRectangleWithOrWithoutDecoration) {
    struct Case {
        const char* what;
        Qt::WindowFlags flags;
        bool decorated;
    };
    const Case cases[] = {{"decorated", Qt::Window, true},
                          {"frameless", Qt::Window | Qt::FramelessWindowHint, false}};
    for (const Case& c : cases) {
        QWidget w(nullptr, c.flags);
        const QRect outer(10, 10, 1280, 720);
        // Creates the native window before it is shown, so the frame margins can be read on the
        // next line. Showing it afterwards must not add the frame a second time.
        createWithOuterFrame(&w, outer);
        const QMargins frame = frameMarginsOf(&w);
        // The offscreen platform draws a frame round a decorated window, so the two differ there.
        EXPECT_EQ(frame.isNull(), !c.decorated) << c.what;
        EXPECT_EQ(w.frameGeometry(), outer) << c.what;
        EXPECT_EQ(w.geometry(), outer.marginsRemoved(frame)) << c.what;
        w.show();
        EXPECT_EQ(w.frameGeometry(), outer) << c.what << " once shown";
    }
}

TEST(HostWindow, AMissingApplicationLibraryFailsCreation) {
    RecordingOs os;
    UpdateChecks updates(os, QStringLiteral("/release"));
    HostWindow window(engine::EngineProject::fromDataFolder(QStringLiteral("/nowhere")), updates);
    EXPECT_FALSE(window.openWindow(QStringLiteral("Tessaly"), QPoint(10, 10), QSize(1280, 720)));
    // Runs the event loop for a while, so that a first frame arriving late would still be seen to
    // show the window.
    test::pump(50);
    EXPECT_FALSE(window.isVisible());
}

#ifndef _WIN32
// A service the application writes to may go away under it: the write fails, the process lives.
TEST(HostProcessSetUp, AWriteToAPeerThatWentFailsInsteadOfEndingTheProcess) {
    // Must come before the write: by default, writing to a stream whose other end is closed raises
    // SIGPIPE, which would end the whole test program before the result could be checked.
    tessaly::host::prepareProcess();
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::close(ends[1]);
    const char byte = 1;
    EXPECT_EQ(::write(ends[0], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[0]);
}
#endif
