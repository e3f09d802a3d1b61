/*
 * Carries out the reward commands of the signed-in learner against the gateway and keeps the
 * stored reward accounts in line with the answers. A command reads the session through _session(),
 * checks the stored account, posts through _request(), parses the answer against the stored
 * snapshot and saves the account that came with it. The account can change during a wait, so
 * unchanged() is called again between steps, and work begun for one account is not carried on for
 * another. _session() is also the place where per-account state is emptied. Store choices run
 * detached and share one outcome per owner, while timers, app state and local progress changes
 * trigger the sync passes.
 */
#include "app/features/gamification/arcade/arcade_cloud_service.h"

#include "app/api/backend_config.h"
#include "app/api/session_reporting.h"
#include "app/auth/jwt_utils.h"
#include "app/auth/token_store.h"
#include "app/config/gateway_config.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_command_store.h"
#include "app/features/gamification/rewards/local_lesson_reward_factory.h"
#include "app/features/gamification/rounds/reward_recovery_queue.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/services/scope_changes.h"
#include "app/session/session_auth.h"
#include "app/utils/student_asset_utils.h"

#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>

namespace tessaly::arcade {

using gamification::LessonRewardResult;
using gamification::LessonRewardSession;
using gamification::RewardAccountSnapshot;
using gamification::RewardAccountStore;
using gamification::RewardCommandResult;
using gamification::RewardCommandStore;

namespace {

// Answer codes that change how a failure is handled; other codes just travel on with their
// exception.
const QString kUpgradeCode = QStringLiteral("REWARDS_UPGRADE_REQUIRED");
const QString kPriceChangedCode = QStringLiteral("REWARDS_PRICE_CHANGED");

// False while the signed-in account is in motion: credentials being changed, signed out, or a
// protected return still pending. _session() then answers none instead of a token that may be
// about to go.
bool scopeSettled() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// Builds a session from the stored tokens, or gives none when the main token is unusable and there
// is no node token.
QCoro::Task<std::optional<ArcadeCloudSession>> readStoredSession() {
    TokenStore store;
    auto readMain = store.readToken();
    const std::optional<QString> main = co_await std::move(readMain);
    // A centre's staff sign in with the centre's own token and hold the gateway's session as
    // the node token only: without a usable main token the node token is the session.
    QString token = main.value_or(QString());
    if (!isThreePartToken(token)) {
        auto readNode = store.readNodeToken();
        const std::optional<QString> node = co_await std::move(readNode);
        if (!node)
            co_return std::nullopt;
        token = *node;
    }
    co_return ArcadeCloudSession::fromToken(token);
}

// No answer came in time, or none at all.
bool unreachable(const std::exception_ptr& error) {
    // An exception_ptr can be examined only by throwing it again, so the kind of failure is read
    // from the handler that catches it.
    try {
        std::rethrow_exception(error);
    } catch (const ArcadeCloudNetworkError&) {
        return true;
    } catch (const StepTimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// True only for an arcade error with the upgrade code. Any other exception is swallowed here and
// gives false; the caller still holds the original.
bool hasUpgradeCode(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ArcadeCloudException& e) {
        return e.code() == kUpgradeCode;
    } catch (...) {
        return false;
    }
}

} // namespace

// The shared service, built on the first call. The links are functions that fetch the other
// singletons when they are used, so building the service does not create the account store or the
// database.
ArcadeCloudService& ArcadeCloudService::instance() {
    static ArcadeCloudService service(Dependencies{
        [] { return readStoredSession(); },
        [](QString token) { return TessalySessionAuth::instance().allowAuthoritativeWork(token); },
        [client = std::make_shared<api::TessalyAuthenticatedClient>(
             std::make_shared<http::HttpTransport>(), std::make_shared<ValidityGateLink>(),
             api::BackendConfig::current())](http::HttpRequest request) {
            return client->send(std::move(request));
        },
        [] { return config::GatewayConfig::baseUrl(); },
        []() -> RewardAccountStore& { return RewardAccountStore::instance(); },
        []() -> db::DBHelper& { return db::DBHelper::instance(); },
    });
    return service;
}

ArcadeCloudService::ArcadeCloudService(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    // The links tested here must be given. "now" and "lessonRewards" are not tested, because now()
    // and lessonRewards() supply a default for them.
    if (!deps_.readSession || !deps_.allowAuthoritativeWork || !deps_.send ||
        !deps_.gatewayBaseUrl || !deps_.accounts || !deps_.database)
        throw TessalyException(QStringLiteral("The arcade cloud service needs all its links."));
    // Single shot: each start of this timer leads to one pass, and starting it again while it runs
    // moves that pass back. The periodic timer keeps repeating.
    localChangeTimer_.setSingleShot(true);
    connect(&localChangeTimer_, &QTimer::timeout, this,
            [this] { async::detach(QStringLiteral("arcade-cloud.pass"), runPass(false)); });
    connect(&periodicTimer_, &QTimer::timeout, this,
            [this] { async::detach(QStringLiteral("arcade-cloud.pass"), runPass(true)); });
}

// Destroying a unique_ptr needs the complete type it points to. The store, journal and queue
// headers are included here, so the destructor is defined here.
ArcadeCloudService::~ArcadeCloudService() = default;

// Uses the supplied clock if there is one, so refresh times can be driven from outside; otherwise
// the current time in UTC.
QDateTime ArcadeCloudService::now() const {
    return deps_.now ? deps_.now() : QDateTime::currentDateTimeUtc();
}

// Opened on first use, so a service that has not needed its tables has not asked for the database.
ArcadeCloudDatabase& ArcadeCloudService::cloudDatabase() {
    if (!cloudDb_)
        cloudDb_ = std::make_unique<ArcadeCloudDatabase>(deps_.database());
    return *cloudDb_;
}

// One store for the whole service, made at the first store command.
RewardCommandStore& ArcadeCloudService::commands() {
    if (!commands_)
        commands_ = std::make_unique<RewardCommandStore>(deps_.database());
    return *commands_;
}

// Uses the factory from the dependencies or creates one and keeps it there.
const gamification::LocalLessonRewardFactory& ArcadeCloudService::lessonRewards() {
    if (!deps_.lessonRewards)
        deps_.lessonRewards = std::make_shared<const gamification::LocalLessonRewardFactory>(
            [](QString key) {
                // The bundle folder is looked up at each read, not once at creation, so a folder
                // that changes later is picked up.
                return gamification::bundleAssetReader(utils::AssetManifestCache::bundleFolder())(
                    std::move(key));
            },
            QRandomGenerator::system());
    return *deps_.lessonRewards;
}

// Begins the background work. A second call does nothing, which keeps the signals connected once;
// a double connection would run each pass twice.
void ArcadeCloudService::start() {
    if (started_)
        return;
    started_ = true;
    connect(&gamification::ProgressChanges::instance(),
            &gamification::ProgressChanges::localChanged, this, [this](const QString& learner) {
                async::detach(QStringLiteral("arcade-cloud.change"), localChange(learner));
            });
    // Without a GUI application there is no state signal to listen to, and the service then relies
    // on its timers and the change signal.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
    periodicTimer_.start(deps_.passInterval);
    // The cast cuts to whole seconds for the log text: an interval of 90500 ms is shown as 90.
    debugLog(
        QStringLiteral("[arcade-cloud] started: a pass now, every %1 s and after local "
                       "changes")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(deps_.passInterval).count()));
    // The periodic timer first fires after a full interval, so the first pass is started by hand.
    async::detach(QStringLiteral("arcade-cloud.pass"), runPass(true));
}

// None means that no status has been set for this learner yet, which is different from pending.
std::optional<ArcadeSyncStatus> ArcadeCloudService::status(const QString& learner) const {
    const auto it = statuses_.constFind(learner);
    if (it == statuses_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> ArcadeCloudService::lastFailure(const QString& learner) const {
    const auto it = lastFailures_.constFind(learner);
    if (it == lastFailures_.constEnd())
        return std::nullopt;
    return *it;
}

// The signal goes out even when the status is the same as before and does not name the learner, so
// listeners have to ask status() again.
void ArcadeCloudService::setStatus(const QString& learner, ArcadeSyncStatus status) {
    statuses_.insert(learner, status);
    emit statusChanged();
}

// Reads the present session and gives none when the account is changing or changed during the
// read. It also resets the per-account state, so a plain look at the session, including one
// through unchanged(), can empty those lists.
QCoro::Task<std::optional<ArcadeCloudSession>> ArcadeCloudService::_session() {
    const int revision = SessionScopeChanges::revision();
    if (!scopeSettled())
        co_return std::nullopt;
    auto read = deps_.readSession();
    const std::optional<ArcadeCloudSession> session = co_await std::move(read);
    // A token read across a change may belong to either side. With revision 4 before the read and
    // 5 after it, the result is dropped even if the scope has settled again.
    if (!scopeSettled() || SessionScopeChanges::revision() != revision)
        co_return std::nullopt;
    // No session now and none before counts as the same account, so repeated calls while signed
    // out do not clear again.
    const bool same = session ? session->sameAccount(cachedSession_) : !cachedSession_;
    // A new revision clears as well, even for the same account, since the cached state was
    // gathered under the earlier sign-in. The early returns above leave the cache as it is.
    if (cachedRevision_ != revision || !same) {
        cachedSession_ = session;
        cachedRevision_ = revision;
        // What belongs to one account starts empty for the next.
        dirty_.clear();
        lastRefresh_.clear();
        tracked_.clear();
        watchers_.clear();
        backoff_.clear();
        inFlight_.clear();
    }
    co_return session;
}

// True while the given session's account is still the current one. It reads the stored session
// anew each time, so it costs a wait and callers hold no iterator into the per-account state
// across it.
QCoro::Task<bool> ArcadeCloudService::unchanged(ArcadeCloudSession session) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> now = co_await std::move(current);
    co_return session.sameAccount(now);
}

// Sends one call as this session: a GET without a body, a POST with one. It returns the answer's
// JSON object or throws, and the account is compared before sending and again before the answer is
// used.
QCoro::Task<Json> ArcadeCloudService::_request(ArcadeCloudSession session, QString path,
                                               std::optional<Json> body) {
    auto before = unchanged(session);
    if (!co_await std::move(before))
        throw ArcadeCloudException(kChangedReopen);
    if (body) {
        // Only a POST asks for this permission, so accounts can still be fetched with a GET when
        // it is refused. The refusal carries a code and no status, since nothing was sent.
        auto allow = deps_.allowAuthoritativeWork(session.token);
        const bool allowed = co_await std::move(allow);
        if (!allowed)
            throw ArcadeCloudException(kOffline, std::nullopt,
                                       QStringLiteral("OFFLINE_AUTHORITATIVE"));
        // Asking for permission was a wait too, and the token must not be sent for an account that
        // has since been left.
        auto afterGate = unchanged(session);
        if (!co_await std::move(afterGate))
            throw ArcadeCloudException(kChangedSignIn);
    }
    http::HttpRequest request;
    request.method = body ? QStringLiteral("POST") : QStringLiteral("GET");
    request.baseUrl = deps_.gatewayBaseUrl() + QStringLiteral("/app/arcade");
    request.path = path;
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + session.token);
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    if (body)
        request.body = *body;
    // The raw bytes are requested so that the decoding below decides what a malformed body means.
    request.responseType = http::ResponseType::Bytes;
    std::optional<http::HttpResponse> response;
    try {
        auto send = async::withTimeout(deps_.send(std::move(request)), deps_.requestTimeout,
                                       QStringLiteral("arcade request"));
        response = co_await std::move(send);
    } catch (const http::HttpError& e) {
        // A cut answer or a refused connection: the bodies and addresses stay out of the text.
        if (e.kind() == http::FailureKind::ConnectionTimeout ||
            e.kind() == http::FailureKind::SendTimeout ||
            e.kind() == http::FailureKind::ReceiveTimeout)
            throw StepTimeoutException(QStringLiteral("arcade request"));
        // Keeps the status code but replaces the text with a general one. unreachable() recognises
        // this type and the timeout above as no usable answer.
        throw ArcadeCloudNetworkError(kCouldNotConnect, e.statusCode());
    }
    // Comes before the status is looked at, so a former account's answer is dropped whether it was
    // a success or an error.
    auto after = unchanged(session);
    if (!co_await std::move(after))
        throw ArcadeCloudException(kChangedReopen);
    // A body that is not JSON or not an object becomes {}. A 200 with such a body is still
    // returned, and it is the caller's parser that has to refuse it.
    const auto decoded = json::parse(response->raw);
    const Json object = decoded && decoded->is_object() ? *decoded : Json::object();
    if (response->statusCode >= 200 && response->statusCode <= 299)
        co_return object;
    // The service's own text is used if it is a non-empty string, otherwise the connect text. A
    // 409 with {"error": "Busy", "code": "X"} throws "Busy", 409, "X"; a code that is not a string
    // is left out.
    const auto error = object.find("error");
    const auto code = object.find("code");
    throw ArcadeCloudException(
        error != object.end() && error->is_string() && !error->get_ref<const std::string&>().empty()
            ? json::toQString(*error)
            : kCouldNotConnect,
        response->statusCode,
        code != object.end() && code->is_string() ? std::optional(json::toQString(*code))
                                                  : std::nullopt);
}

// Contains the revision, so a refresh noted under an earlier sign-in does not count for the
// present one. Account "a1", tenant "t1", no centre, revision 4 and learner "mia" give
// "a1:t1::4:mia"; the empty place keeps the parts in position.
QString ArcadeCloudService::refreshKey(const ArcadeCloudSession& session,
                                       const QString& learner) const {
    return QStringList{session.accountId, session.tenantId, session.centreId.value_or(QString()),
                       QString::number(SessionScopeChanges::revision()), learner}
        .join(QLatin1Char(':'));
}

// Fetches the learner's account, saves it, optionally recovers unsettled rounds and then sets the
// status. It returns the account id. Failures are gathered at the end, where the account is
// checked once more before the kind of error is chosen.
QCoro::Task<QString> ArcadeCloudService::_syncRewardAccount(ArcadeCloudSession session,
                                                            QString learner, bool recoverPending) {
    const QString scopeKey = session.rewardsScopeKey();
    // Removed at the start and not at the end, so a mark set while this sync is waiting is not
    // taken away by it.
    dirty_.removeAll(learner);
    // What a failure becomes while the account is unchanged: only a move to the new scheme and
    // an account document that does not verify say the account moved; a learner that could not
    // reach the service keeps the connect text and is tried again.
    enum class Failure { passOn, unreachable, moved };
    Failure kind = Failure::passOn;
    std::exception_ptr failure;
    try {
        // Has no body and is therefore a GET, which needs no permission for authoritative work.
        auto fetch =
            _request(session, gamification::rewardPlayerPath(learner) + QStringLiteral("/rewards"));
        Json answer;
        std::exception_ptr refused;
        try {
            answer = co_await std::move(fetch);
        } catch (...) {
            refused = std::current_exception();
        }
        if (refused) {
            if (hasUpgradeCode(refused)) {
                kind = Failure::moved;
                // The service moved the learner: hold the learner's legacy rows in this scope.
                auto mark = deps_.accounts().markUpgradeRequired(learner, scopeKey);
                co_await std::move(mark);
            } else if (unreachable(refused)) {
                kind = Failure::unreachable;
            }
            std::rethrow_exception(refused);
        }
        // Set ahead of the parse, so a document that fromJson refuses ends in the upgrade error.
        // It goes back to passOn after the save, so a failed recovery keeps its own text and does
        // not look like a moved account.
        kind = Failure::moved;
        const RewardAccountSnapshot snapshot =
            RewardAccountSnapshot::fromJson(answer, learner, session.tenantId);
        auto beforeSave = unchanged(session);
        if (!co_await std::move(beforeSave))
            throw ArcadeCloudException(kAccountChanged);
        auto save = deps_.accounts()._save(learner, scopeKey, snapshot);
        co_await std::move(save);
        kind = Failure::passOn;
        auto afterSave = unchanged(session);
        if (!co_await std::move(afterSave))
            throw ArcadeCloudException(kAccountChanged);
        // refreshRewardAccount passes false here and so updates the account without settling any
        // rounds.
        if (recoverPending) {
            auto recover = recoverRounds(session, learner);
            co_await std::move(recover);
        }
        auto afterRecovery = unchanged(session);
        if (!co_await std::move(afterRecovery))
            throw ArcadeCloudException(kAccountChanged);
        // A saved account alone is not enough for the ready status: missions still waiting in the
        // journal keep the learner at pending.
        auto waiting = missionJournal().pending(scopeKey, learner);
        const QList<QVariantMap> unsettled = co_await std::move(waiting);
        lastFailures_.remove(learner);
        setStatus(learner,
                  unsettled.isEmpty() ? ArcadeSyncStatus::rewardsReady : ArcadeSyncStatus::pending);
        // Noted only after the save, the recovery and the journal read, so a sync that fails
        // earlier does not count as a recent refresh.
        lastRefresh_.insert(refreshKey(session, learner), now());
        const QString accountId = snapshot.accountId();
        co_return accountId;
    } catch (...) {
        failure = std::current_exception();
    }
    // Awaited after the handler, because a catch block cannot contain co_await.
    auto check = unchanged(session);
    const bool same = co_await std::move(check);
    debugLog(QStringLiteral("[arcade-cloud] rewards account sync failed: ") +
             logErrorText(failure));
    // A changed account outranks the other outcomes: neither an upgrade nor a connection failure
    // of the former account is reported for the new one.
    if (!same)
        throw ArcadeCloudException(kChangedRefresh);
    // Gives a moved learner one form of error, status 426 with the upgrade code, whether the
    // service refused with that code or the document did not verify.
    if (kind == Failure::moved)
        throw ArcadeCloudException(kUpgradeRequired, 426, kUpgradeCode);
    if (kind == Failure::unreachable)
        throw ArcadeCloudNetworkError(kCouldNotConnect);
    std::rethrow_exception(failure);
}

// Refresh for callers that want a status instead of an exception: a failed sync gives none and
// leaves its text in lastFailure(). A blank learner, the guest or a missing session also gives
// none, but records nothing.
QCoro::Task<std::optional<QString>> ArcadeCloudService::refreshRewardAccount(QString learner) {
    if (learner.trimmed().isEmpty() || learner == QLatin1String("arcade_guest"))
        co_return std::nullopt;
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const QString scopeKey = session->rewardsScopeKey();
        auto read = deps_.accounts().read(learner, scopeKey);
        const auto state = co_await std::move(read);
        // With no stored state for this scope, the learner is marked before the sync, so the mark
        // is in place even if the fetch then fails.
        if (!state) {
            auto mark = deps_.accounts().markUpgradeRequired(learner, scopeKey);
            co_await std::move(mark);
        }
        auto sync = _syncRewardAccount(*session, learner, false);
        const std::optional<QString> accountId = co_await std::move(sync);
        co_return accountId;
    } catch (...) {
        failure = std::current_exception();
    }
    auto check = unchanged(*session);
    // The failure is noted only while its account is still current; otherwise it would show up as
    // a problem of whoever signed in next.
    if (co_await std::move(check)) {
        QString message = kRefreshFailed;
        bool upgrade = false;
        try {
            std::rethrow_exception(failure);
        } catch (const ArcadeCloudException& e) {
            message = e.message();
            upgrade = e.code() == kUpgradeCode;
        } catch (...) {
            // Any other failure shows the general text.
        }
        // Stored before setStatus(), whose signal may lead a listener to read the text at once.
        lastFailures_.insert(learner, message);
        setStatus(learner, upgrade ? ArcadeSyncStatus::upgradeRequired : ArcadeSyncStatus::pending);
    }
    co_return std::nullopt;
}

// Buys or equips one item. Calls that repeat a choice still in progress join it and get the same
// outcome, so a double tap does not start a second command.
QCoro::Task<RewardCommandResult> ArcadeCloudService::selectRewardCosmetic(QString learner,
                                                                          QString itemId,
                                                                          bool equip,
                                                                          qint64 priceUnits) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(QStringLiteral("Connect and sign in to use the Razur Store."));
    const QString scopeKey = session->rewardsScopeKey();
    auto read = deps_.accounts().read(learner, scopeKey);
    const auto state = co_await std::move(read);
    // Equipping and buying are separate rights: an account that may equip but not purchase passes
    // with equip set and is refused without it.
    const bool usable = state && !state->scopeMismatch && state->snapshot &&
                        state->snapshot->hasPolicy() &&
                        (equip ? state->snapshot->canEquip() : state->snapshot->canPurchase());
    if (!usable)
        throw ArcadeCloudException(QStringLiteral("This rewards account is not ready for store "
                                                  "changes. Refresh your account first."),
                                   426, kUpgradeCode);
    auto check = unchanged(*session);
    if (!co_await std::move(check))
        throw ArcadeCloudException(kAccountChanged);
    // The owner key is made from scope and snapshot, and one choice at a time may be open under
    // it.
    const QString owner = RewardCommandStore::ownerKey(scopeKey, *state->snapshot);
    const QString kind = equip ? QStringLiteral("equip") : QStringLiteral("purchase");
    // Kind and item make up the identity of a choice: "equip:hat" and "purchase:hat" are different
    // choices. The price is not part of it, so a joining call gets the outcome of the price given
    // first.
    const QString choiceText = kind + QLatin1Char(':') + itemId;

    std::shared_ptr<StoreChoice> choice = storeChoices_.value(owner);
    // A different choice is refused while one is open; it is not queued behind it.
    if (choice && choice->choice != choiceText)
        throw ArcadeCloudException(
            QStringLiteral("Your previous store choice is still being confirmed."));
    if (!choice) {
        choice = std::make_shared<StoreChoice>();
        choice->choice = choiceText;
        choice->outcome = std::make_shared<async::detail::Outcome<RewardCommandResult>>();
        // Entered before the command starts, so storeCommand finds its own entry to remove, and a
        // second call during the wait finds it to join.
        storeChoices_.insert(owner, choice);
        // Runs on by itself; every call of this choice waits for its outcome.
        async::detach(
            QStringLiteral("arcade-cloud.store"),
            storeCommand(*session, learner, scopeKey, owner, kind, itemId, priceUnits, choice));
    }
    // A copy of the shared pointer keeps the outcome alive for this caller after the choice has
    // been removed from the map.
    const auto outcome = choice->outcome;
    co_await outcome->done.wait();
    RewardCommandResult result = async::detail::copyOf(*outcome);
    co_return result;
}

// Runs the command detached and settles the shared outcome for the waiting callers. The parameters
// are taken by value because the call that started it may have ended while this one is still
// running.
QCoro::Task<void> ArcadeCloudService::storeCommand(ArcadeCloudSession session, QString learner,
                                                   QString scopeKey, QString owner, QString kind,
                                                   QString itemId, qint64 priceUnits,
                                                   std::shared_ptr<StoreChoice> choice) {
    auto run = runStoreCommand(session, learner, scopeKey, owner, kind, itemId, priceUnits);
    co_await async::detail::settle<RewardCommandResult>(choice->outcome, std::move(run));
    // Compares the pointer, so that only this command's own entry is removed and not a newer one
    // under the same owner.
    if (storeChoices_.value(owner) == choice)
        storeChoices_.remove(owner);
}

// Carries one command through its stages: prepare, post, store the response, save the account,
// acknowledge. The order matters: the command is acknowledged only after the account it produced
// has been saved and the learner is confirmed unchanged.
QCoro::Task<RewardCommandResult>
ArcadeCloudService::runStoreCommand(ArcadeCloudSession session, QString learner, QString scopeKey,
                                    QString owner, QString kind, QString itemId,
                                    qint64 priceUnits) {
    // Read again instead of taking over the caller's snapshot, since this runs as its own task and
    // the account may have been saved anew in between.
    auto read = deps_.accounts().read(learner, scopeKey);
    const auto state = co_await std::move(read);
    if (!state || state->scopeMismatch || !state->snapshot)
        throw ArcadeCloudException(kAccountChanged);
    const RewardAccountSnapshot snapshot = *state->snapshot;
    // The command that comes back can be another than the one asked for, such as one still waiting
    // from before. The steps below therefore work with command and not with kind and itemId.
    auto prepare = commands().prepare(priceUnits, itemId, kind, owner,
                                      snapshot.policyFingerprint().value_or(QString()),
                                      snapshot.requestedStudentId());
    const gamification::PendingRewardCommand command = co_await std::move(prepare);
    auto afterPrepare = unchanged(session);
    if (!co_await std::move(afterPrepare))
        throw ArcadeCloudException(kAccountChanged);

    Json answer;
    // A command that already has a response goes on from it without a second post.
    if (command.response) {
        answer = *command.response;
    } else {
        auto post = _request(
            session, gamification::rewardPlayerPath(learner) + QStringLiteral("/rewards/commands"),
            command.command);
        try {
            answer = co_await std::move(post);
        } catch (const ArcadeCloudException& e) {
            // Only a 409 with the price code ends the command here; any other error is passed on
            // and the command is not rejected.
            if (e.status() != 409 || e.code() != kPriceChangedCode)
                throw;
        }
        // _request returns an object on success, so null can only mean the price refusal caught
        // above. The rejection waits until here because it needs a co_await.
        if (answer.is_null()) {
            auto reject = commands().reject(command, kPriceChangedCode);
            co_await std::move(reject);
            throw ArcadeCloudException(QStringLiteral("The price changed. Refresh the store "
                                                      "before buying; no Razur was spent."),
                                       409, kPriceChangedCode);
        }
    }
    // Checked against the command and the snapshot before anything is stored, so an answer that
    // fromJson refuses by throwing leaves the command without a recorded response.
    const RewardCommandResult result = RewardCommandResult::fromJson(answer, command, snapshot);
    auto store = commands().received(command, result.toJson());
    co_await std::move(store);
    auto beforeSave = unchanged(session);
    if (!co_await std::move(beforeSave))
        throw ArcadeCloudException(kAccountChanged);
    // Saved for the learner named in the command, under the scope the command was run in.
    auto save = deps_.accounts()._save(command.studentSlug, scopeKey, result.rewardAccount());
    co_await std::move(save);
    auto afterSave = unchanged(session);
    if (!co_await std::move(afterSave))
        throw ArcadeCloudException(kAccountChanged);
    auto acknowledge = commands().acknowledge(command);
    co_await std::move(acknowledge);
    lastFailures_.remove(learner);
    setStatus(learner, ArcadeSyncStatus::rewardsReady);

    // Example: item A was still waiting and the learner now buys B. A is posted, saved and
    // acknowledged, and the caller is then told to look at the wallet, because B has not been
    // ordered.
    if (command.kind() != kind || command.itemId() != itemId)
        throw ArcadeCloudException(QStringLiteral("Your previous store choice is confirmed. "
                                                  "Review your wallet before choosing another "
                                                  "item."));
    if (result.selected())
        co_return result;
    // A refusal by the service is a settled result, not a failed call. The account has been saved
    // and the command acknowledged by now, which is why the text can speak of a refreshed balance.
    const QString reason = result.reason();
    if (reason == QLatin1String("insufficient_razur"))
        throw ArcadeCloudException(
            QStringLiteral("You need more Razur for this look. Your balance has been refreshed."));
    if (reason == QLatin1String("not_owned"))
        throw ArcadeCloudException(QStringLiteral("Unlock this cosmetic before using it."));
    if (reason == QLatin1String("sold_out"))
        throw ArcadeCloudException(QStringLiteral(
            "This reward has just sold out. No Razur was spent. Refresh the Store."));
    throw ArcadeCloudException(
        QStringLiteral("This cosmetic is currently unavailable. No Razur was spent."));
}

// Starts a reward lesson or resumes a stored one. The fresh and the stored document go through the
// same parse, with the assignment, expected content, scope and request id of this call.
QCoro::Task<LessonRewardSession>
ArcadeCloudService::startLessonRewards(QString learner, std::optional<QString> assignmentId,
                                       Json expected, QString ownerScope, QString requestId,
                                       std::optional<Json> stored) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(QStringLiteral("Connect to start this reward lesson."));
    const QString scopeKey = session->rewardsScopeKey();
    // The stored document must be an object that names the present scope. contains() is asked
    // first because operator[] on a non-const object would add the missing key.
    const bool storedElsewhere =
        stored && (!stored->is_object() || !stored->contains("ownerScope") ||
                   json::toQString((*stored)["ownerScope"]) != scopeKey);
    if (ownerScope != scopeKey || storedElsewhere)
        throw ArcadeCloudException(
            QStringLiteral("This saved lesson belongs to another account session."));
    auto read = deps_.accounts().read(learner, scopeKey);
    const auto state = co_await std::move(read);
    // Resuming an issued session needs no right to earn.
    if (!state || state->scopeMismatch || !state->snapshot || !state->snapshot->hasPolicy() ||
        !(state->snapshot->canEarn() || stored))
        throw ArcadeCloudException(
            QStringLiteral("Reward lessons are not enabled for this learner."));
    const RewardAccountSnapshot snapshot = *state->snapshot;
    auto before = unchanged(*session);
    if (!co_await std::move(before))
        throw ArcadeCloudException(kAccountChanged);
    Json answer;
    if (stored) {
        // A stored session is used as it is; no request is sent, so resuming does not ask for
        // permission for authoritative work.
        answer = *stored;
    } else {
        Json body = Json::object();
        body["requestId"] = json::toStd(requestId);
        // Sent as an explicit null when there is no assignment, so the member is always present in
        // the body.
        body["assignmentId"] = assignmentId ? Json(json::toStd(*assignmentId)) : Json();
        body["expected"] = expected;
        body["policyFingerprint"] = json::toStd(snapshot.policyFingerprint().value_or(QString()));
        body["assessmentCatalogVersion"] = 3;
        auto post = _request(*session,
                             gamification::rewardPlayerPath(learner) +
                                 QStringLiteral("/rewards/lessons/start"),
                             body);
        answer = co_await std::move(post);
    }
    // Also covers the stored document, for which _request made no check of its own.
    auto after = unchanged(*session);
    if (!co_await std::move(after))
        throw ArcadeCloudException(kAccountChanged);
    co_return LessonRewardSession::parse(answer, snapshot, assignmentId, expected, scopeKey,
                                         requestId);
}

// Confirms a whole lesson, or one section of it when "section" is given, and saves the account
// that comes back. The lesson must match the stored account in scope, account, scheme, migration
// and policy.
QCoro::Task<LessonRewardResult> ArcadeCloudService::finishLessonRewards(
    QString learner, LessonRewardSession lesson, QStringList completedSections,
    std::optional<Json> assessments, std::optional<QString> section) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(QStringLiteral("Connect to confirm your lesson reward."));
    const QString scopeKey = session->rewardsScopeKey();
    if (lesson.ownerScope() != scopeKey)
        throw ArcadeCloudException(kAccountChanged);
    auto read = deps_.accounts().read(learner, scopeKey);
    const auto state = co_await std::move(read);
    // Refers into the lesson parameter, which lives in the coroutine frame, so it stays valid
    // across the waits below.
    const Json& doc = lesson.document();
    // A session issued before the account moved to another scheme or policy is stopped here,
    // before its completed sections are sent. The learner has to refresh first.
    const bool matches =
        state && !state->scopeMismatch && state->snapshot &&
        json::toQString(doc.value("accountId", Json())) == state->snapshot->accountId() &&
        json::toQString(doc.value("schemeId", Json())) == state->snapshot->schemeId() &&
        json::toQString(doc.value("migrationId", Json())) == state->snapshot->migrationId() &&
        state->snapshot->policyFingerprint() == std::optional(lesson.policyFingerprint());
    if (!matches)
        throw ArcadeCloudException(
            QStringLiteral("Refresh this learner’s rewards account before retrying."));
    const RewardAccountSnapshot snapshot = *state->snapshot;
    auto before = unchanged(*session);
    if (!co_await std::move(before))
        throw ArcadeCloudException(kAccountChanged);

    Json sections = Json::array();
    for (const QString& s : completedSections)
        sections.push_back(json::toStd(s));
    Json body = Json::object();
    QString path = gamification::rewardPlayerPath(learner);
    // Three ways out: a section of a locally prepared lesson, a section of an issued one, or the
    // whole lesson. A locally prepared lesson without a section takes the last way, with its
    // session id.
    if (section && lesson.isLocallyPrepared()) {
        path += QStringLiteral("/rewards/lessons/offline/sections/finish");
        body["format"] = "lesson-offline-section-v1";
        // The service has not issued this session, so its id travels as the request id, and the
        // expected content and account ids are sent along with it.
        body["requestId"] = json::toStd(lesson.sessionId());
        body["assignmentId"] = doc.value("assignmentId", Json());
        body["expected"] = lesson.manifest();
        body["accountId"] = doc.value("accountId", Json());
        body["schemeId"] = doc.value("schemeId", Json());
        body["migrationId"] = doc.value("migrationId", Json());
        // Only the ticket section carries letters, and they are left out when the assessment is
        // missing, has none or holds null.
        if (*section == QLatin1String("ticket")) {
            const std::optional<Json> ticket = lesson.assessment(*section);
            if (ticket && ticket->contains("ticketLetters") &&
                !(*ticket)["ticketLetters"].is_null())
                body["ticketLetters"] = (*ticket)["ticketLetters"];
        }
    } else {
        path += section ? QStringLiteral("/rewards/lessons/sections/finish")
                        : QStringLiteral("/rewards/lessons/finish");
        body["sessionId"] = json::toStd(lesson.sessionId());
    }
    // From here the body is the same for all three paths.
    body["policyFingerprint"] = json::toStd(lesson.policyFingerprint());
    body["completedSections"] = sections;
    if (assessments)
        body["assessments"] = *assessments;

    Json answer;
    std::exception_ptr failure;
    try {
        auto post = _request(*session, path, body);
        answer = co_await std::move(post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The request error is passed on only while the account is the same; otherwise the caller
        // learns of the change instead.
        auto check = unchanged(*session);
        if (!co_await std::move(check))
            throw ArcadeCloudException(kAccountChanged);
        std::rethrow_exception(failure);
    }
    // Parsed before the save, so an answer that is refused here leaves the stored account
    // untouched.
    const LessonRewardResult result =
        LessonRewardResult::parse(answer, snapshot, section, lesson, learner);
    auto beforeSave = unchanged(*session);
    if (!co_await std::move(beforeSave))
        throw ArcadeCloudException(kAccountChanged);
    auto save = deps_.accounts()._save(learner, scopeKey, result.rewardAccount());
    co_await std::move(save);
    // The account row has been written by now, but the result is withheld if the learner changed
    // during the save.
    auto afterSave = unchanged(*session);
    if (!co_await std::move(afterSave))
        throw ArcadeCloudException(kAccountChanged);
    co_return result;
}

// Prepares a reward lesson on the device, without a call to _request. It still needs a session and
// a stored account, because the lesson is built from that snapshot and tied to its scope.
QCoro::Task<LessonRewardSession>
ArcadeCloudService::prepareLocalLessonRewards(QString learner, std::optional<QString> assignmentId,
                                              Json expected, QString ownerScope,
                                              QString sessionId) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(QStringLiteral("Sign in before preparing lesson rewards."));
    const QString scopeKey = session->rewardsScopeKey();
    // A scope mismatch throws the state error here, not the arcade error used when a lesson is
    // started through the service.
    if (ownerScope != scopeKey)
        throw gamification::RewardStateError(kAccountChanged);
    auto read = deps_.accounts().read(learner, scopeKey);
    const auto state = co_await std::move(read);
    // The right to earn is required without exception, since there is no earlier issued session to
    // resume here.
    if (!state || state->scopeMismatch || !state->snapshot || !state->snapshot->hasPolicy() ||
        !state->snapshot->canEarn())
        throw ArcadeCloudException(
            QStringLiteral("Refresh this learner’s rewards account before starting."));
    auto prepare =
        lessonRewards().prepare(*state->snapshot, assignmentId, expected, scopeKey, sessionId);
    LessonRewardSession prepared = co_await std::move(prepare);
    // Preparing is a wait as well; a lesson finished for a former account is dropped instead of
    // returned.
    auto after = unchanged(*session);
    if (!co_await std::move(after))
        throw gamification::RewardStateError(kAccountChanged);
    co_return prepared;
}

} // namespace tessaly::arcade
