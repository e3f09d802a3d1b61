#pragma once

#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// One line chart of the performance history: its points and every text around it.
struct ArcadeHistoryChart {
    bool accuracy = true; // else a difficulty chart
    QString title;
    QString subtitle;
    QList<double> values; // chronological, at most 12
    QStringList days;     // the play day of each point
    double maximum = 100;
    QString topLabel;
    QString bottomLabel;
    QString dayRange;        // first day " → " last day
    QString accessibleLabel; // what assistive technology reads instead of the chart
    std::optional<QString> personalBest;
    std::optional<QString> trend;
};

// A saved round as the history lists it: a bold heading, the play day, then its figures.
struct ArcadeHistoryRound {
    QString heading;
    QString day;
    QStringList lines;
};

struct ArcadeHistoryActivity {
    QString id;
    QString name;
};

// What the performance history shows for its two filters. Built afresh for every change.
struct ArcadePerformanceHistoryModel {
    QList<ArcadeHistoryActivity> activities; // after "All activities", by shown name
    int count = 0;
    QString countLine;
    std::optional<ArcadeHistoryChart> difficulty;
    std::optional<QString> difficultyHint; // no activity chosen
    QList<ArcadeHistoryChart> accuracy;    // at most six
    QList<ArcadeHistoryRound> recent;      // newest first, at most twelve
};

class ArcadePerformanceHistory {
public:
    // `resultsLanguage` "en" or "af"; `gameId` none for all activities; the texts in Afrikaans
    // when `afrikaans`.
    static ArcadePerformanceHistoryModel build(const QList<ArcadeGameSession>& sessions,
                                               const QString& resultsLanguage,
                                               const std::optional<QString>& gameId,
                                               bool afrikaans);
    // The history's fixed texts by key ("title", "intro", "language", "activity", "all",
    // "english", "afrikaans", "empty", "groupsNote", "recent").
    static QString text(const QString& key, bool afrikaans);
};

} // namespace tessaly::arcade
