/*
 * Accepts an issued word round only if it matches the request, account and content fingerprint,
 * then turns its journalled moves into finish evidence and checks the receipt that comes back. A
 * session is built at the end of parse, after the checks have passed. The later methods read the
 * kept document again and work out from its selection whether the round is a bee, a single quandra
 * word or a ten-word stage. That choice sets the move limit and the shape of the evidence, and the
 * game name becomes the source the receipt is checked with.
 */
#include "app/features/gamification/rounds/word_reward_session.h"

#include "app/core/canonical_json.h"
#include "app/features/gamification/reward_errors.h"

namespace tessaly::gamification {

using rounds::member;

namespace {

bool isStageSelection(const Json& selection) {
    return rounds::textEquals(selection, "game", QStringLiteral("quandra")) &&
           rounds::textEquals(selection, "roundMode", QStringLiteral("stage-10-v1"));
}

bool wordValid(const Json& word) {
    if (!word.is_object() || !rounds::isText(word, "text"))
        return false;
    // QString::size counts UTF-16 units, so a character outside the basic plane uses two of the
    // 80.
    const qsizetype length = json::toQString(word["text"]).size();
    if (length < 1 || length > 80)
        return false;
    for (const char* key : {"source", "sentence", "clue"})
        if (!rounds::isText(word, key))
            return false;
    const Json& alternatives = member(word, "alternatives");
    if (!alternatives.is_array())
        return false;
    // An empty list passes; a single entry that is not a string refuses the whole word.
    for (const Json& a : alternatives)
        if (!a.is_string())
            return false;
    return true;
}

} // namespace

WordRewardSession WordRewardSession::parse(const Json& json, const RewardAccountSnapshot& account,
                                           const QString& ownerScope, const Json& selection,
                                           const QString& requestId) {
    // Throws on each call, so code after a refuse may rely on the tested condition.
    const auto refuse = [](const QString& text) { throw RewardFormatError(text); };
    if (!json.is_object() || !selection.is_object())
        refuse(kUnverified);
    const Json& words = member(json, "words");
    const bool bee = rounds::textEquals(selection, "game", QStringLiteral("bee"));
    const bool quandra = rounds::textEquals(selection, "game", QStringLiteral("quandra"));
    const bool stage = isStageSelection(selection);
    // A bee has 1 to 10 words and a single quandra exactly 1; a stage passes here with up to 10
    // and must have exactly 10 below.
    const bool countOk = words.is_array() && !words.empty() &&
                         ((bee || stage) ? words.size() <= 10 : words.size() == 1);
    if (!rounds::textEquals(json, "sessionId", requestId) || !rounds::sameAccount(json, account) ||
        !rounds::timesValid(json) || !member(json, "selection").is_object() ||
        json::canonicalText(member(json, "selection")) != json::canonicalText(selection) ||
        !(bee || quandra) || !countOk)
        refuse(kUnverified);
    // The ten texts must differ. One word without text counts as a distinct value: nine different
    // texts plus one missing make 10, and wordValid then refuses with kInvalidWord. A second
    // missing text, or one duplicate (9 instead of 10), gives kUnverified.
    if (stage) {
        QSet<QString> texts;
        bool untexted = false;
        for (const Json& w : words) {
            if (w.is_object() && rounds::isText(w, "text"))
                texts.insert(json::toQString(w["text"]));
            else if (untexted)
                refuse(kUnverified);
            else
                untexted = true;
        }
        if (words.size() != 10 || texts.size() + (untexted ? 1 : 0) != 10)
            refuse(kUnverified);
    }
    for (const Json& w : words)
        if (!wordValid(w))
            refuse(kInvalidWord);
    // The fingerprint covers the requested selection together with the received words, so a word
    // altered after fingerprinting is refused even when it is well formed.
    const Json content{{"selection", selection}, {"words", words}};
    if (!rounds::textEquals(json, "contentFingerprint", json::canonicalFingerprint(content)))
        refuse(kContentChanged);
    return WordRewardSession(rounds::withoutOwner(json), ownerScope);
}

QString WordRewardSession::game() const {
    const Json& g = member(member(document_, "selection"), "game");
    return g.is_string() ? json::toQString(g) : QString();
}

bool WordRewardSession::quandraStage() const {
    return isStageSelection(member(document_, "selection"));
}

Json WordRewardSession::words() const {
    const Json& w = member(document_, "words");
    return w.is_array() ? w : Json::array();
}

// A bee allows one move per word; a stage allows ten times the 86 moves of a single quandra word.
int WordRewardSession::maximumMoves() const {
    if (game() == QLatin1String("bee"))
        return int(words().size());
    return quandraStage() ? 860 : 86;
}

Json WordRewardSession::evidence(const Json& moves) const {
    if (!quandraStage()) {
        if (game() == QLatin1String("bee"))
            return Json{{"game", "bee"}, {"answers", moves}};
        return Json{{"game", "quandra"}, {"guesses", moves}};
    }
    Json rounds = Json::array();
    for (int i = 0; i < 10; ++i)
        rounds.push_back(Json::array());
    // The word index may stay or rise by one: 0, 0, 1 passes, while 0, 2 or 1, 0 is kInvalidStage.
    // Starting at 1 passes this loop but leaves list 0 empty, so it ends in kFinishTen, as do
    // moves that are not an array.
    qint64 current = 0;
    for (const Json& move : moves.is_array() ? moves : Json::array()) {
        const auto word = rounds::integerAt(move, "word");
        if (!word || !rounds::isText(move, "letter") || *word < current || *word > current + 1 ||
            *word > 9)
            throw RewardFormatError(kInvalidStage);
        current = *word;
        rounds[std::size_t(current)].push_back(move["letter"]);
    }
    for (const Json& letters : rounds)
        if (letters.empty())
            throw RewardFormatError(kFinishTen);
    return Json{{"game", "quandra-stage"}, {"rounds", rounds}};
}

WordRewardResult WordRewardResult::parse(const Json& json, const RewardAccountSnapshot& account,
                                         const WordRewardSession& session,
                                         const QString& studentSlug) {
    rounds::ReceiptRules rules;
    rules.prefix = "word_";
    // Stage and single rounds both give "quandra" here, although stage evidence is labelled
    // "quandra-stage".
    rules.source = session.game().toStdString();
    rules.maxXp = 40;
    rules.maxProposedUnits = 25000;
    rules.reasons = rounds::roundReasons();
    rules.failure = kUnverified;
    RewardAccountSnapshot next =
        rounds::verifyRoundReceipt(json, account, session, studentSlug, rules);
    return WordRewardResult(json["receipt"], std::move(next));
}

} // namespace tessaly::gamification
