/*
 * Exercises the writing, replacing, listing and deleting of result rows through a DBHelper whose
 * resultStored hook records what it is given. Tests compare two outputs: the rows in the results
 * table and the maps collected in copies. Rows seeded with tmp.exec go around that helper, so they
 * appear in the table but never in copies, which lets a test tell which operations triggered the
 * hook.
 */
#include "app/db_helper/row_errors.h"
#include "tests/results/results_fixture.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Captures what the cloud copy hook was handed.
class Results : public ResultsFixture {
protected:
    // The helper is built before the base SetUp runs. That works because tmp is a member and
    // already has its path, and the base then creates its tables through db(), the other helper on
    // the same temporary database.
    void SetUp() override {
        db::DBHelper::Options options = test::applicationSchema(tmp.path());
        options.links.resultStored = [this](const QVariantMap& row) { copies.append(row); };
        own = std::make_unique<db::DBHelper>(std::move(options));
        ResultsFixture::SetUp();
    }
    void TearDown() override {
        // The hook writes into copies through this, so the helper is released while the fixture is
        // still whole.
        own.reset();
        ResultsFixture::TearDown();
    }
    db::DBHelper& results() { return *own; }
    // The condition is pasted into the SQL as it stands, and the default of 1 matches every row.
    // Ordering by id lets tests address rows by position.
    QList<QVariantMap> stored(const char* where = "1") {
        return tmp.rows(QStringLiteral("SELECT * FROM results WHERE ") +
                        QString::fromLatin1(where) + QStringLiteral(" ORDER BY id"));
    }
    // Two calls differ only in session and score, so the score shows which of several writes
    // survived.
    QVariantMap comprehension(const char* session, double score) {
        return {{"student_slug", "ana"}, {"story", "s"},
                {"total_questions", 4},  {"correct_answers", 3},
                {"score", score},        {"type", "comprehension"},
                {"session_id", session}, {"date_taken", "2026-01-01T10:00:00.000"}};
    }

    std::unique_ptr<db::DBHelper> own;
    QList<QVariantMap> copies;
};

TEST_F(Results, OnlyStoredKeysReachTheTableAndTheCopyGetsTheWholeRow) {
    // Covers the differences between input and row: the text 87.5 becomes a number, the missing
    // type becomes unknown, the missing date is filled in, and the passed id 999 is not used. Keys
    // without a column, such as story_label, reach only the copy.
    runTask(results().insertResult({{"student_slug", "ana"},
                                    {"story", "s1"},
                                    {"total_questions", 0},
                                    {"correct_answers", 0},
                                    {"score", "87.5"},
                                    {"story_label", "Story One"},
                                    {"language", "English"},
                                    {"id", 999}}));
    // A score that does not read as a number is kept as text, not turned into zero or refused.
    runTask(results().insertResult({{"student_slug", "ana"},
                                    {"story", "s2"},
                                    {"total_questions", 0},
                                    {"correct_answers", 0},
                                    {"score", "fast"}}));
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0].value("id").toInt(), 999);
    EXPECT_EQ(rows[0].value("type").toString(), "unknown");
    EXPECT_EQ(rows[0].value("score").typeId(), QMetaType::Double);
    EXPECT_EQ(rows[0].value("score").toDouble(), 87.5);
    EXPECT_EQ(rows[1].value("score").toString(), "fast");
    // The file's local form: three fractional digits, no zone.
    EXPECT_TRUE(QDateTime::fromString(rows[0].value("date_taken").toString(),
                                      QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                    .isValid())
        << rows[0].value("date_taken").toString().toStdString();
    EXPECT_FALSE(tmp.columns("results").contains("story_label"));

    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].value("story_label").toString(), "Story One");
    EXPECT_EQ(copies[0].value("language").toString(), "English");
    EXPECT_EQ(copies[0].value("type").toString(), "unknown");
    EXPECT_EQ(copies[0].value("score").toDouble(), 87.5);

    // An empty slug is refused before anything is written, so the table still holds two rows.
    EXPECT_THROW(runTask(results().insertResult({{"student_slug", ""}, {"story", "s"}})),
                 db::RowArgumentException);
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(Results, ASessionsResultReplacesItsEarlierRowsInOneTransaction) {
    runTask(results().replaceResultForSession({"comprehension", "comp"}, comprehension("s1", 50)));
    // Seeds a second row of session s1 whose type is in capitals, so the next replace has two rows
    // to remove.
    tmp.exec("INSERT INTO results (student_slug, story, total_questions, correct_answers, score, "
             "date_taken, session_id, type) VALUES ('ana', 's', 1, 1, 10, '2026', 's1', 'COMP')");
    // Types are matched without regard to case or surrounding blanks: the first entry removes the
    // row with score 50 and COMP the seeded one with score 10. The repeated and empty entries do
    // no harm, and the one row left has score 75.
    runTask(results().replaceResultForSession({" Comprehension ", "COMP", "comp", ""},
                                              comprehension("s1", 75)));
    auto rows = stored();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("score").toDouble(), 75.0);

    // Without a session the result is simply added.
    runTask(results().replaceResultForSession({"comprehension"}, comprehension("", 20)));
    EXPECT_EQ(stored().size(), 2);

    // A failing insert (no story) keeps the session's earlier row.
    QVariantMap broken = comprehension("s1", 99);
    // The delete and the insert share a transaction, so when the insert fails the delete is undone
    // too: the row with score 75 remains and 99 never appears.
    broken.remove("story");
    EXPECT_THROW(runTask(results().replaceResultForSession({"comprehension"}, broken)),
                 db::DatabaseException);
    rows = stored("session_id = 's1'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("score").toDouble(), 75.0);

    // A slug made only of blanks counts as empty and is refused as a bad argument, not as a
    // database error.
    EXPECT_THROW(runTask(results().replaceResultForSession(
                     {"comprehension"}, {{"student_slug", "  "}, {"story", "s"}})),
                 db::RowArgumentException);
    // The three copies belong to the stored scores 50, 75 and 20. The failed insert, the refused
    // slug and the row seeded by SQL add none.
    EXPECT_EQ(copies.size(), 3);
}

TEST_F(Results, DeletesListsAndTheSevenColumnInsert) {
    const qint64 id = runTask(results().insertResultSafe(3, "rocket", "ana", 4, "reading", 75));
    runTask(results().insertResult(comprehension("s1", 50)));
    // The seeded dates differ in form: one unreadable, one with six fractional digits, one with a
    // trailing Z. The list has to compare them as times, newest first, and put the unreadable one
    // last.
    tmp.exec("INSERT INTO results (student_slug, story, total_questions, correct_answers, score, "
             "date_taken, type) VALUES ('ana', 'bad', 0, 0, 1, 'not a date', 'x'), "
             "('ana', 'old', 0, 0, 1, '2025-01-01T10:00:00.000000', 'x'), "
             "('ana', 'z', 0, 0, 1, '2026-01-01T09:00:00.000Z', 'x')");
    EXPECT_TRUE(copies.size() == 1) << "the seven-column insert has no cloud copy";

    QStringList order;
    for (const auto& row : runTask(results().getAllResultsBySlug("ana")))
        order.append(row.value("story").toString());
    EXPECT_EQ(order, (QStringList{"rocket", "s", "z", "old", "bad"}));
    EXPECT_TRUE(runTask(results().getAllResultsBySlug("nobody")).isEmpty());

    // An empty session or an empty type list deletes nothing instead of widening the match. Both
    // are tried while the s1 row still exists, so the third call can show that it was there to
    // delete.
    EXPECT_EQ(runTask(results().deleteResultsForSessionTypes("ana", "", {"comprehension"})), 0);
    EXPECT_EQ(runTask(results().deleteResultsForSessionTypes("ana", "s1", {})), 0);
    EXPECT_EQ(runTask(results().deleteResultsForSessionTypes("ana", "s1", {"comprehension"})), 1);
    EXPECT_EQ(runTask(results().deleteResult(id)), 1);
    EXPECT_EQ(runTask(results().deleteResult(id)), 0);
}

TEST_F(Results, LessonCompletionRowsAndHistoryColumns) {
    runTask(results().insertResult(comprehension("s1", 50)));
    // Emptied so that the counts below cover only the lesson rows.
    copies.clear();
    const db::SqlRows rows{
        {{"type", "lesson_done"},
         {"story", "s"},
         {"total_questions", 0},
         {"correct_answers", 0},
         {"score", 80},
         {"lesson_status", "completed"}},
        {{"type", "Comprehension"},
         {"story", "s"},
         {"total_questions", 5},
         {"correct_answers", 5},
         {"score", 100},
         {"student_slug", "other"}},
    };
    // A blank slug, a blank session and an empty row list each leave the table alone, so only the
    // first comprehension row is there.
    for (const auto& [slug, session] : {std::pair{"", "s1"}, std::pair{"ana", " "}})
        runTask(results().replaceLessonCompletionResults(rows, session, slug));
    runTask(results().replaceLessonCompletionResults(db::SqlRows{}, "s1", "ana"));
    EXPECT_EQ(stored().size(), 1);

    // Slug and session are trimmed and override what the rows carry, so the row marked other is
    // stored for ana. Its type matches the earlier comprehension row despite the capital, which
    // makes the count 1 - 1 + 2 = 2.
    runTask(results().replaceLessonCompletionResults(rows, " s1 ", " ana "));
    auto all = stored();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].value("type").toString(), "lesson_done");
    EXPECT_EQ(all[1].value("score").toDouble(), 100.0);
    EXPECT_EQ(all[1].value("student_slug").toString(), "ana");
    EXPECT_EQ(all[1].value("session_id").toString(), "s1");
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[1].value("student_slug").toString(), "ana");

    copies.clear();
    // Metadata holding only nulls, or a session without rows, changes nothing and so sends no
    // copy.
    runTask(results().updateLessonHistoryMetadata(
        {{"lesson_context", QVariant()}, {"lesson_status", QVariant()}}, "s1", "ana"));
    runTask(results().updateLessonHistoryMetadata({{"lesson_context", "home"}}, "s9", "ana"));
    EXPECT_TRUE(copies.isEmpty());
    // Only the given columns change: lesson_status stays completed, and the key x is ignored.
    // Session s1 has two rows, yet one copy goes out, for the lesson_done row.
    runTask(results().updateLessonHistoryMetadata(
        {{"lesson_context", "home"}, {"lesson_sections_json", "[\"reading\"]"}, {"x", 1}}, "s1",
        "ana"));
    all = stored("type = 'lesson_done'");
    EXPECT_EQ(all[0].value("lesson_context").toString(), "home");
    EXPECT_EQ(all[0].value("lesson_status").toString(), "completed");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].value("id"), all[0].value("id"));
}

} // namespace
