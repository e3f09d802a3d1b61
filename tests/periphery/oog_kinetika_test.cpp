/*
 * Tests the generator that turns a JSON exercise programme into a plan for one week. Most checks
 * start from a small valid programme built in code and change one or two keys, so a different
 * result can be traced to that change. They cover the choice of phase, pattern rotation, equipment
 * and repetitions, then the error raised for a wrongly shaped programme. The last test loads
 * programmes from disk, including the shipped one.
 */
#include "app/data/oog_kinetika_generator.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::data;

namespace {

// Six patterns, two phases (weeks 1-2 and 4-6: week 3 is in none), rotation over four.
Json programme() {
    Json patterns = Json::array();
    for (int nr = 1; nr <= 6; ++nr)
        patterns.push_back({{"nr", nr},
                            {"base_reps", 10},
                            {"exercise", {{"af", "Oefening " + std::to_string(nr)}}}});
    // Some values are odd on purpose. The info text is null and must give an empty intro, not an
    // error. Level 9 has no entry in equipment_levels, and level 2.0 must still match the whole
    // number 2.
    return {{"meta", {{"weeks", 6}}},
            {"headings", {{"af", Json::array({"Nr", "Oefening"})}}},
            {"info", {{"i", {{"af", nullptr}}}}},
            {"difficulty_phases", Json::array({Json{{"weeks", Json::array({1, 2})},
                                                    {"step", {{"af", "Stap 1"}}},
                                                    {"rep_multiplier", 1},
                                                    {"equipment_level", 9}},
                                               Json{{"weeks", Json::array({4, 6})},
                                                    {"step", {{"af", "Stap 2"}}},
                                                    {"rep_multiplier", 1.25},
                                                    {"equipment_level", 2.0}}})},
            {"equipment_levels", Json::array({Json{{"level", 1}, {"text", {{"af", "Vinger"}}}},
                                              Json{{"level", 2}, {"text", {{"af", "Pen"}}}}})},
            {"base_patterns", patterns},
            {"rules",
             {{"items_per_week", 2},
              {"week_to_pattern_offset", 0},
              {"rotation_window", 4},
              {"min_reps", 1},
              {"max_reps", 30},
              {"rotate_patterns", true}}}};
}

// Construction and planning both sit inside the try, so it does not matter which of them notices
// the damage. The fallback text contains none of the fragments the table looks for, so damage that
// goes unnoticed fails its row.
QString errorOf(const Json& p, int week = 1) {
    try {
        OogKinetikaGenerator(p).weekPlan(week);
    } catch (const OogKinetikaFormatError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST(OogKinetikaGenerator, WeeksPhasesRotationAndRepetitions) {
    const OogKinetikaGenerator g(programme());
    QList<int> starts;
    // Runs one week past each end to show the clamping. The start is the week less one, modulo the
    // window of 4: week 4 starts at 3 and week 5 is back at 0, so patterns 5 and 6 never come
    // first.
    for (int week = 0; week <= 7; ++week)
        starts << g.weekPlan(week).rows[0].number - 1;
    EXPECT_EQ(starts, (QList<int>{0, 0, 1, 2, 3, 0, 1, 1})) << "week 0 is week 1, 7 is week 6";

    const auto first = g.weekPlan(1);
    EXPECT_EQ(first.headings, (QStringList{"Nr", "Oefening"}));
    EXPECT_EQ(first.intro, "");
    EXPECT_EQ(first.rows[0], (OogKinetikaRow{1, "Oefening 1", "Stap 1", "Vinger", "10x"}))
        << "no equipment level 9: the first entry";
    EXPECT_EQ(first.rows[1].number, 2);

    const auto third = g.weekPlan(3);
    EXPECT_EQ(third.rows[0].step, "Stap 2") << "a week in no phase takes the last phase";
    EXPECT_EQ(third.rows[0].equipment, "Pen");
    // Base 10 times the last phase's 1.25 is 12.5.
    EXPECT_EQ(third.rows[0].reps, "13x") << "12.5 rounds up";

    Json capped = programme();
    // Week 4 also works out at 12.5, which would show as 13x without the cap.
    capped["rules"]["max_reps"] = 12;
    EXPECT_EQ(OogKinetikaGenerator(capped).weekPlan(4).rows[0].reps, "12x");

    Json wrapping = programme();
    // Eight rows are drawn from six patterns. Row index 6 is 0 modulo 6, so the seventh row is
    // pattern 1 again.
    wrapping["rules"]["items_per_week"] = 8;
    wrapping["rules"]["rotate_patterns"] = false;
    const auto rows = OogKinetikaGenerator(wrapping).weekPlan(5).rows;
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[6].number, 1) << "the selection wraps around the patterns";
}

TEST(OogKinetikaGenerator, AFileOfTheWrongShapeFailsNamingTheKey) {
    struct Case {
        const char* name;
        // Each damage lies within reach of week 1, which errorOf plans by default: phase 0 covers
        // that week, and its two rows use patterns 1 and 2. The expected names give the key path
        // without list indexes.
        std::function<void(Json&)> damage;
        const char* mentions;
    } cases[] = {
        {"no step text", [](Json& p) { p["difficulty_phases"][0]["step"].erase("af"); },
         "difficulty_phases.step.af"},
        {"no base reps", [](Json& p) { p["base_patterns"][1].erase("base_reps"); },
         "base_patterns.base_reps"},
        {"reps as text", [](Json& p) { p["rules"]["min_reps"] = "1"; }, "rules.min_reps"},
        {"info not an object", [](Json& p) { p["info"] = "x"; }, "info"},
        {"window of 0", [](Json& p) { p["rules"]["rotation_window"] = 0; }, "rotation_window"},
        {"no patterns", [](Json& p) { p["base_patterns"] = Json::array(); }, "base_patterns"},
        {"min over max", [](Json& p) { p["rules"]["min_reps"] = 40; }, "min_reps"},
    };
    for (const auto& c : cases) {
        // Built anew for each case so that one damage cannot hide another.
        Json p = programme();
        c.damage(p);
        EXPECT_TRUE(errorOf(p).contains(QString::fromLatin1(c.mentions)))
            << c.name << ": " << errorOf(p).toStdString();
    }
}

TEST(OogKinetikaGenerator, LoadsFilesAndTheShippedProgrammePlansEveryWeek) {
    QTemporaryDir dir;
    const QString notObject = dir.filePath("list.json");
    QFile file(notObject);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[1, 2]");
    // Closing writes out the buffered bytes; load opens the file separately and could otherwise
    // find it empty.
    file.close();
    // Valid JSON that is not an object and a file that does not exist raise the same error type,
    // so a caller needs one handler for both.
    EXPECT_THROW(test::runTask(OogKinetikaGenerator::load(notObject)), OogKinetikaFormatError);
    EXPECT_THROW(test::runTask(OogKinetikaGenerator::load(dir.filePath("missing.json"))),
                 OogKinetikaFormatError);

    const QString shipped =
        tessaly::test::sourceDir() + QStringLiteral("/") + OogKinetikaGenerator::kAssetPath;
    const OogKinetikaGenerator g = test::runTask(OogKinetikaGenerator::load(shipped));
    EXPECT_EQ(g.programme()["meta"]["weeks"], 52);
    // Phase and rotation depend on the week, so a gap in the shipped data could show in a single
    // week; hence the full run.
    for (int week = 1; week <= 52; ++week) {
        const auto plan = g.weekPlan(week);
        ASSERT_FALSE(plan.rows.isEmpty()) << week;
        EXPECT_FALSE(plan.intro.isEmpty());
        for (const auto& row : plan.rows)
            EXPECT_TRUE(row.reps.endsWith(u'x') && !row.exercise.isEmpty()) << week;
    }
}
