#pragma once

#include <QRect>
#include <QString>
#include <string>
#include <vector>

class QWidget;
class QMargins;

namespace tessaly::host {

// The program's arguments without its name, in UTF-8.
std::vector<std::string> readCommandLine(int argc, char** argv);

// Creates the native window, still hidden, with its outer frame (decoration included) on the
// given rectangle: the client area is what the frame margins leave of it.
void createWithOuterFrame(QWidget* window, QRect outer);

// The frame margins the platform reports for a created window (zero without decoration).
QMargins frameMarginsOf(const QWidget* window);

// Window decoration that follows the system (dark title bar on Windows; nothing elsewhere).
void applySystemTheme(QWidget* window);

// Adds the update item to the system menu where the system has one (Windows only).
void addUpdateMenuItem(QWidget* window, const QString& text, unsigned commandId);

// The release version's numbers, as the version resource carries them.
QString releaseVersionText();

} // namespace tessaly::host

namespace tessaly::host {
// Console for diagnostics and the thread's COM apartment (Windows); elsewhere, a peer that goes
// away fails writes to it instead of ending the process.
void prepareProcess();
void finishProcess();
} // namespace tessaly::host

namespace tessaly::host {
// A termination request from the system (SIGTERM at logout) closes the window like the user
// would, so the run ends normally.
void closeOnTerminationRequest(QWidget* window);
} // namespace tessaly::host
