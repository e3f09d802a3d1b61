/*
 * Checks the spelling bee's garden packs and expert words for structure and for spelling. The JSON
 * comes through the content fixture, entries become BeeWord values, and the app's own word
 * functions must accept them unchanged. The spelling test sorts the texts by dictionary and hands
 * them to the external hunspell program, so that program has to be installed.
 */
#include "app/features/spelling_bee/bee_models.h"
#include "app/features/spelling_bee/bee_word_repository.h"
#include "tests/lesson_content/content_fixture.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
using namespace tessaly::test::content;

namespace {

// Records a failure but still returns a value: text that cannot be parsed becomes an empty object,
// so callers can go on with lookups that have defaults.
Json document(const QString& key) {
    const std::optional<Json> doc = json::parse(assetText(key).toUtf8());
    EXPECT_TRUE(doc && doc->is_object()) << key.toStdString();
    return doc ? *doc : Json::object();
}

// One word of a pack or the expert list against the written rules; `at` names it in failures.
void checkWord(const Json& object, const std::string& at, bool expert) {
    // Leaves only this helper; the caller's loop goes on to the next statement.
    ASSERT_TRUE(object.is_object()) << at;
    const BeeWord w = BeeWord::fromJson(object);
    // Parsing must give back exactly one entry equal to the word, so a word that the parser would
    // split or alter fails.
    EXPECT_EQ(BeeWordRepository::parseWords(w.text), QStringList{w.text}) << at;
    EXPECT_FALSE(w.sentence.isEmpty()) << at;
    EXPECT_FALSE(w.clue.isEmpty()) << at;
    // The word's own sentence is the only candidate, so getting anything else back means that it
    // was not accepted for this word.
    EXPECT_EQ(BeeWordRepository::sentenceFor(w.text, {w.sentence}), w.sentence)
        << at << ": the sentence must hold the word";
    EXPECT_LE(w.sentence.size(), 280) << at;
    EXPECT_FALSE(object.contains("audio")) << at << ": no recordings host exists";
    // Expert entries may carry alternatives, pack entries may not.
    if (!expert)
        EXPECT_TRUE(w.alternatives.isEmpty()) << at;
}

// Returns the distinct words that hunspell reports, in the order first seen. A failed start also
// returns an empty list, but it has already been recorded as a test failure.
QStringList unknownBeeWords(const QString& dict, const QStringList& texts) {
    QProcess p;
    // The -l option makes hunspell print only the misspelled words of the text it reads from
    // standard input.
    p.start(QStringLiteral("hunspell"), {QStringLiteral("-d"), dict, QStringLiteral("-l")});
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "hunspell is not installed (scripts/setup adds it)";
        return {};
    }
    p.write(texts.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Ends hunspell's input; without this it would keep waiting for more text and the wait below
    // would time out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList unknown;
    for (const QString& word : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!word.isEmpty() && !unknown.contains(word))
            unknown.append(word);
    return unknown;
}

} // namespace

TEST(SpellingBeeContent, GardenPacksKeepTheirForm) {
    const Json doc = document(BeeWordRepository::kGardenPacks);
    EXPECT_EQ(doc.value("version", Json()), 1);
    // Must hold before the loop, because doc is const and doc["packs"] cannot add a missing key.
    ASSERT_TRUE(doc.value("packs", Json()).is_array());
    QSet<QString> paths;
    QMap<QString, int> perLanguage;
    for (const Json& pack : doc["packs"]) {
        const QString path = json::readString(pack, {"path"}).value_or(QString());
        const std::string at = path.toStdString();
        EXPECT_TRUE(path.startsWith(BeeWordRepository::kGardenPrefix)) << at;
        EXPECT_FALSE(paths.contains(path)) << at;
        paths.insert(path);
        const QString language = json::readString(pack, {"language"}).value_or(QString());
        EXPECT_TRUE(language == u"af-ZA" || language == u"en-ZA") << at;
        ++perLanguage[language];
        EXPECT_TRUE(pack.value("level", Json()).is_number_integer()) << at;
        EXPECT_FALSE(json::readString(pack, {"name"}).value_or(QString()).isEmpty()) << at;
        const Json words = pack.value("words", Json());
        ASSERT_TRUE(words.is_array() && words.size() >= 6) << at;
        // New for each pack, so a word may return in another pack but not within the same one.
        QSet<QString> keys;
        for (const Json& w : words) {
            checkWord(w, at, false);
            keys.insert(BeeWord::fromJson(w).key());
        }
        EXPECT_EQ(keys.size(), int(words.size())) << at;
    }
    EXPECT_GE(perLanguage.value(QStringLiteral("af-ZA")), 2);
    EXPECT_GE(perLanguage.value(QStringLiteral("en-ZA")), 2);
}

TEST(SpellingBeeContent, ExpertListsHoldThirtyWordsALanguage) {
    const Json doc = document(BeeWordRepository::kExpertWords);
    for (const char* language : {"af-ZA", "en-ZA"}) {
        ASSERT_TRUE(doc.contains(language) && doc[language].is_array()) << language;
        EXPECT_EQ(doc[language].size(), 30u) << language;
        QSet<QString> keys;
        for (const Json& w : doc[language]) {
            // The parentheses join ": " to a std::string first, since two character pointers
            // cannot be added. The label reads like "en-ZA: word".
            checkWord(w, language + (": " + w.value("text", std::string())), true);
            keys.insert(BeeWord::fromJson(w).key());
        }
        EXPECT_EQ(keys.size(), 30) << language;
    }
}

TEST(SpellingBeeContent, EveryWordClueAndSentenceIsSpelledRight) {
    QMap<QString, QStringList> texts;
    const auto add = [&texts](const QString& language, const Json& w) {
        const BeeWord word = BeeWord::fromJson(w);
        // Turns the language tag into a dictionary name, hyphen to underscore; anything other than
        // af-ZA goes to the English dictionary.
        texts[language == u"af-ZA" ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA")]
            << word.text << word.clue << word.sentence;
    };
    const Json packs = document(BeeWordRepository::kGardenPacks);
    // A missing array counts as empty here.
    for (const Json& pack : packs.value("packs", Json::array())) {
        const QString language = json::readString(pack, {"language"}).value_or(QString());
        texts[language == u"af-ZA" ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA")]
            << json::readString(pack, {"name"}).value_or(QString());
        for (const Json& w : pack.value("words", Json::array()))
            add(language, w);
    }
    const Json expert = document(BeeWordRepository::kExpertWords);
    for (const char* language : {"af-ZA", "en-ZA"})
        for (const Json& w : expert.value(language, Json::array()))
            add(QString::fromLatin1(language), w);
    // Runs hunspell once for each dictionary with all its texts together. Comparing with an empty
    // list makes a failure print the unknown words.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        EXPECT_EQ(unknownBeeWords(it.key(), it.value()), QStringList()) << it.key().toStdString();
}
