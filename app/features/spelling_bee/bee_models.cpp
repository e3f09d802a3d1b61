/*
 * Holds the round's data and the rules for it: how spellings compare, how a selection, word,
 * answer and round turn into JSON and back, and how a round is scored. Reading is lenient for
 * selections and answers but strict for the round itself, which throws a type error for a wrong
 * kind and a format error for a broken rule. Both ways of rebuilding a round, from JSON and from a
 * live one, pass through the same check, which also marks the answers afresh. Scores are worked
 * out from the answers on demand and not stored.
 */
#include "app/features/spelling_bee/bee_models.h"

#include "app/core/json_numbers.h"
#include "app/core/utf8_text.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tessaly::spelling_bee {

namespace {

const QString kInvalid = QStringLiteral("Invalid bee round");

// Letter + combining mark pairs the game composes, in this order.
struct Pair {
    char16_t base;
    char16_t mark;
    char16_t composed;
};
// The bases are lower case only, so the table works on text that has already been lowered.
constexpr Pair kPairs[] = {
    {u'a', 0x0308, u'ä'}, {u'e', 0x0308, u'ë'}, {u'i', 0x0308, u'ï'}, {u'o', 0x0308, u'ö'},
    {u'u', 0x0308, u'ü'}, {u'a', 0x0302, u'â'}, {u'e', 0x0302, u'ê'}, {u'i', 0x0302, u'î'},
    {u'o', 0x0302, u'ô'}, {u'u', 0x0302, u'û'}, {u'a', 0x0301, u'á'}, {u'e', 0x0301, u'é'},
    {u'i', 0x0301, u'í'}, {u'o', 0x0301, u'ó'}, {u'u', 0x0301, u'ú'}, {u'e', 0x0300, u'è'},
    {u'a', 0x0300, u'à'}, {u'c', 0x0327, u'ç'}, {u'n', 0x0303, u'ñ'},
};

[[noreturn]] void typeError(const char* what) {
    throw BeeTypeError(s("Unexpected value in bee round: ") + s(what));
}

// A missing key, a stored null and a parent that is no object all read as null, so callers need a
// single test. The reference points into the given object or at the static null.
const Json& member(const Json& object, const char* key) {
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

QString textOr(const Json& value, const QString& fallback) {
    return value.is_string() ? json::toQString(value) : fallback;
}

// A text member: missing or null gives the fallback, another kind is a type error.
QString strictText(const Json& object, const char* key, const QString& fallback) {
    const Json& v = member(object, key);
    if (v.is_null())
        return fallback;
    if (!v.is_string())
        typeError(key);
    return json::toQString(v);
}

// The fallback covers a missing or null member only. Without one, as for the round's index,
// absence is a type error, and so is a number that yields no qint64.
qint64 strictNumber(const Json& object, const char* key, std::optional<qint64> fallback) {
    const Json& v = member(object, key);
    if (v.is_null() && fallback)
        return *fallback;
    if (!v.is_number())
        typeError(key);
    if (v.is_number_float()) {
        if (const std::optional<qint64> n = json::truncatedWhole<qint64>(v.get<double>()))
            return *n;
    } else if (const std::optional<qint64> n = json::asWhole<qint64>(v))
        return *n;
    typeError(key);
}

const Json& strictArray(const Json& object, const char* key) {
    const Json& v = member(object, key);
    if (!v.is_array())
        typeError(key);
    for (const Json& item : v)
        if (!item.is_object())
            typeError(key);
    return v;
}

// The number 1 or the text "true" counts as false.
bool exactlyTrue(const Json& value) {
    return value.is_boolean() && value.get<bool>();
}

// A text as its saved form gives it back: what UTF-8 cannot carry (a lone surrogate) is replaced.
QString asSaved(const QString& text) {
    return json::toQString(json::toStd(text));
}

// The rules a round keeps however it was made; then every answer is marked from its word.
void holdRoundAndMark(const QString& id, const QList<BeeWord>& words, QList<BeeAnswer>& answers,
                      qint64 index) {
    const qint64 count = words.size();
    QSet<QString> keys;
    // The answers may run one ahead of the index, for a word answered but not yet left. With ten
    // words at index 3 there are three or four answers; at index 10 there must be exactly ten.
    bool valid = !id.isEmpty() && count >= 1 && count <= 10 && index >= 0 && index <= count &&
                 answers.size() >= index && answers.size() <= std::min(index + 1, count);
    for (const BeeWord& w : words) {
        // Keys are normalised, so "Bee" and "bee" in one round are duplicates and refuse it.
        const QString key = w.key();
        if (key.isEmpty() || keys.contains(key))
            valid = false;
        keys.insert(key);
    }
    if (!valid)
        throw BeeFormatError(kInvalid);
    // A stored correct flag is overwritten here, and a revealed answer stays wrong whatever its
    // input. The check above keeps the answers no longer than the words, so words[i] exists.
    for (int i = 0; i < answers.size(); ++i)
        answers[i].correct = !answers[i].revealed && words[i].accepts(answers[i].input);
}

} // namespace

QString normalizeBeeSpelling(const QString& text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString t = text.trimmed().toLower();
    t.remove(QChar(0xFEFF));
    for (char16_t quote : {char16_t(0x2019), char16_t(0x2018), char16_t(0x02BC)})
        t.replace(QChar(quote), QLatin1Char('\''));
    t.replace(QChar(0x2013), QLatin1Char('-'));
    // Runs of blanks shrink to one, so "ice   cream" equals "ice cream".
    t.replace(spaces, QStringLiteral(" "));
    for (const Pair& p : kPairs) {
        const QChar pair[2] = {QChar(p.base), QChar(p.mark)};
        const QString decomposed(pair, 2);
        // An "e" followed by U+0302 becomes "ê", so a spelling typed as two characters matches a
        // word stored with one. Lowering came first, so "E" with the same mark is joined too.
        t.replace(decomposed, QString(QChar(p.composed)));
    }
    return t;
}

// An expert key leaves the level out, so expert selections that differ only in level share one key
// and one best score.
QString BeeSelection::key() const {
    return language + QLatin1Char('|') + (expert ? s("expert") : QString::number(level)) +
           QLatin1Char('|') + story.value_or(s("all"));
}

QString BeeSelection::label() const {
    if (expert)
        return afrikaans() ? s("Meesterby") : s("Expert hive");
    return (afrikaans() ? s("Vlak ") : s("Level ")) + QString::number(level);
}

Json BeeSelection::toJson() const {
    Json j = Json::object();
    j["language"] = json::toStd(language);
    j["level"] = level;
    j["story"] = story ? Json(json::toStd(*story)) : Json();
    j["expert"] = expert;
    return j;
}

BeeSelection BeeSelection::fromJson(const Json& j) {
    BeeSelection sel;
    // Any language other than "af-ZA" reads as "en-ZA", and a level that is missing or does not
    // fit an int keeps the default of 1. Nothing here throws.
    sel.language = textOr(member(j, "language"), QString()) == u"af-ZA" ? s("af-ZA") : s("en-ZA");
    const Json& level = member(j, "level");
    if (level.is_number_float())
        sel.level = json::truncatedWhole<int>(level.get<double>()).value_or(sel.level);
    else if (level.is_number())
        sel.level = json::asWhole<int>(level).value_or(sel.level);
    const Json& story = member(j, "story");
    if (story.is_string())
        sel.story = json::toQString(story);
    sel.expert = exactlyTrue(member(j, "expert"));
    return sel;
}

// Both sides are normalised on each call, so words and alternatives can keep their display
// spelling.
bool BeeWord::accepts(const QString& input) const {
    const QString typed = normalizeBeeSpelling(input);
    if (typed == normalizeBeeSpelling(text))
        return true;
    for (const QString& alternative : alternatives)
        if (typed == normalizeBeeSpelling(alternative))
            return true;
    return false;
}

Json BeeWord::toJson() const {
    Json j = Json::object();
    j["text"] = json::toStd(text);
    j["source"] = json::toStd(source);
    j["sentence"] = json::toStd(sentence);
    j["clue"] = json::toStd(clue);
    Json alts = Json::array();
    for (const QString& a : alternatives)
        alts.push_back(json::toStd(a));
    j["alternatives"] = alts;
    // The key is left out when there is no audio, whereas a selection without a story writes null.
    if (audio)
        j["audio"] = *audio;
    return j;
}

// Only the text is required. Other members of the wrong kind become blank or are dropped, and
// alternatives that are no text are skipped one by one.
BeeWord BeeWord::fromJson(const Json& j) {
    const Json& text = member(j, "text");
    if (!text.is_string())
        typeError("text");
    BeeWord w;
    w.text = json::toQString(text);
    w.source = textOr(member(j, "source"), QString());
    w.sentence = textOr(member(j, "sentence"), QString());
    w.clue = textOr(member(j, "clue"), QString());
    const Json& alts = member(j, "alternatives");
    if (alts.is_array())
        for (const Json& a : alts)
            if (a.is_string())
                w.alternatives.append(json::toQString(a));
    const Json& audio = member(j, "audio");
    if (audio.is_object())
        w.audio = audio;
    return w;
}

Json BeeAnswer::toJson() const {
    Json j = Json::object();
    j["input"] = json::toStd(input);
    j["correct"] = correct;
    j["revealed"] = revealed;
    return j;
}

BeeAnswer BeeAnswer::fromJson(const Json& j) {
    BeeAnswer a;
    a.input = textOr(member(j, "input"), QString());
    a.correct = exactlyTrue(member(j, "correct"));
    a.revealed = exactlyTrue(member(j, "revealed"));
    return a;
}

// Checks nothing itself: fromJson and validated hold the rules before they call it. An owner given
// without new rewards is dropped, which matches what the saved form can carry.
BeeRound::BeeRound(QString sessionId, bool newRewards, std::optional<QString> rewardOwner,
                   BeeSelection selection, QList<BeeWord> words, QList<BeeAnswer> answers,
                   QString draft, qint64 elapsedMs, int index)
    : sessionId(std::move(sessionId)), selection(std::move(selection)), answers(std::move(answers)),
      newRewards(newRewards), rewardOwner(newRewards ? std::move(rewardOwner) : std::nullopt),
      index(index), elapsedMs(elapsedMs), draft(std::move(draft)), words_(std::move(words)) {}

int BeeRound::correct() const {
    int n = 0;
    for (const BeeAnswer& a : answers)
        if (a.correct)
            ++n;
    return n;
}

int BeeRound::accuracy() const {
    if (words_.isEmpty())
        return 0;
    // The share is of all the round's words, not of those answered so far, so it climbs during
    // play. Two right out of three gives 66.67, rounded to 67.
    return int(std::lround(double(correct()) * 100.0 / double(words_.size())));
}

int BeeRound::xp() const {
    // Eight right words give 16, but a round on new rewards gives none here.
    return newRewards ? 0 : 2 * correct();
}

int BeeRound::stars() const {
    // Nine of ten gives three stars, seven of ten two, a single right word one, and none right no
    // star.
    const int a = accuracy();
    if (a >= 90)
        return 3;
    if (a >= 70)
        return 2;
    return correct() > 0 ? 1 : 0;
}

int BeeRound::streak() const {
    int n = 0;
    // Counts back from the latest answer to the first miss: right, wrong, right, right gives 2.
    for (auto it = answers.crbegin(); it != answers.crend() && it->correct; ++it)
        ++n;
    return n;
}

const BeeWord& BeeRound::current() const {
    // In a finished round the index equals the word count, so the clamp gives the last word. The
    // round must hold at least one word.
    return words_.at(std::clamp(index, 0, int(words_.size()) - 1));
}

Json BeeRound::toJson() const {
    Json j = Json::object();
    j["version"] = 1;
    j["session_id"] = json::toStd(sessionId);
    j["selection"] = selection.toJson();
    Json words = Json::array();
    for (const BeeWord& w : words_)
        words.push_back(w.toJson());
    j["words"] = words;
    Json given = Json::array();
    for (const BeeAnswer& a : answers)
        given.push_back(a.toJson());
    j["answers"] = given;
    j["index"] = index;
    j["draft"] = json::toStd(draft);
    j["elapsed_ms"] = elapsedMs;
    // These two keys appear only for new rewards; their absence reads back as false and no owner.
    if (newRewards) {
        j["new_rewards"] = true;
        j["reward_owner"] = rewardOwner ? Json(json::toStd(*rewardOwner)) : Json();
    }
    return j;
}

BeeRound BeeRound::fromJson(const Json& j) {
    const Json& version = member(j, "version");
    // Compared as a double, so 1 and 1.0 both pass.
    if (!version.is_number() || version.get<double>() != 1.0)
        throw BeeFormatError(s("Unsupported bee round"));
    const Json& session = member(j, "session_id");
    if (!session.is_string())
        typeError("session_id");
    const Json& selection = member(j, "selection");
    if (!selection.is_object())
        typeError("selection");
    QList<BeeWord> words;
    for (const Json& w : strictArray(j, "words"))
        words.append(BeeWord::fromJson(w));
    QList<BeeAnswer> answers;
    for (const Json& a : strictArray(j, "answers"))
        answers.append(BeeAnswer::fromJson(a));
    const qint64 index = strictNumber(j, "index", std::nullopt);
    const QString draft = strictText(j, "draft", QString());
    const qint64 elapsed = strictNumber(j, "elapsed_ms", 0);
    const bool newRewards = exactlyTrue(member(j, "new_rewards"));
    const Json& owner = member(j, "reward_owner");
    if (!owner.is_null() && !owner.is_string())
        typeError("reward_owner");
    const std::optional<QString> rewardOwner =
        owner.is_string() ? std::optional(json::toQString(owner)) : std::nullopt;

    const QString id = json::toQString(session);
    // The index is still a qint64 here. The check limits it to the word count, at most ten, so
    // narrowing it to int below loses nothing.
    holdRoundAndMark(id, words, answers, index);
    return BeeRound(id, newRewards, rewardOwner, BeeSelection::fromJson(selection),
                    std::move(words), std::move(answers), draft, elapsed, int(index));
}

// Works on copies and leaves this round as it was.
BeeRound BeeRound::validated() const {
    BeeSelection sel = selection;
    sel.language = selection.language == u"af-ZA" ? s("af-ZA") : s("en-ZA");
    if (sel.story)
        sel.story = asSaved(*sel.story);
    QList<BeeWord> words = words_;
    // Texts take their saved form before the rules run, because replacing characters can make two
    // different keys equal, and such a round must be refused here as it would be on reading.
    for (BeeWord& w : words) {
        for (QString* text : {&w.text, &w.source, &w.sentence, &w.clue})
            *text = asSaved(*text);
        for (QString& a : w.alternatives)
            a = asSaved(a);
        if (w.audio && !w.audio->is_object())
            w.audio.reset();
    }
    QList<BeeAnswer> given = answers;
    for (BeeAnswer& a : given)
        a.input = asSaved(a.input);
    const QString id = asSaved(sessionId);
    holdRoundAndMark(id, words, given, index);
    // The saved form names an owner only beside new rewards.
    std::optional<QString> owner;
    if (newRewards && rewardOwner)
        owner = asSaved(*rewardOwner);
    return BeeRound(id, newRewards, owner, std::move(sel), std::move(words), std::move(given),
                    asSaved(draft), elapsedMs, index);
}

} // namespace tessaly::spelling_bee
