/*
 * Holds the home lesson rules to tables of cases, from the status of one assignment up to the card
 * a player sees. Raw assignments first go through the status, submitted and playable checks; lists
 * of them then go to homeLessonPresentation, which settles on one lesson and returns it as a small
 * map. Maps with those fields are fed to homeLessonCardView for the state, the texts and the
 * button. The last test starts from a whole player home document and checks that the picked lesson
 * is joined with the franchise and day of its assignment. The tests share no state, so their order
 * does not matter.
 */
#include "app/features/family_presentation/home_lesson.h"

#include <gtest/gtest.h>

using namespace tessaly;
using family::HomeLessonState;

namespace {

// Turns a braced list of name and value pairs into one Json object, so that an entry of the
// vectors below is plainly one assignment and not a further level of list.
Json lesson(Json fields) {
    return fields;
}

} // namespace

TEST(HomeLessonRules, StatusSubmittedAndPlayable) {
    struct Case {
        const char* what;
        Json assignment;
        const char* status;
        bool submitted;
        bool playable;
    };
    // Submitted and playable are separate answers, not opposites: "archived", 7 and a pending
    // status with a waiting submission give false for both. The status text is trimmed and lowered
    // but otherwise passed on, so " In_Progress " becomes "in_progress". A completed flag changes
    // the submitted answer and leaves the status text alone, and it has to be a real true: the
    // text "true" counts for nothing.
    const Case cases[] = {
        {"blanks and case are dropped", {{"status", " In_Progress "}}, "in_progress", false, true},
        {"absent status is open", Json::object(), "", false, true},
        {"a number status is text", {{"status", 7}}, "7", false, false},
        {"completed true wins over assigned",
         {{"status", "assigned"}, {"completed", true}},
         "assigned",
         true,
         false},
        {"completed as text is not true",
         {{"status", "sent"}, {"completed", "true"}},
         "sent",
         false,
         true},
        {"pending status without a waiting submission",
         {{"status", "pending"}},
         "pending",
         false,
         true},
        {"pending status with a waiting submission",
         {{"status", "pending"}, {"submissionPending", true}},
         "pending",
         false,
         false},
        {"submitted", {{"status", "SUBMITTED"}}, "submitted", true, false},
        {"unknown status", {{"status", "archived"}}, "archived", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(family::homeLessonStatus(c.assignment), QString::fromUtf8(c.status));
        EXPECT_EQ(family::homeLessonSubmitted(c.assignment), c.submitted);
        EXPECT_EQ(family::homeLessonPlayable(c.assignment), c.playable);
    }
}

// A playable candidate is preferred to a recent lesson, and a recent one is reported only when no
// candidate can be played. With neither there is no map at all, rather than an empty one.
TEST(HomeLessonRules, PresentationPicksOneLesson) {
    struct Case {
        const char* what;
        std::vector<Json> candidates;
        std::vector<Json> recent;
        std::optional<Json> expected;
    };
    // Builds the expected map with its five keys. The id is a text parameter because a numeric id
    // is expected to come out as text too.
    auto map = [](const char* id, bool available, bool completed, bool pending, bool isNew) {
        return Json{{"assignmentId", id},
                    {"available", available},
                    {"completed", completed},
                    {"submissionPending", pending},
                    {"isNew", isNew}};
    };
    // In the second row "a1" is playable by its own status, but the recent list already has it as
    // submitted, so the search moves on to 22. That id sits under "assignmentId" as a number and
    // is returned as "22". "started" gives isNew false, while "sent" in the last row gives isNew
    // true.
    const Case cases[] = {
        {"empty lists give nothing", {}, {}, std::nullopt},
        {"a candidate also in recent is skipped",
         {lesson({{"id", "a1"}, {"status", "assigned"}}),
          lesson({{"assignmentId", 22}, {"status", "started"}})},
         {lesson({{"id", "a1"}, {"status", "submitted"}})},
         map("22", true, false, false, false)},
        {"no playable candidate, a submitted recent",
         {lesson({{"id", "x"}, {"status", "archived"}})},
         {lesson({{"id", "r"}, {"status", "submitted"}})},
         map("r", false, true, false, false)},
        {"a waiting recent without an id",
         {},
         {lesson({{"submissionPending", true}, {"status", "pending"}})},
         map("", false, false, true, false)},
        {"the first playable candidate, new",
         {lesson({{"id", "n"}, {"status", "sent"}})},
         {lesson({{"status", "submitted"}})},
         map("n", true, false, false, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = family::homeLessonPresentation(c.candidates, c.recent);
        // Has to stop the test on a mismatch: the comparison below dereferences both optionals
        // after testing only one of them.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // The serialised text must match in full, so an extra key, or the number 22 in place of
        // the text "22", fails the row.
        if (got)
            EXPECT_EQ(got->dump(), c.expected->dump());
    }
}

TEST(HomeLessonCard, StateTextsAndButton) {
    struct Case {
        const char* what;
        std::optional<Json> map;
        bool hasPlay, showingSaved, preparing;
        HomeLessonState state;
        const char* title;
        const char* message;
        const char* button; // "" = no button
        bool enabled;
    };
    // These maps name just the fields a row is about, so the card view must also cope with the
    // others being absent.
    const Json newLesson{{"available", true}, {"isNew", true}};
    const Json started{{"available", true}, {"isNew", false}};
    const Json pending{{"submissionPending", true}};
    const Json submitted{{"completed", true}, {"submissionPending", true}};
    const Json unavailable{{"available", false}, {"unavailable", true}};
    // The button is enabled only when a play action exists, nothing saved is being shown, no
    // lesson is being prepared and the map is not marked unavailable; a row switches off each of
    // these in turn. Showing saved data replaces the message of an available or submitted lesson,
    // but a pending one keeps its own, because that text tells the player the results are still
    // waiting to be sent.
    const Case cases[] = {
        {"no map is idle", std::nullopt, true, false, false, HomeLessonState::Idle,
         "Your centre lesson", "Open your current lesson from your centre.", "", false},
        {"submitted wins over pending", submitted, true, false, false, HomeLessonState::Submitted,
         "Submitted", "Your results have been sent to your centre.", "", false},
        {"pending", pending, true, false, false, HomeLessonState::Pending, "Submission pending",
         "Well done! Your results are saved and waiting to send. Connect to finish submitting.", "",
         false},
        {"pending while showing saved keeps its message", pending, true, true, false,
         HomeLessonState::Pending, "Submission pending",
         "Well done! Your results are saved and waiting to send. Connect to finish submitting.", "",
         false},
        {"new", newLesson, true, false, false, HomeLessonState::New, "New lesson",
         "A new adventure from your centre! Ready, set, learn!", "Play lesson", true},
        {"new without a play action", newLesson, false, false, false, HomeLessonState::New,
         "New lesson", "A new adventure from your centre! Ready, set, learn!", "Play lesson",
         false},
        {"started", started, true, false, false, HomeLessonState::Available, "Continue lesson",
         "Lesson from your centre · ready for you to play.", "Continue lesson", true},
        {"available while showing saved", started, true, true, false, HomeLessonState::Available,
         "Continue lesson", "Last saved update · connect to refresh your lesson.",
         "Continue lesson", false},
        {"preparing", newLesson, true, false, true, HomeLessonState::New, "New lesson",
         "Getting your centre lesson ready…", "Play lesson", false},
        {"submitted while showing saved", submitted, true, true, false, HomeLessonState::Submitted,
         "Submitted", "Last saved update · connect to refresh your lesson.", "", false},
        {"idle and unavailable", unavailable, true, false, false, HomeLessonState::Idle,
         "Your centre lesson", "Connect and refresh to check your lesson.", "", false},
        {"available but unavailable", Json{{"available", true}, {"unavailable", true}}, true, false,
         false, HomeLessonState::Available, "Continue lesson",
         "Lesson from your centre · ready for you to play.", "Continue lesson", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto view = family::homeLessonCardView(c.map, c.hasPlay, c.showingSaved, c.preparing);
        EXPECT_EQ(view.state, c.state);
        EXPECT_EQ(view.title, QString::fromUtf8(c.title));
        EXPECT_EQ(view.message, QString::fromUtf8(c.message));
        EXPECT_EQ(view.buttonLabel, QString::fromUtf8(c.button));
        // The table has no column for this: an empty label in a row stands for a card without a
        // button.
        EXPECT_EQ(view.showsButton, *c.button != '\0');
        EXPECT_EQ(view.buttonEnabled, c.enabled);
        // A spinner belongs to the button, so preparing alone is not enough. The view's own
        // showsButton can be used here because the line before the last has just checked it.
        EXPECT_EQ(view.spinning, c.preparing && view.showsButton);
    }
}

// The worlds pages open "/play" with the franchise and day of the lesson's own assignment
// only; entries that are no objects count for nothing.
TEST(PlayerHomeLesson, ReadsTheLessonItsAssignmentAndTheWorld) {
    // The plain text at the front of the assignments must be stepped over without hiding the real
    // entry behind it.
    const Json home{
        {"assignments", Json::array({"not an entry", Json{{"id", "a1"},
                                                          {"status", "assigned"},
                                                          {"franchiseId", "fr-1"},
                                                          {"assignmentDay", "2025-03-05"}}})},
        {"recent", Json::array()},
        {"learningWorld", {{"centreId", "riverside"}}}};
    const family::PlayerHomeLesson facts = family::PlayerHomeLesson::fromPlayerHome(home);
    // Asserted first because the facts below have meaning only once a lesson was picked.
    ASSERT_TRUE(facts.card.homeLesson);
    EXPECT_TRUE(facts.ready);
    EXPECT_EQ(facts.assignmentId, "a1");
    EXPECT_EQ(facts.franchiseId, QStringLiteral("fr-1"));
    EXPECT_EQ(facts.assignmentDay, QStringLiteral("2025-03-05"));
    EXPECT_EQ(facts.centreId, "riverside");

    // Only recent: the lesson is the recent one, which no assignment matches.
    const family::PlayerHomeLesson recent = family::PlayerHomeLesson::fromPlayerHome(
        Json{{"assignments", "none"},
             {"recent", Json::array({Json{{"id", "r1"}, {"status", "completed"}}})},
             {"learningWorld", {{"centreId", 12}}}});
    // Here "assignments" is a text instead of a list and counts as having no entries, which leaves
    // r1 from the recent list as the lesson.
    ASSERT_TRUE(recent.card.homeLesson);
    EXPECT_FALSE(recent.ready) << "a submitted lesson is not new";
    EXPECT_EQ(recent.assignmentId, "r1");
    // Franchise and day are taken from the entry in "assignments" with the lesson's id. There is
    // none for r1, so both stay absent instead of becoming empty texts.
    EXPECT_FALSE(recent.franchiseId);
    EXPECT_FALSE(recent.assignmentDay);
    EXPECT_EQ(recent.centreId, "") << "a centre id that is no text";

    // A null document gives a result with nothing in it and no exception, so a caller needs no
    // check of its own before the call.
    const family::PlayerHomeLesson empty = family::PlayerHomeLesson::fromPlayerHome(Json());
    EXPECT_FALSE(empty.card.homeLesson);
    EXPECT_FALSE(empty.card.provider);
    EXPECT_FALSE(empty.ready);
    EXPECT_EQ(empty.assignmentId, "");
}
