/*
 * Saves rounds and checks through a journal store and compares the returned snapshot, the stored
 * rows or the failure text. Table tests often seed a journal into a late state, such as a nearly
 * spent day, and then make a single save. A save also places an observation in a learning queue,
 * which is handed out in batches and shortened by acknowledgement. Journals belong to one player,
 * so a case that needs an empty one opens a new slug and must put the same slug on its round. The
 * fixture's clock `now` decides which completion times are accepted.
 */
#include "app/core/log.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "tests/arcade/arcade_journal_fixture.h"

#include <QSignalSpy>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

using SessionSaving = test::ArcadeJournalTest;
using test::arcadeAt;
using test::runTask;

// Several rules share this message, so the text does not tell which one refused a round. A row
// that expects it should break a single rule.
const char* const kMismatch = "This Arcade result does not match its player or game.";

// Makes a journal head with part of a day's budget already used. The lifetime total is set equal
// to the day's XP, so a test can expect the head's practiceXp plus whatever the save grants.
ArcadeJournalHead headOfDay(const char* day, qint64 dayXp, ArcadeOrderedMap<qint64> perGame = {}) {
    ArcadeJournalHead head;
    head.practiceDay = QString::fromLatin1(day);
    head.practiceDayXp = dayXp;
    head.practiceXp = dayXp;
    head.practiceGameDayXp = std::move(perGame);
    return head;
}

// Lists the XP stored on each round as "id=xp", in the snapshot's order, so one comparison covers
// the order of the rounds and their grants.
QStringList grantedOf(const ArcadePlatformSnapshot& snapshot) {
    QStringList out;
    for (const ArcadeGameSession& s : snapshot.sessions)
        out.append(s.sessionId + u'=' + QString::number(s.practiceXp));
    return out;
}

// A quick reading check of the grade-2 English passage, all answered right.
QuickReadingCheckResult readingCheck(const QString& player, const QString& id) {
    // Each answer moves the engine to its next question, and the loop ends when none is left. The
    // duration given below, 170 s, fits within the 180 s between start and completion.
    QuickReadingCheckEngine engine(ArcadeReadingPassage::current(2, QStringLiteral("en"), {}));
    while (!engine.complete())
        engine.answer(engine.current().correctAnswer, 2000);
    QuickReadingCheckFinish finish;
    finish.startedAt = arcadeAt("2024-05-01T08:00:00Z");
    finish.completedAt = arcadeAt("2024-05-01T08:03:00Z");
    finish.durationMs = 170000;
    finish.playerId = player;
    finish.sessionId = id;
    // 12,500,500 microseconds are 12,500.5 ms, a reading time that is not a whole number of
    // milliseconds.
    finish.readingDuration = ReadingMicros(12500500);
    return engine.result(finish);
}

// A memory check of one module, as the check screen finishes it.
ArcadeAssessmentResult memoryCheck(const QString& player, const QString& id) {
    // The counts agree with each other: 6 right and 2 wrong make 8 attempts, and 6 / 8 is the
    // accuracy of 0.75. The module ends at 08:05 and the check at 08:10, so a test can tell which
    // of the two times an observation uses.
    ArcadeGameSession m;
    m.sessionId = id + QStringLiteral(":cargo_recall");
    m.playerId = player;
    m.gameId = QStringLiteral("cargo_recall");
    m.startedAt = arcadeAt("2024-05-01T08:00:00Z");
    m.completedAt = arcadeAt("2024-05-01T08:05:00Z");
    m.durationMs = 290000;
    m.difficulty = 2;
    m.level = 2;
    m.correct = 6;
    m.incorrect = 2;
    m.attempts = 8;
    m.accuracy = 0.75;
    m.reactionTimeMedian = 812.5;
    m.skillResults = {{QStringLiteral("visual_memory"), 0.75},
                      {QStringLiteral("spatial_reasoning"), 0.75}};
    m.extraMetrics = {{QStringLiteral("assessmentModule"), 1},
                      {QStringLiteral("adaptiveDifficulty"), 0},
                      {QStringLiteral("finalDifficulty"), 2}};
    m.measurementVersion = QStringLiteral("arcade-assessment-fixed-v1");
    m.contentVersion = QStringLiteral("cargo_recall-v1");
    ArcadeAssessmentResult r;
    r.resultId = id;
    r.playerId = player;
    r.assessmentId = QStringLiteral("memory_check");
    r.protocolVersion = QStringLiteral("arcade-assessment-v1");
    r.completedAt = arcadeAt("2024-05-01T08:10:00Z");
    r.modules = {m};
    return r;
}

// A check as its saved form: the engine's result and the one read back compare as JSON.
std::string savedForm(const QuickReadingCheckResult& result) {
    return json::dump(result.toJson()).toStdString();
}

} // namespace

// A round is identified by its id and compared by its results, leaving out the practice XP. The XP
// is granted by the journal, so a caller may send the same round with 0, 28 or 5 and still get the
// stored grant of 28. The repeats write no row and emit no second learningChanged.
TEST_F(SessionSaving, TheSameRoundIsSavedOnceWhateverPracticeXpItCarries) {
    const ArcadePlatformStore store = open();
    QSignalSpy learned(journals.get(), &ArcadeJournals::learningChanged);
    const ArcadeGameSession r = round(QStringLiteral("r-1"));
    const ArcadePlatformSnapshot first = runTask(store.saveSession(r));
    EXPECT_EQ(first.practiceXp, 28);
    EXPECT_EQ(grantedOf(first), QStringList{QStringLiteral("r-1=28")});
    EXPECT_EQ(learned.count(), 1);
    EXPECT_EQ(learned.first().first().toString(), kPlayer);
    const QStringList stored = storedRows(store.journalKey());

    for (qint64 xp : {0, 28, 5}) {
        const ArcadePlatformSnapshot again = runTask(store.saveSession(r.withPracticeXp(xp)));
        EXPECT_EQ(again.practiceXp, 28) << xp;
        EXPECT_EQ(grantedOf(again), QStringList{QStringLiteral("r-1=28")}) << xp;
    }
    EXPECT_EQ(storedRows(store.journalKey()), stored);
    EXPECT_EQ(learned.count(), 1);

    ArcadeGameSession changed = r;
    // 7 and 1 still add up to 8 attempts, so the counts stay valid and the refusal comes from the
    // comparison with the saved round.
    changed.correct = 7;
    changed.incorrect = 1;
    EXPECT_EQ(failureOf(store.saveSession(changed)),
              "This Arcade session was already saved with different results.");
    EXPECT_EQ(storedRows(store.journalKey()), stored);
}

// A round's grant is cut to what is left of 500 XP for the day and 120 XP for its game, whichever
// is less. A full round is worth 28: with 490 used, 10 are left for the day; with the game at 112,
// 8 are left for the game although the day has 388. Counters of an earlier day no longer count,
// while those of a later day stay in force, so setting a clock back does not open a new budget.
TEST_F(SessionSaving, PracticeXpStaysWithinTheDayAndGameBudgets) {
    struct Case {
        const char* what;
        ArcadeJournalHead head;
        QString game;
        qint64 granted;
    };
    const QString cargo = QStringLiteral("cargo_recall");
    const Case cases[] = {
        {"a fresh day", headOfDay("2024-05-01", 0), cargo, 28},
        {"490 + 28", headOfDay("2024-05-01", 490), cargo, 10},
        {"the day spent", headOfDay("2024-05-01", 500), cargo, 0},
        {"the game at 112", headOfDay("2024-05-01", 112, {{cargo, 112}}), cargo, 8},
        {"the game spent", headOfDay("2024-05-01", 120, {{cargo, 120}}), cargo, 0},
        {"another game spent", headOfDay("2024-05-01", 120, {{QStringLiteral("space_radar"), 120}}),
         cargo, 28},
        {"yesterday's counters", headOfDay("2024-04-30", 500, {{cargo, 120}}), cargo, 28},
        {"a later day on a clock set back", headOfDay("2024-05-02", 500), cargo, 0},
        {"an existing game", headOfDay("2024-05-01", 0), QStringLiteral("hangman"), 0},
        {"a check", headOfDay("2024-05-01", 0), QStringLiteral("memory_check"), 0},
    };
    int player = 0;
    for (const Case& c : cases) {
        const QString slug = QStringLiteral("arcade_player:%1").arg(++player);
        const ArcadePlatformStore store = open(slug);
        seed(store, c.head);
        ArcadeGameSession r = round(QStringLiteral("r-1"), "2024-05-01T10:00:00Z", c.game);
        // The round must carry the player whose journal is open, or it would be refused as a
        // mismatch.
        r.playerId = slug;
        const ArcadePlatformSnapshot saved = runTask(store.saveSession(r));
        ASSERT_EQ(saved.sessions.size(), 1) << c.what;
        EXPECT_EQ(saved.sessions.first().practiceXp, c.granted) << c.what;
        // The total grows by the reduced grant, not by the 28 the round would be worth.
        EXPECT_EQ(saved.practiceXp, c.head.practiceXp + c.granted) << c.what;
    }
}

// Plays several rounds in one journal to show how the grants and the challenge share the budgets.
// The challenge pays 20 XP on the third round. That bonus is outside the game's 120, hence 120 +
// 20, but inside the day's 500: 400 + 84 leaves 16 for it, and the fourth round then gets 0.
TEST_F(SessionSaving, RoundsOfOneDayEarnTheirBudgetAndTheChallengeOnce) {
    struct Case {
        const char* what;
        qint64 dayXpBefore;
        QStringList games;
        QStringList granted;
        qint64 total;
    };
    const QString cargo = QStringLiteral("cargo_recall");
    const Case cases[] = {
        // 28 × 4 and then 120 − 112; the third round also claims 20.
        {"five rounds of one game",
         0,
         {cargo, cargo, cargo, cargo, cargo, cargo},
         {"r-1=28", "r-2=28", "r-3=28", "r-4=28", "r-5=8", "r-6=0"},
         120 + 20},
        // 400 + 28 × 3 leaves 16 of the day for the challenge.
        {"near the day's budget",
         400,
         {cargo, QStringLiteral("space_radar"), QStringLiteral("meteor_maths"),
          QStringLiteral("colour_clash")},
         {"r-1=28", "r-2=28", "r-3=28", "r-4=0"},
         400 + 84 + 16},
    };
    int player = 0;
    for (const Case& c : cases) {
        const QString slug = QStringLiteral("arcade_player:%1").arg(++player);
        const ArcadePlatformStore store = open(slug);
        seed(store, headOfDay("2024-05-01", c.dayXpBefore));
        ArcadePlatformSnapshot last;
        for (qsizetype i = 0; i < c.games.size(); ++i) {
            // The rounds end hourly from 06:00, so six of them end by 11:00, before the fixture's
            // clock at noon.
            const QString end =
                QStringLiteral("2024-05-01T%1:00:00Z").arg(6 + i, 2, 10, QChar(u'0'));
            // The bytes from toLatin1() are a temporary that lives until the end of this
            // statement, long enough for round() to read them. A pointer kept beyond it would
            // dangle.
            ArcadeGameSession r =
                round(QStringLiteral("r-%1").arg(i + 1), end.toLatin1().constData(), c.games[i]);
            r.playerId = slug;
            last = runTask(store.saveSession(r));
            // The index starts at 0, so i == 2 is the third round. The claim then stays set for
            // later rounds.
            EXPECT_EQ(last.dailyChallenge.claimed, i >= 2) << c.what << " " << i;
        }
        EXPECT_EQ(grantedOf(last), c.granted) << c.what;
        EXPECT_EQ(last.practiceXp, c.total) << c.what;
        EXPECT_EQ(last.dailyChallenge.id, QStringLiteral("three_missions:2024-05-01"));
        // Progress stops at 3, even in the case that plays six rounds.
        EXPECT_EQ(last.dailyChallenge.progress, 3);
    }
}

// The current streak is worked out from the set of days played, not from the order of saving.
// After days 4 and 5, a late round from day 2 leaves it at 2, because day 3 is missing. The best
// streak keeps the longest run: days 1, 2, 3 and 5 give a current streak of 1 and a best of 3.
TEST_F(SessionSaving, TheStreakFollowsTheDaysOfQualifyingRounds) {
    struct Case {
        const char* what;
        QList<const char*> ends;
        int current;
        int best;
    };
    const Case cases[] = {
        {"consecutive days",
         {"2024-05-03T10:00:00Z", "2024-05-04T10:00:00Z", "2024-05-05T10:00:00Z"},
         3,
         3},
        {"after a gap",
         {"2024-05-01T10:00:00Z", "2024-05-02T10:00:00Z", "2024-05-03T10:00:00Z",
          "2024-05-05T10:00:00Z"},
         1,
         3},
        {"the same day", {"2024-05-05T08:00:00Z", "2024-05-05T10:00:00Z"}, 1, 1},
        {"an older round after",
         {"2024-05-04T10:00:00Z", "2024-05-05T10:00:00Z", "2024-05-02T10:00:00Z"},
         2,
         2},
        // 22:30 UTC is the next arcade day.
        {"across the arcade midnight", {"2024-05-04T21:30:00Z", "2024-05-04T22:30:00Z"}, 2, 2},
    };
    // The clock moves to 5 May before any save, since rounds ending days ahead of it would be
    // refused. The cases whose last day is 5 May thus end on the current day.
    now = arcadeAt("2024-05-05T12:00:00Z");
    int player = 0;
    for (const Case& c : cases) {
        const QString slug = QStringLiteral("arcade_player:%1").arg(++player);
        const ArcadePlatformStore store = open(slug);
        ArcadePlatformSnapshot last;
        int i = 0;
        for (const char* end : c.ends) {
            ArcadeGameSession r = round(QStringLiteral("r-%1").arg(++i), end);
            r.playerId = slug;
            last = runTask(store.saveSession(r));
        }
        EXPECT_EQ(last.currentStreak, c.current) << c.what;
        EXPECT_EQ(last.bestStreak, c.best) << c.what;
    }
    // A round without attempts is no mission: it moves no streak.
    const QString slug = QStringLiteral("arcade_player:99");
    const ArcadePlatformStore store = open(slug);
    ArcadeGameSession idle = round(QStringLiteral("idle"), "2024-05-05T10:00:00Z");
    idle.playerId = slug;
    // Attempts and correct answers go to zero together and the accuracy is removed, so the round
    // keeps valid counts. It is saved like any other but earns neither XP nor a streak day.
    idle.attempts = idle.correct = 0;
    idle.accuracy.reset();
    const ArcadePlatformSnapshot saved = runTask(store.saveSession(idle));
    EXPECT_EQ(saved.currentStreak, 0);
    EXPECT_EQ(saved.sessions.first().practiceXp, 0);
}

// Applies one change to a round that would be saved and compares the outcome. A null failure means
// the save succeeds, which failureOf reports as "(done)". The rows come in pairs around a limit
// where there is one: a completion may lie up to 300 s ahead of the clock, and the duration may
// exceed the time between start and end by up to 1,000 ms.
TEST_F(SessionSaving, RoundsThatDoNotFitTheirPlayerGameOrClockAreRefused) {
    using Change = std::function<void(ArcadeGameSession&)>;
    struct Case {
        const char* what;
        Change change;
        const char* failure; // none: saved
    };
    const Case cases[] = {
        {"completed 299 s ahead",
         [](ArcadeGameSession& s) {
             s.completedAt = arcadeAt("2024-05-01T12:04:59Z");
             // The start moves along with the end, keeping the 60 s length, so only the distance
             // from the clock is tested.
             s.startedAt = s.completedAt.plusMicros(-qint64(60) * 1000000);
         },
         nullptr},
        {"completed 301 s ahead",
         [](ArcadeGameSession& s) {
             s.completedAt = arcadeAt("2024-05-01T12:05:01Z");
             s.startedAt = s.completedAt.plusMicros(-qint64(60) * 1000000);
         },
         kMismatch},
        {"1,000 ms longer than its times", [](ArcadeGameSession& s) { s.durationMs = 61000; },
         nullptr},
        {"1,001 ms longer than its times", [](ArcadeGameSession& s) { s.durationMs = 61001; },
         kMismatch},
        {"another player",
         [](ArcadeGameSession& s) { s.playerId = QStringLiteral("arcade_player:8"); }, kMismatch},
        {"an unknown game", [](ArcadeGameSession& s) { s.gameId = QStringLiteral("moon_darts"); },
         kMismatch},
        {"a planned game", [](ArcadeGameSession& s) { s.gameId = QStringLiteral("echo_mission"); },
         kMismatch},
        {"a check module",
         [](ArcadeGameSession& s) { s.extraMetrics.insert(QStringLiteral("assessmentModule"), 1); },
         kMismatch},
        {"above the game's difficulty", [](ArcadeGameSession& s) { s.difficulty = 6; }, kMismatch},
        {"the bee at 13",
         [](ArcadeGameSession& s) {
             // The difficulty limit belongs to the game: 6 is too high for the default game, while
             // this one accepts 13.
             s.gameId = QStringLiteral("spelling_bee");
             s.difficulty = 13;
         },
         nullptr},
        {"10,001 attempts", [](ArcadeGameSession& s) { s.attempts = 10001; }, kMismatch},
        {"over four hours",
         [](ArcadeGameSession& s) {
             // With the start moved back to five hours before the end, the duration fits its
             // times. What refuses the round is the cap of 14,400,000 ms, which is four hours.
             s.startedAt = s.completedAt.plusMicros(-qint64(5) * 3600 * 1000000);
             s.durationMs = 14400001;
         },
         kMismatch},
        {"an unknown skill",
         [](ArcadeGameSession& s) { s.skillResults.insert(QStringLiteral("juggling"), 0.5); },
         kMismatch},
        {"a known skill",
         [](ArcadeGameSession& s) { s.skillResults.insert(QStringLiteral("visual_memory"), 0.5); },
         nullptr},
        {"invalid counts", [](ArcadeGameSession& s) { s.attempts = 7; },
         "Invalid Arcade session counts."},
        {"a stage without its level",
         [](ArcadeGameSession& s) {
             // Stage metrics belong together: a version and a stage without launchLevel are
             // refused.
             s.extraMetrics.insert(QStringLiteral("launchVersion"), 2);
             s.extraMetrics.insert(QStringLiteral("launchStage"), 1);
         },
         kMismatch},
    };
    int i = 0;
    for (const Case& c : cases) {
        const ArcadePlatformStore store = open();
        // The cases share one player's journal, so each gets its own id. With a repeated id, a
        // round accepted earlier would turn the next case into a comparison of results.
        ArcadeGameSession r = round(QStringLiteral("r-%1").arg(++i));
        c.change(r);
        const QString failure = failureOf(store.saveSession(r));
        EXPECT_EQ(failure, c.failure ? QString::fromLatin1(c.failure) : QStringLiteral("(done)"))
            << c.what;
    }
}

TEST_F(SessionSaving, PackRoundsComeInTheirPackOrder) {
    const ArcadePlatformStore store = open();
    // Builds a round tied to one step of a pack run. The defaults put the steps in the same run of
    // the same pack, so a step names those only where it departs from them.
    const auto packRound = [](const char* id, const char* game, qint64 index, const char* end,
                              const char* run = "run-1", const char* pack = "memory_booster") {
        ArcadeGameSession s = round(QString::fromLatin1(id), end, QString::fromLatin1(game));
        s.packId = QString::fromLatin1(pack);
        s.packSessionId = QString::fromLatin1(run);
        s.packActivityIndex = index;
        return s;
    };
    const char* const outOfStep = "This activity does not match the next pack step.";
    struct Step {
        ArcadeGameSession round;
        const char* failure;
    };
    // The steps run in this order against one journal, and a refused step leaves the run where it
    // was. The pack's order is cargo_recall, memory_match, cargo_recall. Step p-4 takes index 0,
    // so index 1 is next. Step p-5 has the right game and index, but it ends at 08:00:30 after 60
    // s and so began at 07:59:30, before p-4 ended at 08:00:00. Step p-7 repeats index 1 after p-6
    // has used it.
    const Step steps[] = {
        {packRound("p-1", "memory_match", 1, "2024-05-01T08:00:00Z"), outOfStep},
        {packRound("p-2", "space_radar", 0, "2024-05-01T08:00:00Z"), outOfStep},
        {packRound("p-3", "cargo_recall", 0, "2024-05-01T08:00:00Z", "run-1", "moon_pack"),
         outOfStep},
        {packRound("p-4", "cargo_recall", 0, "2024-05-01T08:00:00Z"), nullptr},
        // Started before the run's last round ended.
        {packRound("p-5", "memory_match", 1, "2024-05-01T08:00:30Z"), outOfStep},
        {packRound("p-6", "memory_match", 1, "2024-05-01T09:00:00Z"), nullptr},
        {packRound("p-7", "cargo_recall", 1, "2024-05-01T10:00:00Z"), outOfStep},
        {packRound("p-8", "cargo_recall", 2, "2024-05-01T10:00:00Z"), nullptr},
    };
    for (const Step& step : steps) {
        const QString failure = failureOf(store.saveSession(step.round));
        EXPECT_EQ(failure,
                  step.failure ? QString::fromLatin1(step.failure) : QStringLiteral("(done)"))
            << step.round.sessionId.toStdString();
        // Two of the three activities are done at p-6, so the achievement must not be there yet.
        // It appears once p-8 completes the run.
        if (step.round.sessionId == u"p-6")
            EXPECT_FALSE(runTask(store.load())
                             .achievements.contains(QStringLiteral("FIRST_BOOSTER_SESSION")));
    }
    EXPECT_TRUE(
        runTask(store.load()).achievements.contains(QStringLiteral("FIRST_BOOSTER_SESSION")));
}

// Rounds are trimmed to the newest 2,000 by time, while the digest of each one ever saved is kept.
// The digests are what lets the journal recognise a round it no longer holds, so trimming must not
// remove them.
TEST_F(SessionSaving, TheJournalKeepsTwoThousandRoundsAndEveryDigest) {
    const ArcadePlatformStore store = open();
    QList<ArcadeGameSession> sessions;
    for (int i = 0; i < 2000; ++i) {
        ArcadeGameSession s = round(QStringLiteral("old-%1").arg(i), "2024-04-01T10:00:00Z");
        // The rounds end one minute apart and last 30 s each, so they have a clear order and do
        // not overlap. The duration is set to the same 30 s to agree with the times.
        s.completedAt = s.completedAt.plusMicros(qint64(i) * 60 * 1000000);
        s.startedAt = s.completedAt.plusMicros(-qint64(30) * 1000000);
        s.durationMs = 30000;
        sessions.append(s.withPracticeXp(10));
    }
    seed(store, ArcadeJournalHead{}, sessions);
    const ArcadePlatformSnapshot after = runTask(store.saveSession(round(QStringLiteral("new"))));
    ASSERT_EQ(after.sessions.size(), 2000);
    EXPECT_EQ(after.sessions.first().sessionId, QStringLiteral("old-1"));
    EXPECT_EQ(after.sessions.last().sessionId, QStringLiteral("new"));
    EXPECT_EQ(entryCount(store.journalKey(), journal_member::sessions), 2000);
    // One more than the rounds: old-0 has left the list, but its digest remains.
    EXPECT_EQ(entryCount(store.journalKey(), journal_member::sessionDigests), 2001);

    // The dropped round again is known by its digest: nothing changes.
    const QStringList stored = storedRows(store.journalKey());
    // This is old-0. If its digest had gone too, the save would count as a new round.
    const ArcadePlatformSnapshot again = runTask(store.saveSession(sessions.first()));
    EXPECT_EQ(again.sessions.first().sessionId, QStringLiteral("old-1"));
    EXPECT_EQ(storedRows(store.journalKey()), stored);
    // An older round than all of them is dropped at once; its digest stays.
    ArcadeGameSession ancient = round(QStringLiteral("ancient"), "2024-03-01T10:00:00Z");
    EXPECT_EQ(runTask(store.saveSession(ancient)).sessions.first().sessionId,
              QStringLiteral("old-1"));
    EXPECT_EQ(entryCount(store.journalKey(), journal_member::sessionDigests), 2002);
}

// The limit of 10,000 applies to digests, not to rounds: this journal holds no round at all and
// still refuses a new one. The rows are written straight through the document store, after seeding
// has created the journal, and a failed save leaves existing progress alone.
TEST_F(SessionSaving, TenThousandDigestsFillTheJournal) {
    const ArcadePlatformStore store = open();
    seed(store, ArcadeJournalHead{});
    ArcadeDocumentChange digests;
    for (int i = 0; i < 10000; ++i)
        digests.puts.append({journal_member::sessionDigests, QStringLiteral("gone-%1").arg(i),
                             QByteArray(64, 'a'), std::nullopt});
    runTask(journals->documents().write(store.journalKey(), std::move(digests)));
    EXPECT_EQ(failureOf(store.saveSession(round(QStringLiteral("r-1")))),
              "This device journal is full. Existing Arcade progress is preserved.");
}

// The queue hands out at most 20 observations, oldest first, and reading them does not remove
// them. An entry leaves when it was sent, was accepted under its "kind:id" key, and still equals
// what is stored. Its digest is then kept, so that saving the round again does not queue it again.
TEST_F(SessionSaving, TheLearningQueueHandsOutTwentyAndTakesBackWhatWasAccepted) {
    const ArcadePlatformStore store = open();
    // The ids are padded to two digits, so their text order is the order of saving. This game
    // earns no practice XP, but its rounds are queued all the same.
    for (int i = 0; i < 25; ++i)
        runTask(store.saveSession(round(QStringLiteral("r-%1").arg(i, 2, 10, QChar(u'0')),
                                        "2024-05-01T10:00:00Z", QStringLiteral("hangman"))));
    const QList<Json> batch = runTask(store.pendingLearning());
    ASSERT_EQ(batch.size(), 20);
    EXPECT_EQ(batch.first()["id"], "r-00");
    EXPECT_EQ(batch.last()["id"], "r-19");

    // Accepted: the first five as sent. Sent but not accepted, accepted but changed since, and
    // accepted but never sent stay queued.
    QList<Json> sent = batch.mid(0, 7);
    // r-06 is accepted, yet the copy sent differs from the stored one. It stands for an
    // observation that changed after it was handed out, and it has to be sent again.
    sent[6]["correct"] = 3;
    const QSet<QString> accepted{QStringLiteral("practice:r-00"), QStringLiteral("practice:r-01"),
                                 QStringLiteral("practice:r-02"), QStringLiteral("practice:r-03"),
                                 QStringLiteral("practice:r-04"), QStringLiteral("practice:r-06"),
                                 QStringLiteral("practice:r-24")};
    runTask(store.acknowledgeLearning(sent, accepted));
    const QList<Json> next = runTask(store.pendingLearning());
    // 25 less the five removed leaves exactly 20, so one batch shows everything that remains: r-05
    // was not accepted, r-06 differed and r-24 was not in the sent list.
    ASSERT_EQ(next.size(), 20);
    EXPECT_EQ(next.first()["id"], "r-05");
    EXPECT_EQ(next[1]["id"], "r-06");
    EXPECT_EQ(next.last()["id"], "r-24");
    EXPECT_EQ(entryCount(store.journalKey(), journal_member::learningDigests), 5);

    // Accepted ones are never queued again, also when their round comes again.
    runTask(store.saveSession(
        round(QStringLiteral("r-00"), "2024-05-01T10:00:00Z", QStringLiteral("hangman"))));
    EXPECT_EQ(entryCount(store.journalKey(), journal_member::learningPending), 20);
    // Copies: changing one changes nothing stored.
    Json copy = next.first();
    copy["id"] = "changed";
    EXPECT_EQ(runTask(store.pendingLearning()).first()["id"], "r-05");
}

// A full queue does not block saving, unlike a full set of digests. At 10,000 entries the oldest
// observation is dropped for each new one, so after two saves w-00000 and w-00001 are gone and
// w-00002 is first.
TEST_F(SessionSaving, AFullLearningQueueGivesWayToTheNewRound) {
    const ArcadePlatformStore store = open();
    seed(store, ArcadeJournalHead{});
    ArcadeDocumentChange waiting;
    for (int i = 0; i < 10000; ++i) {
        // The five-digit padding makes text order and number order agree. The prefix "practice:"
        // has nine characters, so mid(9) below gives the bare id.
        const QString key = QStringLiteral("practice:w-%1").arg(i, 5, 10, QChar(u'0'));
        waiting.puts.append(
            {journal_member::learningPending, key,
             json::dump(Json{{"id", json::toStd(key.mid(9))}, {"kind", "practice"}}),
             std::nullopt});
    }
    runTask(journals->documents().write(store.journalKey(), std::move(waiting)));
    QStringList log;
    // The sink holds a reference to the local list, so it has to be cleared before the test
    // returns. Checks made in between should not leave the function early, as an ASSERT would.
    setDebugLogSink([&log](const QString& line) { log.append(line); });

    for (const char* id : {"r-1", "r-2"}) {
        const ArcadePlatformSnapshot saved =
            runTask(store.saveSession(round(QString::fromLatin1(id))));
        EXPECT_EQ(saved.sessions.last().sessionId, QString::fromLatin1(id));
    }
    EXPECT_EQ(entryCount(store.journalKey(), journal_member::learningPending), 10000);
    const QList<Json> first = runTask(store.pendingLearning());
    EXPECT_EQ(first.first()["id"], "w-00002");
    const auto full = [](const QString& line) { return line.contains(u"learning queue"); };
    // Two observations were dropped, but the notice is logged once, not for each drop.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), full), 1) << log.join(u'\n').toStdString();
    setDebugLogSink({});
}

// The observations are compared as complete JSON text, so the order of the members and the form of
// the numbers matter. They are built directly from the structs without a save, so no journal rule
// applies to these values.
TEST_F(SessionSaving, ObservationsCarryTheRoundAndItsStage) {
    ArcadeGameSession staged = round(QStringLiteral("s-1"));
    staged.packId = QStringLiteral("memory_booster");
    staged.packSessionId = QStringLiteral("run-1");
    staged.packActivityIndex = 0;
    staged.razurEarnedUnits = 1500;
    // Version, level, stage and grade become strings that keep the form of the number: 3 gives "3"
    // and 3.0 gives "3.0". The flags become booleans, 1 as true and 0 as false.
    staged.extraMetrics = {{QStringLiteral("adaptiveDifficulty"), 1},
                           {QStringLiteral("launchVersion"), 3},
                           {QStringLiteral("launchLevel"), 2},
                           {QStringLiteral("launchStage"), 3.0},
                           {QStringLiteral("grade"), 4},
                           {QStringLiteral("stageComplete"), 1},
                           {QStringLiteral("rewardConfirmed"), 0}};
    EXPECT_EQ(
        json::dump(learningObservation(staged)),
        R"({"id":"s-1","kind":"practice","gameId":"cargo_recall",)"
        R"("startedAt":"2024-05-01T09:59:00.000Z","completedAt":"2024-05-01T10:00:00.000Z",)"
        R"("durationMs":60000,"difficulty":5,"language":"en","correct":8,"incorrect":0,)"
        R"("attempts":8,"protocol":"arcade-indicators-v1","adaptive":true,)"
        R"("arcadeStage":{"version":"3","level":"2","stage":"3.0","grade":"4",)"
        R"("completed":true,"razurUnits":1500,"rewardConfirmed":false},"accuracy":1.0,)"
        R"("contentVersion":"arcade-content-v1","packId":"memory_booster","packRunId":"run-1"})");

    ArcadeGameSession plain = round(QStringLiteral("s-2"));
    // Without a stored accuracy it is computed from the counts: 6 / 8 = 0.75. A round without
    // launch metrics or a pack leaves those members out instead of writing nulls.
    plain.accuracy.reset();
    plain.correct = 6;
    plain.incorrect = 2;
    const Json o = learningObservation(plain);
    EXPECT_EQ(o["accuracy"], 0.75);
    EXPECT_FALSE(o.contains("arcadeStage"));
    EXPECT_FALSE(o.contains("packId"));
    EXPECT_EQ(o["adaptive"], false);

    // The check runs from its module's start at 08:00 to its own completion at 08:10, but the
    // duration is the module's 290,000 ms, not the ten minutes between. The outer protocol is the
    // check's protocolVersion, while the one inside the module is its measurementVersion.
    EXPECT_EQ(json::dump(batteryLearning(memoryCheck(kPlayer, QStringLiteral("c-1")))),
              R"({"id":"c-1","kind":"check","gameId":"memory_check",)"
              R"("startedAt":"2024-05-01T08:00:00.000Z","completedAt":"2024-05-01T08:10:00.000Z",)"
              R"("durationMs":290000,"difficulty":2,"language":"en","correct":6,"incorrect":2,)"
              R"("attempts":8,"protocol":"arcade-assessment-v1","adaptive":false,"accuracy":0.75,)"
              R"("contentVersion":"cargo_recall-v1","modules":[{"gameId":"cargo_recall",)"
              R"("correct":6,"incorrect":2,"attempts":8,"difficulty":2,"language":"en",)"
              R"("protocol":"arcade-assessment-fixed-v1","contentVersion":"cargo_recall-v1",)"
              R"("reactionTimeMedian":812.5}]})");
}

// Checks follow the same rule as rounds: the first save stores the result and queues an
// observation, an identical repeat changes no row, and the same id with other content is refused.
// They earn no practice XP and do not appear among the sessions.
TEST_F(SessionSaving, ChecksAreSavedOnceWithTheirObservation) {
    const ArcadePlatformStore store = open();
    const QuickReadingCheckResult reading = readingCheck(kPlayer, QStringLiteral("q-1"));
    const ArcadeAssessmentResult memory = memoryCheck(kPlayer, QStringLiteral("c-1"));
    ArcadePlatformSnapshot saved = runTask(store.saveAssessment(reading));
    saved = runTask(store.saveBatteryAssessment(memory));
    ASSERT_EQ(saved.assessmentResults.size(), 1);
    EXPECT_EQ(savedForm(saved.assessmentResults.first()), savedForm(reading));
    EXPECT_EQ(saved.batteryResults, QList<ArcadeAssessmentResult>{memory});
    EXPECT_EQ(saved.practiceXp, 0);
    EXPECT_TRUE(saved.sessions.isEmpty());
    const QStringList stored = storedRows(store.journalKey());
    EXPECT_EQ(runTask(store.saveAssessment(reading)).assessmentResults.size(), 1);
    EXPECT_EQ(runTask(store.saveBatteryAssessment(memory)).batteryResults.size(), 1);
    EXPECT_EQ(storedRows(store.journalKey()), stored);

    QStringList kinds;
    for (const Json& o : runTask(store.pendingLearning()))
        kinds.append(json::toQString(o["kind"]) + u':' + json::toQString(o["id"]));
    // q-1 comes before c-1, so the queue follows the order of saving, not the alphabet.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("check:q-1"), QStringLiteral("check:c-1")}));

    // Read back from the file by another run.
    journals = makeJournals();
    const ArcadePlatformSnapshot reread = runTask(open().load());
    ASSERT_EQ(reread.assessmentResults.size(), 1);
    EXPECT_EQ(savedForm(reread.assessmentResults.first()), savedForm(reading));
    EXPECT_EQ(reread.batteryResults, QList<ArcadeAssessmentResult>{memory});

    QuickReadingCheckResult otherAnswers = reading;
    // The chosen answers stay the same and only the time of one goes from 2,000 to 3,000 ms. That
    // is enough to count as a different result under the saved id.
    otherAnswers.answers.last().elapsedMs = 3000;
    ArcadeAssessmentResult otherModule = memory;
    otherModule.modules.first().reactionTimeMedian = 700.0;
    struct Case {
        const char* what;
        QString failure;
        const char* message;
    };
    const ArcadePlatformStore again = open();
    // The failures are collected while this table is built, so the saves are attempted in the
    // order listed. The rows for another player use the new ids q-2 and c-2, which keeps them
    // clear of the comparison with a saved check.
    const Case cases[] = {
        {"other answers", failureOf(again.saveAssessment(otherAnswers)),
         "This reading check was saved with different answers."},
        {"another player's reading",
         failureOf(again.saveAssessment(
             readingCheck(QStringLiteral("arcade_player:8"), QStringLiteral("q-2")))),
         "This reading result does not match its Arcade player."},
        {"another result", failureOf(again.saveBatteryAssessment(otherModule)),
         "This check was already saved with different results."},
        {"another player's check",
         failureOf(again.saveBatteryAssessment(
             memoryCheck(QStringLiteral("arcade_player:8"), QStringLiteral("c-2")))),
         "This check does not match its Arcade player."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.failure, c.message) << c.what;
}

// The expected values follow 8 + 2 × difficulty + 10 × accuracy, rounded down, with the difficulty
// held between 1 and 5. Difficulty 3 with 6 of 8 gives 8 + 6 + 7.5 = 21.5, so 21; difficulty 9
// counts as 5 and gives 28; difficulty 0 counts as 1 and gives 15 from 15.5. A round without
// attempts or shorter than 1,000 ms earns 0.
TEST_F(SessionSaving, PracticeXpOfARound) {
    struct Case {
        qint64 difficulty;
        qint64 attempts;
        qint64 correct;
        std::optional<double> accuracy;
        qint64 durationMs;
        qint64 xp;
    };
    const Case cases[] = {
        {1, 8, 0, std::nullopt, 60000, 10}, {5, 8, 8, std::nullopt, 60000, 28},
        {3, 8, 6, std::nullopt, 60000, 21}, {9, 8, 8, 1.0, 60000, 28},
        {0, 8, 4, 0.55, 60000, 15},         {3, 0, 0, std::nullopt, 60000, 0},
        {3, 8, 8, std::nullopt, 999, 0},    {3, 8, 8, std::nullopt, 1000, 24},
    };
    for (const Case& c : cases) {
        ArcadeGameSession s = round(QStringLiteral("x"));
        s.difficulty = c.difficulty;
        s.attempts = c.attempts;
        s.correct = c.correct;
        // An empty accuracy makes the service work it out from correct and attempts, as most rows
        // do.
        s.accuracy = c.accuracy;
        s.durationMs = c.durationMs;
        EXPECT_EQ(ArcadeProgressionService::practiceXpFor(s), c.xp)
            << c.difficulty << " " << c.correct << "/" << c.attempts;
    }
}
