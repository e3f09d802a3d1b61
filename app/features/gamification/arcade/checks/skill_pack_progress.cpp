/*
 * Judges the played rounds of a pack against its definition and turns comparable rounds into a
 * trend. A run is checked place by place through packRoundInPlace, which complete() and
 * resumable() share. For the trend, comparable() filters, sorts and groups the rounds, baseline()
 * and latest() average its two ends, and trendKind() compares the averages. Nothing is cached, so
 * each call works from the current runs.
 */
#include "app/features/gamification/arcade/checks/skill_pack_progress.h"

#include "app/features/gamification/arcade/arcade_errors.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace tessaly::arcade {

namespace {

// The index i must be valid for run.sessions. The bound on pack.activities is tested before at(i)
// reads it, so a run with more rounds than the pack has games yields false.
bool packRoundInPlace(const SkillPackRun& run, qsizetype i) {
    const ArcadeGameSession& s = run.sessions.at(i);
    return s.packActivityIndex == qint64(i) && i < run.pack.activities.size() &&
           s.gameId == run.pack.activities.at(i);
}

std::optional<double> packMeanAccuracy(const QList<ArcadeGameSession>& rounds) {
    if (rounds.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const ArcadeGameSession& s : rounds)
        sum += skillPackAccuracy(s);
    return sum / double(rounds.size());
}

} // namespace

double skillPackAccuracy(const ArcadeGameSession& session) {
    if (session.accuracy)
        return *session.accuracy;
    // The casts keep the fraction: 3 correct of 4 attempts gives 0.75, where integer division
    // would give 0.
    return session.attempts > 0 ? double(session.correct) / double(session.attempts) : 0.0;
}

QString skillPackTrendKey(SkillPackTrend trend) {
    switch (trend) {
    case SkillPackTrend::improving:
        return QStringLiteral("setTrend.improving");
    case SkillPackTrend::practice:
        return QStringLiteral("setTrend.practice");
    case SkillPackTrend::steady:
        return QStringLiteral("setTrend.steady");
    case SkillPackTrend::unknown:
        break;
    }
    return QStringLiteral("setTrend.unknown");
}

bool SkillPackRun::complete() const {
    if (sessions.size() != pack.activities.size())
        return false;
    // The sizes are equal here, so matching every index leaves no gap and no duplicate place.
    for (qsizetype i = 0; i < sessions.size(); ++i)
        if (!packRoundInPlace(*this, i))
            return false;
    return true;
}

// Because each round must sit at its own index, the rounds form an unbroken start of the pack.
// With four games, places 0 and 1 can be resumed, while 0 and 2 cannot, since index 1 then holds
// place 2.
bool SkillPackRun::resumable() const {
    if (sessions.isEmpty() || sessions.size() >= pack.activities.size())
        return false;
    const QString& language = sessions.front().language;
    for (qsizetype i = 0; i < sessions.size(); ++i)
        if (!packRoundInPlace(*this, i) || sessions.at(i).language != language)
            return false;
    return true;
}

qint64 SkillPackRun::durationMs() const {
    qint64 total = 0;
    for (const ArcadeGameSession& s : sessions)
        total += s.durationMs;
    return total;
}

ArcadeTime SkillPackRun::startedAt() const {
    if (sessions.isEmpty())
        throw ArcadeStateError(QStringLiteral("A Skill Pack run without rounds has no start."));
    return sessions.front().startedAt;
}

QList<SkillPackRun> SkillPackProgress::completed() const {
    QList<SkillPackRun> out;
    for (const SkillPackRun& run : runs)
        if (run.complete())
            out.append(run);
    return out;
}

qint64 SkillPackProgress::minutes() const {
    qint64 total = 0;
    for (const SkillPackRun& run : runs)
        total += run.durationMs();
    // Dividing after the sum keeps partial minutes: two runs of 90 seconds give 3 minutes, not 2.
    return total / 60000;
}

int SkillPackProgress::practiceDays() const {
    QSet<QDate> days;
    for (const SkillPackRun& run : runs)
        for (const ArcadeGameSession& s : run.sessions)
            days.insert(s.completedAt.toDateTime().toLocalTime().date());
    return int(days.size());
}

QList<ArcadeGameSession> SkillPackProgress::comparable() const {
    QList<ArcadeGameSession> kept;
    for (const SkillPackRun& run : runs)
        for (const ArcadeGameSession& s : run.sessions) {
            // A round without this metric is kept, because an empty optional compares unequal to
            // 1.0.
            const std::optional<double> adaptive = s.metric(QStringLiteral("adaptiveDifficulty"));
            if ((s.accuracy || s.attempts != 0) && adaptive != 1.0)
                kept.append(s);
        }
    // Sorting before grouping leaves each group in time order, so back() is its latest round. Ties
    // keep the order of the runs.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ArcadeGameSession& a, const ArcadeGameSession& b) {
                         return a.completedAt < b.completedAt;
                     });
    // Holds positions in groups rather than pointers, which stay right when groups grows.
    QHash<QString, qsizetype> groupOf;
    QList<QList<ArcadeGameSession>> groups;
    for (const ArcadeGameSession& s : kept) {
        const QString key = s.gameId + u':' + QString::number(s.difficulty) + u':' + s.language +
                            u':' + s.contentVersion + u':' + s.measurementVersion;
        const auto at = groupOf.constFind(key);
        if (at == groupOf.constEnd()) {
            groupOf.insert(key, groups.size());
            groups.append({s});
        } else {
            groups[*at].append(s);
        }
    }
    const QList<ArcadeGameSession>* chosen = nullptr;
    // The strict comparison keeps the group found first when two end at the same time.
    for (const QList<ArcadeGameSession>& g : groups)
        if (g.size() >= 4 && (!chosen || g.back().completedAt > chosen->back().completedAt))
            chosen = &g;
    return chosen ? *chosen : QList<ArcadeGameSession>();
}

std::optional<double> SkillPackProgress::baseline() const {
    return packMeanAccuracy(comparable().mid(0, 2));
}

std::optional<double> SkillPackProgress::latest() const {
    const QList<ArcadeGameSession> c = comparable();
    // The clamp keeps the start at 0 for an empty list. Otherwise there are at least four rounds,
    // so these two never overlap those of baseline().
    return packMeanAccuracy(c.mid(std::max<qsizetype>(0, c.size() - 2)));
}

SkillPackTrend SkillPackProgress::trendKind() const {
    const std::optional<double> before = baseline();
    const std::optional<double> after = latest();
    if (!before || !after)
        return SkillPackTrend::unknown;
    // The gain is tested before the level, so a rise from 0.4 to 0.55 is improving although it is
    // below 0.7. A fall from 0.9 to 0.8 is steady.
    if (*after - *before >= 0.1)
        return SkillPackTrend::improving;
    if (*after < 0.7)
        return SkillPackTrend::practice;
    return SkillPackTrend::steady;
}

QString SkillPackProgress::trend() const {
    switch (trendKind()) {
    case SkillPackTrend::improving:
        return QStringLiteral("Improving");
    case SkillPackTrend::practice:
        return QStringLiteral("Needs more practice");
    case SkillPackTrend::steady:
        return QStringLiteral("Steady");
    case SkillPackTrend::unknown:
        break;
    }
    return QStringLiteral("Keep practising to build a trend");
}

} // namespace tessaly::arcade
