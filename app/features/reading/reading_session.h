#pragma once

#include "app/db_helper/learner_row.h"
#include "app/db_helper/result_row.h"
#include "app/features/evaluation/models/evaluation_report.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/reading/reading_pacer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::reading {

// A value that is there and not null.
bool isPresent(const QVariantMap& map, const QString& key);
// The value as text; none when absent or null.
std::optional<QString> textOf(const QVariantMap& map, const QString& key);

// What the paced reading screen reads of its route arguments, once.
struct ReadingArguments {
    QVariantMap args;
    // Without a story nothing else is read: no learner, mode or pace.
    bool hasStory = false;
    QString story;
    std::optional<db::LearnerRow> student;
    std::optional<QString> studentSlug;
    std::optional<QString> sessionId;
    std::optional<QString> storyLabel;
    std::optional<QString> txtPath;
    std::optional<QString> bgpPath;
    bool wordByWord = true;
    bool lineByLine = false;
    qint64 wpm = 0;
    QString language = QStringLiteral("eng");
    QString level = QStringLiteral("1");
    bool isEvaluation = false;
    // The story's folder and its asset path ("assets/LEVEL3/ABC.TXT").
    QString folder;
    QString storyPath;

    static ReadingArguments read(const QVariantMap& arguments);

    bool manualTest() const { return hasStory && wpm == 0 && !wordByWord && !lineByLine; }
    ReadingMode mode() const;
    // "Word", "Line" or "Full", as the learner settings keep it.
    QString readingMethod() const;
    // The finished panel's language: the arguments' language, else the learner's.
    bool afrikaansPanel() const;
    // The level as a whole number, else the grade, else 1.
    int evaluationLevelUsed() const;
    // The label, else the arguments' label, else the story; untrimmed.
    QString resolvedStoryLabel() const;
    // The learner's slug, else the arguments' student_slug; trimmed, empty when none.
    QString resolvedSlug() const;
};

// The reading row: the pace (or measured speed) as score and reading speed.
db::ResultRow readingResultRow(const ReadingArguments& a, const QString& slug, qint64 wpm,
                               const QDateTime& now);
inline const QStringList kReadingResultTypes{QStringLiteral("reading"),
                                             QStringLiteral("reading_test")};

// What the comprehension screen is opened with.
QVariantMap comprehensionArguments(const ReadingArguments& a, const QString& slug,
                                   const std::optional<db::LearnerRow>& student);

// The evaluation result read back from the learner's rows (newest first): the newest matching
// reading row with a speed above 0 gives the speed, the newest comprehension row its score; a
// figure that does not read as a number counts as absent. Rows of other sessions are skipped
// when a session is given.
evaluation::ReadingEvaluationResult
evaluationResultFromRows(const QList<QVariantMap>& rowsNewestFirst,
                         const std::optional<QString>& sessionId, double pace, int levelUsed);

// The session with its reading section, graded speed and level set from a speed.
evaluation::EvaluationSession withReadingProgress(const evaluation::EvaluationSession& session,
                                                  double speed, int levelUsed,
                                                  const QDateTime& now);

} // namespace tessaly::reading
