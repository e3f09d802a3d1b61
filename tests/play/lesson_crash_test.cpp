// Lessons completed in a process killed at random moments, then finished again after a restart,
// leave one award, one completion row per session and totals that match the awards.

#include "app/core/utf8_text.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "app/sync/node_sync_service.h"
#include "tests/play/play_hub_fakes.h"
#include "tests/support/child_process.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;
using namespace std::chrono_literals;

namespace {

// These names pass the database path and the round number from the parent test to the child
// process. A path that is set also decides whether ChildLoop runs its loop or skips.
const char* kDbVar = "TESSALY_LESSON_CRASH_DB";
const char* kRoundVar = "TESSALY_LESSON_CRASH_ROUND";

// The service is given a plain pointer to helper, so helper has to outlive it. The callers declare
// the helper first, which destroys the outbox before the database it points at.
std::unique_ptr<sync::NodeSyncService> quietOutbox(db::DBHelper& helper) {
    sync::NodeSyncService::Dependencies deps;
    deps.database = &helper;
    // The scope is a constant, so the child and the parent's repeat of a lesson queue under the
    // same one.
    deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>(s(R"(["u1","t1","c1"])"));
    };
    // No gateway: every row stays queued.
    return std::make_unique<sync::NodeSyncService>(std::move(deps));
}

// One lesson of "amy" with reading and spelling, completed to its end.
void completeLesson(db::DBHelper& helper, sync::NodeSyncService& outbox, const QString& session) {
    // The gateway, rewards and host are fakes and the preferences live in memory. The real
    // database and outbox reach the hub through the completion links, so those writes are what a
    // kill can cut in two.
    auto gateway = std::make_shared<test::FakeHubGateway>();
    // The sections are JSON text inside the row. They name the same two sections that are marked
    // done below; a third one here would leave the lesson incomplete.
    gateway->rows = {{{s("slug"), s("amy")},
                      {s("online_language"), s("English")},
                      {s("online_level"), s("2")},
                      {s("online_story"), s("KITE")},
                      {s("online_lesson_sections"), s("[\"reading\",\"spelling\"]")}}};
    auto links = std::make_shared<LessonCompletionLinks>();
    links->database = &helper;
    links->outbox = &outbox;
    ZaveDovuduOpening opening;
    opening.studentSlug = s("amy");
    opening.sessionId = session;
    // The progress registry is new on each call, so finishing a lesson a second time starts with
    // nothing remembered, as it would after a restart.
    ZaveDovuduState::Deps deps{gateway,
                               std::make_shared<test::FakeHubRewards>(),
                               std::make_shared<test::FakeHubHost>(),
                               makeMemoryPreferences(),
                               std::make_shared<PlayProgressRegistry>(),
                               3s};
    deps.completion = links;
    auto hub = std::make_shared<ZaveDovuduState>(opening, deps);
    // Runs the start-up to its end before any section is marked, because the hub must have its
    // learner and sections first.
    test::runTask(hub->initFromArgs());
    hub->progressCtrl()->markDone(lessonSectionProgressIndex(LessonSection::reading));
    hub->progressCtrl()->markDone(lessonSectionProgressIndex(LessonSection::spelling));
    // Returns after the completion has run through, so the child's "done" line is not printed
    // early.
    test::runTask(hub->finish(false));
}

// Stores 4 of 10 for reading and 9 of 10 for spelling, which gives scores of 40 and 90. The rows
// are replaced by type within the session.
void addResults(db::DBHelper& helper, const QString& session) {
    for (const auto& [type, correct] : {std::pair{"reading", 4}, std::pair{"spelling", 9}})
        test::runTask(helper.replaceResultForSession({s(type)}, {{s("student_slug"), s("amy")},
                                                                 {s("type"), s(type)},
                                                                 {s("story"), s("KITE")},
                                                                 {s("total_questions"), 10},
                                                                 {s("correct_answers"), correct},
                                                                 {s("score"), correct * 10},
                                                                 {s("session_id"), session}}));
}

// The child's side: lessons in a loop until it is killed; each says when it starts and ends.
TEST(LessonCrash, ChildLoop) {
    // In an ordinary run of the test program the variable is unset and reads as empty, so the test
    // skips instead of looping for ever.
    const QString path = qEnvironmentVariable(kDbVar);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of LessonCrash.KilledCompletionsFinishOnce";
    const QString round = qEnvironmentVariable(kRoundVar);
    db::DBHelper helper(test::applicationSchema(path));
    auto outbox = quietOutbox(helper);
    // The loop has no way out: the parent's kill is what ends the process.
    for (int i = 0;; ++i) {
        // The database file lasts through all rounds, so the round is part of the name. Round 3
        // gives r3-0, r3-1 and so on, none of which repeats a session of round 2.
        const QString session = s("r") + round + QLatin1Char('-') + QString::number(i);
        addResults(helper, session);
        // Printed after the result rows are stored, so a session named here already has them and
        // the parent has just the completion to repeat. A kill before this line leaves a session
        // the parent never hears of.
        std::fprintf(stderr, "start %s\n", session.toUtf8().constData());
        // SIGKILL gives the process no chance to write out buffers, so the line has to leave it
        // now.
        std::fflush(stderr);
        completeLesson(helper, *outbox, session);
        // A kill after the completion but before this line makes a finished lesson look
        // unfinished. The parent then completes it a second time, which is how a double award
        // would show.
        std::fprintf(stderr, "done %s\n", session.toUtf8().constData());
        std::fflush(stderr);
    }
}

// Twenty rounds work on one database file. In each, a child is killed, the cut-off lesson is
// completed again in this process, and the awards, the running total and the queue are checked
// over what has gathered so far.
TEST(LessonCrash, KilledCompletionsFinishOnce) {
    test::TempDatabase tmp;
    test::runTask(tmp.helper().open());
    tmp.reopen();
    const QString runtime = tmp.dir() + s("/runtime");
    QSet<QString> sessions;
    for (int round = 0; round < 20; ++round) {
        QProcessEnvironment env = test::childEnvironment(runtime);
        env.insert(QString::fromLatin1(kDbVar), tmp.path());
        env.insert(QString::fromLatin1(kRoundVar), QString::number(round));
        // Starts this same test program again with a filter that leaves just the looping test.
        test::ChildProcess child(QCoreApplication::applicationFilePath(),
                                 {s("--gtest_filter=LessonCrash.ChildLoop")}, env);
        ASSERT_TRUE(child.start());
        QElapsedTimer waited;
        waited.start();
        // Waits for the first whole lesson, so each round leaves at least one completed session.
        // The wait also ends if the child exits or 20 seconds pass.
        while (!child.standardError().contains("done ") && child.running() &&
               waited.elapsed() < 20000)
            test::pump(10);
        // The loop does not return by itself, so a child that has gone by now failed before it was
        // killed; its error output is the message.
        ASSERT_TRUE(child.running()) << child.standardError().toStdString();
        // A pause of 0 to 149 ms moves the kill to a different point of a later lesson each time.
        test::pump(int(QRandomGenerator::global()->bounded(150)));
        ::kill(pid_t(child.pid()), SIGKILL);
        // The file is read after the child has gone, so no other process is still writing to it.
        child.waitForExit(5000);
        ASSERT_EQ(tmp.integrityCheck(), "ok") << "round " << round;

        // After the restart the lesson that was running is finished again.
        const QString err = QString::fromUtf8(child.standardError());
        QString unfinished;
        // The multiline option lets ^ and $ match at each line of the output instead of at its two
        // ends.
        static const QRegularExpression line(s("^(start|done) (\\S+)$"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(err); it.hasNext();) {
            const auto m = it.next();
            sessions.insert(m.captured(2));
            // A start line sets the name and a done line clears it. After "start r2-0", "done
            // r2-0", "start r2-1" the value is r2-1; if the kill fell between two lessons it is
            // empty and nothing is repeated.
            unfinished = m.captured(1) == s("start") ? m.captured(2) : QString();
        }
        if (!unfinished.isEmpty()) {
            // A new helper and outbox over the same file stand in for the restarted program. Both
            // are gone again at the end of this block, before the queries below.
            db::DBHelper helper(test::applicationSchema(tmp.path()));
            auto outbox = quietOutbox(helper);
            completeLesson(helper, *outbox, unfinished);
        }

        // Counts the sessions that hold more than one awarded completion row, so a single double
        // award makes it 1.
        EXPECT_EQ(tmp.value(s("SELECT COUNT(*) FROM (SELECT session_id FROM results WHERE "
                              "type = 'lesson_done' AND xp_awarded > 0 GROUP BY session_id "
                              "HAVING COUNT(*) > 1)"))
                      .toInt(),
                  0)
            << "round " << round;
        // The stored total and the rows are separate records of the same XP; a kill between
        // writing one and the other would leave them apart. COALESCE turns the sum over no rows
        // from NULL into 0.
        EXPECT_EQ(tmp.value(s("SELECT xp_lesson_total FROM student_progress WHERE student_slug "
                              "= 'amy'"))
                      .toLongLong(),
                  tmp.value(s("SELECT COALESCE(SUM(xp_awarded), 0) FROM results WHERE type = "
                              "'lesson_done' AND student_slug = 'amy'"))
                      .toLongLong())
            << "round " << round;
        // Every session has its completion queued once: a lesson finished again after a kill
        // replaces the one still waiting.
        for (const QString& session : std::as_const(sessions))
            EXPECT_EQ(tmp.value(s("SELECT COUNT(*) FROM sync_queue WHERE op = "
                                  "'LESSON_COMPLETED' AND entity_id = ?"),
                                {QString(s("amy:") + session)})
                          .toInt(),
                      1)
                << session.toStdString() << " round " << round;
    }
    // Each round saw at least one "done", so 20 rounds give at least 20 names. With an empty set,
    // the loop over the sessions would pass without checking anything.
    EXPECT_GE(sessions.size(), 20);
}

} // namespace
