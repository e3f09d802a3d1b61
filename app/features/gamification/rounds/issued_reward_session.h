#pragma once

#include "app/core/json.h"
#include "app/features/gamification/reward_account_snapshot.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace tessaly::gamification {

class WordRewardJournal;

// The current reward scope key, or none.
using RewardScopeReader = std::function<QCoro::Task<std::optional<QString>>()>;

// What the round journal needs of an issued word round, Memory board or mission: the verified
// document as received (without "ownerScope") and the reward scope key it was issued under.
class IssuedRewardSession {
public:
    virtual ~IssuedRewardSession() = default;

    QString id() const { return text("sessionId"); }
    const QString& ownerScope() const { return owner_; }
    QString policyFingerprint() const { return text("policyFingerprint"); }
    // The most moves the round's evidence may hold.
    virtual int maximumMoves() const = 0;
    // The document with "ownerScope" as its last key: the text the journal keeps.
    Json toJson() const;
    const Json& document() const { return document_; }

protected:
    IssuedRewardSession(Json document, QString ownerScope);
    QString text(const char* key) const;

    Json document_;
    QString owner_;
};

// A verified finish answer of a word round, Memory board or mission: the receipt and the
// learner's new account.
class RoundRewardResult {
public:
    const Json& receipt() const { return receipt_; }
    const RewardAccountSnapshot& rewardAccount() const { return account_; }
    qint64 xp() const;
    qint64 razurUnits() const;
    QString reason() const;

protected:
    RoundRewardResult(Json receipt, RewardAccountSnapshot account)
        : receipt_(std::move(receipt)), account_(std::move(account)) {}

private:
    Json receipt_;
    RewardAccountSnapshot account_;
};

namespace rounds {

// The receipt rules a word, Memory and mission finish share; they differ in these values.
struct ReceiptRules {
    std::string prefix; // of "eventId" and "referenceId", before the session id
    std::string source;
    qint64 maxXp = 40;
    std::optional<qint64> maxProposedUnits;
    QSet<QString> reasons;
    QString failure;
    // A new account that fails its own check fails with the receipt's text instead of its own.
    bool accountFailureIsReceiptFailure = false;
    // The new account's revision must not be below the cached account's.
    bool revisionNotBelowCached = false;
};

// The seven receipt reasons of word rounds and missions.
QSet<QString> roundReasons();

// Checks a finish answer {"receipt", "rewardAccount", "replayed"} against the cached account and
// the session; answers the new account. Fails with RewardFormatError(rules.failure).
RewardAccountSnapshot verifyRoundReceipt(const Json& answer, const RewardAccountSnapshot& cached,
                                         const IssuedRewardSession& session,
                                         const QString& studentSlug, const ReceiptRules& rules);

// Readers for the document checks.
using json::member;
// Whether a whole number was given and lies within [low, high].
bool inRange(const std::optional<qint64>& v, qint64 low, qint64 high);
bool isText(const Json& object, const char* key);
bool textEquals(const Json& object, const char* key, const QString& expected);
std::optional<qint64> integerAt(const Json& object, const char* key);
// The issue and expiry times are integers and the expiry is later.
bool timesValid(const Json& document);
// The document's account, scheme, migration and policy equal the cached account's.
bool sameAccount(const Json& document, const RewardAccountSnapshot& account);
// A copy without "ownerScope".
Json withoutOwner(const Json& document);

// The bookkeeping the word, Memory and mission coordinators share.
inline const QString kAccountChanged = QStringLiteral("Your account changed.");
inline const QString kMissingSession = QStringLiteral("Missing reward session.");

// No sign-in change, protected return or sign-out, and no scope revision newer than `revision`.
bool scopeSettledAt(int revision);

// Fails with kAccountChanged unless the scope still reads `owner`.
QCoro::Task<void> requireOwner(RewardScopeReader scope, std::optional<QString> owner);

// A coordinator's own check that its round's owner still holds the scope.
using OwnerCheck = std::function<QCoro::Task<void>()>;

// A move journalled between two checks. The session must outlive the step.
QCoro::Task<void> journalMove(OwnerCheck check, WordRewardJournal& journal, QString slug,
                              const IssuedRewardSession& session, int index, Json move);
// The journalled moves, read between two checks.
QCoro::Task<Json> journalledMoves(OwnerCheck check, WordRewardJournal& journal, QString slug,
                                  const IssuedRewardSession& session);
// After a failed finish, checked once more: an expired or missing round is settled as lost and
// answers `expired`; any other failure leaves it pending and answers `pending`.
QCoro::Task<QString> settleFailedFinish(OwnerCheck check, WordRewardJournal& journal, QString slug,
                                        const IssuedRewardSession& session,
                                        std::exception_ptr failure, QString expired,
                                        QString pending);
// A recovered round is done with once confirmed or ended with a notice other than pending.
bool recoveredRoundDone(bool confirmed, const std::optional<QString>& notice);

} // namespace rounds
} // namespace tessaly::gamification
