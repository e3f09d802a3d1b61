/*
 * Finds story files and perceptual exercises among the app's packaged assets and picks a learner's
 * default lesson content from them. The look-ups share one process-wide state, filled on first use
 * from the bundle's assets folder or, without that folder, from AssetManifest.json. The story
 * look-ups work on their own copies of those keys, and a level for which no story key matches is
 * searched for in folders on disk. Results, empty ones included, stay cached until the state is
 * reset, so files added later are not noticed.
 */
#include "app/utils/student_asset_utils.h"

#include "app/core/json.h"
#include "app/core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace tessaly::utils {

namespace {

const QString kPuzzle = QStringLiteral("🧩 ");
const QString kWarning = QStringLiteral("⚠️ ");
constexpr const char* kBundleFolderName = "data";

// A copy of the asset keys kept by the story look-ups, with its set and lower-case index.
struct KeyCopy {
    // Set before the keys are taken, so an empty result is told apart from one not yet tried.
    bool attempted = false;
    QStringList keys;
    QSet<QString> keySet;
    // Lower-case key to the key as written; of keys that differ only in case, the last one
    // inserted wins.
    QHash<QString, QString> lowerIndex;
};

struct ManifestState {
    QString bundleFolder;
    bool loaded = false;
    QStringList keys;
    QHash<QString, QString> lowerIndex;
    // These two flags limit each warning to one log line until the state is reset.
    bool shapeWarned = false;
    bool unavailableWarned = false;
    // The story look-ups' manifest and asset list, each taken once per run.
    KeyCopy manifest;
    KeyCopy assetList;
};

ManifestState& state() {
    static ManifestState s;
    return s;
}

QString defaultBundleFolder() {
    // The executable's folder is only known once an application object exists; before that the
    // working folder stands in.
    if (!QCoreApplication::instance())
        return QDir::current().filePath(QString::fromLatin1(kBundleFolderName));
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QString::fromLatin1(kBundleFolderName));
}

// The files below the bundle's "assets" folder, as keys in a stable (sorted) order.
std::optional<QStringList> listPackagedAssets(const QString& bundle) {
    const QDir root(bundle);
    const QString assets = root.filePath(QStringLiteral("assets"));
    // No value means there is no assets folder, which sends loadedManifest to the JSON manifest;
    // an existing but empty folder yields an empty list and does not.
    if (!QFileInfo(assets).isDir())
        return std::nullopt;
    QStringList keys;
    QDirIterator it(assets, QDir::Files, QDirIterator::Subdirectories);
    // Paths are made relative to the bundle, not to the assets folder, so keys start with
    // "assets/" like the prefixes the look-ups compare against.
    while (it.hasNext())
        keys.append(root.relativeFilePath(it.next()));
    // Directory iteration has no guaranteed order. Sorting keeps the choice between keys that
    // differ only in case the same from run to run.
    keys.sort();
    return keys;
}

// Yields no keys when the file cannot be opened, is not JSON or is not an object, so callers see a
// failure as an empty index. A non-empty failure text is what marks the first two cases.
QStringList readJsonManifest(const QString& bundle) {
    ManifestState& s = state();
    QFile file(QDir(bundle).filePath(QStringLiteral("AssetManifest.json")));
    std::optional<Json> doc;
    QString failure;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
    } else {
        doc = json::parse(file.readAll());
        if (!doc)
            failure = QStringLiteral("not valid JSON");
    }
    if (!failure.isEmpty()) {
        if (!s.unavailableWarned) {
            s.unavailableWarned = true;
            debugLog(kWarning +
                     QStringLiteral("asset resolution: AssetManifest.json unavailable, using "
                                    "empty asset index: ") +
                     failure);
        }
        return {};
    }
    if (!doc->is_object()) {
        if (!s.shapeWarned) {
            s.shapeWarned = true;
            debugLog(kWarning +
                     QStringLiteral("asset resolution: AssetManifest.json shape unexpected (") +
                     QString::fromLatin1(doc->type_name()) + QLatin1Char(')'));
        }
        return {};
    }
    QStringList keys;
    // Only the member names matter; the values are ignored.
    for (auto it = doc->begin(); it != doc->end(); ++it)
        keys.append(json::toQString(it.key()));
    debugLog(kPuzzle + QStringLiteral("asset resolution: loaded manifest json keys=") +
             QString::number(keys.size()));
    return keys;
}

ManifestState& loadedManifest() {
    ManifestState& s = state();
    if (s.loaded)
        return s;
    // Marked before the work starts, so a failed load is not repeated by each later look-up.
    s.loaded = true;
    const QString bundle = s.bundleFolder.isEmpty() ? defaultBundleFolder() : s.bundleFolder;
    if (auto listed = listPackagedAssets(bundle))
        s.keys = *listed;
    else
        s.keys = readJsonManifest(bundle);
    for (const QString& key : s.keys)
        s.lowerIndex.insert(key.toLower(), key);
    return s;
}

// Expects a fresh copy: the list is replaced, but the set and the index are only added to.
void fill(KeyCopy& copy, const QStringList& keys) {
    copy.keys = keys;
    for (const QString& key : keys) {
        copy.keySet.insert(key);
        copy.lowerIndex.insert(key.toLower(), key);
    }
}

// The shared keys, or when they are empty the bundle read again directly; an empty or failed
// result stays for the run like any other.
const KeyCopy& storyKeys(KeyCopy ManifestState::*which, const char* what, const char* failedWhat) {
    ManifestState& s = loadedManifest();
    KeyCopy& copy = s.*which;
    if (copy.attempted)
        return copy;
    copy.attempted = true;
    const QString name = QString::fromLatin1(what);
    if (!s.keys.isEmpty()) {
        fill(copy, s.keys);
        debugLog(kPuzzle + QStringLiteral("asset resolution: loaded ") + name +
                 QStringLiteral(" with ") + QString::number(copy.keys.size()) +
                 QStringLiteral(" entries"));
        return copy;
    }
    const QString bundle = s.bundleFolder.isEmpty() ? defaultBundleFolder() : s.bundleFolder;
    // Only the folder is listed again here; the JSON manifest is not read a second time.
    if (const auto listed = listPackagedAssets(bundle)) {
        fill(copy, *listed);
        debugLog(kPuzzle + QStringLiteral("asset resolution: fallback runtime ") + name +
                 QStringLiteral(" with ") + QString::number(copy.keys.size()) +
                 QStringLiteral(" entries"));
    } else {
        debugLog(kWarning + QStringLiteral("asset resolution: failed to load ") +
                 QString::fromLatin1(failedWhat) +
                 QStringLiteral(" once, using empty cache: no assets folder in ") + bundle);
    }
    return copy;
}

const KeyCopy& storyManifest() {
    return storyKeys(&ManifestState::manifest, "manifest", "AssetManifest");
}

const KeyCopy& storyAssetList() {
    return storyKeys(&ManifestState::assetList, "asset list", "asset list");
}

QString lastSegment(const QString& key) {
    return key.section(QLatin1Char('/'), -1);
}

// Removes the extension whatever its case: "Fox.SPL" with ".spl" gives "Fox". A name with another
// ending comes back unchanged.
QString withoutExtension(QString name, const QString& ext) {
    if (name.endsWith(ext, Qt::CaseInsensitive))
        name.chop(ext.size());
    return name;
}

void sortByLowerCase(QStringList& names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
}

// Lists the places to look for an asset folder, in order of preference. Paths are cleaned before
// comparison, so two spellings of one place are tried once, at the earlier position.
QStringList candidateFolders(const QString& folder) {
    QStringList out;
    auto add = [&out](const QString& path) {
        const QString clean = QDir::cleanPath(path);
        if (!out.contains(clean))
            out.append(clean);
    };
    auto ancestors = [&](const QString& start) {
        QDir dir(QDir::cleanPath(start));
        // Covers the start folder and at most eleven of its parents.
        for (int i = 0; i < 12; ++i) {
            add(dir.filePath(folder));
            const QString before = dir.absolutePath();
            // At the file system root, going up either fails or leaves the path unchanged; both
            // end the climb.
            if (!dir.cdUp() || dir.absolutePath() == before)
                break;
        }
    };
    const QString cwd = QDir::currentPath();
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : cwd;
    const QString bundle = QString::fromLatin1(kBundleFolderName);
    add(QDir::current().absoluteFilePath(folder));
    add(QDir(cwd).filePath(folder));
    add(QDir(exe).filePath(bundle + QLatin1Char('/') + folder));
    add(QDir(exe).filePath(QStringLiteral("data/") + bundle + QLatin1Char('/') + folder));
    add(QDir(exe).filePath(QStringLiteral("../../Frameworks/App.framework/Resources/") + bundle +
                           QLatin1Char('/') + folder));
    ancestors(cwd);
    ancestors(exe);
    return out;
}

// Returns the stories of the first candidate folder that holds at least one ".spl" file. Folders
// are not merged, and one that exists without stories is passed over.
QMap<QString, StoryFiles> storyFilesFromDisk(const QString& folder) {
    for (const QString& candidate : candidateFolders(folder)) {
        const QDir dir(candidate);
        if (!dir.exists())
            continue;
        const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
        QMap<QString, StoryFiles> stories;
        for (const QFileInfo& spl : files) {
            if (!spl.fileName().endsWith(QLatin1String(".spl"), Qt::CaseInsensitive))
                continue;
            const QString name = withoutExtension(spl.fileName(), QStringLiteral(".spl"));
            StoryFiles entry;
            entry.insert(QStringLiteral("SPL"), QDir::fromNativeSeparators(spl.filePath()));
            for (const char* role : {"TXT", "BGP"}) {
                // Companions are matched in lower case against the same listing: for "Fox.SPL" the
                // wanted name "fox.txt" also finds "FOX.TXT".
                const QString wanted =
                    name.toLower() + QLatin1Char('.') + QString::fromLatin1(role).toLower();
                for (const QFileInfo& other : files) {
                    if (other.fileName().toLower() == wanted) {
                        entry.insert(QString::fromLatin1(role),
                                     QDir::fromNativeSeparators(other.filePath()));
                        break;
                    }
                }
            }
            // A story is kept even without companions, so readers of the map must allow for a
            // missing "TXT" or "BGP".
            stories.insert(name, entry);
        }
        if (!stories.isEmpty()) {
            debugLog(kPuzzle + QStringLiteral("asset resolution: disk fallback loaded ") +
                     QString::number(stories.size()) + QStringLiteral(" stories from ") +
                     candidate);
            return stories;
        }
    }
    return {};
}

// Keys under a folder prefix (compared in lower case) with an extension, mapped to names.
QStringList perceptualNames(const char* prefix, const char* ext) {
    storyAssetList();
    const KeyCopy& s = storyManifest();
    const QString lowerPrefix = QString::fromLatin1(prefix).toLower();
    const QString extension = QString::fromLatin1(ext);
    QStringList names;
    for (const QString& key : s.keys) {
        const QString lower = key.toLower();
        if (lower.startsWith(lowerPrefix) && lower.endsWith(extension))
            names.append(withoutExtension(lastSegment(key), extension));
    }
    return names;
}

} // namespace

// The reset drops keys cached from the previous folder. It must come first because it keeps the
// folder it finds, which the next line then replaces.
void AssetManifestCache::setBundleFolder(QString folder) {
    resetForTests();
    state().bundleFolder = std::move(folder);
}

QString AssetManifestCache::bundleFolder() {
    const ManifestState& s = state();
    return s.bundleFolder.isEmpty() ? defaultBundleFolder() : s.bundleFolder;
}

// Hands out a copy, so a later reset does not change a list the caller already holds.
QCoro::Task<QStringList> AssetManifestCache::assetKeys() {
    QStringList keys = loadedManifest().keys;
    co_return keys;
}

QCoro::Task<QHash<QString, QString>> AssetManifestCache::lowercaseIndex() {
    QHash<QString, QString> index = loadedManifest().lowerIndex;
    co_return index;
}

// The state is overwritten in place, so references taken from it earlier stay valid but see empty
// lists. The folder is saved first because the fresh state would lose it.
void AssetManifestCache::resetForTests() {
    const QString folder = state().bundleFolder;
    state() = ManifestState{};
    state().bundleFolder = folder;
}

namespace StudentAssetUtils {

// Level "3" gives "assets/VLAK3" for Afrikaans in any letter case and "assets/LEVEL3" for every
// other language.
QString storyFolder(const QString& language, const QString& level) {
    return (language.toLower() == QLatin1String("afrikaans") ? QStringLiteral("assets/VLAK")
                                                             : QStringLiteral("assets/LEVEL")) +
           level;
}

// Works in two passes: the first gathers distinct lower-case story names, the second picks the
// first key for each and adds its companions. Only when no story results is the disk searched.
QCoro::Task<QMap<QString, StoryFiles>> getStoryFiles(QString language, QString level) {
    const QString folder = storyFolder(language, level);
    // The closing slash keeps level 1 from also matching keys of level 10.
    const QString prefix = folder + QLatin1Char('/');
    const KeyCopy& list = storyAssetList();
    const KeyCopy& s = storyManifest();
    QStringList names;
    for (const QString& key : s.keys) {
        if (!key.startsWith(prefix) || !key.toLower().endsWith(QLatin1String(".spl")))
            continue;
        // Lower-casing here makes "Fox.spl" and "fox.SPL" count as one story.
        const QString name = withoutExtension(lastSegment(key), QStringLiteral(".spl")).toLower();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    QMap<QString, StoryFiles> stories;
    for (const QString& name : names) {
        // The leading slash demands the whole file name, so "fox" does not pick up "redfox.spl".
        const QString ending = QLatin1Char('/') + name + QStringLiteral(".spl");
        QString spl;
        for (const QString& key : s.keys) {
            if (key.startsWith(prefix) && key.toLower().endsWith(ending)) {
                spl = key;
                break;
            }
        }
        if (spl.isEmpty())
            continue;
        // The map key takes its spelling from the chosen file, not from the lower-cased name used
        // for matching.
        const QString story = withoutExtension(lastSegment(spl), QStringLiteral(".SPL"));
        StoryFiles entry;
        entry.insert(QStringLiteral("SPL"), spl);
        for (const char* role : {"TXT", "BGP"}) {
            // For "Fox" in level 3 this tries "assets/LEVEL3/Fox.TXT" exactly, then any key equal
            // to it in lower case. The companion is sought directly in the level folder, even if
            // the ".spl" file lies deeper.
            const QString exact = prefix + story + QLatin1Char('.') + QString::fromLatin1(role);
            if (s.keySet.contains(exact))
                entry.insert(QString::fromLatin1(role), exact);
            else if (const auto it = list.lowerIndex.constFind(exact.toLower());
                     it != list.lowerIndex.cend())
                entry.insert(QString::fromLatin1(role), *it);
        }
        stories.insert(story, entry);
    }
    if (stories.isEmpty())
        stories = storyFilesFromDisk(folder);
    co_return stories;
}

QCoro::Task<QStringList> getPerceptReadingStories() {
    QStringList names;
    for (const QString& name : perceptualNames("assets/PERSEP/Preading", ".txt")) {
        // Upper case serves the comparison only; the name is returned as its file spells it.
        const QString upper = name.toUpper();
        if (upper == QLatin1String("ML51") || upper == QLatin1String("ML52") ||
            upper == QLatin1String("ML53"))
            names.append(name);
    }
    sortByLowerCase(names);
    co_return names;
}

QCoro::Task<QStringList> getPerceptSpellingStories() {
    QStringList names = perceptualNames("assets/PERSEP/Pspelling", ".spl");
    sortByLowerCase(names);
    co_return names;
}

QCoro::Task<QStringList> getPerceptSpellingAdvStories(QString language) {
    const QString start = language.toLower() == QLatin1String("afrikaans") ? QStringLiteral("DA")
                                                                           : QStringLiteral("DE");
    QStringList names;
    // The start is compared in upper case, so a file named "de1.spl" counts for the non-Afrikaans
    // list.
    for (const QString& name : perceptualNames("assets/PERSEP/Pspelling", ".spl"))
        if (!name.isEmpty() && name.toUpper().startsWith(start))
            names.append(name);
    sortByLowerCase(names);
    co_return names;
}

} // namespace StudentAssetUtils

QCoro::Task<StudentLessonDefaults> StudentLessonDefaults::resolve(QString language, QString level) {
    StudentLessonDefaults defaults;
    // Stays in place when the reading list is empty or cannot be read.
    defaults.perceptReading = QStringLiteral("ML51");
    try {
        auto filesTask = StudentAssetUtils::getStoryFiles(language, level);
        const auto files = co_await std::move(filesTask);
        QStringList names = files.keys();
        // The map orders its keys by case, putting "Zoo" before "apple"; sorting again makes
        // "apple" the default.
        sortByLowerCase(names);
        if (!names.isEmpty())
            defaults.story = names.first();
    } catch (const std::exception& e) {
        debugLog(kWarning + QStringLiteral("lesson defaults: stories unreadable: ") +
                 QString::fromUtf8(e.what()));
    }
    // Kept apart from the story look-up, so a failure there still leaves these defaults to be
    // filled. If a later list throws, values already set from earlier ones remain.
    try {
        auto readingTask = StudentAssetUtils::getPerceptReadingStories();
        const QStringList reading = co_await std::move(readingTask);
        if (!reading.isEmpty())
            defaults.perceptReading = reading.first();
        auto spellingTask = StudentAssetUtils::getPerceptSpellingStories();
        const QStringList spelling = co_await std::move(spellingTask);
        if (!spelling.isEmpty())
            defaults.perceptSpelling = spelling.first();
        auto advTask = StudentAssetUtils::getPerceptSpellingAdvStories(language);
        const QStringList adv = co_await std::move(advTask);
        if (!adv.isEmpty())
            defaults.perceptSpellingAdv = adv.first();
    } catch (const std::exception& e) {
        debugLog(kWarning + QStringLiteral("lesson defaults: perceptual lists unreadable: ") +
                 QString::fromUtf8(e.what()));
    }
    co_return defaults;
}

} // namespace tessaly::utils
