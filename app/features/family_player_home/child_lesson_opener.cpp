/*
 * Runs one lesson open as a single coroutine over the home controller: refusals first, then the
 * outbox question, the start request, the page and the reload of the home. The coroutine is static
 * and works on QPointers and a copy of the hooks, so the opener or the home may be destroyed
 * during an await. The scope revision and the load generation are noted before the first await and
 * compared after later ones, which stops an answer for one session from acting in another. An
 * exception thrown during the open ends as a log line and, while the session still holds, a
 * notice.
 */
#include "app/features/family_player_home/child_lesson_opener.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_player_home/child_lesson_copy.h"
#include "app/features/family_player_home/player_home_state.h"
#include "app/services/scope_changes.h"
#include "app/sync/node_sync_service.h"

#include <stdexcept>

namespace tessaly::family {

namespace {

// Closes the launch scene once, whichever path gets there first.
struct LaunchSceneHandle {
    std::function<void()> close;
    void closeOnce() {
        if (!close)
            return;
        // The member is emptied before the call, so a close that leads back here finds nothing to
        // run. The explicit null is needed because a moved-from std::function may still hold a
        // target.
        const std::function<void()> closing = std::move(close);
        close = nullptr;
        closing();
    }
};

} // namespace

// Rethrows the stored exception to sort it by type. The pointer must not be null, since
// std::rethrow_exception has no defined behaviour for one.
QString childLessonFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ChildLessonFormatError&) {
        return child_lesson_text::kNoLongerAvailable;
    } catch (const FamilyFormatError&) {
        return child_lesson_text::kNoLongerAvailable;
    } catch (const FamilyRequestException& e) {
        // An error without a status equals none of the three numbers and falls through to the
        // "could not open" text, as a 500 does; a 404 gives the "no longer available" text.
        const std::optional<int> status = e.status();
        if (status == 403 || status == 404 || status == 409)
            return child_lesson_text::kNoLongerAvailable;
        return child_lesson_text::kCouldNotOpen;
    } catch (...) {
        return child_lesson_text::kCouldNotOpen;
    }
}

ChildLessonOpener::ChildLessonOpener(PlayerHomeController& home, ChildLessonOpenerHooks hooks,
                                     QObject* parent)
    : QObject(parent), home_(&home), hooks_(std::move(hooks)) {
    // Reads hooks_, not the parameter, which has already been moved from.
    if (!hooks_.openLessonPage)
        throw std::invalid_argument("ChildLessonOpener needs its page hook");
}

std::function<QCoro::Task<std::optional<QString>>(QString)>
ChildLessonOpener::submissionSource() const {
    if (hooks_.submission)
        return hooks_.submission;
    return [](QString assignmentId) {
        return sync::NodeSyncService::instance().homeLessonSubmission(std::move(assignmentId));
    };
}

QCoro::Task<void> ChildLessonOpener::openLesson(std::optional<QString> assignmentId) {
    return run(QPointer(this), home_, std::move(assignmentId));
}

QCoro::Task<void> ChildLessonOpener::run(QPointer<ChildLessonOpener> self,
                                         QPointer<PlayerHomeController> home,
                                         std::optional<QString> assignmentId) {
    // Also keeps a second open out: the first one sets the home busy further down with no await in
    // between, so a later call stops here without a notice.
    if (!self || !home || home->loading() || home->disconnected() || home->busy() || !home->home())
        co_return;
    // A copy, because a reload during the awaits replaces the home's record while the lesson state
    // is still being read here.
    const PlayerHome shown = *home->home();
    const bool centreLearner = shown.sourceKind == QStringLiteral("student");
    if (home->offline() || !shown.capabilities.homeLessons || !centreLearner) {
        Q_EMIT self->noticeRequested(
            home->offline() ? child_lesson_text::kOffline : child_lesson_text::kNotHere, kNoticeMs);
        co_return;
    }
    if (!shown.arcadeId) {
        debugLog(QStringLiteral("[player_home] the home names no child to start a lesson for"));
        co_return;
    }
    // The child, the generation and the revision are taken together before anything suspends, so
    // all three describe the home that was on screen.
    const QString expectedChild = *shown.arcadeId;
    const int g = home->generation();
    const int r = SessionScopeChanges::revision();
    home->setBusy(true);

    // Copied out of the opener, so the calls after an await do not reach into an object that may
    // be gone.
    const ChildLessonOpenerHooks hooks = self->hooks_;
    const auto submission = self->submissionSource();
    LaunchSceneHandle scene;
    // Leaves the generation out on purpose of its users: the reloads below raise it themselves,
    // and the check must still hold after them.
    const auto current = [&] {
        return self && home && !home->disconnected() && SessionScopeChanges::revision() == r;
    };
    try {
        const std::optional<PlayerHomeLessonState>& lesson = shown.lesson;
        if (!assignmentId && lesson)
            assignmentId = lesson->assignmentId;
        // Only the home's own lesson can count as done. With home lesson "a1" completed, a request
        // for "a1" or without an id ends in the notice, while a request for "b2" goes on to the
        // outbox.
        const bool done = assignmentId && lesson &&
                          lesson->assignmentId.value_or(QString()) == *assignmentId &&
                          (lesson->completed || lesson->submissionPending);
        if (!assignmentId || assignmentId->trimmed().isEmpty() || done) {
            Q_EMIT self->noticeRequested(child_lesson_text::kNothingToPlay, kNoticeMs);
        } else {
            const QString id = *assignmentId;
            auto asking = submission(id);
            const std::optional<QString> status = co_await std::move(asking);
            if (status == QStringLiteral("pending") || status == QStringLiteral("submitted")) {
                // Played already: the reload shows it pending or sent, nothing starts again.
                if (current()) {
                    auto reload = home->load(false);
                    co_await std::move(reload);
                }
            } else if (current()) {
                if (hooks.showLaunchScene)
                    scene.close = hooks.showLaunchScene();
                // Through the home's own client (35 s), which closes when the home's scope
                // changes.
                auto starting = home->repository().startLesson(id);
                const Json answer = co_await std::move(starting);
                scene.closeOnce();
                // The generation is compared here as well: a load begun while the start request
                // was out may have changed the home, and then the page stays closed.
                if (current() && home->generation() == g) {
                    ChildLessonLaunch launch(r, expectedChild, answer);
                    auto page = hooks.openLessonPage(std::move(launch));
                    co_await std::move(page);
                    if (current()) {
                        if (hooks.invalidateRecent)
                            hooks.invalidateRecent();
                        else
                            SharedCalendarStore::invalidateRecent();
                        // The recent calendar answers are marked stale before the reload, and only
                        // after the page's task has completed.
                        auto reload = home->load(true);
                        co_await std::move(reload);
                    }
                }
            }
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        debugLog(QStringLiteral("[player_home] lesson open failed: ") + logErrorText(failure));
        // Closed before the notice is raised, since the scene lies over everything.
        scene.closeOnce();
        if (current())
            Q_EMIT self->noticeRequested(childLessonFailureText(failure), kNoticeMs);
    }
    scene.closeOnce();
    // Reached after success, refusal and failure alike once busy was set. It needs only the home,
    // so the flag is cleared even when the opener itself is gone.
    if (home)
        home->setBusy(false);
}

} // namespace tessaly::family
