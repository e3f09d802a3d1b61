/*
 * Pins down the rules that turn finished game sessions into arcade days, daily challenge progress,
 * streaks, achievement codes and skill pack runs. Small builders in the anonymous namespace
 * produce sessions from a game id and an end time, and each test changes only the fields its rule
 * depends on. The sessions and the current time go straight into the static service calls, so
 * results depend on fixed timestamps and not on the clock. Days turn over at 22:00 UTC, which is
 * why many inputs sit just before or after that moment.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"
#include "tests/support/zone_scope.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// The text carries its own offset, either Z or one such as +01:00, so the parsed instant does not
// depend on the machine's zone.
ArcadeTime dayAt(const char* iso) {
    return ArcadeTime::parseIso(QString::fromLatin1(iso));
}

// A qualifying mission of a game that ended at `end`.
ArcadeGameSession mission(const char* game, const char* end, qint64 attempts = 5,
                          qint64 correct = 4) {
    ArcadeGameSession s;
    // The id comes from the end time alone, so two sessions built with the same `end` share an id
    // even when their games differ.
    s.sessionId = QStringLiteral("s-") + QString::fromLatin1(end);
    s.playerId = QStringLiteral("arcade_guest");
    s.gameId = QString::fromLatin1(game);
    s.completedAt = dayAt(end);
    // 60,000,000 microseconds is 60 seconds, which keeps the start in step with the `durationMs`
    // of 60000 set below.
    s.startedAt = s.completedAt.plusMicros(-60000000);
    s.durationMs = 60000;
    s.attempts = attempts;
    s.correct = correct;
    s.incorrect = attempts - correct;
    return s;
}

// Builds on `mission`, so a round starts a minute before `end`. `run` groups the rounds of one
// pass through the pack and `index` is the zero-based place within it.
ArcadeGameSession packRound(const char* game, qint64 index, const char* run, const char* end) {
    ArcadeGameSession s = mission(game, end);
    s.packId = QStringLiteral("memory_booster");
    s.packSessionId = QString::fromLatin1(run);
    s.packActivityIndex = index;
    return s;
}

} // namespace

TEST(ArcadeDayRules, DayKeyIsTheDateAtUtcPlusTwoInAnyZone) {
    struct Case {
        const char* time;
        const char* key;
    };
    // Adding two hours gives the key: 21:30Z becomes 23:30 on the same date, while 22:30Z becomes
    // 00:30 on the next. 23:00+01:00 is 22:00Z, so it lands exactly on midnight of 1 January 2025.
    // The 1969 case covers times before the Unix epoch, where rounding toward zero would give the
    // wrong day.
    const Case cases[] = {
        {"2024-05-01T21:30:00Z", "2024-05-01"},        {"2024-05-01T22:30:00Z", "2024-05-02"},
        {"2024-05-01T21:59:59.999999Z", "2024-05-01"}, {"2024-05-01T22:00:00Z", "2024-05-02"},
        {"2024-12-31T23:00:00+01:00", "2025-01-01"},   {"1969-12-31T21:00:00Z", "1969-12-31"},
    };
    // Zones behind and far ahead of UTC would expose any use of local time in the key.
    for (const char* zone : {"UTC", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        const test::ZoneScope scope(zone);
        for (const Case& c : cases) {
            EXPECT_EQ(ArcadeChallengeService::dayKey(dayAt(c.time)), c.key) << c.time << zone;
        }
        // The key must also hold when the time is passed as the result of `toDateTime()`.
        EXPECT_EQ(ArcadeChallengeService::dayKey(dayAt("2024-05-01T22:30:00Z").toDateTime()),
                  "2024-05-02")
            << zone;
    }
}

TEST(ArcadeDayRules, WhatCountsAsAMission) {
    ArcadeGameSession check = mission("memory_check", "2024-05-01T10:00:00Z");
    ArcadeGameSession module = mission("cargo_recall", "2024-05-01T10:00:00Z");
    module.extraMetrics.insert(QStringLiteral("assessmentModule"), 1);
    ArcadeGameSession noAttempts = mission("cargo_recall", "2024-05-01T10:00:00Z", 0, 0);
    ArcadeGameSession brief = mission("cargo_recall", "2024-05-01T10:00:00Z");
    brief.durationMs = 999;
    ArcadeGameSession second = brief;
    second.durationMs = 1000;
    ArcadeGameSession unknown = mission("moon_darts", "2024-05-01T10:00:00Z");
    ArcadeGameSession realModuleFlag = mission("cargo_recall", "2024-05-01T10:00:00Z");
    // The flag is inserted as a double here and as an integer above; both must mark the session as
    // a check module.
    realModuleFlag.extraMetrics.insert(QStringLiteral("assessmentModule"), 1.0);

    struct Case {
        const char* what;
        ArcadeGameSession session;
        bool qualifies;
    };
    const Case cases[] = {
        {"a practice round", mission("cargo_recall", "2024-05-01T10:00:00Z"), true},
        {"a check", check, false},
        {"a check module", module, false},
        {"a check module flagged 1.0", realModuleFlag, false},
        {"no attempts", noAttempts, false},
        {"999 ms", brief, false},
        {"a second", second, true},
        {"an unknown game", unknown, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArcadeChallengeService::isQualifyingMission(c.session), c.qualifies) << c.what;
        // The same rule for the challenge and the badges.
        const ArcadeDailyChallengeState day =
            ArcadeChallengeService::daily({c.session}, dayAt("2024-05-01T12:00:00Z"), {});
        // The session ends at 12:00 on the arcade clock and the day is asked for at 14:00, so both
        // share a day and progress depends only on whether the session qualifies.
        EXPECT_EQ(day.progress, c.qualifies ? 1 : 0) << c.what;
        EXPECT_EQ(ArcadeChallengeService::achievements({c.session}, 0).contains("FIRST_MISSION"),
                  c.qualifies)
            << c.what;
    }
}

TEST(ArcadeDayRules, DailyChallengeCountsTheArcadeDay) {
    const QList<ArcadeGameSession> sessions{
        mission("word_rocket", "2024-05-01T22:10:00Z"),
        mission("cargo_recall", "2024-05-02T08:00:00Z"),
        mission("space_radar", "2024-05-02T12:00:00Z"),
        mission("meteor_maths", "2024-05-02T21:00:00Z"),
        // The day before and the day after.
        mission("word_rocket", "2024-05-01T21:50:00Z"),
        mission("word_rocket", "2024-05-02T22:00:00Z"),
    };
    // This arcade day runs from 22:00Z on 1 May up to, but not including, 22:00Z on 2 May. The
    // first four sessions fall inside it, 22:10Z being 00:10 on 2 May.
    const ArcadeDailyChallengeState day = ArcadeChallengeService::daily(
        sessions, dayAt("2024-05-02T15:00:00Z"), {QStringLiteral("three_missions:2024-05-02")});
    EXPECT_EQ(day.dayKey, "2024-05-02");
    EXPECT_EQ(day.id, "three_missions:2024-05-02");
    // Four missions qualify, but progress stops at the target of 3.
    EXPECT_EQ(day.progress, 3);
    EXPECT_EQ(day.target, 3);
    EXPECT_EQ(day.bonusXp, 20);
    EXPECT_EQ(day.title, "Complete 3 missions");
    EXPECT_TRUE(day.claimed);
    // 23:00Z is 01:00 on 3 May, so only the session ending at 22:00Z counts. The claim carries the
    // previous day's key and therefore does not carry over.
    const ArcadeDailyChallengeState next = ArcadeChallengeService::daily(
        sessions, dayAt("2024-05-02T23:00:00Z"), {QStringLiteral("three_missions:2024-05-02")});
    EXPECT_EQ(next.progress, 1);
    EXPECT_FALSE(next.claimed);
}

TEST(ArcadeDayRules, StreakStaysOnlyUntilTheDayAfter) {
    const ArcadeTime now = dayAt("2024-03-01T10:00:00Z");
    struct Case {
        std::optional<QString> last;
        int stored;
        int expected;
    };
    // A stored streak survives if the last day is today or yesterday, and 2024 being a leap year
    // makes 29 February yesterday. An older, future, missing, impossible or unpadded date gives 0.
    const Case cases[] = {
        {QStringLiteral("2024-03-01"), 4, 4},
        {QStringLiteral("2024-02-29"), 4, 4},
        {QStringLiteral("2024-02-28"), 4, 0},
        {QStringLiteral("2024-02-30"), 4, 0},
        {QStringLiteral("2024-3-01"), 4, 0},
        {QStringLiteral("2024-03-02"), 4, 0},
        {std::nullopt, 4, 0},
        {QStringLiteral("2024-03-01"), 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcadeChallengeService::currentStreakFor(c.last, now, c.stored), c.expected)
            << c.last.value_or("none").toStdString();
    // Yesterday is judged by the arcade day: 22:30 UTC already counts as the next day.
    EXPECT_EQ(ArcadeChallengeService::currentStreakFor(QStringLiteral("2024-02-29"),
                                                       dayAt("2024-03-01T22:30:00Z"), 4),
              0);
}

TEST(ArcadeDayRules, AchievementsFollowTheMissions) {
    auto withAccuracy = [](ArcadeGameSession s, std::optional<double> accuracy) {
        s.accuracy = accuracy;
        return s;
    };
    // Beat your best: a later round of the same game, difficulty, language and versions.
    const QList<ArcadeGameSession> improving{
        withAccuracy(mission("word_rocket", "2024-05-02T10:00:00Z"), 0.9),
        withAccuracy(mission("word_rocket", "2024-05-01T10:00:00Z"), 0.8),
    };
    // The better round, 0.9 after 0.8, stands first in the list, so the comparison has to follow
    // completion time and not list order.
    EXPECT_TRUE(ArcadeChallengeService::achievements(improving, 0).contains("BEAT_YOUR_BEST"));
    EXPECT_FALSE(
        ArcadeChallengeService::achievements({improving.front()}, 0).contains("BEAT_YOUR_BEST"));
    ArcadeGameSession harder = improving.front();
    // Accuracy still rises from 0.8 to 0.9, but the rounds no longer share a difficulty and cannot
    // be compared.
    harder.difficulty = 2;
    EXPECT_FALSE(ArcadeChallengeService::achievements({improving.back(), harder}, 0)
                     .contains("BEAT_YOUR_BEST"));

    // Perfect round: every answer right over at least five attempts.
    QList<ArcadeGameSession> fourOfFour;
    for (int i = 0; i < 4; ++i)
        fourOfFour.append(mission("word_rocket", "2024-05-01T10:00:00Z", 4, 4));
    // The four rounds hold 16 correct attempts together, yet the minimum of five applies to each
    // round separately.
    EXPECT_FALSE(ArcadeChallengeService::achievements(fourOfFour, 0).contains("PERFECT_ROUND"));
    EXPECT_TRUE(ArcadeChallengeService::achievements(
                    {mission("word_rocket", "2024-05-01T10:00:00Z", 5, 5)}, 0)
                    .contains("PERFECT_ROUND"));

    // Five reading missions earn the reading badge; checks never count.
    QList<ArcadeGameSession> reading;
    for (int i = 0; i < 4; ++i)
        reading.append(mission("story_detective", "2024-05-01T10:00:00Z"));
    reading.append(mission("quick_reading_check", "2024-05-01T11:00:00Z"));
    // Five sessions are present but only four count, because the last is a check.
    EXPECT_FALSE(ArcadeChallengeService::achievements(reading, 0).contains("READING_ROOKIE"));
    reading.append(mission("word_rocket", "2024-05-01T12:00:00Z"));
    const QSet<QString> codes = ArcadeChallengeService::achievements(reading, 7);
    // The four story rounds share one session id and still count as four, so word_rocket brings
    // the total to five.
    EXPECT_TRUE(codes.contains("READING_ROOKIE"));
    EXPECT_TRUE(codes.contains("EXPLORER_7"));
    EXPECT_FALSE(codes.contains("WORD_WIZARD"));
}

TEST(SkillPackProgress, RunsCompleteOnlyInTheirOrder) {
    const SkillPackDefinition* memory = skillPackById("memory_booster");
    ASSERT_NE(memory, nullptr);
    // The same game appears at positions 0 and 2, so a round's place must come from its index, not
    // its game id.
    EXPECT_EQ(memory->activities, QStringList({"cargo_recall", "memory_match", "cargo_recall"}));
    EXPECT_EQ(skillPackById("Memory_booster"), nullptr);

    // This round reuses the id run-a with the game that run needs at index 0. Grouping by run id
    // alone would mix it into the memory pack's run.
    ArcadeGameSession otherPack = packRound("cargo_recall", 0, "run-a", "2024-05-01T09:00:00Z");
    otherPack.packId = QStringLiteral("focus_booster");
    const QList<ArcadeGameSession> sessions{
        // The later run, written first and out of order.
        packRound("cargo_recall", 2, "run-b", "2024-05-02T09:20:00Z"),
        packRound("cargo_recall", 0, "run-b", "2024-05-02T09:00:00Z"),
        packRound("memory_match", 1, "run-b", "2024-05-02T09:10:00Z"),
        // The earlier run starts with the wrong game.
        packRound("memory_match", 0, "run-a", "2024-05-01T09:00:00Z"),
        packRound("memory_match", 1, "run-a", "2024-05-01T09:10:00Z"),
        packRound("cargo_recall", 2, "run-a", "2024-05-01T09:20:00Z"),
        otherPack,
        mission("cargo_recall", "2024-05-01T08:00:00Z"),
    };
    const SkillPackProgress progress = SkillPackProgressService::progress(*memory, sessions);
    // The other pack's round and the plain mission form no run. The assertion stops the test here
    // because the `at` calls below need both entries.
    ASSERT_EQ(progress.runs.size(), 2);
    EXPECT_EQ(progress.runs.at(0).key, "run-a");
    EXPECT_EQ(progress.runs.at(1).key, "run-b");
    EXPECT_FALSE(progress.runs.at(0).complete());
    EXPECT_TRUE(progress.runs.at(1).complete());
    EXPECT_EQ(progress.runs.at(1).sessions.at(0).packActivityIndex, 0);
    // The first round ends at 09:00 and lasts a minute, so the run starts at 08:59 even though its
    // last round comes first in the input.
    EXPECT_EQ(progress.runs.at(1).startedAt(), dayAt("2024-05-02T08:59:00Z"));
    ASSERT_EQ(progress.completed().size(), 1);
    EXPECT_EQ(progress.completed().front().key, "run-b");

    // A run short of a round, or with a round twice, is not complete.
    const SkillPackProgress partial =
        SkillPackProgressService::progress(*memory, sessions.mid(0, 2));
    // The first two entries are rounds 2 and 0 of run-b, leaving index 1 empty.
    EXPECT_FALSE(partial.runs.front().complete());
    QList<ArcadeGameSession> doubled = sessions.mid(0, 3);
    // The indexes become 1, 0, 1: three rounds, as many as the pack has, but index 2 is missing. A
    // check on the count alone would accept this.
    doubled[0].packActivityIndex = 1;
    doubled[0].gameId = QStringLiteral("memory_match");
    EXPECT_FALSE(SkillPackProgressService::progress(*memory, doubled).runs.front().complete());
    // A run without sessions has no start time to return, so asking for one throws.
    EXPECT_THROW(SkillPackRun().startedAt(), ArcadeStateError);
}
