/*
 * Checks the typed record for a result row against the loose map it stands for. The first two
 * tests convert maps to records and look at both the way back and the single fields. The store
 * test saves records through a helper of its own and compares the table and the reported copies
 * with the map. Throughout, a field that was left out must stay different from one that was given
 * as null.
 */
#include "app/core/utf8_text.h"
#include "app/db_helper/result_row.h"
#include "tests/results/results_fixture.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

// A row read back gives the same map: what was left out stays out, a null stays null, and keys
// that are no column ride along.
TEST(ResultRowRecord, TheMapItWasGivenComesBack) {
    // The first two cases hold explicit nulls next to columns that are missing altogether. A
    // record that stored both the same way would return too many keys or too few.
    const std::vector<std::pair<const char*, QVariantMap>> cases = {
        {"a reading run",
         {{s("student_slug"), s("amy")},
          {s("type"), s("reading")},
          {s("story"), s("KITE")},
          {s("story_label"), s("The Kite")},
          {s("total_questions"), qint64(0)},
          {s("correct_answers"), qint64(0)},
          {s("score"), 120.0},
          {s("reading_wpm"), qint64(120)},
          {s("date_taken"), s("2026-12-16T10:05:00.000")},
          {s("session_id"), QVariant()}}},
        {"a lesson summary without speeds",
         {{s("type"), s("lesson_done")},
          {s("story"), s("KITE")},
          {s("score"), 100.0},
          {s("reading_wpm"), QVariant()},
          {s("lpm"), QVariant()},
          {s("level"), s("2")},
          {s("language"), s("English")},
          {s("lesson_context"), s("class")},
          {s("lesson_status"), s("partial")}}},
        {"a stored row with its id and a timing",
         {{s("id"), qint64(7)},
          {s("student_slug"), s("amy")},
          {s("type"), s("spelling")},
          {s("xp_awarded"), qint64(40)},
          {s("ms"), qint64(600)}}},
    };
    for (const auto& [name, map] : cases) {
        SCOPED_TRACE(name);
        const db::ResultRow row = db::ResultRow::fromRow(map);
        EXPECT_EQ(row.toRow(), map);
        // The direct route to JSON must give the same document as converting the map.
        EXPECT_EQ(row.toJson(), db::jsonFromVariant(map));
    }
}

TEST(ResultRowRecord, FieldsReadWhatTheTableHolds) {
    // The values arrive in the loose forms a table can return: padded text for a number, a double
    // for a whole number, a type in mixed case. The fields convert them, and typeKey trims and
    // lowercases.
    const db::ResultRow row = db::ResultRow::fromRow({{s("type"), s(" Reading ")},
                                                      {s("score"), s(" 87.5 ")},
                                                      {s("reading_wpm"), 131.0},
                                                      {s("session_id"), QVariant()},
                                                      {s("story_label"), s("The Kite")}});
    EXPECT_EQ(row.typeKey(), s("reading"));
    EXPECT_TRUE(row.score.value == std::optional<double>(87.5));
    EXPECT_TRUE(row.readingWpm.value == std::optional<qint64>(131));
    // Three states are kept apart: a given null is present but not set, a missing column is not
    // present, and a value is both present and set.
    EXPECT_TRUE(row.sessionId.present);
    EXPECT_FALSE(row.sessionId.isSet());
    EXPECT_FALSE(row.wpm.present);
    EXPECT_TRUE(row.extra.isEmpty());
    // Text that is no number counts as present but not set, so the score does not turn into 0.
    EXPECT_TRUE(db::ResultRow::fromRow({{s("score"), s("n/a")}}).score.present);
    EXPECT_FALSE(db::ResultRow::fromRow({{s("score"), s("n/a")}}).score.isSet());
}

// The record at the store: the row stored and the cloud copy are those of its map.
class ResultRowStore : public ResultsFixture {
protected:
    // This second helper opens the same file as the fixture's, so tmp can read what it stored. It
    // exists because the callback that collects the copies has to be in the options when the
    // helper is built.
    void SetUp() override {
        db::DBHelper::Options options = test::applicationSchema(tmp.path());
        options.links.resultStored = [this](const QVariantMap& row) { copies.append(row); };
        own = std::make_unique<db::DBHelper>(std::move(options));
        ResultsFixture::SetUp();
    }
    // The helper goes first, since its callback writes into copies, which is destroyed before own
    // when the members are torn down.
    void TearDown() override {
        own.reset();
        ResultsFixture::TearDown();
    }
    std::unique_ptr<db::DBHelper> own;
    QList<QVariantMap> copies;
};

TEST_F(ResultRowStore, ARecordStoresAsItsMapWould) {
    db::ResultRow first;
    first.studentSlug = s("amy");
    first.type = s("reading");
    first.story = s("KITE");
    first.storyLabel = s("The Kite");
    first.totalQuestions = 0;
    first.correctAnswers = 0;
    first.score = 90.0;
    first.readingWpm = 90;
    first.sessionId = s("s1");
    first.dateTaken = s("2026-12-16T10:00:00.000");
    runTask(own->replaceResultForSession({s("reading")}, first));
    // Only the speeds change. Session and type stay the same, which is what makes the second save
    // a replacement.
    db::ResultRow again = first;
    again.score = 110.0;
    again.readingWpm = 110;
    runTask(own->replaceResultForSession({s("reading")}, again));

    const auto rows = tmp.rows(s("SELECT type, score, reading_wpm, session_id FROM results"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(s("score")).toDouble(), 110.0);
    EXPECT_EQ(rows[0].value(s("reading_wpm")).toDouble(), 110.0);
    // Replacing leaves one row in the table, but each save reports its own copy.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[1].value(s("story_label")), s("The Kite"));
    // The copy must match the record's own map completely, so no field is lost or added on the way
    // through the store.
    EXPECT_EQ(copies[1], again.toRow());
}

} // namespace
