/*
 * Checks how a completed home assignment is turned into report rows and how the completed ones are
 * fetched. buildHomeTaskResultRows makes a row from each map in the result's reportRows, or a
 * single row from the result itself when there are none. loadCompletedHomeResults asks the gateway
 * for the assignments and joins their rows, and its last argument decides whether a failure is
 * thrown or answered with an empty list.
 */
#include "app/features/public/home_task_results.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/fake_gateway.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using parent::buildHomeTaskResultRows;

namespace {

// Each report row keeps its own values where they are filled, and gaps are closed from the
// assignment and its result. The four entries give three rows, since the text entry is not a map.
TEST(HomeTaskRows, ReportRowsAreCompletedAsRemoteHomeRows) {
    const Json assignment = {
        {"id", "as-1"},
        {"studentSlug", "kim"},
        {"completed_at", "2026-12-01T10:00:00"},
        {"result",
         {{"sessionId", "s-9"},
          {"sectionStatusSummary", {{{"id", "read"}, {"done", true}}}},
          {"reportRows",
           {{{"type", "read"}, {"id", 55}, {"session_id", "own"}},
            {{"type", "spell"}, {"session_id", "  "}, {"date_taken", "2026-11-30"}},
            "not a row",
            {{"type", "quiz"}, {"student_slug", "sib"}, {"lesson_completed_at", "x"}}}}}}};
    const QList<Json> rows = buildHomeTaskResultRows(assignment);
    ASSERT_EQ(rows.size(), 3);
    // The row's own id 55 is replaced. The number counts the rows kept, so the quiz, fourth in the
    // list, gets 2.
    const char* ids[] = {"remote:as-1:0", "remote:as-1:1", "remote:as-1:2"};
    // A blank session_id counts as missing, so the second row takes the result's "s-9" just as the
    // third does.
    const char* sessions[] = {"own", "s-9", "s-9"};
    const char* dates[] = {"2026-12-01T10:00:00", "2026-11-30", "2026-12-01T10:00:00"};
    const char* slugs[] = {"kim", "kim", "sib"};
    // Filled independently of date_taken: the second row was taken on 2026-11-30 but still gets
    // the assignment's completion time here.
    const char* completed[] = {"2026-12-01T10:00:00", "2026-12-01T10:00:00", "x"};
    for (int i = 0; i < 3; ++i) {
        const Json& r = rows[i];
        EXPECT_EQ(r["id"], ids[i]);
        EXPECT_EQ(r["session_id"], sessions[i]) << i;
        EXPECT_EQ(r["date_taken"], dates[i]) << i;
        EXPECT_EQ(r["student_slug"], slugs[i]) << i;
        EXPECT_EQ(r["lesson_completed_at"], completed[i]) << i;
        EXPECT_EQ(r["lesson_context"], "home");
        EXPECT_EQ(r["lesson_status"], "completed");
        // The section summary is stored as text, so the key order matters: id stays before done,
        // as in the assignment.
        EXPECT_EQ(r["lesson_sections_json"], R"([{"id":"read","done":true}])");
        EXPECT_EQ(r["source"], "remote_home_task");
        EXPECT_EQ(r["is_remote"], true);
        EXPECT_EQ(r["remote_assignment_id"], "as-1");
    }
    EXPECT_EQ(rows[1]["type"], "spell") << "the report row's own keys stay";
}

// Each case leaves out different fields to show the fallbacks. Without an assignment id the word
// "remote" stands in, giving the row id "remote:remote:0" and the session "remote:remote". The
// story comes from the payload or else the title, and the learner and time come from the result
// when the assignment has neither.
TEST(HomeTaskRows, WithoutReportRowsOneRowIsBuiltFromTheResult) {
    struct Case {
        const char* name;
        Json assignment;
        // Lists just the keys that matter to the case; other keys in the row are not compared.
        Json expected; // keys checked
    };
    // The status is "partial" only for a boolean false in allStepsDone. The text "false", a
    // missing value or a result that is not a map all give "completed".
    const Case cases[] = {
        {"no id, no times, no learner",
         {{"result", {{"readingWpm", 90}, {"perceptReadingWpm", 40}, {"level", "3"}}},
          {"payload", {{"storyLabel", "Farm"}}}},
         {{"id", "remote:remote:0"},
          {"remote_assignment_id", "remote"},
          {"session_id", "remote:remote"},
          {"date_taken", ""},
          {"student_slug", ""},
          {"type", "lesson_done"},
          {"story", "Farm"},
          {"story_label", "Farm"},
          {"reading_wpm", 90},
          {"wpm", 90},
          {"lpm", 40},
          {"level", "3"},
          {"score", nullptr},
          {"lesson_status", "completed"}}},
        {"allStepsDone false: partial; the title names the story",
         {{"id", 12},
          {"title", "Home lesson"},
          {"submitted_at", "2026-12-02"},
          {"result", {{"allStepsDone", false}, {"lessonAccuracyPercent", 75}}}},
         {{"id", "remote:12:0"},
          {"date_taken", "2026-12-02"},
          {"lesson_completed_at", "2026-12-02"},
          {"story", "Home lesson"},
          {"score", 75},
          {"lesson_status", "partial"}}},
        {"allStepsDone true or not a boolean: completed; a result that is not a map",
         {{"id", "a"}, {"result", "done"}, {"payload", {{"story", "S1"}}}},
         {{"story", "S1"}, {"story_label", "S1"}, {"lesson_status", "completed"}}},
        {"the result's learner and time come last",
         {{"id", "a"},
          {"result",
           {{"studentSlug", "kid"}, {"completedAt", " 2026-12-03 "}, {"allStepsDone", "false"}}}},
         {{"student_slug", "kid"}, {"date_taken", "2026-12-03"}, {"lesson_status", "completed"}}},
    };
    for (const Case& c : cases) {
        const QList<Json> rows = buildHomeTaskResultRows(c.assignment);
        ASSERT_EQ(rows.size(), 1) << c.name;
        for (const auto& [key, value] : c.expected.items())
            EXPECT_EQ(rows[0][key], value) << c.name << ": " << key;
        // With no section summary the key is left out altogether, not set to an empty list.
        EXPECT_FALSE(rows[0].contains("lesson_sections_json")) << c.name;
    }
}

// Loads through the client and builds rows with the same rules as above. Both filters, status and
// learner, travel in the query.
TEST(HomeTaskRows, CompletedAssignmentsAreLoadedForTheLearnerAndFailuresAnswerEmpty) {
    test::FakeGateway gateway;
    auto tokens = std::make_shared<test::FakeBearerSource>();
    tokens->node = QStringLiteral("node-token");
    api::NodeApiClient::Options o;
    o.config = gateway.config();
    o.links = {tokens, std::make_shared<test::FakeGate>(), std::make_shared<test::FakeScope>()};
    gateway.setAssignments(Json::array(
        {{{"id", "a1"}, {"studentSlug", "kim"}}, {{"id", "a2"}, {"studentSlug", "kim"}}}));

    const auto rows = test::runTask(parent::loadCompletedHomeResults(o, QStringLiteral("kim")));
    ASSERT_EQ(rows.size(), 2);
    // Numbering starts again for each assignment, so the second assignment's row also ends in 0.
    EXPECT_EQ(rows[1]["id"], "remote:a2:0");
    const auto asked = gateway.callsTo(test::FakeGateway::kCatchupList);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query.queryItemValue("status"), "completed");
    EXPECT_EQ(asked[0].query.queryItemValue("studentSlug"), "kim");

    test::runTask(parent::loadCompletedHomeResults(o, QString()));
    // Index 1 is the request just made; the first load sent exactly one.
    EXPECT_FALSE(
        gateway.callsTo(test::FakeGateway::kCatchupList)[1].query.hasQueryItem("studentSlug"))
        << "an empty slug asks for every learner";

    // From here on the list call answers 500, for both remaining checks.
    gateway.on(test::FakeGateway::kCatchupList,
               [](const test::FakeGateway::Call&) { return test::FakeResponse::json(500, {}); });
    EXPECT_TRUE(
        test::runTask(parent::loadCompletedHomeResults(o, QStringLiteral("kim"))).isEmpty());
    // The same failure, but passing true lets it through to the caller, who can then tell it from
    // having no results.
    EXPECT_ANY_THROW(
        test::runTask(parent::loadCompletedHomeResults(o, QStringLiteral("kim"), true)));
}

} // namespace
