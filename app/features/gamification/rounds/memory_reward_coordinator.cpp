/*
 * Takes a Memory board's turns through the journal to the cloud service and later retries boards
 * left unconfirmed. finish() replays the turns, journals them, sends them and then settles the
 * row; recover() reopens the pending rows and puts them through the same finish(). A scope
 * revision, read near the beginning of an operation, is handed down through its steps and checked
 * around the waits, so an account change stops the work before the next write.
 */
#include "app/features/gamification/rounds/memory_reward_coordinator.h"

#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/round_failures.h"
#include "app/features/gamification/rounds/round_recovery.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/features/memory/memory_timed_challenge.h"
#include "app/services/scope_changes.h"

namespace tessaly::gamification {

// Refuses an empty link at once, so the other methods use all three without checking.
MemoryRewardCoordinator::MemoryRewardCoordinator(QString studentSlug, Links links)
    : slug_(std::move(studentSlug)), links_(std::move(links)) {
    if (!links_.cloud || !links_.journal || !links_.scope)
        throw TessalyException(
            QStringLiteral("The Memory reward coordinator needs all its links."));
}

// Compares the revision on both sides of the wait, because the account can change while the scope
// is being read. If revision 5 turns into 6 during requireOwner(), the first test passes and the
// second throws kChanged.
QCoro::Task<void> MemoryRewardCoordinator::scopeCheck(QString owner, int revision) {
    if (!rounds::scopeSettledAt(revision))
        throw RewardStateError(kChanged);
    auto held = rounds::requireOwner(links_.scope, owner);
    co_await std::move(held);
    if (!rounds::scopeSettledAt(revision))
        throw RewardStateError(kChanged);
}

QCoro::Task<void> MemoryRewardCoordinator::record(MemoryRewardSession session, Json turns) {
    const auto self = shared_from_this();
    auto run = recordAt(session, turns, SessionScopeChanges::revision());
    co_await std::move(run);
}

// Journals the session and then the whole history so far, not just the newest turns. A scope check
// follows each write; a write already made is not undone when that check throws.
QCoro::Task<void> MemoryRewardCoordinator::recordAt(MemoryRewardSession session, Json turns,
                                                    int revision) {
    auto first = scopeCheck(session.ownerScope(), revision);
    co_await std::move(first);
    const memory::MemoryMoveHistory history(session.board(), turns);
    auto save = links_.journal->save(slug_, session);
    co_await std::move(save);
    auto afterSave = scopeCheck(session.ownerScope(), revision);
    co_await std::move(afterSave);
    auto snapshot =
        links_.journal->snapshot(slug_, session, history.turnsJson(), history.complete());
    co_await std::move(snapshot);
    auto afterSnapshot = scopeCheck(session.ownerScope(), revision);
    co_await std::move(afterSnapshot);
}

QCoro::Task<MemoryRewardResult> MemoryRewardCoordinator::finish(MemoryRewardSession session,
                                                                Json turns) {
    const auto self = shared_from_this();
    const int revision = SessionScopeChanges::revision();
    const memory::MemoryMoveHistory history(session.board(), turns);
    // Tested before the first wait, so an unfinished board throws without a journal write or a
    // request.
    if (!history.complete())
        throw RewardStateError(kFinishEvery);
    // The same replayed turns are journalled and sent, so a later recovery repeats the evidence of
    // this attempt.
    const Json replayed = history.turnsJson();
    auto recorded = recordAt(session, replayed, revision);
    co_await std::move(recorded);
    auto afterRecord = scopeCheck(session.ownerScope(), revision);
    co_await std::move(afterRecord);
    std::optional<MemoryRewardResult> result;
    // C++ does not allow co_await inside a catch handler, so the exception is kept and dealt with
    // after it.
    std::exception_ptr failure;
    try {
        auto send = links_.cloud->finishMemoryRewards(slug_, session, replayed);
        result.emplace(co_await std::move(send));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const rounds::RoundFailure f = rounds::classify(failure);
        if (f.service) {
            // If the account changed during the request, kChanged replaces the service's failure
            // and the row is not marked.
            auto checked = scopeCheck(session.ownerScope(), revision);
            co_await std::move(checked);
            // An expired or missing round is settled with -1, as lost. Other service failures
            // leave the row unsettled for recover() to try again.
            if (rounds::expiredOrMissing(f)) {
                auto mark = links_.journal->mark(slug_, session, QStringLiteral("settled"), -1);
                co_await std::move(mark);
            }
        }
        std::rethrow_exception(failure);
    }
    auto checked = scopeCheck(session.ownerScope(), revision);
    co_await std::move(checked);
    auto mark = links_.journal->mark(slug_, session, QStringLiteral("settled"), 1);
    co_await std::move(mark);
    MemoryRewardResult out = *result;
    co_return out;
}

QCoro::Task<void> MemoryRewardCoordinator::recover() {
    const auto self = shared_from_this();
    auto read = links_.scope();
    const std::optional<QString> owner = co_await std::move(read);
    // Read after the wait; with no owner, or a scope still changing, the pass is skipped without
    // an error.
    const int revision = SessionScopeChanges::revision();
    if (!owner || !rounds::scopeSettledAt(revision))
        co_return;
    const QString ownerScope = *owner;
    auto run = queueRecoveryPass(
        *links_.cloud, QStringLiteral("memory"), ownerScope, revision, slug_,
        [self, ownerScope, revision] { return self->recoverRows(ownerScope, revision); });
    co_await std::move(run);
}

QCoro::Task<void> MemoryRewardCoordinator::recoverRows(QString owner, int revision) {
    auto read = links_.journal->pending(owner, slug_);
    const QList<QVariantMap> rows = co_await std::move(read);
    for (const QVariantMap& row : rows) {
        try {
            auto first = scopeCheck(owner, revision);
            co_await std::move(first);
            // Unreadable text becomes an empty object, so the call below then gets level 0, no
            // pairs and no version.
            const Json stored =
                json::parse(row.value(QStringLiteral("session")).toString().toUtf8())
                    .value_or(Json::object());
            const auto objectAt = [&stored](const char* key) -> std::optional<Json> {
                if (stored.is_object() && stored.contains(key) && stored[key].is_object())
                    return stored[key];
                return std::nullopt;
            };
            const std::optional<QString> version =
                stored.contains("challengeVersion") && stored["challengeVersion"].is_string()
                    ? std::optional(json::toQString(stored["challengeVersion"]))
                    : std::nullopt;
            // Two faces make a pair: a stored board of 16 entries gives 8.
            const int pairs = stored.contains("board") && stored["board"].is_array()
                                  ? int(stored["board"].size() / 2)
                                  : 0;
            // Hands the stored document back under its journalled session id, much as a saved
            // board is resumed, so finish() gets a session that was verified again.
            auto start = links_.cloud->startMemoryRewards(
                slug_, objectAt("arcadeStage"), json::toQString(stored.value("cardMode", Json())),
                version, json::asWhole<int>(stored.value("level", Json(0))).value_or(0),
                objectAt("nativeContent"), pairs, owner,
                row.value(QStringLiteral("session_id")).toString(), stored);
            const MemoryRewardSession session = co_await std::move(start);
            auto second = scopeCheck(owner, revision);
            co_await std::move(second);
            const Json turns = json::parse(row.value(QStringLiteral("moves")).toString().toUtf8())
                                   .value_or(Json::array());
            auto finished = finish(session, turns);
            co_await std::move(finished);
        } catch (...) {
            // A round that is gone does not hold up the others. Another failure ends the pass and
            // leaves the remaining rows for a later one.
            if (rounds::expiredOrMissing(rounds::classify(std::current_exception())))
                continue;
            co_return;
        }
    }
}

} // namespace tessaly::gamification
