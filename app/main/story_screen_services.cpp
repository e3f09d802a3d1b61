/*
 * Builds the callbacks behind the story screens: who is editing, where stories lie, and how files
 * are read, shown, opened and chosen. Only the story store is taken from AppServices, as the set
 * is built. The session, the source folders and the active window are looked up on each call, so
 * later changes to them are seen.
 */
#include "app/main/story_screen_services.h"

#include "app/core/platform/reveal_file.h"
#include "app/features/stories/story_screen_services.h"
#include "app/main/app_services.h"
#include "app/session/session_storage.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace tessaly::app {

namespace {

QCoro::Task<stories::StoryEditorIdentity> signedInEditor() {
    SessionStorage storage;
    auto read = storage.read();
    const SessionData session = co_await std::move(read);
    stories::StoryEditorIdentity who;
    // Without an authenticated session the identity keeps its defaults, even if the stored session
    // still holds a slug or role.
    if (session.isAuthenticated) {
        who.slug = session.userSlug;
        who.displayName = session.displayName;
        who.role = session.role;
    }
    co_return who;
}

// Where a built-in story's asset key may lie on disk: the working folder, the bundle, and the
// program's own folder with the install layouts beside it.
QStringList sourceFolders() {
    const QString program = QCoreApplication::applicationDirPath();
    // filePath only joins text: it neither checks that a folder exists nor resolves the dots. A
    // program in /opt/app/bin gives /opt/app/bin/data.
    return {QDir::currentPath(), utils::AssetManifestCache::bundleFolder(), program,
            QDir(program).filePath(QStringLiteral("data")),
            QDir(program).filePath(QStringLiteral("../../Frameworks/App.framework/Resources"))};
}

} // namespace

std::shared_ptr<const stories::StoryScreenServices>
storyScreenServices(const AppServices& services) {
    auto s = std::make_shared<stories::StoryScreenServices>();
    s->store = services.centreStories;
    s->editor = [] { return signedInEditor(); };
    s->builtInStories = [](QString language, QString level) {
        return utils::StudentAssetUtils::getStoryFiles(std::move(language), std::move(level));
    };
    s->readStoryFile = [](QString path) { return stories::readAssetOrFile(std::move(path)); };
    s->resolveSourcePath = [](QString path) {
        return stories::resolveSourceFilePath(path, sourceFolders());
    };
    s->revealFile = [](QString path) { return platform::revealFile(std::move(path)); };
    // A local file URL: the path never passes through a shell.
    s->openFile = [](QString path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // Blocks until the dialog closes, and cancelling gives an empty list. The filter names both
    // letter cases because matching can be case-sensitive.
    s->chooseFiles = [](QString title) {
        return QFileDialog::getOpenFileNames(
            QApplication::activeWindow(), title, QString(),
            QStringLiteral("Story files (*.txt *.TXT *.spl *.SPL *.bgp *.BGP)"));
    };
    return s;
}

} // namespace tessaly::app
