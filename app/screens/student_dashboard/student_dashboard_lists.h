#pragma once

#include "app/features/student_dashboard/state/student_dashboard_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::stories {
class CentreStoryRepo;
}

namespace tessaly::screens {

// One story's files by role ("TXT", "BGP", "SPL") with its "LABEL" and, for a centre story,
// "DISPLAY".
using StoryEntry = QMap<QString, QString>;

// Story key to entry, in the order the entries were added.
class StoryFileMap {
public:
    void add(const QString& key, StoryEntry entry);
    bool contains(const QString& key) const;
    const StoryEntry* find(const QString& key) const;
    QStringList keys() const;
    bool isEmpty() const { return items_.isEmpty(); }
    int size() const { return int(items_.size()); }
    const QList<QPair<QString, StoryEntry>>& items() const { return items_; }

private:
    QList<QPair<QString, StoryEntry>> items_;
};

// The built-in stories of a language and level among the packaged asset keys only: every story
// with a spelling list in "assets/VLAK<level>" (Afrikaans) or "assets/LEVEL<level>", with its
// text and question files where they exist, in manifest order.
StoryFileMap builtInStoryFiles(const QStringList& assetKeys, const QString& language,
                               const QString& level);
QCoro::Task<StoryFileMap> getAllStoryFiles(QString language, QString level);

// The centre's stories of the language and level first (" (Centre)" shown after their names;
// one without its text or question file left out), then the built-in ones by key; a centre story
// replaces the built-in one with its key. A failing listing leaves only the built-in stories.
QCoro::Task<StoryFileMap> mergeCentreStories(StoryFileMap builtIn,
                                             const stories::CentreStoryRepo* centreStories,
                                             QString franchiseId, QString language, QString level);

// The perceptual reading texts ML51 to ML53, the perceptual spelling lists and a language's
// sight-word lists ("DE…" English, "DA…" Afrikaans) among the asset keys, in manifest order.
QStringList perceptReadingStories(const QStringList& assetKeys);
QStringList perceptSpellingStories(const QStringList& assetKeys);
QStringList sightWordLists(const QStringList& assetKeys, const QString& language);

// A sight-word list carried to the other language: "DE4" becomes "DA4" for Afrikaans; a name
// of neither kind becomes the language's first list.
QString mapSightWordsFileForLanguage(const std::optional<QString>& file, const QString& language);

// The story the dashboard shows as chosen in the map: the state's story, a stored story code,
// a label matching a key, label or display text; else the first key; none for an empty map.
std::optional<QString>
resolveEffectiveReadingStory(const StoryFileMap& stories,
                             const student_dashboard::StudentDashboardState& state);

} // namespace tessaly::screens
