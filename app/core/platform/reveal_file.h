#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tessaly::platform {

// The file manager could not be started to show a file.
class RevealFailed : public TessalyException {
public:
    explicit RevealFailed(QString detail) : TessalyException(std::move(detail), NotForUsers{}) {}
};

struct RevealOptions {
    // The D-Bus bus to ask the file manager on; empty: the session bus.
    QString busAddress;
    // The program that opens a folder when no file manager answers on the bus.
    QString folderOpener = QStringLiteral("xdg-open");
};

// Shows a file selected in a new file manager window and completes once the program that shows
// it has ended. The path never passes through a shell: on Windows explorer gets "/select," and
// the path as two arguments; on Linux the file manager is asked over D-Bus with the file's URI,
// else the folder opener gets the folder. Throws RevealFailed when nothing could be started.
QCoro::Task<void> revealFile(QString path, RevealOptions options = {});

} // namespace tessaly::platform
