/*
 * Runs the reward side of a mission round. Preparing binds the round to the current owner, obtains
 * a session from the cloud and journals it; responses are then journalled one at a time, and
 * finishing sends the whole set and marks the journal row. The owner is checked again around
 * awaits, because the account may change while a coroutine is suspended. Some failures become
 * notices, others are thrown to the caller. Recovery runs the same prepare and finish on a
 * separate instance for each journalled round it is given.
 */
#include "app/features/gamification/rounds/arcade_reward_service.h"

#include "app/core/detach.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/round_failures.h"
#include "app/features/gamification/rounds/round_recovery.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/services/scope_changes.h"

namespace tessaly::gamification {

namespace {

using C = WordRewardCoordinator; // the shared texts

// Service codes answered with the stage-locked notice, and only when the mission has an arcade
// stage.
const QSet<QString> kStageCodes{
    QStringLiteral("OFFLINE_AUTHORITATIVE"), QStringLiteral("REWARDS_STAGE_LOCKED"),
    QStringLiteral("REWARDS_TRACK_UNAVAILABLE"), QStringLiteral("REWARDS_UPDATE_REQUIRED")};
// These codes, like a 404 not caught by the stage branch, lead to the not-approved notice with or
// without an arcade stage.
const QSet<QString> kNotApprovedCodes{QStringLiteral("REWARDS_CONTENT_UNAVAILABLE"),
                                      QStringLiteral("REWARDS_NOT_ENABLED"),
                                      QStringLiteral("REWARDS_ACTION_UNAVAILABLE")};

} // namespace

ArcadeRewardService::ArcadeRewardService(QString studentSlug, Links links,
                                         std::optional<Json> arcadeStage,
                                         std::optional<Json> nativeContent,
                                         SessionIssued onRewardSessionIssued)
    : slug_(std::move(studentSlug)), links_(std::move(links)), arcadeStage_(std::move(arcadeStage)),
      nativeContent_(std::move(nativeContent)), onIssued_(std::move(onRewardSessionIssued)) {
    if (!links_.cloud || !links_.accounts || !links_.journal || !links_.scope)
        throw TessalyException(QStringLiteral("The mission reward service needs all its links."));
}

// Before a round is active there is no owner to hold to, so this passes; afterwards it throws when
// the current scope differs from roundOwner_.
QCoro::Task<void> ArcadeRewardService::check() {
    if (!active_)
        co_return;
    auto held = rounds::requireOwner(links_.scope, roundOwner_);
    co_await std::move(held);
}

QCoro::Task<void> ArcadeRewardService::prepare(QString requestId, Json selection,
                                               bool alreadyStarted,
                                               std::optional<QString> previousOwnerScope,
                                               bool wasNewScheme) {
    const auto self = shared_from_this();
    session_.reset();
    result_.reset();
    notice_.reset();
    if (slug_ == C::kGuest)
        co_return;
    auto readScope = links_.scope();
    const std::optional<QString> owner = co_await std::move(readScope);
    auto readState = links_.accounts->read(slug_, owner);
    const std::optional<RewardAccountState> state = co_await std::move(readState);
    // No reward account and no earlier reward round means play without rewards. Once set, active_
    // is never cleared, so a later prepare with a missing state falls through to the error below.
    if (!state && !wasNewScheme && !active_)
        co_return;
    active_ = true;
    if (!owner || !state || state->scopeMismatch || !state->snapshot)
        throw RewardStateError(C::kRefresh);
    if (wasNewScheme && previousOwnerScope != owner)
        throw RewardStateError(C::kOtherAccount);
    roundOwner_ = owner;
    auto readRow = links_.journal->row(*owner, slug_, requestId);
    const std::optional<QVariantMap> row = co_await std::move(readRow);
    // A journalled round may resume even if the account can no longer earn; canEarn() counts only
    // when there is no row. A round that had already started without a row gets no session.
    if (!row && (alreadyStarted || !state->snapshot->canEarn())) {
        notice_ = C::kNoSession;
        co_return;
    }
    std::optional<Json> stored;
    if (row)
        stored = json::parse(row->value(QStringLiteral("session")).toString().toUtf8());
    std::optional<ArcadeRewardSession> issued;
    std::exception_ptr failure;
    try {
        auto start = links_.cloud->startMissionRewards(slug_, arcadeStage_, nativeContent_, owner,
                                                       requestId, stored, selection);
        issued.emplace(co_await std::move(start));
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled outside the catch block because co_await is not allowed inside a handler.
    if (failure) {
        const rounds::RoundFailure f = rounds::classify(failure);
        // The owner check comes before the notice, so a changed account throws and is not shown as
        // offline play. Without an arcade stage a network failure is rethrown at the end.
        if (f.network && arcadeStage_) {
            auto checked = check();
            co_await std::move(checked);
            notice_ = C::kOfflineStage;
            co_return;
        }
        if (f.service && arcadeStage_ && f.code && kStageCodes.contains(*f.code)) {
            auto checked = check();
            co_await std::move(checked);
            notice_ = C::kStageLocked;
            co_return;
        }
        if (f.service && ((f.code && kNotApprovedCodes.contains(*f.code)) || f.status == 404)) {
            notice_ = C::kNotApproved;
            co_return;
        }
        std::rethrow_exception(failure);
    }
    session_ = issued;
    // The scope is read again before saving, so a session issued for one owner is not journalled
    // when the account changed during the request.
    auto again = links_.scope();
    const std::optional<QString> now = co_await std::move(again);
    if (now != owner)
        throw RewardStateError(C::kChanged);
    auto save = links_.journal->save(slug_, *session_);
    co_await std::move(save);
    // The callback runs after the save, so whoever is told of the session can count on the save
    // having finished.
    if (onIssued_) {
        auto told = onIssued_(*session_);
        co_await std::move(told);
    }
    auto checked = check();
    co_await std::move(checked);
}

QCoro::Task<void> ArcadeRewardService::record(int index, Json response) {
    const auto self = shared_from_this();
    if (!session_)
        throw RewardStateError(rounds::kMissingSession);
    // A copy in the coroutine frame: prepare can reset session_ while this is suspended, and the
    // journal helper holds the session by reference.
    const ArcadeRewardSession session = *session_;
    auto journalled = rounds::journalMove([self] { return self->check(); }, *links_.journal, slug_,
                                          session, index, std::move(response));
    co_await std::move(journalled);
}

QCoro::Task<Json> ArcadeRewardService::restore() {
    const auto self = shared_from_this();
    if (!session_)
        throw RewardStateError(rounds::kMissingSession);
    const ArcadeRewardSession session = *session_;
    auto read =
        rounds::journalledMoves([self] { return self->check(); }, *links_.journal, slug_, session);
    Json moves = co_await std::move(read);
    co_return moves;
}

QCoro::Task<void> ArcadeRewardService::finish() {
    const auto self = shared_from_this();
    if (!session_)
        co_return;
    const ArcadeRewardSession session = *session_;
    auto before = check();
    co_await std::move(before);
    auto read = restore();
    const Json responses = co_await std::move(read);
    // The count must match the eight issued trials; with seven responses the finish throws before
    // anything is marked or sent.
    if (responses.size() != 8)
        throw RewardStateError(kEightResponses);
    // Marked before the request, so the journal already shows the round as complete if the send
    // fails.
    auto complete = links_.journal->mark(slug_, session, QStringLiteral("complete"), 1);
    co_await std::move(complete);
    std::optional<ArcadeRewardResult> confirmed;
    std::exception_ptr failure;
    try {
        auto send =
            links_.cloud->finishMissionRewards(slug_, session, Json{{"responses", responses}});
        confirmed.emplace(co_await std::move(send));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        result_ = confirmed;
        auto checked = check();
        co_await std::move(checked);
        // Reached only after a confirmed result and an owner check; the value is 1 here, while
        // settleFailedFinish writes -1 for a lost round.
        auto settled = links_.journal->mark(slug_, session, QStringLiteral("settled"), 1);
        co_await std::move(settled);
        notice_.reset();
        co_return;
    }
    auto settled = rounds::settleFailedFinish([self] { return self->check(); }, *links_.journal,
                                              slug_, session, failure, C::kExpired, C::kPending);
    notice_ = co_await std::move(settled);
}

QCoro::Task<void> ArcadeRewardService::recover() {
    const auto self = shared_from_this();
    if (slug_ == C::kGuest)
        co_return;
    auto run = recoverPendingRounds(*links_.cloud, links_.scope, QStringLiteral("mission"), slug_,
                                    [self](QString owner, int revision) {
                                        return self->recoverRows(std::move(owner), revision);
                                    });
    co_await std::move(run);
}

QCoro::Task<void> ArcadeRewardService::recoverRows(QString owner, int revision) {
    const auto self = shared_from_this();
    return settlePendingRounds(*links_.journal, std::move(owner), slug_, revision, links_.scope,
                               [self](JournalledRound round, RewardScopeReader scope) {
                                   return self->settleAgain(std::move(round), std::move(scope));
                               });
}

QCoro::Task<bool> ArcadeRewardService::settleAgain(JournalledRound round, RewardScopeReader scope) {
    const auto self = shared_from_this();
    // A fresh instance does the work, so the live round's session_, result_ and notice_ stay
    // untouched. It reads the owner through the scope reader handed in and gets no issue callback.
    Links links = links_;
    links.scope = std::move(scope);
    auto fresh =
        std::make_shared<ArcadeRewardService>(slug_, links, round.arcadeStage, round.nativeContent);
    // alreadyStarted is true, so a missing journal row cannot begin a new mission; wasNewScheme
    // makes prepare compare ownerScope with the current owner.
    auto prepared = fresh->prepare(round.sessionId, round.selection, true, round.ownerScope, true);
    co_await std::move(prepared);
    auto finished = fresh->finish();
    co_await std::move(finished);
    co_return rounds::recoveredRoundDone(fresh->result_.has_value(), fresh->notice_);
}

void ArcadeRewardService::recoverInBackground() {
    async::detach(QStringLiteral("rewards.mission.recover"), recover());
}

} // namespace tessaly::gamification
