#pragma once

#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/features/evaluation/models/evaluation_session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tessaly::report_cards {

// One completed lesson of a learner, numbered from 1 in completion order.
struct ReadingReportLesson {
    int number = 0;
    std::optional<int> readingSpeed;
    std::optional<int> comprehension;
    std::optional<int> level;

    friend bool operator==(const ReadingReportLesson&, const ReadingReportLesson&) = default;
};

// A learner's lesson history condensed from the result rows.
struct ReadingReportProgress {
    int lessonCount = 0;
    std::optional<int> latestReadingSpeed;
    std::optional<int> latestComprehension;
    std::optional<int> latestLevel;
    std::optional<int> onlineLevel;
    QList<ReadingReportLesson> lessons;

    // The rows of the learner (a row without a learner slug counts), newest first: the latest
    // values, and one lesson per session that has a "lesson_done" row, in completion order.
    static ReadingReportProgress fromResults(const QList<QVariantMap>& rows,
                                             std::optional<int> onlineLevel,
                                             const QString& studentSlug);
    // 3, "Level 3", "vlak3", "3.0": 3; anything else nothing.
    static std::optional<int> parseLevel(const QVariant& value);

    friend bool operator==(const ReadingReportProgress&, const ReadingReportProgress&) = default;
};

// What a reading report shows for one evaluation: the tested values, the current ones (lesson
// results first, then the report fields typed in, then, when the caller wants, the tested ones)
// and the progress between them.
class ReadingReportInfo {
public:
    ReadingReportInfo(evaluation::EvaluationSession session,
                      std::optional<ReadingReportProgress> progress = std::nullopt,
                      bool useTestedWhenCurrentMissing = false);

    // The report fields typed in by hand, in the order the report shows them.
    static const QStringList& manualKeys();

    const evaluation::EvaluationSession& session() const { return session_; }
    const std::optional<ReadingReportProgress>& progress() const { return progress_; }
    bool useTestedWhenCurrentMissing() const { return useTestedWhenCurrentMissing_; }
    const evaluation::FinalPointScores& scores() const { return scores_; }

    std::optional<int> testedReadingSpeed() const;
    std::optional<int> testedComprehension() const;
    std::optional<int> currentReadingSpeed() const;
    std::optional<int> currentComprehension() const;
    std::optional<int> currentLevel() const;
    std::optional<int> progressReadingSpeed() const;
    std::optional<int> progressComprehension() const;
    std::optional<int> progressLevel() const;
    QString levelProgressLabel() const;
    // Every manual key with its text, empty when not typed.
    evaluation::TextMap manualValues() const;
    // The session's extra info with the edited manual keys stored trimmed (removed when blank);
    // other keys of the edited map are ignored.
    evaluation::TextMap updatedManualValues(const evaluation::TextMap& edited) const;

    // A typed current value: a non-negative number (at most max when given), rounded.
    static std::optional<int> parseCurrent(const QString& text, std::optional<int> max = {});
    static QString formatProgress(std::optional<int> value, const QString& suffix = {});
    static QString formatLevelProgress(std::optional<int> value);

private:
    std::optional<int> testedLevel() const;

    evaluation::EvaluationSession session_;
    std::optional<ReadingReportProgress> progress_;
    bool useTestedWhenCurrentMissing_ = false;
    evaluation::FinalPointScores scores_;
};

} // namespace tessaly::report_cards
