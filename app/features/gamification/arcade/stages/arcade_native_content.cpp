/*
 * Checks a content item issued for a game stage against the selection that asked for it, offers it
 * as read-only symbols, words or trials, and loads such items from the server with a stored copy
 * to fall back on. Parsing works from the outside in: size, selection, id and digest come first,
 * then the payload rules of the game. Loading reads the stored copy, posts the request, parses the
 * reply and stores the outcome before returning it. A refusal with 401, 403 or 410 clears the
 * stored copy, while other failures go back to it. The journal's owner check runs before each of
 * these writes.
 */
#include "app/features/gamification/arcade/stages/arcade_native_content.h"

#include "app/api/api_errors.h"
#include "app/config/build_settings.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/factory/factory_catalogue.h"
#include "app/features/gamification/arcade/stages/arcade_launch_progress.h"
#include "app/features/memory/memory_level_config.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <chrono>
#include <cmath>
#include <exception>

namespace tessaly::arcade {

// Takes its arguments as given, so the caller settles the track and a valid stage first.
Json arcadeStageBinding(const ArcadeStage& stage, const QString& gameId, int track) {
    Json b = Json::object();
    b["track"] = track;
    b["version"] = "arcade-stages-v3";
    b["game"] = json::toStd(gameId);
    b["level"] = stage.level;
    b["stage"] = stage.stage;
    b["policyFingerprint"] = json::toStd(arcadeStagePolicyFingerprint());
    return b;
}

namespace {

const char* const kContentSchema = "arcade-native-content-v1";
// Measured on the item written out again by json::dump, not on the bytes that arrived.
constexpr qsizetype kMaxItemBytes = 140000;

[[noreturn]] void incompatible() {
    throw ArcadeFormatError(QStringLiteral("Incompatible native Arcade content"));
}

// Throws rather than returns, so code after a call may rely on the condition. Keep each type check
// ahead of the reads that depend on it.
void require(bool condition) {
    if (!condition)
        incompatible();
}

// The reference points into the object passed in, or to the static null, so it must not outlive
// that object. Testing for the key first also matters because operator[] on a const object needs
// the key to exist.
const Json& memberOf(const Json& object, const char* key) {
    static const Json kNull; // an absent member reads as null
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

// Finds unknown keys but not missing ones: an empty object passes, so needed members have to be
// checked separately. The value must already be known to be an object, since key() throws for an
// array's elements.
bool hasOnlyKeys(const Json& object, std::initializer_list<const char*> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known)
            return false;
    }
    return true;
}

// Both ends are allowed, and a value that is not a whole number is simply outside the range.
bool isIntegerIn(const Json& v, qint64 low, qint64 high) {
    const std::optional<qint64> n = json::asWhole<qint64>(v);
    return n && *n >= low && *n <= high;
}

QString textOf(const Json& v) {
    return json::toQString(v);
}

// Length is counted in UTF-16 units, as QString does. A character beyond U+FFFF, such as most
// emoji, counts as two.
bool isTextUpTo(const Json& v, qsizetype most, qsizetype least = 0) {
    if (!v.is_string())
        return false;
    const qsizetype n = textOf(v).size();
    return n >= least && n <= most;
}

// Since memberOf gives null for a missing member, this accepts an optional text that is absent,
// null or empty.
bool isNullOrTextUpTo(const Json& v, qsizetype most) {
    return v.is_null() || isTextUpTo(v, most);
}

// The upper count comes before the lower one in the parameters. Entries must have at least one
// character; duplicates pass here, so a caller that needs distinct entries checks for them itself.
QStringList textList(const Json& array, qsizetype most, qsizetype least, qsizetype longest) {
    require(array.is_array() && qsizetype(array.size()) <= most &&
            qsizetype(array.size()) >= least);
    QStringList out;
    for (const Json& v : array) {
        require(isTextUpTo(v, longest, 1));
        out.append(textOf(v));
    }
    return out;
}

// A missing version gives no number, which compares unequal to 1, so it reads as no bank.
bool hasBankVersion(const Json& selection) {
    const Json& v = memberOf(selection, "gameBankVersion");
    return json::asWhole<qint64>(v) == 1;
}

// The id and sentenceUrl may be left out, but wordUrl must be there. A null sentenceUrl is not the
// same as an absent one and is rejected.
void checkAudio(const Json& audio, const QString& host) {
    require(audio.is_object() && hasOnlyKeys(audio, {"id", "wordUrl", "sentenceUrl"}));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (audio.contains("id"))
        require(audio["id"].is_string() && hex.match(textOf(audio["id"])).hasMatch());
    require(audio.contains("wordUrl"));
    for (const char* key : {"wordUrl", "sentenceUrl"}) {
        if (!audio.contains(key))
            continue;
        require(audio[key].is_string());
        const QUrl url(textOf(audio[key]), QUrl::StrictMode);
        // With no recording host set, an item carrying audio is rejected. The whole host name is
        // compared, so a subdomain does not pass, and port -1 means the address names no port.
        require(!host.isEmpty() && url.isValid() && url.scheme() == QLatin1String("https") &&
                url.host().compare(host, Qt::CaseInsensitive) == 0 && url.userInfo().isEmpty() &&
                (url.port() == -1 || url.port() == 443));
    }
}

// Relies on parse having found the payload to be an object and the game to be one of the two word
// games.
void checkWords(const QString& game, const Json& payload, bool bank, const QString& host) {
    require(hasOnlyKeys(payload, {"kind", "words"}) && memberOf(payload, "kind") == "words");
    const Json& words = memberOf(payload, "words");
    const bool bee = game == QLatin1String("spelling_bee");
    const bool hangman = game == QLatin1String("hangman");
    require(words.is_array());
    const qsizetype n = qsizetype(words.size());
    // The limits depend on both flags: a bank item holds 10 to 100 words, a spelling bee without a
    // bank 10 to 40, and hangman without a bank 1 to 40.
    require(n >= (bank || bee ? 10 : 1) && n <= (bank ? 100 : 40));
    // Starts with a letter, then also allows spaces, hyphens and both apostrophe forms. The ranges
    // leave out U+00D7 and U+00F7, the multiplication and division signs that sit among the
    // accented letters.
    static const QRegularExpression anyWord(
        QStringLiteral("^[a-zA-Z\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u00FF][a-zA-Z\u00C0-\u00D6\u00D8-"
                       "\u00F6\u00F8-\u00FF '\u2019-]*$"));
    // Narrower than the other pattern: lower case, letters only and at most 20 of them, so a
    // phrase or a hyphenated word fails.
    static const QRegularExpression hangmanWord(
        QStringLiteral("^[a-z\u00E0-\u00F6\u00F8-\u00FF]{1,20}$"));
    QSet<QString> seen;
    for (const Json& w : words) {
        require(w.is_object() &&
                hasOnlyKeys(w, {"text", "source", "sentence", "clue", "alternatives", "audio"}));
        const Json& text = memberOf(w, "text");
        require(isTextUpTo(text, 80, 1));
        const QString t = textOf(text);
        require((hangman ? hangmanWord : anyWord).match(t).hasMatch());
        // Case folding makes "Apple" and "apple" the same word, so the second one rejects the
        // item.
        const QString folded = t.toCaseFolded();
        require(!seen.contains(folded));
        seen.insert(folded);
        // These three must be present as strings because null fails the test, though an empty
        // string is enough.
        for (const char* key : {"source", "sentence", "clue"})
            require(isTextUpTo(memberOf(w, key), 4096));
        // Hangman needs a clue with visible text, so one made of spaces fails although it passed
        // the length test above.
        if (hangman)
            require(!textOf(memberOf(w, "clue")).trimmed().isEmpty());
        // Called for its checks and the result is dropped. The array itself is required, even when
        // it has no entries.
        textList(memberOf(w, "alternatives"), 10, 0, 80);
        if (w.contains("audio")) {
            require(bee);
            checkAudio(w["audio"], host);
        }
    }
}

void checkSymbols(const Json& payload, const ArcadeStage& stage) {
    require(hasOnlyKeys(payload, {"kind", "symbols"}) && memberOf(payload, "kind") == "memory");
    // The number of cards follows from the stage: its band at tier 1 picks the memory level, and
    // that level fixes how many different symbols the payload must hold.
    const int band = ArcadeLaunchProgress(QStringLiteral("memory_match")).band(stage, 1);
    const int pairs = memory::MemoryLevelConfig::forLevel(band).pairCount();
    const Json& symbols = memberOf(payload, "symbols");
    require(symbols.is_array() && int(symbols.size()) == pairs);
    QSet<QString> seen;
    for (const Json& s : symbols) {
        // Three UTF-16 units leave room for an emoji of two units and a variation selector. A
        // blank symbol is refused.
        require(isTextUpTo(s, 3, 1) && !textOf(s).trimmed().isEmpty());
        // Two equal symbols would make cards of different pairs look alike.
        require(!seen.contains(textOf(s)));
        seen.insert(textOf(s));
    }
}

// The whole number of a maths prompt, or none when it has no whole answer.
std::optional<qint64> mathsResult(qint64 a, const QString& op, qint64 b) {
    // The operators are the typographic signs, so subtraction is U+2212 and not the ASCII hyphen.
    if (op == u"+")
        return a + b;
    if (op == u"\u2212")
        return a - b;
    if (op == u"\u00D7")
        return a * b;
    // Whatever is left counts as division, which holds because the caller's pattern admits four
    // operators. Zero is tested first since a % 0 is undefined. For example, 8 by 2 gives 4, while
    // 7 by 2 gives none.
    if (b == 0 || a % b != 0)
        return std::nullopt;
    return a / b;
}

// The general shape is checked first, then the rules of the one game. Members that belong to
// another game must be absent or empty, so a trial cannot carry a sequence or an ink its game does
// not use.
void checkTrial(const QString& game, const QString& language, const ArcadeStage& stage,
                const Json& t) {
    require(t.is_object() && hasOnlyKeys(t, {"prompt", "options", "answer", "sequence", "clue",
                                             "target", "ink", "rule", "passage", "explanation"}));
    require(isTextUpTo(memberOf(t, "prompt"), 4096, 1));
    const QString prompt = textOf(t["prompt"]);
    const bool radar = game == QLatin1String("space_radar");
    const QStringList options = textList(memberOf(t, "options"), radar ? 1 : 4, radar ? 1 : 4, 80);
    // A set drops repeats, so a smaller set than list means that two options were the same.
    require(QSet<QString>(options.begin(), options.end()).size() == options.size());
    const QStringList sequence =
        t.contains("sequence") ? textList(t["sequence"], 6, 0, 80) : QStringList();
    for (const char* key : {"clue", "rule", "passage", "explanation"})
        require(isNullOrTextUpTo(memberOf(t, key), 16000));
    const Json& answer = memberOf(t, "answer");
    const Json& target = memberOf(t, "target");
    if (radar) {
        // A star marks a target, whose answer is the single option. A diamond is no target, and
        // its answer must be null, meaning that nothing is to be picked.
        require(target.is_boolean());
        const bool on = target.get<bool>();
        require(prompt == (on ? QStringLiteral("\u2605") : QStringLiteral("\u25C6")));
        require(on ? (answer.is_string() && textOf(answer) == options.front()) : answer.is_null());
    } else {
        require(target.is_null());
        require(answer.is_string() && options.contains(textOf(answer)));
    }
    const QString a = textOf(answer);
    if (game == QLatin1String("word_rocket"))
        require(prompt.contains(QStringLiteral("___")));
    if (game == QLatin1String("story_detective"))
        require(memberOf(t, "passage").is_string() && !textOf(t["passage"]).trimmed().isEmpty());
    if (game == QLatin1String("meteor_maths")) {
        static const QRegularExpression maths(QStringLiteral(
            "^([0-9]{1,4})\\s*([+\u2212\u00D7\u00F7])\\s*([0-9]{1,4})\\s*=\\s*\\?$"));
        // The numbers have at most four digits, so the largest product is 9999 times 9999, or
        // 99980001, far inside 64 bits.
        const QRegularExpressionMatch m = maths.match(prompt);
        require(m.hasMatch());
        const std::optional<qint64> result =
            mathsResult(m.captured(1).toLongLong(), m.captured(2), m.captured(3).toLongLong());
        require(result && a == QString::number(*result));
    }
    if (game == QLatin1String("mission_supplies")) {
        static const QRegularExpression count(QStringLiteral("^[0-9]{1,6}$"));
        require(count.match(a).hasMatch());
    }
    if (game == QLatin1String("cargo_recall")) {
        // The length grows with the level: level 1 needs 2 entries and level 5 needs 6.
        require(sequence.size() == std::min(stage.level + 1, 6));
        static const QRegularExpression asked(QStringLiteral("([0-9]+)\\?\\s*$"));
        const QRegularExpressionMatch m = asked.match(prompt);
        require(m.hasMatch());
        // The number just before the closing question mark is the position asked for, counted from
        // 1. With three entries, "2?" makes the second one the answer. A number too large for
        // toLongLong becomes 0 and fails the range test.
        const qsizetype n = m.captured(1).toLongLong();
        require(n >= 1 && n <= sequence.size() && a == sequence[n - 1]);
    } else {
        require(sequence.isEmpty());
    }
    if (game == QLatin1String("space_scan"))
        require(a == prompt);
    const Json& ink = memberOf(t, "ink");
    const Json& rule = memberOf(t, "rule");
    if (game == QLatin1String("colour_clash")) {
        const bool af = language == QLatin1String("af");
        const QStringList words =
            af ? QStringList{QStringLiteral("groen"), QStringLiteral("geel"),
                             QStringLiteral("pers"), QStringLiteral("pienk")}
               : QStringList{QStringLiteral("green"), QStringLiteral("yellow"),
                             QStringLiteral("purple"), QStringLiteral("pink")};
        // Order matters: each ink stands at the index of its word in the list above, in both
        // languages. The values exceed a signed 32-bit integer, hence the LL and qint64.
        const QList<qint64> inks = {4285916878LL, 4294957176LL, 4290026751LL, 4294941357LL};
        const QString inkRule = af ? QStringLiteral("INKKLEUR") : QStringLiteral("INK COLOUR");
        const QString wordRule =
            af ? QStringLiteral("GESKREWE WOORD") : QStringLiteral("WRITTEN WORD");
        // The -1 stands in for an ink that is no whole number; it is not in the list, so the trial
        // fails.
        require(words.contains(prompt) && inks.contains(json::asWhole<qint64>(ink).value_or(-1)));
        for (const QString& o : options)
            require(words.contains(o));
        require(rule.is_string() && (textOf(rule) == inkRule || textOf(rule) == wordRule));
        // Under the ink rule the answer is the word at the ink's index, so the second ink expects
        // "yellow" or "geel" whatever word is written. Under the other rule it is the prompt
        // itself. The index is valid because the ink was found in the list above.
        const QString expected =
            textOf(rule) == inkRule ? words[inks.indexOf(ink.get<qint64>())] : prompt;
        require(a == expected);
    } else {
        require(ink.is_null() && rule.is_null());
    }
}

void checkTrials(const QString& game, const QString& language, const ArcadeStage& stage,
                 const Json& payload) {
    require(hasOnlyKeys(payload, {"kind", "trials"}) && memberOf(payload, "kind") == "trials");
    const Json& trials = memberOf(payload, "trials");
    require(trials.is_array() && trials.size() == 8);
    for (const Json& t : trials)
        checkTrial(game, language, stage, t);
}

// Keeps an empty string apart from no text: the first gives a value, while null or a missing
// member gives none.
std::optional<QString> optionalText(const Json& v) {
    if (!v.is_string())
        return std::nullopt;
    return textOf(v);
}

} // namespace

// Copies of the object share one constant item, so passing content around is cheap and no holder
// can alter it for another.
ArcadeNativeContent::ArcadeNativeContent(Json item)
    : item_(std::make_shared<const Json>(std::move(item))) {}

ArcadeNativeContent ArcadeNativeContent::parse(const Json& item, const Json& selection,
                                               std::optional<QString> recordingHost) {
    // The size first, before any other work on the item.
    require(json::dump(item).size() <= kMaxItemBytes);
    require(item.is_object() && selection.is_object());
    const Json& issuedFor = memberOf(item, "selection");
    require(issuedFor.is_object());
    // A bank item answers a request for the bank only. The reverse is allowed: a request for the
    // bank may be answered with a plain item.
    const bool bankItem = hasBankVersion(issuedFor);
    const bool bankAsked = hasBankVersion(selection);
    require(!bankItem || bankAsked);
    Json asked = selection;
    // A plain item knows nothing of the bank members, so they are taken out of a copy of the
    // request before comparing. Without this, a plain answer to a bank request would not match.
    if (!bankItem) {
        asked.erase("gameBankVersion");
        asked.erase("contentGrade");
    }
    Json answered = issuedFor;
    // If the request named no grade, one added by the server is ignored. A grade that was asked
    // for must match.
    if (!selection.contains("grade"))
        answered.erase("grade");
    require(memberOf(item, "schema") == kContentSchema &&
            educationDigest(asked) == educationDigest(answered));

    if (selection.contains("contentGrade"))
        require(isIntegerIn(selection["contentGrade"], 1, 10));
    const QString game = textOf(memberOf(selection, "game"));
    require(memberOf(selection, "game").is_string() && isStageGame(game));
    require(isIntegerIn(memberOf(selection, "level"), 1, 5) &&
            isIntegerIn(memberOf(selection, "stage"), 1, 3));
    // The casts come after the range checks on level and stage, so no value is cut off.
    const ArcadeStage stage{int(selection["level"].get<qint64>()),
                            int(selection["stage"].get<qint64>())};
    if (selection.contains("grade"))
        require(isIntegerIn(selection["grade"], 0, 7));
    const QString language = textOf(memberOf(selection, "language"));
    require(language == QLatin1String("en") || language == QLatin1String("af"));

    static const QRegularExpression idForm(QStringLiteral("^arcade_[a-f0-9]{40}$"));
    require(memberOf(item, "id").is_string() && idForm.match(textOf(item["id"])).hasMatch());
    require(json::asWhole<qint64>(memberOf(item, "revision")).value_or(0) > 0);

    // The digest covers these four members, so they are gathered in a new object and hashed again.
    // A missing one enters as null.
    Json signedPart = Json::object();
    for (const char* key : {"schema", "selection", "audience", "payload"})
        signedPart[key] = memberOf(item, key);
    require(memberOf(item, "digest").is_string() &&
            textOf(item["digest"]) == educationDigest(signedPart));
    const Json& payload = memberOf(item, "payload");
    require(payload.is_object());

    // The last branch takes every stage game not named above it, which is sound because
    // isStageGame has already turned other names away.
    if (game == QLatin1String("hangman") || game == QLatin1String("spelling_bee"))
        checkWords(game, payload, bankItem,
                   recordingHost ? *recordingHost
                                 : QString::fromUtf8(config::build::kRecordingHost));
    else if (game == QLatin1String("memory_match"))
        checkSymbols(payload, stage);
    else
        checkTrials(game, language, stage, payload);
    // A deep copy of its own.
    return ArcadeNativeContent(*json::parse(json::dump(item)));
}

Json ArcadeNativeContent::payload() const {
    return memberOf(*item_, "payload");
}

Json ArcadeNativeContent::selection() const {
    return memberOf(*item_, "selection");
}

// Reads the selection the item was issued for, not the one asked. A plain item that answered a
// bank request therefore has no content grade, even if the request named one.
std::optional<int> ArcadeNativeContent::contentGrade() const {
    return json::asWhole<int>(memberOf(memberOf(*item_, "selection"), "contentGrade"));
}

Json ArcadeNativeContent::reference() const {
    Json r = Json::object();
    for (const char* key : {"id", "revision", "digest"})
        r[key] = memberOf(*item_, key);
    return r;
}

QString ArcadeNativeContent::version() const {
    return QStringLiteral("native:") + textOf(memberOf(*item_, "id")) + u':' +
           QString::number(memberOf(*item_, "revision").get<qint64>()) + u':' +
           textOf(memberOf(*item_, "digest")).left(16);
}

// None means the payload is of another kind, so at most one of symbols, words and trials has a
// value for an item.
std::optional<QStringList> ArcadeNativeContent::symbols() const {
    const Json& p = memberOf(*item_, "payload");
    if (memberOf(p, "kind") != "memory")
        return std::nullopt;
    return json::stringsOf(p["symbols"]);
}

std::optional<QList<Json>> ArcadeNativeContent::words() const {
    const Json& p = memberOf(*item_, "payload");
    if (memberOf(p, "kind") != "words")
        return std::nullopt;
    QList<Json> out;
    for (const Json& w : p["words"])
        out.append(w);
    return out;
}

std::optional<QList<ArcadeMissionTrial>> ArcadeNativeContent::trials() const {
    const Json& p = memberOf(*item_, "payload");
    if (memberOf(p, "kind") != "trials")
        return std::nullopt;
    QList<ArcadeMissionTrial> out;
    // Required members are read directly because parse has checked them; optional ones go through
    // memberOf, since they may be missing.
    for (const Json& t : p["trials"]) {
        ArcadeMissionTrial trial;
        trial.prompt = textOf(t["prompt"]);
        trial.options = json::stringsOf(t["options"]);
        trial.answer = optionalText(memberOf(t, "answer"));
        trial.sequence = json::stringsOf(memberOf(t, "sequence"));
        trial.clue = optionalText(memberOf(t, "clue"));
        if (memberOf(t, "target").is_boolean())
            trial.target = t["target"].get<bool>();
        if (const std::optional<qint64> ink = json::asWhole<qint64>(memberOf(t, "ink")))
            trial.ink = *ink;
        trial.rule = optionalText(memberOf(t, "rule"));
        trial.passage = optionalText(memberOf(t, "passage"));
        trial.explanation = optionalText(memberOf(t, "explanation"));
        out.append(trial);
    }
    return out;
}

// parse does not look at this member, so its type is tested here. None means the server did not
// say, which differs from false.
std::optional<bool> ArcadeNativeContent::nextGradeAvailable() const {
    const Json& v = memberOf(*item_, "nextGradeAvailable");
    if (!v.is_boolean())
        return std::nullopt;
    return v.get<bool>();
}

// ---- the cache

ArcadeNativeContentCache::ArcadeNativeContentCache(ArcadePlatformStore journal,
                                                   api::NodeApiClient::Options client,
                                                   std::optional<QString> recordingHost)
    : journal_(std::move(journal)), api_(std::make_shared<FactoryCatalogueApi>(std::move(client))),
      recordingHost_(std::move(recordingHost)) {}

ArcadeNativeContentCache::~ArcadeNativeContentCache() = default;

// The whole selection is hashed, so a bank request and the same request without the bank members
// are stored apart.
QString ArcadeNativeContentCache::cacheId(const Json& selection) {
    return QStringLiteral("arcade_content_") + educationDigest(selection).left(40);
}

namespace {

// A stored null item counts as nothing kept. A real one goes through the full parse again, against
// the present selection and host, and stays marked as not fresh.
std::optional<ArcadeNativeContent> previousContent(const std::optional<Json>& cached,
                                                   const Json& selection,
                                                   const std::optional<QString>& host) {
    if (!cached || !cached->is_object() || !memberOf(*cached, "item").is_object())
        return std::nullopt;
    return ArcadeNativeContent::parse((*cached)["item"], selection, host);
}

} // namespace

QCoro::Task<std::optional<ArcadeNativeContent>>
ArcadeNativeContentCache::load(Json selection) const {
    // Hands over copies of the members, so the work in loadWith does not depend on this cache
    // object staying alive.
    auto loading = loadWith(journal_, api_, recordingHost_, std::move(selection));
    co_return co_await std::move(loading);
}

QCoro::Task<std::optional<ArcadeNativeContent>>
ArcadeNativeContentCache::loadWith(ArcadePlatformStore journal,
                                   std::shared_ptr<FactoryCatalogueApi> api,
                                   std::optional<QString> host, Json selection) {
    const QString key = cacheId(selection);
    auto reading = journal.factoryCheckpoint(key);
    // Read before the request, because the fallback below needs what was stored before this load.
    const std::optional<Json> cached = co_await std::move(reading);

    // C++ does not allow co_await inside a catch handler, so the exception is kept here and dealt
    // with after the try block.
    std::exception_ptr failure;
    try {
        auto posting = api->post(
            FactoryCatalogueApi::path(journal.playerSlug()) + QStringLiteral("/native-content"),
            selection,
            http::Timeouts{std::nullopt, std::chrono::seconds(8), std::chrono::seconds(8)});
        const http::HttpResponse response = co_await std::move(posting);
        auto owner = journal.checkOwner();
        co_await std::move(owner);
        const Json& body = response.data;
        if (!body.is_object() || memberOf(body, "contractVersion") != 1)
            throw ArcadeFormatError(QStringLiteral("Content response"));
        std::optional<ArcadeNativeContent> content;
        // A null item is a valid answer: no content is published. It is stored as well, replacing
        // an older item, so that item does not come back offline.
        if (!memberOf(body, "item").is_null()) {
            content = ArcadeNativeContent::parse(body["item"], selection, host);
            content->fresh_ = true;
        }
        Json entry = Json::object();
        entry["item"] = content ? content->item() : Json();
        auto writing = journal.saveFactoryCheckpoint(key, entry);
        co_await std::move(writing);
        co_return content;
    } catch (const ArcadePlatformScopeChanged&) {
        // A changed scope goes straight to the caller with no fallback. This handler must stay
        // ahead of the general one, which would otherwise take it.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }

    std::optional<int> status;
    bool requestFailure = false;
    // Throwing it again is how the type is found. A reply that could not be parsed matches neither
    // handler, so it is no request failure and leads to the kept copy.
    try {
        std::rethrow_exception(failure);
    } catch (const api::ApiException& e) {
        requestFailure = true;
        status = e.statusCode();
    } catch (const http::HttpError& e) {
        requestFailure = true;
        status = e.statusCode();
    } catch (...) {
    }
    auto owner = journal.checkOwner();
    co_await std::move(owner);
    // Here the server has refused the content, so the stored copy is emptied and the error passed
    // on instead of playing the old item.
    if (requestFailure && status && (*status == 401 || *status == 403 || *status == 410)) {
        auto clearing = journal.saveFactoryCheckpoint(key, Json{{"item", nullptr}});
        co_await std::move(clearing);
        std::rethrow_exception(failure);
    }
    // A 400 to a bank request is tried again without the bank members. The second request has no
    // bank version, so it cannot come back here, and it uses its own checkpoint.
    if (requestFailure && status == 400 && hasBankVersion(selection)) {
        Json plain = selection;
        plain.erase("gameBankVersion");
        plain.erase("contentGrade");
        auto retrying = loadWith(journal, api, host, std::move(plain));
        co_return co_await std::move(retrying);
    }
    // Reached for the other failures. A 500 with nothing kept, for instance, returns none, whereas
    // a request that got no status at all throws below.
    std::optional<ArcadeNativeContent> kept = previousContent(cached, selection, host);
    // No answer at all and nothing kept: the caller tells the network apart from no content.
    if (!kept && requestFailure && !status)
        throw ArcadeStageContentUnreachable();
    co_return kept;
}

} // namespace tessaly::arcade
