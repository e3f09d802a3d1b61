/*
 * Holds what reward rounds share: access to issued sessions and receipts, field checks on JSON,
 * receipt verification and the owner-checked journal steps. A receipt is tested for shape first,
 * then identity, then amounts, so later comparisons work on values known to be present. The
 * journal coroutines take the journal and the session by reference, so the caller must keep both
 * alive until the task ends.
 */
#include "app/features/gamification/rounds/issued_reward_session.h"

#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/round_failures.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/services/scope_changes.h"

namespace tessaly::gamification {

IssuedRewardSession::IssuedRewardSession(Json document, QString ownerScope)
    : document_(std::move(document)), owner_(std::move(ownerScope)) {}

QString IssuedRewardSession::text(const char* key) const {
    const Json& v = rounds::member(document_, key);
    return v.is_string() ? json::toQString(v) : QString();
}

// The owner is kept apart from the document and written back here, replacing any ownerScope still
// in document_.
Json IssuedRewardSession::toJson() const {
    Json out = rounds::withoutOwner(document_);
    out["ownerScope"] = json::toStd(owner_);
    return out;
}

qint64 RoundRewardResult::xp() const {
    return rounds::integerAt(receipt_, "xpAwarded").value_or(0);
}

qint64 RoundRewardResult::razurUnits() const {
    return rounds::integerAt(receipt_, "rudovIzuzoveDaded").value_or(0);
}

QString RoundRewardResult::reason() const {
    return json::toQString(rounds::member(receipt_, "reason"));
}

namespace rounds {

// An empty value is out of range, so a missing field fails the check; both ends count as inside.
bool inRange(const std::optional<qint64>& v, qint64 low, qint64 high) {
    return v && *v >= low && *v <= high;
}

bool isText(const Json& object, const char* key) {
    return member(object, key).is_string();
}

bool textEquals(const Json& object, const char* key, const QString& expected) {
    const Json& v = member(object, key);
    return v.is_string() && json::toQString(v) == expected;
}

std::optional<qint64> integerAt(const Json& object, const char* key) {
    return json::asWhole<qint64>(member(object, key));
}

// Compares the two times only with each other, not with the clock; equal times fail.
bool timesValid(const Json& document) {
    const auto issued = integerAt(document, "issuedAtMs");
    const auto expires = integerAt(document, "expiresAtMs");
    return issued && expires && *expires > *issued;
}

// An account without a policy fingerprint matches no document.
bool sameAccount(const Json& document, const RewardAccountSnapshot& account) {
    return textEquals(document, "accountId", account.accountId()) &&
           textEquals(document, "schemeId", account.schemeId()) &&
           textEquals(document, "migrationId", account.migrationId()) &&
           account.policyFingerprint() &&
           textEquals(document, "policyFingerprint", *account.policyFingerprint());
}

Json withoutOwner(const Json& document) {
    Json out = document;
    if (out.is_object())
        out.erase("ownerScope");
    return out;
}

QSet<QString> roundReasons() {
    return {QStringLiteral("unreviewed_loss"),
            QStringLiteral("incomplete_or_abandoned"),
            QStringLiteral("eligible"),
            QStringLiteral("stage_already_rewarded"),
            QStringLiteral("capped"),
            QStringLiteral("content_already_rewarded_today"),
            QStringLiteral("completion_already_processed")};
}

// Returns the account snapshot carried by the answer once receipt, session and cached account
// agree; otherwise throws with the text from rules.
RewardAccountSnapshot verifyRoundReceipt(const Json& answer, const RewardAccountSnapshot& cached,
                                         const IssuedRewardSession& session,
                                         const QString& studentSlug, const ReceiptRules& rules) {
    const auto refuse = [&rules]() { throw RewardFormatError(rules.failure); };
    const Json& receipt = member(answer, "receipt");
    if (!receipt.is_object() || !member(answer, "rewardAccount").is_object() ||
        !member(answer, "replayed").is_boolean())
        refuse();
    std::optional<RewardAccountSnapshot> fresh;
    // Depending on the rules, an unreadable account becomes a receipt failure or keeps its own
    // exception for the caller.
    try {
        fresh = RewardAccountSnapshot::fromJson(member(answer, "rewardAccount"), studentSlug,
                                                cached.tenantId());
    } catch (const TessalyException&) {
        if (rules.accountFailureIsReceiptFailure)
            refuse();
        throw;
    }
    const RewardAccountSnapshot& next = *fresh;

    std::map<std::string, qint64> n;
    // Negative numbers are refused before the cast, where -1 would turn into a huge unsigned
    // value. After the loop each key is present in n, so the n[...] lookups below never insert a
    // zero.
    for (const char* key :
         {"xpAwarded", "rudovIzuzoveDaded", "razurProposedUnits", "accountRevision",
          "balanceRazurUnits", "totalXp", "lessonXp", "arcadeXp", "razurSpentUnits"}) {
        const auto v = integerAt(receipt, key);
        if (!v || *v < 0 || std::uint64_t(*v) > rules::kMaxCounter)
            refuse();
        n[key] = *v;
    }
    // With prefix mission_ and session id abc both ids must read mission_abc, which ties the
    // receipt to this round.
    const QString expectedId = QString::fromStdString(rules.prefix) + session.id();
    const auto schema = integerAt(receipt, "schemaVersion");
    if (!textEquals(receipt, "eventId", expectedId) ||
        !textEquals(receipt, "referenceId", expectedId) || !schema || *schema != 1 ||
        !textEquals(receipt, "kind", QStringLiteral("award")) ||
        !textEquals(receipt, "source", QString::fromStdString(rules.source)))
        refuse();
    // Account, scheme, migration and policy id are compared with the cached account, but the
    // policy fingerprint with the session.
    if (!textEquals(receipt, "accountId", cached.accountId()) ||
        !textEquals(receipt, "schemeId", cached.schemeId()) ||
        !textEquals(receipt, "migrationId", cached.migrationId()) || !cached.policyId() ||
        !textEquals(receipt, "policyId", *cached.policyId()) ||
        !textEquals(receipt, "policyFingerprint", session.policyFingerprint()))
        refuse();
    if ((rules.revisionNotBelowCached && next.revision() < cached.revision()) ||
        next.accountId() != cached.accountId() ||
        next.canonicalStudentId() != cached.canonicalStudentId() ||
        next.schemeId() != cached.schemeId() || next.migrationId() != cached.migrationId() ||
        next.policyId() != cached.policyId() ||
        next.policyFingerprint() != std::optional(session.policyFingerprint()))
        refuse();
    // An award spends nothing and gives no more than was proposed: rudovIzuzoveDaded 700 with
    // razurProposedUnits 900 passes, 900 with 700 does not. totalXp must be the exact sum, such as
    // 150 for lessonXp 120 and arcadeXp 30. The account may be newer than the receipt, hence the
    // one-sided comparisons with next.
    if (n["razurSpentUnits"] != 0 || n["xpAwarded"] > rules.maxXp ||
        n["rudovIzuzoveDaded"] > 20000 ||
        (rules.maxProposedUnits && n["razurProposedUnits"] > *rules.maxProposedUnits) ||
        n["razurProposedUnits"] < n["rudovIzuzoveDaded"] ||
        n["totalXp"] != n["lessonXp"] + n["arcadeXp"] || next.revision() < n["accountRevision"] ||
        next.totalXp() < n["totalXp"] || n["arcadeXp"] < n["xpAwarded"])
        refuse();
    const Json& reason = member(receipt, "reason");
    if (!reason.is_string() || !rules.reasons.contains(json::toQString(reason)))
        refuse();
    // At the same revision both describe one state and must agree exactly; with the receipt at 7
    // and the account at 9 the balances may differ.
    if (n["accountRevision"] == next.revision() &&
        (n["balanceRazurUnits"] != next.balanceRazurUnits() || n["totalXp"] != next.totalXp() ||
         n["arcadeXp"] != next.arcadeXp() || n["lessonXp"] != next.lessonXp()))
        refuse();
    return next;
}

// A matching revision number is not enough while a credential change or protected return is open,
// or after a sign-out.
bool scopeSettledAt(int revision) {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::protectedReturnPending() && !SessionScopeChanges::signedOut() &&
           SessionScopeChanges::revision() == revision;
}

// Two empty owners count as equal; an owner that appeared or disappeared does not match.
QCoro::Task<void> requireOwner(RewardScopeReader scope, std::optional<QString> owner) {
    auto read = scope();
    const std::optional<QString> now = co_await std::move(read);
    if (now != owner)
        throw RewardStateError(kAccountChanged);
}

// The second check catches an account change during the append; a move already written is not
// taken back here.
QCoro::Task<void> journalMove(OwnerCheck check, WordRewardJournal& journal, QString slug,
                              const IssuedRewardSession& session, int index, Json move) {
    auto before = check();
    co_await std::move(before);
    auto append = journal.append(slug, session, index, move);
    co_await std::move(append);
    auto after = check();
    co_await std::move(after);
}

// Moves read while the owner changed never reach the caller, since the second check throws before
// the return.
QCoro::Task<Json> journalledMoves(OwnerCheck check, WordRewardJournal& journal, QString slug,
                                  const IssuedRewardSession& session) {
    auto before = check();
    co_await std::move(before);
    auto read = journal.moves(slug, session);
    Json moves = co_await std::move(read);
    auto after = check();
    co_await std::move(after);
    co_return moves;
}

QCoro::Task<QString> settleFailedFinish(OwnerCheck check, WordRewardJournal& journal, QString slug,
                                        const IssuedRewardSession& session,
                                        std::exception_ptr failure, QString expired,
                                        QString pending) {
    auto checked = check();
    co_await std::move(checked);
    // Any other failure returns the pending text and leaves the journal row as it was; only an
    // expired or missing session settles it.
    if (!expiredOrMissing(classify(failure)))
        co_return pending;
    auto lost = journal.mark(slug, session, QStringLiteral("settled"), -1);
    co_await std::move(lost);
    co_return expired;
}

// The wording of the notice decides: a text containing "pending" keeps the round open, while any
// other notice, or none, counts as done. The match is case-sensitive, so rewording or translating
// that text changes recovery.
bool recoveredRoundDone(bool confirmed, const std::optional<QString>& notice) {
    return confirmed || !(notice && notice->contains(QLatin1String("pending")));
}

} // namespace rounds
} // namespace tessaly::gamification
