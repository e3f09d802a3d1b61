/*
 * Seeds result rows straight into the table and checks the map that getStudentStats builds from
 * them: the overall figures, the groups by type, the full list and the latest scores. The groups
 * keep type spellings apart, while the latest scores join related types and follow time.
 */
#include "tests/results/results_fixture.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

class Stats : public ResultsFixture {
protected:
    // Inserting by SQL lets a test store dates of any form, unreadable ones included. Every row
    // belongs to ana.
    void addRow(const char* type, QVariant score, const char* date, const char* story = "s") {
        tmp.exec("INSERT INTO results (student_slug, story, total_questions, correct_answers, "
                 "score, date_taken, type) VALUES ('ana', ?, 0, 0, ?, ?, ?)",
                 {story, score, date, type});
    }
};

TEST_F(Stats, ALearnerWithoutRowsHasZerosAndEmptyLatest) {
    const QVariantMap stats = runTask(db().getStudentStats("nobody"));
    const QVariantMap overall = stats.value("overall").toMap();
    EXPECT_EQ(overall.value("sessions").toInt(), 0);
    EXPECT_EQ(overall.value("avgScore").typeId(), QMetaType::Double);
    EXPECT_EQ(overall.value("avgScore").toDouble(), 0.0);
    EXPECT_TRUE(stats.value("byType").toList().isEmpty());
    EXPECT_TRUE(stats.value("allResults").toList().isEmpty());
    const QVariantMap latest = stats.value("latest").toMap();
    // The five keys are present even without rows, each holding a null, so a missing score differs
    // from a score of zero.
    EXPECT_EQ(latest.size(), 5);
    for (const QVariant& v : latest)
        EXPECT_TRUE(v.isNull());
}

TEST_F(Stats, TypesStaySeparateAndLatestScoresFollowTime) {
    addRow("comprehension", 60.0, "2026-03-01T09:00:00.000", "old");
    addRow("Comprehension", 80.0, "2026-03-02T09:00:00.000000", "mid");
    addRow("perceptual_spelling", 30.0, "2026-03-03T09:00:00.000Z", "p");
    addRow("spelling", 70.0, "2026-03-01T10:00:00.000", "sp");
    addRow("perceptual_spelling_adv", 40.0, "2026-03-04T09:00:00.500", "adv");
    addRow("spelling", 90.0, "garbage", "bad");
    // Same second, later millisecond: newer.
    addRow("reading", 120.0, "2026-03-04T09:00:00.900", "newest");

    const QVariantMap stats = runTask(db().getStudentStats("ana"));
    EXPECT_EQ(stats.value("overall").toMap().value("sessions").toInt(), 7);
    // The scores add up to 490 over seven rows, an average of 70; the row with the unreadable date
    // counts as well.
    EXPECT_NEAR(stats.value("overall").toMap().value("avgScore").toDouble(), 490.0 / 7, 1e-9);

    QStringList types;
    for (const QVariant& v : stats.value("byType").toList())
        types.append(v.toMap().value("type").toString());
    // Types are ordered by character code, so the capitalised spelling comes first and forms its
    // own group.
    EXPECT_EQ(types, (QStringList{"Comprehension", "comprehension", "perceptual_spelling",
                                  "perceptual_spelling_adv", "reading", "spelling"}));
    const QVariantMap spelling = stats.value("byType").toList().last().toMap();
    EXPECT_EQ(spelling.value("sessions").toInt(), 2);
    // Both spelling rows enter the average, (70 + 90) / 2 = 80, though only one has a readable
    // date.
    EXPECT_EQ(spelling.value("avg_score").toDouble(), 80.0);
    EXPECT_EQ(spelling.value("last_date").toString(), "2026-03-01T10:00:00.000")
        << "an unreadable date is not the newest";

    QStringList stories;
    for (const QVariant& v : stats.value("allResults").toList())
        stories.append(v.toMap().value("story").toString());
    // The top two rows differ by 400 milliseconds, so the order needs the fraction of the second.
    EXPECT_EQ(stories, (QStringList{"newest", "adv", "p", "mid", "sp", "old", "bad"}));

    const QVariantMap latest = stats.value("latest").toMap();
    // The newer row wins whatever its capitals: 80 from the second of March beats 60 from the
    // first. Likewise 70 beats the undated 90, and the _adv type counts as perceptual spelling,
    // giving 40.
    EXPECT_EQ(latest.value("comp").toDouble(), 80.0);
    EXPECT_EQ(latest.value("spell").toDouble(), 70.0);
    EXPECT_EQ(latest.value("percepSpell").toDouble(), 40.0);
    EXPECT_EQ(latest.value("currentStory").toString(), "newest");
    EXPECT_EQ(latest.value("previousStory").toString(), "adv");
}

} // namespace
