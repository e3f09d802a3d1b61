/*
 * Takes a learner's word round from the request to its settlement. A round is first prepared,
 * which fixes the reward owner, obtains a session and journals it; moves then go to the journal,
 * and finishing marks the round complete, sends the evidence and marks it settled. Between these
 * steps the owner is checked again, because the signed-in account can change during any wait.
 * Recording and restoring throw without a session, while finishing returns quietly. Recovery
 * repeats preparing and finishing on a fresh coordinator for each pending row, so the round on
 * screen keeps its own state.
 */
#include "app/features/gamification/rounds/word_reward_coordinator.h"

#include "app/core/detach.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/round_failures.h"
#include "app/features/gamification/rounds/round_recovery.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/services/scope_changes.h"

#include <QLocale>

namespace tessaly::gamification {

namespace {

// Service codes that turn a stage round into local practice with a notice; other codes go on to
// the later cases in prepare.
const QSet<QString> kWordStageCodes{
    QStringLiteral("OFFLINE_AUTHORITATIVE"), QStringLiteral("REWARDS_STAGE_LOCKED"),
    QStringLiteral("REWARDS_TRACK_UNAVAILABLE"), QStringLiteral("REWARDS_UPDATE_REQUIRED")};

} // namespace

WordRewardCoordinator::WordRewardCoordinator(QString studentSlug, Links links,
                                             std::optional<Json> arcadeStage,
                                             std::optional<Json> nativeContent,
                                             SessionIssued onRewardSessionIssued)
    : slug_(std::move(studentSlug)), links_(std::move(links)), arcadeStage_(std::move(arcadeStage)),
      nativeContent_(std::move(nativeContent)), onIssued_(std::move(onRewardSessionIssued)) {
    // An empty scope function tests false like a null pointer, so later steps use all four links
    // without checking. The issued callback is optional and is tested where it is called.
    if (!links_.cloud || !links_.accounts || !links_.journal || !links_.scope)
        throw TessalyException(QStringLiteral("The word reward coordinator needs all its links."));
}

RewardScopeReader scopeHeldAt(RewardScopeReader reader, int revision) {
    // This lambda is a coroutine, and its captures live in the closure, not in the coroutine's
    // frame: the returned reader must outlive each task it starts.
    return [reader = std::move(reader), revision]() -> QCoro::Task<std::optional<QString>> {
        if (!rounds::scopeSettledAt(revision))
            co_return std::nullopt;
        auto inner = reader();
        std::optional<QString> scope = co_await std::move(inner);
        if (!rounds::scopeSettledAt(revision))
            co_return std::nullopt;
        co_return scope;
    };
}

QCoro::Task<void> WordRewardCoordinator::check() {
    // Without new rewards no owner was fixed, so there is nothing to compare. The flag is set in
    // prepare and not cleared again.
    if (!newRewards_)
        co_return;
    auto held = rounds::requireOwner(links_.scope, rewardOwner_);
    co_await std::move(held);
}

QCoro::Task<void> WordRewardCoordinator::prepare(QString sessionId, Json selection,
                                                 bool alreadyStarted, bool wasNewScheme,
                                                 std::optional<QString> previousOwnerScope) {
    // Kept in the coroutine's frame, so the coordinator lives on if its last outside holder lets
    // go while a step is suspended.
    const auto self = shared_from_this();
    // Cleared before anything can fail, so that a later finish cannot send the session of an
    // earlier round.
    session_.reset();
    result_.reset();
    rewardNotice_.reset();
    if (slug_ == kGuest)
        co_return;
    auto readScope = links_.scope();
    const std::optional<QString> owner = co_await std::move(readScope);
    auto readState = links_.accounts->read(slug_, owner);
    const std::optional<RewardAccountState> state = co_await std::move(readState);
    // Account state or an earlier start under the new scheme is enough. With neither, prepare
    // returns without a session and without an error.
    if (state || wasNewScheme)
        newRewards_ = true;
    if (!newRewards_)
        co_return;
    // Must come before the comparison below and the uses of the snapshot: from here on both owner
    // and snapshot are present.
    if (!owner || !state || !state->snapshot || state->scopeMismatch)
        throw RewardStateError(kRefresh);
    // A round resumed without a recorded scope fails here too, since an empty optional never
    // equals a present owner.
    if (wasNewScheme && previousOwnerScope != owner)
        throw RewardStateError(kOtherAccount);
    rewardOwner_ = owner;
    arcadeXp_ = state->snapshot->arcadeXp();
    const bool canEarn = state->snapshot->canEarn();
    // The intent is the selection together with stage and content. The journal answers with the id
    // first stored for it: if a start with id "a" was not acknowledged, asking again with "b"
    // continues as "a", so a repeated start does not open a second round.
    if (!alreadyStarted && canEarn) {
        Json intent = selection;
        if (arcadeStage_)
            intent["arcadeStage"] = *arcadeStage_;
        if (nativeContent_)
            intent["nativeContent"] = *nativeContent_;
        auto chosen = links_.journal->startIntent(*owner, slug_, intent, sessionId);
        sessionId = co_await std::move(chosen);
        auto checked = check();
        co_await std::move(checked);
    }
    auto readRow = links_.journal->row(*owner, slug_, sessionId);
    const std::optional<QVariantMap> row = co_await std::move(readRow);
    // A stored row lets the round go on even when the learner cannot earn now; without one, a
    // resumed round or a learner who cannot earn gets practice only.
    if (!row && (alreadyStarted || !canEarn)) {
        rewardNotice_ = kNoSession;
        co_return;
    }
    std::optional<Json> stored;
    if (row)
        stored = json::parse(row->value(QStringLiteral("session")).toString().toUtf8());
    std::optional<WordRewardSession> issued;
    // Carried out of the handler because co_await is not allowed inside a catch block, and the
    // cases below have to wait for check.
    std::exception_ptr failure;
    try {
        auto start = links_.cloud->startWordRewards(slug_, arcadeStage_, nativeContent_, owner,
                                                    sessionId, stored, selection);
        issued.emplace(co_await std::move(start));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const rounds::RoundFailure f = rounds::classify(failure);
        // Only stage rounds become offline practice. A network failure of a round without a stage
        // matches none of the cases and is thrown again at the end.
        if (f.network && arcadeStage_) {
            auto checked = check();
            co_await std::move(checked);
            rewardNotice_ = kOfflineStage;
            co_return;
        }
        if (f.service && arcadeStage_ && f.code && kWordStageCodes.contains(*f.code)) {
            auto checked = check();
            co_await std::move(checked);
            rewardNotice_ = kStageLocked;
            co_return;
        }
        // For this content version a bare 400 or 404 also means that the selection is not
        // approved; with other content the same status is rethrown unless the code says so.
        const bool quandraContent =
            selection.is_object() && selection.value("contentVersion", "") == "arcade-quandra-v1";
        if (f.service && (f.code == QLatin1String("REWARDS_CONTENT_UNAVAILABLE") ||
                          (quandraContent && (f.status == 400 || f.status == 404)))) {
            rewardNotice_ = kNotApproved;
            co_return;
        }
        std::rethrow_exception(failure);
    }
    session_ = issued;
    // The scope may have changed while the service answered, so it is read again before the
    // session reaches the journal.
    auto again = links_.scope();
    const std::optional<QString> now = co_await std::move(again);
    if (now != owner)
        throw RewardStateError(kChanged);
    auto save = links_.journal->save(slug_, *session_);
    co_await std::move(save);
    // Told only after the save, so the callback hears of a session that the journal already holds.
    if (onIssued_) {
        auto told = onIssued_(*session_);
        co_await std::move(told);
    }
    auto checked = check();
    co_await std::move(checked);
}

QCoro::Task<void> WordRewardCoordinator::acknowledgeStart() {
    const auto self = shared_from_this();
    if (!session_)
        co_return;
    auto checked = check();
    co_await std::move(checked);
    const QString owner = session_->ownerScope();
    const QString id = session_->id();
    // Once the intent is gone, the same selection can start a new round under a new id.
    auto forget = links_.journal->acknowledgeStart(owner, slug_, id);
    co_await std::move(forget);
}

QCoro::Task<void> WordRewardCoordinator::record(int index, Json move) {
    const auto self = shared_from_this();
    if (!session_)
        throw RewardStateError(rounds::kMissingSession);
    // A copy, so that a prepare that runs during the waits cannot exchange the session under this
    // move.
    const WordRewardSession session = *session_;
    auto journalled = rounds::journalMove([self] { return self->check(); }, *links_.journal, slug_,
                                          session, index, std::move(move));
    co_await std::move(journalled);
}

QCoro::Task<Json> WordRewardCoordinator::restore() {
    const auto self = shared_from_this();
    if (!session_)
        throw RewardStateError(rounds::kMissingSession);
    const WordRewardSession session = *session_;
    auto read =
        rounds::journalledMoves([self] { return self->check(); }, *links_.journal, slug_, session);
    Json moves = co_await std::move(read);
    co_return moves;
}

QCoro::Task<void> WordRewardCoordinator::finish() {
    const auto self = shared_from_this();
    if (!session_)
        co_return;
    const WordRewardSession session = *session_;
    auto before = check();
    co_await std::move(before);
    auto read = restore();
    const Json moves = co_await std::move(read);
    // A bee round needs one move for each word: nine moves for ten words throw here, before the
    // round is marked complete.
    if (session.game() == QLatin1String("bee") && moves.size() != session.words().size())
        throw RewardStateError(kFinishEvery);
    const Json evidence = session.evidence(moves);
    // Marked before the evidence is sent: if sending fails or the app stops, the row is complete
    // but not settled, which is what recovery looks for.
    auto complete = links_.journal->mark(slug_, session, QStringLiteral("complete"), 1);
    co_await std::move(complete);
    auto forget = acknowledgeStart();
    co_await std::move(forget);
    std::optional<WordRewardResult> confirmed;
    std::exception_ptr failure;
    try {
        auto send = links_.cloud->finishWordRewards(slug_, session, evidence);
        confirmed.emplace(co_await std::move(send));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // If the account changed during the send, this throws before the result is shown or the
        // row is marked settled, so the row stays pending for recovery.
        auto checked = check();
        co_await std::move(checked);
        result_ = confirmed;
        arcadeXp_ = confirmed->rewardAccount().arcadeXp();
        auto settled = links_.journal->mark(slug_, session, QStringLiteral("settled"), 1);
        co_await std::move(settled);
        rewardNotice_.reset();
        co_return;
    }
    // The result stays empty on this path; the notice that comes back is what the label then
    // shows.
    auto settled = rounds::settleFailedFinish([self] { return self->check(); }, *links_.journal,
                                              slug_, session, failure, kExpired, kPending);
    rewardNotice_ = co_await std::move(settled);
}

QString WordRewardCoordinator::resultLabel() const {
    if (!result_)
        return rewardNotice_.value_or(QStringLiteral("Practice result saved"));
    // Units are thousandths: 2500 gives "2.5". A whole amount such as 3000 prints as "3" and gets
    // ".0" added below.
    QString razur = QString::number(double(result_->razurUnits()) / 1000.0, 'g',
                                    QLocale::FloatingPointShortest);
    if (!razur.contains(QLatin1Char('.')))
        razur += QStringLiteral(".0");
    return QString::number(result_->xp()) + QStringLiteral(" XP \u00b7 ") + razur +
           QStringLiteral(" Razur");
}

QCoro::Task<void> WordRewardCoordinator::recover() {
    const auto self = shared_from_this();
    if (slug_ == kGuest)
        co_return;
    // The function handed to the queue holds the coordinator, so a background recovery can outlast
    // the screen that asked for it.
    auto run = recoverPendingRounds(*links_.cloud, links_.scope, QStringLiteral("word"), slug_,
                                    [self](QString owner, int revision) {
                                        return self->recoverRows(std::move(owner), revision);
                                    });
    co_await std::move(run);
}

QCoro::Task<void> WordRewardCoordinator::recoverRows(QString owner, int revision) {
    const auto self = shared_from_this();
    // This method is no coroutine, so its own pointer ends on return; the settler's copy keeps the
    // coordinator alive through the pass.
    return settlePendingRounds(*links_.journal, std::move(owner), slug_, revision, links_.scope,
                               [self](JournalledRound round, RewardScopeReader scope) {
                                   return self->settleAgain(std::move(round), std::move(scope));
                               });
}

QCoro::Task<bool> WordRewardCoordinator::settleAgain(JournalledRound round,
                                                     RewardScopeReader scope) {
    const auto self = shared_from_this();
    // Only the scope reader is exchanged, for the one that answers nothing once the revision has
    // moved.
    Links links = links_;
    links.scope = std::move(scope);
    auto fresh = std::make_shared<WordRewardCoordinator>(slug_, links, round.arcadeStage,
                                                         round.nativeContent);
    // The two true flags say already started and new scheme: no new intent is stored, the recorded
    // scope must equal the current owner, and a missing row ends in a notice rather than a new
    // session.
    auto prepared = fresh->prepare(round.sessionId, round.selection, true, true, round.ownerScope);
    co_await std::move(prepared);
    auto finished = fresh->finish();
    co_await std::move(finished);
    co_return rounds::recoveredRoundDone(fresh->result_.has_value(), fresh->rewardNotice_);
}

void WordRewardCoordinator::recoverInBackground() {
    async::detach(QStringLiteral("rewards.word.recover"), recover());
}

} // namespace tessaly::gamification
