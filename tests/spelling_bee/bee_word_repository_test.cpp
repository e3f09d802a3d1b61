/*
 * Checks BeeWordRepository on small asset folders that the tests write themselves: .SPL word
 * lists, .TXT story texts and JSON files for garden packs and expert words. A test writes its
 * files, builds a repository on assets(), whose loader counts the texts read, and runs the
 * repository's coroutines to their end. Files have to be written before the first question,
 * because the repository keeps what it has read; a garden file that failed is the exception and is
 * read again. The bundle folder is a process-wide setting, so the fixture sets it before each test
 * and resets it afterwards.
 */
#include "app/core/utf8_text.h"
#include "app/features/spelling_bee/bee_word_repository.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;

namespace {

// A fixture asset folder read through the application's bundle, counting the texts read.
struct Catalogue : tessaly::test::ProcessStateFixture {
    QTemporaryDir bundle;
    // Goes up by one for each text loaded through assets(), which lets a test show that an answer
    // came from memory.
    int reads = 0;

    void SetUp() override {
        tessaly::test::ProcessStateFixture::SetUp();
        utils::AssetManifestCache::setBundleFolder(bundle.path());
    }
    void TearDown() override {
        // The setting outlives the fixture, while the temporary folder is deleted with it, so it
        // must not keep pointing there.
        utils::AssetManifestCache::resetForTests();
        tessaly::test::ProcessStateFixture::TearDown();
    }
    // Creates the folders the key needs and replaces a file that already exists, so a test can
    // rewrite the same key. The ASSERT leaves this helper alone; the calling test carries on after
    // a failed open.
    void write(const QString& key, const QString& text) {
        const QString file = QDir(bundle.path()).filePath(key);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    BeeAssets assets() {
        BeeAssets a = bundledBeeAssets();
        // The original loader is copied first. Calling a.loadText from inside its own replacement
        // would recurse without end.
        auto load = a.loadText;
        a.loadText = [this, load](QString key) {
            ++reads;
            return load(std::move(key));
        };
        return a;
    }
    // Without a story the selection means all stories of that language and level. The last field,
    // false, keeps it away from the expert list.
    static BeeSelection level(const char* language, int n, std::optional<QString> story = {}) {
        return BeeSelection{s(language), n, std::move(story), false};
    }
    static QStringList texts(const QList<BeeWord>& words) {
        QStringList t;
        for (const BeeWord& w : words)
            t << w.text;
        return t;
    }
    // Language, level and name are fixed, so a test varies just the path and the words.
    static Json pack(const char* path, std::vector<const char*> words) {
        Json list = Json::array();
        for (const char* w : words)
            list.push_back(Json{{"text", w}});
        return Json{{"path", path},
                    {"language", "en-ZA"},
                    {"level", 1},
                    {"name", "Garden"},
                    {"words", list}};
    }
    // Version 1 is the one the repository accepts; another value makes the whole file fail.
    void writePacks(Json packs, int version = 1) {
        write(BeeWordRepository::kGardenPacks,
              QString::fromUtf8(json::dump(Json{{"version", version}, {"packs", packs}})));
    }
};

} // namespace

// LEVEL folders are English and VLAK folders Afrikaans. Levels are compared as numbers, so 9 comes
// before 10, where plain text order would put LEVEL10 first. The extension matches in either case,
// and TOM_SE_HOND is shown as "Tom se hond".
TEST_F(Catalogue, StoriesAreNamedAndSortedByLevelThenName) {
    write(s("assets/LEVEL1/tom.spl"), s("cat"));
    write(s("assets/LEVEL1/Anna.SPL"), s("cat"));
    write(s("assets/LEVEL10/ZED.SPL"), s("cat"));
    write(s("assets/LEVEL9/ZED.SPL"), s("cat"));
    write(s("assets/VLAK2/TOM_SE_HOND.SPL"), s("kat"));
    // Neither this story text nor the list one folder deeper counts as a story of its own.
    write(s("assets/LEVEL1/TOM.TXT"), s("Not a list."));
    write(s("assets/LEVEL1/deeper/X.SPL"), s("cat"));
    BeeWordRepository repo(assets());
    const QList<BeeStory> stories = tessaly::test::runTask(repo.catalog());
    const QList<BeeStory> expected{
        {s("assets/LEVEL1/Anna.SPL"), s("en-ZA"), s("Anna"), 1},
        {s("assets/LEVEL1/tom.spl"), s("en-ZA"), s("Tom"), 1},
        {s("assets/VLAK2/TOM_SE_HOND.SPL"), s("af-ZA"), s("Tom se hond"), 2},
        {s("assets/LEVEL9/ZED.SPL"), s("en-ZA"), s("Zed"), 9},
        {s("assets/LEVEL10/ZED.SPL"), s("en-ZA"), s("Zed"), 10},
    };
    EXPECT_EQ(stories, expected);
}

// Skipped are lines with digits or a full stop, the 81-letter line, the control character, the
// blank line and the word that begins with a hyphen. Repeats are found without regard to letter
// case or to how an accent is encoded, and the first spelling stays as written: "Cat" wins over
// "cat", and the ë built from two characters wins over the single one.
TEST_F(Catalogue, ListLinesOutsideTheWordRulesAreSkipped) {
    const QString eightyOne(81, QLatin1Char('a'));
    // The literal is split after the byte order mark on purpose: a hex escape takes in all hex
    // digits that follow, so "\xBFCat" would swallow the C and the a.
    const QString text = s("\xEF\xBB\xBF"
                           "Cat\r\ncat\n  dog  \nroom 101\nend.\n") +
                         eightyOne +
                         s("\n\x1a\nice cream\ndon\u2019t\nwell-known\n"
                           "ree\u0308ls\nreëls\n\n-dash\n");
    EXPECT_EQ(BeeWordRepository::parseWords(text),
              (QStringList{s("Cat"), s("dog"), s("ice cream"), s("don\u2019t"), s("well-known"),
                           s("ree\u0308ls")}));
}

TEST_F(Catalogue, SentencesHoldTheWholeWordAndAreShort) {
    // 309 characters long: it holds "cat" but is too long to be offered as an example.
    const QString longSentence = s("The cat ") + QString(300, QLatin1Char('x')) + s(".");
    const QStringList sentences = BeeWordRepository::sentences(
        longSentence + s(" A category  was\nmade. Cat naps all day! Is the dog   here?"));
    // The long sentence is still split off and counted; it is sentenceFor() that passes over it.
    EXPECT_EQ(sentences.size(), 4);
    // "cat" skips the long sentence and the one with "category", and matches "Cat naps all day!"
    // whatever the letter case. "ego" occurs only inside "category", so it gets nothing. Line
    // breaks and repeated spaces come out as one space.
    const struct {
        const char* word;
        const char* sentence;
    } cases[] = {
        {"cat", "Cat naps all day!"},      {"category", "A category was made."},
        {"dog", "Is the dog here?"},       {"ego", ""},
        {"naps all", "Cat naps all day!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BeeWordRepository::sentenceFor(s(c.word), sentences), s(c.sentence)) << c.word;
    EXPECT_EQ(BeeWordRepository::sentenceFor(s("cat"), {longSentence}), QString());
    EXPECT_EQ(BeeWordRepository::sentenceFor(s("cat"), {s("Concatenate it.")}), QString());
}

TEST_F(Catalogue, WordsOfALevelKeepTheFirstStoryUnlessOnlyALaterOneHasASentence) {
    write(s("assets/LEVEL2/ALPHA.SPL"), s("cat\nsun\nhat"));
    write(s("assets/LEVEL2/ALPHA.TXT"), s("The sun is hot. A category of things."));
    write(s("assets/LEVEL2/BETA.SPL"), s("Sun\ncat\nmap"));
    write(s("assets/LEVEL2/BETA.TXT"), s("The sun is up. My cat sleeps."));
    write(s("assets/LEVEL2/GAMMA.SPL"), s("map"));
    BeeWordRepository repo(assets());
    // "cat" keeps its first place from ALPHA but takes source and sentence from BETA, because
    // ALPHA's text has "category" and not "cat". "sun" stays with ALPHA, which already has a
    // sentence for it. "hat" has no sentence anywhere.
    const QList<BeeWord> words = tessaly::test::runTask(repo.words(level("en-ZA", 2)));
    ASSERT_EQ(texts(words), (QStringList{s("cat"), s("sun"), s("hat"), s("map")}));
    EXPECT_EQ(words[0].source, s("Beta"));
    EXPECT_EQ(words[0].sentence, s("My cat sleeps."));
    EXPECT_EQ(words[1].source, s("Alpha"));
    EXPECT_EQ(words[1].sentence, s("The sun is hot."));
    EXPECT_EQ(words[2].sentence, QString());
    EXPECT_EQ(words[3].source, s("Beta")); // GAMMA has no text, BETA has no sentence: first kept

    // Naming a story narrows the words to its own list, so "map" now comes from Gamma and not from
    // Beta.
    const QList<BeeWord> one =
        tessaly::test::runTask(repo.words(level("en-ZA", 2, s("assets/LEVEL2/GAMMA.SPL"))));
    EXPECT_EQ(texts(one), QStringList{s("map")});
    EXPECT_EQ(one[0].source, s("Gamma"));

    // Everything is kept: asking again reads nothing.
    const int before = reads;
    tessaly::test::runTask(repo.words(level("en-ZA", 2)));
    EXPECT_EQ(reads, before);
}

TEST_F(Catalogue, RoundsAreShuffledAndAtMostTen) {
    QStringList four{s("ant"), s("bat"), s("cow"), s("dog")};
    write(s("assets/LEVEL1/FOUR.SPL"), four.join(QLatin1Char('\n')));
    QStringList many;
    // Letters tell the 25 words apart, worda to wordy, because a list line with digits would be
    // skipped.
    for (int i = 0; i < 25; ++i)
        many << s("word") + QChar(u'a' + i);
    write(s("assets/LEVEL3/MANY.SPL"), many.join(QLatin1Char('\n')));
    BeeWordRepository repo(assets());
    QStringList round = texts(tessaly::test::runTask(repo.shuffledRound(level("en-ZA", 1))));
    // Sorting removes the shuffle, so this compares which words came, not their order.
    round.sort();
    EXPECT_EQ(round, four);
    QSet<QString> orders;
    for (int i = 0; i < 4; ++i) {
        const QStringList ten =
            texts(tessaly::test::runTask(repo.shuffledRound(level("en-ZA", 3))));
        EXPECT_EQ(ten.size(), 10);
        EXPECT_EQ(QSet<QString>(ten.begin(), ten.end()).size(), 10);
        orders.insert(ten.join(QLatin1Char(',')));
    }
    // There are about 12 million million ways to draw ten of 25 words in order, so four equal
    // draws from a working shuffle are not a practical risk.
    EXPECT_GT(orders.size(), 1);
    // No VLAK1 folder was written, so the selection is empty and the round has to fail with a
    // message instead of coming back empty.
    try {
        tessaly::test::runTask(repo.shuffledRound(level("af-ZA", 1)));
        ADD_FAILURE();
    } catch (const BeeFormatError& e) {
        EXPECT_EQ(e.message(), s("No spelling words in this selection"));
    }
}

// Words handed to the constructor replace the bundle. The catalogue becomes one made-up story with
// the given language and level, words() returns the same list even for another language and level,
// and no file is read.
TEST_F(Catalogue, ArcadeWordsAreTheOnlyWords) {
    write(s("assets/LEVEL1/TOM.SPL"), s("cat"));
    BeeWord rocket;
    rocket.text = s("rocket");
    BeeWordRepository repo(assets(), BeeSelection{s("af-ZA"), 4, std::nullopt, false},
                           QList<BeeWord>{rocket});
    EXPECT_EQ(tessaly::test::runTask(repo.catalog()),
              (QList<BeeStory>{{s("native"), s("af-ZA"), s("Arcade words"), 4}}));
    EXPECT_EQ(texts(tessaly::test::runTask(repo.words(level("en-ZA", 1)))),
              QStringList{s("rocket")});
    EXPECT_EQ(reads, 0);
}

TEST_F(Catalogue, GardenPacksJoinTheCatalogueAndABrokenFileIsReadAgain) {
    write(s("assets/LEVEL1/TOM.SPL"), s("seed\nmap"));
    writePacks(Json::array({pack("arcade://garden-v1/en/one", {"seed", "leaf"})}), 2);
    BeeWordRepository repo(assets());
    // Returns the message of the format error, or an empty string when the catalogue loads.
    const auto failure = [&repo]() {
        try {
            tessaly::test::runTask(repo.catalog());
        } catch (const BeeFormatError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(), s("Garden vocabulary version"));
    // The same repository is asked after each rewrite, so a new message shows that the failed file
    // was read again. The faults are, in turn, a wrong version, a path outside the garden-v1
    // prefix, a pack without words and a word repeated in another letter case.
    writePacks(Json::array({pack("arcade://garden-v2/en/one", {"seed"})}));
    EXPECT_EQ(failure(), s("Garden vocabulary"));
    writePacks(Json::array({pack("arcade://garden-v1/en/one", {})}));
    EXPECT_EQ(failure(), s("Garden vocabulary"));
    writePacks(Json::array({pack("arcade://garden-v1/en/one", {"Leaf", "leaf"})}));
    EXPECT_EQ(failure(), s("Garden vocabulary"));

    writePacks(Json::array({pack("arcade://garden-v1/en/one", {"seed", "leaf"})}));
    const QList<BeeStory> stories = tessaly::test::runTask(repo.catalog());
    ASSERT_EQ(stories.size(), 2);
    EXPECT_EQ(stories[0].path, s("arcade://garden-v1/en/one"));
    EXPECT_EQ(stories[0].name, s("Garden"));
    // The pack sorts before the story, "Garden" before "Tom", so its words lead; "seed" is in both
    // and appears once.
    EXPECT_EQ(texts(tessaly::test::runTask(repo.words(level("en-ZA", 1)))),
              (QStringList{s("seed"), s("leaf"), s("map")}));
}

TEST_F(Catalogue, ExpertListsComeFromTheirLanguage) {
    write(BeeWordRepository::kExpertWords,
          s(R"({"en-ZA": [{"text": "rhythm", "clue": "A beat", "alternatives": ["rythm", 3]},
                          {"text": "Rhythm"}, {"text": "vacuum"}],
                "af-ZA": [{"text": "reën"}]})"));
    BeeWordRepository repo(assets());
    // The file is keyed by language alone, so the level of 7 does not narrow the result.
    const BeeSelection expert{s("en-ZA"), 7, std::nullopt, true};
    const QList<BeeWord> words = tessaly::test::runTask(repo.words(expert));
    // "Rhythm" repeats "rhythm" in another letter case and is dropped. The number 3 among the
    // alternatives is dropped too, without failing the entry.
    EXPECT_EQ(texts(words), (QStringList{s("rhythm"), s("vacuum")}));
    EXPECT_EQ(words[0].clue, s("A beat"));
    EXPECT_EQ(words[0].alternatives, QStringList{s("rythm")});

    write(BeeWordRepository::kExpertWords, s(R"({"en-ZA": [{"clue": "no text"}]})"));
    // A new repository, so nothing the first one has read can answer for the changed file.
    BeeWordRepository broken(assets());
    EXPECT_THROW(tessaly::test::runTask(broken.words(expert)), BeeTypeError);
    // A language missing from the file is an error too, not an empty list.
    EXPECT_THROW(tessaly::test::runTask(broken.words({s("af-ZA"), 1, std::nullopt, true})),
                 BeeTypeError);
}

TEST_F(Catalogue, TheShippedListsMakeACatalogue) {
    // Replaces the temporary folder from SetUp() with the data beside the test binaries, so this
    // test depends on the real lists.
    utils::AssetManifestCache::setBundleFolder(tessaly::test::binDir() + s("/data"));
    BeeWordRepository repo(bundledBeeAssets());
    const QList<BeeStory> stories = tessaly::test::runTask(repo.catalog());
    int packs = 0;
    for (const BeeStory& st : stories)
        packs += st.path.startsWith(BeeWordRepository::kGardenPrefix) ? 1 : 0;
    EXPECT_GE(packs, 4);
    for (const char* language : {"en-ZA", "af-ZA"}) {
        const QList<BeeWord> expert =
            tessaly::test::runTask(repo.words({s(language), 1, std::nullopt, true}));
        // An exact count: adding or removing an expert word in one language means changing this
        // number and the other language's list with it.
        EXPECT_EQ(expert.size(), 30) << language;
        EXPECT_FALSE(tessaly::test::runTask(repo.words(level(language, 1))).isEmpty());
    }
}
