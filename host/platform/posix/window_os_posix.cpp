#include "host/platform/window_os.h"

#include <QString>
#include <csignal>

namespace tessaly::host {

std::vector<std::string> readCommandLine(int argc, char** argv) {
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i)
        out.push_back(argv[i] ? QString::fromLocal8Bit(argv[i]).toStdString() : std::string());
    return out;
}

void applySystemTheme(QWidget*) {}

void addUpdateMenuItem(QWidget*, const QString&, unsigned) {}

} // namespace tessaly::host

namespace tessaly::host {
// A write to a pipe or socket whose peer went (the speech service's, a child's) fails with EPIPE
// for its caller to handle, instead of the signal ending the whole application.
void prepareProcess() {
    std::signal(SIGPIPE, SIG_IGN);
}
void finishProcess() {}
} // namespace tessaly::host

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaly::host {
namespace {
int gSignalPipe[2] = {-1, -1};
void onTerminate(int) {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(gSignalPipe[1], &b, 1);
}
} // namespace

void closeOnTerminationRequest(QWidget* window) {
    if (gSignalPipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, window);
    QPointer<QWidget> target(window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
        char b;
        [[maybe_unused]] auto n = ::read(gSignalPipe[0], &b, 1);
        if (target)
            target->close();
        QCoreApplication::quit(); // also when the window was never shown
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}
} // namespace tessaly::host
