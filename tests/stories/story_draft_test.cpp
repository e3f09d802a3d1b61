/*
 * Checks the rules between an edited story and its stored form: warnings about a draft, the step
 * from dialog fields to a question, and the choice of slug and language. The field checks come in
 * a pair, one building the question or returning nothing, the other naming the problem. Warnings
 * are compared as whole lists, so their order and number matter as much as their kind.
 */
#include "app/core/utf8_text.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/stories/story_draft.h"

#include <gtest/gtest.h>

namespace tessaly::stories {
namespace {

using Kind = StoryDraftWarning::Kind;
using tessaly::s;

CentreStoryQuestion question(QString prompt, QStringList options) {
    CentreStoryQuestion q;
    q.prompt = std::move(prompt);
    q.options = std::move(options);
    return q;
}

// Five line ends in a row leave four empty lines, which counts as a large gap; the single empty
// line in the second draft does not.
TEST(StoryDraft, WarningsComeInTableOrder) {
    // No words, no questions, two spaces and four empty lines: four warnings, in order.
    EXPECT_EQ(validateStoryDraft(s("One  two.\r\n\r\n\n\n\nEnd"), {}, {}),
              (QList<StoryDraftWarning>{{Kind::NoSpellingWords},
                                        {Kind::NoQuestions},
                                        {Kind::RepeatedSpaces},
                                        {Kind::LargeGaps}}));
    EXPECT_TRUE(
        validateStoryDraft(s("One two.\n\nEnd"), {s("a")}, {question(s("Q"), {s("x"), s("y")})})
            .isEmpty());

    // Repeats are found ignoring case, and each repeated word is listed once. The later spelling
    // is the one shown: Dog rather than dog, cat rather than Cat.
    EXPECT_EQ(validateStoryDraft(s("t"),
                                 normalizedSpellingWords(s("Cat\r\ndog\n cat \n\nDog\ncat")),
                                 {question(s("Q"), {s("x"), s("y")})}),
              (QList<StoryDraftWarning>{{Kind::DuplicateSpellingWords, 0, {s("Dog"), s("cat")}}}));

    // Warnings number the questions from 1. The blank third option of question 1 brings no
    // warning, while the two blanks ahead of Blue bring one each and are not called duplicates.
    // Question 2 has three options listed, so it is not short of options even though one has text.
    const QList<CentreStoryQuestion> questions{
        question(s("Colour?"), {s("Red"), s(" red "), s("")}),
        question(s(" "), {s(""), s(""), s("Blue")}),
        question(s("One?"), {s("only")}),
    };
    EXPECT_EQ(validateStoryDraft(s("t"), {s("a")}, questions),
              (QList<StoryDraftWarning>{{Kind::DuplicateOptions, 1},
                                        {Kind::MissingPrompt, 2},
                                        {Kind::BlankOption, 2},
                                        {Kind::BlankOption, 2},
                                        {Kind::TooFewOptions, 3}}));
}

TEST(StoryDraft, TheChosenOptionKeepsItsAnswerWhenBlanksGo) {
    struct Case {
        const char* name;
        std::array<const char*, 4> options;
        int chosen;
        std::optional<int> index; // none: the dialog stays open
        // Refused cases leave this at 0; the loop moves on before reading it.
        int count = 0;
    };
    // Dropping a blank shifts the later options down: with A1, blank, C1, D1 and field 2 chosen,
    // C1 must end up at index 1.
    const Case cases[] = {
        {"the third chosen past a blank second", {"A1", "", "C1", "D1"}, 2, 1, 3},
        {"the last chosen", {"A1", "", "C1", "D1"}, 3, 2, 3},
        {"a blank chosen", {"A1", "", "C1", "D1"}, 1, std::nullopt},
        {"one option left", {" ", "B1", "", ""}, 1, std::nullopt},
        {"out of range counts as the last field", {"A1", "B1", "C1", "D1"}, 9, 3, 4},
    };
    for (const Case& c : cases) {
        const auto q = questionFromFields(
            s(" Who? "), {s(c.options[0]), s(c.options[1]), s(c.options[2]), s(c.options[3])},
            c.chosen, s("  "));
        // Presence is compared first, so that neither optional is dereferenced below while empty.
        ASSERT_EQ(q.has_value(), c.index.has_value()) << c.name;
        if (!q)
            continue;
        EXPECT_EQ(q->correctIndex, *c.index) << c.name;
        EXPECT_EQ(q->options.size(), c.count) << c.name;
        // The prompt is trimmed, and an explanation of nothing but spaces becomes no explanation
        // at all.
        EXPECT_EQ(q->prompt, s("Who?"));
        EXPECT_FALSE(q->explanation);
    }
    EXPECT_EQ(questionFromFields(s("Q"), {s("a"), s("b"), {}, {}}, 0, s(" why "))->explanation,
              s("why"));
    EXPECT_FALSE(questionFromFields(s("  "), {s("a"), s("b"), {}, {}}, 0, {}));

    // What the dialog says is wrong: the prompt and the options first, then the chosen answer.
    using P = QuestionFieldsProblem;
    // Field 1 is blank here but two others are filled, so the chosen answer is the sole problem.
    // The next two lines keep that blank choice and add a worse problem, which is reported
    // instead.
    EXPECT_EQ(questionFieldsProblem(s("Q"), {s("A1"), {}, s("C1"), {}}, 1), P::BlankCorrectOption);
    EXPECT_EQ(questionFieldsProblem(s(" "), {s("A1"), {}, s("C1"), {}}, 1), P::PromptOrOptions);
    EXPECT_EQ(questionFieldsProblem(s("Q"), {s("A1"), {}, {}, {}}, 1), P::PromptOrOptions);
    EXPECT_EQ(questionFieldsProblem(s("Q"), {s("A1"), {}, s("C1"), {}}, 2), P::None);
}

TEST(StoryDraft, NewSlugsAndLanguages) {
    const CentreStoryRepo store(QString{});
    // With the flag set, typed text is trimmed and put in capitals. With it clear, or with blank
    // text, the slug is built from the other parts: c-1 gives C_1, 2 gives L2 and Name gives NAME.
    EXPECT_EQ(newStorySlug(store, true, s("  river "), s("c-1"), s("2"), s("Name")), s("RIVER"));
    EXPECT_EQ(newStorySlug(store, false, s("river"), s("c-1"), s("2"), s("Name")),
              s("C_1_L2_NAME"));
    EXPECT_EQ(newStorySlug(store, true, s(" "), s("c-1"), s("2"), s("Name")), s("C_1_L2_NAME"));
    for (const char* afrikaans : {"Afrikaans", "AFRIKAANS", "afr"})
        EXPECT_EQ(normalizeStoryLanguage(s(afrikaans)), s("Afrikaans"));
    // English is the fallback for empty and unknown names, and the two-letter AF falls there too,
    // although afr does not.
    for (const char* english : {"English", "AF", "", "Zulu"})
        EXPECT_EQ(normalizeStoryLanguage(s(english)), s("English"));
}

} // namespace
} // namespace tessaly::stories
