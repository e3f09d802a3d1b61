#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::stories {

// One comprehension question of a centre story.
struct CentreStoryQuestion {
    QString prompt;
    QStringList options; // in display order
    int correctIndex = 0;
    std::optional<QString> explanation;

    bool operator==(const CentreStoryQuestion&) const = default;
};

namespace review_status {
inline const QString localOnly = QStringLiteral("local_only");
inline const QString needsSuperReview = QStringLiteral("needs_super_review");
inline const QString deleted = QStringLiteral("deleted");
} // namespace review_status

// The meta record of a centre's own story, kept beside its files and in its cloud copy.
struct CentreStoryMeta {
    QString slug;
    QString name;
    QString language = QStringLiteral("EN");
    QString level = QStringLiteral("1");
    QString grade;
    QDateTime createdAt;
    QDateTime updatedAt;
    QStringList spellingWords;
    std::optional<QString> sourceStorySlug;
    bool isBuiltInOverride = false;
    QString changeSummary;
    QString changeDetails;
    QString lastEditedBy;
    QString lastEditedByName;
    QString lastEditedByRole;
    QString reviewStatus = review_status::localOnly;

    bool operator==(const CentreStoryMeta&) const = default;
};

// One centre story as the device (or a newer cloud copy) has it.
struct CentreStoryLoad {
    CentreStoryMeta meta;
    QString txtPath;
    QString bgpPath;
    QString storyText;
    QString bgpContent;                   // empty when the question file could not be read
    QList<CentreStoryQuestion> questions; // those of the meta record
    std::optional<QString> splPath;       // none when there is no spelling file
    QStringList spellingWords;
};

// Who saves a story and why.
struct CentreStorySaveAudit {
    QString editorId;
    QString editorName;
    QString editorRole;
    QString changeNote;
    std::optional<QString> sourceStorySlug;
    bool isBuiltInOverride = false;
    bool requestSuperUserReview = false;
};

// What a save did beyond this device.
struct CentreStorySaved {
    QString slug;
    // The cloud copy was written, so the centre's other devices see the story.
    bool sharedWithCentre = false;
    // False when the save had a change to report and its review event did not reach the cloud.
    bool reviewSent = true;
};

// What a deletion reached beyond this device.
struct CentreStoryDeleted {
    // The centre's cloud copy is gone; otherwise the next listing that reaches the cloud shows
    // the story again.
    bool removedFromCentre = false;
    // The deletion's review event reached the cloud.
    bool reviewSent = false;
};

// What the story editor hands back to the story builder after a save.
struct StoryBuilderSaveResult {
    QString language;
    QString level;
};

// Date-times as the story records write them: local times without a zone, others in UTC with
// a final "Z"; milliseconds always.
QString storyTimeText(const QDateTime& time);
// An ISO 8601 text; invalid when it does not parse.
QDateTime parseStoryTime(const QString& text);

} // namespace tessaly::stories
