/*
 * Decides whether a Memory board document and a finish answer can be accepted, and turns them into
 * objects for later code to read. The session's parse() tests the document against the request and
 * the cached account; for a timed board it derives the challenge itself and demands the same one.
 * The result's parse() runs the shared receipt check, then rebuilds the session's challenge to
 * compare version, moves, time and stars. A mismatch throws RewardFormatError, so no partly
 * checked object gets out.
 */
#include "app/features/gamification/rounds/memory_reward_session.h"

#include "app/core/canonical_json.h"
#include "app/features/gamification/arcade/cognitive_pattern.h"
#include "app/features/gamification/reward_errors.h"

namespace tessaly::gamification {

using memory::MemoryTimedChallenge;
using rounds::inRange;
using rounds::integerAt;
using rounds::member;

namespace {} // namespace

MemoryRewardSession MemoryRewardSession::parse(const Json& json,
                                               const RewardAccountSnapshot& account,
                                               const QString& cardMode,
                                               const std::optional<QString>& challengeVersion,
                                               int level, const QString& ownerScope, int pairs,
                                               const QString& sessionId) {
    // Throws every time, so the code after a refuse() can rely on what was tested, such as the
    // optionals dereferenced below.
    const auto refuse = [](const QString& text) { throw RewardFormatError(text); };
    if (!json.is_object())
        refuse(kUnverified);
    // An untimed request must not be answered with timed data: a single non-null field of these
    // three is enough to refuse.
    if (!challengeVersion) {
        for (const char* key : {"challengeVersion", "challenge", "symbols"})
            if (!member(json, key).is_null())
                refuse(kUnexpectedTimed);
    } else {
        const Json& stage = member(json, "arcadeStage");
        // Only this version insists on a stage of 1 to 3; for the others a null stage counts as
        // phase 1 below.
        const bool v3 = *challengeVersion == QLatin1String("memory-timed-v3");
        if (!MemoryTimedChallenge::supports(*challengeVersion) ||
            !rounds::textEquals(json, "challengeVersion", *challengeVersion) ||
            !stage.is_object() ||
            !rounds::textEquals(stage, "version", QStringLiteral("arcade-stages-v3")) ||
            !rounds::textEquals(stage, "game", QStringLiteral("memory_match")) ||
            !inRange(integerAt(stage, "track"), 1, 5) ||
            !inRange(integerAt(stage, "level"), 1, 5) ||
            (v3 && !inRange(integerAt(stage, "stage"), 1, 3)) ||
            !member(json, "challenge").is_object())
            refuse(kInvalidTimedSession);
        std::optional<MemoryTimedChallenge> derived;
        try {
            const Json& phase = member(stage, "stage");
            derived = MemoryTimedChallenge::forTrack(
                int(*integerAt(stage, "track")), int(*integerAt(stage, "level")), *challengeVersion,
                phase.is_null() ? 1 : int(integerAt(stage, "stage").value_or(0)));
        } catch (const memory::MemoryArgumentError&) {
            refuse(kInvalidTimedBoard);
        }
        // The document's challenge must equal the derived one, and the grid must fit the request:
        // 4 rows by 5 columns hold 20 cards, so pairs would have to be 10.
        if (json::canonicalText(member(json, "challenge")) !=
                json::canonicalText(derived->toJson()) ||
            derived->rows() * derived->columns() / 2 != pairs)
            refuse(kInvalidTimedBoard);
        const Json& symbols = member(json, "symbols");
        if (!symbols.is_array() || int(symbols.size()) != pairs)
            refuse(kInvalidTimedBoard);
        QSet<QString> seen;
        for (const Json& s : symbols) {
            if (!s.is_string())
                refuse(kInvalidTimedBoard);
            const QString text = json::toQString(s);
            // A symbol has to be a pattern of exactly one cell, and no two may share a text, since
            // different pairs would then carry the same symbol.
            const auto cells = arcade::CognitivePattern::parse(text);
            if (!cells || cells->size() != 1 || seen.contains(text))
                refuse(kInvalidTimedBoard);
            seen.insert(text);
        }
    }
    const auto lvl = integerAt(json, "level");
    const Json& board = member(json, "board");
    // Every face from 0 to pairs - 1 has to occur exactly twice. With 2 pairs, [0,1,1,0] passes,
    // while [0,0,0,1] has the right size but counts 3 and 1 and fails. The range test must come
    // before the count, since the face is used as the index.
    bool boardOk = pairs > 0 && board.is_array() && int(board.size()) == 2 * pairs;
    if (boardOk) {
        QList<int> counts(pairs, 0);
        for (const Json& face : board) {
            const std::optional<qint64> f = json::asWhole<qint64>(face);
            if (!f || *f < 0 || *f >= pairs) {
                boardOk = false;
                break;
            }
            ++counts[int(*f)];
        }
        for (int c : counts)
            boardOk = boardOk && c == 2;
    }
    if (!rounds::textEquals(json, "sessionId", sessionId) || !lvl || *lvl != level ||
        !rounds::textEquals(json, "cardMode", cardMode) || !rounds::sameAccount(json, account) ||
        !rounds::timesValid(json) || !boardOk)
        refuse(kUnverified);
    return MemoryRewardSession(rounds::withoutOwner(json), ownerScope);
}

QList<int> MemoryRewardSession::board() const {
    QList<int> out;
    for (const Json& face : member(document_, "board"))
        out.append(json::asWhole<int>(face).value_or(-1));
    return out;
}

// None for an untimed board, whose parse() let no symbols through.
std::optional<QStringList> MemoryRewardSession::symbols() const {
    const Json& s = member(document_, "symbols");
    if (!s.is_array())
        return std::nullopt;
    QStringList out;
    for (const Json& item : s)
        out.append(item.is_string() ? json::toQString(item) : QString());
    return out;
}

// Rebuilt from the document on each call, with a missing phase counted as 1. Building it can throw
// MemoryArgumentError, which the result's parse() turns into its own failure.
std::optional<MemoryTimedChallenge> MemoryRewardSession::challenge() const {
    const Json& c = member(document_, "challenge");
    if (!c.is_object())
        return std::nullopt;
    return MemoryTimedChallenge(json::toQString(member(document_, "challengeVersion")),
                                int(integerAt(c, "step").value_or(0)),
                                int(integerAt(c, "phase").value_or(1)));
}

MemoryRewardResult MemoryRewardResult::parse(const Json& json, const RewardAccountSnapshot& account,
                                             const MemoryRewardSession& session,
                                             const QString& studentSlug) {
    rounds::ReceiptRules rules;
    rules.prefix = "memory_";
    rules.source = "memory";
    rules.maxXp = 40;
    rules.reasons = rounds::roundReasons();
    // A Memory receipt that gives this reason is refused, though the other shared reasons stand.
    rules.reasons.remove(QStringLiteral("unreviewed_loss"));
    rules.failure = kUnverified;
    RewardAccountSnapshot next =
        rounds::verifyRoundReceipt(json, account, session, studentSlug, rules);
    const Json& receipt = json["receipt"];
    std::optional<qint64> elapsed;
    std::optional<MemoryTimedChallenge> challenge;
    try {
        challenge = session.challenge();
    } catch (const memory::MemoryArgumentError&) {
        throw RewardFormatError(kUnverified);
    }
    if (challenge) {
        const auto refuse = [] { throw RewardFormatError(kUnverified); };
        const Json& c = member(json, "memoryChallenge");
        const auto step = integerAt(c, "step");
        const auto phase = integerAt(c, "phase");
        // The phase is compared only for challenges that grow by phase; elsewhere a missing or
        // different one is ignored.
        if (!c.is_object() || !rounds::textEquals(c, "version", challenge->version()) ||
            !rounds::textEquals(c, "policyFingerprint", challenge->policyFingerprint()) || !step ||
            *step != challenge->step() ||
            (challenge->growsByPhase() && (!phase || *phase != challenge->phase())))
            refuse();
        elapsed = integerAt(c, "elapsedMs");
        const auto moves = integerAt(c, "moves");
        const auto stars = integerAt(c, "stars");
        // Each pair takes at least one turn, so 8 pairs need 8 or more moves; the time may reach
        // 24 hours. The ranges are tested first because the stars are then computed from both
        // values and have to equal those in the answer.
        if (!inRange(elapsed, 0, 86400000) || !inRange(moves, challenge->pairs(), 4096) || !stars ||
            *stars != challenge->stars(*moves, *elapsed))
            refuse();
        // Fewer than 2 stars must pay nothing. A missing amount reads as 1, so it is refused
        // instead of passing for zero.
        if (*stars < 2 && (integerAt(receipt, "rudovIzuzoveDaded").value_or(1) != 0 ||
                           integerAt(receipt, "xpAwarded").value_or(1) != 0))
            refuse();
    }
    return MemoryRewardResult(elapsed, receipt, std::move(next));
}

} // namespace tessaly::gamification
