#pragma once

#include "app/core/screen_keys.h"
#include "app/features/stories/centre_story_records.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::stories {

class CentreStoryRepo;

// Who is signed in, as a save records it; empty texts when nobody is.
struct StoryEditorIdentity {
    QString slug;
    QString displayName;
    QString role;
};

// A built-in story's files by kind ("TXT", "BGP", "SPL"), as asset keys or paths on disk.
using BuiltInStoryFiles = QMap<QString, QString>;

// What the story builder and editor use; the composition root fills every member.
struct StoryScreenServices {
    std::shared_ptr<CentreStoryRepo> store;
    std::function<QCoro::Task<StoryEditorIdentity>()> editor;
    // The built-in stories of a language and level, by name.
    std::function<QCoro::Task<QMap<QString, BuiltInStoryFiles>>(QString language, QString level)>
        builtInStories;
    // The text of a built-in story file: an asset of the bundle, else the file at the path.
    std::function<QCoro::Task<QString>(QString path)> readStoryFile;
    // A listed file as an absolute path on disk; none when it is nowhere to be found.
    std::function<std::optional<QString>(QString path)> resolveSourcePath;
    // Shows the file in the file manager; throws when nothing could show it.
    std::function<QCoro::Task<void>(QString path)> revealFile;
    // Opens the file with its default application; false when that could not start.
    std::function<bool(QString path)> openFile;
    // The files the user picks in the system's file dialog of that title; empty when cancelled.
    std::function<QStringList(QString title)> chooseFiles;
};

inline constexpr ui::ScreenServiceKey<StoryScreenServices> kStoryScreenServices{"stories"};
// The stored story the editor opens; absent for a new story.
inline constexpr ui::ScreenArgumentKey<CentreStoryMeta> kEditedStory{"story"};

// Reads a built-in story file: an "assets/" key from the bundle first, else (or when the bundle
// lacks it) the file at the path, as UTF-8.
QCoro::Task<QString> readAssetOrFile(QString path);

// The file on disk a listed path names: the path itself, else for an "assets/" key the first
// of the folders that holds it. None for a blank path or when no folder holds it.
std::optional<QString> resolveSourceFilePath(const QString& path, const QStringList& folders);

} // namespace tessaly::stories
