/*
 * Loads home tasks and students for the parent dashboard, with a cache in front of the home tasks
 * and further sources behind them. A read goes through a scoped refresh entry to the gateway; if
 * that fails, contract catch-ups are merged with the tenant's cloud tasks, and if this fails too,
 * the cloud tasks are loaded alone. Tasks from each source become JSON objects with the same core
 * keys. Running coroutines hold the shared state and not the facade, so they can finish after it
 * is gone, while disposal marks that state and empties it.
 */
#include "app/features/public/parent_dashboard_facade.h"

#include "app/api/api_errors.h"
#include "app/api/node_api_client.h"
#include "app/api/node_backend_api.h"
#include "app/app_contract/tessaly_firestore_store.h"
#include "app/app_contract/tessaly_repository.h"
#include "app/core/json_text.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/public/parent_linked_students_repository.h"
#include "app/features/public/parent_notification_rules.h"
#include "app/repositories/gateway_student_repository.h"
#include "app/services/scope_changes.h"
#include "app/session/tenant/active_tenant_store.h"

#include <QDateTime>
#include <QHash>
#include <stdexcept>

namespace tessaly::parent {

using api::HomeTasksResponse;
using Refresh = api::ScopedRefresh<HomeTasksResponse>;

// Shared by the facade and its running coroutines. The refresh entries refer to it weakly, because
// the table that owns them is part of this state and a strong pointer would close a cycle.
struct ParentDashboardFacade::State {
    Deps deps;
    bool disposed = false;
    // Pairs of request key and refresh, oldest first, so trimming takes from the front.
    QList<QPair<QString, std::shared_ptr<Refresh>>> table;
    // The home-task client; its requests hold no reference to it, so dropping it ends them.
    std::shared_ptr<api::NodeBackendApi> homeTasks;
};

namespace {

using StatePtr = std::shared_ptr<ParentDashboardFacade::State>;
using WeakState = std::weak_ptr<ParentDashboardFacade::State>;

// The first of the keys that is present, as it came; null when none is.
Json firstValue(const Json& map, json::Keys keys) {
    const Json* v = json::find(map, keys);
    return v ? *v : Json();
}

// The client kept for home tasks asks for the idle timeout; the one made for a single mark call
// does not.
api::NodeApiClient::Options clientOptions(const ParentDashboardFacade::Deps& d, bool idle) {
    api::NodeApiClient::Options o;
    o.config = d.backend;
    o.links = d.links;
    o.transport = d.transport;
    o.connectionIdleTimeout = idle;
    return o;
}

// Identifies the session a cached result belongs to. There is no key once the state is gone or
// disposed, while credentials are changing, after sign-out or while a protected return is pending.
std::optional<QString> scopeKey(const WeakState& weak) {
    const StatePtr s = weak.lock();
    if (!s || s->disposed || SessionScopeChanges::pendingCredentialChanges() > 0 ||
        SessionScopeChanges::signedOut() || SessionScopeChanges::protectedReturnPending())
        return std::nullopt;
    const std::optional<QString> scope = s->deps.currentSyncScope();
    if (!scope)
        return std::nullopt;
    // With the revision inside, the key changes even when the scope text stays the same: [3,"a"]
    // becomes [4,"a"].
    const Json key = Json::array({SessionScopeChanges::revision(), json::toStd(*scope)});
    return QString::fromUtf8(json::dump(key));
}

// Asks the hydrated tenant store first, then the session's active tenant, then its bootstrap. A
// blank id counts as missing at each step, and an empty answer means that there is no tenant.
QCoro::Task<QString> resolveTenantId(StatePtr s) {
    co_await s->deps.tenants->ensureHydrated();
    QString tenant = s->deps.tenants->current().tenantId.value_or(QString()).trimmed();
    if (tenant.isEmpty()) {
        if (const std::optional<AppSession> session = s->deps.session()) {
            tenant = session->activeTenantId().value_or(QString()).trimmed();
            if (tenant.isEmpty() && session->bootstrap())
                tenant = session->bootstrap()->tenantId.trimmed();
        }
    }
    co_return tenant;
}

QCoro::Task<QList<Json>> tenantCloudTasks(StatePtr s, QString tenant) {
    QList<Json> tasks;
    // Having no tenant is not a failure: the contract tasks can still be shown without cloud
    // tasks.
    if (tenant.isEmpty())
        co_return tasks;
    auto load = s->deps.cloudStore->loadTenantCatchupAssignments(tenant);
    const std::vector<Json> items = co_await std::move(load);
    for (const Json& item : items)
        tasks << ParentDashboardFacade::normaliseTask(item);
    co_return tasks;
}

QCoro::Task<QList<Json>> tessalyHomeTasks(StatePtr s) {
    // Stays unset only if something below throws. A successful merge without tasks holds an empty
    // list, which is returned without a second try.
    std::optional<QList<Json>> merged;
    try {
        auto resolve = resolveTenantId(s);
        const QString tenant = co_await std::move(resolve);
        auto load = s->deps.contract->loadCatchups(QString());
        const std::vector<contract::Catchup> catchups = co_await std::move(load);
        QList<Json> contractTasks;
        for (const contract::Catchup& c : catchups)
            contractTasks << ParentDashboardFacade::taskFromCatchup(c);
        auto cloud = tenantCloudTasks(s, tenant);
        const QList<Json> tenantTasks = co_await std::move(cloud);
        merged = ParentDashboardFacade::mergeTasks(contractTasks, tenantTasks);
    } catch (...) {
        debugLog(QStringLiteral("[parent.home_tasks] contract catch-ups failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (merged) {
        QList<Json> out = std::move(*merged);
        co_return out;
    }
    // The retry stands outside the handler because co_await is not allowed inside one. The tenant
    // is resolved again, since the first try may have failed before it was known. Nothing is
    // caught here, so a second failure reaches the caller.
    auto resolve = resolveTenantId(s);
    const QString tenant = co_await std::move(resolve);
    auto cloud = tenantCloudTasks(s, tenant);
    co_return co_await std::move(cloud);
}

QCoro::Task<HomeTasksResponse> loadHomeTasks(WeakState weak) {
    // The strong pointer keeps the state alive until the load ends, even if the facade is
    // destroyed meanwhile.
    StatePtr s = weak.lock();
    if (!s || s->disposed)
        throw api::StateError(ParentDashboardFacade::kDisposed);
    HomeTasksResponse response;
    std::exception_ptr failure;
    try {
        // Created by the first load and reused by later ones until dispose() drops it.
        if (!s->homeTasks)
            s->homeTasks = std::make_shared<api::NodeBackendApi>(
                std::make_shared<api::NodeApiClient>(clientOptions(s->deps, true)));
        auto get = s->homeTasks->getCatchupAssignments();
        const Json items = co_await std::move(get);
        for (const Json& item : items)
            response.tasks << ParentDashboardFacade::normaliseTask(item);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // After dispose() the dropped client may itself be the cause, so the failure is passed on
        // and no fallback load starts.
        if (s->disposed)
            std::rethrow_exception(failure);
        debugLog(QStringLiteral("[parent.home_tasks] gateway failed: ") + logErrorText(failure));
        auto fallback = tessalyHomeTasks(s);
        // The assignment also replaces tasks collected before the gateway load failed.
        response.tasks = co_await std::move(fallback);
    }
    co_return response;
}

// Gives the time mergeTasks() compares. A missing or unreadable time becomes 0, so such a task
// loses to one dated after 1970.
qint64 taskTime(const Json& task) {
    const QString text = json::firstText(task, {"assigned_at", "created_at"}).trimmed();
    if (text.isEmpty())
        return 0;
    // The format with milliseconds is tried first, then the plain ISO form.
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

} // namespace

ParentDashboardFacade::ParentDashboardFacade(Deps deps) : s_(std::make_shared<State>()) {
    // Tested before the move below empties deps. The coroutines use these dependencies later
    // without checking them.
    if (!deps.links.tokens || !deps.links.gate || !deps.links.scope || !deps.gatewayStudents ||
        !deps.students || !deps.contract || !deps.cloudStore || !deps.tenants || !deps.session ||
        !deps.currentSyncScope || !deps.resolveScope || !deps.preferences)
        throw std::invalid_argument("ParentDashboardFacade needs every dependency");
    s_->deps = std::move(deps);
}

ParentDashboardFacade::~ParentDashboardFacade() {
    dispose();
}

bool ParentDashboardFacade::disposed() const {
    return s_->disposed;
}

// True from the first gateway load, even a failed one, until dispose().
bool ParentDashboardFacade::homeTaskTransportOpen() const {
    return s_->homeTasks != nullptr;
}

QCoro::Task<HomeTasksResponse> ParentDashboardFacade::fetchIdentityHomeTasks(bool force) {
    // The facade may be destroyed while this coroutine is suspended, so after that point the code
    // works with this copy and not with the member.
    const StatePtr s = s_;
    if (s->disposed)
        throw api::StateError(kDisposed);
    const WeakState weak = s;
    // Without a scope no cached result could be tied to an account, so the load bypasses the table
    // and goes to the gateway on each call.
    if (!s->deps.currentSyncScope()) {
        auto direct = loadHomeTasks(weak);
        co_return co_await std::move(direct);
    }
    // The parent's unfiltered list: no learner, no status.
    const QString key = QString::fromUtf8(json::dump(Json::array({nullptr, nullptr})));
    std::shared_ptr<Refresh> entry;
    for (const auto& e : s->table)
        if (e.first == key)
            entry = e.second;
    if (!entry) {
        // Both callbacks lock the state when they are called. After the facade is disposed the
        // first answers no scope and the second throws.
        entry = std::make_shared<Refresh>(
            Refresh::immediate([weak] { return scopeKey(weak); }),
            [weak]() { return loadHomeTasks(weak); },
            std::chrono::duration_cast<std::chrono::milliseconds>(kMaxAge));
        s->table.append({key, entry});
        while (s->table.size() > kMaxRefreshEntries)
            s->table.removeFirst();
    }
    // The local pointer keeps the refresh alive during the wait, since dispose() or trimming may
    // take it out of the table.
    auto read = entry->read(force);
    co_return co_await std::move(read);
}

// Skips the gateway and the cache and reads the contract and cloud sources directly.
QCoro::Task<QList<Json>> ParentDashboardFacade::fetchTessalyHomeTasks() {
    auto tasks = tessalyHomeTasks(s_);
    co_return co_await std::move(tasks);
}

QCoro::Task<api::StudentFetchResult> ParentDashboardFacade::fetchStudentsForSession(
    SessionData session, std::function<void(const QList<api::StudentDto>&)> onCached) {
    const StatePtr s = s_;
    const QString role = session.role.trimmed().toLower();
    // Such a parent gets an empty result without a request. The role is compared trimmed and in
    // lower case, so " Parent " matches, while the franchise must be blank or exactly "public".
    if ((role == u"parent" || role == u"public_parent") &&
        (session.franchiseId.trimmed().isEmpty() || session.franchiseId == u"public"))
        co_return api::StudentFetchResult{};
    if (ParentLinkedStudentsRepository::isParentRole(role)) {
        // Lives in this coroutine's frame, so it stays valid until the awaited fetch is done.
        ParentLinkedStudentsRepository linked(
            {s->deps.gatewayStudents, s->deps.students, s->deps.resolveScope, s->deps.preferences});
        auto fetch = linked.fetch(std::move(session), std::move(onCached));
        co_return co_await std::move(fetch);
    }
    // Other roles get the gateway's list as it is, under both result fields, and onCached is not
    // called.
    auto list = s->deps.gatewayStudents->listStudents();
    const QList<api::StudentDto> students = co_await std::move(list);
    api::StudentFetchResult result;
    result.students = students;
    result.guardianStudents = students;
    co_return result;
}

QCoro::Task<void> ParentDashboardFacade::markHomeTaskViewed(QString assignmentId) {
    const StatePtr s = s_;
    std::exception_ptr failure;
    try {
        // A client of its own, so dispose(), which drops the shared one, doesn't end a mark
        // already under way.
        api::NodeBackendApi api(
            std::make_shared<api::NodeApiClient>(clientOptions(s->deps, false)));
        auto post = api.markCatchupAssignmentViewed(assignmentId);
        co_await std::move(post);
    } catch (...) {
        failure = std::current_exception();
    }
    // Also after a failure: a load that began before the mark must not hide it.
    for (const auto& e : s->table)
        e.second->invalidate();
    if (failure)
        std::rethrow_exception(failure);
}

void ParentDashboardFacade::dispose() {
    // Set before the client is dropped, so a load that fails because of this sees the flag and
    // skips its fallback. The destructor calls this method again, and repeating the steps changes
    // nothing.
    s_->disposed = true;
    s_->table.clear();
    // Dropping the client ends its requests and closes its connections.
    s_->homeTasks.reset();
}

Json ParentDashboardFacade::taskFromCatchup(const contract::Catchup& c) {
    const QString status =
        c.status().value_or(QString()).isEmpty() ? QStringLiteral("assigned") : *c.status();
    const QString title = c.title().value_or(QString()).isEmpty()
                              ? QStringLiteral("Home lesson requested")
                              : *c.title();
    // Newness follows from the status alone here, so each catch-up that isn't completed counts as
    // new.
    const bool fresh = status != u"completed";
    Json task = Json::object();
    task["id"] = json::str(c.id());
    task["student_slug"] = json::str(c.studentSlug());
    task["status"] = json::str(status);
    // The day serves as both times, and taskTime() later compares by it.
    task["assigned_at"] = json::str(c.day());
    task["created_at"] = json::str(c.day());
    task["day"] = json::str(c.day());
    task["task_type"] = "catchup_lesson";
    task["title"] = json::str(title);
    task["payload"] = Json{{"day", json::str(c.day())},
                           {"slot", json::str(c.slot())},
                           {"target", json::str(c.target())}};
    task["notification_id"] = nullptr;
    task["is_new"] = fresh;
    task["isNew"] = fresh;
    task["target"] = json::str(c.target());
    task["slot"] = json::str(c.slot());
    return task;
}

Json ParentDashboardFacade::normaliseTask(const Json& item) {
    Json task = item.is_object() ? item : Json::object();
    // Decided on the item as received, before the defaults below are filled in.
    const bool unread = isParentNotificationUnread(task);
    // The test for the key matters: operator[] on a non-const object would insert a null member,
    // which the copy below would carry along.
    const Json payloadIn = task.contains("payload") ? task["payload"] : Json();
    const Json payload = payloadIn.is_object() ? payloadIn : Json::object();
    QString slug = json::firstText(task, {"studentSlug"}).trimmed();
    if (slug.isEmpty())
        slug = json::firstText(task, {"student_slug"}).trimmed();
    QString status = json::firstText(task, {"status"}).trimmed();
    if (status.isEmpty())
        status = QStringLiteral("assigned");
    const Json taskType = firstValue(task, {"taskType", "task_type"});
    const Json title = firstValue(task, {"title"});
    const Json notificationId = task.contains("notification_id") ? task["notification_id"] : Json();

    // Starts from a copy so that fields not handled here survive. Both spellings of the slug then
    // get the same value, the camel-case one winning when both are filled.
    Json out = task;
    out["student_slug"] = json::str(slug);
    out["studentSlug"] = json::str(slug);
    out["status"] = json::str(status);
    out["assigned_at"] = firstValue(task, {"assignedAt", "assigned_at"});
    out["created_at"] = firstValue(task, {"createdAt", "created_at"});
    // Only null is replaced here, so a blank title stays, whereas a blank status above becomes
    // "assigned".
    out["task_type"] = taskType.is_null() ? Json("catchup_lesson") : taskType;
    out["title"] = title.is_null() ? Json("Home lesson requested") : title;
    out["payload"] = payload;
    out["notification_id"] = notificationId;
    out["is_new"] = unread;
    out["isNew"] = unread;
    // The payload's value wins unless it is missing or null: a null day in the payload and "Mon"
    // on the task give "Mon". With neither present the key is written as null.
    for (const char* key : {"target", "day", "slot"}) {
        const auto it = payload.find(key);
        out[key] = it != payload.end() && !it->is_null() ? *it : firstValue(task, {key});
    }
    return out;
}

// Tasks with equal keys are treated as one by mergeTasks(). The first id that isn't blank is the
// key, without its field name, so "A7" under "id" matches "a7" under "assignmentId".
QString ParentDashboardFacade::mergeKey(const Json& task) {
    for (const char* key :
         {"assignmentId", "assignment_id", "notificationId", "notification_id", "id"}) {
        const QString t = json::firstText(task, {key}).trimmed();
        if (!t.isEmpty())
            return t.toLower();
    }
    const Json payloadIn = task.is_object() && task.contains("payload") ? task["payload"] : Json();
    const Json payload = payloadIn.is_object() ? payloadIn : Json::object();
    const auto part = [](const Json& map, json::Keys keys) {
        return json::firstText(map, keys).trimmed().toLower();
    };
    QString day = part(task, {"day"});
    if (day.isEmpty())
        day = part(payload, {"day"});
    QString slot = part(task, {"slot"});
    if (slot.isEmpty())
        slot = part(payload, {"slot"});
    // Used when there is no id at all. Student "Mia", day "Mon", slot "AM", type "catchup_lesson"
    // and title "Owls" give "mia|mon|am|catchup_lesson|owls"; a missing part leaves its place
    // empty.
    return QStringList{part(task, {"student_slug", "studentSlug"}), day, slot,
                       part(task, {"task_type", "taskType"}), part(task, {"title"})}
        .join(u'|');
}

QList<Json> ParentDashboardFacade::mergeTasks(const QList<Json>& contractTasks,
                                              const QList<Json>& tenantTasks) {
    // When one list is empty the other is returned untouched, including tasks that share a key.
    if (tenantTasks.isEmpty())
        return contractTasks;
    if (contractTasks.isEmpty())
        return tenantTasks;
    // QHash has no stable order, so the keys are listed separately in order of first appearance.
    QStringList order;
    QHash<QString, Json> kept;
    // Tenant tasks go first and a later task wins on equal times, so of two undated twins the
    // contract's is kept. The winner takes the place of the task it replaces: tenant A, B and
    // contract B, C, with the newer B from the contract, give A, contract B, C.
    for (const QList<Json>* list : {&tenantTasks, &contractTasks}) {
        for (const Json& task : *list) {
            const QString key = mergeKey(task);
            const auto it = kept.find(key);
            if (it == kept.end()) {
                order << key;
                kept.insert(key, task);
            } else if (taskTime(task) >= taskTime(*it)) {
                *it = task;
            }
        }
    }
    QList<Json> out;
    for (const QString& key : order)
        out << kept.value(key);
    return out;
}

} // namespace tessaly::parent
