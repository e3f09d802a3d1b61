#pragma once

#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tessaly::stories {

// A story file that cannot be found or read (missing asset, unreadable file, not UTF-8).
class StoryFileError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// A call without a path.
class StoryArgumentError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The text of a story file's bytes; StoryFileError naming `name` when they are not UTF-8.
QString decodeStoryText(const QByteArray& bytes, const QString& name);

class StoryFileLoader {
public:
    // The text of a centre's story file on disk, or of a packaged asset ("assets/LEVEL1/X.TXT").
    // An "assets/" key always means the package, even when such a relative file exists.
    // Throws StoryArgumentError for an empty path and StoryFileError otherwise.
    static QCoro::Task<QString> loadText(QString path);
};

} // namespace tessaly::stories
