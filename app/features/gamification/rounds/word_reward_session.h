#pragma once

#include "app/features/gamification/rounds/issued_reward_session.h"

namespace tessaly::gamification {

// An issued word round of the spelling bee or the word game, checked against the account and
// the selection it was asked for.
class WordRewardSession : public IssuedRewardSession {
public:
    static inline const QString kUnverified =
        QStringLiteral("The issued word round could not be verified.");
    static inline const QString kInvalidWord = QStringLiteral("Invalid issued word.");
    static inline const QString kContentChanged = QStringLiteral("The issued content changed.");
    static inline const QString kInvalidStage = QStringLiteral("Invalid stage evidence");
    static inline const QString kFinishTen = QStringLiteral("Finish all ten words.");

    // Fails with RewardFormatError and one of the texts above; keeps nothing of a refused one.
    static WordRewardSession parse(const Json& json, const RewardAccountSnapshot& account,
                                   const QString& ownerScope, const Json& selection,
                                   const QString& requestId);

    // The issued selection's "game": "bee" or "quandra".
    QString game() const;
    bool quandraStage() const;
    Json words() const;
    int maximumMoves() const override;
    // The finish evidence of the journalled moves; a stage fails with kInvalidStage or
    // kFinishTen.
    Json evidence(const Json& moves) const;

private:
    using IssuedRewardSession::IssuedRewardSession;
};

// A verified finish answer of a word round.
class WordRewardResult : public RoundRewardResult {
public:
    static inline const QString kUnverified =
        QStringLiteral("The word reward receipt could not be verified.");

    static WordRewardResult parse(const Json& json, const RewardAccountSnapshot& account,
                                  const WordRewardSession& session, const QString& studentSlug);

private:
    using RoundRewardResult::RoundRewardResult;
};

} // namespace tessaly::gamification
