// The reward round commands of the arcade cloud service: start and finish of word rounds,
// Memory boards and missions, and the recovery of unsettled rounds after an account sync.

#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/arcade_reward_service.h"
#include "app/features/gamification/rounds/arcade_reward_session.h"
#include "app/features/gamification/rounds/memory_reward_coordinator.h"
#include "app/features/gamification/rounds/memory_reward_session.h"
#include "app/features/gamification/rounds/reward_recovery_queue.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/features/gamification/rounds/word_reward_session.h"
#include "app/services/scope_changes.h"

namespace tessaly::arcade {

using gamification::ArcadeRewardResult;
using gamification::ArcadeRewardSession;
using gamification::MemoryRewardResult;
using gamification::MemoryRewardSession;
using gamification::RewardAccountSnapshot;
using gamification::WordRewardJournal;
using gamification::WordRewardResult;
using gamification::WordRewardSession;

namespace {

// Texts for refusals thrown below, used where a round cannot start, resume or finish.
const QString kStartOffline = QStringLiteral("Connect to start this reward board.");
const QString kOtherSession =
    QStringLiteral("This saved board belongs to another account session.");
const QString kNotEnabled = QStringLiteral("Reward boards are not enabled for this learner.");
const QString kRefreshRetry =
    QStringLiteral("Refresh this learner\u2019s rewards account before retrying.");
const QString kOtherStage = QStringLiteral("This reward session belongs to another Arcade stage.");
const QString kOtherContent = QStringLiteral("This session belongs to another content revision.");

// An object member as an object, else none.
std::optional<Json> objectAt(const Json& document, const char* key) {
    if (!document.is_object())
        return std::nullopt;
    const auto it = document.find(key);
    if (it == document.end() || !it->is_object())
        return std::nullopt;
    return *it;
}

// A string member, else none. None is unequal to a real scope or id, so a missing or mistyped
// member fails the comparisons below without a separate test.
std::optional<QString> textAt(const Json& document, const char* key) {
    if (!document.is_object())
        return std::nullopt;
    const auto it = document.find(key);
    if (it == document.end() || !it->is_string())
        return std::nullopt;
    return json::toQString(*it);
}

} // namespace

// What a start needs, whatever the kind of round. "saved" holds an issued session that is being
// resumed; with it set, no request is sent.
struct ArcadeCloudService::RoundStart {
    QString learner;
    std::optional<Json> arcadeStage;
    std::optional<Json> nativeContent;
    std::optional<QString> ownerScope;
    bool ownerRequired = true;
    QString requestId;
    std::optional<Json> saved;
    QString path;
    // The kind's own fields of the request: before the stage, after the content and after the
    // account's policy.
    Json leading = Json::object();
    Json fields = Json::object();
    Json trailing = Json::object();
};

// What a finish needs. The scope and document come from the issued session and are compared with
// the present account before the body is posted.
struct ArcadeCloudService::RoundFinish {
    QString learner;
    QString offlineText;
    QString ownerScope;
    Json document; // the issued session
    QString path;
    Json body;
};

// Carries the session, scope and snapshot that the answer was obtained under, so that parsing and
// saving use these and not a later state.
struct ArcadeCloudService::RoundAnswer {
    ArcadeCloudSession session;
    QString scope;
    RewardAccountSnapshot cached;
    Json answer;
};

// Starts or resumes a round: checks the owner, then the stored account, then obtains the answer
// and compares its stage and content with what was asked. It stores nothing; the callers turn the
// answer into their own session type.
QCoro::Task<ArcadeCloudService::RoundAnswer> ArcadeCloudService::startRound(RoundStart start) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(kStartOffline);
    const QString scope = session->rewardsScopeKey();
    // A missing scope passes only when the kind does not require one. With scope "s1" now:
    // required and none given is refused, optional and none given passes, and "s2" is refused in
    // both cases.
    if ((start.ownerRequired || start.ownerScope) && start.ownerScope != scope)
        throw ArcadeCloudException(kOtherSession);
    // The saved document must name the scope itself; the scope argument alone does not vouch for
    // it.
    if (start.saved && textAt(*start.saved, "ownerScope") != scope)
        throw ArcadeCloudException(kOtherSession);
    auto read = deps_.accounts().read(start.learner, scope);
    const auto state = co_await std::move(read);
    // A fresh start needs both a policy and the right to earn. Resuming a saved session still
    // needs the policy but not the right to earn, so a round already issued can go on after that
    // right has ended.
    if (!state || state->scopeMismatch || !state->snapshot || !state->snapshot->hasPolicy() ||
        !(state->snapshot->canEarn() || start.saved))
        throw ArcadeCloudException(kNotEnabled);
    const RewardAccountSnapshot cached = *state->snapshot;
    // Reading the stored account was a wait in which the learner could sign out or switch, so the
    // account is compared again before anything is sent.
    auto before = unchanged(*session);
    if (!co_await std::move(before))
        throw ArcadeCloudException(kAccountChanged);
    Json answer;
    if (start.saved) {
        answer = *start.saved;
    } else {
        Json body{{"requestId", json::toStd(start.requestId)}};
        // update() overwrites keys that are already present, so if two parts name the same key the
        // later one wins: leading, stage and content, fields, policy fingerprint, trailing.
        body.update(start.leading);
        if (start.arcadeStage)
            body["arcadeStage"] = *start.arcadeStage;
        if (start.nativeContent)
            body["nativeContent"] = *start.nativeContent;
        body.update(start.fields);
        body["policyFingerprint"] = json::toStd(cached.policyFingerprint().value_or(QString()));
        body.update(start.trailing);
        auto post =
            _request(*session, gamification::rewardPlayerPath(start.learner) + start.path, body);
        answer = co_await std::move(post);
    }
    // Runs for a saved document as well as for a posted one, so neither is handed on under another
    // account.
    auto after = unchanged(*session);
    if (!co_await std::move(after))
        throw ArcadeCloudException(kAccountChanged);
    // Two absent values compare equal, so a start without a stage needs an answer without a stage
    // object. A stage on one side only is refused, as is one that differs in any member.
    if (objectAt(answer, "arcadeStage") != start.arcadeStage)
        throw ArcadeCloudException(kOtherStage);
    // The same rule for the content: a saved board made for one revision cannot be resumed with
    // another.
    if (objectAt(answer, "nativeContent") != start.nativeContent)
        throw ArcadeCloudException(kOtherContent);
    RoundAnswer out{*session, scope, cached, answer};
    co_return out;
}

// Posts the finish of an issued session after checking that the session still belongs to the
// stored account. It returns the raw answer; finishKind parses and saves it.
QCoro::Task<ArcadeCloudService::RoundAnswer> ArcadeCloudService::finishRound(RoundFinish finish) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(finish.offlineText);
    const QString scope = session->rewardsScopeKey();
    // The scope is compared before the account is read, because the read below uses the present
    // scope and not that of the session.
    if (finish.ownerScope != scope)
        throw ArcadeCloudException(kAccountChanged);
    auto read = deps_.accounts().read(finish.learner, scope);
    const auto state = co_await std::move(read);
    // The session must have been issued for the account as it is stored now: same account, scheme,
    // migration and policy. The test for a present fingerprint matters, because a document and a
    // snapshot that both lack one would otherwise compare equal.
    const bool matches =
        state && !state->scopeMismatch && state->snapshot &&
        textAt(finish.document, "accountId") == state->snapshot->accountId() &&
        textAt(finish.document, "schemeId") == state->snapshot->schemeId() &&
        textAt(finish.document, "migrationId") == state->snapshot->migrationId() &&
        state->snapshot->policyFingerprint() &&
        textAt(finish.document, "policyFingerprint") == state->snapshot->policyFingerprint();
    if (!matches)
        throw ArcadeCloudException(kRefreshRetry);
    const RewardAccountSnapshot cached = *state->snapshot;
    auto before = unchanged(*session);
    if (!co_await std::move(before))
        throw ArcadeCloudException(kAccountChanged);
    Json answer;
    // Kept outside the handler, since the account check that follows needs a co_await.
    std::exception_ptr failure;
    try {
        auto post = _request(*session, gamification::rewardPlayerPath(finish.learner) + finish.path,
                             finish.body);
        answer = co_await std::move(post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A changed account takes precedence over the request's own error, so the caller does not
        // treat a failure from the former account as one of the present account.
        auto check = unchanged(*session);
        if (!co_await std::move(check))
            throw ArcadeCloudException(kAccountChanged);
        std::rethrow_exception(failure);
    }
    RoundAnswer out{*session, scope, cached, answer};
    co_return out;
}

// Writes the account that came with a finish. The check before the write keeps a former account's
// snapshot out of the store; the check after it stops the caller from going on as if nothing had
// changed. In that second case the row has been written, under the scope of the answer.
QCoro::Task<void> ArcadeCloudService::saveRoundAccount(RoundAnswer answer, QString learner,
                                                       RewardAccountSnapshot next) {
    auto before = unchanged(answer.session);
    if (!co_await std::move(before))
        throw ArcadeCloudException(kAccountChanged);
    auto save = deps_.accounts()._save(learner, answer.scope, next);
    co_await std::move(save);
    auto after = unchanged(answer.session);
    if (!co_await std::move(after))
        throw ArcadeCloudException(kAccountChanged);
}

// Shared finish of the three kinds: builds the common body, posts it, parses the answer and saves
// the resulting account. Result must offer parse() and rewardAccount(), and Session must offer
// id(), policyFingerprint(), ownerScope() and document().
template <class Result, class Session>
QCoro::Task<Result> ArcadeCloudService::finishKind(QString learner, Session session,
                                                   QString offlineText, QString path, Json fields) {
    Json body{{"sessionId", json::toStd(session.id())},
              {"policyFingerprint", json::toStd(session.policyFingerprint())}};
    // Applied after the two common members, so a kind's field with the same name would replace
    // them.
    body.update(fields);
    RoundFinish finish{learner, offlineText, session.ownerScope(), session.document(), path, body};
    auto run = finishRound(std::move(finish));
    const RoundAnswer answer = co_await std::move(run);
    // The answer is parsed against the issued session before the save, so one that parse() refuses
    // by throwing changes no stored account.
    Result result = Result::parse(answer.answer, answer.cached, session, learner);
    auto save = saveRoundAccount(answer, learner, result.rewardAccount());
    co_await std::move(save);
    co_return result;
}

// Starts a word round, or resumes one when "saved" is given. The selection goes into the request
// and again into parse(), which gets what was asked along with what was answered.
QCoro::Task<WordRewardSession>
ArcadeCloudService::startWordRewards(QString learner, std::optional<Json> arcadeStage,
                                     std::optional<Json> nativeContent,
                                     std::optional<QString> ownerScope, QString requestId,
                                     std::optional<Json> saved, Json selection) {
    // Positional initialisers must follow the field order of RoundStart; the "true" makes the
    // owner scope required.
    RoundStart start{learner,        arcadeStage,
                     nativeContent,  ownerScope,
                     true,           requestId,
                     saved,          QStringLiteral("/rewards/words/start"),
                     Json::object(), Json{{"selection", selection}}};
    auto run = startRound(std::move(start));
    const RoundAnswer answer = co_await std::move(run);
    WordRewardSession session =
        WordRewardSession::parse(answer.answer, answer.cached, answer.scope, selection, requestId);
    co_return session;
}

// Confirms a word round with the player's evidence; finishKind has saved the new account by the
// time the result is returned.
QCoro::Task<WordRewardResult>
ArcadeCloudService::finishWordRewards(QString learner, WordRewardSession session, Json evidence) {
    auto run = finishKind<WordRewardResult>(
        learner, std::move(session), QStringLiteral("Connect to confirm your word reward."),
        QStringLiteral("/rewards/words/finish"), Json{{"evidence", evidence}});
    WordRewardResult result = co_await std::move(run);
    co_return result;
}

// Starts a Memory board. The pairs count is not sent; it goes to parse() together with the answer.
QCoro::Task<MemoryRewardSession> ArcadeCloudService::startMemoryRewards(
    QString learner, std::optional<Json> arcadeStage, QString cardMode,
    std::optional<QString> challengeVersion, int level, std::optional<Json> nativeContent,
    int pairs, std::optional<QString> ownerScope, QString requestId, std::optional<Json> saved) {
    Json leading = Json::object();
    // Left out of the request when there is none, rather than sent as null.
    if (challengeVersion)
        leading["challengeVersion"] = json::toStd(*challengeVersion);
    // The "false" makes the owner scope optional here, unlike in word and mission rounds. A scope
    // that is given must still match.
    RoundStart start{learner,       arcadeStage,
                     nativeContent, ownerScope,
                     false,         requestId,
                     saved,         QStringLiteral("/rewards/memory/start"),
                     leading,       Json{{"level", level}, {"cardMode", json::toStd(cardMode)}}};
    auto run = startRound(std::move(start));
    const RoundAnswer answer = co_await std::move(run);
    MemoryRewardSession session =
        MemoryRewardSession::parse(answer.answer, answer.cached, cardMode, challengeVersion, level,
                                   answer.scope, pairs, requestId);
    co_return session;
}

// Confirms a Memory board with the turns played, by the same steps as a word round.
QCoro::Task<MemoryRewardResult>
ArcadeCloudService::finishMemoryRewards(QString learner, MemoryRewardSession session, Json turns) {
    auto run = finishKind<MemoryRewardResult>(
        learner, std::move(session), QStringLiteral("Connect to confirm your Memory reward."),
        QStringLiteral("/rewards/memory/finish"), Json{{"turns", turns}});
    MemoryRewardResult result = co_await std::move(run);
    co_return result;
}

// Starts a mission. It differs from a word start by the producer policy fingerprint, which fills
// the trailing part and so is added after the account's own policy fingerprint.
QCoro::Task<ArcadeRewardSession>
ArcadeCloudService::startMissionRewards(QString learner, std::optional<Json> arcadeStage,
                                        std::optional<Json> nativeContent,
                                        std::optional<QString> ownerScope, QString requestId,
                                        std::optional<Json> saved, Json selection) {
    RoundStart start{learner,
                     arcadeStage,
                     nativeContent,
                     ownerScope,
                     true,
                     requestId,
                     saved,
                     QStringLiteral("/rewards/missions/start"),
                     Json::object(),
                     Json{{"selection", selection}},
                     Json{{"producerPolicyFingerprint",
                           json::toStd(gamification::missionProducerPolicyFingerprint())}}};
    auto run = startRound(std::move(start));
    const RoundAnswer answer = co_await std::move(run);
    ArcadeRewardSession session = ArcadeRewardSession::parse(answer.answer, answer.cached,
                                                             answer.scope, selection, requestId);
    co_return session;
}

// Sends the producer policy fingerprint again, next to the account policy fingerprint that
// finishKind takes from the session. The two are separate members of the body.
QCoro::Task<ArcadeRewardResult>
ArcadeCloudService::finishMissionRewards(QString learner, ArcadeRewardSession session,
                                         Json evidence) {
    auto run = finishKind<ArcadeRewardResult>(
        learner, std::move(session), QStringLiteral("Connect to confirm your word reward."),
        QStringLiteral("/rewards/missions/finish"),
        Json{{"producerPolicyFingerprint",
              json::toStd(gamification::missionProducerPolicyFingerprint())},
             {"evidence", evidence}});
    ArcadeRewardResult result = co_await std::move(run);
    co_return result;
}

// Journals are made on first use and then kept, so callers share one instance per kind and the
// returned reference stays valid while the service lives.
WordRewardJournal& ArcadeCloudService::wordJournal() {
    if (!wordJournal_)
        wordJournal_ = std::make_unique<WordRewardJournal>(deps_.database());
    return *wordJournal_;
}

// The same journal class serves the boards; the first flag of Kind selects them.
WordRewardJournal& ArcadeCloudService::memoryJournal() {
    if (!memoryJournal_)
        memoryJournal_ = std::make_unique<WordRewardJournal>(deps_.database(),
                                                             WordRewardJournal::Kind{true, false});
    return *memoryJournal_;
}

// Here the second flag is set. The pair passed to Kind is what tells the three journals apart.
WordRewardJournal& ArcadeCloudService::missionJournal() {
    if (!missionJournal_)
        missionJournal_ = std::make_unique<WordRewardJournal>(deps_.database(),
                                                              WordRewardJournal::Kind{false, true});
    return *missionJournal_;
}

// Made on first use, like the journals, and shared by whoever asks the service for it.
gamification::RewardRecoveryQueue& ArcadeCloudService::recoveryQueue() {
    if (!recoveryQueue_)
        recoveryQueue_ = std::make_unique<gamification::RewardRecoveryQueue>();
    return *recoveryQueue_;
}

// Recovers word rounds first, then Memory boards. Without a session it ends quietly, leaving the
// unsettled rounds for a later run.
QCoro::Task<void> ArcadeCloudService::recoverPendingGames(QString learner) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        co_return;
    // The revision is compared besides the account, because a learner can sign out and in again as
    // the same person: the account then matches while the revision has moved on, and this recovery
    // stops.
    const int revision = SessionScopeChanges::revision();
    const QString scope = session->rewardsScopeKey();
    const ArcadeCloudSession captured = *session;
    // The owner scope while the revision and the account hold; none after.
    auto scopeFn = [this, revision, scope, captured]() -> QCoro::Task<std::optional<QString>> {
        // Needs no wait, so it comes before the session read and spares that read when the scope
        // has already moved.
        if (SessionScopeChanges::revision() != revision)
            co_return std::nullopt;
        auto same = unchanged(captured);
        if (!co_await std::move(same))
            co_return std::nullopt;
        co_return scope;
    };
    // The shared pointer lives in this coroutine's frame and so keeps the coordinator alive while
    // recover() waits.
    const auto words = std::make_shared<gamification::WordRewardCoordinator>(
        learner,
        gamification::WordRewardCoordinator::Links{this, &accounts(), &wordJournal(), scopeFn});
    auto recoverWords = words->recover();
    co_await std::move(recoverWords);
    // Word recovery can take several waits, so the scope is asked again before the boards begin.
    // An empty answer is unequal to the scope and ends the run as well.
    auto still = scopeFn();
    const std::optional<QString> now = co_await std::move(still);
    if (now != scope)
        co_return;
    // The boards take no account store link of their own here, unlike the word coordinator.
    const auto boards = std::make_shared<gamification::MemoryRewardCoordinator>(
        learner, gamification::MemoryRewardCoordinator::Links{this, &memoryJournal(), scopeFn});
    auto recoverBoards = boards->recover();
    co_await std::move(recoverBoards);
}

// Settles missions under the given session, then hands over to recoverPendingGames, which reads
// the session afresh. _syncRewardAccount runs this after it has saved the account, so the
// coordinators find the current snapshot in the store.
QCoro::Task<void> ArcadeCloudService::recoverRounds(ArcadeCloudSession session, QString learner) {
    const QString scope = session.rewardsScopeKey();
    auto scopeFn = [this, scope, session]() -> QCoro::Task<std::optional<QString>> {
        // Compares the account only; the session is captured by value, so this check does not
        // depend on the parameter of the outer coroutine.
        auto same = unchanged(session);
        if (!co_await std::move(same))
            co_return std::nullopt;
        co_return scope;
    };
    // Missions run to their end before words and boards begin. An error thrown by this recovery
    // leaves the games for a later sync.
    const auto missions = std::make_shared<gamification::ArcadeRewardService>(
        learner,
        gamification::ArcadeRewardService::Links{this, &accounts(), &missionJournal(), scopeFn});
    auto recoverMissions = missions->recover();
    co_await std::move(recoverMissions);
    auto games = recoverPendingGames(learner);
    co_await std::move(games);
}

} // namespace tessaly::arcade
