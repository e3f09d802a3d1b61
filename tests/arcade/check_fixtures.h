/*
 * Builds finished check data for tests straight from fixed numbers, with no screen and no clock.
 * Times count from one fixed instant through checkAt, so a fixture given the same arguments
 * carries the same times on each run. Rounds from moduleRound are meant to be handed to
 * savedResult, which marks them as modules of one check, while readingResult drives the real
 * reading engine to its end and takes the result from it.
 */
#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"

#include <QString>

namespace tessaly::test {

// The offset is in whole seconds and may be negative: readingResult with `at` 0 starts its check
// at checkAt(-120), which is 07:58:00.
inline arcade::ArcadeTime checkAt(qint64 secondsAfterStart) {
    // 2026-03-07T08:00:00Z
    return arcade::ArcadeTime::fromMicros(1'772'870'400'000'000 + secondsAfterStart * 1'000'000);
}

// A module round as the mission page hands it to a check: eight fixed trials at `difficulty`,
// `correct` of them right, every skill at the accuracy, lasting `seconds` from `start`.
inline arcade::ArcadeGameSession moduleRound(const QString& game, int correct = 6, qint64 start = 0,
                                             qint64 seconds = 90, int difficulty = 2,
                                             const QString& player = QStringLiteral("kiran"),
                                             const QString& language = QStringLiteral("en")) {
    // `game` must be an id the repository knows, because the skill loop below dereferences byId
    // without a check. `correct` belongs in 0 to 8; the default 6 gives 2 incorrect and an
    // accuracy of 0.75.
    arcade::ArcadeGameSession s;
    s.sessionId = QStringLiteral("mission-") + game;
    s.playerId = player;
    s.gameId = game;
    s.startedAt = checkAt(start);
    s.completedAt = checkAt(start + seconds);
    s.durationMs = seconds * 1000;
    s.difficulty = difficulty;
    s.level = difficulty;
    s.correct = correct;
    s.incorrect = 8 - correct;
    s.attempts = 8;
    s.accuracy = correct / 8.0;
    for (const QString& skill : arcade::ArcadeGameRepository::byId(game)->skills)
        s.skillResults.insert(skill, correct / 8.0);
    s.extraMetrics.insert(QStringLiteral("finalDifficulty"),
                          arcade::ArcadeNumber(qint64(difficulty)));
    s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), arcade::ArcadeNumber(qint64(0)));
    s.measurementVersion = QStringLiteral("arcade-assessment-fixed-v1");
    s.language = language;
    s.contentVersion = game + QStringLiteral("-v1");
    return s;
}

// A saved module check of the given rounds.
inline arcade::ArcadeAssessmentResult savedResult(const QString& check,
                                                  QList<arcade::ArcadeGameSession> modules,
                                                  const QString& id = QStringLiteral("r-1")) {
    // Player and completion time come from the first and last module, so pass the rounds in the
    // order they were played. An empty list still gives a result, for kiran at the start time.
    arcade::ArcadeAssessmentResult r;
    r.resultId = id;
    r.playerId = modules.isEmpty() ? QStringLiteral("kiran") : modules.front().playerId;
    r.assessmentId = check;
    r.protocolVersion = QStringLiteral("arcade-assessment-v1");
    r.completedAt = modules.isEmpty() ? checkAt(0) : modules.back().completedAt;
    // `modules` is this function's own copy, so the caller's rounds keep their ids. With the
    // defaults, a cargo_recall round becomes "r-1:cargo_recall".
    for (arcade::ArcadeGameSession& m : modules) {
        m.sessionId = id + u':' + m.gameId;
        m.extraMetrics.insert(QStringLiteral("assessmentModule"), arcade::ArcadeNumber(qint64(1)));
    }
    r.modules = modules;
    return r;
}

// A quick reading check of the grade's first passage, all answers right but the first `wrong`,
// completed `at` seconds after the fixture's start.
inline arcade::QuickReadingCheckResult
readingResult(qint64 at, const QString& id, const QString& language = QStringLiteral("en"),
              int wrong = 0, int grade = 2, const QString& player = QStringLiteral("kiran")) {
    const arcade::ArcadeReadingPassage passage =
        arcade::ArcadeReadingPassage::current(grade, language, {});
    arcade::QuickReadingCheckEngine engine(passage);
    int n = 0;
    while (!engine.complete()) {
        const arcade::ArcadeReadingQuestion& q = engine.current();
        QString pick = q.correctAnswer;
        // n goes up on every question, so with `wrong` 1 the first question (0 < 1) gets the first
        // option that is not the answer and the second (1 < 1) is answered right.
        if (n++ < wrong)
            for (const QString& o : q.options)
                if (o != q.correctAnswer) {
                    pick = o;
                    break;
                }
        engine.answer(pick, 1500);
    }
    arcade::QuickReadingCheckFinish f;
    // The check spans 120 seconds by its timestamps, and the 110 seconds of durationMs and the 30
    // seconds of reading both fit inside it.
    f.startedAt = checkAt(at - 120);
    f.completedAt = checkAt(at);
    f.durationMs = 110000;
    f.deviceType = QStringLiteral("windows");
    f.playerId = player;
    f.sessionId = id;
    f.readingDuration = arcade::ReadingMicros(30'000'000);
    return engine.result(f);
}

} // namespace tessaly::test
