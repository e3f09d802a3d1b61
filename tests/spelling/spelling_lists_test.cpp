#include "app/features/spelling/utils/word_loader.h"

#include <gtest/gtest.h>

using tessaly::spelling::parseLegacySplWords;
using tessaly::spelling::parseSplWords;
using tessaly::spelling::SpellingFormatError;

namespace {

QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct ListCase {
    const char* name;
    QString text;
    QStringList words;
};

TEST(SpellingLists, LegacyReadingKeepsEntriesAndDropsTheClosingRepeat) {
    const ListCase cases[] = {
        {"crlf and a final end mark", s("cat\r\ndog\r\n\x1a"), {s("cat"), s("dog")}},
        {"end marks then blanks", s("cat\ndog\n\x1a\x1a \r\n"), {s("cat"), s("dog")}},
        {"blanks, tabs and empty lines", s("  cat\t\n\n\t dog  \n\n"), {s("cat"), s("dog")}},
        {"byte order mark is trimmed",
         s("\xEF\xBB\xBF"
           "cat\ndog"),
         {s("cat"), s("dog")}},
        {"inner tab and blank kept", s("ice\tcream\nred hen"), {s("ice\tcream"), s("red hen")}},
        {"closing repeat", s("cat\ndog\ndog"), {s("cat"), s("dog")}},
        {"closing repeat in another case", s("cat\ndog\nDOG"), {s("cat"), s("dog")}},
        {"three alike keep two", s("dog\ndog\ndog"), {s("dog"), s("dog")}},
        {"single word", s("dog"), {s("dog")}},
        {"lone CR does not end a line", s("cat\rdog"), {s("cat\rdog")}},
        {"empty", s(""), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLegacySplWords(c.text), c.words) << c.name;
}

TEST(SpellingLists, RefusedCharactersFailTheWholeList) {
    const QString cases[] = {s("cat\nd\x1aog\ndog"), s("cat\n\xEF\xBF\xBD"), s("ca\x01t"),
                             s("cat\x1a\ndog")};
    for (const QString& text : cases) {
        try {
            parseLegacySplWords(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const SpellingFormatError& e) {
            EXPECT_EQ(e.message(), s("Invalid spelling file content."));
        }
        EXPECT_THROW(parseSplWords(text), SpellingFormatError);
    }
}

TEST(SpellingLists, TenDistinctWordsFirstSpellingKept) {
    EXPECT_EQ(parseSplWords(s("Cat\ncat\nCAT\ndog")), (QStringList{s("Cat"), s("dog")}));

    QStringList fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen.append(QStringLiteral("w%1").arg(i));
    EXPECT_EQ(parseSplWords(fifteen.join(QLatin1Char('\n'))), fifteen.mid(0, 10));

    // Lines 2 and 5 repeat line 1: lines 1, 3, 4 and 6 to 12 remain.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(QStringLiteral("w%1").arg(i));
    twelve[1] = s("W1");
    twelve[4] = s("w1");
    QStringList expected{twelve[0], twelve[2], twelve[3]};
    expected.append(twelve.mid(5));
    EXPECT_EQ(parseSplWords(twelve.join(QLatin1Char('\n'))), expected);
}

} // namespace
