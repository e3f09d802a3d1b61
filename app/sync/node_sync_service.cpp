/*
 * Stores changes for the gateway as rows of `sync_queue`, stamped with the sync scope they were
 * made in, and sends them one at a time. A change enters through queueRow, or through prepareRow,
 * stage and announce when the caller brings its own transaction. Direct sends (sendQueued) and
 * drains (drainRow) both pass through sendChain_ and end in sendRow, which calls the gateway and
 * records the result. Scope and row state are read again after waits, because the account or the
 * row may have changed meanwhile. Shared state is the two work chains, the running drain, the
 * revisions and the last known reachability.
 */
#include "app/sync/node_sync_service.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/sync/outbox_clock.h"
#include "app/sync/outbox_failures.h"

namespace tessaly::sync {

namespace {

// The scope shape the reward account store keys by: a JSON array whose first two members are
// non-blank texts and whose third, when present, is a text or null.
bool isRewardScope(const QString& scope) {
    // Examples: `["u1","t1"]` and `["u1","t1",null]` pass; `["u1"," "]` fails on the blank member,
    // `["u1"]` on its size and `["u1","t1",5]` on the type of its third member. Members after the
    // third are not looked at.
    const auto value = json::parse(scope.toUtf8());
    if (!value || !value->is_array() || value->size() < 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        const Json& member = (*value)[i];
        if (!member.is_string() || json::toQString(member).trimmed().isEmpty())
            return false;
    }
    return value->size() < 3 || (*value)[2].is_null() || (*value)[2].is_string();
}

} // namespace

// The object is created on first use and never deleted, so code that runs late in the shutdown of
// the process can still reach it.
NodeSyncService& NodeSyncService::instance() {
    static NodeSyncService* service = [] {
        Dependencies deps;
        deps.database = &db::DBHelper::instance();
        // The lambda has no co_await and so is no coroutine: it throws straight from the call. In
        // queueRow that happens before a job enters enqueueChain_, so no row is written.
        deps.syncScope = []() -> QCoro::Task<std::optional<QString>> {
            throw TessalyException(
                QStringLiteral("The outbox has no sync scope source yet; the session layer "
                               "connects it at start-up."));
        };
        return new NodeSyncService(std::move(deps));
    }();
    return *service;
}

// Members are initialised in the order the class declares them, not in the order listed here.
// staging_ has to stay declared after clockMicros_, because it is built from the clock already
// chosen, fallback included.
NodeSyncService::NodeSyncService(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      db_(dependencies.database
              ? *dependencies.database
              : throw TessalyException(QStringLiteral("The outbox needs a database."))),
      syncScope_(std::move(dependencies.syncScope)),
      recordRewardsUpgrade_(std::move(dependencies.recordRewardsUpgrade)),
      clockMicros_(dependencies.clockMicros ? std::move(dependencies.clockMicros)
                                            : systemClockMicros),
      gatewayAccess_(std::move(dependencies.gatewayAccess)),
      credentialChangePending_(std::move(dependencies.credentialChangePending)),
      recoverLessonRewards_(std::move(dependencies.recoverLessonRewards)), staging_(clockMicros_) {
    // Puts a callable in place of an empty function, so recordRewardsUpgrade can call the recorder
    // without testing for one.
    if (!recordRewardsUpgrade_) {
        recordRewardsUpgrade_ = [](QString, QString) -> QCoro::Task<void> {
            throw TessalyException(QStringLiteral("The outbox was given no reward account store."));
        };
    }
}

// May be set while rows are already queued. An empty source turns sending off: the rows stay in
// the table, and sendRow and drainRows test for it each time they run.
void NodeSyncService::setGatewayAccess(OutboxAccessSource access) {
    gatewayAccess_ = std::move(access);
}

void NodeSyncService::setCredentialChangeCheck(std::function<bool()> pending) {
    credentialChangePending_ = std::move(pending);
}

void NodeSyncService::setLessonRewardRecovery(std::function<QCoro::Task<void>()> recover) {
    recoverLessonRewards_ = std::move(recover);
}

// With an empty source queueRow and prepareRow throw, while currentScopeOrNone answers none, which
// keeps drains and sends from going ahead.
void NodeSyncService::setSyncScopeSource(SyncScopeSource source) {
    syncScope_ = std::move(source);
}

void NodeSyncService::setRewardsUpgradeRecorder(RewardsUpgradeRecorder recorder) {
    recordRewardsUpgrade_ = std::move(recorder);
}

// Runs the table set-up once for each opening of the database, told apart by the open count. The
// count is stored only after the set-up succeeded, so a failed set-up is tried again by the next
// caller.
QCoro::Task<void> NodeSyncService::ensureTables() {
    co_await db_.open();
    if (db_.openCount() != preparedOpenCount_) {
        co_await db_.ensureTablesExist();
        preparedOpenCount_ = db_.openCount();
    }
}

QCoro::Task<bool> NodeSyncService::sendOrQueue(QString entityId, QString entityType, QString op,
                                               Json payload, bool waitForSync) {
    auto queued = queueRow(entityId, entityType, op, std::move(payload));
    const EnqueueRecord record = co_await std::move(queued);
    // heldLearner stays unset on purpose: writeRow has already reported the upgrade of a held row,
    // and announce would report it a second time.
    StagedRow staged;
    staged.record = record;
    staged.op = op;
    auto send = sendStaged(std::move(staged), waitForSync);
    const bool done = co_await std::move(send);
    co_return done;
}

QCoro::Task<bool> NodeSyncService::sendStaged(StagedRow staged, bool waitForSync) {
    // Both values are copied out first because `staged` is moved into announce before they are
    // needed.
    const EnqueueRecord record = staged.record;
    const QString op = staged.op;
    auto told = announce(std::move(staged));
    co_await std::move(told);

    // Without a gateway nothing can go out, and only an XP row has work left (its hold check):
    // the others skip the read of their row.
    if (!gatewayAccess_ && op != ops::kXpAdd)
        co_return false;
    // Urgent only means not waiting for a running drain. The send still takes its turn in
    // sendChain_, so it can go between two rows of the drain but not alongside one.
    const bool urgent = op == ops::kLessonCompleted ||
                        (op == ops::kSaveStudentSettings && !record.hasOlderFileSelection);
    // A QCoro task starts when it is created, so the send is under way here whether or not the
    // caller waits for it.
    auto send = sendWhenItsTurnComes(record.id, record.scope, urgent);
    if (waitForSync) {
        const bool done = co_await std::move(send);
        co_return done;
    }
    // The send goes on after this call has answered; its failure is only logged.
    [](QCoro::Task<bool> task) -> QCoro::Task<void> {
        // The task is a parameter, not a capture: parameters live in the coroutine's frame, while
        // captures would vanish with the temporary lambda at the first suspension. Everything is
        // caught because nobody awaits this coroutine.
        try {
            co_await std::move(task);
        } catch (...) {
            debugLog(QStringLiteral("[cloud-sync] background send failed: ") +
                     logErrorText(std::current_exception()));
        }
    }(std::move(send));
    co_return false;
}

QCoro::Task<EnqueueRecord> NodeSyncService::queueRow(QString entityId, QString entityType,
                                                     QString op, Json payload) {
    // Raised before the first suspension, so the caller sees the new revision as soon as the call
    // returns its task. It is raised even if the payload check or the scope then fails.
    if (op == ops::kScheduleSyncDay)
        ++scheduleRevision_;
    // The payload is checked before a job joins the chain, so a bad payload fails its own call and
    // takes no turn.
    Json copy = OutboxStaging::checkedPayload(payload);
    if (!syncScope_)
        throw TessalyException(QStringLiteral("The outbox has no sync scope source."));
    // Resolving starts now; the row waits for it in its turn.
    auto scopeTask = syncScope_();
    // The job is made outside the co_await: g++ 12 destroys temporaries of a co_await twice.
    auto written = enqueueChain_.run([this, scopeTask = std::move(scopeTask), entityId, entityType,
                                      op, copy = std::move(copy)]() mutable {
        // Joining the chain at call time fixes the order of the rows. If call A's scope resolves
        // later than that of a following call B, A's row is still written first.
        return writeRow(std::move(scopeTask), entityId, entityType, op, std::move(copy));
    });
    co_return co_await std::move(written);
}

QCoro::Task<EnqueueRecord> NodeSyncService::writeRow(QCoro::Task<std::optional<QString>> scopeTask,
                                                     QString entityId, QString entityType,
                                                     QString op, Json payload) {
    OutboxRow row;
    row.scope = co_await std::move(scopeTask);
    co_await ensureTables();
    row.entityId = entityId;
    row.entityType = entityType;
    row.op = op;
    // The stamp travels inside the payload and is what later ties the row to its account. A row
    // made without a scope is still written, with JSON null as its stamp.
    payload[kSyncScopeKey] = row.scope ? Json(json::toStd(*row.scope)) : Json(nullptr);
    row.stampedPayload = std::move(payload);

    auto write = db_.write([this, &row](db::WriteTx& tx) { return stage(tx, row); });
    const StagedRow staged = co_await std::move(write);
    // Told only after the write has finished, so the account store never hears of a held row that
    // was rolled back. It is part of the chained job, so the next queued row waits for it too.
    if (staged.heldLearner)
        co_await recordRewardsUpgrade(*staged.heldLearner, staged.record.scope);
    EnqueueRecord record = staged.record;
    co_return record;
}

// Takes no turn in enqueueChain_, unlike queueRow: the order of these rows is that of the callers'
// own writes. Nothing is in the table until the caller passes the result to stage.
QCoro::Task<OutboxRow> NodeSyncService::prepareRow(QString entityId, QString entityType, QString op,
                                                   Json payload) {
    if (op == ops::kScheduleSyncDay)
        ++scheduleRevision_;
    OutboxRow row;
    row.stampedPayload = OutboxStaging::checkedPayload(payload);
    if (!syncScope_)
        throw TessalyException(QStringLiteral("The outbox has no sync scope source."));
    auto scopeTask = syncScope_();
    row.scope = co_await std::move(scopeTask);
    co_await ensureTables();
    row.entityId = entityId;
    row.entityType = entityType;
    row.op = op;
    row.stampedPayload[kSyncScopeKey] = row.scope ? Json(json::toStd(*row.scope)) : Json(nullptr);
    co_return row;
}

QCoro::Task<void> NodeSyncService::announce(StagedRow staged) {
    if (staged.heldLearner)
        co_await recordRewardsUpgrade(*staged.heldLearner, staged.record.scope);
    co_await raiseLessonRevision(std::move(staged));
}

// Serves both the writing and the sending of a completion. With the scope unchanged, one
// completion moves the revision twice, for example 4 to 5 when announced and 5 to 6 when
// delivered.
QCoro::Task<void> NodeSyncService::raiseLessonRevision(StagedRow staged) {
    if (staged.op != ops::kCatchupComplete || !staged.record.scope)
        co_return;
    const auto current = co_await currentScopeOrNone();
    // The staged scope is known to be set here, so a current scope that cannot be resolved
    // compares unequal and nothing is raised.
    if (current == staged.record.scope) {
        ++lessonRevision_;
        Q_EMIT lessonRevisionChanged(lessonRevision_);
    }
}

StagedRow NodeSyncService::stage(db::WriteTx& tx, const OutboxRow& row) {
    return staging_.stage(tx, row);
}

QCoro::Task<void> NodeSyncService::recordRewardsUpgrade(QString learner,
                                                        std::optional<QString> scope) {
    // A scope the reward store could not key by is passed over without a log entry; the held row
    // itself is not affected.
    if (!scope || !isRewardScope(*scope))
        co_return;
    bool failed = false;
    try {
        // A failure must not reach the caller: the row is already stored as held, and the store's
        // record is only an addition to it.
        co_await recordRewardsUpgrade_(learner, *scope);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed)
        debugLog(QStringLiteral(
            "[cloud-sync] reward upgrade retained in the XP queue; cache update unavailable"));
}

// Turns a failing scope source into "no scope". Callers compare the answer with a scope that is
// set, so a failure looks like a changed account and stops the work. An empty source ends here
// too, as calling it throws std::bad_function_call.
QCoro::Task<std::optional<QString>> NodeSyncService::currentScopeOrNone() {
    std::optional<QString> scope;
    try {
        scope = co_await syncScope_();
    } catch (const std::exception&) {
        scope.reset();
    }
    co_return scope;
}

// ---- Sending ----

namespace {

// Ends in WHERE, so each user must append a condition. sendQueued adds the id alone to see
// finished rows too; drainRow adds the waiting statuses as well.
const QString kRowColumns = QStringLiteral(
    "SELECT id, op, entity_id, entity_type, payload_json, status, attempts, updated_at FROM "
    "sync_queue WHERE ");

// A player credential may only deliver home-lesson work.
bool operationAvailable(bool child, const QString& op) {
    return !child || op == ops::kCatchupComplete || op == ops::kLessonCompleted;
}

} // namespace

// A copy of the stored row, taken when its turn to be sent has come. The table may move on while
// it is in use, so updates go by id and test the stored status again.
struct NodeSyncService::QueuedRow {
    QString id;
    QString op;
    QString entityId;
    QString entityType;
    Json payload; // without its stamp
    int attempts = 0;
};

// Doubles from 5 s up to 5 min: 1 failure waits 5 s, 2 wait 10 s, 3 wait 20 s, 6 wait 160 s. The
// seventh would give 320 s and is cut to 300 s. The loop stops once the limit is reached, so a
// large count cannot overflow the delay.
std::chrono::milliseconds NodeSyncService::retryDelay(int attempts) {
    if (attempts <= 0)
        return std::chrono::milliseconds(0);
    const qint64 limit = 5 * 60 * 1000;
    qint64 delay = 5000;
    for (int i = 1; i < attempts && delay < limit; ++i)
        delay *= 2;
    return std::chrono::milliseconds(std::min(delay, limit));
}

// Milliseconds, the unit of `updated_at` and of retryDelay, so the two can be added and compared
// with this. 1999 microseconds give 1.
qint64 NodeSyncService::nowMs() const {
    return floorDiv(clockMicros_(), 1000);
}

QCoro::Task<bool> NodeSyncService::sendWhenItsTurnComes(QString id, std::optional<QString> scope,
                                                        bool urgent) {
    if (!urgent && drain_.running()) {
        // Joins the running drain (the start function is never used while one runs).
        auto join = drain_.run([]() -> QCoro::Task<void> { co_return; });
        try {
            co_await std::move(join);
        } catch (...) {
            // The drain's failure is its callers' business.
        }
    }
    // The drain just joined may have sent this row already. sendQueued reads it afresh, finds it
    // done and answers true without a second call to the gateway. A row queued after the drain
    // chose its rows gets its send here.
    auto job = sendChain_.run([this, id, scope] { return sendQueued(id, scope); });
    const bool done = co_await std::move(job);
    co_return done;
}

// Answers true only when the row is done, by this send or an earlier one. The back-off is not
// looked at: a direct send goes out even if the row failed a moment ago.
QCoro::Task<bool> NodeSyncService::sendQueued(QString id, std::optional<QString> scope) {
    if (!scope)
        co_return false;
    const auto current = co_await currentScopeOrNone();
    if (current != scope)
        co_return false;
    co_await ensureTables();
    auto read = db_.read(
        [&id](db::ReadTx& tx) { return tx.select(kRowColumns + QStringLiteral("id = ?"), {id}); });
    const db::SqlRows rows = co_await std::move(read);
    if (rows.empty())
        co_return false;
    const db::SqlRow& stored = rows.front();
    auto payload = decodeOutboxPayload(stored.value(QStringLiteral("payload_json")));
    // The caller asked for this one row and gets the error. drainRow puts an empty object in its
    // place instead, so a broken row cannot end a drain with an exception.
    if (!payload)
        throw TessalyException(QStringLiteral("The outbox row's payload is not a JSON object."));
    if (!stampEquals(*payload, scope))
        co_return false;
    const QString status = stored.value(QStringLiteral("status")).toString();
    if (status == rowStatus::kDone)
        co_return true;
    // Held and superseded rows stop here; they are stored, but not waiting to be sent.
    if (status != rowStatus::kPending && status != rowStatus::kFailed)
        co_return false;
    // The stamp is the outbox's own bookkeeping and is removed before the payload goes to the
    // gateway.
    payload->erase(kSyncScopeKey);
    QueuedRow row{id,
                  stored.value(QStringLiteral("op")).toString(),
                  stored.value(QStringLiteral("entity_id")).toString(),
                  stored.value(QStringLiteral("entity_type")).toString(),
                  std::move(*payload),
                  stored.value(QStringLiteral("attempts")).toInt()};
    auto send = sendRow(std::move(row), *scope, false);
    const SendOutcome outcome = co_await std::move(send);
    co_return outcome == SendOutcome::Done;
}

QCoro::Task<void> NodeSyncService::drainPending(int limit) {
    auto drain = drain_.run([this, limit] { return runDrain(limit); });
    co_await std::move(drain);
}

QCoro::Task<void> NodeSyncService::runDrain(int limit) {
    std::exception_ptr error;
    // The error is kept until the reward recovery has been started, so the recovery also follows a
    // drain that failed; then the joined callers get the error.
    try {
        const auto scope = co_await currentScopeOrNone();
        auto rows = drainRows(limit, scope);
        co_await std::move(rows);
    } catch (...) {
        error = std::current_exception();
    }
    startLessonRewardRecovery();
    if (error)
        std::rethrow_exception(error);
}

// The drain ends without waiting for the recovery, so another drain may start a second one while
// the first still runs. The recovery function has to cope with overlapping calls.
void NodeSyncService::startLessonRewardRecovery() {
    if (!recoverLessonRewards_) {
        debugLog(QStringLiteral("[cloud-sync] the outbox was given no lesson reward recovery"));
        return;
    }
    [](QCoro::Task<void> task) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            debugLog(QStringLiteral("[cloud-sync] lesson reward recovery failed: ") +
                     logErrorText(std::current_exception()));
        }
    }(recoverLessonRewards_());
}

// Works in two passes: one query chooses the ids that are due, then drainRow reads each row again
// when its turn comes. Rows queued after the query are left to their own send or a later drain.
QCoro::Task<void> NodeSyncService::drainRows(int limit, std::optional<QString> scope) {
    if (!scope || !gatewayAccess_)
        co_return;
    const auto current = co_await currentScopeOrNone();
    if (current != scope)
        co_return;
    // One client for the whole drain: every row still checks the scope and a credential
    // change before it goes, so a sign-in change between two rows stops the drain there.
    auto accessTask = gatewayAccess_();
    const std::optional<OutboxAccess> access = co_await std::move(accessTask);
    if (!access)
        co_return;
    const bool child = access->child;

    co_await ensureTables();
    // The query cannot filter by scope, which is stored inside the payload. Rows of other accounts
    // are therefore chosen here too, and drainRow skips them by their stamp.
    auto select = db_.read([](db::ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT id, op, attempts, updated_at FROM sync_queue "
                                        "WHERE status IN ('pending', 'failed') ORDER BY "
                                        "created_at ASC"));
    });
    const db::SqlRows waiting = co_await std::move(select);
    const qint64 now = nowMs();
    QStringList ids;
    for (const db::SqlRow& row : waiting) {
        // Example: a row with 2 failures and `updated_at` 100000 is passed over at 109999 and
        // chosen at 110000.
        const int attempts = row.value(QStringLiteral("attempts")).toInt();
        const qint64 updatedAt = row.value(QStringLiteral("updated_at")).toLongLong();
        // A row that failed waits its turn; rows behind it go first meanwhile.
        if (attempts > 0 && now < updatedAt + retryDelay(attempts).count())
            continue;
        if (!operationAvailable(child, row.value(QStringLiteral("op")).toString()))
            continue;
        ids.append(row.value(QStringLiteral("id")).toString());
    }

    int count = 0;
    for (const QString& id : ids) {
        // Skipped rows do not use up the limit. With a limit of 2 and the outcomes Skipped, Done,
        // Failed, the loop stops before the fourth row.
        if (count >= limit)
            break;
        // This `now` is the current scope and hides the time of the same name above.
        const auto now = co_await currentScopeOrNone();
        if (now != scope)
            break;
        // Each row is a job of its own in sendChain_, which lets an urgent send in between two
        // rows. Scope and access are captured by value, so each job holds its own copies.
        auto job = sendChain_.run(
            [this, id, scope = *scope, access = *access] { return drainRow(id, scope, access); });
        const SendOutcome outcome = co_await std::move(job);
        if (outcome != SendOutcome::Skipped)
            ++count;
    }
}

QCoro::Task<NodeSyncService::SendOutcome> NodeSyncService::drainRow(QString id, QString scope,
                                                                    OutboxAccess access) {
    const bool child = access.child;
    const auto current = co_await currentScopeOrNone();
    if (current != scope)
        co_return SendOutcome::Skipped;
    // The row may have been sent, held or superseded since its id was chosen, so its status is
    // tested again here.
    auto read = db_.read([&id](db::ReadTx& tx) {
        return tx.select(kRowColumns + QStringLiteral("id = ? AND status IN ('pending', 'failed')"),
                         {id});
    });
    const db::SqlRows rows = co_await std::move(read);
    if (rows.empty())
        co_return SendOutcome::Skipped;
    const db::SqlRow& stored = rows.front();
    QueuedRow row;
    row.id = id;
    row.op = stored.value(QStringLiteral("op")).toString();
    row.entityId = stored.value(QStringLiteral("entity_id")).toString();
    const QVariant type = stored.value(QStringLiteral("entity_type"));
    // A row stored without an entity type goes out as "student".
    row.entityType = type.isNull() ? QStringLiteral("student") : type.toString();
    row.attempts = stored.value(QStringLiteral("attempts")).toInt();
    if (!operationAvailable(child, row.op))
        co_return SendOutcome::Skipped;
    // Sent or retried meanwhile: its back-off starts again from the new time.
    if (row.attempts > 0 && nowMs() < stored.value(QStringLiteral("updated_at")).toLongLong() +
                                          retryDelay(row.attempts).count())
        co_return SendOutcome::Skipped;
    Json payload =
        decodeOutboxPayload(stored.value(QStringLiteral("payload_json"))).value_or(Json::object());
    if (!stampEquals(payload, scope))
        co_return SendOutcome::Skipped;
    payload.erase(kSyncScopeKey);
    row.payload = std::move(payload);
    auto send = sendRow(std::move(row), scope, true, std::move(access));
    const SendOutcome outcome = co_await std::move(send);
    co_return outcome;
}

// Skipped means no call was made and no attempt counted, so the row does not count against a
// drain's limit. Failed means the call was made and its failure recorded; Done means the gateway
// took the row.
QCoro::Task<NodeSyncService::SendOutcome>
NodeSyncService::sendRow(QueuedRow row, QString scope, bool fromDrain,
                         std::optional<OutboxAccess> drainAccess) {
    const std::optional<QString> rowScope = scope;
    // Comes before the gateway test so that it also runs with no gateway connected, which is why
    // sendStaged lets XP rows through. Once a learner has held XP in this scope, later XP rows are
    // held with it and not sent past it.
    if (row.op == ops::kXpAdd) {
        const QString learner = rewardStudent(row.payload, row.entityId);
        auto check = db_.read([&](db::ReadTx& tx) { return hasHeldXp(tx, rowScope, learner); });
        if (co_await std::move(check)) {
            const qint64 now = nowMs();
            auto hold = db_.write([&](db::WriteTx& tx) {
                tx.exec(QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ?, "
                                       "updated_at = ? WHERE id = ? AND status IN ('pending', "
                                       "'failed')"),
                        {rowStatus::kRewardsHeld, kRewardsUpgradeRequired, now, row.id});
            });
            co_await std::move(hold);
            co_await recordRewardsUpgrade(learner, rowScope);
            co_return SendOutcome::Skipped;
        }
    }

    if (!gatewayAccess_)
        co_return SendOutcome::Skipped;
    // The credential is read once (here, or once for the drain); the row goes out with exactly
    // that one, and only while it still belongs to the row's scope.
    std::optional<OutboxAccess> access = std::move(drainAccess);
    // A direct send brings no client and reads its own. A drain hands over the one it read at its
    // start.
    if (!access) {
        auto accessTask = gatewayAccess_();
        access = co_await std::move(accessTask);
    }
    if (!access || !access->api || !operationAvailable(access->child, row.op))
        co_return SendOutcome::Skipped;
    if (credentialChangePending_ && credentialChangePending_())
        co_return SendOutcome::Skipped;
    const auto current = co_await currentScopeOrNone();
    if (current != rowScope)
        co_return SendOutcome::Skipped;
    // Tested again because a credential change may have begun while the scope was being resolved.
    // Nothing suspends between this test and the start of the call, so keep new awaits out of that
    // gap.
    if (credentialChangePending_ && credentialChangePending_())
        co_return SendOutcome::Skipped;

    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and recording the failure has to be awaited.
    std::exception_ptr failure;
    try {
        auto call = execute(access->api, row);
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto record = recordFailure(row, scope, failure, fromDrain);
        co_await std::move(record);
        co_return SendOutcome::Failed;
    }

    // The call succeeded: whatever happens now, the row is never counted as failed. Should the
    // "done" mark not land, the row goes out again and the gateway drops the repeat.
    if (fromDrain)
        debugLog(QStringLiteral("[cloud-sync] drained op=") + row.op + QStringLiteral(" entity=") +
                 row.entityType + u'/' + row.entityId);
    try {
        const qint64 now = nowMs();
        // The status condition leaves the row alone if it stopped waiting during the call, for
        // example because it was superseded.
        auto done = db_.write([&](db::WriteTx& tx) {
            tx.exec(QStringLiteral("UPDATE sync_queue SET status = ?, updated_at = ? WHERE id = ? "
                                   "AND status IN ('pending', 'failed')"),
                    {rowStatus::kDone, now, row.id});
        });
        co_await std::move(done);
    } catch (...) {
        debugLog(QStringLiteral("[cloud-sync] sent row not marked done: ") +
                 logErrorText(std::current_exception()));
    }
    // Has a try of its own, so the lesson revision is raised even when the "done" mark failed, and
    // a failure here cannot change the outcome.
    try {
        auto changed = lessonChanged(row.op, rowScope);
        co_await std::move(changed);
    } catch (...) {
        debugLog(QStringLiteral("[cloud-sync] lesson revision not raised: ") +
                 logErrorText(std::current_exception()));
    }
    co_return SendOutcome::Done;
}

// Chooses the row's next status: held when the reward account needs an upgrade, superseded when
// the assignment was replaced, otherwise pending again. Only the last stays open to further sends;
// its first failure takes attempts from null or 0 to 1, so drains leave it for 5 s.
QCoro::Task<void> NodeSyncService::recordFailure(QueuedRow row, QString scope,
                                                 std::exception_ptr error, bool fromDrain) {
    const QString code = failureCode(error);
    const qint64 now = nowMs();
    const bool upgrade = rewardsUpgradeRequired(row.op, error);
    const bool replaced = !upgrade && assignmentWasReplaced(row.op, error);
    // A drain counts every recorded failure; a direct send counts only ordinary ones.
    auto write = db_.write([&](db::WriteTx& tx) {
        // Appended to each UPDATE, so the id must be the last bound value. A row that stopped
        // waiting during the call keeps its status.
        const QString onlyWaiting =
            QStringLiteral(" WHERE id = ? AND status IN ('pending', 'failed')");
        if (upgrade && fromDrain)
            tx.exec(QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ?, attempts = "
                                   "COALESCE(attempts, 0) + 1, updated_at = ?") +
                        onlyWaiting,
                    {rowStatus::kRewardsHeld, kRewardsUpgradeRequired, now, row.id});
        else if (upgrade)
            tx.exec(
                QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ?, updated_at = ?") +
                    onlyWaiting,
                {rowStatus::kRewardsHeld, kRewardsUpgradeRequired, now, row.id});
        else if (replaced && fromDrain)
            tx.exec(QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ?, attempts = "
                                   "COALESCE(attempts, 0) + 1, updated_at = ?") +
                        onlyWaiting,
                    {rowStatus::kSuperseded, code, now, row.id});
        else if (replaced)
            tx.exec(QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ?") +
                        onlyWaiting,
                    {rowStatus::kSuperseded, code, row.id});
        else
            tx.exec(QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ?, attempts = "
                                   "COALESCE(attempts, 0) + 1, updated_at = ?") +
                        onlyWaiting,
                    {rowStatus::kPending, code, now, row.id});
    });
    co_await std::move(write);
    if (upgrade)
        co_await recordRewardsUpgrade(rewardStudent(row.payload, row.entityId), scope);
    debugLog(QStringLiteral("[cloud-sync] queued op=") + row.op + QStringLiteral(" reason=") +
             (upgrade ? kRewardsUpgradeRequired : code));
}

// `row` is a reference, so the caller must keep it alive until the task ends; sendRow does so by
// awaiting the call in the scope that owns the row.
QCoro::Task<void> NodeSyncService::execute(std::shared_ptr<OutboxGateway> api,
                                           const QueuedRow& row) {
    ++inFlight_;
    activity_ = SyncActivity{};
    Q_EMIT activityChanged();
    std::exception_ptr failure;
    try {
        auto call = api->execute(row.entityId, row.entityType, row.op, row.payload);
        co_await std::move(call);
        reachability_ = SyncReachability::online;
    } catch (...) {
        failure = std::current_exception();
        // A failure other than an unreachable gateway counts as rejected. The value is set before
        // the closing activityChanged, so listeners to that signal read the new one.
        reachability_ =
            unreachable(failure) ? SyncReachability::offline : SyncReachability::rejected;
    }
    --inFlight_;
    activity_ = SyncActivity{};
    Q_EMIT activityChanged();
    // Rethrown only after the closing signal, so listeners hear the end of a failed call too, and
    // sendRow still gets the error to record.
    if (failure)
        std::rethrow_exception(failure);
}

// Wraps op and scope as a staged row so that delivery follows the same rule as writing: only a
// CATCHUP_COMPLETE of the current scope raises the revision.
QCoro::Task<void> NodeSyncService::lessonChanged(QString op, std::optional<QString> scope) {
    StagedRow staged;
    staged.op = op;
    staged.record.scope = scope;
    co_await raiseLessonRevision(std::move(staged));
}

} // namespace tessaly::sync
