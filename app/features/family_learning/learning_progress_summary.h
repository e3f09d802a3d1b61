#pragma once

#include "app/features/family_core/learning_documents.h"
#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace tessaly::family {

// One checked synced round of practice or of a check.
struct LearningResultRow {
    QString id;
    QString kind; // "practice" or "check"
    QString gameId;
    QString language;
    qint64 difficulty = 1;
    QString contentVersion;
    QString protocol;
    qint64 attempts = 0;
    qint64 correct = 0;
    qint64 incorrect = 0;
    qint64 durationMs = 0;
    QDateTime startedAt;
    QDateTime completedAt;
    std::optional<double> accuracy;
    std::optional<bool> adaptive;
    std::optional<double> reactionTimeMedian;

    bool isCheck() const { return kind == QStringLiteral("check"); }
};

struct LearningWeekEntry {
    QDate date;
    int rounds = 0;
};

// Practice rounds that can honestly be compared: one game, language, level, content, protocol,
// length and adaptivity.
class LearningProgressGroup {
public:
    QString key;
    QList<LearningResultRow> rows; // newest first, never empty
    std::optional<arcade::ArcadeActivityEvidence> evidence;

    // The newest round kept its level (adaptive exactly false) and the evidence is fixed.
    bool comparable() const;
    std::optional<double> trend() const;
    // The newest six matching rounds, oldest first; empty unless comparable.
    QList<LearningResultRow> chartRows() const;
    bool canPractice() const;
    // The built-in game's title, else the game id.
    QString title() const;
    std::optional<arcade::DevelopmentalSection> section() const;
    const QString& gameId() const { return rows.first().gameId; }
};

// The checked, de-duplicated rounds of one learner in a period, with their comparable groups.
// A value: built afresh from the document on every build of the views.
class LearningProgressSummary {
public:
    QList<LearningResultRow> rows; // newest first
    QList<LearningProgressGroup> groups;
    int rejected = 0;
    bool hasMore = false;

    // days: 7, 30 or none for no window. ArcadeArgumentError "Learner scope is required" for a
    // blank learner id.
    static LearningProgressSummary fromResponse(const LearningResultsDocument& document,
                                                std::optional<int> days, const QString& learnerId,
                                                const QDateTime& now);

    std::optional<QDateTime> latest() const;
    int checks() const;
    QList<LearningResultRow> practice() const;
    int games() const;
    int activeDays() const;
    QMap<arcade::DevelopmentalSection, int> coverage() const;
    // Seven days, oldest first, the last one today.
    QList<LearningWeekEntry> week(const QDateTime& now) const;

    // "2025-3-7": the local calendar day, without leading zeros.
    static QString day(const QDateTime& time);
};

// A trend as whole percentage points, halves away from zero; none without a trend.
std::optional<int> learningChangePoints(std::optional<double> trend);
// A fraction as a whole percentage, halves away from zero.
int learningPercent(double fraction);
// Milliseconds as whole seconds, halves away from zero.
qint64 learningSeconds(qint64 durationMs);
// "7/3/2025" and "7/3": the local day.
QString learningFullDate(const QDateTime& time);
QString learningShortDate(const QDateTime& time);

class LearningObservationInsights {
public:
    // The arcade's evidence of the rows, by game id; rows it cannot read are skipped.
    static QHash<QString, arcade::ArcadeActivityEvidence>
    project(const QList<LearningResultRow>& rows, const QString& learnerId);
};

} // namespace tessaly::family
