/*
 * Checks lesson XP from the bare scoring rules up to the stored award. The rule test calls the
 * calculators directly, while the fixture tests work on a temporary database: result rows are
 * inserted by hand or through an award, then the progress row, the lesson summaries and the cloud
 * outbox are read back. Awards within one test build on each other, so the expected totals depend
 * on the order of the calls.
 */
#include "app/features/lesson_xp/lesson_xp.h"
#include "tests/results/results_fixture.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

TEST(LessonXp, RulesOfBaseAccuracyAndImprovement) {
    struct Case {
        double accuracy;
        std::optional<double> previous;
        int xp;
    };
    // The expected values follow 20 base XP, plus 10, 20 or 30 from 70, 80 or 90 percent, plus the
    // whole points gained on the previous accuracy, at most 20. So 79.99 after 60 gives 20 + 10 +
    // 19 = 49, and 100 after 50 gives 20 + 30 + 20 = 70. A drop costs nothing, and 130 or -5 earn
    // the same as the ends of the range.
    const Case cases[] = {
        {90, std::nullopt, 50},
        {79.99, 60, 49},
        {100, 50, 70},
        {85, 85, 40},
        {85, 95, 40},
        {130, std::nullopt, 50},
        {-5, std::nullopt, 20},
        {89.99, std::nullopt, 40},
        {80, std::nullopt, 40},
        {70, std::nullopt, 30},
        {69.99, std::nullopt, 20},
    };
    // The previous accuracy is the first argument, although the cases list it second.
    for (const auto& c : cases)
        EXPECT_EQ(lesson_xp::calculateLessonXp(c.previous, c.accuracy), c.xp) << c.accuracy;
    // Each threshold belongs to the higher step.
    EXPECT_EQ(lesson_xp::calculateLessonAccuracyBonus(90), 30);
    EXPECT_EQ(lesson_xp::calculateLessonAccuracyBonus(80), 20);
    EXPECT_EQ(lesson_xp::calculateLessonAccuracyBonus(70), 10);
    // Gains are cut to whole points, not rounded: 5.5 gives 5 and 0.4 gives 0. Without a previous
    // accuracy there is no gain to reward, even at 100.
    EXPECT_EQ(lesson_xp::calculateLessonImprovementBonus(70, 90.9), 20);
    EXPECT_EQ(lesson_xp::calculateLessonImprovementBonus(80, 85.5), 5);
    EXPECT_EQ(lesson_xp::calculateLessonImprovementBonus(80, 80.4), 0);
    EXPECT_EQ(lesson_xp::calculateLessonImprovementBonus(std::nullopt, 100), 0);
}

class LessonAward : public ResultsFixture {
protected:
    // The score is 0 in every row, so the accuracies expected later can only come from correct
    // answers over questions.
    void addRow(const char* session, const char* type, int q, int c, const char* date) {
        tmp.exec("INSERT INTO results (student_slug, story, total_questions, correct_answers, "
                 "score, date_taken, session_id, type) VALUES ('ana', 's', ?, ?, 0, ?, ?, ?)",
                 {q, c, date, session, type});
    }
    // The accuracy of 120.0 lies above the range on purpose; the stored summary is expected to
    // show 100. The last two values end up as an empty lpm and a wpm of 95.
    db::LessonCompletionAwardResult award(const char* session, qint64 xp,
                                          const char* day = "2026-03-02") {
        return runTask(db().recordLessonCompletionXp("ana", session, "story", xp, day, 120.0,
                                                     std::nullopt, 95.0));
    }
};

TEST_F(LessonAward, AccuracyOfSessionsAndTheirSections) {
    addRow("A", "spelling", 10, 5, "2026-03-01T09:00:00.000");
    addRow("B", "Spelling", 4, 4, "2026-03-01T10:00:00.000");
    addRow("B", "spelling", 4, 2, "2026-03-01T10:00:01.000");
    addRow("B", "lesson_done", 10, 0, "2026-03-01T11:00:00.000");
    addRow("M", "eye_kinetics_done", 0, 0, "2026-03-02T11:00:00.000");
    // The answers of a session are pooled: (4 + 2) of (4 + 4) is 75 percent. The lesson_done row
    // must stay out, since its 10 questions would pull this down to 6 of 18. Session M has no
    // questions and so no accuracy, which is not the same as 0.
    EXPECT_EQ(runTask(db().getSessionAccuracyPercent("ana", "B")), 75.0);
    EXPECT_EQ(runTask(db().getSessionAccuracyPercent("ana", "M")), std::nullopt);
    EXPECT_EQ(runTask(db().getSessionAccuracyPercent("ana", " ")), std::nullopt);
    // C has no rows, so the newest session with an accuracy answers. M is newer than B but has
    // none and is passed over. Asking for B leaves B itself out and reaches A with 5 of 10.
    EXPECT_EQ(runTask(db().getPreviousLessonAccuracyPercent("ana", QString("C"))), 75.0);
    EXPECT_EQ(runTask(db().getPreviousLessonAccuracyPercent("ana", QString("B"))), 50.0);
    EXPECT_EQ(runTask(db().getPreviousLessonAccuracyPercent("ana", std::nullopt)), 75.0);
    EXPECT_EQ(runTask(db().getPreviousLessonAccuracyPercent("", std::nullopt)), std::nullopt);

    // Sections are kept apart by the exact spelling of their type, unlike the pooled accuracy, and
    // the lesson_done row is not a section.
    const auto sections = runTask(db().getSessionSectionScores("ana", "B"));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].type, "Spelling");
    EXPECT_EQ(sections[0].accuracyPercent, 100.0);
    EXPECT_EQ(sections[1].type, "spelling");
    EXPECT_EQ(sections[1].accuracyPercent, 50.0);
    EXPECT_TRUE(runTask(db().getSessionSectionScores("ana", "")).isEmpty());
}

TEST_F(LessonAward, GrantsOncePerSessionAndAddsToTotalsAndToday) {
    bind(QStringLiteral("ana"));
    // The stored total of 100 is below its parts, 80 + 50, so the award has to start from 130.
    tmp.exec("INSERT INTO student_progress (student_slug, xp_total, xp_today, xp_lesson_total, "
             "xp_game_total, last_completed_date) VALUES ('ana', 100, 60, 80, 50, '2026-03-01')");
    // The completion report's summary without XP is taken over.
    tmp.exec("INSERT INTO results (student_slug, story, total_questions, correct_answers, score, "
             "date_taken, session_id, type, xp_awarded, lesson_status) VALUES ('ana', 'x', 0, 0, "
             "1, '2026', 'S', 'lesson_done', 0, 'completed')");

    const auto first = award("S", 40);
    EXPECT_TRUE(first.awarded);
    EXPECT_EQ(first.xpAwarded, 40);
    EXPECT_EQ(first.previousXpTotal, 130);
    EXPECT_EQ(first.xpTotal, 170);
    EXPECT_EQ(first.xpToday, 40) << "yesterday's XP does not count today";
    auto row = progressRow("ana");
    EXPECT_EQ(row.value("xp_total").toInt(), 170);
    EXPECT_EQ(row.value("xp_lesson_total").toInt(), 120);
    EXPECT_EQ(row.value("xp_today").toInt(), 40);
    // The award leaves the completion date alone, although it was made for the following day.
    EXPECT_EQ(row.value("last_completed_date").toString(), "2026-03-01");
    const auto summaries = tmp.rows("SELECT * FROM results WHERE type = 'lesson_done'");
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries[0].value("xp_awarded").toInt(), 40);
    EXPECT_EQ(summaries[0].value("score").toDouble(), 100.0);
    EXPECT_EQ(summaries[0].value("wpm").toDouble(), 95.0);
    EXPECT_TRUE(summaries[0].value("lpm").isNull());
    EXPECT_EQ(summaries[0].value("lesson_status").toString(), "completed");

    // A repeat for the same session answers with the 40 XP granted first, not the 55 now asked
    // for, and adds nothing.
    const auto second = award("S", 55);
    EXPECT_FALSE(second.awarded);
    EXPECT_EQ(second.xpAwarded, 40);
    EXPECT_EQ(second.xpTotal, 170);
    EXPECT_EQ(progressRow("ana").value("xp_total").toInt(), 170);

    // Only the grant queued an operation. It carries the new lesson total, 80 + 40, not the 40 XP
    // of this award.
    const auto queued = outbox("ana");
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0]["type"], "lessonSummary");
    EXPECT_EQ(queued[0]["lessonXp"], 120);

    // Without a session every call grants and adds a summary.
    award("", 10);
    award(" ", 10);
    // A blank session counts as none, so both calls granted: three summaries, and 120 + 10 + 10
    // lesson XP.
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM results WHERE type = 'lesson_done'").toInt(), 3);
    EXPECT_EQ(progressRow("ana").value("xp_lesson_total").toInt(), 140);
    EXPECT_FALSE(runTask(db().recordLessonCompletionXp(" ", "S", "s", 5, "d", 1, {}, {})).awarded);
}

TEST_F(LessonAward, AFailureInsideTheAwardChangesNothing) {
    bind(QStringLiteral("ana"));
    runTask(db().saveStudentProgress({{"student_slug", "ana"}, {"xp_lesson_total", 10}}));
    const auto before = progressRow("ana");
    const int queued = outbox("ana").size();
    // The trigger is created after the first save because that save queues an operation of its
    // own. From here on a write to the outbox aborts, which makes the award fail partway through.
    tmp.exec("CREATE TRIGGER fail_outbox BEFORE INSERT ON arcade_cloud_outbox BEGIN "
             "SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_THROW(award("S", 40), db::DatabaseException);
    // The whole row is compared, so a change to a column other than the XP would show as well.
    EXPECT_EQ(progressRow("ana"), before);
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM results").toInt(), 0);
    EXPECT_EQ(outbox("ana").size(), queued);
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM rewards_legacy_outbox").toInt(), 0);
}

} // namespace
