// The player sync of the arcade cloud service: the background pass, binding, the outbox's
// upload in batches, the merge of the cloud's record, family players, and the creation and
// deletion of a personal player.

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/services/scope_changes.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>

namespace tessaly::arcade {

namespace {

// watchPlayer, refreshWatched and _syncPlayerRequest return early for this slug, as they do for an
// empty one, so the guest gets no watcher and no cloud request from them.
const QString kGuestSlug = QStringLiteral("arcade_guest");
// A family player's slug is this prefix plus the id of its arcade_players row, so row 12 is
// "arcade_player:12". The prefix decides what uploadPlayer sends to resolve and keeps family
// players out of the move to a rewards account after a 426. Bindings are stored under the full
// slug, so a changed prefix would no longer match them.
const QString kFamilySlugPrefix = QStringLiteral("arcade_player:");
// Together with status 426 this code makes _syncPlayer move a learner to its rewards account. On a
// failure that reaches _syncPlayerRequest it selects the upgradeRequired status and keeps the
// learner out of the dirty list.
const QString kMovedCode = QStringLiteral("REWARDS_UPGRADE_REQUIRED");

// Answers without suspending, so it can be asked inside a database write. createPersonalPlayer
// pairs it with the scope revision: the revision shows a change that already happened, this one a
// change still under way.
bool sessionSteady() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

QString playerPath(const QString& remoteId) {
    return QStringLiteral("/players/") + api::pathSegment(remoteId);
}

// The type is found by rethrowing, so the error must not be null. The returned pointer points into
// holder and is good only as long as the caller keeps holder alive and unassigned. Any other kind
// of exception gives nullptr.
const ArcadeCloudException* cloudFailure(const std::exception_ptr& error,
                                         std::optional<ArcadeCloudException>& holder) {
    try {
        std::rethrow_exception(error);
    } catch (const ArcadeCloudException& e) {
        holder = e;
        return &*holder;
    } catch (...) {
        return nullptr;
    }
}

// Serves as the id of a delete operation and as the cloud_id of a family row that has none yet.
QString newOperationId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

// ---- the background pass ----------------------------------------------------------------------

async::OwnedTask ArcadeCloudService::localChange(QString learner) {
    // Queues the learner for the next pass instead of syncing at once. The change itself is not
    // passed along; the pass later reads what is pending from the database.
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    // With no session there is nowhere to send the change. A learner whose sync is in flight is
    // not queued here either, and the timer is left as it is.
    if (!session || inFlight_.contains(learner))
        co_return;
    if (!dirty_.contains(learner))
        dirty_.append(learner);
    // Starting the timer again at each change lets a burst of changes end in one pass, counted
    // from the last of them.
    localChangeTimer_.start(deps_.localChangeDelay);
}

// One pass has up to three stages: players with pending rounds in the three journals, then dirty
// players and those in the outbox, and, with refreshRemote, the watched players. A call made while
// another pass runs, or while the app is paused, returns at once and does not wait for it.
QCoro::Task<void> ArcadeCloudService::syncTracked(bool refreshRemote) {
    if (paused_ || passRunning_)
        co_return;
    // Set before the first co_await, so a pass started while this one is suspended sees it and
    // leaves.
    passRunning_ = true;
    try {
        auto current = _session();
        const std::optional<ArcadeCloudSession> session = co_await std::move(current);
        if (session) {
            // Players tracked under another account are dropped before anything is refreshed.
            // erase hands back the next iterator, so the loop does not step past an entry.
            for (auto it = tracked_.begin(); it != tracked_.end();)
                it = it->sameAccount(session) ? std::next(it) : tracked_.erase(it);
            const QString scopeKey = session->rewardsScopeKey();
            QStringList rounds;
            for (gamification::WordRewardJournal* journal :
                 {&missionJournal(), &wordJournal(), &memoryJournal()}) {
                auto read = journal->pendingPlayers(scopeKey);
                const QStringList players = co_await std::move(read);
                for (const QString& player : players)
                    if (!rounds.contains(player))
                        rounds.append(player);
            }
            // Set when the account changes midway. It ends the current stage and skips the later
            // ones, since the scope and session they would use were read for the earlier account.
            bool stop = false;
            // A learner can have pending rounds and outbox rows at the same time. Remembering who
            // was synced keeps the second stage from syncing that learner again.
            QSet<QString> synced;
            for (const QString& learner : rounds) {
                // Each sync suspends, and the account can change meanwhile, so the session is
                // compared again before every player and not just once for the pass.
                auto same = unchanged(*session);
                if (!co_await std::move(same)) {
                    stop = true;
                    break;
                }
                auto sync = _syncPlayerRequest(learner, true);
                co_await std::move(sync);
                synced.insert(learner);
            }
            if (!stop) {
                auto queued =
                    cloudDatabase().outboxPlayers(QStringLiteral("parent:") + session->accountId,
                                                  QStringLiteral("tenant:") + session->tenantId);
                const QStringList outbox = co_await std::move(queued);
                // The list is copied and emptied before the loop. A learner queued while the loop
                // is suspended lands in the fresh list and waits for the next pass, and
                // _syncPlayerRequest can put a failed learner back without it being cleared
                // afterwards.
                QStringList candidates = dirty_;
                dirty_.clear();
                // Dirty learners come first and duplicates are left out: dirty a, b with outbox b,
                // c gives a, b, c.
                for (const QString& slug : outbox)
                    if (!candidates.contains(slug))
                        candidates.append(slug);
                for (const QString& learner : candidates) {
                    auto same = unchanged(*session);
                    if (!co_await std::move(same)) {
                        stop = true;
                        break;
                    }
                    if (synced.contains(learner))
                        continue;
                    auto sync = _syncPlayerRequest(learner, true);
                    co_await std::move(sync);
                    synced.insert(learner);
                }
            }
            if (!stop && refreshRemote) {
                // The keys are copied because tracked_ can change while a refresh is suspended,
                // which would upset a loop over the container itself.
                const QStringList watched = tracked_.keys();
                for (const QString& slug : watched) {
                    auto same = unchanged(*session);
                    if (!co_await std::move(same))
                        break;
                    // The copied key may be stale by now: the watch may have ended, or a failed
                    // sync may have removed the player. Such players are passed over.
                    const auto it = tracked_.constFind(slug);
                    if (it == tracked_.constEnd() || !it->sameAccount(session))
                        continue;
                    auto refresh = refreshWatched(slug);
                    co_await std::move(refresh);
                }
            }
        }
    } catch (...) {
        // A pass never fails; the next change, tick or return to the foreground starts another.
        debugLog(QStringLiteral("[arcade-cloud] pass ended: ") +
                 logErrorText(std::current_exception()));
    }
    // Reached after a failure too, because the handler above swallows it. If the flag stayed set,
    // later passes would return at their first check.
    passRunning_ = false;
}

async::OwnedTask ArcadeCloudService::runPass(bool refreshRemote) {
    auto pass = syncTracked(refreshRemote);
    co_await std::move(pass);
}

// The paused state holds back passes and watched refreshes, while a sync asked for through
// syncPlayer still runs.
void ArcadeCloudService::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // A desktop window that only lost the focus is still in use, as the player watch holds.
    const bool paused = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    // Worked out before paused_ is overwritten. Only the step out of hidden or suspended starts a
    // pass; going from inactive to active starts none.
    const bool resumed = paused_ && !paused;
    paused_ = paused;
    if (resumed)
        async::detach(QStringLiteral("arcade-cloud.pass"), runPass(true));
}

// Returns the function that ends this watch. Each call gets its own token, and the player stays
// tracked until the last token is released: with tokens 1 and 2 registered, releasing 1 leaves the
// set at {2}, and releasing 2 removes the watcher entry and the tracking.
QCoro::Task<std::function<void()>> ArcadeCloudService::watchPlayer(QString slug) {
    slug = slug.trimmed();
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    // The caller still gets a function it can call, one that does nothing, so it needs no special
    // case for a missing session or the guest.
    if (!session || slug.isEmpty() || slug == kGuestSlug)
        co_return [] {};
    auto& set = watchers_[slug];
    if (!set)
        set = std::make_shared<QSet<quint64>>();
    const quint64 token = ++nextWatcher_;
    set->insert(token);
    tracked_.insert(slug, *session);
    // The release function may be called after the service is gone, so it keeps only a weak
    // reference to the token set and a guarded pointer to the service, and does nothing once
    // either has expired.
    std::weak_ptr<QSet<quint64>> registered = set;
    QPointer<ArcadeCloudService> self(this);
    co_return [self, slug, token, registered] {
        const auto held = registered.lock();
        // remove returns false for a token that is already gone, so a second call of the same
        // release function has no effect.
        if (!held || !held->remove(token) || !held->isEmpty() || !self)
            return;
        const auto it = self->watchers_.constFind(slug);
        // The slug may have been given a new token set in the meantime. Comparing the pointers
        // keeps an old release from ending the newer watch.
        if (it != self->watchers_.constEnd() && *it == held) {
            self->watchers_.remove(slug);
            self->tracked_.remove(slug);
        }
    };
}

async::OwnedTask ArcadeCloudService::refreshPlayer(QString slug) {
    auto refresh = refreshWatched(std::move(slug));
    co_await std::move(refresh);
}

// Brings a player up to date at most once in 30 seconds for a given session and slug. The time is
// recorded only after a sync that returned a remote id, so a failed refresh does not hold up the
// next attempt.
QCoro::Task<void> ArcadeCloudService::refreshWatched(QString slug) {
    slug = slug.trimmed();
    if (paused_ || slug.isEmpty() || slug == kGuestSlug)
        co_return;
    try {
        auto current = _session();
        const std::optional<ArcadeCloudSession> session = co_await std::move(current);
        if (!session)
            co_return;
        // A player with no recorded refresh gets a date in 2000, which makes the first refresh
        // pass the interval check below.
        const QDateTime last = lastRefresh_.value(
            refreshKey(*session, slug), QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
        // After a refresh at 12:00:00, a call at 12:00:20 finds 20 seconds and leaves; one at
        // 12:00:30 goes ahead.
        if (last.secsTo(now()) < 30)
            co_return;
        // The second true marks the request as passive: a failure still sets the player's status
        // and message but does not add the player to dirty_.
        auto sync = _syncPlayerRequest(slug, true, true);
        const std::optional<QString> remote = co_await std::move(sync);
        if (!remote)
            co_return;
        // The sync suspended, so the account is compared again before the time is stored under
        // this session's key.
        auto same = unchanged(*session);
        if (co_await std::move(same))
            lastRefresh_.insert(refreshKey(*session, slug), now());
    } catch (...) {
        // A background refresh never fails; the player's status tells what it found.
    }
}

// ---- one player's sync -----------------------------------------------------------------------

QCoro::Task<std::optional<QString>> ArcadeCloudService::syncPlayer(QString slug,
                                                                   bool requiredOnline) {
    // Not a background request, so a sync started here tries to resolve the player even during a
    // back-off. With requiredOnline a failure is thrown to the caller; without it the caller gets
    // nullopt.
    auto sync = _syncPlayerRequest(std::move(slug), false, false, requiredOnline);
    std::optional<QString> remote = co_await std::move(sync);
    co_return remote;
}

// Lets one sync at a time run for a slug and shares its result. A caller that finds an entry in
// inFlight_ waits for that outcome, and the background flag of the first caller holds for all who
// join. Each caller then handles a failure by its own passive and requiredOnline flags.
QCoro::Task<std::optional<QString>> ArcadeCloudService::_syncPlayerRequest(QString slug,
                                                                           bool background,
                                                                           bool passive,
                                                                           bool requiredOnline) {
    slug = slug.trimmed();
    if (slug.isEmpty() || slug == kGuestSlug)
        co_return std::nullopt;
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        co_return std::nullopt;
    // Taken before the wait, so that a failure can later be told apart from one that belongs to an
    // earlier sign-in.
    const int revision = SessionScopeChanges::revision();
    std::shared_ptr<SyncOutcome> outcome = inFlight_.value(slug);
    if (!outcome) {
        outcome = std::make_shared<SyncOutcome>();
        // Registered before the task is detached, so the next request for this slug joins this
        // outcome instead of starting a second upload of the same pending rows.
        inFlight_.insert(slug, outcome);
        async::detach(QStringLiteral("arcade-cloud.player"),
                      runPlayerSync(slug, background, outcome));
    }
    co_await outcome->done.wait();
    if (!outcome->error) {
        std::optional<QString> remote = outcome->value ? *outcome->value : std::nullopt;
        co_return remote;
    }
    const std::exception_ptr failure = outcome->error;
    auto check = unchanged(*session);
    const bool same = co_await std::move(check);
    // Status, message and queue are touched only if both the session and the revision are as they
    // were before the wait. Otherwise the failure of one account would show up under the next.
    if (same && SessionScopeChanges::revision() == revision) {
        std::optional<ArcadeCloudException> holder;
        const ArcadeCloudException* cloud = cloudFailure(failure, holder);
        // The message of a cloud failure is kept as it is; any other exception is replaced by a
        // fixed text, with its details going to the log.
        lastFailures_.insert(slug, cloud ? cloud->message() : kCouldNotSync);
        const bool upgrade = cloud && cloud->code() == kMovedCode;
        setStatus(slug, upgrade ? ArcadeSyncStatus::upgradeRequired : ArcadeSyncStatus::pending);
        // HTTP 410 means the player is gone for good, so trying again is pointless: it leaves the
        // queue and the tracking, and its local cloud data is retired.
        if (cloud && cloud->status() == 410) {
            dirty_.removeAll(slug);
            tracked_.remove(slug);
            auto retire = cloudDatabase().retireArcadeCloud(slug);
            // Other failures queue the learner for the next pass. Left out are passive refreshes,
            // and learners waiting for an upgrade, for whom a retry would meet the same refusal.
            co_await std::move(retire);
        } else if (!upgrade && !passive && !dirty_.contains(slug)) {
            dirty_.append(slug);
        }
        debugLog(QStringLiteral("[arcade-cloud] player sync failed: ") + logErrorText(failure));
    }
    // Comes after the bookkeeping, so status and queue are already right when the caller sees the
    // original exception. It is thrown even if the account changed during the wait.
    if (requiredOnline)
        std::rethrow_exception(failure);
    co_return std::nullopt;
}

// Runs the sync as a detached task of its own, so it does not depend on any one of the callers
// waiting for it. They read its value or error from the shared outcome.
async::OwnedTask ArcadeCloudService::runPlayerSync(QString slug, bool background,
                                                   std::shared_ptr<SyncOutcome> outcome) {
    auto sync = _syncPlayer(slug, background);
    co_await async::detail::settle<std::optional<QString>>(outcome, std::move(sync));
    // The entry is removed only if it is still this outcome, so a newer sync registered under the
    // same slug keeps its place.
    if (inFlight_.value(slug) == outcome)
        inFlight_.remove(slug);
}

// True means the player's progress goes through the rewards account and must not be uploaded as an
// arcade player. That holds for home reward players, and for others once an account state is
// stored under this session's scope.
QCoro::Task<bool> ArcadeCloudService::onRewardsAccount(ArcadeCloudSession session, QString slug) {
    if (gamification::isHomeRewardPlayer(slug))
        co_return true;
    auto read = deps_.accounts().read(slug, session.rewardsScopeKey());
    const auto state = co_await std::move(read);
    co_return state.has_value();
}

// Tries the arcade upload first. There are two ways from it to the rewards account: uploadPlayer
// reports that the learner belongs there, or the server refuses with 426 and the moved code. On
// those paths the returned id is the rewards account's, not a cloud player's.
QCoro::Task<std::optional<QString>> ArcadeCloudService::_syncPlayer(QString slug, bool background) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session) {
        tracked_.remove(slug);
        setStatus(slug, ArcadeSyncStatus::local);
        co_return std::nullopt;
    }
    setStatus(slug, ArcadeSyncStatus::syncing);
    // C++ does not allow co_await inside a catch handler, so the exception is stored and dealt
    // with after the try block.
    std::exception_ptr failure;
    bool handOver = false;
    try {
        auto upload = uploadPlayer(*session, slug, background);
        const PlayerUpload done = co_await std::move(upload);
        if (!done.rewardsAccount) {
            std::optional<QString> remote = done.remote;
            co_return remote;
        }
        handOver = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (handOver) {
        // The learner's progress goes through its rewards account; its failures are its own.
        auto rewards = _syncRewardAccount(*session, slug);
        const QString accountId = co_await std::move(rewards);
        co_return accountId;
    }
    std::optional<ArcadeCloudException> holder;
    const ArcadeCloudException* cloud = cloudFailure(failure, holder);
    // Status and code must both match, and the slug must not be a family player's. Any other
    // refusal is passed on unchanged.
    const bool moved = cloud && cloud->status() == 426 && cloud->code() == kMovedCode &&
                       !slug.startsWith(kFamilySlugPrefix);
    if (moved) {
        // Marking the account writes under this session's scope, so the session is checked first.
        // If it changed, nothing is marked and the original failure is thrown below. The mark
        // comes before the rewards sync.
        auto check = unchanged(*session);
        if (co_await std::move(check)) {
            auto mark = deps_.accounts().markUpgradeRequired(slug, session->rewardsScopeKey());
            co_await std::move(mark);
            auto rewards = _syncRewardAccount(*session, slug);
            const QString accountId = co_await std::move(rewards);
            co_return accountId;
        }
    }
    std::rethrow_exception(failure);
}

// Finds or makes the binding to a cloud player, then sends pending operations in batches until the
// database accepts the cloud's record. Whether the learner belongs to a rewards account is asked
// at the start, before each round and once more at the end, because that can change while a
// request is awaited. An empty result means nothing was finished and nothing failed.
QCoro::Task<ArcadeCloudService::PlayerUpload>
ArcadeCloudService::uploadPlayer(ArcadeCloudSession session, QString slug, bool background) {
    auto handOver = onRewardsAccount(session, slug);
    if (co_await std::move(handOver))
        co_return PlayerUpload{std::nullopt, true};
    ArcadeCloudDatabase& database = cloudDatabase();
    auto readBinding = database.arcadeCloudBinding(slug);
    std::optional<ArcadeCloudBinding> binding = co_await std::move(readBinding);
    if (!binding) {
        const auto wait = backoff_.constFind(slug);
        // The back-off holds only for background requests; a sync the caller asked for directly
        // goes to the server at once.
        if (background && wait != backoff_.constEnd() && wait->notBefore > now()) {
            // Nothing was tried: the player waits, its changes queued, for the back-off to pass.
            setStatus(slug, ArcadeSyncStatus::pending);
            co_return PlayerUpload{};
        }
        Json body = Json::object();
        if (slug.startsWith(kFamilySlugPrefix)) {
            const std::optional<qint64> id = ArcadeCloudDatabase::familyPlayerId(slug);
            if (!id)
                throw ArcadeCloudException(kOpenFromDashboard);
            auto readRow = deps_.database().read([id](db::ReadTx& tx) {
                return tx.select(QStringLiteral("SELECT * FROM arcade_players WHERE id = ?"),
                                 {*id});
            });
            const db::SqlRows rows = co_await std::move(readRow);
            // The row must exist and belong to the signed-in account. Without this check a family
            // player of another account would be created under this one.
            if (rows.isEmpty() ||
                rows.first().value(QStringLiteral("cloud_owner_uid")).toString() !=
                    session.accountId)
                throw ArcadeCloudException(kOpenFromDashboard);
            body["localId"] =
                json::toStd(rows.first().value(QStringLiteral("cloud_id")).toString());
            body["profile"] = ArcadeCloudDatabase::profileFor(rows.first());
        } else {
            // A learner is resolved by slug alone, a family player by its cloud_id and profile.
            body["studentSlug"] = json::toStd(slug);
        }
        Json answer;
        std::exception_ptr refused;
        try {
            auto resolve = _request(session, QStringLiteral("/players/resolve"), body);
            answer = co_await std::move(resolve);
        } catch (...) {
            refused = std::current_exception();
        }
        if (refused) {
            std::optional<ArcadeCloudException> holder;
            const ArcadeCloudException* cloud = cloudFailure(refused, holder);
            // Only a 404 starts or lengthens the back-off. Other refusals are passed on without
            // one, so the next pass may try again.
            if (cloud && cloud->status() == 404) {
                auto same = unchanged(session);
                if (co_await std::move(same)) {
                    ResolveBackoff next = backoff_.value(slug);
                    // The wait doubles with each attempt and stops at 15 minutes. Attempts 1 to 5
                    // shift to 1, 2, 4, 8 and 16, the last cut to 15; the attempt count stays at 5
                    // from then on, which also keeps the shift small.
                    next.attempts = std::clamp(next.attempts + 1, 1, 5);
                    const int minutes = std::clamp(1 << (next.attempts - 1), 1, 15);
                    next.notBefore = now().addSecs(qint64(minutes) * 60);
                    backoff_.insert(slug, next);
                }
            }
            std::rethrow_exception(refused);
        }
        // The answer belongs to the account that asked. If that account is no longer current,
        // nothing is bound and the empty result is returned.
        auto afterResolve = unchanged(session);
        if (!co_await std::move(afterResolve))
            co_return PlayerUpload{};
        backoff_.remove(slug);
        const std::optional<QString> remote = json::readNonBlank(answer, {"id"});
        if (!remote)
            throw ArcadeCloudException(kCouldNotConnect);
        auto bind = database.bindArcadeCloud(session.ownerKey(slug), *remote, slug);
        co_await std::move(bind);
        // The binding is read back, so the owner check and the remote id below rest on what the
        // table holds and not on the values just passed in.
        auto again = database.arcadeCloudBinding(slug);
        binding = co_await std::move(again);
        if (!binding)
            throw ArcadeCloudException(kCouldNotConnect);
    }
    // Applies to an old binding as much as to a new one, and comes before any operation is sent,
    // so progress is not uploaded to a player bound under another owner.
    if (binding->ownerKey != session.ownerKey(slug))
        throw ArcadeCloudException(kOtherOwner);
    backoff_.remove(slug);
    const QString remoteId = binding->remoteId;

    bool accepted = false;
    // A refused merge leads to another round, which reads the pending rows afresh. That way rows
    // that did not fit in a batch, or were added during the request, get their turn, up to
    // kUploadRounds.
    for (int round = 0; round < kUploadRounds && !accepted; ++round) {
        auto handOverNow = onRewardsAccount(session, slug);
        if (co_await std::move(handOverNow))
            co_return PlayerUpload{std::nullopt, true};
        auto readPending = database.arcadeCloudPending(slug);
        const QList<ArcadeCloudPendingRow> pending = co_await std::move(readPending);
        Json answer;
        // With nothing to send, the record is just fetched. Both kinds of answer go through the
        // same checks and merge below.
        if (pending.isEmpty()) {
            auto fetch = _request(session, playerPath(remoteId));
            answer = co_await std::move(fetch);
        } else {
            Json operations = Json::array();
            qint64 bytes = 0;
            // Rows are taken in order until the next one would pass the limit. If kBatchBytes were
            // 100, rows of 60, 30 and 20 bytes would send the first two, since 60 + 30 fits and 90
            // + 20 does not. The count covers the UTF-8 payloads, not the JSON around them.
            for (const ArcadeCloudPendingRow& row : pending) {
                const QByteArray text = row.payload.toUtf8();
                // The first operation always goes, whatever its size.
                if (!operations.empty() && bytes + text.size() > kBatchBytes)
                    break;
                const std::optional<Json> payload = json::parse(text);
                operations.push_back(payload ? *payload : Json::object());
                bytes += text.size();
            }
            Json body = Json::object();
            body["operations"] = std::move(operations);
            auto post = _request(session, playerPath(remoteId) + QStringLiteral("/sync"), body);
            answer = co_await std::move(post);
        }
        const auto player = answer.find("player");
        if (player == answer.end() || !player->is_object())
            throw gamification::RewardFormatError(QStringLiteral("The cloud player answer has no "
                                                                 "player record."));
        // The ids the server confirms go to the merge together with its player record. A fetch
        // that carries no such list counts as confirming nothing.
        const QStringList acknowledged = json::stringsOf(answer.value("acknowledged", Json()));
        auto accept = database.acceptArcadeCloud(slug, *player, acknowledged);
        accepted = co_await std::move(accept);
    }
    // The rounds are used up and the merge is still refused. Throwing keeps the player from being
    // shown as saved, and _syncPlayerRequest then sets it to pending.
    if (!accepted)
        throw ArcadeCloudException(kStillUploading);
    // The learner may have moved to a rewards account during the last round; in that case the
    // saved status is not set here and _syncPlayer goes on with the rewards sync.
    auto handOverAfter = onRewardsAccount(session, slug);
    if (co_await std::move(handOverAfter))
        co_return PlayerUpload{std::nullopt, true};
    // A finished upload counts as a refresh as well, so refreshWatched leaves this player alone
    // for the next 30 seconds.
    lastRefresh_.insert(refreshKey(session, slug), now());
    lastFailures_.remove(slug);
    setStatus(slug, ArcadeSyncStatus::saved);
    co_return PlayerUpload{remoteId, false};
}

// ---- a parent's family players -----------------------------------------------------------------

QCoro::Task<void> ArcadeCloudService::syncParentPlayers(qint64 parentId) {
    // Works in two directions: local rows are claimed for the account and uploaded first, then the
    // cloud's list of personal players is brought to this device under the given parent.
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        co_return;
    auto readLocal = deps_.database().getArcadePlayersByParent(parentId);
    const db::SqlRows local = co_await std::move(readLocal);
    for (const db::SqlRow& row : local) {
        const QString owner = row.value(QStringLiteral("cloud_owner_uid")).toString();
        // A row with no owner may be claimed; one that belongs to another account is left as it
        // is.
        if (!owner.isEmpty() && owner != session->accountId)
            continue;
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const QString account = session->accountId;
        const QString cloudId = row.value(QStringLiteral("cloud_id")).toString();
        // The claim has to be stored before the sync, because uploadPlayer refuses a row whose
        // cloud_owner_uid is not the session's account. An existing cloud_id is kept, so a
        // repeated run presents the same localId to the server.
        auto claim = deps_.database().write([id, account, cloudId](db::WriteTx& tx) {
            tx.exec(QStringLiteral("UPDATE arcade_players SET cloud_owner_uid = ?, cloud_id = ? "
                                   "WHERE id = ?"),
                    {account, cloudId.isEmpty() ? newOperationId() : cloudId, id});
        });
        co_await std::move(claim);
        auto sync = _syncPlayerRequest(kFamilySlugPrefix + QString::number(id));
        co_await std::move(sync);
    }
    auto list = _request(*session, QStringLiteral("/players"));
    const Json answer = co_await std::move(list);
    const Json players = answer.value("players", Json::array());
    if (!players.is_array())
        co_return;
    for (const Json& player : players) {
        if (!player.is_object() || player.value("kind", Json()) != "personal")
            continue;
        // Each player brought here suspends, so the account is checked before the next one. A
        // change ends the whole import instead of filing the remaining players under the wrong
        // session.
        auto same = unchanged(*session);
        if (!co_await std::move(same))
            co_return;
        try {
            auto one = syncParentPlayer(*session, parentId, player);
            co_await std::move(one);
        } catch (...) {
            // One player that cannot be brought here leaves the others to come.
            debugLog(QStringLiteral("[arcade-cloud] family player skipped: ") +
                     logErrorText(std::current_exception()));
        }
    }
}

// Matches one cloud player to a local row by its localId and the account. The write gives back no
// id for a deleted player, the existing id for a known one and a new id otherwise; only with an id
// do the binding and the sync follow.
QCoro::Task<void> ArcadeCloudService::syncParentPlayer(ArcadeCloudSession session, qint64 parentId,
                                                       Json player) {
    const QString localId = json::readString(player, {"localId"}, QString());
    const QString remoteId = json::readString(player, {"id"}, QString());
    // Without a localId there is nothing to match a row by, so the player is passed over.
    if (localId.isEmpty())
        co_return;
    const QString account = session.accountId;
    const bool deleted = json::readBool(player, {"deleted"}, false);
    const Json profile = player.value("profile", Json::object());
    const QString now = db::formatLocalTimestamp(QDateTime::currentDateTime());
    // The row found or made, in one write: a player deleted elsewhere goes with its rows.
    auto place = deps_.database().write([&](db::WriteTx& tx) -> std::optional<qint64> {
        const auto rows = tx.select(QStringLiteral("SELECT id FROM arcade_players WHERE cloud_id = "
                                                   "? AND cloud_owner_uid = ?"),
                                    {localId, account});
        if (deleted) {
            tx.exec(QStringLiteral("DELETE FROM arcade_players WHERE cloud_id = ? AND "
                                   "cloud_owner_uid = ?"),
                    {localId, account});
            return std::nullopt;
        }
        if (!rows.isEmpty()) {
            const qint64 id = rows.first().value(QStringLiteral("id")).toLongLong();
            // A known row is only moved to this parent. Its profile is not overwritten here, so
            // local edits are left for the sync below.
            tx.exec(QStringLiteral("UPDATE arcade_players SET parent_id = ? WHERE id = ?"),
                    {parentId, id});
            return id;
        }
        // A missing or null member becomes an SQL NULL and not an empty string, so an unset
        // nickname stays distinguishable from a blank one.
        const auto text = [&profile](const char* member) -> QVariant {
            return profile.is_object() && profile.contains(member) && !profile[member].is_null()
                       ? QVariant(json::readString(profile, {member}, QString()))
                       : QVariant();
        };
        return tx
            .insert(QStringLiteral("arcade_players"),
                    {{QStringLiteral("parent_id"), parentId},
                     {QStringLiteral("cloud_id"), localId},
                     {QStringLiteral("cloud_owner_uid"), account},
                     {QStringLiteral("screen_name"), text("nickname")},
                     {QStringLiteral("avatar"), text("avatar")},
                     {QStringLiteral("language"), text("language")},
                     {QStringLiteral("school_grade"), text("schoolGrade")},
                     {QStringLiteral("is_arcade_only"), 1},
                     {QStringLiteral("created_at"), now},
                     {QStringLiteral("updated_at"), now}})
            .toLongLong();
    });
    const std::optional<qint64> id = co_await std::move(place);
    if (!id || remoteId.isEmpty())
        co_return;
    const QString slug = kFamilySlugPrefix + QString::number(*id);
    // The remote id is already known from the list, so it is bound before the sync, which can then
    // find the binding without asking the server to resolve the player.
    auto bind = cloudDatabase().bindArcadeCloud(session.ownerKey(slug), remoteId, slug);
    co_await std::move(bind);
    auto sync = _syncPlayerRequest(slug);
    co_await std::move(sync);
}

// ---- creating and deleting a personal player ---------------------------------------------------

QCoro::Task<bool> ArcadeCloudService::hasOnlineAccount() {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    co_return session.has_value();
}

// The cloud player comes first and the local row second: nothing is stored here until the server's
// answer has been verified. The id returned is that of the local row, from which the player's slug
// is built.
QCoro::Task<qint64> ArcadeCloudService::createPersonalPlayer(QString localId, qint64 parentId,
                                                             Json profile) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(kAddPlayerOffline);
    // The same localId is checked in the answer and stored as cloud_id. A second call with it
    // therefore finds the row made by the first.
    Json body = Json::object();
    body["localId"] = json::toStd(localId);
    body["profile"] = profile;
    auto resolve = _request(*session, QStringLiteral("/players/resolve"), body);
    const Json answer = co_await std::move(resolve);

    // The remote id must be 64 lowercase hexadecimal digits; a shorter one, or one with capitals,
    // fails the verification below.
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    const Json player = answer.value("player", Json());
    const Json remote = answer.value("id", Json());
    // The answer must describe the very player asked for, under this account and tenant. A missing
    // "deleted" member reads as null, which differs from true, so it counts as not deleted.
    const bool verified = player.is_object() && player.value("kind", Json()) == "personal" &&
                          player.value("ownerUid", Json()) == json::toStd(session->accountId) &&
                          player.value("tenantId", Json()) == json::toStd(session->tenantId) &&
                          player.value("localId", Json()) == json::toStd(localId) &&
                          player.value("deleted", Json()) != Json(true) &&
                          player.contains("profile") && player["profile"].is_object() &&
                          remote.is_string() && hex64.match(json::toQString(remote)).hasMatch();
    if (!verified)
        throw ArcadeCloudException(kNewPlayerUnverified);
    const QString remoteId = json::toQString(remote);
    // The local row is filled from the profile the server returned, not from the one passed in, so
    // both sides start out equal.
    const Json stored = player["profile"];

    db::DBHelper& database = deps_.database();
    // Read before waiting for the write lock, so a sign-in change during that wait shows up as a
    // different revision inside the write.
    const int revision = SessionScopeChanges::revision();
    const QString account = session->accountId;
    auto locked = database.withDbWriteLock([this, parentId, localId, account, remoteId, stored,
                                            revision](
                                               const db::DbLockToken&) -> QCoro::Task<qint64> {
        db::DBHelper& database = deps_.database();
        auto players = database.getArcadePlayersByParent(parentId);
        co_await std::move(players);
        // The binding insert below needs its table, so the table is ensured before the write
        // begins.
        auto ensure = cloudDatabase().ensureArcadeCloudTables();
        co_await std::move(ensure);
        const QString now = db::formatLocalTimestamp(QDateTime::currentDateTime());
        const auto text = [&stored](const char* member) -> QVariant {
            return stored.contains(member) && !stored[member].is_null()
                       ? QVariant(json::readString(stored, {member}, QString()))
                       : QVariant();
        };
        auto store = database.write([&](db::WriteTx& tx) {
            const QVariant found =
                tx.selectValue(QStringLiteral("SELECT id FROM arcade_players WHERE cloud_id = ? "
                                              "AND cloud_owner_uid = ?"),
                               {localId, account});
            // The account is checked inside the write: a sign-in change moves the revision.
            if (SessionScopeChanges::revision() != revision || !sessionSteady())
                throw ArcadeCloudException(kPlayersChanged);
            // The player is already here, so its row is returned untouched and no duplicate is
            // made.
            if (found.isValid())
                return found.toLongLong();
            const qint64 made = tx.insert(QStringLiteral("arcade_players"),
                                          {{QStringLiteral("parent_id"), parentId},
                                           {QStringLiteral("cloud_id"), localId},
                                           {QStringLiteral("cloud_owner_uid"), account},
                                           {QStringLiteral("screen_name"), text("nickname")},
                                           {QStringLiteral("avatar"), text("avatar")},
                                           {QStringLiteral("language"), text("language")},
                                           {QStringLiteral("school_grade"), text("schoolGrade")},
                                           {QStringLiteral("is_arcade_only"), 1},
                                           {QStringLiteral("created_at"), now},
                                           {QStringLiteral("updated_at"), now}})
                                    .toLongLong();
            // The row goes in first because the binding's slug contains its new id: row 12 is
            // bound as "arcade_player:12". Both inserts share one write, and the owner key is the
            // account's parent key, which uploadPlayer later compares.
            tx.insert(QStringLiteral("arcade_cloud_bindings"),
                      {{QStringLiteral("student_slug"),
                        QString(kFamilySlugPrefix + QString::number(made))},
                       {QStringLiteral("owner_key"), QString(QStringLiteral("parent:") + account)},
                       {QStringLiteral("remote_id"), remoteId},
                       {QStringLiteral("remote_revision"), 0}});
            return made;
        });
        const qint64 made = co_await std::move(store);
        co_return made;
    });
    const qint64 id = co_await std::move(locked);
    // The check inside the write cannot see a change that comes after it, so the session is
    // compared once more before the id is handed out.
    auto after = unchanged(*session);
    if (!co_await std::move(after)) {
        // The account changed while the player was stored: neither the row nor its binding stay.
        auto undo = database.write([id](db::WriteTx& tx) {
            tx.exec(QStringLiteral("DELETE FROM arcade_cloud_bindings WHERE student_slug = ?"),
                    {QString(kFamilySlugPrefix + QString::number(id))});
            tx.exec(QStringLiteral("DELETE FROM arcade_players WHERE id = ?"), {id});
        });
        co_await std::move(undo);
        throw ArcadeCloudException(kPlayersChanged);
    }
    co_return id;
}

// Syncs the player first and then sends the deletion as an operation of its own. Because the sync
// is requiredOnline, its failure reaches the caller before any deletion is sent. Local rows are
// not touched here; _syncPlayerRequest retires a player's cloud data when a sync is refused with
// 410.
QCoro::Task<void> ArcadeCloudService::deletePlayer(QString slug) {
    auto sync = _syncPlayerRequest(slug, false, false, true);
    const std::optional<QString> remote = co_await std::move(sync);
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    // The sync can also end without an exception and without an id, for instance when there is no
    // session or the slug is the guest's. A deletion needs a known remote id, so these cases are
    // refused too.
    if (!remote || remote->isEmpty() || !session)
        throw ArcadeCloudException(kDeleteOffline);
    Json operation = Json::object();
    operation["id"] = json::toStd(newOperationId());
    operation["type"] = "delete";
    Json body = Json::object();
    body["operations"] = Json::array({operation});
    auto post = _request(*session, playerPath(*remote) + QStringLiteral("/sync"), body);
    co_await std::move(post);
}

// Asks the server to select the item and merges the player record it answers with. The sync
// beforehand is requiredOnline, so the choice is not sent if the player could not be brought up to
// date.
QCoro::Task<void> ArcadeCloudService::selectCosmetic(QString learner, QString itemId,
                                                     bool equipOnly) {
    auto sync = _syncPlayerRequest(learner, false, false, true);
    const std::optional<QString> remote = co_await std::move(sync);
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    // For a learner with a rewards account the sync above returns that account's id, not a cloud
    // player's. Refusing here, before remote is used, keeps that id out of the player path.
    if (session) {
        auto read = deps_.accounts().read(learner, session->rewardsScopeKey());
        const auto state = co_await std::move(read);
        if (state)
            throw ArcadeCloudException(kKeptUntilNewShop, 426, kMovedCode);
    }
    if (!remote || remote->isEmpty() || !session)
        throw ArcadeCloudException(kSignInToSaveLook);
    Json body = Json::object();
    body["itemId"] = json::toStd(itemId);
    body["equipOnly"] = equipOnly;
    Json answer;
    std::exception_ptr refused;
    try {
        auto post = _request(*session, playerPath(*remote) + QStringLiteral("/cosmetics"), body);
        answer = co_await std::move(post);
    } catch (...) {
        // Stored because the conflict handling below has to co_await, which a catch handler does
        // not allow.
        refused = std::current_exception();
    }
    if (refused) {
        std::optional<ArcadeCloudException> holder;
        const ArcadeCloudException* cloud = cloudFailure(refused, holder);
        // HTTP 409 reports a conflict. The extra sync only refreshes the local state; the refusal
        // is still thrown, and the request is not repeated here.
        if (cloud && cloud->status() == 409) {
            // The cloud player changed meanwhile: bring it here before the caller tries again.
            auto again = syncPlayer(learner);
            co_await std::move(again);
        }
        std::rethrow_exception(refused);
    }
    const Json player = answer.value("player", Json());
    if (!player.is_object())
        throw gamification::RewardFormatError(QStringLiteral("The cloud player answer has no "
                                                             "player record."));
    // The acknowledged list is empty because this request carried no operations, so no pending row
    // may be taken as confirmed by it.
    auto accept = cloudDatabase().acceptArcadeCloud(learner, player, {});
    const bool merged = co_await std::move(accept);
    // The database did not take the record, so a full sync uploads what is pending and merges
    // again. It is requiredOnline, so the caller learns if that fails as well.
    if (!merged) {
        auto again = _syncPlayerRequest(learner, false, false, true);
        co_await std::move(again);
    }
}

} // namespace tessaly::arcade
