/*
 * Checks how a lesson list, with an optional selected lesson, becomes a learning intent, and how a
 * lesson is matched to a learner. Two helpers reduce intents, empty results, failures and matches
 * to plain strings, so a single table and loop can compare them all. The rows do not depend on
 * each other's order.
 */
#include "app/core/errors.h"
#include "app/features/family_core/child_learning_intent.h"

#include <functional>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

// "lesson:<id>", "none", or the failure's text.
QString intentOutcome(const Json& lessons, const std::optional<Json>& selected = {}) {
    try {
        const auto intent = centreLessonIntent(lessons, selected);
        // An empty result is a normal answer, meaning there is no lesson to open; an unusable
        // lesson throws instead.
        if (!intent)
            return QStringLiteral("none");
        // The target is not part of the returned string, so it is checked here. The check is
        // non-fatal, and the row's own comparison still runs.
        EXPECT_EQ(intent->target, ChildLearningDestination::lesson);
        return QStringLiteral("lesson:") + intent->assignmentId.value_or(QStringLiteral("?"));
    } catch (const TessalyException& e) {
        return e.message();
    }
}

QString matchOutcome(const Json& lesson, const Json& student, const char* slug) {
    return homeLessonMatchesStudent(lesson, student, QString::fromUtf8(slug))
               ? QStringLiteral("match")
               : QStringLiteral("no match");
}

// Building a lesson intent and matching a lesson to a learner, in one table.
TEST(ChildLearningIntentRules, CentreLessonsBecomeIntentsAndMatchTheirLearner) {
    // The capital and the trailing blank are deliberate: the status has to be normalised before it
    // is compared.
    const Json started{{"id", "A-1"}, {"status", "Started "}};
    struct Row {
        const char* name;
        // Held as a function so that the call runs inside the loop, where a mismatch is reported
        // with the row's name.
        std::function<QString()> outcome;
        QString expected;
    };
    const Row rows[] = {
        {"status Started and a blank", [&] { return intentOutcome(Json::array({started})); },
         QStringLiteral("lesson:A-1")},
        {"no status",
         [] {
             return intentOutcome(Json::array({{{"id", "a_2"}}}));
         },
         QStringLiteral("lesson:a_2")},
        {"in progress, by assignment id",
         [] {
             return intentOutcome(
                 Json::array({{{"assignmentId", "B7"}, {"status", "IN_PROGRESS"}}}));
         },
         QStringLiteral("lesson:B7")},
        {"completed",
         [] {
             return intentOutcome(Json::array({{{"id", "A1"}, {"status", "completed"}}}));
         },
         intent_text::kNoLongerAvailable},
        {"a status that is no text",
         [] {
             // A missing status is accepted, but one that is present and not text is refused.
             return intentOutcome(Json::array({{{"id", "A1"}, {"status", 3}}}));
         },
         intent_text::kNoLongerAvailable},
        {"an id with a blank",
         [] {
             return intentOutcome(Json::array({{{"id", "A 1"}, {"status", "assigned"}}}));
         },
         intent_text::kMissingAssignment},
        {"an id ending in a newline",
         [] {
             // A pattern ending in `$` can accept this id, since in many regex engines `$` also
             // matches before a final newline.
             return intentOutcome(Json::array({{{"id", "A1\n"}}}));
         },
         intent_text::kMissingAssignment},
        {"an id of 101 characters",
         [] {
             // Every character is allowed, so the length alone causes the refusal.
             return intentOutcome(Json::array({{{"id", std::string(101, 'x')}}}));
         },
         intent_text::kMissingAssignment},
        {"a fractional id",
         [] {
             return intentOutcome(Json::array({{{"id", 4.5}}}));
         },
         intent_text::kMissingAssignment},
        {"the integer 42",
         [] {
             return intentOutcome(Json::array({{{"id", 42}}}));
         },
         QStringLiteral("lesson:42")},
        {"an empty list", [] { return intentOutcome(Json::array()); }, QStringLiteral("none")},
        {"the selection before the list",
         [&] {
             // The list holds a usable A-1 as well, so getting SEL shows that the selection wins.
             return intentOutcome(Json::array({started}),
                                  Json{{"id", "SEL"}, {"status", "viewed"}});
         },
         QStringLiteral("lesson:SEL")},
        {"ABC between blanks in the aliases",
         [] {
             // " ABC " is trimmed and compared without case, giving abc. The number and the blank
             // entry beside it must not spoil the match.
             return matchOutcome(Json{{"studentAliases", Json::array({" ABC ", 7, "  "})}},
                                 Json::object(), "abc");
         },
         QStringLiteral("match")},
        {"a slug of ABC and a blank",
         [] {
             // Unlike an entry in the aliases, the lesson's slug keeps its blank, so "ABC " does
             // not equal abc.
             return matchOutcome(Json{{"slug", "ABC "}}, Json::object(), "abc");
         },
         QStringLiteral("no match")},
        {"the learner's own student number",
         [] {
             // The slug is empty, so the match rests on the student numbers alone, across two key
             // spellings and a difference in case.
             return matchOutcome(Json{{"student_number", "s-9"}}, Json{{"studentNumber", "S-9"}},
                                 "");
         },
         QStringLiteral("match")},
        {"the learner slug trimmed",
         [] {
             return matchOutcome(Json{{"externalSlug", "kiran"}}, Json::object(), " Kiran ");
         },
         QStringLiteral("match")},
        {"no alias on either side",
         [] {
             // Blank values must not count as equal, or a lesson without a learner would match
             // every learner without a slug.
             return matchOutcome(Json{{"slug", ""}}, Json{{"slug", ""}}, "  ");
         },
         QStringLiteral("no match")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.outcome(), row.expected) << row.name;
}

} // namespace
} // namespace tessaly::family
