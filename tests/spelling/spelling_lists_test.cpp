/*
 * Pins down how spelling lists are parsed, where they are looked up and which error each kind of
 * bad input raises. The first tests feed text straight to the two parsers: the legacy one keeps
 * repeats except a closing one, while parseSplWords reduces the list to at most ten distinct
 * words. The later tests resolve a path from language, story and level, then load real files from
 * a temporary asset folder through the same parsing rules.
 */
#include "app/core/utf8_text.h"
#include "app/features/stories/story_file_loader.h"
#include "app/features/stories/word_loader.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tessaly::s;
using tessaly::spelling::parseLegacySplWords;
using tessaly::spelling::parseSplWords;
using tessaly::spelling::SpellingFormatError;

namespace {

struct ListCase {
    const char* name;
    QString text;
    QStringList words;
};

TEST(SpellingLists, LegacyReadingKeepsEntriesAndDropsTheClosingRepeat) {
    // Only one closing entry is dropped, and only when it matches the one before it, ignoring
    // case: three times "dog" leaves two. The byte order mark literal is split in two because a
    // hex escape takes in all hex digits after it, so "\xBFcat" would read the c and a as part of
    // the escape.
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
    // An end mark (0x1A) is accepted only at the end of the text, so one inside a word, or one
    // closing a line with more words after it, is refused. The other two hold the replacement
    // character U+FFFD and the control character 0x01. One bad character yields no words at all,
    // not a shortened list.
    const QString cases[] = {s("cat\nd\x1aog\ndog"), s("cat\n\xEF\xBF\xBD"), s("ca\x01t"),
                             s("cat\x1a\ndog")};
    for (const QString& text : cases) {
        try {
            parseLegacySplWords(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const SpellingFormatError& e) {
            EXPECT_EQ(e.message(), s("Invalid spelling file content."));
        }
        // The ten-word parser has to refuse the same texts, so neither way of reading lets such a
        // list through.
        EXPECT_THROW(parseSplWords(text), SpellingFormatError);
    }
}

TEST(SpellingLists, TenDistinctWordsFirstSpellingKept) {
    // Repeats are found without regard to case, and the spelling that comes first in the list is
    // the one returned.
    EXPECT_EQ(parseSplWords(s("Cat\ncat\nCAT\ndog")), (QStringList{s("Cat"), s("dog")}));

    QStringList fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen.append(QStringLiteral("w%1").arg(i));
    // With no repeats the limit simply cuts the tail: w1 to w10 stay, w11 to w15 go.
    EXPECT_EQ(parseSplWords(fifteen.join(QLatin1Char('\n'))), fifteen.mid(0, 10));

    // Lines 2 and 5 repeat line 1: lines 1, 3, 4 and 6 to 12 remain.
    QStringList twelve;
    // Twelve lines with two repeats leave exactly ten words, which shows that repeats are removed
    // before the limit is applied. Cutting to ten lines first would lose w11 and w12 and leave
    // only eight words.
    for (int i = 1; i <= 12; ++i)
        twelve.append(QStringLiteral("w%1").arg(i));
    twelve[1] = s("W1");
    twelve[4] = s("w1");
    QStringList expected{twelve[0], twelve[2], twelve[3]};
    // Index 5 onwards is w6 to w12, seven words, which with the three above makes ten.
    expected.append(twelve.mid(5));
    EXPECT_EQ(parseSplWords(twelve.join(QLatin1Char('\n'))), expected);
}

} // namespace

namespace {

using tessaly::spelling::loadWordsFromSplFile;
using tessaly::spelling::splListPath;

// Lists in a temporary asset folder, one file a case.
class SpellingListFiles : public tessaly::test::ProcessStateFixture {
protected:
    // The bundle folder is process-wide state, so it is set for each test here and reset in
    // TearDown; otherwise a later test would look in a folder that has been deleted.
    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        tessaly::utils::AssetManifestCache::setBundleFolder(bundle.path());
    }
    void TearDown() override {
        tessaly::utils::AssetManifestCache::resetForTests();
        tessaly::test::ProcessStateFixture::TearDown();
    }
    // Creates missing parent folders, so a test can name a nested path directly. The bytes reach
    // the disk when the file object closes at the end of the function.
    void write(const QString& path, const QByteArray& bytes) {
        const QString file = QDir(bundle.path()).filePath(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir bundle;
};

TEST(SpellingLists, ThePathFollowsLanguageLevelAndStoryName) {
    struct Case {
        const char* language;
        const char* story;
        // Both nullopt and a null string mean that the story has no list file of its own, and the
        // path is then built from the other fields.
        std::optional<QString> splPath;
        const char* level;
        const char* path;
    };
    // "afrikaans", "Vlak" and "afr" select the VLAK folders, while "af", "af-ZA" and an empty
    // language fall to LEVEL. The story name is put in upper case and an ending .spl in any case
    // is not doubled: "Tom.SpL" gives TOM.SPL. A path of its own is returned untouched, with its
    // case kept and language and level ignored.
    const Case cases[] = {
        {"afrikaans", "Die Hond.spl", std::nullopt, "3", "assets/VLAK3/DIE HOND.SPL"},
        {"Vlak", "maan", std::nullopt, "1", "assets/VLAK1/MAAN.SPL"},
        {"afr", "maan", QString(), "1", "assets/VLAK1/MAAN.SPL"},
        {"af", "moon", std::nullopt, "1", "assets/LEVEL1/MOON.SPL"},
        {"af-ZA", "moon", std::nullopt, "4", "assets/LEVEL4/MOON.SPL"},
        {"english", "moon", std::nullopt, "1", "assets/LEVEL1/MOON.SPL"},
        {"", "moon", std::nullopt, "1", "assets/LEVEL1/MOON.SPL"},
        {"eng", "Tom.SpL", std::nullopt, "2", "assets/LEVEL2/TOM.SPL"},
        {"afrikaans", "Tom", QString("/centre/stories/Own List.spl"), "2",
         "/centre/stories/Own List.spl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splListPath(s(c.language), s(c.story), c.splPath, s(c.level)), s(c.path))
            << c.language << " " << c.story;
}

TEST_F(SpellingListFiles, ListsAreReadFromTheFolderOfTheLanguage) {
    // The KAT line repeats kat, so loading shows the reduction to distinct words as well as the
    // folder choice.
    write("assets/VLAK3/DIE HOND.SPL", "hond\nkat\nKAT\nmuis\n");
    write("assets/LEVEL2/TOM.SPL", "Tom\r\nran\r\n\x1a");
    EXPECT_EQ(tessaly::test::runTask(
                  loadWordsFromSplFile(s("afrikaans"), s("Die Hond.spl"), std::nullopt, s("3"))),
              (QStringList{s("hond"), s("kat"), s("muis")}));
    EXPECT_EQ(tessaly::test::runTask(
                  loadWordsFromSplFile(s("english"), s("tom.SpL"), std::nullopt, s("2"))),
              (QStringList{s("Tom"), s("ran")}));
    // No fallback to the other language's folder.
    EXPECT_THROW(tessaly::test::runTask(
                     loadWordsFromSplFile(s("af-ZA"), s("Die Hond"), std::nullopt, s("3"))),
                 tessaly::stories::StoryFileError);
}

TEST_F(SpellingListFiles, ACentreFileIsReadAsGiven) {
    QTemporaryDir centre;
    // This file lies outside the bundle folder, and its mixed-case name would not survive the
    // upper-casing applied to built paths.
    const QString own = centre.filePath(s("Own List.spl"));
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alpha\nbeta\n");
    // Closing writes out the buffered bytes; without it the loader could find an empty file.
    f.close();
    EXPECT_EQ(tessaly::test::runTask(loadWordsFromSplFile(s("eng"), s("ignored"), own, s("1"))),
              (QStringList{s("alpha"), s("beta")}));
}

TEST_F(SpellingListFiles, FailuresPassOnUnchanged) {
    // These bytes are valid UTF-8 for U+FFFD, so the file is read without trouble and it is the
    // parser that refuses it.
    write("assets/LEVEL1/BAD.SPL", "cat\n\xEF\xBF\xBD\n");
    // 0xC3 opens a two-byte sequence that the line break cuts short, so this is not valid UTF-8
    // and the error is the file loader's, not the parser's.
    write("assets/LEVEL1/BROKEN.SPL", "cat\n\xC3\n");
    // Exists so that the refusals below cannot be put down to a missing file: "sub/x" would lead
    // exactly here. Likewise "x/../../LEVEL1/BAD" would lead to BAD.SPL, and reading that would
    // raise a format error instead of the expected file error.
    write("assets/LEVEL1/SUB/X.SPL", "cat\n");
    EXPECT_THROW(
        tessaly::test::runTask(loadWordsFromSplFile(s("eng"), s("bad"), std::nullopt, s("1"))),
        SpellingFormatError);
    EXPECT_THROW(
        tessaly::test::runTask(loadWordsFromSplFile(s("eng"), s("broken"), std::nullopt, s("1"))),
        tessaly::stories::StoryFileError);
    // Names that leave the story folder reach no file, even one that exists.
    for (const char* story : {"sub/x", "sub\\x", "../LEVEL1/SUB/X", "..", "x/../../LEVEL1/BAD"})
        EXPECT_THROW(
            tessaly::test::runTask(loadWordsFromSplFile(s("eng"), s(story), std::nullopt, s("1"))),
            tessaly::stories::StoryFileError)
            << story;
    // The level is held to the same rule as the name: "1/SUB" with story "x" would otherwise spell
    // out the path of the existing SUB/X.SPL.
    EXPECT_THROW(
        tessaly::test::runTask(loadWordsFromSplFile(s("eng"), s("x"), std::nullopt, s("1/SUB"))),
        tessaly::stories::StoryFileError);
}

} // namespace
