/*
 * Wraps a checked board document and a checked finish receipt. Their constructors are not public,
 * so parse() is the way to get either from JSON, and holding one means its checks passed. The
 * session goes into the result's parse(), which needs its challenge to check a timed receipt.
 */
#pragma once

#include "app/features/gamification/rounds/issued_reward_session.h"
#include "app/features/memory/memory_timed_challenge.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace tessaly::gamification {

// An issued Daroru Vera board, plain or timed, checked against the account and the request.
class MemoryRewardSession : public IssuedRewardSession {
public:
    static inline const QString kUnexpectedTimed =
        QStringLiteral("Unexpected timed Memory session");
    static inline const QString kInvalidTimedSession =
        QStringLiteral("Invalid timed Memory session");
    static inline const QString kInvalidTimedBoard = QStringLiteral("Invalid timed Memory board");
    static inline const QString kUnverified =
        QStringLiteral("The reward board could not be verified.");

    // The card mode, challenge version, level, pairs and session id are what was asked for, and
    // the document must agree with them. No challenge version means an untimed board.
    static MemoryRewardSession parse(const Json& json, const RewardAccountSnapshot& account,
                                     const QString& cardMode,
                                     const std::optional<QString>& challengeVersion, int level,
                                     const QString& ownerScope, int pairs,
                                     const QString& sessionId);

    // One face number per card; equal numbers form a pair.
    QList<int> board() const;
    // This and challenge() are none for an untimed board.
    std::optional<QStringList> symbols() const;
    std::optional<memory::MemoryTimedChallenge> challenge() const;
    // The same bound limits the moves of a timed receipt.
    int maximumMoves() const override { return 4096; }

private:
    using IssuedRewardSession::IssuedRewardSession;
};

class MemoryRewardResult : public RoundRewardResult {
public:
    static inline const QString kUnverified =
        QStringLiteral("The Memory reward receipt could not be verified.");

    static MemoryRewardResult parse(const Json& json, const RewardAccountSnapshot& account,
                                    const MemoryRewardSession& session, const QString& studentSlug);

    // The timed board's play time; none for an untimed board.
    const std::optional<qint64>& elapsedMs() const { return elapsedMs_; }

private:
    MemoryRewardResult(std::optional<qint64> elapsed, Json receipt, RewardAccountSnapshot account)
        : RoundRewardResult(std::move(receipt), std::move(account)), elapsedMs_(elapsed) {}
    std::optional<qint64> elapsedMs_;
};

} // namespace tessaly::gamification
