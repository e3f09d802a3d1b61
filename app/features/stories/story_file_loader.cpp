#include "app/features/stories/story_file_loader.h"

#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tessaly::stories {

QString decodeStoryText(const QByteArray& bytes, const QString& name) {
    // A byte order mark stays in the text, as it is in the file.
    // Stateless: a sequence cut off at the end is an error, not a pending state.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw StoryFileError(QStringLiteral("Invalid UTF-8 in ") + name);
    return text;
}

namespace {

QString readFile(const QString& path, const QString& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoryFileError(QStringLiteral("Unable to load asset: ") + name);
    return decodeStoryText(file.readAll(), name);
}

// Only a clean key below the package's "assets" folder names an asset, so a key can never
// reach the program's own files or anything outside the package.
bool isAssetKey(const QString& key) {
    if (QDir::isAbsolutePath(key) || key.contains(QLatin1Char('\\')))
        return false;
    return QDir::cleanPath(key) == key && key.startsWith(QLatin1String("assets/")) &&
           !key.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

QCoro::Task<QString> StoryFileLoader::loadText(QString path) {
    if (path.isEmpty())
        throw StoryArgumentError(QStringLiteral("Path cannot be empty"));
    if (!path.startsWith(QLatin1String("assets/")) && QFileInfo(path).isFile())
        co_return readFile(path, path);
    if (!isAssetKey(path))
        throw StoryFileError(QStringLiteral("Unable to load asset: ") + path);
    const QString file = QDir(utils::AssetManifestCache::bundleFolder()).filePath(path);
    if (!QFileInfo(file).isFile())
        throw StoryFileError(QStringLiteral("Unable to load asset: ") + path);
    co_return readFile(file, path);
}

} // namespace tessaly::stories
