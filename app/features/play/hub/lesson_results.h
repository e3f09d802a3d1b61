#pragma once

#include "app/core/json.h"
#include "app/db_helper/lesson_award.h"
#include "app/db_helper/result_row.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace tessaly::play {

// What a lesson's results are built from: the completion's values, the session's stored rows
// and scores, and the lesson settings the rows name.
struct LessonResultInputs {
    QString slug;
    QString sessionId;
    QString story; // empty when the lesson has none
    QString storyLabel;
    QString level;
    QString language;
    QString studentName;
    QDateTime now;
    QString completedAt; // now, ISO-8601 local
    bool allComplete = false;
    QList<int> requiredIndices;
    QList<bool> done;
    QStringList lessonSections; // section ids in canonical order
    QList<db::LessonSectionScore> scores;
    QList<db::ResultRow> sessionRows; // the session's stored rows, newest first
    std::optional<qint64> readingWpm;
    std::optional<qint64> perceptReadingWpm;
    double lessonAccuracy = 0;
    std::optional<double> previousAccuracy;
    qint64 xpEarned = 0;
    qint64 settledRazurUnits = 0;
    int pendingSections = 0;
    bool homeLesson = false;
    bool classLesson = false;
    bool buildReportRows = false; // the learner has a slug
    qint64 spellingMs = 0;
    qint64 perceptSpellingMs = 0;
    qint64 perceptSpellingAdvMs = 0;
    std::optional<QString> perceptReadingStory;
    std::optional<QString> perceptSpellingFile;
    std::optional<QString> perceptSpellingAdvFile;
    QString ticketGroup;
    QString ticketType;
    QHash<QString, QVariantMap> sectionReviewDetails;
};

// A lesson's results: what is stored, what goes to the centre and what the overlay lists.
struct LessonResults {
    Json sectionScores =
        Json::array(); // {"type","totalQuestions","correctAnswers","accuracyPercent"}
    Json sectionStatus = Json::array();
    db::ResultRow metadata;          // the lesson history only
    QList<db::ResultRow> reportRows; // each with the lesson history
    Json payload = Json::object();
};

// The section score map of a score.
Json sectionScoreMap(const db::LessonSectionScore& score);
// The score maps keyed by type, trimmed and lower-cased; a later score of a key wins.
QHash<QString, Json> scoreMapByType(const Json& sectionScores);
// The section status list of a lesson, one entry per required section.
Json sectionStatusList(const QList<int>& requiredIndices, const QList<bool>& done,
                       const Json& sectionScores);
// The story a result type's row names.
QString storyForType(const QString& type, const LessonResultInputs& in);
// The lesson's "lesson_done" row and one row per section score.
QList<db::ResultRow> buildReportRows(const LessonResultInputs& in);
// The accuracy of the first score of exactly this type, 0 when none.
double actualAccuracy(const QList<db::LessonSectionScore>& scores, const QString& type);
// Everything at once: scores, status list, metadata, rows with the metadata and the payload.
LessonResults buildLessonResults(const LessonResultInputs& in);

// The copy of the payload sent with a home lesson's completion.
struct HomeResultContext {
    qint64 durationSeconds = 0;
    QString day;
    QString slot;
    QString franchiseSlug;
};
Json homeResult(const Json& payload, const HomeResultContext& context);

// "Comprehension", "Perceptual Spelling Adv", "Eye Kinetics", ...
QString lessonSectionLabel(const QString& type);
// "new baseline", "no gain" or "+N%".
QString formatImprovementLabel(std::optional<double> previous, double accuracy);
// "First Lesson" for "FIRST_LESSON"; unknown codes as they are.
QString achievementName(const QString& code);

// The stories that come with the application for a language and level, from the bundle's keys:
// "assets/LEVEL<n>/**.spl" ("assets/VLAK<n>/" for Afrikaans), slugs in capitals, sorted.
QStringList assetStorySlugs(const QStringList& assetKeys, const QString& language, int level);
// Centre stories first (in their order), then asset stories, each slug once ignoring case.
QStringList mergeStorySlugs(const QStringList& centre, const QStringList& assets);

// A percentage held within 0 to 100.
double clampPercent(double value);

} // namespace tessaly::play
