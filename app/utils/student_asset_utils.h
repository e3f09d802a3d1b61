#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::utils {

// The packaged asset keys ("assets/LEVEL3/Story1.SPL", relative to the bundle folder), read once
// per run and shared by every caller. Nothing here fails: a failure gives an empty list.
class AssetManifestCache {
public:
    // The folder whose "assets" tree holds the packaged assets; the data folder beside the
    // program until set. Setting it forgets what was read.
    static void setBundleFolder(QString folder);
    static QString bundleFolder();

    static QCoro::Task<QStringList> assetKeys();
    // Lower-case key to key; of two keys differing only in case the later wins.
    static QCoro::Task<QHash<QString, QString>> lowercaseIndex();

    // Forgets the keys and the logged warnings (tests).
    static void resetForTests();
};

// One story's files by role: "SPL" always, "TXT" and "BGP" when found.
using StoryFiles = QMap<QString, QString>;

namespace StudentAssetUtils {
// Story name to its files in the built-in folder of a language and level; the same folder on
// disk beside the program when the packaged assets hold none.
QCoro::Task<QMap<QString, StoryFiles>> getStoryFiles(QString language, QString level);
QCoro::Task<QStringList> getPerceptReadingStories();
QCoro::Task<QStringList> getPerceptSpellingStories();
QCoro::Task<QStringList> getPerceptSpellingAdvStories(QString language);
// "assets/VLAK<level>" for Afrikaans, else "assets/LEVEL<level>".
QString storyFolder(const QString& language, const QString& level);
} // namespace StudentAssetUtils

// The default lesson files of a language and level.
struct StudentLessonDefaults {
    std::optional<QString> story;
    std::optional<QString> perceptReading;
    std::optional<QString> perceptSpelling;
    std::optional<QString> perceptSpellingAdv;

    // Never fails; a list that cannot be read counts as empty.
    static QCoro::Task<StudentLessonDefaults> resolve(QString language, QString level);
};

} // namespace tessaly::utils
