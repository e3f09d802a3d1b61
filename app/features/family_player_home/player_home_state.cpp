/*
 * Keeps the child's home in step with the player service, a local cache and the outbox state of
 * the home lesson. A load shows the cached home if asked to, fetches a fresh one, lays the outbox
 * state over it, stores it and only then shows it. Each completed load starts a retry, which
 * drains a pending lesson completion and loads again once it is sent. The generation number,
 * raised by each load and by a scope change, makes older loads give up after an await. A scope
 * change or a missing cache key leaves the controller disconnected, and loads then return at once.
 */
#include "app/features/family_player_home/player_home_state.h"

#include "app/api/session_links.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_player_home/player_home_json.h"
#include "app/services/scope_changes.h"
#include "app/services/shared_phone_vault.h"
#include "app/sync/node_sync_service.h"

#include <QGuiApplication>

namespace tessaly::family {

namespace {

// Works on its own copy and expects "homeLesson" to be an object, which withSubmission() checks
// first. "submitted" gives completed true and submissionPending false, "pending" the reverse, and
// any other status false for both. When the state is unreadable, those two fields keep what the
// service sent.
Json overlaidHomeLesson(Json home, const std::optional<QString>& status, bool unreadable) {
    Json& lesson = home["homeLesson"];
    lesson["available"] = false;
    lesson["isNew"] = false;
    if (unreadable) {
        lesson["unavailable"] = true;
    } else {
        lesson["completed"] = status == QStringLiteral("submitted");
        lesson["submissionPending"] = status == QStringLiteral("pending");
    }
    return home;
}

// Gives the id only when it is a text that is not empty, so the caller needs a single test for
// "nothing to retry".
std::optional<QString> homeLessonAssignmentOf(const std::optional<Json>& home) {
    if (!home || !home->is_object())
        return std::nullopt;
    const Json& lesson = json::member(*home, "homeLesson");
    if (!lesson.is_object())
        return std::nullopt;
    const Json& id = json::member(lesson, "assignmentId");
    if (!id.is_string())
        return std::nullopt;
    const QString text = json::toQString(id);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

PlayerHomeController::PlayerHomeController(PlayerHomeOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.preferences)
        throw api::MissingLinksError(QStringLiteral("The player home needs the preferences"));
    // Overrides whatever base path the caller's options carried.
    options_.repository.basePath = QStringLiteral("/player");
    refreshTimer_.setInterval(kRefreshMs);
    // Only wired here; the timer starts ticking in start().
    connect(&refreshTimer_, &QTimer::timeout, this, &PlayerHomeController::refreshLesson);
}

PlayerHomeController::~PlayerHomeController() {
    refreshTimer_.stop();
    if (api_)
        api_->close();
}

void PlayerHomeController::start() {
    if (started_)
        return;
    started_ = true;
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &PlayerHomeController::scopeChanged);
    // The cast fails when the application object is not a GUI one; the refresh on activation is
    // then left out.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        refreshLesson();
                });
    }
    // With a submission hook the outbox state comes from the hook, so the process-wide service's
    // revisions are not listened to.
    if (!options_.submission) {
        connect(&sync::NodeSyncService::instance(), &sync::NodeSyncService::lessonRevisionChanged,
                this, &PlayerHomeController::refreshLesson);
    }
    refreshTimer_.start();
    async::detach(QStringLiteral("player_home.kid_mode_lock"), readKidModeLock(QPointer(this)));
    async::detach(QStringLiteral("player_home.load"), runLoad(QPointer(this), true));
}

QCoro::Task<void> PlayerHomeController::readKidModeLock(QPointer<PlayerHomeController> self) {
    auto read =
        self->options_.kidModeLocked ? self->options_.kidModeLocked() : SharedPhoneVault::locked();
    const bool locked = co_await std::move(read);
    // Listeners hear about the lock only when it differs from the value already held.
    if (!self || self->kidModeLocked_ == locked)
        co_return;
    self->kidModeLocked_ = locked;
    Q_EMIT self->changed();
}

QCoro::Task<void> PlayerHomeController::load(bool showCached) {
    return runLoad(QPointer(this), showCached);
}

QCoro::Task<void> PlayerHomeController::retryPendingSubmission() {
    return runRetry(QPointer(this));
}

void PlayerHomeController::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT changed();
}

// The timer, the app becoming active and a lesson revision all lead here, and a call at a bad
// moment is dropped, not queued. runLoad() does not set loading_, so refreshing_ is what keeps two
// refreshes from overlapping.
void PlayerHomeController::refreshLesson() {
    if (disconnected_ || loading_ || busy_ || refreshing_ || !resumed() || !onTop_)
        return;
    refreshing_ = true;
    async::detach(QStringLiteral("player_home.refresh"), runRefresh(QPointer(this)));
}

QCoro::Task<void> PlayerHomeController::runRefresh(QPointer<PlayerHomeController> self) {
    auto loaded = runLoad(self, false);
    co_await std::move(loaded);
    if (self)
        self->refreshing_ = false;
}

bool PlayerHomeController::resumed() const {
    if (options_.resumed)
        return options_.resumed();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// False while credentials are changing, after a sign-out, or while a protected return is pending;
// runRetry() sends nothing in those states.
bool PlayerHomeController::sessionStable() const {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

Preferences& PlayerHomeController::preferences() const {
    return *options_.preferences;
}

// Created on first use and kept. scopeChanged() closes it without dropping it, so a later call
// returns the same closed client.
PlayerRepository& PlayerHomeController::api() {
    if (!api_)
        api_ = std::make_unique<PlayerRepository>(options_.repository);
    return *api_;
}

QCoro::Task<std::optional<QString>> PlayerHomeController::readCacheKey() {
    if (options_.cacheKey)
        return options_.cacheKey();
    return playerCacheKey();
}

std::function<QCoro::Task<std::optional<QString>>(QString)>
PlayerHomeController::submissionSource() {
    if (options_.submission)
        return options_.submission;
    return [](QString assignmentId) {
        return sync::NodeSyncService::instance().homeLessonSubmission(std::move(assignmentId));
    };
}

QCoro::Task<void> PlayerHomeController::drainOutbox() {
    if (options_.drain)
        return options_.drain(kDrainLimit);
    return sync::NodeSyncService::instance().drainPending(kDrainLimit);
}

// Takes the submission source by value and no controller, so it can finish after the controller is
// gone; its callers check that themselves.
QCoro::Task<Json> PlayerHomeController::withSubmission(
    std::function<QCoro::Task<std::optional<QString>>(QString)> submission, Json home) {
    if (!home.is_object())
        co_return home;
    const Json& lesson = json::member(home, "homeLesson");
    const Json& completed = json::member(lesson, "completed");
    // A lesson the service already reports as completed is left alone: the outbox could add
    // nothing to it.
    if (!lesson.is_object() || !json::member(lesson, "assignmentId").is_string() ||
        (completed.is_boolean() && completed.get<bool>()))
        co_return home;
    const QString id = json::toQString(json::member(lesson, "assignmentId"));
    std::optional<QString> status;
    bool unreadable = false;
    try {
        auto ask = submission(id);
        status = co_await std::move(ask);
    } catch (...) {
        debugLog(QStringLiteral("[player_home] home lesson state unreadable: ") +
                 logErrorText(std::current_exception()));
        unreadable = true;
    }
    // No status means the outbox knows nothing of this lesson, so the service's own flags stand.
    if (!unreadable && !status)
        co_return home;
    co_return overlaidHomeLesson(std::move(home), status, unreadable);
}

QCoro::Task<void> PlayerHomeController::runLoad(QPointer<PlayerHomeController> self,
                                                bool showCached) {
    if (!self || self->disconnected_)
        co_return;
    // The newest load wins: if load 4 is waiting and load 5 starts, load 4 ends silently at its
    // next comparison.
    const int g = ++self->generation_;
    auto readKey = self->readCacheKey();
    const std::optional<QString> key = co_await std::move(readKey);
    if (!self)
        co_return;
    // Handled before the generation is compared, so a missing key disconnects the home even if a
    // newer load has begun. Raising the generation again then ends that load too.
    if (!key) {
        if (self->disconnected_ && !self->loading_)
            co_return;
        self->loading_ = false;
        self->disconnected_ = true;
        ++self->generation_;
        self->refreshTimer_.stop();
        Q_EMIT self->changed();
        co_return;
    }
    // Compared after each await from here on, always with self first, because the controller may
    // be gone by then.
    if (self->generation_ != g)
        co_return;
    // Fetched while self is known to be alive; later awaits use this copy.
    const auto submission = self->submissionSource();
    std::optional<Json> cached = cachedPlayerHome(*key, self->preferences());
    if (cached) {
        auto overlay = withSubmission(submission, std::move(*cached));
        cached = co_await std::move(overlay);
    }
    if (!self || self->generation_ != g)
        co_return;
    // A cached home counts as offline until the fresh one is stored. With showCached false, the
    // home on screen stays untouched meanwhile.
    if (showCached && cached) {
        self->setHome(cached);
        self->offline_ = true;
        Q_EMIT self->changed();
    }

    bool failed = false;
    try {
        auto read = self->api().home();
        Json fresh = co_await std::move(read);
        auto overlay = withSubmission(submission, std::move(fresh));
        fresh = co_await std::move(overlay);
        if (!self || self->generation_ != g)
            co_return;
        // The key is read a second time because the credential may have changed while the request
        // was out, and the answer would then be stored under the wrong key.
        auto readAgain = self->readCacheKey();
        const std::optional<QString> now = co_await std::move(readAgain);
        if (!self || self->generation_ != g)
            co_return;
        // Another credential answered meanwhile: its home is neither stored nor shown.
        if (now == key) {
            // Stored first, shown second. If storing fails, the fresh home is not shown and the
            // load counts as failed, so what is shown does not run ahead of the cache.
            auto store = self->preferences().setValue(*key, QString::fromUtf8(json::dump(fresh)));
            const bool stored = co_await std::move(store);
            if (!self || self->generation_ != g)
                co_return;
            if (stored) {
                self->setHome(std::move(fresh));
                self->offline_ = false;
                Q_EMIT self->changed();
            } else {
                debugLog(QStringLiteral("[player_home] the home could not be cached"));
                failed = true;
            }
        } else {
            debugLog(QStringLiteral("[player_home] credential changed during the home read"));
        }
    } catch (...) {
        debugLog(QStringLiteral("[player_home] home read failed: ") +
                 logErrorText(std::current_exception()));
        failed = true;
    }
    // Also covers the path through the handler: a superseded load that failed must not mark the
    // newer one offline.
    if (!self || self->generation_ != g)
        co_return;
    if (failed) {
        self->offline_ = true;
        Q_EMIT self->changed();
    }

    // Reached after success, failure and a changed credential alike, so the loading state ends and
    // the revision moves even when no new home was taken.
    self->loading_ = false;
    Q_EMIT self->changed();
    ++self->homeRevision_;
    Q_EMIT self->homeRevisionChanged(self->homeRevision_);
    // A load started by runRetry() itself comes through here too, but the new retry finds
    // retrying_ set and returns, which stops the two from calling each other endlessly.
    async::detach(QStringLiteral("player_home.retry"), runRetry(self));
    // Without a home the flag stays unset, so a later load can still open the intent; once set, it
    // is not opened again.
    if (self->options_.intent && !self->intentOpened_ && self->home_ && !self->disconnected_) {
        self->intentOpened_ = true;
        PlayerHomeController* owner = self.data();
        // Runs from the event loop after this load has returned. With owner as the context, Qt
        // drops the call if the controller is destroyed first.
        QTimer::singleShot(0, owner, [owner, g] { owner->openIntent(g); });
    }
}

void PlayerHomeController::openIntent(int generation) {
    if (disconnected_ || generation_ != generation || !options_.intent)
        return;
    const ChildLearningIntent intent = *options_.intent;
    // A game needs its id, difficulty and language; with one missing the child gets the notice.
    // Other destinations need no further fields.
    const bool usable = intent.target != ChildLearningDestination::game ||
                        (intent.gameId && intent.difficulty && intent.language);
    if (!usable) {
        Q_EMIT noticeRequested(intent_text::kActivityUnavailable, kNoticeMs);
        return;
    }
    Q_EMIT intentDue(intent);
}

// Sends only a completion that is "pending": it drains the outbox, asks again and reloads only if
// the answer is now "submitted". If it is still "pending", the home stays as it is until a later
// load tries again.
QCoro::Task<void> PlayerHomeController::runRetry(QPointer<PlayerHomeController> self) {
    if (!self || self->retrying_ || self->disconnected_ || !self->sessionStable())
        co_return;
    const std::optional<QString> id = homeLessonAssignmentOf(self->home_);
    if (!id)
        co_return;
    const int revision = SessionScopeChanges::revision();
    self->retrying_ = true;
    // Ties the rest to the scope revision seen at the start, not to the load generation, so an
    // ordinary refresh in between does not cancel the retry.
    const auto current = [&self, revision] {
        return self && !self->disconnected_ && self->sessionStable() &&
               SessionScopeChanges::revision() == revision;
    };
    const auto submission = self->submissionSource();
    try {
        auto ask = submission(*id);
        const std::optional<QString> before = co_await std::move(ask);
        if (current() && before == QStringLiteral("pending")) {
            auto drain = self->drainOutbox();
            co_await std::move(drain);
            if (current()) {
                auto askAgain = submission(*id);
                const std::optional<QString> after = co_await std::move(askAgain);
                if (current() && after == QStringLiteral("submitted")) {
                    auto reload = runLoad(self, false);
                    co_await std::move(reload);
                }
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("[player_home] home lesson retry failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Cleared after the reload has finished and after a failure as well; otherwise no further
    // retry could start.
    if (self)
        self->retrying_ = false;
}

void PlayerHomeController::setHome(std::optional<Json> home) {
    // The typed record is read before the document is moved away, and both change together so that
    // they describe the same home.
    homeRecord_ = home ? std::optional<PlayerHome>(readPlayerHome(*home)) : std::nullopt;
    home_ = std::move(home);
}

void PlayerHomeController::scopeChanged() {
    // Raised before the client is closed, so a load woken by the closing already finds itself
    // outdated.
    ++generation_;
    refreshTimer_.stop();
    if (api_)
        api_->close();
    // Worked out before the fields are reset. A second scope change on an empty, disconnected home
    // that is not loading therefore sends no signal.
    const bool wasShown = home_.has_value() || !disconnected_ || loading_;
    setHome(std::nullopt);
    disconnected_ = true;
    loading_ = false;
    if (wasShown)
        Q_EMIT changed();
}

} // namespace tessaly::family
