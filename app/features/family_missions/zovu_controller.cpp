/*
 * Holds the state of one selected player's home and moves it through refreshes and commands. Each
 * refresh or command takes a new generation number, and after each wait it compares that number
 * before it touches the state, so a late answer cannot overwrite newer state. A home counts as
 * confirmed only after a successful read, and new commands need a confirmed one. A command stays
 * pending until its outcome is known, and meanwhile refreshes and player switches are refused. A
 * change of session scope locks the controller and wipes what it holds.
 */
#include "app/features/family_missions/zovu_controller.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/freed_memory.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_missions/zovu_events.h"
#include "app/features/family_missions/zovu_refresh_run.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/services/scope_changes.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace tessaly::family {

namespace {

// A repository passed in wins over the base path chosen by mode. Either way lock() and dispose()
// close it, so whoever shares one loses it with this controller.
std::shared_ptr<FamilyRepository> controllerRepository(const ZovuControllerOptions& o) {
    if (o.repository)
        return o.repository;
    FamilyRepositoryOptions r;
    r.basePath = o.kidMode ? QStringLiteral("/player") : QStringLiteral("/families");
    return std::make_shared<FamilyRepository>(std::move(r));
}

// Maps a sent command to the event it counts as. In a mission review any decision other than
// approve counts as a rejection; a redemption review that is not an approval gives no event.
std::optional<ZovuProductEvent> productEventOf(const ZovuCommand& command) {
    const QString kind = command.kind();
    const bool approve = command.decision() == QStringLiteral("approve");
    if (kind == u"mission_start")
        return ZovuProductEvent::missionStarted;
    if (kind == u"mission_done")
        return ZovuProductEvent::missionCompleted;
    if (kind == u"mission_verify")
        return ZovuProductEvent::missionApproved;
    if (kind == u"mission_review")
        return approve ? ZovuProductEvent::missionApproved : ZovuProductEvent::missionRejected;
    if (kind == u"redemption_review" && approve)
        return ZovuProductEvent::rewardRedeemed;
    return std::nullopt;
}

// A home answer read: none when it is no JSON object, else the object, its record and the text
// the presentation cache keeps of it.
struct ZovuHomeAnswer {
    std::optional<Json> json;
    ZovuHome record;
    QByteArray text;
};

// In bytes: an answer of 65,536 is still read on the calling thread, one of 65,537 goes to the
// pool.
constexpr qsizetype kReadHere = 64 * 1024;

ZovuHomeAnswer readHomeAnswer(const QByteArray& raw) {
    ZovuHomeAnswer out;
    std::optional<Json> decoded = json::parse(raw);
    if (!decoded || !decoded->is_object())
        return out;
    out.record = readZovuHome(*decoded);
    out.text = json::dump(*decoded);
    out.json = std::move(decoded);
    return out;
}

// A long list takes the GUI thread far past a frame to parse and read, so a large answer is
// read on Qt's thread pool over its bytes alone; a small one at once.
QCoro::Task<ZovuHomeAnswer> readHomeAnswerAway(QByteArray raw) {
    if (raw.size() <= kReadHere) {
        ZovuHomeAnswer answer = readHomeAnswer(raw);
        co_return answer;
    }
    // The lambda holds its own copy of the byte array and nothing of the controller, so the
    // controller may be destroyed while the pool thread still parses.
    QFuture<ZovuHomeAnswer> reading = QtConcurrent::run([raw] {
        ZovuHomeAnswer answer = readHomeAnswer(raw);
        // Parsing leaves the pool thread's heap holding pages of the answer's size; handed
        // back here, while the GUI thread waits on nothing.
        returnFreedMemory();
        return answer;
    });
    // Waiting on a void future over the same state leaves the result in place, so takeResult() can
    // move the large answer out instead of copying it.
    QFuture<void> finished(reading);
    co_await finished;
    ZovuHomeAnswer answer = reading.takeResult();
    co_return answer;
}

// Here the status alone is not enough: a 403 or 404 with another code refuses just the command and
// keeps the player. A failed home read is judged by status only.
bool accessLost(int status, const std::optional<QString>& code) {
    namespace c = zovu_wire::codes;
    if (status == 403)
        return code == c::kFamilyAccessDenied || code == c::kZovuAccessDenied;
    if (status == 404)
        return code == c::kZovuDisabled || code == c::kFamilyDisabled;
    return false;
}

} // namespace

ZovuController::ZovuController(ZovuControllerOptions options, QObject* parent)
    : QObject(parent), repository_(controllerRepository(options)),
      recovery_(std::make_unique<ZovuAttemptRecovery>(std::move(options.recovery))),
      familyId_(std::move(options.familyId)), kidMode_(options.kidMode),
      playerId_(std::move(options.playerId)), playerName_(std::move(options.playerName)),
      scopeRevision_(SessionScopeChanges::revision()) {
    // Passing this as the context ends the connection with the object. Any revision change locks,
    // whatever the new revision is.
    scopeListening_ = connect(&SessionScopeChanges::instance(),
                              &SessionScopeChanges::revisionChanged, this, [this](int) {
                                  if (!disposed_)
                                      lock();
                              });
    // A remembered home gives the view something to show before the first refresh; it does not
    // confirm anything.
    if (available())
        setHome(ZovuPresentationCache::read(homeKey(playerId_)));
}

ZovuController::~ZovuController() {
    dispose();
}

void ZovuController::notify() {
    if (!disposed_)
        Q_EMIT changed();
}

void ZovuController::setPlayers(QList<FamilyPlayer> players) {
    players_ = std::move(players);
}

void ZovuController::setError(std::optional<QString> error) {
    error_ = std::move(error);
}

void ZovuController::setNotice(std::optional<QString> notice) {
    notice_ = std::move(notice);
}

// None means that there is nothing to ask: a parent without a family, or an id that cannot stand
// in a path. A refresh reports this as a failed read, and send() returns without sending.
std::optional<QString> ZovuController::path() const {
    if (kidMode_)
        return zovu_wire::childPath();
    if (!familyId_)
        return std::nullopt;
    try {
        return zovu_wire::parentPath(*familyId_, playerId_);
    } catch (const TessalyException&) {
        // An id no path segment can carry: nothing is sent for it.
        return std::nullopt;
    }
}

// Checks the scope itself besides the locked flag, so a stale session is noticed even before the
// change signal has reached lock().
bool ZovuController::available() const {
    return !disposed_ && !locked_ &&
           sessionScopeStillHolds(scopeRevision_, currentSessionScopeState());
}

// A new command needs a freshly confirmed home and nothing in flight. A pending command blocks
// too, because its outcome is still unknown and only a retry may settle it.
bool ZovuController::canAct() const {
    return available() && !removed_ && confirmed_ && !loading_ && !sending_ && !pending_;
}

// A clock set back makes the age negative; that counts as stale, otherwise the home could look
// fresh for as long as the clock lags.
bool ZovuController::needsReturnRefresh() const {
    if (!confirmed_ || !confirmedAt_)
        return true;
    const qint64 now = ZovuPresentationCache::now();
    return now < *confirmedAt_ || now - *confirmedAt_ >= kReturnRefreshMicros;
}

// The guard to use after a wait: false once a newer refresh or command has started, or the
// controller has been locked or disposed.
bool ZovuController::current(int generation) const {
    return available() && generation_ == generation;
}

// Looser than current(): it survives new generations, so work that follows a refresh or command
// can go on, but not a switch of player, a removal or a new scope revision.
bool ZovuController::samePlayer(const QString& playerId, int revision) const {
    return available() && !removed_ && playerId_ == playerId &&
           SessionScopeChanges::revision() == revision;
}

// In parent mode, family f1 and player p1 give "parent:f1:p1"; without a family it is
// "parent:player:p1". The mode is part of the key, so parent and child views of one player do not
// share an entry.
QString ZovuController::homeKey(const QString& playerId) const {
    return (kidMode_ ? QStringLiteral("child") : QStringLiteral("parent")) + u':' +
           familyId_.value_or(QStringLiteral("player")) + u':' + playerId;
}

QString ZovuController::fundingRetryKey(const QString& playerId) const {
    return QStringLiteral("funding-retry:") + homeKey(playerId);
}

QString ZovuController::evidenceChecksKey(const QString& playerId) const {
    return QStringLiteral("evidence-checks:") + homeKey(playerId);
}

// Keeps the JSON and its typed record in step; anything but an object clears both. Code that sets
// home_ directly must set homeRecord_ as well.
void ZovuController::setHome(std::optional<Json> home) {
    if (home && !home->is_object())
        home.reset();
    home_ = std::move(home);
    if (home_)
        homeRecord_ = readZovuHome(*home_);
    else
        homeRecord_.reset();
}

// The raised generation makes every waiting read or command drop its answer. Callers joined to the
// current refresh hold their own pointer to its run, so resetting refresh_ here does not strand
// them. Nothing here unlocks again: a new session needs a new controller.
void ZovuController::lock() {
    ++generation_;
    refresh_.reset();
    acknowledgedCommand_.reset();
    acknowledgedAnswer_.reset();
    locked_ = true;
    confirmed_ = false;
    loading_ = false;
    sending_ = false;
    setHome(std::nullopt);
    pending_.reset();
    players_.clear();
    verifyAttempts_.clear();
    errorCode_.reset();
    playerName_ = zovu_text::kYourFamily;
    repository_->close();
    notify();
}

// May run more than once, as the destructor calls it too. Setting disposed_ first silences
// notify() and turns a scope signal into a no-op during the teardown.
void ZovuController::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    locked_ = true;
    ++generation_;
    confirmed_ = false;
    loading_ = false;
    sending_ = false;
    setHome(std::nullopt);
    pending_.reset();
    players_.clear();
    verifyAttempts_.clear();
    acknowledgedCommand_.reset();
    acknowledgedAnswer_.reset();
    errorCode_.reset();
    refresh_.reset();
    disconnect(scopeListening_);
    repository_->close();
    recovery_->dispose();
}

// Drops all that is kept for a player the server no longer gives access to. The journal is cleared
// in the background, since callers must not wait for storage. While removed_ is set commands are
// refused, but a refresh may still run, and a successful one brings the player back.
void ZovuController::removeTarget(const QString& playerId) {
    auto clearing = recovery_->clearPlayer(playerId);
    async::detach(QStringLiteral("zovu.clear-attempts"), std::move(clearing));
    removed_ = true;
    confirmed_ = false;
    setHome(std::nullopt);
    ZovuPresentationCache::forget(homeKey(playerId));
    ZovuPresentationCache::forget(evidenceChecksKey(playerId));
    ZovuPresentationCache::forget(fundingRetryKey(playerId));
    players_.removeIf([&](const FamilyPlayer& p) { return p.playerId == playerId; });
    acknowledgedCommand_.reset();
    acknowledgedAnswer_.reset();
}

QCoro::Task<void> ZovuController::refresh(bool force, bool verifyMissions) {
    // Starting a refresh raises the generation, which would make send() discard the answer to a
    // command still under way.
    if (!available() || sending_ || pending_)
        co_return;
    // Joins only a run for the same player and generation; a forced call starts its own and so
    // outdates the running one.
    const bool join =
        !force && refresh_ && refresh_->player == playerId_ && refresh_->generation == generation_;
    if (join) {
        // The running read looks at this flag after its answer has arrived, so a caller who joins
        // late still gets the missions verified.
        refresh_->verify = refresh_->verify || verifyMissions;
        // Needs its own pointer: the first caller resets refresh_ before it wakes those who
        // joined.
        const std::shared_ptr<RefreshRun> joined = refresh_;
        co_await joined->done.wait();
        if (joined->error)
            std::rethrow_exception(joined->error);
        co_return;
    }
    QPointer<ZovuController> self(this);
    const int g = ++generation_;
    auto run = std::make_shared<RefreshRun>();
    run->player = playerId_;
    run->generation = g;
    run->verify = verifyMissions;
    refresh_ = run;
    loading_ = true;
    error_.reset();
    confirmed_ = false;
    notify();
    try {
        auto reading = readPresentation(g, run);
        co_await std::move(reading);
    } catch (...) {
        run->error = std::current_exception();
    }
    // A newer refresh may have replaced the run during the wait, and its entry must stay. The self
    // check comes first because the controller may be gone.
    if (self && refresh_ == run)
        refresh_.reset();
    // Opened after the error is stored, so woken callers see it, and opened even when the
    // controller is gone, so none of them waits forever.
    run->done.open();
    if (run->error)
        std::rethrow_exception(run->error);
}

// Does the reading for refresh(). Request failures end here as a message in error_ and are not
// thrown. The player and the revision are copied before the first wait, because both may change
// during it.
QCoro::Task<void> ZovuController::readPresentation(int g, std::shared_ptr<RefreshRun> run) {
    QPointer<ZovuController> self(this);
    const QString player = playerId_;
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> at = path();
    ZovuHomeAnswer answer;
    std::optional<int> status;
    std::optional<QString> code;
    bool failed = false;
    try {
        if (!at)
            throw TessalyException(zovu_text::kReadFailed);
        auto exchange = repository_->requestResponse(*at);
        const http::HttpResponse response = co_await std::move(exchange);
        auto reading = readHomeAnswerAway(response.raw);
        answer = co_await std::move(reading);
        failed = !answer.json;
    } catch (const FamilyRequestException& e) {
        failed = true;
        status = e.status();
        code = e.code();
    } catch (...) {
        failed = true;
    }
    // No member may be touched before this check: the controller can be destroyed during either
    // wait above.
    if (!self)
        co_return;
    if (!failed && current(g) && playerId_ == player) {
        removed_ = false;
        // Sets both fields directly instead of through setHome(), which would parse the record
        // again on this thread and undo the gain of reading it on the pool.
        home_ = std::move(answer.json);
        homeRecord_ = std::move(answer.record);
        ZovuPresentationCache::rememberText(homeKey(player), std::move(answer.text));

        confirmed_ = true;
        confirmedAt_ = ZovuPresentationCache::now();
    }
    if (failed && current(g)) {
        // These statuses remove the player. After any other failure the old home stays visible,
        // but unconfirmed, so it cannot be acted on.
        if (status && (*status == 403 || *status == 404 || *status == 410))
            removeTarget(player);
        error_ = code == zovu_wire::codes::kZovuDisabled ? zovu_text::kNotAvailable
                                                         : zovu_text::kReadFailed;
    }
    if (!current(g))
        co_return;
    loading_ = false;
    notify();
    // Checked after notify(), whose listeners may have switched the player. A removed player fails
    // samePlayer(), so nothing is verified for one.
    const bool verify = run->verify && samePlayer(player, revision);
    if (verify) {
        auto confirming = confirmPendingMissions();
        co_await std::move(confirming);
    }
}

// An absent or unlisted code gets the general message, since an empty optional equals none of the
// codes.
QString ZovuController::commandError(const std::optional<QString>& code) const {
    namespace c = zovu_wire::codes;
    if (code == c::kAllowanceInsufficient)
        return kidMode_ ? zovu_text::kAllowanceKid : zovu_text::kAllowanceParent;
    if (code == c::kBalanceInsufficient)
        return zovu_text::kBalance;
    if (code == c::kRedemptionPending)
        return zovu_text::kRedemptionPending;
    if (code == c::kActivityUnavailable)
        return zovu_text::kActivityUnavailable;
    if (code == c::kMissionExpired)
        return zovu_text::kMissionExpired;
    if (code == c::kEvidencePending)
        return zovu_text::kEvidencePending;
    return zovu_text::kCommandFailed;
}

// Sends one command and returns its answer, or none when it was refused, failed or outdated. A
// retry needs a pending command and resends that one; the command argument is then ignored. With
// quiet set, failures that only mean waiting are not shown as errors.
QCoro::Task<std::optional<ZovuCommandAnswer>> ZovuController::send(ZovuCommand command, bool quiet,
                                                                   bool retry) {
    namespace c = zovu_wire::codes;
    if (!available() || removed_ || sending_)
        co_return std::nullopt;
    if (!retry && !canAct())
        co_return std::nullopt;
    if (retry && !pending_)
        co_return std::nullopt;
    const std::optional<QString> at = path();
    if (!at)
        co_return std::nullopt;
    QPointer<ZovuController> self(this);
    const int g = ++generation_;
    const QString player = playerId_;
    acknowledgedCommand_.reset();
    acknowledgedAnswer_.reset();
    // The request id is made once, with the body, and any id already in the command is dropped. A
    // retry skips this block, so it repeats the same id and the server can recognise a command it
    // has already handled.
    if (!pending_) {
        Json body = Json::object();
        body["requestId"] = json::str(QUuid::createUuid().toString(QUuid::WithoutBraces));
        for (auto it = zovuCommandJson(command).begin(); it != zovuCommandJson(command).end(); ++it)
            if (it.key() != "requestId")
                body[it.key()] = it.value();
        pending_ = zovuCommandFromJson(std::move(body));
    }
    const ZovuCommand sent = *pending_;
    const QString kind = sent.kind();
    // Worked out before the request, while the home still shows the mission as it was sent. A
    // mission priced at 0 stars counts as practice and only changes the notice.
    bool practice = false;
    if (home_ && sent.missionId())
        for (const Json& item : zovu_wire::missionItems(*home_))
            practice = practice || (json::member(item, "id") == json::str(*sent.missionId()) &&
                                    zovu_wire::wholeNumber(json::member(item, "stars")) == 0);
    errorCode_.reset();
    sending_ = true;
    // The command may change the home, so the remembered copy goes before sending; if the app ends
    // midway, no outdated home is shown later.
    ZovuPresentationCache::forget(homeKey(player));
    error_.reset();
    notice_.reset();
    notify();

    std::optional<Json> answer;
    std::exception_ptr failure;
    try {
        auto posting =
            repository_->request(zovu_wire::commandsPath(*at), std::nullopt, zovuCommandJson(sent));
        answer = co_await std::move(posting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;

    if (!failure) {
        if (!current(g) || playerId_ != player)
            co_return std::nullopt;
        pending_.reset();
        const ZovuCommandAnswer taken = readZovuAnswer(*answer);
        // A replayed or already confirmed answer reports something counted before; without this
        // check a retry would emit its event twice.
        if (!zovu_wire::replayed(*answer) && !zovu_wire::alreadyConfirmed(*answer))
            if (const auto event = productEventOf(sent))
                ZovuEvents::emitEvent(*event);
        acknowledgedCommand_ = sent;
        acknowledgedAnswer_ = taken;
        if (kind == u"mission_verify")
            forgetAcceptedInBackground(*answer, player, SessionScopeChanges::revision());
        confirmed_ = false;
        if (kind == u"mission_done")
            notice_ = practice ? zovu_text::kPracticeSent : zovu_text::kMissionSent;
        else if (kind == u"mission_verify")
            notice_ = zovu_text::kMissionConfirmed;
        else
            notice_ = zovu_text::kUpToDate;
        // Must precede the refresh, which returns at once while a command is being sent or
        // pending.
        sending_ = false;
        notify();
        auto following = refresh(false, false);
        async::detach(QStringLiteral("zovu.refresh"), std::move(following));
        // The refresh has already raised the generation, so current(g) would be false here; the
        // player and the state are compared directly instead.
        if (self && available() && !removed_ && playerId_ == player)
            co_return taken;
        co_return std::nullopt;
    }

    if (!current(g))
        co_return std::nullopt;
    std::optional<int> status;
    std::optional<QString> code;
    bool familyFailure = false;
    // Rethrown only to sort it by type. Anything other than a family request failure leaves the
    // status empty, and so keeps the command pending.
    try {
        std::rethrow_exception(failure);
    } catch (const FamilyRequestException& e) {
        familyFailure = true;
        status = e.status();
        code = e.code();
    } catch (...) {
    }
    errorCode_ = code;
    if (status && accessLost(*status, code))
        removeTarget(player);
    // A refusal settles the command; without an answer, or with a server failure, its outcome
    // is unknown and the same body waits for a retry.
    if (familyFailure && status && *status < 500)
        pending_.reset();
    const bool waiting = code == c::kEvidencePending || code == c::kAllowanceInsufficient;
    // These refusals leave the mission waiting, so the home dropped before sending is still right
    // and is remembered again. The removed_ check keeps a removed player's home out of the cache.
    if (kind == u"mission_verify" && status == 409 && waiting && home_ && !removed_)
        ZovuPresentationCache::remember(homeKey(player), *home_);
    if (!(quiet && waiting))
        error_ = commandError(code);
    if (quiet && code == c::kAllowanceInsufficient)
        notice_ = kidMode_ ? zovu_text::kBonusWaitingKid : zovu_text::kBonusWaitingParent;
    sending_ = false;
    notify();
    co_return std::nullopt;
}

// Ignored while a command is in flight or pending, as that command belongs to the player it was
// sent for.
QCoro::Task<void> ZovuController::select(FamilyPlayer player) {
    if (!available() || sending_ || pending_ || player.playerId == playerId_)
        co_return;
    acknowledgedCommand_.reset();
    acknowledgedAnswer_.reset();
    errorCode_.reset();
    removed_ = false;
    playerId_ = player.playerId;
    playerName_ = player.displayName;
    // Needs the new playerId_ set above, since the key is built from it. The remembered home is
    // shown at once, but stays unconfirmed until the refresh below succeeds.
    setHome(ZovuPresentationCache::read(homeKey(playerId_)));
    confirmed_ = false;
    error_.reset();
    notice_.reset();
    notify();
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

// Gathers all pages first and replaces the list only at the end. If the third page fails, the
// previous list stays whole instead of being cut to two pages.
QCoro::Task<void> ZovuController::loadChildren() {
    if (kidMode_ || !familyId_ || !available())
        co_return;
    QPointer<ZovuController> self(this);
    const int startRevision = SessionScopeChanges::revision();
    const QString family = *familyId_;
    QList<FamilyPlayer> all;
    std::optional<QString> after;
    try {
        for (;;) {
            auto reading = repository_->players(family, after);
            FamilyPage<FamilyPlayer> page = co_await std::move(reading);
            // Repeated after each page, so that children fetched under one session never land in
            // the list of another. The revision is compared with the one at the start of the load.
            if (!self || disposed_ || locked_ ||
                !sessionScopeStillHolds(scopeRevision_, currentSessionScopeState()) ||
                SessionScopeChanges::revision() != startRevision)
                co_return;
            all.append(page.items);
            if (!page.nextCursor)
                break;
            after = page.nextCursor;
        }
    } catch (...) {
        co_return;
    }
    players_ = std::move(all);
    notify();
}

} // namespace tessaly::family
