/*
 * Works out badge progress, category counts and comparable groups from a player's saved rounds.
 * The badge rules run on ArcadeSessionFacts, and the overload taking ArcadeGameSession converts
 * its rounds to facts first. Rounds are filtered and put in time order before any rule that
 * compares a round with earlier ones. No state is kept between calls, so each result depends on
 * the arguments and the built-in tables alone. The accuracy and key rules exist once for each of
 * the two round types and have to stay in agreement.
 */
#include "app/features/gamification/arcade/arcade_stats_service.h"

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace tessaly::arcade {
namespace {

struct BadgeCategory {
    const char* code;
    ArcadeCategory category;
};

// Used both to award these badges and to report their progress. Each code must match one in the
// achievement definitions, otherwise its badge falls through to the yes-or-no branch of
// achievementProgress.
constexpr BadgeCategory kBadgeCategories[] = {
    {"READING_ROOKIE", ArcadeCategory::reading}, {"WORD_WIZARD", ArcadeCategory::words},
    {"MEMORY_MASTER", ArcadeCategory::memory},   {"MATHS_EXPLORER", ArcadeCategory::maths},
    {"FOCUS_PILOT", ArcadeCategory::focus},      {"LOGIC_LEGEND", ArcadeCategory::logic},
};

std::optional<ArcadeCategory> badgeCategoryOf(const QString& code) {
    for (const BadgeCategory& b : kBadgeCategories)
        if (code == QLatin1String(b.code))
            return b.category;
    return std::nullopt;
}

// Rounds count as alike when all five parts are equal. This is the facts form of comparabilityKey;
// difficulty is already text here.
QString comparisonKey(const ArcadeSessionFacts& s) {
    return QStringList{s.gameId, s.difficulty, s.language, s.contentVersion, s.measurementVersion}
        .join(u':');
}

QList<ArcadeSessionFacts> qualifyingByTime(const QList<ArcadeSessionFacts>& sessions) {
    QList<ArcadeSessionFacts> out;
    for (const ArcadeSessionFacts& s : sessions)
        if (ArcadeStatsService::isQualifyingMission(s))
            out.append(s);
    // BEAT_YOUR_BEST compares each round with those before it, so the order decides the result.
    // Rounds completed at the same moment keep their input order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ArcadeSessionFacts& a, const ArcadeSessionFacts& b) {
                         return a.completedAt < b.completedAt;
                     });
    return out;
}

} // namespace

// The order here is the order in which achievementProgress returns its records. The list is built
// on the first call and then stays unchanged, which keeps the pointers handed out by
// arcadeAchievementDefinition valid.
const QList<ArcadeAchievementDefinition>& arcadeAchievementDefinitions() {
    static const QList<ArcadeAchievementDefinition> all{
        {QStringLiteral("FIRST_BOOSTER_SESSION"), QStringLiteral("First Booster Session"),
         QStringLiteral("Finish every activity in a Skill Pack session.")},
        {QStringLiteral("FIRST_MISSION"), QStringLiteral("First Mission"),
         QStringLiteral("Finish an Arcade mission.")},
        {QStringLiteral("READING_ROOKIE"), QStringLiteral("Reading Rookie"),
         QStringLiteral("Complete five reading missions.")},
        {QStringLiteral("WORD_WIZARD"), QStringLiteral("Word Wizard"),
         QStringLiteral("Complete five word missions.")},
        {QStringLiteral("MEMORY_MASTER"), QStringLiteral("Memory Master"),
         QStringLiteral("Complete five memory missions.")},
        {QStringLiteral("MATHS_EXPLORER"), QStringLiteral("Maths Explorer"),
         QStringLiteral("Complete five maths missions.")},
        {QStringLiteral("FOCUS_PILOT"), QStringLiteral("Focus Pilot"),
         QStringLiteral("Complete five focus missions.")},
        {QStringLiteral("LOGIC_LEGEND"), QStringLiteral("Logic Legend"),
         QStringLiteral("Complete five logic missions.")},
        {QStringLiteral("PERFECT_ROUND"), QStringLiteral("Perfect Round"),
         QStringLiteral("Complete a round with every answer correct.")},
        {QStringLiteral("BEAT_YOUR_BEST"), QStringLiteral("Beat Your Best"),
         QStringLiteral("Improve accuracy at the same game and difficulty.")},
        {QStringLiteral("EXPLORER_7"), QStringLiteral("7 Day Explorer"),
         QStringLiteral("Play missions on seven consecutive days.")},
        {QStringLiteral("GAMES_100"), QStringLiteral("100 Games"),
         QStringLiteral("Complete one hundred Arcade missions.")},
        {QStringLiteral("VESSA_EXPLORER"), QStringLiteral("Vessa Explorer"),
         QStringLiteral("Complete all three Adventure missions.")},
        {QStringLiteral("RAZUR_1000"), QStringLiteral("1,000 Razur Earned"),
         QStringLiteral("Earn one thousand confirmed Razur.")},
    };
    return all;
}

const ArcadeAchievementDefinition* arcadeAchievementDefinition(const QString& code) {
    for (const ArcadeAchievementDefinition& d : arcadeAchievementDefinitions())
        if (d.code == code)
            return &d;
    return nullptr;
}

std::optional<double> ArcadeSessionFacts::effectiveAccuracy() const {
    // A stored value wins even where the counts would give another; otherwise 4 correct of 5
    // attempts gives 0.8. The test for zero attempts prevents a division by zero.
    if (accuracy)
        return accuracy;
    if (attempts != 0)
        return double(correct) / double(attempts);
    return std::nullopt;
}

std::optional<double> ArcadeAchievementProgress::fraction() const {
    // A badge that was recorded as earned is full even when the present count falls short, for
    // example 3 of 5.
    if (earned)
        return 1.0;
    if (!current)
        return std::nullopt;
    return std::clamp(double(*current) / double(target), 0.0, 1.0);
}

// A round must be of a known category and game, be neither a check nor an assessment module, and
// have at least one attempt and a full second of play. Callers rely on the category test when they
// dereference the category without checking it again.
bool ArcadeStatsService::isQualifyingMission(const ArcadeSessionFacts& s) {
    return s.category && !s.check && !s.assessmentModule && s.attempts > 0 &&
           s.durationMs >= 1000 && ArcadeGameRepository::byId(s.gameId);
}

// Replays the qualifying rounds from oldest to newest. FIRST_BOOSTER_SESSION and RAZUR_1000 are
// not derived here, since rounds alone do not show them; they depend on the recorded codes or the
// confirmed Razur passed to achievementProgress.
QSet<QString> ArcadeStatsService::derivedAchievements(const QList<ArcadeSessionFacts>& sessions,
                                                      int streak) {
    const QList<ArcadeSessionFacts> missions = qualifyingByTime(sessions);
    QSet<QString> codes;
    if (!missions.isEmpty())
        codes.insert(QStringLiteral("FIRST_MISSION"));
    QHash<int, int> perCategory;
    QHash<QString, double> best;
    for (const ArcadeSessionFacts& s : missions) {
        ++perCategory[int(*s.category)];
        const std::optional<double> accuracy = s.effectiveAccuracy();
        // The exact comparison works for computed values because n / n is exactly 1.0. Four
        // correct of four is too short a round to count.
        if (accuracy && *accuracy == 1.0 && s.attempts >= 5)
            codes.insert(QStringLiteral("PERFECT_ROUND"));
        if (accuracy) {
            const QString key = comparisonKey(s);
            const auto earlier = best.constFind(key);
            // The first round of a key only sets the mark. With 0.6, 0.8 and 0.7 in turn, the
            // second earns the badge and the third leaves the best at 0.8. Equal accuracy is no
            // improvement.
            if (earlier != best.constEnd() && *accuracy > *earlier)
                codes.insert(QStringLiteral("BEAT_YOUR_BEST"));
            // The insert comes last because it may invalidate the iterator read by both tests.
            if (earlier == best.constEnd() || *accuracy > *earlier)
                best.insert(key, *accuracy);
        }
        if (s.adventureCompleted)
            codes.insert(QStringLiteral("VESSA_EXPLORER"));
    }
    for (const BadgeCategory& b : kBadgeCategories)
        if (perCategory.value(int(b.category)) >= 5)
            codes.insert(QString::fromLatin1(b.code));
    // The streak is taken from the caller as given and is not checked against the rounds.
    if (streak >= 7)
        codes.insert(QStringLiteral("EXPLORER_7"));
    if (missions.size() >= 100)
        codes.insert(QStringLiteral("GAMES_100"));
    return codes;
}

QList<ArcadeAchievementProgress>
ArcadeStatsService::achievementProgress(const QList<ArcadeSessionFacts>& sessions, int bestStreak,
                                        std::optional<qint64> confirmedEarnedRazurUnits,
                                        const QSet<QString>& earnedCodes) {
    const QList<ArcadeSessionFacts> missions = qualifyingByTime(sessions);
    const QSet<QString> derived = derivedAchievements(sessions, bestStreak);
    QHash<int, int> perCategory;
    for (const ArcadeSessionFacts& s : missions)
        ++perCategory[int(*s.category)];
    const int count = int(missions.size());

    QList<ArcadeAchievementProgress> out;
    for (const ArcadeAchievementDefinition& d : arcadeAchievementDefinitions()) {
        ArcadeAchievementProgress p;
        p.definition = d;
        // A code recorded earlier keeps its badge even if the rounds passed in no longer prove it.
        const bool recorded = earnedCodes.contains(d.code) || derived.contains(d.code);
        if (const auto category = badgeCategoryOf(d.code)) {
            p.current = perCategory.value(int(*category));
            p.target = 5;
        } else if (d.code == u"FIRST_MISSION") {
            // The target stays at its default of 1, so the first qualifying round completes it.
            p.current = count;
        } else if (d.code == u"GAMES_100") {
            p.current = count;
            p.target = 100;
        } else if (d.code == u"EXPLORER_7") {
            p.current = bestStreak;
            p.target = 7;
        } else if (d.code == u"RAZUR_1000") {
            p.target = 1000;
            // A thousand units make one Razur, rounded down: 999,999 units give 999 and miss the
            // target, 1,000,000 give 1000 and reach it. The cap is applied before narrowing to int
            // so that a large total cannot overflow. Without a confirmed figure the progress stays
            // unknown instead of zero.
            if (confirmedEarnedRazurUnits)
                p.current = int(std::min<qint64>(*confirmedEarnedRazurUnits / 1000, 1000000));
        } else {
            // Badges without a running count, such as PERFECT_ROUND, show 0 or 1 of 1.
            p.current = recorded ? 1 : 0;
        }
        p.earned = recorded || (p.current && *p.current >= p.target);
        // Surplus is hidden, so 8 missions of 5 read as 5, and a negative input reads as 0.
        if (p.current)
            p.current = std::clamp(*p.current, 0, p.target);
        out.append(p);
    }
    return out;
}

std::optional<double> ArcadeStatsService::effectiveAccuracy(const ArcadeGameSession& s) {
    if (s.accuracy)
        return s.accuracy;
    if (s.attempts != 0)
        return double(s.correct) / double(s.attempts);
    return std::nullopt;
}

QString ArcadeStatsService::comparabilityKey(const ArcadeGameSession& s) {
    return QStringList{s.gameId, QString::number(s.difficulty), s.language, s.contentVersion,
                       s.measurementVersion}
        .join(u':');
}

QList<ArcadeGameSession>
ArcadeStatsService::filteredSessions(const QList<ArcadeGameSession>& sessions,
                                     const std::optional<QString>& language,
                                     const std::optional<QString>& gameId) {
    QList<ArcadeGameSession> out;
    for (const ArcadeGameSession& s : sessions)
        if ((!language || s.language == *language) && (!gameId || s.gameId == *gameId))
            out.append(s);
    // comparableGroups and the group methods rely on this order: the last round of a group is its
    // latest.
    std::stable_sort(out.begin(), out.end(),
                     [](const ArcadeGameSession& a, const ArcadeGameSession& b) {
                         return a.completedAt < b.completedAt;
                     });
    return out;
}

QList<ArcadeCategoryProgress>
ArcadeStatsService::categoryProgress(const QList<ArcadeGameSession>& sessions,
                                     const std::optional<QString>& language) {
    QHash<int, int> counts;
    for (const ArcadeGameSession& s : sessions) {
        if ((language && s.language != *language) ||
            !ArcadeChallengeService::isQualifyingMission(s))
            continue;
        // The category comes from the game's definition, not from the saved round.
        if (const ArcadeGameDefinition* game = ArcadeGameRepository::byId(s.gameId))
            ++counts[int(game->category)];
    }
    QList<ArcadeCategoryProgress> out;
    // Walking the full category list gives a category without rounds an entry of 0.
    for (ArcadeCategory c : arcadeCategories())
        out.append({c, counts.value(int(c))});
    return out;
}

const ArcadeGameSession& ArcadeComparisonGroup::personalBest() const {
    // Needs at least one round, as front() has no result for an empty list. The strict comparison
    // below keeps the earliest of equal rounds.
    const ArcadeGameSession* best = &sessions.front();
    double bestValue = ArcadeStatsService::effectiveAccuracy(*best).value_or(0);
    for (const ArcadeGameSession& s : sessions) {
        const double value = ArcadeStatsService::effectiveAccuracy(s).value_or(0);
        if (value > bestValue) {
            best = &s;
            bestValue = value;
        }
    }
    return *best;
}

std::optional<double> ArcadeComparisonGroup::accuracyTrend() const {
    const qsizetype n = sessions.size();
    if (n < 6)
        return std::nullopt;
    double recent = 0;
    double earlier = 0;
    // With six rounds, recent takes indexes 5, 4, 3 and earlier takes 2, 1, 0. Accuracies 0.5,
    // 0.6, 0.7, 0.8, 0.8, 0.8 give 0.8 - 0.6 = 0.2, a rise of 20 percentage points.
    for (qsizetype i = 0; i < 3; ++i) {
        recent += ArcadeStatsService::effectiveAccuracy(sessions[n - 1 - i]).value_or(0);
        earlier += ArcadeStatsService::effectiveAccuracy(sessions[n - 4 - i]).value_or(0);
    }
    return recent / 3.0 - earlier / 3.0;
}

QList<ArcadeComparisonGroup>
ArcadeStatsService::comparableGroups(const QList<ArcadeGameSession>& sessions,
                                     const std::optional<QString>& gameId,
                                     const std::optional<QString>& language) {
    QList<ArcadeComparisonGroup> groups;
    QHash<QString, qsizetype> byKey;
    for (const ArcadeGameSession& s : filteredSessions(sessions, language, gameId)) {
        const std::optional<double> accuracy = effectiveAccuracy(s);
        // The finiteness test is needed beside the range tests because NaN compares false with
        // both bounds and would pass them. Checks are not left out here, unlike in
        // isQualifyingMission.
        if (s.attempts <= 0 || s.durationMs < 1000 || !accuracy || !std::isfinite(*accuracy) ||
            *accuracy < 0.0 || *accuracy > 1.0)
            continue;
        const QString key = comparabilityKey(s);
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            // Positions are stored instead of pointers because appending to groups may move its
            // elements. The size before the append is the new group's index.
            byKey.insert(key, groups.size());
            groups.append(ArcadeComparisonGroup{{s}});
        } else {
            groups[*found].sessions.append(s);
        }
    }
    // Sorting has to wait until all rounds are placed, since it makes the positions in byKey
    // stale.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ArcadeComparisonGroup& a, const ArcadeComparisonGroup& b) {
                         return a.latest().completedAt > b.latest().completedAt;
                     });
    return groups;
}

QList<ArcadeAchievementProgress>
ArcadeStatsService::achievementProgress(const QList<ArcadeGameSession>& sessions, int bestStreak,
                                        std::optional<qint64> confirmedEarnedRazurUnits,
                                        const QSet<QString>& earnedCodes) {
    QList<ArcadeSessionFacts> facts;
    facts.reserve(sessions.size());
    for (const ArcadeGameSession& s : sessions)
        facts.append(ArcadeChallengeService::factsOf(s));
    return achievementProgress(facts, bestStreak, confirmedEarnedRazurUnits, earnedCodes);
}

} // namespace tessaly::arcade
