/*
 * Finds and reads story files named either by an "assets/" key or by a path on disk. The two
 * functions search in different orders: reading tries the bundle first for a key, while resolving
 * takes an existing file at the path itself before it looks through the folders.
 */
#include "app/features/stories/story_screen_services.h"

#include "app/features/stories/story_file_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessaly::stories {

QCoro::Task<QString> readAssetOrFile(QString path) {
    if (path.startsWith(QLatin1String("assets/"))) {
        std::optional<QString> text;
        try {
            auto load = StoryFileLoader::loadText(path);
            // A missing asset and one that is not UTF-8 both end in the catch, so either leads on
            // to the disk.
            text = co_await std::move(load);
        } catch (const TessalyException&) {
            // Not in the bundle: the path may still name a file on disk.
        }
        if (text) {
            QString found = *text;
            co_return found;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoryFileError(QStringLiteral("Unable to read ") + path);
    co_return decodeStoryText(file.readAll(), path);
}

std::optional<QString> resolveSourceFilePath(const QString& path, const QStringList& folders) {
    if (path.trimmed().isEmpty())
        return std::nullopt;
    if (QFileInfo(path).isFile())
        return QFileInfo(path).absoluteFilePath();
    if (!path.startsWith(QLatin1String("assets/")))
        return std::nullopt;
    // Folder order is priority: the first folder holding the file wins, and later ones are not
    // looked at.
    for (const QString& folder : folders) {
        const QString candidate = QDir::cleanPath(QDir(folder).filePath(path));
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace tessaly::stories
