/*
 * Checks how parseBgpQuestions turns numbered question blocks into prompts, lettered options and
 * an answer letter. Each rule is tried in the strict reading, which throws a StoryFormatError with
 * a fixed message, and mostly in the tolerant one too, which keeps what it can. Two small helpers
 * feed the tests: one turns a strict refusal into its message, the other builds a text of any
 * number of valid blocks.
 */
#include "app/core/utf8_text.h"
#include "app/features/stories/bgp_questions.h"

#include <gtest/gtest.h>

using tessaly::stories::BgpQuestion;
using tessaly::stories::parseBgpQuestions;
using tessaly::stories::StoryFormatError;

namespace {

using tessaly::s;

// Gives back an empty string when the strict reading accepts the text, so a refusal that stops
// happening shows up as a mismatch against the expected message. Other exception types pass
// through and fail the test.
QString strictFailure(const QString& text) {
    try {
        parseBgpQuestions(text, true);
    } catch (const StoryFormatError& e) {
        return e.message();
    }
    return {};
}

// Blocks run from 1 to count without gaps, so only the count can make the strict reading refuse
// them. arg() fills both %1 marks: the first block opens with "1) Q1".
QString numbered(int count) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("%1) Q%1\na) yes\nb) no\n@A\n\n").arg(i);
    return text;
}

// The title before the first number is skipped, and the last answer mark has spaces and a small
// letter on purpose: "@ c " must still read as C.
const char* kTwo = "Title line\n"
                   "1) Who found the key?\n"
                   "a) Sam\n"
                   "b) Mia\n"
                   "@B\n"
                   "\n"
                   "2) Where was it?\n"
                   "a) In the sand\n"
                   "b) Under a cup\n"
                   "c) On the roof\n"
                   "@ c \n";

TEST(BgpQuestions, WriterFormReadsTheSameInBothModes) {
    const auto strict = parseBgpQuestions(s(kTwo), true);
    ASSERT_EQ(strict.size(), 2);
    // The prompt keeps its own number, while option letters are split off from their text.
    EXPECT_EQ(strict[0].prompt, s("1) Who found the key?"));
    EXPECT_EQ(strict[0].options,
              (QList<std::pair<QString, QString>>{{s("A"), s("Sam")}, {s("B"), s("Mia")}}));
    EXPECT_EQ(strict[0].answer, s("B"));
    EXPECT_EQ(strict[1].options.size(), 3);
    EXPECT_EQ(strict[1].answer, s("C"));
    EXPECT_EQ(parseBgpQuestions(s(kTwo)), strict);
    // The end mark of old editors is not content; inside the text it is refused.
    EXPECT_EQ(parseBgpQuestions(s(kTwo) + s("\x1a\n"), true), strict);
    EXPECT_EQ(strictFailure(s("1) A\n\x1a\na) x\nb) y\n@A")),
              s("Invalid comprehension file content."));
    // These three bytes are U+FFFD, the mark left by a failed decoding. It is refused even without
    // the strict flag.
    EXPECT_THROW(parseBgpQuestions(s("1) A\na) x\xEF\xBF\xBD\n@A")), StoryFormatError);
}

TEST(BgpQuestions, BlockDetails) {
    // Option A first reads "home\n   late", is then replaced by "school", and takes "c... not an
    // option" as a further line. The "d)" line comes after "@b" closed the block, so it adds
    // nothing.
    const auto q = parseBgpQuestions(s("*3 ) Why did\n  Sam run?\n"
                                       "a. home\n   late\n"
                                       "B) park\n"
                                       "a) school\n"
                                       "c... not an option\n"
                                       "@b\n"
                                       "d) after the answer\n"));
    ASSERT_EQ(q.size(), 1);
    EXPECT_EQ(q[0].prompt, s("*3 ) Why did\n  Sam run?"));
    // A repeated letter keeps its place and takes the later text; a line that is not an
    // option continues the current one.
    EXPECT_EQ(q[0].options, (QList<std::pair<QString, QString>>{
                                {s("A"), s("school\nc... not an option")}, {s("B"), s("park")}}));
    EXPECT_EQ(q[0].answer, s("B"));
}

TEST(BgpQuestions, TolerantReadingDropsWhatStrictReadingRefuses) {
    struct Case {
        const char* name;
        QString text;
        // How many questions the tolerant reading still returns for the text that strict reading
        // refuses.
        int tolerantCount;
        const char* strictMessage;
    };
    // Tolerant reading drops a block only when it lacks an answer or has no options at all. A gap
    // in the numbers, a single option or an answer letter that matches no option still counts as a
    // question.
    const Case cases[] = {
        {"block without answer", s("1) A\na) x\nb) y\n2) B\na) x\nb) y\n@A"), 1,
         "Missing comprehension answer."},
        {"open question at the end", s("1) A\na) x\nb) y\n@A\n2) B\na) x"), 1,
         "Missing comprehension answer."},
        {"numbers 1, 2, 4", s("1) A\na) x\nb) y\n@A\n2) B\na) x\nb) y\n@A\n4) C\na) x\nb) y\n@B"),
         3, "Invalid comprehension question order."},
        {"answer outside a question", s("1) A\na) x\nb) y\n@A\n@B"), 1,
         "Comprehension answer has no question."},
        {"duplicate option", s("1) A\na) x\na) y\n@A"), 1, "Duplicate comprehension option."},
        {"answer not an option", s("1) A\na) x\nb) y\n@C"), 1,
         "Invalid comprehension answer or options."},
        {"one option", s("1) A\na) x\n@A"), 1, "Invalid comprehension answer or options."},
        {"empty option", s("1) A\na) x\nb)\n@A"), 1, "Invalid comprehension answer or options."},
        {"no options", s("1) A\n@A"), 0, "Invalid comprehension answer or options."},
        {"no questions", s("Just a title\n"), 0, "Invalid comprehension question count."},
        {"201 questions", numbered(201), 201, "Invalid comprehension question count."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseBgpQuestions(c.text).size(), c.tolerantCount) << c.name;
        EXPECT_EQ(strictFailure(c.text), s(c.strictMessage)) << c.name;
    }
    // 200 is the last accepted count; the table's 201 is the first refused one.
    EXPECT_EQ(parseBgpQuestions(numbered(200), true).size(), 200);
}

TEST(BgpQuestions, StrictLengthLimitsCountUtf16Units) {
    const QString at = QString(4096, QLatin1Char('x'));
    // An option of exactly 4096 units passes; the next check adds one x, making 4097, and gets the
    // general options message.
    EXPECT_EQ(parseBgpQuestions(s("1) A\na) ") + at + s("\nb) y\n@A"), true).size(), 1);
    EXPECT_EQ(strictFailure(s("1) A\na) ") + at + s("x\nb) y\n@A")),
              s("Invalid comprehension answer or options."));
}

} // namespace
