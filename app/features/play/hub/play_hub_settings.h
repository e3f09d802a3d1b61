#pragma once

#include "app/db_helper/learner_row.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace tessaly::play {

// The lesson settings the hub plays with, resolved from the learner row, the selected files,
// the launch overrides and the narration settings. Fields start at the hub's initial values.
struct PlayHubSettings {
    QString language;
    QString level;
    std::optional<QString> story;
    std::optional<QString> storyLabel;
    QString readingMode = QStringLiteral("full");
    std::optional<QString> txtPath;
    std::optional<QString> bgpPath;
    std::optional<QString> splPath;
    qint64 readingWpm = 0;
    qint64 perceptReadingWpm = 0;
    qint64 spellingMs = 0;
    qint64 perceptSpellingMs = 0;
    qint64 perceptSpellingAdvMs = 0;
    qint64 practiceSpellingMs = 0;
    std::optional<QString> perceptReadingStory;
    std::optional<QString> perceptSpellingFile;
    std::optional<QString> perceptSpellingAdvFile;
    QString ticketGroup = QStringLiteral("1");
    qint64 ticketSpeedMs = 2000;
    QString ticketType = QStringLiteral("words");
    bool ticketSelected = false;
    bool narrationEnabled = false;
    QString narrationLanguage = QStringLiteral("en-ZA");
    qint64 preferredWpm = 120;

    // The lesson's context, read by the rules above.
    bool isDoAtHome = false;
    std::optional<QString> franchiseId;
    std::optional<QString> assignmentDay;
    std::optional<QString> assignmentId;
    std::optional<QString> assignmentSlot;

    // A non-empty trimmed assignment id makes a home lesson.
    bool isHomeLesson() const;
    // The story label when non-empty, else the story slug, else "Not set".
    QString displayStory() const;
};

// Value helpers: they never fail; a value they cannot read gives the fallback.
bool playTruthy(const QVariant& value);
qint64 parseIntWithFallback(const QVariant& value, qint64 fallback);
std::optional<QString> firstNonEmptyString(const QVariantList& values);
QString stringOrFallback(const QVariantList& values, const QString& fallback);
std::optional<QString> normalizeReadingModeOrNull(const QVariant& value);
QString normalizeReadingMode(const QVariant& value,
                             const QString& fallback = QStringLiteral("full"));
QString normalizePerceptReadingStory(const QVariant& value);

// Story, level and list names end up in asset paths; one with "..", "/" or "\" is refused.
bool isSafeLessonAssetName(const QString& name);

// Where a file named by the launch overrides may lie: the canonical path of an existing file
// inside `root` (after links are followed), else none. An empty root accepts nothing.
std::optional<QString> lessonFileInside(const QString& path, const QString& root);

// The resolution from the learner of an online lesson.
void applyOnlineLessonSettings(PlayHubSettings& s, const db::LearnerRow& student);
// The resolution of a lesson that is not online; `routeArguments` are the raw route arguments
// when they are a map.
void applyOfflineLessonSettings(PlayHubSettings& s, const db::LearnerRow& student,
                                const std::optional<QVariantMap>& routeArguments);
// The learner's selected files fill what the learner leaves unset; rows are those of the
// features "percept_spelling_adv" and "ticket_settings".
void applySelectedFiles(PlayHubSettings& s, const db::LearnerRow& student,
                        const std::optional<QVariantMap>& sightWords,
                        const std::optional<QVariantMap>& ticket);
// The launch overrides; writes some values into the learner too. The files they name are
// taken only from inside `centreStoryRoot`.
void applyLessonOverrides(PlayHubSettings& s, db::LearnerRow& student, const QVariantMap& overrides,
                          const QString& centreStoryRoot);

struct NarrationBase {
    bool enabled = false;
    QString language = QStringLiteral("en-ZA");
    qint64 preferredWpm = 120;
};
// The narration fields from the overrides, else the learner, else the base.
void applyNarrationSettings(PlayHubSettings& s, const db::LearnerRow& student,
                            const QVariantMap& overrides, const NarrationBase& base);

// What the hub's details show of the learner's last lessons. The look-ups add these beside the
// columns under several spellings; each is the first with text (not "null"), else empty.
struct LearnerLessonHistory {
    QString eyeProgram;
    QString eyeLastLogged;
    QString perceptReadingFile;
    QString perceptReadingScore;
    QString perceptSpellingFile;
    QString perceptSpellingScore;
    QString writingLastLogged;
    QString spellingScore;
    QString readingScore;
    QString comprehensionScore;
    QString kitoFile;

    static LearnerLessonHistory of(const db::LearnerRow& learner);
};

// The overrides with their nested "lessonOverrides" map underneath.
QVariantMap flattenedOverrides(const QVariantMap& overrides);

} // namespace tessaly::play
