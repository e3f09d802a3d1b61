// Awards killed at random moments leave a sound file whose totals match their ledgers.

#include "tests/results/results_fixture.h"
#include "tests/support/child_process.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <csignal>
#include <cstdio>

using namespace tessaly;
using namespace tessaly::test;

namespace {

// The parent sets both variables and the child reads them back, so the two tests in this file have
// to agree on the names. The path tells the child which database to open, and the round keeps its
// ids apart from those of earlier rounds.
const char* kDbVar = "TESSALY_AWARD_CRASH_DB";
const char* kRoundVar = "TESSALY_AWARD_CRASH_ROUND";

// The child's side: lesson and arcade awards in a loop until it is killed.
TEST(AwardCrash, ChildLoop) {
    // An ordinary run of the whole test binary has no path set and skips here; without that it
    // would enter the endless loop below.
    const QString path = qEnvironmentVariable(kDbVar);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of AwardCrash.KilledAwardsKeepTotalsAndLedgers";
    // The round becomes part of each id: round 3, pass 5 gives session "s3-5" and event "e3-5".
    // The database is kept for all rounds, so a bare counter would repeat sessions that were
    // already granted.
    const QString round = qEnvironmentVariable(kRoundVar);
    db::DBHelper helper(test::applicationSchema(path));
    auto keep = [](const Json& doc) {
        Json next = doc;
        next["rounds"] = doc.value("rounds", 0) + 1;
        return next;
    };
    // There is no end condition; the loop runs until the parent's SIGKILL.
    for (int i = 0;; ++i) {
        const QString n = round + QLatin1Char('-') + QString::number(i);
        for (const QString& slug : {QStringLiteral("ana"), QStringLiteral("ben")}) {
            runTask(helper.recordLessonCompletionXp(slug, QStringLiteral("s") + n,
                                                    QStringLiteral("story"), 7,
                                                    QStringLiteral("2026-03-01"), 80, {}, {}));
            runTask(helper.recordArcadeXpAward(QStringLiteral("e") + n, QStringLiteral("hangman"),
                                               j(R"({"won":true})"), slug, keep, 3));
        }
        // The signal comes only after one full pass for both learners, so that each of them has a
        // progress row before the parent starts its countdown to the kill.
        if (i == 0) {
            std::fputs("ready\n", stderr);
            std::fflush(stderr);
        }
    }
}

TEST(AwardCrash, KilledAwardsKeepTotalsAndLedgers) {
    TempDatabase tmp;
    runTask(tmp.helper().ensureGameProgressTable());
    runTask(tmp.helper().ensureStudentGameAwardsTable());
    // Only ana is bound to the cloud. That is why the last check can count lesson summaries in the
    // outbox without naming a learner and compare them with ana's lessons alone.
    tmp.exec("INSERT INTO arcade_cloud_bindings (student_slug, owner_key, remote_id) VALUES "
             "('ana', 'owner:1', 'r1')");
    tmp.reopen();

    const QString runtime = tmp.dir() + QStringLiteral("/runtime");
    // All rounds share one file, so each child opens what the previous kill left behind and the
    // sums keep growing.
    for (int round = 0; round < 20; ++round) {
        QProcessEnvironment env = childEnvironment(runtime);
        env.insert(QString::fromLatin1(kDbVar), tmp.path());
        env.insert(QString::fromLatin1(kRoundVar), QString::number(round));
        // The child is this same executable, filtered down to the loop test.
        ChildProcess child(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_filter=AwardCrash.ChildLoop")}, env);
        ASSERT_TRUE(child.start());
        QElapsedTimer waited;
        waited.start();
        while (!child.standardError().contains("ready") && child.running() &&
               waited.elapsed() < 15000)
            pump(10);
        ASSERT_TRUE(child.running()) << child.standardError().toStdString();
        // The delay is 0 to 119 ms, which lets the kill land at a different point of the loop from
        // round to round.
        pump(int(QRandomGenerator::global()->bounded(120)));
        ::kill(pid_t(child.pid()), SIGKILL);
        // The checks must not start while the child may still be writing.
        child.waitForExit(5000);

        ASSERT_EQ(tmp.integrityCheck(), "ok") << "round " << round;
        for (const char* slug : {"ana", "ben"}) {
            const auto progress = tmp.rows(
                "SELECT xp_lesson_total, xp_game_total, xp_total FROM student_progress WHERE "
                "student_slug = ?",
                {slug});
            ASSERT_EQ(progress.size(), 1) << slug;
            // COALESCE turns the NULL that SUM gives for no rows into 0.
            const qint64 lesson =
                tmp.value("SELECT COALESCE(SUM(xp_awarded), 0) FROM results WHERE student_slug = "
                          "? AND type = 'lesson_done'",
                          {slug})
                    .toLongLong();
            const qint64 game = tmp.value("SELECT COALESCE(SUM(xp_awarded), 0) FROM "
                                          "student_game_awards WHERE student_slug = ?",
                                          {slug})
                                    .toLongLong();
            // This holds at whatever point the kill came, as long as total and ledger row are
            // committed together: three granted lessons of 7 XP must show as 21 on both sides.
            EXPECT_EQ(progress[0].value("xp_lesson_total").toLongLong(), lesson)
                << slug << " round " << round;
            EXPECT_EQ(progress[0].value("xp_game_total").toLongLong(), game)
                << slug << " round " << round;
            EXPECT_EQ(progress[0].value("xp_total").toLongLong(), lesson + game);
        }
        // Every granted lesson of the bound learner has its cloud operation.
        EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM arcade_cloud_outbox WHERE payload LIKE "
                            "'%lessonSummary%'")
                      .toInt(),
                  tmp.value("SELECT COUNT(*) FROM results WHERE student_slug = 'ana' AND type = "
                            "'lesson_done'")
                      .toInt());
    }
}

} // namespace
