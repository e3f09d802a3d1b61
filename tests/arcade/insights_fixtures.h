#pragma once

#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"
#include "tests/arcade/check_fixtures.h"

#include <QString>
#include <optional>

namespace tessaly::test {

inline constexpr qint64 kDay = 24 * 3600;

// A practice round of `game` completed `at` seconds after the fixtures' start, lasting
// `seconds`, eight attempts with `correct` right (the accuracy stored).
inline arcade::ArcadeGameSession playedRound(const QString& game, qint64 at, int correct = 6,
                                             int difficulty = 2,
                                             const QString& language = QStringLiteral("en"),
                                             qint64 seconds = 60,
                                             const QString& player = QStringLiteral("kiran")) {
    arcade::ArcadeGameSession s;
    s.sessionId = game + u'-' + QString::number(at);
    s.playerId = player;
    s.gameId = game;
    s.startedAt = checkAt(at - seconds);
    s.completedAt = checkAt(at);
    s.durationMs = seconds * 1000;
    s.difficulty = difficulty;
    s.correct = correct;
    s.incorrect = 8 - correct;
    s.attempts = 8;
    s.accuracy = correct / 8.0;
    s.language = language;
    s.contentVersion = game + QStringLiteral("-v1");
    return s;
}

// One complete Reading Booster run, its four rounds one after another ending `at`, each
// `secondsEach` long.
inline QList<arcade::ArcadeGameSession> boosterRun(const QString& key, qint64 at,
                                                   qint64 secondsEach = 75,
                                                   const QString& language = QStringLiteral("en")) {
    QList<arcade::ArcadeGameSession> out;
    const arcade::SkillPackDefinition* pack =
        arcade::skillPackById(QStringLiteral("reading_booster"));
    const qsizetype n = pack->activities.size();
    for (qsizetype i = 0; i < n; ++i) {
        arcade::ArcadeGameSession s = playedRound(
            pack->activities[i], at - (n - 1 - i) * secondsEach, 5, 2, language, secondsEach);
        s.sessionId = key + u'-' + QString::number(i);
        s.packId = pack->id;
        s.packSessionId = key;
        s.packActivityIndex = i;
        out.append(s);
    }
    return out;
}

// A quick reading check of the grade's first passage completed `at` seconds after the start;
// every question of the skills in `low` answered wrong, every other one right.
inline arcade::QuickReadingCheckResult
readingCheck(qint64 at, const QString& id, const QStringList& low,
             const QString& language = QStringLiteral("en"), int grade = 2,
             const QString& player = QStringLiteral("kiran")) {
    const arcade::ArcadeReadingPassage passage =
        arcade::ArcadeReadingPassage::current(grade, language, {});
    arcade::QuickReadingCheckEngine engine(passage);
    while (!engine.complete()) {
        const arcade::ArcadeReadingQuestion& q = engine.current();
        QString pick = q.correctAnswer;
        if (low.contains(q.skill))
            for (const QString& o : q.options)
                if (o != q.correctAnswer) {
                    pick = o;
                    break;
                }
        engine.answer(pick, 1500);
    }
    arcade::QuickReadingCheckFinish f;
    f.startedAt = checkAt(at - 120);
    f.completedAt = checkAt(at);
    f.durationMs = 110000;
    f.deviceType = QStringLiteral("windows");
    f.playerId = player;
    f.sessionId = id;
    f.readingDuration = arcade::ReadingMicros(30'000'000);
    return engine.result(f);
}

// The journal that earns the suggestion: three comparable checks low in story understanding,
// 14 days from the first to the last, and six Reading Booster runs over four days between them
// (30 minutes in all).
inline arcade::ArcadePlatformSnapshot referralJournal() {
    arcade::ArcadePlatformSnapshot s;
    s.profile.language = QStringLiteral("en");
    const QStringList low{QStringLiteral("comprehension")};
    s.assessmentResults = {readingCheck(0, QStringLiteral("c1"), low),
                           readingCheck(7 * kDay, QStringLiteral("c2"), low),
                           readingCheck(14 * kDay, QStringLiteral("c3"), low)};
    const qint64 days[] = {1, 1, 2, 2, 3, 4};
    int n = 0;
    for (qint64 d : days) {
        ++n;
        s.sessions.append(
            boosterRun(QStringLiteral("run") + QString::number(n), d * kDay + n * 3600));
    }
    return s;
}

} // namespace tessaly::test
