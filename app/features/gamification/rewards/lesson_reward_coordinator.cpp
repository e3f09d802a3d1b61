/*
 * Turns completed sections and whole lessons into confirmed rewards. A session is journalled when
 * it is prepared, a completion before its claim is sent, and the receipt or refusal afterwards, so
 * an interrupted claim can be found and sent again. Recovery reads those open rows and uses the
 * same claim functions as the direct calls, behind the journal's gate. The account can change
 * while a coroutine is suspended, so the current scope is compared with the session's owner again
 * around the waits.
 */
#include "app/features/gamification/rewards/lesson_reward_coordinator.h"

#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/rewards/lesson_recovery_gate.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/services/scope_changes.h"

namespace tessaly::gamification {

using arcade::ArcadeCloudException;

// Shared by the coordinator and its running coroutines, so a detached claim can finish after the
// coordinator is gone. The journal and the service are plain references and must outlive those
// claims.
struct LessonRewardCoordinator::Core {
    LessonRewardJournal& journal;
    arcade::ArcadeCloudService& service;
    ScopeKeyReader currentScopeKey;
    bool preparesLocally = false;
    std::optional<QString> statusText;
    // Keys of sections that ended without a reward but with a definite answer. recoveryPass uses
    // them to tell a refusal of one section, after which it goes on, from a failure that ends the
    // pass.
    QSet<QString> answeredSections;

    LessonRecoveryGate& gate() { return journal.gate(); }
};

namespace {

using Core = LessonRewardCoordinator::Core;

QString compact(const Json& value) {
    return QString::fromUtf8(json::dump(value));
}

// The scope revision is part of the key, so after a scope change a claim neither joins one started
// before it nor inherits its retry delay. A whole lesson uses the same form with kWholeLesson in
// place of the module.
QString sectionKey(const QString& owner, const QString& slug, const QString& sessionId,
                   const QString& module) {
    return compact(Json::array({SessionScopeChanges::revision(), json::toStd(owner),
                                json::toStd(slug), json::toStd(sessionId), json::toStd(module)}));
}

QString recoveryKey(const QString& owner, const QString& slug) {
    return compact(
        Json::array({SessionScopeChanges::revision(), json::toStd(owner), json::toStd(slug)}));
}

QCoro::Task<bool> scopeIs(std::shared_ptr<Core> core, QString owner) {
    auto read = core->currentScopeKey();
    const std::optional<QString> current = co_await std::move(read);
    // With nobody signed in there is no current key, and the answer is false.
    co_return current&&* current == owner;
}

QCoro::Task<void> requireScope(std::shared_ptr<Core> core, QString owner) {
    auto same = scopeIs(core, owner);
    const bool unchanged = co_await std::move(same);
    if (!unchanged)
        throw RewardStateError(LessonRewardCoordinator::kAccountChanged);
}

// A service error without a code gives an empty text, which is in none of the code lists; any
// other exception gives none. Either way the claim ends without a result and its journal row stays
// open.
std::optional<QString> codeOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ArcadeCloudException& e) {
        return e.code().value_or(QString());
    } catch (...) {
        return std::nullopt;
    }
}

// A claim's outcome: the confirmed result, or the stable code of a failure that came while the
// scope still stood (none for a failure without one).
struct SentClaim {
    std::optional<LessonRewardResult> result;
    std::optional<QString> code;
};

// Sends a claim and journals its receipt; a failure after the scope changed is passed on.
QCoro::Task<SentClaim>
sendClaim(std::shared_ptr<Core> core, QString owner,
          std::function<QCoro::Task<LessonRewardResult>()> finish,
          std::function<QCoro::Task<void>(const LessonRewardResult&)> settle) {
    // The exception is carried out of the handler because C++ does not allow co_await inside a
    // catch block, and the scope check below has to wait.
    std::exception_ptr failure;
    try {
        auto sent = finish();
        const LessonRewardResult result = co_await std::move(sent);
        // The receipt is written only while the same account is current. If it changed during the
        // request, this throws, the check below fails as well, and the caller gets the error.
        auto afterFinish = requireScope(core, owner);
        co_await std::move(afterFinish);
        // A failure to journal the receipt is handled like a failed request: the caller gets no
        // result, even though the service has confirmed the claim.
        auto journalled = settle(result);
        co_await std::move(journalled);
        SentClaim out{result, std::nullopt};
        co_return out;
    } catch (...) {
        failure = std::current_exception();
    }
    auto check = scopeIs(core, owner);
    if (!co_await std::move(check))
        std::rethrow_exception(failure);
    debugLog(QStringLiteral("Lesson section reward: ") + lessonStartFailure(failure));
    SentClaim out{std::nullopt, codeOf(failure)};
    co_return out;
}

// The module's evidence entry from its journalled answers; none for a module without an issued
// assessment.
QCoro::Task<std::optional<Json>> evidenceFor(std::shared_ptr<Core> core, QString owner,
                                             QString slug, LessonRewardSession session,
                                             QString module) {
    const std::optional<Json> issued = session.assessment(module);
    if (!issued)
        co_return std::nullopt;
    auto read = core->journal.answers(owner, slug, session.sessionId(), module);
    const QStringList answers = co_await std::move(read);
    const Json& count = issued->at("questionCount");
    // Evidence is sent complete or not at all: with a question count of 5 and 4 journalled answers
    // this throws. A count that is not a whole number fails the comparison too.
    if (json::asWhole<qint64>(count) != answers.size())
        throw RewardStateError(LessonRewardJournal::kEvidenceMissing);
    Json list = Json::array();
    for (qsizetype i = 0; i < answers.size(); ++i) {
        // A blank reading answer is sent as null, a blank answer of another module as an empty
        // text. The question id is the answer's position, counted from 0, so the journal's order
        // matters.
        const bool empty = answers[i].isEmpty() && module == QLatin1String("reading");
        list.push_back(Json{{"questionId", qint64(i)},
                            {"value", empty ? Json() : Json(json::toStd(answers[i]))}});
    }
    co_return Json{{"contentHash", issued->at("contentHash")}, {"answers", list}};
}

// Checks the assignment, gathers the evidence, marks the section complete in the journal and only
// then sends. An empty result can mean that the section was refused or that the request failed;
// answeredSections holds the difference.
QCoro::Task<std::optional<LessonRewardResult>> claimSection(std::shared_ptr<Core> core, QString key,
                                                            QString slug,
                                                            LessonRewardSession session,
                                                            QString module) {
    const QString owner = session.ownerScope();
    const QString sessionId = session.sessionId();
    auto first = requireScope(core, owner);
    co_await std::move(first);
    if (!session.sections().contains(module))
        throw RewardFormatError(LessonRewardCoordinator::kSectionNotAssigned);
    auto building = evidenceFor(core, owner, slug, session, module);
    const std::optional<Json> entry = co_await std::move(building);
    std::optional<Json> evidence;
    if (entry)
        evidence = Json{{json::toStd(module), *entry}};
    // Reading the answers suspended this coroutine, so the scope is checked again before the
    // journal is written.
    auto second = requireScope(core, owner);
    co_await std::move(second);
    // Marked before sending, so a lost answer or a restart leaves an unsettled row for
    // recoveryPass to find.
    auto mark = core->journal.completeSection(owner, slug, sessionId, module);
    co_await std::move(mark);

    if (session.isLocallyPrepared() && isAssessableLessonModule(module) && !entry) {
        // The device could not prepare this section's evidence: it stays practice only.
        auto decline =
            core->journal.settleSection(owner, slug, sessionId, module, std::nullopt, true);
        co_await std::move(decline);
        // Counts as answered, so that a recovery pass continues with the next section.
        core->answeredSections.insert(key);
        co_return std::nullopt;
    }

    // The lambdas hold copies of what they need and do not refer to this frame's variables.
    auto sending = sendClaim(
        core, owner,
        [core, slug, session, module, evidence] {
            return core->service.finishLessonRewards(slug, session, QStringList{module}, evidence,
                                                     module);
        },
        [core, owner, slug, sessionId, module](const LessonRewardResult& result) {
            return core->journal.settleSection(owner, slug, sessionId, module, result.receipt(),
                                               false);
        });
    const SentClaim sent = co_await std::move(sending);
    // A failure without a code says nothing about the section itself, so the row stays unsettled
    // and can be claimed again.
    if (sent.result || !sent.code) {
        std::optional<LessonRewardResult> confirmed = sent.result;
        co_return confirmed;
    }
    const std::optional<QString> code = sent.code;
    // These codes concern this one section, so recovery may go on to the others. The first three
    // do not appear in the list below: their rows stay open and can be sent again after the retry
    // delay.
    static const QStringList answered{QStringLiteral("REWARDS_CONTENT_UNAVAILABLE"),
                                      QStringLiteral("REWARDS_ANSWERS_REQUIRED"),
                                      QStringLiteral("REWARDS_ANSWERS_INVALID"),
                                      QStringLiteral("REWARDS_SESSION_EXPIRED"),
                                      QStringLiteral("REWARDS_ASSIGNMENT_UNAVAILABLE"),
                                      QStringLiteral("REWARDS_ASSIGNMENT_CHANGED"),
                                      QStringLiteral("REWARDS_ASSIGNMENT_SCOPE"),
                                      QStringLiteral("REWARDS_SECTION_UNAVAILABLE")};
    static const QStringList declined{
        QStringLiteral("REWARDS_SESSION_EXPIRED"), QStringLiteral("REWARDS_ASSIGNMENT_UNAVAILABLE"),
        QStringLiteral("REWARDS_ASSIGNMENT_CHANGED"), QStringLiteral("REWARDS_ASSIGNMENT_SCOPE"),
        QStringLiteral("REWARDS_SECTION_UNAVAILABLE")};
    if (answered.contains(*code))
        core->answeredSections.insert(key);
    // Must come before the declined test, which holds the same code. For a session prepared on the
    // device, a changed assignment leaves the row open instead of settling it as declined.
    if (session.isLocallyPrepared() && *code == QLatin1String("REWARDS_ASSIGNMENT_CHANGED"))
        co_return std::nullopt;
    if (declined.contains(*code)) {
        // Settled without a receipt, which takes the section out of later recovery passes.
        auto decline =
            core->journal.settleSection(owner, slug, sessionId, module, std::nullopt, true);
        co_await std::move(decline);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LessonRewardResult>> claimLesson(std::shared_ptr<Core> core, QString slug,
                                                           LessonRewardSession session,
                                                           QStringList modules) {
    const QString owner = session.ownerScope();
    const QString sessionId = session.sessionId();
    auto first = requireScope(core, owner);
    co_await std::move(first);
    // Whole lists are compared, so the order must agree first. A missing, extra or repeated module
    // then makes them differ, and the claim is refused before anything is journalled.
    std::sort(modules.begin(), modules.end());
    if (modules != session.sections())
        throw RewardFormatError(LessonRewardCoordinator::kCompleteEveryActivity);
    Json evidence = Json::object();
    // Kept in a named variable because items() only refers to the object; iterating over a
    // temporary would leave the loop with a dangling reference.
    const Json assessments = session.assessments();
    for (const auto& [name, value] : assessments.items()) {
        auto building = evidenceFor(core, owner, slug, session, json::toQString(name));
        const std::optional<Json> entry = co_await std::move(building);
        if (entry)
            evidence[name] = *entry;
    }
    auto second = requireScope(core, owner);
    co_await std::move(second);
    // As with a section, the completion is on record before the request, so the lesson shows up as
    // pending if the answer never arrives.
    auto record = core->journal.complete(owner, slug, sessionId, modules);
    co_await std::move(record);
    core->statusText.reset();

    // A lesson without assessed modules sends no evidence at all rather than an empty object.
    const std::optional<Json> sentEvidence =
        evidence.empty() ? std::nullopt : std::optional(evidence);
    auto sending = sendClaim(
        core, owner,
        [core, slug, session, modules, sentEvidence] {
            return core->service.finishLessonRewards(slug, session, modules, sentEvidence,
                                                     std::nullopt);
        },
        [core, owner, slug, sessionId](const LessonRewardResult&) {
            return core->journal.settle(owner, slug, sessionId, false);
        });
    const SentClaim sent = co_await std::move(sending);
    if (sent.result || !sent.code) {
        std::optional<LessonRewardResult> confirmed = sent.result;
        co_return confirmed;
    }
    const std::optional<QString> code = sent.code;
    // Returns before the decline, so the lesson stays pending and statusText stays unset;
    // recoveryPass takes that as a reason to stop.
    if (session.isLocallyPrepared() && *code == QLatin1String("REWARDS_ASSIGNMENT_CHANGED"))
        co_return std::nullopt;
    static const QStringList declined{
        QStringLiteral("REWARDS_SESSION_EXPIRED"), QStringLiteral("REWARDS_ASSIGNMENT_UNAVAILABLE"),
        QStringLiteral("REWARDS_ASSIGNMENT_CHANGED"), QStringLiteral("REWARDS_ASSIGNMENT_SCOPE")};
    if (declined.contains(*code)) {
        auto decline = core->journal.settle(owner, slug, sessionId, true);
        co_await std::move(decline);
        // Besides informing the learner, the text tells recoveryPass that the service has
        // answered, so it may go on to the next lesson.
        core->statusText = LessonRewardCoordinator::kPracticeStatus;
    }
    co_return std::nullopt;
}

// Rebuilds the start request from the journalled session alone, so a claim can be sent again
// without the lesson being open. An assignment id that is not a text counts as none.
QCoro::Task<LessonRewardSession> resume(std::shared_ptr<Core> core, QString slug, QString owner,
                                        QString sessionId, Json stored) {
    const Json assignment = stored.value("assignmentId", Json());
    const std::optional<QString> assignmentId =
        assignment.is_string() ? std::optional(json::toQString(assignment)) : std::nullopt;
    auto start = core->service.startLessonRewards(
        slug, assignmentId, stored.value("manifest", Json::object()), owner, sessionId, stored);
    LessonRewardSession session = co_await std::move(start);
    co_return session;
}

QCoro::Task<std::optional<LessonRewardResult>> runSectionClaim(std::shared_ptr<Core> core,
                                                               QString slug,
                                                               LessonRewardSession session,
                                                               QString module) {
    const QString key = sectionKey(session.ownerScope(), slug, session.sessionId(), module);
    // Clears the mark of an earlier claim, so that what is found afterwards belongs to this one.
    core->answeredSections.remove(key);
    LessonRecoveryGate::Claim claim = [core, key, slug, session, module] {
        return claimSection(core, key, slug, session, module);
    };
    // If a claim with this key is already running, the new function is not called and the caller
    // gets the running claim's outcome.
    auto shared = core->gate().section(key, std::move(claim));
    std::optional<LessonRewardResult> result = co_await std::move(shared);
    co_return result;
}

QCoro::Task<std::optional<LessonRewardResult>> runLessonClaim(std::shared_ptr<Core> core,
                                                              QString slug,
                                                              LessonRewardSession session,
                                                              QStringList modules) {
    // The lesson has a key of its own, so its claim does not share an outcome or a retry delay
    // with the claims of its sections.
    const QString key = sectionKey(session.ownerScope(), slug, session.sessionId(),
                                   LessonRewardCoordinator::kWholeLesson);
    core->statusText.reset();
    LessonRecoveryGate::Claim claim = [core, slug, session, modules] {
        return claimLesson(core, slug, session, modules);
    };
    auto shared = core->gate().section(key, std::move(claim));
    std::optional<LessonRewardResult> result = co_await std::move(shared);
    co_return result;
}

// Goes through the unsettled sections first and the pending lessons after them. Before each row
// the scope is checked, and keys still in their retry delay are skipped.
QCoro::Task<void> recoveryPass(std::shared_ptr<Core> core, QString owner, QString slug,
                               int revision) {
    // One count for both loops: after 15 section attempts, 5 lesson claims are left of the 20.
    int attempts = 0;
    // The revision also catches a learner who signed out and back in, where the owner key alone
    // would look unchanged. The closure must stay in this frame, since a coroutine lambda reads
    // its captures through it.
    auto scopeHolds = [core, owner, revision]() -> QCoro::Task<bool> {
        if (SessionScopeChanges::revision() != revision)
            co_return false;
        auto same = scopeIs(core, owner);
        const bool unchanged = co_await std::move(same);
        co_return unchanged;
    };

    auto readRows = core->journal.sectionRows(owner, slug);
    const db::SqlRows rows = co_await std::move(readRows);
    for (const db::SqlRow& row : rows) {
        auto holds = scopeHolds();
        if (!co_await std::move(holds))
            co_return;
        if (row.value(QStringLiteral("settled")).toInt() != 0)
            continue;
        const QString sessionId = row.value(QStringLiteral("session_id")).toString();
        const QString module = row.value(QStringLiteral("module")).toString();
        const QString key = sectionKey(owner, slug, sessionId, module);
        if (!core->gate().ready(key))
            continue;
        if (attempts >= 20)
            co_return;
        // Counted before the journal is read, so a row without a stored session uses up an attempt
        // as well.
        ++attempts;
        bool stop = false;
        try {
            auto read = core->journal.read(owner, slug, sessionId);
            const std::optional<Json> stored = co_await std::move(read);
            if (!stored)
                continue;
            auto resuming = resume(core, slug, owner, sessionId, *stored);
            const LessonRewardSession session = co_await std::move(resuming);
            auto claim = runSectionClaim(core, slug, session, module);
            const std::optional<LessonRewardResult> result = co_await std::move(claim);
            // remove tells whether the mark was there and clears it in one step. A refused section
            // lets the pass go on; an empty result without a mark ends it, so the remaining rows
            // do not run into the same failure.
            if (!result)
                stop = !core->answeredSections.remove(key);
        } catch (...) {
            // A failure in reading or resuming happens before the gate has seen the key, so it is
            // recorded here. A key that is already waiting is left alone, which keeps one failure
            // from raising the delay twice.
            if (core->gate().ready(key))
                core->gate().failed(key);
            stop = true;
        }
        if (stop)
            co_return;
    }

    auto readPending = core->journal.pending(owner, slug);
    const db::SqlRows lessons = co_await std::move(readPending);
    for (const db::SqlRow& row : lessons) {
        auto holds = scopeHolds();
        if (!co_await std::move(holds))
            co_return;
        const QString sessionId = row.value(QStringLiteral("session_id")).toString();
        const QString key =
            sectionKey(owner, slug, sessionId, LessonRewardCoordinator::kWholeLesson);
        if (!core->gate().ready(key))
            continue;
        if (attempts >= 20)
            co_return;
        bool stop = false;
        try {
            const std::optional<Json> stored =
                json::parse(row.value(QStringLiteral("session")).toString().toUtf8());
            const std::optional<Json> completion =
                json::parse(row.value(QStringLiteral("completion")).toString().toUtf8());
            // Unreadable rows take the same path as failed requests: the key gets a retry delay
            // and the pass ends.
            if (!stored || !completion || !completion->is_array())
                throw RewardFormatError(QStringLiteral("A journalled lesson cannot be read."));
            QStringList modules;
            for (const Json& m : *completion)
                modules.push_back(json::toQString(m));
            auto resuming = resume(core, slug, owner, sessionId, *stored);
            const LessonRewardSession session = co_await std::move(resuming);
            auto claim = runLessonClaim(core, slug, session, modules);
            const std::optional<LessonRewardResult> result = co_await std::move(claim);
            ++attempts;
            // statusText was cleared when the claim began, so a text here comes from this claim's
            // refusal. Without a result or a text the lesson had no final answer, and the pass
            // stops.
            stop = !result && !core->statusText;
        } catch (...) {
            if (core->gate().ready(key))
                core->gate().failed(key);
            stop = true;
        }
        if (stop)
            co_return;
    }
}

} // namespace

LessonRewardCoordinator::LessonRewardCoordinator(LessonRewardJournal& journal,
                                                 arcade::ArcadeCloudService& service,
                                                 ScopeKeyReader currentScopeKey,
                                                 bool preparesLocally)
    : core_(std::make_shared<Core>(
          Core{journal, service, std::move(currentScopeKey), preparesLocally, {}, {}})) {
    // The member is tested because the parameter has been moved from by now.
    if (!core_->currentScopeKey)
        throw TessalyException(QStringLiteral("The lesson reward coordinator needs the scope."));
}

LessonRewardCoordinator::~LessonRewardCoordinator() = default;

std::optional<QString> LessonRewardCoordinator::statusText() const {
    return core_->statusText;
}

bool LessonRewardCoordinator::preparesLocally() const {
    return core_->preparesLocally;
}

QCoro::Task<std::optional<LessonRewardSession>>
LessonRewardCoordinator::prepare(QString slug, QString sessionId,
                                 std::optional<QString> assignmentId, Json expectedManifest,
                                 bool progressBegan) {
    const std::shared_ptr<Core> core = core_;
    auto readOwner = core->currentScopeKey();
    const std::optional<QString> owner = co_await std::move(readOwner);
    if (!owner)
        throw RewardStateError(kSignInAgain);
    auto read = core->journal.read(*owner, slug, sessionId);
    const std::optional<Json> stored = co_await std::move(read);
    // Progress without a journalled session cannot be tied to a reward session any more, so the
    // lesson goes on without one.
    if (!stored && progressBegan)
        co_return std::nullopt;
    std::optional<LessonRewardSession> session;
    // A stored session goes through startLessonRewards even when the device prepares locally;
    // local preparation is only for a session that has no journal entry yet.
    if (stored || !core->preparesLocally) {
        auto start = core->service.startLessonRewards(slug, assignmentId, expectedManifest, *owner,
                                                      sessionId, stored);
        session.emplace(co_await std::move(start));
    } else {
        auto local = core->service.prepareLocalLessonRewards(slug, assignmentId, expectedManifest,
                                                             *owner, sessionId);
        session.emplace(co_await std::move(local));
    }
    // The service call may have taken long enough for the account to change; without this check
    // the session would be saved and returned for a learner who is no longer current.
    auto check = requireScope(core, *owner);
    co_await std::move(check);
    auto save = core->journal.save(*owner, slug, sessionId, session->toJson());
    co_await std::move(save);
    co_return session;
}

QCoro::Task<std::optional<LessonRewardResult>>
LessonRewardCoordinator::completeSection(QString slug, LessonRewardSession session,
                                         QString module) {
    const std::shared_ptr<Core> core = core_;
    // Checked ahead of the gate, so a changed account fails at once and adds no retry delay. The
    // gate's ready is not asked either: a direct completion is sent even while recovery would
    // still wait.
    auto check = requireScope(core, session.ownerScope());
    co_await std::move(check);
    auto claim = runSectionClaim(core, slug, session, module);
    std::optional<LessonRewardResult> result = co_await std::move(claim);
    co_return result;
}

QCoro::Task<std::optional<LessonRewardResult>>
LessonRewardCoordinator::complete(QString slug, LessonRewardSession session, QStringList modules) {
    const std::shared_ptr<Core> core = core_;
    auto check = requireScope(core, session.ownerScope());
    co_await std::move(check);
    auto claim = runLessonClaim(core, slug, session, modules);
    std::optional<LessonRewardResult> result = co_await std::move(claim);
    co_return result;
}

QCoro::Task<void> LessonRewardCoordinator::recover(QString slug) {
    const std::shared_ptr<Core> core = core_;
    auto readOwner = core->currentScopeKey();
    const std::optional<QString> owner = co_await std::move(readOwner);
    if (!owner)
        co_return;
    // Noted once here; the pass gives up as soon as the global revision differs from it.
    const int revision = SessionScopeChanges::revision();
    LessonRecoveryGate::Pass pass = [core, owner = *owner, slug, revision] {
        return recoveryPass(core, owner, slug, revision);
    };
    // A second call for the same learner waits for the running pass instead of sending the same
    // rows twice.
    auto shared = core->gate().recover(recoveryKey(*owner, slug), std::move(pass));
    co_await std::move(shared);
}

QCoro::Task<void> LessonRewardCoordinator::recoverPending() {
    const std::shared_ptr<Core> core = core_;
    auto readOwner = core->currentScopeKey();
    const std::optional<QString> owner = co_await std::move(readOwner);
    if (!owner)
        co_return;
    auto readSlugs = core->journal.pendingStudents(*owner);
    const QStringList slugs = co_await std::move(readSlugs);
    // Learners are handled one after another, and the scope is read again before each, because a
    // pass can take long enough for the account to change.
    for (const QString& slug : slugs) {
        auto same = scopeIs(core, *owner);
        if (!co_await std::move(same))
            co_return;
        auto pass = recover(slug);
        co_await std::move(pass);
    }
}

QCoro::Task<LessonRewardTotals> LessonRewardCoordinator::totals(QString slug, QString sessionId) {
    const std::shared_ptr<Core> core = core_;
    auto readOwner = core->currentScopeKey();
    const std::optional<QString> owner = co_await std::move(readOwner);
    if (!owner || slug.isEmpty() || sessionId.isEmpty())
        co_return LessonRewardTotals::zero;
    auto readRows = core->journal.sectionRows(*owner, slug, sessionId);
    const db::SqlRows rows = co_await std::move(readRows);
    auto readSession = core->journal.read(*owner, slug, sessionId);
    const std::optional<Json> stored = co_await std::move(readSession);
    qint64 pendingXp = 0;
    qint64 pendingUnits = 0;
    // Only a session prepared on the device gets an estimate; for others both pending sums stay 0.
    if (stored && json::toQString(stored->value("localPreparation", Json())) ==
                      LessonRewardSession::kLocalPreparation) {
        for (const db::SqlRow& row : rows) {
            // Settled sections add no estimate: with open sections estimated at 10 and 15 XP and a
            // third one settled, the pending sum is 25.
            if (row.value(QStringLiteral("settled")).toInt() != 0)
                continue;
            const QString module = row.value(QStringLiteral("module")).toString();
            auto readAnswers = core->journal.answers(*owner, slug, sessionId, module);
            const QStringList answers = co_await std::move(readAnswers);
            const PendingLessonEstimate estimate =
                estimatePendingLessonData(*stored, module, answers);
            pendingXp += estimate.xp;
            pendingUnits += estimate.razurUnits;
        }
    }
    // The rows were read for the earlier owner. If the scope has moved since, zero totals are
    // returned, so one learner's numbers do not appear under another account.
    auto same = scopeIs(core, *owner);
    if (!co_await std::move(same))
        co_return LessonRewardTotals::zero;
    co_return LessonRewardTotals::fromRows(rows).withPending(pendingXp, pendingUnits);
}

QCoro::Task<PendingLessonEstimate>
LessonRewardCoordinator::pendingEstimate(QString slug, LessonRewardSession session,
                                         QString module) {
    const std::shared_ptr<Core> core = core_;
    auto first = requireScope(core, session.ownerScope());
    co_await std::move(first);
    auto read = core->journal.answers(session.ownerScope(), slug, session.sessionId(), module);
    const QStringList answers = co_await std::move(read);
    // The answers belong to the session's owner, so the estimate is given only if that account is
    // still current after the read. Unlike totals, a changed account throws here.
    auto second = requireScope(core, session.ownerScope());
    co_await std::move(second);
    co_return estimatePendingLessonSection(session, module, answers);
}

} // namespace tessaly::gamification
