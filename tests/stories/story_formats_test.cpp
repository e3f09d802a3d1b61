/*
 * Covers the text and JSON forms of a story. BgpParser turns numbered blocks into questions and
 * BgpWriter turns questions back into blocks; StoryFileImport applies stricter rules to a set of
 * files and splits them into title, text, words and questions. The record tests then take the same
 * question type through JSON, with lenient reading and an exact written layout. Parser, writer and
 * JSON are also run against each other, so changing one side of a format can break a round trip.
 */
#include "app/core/utf8_text.h"
#include "app/features/stories/centre_story_json.h"
#include "app/features/stories/story_formats.h"

#include <gtest/gtest.h>

namespace tessaly::stories {
namespace {

using Files = QList<std::pair<QString, QByteArray>>;

// An accepted import returns an empty string, which matches none of the expected messages, so a
// file set that should be refused but is not still fails its case.
QString importFailure(const Files& files) {
    try {
        StoryFileImport::parse(files);
    } catch (const StoryFormatError& e) {
        return e.message();
    }
    return {};
}

// The index is stored unchecked, which lets the writer tests pass values outside the options.
CentreStoryQuestion question(QString prompt, QStringList options, int index) {
    CentreStoryQuestion q;
    q.prompt = std::move(prompt);
    q.options = std::move(options);
    q.correctIndex = index;
    return q;
}

TEST(StoryImportReader, ReadsBlocksAsTheImportRulesSay) {
    struct Case {
        const char* name;
        const char* text;
        QList<CentreStoryQuestion> expected;
    };
    // The stored index counts the options present, not the letters: with just b and d offered, @D
    // gives 1, not 3. Text before the first numbered line, such as Title, is ignored. In a... the
    // first dot is taken as the marker, leaving two dots as the option. A question without a
    // usable answer is dropped quietly and its neighbours are kept.
    const Case cases[] = {
        {"options in letter order, index among them",
         "Title\n1) Which?\nd) four\nb) two\n@D\n",
         {question(s("1) Which?"), {s("two"), s("four")}, 1)}},
        {"a marker is optional, so a... is option A",
         "1. Dots?\na...\nb) no\n@a",
         {question(s("1. Dots?"), {s(".."), s("no")}, 0)}},
        {"a prompt line beginning with b is an option",
         "1) Who?\nBig dogs\na) x\n@B",
         {question(s("1) Who?"), {s("x"), s("ig dogs")}, 1)}},
        {"prompt lines join; lines after the answer are left out",
         "1) Who\n  found it?\na) Sam\nb) Mia\n@ b \nnote\n2) Next\na) y\nb) z\n@A",
         {question(s("1) Who\nfound it?"), {s("Sam"), s("Mia")}, 1),
          question(s("2) Next"), {s("y"), s("z")}, 0)}},
        {"no answer, or an answer not offered, gives nothing",
         "1) A\na) x\nb) y\n2) B\na) x\n@C\n3) C\na) x\nb) y\n@A",
         {question(s("3) C"), {s("x"), s("y")}, 0)}},
        {"starred and spaced numbers are no question lines",
         "*1. A\na) x\n@A\n1 ) B\na) y\n@A",
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BgpParser::parseToCentreQuestions(s(c.text)), c.expected) << c.name;
}

TEST(StoryWriter, WritesFourLinesAQuestionAndClampsTheAnswer) {
    // The writer adds the number and trims the prompt, and the text ends at the answer with no
    // line break after it.
    EXPECT_EQ(BgpWriter::build({question(s(" Who? "), {s("Sam"), s("Mia")}, 1)}),
              s("1) Who?\na) Sam\nb) Mia\n@B"));
    struct Case {
        int index;
        int options;
        const char* answer;
    };
    // The answer is clamped to the options actually written, at most four. Index 7 of three
    // options becomes 2, so @C; -2 becomes 0, so @A; index 4 of five options points at the one
    // left out and becomes 3, so @D.
    for (const Case c : {Case{7, 3, "@C"}, Case{-2, 3, "@A"}, Case{4, 5, "@D"}, Case{1, 2, "@B"}}) {
        QStringList options;
        for (int i = 0; i < c.options; ++i)
            options << QStringLiteral("o%1").arg(i);
        const QString text = BgpWriter::build({question(s("Q"), options, c.index)});
        EXPECT_TRUE(text.endsWith(s(c.answer))) << text.toStdString();
        EXPECT_FALSE(text.contains(s("o4"))) << "a fifth option is not written";
    }
    const QString two = BgpWriter::build(
        {question(s("A"), {s("x"), s("y ")}, 0), question(s("B"), {s("p"), s("q")}, 1)});
    // The writer keeps the space after y, but the reader trims it, so the options read back are
    // equal to the trimmed ones and not to the originals.
    EXPECT_EQ(two, s("1) A\na) x\nb) y \n@A\n\n2) B\na) p\nb) q\n@B"));
    // What the writer writes, the import reader reads back.
    EXPECT_EQ(BgpParser::parseToCentreQuestions(two),
              (QList<CentreStoryQuestion>{question(s("1) A"), {s("x"), s("y")}, 0),
                                          question(s("2) B"), {s("p"), s("q")}, 1)}));
    // A question read from a file keeps its number in the prompt; it is written once, renumbered.
    EXPECT_EQ(BgpWriter::build(BgpParser::parseToCentreQuestions(two)),
              s("1) A\na) x\nb) y\n@A\n\n2) B\na) p\nb) q\n@B"));
    // An old number goes whichever marker follows it, and the new one counts from 1 by position.
    // One option is enough for the writer, though the import asks for two.
    EXPECT_EQ(BgpWriter::build({question(s("7. Why?"), {s("x")}, 0)}), s("1) Why?\na) x\n@A"));
    // With no options there is no letter an answer could name, so the writer throws instead of
    // clamping.
    EXPECT_THROW(BgpWriter::build({question(s("Q"), {}, 0)}), StoryArgumentError);
}

TEST(StoryFileImport, RefusesWithItsMessages) {
    // Exactly at the limit; adding one more byte below takes it over.
    const QByteArray mib(StoryFileImport::kMaxFileBytes, 'a');
    struct Case {
        const char* name;
        Files files;
        const char* message;
    };
    // The extension is matched ignoring case, so a.txt and b.TXT are two of one kind. The NUL case
    // passes its length because a plain literal would stop at the NUL. For BGP files the import is
    // stricter than the parser: a good first question does not save a file whose second numbered
    // line yields nothing, since dropping it quietly would lose a question.
    const Case cases[] = {
        {"no files", {}, "Choose a file to import."},
        {"another extension", {{s("story.docx"), "x"}}, "Choose TXT, SPL, or BGP files."},
        {"two of one kind",
         {{s("a.txt"), "x"}, {s("b.TXT"), "y"}},
         "Choose only one file of each type."},
        {"one byte over 1 MiB", {{s("big.txt"), mib + 'a'}}, "Each file must be 1 MB or smaller."},
        {"malformed UTF-8",
         {{s("a.txt"), "caf\xC3"}},
         "Save your files as UTF-8 text, then try again."},
        {"overlong UTF-8",
         {{s("a.txt"), "a\xC0\xAF"}},
         "Save your files as UTF-8 text, then try again."},
        {"encoded surrogate",
         {{s("a.txt"), "a\xED\xA0\x80z"}},
         "Save your files as UTF-8 text, then try again."},
        {"blank after the mark",
         {{s("a.spl"), "\xEF\xBB\xBF  \n "}},
         "Files must contain readable, non-empty text."},
        {"a NUL",
         {{s("a.txt"), QByteArray("a\0b", 3)}},
         "Files must contain readable, non-empty text."},
        {"BGP without questions",
         {{s("q.bgp"), "Just notes"}},
         "Each BGP question needs options and a valid @ answer."},
        {"BGP numbered line that gave nothing",
         {{s("q.bgp"), "1) A\na) x\nb) y\n@A\n2) B\na) x\n"}},
         "Each BGP question needs options and a valid @ answer."},
        {"BGP question with one option",
         {{s("q.bgp"), "1) A\na) x\n@A"}},
         "Each BGP question needs options and a valid @ answer."},
        {"BGP question with an empty option",
         {{s("q.bgp"), "1) A\na) x\nb)\n@A"}},
         "Each BGP question needs options and a valid @ answer."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importFailure(c.files), s(c.message)) << c.name;
}

TEST(StoryFileImport, ReadsEachKindIntoItsPart) {
    QByteArray mib(StoryFileImport::kMaxFileBytes, 'a');
    // The three extensions differ in case on purpose, and the words literal is split because c is
    // a hex digit.
    const StoryFileImport full =
        StoryFileImport::parse({{s("/home/me/my_first_story.TXT"), mib},
                                {s("words.spl"), "\xEF\xBB\xBF"
                                                 "cat\r\n dog\r\rcat\n"},
                                {s("q.Bgp"), "Title\n1) Who?\na) Sam\nb) Mia\n@B\n"}});
    // The title comes from the text file's name, without its folder and extension and with
    // underscores turned into spaces.
    EXPECT_EQ(full.title, s("my first story"));
    EXPECT_EQ(full.storyText->size(), StoryFileImport::kMaxFileBytes) << "exactly 1 MiB is taken";
    // A lone CR ends a line just as CRLF and LF do. Lines are trimmed and empty ones dropped, but
    // the repeated cat stays, as the import does not remove duplicates.
    EXPECT_EQ(full.spellingWords, (QStringList{s("cat"), s("dog"), s("cat")}));
    ASSERT_TRUE(full.questions);
    EXPECT_EQ(*full.questions,
              (QList<CentreStoryQuestion>{question(s("1) Who?"), {s("Sam"), s("Mia")}, 1)}));

    // Parts whose file was not supplied stay unset, which a caller can tell apart from empty ones.
    // A words file gives no title either.
    const StoryFileImport words = StoryFileImport::parse({{s("w.spl"), "  ant \n"}});
    EXPECT_FALSE(words.title);
    EXPECT_FALSE(words.storyText);
    EXPECT_FALSE(words.questions);
    EXPECT_EQ(words.spellingWords, QStringList{s("ant")});
    // The text is trimmed once its mark is gone.
    EXPECT_EQ(StoryFileImport::parse({{s("a.txt"), "\xEF\xBB\xBF\n  Once.\n"}}).storyText,
              s("Once."));
}

TEST(StoryRecords, ReadersTakeDefaultsForMissingOrOddValues) {
    // A fixed time stands in for the moment of reading, so the fallback for missing or unreadable
    // times can be compared exactly.
    const QDateTime readAt(QDate(2025, 3, 4), QTime(9, 15, 2, 123));
    const CentreStoryMeta empty = metaFromJson(Json::object(), readAt);
    EXPECT_EQ(empty.language, s("EN"));
    EXPECT_EQ(empty.level, s("1"));
    EXPECT_EQ(empty.reviewStatus, s("local_only"));
    EXPECT_EQ(empty.createdAt, readAt);
    EXPECT_EQ(empty.updatedAt, readAt);
    EXPECT_FALSE(empty.sourceStorySlug);

    // A null slug falls back to story_code, and numbers are taken as text, so name 3 reads as the
    // string 3. In the word list the blank entry goes, 7 becomes text, and dog keeps its
    // surrounding spaces.
    const CentreStoryMeta odd =
        metaFromJson(Json::parse(R"({"slug": null, "story_code": "CODE", "name": 3, "level": 4,
                        "updated_at": "not a time", "created_at": "2025-01-02T03:04:05.678Z",
                        "spelling_words": ["cat", "  ", 7, " dog "],
                        "is_built_in_override": "TRUE", "source_story_slug": "river"})"),
                     readAt);
    EXPECT_EQ(odd.slug, s("CODE"));
    EXPECT_EQ(odd.name, s("3"));
    EXPECT_EQ(odd.level, s("4"));
    EXPECT_EQ(odd.updatedAt, readAt);
    EXPECT_EQ(odd.spellingWords, (QStringList{s("cat"), s("7"), s(" dog ")}));
    EXPECT_TRUE(odd.isBuiltInOverride);
    EXPECT_EQ(odd.sourceStorySlug, s("river"));
    // A zoned time stays in UTC and is written with its "Z".
    EXPECT_EQ(storyTimeText(odd.createdAt), s("2025-01-02T03:04:05.678Z"));
    // A time without a zone is written without a Z, so it is not mistaken for UTC when read again.
    EXPECT_EQ(storyTimeText(readAt), s("2025-03-04T09:15:02.123"));
    // The text TRUE counts as true, but the number 1 does not.
    EXPECT_FALSE(metaFromJson(Json{{"is_built_in_override", 1}}, readAt).isBuiltInOverride);
    // Six fractional digits are accepted and come back as 123 milliseconds.
    EXPECT_EQ(parseStoryTime(s("2025-03-04T09:15:02.123456")),
              QDateTime(QDate(2025, 3, 4), QTime(9, 15, 2, 123)));

    struct Index {
        Json value;
        int expected;
    };
    // Whole numbers count, even as text. The fraction 2.5 falls back to 0 and is not cut down to
    // 2.
    for (const Index& c : {Index{Json("2"), 2}, Index{Json("two"), 0}, Index{Json(3), 3},
                           Index{Json(nullptr), 0}, Index{Json(2.5), 0}}) {
        const CentreStoryQuestion q = questionFromJson(Json{{"correct_index", c.value}});
        EXPECT_EQ(q.correctIndex, c.expected) << c.value.dump();
        EXPECT_TRUE(q.options.isEmpty());
        EXPECT_FALSE(q.explanation);
    }
}

TEST(StoryRecords, WritersKeepTheirOrderAndRoundTrip) {
    CentreStoryMeta meta;
    meta.slug = s("RIVER");
    meta.name = s("The River");
    meta.createdAt = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
    // One second apart, so that swapping the two times would show.
    meta.updatedAt = meta.createdAt.addSecs(1);
    meta.spellingWords = {s("cat")};
    meta.sourceStorySlug = s("  ");
    CentreStoryQuestion q = question(s("Who?"), {s("a"), s("b")}, 1);
    // The explanation is present but null. It must be written as an empty string, not left out
    // like an explanation that was never set.
    q.explanation = QString();
    const Json written = metaToJson(meta, QList<CentreStoryQuestion>{q});
    // The whole text is compared, so key order, indentation and defaults are all fixed. Slug and
    // name are each written under two keys, and the blank source slug has no key.
    EXPECT_EQ(QString::fromUtf8(prettyStoryJson(written)), s(R"({
  "slug": "RIVER",
  "story_code": "RIVER",
  "name": "The River",
  "story_name": "The River",
  "language": "EN",
  "level": "1",
  "grade": "",
  "created_at": "2025-03-04T09:00:00.000",
  "updated_at": "2025-03-04T09:00:01.000",
  "spelling_words": [
    "cat"
  ],
  "is_built_in_override": false,
  "change_summary": "",
  "change_details": "",
  "last_edited_by": "",
  "last_edited_by_name": "",
  "last_edited_by_role": "",
  "review_status": "local_only",
  "questions": [
    {
      "prompt": "Who?",
      "options": [
        "a",
        "b"
      ],
      "correct_index": 1,
      "explanation": ""
    }
  ]
})"));
    // Without a question list the key is absent altogether, not an empty array.
    EXPECT_FALSE(metaToJson(meta).contains("questions"));
    // A null QString equals an empty one, so the explanation read back still matches.
    EXPECT_EQ(questionsFromPayload(written), QList<CentreStoryQuestion>{q});
    // The fallback is an invalid time, so both times must come from the record for the comparison
    // to hold.
    CentreStoryMeta back = metaFromJson(written, QDateTime());
    meta.sourceStorySlug.reset(); // a blank source is not written
    EXPECT_EQ(back, meta);
}

} // namespace
} // namespace tessaly::stories
