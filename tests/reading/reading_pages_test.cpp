/*
 * Checks the functions that divide a story into pages, split it into spans, find the page or line
 * of a word and place the moving lens. Pagination takes its text measurement as a function, so
 * most layout cases use a simple fake that needs no fonts, and one test covers the real reading
 * style. The lookups are tried with positions past the end as well, where the expected answers are
 * clamped or extrapolated and not errors.
 */
#include "app/features/reading/reading_pages.h"

#include <gtest/gtest.h>

using namespace tessaly::reading;
using namespace std::chrono_literals;

namespace {

// Ten units a paragraph; a paragraph holding "TALL" takes a hundred.
double tenAParagraph(const QString& text, double) {
    // Splitting on newlines counts blank lines too, so "\nb" measures 20 and even an empty text
    // measures 10.
    double h = 0;
    for (const QString& p : text.split(u'\n'))
        h += p.contains(QStringLiteral("TALL")) ? 100 : 10;
    return h;
}

} // namespace

TEST(ReadingPages, LinesArePackedGreedilyByTheirLaidOutHeight) {
    struct Case {
        const char* name;
        QStringList lines;
        double height;
        Pagination expected;
    };
    // Heights are written as 36 plus the room for text: 36 + 20 holds two lines of ten units but
    // not three. The second list in each expected value is the index of the story line that starts
    // each page.
    const Case cases[] = {
        {"two lines a page", {"a", "b", "c", "d"}, 36 + 20, {{"a\nb", "c\nd"}, {0, 2}}},
        {"a line taller than the page stands alone",
         {"a", "TALL", "b"},
         36 + 20,
         {{"a", "TALL", "b"}, {0, 1, 2}}},
        {"an empty story gives no pages", {}, 500, {}},
        {"no height still lays out one line a page", {"a", "b"}, 0, {{"a", "b"}, {0, 1}}},
        {"a blank line is measured as two lines", {"a", "", "b"}, 36 + 30, {{"a", "\nb"}, {0, 1}}},
    };
    for (const Case& c : cases) {
        const Pagination p = paginateLines(c.lines, c.height, 400, tenAParagraph);
        EXPECT_EQ(p, c.expected) << c.name;
        // Joining the pages with newlines must give the story back, which shows that no line,
        // blank ones included, is lost or repeated at a page break.
        EXPECT_EQ(p.pages.join(u'\n'), c.lines.join(u'\n')) << c.name;
    }
}

TEST(ReadingPages, TheReadingStyleMeasuresLinesOfEighteenTimesOnePointTwoScaled) {
    EXPECT_DOUBLE_EQ(readingTextHeight(QStringLiteral("Tom ran."), 900, 1.0), 18 * 1.2);
    // The scale multiplies the font size, 18 * 2 = 36, and the blank line between the paragraphs
    // counts as a third line.
    EXPECT_DOUBLE_EQ(readingTextHeight(QStringLiteral("Tom ran.\n\nHe fell."), 900, 2.0),
                     3 * 36 * 1.2);
    // A narrow page wraps the words onto lines of their own.
    EXPECT_GT(readingTextHeight(QStringLiteral("one two three four"), 1, 1.0), 3 * 18 * 1.2);
}

TEST(ReadingPages, FullPageSpansSplitSentencesAndKeepBlankLines) {
    // A run of spaces after a sentence shrinks to one, which stays with the sentence before it.
    EXPECT_EQ(paragraphSpans({"Tom ran.   He fell!"}), (QStringList{"Tom ran. ", "He fell!"}));
    EXPECT_EQ(paragraphSpans({"One.", "", "Two?"}), (QStringList{"One.", "\n", "\n\n", "Two?"}));
    EXPECT_EQ(splitSentences(QStringLiteral("  ")), QStringList());
}

TEST(ReadingPages, ThePaginationIsLaidOutAgainOnlyWhenItsInputsChange) {
    int calls = 0;
    PaginationCache cache([&calls](const QString& t, double w) {
        ++calls;
        return tenAParagraph(t, w);
    });
    const QString story = QStringLiteral("a\nb\nc");
    const Pagination first = cache.paginate(story, 1.0, 56, 400);
    // One layout may measure several times, so the count is compared with this snapshot and not
    // with a fixed number.
    const int laidOut = calls;
    EXPECT_EQ(cache.paginate(story, 1.0, 56, 400), first);
    EXPECT_EQ(calls, laidOut);
    EXPECT_EQ(cache.layouts(), 1);
    // Each of these four calls changes one input, in the order width, scale, height, story, so
    // together with the first layout they make five.
    cache.paginate(story, 1.0, 56, 300);
    cache.paginate(story, 1.5, 56, 300);
    cache.paginate(story, 1.5, 80, 300);
    cache.paginate(QStringLiteral("a"), 1.5, 80, 300);
    EXPECT_EQ(cache.layouts(), 5);
    EXPECT_TRUE(cache.paginate(QString(), 1.5, 80, 300).pages.isEmpty());
}

TEST(ReadingPages, PageLookups) {
    // Words 0 to 2 are on page 0 and words 3 and 4 on page 2; the empty page 1 is never the answer
    // for a word. Word 9 is past the end and falls on the last page that has words.
    const QList<int> counts{3, 0, 2};
    const std::pair<int, int> words[] = {{0, 0}, {2, 0}, {3, 2}, {4, 2}, {9, 2}};
    for (auto [word, page] : words)
        EXPECT_EQ(pageIndexForWord(counts, word), page) << word;
    EXPECT_EQ(pageIndexForWord({}, 4), 0);
    EXPECT_EQ(pageStartWordIndex(counts, 2), 3);
    // A page past the end starts after the last word: 3 + 0 + 2 = 5.
    EXPECT_EQ(pageStartWordIndex(counts, 7), 5);
    EXPECT_EQ(pageForLine({0, 4, 8}, 5), 1);
    EXPECT_EQ(pageForLine({0, 4, 8}, 9), 2);
    // Page 3 has no entry in the list of starts, so its first line is worked out as 3 * 4 = 12.
    EXPECT_EQ(pageFirstLine({0, 4}, 3, 4), 12);
    EXPECT_EQ(visibleLineOnPage(6, 4, 4), 2);
    EXPECT_EQ(visibleLineOnPage(9, 4, 4), 3);
    EXPECT_EQ(linesPerPage({{"a\nb", "c"}, {0, 2}}, 3), 2);
    EXPECT_EQ(linesPerPage({{"a"}, {0}}, 5), 5);
}

TEST(ReadingPages, TheLensTravelsFromTheWordTowardsTheNext) {
    const QString page = QStringLiteral("The cat sat.");
    struct Case {
        const char* name;
        int word;
        std::chrono::microseconds elapsed;
        LensRange lens;
    };
    // At 60 words a minute word k runs from k to k + 1 seconds.
    const Case cases[] = {
        {"at progress 0.3 of cat", 1, 1'300ms, {5, 12}},
        {"at progress 0 on the first character", 1, 1s, {4, 12}},
        {"before its slot", 1, 0s, {4, 12}},
        {"the first word", 0, 0s, {0, 10}},
        {"the last word runs to the end of the page", 2, 3s, {12, 12}},
        {"a word past the page is its last", 7, 2s, {8, 12}},
    };
    // "cat" starts at character 4 and "sat" at 8, so progress 0.3 gives 4 + 0.3 * 4 = 5.2, cut to
    // 5. The range ends 10 characters after its start or at the end of the page, whichever comes
    // first: 0 gives 10, while 5 gives 12.
    for (const Case& c : cases)
        EXPECT_EQ(lensRange(page, 0, c.word, 60, c.elapsed), c.lens) << c.name;
    // The page's first word is number 5 of the story, so half a second into its slot the lens is
    // at 0.5 * 3 = 1.5, cut to 1.
    EXPECT_EQ(lensRange(QStringLiteral("cat"), 5, 5, 60, 5'500ms), (LensRange{1, 3}));
    EXPECT_EQ(lensRange(QStringLiteral("..."), 0, 0, 60, 0s), std::nullopt);
}
