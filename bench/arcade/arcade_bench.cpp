// A full journal of arcade rounds (2,000 sessions, the journal's bound) through the two things the
// journal does on every save: every session read from its saved form and written again, and the
// day rules (streak, daily challenge, achievements) over all of them. Run by hand:
// build/bench/bench_arcade.
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"

#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// Both benchmarks' labels spell this number out as text, so a change here has to be made there
// too.
constexpr int kJournalSessions = 2000;

// Rounds of the playable games over about two months, a few a day, each with its indicators.
QList<ArcadeGameSession> journal() {
    // Checks are left out, so only practice games go round. At least one has to remain: the modulo
    // by games.size() below would otherwise divide by zero.
    QList<QString> games;
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all())
        if (g.playable() && !g.check)
            games.append(g.id);
    QList<ArcadeGameSession> sessions;
    const ArcadeTime start = ArcadeTime::parseIso(QStringLiteral("2024-03-01T06:00:00Z"));
    for (int i = 0; i < kJournalSessions; ++i) {
        ArcadeGameSession s;
        s.sessionId = QStringLiteral("session-%1").arg(i);
        s.playerId = QStringLiteral("arcade_guest");
        s.gameId = games.at(i % games.size());
        // Starts lie 45 minutes apart, which puts 32 rounds in a day and spreads 2,000 over about
        // 62 days. The cast makes the whole product 64-bit; for the last round it reaches about
        // 5.4e12 microseconds, far beyond an int.
        s.startedAt = start.plusMicros(qint64(i) * 45 * 60 * 1000000);
        // 150 seconds in microseconds plus 250, so the saved end time carries a fraction below the
        // millisecond that durationMs does not have.
        s.completedAt = s.startedAt.plusMicros(qint64(150000) * 1000 + 250);
        s.durationMs = 150000;
        s.difficulty = 1 + i % 5;
        // Runs 5 to 8, and incorrect takes the rest, so the two add up to the 8 attempts: i = 3
        // gives 8 correct, 0 incorrect and an accuracy of 1.0.
        s.correct = 5 + i % 4;
        s.incorrect = 8 - s.correct;
        s.attempts = 8;
        s.level = s.difficulty;
        s.accuracy = double(s.correct) / 8.0;
        s.reactionTimeMean = 700.0 + i % 300;
        s.highestStreak = s.correct;
        s.practiceXp = 10;
        // Dereferences accuracy, so this has to stay below its assignment.
        s.skillResults.insert(QStringLiteral("vocabulary"), *s.accuracy);
        s.skillResults.insert(QStringLiteral("spelling"), *s.accuracy);
        s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), 1);
        s.extraMetrics.insert(QStringLiteral("finalDifficulty"), qint64(s.difficulty));
        s.extraMetrics.insert(QStringLiteral("rewardConfirmed"), 1);
        s.appVersion = QStringLiteral("1.4.0+12");
        s.deviceType = QStringLiteral("desktop");
        // Rounds 0, 7, 14 and so on belong to a pack. Each gets its own run id (run-0, run-1,
        // run-2), so no two sessions share a pack run.
        if (i % 7 == 0) {
            s.packId = QStringLiteral("reading_booster");
            s.packSessionId = QStringLiteral("run-%1").arg(i / 7);
            s.packActivityIndex = 0;
        }
        sessions.append(s);
    }
    return sessions;
}

void BM_JournalReadAndWrite(benchmark::State& state) {
    QList<Json> saved;
    // The saved forms are made before the timed loop, so building the journal and its first toJson
    // are not measured.
    for (const ArcadeGameSession& s : journal())
        saved.append(s.toJson());
    for (auto _ : state) {
        Json out = Json::array();
        for (const Json& j : saved)
            out.push_back(ArcadeGameSession::fromJson(j).toJson());
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * saved.size());
    state.SetLabel("2,000 sessions: fromJson + toJson");
}
BENCHMARK(BM_JournalReadAndWrite)->Unit(benchmark::kMillisecond);

void BM_JournalDayRules(benchmark::State& state) {
    const QList<ArcadeGameSession> sessions = journal();
    // Taking the time from the newest round instead of the system clock gives the day rules the
    // same input on every run.
    const ArcadeTime now = sessions.last().completedAt;
    const QString lastDay = ArcadeChallengeService::dayKey(now);
    for (auto _ : state) {
        // Worked out inside the loop so that its cost counts, and then handed to achievements()
        // below.
        const int streak = ArcadeChallengeService::currentStreakFor(lastDay, now, 12);
        benchmark::DoNotOptimize(ArcadeChallengeService::daily(sessions, now, {}));
        benchmark::DoNotOptimize(ArcadeChallengeService::achievements(sessions, streak));
    }
    state.SetItemsProcessed(state.iterations() * sessions.size());
    state.SetLabel("2,000 sessions: streak, challenge, achievements");
}
BENCHMARK(BM_JournalDayRules)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
