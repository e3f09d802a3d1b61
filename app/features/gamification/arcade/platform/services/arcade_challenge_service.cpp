/*
 * Works out the arcade day of a time and, from it, the daily challenge and the current streak.
 * Sessions are reduced to plain facts by factsOf(), and the mission and achievement rules of
 * ArcadeStatsService judge those facts. Day keys are compared as text, so the parts that compare
 * them must all use the form dayKey() writes.
 */
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace tessaly::arcade {

namespace {

constexpr qint64 kArcadeDayMicros = qint64(86400) * 1000000;
constexpr qint64 kArcadeDayShiftMicros = qint64(2) * 3600 * 1000000;
constexpr qint64 kArcadeEpochDay = 2440588; // the Julian day of 1970-01-01

// Division in C++ rounds towards zero, so a negative remainder needs one day less. Three hours
// before the epoch becomes minus one hour after the shift: the quotient is 0, the remainder
// negative, and the day is -1.
qint64 arcadeDayNumber(ArcadeTime time) {
    const qint64 shifted = time.micros() + kArcadeDayShiftMicros;
    const qint64 q = shifted / kArcadeDayMicros;
    return (shifted % kArcadeDayMicros < 0) ? q - 1 : q;
}

// Negative counts become 0 and counts beyond the range of int become its maximum, where a bare
// cast would change the value.
int clampedCount(qint64 n) {
    return int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max()));
}

} // namespace

// For 22:30 UTC on 1970-01-01 the shifted time falls in day 1, which is Julian day 2440589 and
// gives "1970-01-02".
QString ArcadeChallengeService::dayKey(ArcadeTime time) {
    return QDate::fromJulianDay(arcadeDayNumber(time) + kArcadeEpochDay)
        .toString(QStringLiteral("yyyy-MM-dd"));
}

QString ArcadeChallengeService::dayKey(const QDateTime& time) {
    return dayKey(ArcadeTime::fromDateTime(time));
}

ArcadeDailyChallengeState ArcadeChallengeService::daily(const QList<ArcadeGameSession>& sessions,
                                                        ArcadeTime now,
                                                        const QSet<QString>& claimedIds) {
    ArcadeDailyChallengeState state;
    state.dayKey = dayKey(now);
    // The day is part of the id, so a claim made for one day does not mark the next day's
    // challenge as claimed.
    state.id = QStringLiteral("three_missions:") + state.dayKey;
    int count = 0;
    for (const ArcadeGameSession& s : sessions)
        if (isQualifyingMission(s) && dayKey(s.completedAt) == state.dayKey)
            ++count;
    // Further missions do not count past the target: five on one day still show 3.
    state.progress = std::clamp(count, 0, state.target);
    state.claimed = claimedIds.contains(state.id);
    return state;
}

bool ArcadeChallengeService::isQualifyingMission(const ArcadeGameSession& session) {
    return ArcadeStatsService::isQualifyingMission(factsOf(session));
}

int ArcadeChallengeService::currentStreakFor(const std::optional<QString>& lastPlayDay,
                                             ArcadeTime now, int storedStreak) {
    if (storedStreak <= 0 || !lastPlayDay)
        return 0;
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(*lastPlayDay).hasMatch())
        return 0;
    const QDate last = QDate::fromString(*lastPlayDay, QStringLiteral("yyyy-MM-dd"));
    // Writing the parsed date back and comparing it ensures that the stored text is exactly the
    // day it was read as.
    if (!last.isValid() || last.toString(QStringLiteral("yyyy-MM-dd")) != *lastPlayDay)
        return 0;
    const QDate today = QDate::fromString(dayKey(now), QStringLiteral("yyyy-MM-dd"));
    const qint64 days = last.daysTo(today);
    // A last play day later than today gives a negative number of days and so ends the streak as
    // well.
    return days == 0 || days == 1 ? storedStreak : 0;
}

QSet<QString> ArcadeChallengeService::achievements(const QList<ArcadeGameSession>& sessions,
                                                   int streak) {
    QList<ArcadeSessionFacts> facts;
    facts.reserve(sessions.size());
    for (const ArcadeGameSession& s : sessions)
        facts.append(factsOf(s));
    return ArcadeStatsService::derivedAchievements(facts, streak);
}

ArcadeSessionFacts ArcadeChallengeService::factsOf(const ArcadeGameSession& s) {
    ArcadeSessionFacts f;
    f.gameId = s.gameId;
    // For a game the catalogue does not know, category and check keep the defaults of
    // ArcadeSessionFacts.
    if (const ArcadeGameDefinition* game = ArcadeGameRepository::byId(s.gameId)) {
        f.category = game->category;
        f.check = game->check;
    }
    f.assessmentModule = s.metric(QStringLiteral("assessmentModule")) == 1.0;
    f.adventureCompleted = s.metric(QStringLiteral("adventureCompleted")) == 1.0;
    f.attempts = clampedCount(s.attempts);
    f.correct = clampedCount(s.correct);
    f.accuracy = s.accuracy;
    f.durationMs = s.durationMs;
    f.completedAt = s.completedAt.toDateTime();
    f.difficulty = QString::number(s.difficulty);
    f.language = s.language;
    f.contentVersion = s.contentVersion;
    f.measurementVersion = s.measurementVersion;
    return f;
}

} // namespace tessaly::arcade
