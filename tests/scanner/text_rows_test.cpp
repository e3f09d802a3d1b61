/*
 * Follows recognised words on their way to the output: PageWords collects them, groupWordsIntoRows
 * joins them into lines, appendPageRows gathers the pages' rows into one document and
 * writeRowsDocument turns that into JSON. Each step is tested alone with hand-made input. The caps
 * on words, bytes and rows are tried at the exact limit and one past it, where the step must throw
 * text_limit.
 */
#include "scanner/limits.h"
#include "scanner/text_rows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

// The box is always 10 wide; grouping depends on top, bottom and left, so tests set just those.
OcrWord word(std::string text, int left, int top, int bottom, float confidence = 0.9f) {
    return OcrWord{std::move(text), left, top, left + 10, bottom, confidence};
}

std::vector<std::string> texts(const std::vector<ReportTextRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        out.push_back(row.text);
    }
    return out;
}

// Passes only for a std::runtime_error with the text text_limit; another exception type escapes to
// the test framework and fails the test there.
void expectTextLimit(const std::function<void()>& f) {
    try {
        f();
        // FAIL returns from the function, which is why this helper must return void.
        FAIL() << "expected text_limit";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "text_limit");
    }
}

TEST(ScannerLines, WorkedExampleGroupsTwoWordsAndStartsASecondLine) {
    // Given out of order: grouping sorts vertically, then each line by left edge.
    const auto rows =
        groupWordsIntoRows({word("C", 100, 260, 290, 0.8f), word("B", 400, 204, 232, 0.6f),
                            word("A", 100, 200, 230, 0.9f)},
                           3);
    // A and B have centres 215 and 218, well within 0.45 * 28 = 12.6, so they share a line; C at
    // 275 does not. The line takes the lowest confidence of its words, 0.6, not the mean.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "A B");
    EXPECT_FLOAT_EQ(rows[0].confidence, 0.6f);
    EXPECT_EQ(rows[0].page, 3);
    EXPECT_EQ(rows[1].text, "C");
    EXPECT_FLOAT_EQ(rows[1].confidence, 0.8f);
}

TEST(ScannerLines, ThresholdIsInclusiveAndLinesKeepTheirFirstWord) {
    struct Case {
        const char* name;
        std::vector<OcrWord> words;
        std::vector<std::string> rows;
    };
    // Two words share a line when their centres differ by at most 0.45 times the smaller height,
    // with heights counted as at least 1. The slanted third word is 10 from the first, over 9,
    // though only 5 from the second. With zero height the centres 100 and 100.5 differ by 0.5,
    // over 0.45. For big and dot the centres 50 and 60 differ by 10, over 0.45 * 10 = 4.5, while
    // big's height would have allowed 45.
    const std::vector<Case> cases = {
        // Heights 20: threshold 9. Centres 100 and 109 are one line; 109.5 two.
        {"exactly at threshold", {word("a", 0, 90, 110), word("b", 50, 99, 119)}, {"a b"}},
        {"just over threshold", {word("a", 0, 90, 110), word("b", 50, 99, 120)}, {"a", "b"}},
        // Slanted line: centres 100, 105, 110; the third is compared with the first word's centre.
        {"slanted line",
         {word("one", 0, 90, 110), word("two", 60, 95, 115), word("three", 120, 100, 120)},
         {"one two", "three"}},
        // Height 0 after a line of height 0: threshold max(1, 0) * 0.45.
        {"zero heights, 0.45 apart", {word("a", 0, 100, 100), word("b", 9, 100, 101)}, {"a", "b"}},
        {"zero heights, same centre", {word("a", 0, 100, 100), word("b", 9, 100, 100)}, {"a b"}},
        // The smaller height decides: a tall word beside a small one.
        {"smaller height decides",
         {word("big", 0, 0, 100), word("dot", 50, 55, 65)},
         {"big", "dot"}},
        {"left-edge order within a line",
         {word("right", 300, 0, 20), word("left", 10, 1, 21)},
         {"left right"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts(groupWordsIntoRows(c.words, 1)), c.rows) << c.name;
    }
    EXPECT_TRUE(groupWordsIntoRows({}, 1).empty());
}

TEST(ScannerLines, WordConfidencesAreClampedAndNeverNaN) {
    EXPECT_FLOAT_EQ(wordConfidence(93.5f), 0.935f);
    EXPECT_FLOAT_EQ(wordConfidence(120.0f), 1.0f);
    EXPECT_FLOAT_EQ(wordConfidence(-3.0f), 0.0f);
    // NaN needs its own handling, because comparisons with it are false and an ordinary clamp lets
    // it through. JSON has no way to write it.
    EXPECT_FLOAT_EQ(wordConfidence(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ(wordConfidence(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_FLOAT_EQ(wordConfidence(-std::numeric_limits<float>::infinity()), 0.0f);
}

// The three skipped adds each lack one thing: a text pointer, any characters, or a box. None of
// them throws.
TEST(ScannerLines, PageWordsSkipPositionsWithoutTextOrBox) {
    PageWords words;
    words.add(nullptr, true, 0, 0, 1, 1, 90);
    words.add("", true, 0, 0, 1, 1, 90);
    words.add("nobox", false, 0, 0, 1, 1, 90);
    words.add("kept", true, 1, 2, 3, 4, 50);
    const auto taken = words.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "kept");
    EXPECT_EQ(taken[0].top, 2);
    EXPECT_EQ(taken[0].bottom, 4);
    EXPECT_FLOAT_EQ(taken[0].confidence, 0.5f);
}

TEST(ScannerCaps, WordsPerPageAndBytesPerWord) {
    PageWords words;
    for (std::size_t i = 0; i < kMaxWordsPerPage; ++i) {
        words.add("w", true, 0, 0, 1, 1, 90);
    }
    EXPECT_EQ(words.size(), kMaxWordsPerPage);
    // The collector is exactly full, so this word is the first one too many.
    expectTextLimit([&] { words.add("w", true, 0, 0, 1, 1, 90); });
    // Skipped positions do not count towards the cap.
    PageWords skipped;
    for (std::size_t i = 0; i < kMaxWordsPerPage; ++i) {
        skipped.add("w", true, 0, 0, 1, 1, 90);
    }
    // The collector is full here as well, so accepting this call shows that empty text is dropped
    // before the cap is checked.
    EXPECT_NO_THROW(skipped.add("", true, 0, 0, 1, 1, 90));

    PageWords bytes;
    // The temporary string lives until the call has finished, so the pointer from c_str() stays
    // valid during add.
    EXPECT_NO_THROW(bytes.add(std::string(kMaxTextBytes, 'x').c_str(), true, 0, 0, 1, 1, 90));
    expectTextLimit(
        [&] { bytes.add(std::string(kMaxTextBytes + 1, 'x').c_str(), true, 0, 0, 1, 1, 90); });
}

TEST(ScannerCaps, RowBytesAndRowsPerPage) {
    // Two words on one line joined by a space: 1000 + 1 + 999 bytes is the limit.
    EXPECT_EQ(
        groupWordsIntoRows(
            {word(std::string(1000, 'a'), 0, 0, 10), word(std::string(999, 'b'), 50, 0, 10)}, 1)
            .front()
            .text.size(),
        kMaxTextBytes);
    // Neither word is too long by itself; the joined row is 1000 + 1 + 1000 = 2001 bytes, so the
    // check must count the separating space.
    expectTextLimit([] {
        groupWordsIntoRows(
            {word(std::string(1000, 'a'), 0, 0, 10), word(std::string(1000, 'b'), 50, 0, 10)}, 1);
    });

    const auto linesOf = [](std::size_t count) {
        std::vector<OcrWord> words;
        for (std::size_t i = 0; i < count; ++i) {
            // Centres lie 20 apart while the threshold for height 10 is 4.5, so every word becomes
            // a row of its own and count is also the number of rows.
            words.push_back(word("r", 0, static_cast<int>(i) * 20, static_cast<int>(i) * 20 + 10));
        }
        return words;
    };
    EXPECT_EQ(groupWordsIntoRows(linesOf(kMaxRowsPerPage), 1).size(), kMaxRowsPerPage);
    expectTextLimit([&] { groupWordsIntoRows(linesOf(kMaxRowsPerPage + 1), 1); });
}

TEST(ScannerCaps, DocumentRowsAndTextBytesAcrossPages) {
    const auto rowsOf = [](std::size_t count, std::size_t bytes, int page) {
        return std::vector<ReportTextRow>(count,
                                          ReportTextRow{std::string(bytes, 'x'), page, 1.0f});
    };
    std::vector<ReportTextRow> document;
    appendPageRows(document, rowsOf(1000, 1, 1));
    appendPageRows(document, rowsOf(500, 1, 2));
    EXPECT_EQ(document.size(), kMaxRowsPerDocument);
    // The document holds just 1500 bytes of text at this point, so it is the row cap that refuses
    // the extra row.
    expectTextLimit([&] { appendPageRows(document, rowsOf(1, 1, 3)); });

    std::vector<ReportTextRow> text;
    appendPageRows(text, rowsOf(60, 2000, 1)); // 120000 bytes exactly
    // A page without rows is accepted even when the text is exactly at its limit.
    appendPageRows(text, {});
    expectTextLimit([&] { appendPageRows(text, rowsOf(1, 1, 2)); });
    // Escaping in the output does not count: 120000 quote characters are accepted.
    std::vector<ReportTextRow> quotes;
    // Written out, each quote takes two bytes, 240000 in all, so the cap must measure the raw
    // text.
    EXPECT_NO_THROW(appendPageRows(
        quotes, std::vector<ReportTextRow>(60, ReportTextRow{std::string(2000, '"'), 1, 1})));
}

TEST(ScannerOutput, DocumentIsByteExact) {
    EXPECT_EQ(writeRowsDocument({}), R"({"version":1,"rows":[]})");
    const std::vector<ReportTextRow> rows = {
        {"Tab\there\nnext \"quoted\" back\\slash", 1, 1.0f},
        {"Kr\xc3\xabt \x7f\x01\x1f", 12, 0.5f},
    };
    EXPECT_EQ(writeRowsDocument(rows),
              "{\"version\":1,\"rows\":["
              "{\"text\":\"Tab\\u0009here\\u000anext \\\"quoted\\\" "
              "back\\\\slash\",\"page\":1,\"confidence\":1},"
              "{\"text\":\"Kr\xc3\xabt \x7f\\u0001\\u001f\",\"page\":12,\"confidence\":0.5}"
              "]}");
}

TEST(ScannerOutput, ConfidenceNumberForms) {
    // Six significant digits with trailing zeros dropped, and an exponent for very small values.
    // The rounding also hides float error: 0.9f is slightly under 0.9 but must still print as 0.9.
    const std::vector<std::pair<float, const char*>> cases = {
        {1.0f, "1"},
        {0.0f, "0"},
        {0.5f, "0.5"},
        {0.9f, "0.9"},
        {0.87654321f, "0.876543"},
        {0.00001f, "1e-05"},
        {0.0001f, "0.0001"},
        {0.123f, "0.123"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatConfidence(value), text) << value;
    }
}

TEST(ScannerOutput, WorstCaseDocumentStaysStrictJsonWithinTheClientLimit) {
    // Every text byte a control character (the longest escape), every row at the caps.
    const ReportTextRow worst{std::string(kMaxDocumentTextBytes / kMaxRowsPerDocument, '\x01'), 12,
                              0.00001f};
    const std::vector<ReportTextRow> rows(kMaxRowsPerDocument, worst);
    const std::string out = writeRowsDocument(rows);
    EXPECT_LT(out.size(), 2097152u);
    // parse throws on malformed JSON, so a broken escape fails here; the comparison below then
    // proves that the text survives the round trip.
    const auto parsed = nlohmann::json::parse(out);
    EXPECT_EQ(parsed["rows"].size(), kMaxRowsPerDocument);
    EXPECT_EQ(parsed["rows"][0]["text"].get<std::string>(), rows[0].text);
}

} // namespace
} // namespace tessaly::scanner
