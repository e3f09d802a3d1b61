/*
 * Loads the built lesson assets and tests their names, form, size and word choice, from stories
 * and questions to ticket groups and word game lists. Raw bytes go to a shared form check, while
 * loaded text goes through the app's own parsers and is compared with its plain lines. The story
 * tests walk one cached list, which the first of them to run fills. Tests that ask the manifest
 * directly set the bundle folder first, so they do not depend on an earlier test.
 */
#include "app/features/stories/bgp_questions.h"
#include "app/features/stories/lesson_asset_rules.h"
#include "app/features/stories/word_loader.h"
#include "app/utils/reading_timing.h"
#include "app/utils/student_asset_utils.h"
#include "tests/lesson_content/content_fixture.h"
#include "tests/support/coro.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test::content;
using tessaly::test::runTask;

namespace {

QString where(const Story& s, const QString& key) {
    return s.language + QLatin1Char(' ') + QString::number(s.level) + QLatin1Char(' ') + key;
}

// The checks the readers do not make: strict UTF-8, no byte order mark, LF only, no tabs.
void expectPlainUtf8(const QByteArray& bytes, const QString& key) {
    // Adds the key to the failure messages below, which would not name the file by themselves.
    SCOPED_TRACE(key.toStdString());
    // Missing and empty files both arrive as empty bytes. A failure here leaves only this helper,
    // and the calling test goes on.
    ASSERT_FALSE(bytes.isEmpty());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    EXPECT_FALSE(decoder.hasError());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains('\t'));
}

// Lowercased so that a word with a capital at the start of a sentence still matches a list entry.
QSet<QString> lowerWords(const QString& text) {
    QSet<QString> out;
    for (const QString& w : readingWords(text))
        out.insert(w.toLower());
    return out;
}

// The question limits are inclusive; options is the exact number that each question must offer.
struct Band {
    int minQuestions, maxQuestions, options;
};

// The first upper limit that holds decides: level 4 gives {4, 4, 3}, level 5 gives {5, 6, 4} and
// level 10 gives {6, 8, 4}.
Band questionBand(int level) {
    if (level <= 4)
        return {4, 4, 3};
    if (level <= 9)
        return {5, 6, 4};
    return {6, 8, 4};
}

TEST(LessonContent, EveryLevelAndLanguageHasItsStories) {
    utils::AssetManifestCache::setBundleFolder(bundleFolder());
    const QStringList keys = runTask(utils::AssetManifestCache::assetKeys());
    const QSet<QString> keySet(keys.begin(), keys.end());
    const auto lower = runTask(utils::AssetManifestCache::lowercaseIndex());
    // Anchored at both ends, so one lowercase letter, space or underscore anywhere in a name
    // fails.
    static const QRegularExpression name(QStringLiteral("^[A-Z0-9]+$"));
    QMap<QString, int> perLevel;
    for (const Story& s : allStories()) {
        // A new key starts at 0, and a level without stories gets no entry at all.
        perLevel[s.language + QString::number(s.level)]++;
        EXPECT_TRUE(name.match(s.name).hasMatch()) << where(s, s.name).toStdString();
        const QString folder =
            utils::StudentAssetUtils::storyFolder(s.language, QString::number(s.level));
        for (const char* ext : {".TXT", ".BGP", ".SPL"}) {
            // Built from its parts instead of taken from the story, so the manifest must hold this
            // exact upper and lower case.
            const QString key = folder + QLatin1Char('/') + s.name + QString::fromLatin1(ext);
            EXPECT_TRUE(keySet.contains(key)) << key.toStdString();
            // The lowercase index must lead back to this exact spelling; a key that differs only
            // in case could hold the entry instead.
            EXPECT_EQ(lower.value(key.toLower()), key);
        }
        EXPECT_EQ(s.splKey, folder + QLatin1Char('/') + s.name + QStringLiteral(".SPL"));
        EXPECT_FALSE(s.txtKey.isEmpty() || s.bgpKey.isEmpty()) << where(s, s.name).toStdString();
    }
    // Runs over the expected levels, not the found ones, so a level with no stories reads as 0 and
    // fails. Levels 1 and 2 need two stories, the others one.
    for (const QString& language : kLanguages)
        for (int level = kFirstLevel; level <= kLastLevel; ++level)
            EXPECT_GE(perLevel.value(language + QString::number(level)), level <= 2 ? 2 : 1)
                << language.toStdString() << ' ' << level;
}

TEST(LessonContent, StoryTextsKeepTheirFormAndGrowLevelByLevel) {
    // Letters of the reading word pattern, digits and ordinary punctuation.
    static const QRegularExpression allowed(
        QString::fromUtf8("^[A-Za-zÀ-ÖØ-öø-ÿ0-9 \\n.,;:!?\"'’()\\-]*$"));
    // Language, then level, to running totals for that level; a new pair starts at 0 and 0.
    QMap<QString, QMap<int, std::pair<int, int>>> perLevel; // words, sentences
    for (const Story& s : allStories()) {
        const std::string at = where(s, s.txtKey).toStdString();
        expectPlainUtf8(assetBytes(s.txtKey), s.txtKey);
        EXPECT_TRUE(allowed.match(s.text).hasMatch()) << at;
        EXPECT_FALSE(s.text.contains(QChar(0x0149))) << at;
        // Paragraphs split by one empty line; one line feed closes the text.
        EXPECT_FALSE(s.text.contains(QStringLiteral("\n\n\n"))) << at;
        // Both halves are needed: the first demands a final line feed, the second refuses an empty
        // line before the end.
        EXPECT_TRUE(s.text.endsWith(QLatin1Char('\n')) && !s.text.endsWith(QStringLiteral("\n\n")))
            << at;
        // The allowed range moves up and widens with the level: level 1 takes 20 to 40 words,
        // level 5 takes 100 to 200.
        const int words = utils::ReadingTiming::countWords(s.text);
        EXPECT_GE(words, 20 * s.level) << at;
        EXPECT_LE(words, 40 * s.level) << at;
        const QStringList said = sentences(s.text);
        // Only the two lowest levels limit single sentences; above them, sentence length is judged
        // by the level's mean further down.
        if (s.level <= 2) {
            for (const QString& sentence : said)
                EXPECT_LE(readingWords(sentence).size(), 6) << at << ": " << sentence.toStdString();
        }
        // A reference into the map, so both additions land in the stored totals.
        auto& total = perLevel[s.language][s.level];
        total.first += words;
        total.second += said.size();
    }
    // Printed before the means are compared, so the whole table can be read when a level fails.
    std::printf("level  mean sentence length\n");
    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        std::printf("%5d", level);
        for (const QString& language : kLanguages) {
            const auto [words, count] = perLevel[language].value(level);
            // A level with no sentences prints 0.00 instead of dividing by zero.
            std::printf("  %s %5.2f", qPrintable(language), count ? double(words) / count : 0.0);
        }
        std::printf("\n");
    }
    for (const QString& language : kLanguages) {
        // Set anew for each language, and 0 lets the first level pass.
        double previous = 0;
        for (int level = kFirstLevel; level <= kLastLevel; ++level) {
            const auto [words, count] = perLevel[language].value(level);
            // Guards the division below. A failure ends the whole test, so later levels and
            // languages are not compared.
            ASSERT_GT(count, 0);
            // Pooled over the level, not averaged by story: 20 words in 5 sentences and 40 words
            // in 8 give 60 / 13, about 4.62, not 4.5.
            const double mean = double(words) / count;
            // Equal means pass; only a drop from one level to the next fails.
            EXPECT_GE(mean, previous) << language.toStdString() << " level " << level;
            previous = mean;
        }
    }
}

TEST(LessonContent, QuestionFilesReadStrictlyInTheWritersForm) {
    for (const Story& s : allStories()) {
        const std::string at = where(s, s.bgpKey).toStdString();
        expectPlainUtf8(assetBytes(s.bgpKey), s.bgpKey);
        QList<stories::BgpQuestion> strict;
        // A throw ends the whole test, since the checks below need the parsed questions.
        ASSERT_NO_THROW(strict = stories::parseBgpQuestions(s.questions, true)) << at;
        // The parser's default mode must find the same questions, so the result does not hang on
        // which mode a caller picks.
        EXPECT_EQ(stories::parseBgpQuestions(s.questions), strict) << at;

        const Band band = questionBand(s.level);
        EXPECT_GE(strict.size(), band.minQuestions) << at;
        EXPECT_LE(strict.size(), band.maxQuestions) << at;
        // Written back in the writer's form, the questions give the file itself.
        QStringList lines;
        QMap<QString, int> answers;
        for (const auto& q : strict) {
            EXPECT_EQ(q.options.size(), band.options) << at << ' ' << q.prompt.toStdString();
            lines.append(q.prompt);
            // Letter A with option "dog" becomes the line "a) dog".
            for (const auto& [letter, option] : q.options)
                lines.append(letter.toLower() + QStringLiteral(") ") + option);
            lines.append(QLatin1Char('@') + q.answer);
            // Becomes the blank line between questions; the one after the last question is removed
            // by trimmed() below.
            lines.append(QString());
            answers[q.answer]++;
        }
        // Only the rebuilt text is trimmed, so extra blank lines, stray outer spaces or a final
        // line feed in the loaded text show up as a difference.
        EXPECT_EQ(lines.join(QLatin1Char('\n')).trimmed(), s.questions) << at;
        // No letter may be the answer to more than half of the questions: out of 5, two pass (4 <=
        // 5) and three fail (6 > 5).
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            EXPECT_LE(it.value() * 2, strict.size()) << at << " answer " << it.key().toStdString();
    }
}

TEST(LessonContent, SpellingListsHoldTenWordsOfTheirStory) {
    for (const Story& s : allStories()) {
        const std::string at = where(s, s.splKey).toStdString();
        expectPlainUtf8(assetBytes(s.splKey), s.splKey);
        // A final line feed would make split() add an empty entry after the last word.
        EXPECT_FALSE(s.spelling.endsWith(QLatin1Char('\n'))) << at;
        const QStringList lines = s.spelling.split(QLatin1Char('\n'));
        // Both parsers must return the raw lines untouched, so a line that either would trim, drop
        // or split fails here.
        EXPECT_EQ(spelling::parseLegacySplWords(s.spelling), lines) << at;
        EXPECT_EQ(spelling::parseSplWords(s.spelling), lines) << at;
        EXPECT_EQ(lines.size(), 10) << at;
        // Holds whole words, so a list word that occurs only inside a longer story word does not
        // count.
        const QSet<QString> storyWords = lowerWords(s.text);
        for (const QString& word : lines)
            EXPECT_TRUE(storyWords.contains(word.toLower())) << at << ": " << word.toStdString();
    }
}

TEST(LessonContent, PerceptualFilesAreFoundAndFitTheirScreens) {
    utils::AssetManifestCache::setBundleFolder(bundleFolder());
    const QStringList reading = runTask(utils::StudentAssetUtils::getPerceptReadingStories());
    // Order counts as well as names, and an extra story fails too.
    EXPECT_EQ(reading, (QStringList{QStringLiteral("ML51"), QStringLiteral("ML52"),
                                    QStringLiteral("ML53")}));
    // Target lengths, with a quarter allowed either way below: 40 gives 30 to 50 words, 60 gives
    // 45 to 75 and 80 gives 60 to 100.
    const QMap<QString, int> aboutWords{
        {QStringLiteral("ML51"), 40}, {QStringLiteral("ML52"), 60}, {QStringLiteral("ML53"), 80}};
    for (auto it = aboutWords.cbegin(); it != aboutWords.cend(); ++it) {
        const QString key =
            QStringLiteral("assets/PERSEP/Preading/") + it.key() + QStringLiteral(".TXT");
        expectPlainUtf8(assetBytes(key), key);
        const QString text = assetText(key);
        const int words = readingWords(text).size();
        EXPECT_GE(words, it.value() * 3 / 4) << key.toStdString();
        EXPECT_LE(words, it.value() * 5 / 4) << key.toStdString();
        // The length includes spaces and is taken between line feeds, so the file's own line
        // breaks must keep the lines short.
        for (const QString& line : text.split(QLatin1Char('\n')))
            EXPECT_LE(line.size(), 28) << key.toStdString() << ": " << line.toStdString();
    }

    const QStringList afrikaans{QStringLiteral("DA1"), QStringLiteral("DA2"),
                                QStringLiteral("DA3")};
    const QStringList english{QStringLiteral("DE1"), QStringLiteral("DE2"), QStringLiteral("DE3")};
    // With no language given, the Afrikaans lists come before the English ones; with a language,
    // only its own lists remain.
    EXPECT_EQ(runTask(utils::StudentAssetUtils::getPerceptSpellingStories()), afrikaans + english);
    EXPECT_EQ(runTask(utils::StudentAssetUtils::getPerceptSpellingAdvStories(
                  QStringLiteral("Afrikaans"))),
              afrikaans);
    EXPECT_EQ(
        runTask(utils::StudentAssetUtils::getPerceptSpellingAdvStories(QStringLiteral("English"))),
        english);
    // Even for English, the default is the first name of the combined list above.
    EXPECT_EQ(runTask(utils::StudentLessonDefaults::resolve(QStringLiteral("English"),
                                                            QStringLiteral("1")))
                  .perceptSpelling,
              QStringLiteral("DA1"));
    for (const QString& list : afrikaans + english) {
        const QString key =
            QStringLiteral("assets/PERSEP/Pspelling/") + list + QStringLiteral(".SPL");
        expectPlainUtf8(assetBytes(key), key);
        const QString text = assetText(key);
        const QStringList words = spelling::parseLegacySplWords(text);
        // Equal results mean that the parser found nothing to drop or change.
        EXPECT_EQ(words, text.split(QLatin1Char('\n'))) << key.toStdString();
        EXPECT_GE(words.size(), 10) << key.toStdString();
        EXPECT_LE(words.size(), 15) << key.toStdString();
        // A set drops repeats, so a smaller size means that a word occurs twice. Case counts here:
        // "Cat" and "cat" would be two entries.
        EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), words.size())
            << key.toStdString();
    }
}

TEST(LessonContent, TicketGroupsPassTheFiveBySixRule) {
    const QString key = QStringLiteral("assets/ticket/GROUPS.CKT");
    expectPlainUtf8(assetBytes(key), key);
    const auto groups = stories::verifiedTicketGroups(assetText(key));
    // Must stop the test on failure, because the loop below dereferences the optional.
    ASSERT_TRUE(groups.has_value());
    // Gathered over all groups together: one group may use few letters, but the whole file must
    // reach 20 different ones.
    QSet<QChar> letters;
    for (const QString& group : *groups) {
        EXPECT_EQ(group, group.toLower());
        for (QChar c : group)
            letters.insert(c);
    }
    EXPECT_GE(letters.size(), 20);
}

TEST(LessonContent, WordGameListsKeepTheirFormat) {
    // A word list's key with its shortest and longest allowed word, both inclusive.
    struct List {
        const char* key;
        int minLength, maxLength;
    };
    for (const List& list :
         {List{"assets/HANGL/LISTE.TXT", 4, 8}, List{"assets/HANGL/LIST.TXT", 4, 8},
          List{"assets/HANGH/LISTE.TXT", 6, 12}, List{"assets/HANGH/LIST.TXT", 6, 12}}) {
        const QString key = QString::fromLatin1(list.key);
        expectPlainUtf8(assetBytes(key), key);
        QStringList words;
        // Empty lines are skipped, so a final line feed is accepted here, unlike in the story
        // spelling lists.
        for (const QString& line : assetText(key).split(QLatin1Char('\n')))
            if (!line.isEmpty())
                words.append(line);
        EXPECT_GE(words.size(), 60) << list.key;
        EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), words.size()) << list.key;
        for (const QString& word : words) {
            // With all words in lower case, capitals cannot hide a repeat from the set comparison
            // above.
            EXPECT_EQ(word, word.toLower()) << list.key;
            EXPECT_GE(word.size(), list.minLength) << list.key << ": " << word.toStdString();
            EXPECT_LE(word.size(), list.maxLength) << list.key << ": " << word.toStdString();
            for (QChar c : word)
                EXPECT_TRUE(stories::isWordGameLetter(QString(c)))
                    << list.key << ": " << word.toStdString();
        }
    }
}

TEST(LessonContent, SpellingRewardsListHasNoEarlierVersions) {
    const QString key = QStringLiteral("assets/rewards/spelling_legacy_assets.json");
    expectPlainUtf8(assetBytes(key), key);
    // Text that is not valid JSON gives an empty object here, which then fails on the format
    // value.
    const QJsonObject doc = QJsonDocument::fromJson(assetBytes(key)).object();
    EXPECT_EQ(doc.value(QStringLiteral("format")).toString(),
              QStringLiteral("spelling-legacy-assets-v1"));
    // Needed beside the next check: toObject() turns a missing value or one of another type into
    // an empty object, which would pass as empty.
    EXPECT_TRUE(doc.value(QStringLiteral("assets")).isObject());
    EXPECT_TRUE(doc.value(QStringLiteral("assets")).toObject().isEmpty());
}

} // namespace
