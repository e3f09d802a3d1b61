/*
 * Loads, assigns and removes the catch-up lessons of a centre's selected day. A class lesson is
 * stored locally together with its outbox row and then sent, while a home lesson goes to the
 * gateway first and is recorded afterwards. The day's state lives in the dashboard controller;
 * counters and cached views are invalidated so that screens read again. Operations suspend while
 * the user may leave or change the day, so guarded pointers and values copied at the start decide
 * what a resumed operation may still do.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/catchup_tab.h"

#include "app/api/api_errors.h"
#include "app/core/detach.h"
#include "app/core/http/http_types.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"
#include "app/features/affiliated/institution_dashboard/providers/completed_catchup_providers.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_sync_service.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/services/scope_changes.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"

#include <QPointer>
#include <stdexcept>

namespace tessaly::institution {

namespace catchup_marks {

Json rosterCatchupPayload(const QString& slug, const QString& day, const QString& slot,
                          const QString& target, const QString& franchiseId) {
    return Json{{"studentSlug", json::str(slug)},
                {"day", json::str(day)},
                {"slot", json::str(slot)},
                {"target", json::str(target)},
                {"franchiseId", json::str(franchiseId)}};
}

Json removeLocalPayload(const QVariantMap& row) {
    Json payload = Json::object();
    const std::pair<const char*, const char*> fields[] = {
        {"studentSlug", "student_slug"}, {"day", "day"}, {"slot", "slot"}, {"target", "target"}};
    // The left name is the payload key and the right one the row's column: student_slug "ana" goes
    // out as studentSlug "ana". A column that is not set leaves its key out instead of sending an
    // empty text.
    for (const auto& [to, from] : fields) {
        const QVariant value = row.value(QLatin1String(from));
        if (isSet(value))
            payload[to] = json::str(value.toString());
    }
    return payload;
}

// Keys each learner by slug, or by student number when no slug is set. A later learner with the
// same key replaces the earlier one, and learners with neither field share one entry.
QHash<QString, QVariantMap> learnerIndex(const QList<QVariantMap>& students) {
    QHash<QString, QVariantMap> index;
    for (const QVariantMap& learner : students) {
        QVariant key = learner.value(QStringLiteral("slug"));
        if (!isSet(key))
            key = learner.value(QStringLiteral("studentNumber"));
        index.insert(variantText(key), learner);
    }
    return index;
}

// Keeps the row's columns and adds the names a lesson is read by. The target is fixed to kCenter
// whatever the row holds, and a column missing from the row still gives its key, with an invalid
// value.
QVariantMap classLessonMap(const QVariantMap& row) {
    QVariantMap lesson = row;
    lesson.insert(QStringLiteral("catchup_target"), kCenter);
    lesson.insert(QStringLiteral("catchup_day"), row.value(QStringLiteral("day")));
    lesson.insert(QStringLiteral("catchup_slot"), row.value(QStringLiteral("slot")));
    lesson.insert(QStringLiteral("catchup_local_id"), row.value(QStringLiteral("local_id")));
    lesson.insert(QStringLiteral("catchup_assignment_id"), row.value(QStringLiteral("remote_id")));
    lesson.insert(QStringLiteral("workflow_key"), row.value(QStringLiteral("workflow_key")));
    return lesson;
}

std::optional<qint64> integerLocalId(const QVariantMap& row) {
    const QVariant id = row.value(QStringLiteral("local_id"));
    // Converting without this test would turn unreadable text into 0, which looks like an id.
    // Callers skip the local update when there is no answer.
    if (!isIntegerValue(id))
        return std::nullopt;
    return id.toLongLong();
}

// The first spelling that is set decides: with parent_slug "p1" and parentSlug "p2" the answer is
// "p1". An empty answer makes markCatchUpForStudent ask the facade.
QString rowGuardian(const QVariantMap& learner) {
    for (const char* key : {"guardian_slug", "parent_slug", "guardianSlug", "parentSlug"}) {
        const QVariant value = learner.value(QLatin1String(key));
        if (isSet(value))
            return value.toString().trimmed();
    }
    return {};
}

// Rethrows the stored error to learn its type, as both the transport and the API error carry a
// status code. Only 403 counts; a 401 or an error of another type answers false. The pointer must
// not be null, since rethrowing a null one is undefined.
bool isPermissionRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        return e.statusCode() == 403;
    } catch (const api::ApiException& e) {
        return e.statusCode() == 403;
    } catch (...) {
        return false;
    }
}

} // namespace catchup_marks

using namespace catchup_marks;

namespace {

using Alive = QPointer<InstitutionDashboardController>;

// Looked for inside the gateway's error text, so it must keep the gateway's wording; words around
// it do no harm. The user sees the translated day.catchup.noGuardian instead.
const QString kNoGuardianRefusal =
    QStringLiteral("No guardian linked to student for do-at-home assignment.");

// A free function with parameters by value: the shared pointer and the centre stay alive in the
// coroutine while the cache opens, even if the tab goes away.
QCoro::Task<report_cards::ReportCardCache> workflowCache(std::shared_ptr<const CentreDayServices> s,
                                                         QString centre) {
    auto opening = report_cards::ReportCardCache::forStudent(catchup::institutionScope(centre),
                                                             s->sections, s->resolveSyncScope);
    report_cards::ReportCardCache cache = co_await std::move(opening);
    co_return cache;
}

} // namespace

CatchupTab::CatchupTab(InstitutionDashboardController& dashboard,
                       std::shared_ptr<const CentreDayServices> services, CentreDayHooks hooks,
                       std::unique_ptr<InstitutionDashboardFacade> syncFacade)
    : QObject(&dashboard), dashboard_(dashboard), services_(std::move(services)),
      hooks_(std::move(hooks)) {
    // The order matters: services_ itself is tested first, so the later tests never go through a
    // null pointer. The confirmation hook is not required here; removeWorkflowLessons does nothing
    // without it.
    if (!services_ || !services_->catchups || !services_->catchupViews || !services_->outbox ||
        !services_->preferences || !services_->currentSyncScope || !services_->resolveSyncScope ||
        !syncFacade)
        throw std::invalid_argument("CatchupTab needs its services");
    sync_ = std::make_unique<CatchupSyncService>(std::move(syncFacade));
    const QString id = centre();
    reader_ = services_->catchups->watchReader(id);
    refresh_ = services_->catchups->watchRefreshCounter(id);
    background_ = services_->catchups->watchBackgroundRefreshCounter(id);
}

// Defined here because deleting sync_ needs the complete type of CatchupSyncService.
CatchupTab::~CatchupTab() = default;

screens::CatchupWorkflowProviders* CatchupTab::providers() const {
    return services_->catchups.get();
}

QString CatchupTab::centre() const {
    return dashboard_.args().franchiseId;
}

// Asked both before a load starts and before its result is taken. A session change that begins and
// ends in between is not seen here, which is why loadCatchups also compares the revision.
bool CatchupTab::sessionStable() const {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// A forced call drops what the shared reader holds and bumps the refresh counter; an unforced one
// bumps only the background counter. loadCatchups uses the unforced form after a load, so the
// reader that has just been filled is not emptied again. The cached views are invalidated in both
// cases.
void CatchupTab::invalidateCatchupTabProviders(bool force) {
    if (force)
        (*reader_)->invalidate();
    InstitutionDashboardState& s = dashboard_.mutableState();
    s.lastLiveRosterSignalsAt = dashboard_.now();
    if (force)
        (*refresh_)->bump();
    else
        (*background_)->bump();
    const QString id = centre();
    screens::CompletedCatchupProviders& views = *services_->catchupViews;
    views.invalidateInstitutionCatchupSources(id);
    // Converted to local time before the date is cut off: 23:30 UTC is already the next day at
    // UTC+1. loadCatchups names its day the same way.
    views.invalidateCatchupAssignmentsForDay(dashboard::isoDate(s.selectedDay.toLocalTime().date()),
                                             id);
    views.invalidateCompletedDoAtHomeAssignments(id);
    views.invalidateCompletedIdentityHomeTasks(id);
    views.invalidateCompletedOnlineStudents(id);
}

// Runs one load at a time. A call made during a load returns at once, so its caller must not take
// the return as a sign that fresh rows are in place. Load failures are logged, not passed on.
QCoro::Task<void> CatchupTab::loadCatchups(bool force) {
    if (!dashboard_.mounted() || !sessionStable())
        co_return;
    // Stands before the busy test, so a call that finds a load running still refreshes the
    // attendance. It is detached, and the load does not wait for it.
    if (LearnersTab* learners = dashboard_.learnersTab())
        async::detach(QStringLiteral("dashboard.attendance"),
                      learners->refreshAttendanceResponses());
    InstitutionDashboardState& s = dashboard_.mutableState();
    if (s.catchupsLoading) {
        // Only a forced call asks for another run. Calls with false, true and false during one
        // load leave the flag true, and a single further load follows; unforced calls alone leave
        // none.
        s.catchupsReloadPending = s.catchupsReloadPending || force;
        co_return;
    }
    s.catchupsLoading = true;
    QPointer<CatchupTab> self(this);
    Alive alive(&dashboard_);
    // The scope, revision and day are copied before suspending, so the result can be matched with
    // what it was asked for.
    const std::optional<QString> scope = services_->currentSyncScope();
    const int revision = SessionScopeChanges::revision();
    const QString day = dashboard::isoDate(s.selectedDay.toLocalTime().date());
    try {
        // This shared copy is also captured by the callback below, so the reader lives as long as
        // the load may ask it, even when the tab is gone.
        const std::shared_ptr<CentreAssignmentReader> reader = reader_->shared();
        if (force)
            reader->invalidate();
        ++loadsRun_;
        auto load =
            sync_->loadCatchups(s.students, day, centre(), [reader] { return reader->active(); });
        const CatchupSyncResult result = co_await std::move(load);
        // A result is taken only for the same day and session. If the user moves from Monday to
        // Tuesday during the load, Monday's targets are dropped instead of being shown under
        // Tuesday. The pointers come first because the later tests read through them.
        if (self && alive && alive->mounted() &&
            dashboard::isoDate(alive->state().selectedDay.toLocalTime().date()) == day &&
            services_->currentSyncScope() == scope && SessionScopeChanges::revision() == revision &&
            sessionStable()) {
            alive->mutableState().catchupTargetBySlug = result.targetBySlug;
            alive->notifyChanged();
            if (LearnersTab* learners = alive->learnersTab()) {
                learners->cells().catchupTargets().set(result.targetBySlug);
                invalidateCatchupTabProviders(false);
                learners->filterStudents(QString());
            } else {
                invalidateCatchupTabProviders(false);
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("? loadCatchups failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (!self || !alive)
        co_return;
    InstitutionDashboardState& after = alive->mutableState();
    // Reached after a used result, a dropped one and a failure alike. Left true, the flag would
    // make later loads do nothing but queue.
    after.catchupsLoading = false;
    if (after.catchupsReloadPending && alive->mounted()) {
        // Cleared before the next run so that calls made during that run can set it anew.
        // catchupsLoading must be false by now too, or the nested call would take the busy path
        // and return.
        after.catchupsReloadPending = false;
        auto again = loadCatchups(true);
        co_await std::move(again);
    }
}

// Chooses the path by status and remote id. An open lesson without a remote id is staged for the
// outbox, an open one with a remote id is removed at the gateway and then locally, and a completed
// one changes only locally. The cached workflow rows follow in each case. Errors reach the caller,
// except that of sending a staged row.
QCoro::Task<void> CatchupTab::removeOne(QVariantMap row) {
    // Held by a local copy because the cache is opened after several suspensions, when the tab may
    // no longer own the services.
    const std::shared_ptr<const CentreDayServices> services = services_;
    const QString id = centre();
    InstitutionDashboardFacade& facade = dashboard_.facade();
    const bool done =
        variantText(row.value(QStringLiteral("status"))) == QLatin1String("completed");
    const QString remote = trimmedText(row.value(QStringLiteral("remote_id")));
    const std::optional<qint64> localId = integerLocalId(row);
    const QString key = variantText(row.value(QStringLiteral("workflow_key")));
    Alive alive(&dashboard_);
    if (!done && remote.isEmpty()) {
        // The removal reaches the gateway once it knows the lesson: its row is staged with the
        // local change.
        auto prepare =
            services->outbox->prepareRow(key, QStringLiteral("catchup_assignment"),
                                         sync::ops::kCatchupRemoveLocal, removeLocalPayload(row));
        // Prepared ahead of the write: preparing suspends, while the function of a write is
        // synchronous.
        const sync::OutboxRow prepared = co_await std::move(prepare);
        sync::NodeSyncService* outbox = services->outbox;
        const QString now = db::formatLocalTimestamp(QDateTime::currentDateTime());
        // The callback captures by reference, which holds because this coroutine awaits the write
        // and keeps id, now and localId alive until then.
        auto write = facade.stageCatchupChange(
            [&](const db::WriteTx& tx) {
                // Without a local id there is no row to update, yet the callback still answers
                // true and the removal goes on to be sent. The centre in the WHERE clause keeps an
                // id of another centre from being changed.
                if (localId)
                    tx.exec(QStringLiteral("UPDATE catchup_requests SET status = 'removed', "
                                           "updated_at = ? WHERE id = ? AND franchise_id = ?"),
                            {now, *localId, id});
                return true;
            },
            prepared);
        const sync::StagedRow staged = *co_await std::move(write);
        // The local change and its outbox row are already stored, so a failed send is only logged
        // and the cached rows below are still updated.
        try {
            auto send = outbox->sendStaged(staged);
            co_await std::move(send);
        } catch (...) {
            debugLog(QStringLiteral("[institution] removal send failed: ") +
                     logErrorText(std::current_exception()));
        }
    } else {
        if (!done) {
            // The gateway goes first: if it refuses, the error leaves this method with the local
            // status unchanged.
            auto remove = facade.removeCatchupAssignment(remote);
            co_await std::move(remove);
            // The facade was reached through the dashboard, so it must not be used once the
            // dashboard is gone.
            if (!alive)
                co_return;
        }
        if (localId) {
            auto status =
                facade.setInstitutionCatchupStatus(id, *localId, QStringLiteral("removed"));
            co_await std::move(status);
        }
    }
    auto opening = workflowCache(services, id);
    const report_cards::ReportCardCache cache = co_await std::move(opening);
    // Marks the rows that carry this workflow key and leaves them in the list. Entries that are
    // not objects pass through unchanged.
    auto update = cache.update(catchup::kWorkflowSection, [key](QList<Json> rows) {
        for (Json& cached : rows) {
            if (cached.is_object() && catchup::fieldText(cached, "workflow_key") == key)
                cached["status"] = "removed";
        }
        return rows;
    });
    co_await std::move(update);
}

// Asks once for all the rows, then removes them one after another and stops at the first failure.
QCoro::Task<void> CatchupTab::removeWorkflowLessons(QList<QVariantMap> rows) {
    if (rows.isEmpty() || !hooks_.confirmRemoveLessons)
        co_return;
    // True only if every row is completed: "completed" and "assigned" together give false. The
    // empty list has returned above, so it cannot count as all done.
    bool allDone = true;
    for (const QVariantMap& row : rows)
        allDone = allDone &&
                  variantText(row.value(QStringLiteral("status"))) == QLatin1String("completed");
    QPointer<CatchupTab> self(this);
    Alive alive(&dashboard_);
    auto ask = hooks_.confirmRemoveLessons(int(rows.size()), allDone);
    const bool yes = co_await std::move(ask);
    // The question may stay open for a long time, so the tab and the dashboard are tested again
    // along with the answer.
    if (!yes || !self || !alive || !alive->mounted())
        co_return;
    bool failed = false;
    for (const QVariantMap& row : rows) {
        try {
            auto one = removeOne(row);
            co_await std::move(one);
        } catch (...) {
            debugLog(QStringLiteral("[institution] removing a catch-up failed: ") +
                     logErrorText(std::current_exception()));
            failed = true;
        }
        // If the second of three rows fails, the first stays removed and the third is not tried.
        if (failed || !self || !alive)
            break;
    }
    if (!self || !alive || !alive->mounted())
        co_return;
    if (failed)
        alive->showSnackBar(alive->text(QStringLiteral("day.catchup.removeFailed")));
    // Runs after a failure as well, since the rows before it, or a part of the failing one, may
    // have changed.
    invalidateCatchupTabProviders(true);
}

// Stores the request and its outbox row in one staged change, then tries to send. A failure to
// prepare or store reaches the caller, who then knows that nothing was saved; a failed send is
// only logged.
QCoro::Task<void> CatchupTab::storeClassCatchup(QString slug, QString day, QString slot,
                                                QString target) {
    const QString id = centre();
    sync::NodeSyncService* outbox = services_->outbox;
    auto prepare = outbox->prepareRow(slug, QStringLiteral("student"), sync::ops::kRosterCatchup,
                                      rosterCatchupPayload(slug, day, slot, target, id));
    const sync::OutboxRow prepared = co_await std::move(prepare);
    const QString now = db::formatLocalTimestamp(QDateTime::currentDateTime());
    // The three times share one value, so a new request shows the same moment as assigned, created
    // and updated. The invalid completed_at is bound as NULL.
    const QVariantMap request{{QStringLiteral("franchise_id"), id},
                              {QStringLiteral("day"), day},
                              {QStringLiteral("slot"), slot},
                              {QStringLiteral("student_slug"), slug},
                              {QStringLiteral("target"), target},
                              {QStringLiteral("status"), QStringLiteral("assigned")},
                              {QStringLiteral("is_do_at_home"), 0},
                              {QStringLiteral("assigned_to_parent"), 0},
                              {QStringLiteral("assigned_at"), now},
                              {QStringLiteral("created_at"), now},
                              {QStringLiteral("updated_at"), now},
                              {QStringLiteral("completed_at"), QVariant()}};
    auto write = dashboard_.facade().stageCatchupChange(
        [&](const db::WriteTx& tx) {
            // Replace lets a new assignment take the place of a row it conflicts with, where the
            // default Abort would fail the write.
            tx.insert(QStringLiteral("catchup_requests"), request, db::OnConflict::Replace);
            return true;
        },
        prepared);
    const sync::StagedRow staged = *co_await std::move(write);
    Alive alive(&dashboard_);
    // The views are refreshed before the send, so the stored lesson can appear without waiting for
    // the gateway.
    if (alive && alive->mounted())
        alive->invalidateCatchupTabProviders(true);
    try {
        auto send = outbox->sendStaged(staged, false);
        co_await std::move(send);
        if (alive)
            async::detach(QStringLiteral("dashboard.drain"), alive->facade().drainPending());
    } catch (...) {
        debugLog(QStringLiteral("[institution] sendOrQueue failed (") + target +
                 QStringLiteral("): ") + logErrorText(std::current_exception()));
    }
}

// Takes the home or the class route and turns failures into messages, so
// assignSelectedRosterCatchup can go on to the next learner. showFeedback silences only the
// success message; refusals and errors are shown either way.
QCoro::Task<void> CatchupTab::markCatchUpForStudent(int slotIndex, QString slug, QString target,
                                                    bool showFeedback, bool reloadCatchups) {
    QPointer<CatchupTab> self(this);
    Alive alive(&dashboard_);
    const InstitutionDashboardState& s = dashboard_.state();
    // The day and slot are fixed before the first suspension, so choosing another day meanwhile
    // does not move the lesson.
    const QString day = dashboard::isoDate(s.selectedDay.toLocalTime().date());
    const QString slot = roster_card::slotTimeString(s, slotIndex);
    const QString id = centre();
    // Turns true once the local row is written. The outer handler then reports the lesson as saved
    // locally instead of failed.
    bool stored = false;
    try {
        if (target == kHome) {
            QVariantMap learner;
            // Finds the learner by slug or else by student number, as learnerIndex does; the first
            // match is copied, so it does not depend on the list after a suspension.
            for (const QVariantMap& row : s.students) {
                QVariant key = row.value(QStringLiteral("slug"));
                if (!isSet(key))
                    key = row.value(QStringLiteral("studentNumber"));
                if (variantText(key) == slug) {
                    learner = row;
                    break;
                }
            }
            QString guardian = rowGuardian(learner);
            if (guardian.isEmpty()) {
                auto resolve = dashboard_.facade().resolveGuardianSlugForStudent(slug);
                const std::optional<QString> resolved = co_await std::move(resolve);
                guardian = resolved.value_or(QString());
                if (!self || !alive)
                    co_return;
            }
            // A missing guardian does not end the assignment: the task is sent with no guardian,
            // and the gateway's answer decides.
            if (guardian.isEmpty())
                debugLog(QStringLiteral("[institution] guardianSlug not linked locally for "
                                        "student=") +
                         slug + QStringLiteral("; sending studentSlug only"));
            auto payload = alive->facade().lessonPayloadFromSavedStudent(
                day, id, slot, QStringLiteral("do_at_home"), slug);
            const Json lesson = co_await std::move(payload);
            if (!self || !alive)
                co_return;
            auto send = alive->facade().createInstitutionHomeTask(
                id, guardian.isEmpty() ? std::nullopt : std::optional<QString>(guardian), lesson,
                slug, QStringLiteral("Do at home lesson"));
            const api::InstitutionApiResult<QString> result = co_await std::move(send);
            if (!self || !alive)
                co_return;
            // A refusal comes back as a result, not as an exception, and ends the route before
            // anything is written locally. A known refusal and an empty error get translated
            // texts; other errors are shown in the gateway's words.
            if (!result.success) {
                if (!alive->mounted())
                    co_return;
                const QString error = result.error.value_or(QString()).trimmed();
                if (error.contains(kNoGuardianRefusal))
                    alive->showSnackBar(alive->text(QStringLiteral("day.catchup.noGuardian")));
                else if (error.isEmpty())
                    alive->showSnackBar(alive->text(QStringLiteral("day.catchup.sendFailed")));
                else
                    alive->showSnackBar(error);
                co_return;
            }
            // The gateway already has the task here, so a local failure is logged and the user is
            // still told that it was sent.
            try {
                auto add =
                    alive->facade().addCatchupRequest(id, day, slot, slug, true, true, kHome);
                co_await std::move(add);
                // Set between the two steps: if the binding fails, the request itself is stored
                // already.
                stored = true;
                if (!self || !alive)
                    co_return;
                auto bind = alive->facade().bindInstitutionCatchup(
                    day, id, result.value.value_or(QString()), slot, slug, kHome);
                co_await std::move(bind);
                if (!self || !alive)
                    co_return;
                if (alive->mounted())
                    invalidateCatchupTabProviders(true);
            } catch (...) {
                debugLog(QStringLiteral("[institution] addCatchupRequest failed (home): ") +
                         logErrorText(std::current_exception()));
            }
            if (!self || !alive)
                co_return;
            // A batch passes false and reloads once at its end. A failed reload does not undo the
            // assignment, so it is only logged.
            if (reloadCatchups) {
                try {
                    auto reload = loadCatchups(true);
                    co_await std::move(reload);
                } catch (...) {
                    debugLog(QStringLiteral("[institution] _loadCatchups failed (home): ") +
                             logErrorText(std::current_exception()));
                }
                if (!self || !alive)
                    co_return;
            }
            if (alive->mounted() && showFeedback)
                alive->showSnackBar(alive->text(QStringLiteral("day.catchup.sentHome")));
            co_return;
        }

        auto store = storeClassCatchup(slug, day, slot, target);
        co_await std::move(store);
        // Reached when the local write succeeded, even if the send inside storeClassCatchup failed
        // and was logged there.
        stored = true;
        if (!self || !alive)
            co_return;
        if (reloadCatchups) {
            try {
                auto reload = loadCatchups(true);
                co_await std::move(reload);
            } catch (...) {
                debugLog(QStringLiteral("[institution] _loadCatchups failed (") + target +
                         QStringLiteral("): ") + logErrorText(std::current_exception()));
            }
            if (!self || !alive)
                co_return;
        }
        if (alive->mounted() && showFeedback)
            alive->showSnackBar(
                alive->text(QStringLiteral("day.catchup.assigned")).arg(target, slug, slot));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self || !alive || !alive->mounted())
            co_return;
        // Tested before the general message, so that a 403 gives the plain denial and not the raw
        // error text.
        if (isPermissionRefusal(error)) {
            alive->showSnackBar(alive->text(QStringLiteral("day.catchup.denied")));
            co_return;
        }
        debugLog(QStringLiteral("? Catch-up save failed: ") + logErrorText(error));
        alive->showSnackBar(stored ? alive->text(QStringLiteral("day.catchup.savedLocally"))
                                   : alive->text(QStringLiteral("day.catchup.failed")) +
                                         userErrorText(error));
    }
}

// Marks the selected learners one at a time, without single messages or reloads. Three learners
// make three assignments, but one reload and one closing message.
QCoro::Task<void> CatchupTab::assignSelectedRosterCatchup(QString label, QString target) {
    const QList<InstitutionDashboardController::SelectedStudent> selected =
        dashboard_.selectedRosterStudents();
    if (selected.isEmpty())
        co_return;
    QPointer<CatchupTab> self(this);
    Alive alive(&dashboard_);
    for (const auto& one : selected) {
        auto mark = markCatchUpForStudent(one.slotIndex, one.slug, target, false, false);
        co_await std::move(mark);
        if (!self || !alive)
            co_return;
    }
    // Has its own handler so that a failed reload does not keep the selection from being cleared
    // below.
    try {
        auto reload = loadCatchups(true);
        co_await std::move(reload);
    } catch (...) {
        debugLog(QStringLiteral("[institution] _loadCatchups failed (batch ") + target +
                 QStringLiteral("): ") + logErrorText(std::current_exception()));
    }
    if (!self || !alive || !alive->mounted())
        co_return;
    alive->clearRosterSelection();
    const int count = int(selected.size());
    // The count fills the first place and the label the next. As the label goes in last, a percent
    // sign and digit inside it are not replaced.
    alive->showSnackBar(alive
                            ->text(count == 1 ? QStringLiteral("day.catchup.batchOne")
                                              : QStringLiteral("day.catchup.batchMany"))
                            .arg(count)
                            .arg(label));
}

} // namespace tessaly::institution
