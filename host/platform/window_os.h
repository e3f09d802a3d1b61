#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace tessaly::host {

// The program's arguments without its name, in UTF-8.
std::vector<std::string> readCommandLine(int argc, char** argv);

// Window decoration that follows the system (dark title bar on Windows; nothing elsewhere).
void applySystemTheme(QWidget* window);

// Adds the update item to the system menu where the system has one (Windows only).
void addUpdateMenuItem(QWidget* window, const QString& text, unsigned commandId);

// The release version's numbers, as the version resource carries them.
QString releaseVersionText();

} // namespace tessaly::host

namespace tessaly::host {
// Console for diagnostics and the thread's COM apartment (Windows); nothing elsewhere.
void prepareProcess();
void finishProcess();
} // namespace tessaly::host

namespace tessaly::host {
// A termination request from the system (SIGTERM at logout) closes the window like the user
// would, so the run ends normally.
void closeOnTerminationRequest(QWidget* window);
} // namespace tessaly::host
