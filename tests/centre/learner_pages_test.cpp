// Evaluating a learner from the centre dashboard, the school grade it starts at, and a learner's
// reports page and dashboard, over the real facade and database file with the screen's dialogs
// and pages recorded.
#include "app/features/affiliated/institution_dashboard/dashboard/learner_pages.h"
#include "tests/centre/day_tabs_fixture.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// One learner record and the grade an evaluation should start at; the name is printed when a row
// fails.
struct GradeCase {
    const char* name;
    QVariantMap learner;
    int grade;
};

// The first of school_grade, grade and online_level that has a value decides, and blank or null
// passes to the next. The result lies between 0 and 12, where 0 stands for Grade R and the
// pre-school words, and 1 is the answer when nothing can be read.
TEST(EvaluationGrade, ReadsTheSchoolGradeElseTheGradeElseTheLevel) {
    // The words for grade 0 must be the whole text: "Grade R" gives 0 but "Grade R learner" gives
    // 1. Otherwise the digits count, so "Graad 7B" is 7 and "Grade -2" is 2. 13 is cut to 12, but
    // 99999999999 does not fit an integer and so counts as unreadable, giving 1 and not 12.
    const GradeCase cases[] = {
        {"Grade R", {{"school_grade", "Grade R"}}, 0},
        {"Gr 4", {{"school_grade", "Gr 4"}}, 4},
        {"Graad 7B", {{"school_grade", "Graad 7B"}}, 7},
        {"above 12", {{"school_grade", "13"}}, 12},
        {"the minus is no digit", {{"school_grade", "Grade -2"}}, 2},
        {"R with spaces", {{"school_grade", " R "}}, 0},
        {"no exact match, no digits", {{"school_grade", "Grade R learner"}}, 1},
        {"voorskool in capitals", {{"school_grade", "VOORSKOOL"}}, 0},
        {"pre-school", {{"school_grade", "pre-school"}}, 0},
        {"a number", {{"school_grade", 6}}, 6},
        {"zero", {{"school_grade", "0"}}, 0},
        {"too many digits to read", {{"school_grade", "99999999999"}}, 1},
        {"empty school grade, level 3", {{"school_grade", ""}, {"online_level", 3}}, 3},
        {"the grade before the level", {{"grade", "Gr 5"}, {"online_level", 3}}, 5},
        {"a null grade gives the level", {{"grade", QVariant()}, {"online_level", "2"}}, 2},
        {"nothing at all", {}, 1},
    };
    for (const GradeCase& c : cases)
        EXPECT_EQ(evaluationGradeForStudent(c.learner), c.grade) << c.name;
}

// The third argument is the name for a learner that has to be made up, so a result named "x" means
// that nothing in the list matched.
TEST(ReportLearnerMap, MatchesBySlugThenByNumberElseMakesOne) {
    const QList<QVariantMap> students{
        {{"slug", "ana"}, {"name", "Ana"}, {"studentNumber", "S-1"}},
        {{"studentNumber", "S-2"}, {"name", "Numbered"}},
        {{"slug", "S-2"}, {"name", "Slugged S-2"}},
    };
    EXPECT_EQ(reportLearnerMap(students, "ana", "x").value("name"), "Ana");
    // The row with the number S-2 stands before the row with the slug S-2, yet the slug wins. The
    // whole list is therefore searched by slug before any number is looked at.
    EXPECT_EQ(reportLearnerMap(students, "S-2", "x").value("name"), "Slugged S-2")
        << "a slug match comes first";
    const QList<QVariantMap> numbered{students[0], students[1]};
    EXPECT_EQ(reportLearnerMap(numbered, "S-2", "x").value("name"), "Numbered");
    // Ana has the number S-1 but also a slug, so she is passed over. The result is a new map with
    // the key asked for as its slug.
    EXPECT_EQ(reportLearnerMap(numbered, "S-1", "x").value("slug"), "S-1")
        << "a learner with a slug is not found by its number";
    EXPECT_EQ(reportLearnerMap(numbered, "S-1", "x").value("name"), "x");
}

class LearnerPagesTest : public DayTabsTest {};

// The answer has three states: true for a new assessment, false for an existing evaluation that
// was opened, and none for a closed dialog. Entries in asked read name|key, and those in journeys
// read grade|key.
struct EvaluateCase {
    const char* name;
    QVariantMap learner;
    std::optional<bool> answer;
    QStringList asked;
    QStringList journeys;
    QStringList snacks;
};

// The key is the trimmed slug, or else the learner number, and a missing name becomes "Student".
// Without a key the dialog is not shown at all, so the last case's answer of true has no effect.
TEST_F(LearnerPagesTest, EvaluateAsksTheDialogAndOpensTheJourneyOnlyForANewAssessment) {
    const EvaluateCase cases[] = {
        {"a learner chosen for a new assessment",
         {{"slug", " ana "}, {"name", "Ana"}, {"school_grade", "Gr 4"}},
         true,
         {"Ana|ana"},
         {"4|ana"},
         {}},
        {"only a learner number, no name",
         {{"studentNumber", "S-17"}},
         true,
         {"Student|S-17"},
         {"1|S-17"},
         {}},
        {"the dialog closed",
         {{"slug", "ben"}, {"name", "Ben"}},
         std::nullopt,
         {"Ben|ben"},
         {},
         {}},
        {"an existing evaluation opened",
         {{"slug", "ben"}, {"name", "Ben"}},
         false,
         {"Ben|ben"},
         {},
         {}},
        {"no slug and no number",
         {{"slug", "  "}, {"name", "Nobody"}},
         true,
         {},
         {},
         {"Student record is missing slug/number"}},
    };
    InstitutionDashboardController& c = open();
    for (const EvaluateCase& k : cases) {
        // One controller serves all the cases, so the recordings are emptied before each;
        // otherwise a case would also see what the earlier ones left.
        evaluationsAsked.clear();
        journeys.clear();
        snacks.clear();
        evaluationAnswer = k.answer;
        runTask(startEvaluationForStudent(&c, k.learner));
        EXPECT_EQ(evaluationsAsked, k.asked) << k.name;
        EXPECT_EQ(journeys, k.journeys) << k.name;
        EXPECT_EQ(snacks, k.snacks) << k.name;
    }
}

// The dialog answers true here, so the closed dashboard is the only thing that can hold the
// journey back. The controller must be checked again after the wait, not just before it.
TEST_F(LearnerPagesTest, ADashboardClosedWhileTheDialogIsOpenStartsNoJourney) {
    InstitutionDashboardController& c = open();
    evaluationAnswer = true;
    whileAsking = [&] { c.dispose(); };
    runTask(startEvaluationForStudent(&c, {{"slug", "ana"}, {"name", "Ana"}}));
    EXPECT_EQ(evaluationsAsked, QStringList{"Ana|ana"});
    EXPECT_TRUE(journeys.isEmpty());
}

// The lookup uses the learners loaded in the controller's state and compares slugs exactly. It
// does not go to the database or fall back to the number, and a miss is silent.
TEST_F(LearnerPagesTest, AReportsPageOpensOnlyForALoadedLearner) {
    saveLearner({{"slug", "zed"}, {"name", "Zed"}});
    InstitutionDashboardController& c = open();
    // Replaces the loaded list after the dashboard has opened, so zed is in the database but not
    // in the state.
    c.mutableState().students = {{{"slug", "ana"}, {"name", "Ana"}},
                                 {{"studentNumber", "S-3"}, {"name", "Numbered"}}};
    openReportCardBySlug(c, QStringLiteral("zed"));
    openReportCardBySlug(c, QStringLiteral("S-3"));
    openReportCardBySlug(c, QStringLiteral("ANA"));
    EXPECT_TRUE(reportsOpened.isEmpty())
        << "saved but not loaded, known by number only, another case: nothing, and no notice";
    EXPECT_TRUE(snacks.isEmpty());
    openReportCardBySlug(c, QStringLiteral("ana"));
    ASSERT_EQ(reportsOpened.size(), 1);
    EXPECT_EQ(reportsOpened[0].value("name").toString(), "Ana");
}

// Here the database is searched, by slug and then by learner number, and a miss does give a
// notice. An empty key is not a miss: it ends the call before the notice.
TEST_F(LearnerPagesTest, ALearnersDashboardOpensOverItsSavedRow) {
    saveLearner({{"slug", "ana"}, {"name", "Ana"}, {"studentNumber", "S-9"}});
    InstitutionDashboardController& c = open();
    runTask(openStudentDashboardBySlug(&c, QString()));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(snacks.isEmpty()) << "an empty slug does nothing";
    runTask(openStudentDashboardBySlug(&c, QStringLiteral("ghost")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(snacks, QStringList{"Student not found in database"});
    for (const QString key : {QStringLiteral("ana"), QStringLiteral("S-9")})
        runTask(openStudentDashboardBySlug(&c, key));
    // Both keys lead to the same saved row, so the page gets the slug "ana" even when it was asked
    // for "S-9".
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].value("slug").toString(), "ana");
    EXPECT_EQ(opened[1].value("slug").toString(), "ana") << "found by its learner number";
    EXPECT_EQ(opened[0].value("name").toString(), "Ana") << "the saved row";
}

} // namespace
