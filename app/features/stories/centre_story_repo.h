#pragma once

#include "app/core/errors.h"
#include "app/features/stories/centre_story_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::contract {
class TessalyFirestoreStore;
}

namespace tessaly::stories {

// A centre, level or slug that cannot name a story folder or file.
class StoryPathError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// Everything a save needs, named.
struct CentreStorySaveRequest {
    CentreStorySaveAudit audit;
    QString bgpContent;
    QString franchiseId;
    CentreStoryMeta meta;
    QList<CentreStoryQuestion> questions;
    QStringList spellingWords;
    QString storyText;
};

// The centre's own stories, kept as files under the documents folder
// (CENTRE_STORIES/<franchise>/<EN|AF>/<level>/<slug>.{TXT,BGP,SPL,JSON}, a revision history in
// CENTRE_STORIES/<franchise>/_history) and mirrored to the cloud as the centre's story
// overrides. It keeps nothing between calls. The cloud never fails an operation: each of its
// reads is given up after the deadline, and with no cloud everything acts on this device.
//
// Every part of a path that comes from outside is checked first: a slug is ASCII letters,
// digits and underscores, a level one or two digits, a centre id a single folder name; a cloud
// copy that fails the check counts as absent.
class CentreStoryRepo {
public:
    struct Options {
        QString documentsFolder; // the user's documents folder in the product
        std::shared_ptr<contract::TessalyFirestoreStore> cloud; // null: this device only
        std::chrono::milliseconds cloudDeadline{3000};
        std::function<QDateTime()> clock; // empty: the local clock
    };

    explicit CentreStoryRepo(QString documentsFolder);
    explicit CentreStoryRepo(Options options);

    // The folder every centre's stories lie under; empty without a documents folder.
    QString root() const;
    // "AF" for a language beginning with "afr" (any case), else "EN".
    static QString languageCode(const QString& language);
    // The story folder of a language and level; none when a part fails the checks.
    std::optional<QString> storyDir(const QString& franchiseId, const QString& language,
                                    const QString& level) const;
    // Whether the centre id can name its folder here.
    bool acceptsCentre(const QString& franchiseId) const {
        return franchiseDir(franchiseId).has_value();
    }

    // Runs of anything but ASCII letters and digits become one underscore, the ends lose
    // theirs, the rest is upper-cased; nothing left gives "story_" and the clock's milliseconds.
    QString sanitizeSlug(const QString& text) const;
    // "<CENTRE>_L<level>_<NAME>", each part sanitised.
    QString generateSlug(const QString& franchiseId, const QString& level,
                         const QString& storyName) const;

    // The story from this device, or from its cloud copy when that is strictly newer (then
    // written to this device first); none when neither has it. A broken local story is logged
    // and counts as absent.
    QCoro::Task<std::optional<CentreStoryLoad>> loadStory(QString franchiseId, QString language,
                                                          QString level, QString storySlug) const;
    // The stories of a language and level, on this device and in the cloud: one per slug in
    // capitals (the newest; the device's on equal times), newest first. Writes nothing.
    QCoro::Task<QList<CentreStoryMeta>> listStories(QString franchiseId, QString language,
                                                    QString level) const;
    // Slug to name of every story of the centre, over all languages and levels; the cloud's
    // names win.
    QCoro::Task<QMap<QString, QString>> listAllStoryLabels(QString franchiseId) const;
    // The "TXT", "BGP", "JSON" and "SPL" paths of a listed story, brought from the cloud when
    // its text or question file is missing here. A missing spelling list is written from the
    // record's words. Fails with "Missing files for " and the slug.
    QCoro::Task<QMap<QString, QString>> getStoryPaths(QString franchiseId,
                                                      CentreStoryMeta meta) const;
    // Writes the four files and sends the cloud copy; a changed story also gets a history
    // entry and a review event. File system failures reach the caller.
    QCoro::Task<CentreStorySaved> saveStory(CentreStorySaveRequest request) const;
    // Removes the story's four files and its cloud copy, and records the deletion in the
    // history and as a review event. Says which of the cloud's parts were done: nothing is
    // queued for later.
    QCoro::Task<CentreStoryDeleted> deleteStory(QString franchiseId, CentreStoryMeta meta) const;

private:
    struct Files;
    QDateTime now() const;
    std::optional<QString> franchiseDir(const QString& franchiseId) const;
    QString historyDir(const QString& franchiseId) const;
    QCoro::Task<std::optional<CentreStoryLoad>> loadLocal(QString franchiseId, QString language,
                                                          QString level, QString slug) const;
    QCoro::Task<std::optional<CentreStoryLoad>> materialize(QString franchiseId,
                                                            CentreStoryLoad remote) const;
    void writeLocalStoryFiles(const QString& franchiseId, const CentreStoryLoad& story) const;
    void writeRevisionHistory(const QString& franchiseId, const CentreStoryLoad& story) const;

    Options options_;
};

} // namespace tessaly::stories
