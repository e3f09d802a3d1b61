/*
 * Turns packaged asset paths into story maps and name lists, and settles which story of a map
 * counts as chosen. getAllStoryFiles hands the manifest's keys to builtInStoryFiles; a map of that
 * kind goes into mergeCentreStories, and resolveEffectiveReadingStory picks a key from one. The
 * file functions work on path strings alone and open nothing. Order carries meaning throughout: a
 * StoryFileMap keeps insertion order, and its first key is the last-resort choice.
 */
#include "app/screens/student_dashboard/student_dashboard_lists.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/student_rows.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/utils/dropdown_safe.h"
#include "app/utils/student_asset_utils.h"

#include <QSet>
#include <algorithm>

namespace tessaly::screens {

namespace {

QString lastSegment(const QString& path) {
    return path.section(u'/', -1);
}

// The comparison mode decides only whether the suffix is cut; the rest of the name keeps its case.
// "Lion.spl" without ".SPL" is "Lion" when case is ignored and unchanged when it is not.
QString withoutSuffix(const QString& name, const QString& suffix, Qt::CaseSensitivity cs) {
    return name.endsWith(suffix, cs) ? name.left(name.size() - suffix.size()) : name;
}

} // namespace

// A key already present keeps its position and gets the new entry, so keys stay unique. Keys are
// compared with their case: "Lion" and "lion" are two entries.
void StoryFileMap::add(const QString& key, StoryEntry entry) {
    for (auto& item : items_) {
        if (item.first == key) {
            item.second = std::move(entry);
            return;
        }
    }
    items_.append({key, std::move(entry)});
}

bool StoryFileMap::contains(const QString& key) const {
    return find(key) != nullptr;
}

// The pointer leads into items_, so it must not be kept across a later add() or beyond the map's
// life.
const StoryEntry* StoryFileMap::find(const QString& key) const {
    for (const auto& item : items_) {
        if (item.first == key)
            return &item.second;
    }
    return nullptr;
}

QStringList StoryFileMap::keys() const {
    QStringList out;
    for (const auto& item : items_)
        out.append(item.first);
    return out;
}

StoryFileMap builtInStoryFiles(const QStringList& assetKeys, const QString& language,
                               const QString& level) {
    // Any language other than Afrikaans, an empty one included, falls to the LEVEL folders.
    const QString word =
        language.toLower() == u"afrikaans" ? QStringLiteral("VLAK") : QStringLiteral("LEVEL");
    const QString folder = QStringLiteral("assets/") + word + level;
    // The closing slash keeps levels apart: "assets/LEVEL1/" does not match a path in
    // "assets/LEVEL10/".
    const QString prefix = folder + u'/';
    const QSet<QString> present(assetKeys.cbegin(), assetKeys.cend());
    QStringList stems;
    for (const QString& path : assetKeys) {
        if (!path.startsWith(prefix) || !path.toLower().endsWith(QStringLiteral(".spl")))
            continue;
        // Stems are lower-cased so that "Lion.SPL" and "lion.spl" make one story. A list rather
        // than a set holds them, which preserves the manifest order.
        const QString stem =
            withoutSuffix(lastSegment(path), QStringLiteral(".spl"), Qt::CaseInsensitive).toLower();
        if (!stems.contains(stem))
            stems.append(stem);
    }
    StoryFileMap map;
    for (const QString& stem : stems) {
        // The leading slash forces a match of the whole file name; without it the stem "ion" would
        // also find "lion.spl". The first matching path wins, and its own spelling becomes the
        // story's key.
        const QString tail = u'/' + stem + QStringLiteral(".spl");
        QString spl;
        for (const QString& path : assetKeys) {
            if (path.startsWith(prefix) && path.toLower().endsWith(tail)) {
                spl = path;
                break;
            }
        }
        if (spl.isEmpty())
            continue;
        const QString key =
            withoutSuffix(lastSegment(spl), QStringLiteral(".SPL"), Qt::CaseInsensitive);
        StoryEntry entry;
        // Tries the key as spelled with the upper-case extension, then everything in lower case:
        // for "Lion" first "Lion.TXT", then "lion.txt". The lookup in the set is case-sensitive,
        // so no other spelling is found.
        const auto pick = [&](const char* upper, const char* lower) -> QString {
            const QString a = prefix + key + QLatin1String(upper);
            if (present.contains(a))
                return a;
            const QString b = prefix + key.toLower() + QLatin1String(lower);
            return present.contains(b) ? b : QString();
        };
        const QString txt = pick(".TXT", ".txt");
        const QString bgp = pick(".BGP", ".bgp");
        // A missing file leaves its role out instead of storing an empty path, so contains() on
        // the entry tells whether the file exists.
        if (!txt.isEmpty())
            entry.insert(QStringLiteral("TXT"), txt);
        if (!bgp.isEmpty())
            entry.insert(QStringLiteral("BGP"), bgp);
        entry.insert(QStringLiteral("SPL"), spl);
        map.add(key, entry);
    }
    return map;
}

// The strings are taken by value because they are read after the wait, when a caller's own strings
// may be gone.
QCoro::Task<StoryFileMap> getAllStoryFiles(QString language, QString level) {
    auto read = utils::AssetManifestCache::assetKeys();
    const QStringList keys = co_await std::move(read);
    StoryFileMap map = builtInStoryFiles(keys, language, level);
    co_return map;
}

// The repository is used again after each wait, so it must outlive the task; the other arguments
// are the coroutine's own copies.
QCoro::Task<StoryFileMap> mergeCentreStories(StoryFileMap builtIn,
                                             const stories::CentreStoryRepo* centreStories,
                                             QString franchiseId, QString language, QString level) {
    StoryFileMap merged;
    if (!franchiseId.isEmpty() && centreStories) {
        try {
            auto list = centreStories->listStories(franchiseId, language, level);
            const QList<stories::CentreStoryMeta> metas = co_await std::move(list);
            for (const stories::CentreStoryMeta& meta : metas) {
                // The inner try confines a failure to one story, and the loop goes on with the
                // next. The outer one catches a failed listing.
                try {
                    auto find = centreStories->getStoryPaths(franchiseId, meta);
                    const QMap<QString, QString> paths = co_await std::move(find);
                    if (!paths.contains(QStringLiteral("TXT")) ||
                        !paths.contains(QStringLiteral("BGP")))
                        continue;
                    StoryEntry entry;
                    entry.insert(QStringLiteral("TXT"), paths.value(QStringLiteral("TXT")));
                    entry.insert(QStringLiteral("BGP"), paths.value(QStringLiteral("BGP")));
                    // A centre story may lack its spelling list, whereas a built-in story is found
                    // only through one.
                    if (paths.contains(QStringLiteral("SPL")))
                        entry.insert(QStringLiteral("SPL"), paths.value(QStringLiteral("SPL")));
                    entry.insert(QStringLiteral("LABEL"), meta.name);
                    entry.insert(QStringLiteral("DISPLAY"),
                                 meta.name + QStringLiteral(" (Centre)"));
                    merged.add(meta.slug, entry);
                } catch (...) {
                    debugLog(QStringLiteral("Skipping ") + meta.slug + QStringLiteral(": ") +
                             logErrorText(std::current_exception()));
                }
            }
        } catch (...) {
            debugLog(QStringLiteral("Centre stories could not be listed: ") +
                     logErrorText(std::current_exception()));
        }
    }
    // Sorts a copy of the items. The order is by character code, so "Zebra" comes before "apple".
    QList<QPair<QString, StoryEntry>> sorted = builtIn.items();
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, entry] : sorted) {
        // builtInStoryFiles sets no label, so the key serves as one.
        if (!entry.contains(QStringLiteral("LABEL")))
            entry.insert(QStringLiteral("LABEL"), key);
        // Without this test add() would overwrite the centre's entry. The match is case-sensitive:
        // a centre slug "lion" leaves a built-in "Lion" in the list beside it.
        if (!merged.contains(key))
            merged.add(key, entry);
    }
    co_return merged;
}

QStringList perceptReadingStories(const QStringList& assetKeys) {
    QStringList out;
    for (const QString& path : assetKeys) {
        if (!path.startsWith(QStringLiteral("assets/PERSEP/Preading")) ||
            !path.endsWith(QStringLiteral(".TXT"), Qt::CaseInsensitive))
            continue;
        // Only the upper-case suffix is removed, so "ml51.txt" is no "ML51".
        const QString name =
            withoutSuffix(lastSegment(path), QStringLiteral(".TXT"), Qt::CaseSensitive);
        const QString upper = name.toUpper();
        // Case is ignored for the test only; the name goes out as the file spells it, so
        // "ml51.TXT" gives "ml51".
        if (upper == u"ML51" || upper == u"ML52" || upper == u"ML53")
            out.append(name);
    }
    return out;
}

// The extension is recognised in any case but removed only in upper case: "DE4.SPL" is listed as
// "DE4", "DE4.spl" with its extension.
QStringList perceptSpellingStories(const QStringList& assetKeys) {
    QStringList out;
    for (const QString& path : assetKeys) {
        if (path.startsWith(QStringLiteral("assets/PERSEP/Pspelling")) &&
            path.endsWith(QStringLiteral(".SPL"), Qt::CaseInsensitive))
            out.append(withoutSuffix(lastSegment(path), QStringLiteral(".SPL"), Qt::CaseSensitive));
    }
    return out;
}

QStringList sightWordLists(const QStringList& assetKeys, const QString& language) {
    const QString prefix =
        language.toLower() == u"afrikaans" ? QStringLiteral("DA") : QStringLiteral("DE");
    QStringList out;
    for (const QString& name : perceptSpellingStories(assetKeys)) {
        if (!name.isEmpty() && name.toUpper().startsWith(prefix))
            out.append(name);
    }
    return out;
}

QString mapSightWordsFileForLanguage(const std::optional<QString>& file, const QString& language) {
    const QString target =
        language.toLower() == u"afrikaans" ? QStringLiteral("DA") : QStringLiteral("DE");
    // A missing file becomes an empty name, which has neither prefix and so ends as the first
    // list, "DE1" or "DA1". Upper-casing lets "da12" match and become "DE12" for English.
    const QString name = file.value_or(QString()).toUpper();
    if (name.startsWith(QStringLiteral("DE")) || name.startsWith(QStringLiteral("DA")))
        return target + name.mid(2);
    return target + QStringLiteral("1");
}

std::optional<QString>
resolveEffectiveReadingStory(const StoryFileMap& stories,
                             const student_dashboard::StudentDashboardState& state) {
    using utils::DropdownSafe::normalizeKey;
    // Keeps the first key of each normalized form, so the selected story can match one key at
    // most. Keys that normalize to nothing are left out here, but the label search and the final
    // fallback still see them.
    QStringList keys;
    QSet<QString> seen;
    for (const QString& key : stories.keys()) {
        const QString norm = normalizeKey(key);
        if (norm.isEmpty() || seen.contains(norm))
            continue;
        seen.insert(norm);
        keys.append(key);
    }
    if (state.selectedStory) {
        const QString wanted = normalizeKey(*state.selectedStory);
        QStringList matches;
        for (const QString& key : keys) {
            if (!wanted.isEmpty() && normalizeKey(key) == wanted)
                matches.append(key);
        }
        // A selection the map does not hold falls through to the stored codes, so a result is
        // always one of the map's keys.
        if (matches.size() == 1)
            return matches.first();
    }
    const QVariantMap& s = state.student;
    for (const char* column :
         {"online_story", "story_slug", "online_story_slug", "last_story_slug"}) {
        // The stored value is normalized but the keys are not, so a key is found here only if it
        // equals the normalized code exactly.
        const QString code = db::normalizeStorySlug(s.value(QLatin1String(column)).toString());
        if (!code.isEmpty() && keys.contains(code))
            return code;
    }
    QStringList labels;
    // The label from the state comes before the stored ones. The outer loop runs over labels, so
    // an earlier label wins over a later one wherever its story stands in the map.
    labels.append(state.selectedStoryLabel.value_or(QString()));
    for (const char* column : {"online_story_label", "online_story_name", "story_name"})
        labels.append(s.value(QLatin1String(column)).toString());
    for (const QString& given : labels) {
        const QString candidate = given.trimmed();
        if (candidate.isEmpty())
            continue;
        for (const auto& [key, entry] : stories.items()) {
            const auto matches = [&candidate](const QString& value) {
                const QString v = value.trimmed();
                return !v.isEmpty() && v == candidate;
            };
            if (matches(key) || matches(entry.value(QStringLiteral("LABEL"))) ||
                matches(entry.value(QStringLiteral("DISPLAY"))))
                return key;
        }
    }
    // first() must not be called on an empty list.
    if (stories.isEmpty())
        return std::nullopt;
    return stories.keys().first();
}

} // namespace tessaly::screens
