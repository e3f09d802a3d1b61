/*
 * Finds the spelling words for a selection and deals them out in random rounds. The catalog is
 * built from story word lists in the asset manifest and from the garden packs document; a
 * selection then gathers the words of its matching stories, or reads the expert list instead.
 * Texts, catalog and finished selections are cached in one State, which running coroutines share
 * with the repository. Words handed to the constructor replace all of these sources.
 */
#include "app/features/spelling_bee/bee_word_repository.h"

#include "app/core/utf8_text.h"
#include "app/features/stories/story_file_loader.h"
#include "app/utils/student_asset_utils.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <random>

namespace tessaly::spelling_bee {

namespace {

constexpr int kRoundLength = 10;
// Lengths are counted in UTF-16 units, as QString::size() does.
constexpr int kSentenceLimit = 280;
constexpr int kWordLimit = 80;

// Captures the folder word, the level number and the file name, one folder deep.
// "assets/LEVEL3/the_big_dog.spl" gives LEVEL, 3 and the_big_dog, which becomes an en-ZA story of
// level 3 shown as "The big dog".
const QRegularExpression& storyListPattern() {
    static const QRegularExpression p(QStringLiteral("^assets/(LEVEL|VLAK)(\\d+)/([^/]+)\\.spl$"),
                                      QRegularExpression::CaseInsensitiveOption);
    return p;
}

QString displayName(const QString& file) {
    QString name = file;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name = name.toLower();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// Keeps the first of each spelling; a later one replaces it only by bringing a sentence.
void addWord(QList<BeeWord>& words, QHash<QString, int>& at, BeeWord word, bool upgrade) {
    // The map holds each key's position in words, so the two must grow together and entries must
    // not be removed or reordered while it is in use.
    const QString key = word.key();
    const auto it = at.constFind(key);
    if (it == at.constEnd()) {
        at.insert(key, int(words.size()));
        words.append(std::move(word));
        return;
    }
    // Replaces in place: the key is the same, so the position in the map stays right and the word
    // keeps its place in the list.
    if (upgrade && words[*it].sentence.isEmpty() && !word.sentence.isEmpty())
        words[*it] = std::move(word);
}

} // namespace

// Held by shared_ptr and passed by value to the coroutines, so a load still waiting when the
// repository is destroyed keeps its caches alive until it ends.
struct BeeWordRepository::State {
    BeeAssets assets;
    std::optional<BeeSelection> contentSelection;
    // Once set, even to an empty list, it overrides the catalog and every selection.
    std::optional<QList<BeeWord>> contentWords;
    std::optional<QList<BeeStory>> catalog;
    // Garden words by pack path, filled together with catalog; selectionWords reads it only after
    // buildCatalog has returned.
    QHash<QString, QList<BeeWord>> packWords;
    QHash<QString, QList<BeeWord>> selections;
    QHash<QString, QString> texts;
};

namespace {

// Stores a text only after a successful load. If loadText throws, nothing is kept and the next
// call tries again.
QCoro::Task<QString> cachedText(std::shared_ptr<BeeWordRepository::State> d, QString key) {
    const auto it = d->texts.constFind(key);
    if (it != d->texts.constEnd()) {
        const QString known = *it;
        co_return known;
    }
    auto read = d->assets.loadText(key);
    const QString text = co_await std::move(read);
    d->texts.insert(key, text);
    co_return text;
}

QCoro::Task<QList<BeeStory>> buildCatalog(std::shared_ptr<BeeWordRepository::State> d) {
    if (d->contentWords) {
        // Given words appear as a single "native" story, with the language and level of
        // contentSelection, or of a default selection when none was given.
        const BeeSelection sel = d->contentSelection.value_or(BeeSelection{});
        const QList<BeeStory> native{
            BeeStory{s("native"), sel.language, s("Arcade words"), sel.level}};
        co_return native;
    }
    if (d->catalog) {
        const QList<BeeStory> built = *d->catalog;
        co_return built;
    }
    auto listing = d->assets.keys();
    const QStringList keys = co_await std::move(listing);
    QList<BeeStory> stories;
    for (const QString& key : keys) {
        const QRegularExpressionMatch m = storyListPattern().match(key);
        if (!m.hasMatch())
            continue;
        // The pattern ignores case, so this comparison must as well; otherwise a "vlak" folder
        // would be listed as English.
        const bool afrikaans = m.captured(1).compare(s("VLAK"), Qt::CaseInsensitive) == 0;
        stories.append(BeeStory{key, afrikaans ? s("af-ZA") : s("en-ZA"),
                                displayName(m.captured(3)), m.captured(2).toInt()});
    }
    QHash<QString, QList<BeeWord>> packs;
    // The garden document is optional: if the manifest does not list it, the catalog holds only
    // the story lists.
    if (keys.contains(BeeWordRepository::kGardenPacks)) {
        auto read = cachedText(d, BeeWordRepository::kGardenPacks);
        const QString text = co_await std::move(read);
        const std::optional<Json> doc = json::parse(text.toUtf8());
        if (!doc || !doc->is_object() || !doc->contains("version") ||
            json::asWhole<qint64>((*doc)["version"]) != 1) {
            // Drops the rejected text from the cache, so a later call loads it again instead of
            // failing on the same copy.
            d->texts.remove(BeeWordRepository::kGardenPacks);
            throw BeeFormatError(s("Garden vocabulary version"));
        }
        const Json list = doc->value("packs", Json());
        // One bad pack rejects the whole document. As the catalog is stored only at the end, a
        // failure leaves no partial result behind.
        try {
            if (!list.is_array())
                throw BeeFormatError(s("Garden vocabulary"));
            for (const Json& pack : list) {
                const QString path = json::readString(pack, {"path"}).value_or(QString());
                const Json words = pack.is_object() ? pack.value("words", Json()) : Json();
                // The prefix is required because selectionWords uses it to tell a garden pack from
                // a story list; a pack under another path would be read there as a text asset.
                if (!path.startsWith(BeeWordRepository::kGardenPrefix) || !words.is_array() ||
                    words.empty())
                    throw BeeFormatError(s("Garden vocabulary"));
                QList<BeeWord> packWords;
                QSet<QString> seen;
                for (const Json& w : words) {
                    BeeWord word = BeeWord::fromJson(w);
                    // A spelling may appear once per pack. The same word in two packs is accepted
                    // here and merged later by addWord.
                    if (seen.contains(word.key()))
                        throw BeeFormatError(s("Garden vocabulary"));
                    seen.insert(word.key());
                    packWords.append(std::move(word));
                }
                packs.insert(path, packWords);
                stories.append(BeeStory{path,
                                        json::readString(pack, {"language"}).value_or(QString()),
                                        json::readString(pack, {"name"}).value_or(QString()),
                                        int(json::readInt(pack, {"level"}).value_or(1))});
            }
        } catch (...) {
            d->texts.remove(BeeWordRepository::kGardenPacks);
            throw;
        }
    }
    // Sorted by level, then name. The sort is stable, so equal entries keep their order: manifest
    // order among story lists, and story lists ahead of garden packs.
    std::stable_sort(stories.begin(), stories.end(), [](const BeeStory& a, const BeeStory& b) {
        if (a.level != b.level)
            return a.level < b.level;
        return a.name < b.name;
    });
    // Set with the catalog and with no wait in between, so whoever finds a catalog also finds its
    // pack words.
    d->packWords = packs;
    d->catalog = stories;
    co_return stories;
}

// Collects the words of a selection without duplicates and caches the result, an empty one
// included. Any exception that gets out leaves the selection uncached, so it can be tried again.
QCoro::Task<QList<BeeWord>> selectionWords(std::shared_ptr<BeeWordRepository::State> d,
                                           BeeSelection selection) {
    if (d->contentWords) {
        const QList<BeeWord> copy = *d->contentWords;
        co_return copy;
    }
    const QString key = selection.key();
    if (const auto it = d->selections.constFind(key); it != d->selections.constEnd()) {
        const QList<BeeWord> known = *it;
        co_return known;
    }
    QList<BeeWord> words;
    QHash<QString, int> at;
    // The expert list is chosen by language alone; level and story play no part in picking its
    // words.
    if (selection.expert) {
        auto read = cachedText(d, BeeWordRepository::kExpertWords);
        const QString text = co_await std::move(read);
        const std::optional<Json> doc = json::parse(text.toUtf8());
        const std::string language = json::toStd(selection.language);
        if (!doc || !doc->is_object() || !doc->contains(language) || !(*doc)[language].is_array())
            throw BeeTypeError(s("The expert list has no words for ") + selection.language);
        for (const Json& w : (*doc)[language])
            addWord(words, at, BeeWord::fromJson(w), false);
        d->selections.insert(key, words);
        co_return words;
    }
    auto listing = buildCatalog(d);
    const QList<BeeStory> catalog = co_await std::move(listing);
    for (const BeeStory& story : catalog) {
        if (story.language != selection.language || story.level != selection.level)
            continue;
        // Without a story in the selection, every story of that language and level contributes.
        if (selection.story && story.path != *selection.story)
            continue;
        if (story.path.startsWith(BeeWordRepository::kGardenPrefix)) {
            for (const BeeWord& w : d->packWords.value(story.path))
                addWord(words, at, w, false);
            continue;
        }
        auto list = cachedText(d, story.path);
        const QString listText = co_await std::move(list);
        const QStringList listed = BeeWordRepository::parseWords(listText);
        QStringList sentences;
        try {
            QString textPath = story.path;
            // Cuts the four characters of ".spl", so "assets/LEVEL3/dog.spl" looks for
            // "assets/LEVEL3/dog.TXT".
            textPath.chop(4);
            auto read = cachedText(d, textPath + s(".TXT"));
            const QString storyText = co_await std::move(read);
            sentences = BeeWordRepository::sentences(storyText);
        } catch (...) {
            sentences.clear(); // no story text: no sentences
        }
        for (const QString& text : listed) {
            BeeWord w;
            w.text = text;
            w.source = story.name;
            w.sentence = BeeWordRepository::sentenceFor(text, sentences);
            // Upgrading is on here: if "river" came from one story without a sentence and a later
            // story has one, the later entry takes its place, source name included.
            addWord(words, at, std::move(w), true);
        }
    }
    d->selections.insert(key, words);
    co_return words;
}

} // namespace

BeeAssets bundledBeeAssets() {
    BeeAssets a;
    a.keys = [] { return utils::AssetManifestCache::assetKeys(); };
    a.loadText = [](QString key) { return stories::StoryFileLoader::loadText(std::move(key)); };
    return a;
}

// A contentSelection has an effect only together with contentWords, since it just describes them
// in the catalog.
BeeWordRepository::BeeWordRepository(BeeAssets assets, std::optional<BeeSelection> contentSelection,
                                     std::optional<QList<BeeWord>> contentWords)
    : d_(std::make_shared<State>()) {
    d_->assets = std::move(assets);
    d_->contentSelection = std::move(contentSelection);
    d_->contentWords = std::move(contentWords);
}

BeeWordRepository::~BeeWordRepository() = default;

QCoro::Task<QList<BeeStory>> BeeWordRepository::catalog() {
    return buildCatalog(d_);
}

QCoro::Task<QList<BeeWord>> BeeWordRepository::words(BeeSelection selection) {
    return selectionWords(d_, std::move(selection));
}

// Shuffles its own copy, so the cached selection keeps its order. An empty selection throws
// instead of starting a round with no words.
QCoro::Task<QList<BeeWord>> BeeWordRepository::shuffledRound(BeeSelection selection) {
    auto all = selectionWords(d_, std::move(selection));
    QList<BeeWord> words = co_await std::move(all);
    std::mt19937 random{std::random_device{}()};
    std::shuffle(words.begin(), words.end(), random);
    if (words.isEmpty())
        throw BeeFormatError(s("No spelling words in this selection"));
    // Takes the first ten after the shuffle, or all of them when there are fewer: a selection of 7
    // words gives a round of 7.
    co_return words.mid(0, kRoundLength);
}

// Reads one word or phrase per line and silently skips lines that do not fit. The first of several
// equal normalized spellings wins and keeps its written form.
QStringList BeeWordRepository::parseWords(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    // The first character must be a letter; after it, combining marks, spaces, apostrophes and
    // hyphens may follow. "don't" passes, while "word2" and "-end" are dropped. The split ranges
    // leave out the multiplication and division signs that sit among the accented letters.
    static const QRegularExpression allowed(
        s("^[a-zA-ZÀ-ÖØ-öø-ÿĀ-ž][a-zA-ZÀ-ÖØ-öø-ÿĀ-ž\\x{0300}-\\x{036f} '’ʼ-]*$"));
    QString body = text;
    // Removes byte order marks, which would otherwise stand before the first word and make the
    // pattern refuse it.
    body.remove(QChar(0xFEFF));
    QStringList words;
    QSet<QString> seen;
    for (const QString& raw : body.split(lineBreak)) {
        const QString line = raw.trimmed();
        // A line of exactly 80 units is kept, one of 81 is skipped.
        if (line.isEmpty() || line.size() > kWordLimit || !allowed.match(line).hasMatch())
            continue;
        const QString key = normalizeBeeSpelling(line);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        words.append(line);
    }
    return words;
}

QStringList BeeWordRepository::sentences(const QString& storyText) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression end(QStringLiteral("(?<=[.!?])\\s+"));
    QString text = storyText;
    // Line breaks become spaces first, so a sentence wrapped over two lines stays in one piece.
    text.replace(spaces, QStringLiteral(" "));
    // The lookbehind leaves the end mark on its sentence: "It ran. It hid!" becomes "It ran." and
    // "It hid!".
    return text.split(end);
}

QString BeeWordRepository::sentenceFor(const QString& word, const QStringList& sentences) {
    // Word and sentence are normalized alike before matching, and the word is escaped so its
    // characters are taken literally. The neighbours must not be letters, accented ones included,
    // so "cat" is not found inside "concatenate".
    const QRegularExpression whole(s("(^|[^a-zà-ž])") +
                                       QRegularExpression::escape(normalizeBeeSpelling(word)) +
                                       s("([^a-zà-ž]|$)"),
                                   QRegularExpression::CaseInsensitiveOption);
    for (const QString& sentence : sentences) {
        // An overlong sentence is passed over, not cut, and the search goes on to the next one.
        if (sentence.size() > kSentenceLimit)
            continue;
        // Matching uses the normalized text, but the sentence is returned as written, apart from
        // outer spaces.
        if (whole.match(normalizeBeeSpelling(sentence)).hasMatch())
            return sentence.trimmed();
    }
    // Empty means no sentence was found, which lets addWord replace the word later.
    return {};
}

} // namespace tessaly::spelling_bee
