/*
 * Checks where story text is read from: keys under assets/ come from the bundle folder, other
 * paths from the disk. The fixture puts different text at the same relative path in two temporary
 * folders and makes one of them the current directory, so the text returned shows which source was
 * used. The bundle folder and current directory belong to the whole process and are put back after
 * each test.
 */
#include "app/features/stories/story_file_loader.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tessaly::stories::StoryArgumentError;
using tessaly::stories::StoryFileError;
using tessaly::stories::StoryFileLoader;
using tessaly::test::runTask;
using tessaly::utils::AssetManifestCache;

namespace {

// The file closes when f goes out of scope, so the bytes are on disk before the caller loads them.
// A failed open ends this helper but not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class StoryFileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bundle.isValid() && work.isValid());
        AssetManifestCache::setBundleFolder(bundle.path());
        previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        writeFile(bundle.filePath("assets/LEVEL1/STORY.TXT"), "from the package\n");
        writeFile(bundle.filePath("secret.txt"), "outside the assets");
        writeFile(work.filePath("assets/LEVEL1/STORY.TXT"), "from the disk");
    }
    // Runs before the temporary folders are deleted, so the process does not stay in a removed
    // directory.
    void TearDown() override {
        QDir::setCurrent(previous);
        AssetManifestCache::setBundleFolder({});
    }
    QTemporaryDir bundle;
    QTemporaryDir work;
    QString previous;
};

TEST_F(StoryFileLoaderTest, AssetKeysReadThePackageAndOtherPathsTheDisk) {
    EXPECT_EQ(runTask(StoryFileLoader::loadText(QStringLiteral("assets/LEVEL1/STORY.TXT"))),
              QStringLiteral("from the package\n"));
    const QString centre = work.filePath("centre/MY STORY.TXT");
    // The literal is split because D is a hex digit. The byte order mark and the CRLF must both
    // survive loading; stripping them is not the loader's job.
    writeFile(centre, "\xEF\xBB\xBF"
                      "Dié storie\r\n");
    EXPECT_EQ(runTask(StoryFileLoader::loadText(centre)),
              QString(QChar(0xFEFF)) + QString::fromUtf8("Dié storie\r\n"));
}

TEST_F(StoryFileLoaderTest, FailuresAreReported) {
    EXPECT_THROW(runTask(StoryFileLoader::loadText(QString())), StoryArgumentError);
    const QString bad = work.filePath("bad.TXT");
    // A lone E9 byte is malformed UTF-8. It is written to both sources so that each route must
    // reject it.
    writeFile(bad, "caf\xE9");
    writeFile(bundle.filePath("assets/LEVEL2/BAD.TXT"), "caf\xE9");
    // secret.txt exists in the bundle but outside assets, so neither its bare name nor a key
    // climbing out with .. may reach it. The last path names a folder, not a file.
    for (const QString& path :
         {bad, QStringLiteral("assets/LEVEL2/BAD.TXT"), QStringLiteral("assets/LEVEL9/NONE.TXT"),
          work.filePath("missing.TXT"), QStringLiteral("secret.txt"),
          QStringLiteral("assets/../secret.txt"), QStringLiteral("assets/LEVEL1")})
        EXPECT_THROW(runTask(StoryFileLoader::loadText(path)), StoryFileError)
            << path.toStdString();
}

} // namespace
