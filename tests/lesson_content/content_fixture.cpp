/*
 * Reads lesson assets by two routes: raw bytes straight from disk, and text through the story
 * loader. The story list joins the asset manifest, which names the files, with the loader, which
 * reads them, and is built once for the whole program. The manifest cache needs its folder before
 * either step, so the functions that depend on it set it themselves.
 */
#include "tests/lesson_content/content_fixture.h"

#include "app/features/stories/story_file_loader.h"
#include "app/utils/reading_timing.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tessaly::test::content {

QString bundleFolder() {
    return binDir() + QStringLiteral("/data");
}

QByteArray assetBytes(const QString& key) {
    // A file that cannot be opened gives the same empty result as an empty file, so callers that
    // need the file must reject empty bytes.
    QFile f(QDir(bundleFolder()).filePath(key));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString assetText(const QString& key) {
    utils::AssetManifestCache::setBundleFolder(bundleFolder());
    return runTask(stories::StoryFileLoader::loadText(key));
}

const QList<Story>& allStories() {
    // The lambda runs on the first call only; later calls read no files, and the returned
    // reference stays valid.
    static const QList<Story> stories = [] {
        utils::AssetManifestCache::setBundleFolder(bundleFolder());
        QList<Story> out;
        for (const QString& language : kLanguages) {
            for (int level = kFirstLevel; level <= kLastLevel; ++level) {
                const auto files = runTask(
                    utils::StudentAssetUtils::getStoryFiles(language, QString::number(level)));
                for (auto it = files.cbegin(); it != files.cend(); ++it) {
                    Story s;
                    s.language = language;
                    s.level = level;
                    s.name = it.key();
                    s.txtKey = it->value(QStringLiteral("TXT"));
                    s.bgpKey = it->value(QStringLiteral("BGP"));
                    s.splKey = it->value(QStringLiteral("SPL"));
                    s.text = s.txtKey.isEmpty() ? QString() : assetText(s.txtKey);
                    s.questions = s.bgpKey.isEmpty() ? QString() : assetText(s.bgpKey);
                    s.spelling = assetText(s.splKey);
                    out.append(s);
                }
            }
        }
        return out;
    }();
    return stories;
}

QStringList readingWords(const QString& text) {
    return utils::ReadingTiming::wordsIn(text);
}

QStringList sentences(const QString& text) {
    // The lookahead spares a mark inside a number: "It cost 3.50. He paid!" gives "It cost 3.50"
    // and "He paid", and the empty rest is dropped.
    static const QRegularExpression end(QString::fromUtf8("[.!?]+[\"”’)]*(?=\\s|$)"));
    QStringList out;
    for (const QString& piece : text.split(end))
        if (!readingWords(piece).isEmpty())
            out.append(piece.trimmed());
    return out;
}

} // namespace tessaly::test::content
