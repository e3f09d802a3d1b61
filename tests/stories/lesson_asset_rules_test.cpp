/*
 * Holds two text rules to their limits: one takes a whole block of letter groups or refuses it
 * outright, the other decides whether a string is a single playable letter.
 */
#include "app/core/utf8_text.h"
#include "app/features/stories/lesson_asset_rules.h"

#include <gtest/gtest.h>

using tessaly::stories::isWordGameLetter;
using tessaly::stories::verifiedTicketGroups;

namespace {

using tessaly::s;

TEST(LessonAssetRules, TicketGroupsAreFiveLinesOfSixDifferentLetters) {
    // The blank line is skipped, so MNOPQR sits at index 2, with its case kept. The last group
    // reuses a to d, since letters need to differ just within a line.
    const QString good = s("abcdef\r\n\n ghijkl \nMNOPQR\nstuvwx\nyzabcd\n");
    ASSERT_TRUE(verifiedTicketGroups(good).has_value());
    EXPECT_EQ(verifiedTicketGroups(good)->at(2), s("MNOPQR"));
    // The last literal is split because b, c and d are hex digits and would be absorbed into the
    // escape.
    for (const char* bad : {"abcdef\nghijkl\nmnopqr\nstuvwx",                 // four lines
                            "abcdef\nghijkl\nmnopqr\nstuvwx\nyzabcd\nefghij", // six
                            "abcdef\nghijkl\nmnopqr\nstuvwx\nyzabc",          // five letters
                            "abcdef\nghijkl\nmnopqr\nstuvwx\nyzabcA", // a repeat ignoring case
                            "abcdef\nghijkl\nmnopqr\nstuvwx\nyzab1d", // a digit
                            "abcdef\nghijkl\nmnopqr\nstuvwx\nyz\xC3\xA9"
                            "bcd"})
        EXPECT_FALSE(verifiedTicketGroups(s(bad)).has_value()) << bad;
}

TEST(LessonAssetRules, WordGameLetters) {
    // U+00F6 and U+00F8 pass while U+00F7 between them is refused, so one unbroken range would not
    // do.
    for (const char* yes :
         {"a", "Z", "\xC3\xA0", "\xC3\xB6", "\xC3\xB8", "\xC3\xBF", "\xC3\x8B", "\xC3\x9E"})
        EXPECT_TRUE(isWordGameLetter(s(yes))) << yes;
    // ÷, ×, ß, the ’n sign, an apostrophe, a hyphen, two letters, nothing.
    for (const char* no : {"\xC3\xB7", "\xC3\x97", "\xC3\x9F", "\xC5\x89", "'", "-", "ab", ""})
        EXPECT_FALSE(isWordGameLetter(s(no))) << no;
}

} // namespace
