#include "host/platform/win32/win32_calls.h"
#include "host/platform/window_os.h"

#include <QWidget>

namespace tessaly::host {

std::vector<std::string> readCommandLine(int, char**) {
    // argv went through the ANSI code page; the wide command line keeps every character.
    return win32::processArguments();
}

void applySystemTheme(QWidget* window) {
    win32::applySystemTheme(static_cast<std::uint64_t>(window->winId()));
}

void addUpdateMenuItem(QWidget* window, const QString& text, unsigned commandId) {
    win32::appendSystemMenuItem(static_cast<std::uint64_t>(window->winId()), text.toStdWString(),
                                commandId);
}

void prepareProcess() {
    win32::attachDiagnosticConsole();
    win32::initialiseCom(); // Qt may have set up the apartment already; either way is fine
}

void finishProcess() {
    win32::uninitialiseCom();
}

// Windows ends a GUI program at logout through its window messages, which Qt handles.
void closeOnTerminationRequest(QWidget*) {}

} // namespace tessaly::host
