/*
 * Follows a finished lesson through all it touches: stored rows, XP, queued and sent completions,
 * the cloud copy, the reward, the overlay and what the hub closes with. The first two groups are
 * tables of cases, each case with a function that gets the running fixture, because the steps
 * differ more than the data. The usual order is result rows, hub, done sections, finish, checks.
 * Within one test the gateway calls, notices, overlays and pushes add up, so repeated finishes
 * show as further entries. The last tests call the functions that build rows, metadata and labels
 * directly and need neither database nor hub.
 */
#include "app/db_helper/database_error.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"
#include "app/features/play/hub/lesson_results.h"
#include "app/features/report_cards/lesson_history_metadata.h"
#include "tests/play/lesson_completion_fixture.h"
#include "tests/support/printers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::play;
using namespace std::chrono_literals;
using test::q;

namespace {

// Answers as the reward server would for the manifest the hub sent. The scope "scope-a" is the one
// the cases set on the gateway, and "s1" is the fixture's default session.
gamification::LessonRewardSession sessionFor(const Json& manifest) {
    const Json doc = test::serverLessonSession(manifest);
    return gamification::LessonRewardSession::parse(
        doc, *test::LessonCompletionFixture::account().snapshot, std::nullopt, manifest,
        q("scope-a"), q("s1"));
}

// Returns a marker for a missing label, so a failed check tells an absent line from an empty one.
QString detail(const LessonCelebrationInputs& in, const char* label) {
    for (const auto& [key, value] : in.details)
        if (key == q(label))
            return value;
    return q("<none>");
}

// Counts the gain lines, such as "Lesson Complete XP" with "+20". The label has to end in " XP"
// and the value has to start with a plus.
int breakdownLines(const LessonCelebrationInputs& in) {
    int n = 0;
    for (const auto& [key, value] : in.details)
        n += key.endsWith(q(" XP")) && value.startsWith(QLatin1Char('+')) ? 1 : 0;
    return n;
}

// Adds nothing but the suite name. The fixture's members are public, which is what allows the
// functions in the tables to use them from outside the class.
class LessonCompletionTest : public test::LessonCompletionFixture {};

// ---- the completion sequence ----

struct CompletionCase {
    // Also becomes the test's name, so two cases must still differ once their punctuation is
    // replaced.
    const char* name;
    std::function<void(LessonCompletionTest&)> run;
};

class CompletionCases : public LessonCompletionTest,
                        public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(CompletionCases, EndsAsTheLessonSays) {
    GetParam().run(*this);
}

const CompletionCase kCompletionCases[] = {
    {"a full lesson awards, submits, mirrors, shows and closes",
     [](LessonCompletionTest& t) {
         t.addResult(q("reading"), 5, 4, {{q("reading_wpm"), 120}});
         t.addResult(q("spelling"), 10, 9);
         auto hub = t.hub();
         t.done(hub, {LessonSection::reading, LessonSection::spelling});
         t.finish(hub);
         // 13 of 15: 20 + 20 bonus, no previous lesson.
         EXPECT_EQ(t.progressValue("xp_total").toInt(), 40);
         const auto lessonRows = t.results("type = 'lesson_done'");
         ASSERT_EQ(lessonRows.size(), 1);
         EXPECT_EQ(lessonRows[0].value(q("xp_awarded")).toInt(), 40);
         EXPECT_EQ(lessonRows[0].value(q("lesson_status")).toString(), q("completed"));
         EXPECT_EQ(lessonRows[0].value(q("lesson_context")).toString(), q("class"));
         // The activity's own row is given the lesson's status as well.
         EXPECT_EQ(t.results("type = 'reading'").value(0).value(q("lesson_status")).toString(),
                   q("completed"));
         const auto xp = t.callsTo("POST /xp/add");
         ASSERT_EQ(xp.size(), 1);
         EXPECT_EQ(xp[0].body.value("xp", 0), 40);
         // The session id serves as the event id, which ties the award to this one lesson.
         EXPECT_EQ(xp[0].body.value("eventId", std::string()), "s1");
         const auto completions = t.callsTo("POST /students/{slug}/lesson-completions");
         ASSERT_EQ(completions.size(), 1);
         const Json result = completions[0].body["result"];
         // The reading row, the spelling row and the lesson_done row. The score of 87 is 13 of 15,
         // 86.67 percent, rounded.
         EXPECT_EQ(result["reportRows"].size(), 3u);
         EXPECT_EQ(result["score"], 87);
         EXPECT_EQ(result["totalQuestions"], 15);
         EXPECT_EQ(result["lesson_status"], "completed");
         EXPECT_TRUE(t.callsTo("POST /catchup-assignments/{id}/completed").isEmpty());
         // The cloud copy has the total in the learner's document and one award document named
         // after the session below it.
         EXPECT_EQ(t.cloudDoc(q("student_progress/amy")).get(q("xp_total")).asInteger(), 40);
         EXPECT_TRUE(t.cloudDoc(q("student_progress/amy/lesson_awards/s1")).exists);
         EXPECT_EQ(t.rewardAsks, QStringList{q("amy:s1")});
         ASSERT_EQ(t.host->overlays.size(), 1);
         const auto& overlay = t.host->overlays[0];
         EXPECT_TRUE(overlay.submitted);
         EXPECT_EQ(overlay.lessonXp, 40);
         EXPECT_EQ(detail(overlay, "Lesson Accuracy"), q("87%"));
         EXPECT_EQ(detail(overlay, "Spelling"), q("90% (9/10)"));
         EXPECT_EQ(detail(overlay, "Rank"), q("Starter · Rank 1"));
         EXPECT_EQ(detail(overlay, "Lesson Complete XP"), q("+20"));
         // The spelling highlight appears at 9 of 10, so it does not take a full score.
         EXPECT_EQ(overlay.highlights, (QStringList{q("First Lesson"), q("Perfect Spelling")}));
         // Closing with true tells the page below that the lesson was completed.
         EXPECT_EQ(t.host->closedWith, QVariantList{true});
         EXPECT_FALSE(hub->finishing());
     }},
    {"no done section: the notice only, the record kept",
     [](LessonCompletionTest& t) {
         // The finish ends before it stores or sends anything.
         auto hub = t.hub();
         t.finish(hub);
         EXPECT_EQ(t.host->notices, QStringList{ZaveDovuduState::kCompleteOneSection});
         EXPECT_TRUE(t.results().isEmpty());
         EXPECT_TRUE(t.outbox.gateway.calls().isEmpty());
         EXPECT_TRUE(t.host->overlays.isEmpty());
         EXPECT_TRUE(t.host->closedWith.isEmpty());
         // The progress stays stored, so the learner can go on with the same lesson.
         EXPECT_FALSE(t.prefs->getString(hub->progressKey()).value_or(QString()).isEmpty());
     }},
    {"a partial lesson: rows and the completion, no XP, no quest, no arcade reward",
     [](LessonCompletionTest& t) {
         // Only reading has a result and only reading is marked done below, while the hub's
         // default lesson also asks for spelling. That makes the lesson partial.
         t.addResult(q("reading"), 5, 5);
         auto hub = t.hub();
         t.done(hub, {LessonSection::reading});
         t.finish(hub);
         EXPECT_EQ(t.progressValue("xp_total").toInt(), 0);
         EXPECT_TRUE(t.callsTo("POST /xp/add").isEmpty());
         const auto lessonRows = t.results("type = 'lesson_done'");
         ASSERT_EQ(lessonRows.size(), 1);
         EXPECT_EQ(lessonRows[0].value(q("lesson_status")).toString(), q("partial"));
         EXPECT_EQ(lessonRows[0].value(q("xp_awarded")).toInt(), 0);
         EXPECT_EQ(t.outbox.tmp
                       .value(q("SELECT completed FROM student_daily_quests WHERE code = "
                                "'DO_ALL_STEPS'"))
                       .toInt(),
                   0);
         // A partial lesson is still reported, although it earns nothing.
         ASSERT_EQ(t.callsTo("POST /students/{slug}/lesson-completions").size(), 1);
         EXPECT_TRUE(t.rewardAsks.isEmpty());
         ASSERT_EQ(t.host->overlays.size(), 1);
         EXPECT_EQ(t.host->overlays[0].lessonXp, 0);
     }},
    {"the same session twice: one award, an empty breakdown the second time",
     [](LessonCompletionTest& t) {
         t.addResult(q("reading"), 5, 4);
         t.addResult(q("spelling"), 10, 9);
         auto hub = t.hub();
         t.done(hub, {LessonSection::reading, LessonSection::spelling});
         // The first finish has to leave the hub usable, as the same object is finished again on
         // the next line.
         t.finish(hub, true); // the arcade variant keeps the record and the hub
         t.finish(hub);
         EXPECT_EQ(t.progressValue("xp_total").toInt(), 40);
         // The second finish meets an award already made for "s1", so neither the local total nor
         // the server gets the 40 XP again.
         EXPECT_EQ(t.callsTo("POST /xp/add").size(), 1);
         EXPECT_EQ(t.results("type = 'lesson_done'").size(), 1);
         EXPECT_EQ(t.results("type = 'reading'").size(), 1);
         ASSERT_EQ(t.host->overlays.size(), 2);
         EXPECT_EQ(breakdownLines(t.host->overlays[0]), 3);
         EXPECT_EQ(breakdownLines(t.host->overlays[1]), 0);
         EXPECT_EQ(t.host->overlays[1].lessonXp, 0);
         // value() gives an empty default when nothing was pushed, so a failure shows as a
         // mismatch and not as a crash.
         EXPECT_EQ(t.host->pushes.value(0).first, q("/arcade"));
         EXPECT_FALSE(ui::screenArgument(t.host->pushes.value(0).second, arcade::kArcadePlayer)
                          .student.arcadeOnly);
     }},
    {"a learner without a slug: no learner data, the overlay as a starter",
     [](LessonCompletionTest& t) {
         // The learner comes from the overrides alone. The fake gateway still has amy's row.
         auto hub = t.hub({}, [](ZaveDovuduOpening& o) {
             o.studentSlug.clear();
             o.lessonOverrides = QVariantMap{
                 {q("student"), QVariantMap{{q("name"), q("Guest")},
                                            {q("online_story"), q("KITE")},
                                            {q("online_level"), q("2")},
                                            {q("online_lesson_sections"), q("[\"reading\"]")}}}};
         });
         // Stops the case if the hub took a learner from elsewhere, since the checks below would
         // then say nothing about a guest.
         ASSERT_TRUE(hub->resolvedStudentSlug().isEmpty());
         t.done(hub, {LessonSection::reading});
         t.finish(hub);
         EXPECT_TRUE(t.results().isEmpty());
         EXPECT_TRUE(t.outbox.gateway.calls().isEmpty());
         ASSERT_EQ(t.host->overlays.size(), 1);
         EXPECT_EQ(detail(t.host->overlays[0], "Rank"), q("Starter · Rank 1"));
         EXPECT_EQ(t.host->overlays[0].lessonXp, 0);
         // Nothing was sent, so the overlay must not claim a submission.
         EXPECT_FALSE(t.host->overlays[0].submitted);
     }},
    {"reading not among the sections: no story unlock",
     [](LessonCompletionTest& t) {
         // A second story is there to be unlocked, so its absence from the overlay is due to the
         // missing reading section and not to an empty list.
         t.assetKeys = {q("assets/LEVEL2/KITE.SPL"), q("assets/LEVEL2/MOON.SPL")};
         t.addResult(q("spelling"), 10, 10);
         auto hub = t.hub({{q("online_lesson_sections"), q("[\"spelling\"]")}});
         t.done(hub, {LessonSection::spelling});
         t.finish(hub);
         // A full 10 of 10 earns 50, where the 13 of 15 in the first case earned 40.
         EXPECT_EQ(t.progressValue("xp_total").toInt(), 50);
         EXPECT_EQ(hub->settings().story, q("KITE"));
         EXPECT_FALSE(t.host->overlays.value(0).unlockMessage.has_value());
     }},
    {"the end of a level unlocks the next level's first story",
     [](LessonCompletionTest& t) {
         // KITE comes last at level 3, so the unlock has to move on to level 4. There BEAR is
         // chosen although ZEBRA is listed first, which shows that the stories are sorted, and its
         // lower-case extension is accepted.
         t.assetKeys = {q("assets/LEVEL3/APPLE.SPL"), q("assets/LEVEL3/KITE.SPL"),
                        q("assets/LEVEL4/ZEBRA.SPL"), q("assets/LEVEL4/BEAR.spl")};
         t.addResult(q("reading"), 5, 5);
         t.addResult(q("spelling"), 10, 10);
         auto hub = t.hub({{q("online_level"), q("3")}});
         t.done(hub, {LessonSection::reading, LessonSection::spelling});
         t.finish(hub, true);
         ASSERT_EQ(t.host->overlays.size(), 1);
         EXPECT_EQ(t.host->overlays[0].unlockMessage, q("Level 4 unlocked!\nBEAR"));
         EXPECT_EQ(hub->settings().level, q("4"));
         EXPECT_EQ(hub->settings().story, q("BEAR"));
         // The unlock has to reach the hub's settings, the learner's row and the progress row; if
         // one were missed, a later opening could fall back to the old level.
         EXPECT_EQ(t.outbox.tmp.value(q("SELECT online_level FROM students WHERE slug = 'amy'"))
                       .toString(),
                   q("4"));
         EXPECT_EQ(t.progressValue("unlocked_level").toInt(), 4);
         EXPECT_EQ(t.progressValue("last_story_slug").toString(), q("BEAR"));
         EXPECT_TRUE(t.host->overlays[0].highlights.contains(q("Level Up")));
     }},
    {"a scheme learner with a confirmed, a pending and an unavailable section",
     [](LessonCompletionTest& t) {
         // A scope key, an account state and a journal together make this a scheme learner. They
         // are set before the hub opens.
         t.gateway->scopeKey = q("scope-a");
         t.rewards->state = test::LessonCompletionFixture::account();
         t.rewards->journaled = true;
         // Builds the reward session from the manifest that the hub really sends, so the two
         // cannot drift apart.
         t.rewards->onPrepare = [](Json manifest) {
             return std::optional<gamification::LessonRewardSession>(sessionFor(manifest));
         };
         // Reading is settled with a receipt, eye kinetics is marked -1 as unavailable, and
         // spelling has no row, which leaves it as the one pending reward.
         t.rewards->rows = {{{q("module"), q("reading")},
                             {q("settled"), 1},
                             {q("receipt"), q(R"({"xpAwarded":30,"rudovIzuzoveDaded":1500})")}},
                            {{q("module"), q("eye_kinetics")}, {q("settled"), -1}}};
         // Confirmed are 30 XP and 1500 units, one section is pending, and 40 XP and 2000 units
         // are estimated for it. The overlay shows those 2000 units as 2 Razur.
         t.rewards->totalsAnswer = gamification::LessonRewardTotals{30, 1500, 1, 40, 2000};
         t.addResult(q("reading"), 5, 4);
         auto hub = t.hub(
             {{q("online_lesson_sections"), q("[\"eye_kinetics\",\"reading\",\"spelling\"]")}});
         t.done(hub, {LessonSection::eyes, LessonSection::reading, LessonSection::spelling});
         t.finish(hub);
         EXPECT_EQ(t.host->notices, QStringList());
         // The ordinary award is blocked for a scheme learner, so neither the server nor the local
         // total is given XP by that path.
         EXPECT_TRUE(t.callsTo("POST /xp/add").isEmpty());
         EXPECT_EQ(t.progressValue("xp_total").toInt(), 0);
         // The scheme keeps the lesson row of its own.
         EXPECT_EQ(t.results("type = 'lesson_done'").size(), 1);
         ASSERT_EQ(t.host->overlays.size(), 1);
         const auto& overlay = t.host->overlays[0];
         // Counts the confirmed XP alone. The estimated 40 are shown on a line of their own until
         // a sync confirms them.
         EXPECT_EQ(overlay.lessonXp, 30);
         EXPECT_EQ(detail(overlay, "Reward status"), q("Saved sections: some rewards pending"));
         EXPECT_EQ(detail(overlay, "Estimated pending rewards"),
                   q("+40 XP · 2 Razur. Spend after sync confirms it."));
         ASSERT_TRUE(overlay.reward);
         EXPECT_EQ(overlay.reward->value(q("status")).toString(),
                   q("Saved sections: some rewards pending"));
         EXPECT_EQ(overlay.reward->value(q("awardedUnits")).toLongLong(), 1500);
         EXPECT_EQ(t.rewards->calls.value(q("recover")), 2); // start-up, then the pending one
         // The finished lesson lets go of its reward session.
         EXPECT_FALSE(hub->rewardSession().has_value());
         const Json result =
             t.callsTo("POST /students/{slug}/lesson-completions").value(0).body["result"];
         EXPECT_EQ(result["xpAwarded"], 30);
         EXPECT_EQ(result["rudovIzuzoveDaded"], 1500);
         EXPECT_EQ(result["pendingSectionRewards"], 1);
     }},
    {"the arcade reward's limit passes: the overlay shows without a receipt",
     [](LessonCompletionTest& t) {
         // Set before hub(), which copies the limit. The answer takes 2 s against a limit of 50
         // ms.
         t.rewardLimit = 50ms;
         t.rewardDelay = 2s;
         // A receipt does exist, so its absence from the overlay can only come from the time
         // limit.
         t.receipt = QVariantMap{{q("xpAwarded"), 5}};
         t.addResult(q("reading"), 5, 4);
         t.addResult(q("spelling"), 10, 9);
         auto hub = t.hub();
         t.done(hub, {LessonSection::reading, LessonSection::spelling});
         t.finish(hub);
         ASSERT_EQ(t.host->overlays.size(), 1);
         EXPECT_FALSE(t.host->overlays[0].reward.has_value());
         EXPECT_TRUE(t.logged(q("Lesson reward will refresh on the next sync: ")));
         EXPECT_EQ(t.host->closedWith, QVariantList{true});
     }},
    {"the hub left during the sequence: the data complete, no overlay, no result",
     [](LessonCompletionTest& t) {
         t.addResult(q("reading"), 5, 4);
         t.addResult(q("spelling"), 10, 9);
         auto hub = t.hub();
         t.done(hub, {LessonSection::reading, LessonSection::spelling});
         // A weak pointer, because the hook is kept in the fixture and a shared one would hold the
         // hub alive until the test ends.
         std::weak_ptr<ZaveDovuduState> weak = hub;
         // The reward is asked for after the award and the submission, so the hub goes away when
         // the data is complete but the overlay has not been shown.
         t.onReward = [weak] {
             if (auto h = weak.lock())
                 h->dispose();
         };
         t.finish(hub);
         EXPECT_EQ(t.progressValue("xp_total").toInt(), 40);
         EXPECT_EQ(t.results("type = 'reading'").size(), 1);
         EXPECT_EQ(t.callsTo("POST /students/{slug}/lesson-completions").size(), 1);
         // A disposed hub must not put anything on a page that the learner has already left.
         EXPECT_TRUE(t.host->overlays.isEmpty());
         EXPECT_TRUE(t.host->closedWith.isEmpty());
     }},
    {"a returned result map carries the payload, the synced flag and the home task",
     [](LessonCompletionTest& t) {
         t.addResult(q("reading"), 5, 4);
         auto hub =
             t.hub({{q("online_lesson_sections"), q("[\"reading\"]")}}, [](ZaveDovuduOpening& o) {
                 // Asks for a map in place of the plain true. The blanks around the id must be
                 // gone in the result.
                 o.returnsResultMap = true;
                 o.assignmentId = q(" task-9 ");
             });
         t.done(hub, {LessonSection::reading});
         t.finish(hub);
         ASSERT_EQ(t.host->closedWith.size(), 1);
         const QVariantMap result = t.host->closedWith[0].toMap();
         EXPECT_EQ(result.value(q("synced")), QVariant(true));
         EXPECT_EQ(result.value(q("homeTaskId")).toString(), q("task-9"));
         EXPECT_EQ(result.value(q("sessionId")).toString(), q("s1"));
         // The reading row and the lesson_done row, as reading is the lesson's one section.
         EXPECT_EQ(result.value(q("reportRows")).toList().size(), 2);
     }},
};

INSTANTIATE_TEST_SUITE_P(Lesson, CompletionCases, ::testing::ValuesIn(kCompletionCases),
                         [](const ::testing::TestParamInfo<CompletionCase>& info) {
                             // A googletest name may hold only letters, digits and underscores.
                             // Each run of other characters becomes one underscore, so "no done
                             // section: the notice only" turns into
                             // "no_done_section_the_notice_only".
                             QString name = q(info.param.name);
                             name.replace(QRegularExpression(q("[^A-Za-z0-9]+")), q("_"));
                             return name.toStdString();
                         });

// ---- failures by stage ----

struct StageCase {
    const char* name;
    std::function<void(LessonCompletionTest&)> arrange;
    // Null means that the failure is not shown to the learner and the finish carries on.
    const char* notice;
    // Set where the report rows and the completion must survive the failure.
    bool reportRowsKept = false;
};

class StageCases : public LessonCompletionTest, public ::testing::WithParamInterface<StageCase> {};

// Breaks one stage of an otherwise complete lesson and checks that the notice names that stage.
TEST_P(StageCases, AreWordedByTheStageReached) {
    const StageCase& c = GetParam();
    addResult(q("reading"), 5, 4);
    addResult(q("spelling"), 10, 9);
    // Has to come after the two result rows: one case installs a trigger that refuses inserts into
    // results, and it would refuse these as well.
    c.arrange(*this);
    auto hub = this->hub();
    done(hub, {LessonSection::reading, LessonSection::spelling});
    finish(hub);
    if (c.notice) {
        EXPECT_EQ(host->notices, QStringList{q(c.notice)});
        EXPECT_TRUE(host->overlays.isEmpty());
        // The finish must give up its busy state, or the learner could not try again.
        EXPECT_FALSE(hub->finishing());
    } else {
        EXPECT_TRUE(host->notices.isEmpty()) << host->notices.join(q(" | ")).toStdString();
    }
    if (c.reportRowsKept) {
        // The status reached the stored row although the award itself was refused.
        EXPECT_EQ(results("type = 'reading'").value(0).value(q("lesson_status")).toString(),
                  q("completed"));
        const Json result = callsTo("POST /students/{slug}/lesson-completions").value(0).body;
        EXPECT_EQ(result["result"]["reportRows"].size(), 3u);
        EXPECT_TRUE(logged(q("Gamification update failed: ")));
    }
}

const StageCase kStageCases[] = {
    {"a time-out reading the account",
     [](LessonCompletionTest& t) {
         // Stands for an account request that takes too long, which gets its own code ending in
         // ACCOUNT.
         t.rewards->accountFailure =
             std::make_exception_ptr(StepTimeoutException(q("rewards account")));
     },
     "Lesson submission timed out. Keep this lesson and retry when connected. "
     "(LESSON_TIMEOUT_ACCOUNT)"},
    {"a database failure storing the results",
     [](LessonCompletionTest& t) {
         // Refuses new rows in results, so the finish cannot store its lesson_done row. The rows
         // added earlier stay.
         t.outbox.tmp.exec(q("CREATE TRIGGER no_results BEFORE INSERT ON results BEGIN "
                             "SELECT RAISE(ABORT, 'disk says no'); END"));
     },
     "The device could not save lesson data. Keep the app data and contact support. "
     "(LESSON_STORAGE_RESULTS)"},
    {"changed answers while claiming",
     [](LessonCompletionTest& t) {
         t.gateway->scopeKey = q("scope-a");
         // The same scheme set-up as in the completion case, needed so that the finish gets as far
         // as claiming section rewards.
         t.rewards->state = test::LessonCompletionFixture::account();
         t.rewards->journaled = true;
         t.rewards->onPrepare = [](Json manifest) {
             return std::optional<gamification::LessonRewardSession>(sessionFor(manifest));
         };
         // Thrown while the answers are recorded for the claim. The notice asks for support and
         // not for a retry.
         t.rewards->recordFailure =
             std::make_exception_ptr(TessalyException(q("Original answers cannot be changed.")));
     },
     "Lesson submission stopped while checking reward evidence. Keep the app data and give "
     "support this code: LESSON_FINISH_REWARDS."},
    {"a failure inside the award keeps the report rows",
     [](LessonCompletionTest& t) {
         // Breaks a later step than the previous triggers do: the quests belong to the award, and
         // the report rows must not be lost with it.
         t.outbox.tmp.exec(q("CREATE TRIGGER no_quests BEFORE INSERT ON student_daily_quests "
                             "BEGIN SELECT RAISE(ABORT, 'quests refused'); END"));
     },
     nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Lesson, StageCases, ::testing::ValuesIn(kStageCases),
                         [](const ::testing::TestParamInfo<StageCase>& info) {
                             QString name = q(info.param.name);
                             name.replace(QRegularExpression(q("[^A-Za-z0-9]+")), q("_"));
                             return name.toStdString();
                         });

// ---- submissions ----

TEST_F(LessonCompletionTest, HomeLessonsGoAsCatchUpCompletionsWithTheirDuration) {
    // The learner's open home lesson on this device, which a delivered completion has to mark as
    // completed.
    outbox.tmp.exec(q("INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, "
                      "status, target, is_do_at_home, assigned_at, created_at) VALUES ('c1', "
                      "'2026-12-16', 'home', 'amy', 'assigned', 'home', 1, "
                      "'2026-12-15T08:00:00', '2026-12-15T08:00:00')"));
    addResult(q("reading"), 5, 4);
    // An assignment id together with the at-home flag sends the lesson by the catch-up route. The
    // blanks around the day must not reach the server.
    auto home = [](ZaveDovuduOpening& o) {
        o.assignmentId = q("as-1");
        o.isDoAtHome = true;
        o.franchiseId = q("c1");
        o.assignmentDay = q(" 2026-12-16 ");
    };
    auto hub = this->hub({{q("online_lesson_sections"), q("[\"reading\"]")}}, home);
    done(hub, {LessonSection::reading});
    // Moved on after the hub opened and before the finish, as the duration is the time between the
    // two. The 125.7 s are reported as 125, cut and not rounded.
    clock = clock.addMSecs(125'700); // the hub was opened 125.7 s before the finish
    finish(hub, true);
    // The arcade variant leaves the hub in place, so the same lesson can be finished again.
    finish(hub, true);

    // Delivered the first time: the second finish adds no row and counts as synced.
    const auto calls = callsTo("POST /catchup-assignments/{id}/completed");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].path, q("/catchup-assignments/as-1/completed"));
    const Json result = calls[0].body["result"];
    EXPECT_EQ(result["target"], "home");
    EXPECT_EQ(result["durationSeconds"], 125);
    EXPECT_EQ(result["source"], "play_screen");
    EXPECT_EQ(result["day"], "2026-12-16");
    EXPECT_EQ(result["franchiseSlug"], "c1");
    // The local row has a slot, but the completion does not send one.
    EXPECT_FALSE(result.contains("slot"));
    EXPECT_EQ(result["lesson_context"], "home");
    EXPECT_TRUE(callsTo("POST /students/{slug}/lesson-completions").isEmpty());
    EXPECT_TRUE(hub->homeSubmitted());
    ASSERT_EQ(host->overlays.size(), 2);
    // Nothing went out the second time, yet the lesson counts as submitted because the first
    // completion was delivered.
    EXPECT_TRUE(host->overlays[1].submitted);
    EXPECT_EQ(outbox.tmp.value(q("SELECT status FROM catchup_requests")).toString(),
              q("completed"));
}

// Without an assignment id even a home lesson goes by the ordinary completion route; it differs
// only in what happens to the learner's home-lesson row.
TEST_F(LessonCompletionTest, OtherLessonsGoAsLessonCompletionsOfTheSession) {
    struct Case {
        const char* name;
        bool doAtHome;
        const char* status; // of the learner's home-lesson row afterwards
    };
    const Case cases[] = {{"a centre lesson", false, "assigned"},
                          {"a home lesson without an assignment id", true, "completed"}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before may have completed the row, so each case starts with a fresh one.
        outbox.tmp.exec(q("DELETE FROM catchup_requests"));
        outbox.tmp.exec(q("INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, "
                          "status, target, is_do_at_home, assigned_at, created_at) VALUES ('c1', "
                          "'2026-12-16', 'home', 'amy', 'assigned', 'home', 1, "
                          "'2026-12-15T08:00:00', '2026-12-15T08:00:00')"));
        // A session of its own for each round, s1 and then s2, keeps the queue count below from
        // finding the other round's entry.
        const QString session = q("s") + QString::number(++round);
        addResult(q("reading"), 5, 4, {}, session);
        auto hub = this->hub({{q("online_lesson_sections"), q("[\"reading\"]")}},
                             [&](ZaveDovuduOpening& o) {
                                 o.isDoAtHome = c.doAtHome;
                                 o.sessionId = session;
                             });
        done(hub, {LessonSection::reading});
        finish(hub);
        EXPECT_TRUE(callsTo("POST /catchup-assignments/{id}/completed").isEmpty());
        // The entity id is learner and session joined by a colon. The count takes entries of any
        // status, so a completion already sent is included.
        EXPECT_EQ(outbox.tmp
                      .value(q("SELECT COUNT(*) FROM sync_queue WHERE op = 'LESSON_COMPLETED' "
                               "AND entity_id = ? AND entity_type = 'lesson'"),
                             {QString(q("amy:") + session)})
                      .toInt(),
                  1);
        // The centre lesson leaves the home lesson open. The home lesson closes it although no
        // assignment id tied the two together.
        EXPECT_EQ(outbox.tmp.value(q("SELECT status FROM catchup_requests")).toString(),
                  q(c.status));
    }
}

namespace {

// What the sqlite3 program reads from the lesson's database file, a line a row, "|" between
// columns.
QStringList sqlite(const QString& file, const QString& sql) {
    // A separate process sees just what has been committed to the file. If the program is missing
    // or too slow the list comes back empty, and the comparisons below then fail, as each of them
    // expects rows.
    QProcess p;
    p.start(q("sqlite3"), {file, sql});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A lesson submitted through the arcade is over: the next opening, in the same run or after a
// restart, is a lesson of its own with its rows, its award and its completion, and the first
// lesson's stay as they were.
TEST_F(LessonCompletionTest, AnArcadeFinishEndsTheLessonForTheNextOpening) {
    struct Case {
        const char* name;
        bool restart;
        const char* first;
        const char* next;
    };
    // Both cases share one database, so their sessions need different ids.
    const Case cases[] = {{"in the same run", false, "a1", "a2"},
                          {"after a restart", true, "b1", "b2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = q(c.first);
        const QString next = q(c.next);
        addResult(q("reading"), 5, 4, {}, first);
        addResult(q("spelling"), 10, 9, {}, first);
        auto hub = this->hub({}, [&](ZaveDovuduOpening& o) { o.sessionId = first; });
        done(hub, {LessonSection::reading, LessonSection::spelling});
        finish(hub, true);
        // The last push is looked at, because the host keeps those of the earlier case.
        ASSERT_EQ(host->pushes.value(host->pushes.size() - 1).first, q("/arcade"));
        // The first opening has to be over before the next one starts.
        hub->dispose();

        // An empty registry on top of the same preferences: what was in memory is gone and what
        // was stored remains, as after a restart.
        if (c.restart)
            progress = std::make_shared<play::PlayProgressRegistry>();
        auto again = this->hub({}, [&](ZaveDovuduOpening& o) { o.sessionId = next; });
        // The new opening must take its own session and start with no section ticked. Were the old
        // record still in use, the second lesson would write under the first one's id.
        EXPECT_EQ(again->progressRead().sessionId, next);
        EXPECT_EQ(again->progressRead().done, QList<bool>(PlayProgressState::kSlots, false));
        // The activities write under the session the hub hands them.
        addResult(q("reading"), 5, 5, {}, again->progressRead().sessionId);
        addResult(q("spelling"), 10, 10, {}, again->progressRead().sessionId);
        done(again, {LessonSection::reading, LessonSection::spelling});
        finish(again);
        EXPECT_EQ(host->closedWith.value(host->closedWith.size() - 1), QVariant(true));

        // The two sessions as an SQL list, for example ('a1', 'a2').
        const QString in = q("('") + first + q("', '") + next + q("')");
        // Four activity rows, two for each session: finishing the second lesson neither rewrote
        // nor removed the first one's.
        EXPECT_EQ(sqlite(outbox.tmp.path(),
                         q("SELECT session_id, type FROM results WHERE type IN ('reading', "
                           "'spelling') AND session_id IN ") +
                             in + q(" ORDER BY session_id, type")),
                  (QStringList{first + q("|reading"), first + q("|spelling"), next + q("|reading"),
                               next + q("|spelling")}));
        // The comparison comes out as 1 when XP was awarded, so the test does not depend on the
        // amount.
        const QStringList awards =
            sqlite(outbox.tmp.path(), q("SELECT session_id, xp_awarded > 0 FROM results WHERE "
                                        "type = 'lesson_done' AND session_id IN ") +
                                          in + q(" ORDER BY session_id"));
        EXPECT_EQ(awards, (QStringList{first + q("|1"), next + q("|1")}));
        // Grouped by lesson, so a completion queued twice would show as 2.
        EXPECT_EQ(sqlite(outbox.tmp.path(),
                         q("SELECT entity_id, COUNT(*) FROM sync_queue WHERE op = "
                           "'LESSON_COMPLETED' AND entity_id IN ('amy:") +
                             first + q("', 'amy:") + next + q("') GROUP BY entity_id")),
                  (QStringList{q("amy:") + first + q("|1"), q("amy:") + next + q("|1")}));
        // The XP events carry the session in their payload; one for each lesson is expected.
        EXPECT_EQ(sqlite(outbox.tmp.path(),
                         q("SELECT json_extract(payload_json, '$.sessionId') FROM sync_queue "
                           "WHERE op = 'XP_ADD' AND json_extract(payload_json, '$.sessionId') "
                           "IN ") +
                             in + q(" ORDER BY 1")),
                  (QStringList{first, next}));
        again->dispose();
    }
    // Runs over all four lessons of both cases. An award that was lost or added twice would make
    // the running total differ from the sum of the rows.
    EXPECT_EQ(progressValue("xp_lesson_total").toLongLong(),
              outbox.tmp.value(q("SELECT SUM(xp_awarded) FROM results WHERE type = 'lesson_done'"))
                  .toLongLong());
}

// One completion waits per learner and session: a lesson finished again replaces the one not
// yet sent with its newer result.
TEST_F(LessonCompletionTest, OneCompletionWaitsPerLearnerAndSession) {
    // With the gateway out of reach the completion stays in the queue, where a second one can meet
    // it.
    outbox.unreachable = true;
    server.setReachable(false);
    addResult(q("reading"), 5, 3);
    auto hub = this->hub({{q("online_lesson_sections"), q("[\"reading\",\"spelling\"]")}});
    done(hub, {LessonSection::reading});
    // Reading alone is done at this point, so the waiting completion is a partial one.
    finish(hub, true);
    addResult(q("spelling"), 10, 9);
    done(hub, {LessonSection::spelling});
    finish(hub);
    const QStringList waiting =
        sqlite(outbox.tmp.path(), q("SELECT entity_id, status, json_extract(payload_json, "
                                    "'$.result.lesson_status') FROM sync_queue WHERE op = "
                                    "'LESSON_COMPLETED'"));
    // One entry and not two, and its payload now says completed: the later finish took the place
    // of the partial one.
    EXPECT_EQ(waiting, QStringList{q("amy:s1|pending|completed")});
}

// A lesson must be complete on the device without any connection; sending is left to the queue.
TEST_F(LessonCompletionTest, OfflineTheLessonIsSavedOnTheDevice) {
    outbox.unreachable = true;
    server.setReachable(false);
    addResult(q("reading"), 5, 4);
    addResult(q("spelling"), 10, 9);
    auto hub = this->hub();
    done(hub, {LessonSection::reading, LessonSection::spelling});
    finish(hub);
    EXPECT_EQ(progressValue("xp_total").toInt(), 40);
    // One XP_ADD and one LESSON_COMPLETED, both still waiting.
    EXPECT_EQ(outbox.tmp
                  .value(q("SELECT COUNT(*) FROM sync_queue WHERE op IN ('XP_ADD', "
                           "'LESSON_COMPLETED') AND status = 'pending'"))
                  .toInt(),
              2);
    // The arcade reward is not asked for while the completion has not been delivered.
    EXPECT_TRUE(rewardAsks.isEmpty());
    ASSERT_EQ(host->overlays.size(), 1);
    EXPECT_FALSE(host->overlays[0].submitted);
    // The failed cloud copy is logged and does not stop the finish.
    EXPECT_TRUE(logged(q("Firestore lesson XP mirror failed for amy: ")));
}

// ---- the cloud XP mirror ----

TEST_F(LessonCompletionTest, TheMirrorRaisesTheCloudTotalsOncePerSession) {
    auto hub = this->hub();
    struct Case {
        const char* name;
        app::cloud::FieldValue stored; // the progress document's "xp_total" before
        qint64 total;                  // after an award of 40
    };
    // The stored total may have any type. A real is rounded, so 99.6 counts as 100 and becomes
    // 140; a text with a number is read, 150 giving 190; a text without one counts as 0.
    const Case cases[] = {{"no document", app::cloud::FieldValue(), 40},
                          {"an integer", app::cloud::FieldValue(qint64(100)), 140},
                          {"a real", app::cloud::FieldValue(99.6), 140},
                          {"the text 150", app::cloud::FieldValue(q("150")), 190},
                          {"the text abc", app::cloud::FieldValue(q("abc")), 40}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A learner of its own for each case, since the award is remembered per learner and
        // session.
        const QString slug = q("m") + QString::number(++round);
        // The first case must find no document at all, so nothing is written for it.
        if (!c.stored.isNull())
            test::runTask(store->set(
                app::cloud::DocumentRef::at(q("student_progress/") + slug),
                app::cloud::FieldMap{{q("xp_total"), c.stored}, {q("nickname"), q("kept")}},
                app::cloud::SetMode::Overwrite));
        // An accuracy of 105 must be stored as 100.
        test::runTask(hub->mirrorLessonXpToFirestore(40, std::nullopt, q("s1"), slug, 105));
        // The same session again with other values. Nothing may change: the total keeps one award
        // of 40, the accuracy stays 100 rather than 60, and the previous accuracy stays null
        // rather than 50.
        test::runTask(hub->mirrorLessonXpToFirestore(40, 50, q("s1"), slug, 60));
        const auto progress = cloudDoc(q("student_progress/") + slug);
        EXPECT_EQ(progress.get(q("xp_total")).asInteger(), c.total);
        EXPECT_EQ(progress.get(q("xp_lesson_total")).asInteger(), 40);
        EXPECT_EQ(progress.get(q("last_lesson_accuracy_percent")).asDouble(), 100.0);
        EXPECT_EQ(progress.get(q("last_session_id")).asString(), q("s1"));
        EXPECT_TRUE(progress.get(q("updatedAt")).asTimestamp().has_value());
        // The mirror changes its own fields and leaves the others in the document, which a plain
        // overwrite would lose.
        if (!c.stored.isNull())
            EXPECT_EQ(progress.get(q("nickname")).asString(), q("kept"));
        const auto award = cloudDoc(q("student_progress/") + slug + q("/lesson_awards/s1"));
        EXPECT_EQ(award.get(q("xp_awarded")).asInteger(), 40);
        EXPECT_EQ(award.get(q("accuracy_percent")).asDouble(), 100.0);
        EXPECT_TRUE(award.get(q("previous_accuracy_percent")).isNull());
        // The key is present with a null value. The check above cannot show this by itself, as it
        // looks at the value alone.
        EXPECT_TRUE(award.data.contains(q("previous_accuracy_percent")));
    }
}

TEST_F(LessonCompletionTest, TheMirrorIsSkippedForUnsafeNamesSchemeLearnersAndOffline) {
    auto hub = this->hub();
    // The slug becomes part of a document path. "a/b" would split into two levels, and Firestore
    // does not accept "." or ".." as an id.
    for (const char* slug : {"a/b", "..", "."}) {
        log.clear();
        test::runTask(hub->mirrorLessonXpToFirestore(40, std::nullopt, q("s1"), q(slug), 80));
        EXPECT_TRUE(logged(q("Firestore lesson XP mirror skipped"))) << slug;
    }
    // The session id names the award document, so a slash in it has to be refused as well.
    test::runTask(hub->mirrorLessonXpToFirestore(40, std::nullopt, q("x/y"), q("amy"), 80));
    // While the account state is set the learner belongs to the scheme, and no XP may be mirrored.
    // It is cleared again so that the offline call below is not skipped for this reason.
    rewards->state = account();
    test::runTask(hub->mirrorLessonXpToFirestore(40, std::nullopt, q("s1"), q("amy"), 80));
    rewards->state.reset();
    server.setReachable(false);
    log.clear();
    test::runTask(hub->mirrorLessonXpToFirestore(40, std::nullopt, q("s2"), q("amy"), 80));
    EXPECT_TRUE(logged(q("⚠️ Firestore lesson XP mirror failed for amy: ")));
    // Needed before the last two checks, which read from the server.
    server.setReachable(true);
    EXPECT_FALSE(cloudDoc(q("student_progress/amy")).exists);
    // Shows that "a/b" left nothing under its first part either.
    EXPECT_FALSE(cloudDoc(q("student_progress/a")).exists);
}

// ---- the story list of a level ----

TEST_F(LessonCompletionTest, TheStoryListPutsCentreStoriesFirstAndEachSlugOnce) {
    auto meta = [](const char* slug) {
        stories::CentreStoryMeta m;
        m.slug = q(slug);
        return m;
    };
    // Each key tries one rule. ABC appears twice with different extension cases, X lies in a
    // subfolder, Kite must come out in capitals, LEVEL30 must not pass as level 3, NOTES.TXT is no
    // story, and VLAK3 is the folder for Afrikaans.
    assetKeys = {q("assets/LEVEL3/ABC.SPL"),   q("assets/LEVEL3/sub/X.SPL"),
                 q("assets/LEVEL3/Kite.spl"),  q("assets/LEVEL30/FAR.SPL"),
                 q("assets/LEVEL3/NOTES.TXT"), q("assets/VLAK3/HUIS.SPL"),
                 q("assets/LEVEL3/ABC.spl")};
    struct Case {
        const char* name;
        QList<stories::CentreStoryMeta> centre;
        bool centreFails;
        const char* language;
        QVariantMap row;
        QStringList expected;
    };
    // An empty centre id in place of the fixture's c1, so the centre's stories must not be used
    // even though one is available.
    const QVariantMap noCentre{{q("franchise_id"), QVariant()}};
    // In the first case "abc" from the centre hides the asset ABC, so slugs are compared without
    // regard to case and the centre's spelling is kept. KITE and X follow in sorted order.
    const std::vector<Case> cases = {
        {"centre stories first",
         {meta("abc"), meta("new")},
         false,
         "English",
         {},
         {q("abc"), q("new"), q("KITE"), q("X")}},
        {"an Afrikaans lesson", {}, false, "Afrikaans", {}, {q("HUIS")}},
        {"no centre id", {meta("abc")}, false, "English", noCentre, {q("ABC"), q("KITE"), q("X")}},
        {"the centre's stories cannot be read",
         {},
         true,
         "English",
         {},
         {q("ABC"), q("KITE"), q("X")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        centreStories = c.centre;
        centreStoriesFail = c.centreFails;
        // Copied because the case is const and the language still has to be added.
        QVariantMap row = c.row;
        row.insert(q("online_language"), q(c.language));
        auto hub = this->hub(row);
        EXPECT_EQ(test::runTask(hub->loadStorySlugsForLevel(3)), c.expected);
    }
}

// ---- the results of a lesson ----

LessonResultInputs inputs(std::initializer_list<db::LessonSectionScore> scores,
                          QList<int> required = {2, 4}) {
    // A complete set of inputs, from which a test removes or changes what it is about. Only the
    // scores and the required sections differ from call to call.
    LessonResultInputs in;
    in.slug = q("amy");
    in.sessionId = q("s1");
    in.story = q("KITE");
    in.storyLabel = q("The Kite");
    in.level = q("2");
    in.language = q("English");
    in.now = QDateTime(QDate(2026, 12, 16), QTime(10, 30));
    in.completedAt = in.now.toString(Qt::ISODate);
    in.requiredIndices = required;
    // Slots 2 and 4 are marked, the same two that are required by default. The list stays like
    // this when a test asks for other sections.
    in.done = {false, false, true, false, true, false, false, false, false};
    in.scores = scores;
    in.buildReportRows = true;
    in.perceptSpellingFile = q("DA1");
    in.perceptReadingStory = q("ML52");
    in.readingWpm = 120;
    in.perceptReadingWpm = 300;
    in.spellingMs = 600;
    in.ticketGroup = q("1");
    in.ticketType = q("words");
    return in;
}

// Gives the first row of the type as a map, or nothing. Callers check the result before they rely
// on the row being there.
std::optional<QVariantMap> rowOfType(const QList<db::ResultRow>& rows, const char* type) {
    for (const db::ResultRow& row : rows)
        if (row.type == q(type))
            return row.toRow();
    return std::nullopt;
}

// The pointer leads into the list that was passed, so that list has to stay alive and unchanged
// while it is used. Null means that there is no entry with this key.
const Json* entryOf(const Json& list, const char* key) {
    for (const Json& entry : list)
        if (entry.value("key", std::string()) == key)
            return &entry;
    return nullptr;
}

TEST(LessonResults, RowsStatusAndPayloadFollowTheScores) {
    {
        SCOPED_TRACE("only a reading result");
        const auto r = buildLessonResults(inputs({{q("reading"), 5, 4, 80}}));
        // The section's row and the lesson_done row.
        ASSERT_EQ(r.reportRows.size(), 2);
        const std::optional<QVariantMap> reading = rowOfType(r.reportRows, "reading");
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->value(q("reading_wpm")).toInt(), 120);
        // The speed is stored under two names, reading_wpm and wpm, and both have to agree.
        EXPECT_EQ(reading->value(q("wpm")).toInt(), 120);
        EXPECT_EQ(reading->value(q("lesson_status")).toString(), q("partial"));
        const Json* comprehension = entryOf(r.sectionStatus, "comprehension");
        ASSERT_TRUE(comprehension);
        EXPECT_EQ((*comprehension)["completed"], false);
        // An entry without results leaves its totals out, so that no result is not mistaken for 0
        // of 0.
        EXPECT_FALSE(comprehension->contains("totalQuestions"));
        EXPECT_EQ((*entryOf(r.sectionStatus, "reading"))["totalQuestions"], 5);
        EXPECT_EQ(r.payload["ticketSelected"], false);
        EXPECT_FALSE(entryOf(r.sectionStatus, "ticket"));
    }
    {
        SCOPED_TRACE("results of type comp complete the comprehension entry");
        const auto r = buildLessonResults(inputs({{q("comp"), 4, 3, 75}}));
        // The result type "comp" and the section key "comprehension" differ, so the builder has to
        // match one to the other.
        const Json* comprehension = entryOf(r.sectionStatus, "comprehension");
        ASSERT_TRUE(comprehension);
        EXPECT_EQ((*comprehension)["completed"], true);
        EXPECT_EQ((*comprehension)["status"], "completed");
        EXPECT_EQ((*comprehension)["correctAnswers"], 3);
    }
    {
        SCOPED_TRACE("perceptual reading names its story and speed");
        // A result with 0 questions still gets a row: this activity is described by its speed, not
        // by right answers.
        const auto r = buildLessonResults(inputs({{q("perceptual_reading"), 0, 0, 0}}, {1}));
        const std::optional<QVariantMap> row = rowOfType(r.reportRows, "perceptual_reading");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value(q("story")).toString(), q("ML52"));
        // The 300 from perceptReadingWpm appears as lpm in the row.
        EXPECT_EQ(row->value(q("lpm")).toInt(), 300);
    }
    {
        SCOPED_TRACE("sight words without a list name the perceptual list, else nothing");
        // These inputs carry no sight-word list, so the story falls back to the perceptual
        // spelling list DA1. Once that is gone as well, it is empty.
        LessonResultInputs in = inputs({{q("perceptual_spelling_adv"), 10, 10, 100}}, {7, 8});
        EXPECT_EQ(rowOfType(buildLessonResults(in).reportRows, "perceptual_spelling_adv")
                      ->value(q("story"))
                      .toString(),
                  q("DA1"));
        in.perceptSpellingFile.reset();
        EXPECT_EQ(storyForType(q("perceptual_spelling_adv"), in), QString());
        const auto r = buildLessonResults(in);
        // Sections 7 and 8 are required here, which brings in the ticket; with the default 2 and 4
        // it was left out.
        EXPECT_EQ(r.payload["ticketSelected"], true);
        EXPECT_TRUE(entryOf(r.sectionStatus, "ticket"));
        EXPECT_EQ((*entryOf(r.sectionStatus, "sight_words"))["accuracyPercent"], 100.0);
    }
    {
        SCOPED_TRACE("no results with questions");
        LessonResultInputs in = inputs({});
        in.readingWpm.reset();
        const auto r = buildLessonResults(in);
        // Without scores the lesson_done row remains alone, and the totals below come out as 0
        // instead of dividing by zero.
        ASSERT_EQ(r.reportRows.size(), 1);
        EXPECT_EQ(r.payload["score"], 0);
        EXPECT_EQ(r.payload["lessonAccuracyPercent"], 0.0);
        EXPECT_EQ(r.payload["correctAnswers"], 0);
        EXPECT_EQ(r.payload["totalQuestions"], 0);
        // A missing reading speed is sent as null, while a missing previous accuracy is left out
        // altogether.
        EXPECT_TRUE(r.payload["readingWpm"].is_null());
        EXPECT_FALSE(r.payload.contains("previousLessonAccuracyPercent"));
    }
    {
        SCOPED_TRACE("accuracies above 100 are stored as 100");
        // More right answers than questions, 5 of 4, with a lesson accuracy of 125 to match. The
        // stored score has to stop at 100.
        LessonResultInputs in = inputs({{q("spelling"), 4, 5, 100}});
        in.lessonAccuracy = 125;
        in.previousAccuracy = 60;
        const auto r = buildLessonResults(in);
        EXPECT_EQ(rowOfType(r.reportRows, "lesson_done")->value(q("score")).toDouble(), 100.0);
        EXPECT_EQ(rowOfType(r.reportRows, "spelling")->value(q("ms")).toInt(), 600);
        EXPECT_EQ(r.payload["previousLessonAccuracyPercent"], 60.0);
    }
}

TEST(LessonResults, MetadataPrefersWhatTheSessionRowsSay) {
    // In UTC, so the expected text ends in Z whatever the time zone of the machine.
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC);
    const QVariantMap done{{q("type"), q("lesson_done")},
                           {q("date_taken"), q("2026-12-01T09:00:00")}};
    struct Case {
        const char* name;
        QList<QVariantMap> rows;
        bool home;
        bool classLesson;
        const char* context;
        const char* completedAt;
    };
    // With no rows, home wins over class when both are set. A stored row outranks the flags even
    // when it has no context, which gives "unknown" despite the home flag. A stored date is passed
    // on as written, and one that cannot be read, "bad", gives way to the current time.
    const std::vector<Case> cases = {
        {"home", {}, true, true, "home", "2026-12-16T10:30:00.000Z"},
        {"class", {}, false, true, "class", "2026-12-16T10:30:00.000Z"},
        {"neither", {}, false, false, "unknown", "2026-12-16T10:30:00.000Z"},
        {"a stored lesson row", {done}, true, false, "unknown", "2026-12-01T09:00:00"},
        {"a stored context",
         {QVariantMap{{q("lesson_context"), q("class")}, {q("lesson_completed_at"), q("bad")}}},
         true,
         false,
         "class",
         "2026-12-16T10:30:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap m =
            report_cards::lessonHistoryMetadata(c.home, false, now, db::ResultRow::fromRows(c.rows),
                                                Json::array(), c.classLesson)
                .toRow();
        EXPECT_EQ(m.value(q("lesson_context")).toString(), q(c.context));
        EXPECT_EQ(m.value(q("lesson_completed_at")).toString(), q(c.completedAt));
        EXPECT_EQ(m.value(q("lesson_status")).toString(), q("partial"));
        // The empty section array is stored as the text "[]" and not as an empty string.
        EXPECT_EQ(m.value(q("lesson_sections_json")).toString(), q("[]"));
    }
}

TEST(LessonResults, LabelsOfSectionsAndGains) {
    // Blanks at the ends go, underscores become spaces and each word gets one capital, whatever
    // the case of the input.
    const std::pair<const char*, const char*> sections[] = {
        {" Reading ", "Reading"},
        {"perceptual_reading_lpm", "Perceptual Reading Lpm"},
        {"PERCEPTUAL_SPELLING_ADV", "Perceptual Spelling Adv"},
        {"eye_kinetics", "Eye Kinetics"},
        {"comprehension", "Comprehension"}};
    for (const auto& [type, label] : sections)
        EXPECT_EQ(lessonSectionLabel(q(type)), q(label)) << type;
    struct Gain {
        std::optional<double> previous;
        double accuracy;
        const char* label;
    };
    // The difference is taken before it is made a whole number: 72.4 to 72.6 is 0.2 and so no
    // gain, though the two would round to 72 and 73. The accuracy is capped first, so 95 to 105
    // gives 5 and not 10. A drop reads like no change.
    const Gain gains[] = {{std::nullopt, 80, "new baseline"},
                          {72.4, 72.6, "no gain"},
                          {72.4, 73.6, "+1%"},
                          {95, 105, "+5%"},
                          {90, 80, "no gain"}};
    for (const Gain& g : gains)
        EXPECT_EQ(formatImprovementLabel(g.previous, g.accuracy), q(g.label)) << g.label;
    EXPECT_EQ(achievementName(q("XP_1000")), q("1,000 XP"));
    // A code without a wording of its own comes back unchanged, so the learner still sees
    // something.
    EXPECT_EQ(achievementName(q("SOMETHING")), q("SOMETHING"));
}

} // namespace
