/*
 * Loads one player's assignment list and sends create or cancel commands so that an interrupted
 * one can be repeated. A command is written to the preferences, then posted, then removed, and
 * load() picks up a leftover entry so that the next send() repeats it. Both coroutines call
 * check() around their waits, which ties them to the session revision and sync scope they began
 * with. The busy flag keeps load and send from overlapping. As the controller may be destroyed
 * during a wait, they hold a QPointer and test it before touching members again.
 */
#include "app/features/family_learning/learning_assignment_controller.h"

#include "app/api/session_links.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_learning/learning_assignments_json.h"
#include "app/services/scope_changes.h"
#include "app/session/session_scope.h"

#include <QCryptographicHash>
#include <QPointer>

namespace tessaly::family {
namespace {

const QString kAssignmentPendingPrefix = QStringLiteral("learning_assignment_pending_v1_");

FamilyRequestException assignmentAccountChanged() {
    return FamilyRequestException(assignment_text::kAccountChanged);
}

// A refusal the same body will meet again: retrying it would only keep the learner's assigning
// locked. Sign-in, access, time-out and rate answers may pass later and keep the command.
bool assignmentRefusalSettles(std::exception_ptr error) {
    // Rethrowing is how the type and status of a stored exception are read. A 422 settles the
    // command; 401, 403, 408, 429, a 500, a failure without a status and other exception types do
    // not.
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        const auto status = e.status();
        return status && *status >= 400 && *status <= 499 && *status != 401 && *status != 403 &&
               *status != 408 && *status != 429;
    } catch (...) {
    }
    return false;
}

} // namespace

// The revision is taken once, here, and never refreshed, so a controller cannot be revived after
// an account change; a new one must be made.
LearningAssignmentController::LearningAssignmentController(Options options, QObject* parent)
    : QObject(parent), o_(std::move(options)), revision_(SessionScopeChanges::revision()) {
    if (!o_.preferences)
        throw api::MissingLinksError(QStringLiteral("The assignments need the preferences"));
    if (!o_.scope)
        o_.scope = [] { return resolveCurrentSyncScope(); };
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { invalidate(); });
}

LearningAssignmentController::~LearningAssignmentController() {
    dispose();
}

QString LearningAssignmentController::pendingKeyFor(const QString& scope, const QString& path) {
    // Hashing a JSON array keeps the border between the two parts: ("a", "bc") and ("ab", "c")
    // give different texts, which plain joining would not. The hash also keeps scope and path out
    // of the key in readable form.
    const Json pair = Json::array({json::str(scope), json::str(path)});
    return kAssignmentPendingPrefix +
           QString::fromLatin1(
               QCryptographicHash::hash(json::dump(pair), QCryptographicHash::Sha256).toHex());
}

Preferences& LearningAssignmentController::preferences() const {
    return *o_.preferences;
}

bool LearningAssignmentController::current() const {
    return !disposed_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

// A waiting command rules out a new one, because send() would post the waiting one in its place.
bool LearningAssignmentController::canAssign() const {
    return current() && !busy_ && !blocked_ && document_ && document_->canAssign && !pending_;
}

void LearningAssignmentController::emitChanged() {
    if (!disposed_)
        Q_EMIT changed();
}

// Clears only what is in memory. The entry in the preferences stays, so a controller made later
// for the same scope and path can still find it. The busy flag is left to the running operation,
// which clears it when it ends.
void LearningAssignmentController::invalidate() {
    document_.reset();
    pending_.reset();
    blocked_ = true;
    error_ = assignment_text::kAccountChanged;
    emitChanged();
}

void LearningAssignmentController::dispose() {
    if (disposed_)
        return;
    // Set before the rest, so that current() is false and emitChanged() silent from here on.
    // Operations still waiting see this at their next check.
    disposed_ = true;
    document_.reset();
    pending_.reset();
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
}

QCoro::Task<void> LearningAssignmentController::check() {
    QPointer<LearningAssignmentController> self(this);
    auto resolving = o_.scope();
    const std::optional<QString> scope = co_await std::move(resolving);
    // Nothing of the object may be read before this test, as it can be destroyed while the scope
    // is being resolved.
    if (!self)
        throw CancelledException();
    if (!current() || !scope)
        throw assignmentAccountChanged();
    // The first successful check pins the scope, and a later check that resolves another one fails
    // even if the revision has not moved. The pending key is derived from the pinned scope, so it
    // stays the same too.
    if (scope_ && *scope_ != *scope)
        throw assignmentAccountChanged();
    if (!scope_)
        scope_ = scope;
    if (!pendingKey_)
        pendingKey_ = pendingKeyFor(*scope_, o_.path);
}

QCoro::Task<void> LearningAssignmentController::load() {
    if (!current() || busy_)
        co_return;
    QPointer<LearningAssignmentController> self(this);
    // Set before the first wait, so a second load() or a send() started meanwhile returns at once.
    busy_ = true;
    error_.reset();
    emitChanged();
    std::exception_ptr failed;
    try {
        auto checking = check();
        co_await std::move(checking);
        const std::optional<QString> stored = preferences().getString(*pendingKey_);
        auto again = check();
        co_await std::move(again);
        if (stored) {
            if (auto command = LearningAssignmentCommand::fromText(stored->toUtf8())) {
                // Restored before the list is requested, so the saved command can be retried even
                // when that request fails.
                pending_ = std::move(command);
            } else {
                // A broken entry would fail every later read; it can never be sent as it is.
                qCWarning(lcApp) << "Removed an unreadable saved assignment command"
                                 << *pendingKey_;
                auto removing = preferences().remove(*pendingKey_);
                co_await std::move(removing);
                auto removed = check();
                co_await std::move(removed);
            }
        }
        auto asking = o_.client->request(o_.path);
        const Json answer = co_await std::move(asking);
        auto answered = check();
        co_await std::move(answered);
        auto document = learningAssignmentsFromJson(answer);
        if (!document)
            throw FamilyFormatError(QStringLiteral("learning-assignments-v1: answer"));
        document_ = std::move(document);
        routeUnavailable_ = false;
        blocked_ = false;
    } catch (...) {
        // Only kept here and handled after the block, once it is known that the object still
        // exists.
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    // When the controller is no longer current, the account message set by invalidate() must stay
    // and is not replaced by a read failure.
    if (failed && current()) {
        document_.reset();
        bool route = false;
        bool refused = false;
        try {
            std::rethrow_exception(failed);
        } catch (const FamilyRequestException& e) {
            route = e.routeUnavailable();
            refused = e.status() == 401 || e.status() == 403;
        } catch (...) {
        }
        routeUnavailable_ = route;
        // Stops send() until a later load() succeeds and lifts it. Other failures leave the flag
        // as it was, so a connection problem alone does not lock a waiting command.
        if (refused)
            blocked_ = true;
        error_ = route     ? assignment_text::kRouteMissing
                 : refused ? assignment_text::kNotAllowed
                           : assignment_text::kReadFailed;
    }
    busy_ = false;
    emitChanged();
}

QCoro::Task<bool> LearningAssignmentController::send(LearningAssignmentCommand command) {
    if (!current() || busy_ || blocked_)
        co_return false;
    // A waiting command may go out without a loaded list; a new one needs a list that grants
    // assigning.
    if (!pending_ && !(document_ && document_->canAssign))
        co_return false;
    QPointer<LearningAssignmentController> self(this);
    busy_ = true;
    error_.reset();
    emitChanged();
    std::exception_ptr failed;
    bool posted = false;
    try {
        auto checking = check();
        co_await std::move(checking);
        // With command A waiting, send(B) posts A and drops B. The copy is needed because
        // invalidate() can empty pending_ during the waits below.
        const LearningAssignmentCommand body = pending_ ? *pending_ : std::move(command);
        // Saved before posting: if the app stops after the back-end took the command but before
        // the answer came, the entry still holds the same requestId for the retry. If the store
        // refuses, nothing is posted.
        auto storing = preferences().setString(*pendingKey_, QString::fromUtf8(body.text()));
        if (!co_await std::move(storing))
            throw FamilyFormatError(QStringLiteral("saved assignment command: store refused"));
        auto stored = check();
        co_await std::move(stored);
        pending_ = body;
        const auto sent = json::parse(body.text());
        if (!sent || !sent->is_object())
            throw FamilyFormatError(QStringLiteral("saved assignment command: not an object"));
        auto posting = o_.client->request(o_.path, std::nullopt, *sent);
        co_await std::move(posting);
        // Separates a refused post from trouble after it. A failure further down, such as a
        // removal that did not work, keeps the command waiting and returns false although the
        // back-end has taken it.
        posted = true;
        auto answered = check();
        co_await std::move(answered);
        auto removing = preferences().remove(*pendingKey_);
        if (!co_await std::move(removing))
            throw FamilyFormatError(QStringLiteral("saved assignment command: removal refused"));
        auto removed = check();
        co_await std::move(removed);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return false;
    if (!failed) {
        pending_.reset();
        busy_ = false;
        emitChanged();
        co_return true;
    }
    if (current()) {
        error_ = assignment_text::kNotConfirmed;
        // After a 422 the entry is removed and the refusal shown, which frees assigning again.
        // After a 503 the command stays and the user is told to retry it.
        if (!posted && pending_ && assignmentRefusalSettles(failed)) {
            auto removing = preferences().remove(*pendingKey_);
            const bool removedNow = co_await std::move(removing);
            if (!self)
                co_return false;
            // The removal was another wait, so the account may have changed meanwhile; its message
            // must then not be overwritten. If the removal failed, the command also stays in
            // memory, in step with the store.
            if (removedNow && current()) {
                pending_.reset();
                error_ = assignment_text::kRefused;
            }
        }
    }
    busy_ = false;
    emitChanged();
    co_return false;
}

} // namespace tessaly::family
