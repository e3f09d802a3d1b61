// The proposals of the next story, level and speeds, over a fixture asset folder.

#include "app/core/detach.h"
#include "tests/student_dashboard/dashboard_fixture.h"

using namespace tessaly;
using namespace tessaly::student_dashboard;
using test::runTask;

namespace {

// Levels 2 and 3 hold two stories each, so a case can step to a neighbour or cross into the next
// level; level 14 holds one story and has nothing after it. Renaming a key here changes the next
// story that the cases expect.
class Adjustments : public test::DashboardFixture {
protected:
    void SetUp() override {
        DashboardFixture::SetUp();
        for (const char* key :
             {"assets/LEVEL2/A.SPL", "assets/LEVEL2/B.SPL", "assets/LEVEL3/C.SPL",
              "assets/LEVEL3/D.SPL", "assets/LEVEL14/Z.SPL", "assets/PERSEP/Preading/ML51.TXT",
              "assets/PERSEP/Preading/ML52.TXT", "assets/PERSEP/Preading/ML53.TXT",
              "assets/PERSEP/Pspelling/P1.SPL", "assets/PERSEP/Pspelling/P2.SPL"})
            asset(key);
    }
};

// The cases fill this by position as byWpm, comprehension, perceptSpelling, spelling, so
// reordering the fields would feed a score to the wrong rule. An empty {} leaves the scores at
// zero, for cases that look just at the next story.
struct Args {
    bool byWpm = false;
    double comprehension = 0, perceptSpelling = 0, spelling = 0;
};

} // namespace

// The spelling score picks a target time, not a step: with no stored speed the start is 2000 ms,
// and a score of 95 gives 1910. From a stored 1950 the same score still gives 1910, so the delta
// is 1910 - 1950 = -40. The perceptual speed moves by a step instead: 260 becomes 250 at score 70,
// and 10 ms falls no further even at 90.
TEST_F(Adjustments, ProposalsFollowTheThresholds) {
    const struct {
        const char* name;
        QVariantMap columns;
        Args args;
        // Holds just the keys a case is about. QVariant() stands for no proposal and also matches
        // an absent key, because QVariantMap::value returns an invalid QVariant for one.
        std::map<QString, QVariant> expect;
    } cases[] = {
        {"comprehension 69.9",
         {{"tested_reading_speed", 150}},
         {false, 69.9, 0, 0},
         {{"readingDelta", 0}, {"previewWpm", 150}}},
        {"comprehension 70",
         {{"tested_reading_speed", 150}},
         {false, 70, 0, 0},
         {{"readingDelta", 10}, {"previewWpm", 160}}},
        {"995 is held at 1000",
         {{"tested_reading_speed", 995}},
         {false, 80, 0, 0},
         {{"readingDelta", 10}, {"previewWpm", 1000}}},
        {"spelling 100", {}, {false, 0, 0, 100}, {{"previewSpellMs", 1900}}},
        {"spelling 95", {}, {false, 0, 0, 95}, {{"previewSpellMs", 1910}}},
        {"spelling 85", {}, {false, 0, 0, 85}, {{"previewSpellMs", 1930}}},
        {"spelling 75", {}, {false, 0, 0, 75}, {{"previewSpellMs", 1950}}},
        {"spelling 69", {}, {false, 0, 0, 69}, {{"previewSpellMs", 2000}, {"spellingDeltaMs", 0}}},
        {"spelling 95 from 1950",
         {{"online_spelling_speed", "1950"}},
         {false, 0, 0, 95},
         {{"spellingDeltaMs", -40}, {"currentSpellMs", 1950}}},
        {"260 ms moves the story on",
         {{"online_percep_spelling_speed", "260"}, {"online_percep_reading", "ML51"}},
         {false, 0, 70, 0},
         {{"previewPercSpellMs", 250}, {"perceptSpellDeltaMs", -10}, {"nextPRStory", "ML52"}}},
        {"250 ms keeps the story",
         {{"online_percep_spelling_speed", "250"}, {"online_percep_reading", "ML51"}},
         {false, 0, 70, 0},
         {{"previewPercSpellMs", 240}, {"nextPRStory", "ML51"}}},
        {"10 ms stays",
         {{"online_percep_spelling_speed", "10"}},
         {false, 0, 90, 0},
         {{"previewPercSpellMs", 10}, {"perceptSpellDeltaMs", 0}}},
        {"250.9 counts as 250",
         {{"online_percep_spelling_speed", "250.9"}},
         {false, 0, 0, 0},
         {{"currentPercSpellMs", 250}, {"previewPercSpellMs", 250}}},
        {"read by words per minute",
         {{"online_percep_reading_speed", "80"}, {"tested_percep_reading_wpm", 90}},
         {true, 0, 0, 0},
         {{"perceptReadingDelta", 0}}},
        {"from the tested perceptual speed",
         {{"online_percep_reading_speed", "80"}, {"tested_percep_reading_wpm", 90}},
         {false, 0, 0, 0},
         {{"perceptReadingDelta", 10}, {"previewPerceptWpm", 90}}},
        {"the next story",
         {{"online_level", "2"}, {"online_story", "A"}},
         {},
         {{"nextReadingStory", "B"}, {"nextSpellingStory", "B"}, {"nextLevel", QVariant()}}},
        {"a key in other case",
         {{"online_level", "2"}, {"online_story", "a"}},
         {},
         {{"nextReadingStory", "B"}}},
        {"a story not listed",
         {{"online_level", "2"}, {"online_story", "ZED"}},
         {},
         {{"nextReadingStory", "A"}}},
        {"the last story moves the level",
         {{"online_level", "2"}, {"online_story", "B"}},
         {},
         {{"nextLevel", "3"}, {"nextReadingStory", "C"}, {"nextSpellingStory", "C"}}},
        {"no stories at the next level",
         {{"online_level", "14"}, {"online_story", "Z"}},
         {},
         {{"nextLevel", QVariant()}, {"nextReadingStory", QVariant()}}},
        {"the next perceptual list",
         {{"online_percep_spelling", "P1"}},
         {},
         {{"nextPSStory", "P2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the slug ana, so the old row has to go or its columns would carry over.
        tmp.exec("DELETE FROM students");
        addLearnerRow("ana", c.columns);
        auto controller = controllerFor({{"slug", "ana"}});
        settle(*controller);
        const QVariantMap out = runTask(controller->computeAdjustments(
            c.args.byWpm, c.args.comprehension, c.args.perceptSpelling, c.args.spelling));
        // Delta and preview are checked apart because the limit touches one of them: 995 + 10 is
        // held at 1000 while readingDelta stays 10.
        for (const auto& [k, v] : c.expect)
            EXPECT_EQ(out.value(k), v) << k.toStdString();
        // The statistics reach the learner map.
        EXPECT_TRUE(controller->state().student.contains("byType"));
    }
}

// The inputs differ in their third number, the spelling score: 100 gives a preview of 1900, 75
// would give 1950 and 95 gives 1910. The recorded previews therefore show which results reached
// the state.
TEST_F(Adjustments, EqualInputsComputeOnceAndANewerInputDropsTheOlderResult) {
    addLearnerRow("ana");
    auto c = controllerFor({{"slug", "ana"}});
    settle(*c);
    int computations = 0;
    QList<int> previews;
    c->listen([&](const StudentDashboardState& before, const StudentDashboardState& after) {
        // A change counts as a new computation when the state is loading under a different input
        // than before; further changes under the same input add nothing.
        if (after.adjustments.isLoading() && !(before.adjustmentsInput == after.adjustmentsInput))
            ++computations;
        // Records a preview at the moment data appears where there was none, so a dropped result
        // leaves no entry.
        if (after.adjustments.hasData() && !before.adjustments.hasData())
            previews << after.adjustments.value.value("previewSpellMs").toInt();
    });
    const AdjustmentsInput a{80, 0, 100, false, QStringLiteral("a")};
    runTask(c->ensureAdjustments(a));
    runTask(c->ensureAdjustments(a));
    EXPECT_EQ(computations, 1);
    EXPECT_EQ(previews, QList<int>{1900});

    const AdjustmentsInput b{80, 0, 75, false, QStringLiteral("b")};
    const AdjustmentsInput d{80, 0, 95, false, QStringLiteral("d")};
    // The newer input arrives while the older one computes.
    bool sent = false;
    c->listen([&](const StudentDashboardState&, const StudentDashboardState& after) {
        // Matching b while it loads makes the two computations overlap. The flag limits this to
        // one send and is set before the detached call, since that call changes the state and may
        // run this listener again.
        if (!sent && after.adjustmentsInput == b && after.adjustments.isLoading()) {
            sent = true;
            async::detach(QStringLiteral("test"), c->ensureAdjustments(d));
        }
    });
    runTask(c->ensureAdjustments(b));
    // The task for b can end while the detached one for d is still computing, so the result is
    // awaited through the state.
    ASSERT_TRUE(test::waitUntil([&] { return c->state().adjustments.hasData(); }));
    EXPECT_EQ(c->state().adjustmentsInput, d);
    EXPECT_EQ(c->state().adjustments.value.value("previewSpellMs"), 1910);
    // One each for a, b and d: b did start, though its 1950 is missing from previews.
    EXPECT_EQ(computations, 3);
    EXPECT_EQ(previews, (QList<int>{1900, 1910})) << "the older input's result was dropped";
}
