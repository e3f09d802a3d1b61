/*
 * Serves a centre's finished and daily catch-ups at two levels: shared loads that callers ask for
 * rows, and views that push sections to handlers. The completed back-end list is one load per
 * centre, and the identity and home values are derived from it, so invalidating it invalidates
 * both. A view hands a local and a remote loader to loadSavedCatchups, and the sections come back
 * through the emitter to the view's watchers. Invalidation travels along the same chain to
 * restart(), which starts the view again on a later event loop turn. Views, watchers and sources
 * live in one Core; source listeners and emitters hold it weakly and do nothing once it is gone.
 */
#include "app/features/affiliated/institution_dashboard/providers/completed_catchup_providers.h"

#include "app/api/node_backend_api.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>
#include <stdexcept>

namespace tessaly::screens {

using institution::RowsLoader;
using report_cards::ReportCardCache;
using report_cards::RowsSection;

namespace {

// Bounds the completed list in completedRemote; the two status requests of remoteDay are sent
// without it.
constexpr std::chrono::seconds kRemoteLimit{8};

// A missing key gives an empty string, so callers can test absent and blank fields alike with
// isEmpty().
QString catchupTextAt(const Json& row, json::Keys keys) {
    const Json* v = json::find(row, keys);
    return v ? institution::catchup::catchupText(*v) : QString();
}

QString slugOf(const Json& row) {
    return catchupTextAt(row, {"student_slug", "studentSlug"});
}

QList<Json> jsonRows(const db::SqlRows& rows) {
    QList<Json> out;
    out.reserve(rows.size());
    for (const db::SqlRow& row : rows)
        out.append(db::rowToJson(row));
    return out;
}

// The merge is shallow and top wins: {"a":1,"b":2} under {"b":3} gives {"a":1,"b":3}. A nested
// object in top replaces the whole one in base, and a side that is not an object counts as empty.
Json overlay(const Json& base, const Json& top) {
    Json out = base.is_object() ? base : Json::object();
    if (top.is_object()) {
        for (auto it = top.begin(); it != top.end(); ++it)
            out[it.key()] = it.value();
    }
    return out;
}

// The slug leads the key although it is the last argument: day "Mon", slot " 2 " and slug "s1"
// give "s1|Mon|2". Both sides of the lookup in enrichHomeLessons must build their keys here, or
// padded values would stop matching.
QString completedKey(const QString& day, const QString& slot, const QString& slug) {
    return slug.trimmed() + u'|' + day.trimmed() + u'|' + slot.trimmed();
}

// Takes the client by value so that the coroutine frame keeps it alive while the request is
// pending.
QCoro::Task<QList<Json>> fetchStatus(std::shared_ptr<api::NodeBackendApi> api, QString status) {
    auto fetch = api->getCatchupAssignments(QString(), status);
    const Json items = co_await std::move(fetch);
    co_return institution::catchup::objectsOf(items);
}

QCoro::Task<QList<Json>> completedRemote(std::shared_ptr<api::NodeBackendApi> api, QString centre) {
    auto fetch = async::withTimeout(fetchStatus(api, QStringLiteral("completed")), kRemoteLimit,
                                    QStringLiteral("completed assignments"));
    const QList<Json> rows = co_await std::move(fetch);
    QList<Json> out;
    for (const Json& row : rows) {
        // Filtering comes before the list is shared, which lets identityRemote convert every row
        // without looking at the centre.
        if (institution::catchupBelongsToCentre(row, centre))
            out.append(row);
    }
    co_return out;
}

// Awaits the shared completed list instead of fetching its own, so watching the identity and home
// values together costs one request.
QCoro::Task<QList<Json>> identityRemote(std::shared_ptr<CatchupFuture> remote) {
    auto reading = remote->value();
    const QList<Json> rows = co_await std::move(reading);
    QList<Json> out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.append(completed_catchups::identityRow(row));
    co_return out;
}

QCoro::Task<QList<Json>> localCompletedHome(db::DBHelper* database, QString centre) {
    auto read = database->getDoAtHomeAssignmentsForFranchise(centre);
    const db::SqlRows rows = co_await std::move(read);
    co_return jsonRows(rows);
}

QCoro::Task<QList<Json>> doAtHomeRemote(db::DBHelper* database,
                                        std::shared_ptr<CatchupFuture> remote, QString centre) {
    auto readLocal = localCompletedHome(database, centre);
    const QList<Json> local = co_await std::move(readLocal);
    // The result has one row per local lesson, so with no local lessons the back-end rows could
    // add nothing and are not asked for.
    if (local.isEmpty())
        co_return QList<Json>();
    auto reading = remote->value();
    const QList<Json> rows = co_await std::move(reading);
    co_return completed_catchups::enrichHomeLessons(local, rows, centre);
}

QCoro::Task<QList<Json>> onlineStudents(db::DBHelper* database, QString centre) {
    // Grouping leaves one row per learner, dated by the largest date_taken. The join limits the
    // results to learners of this centre and drops results that have no student row. The centre is
    // captured by copy because the query may run after this frame has moved on.
    auto read = database->read([centre](db::ReadTx& tx) {
        return tx.select(
            QStringLiteral("SELECT r.student_slug AS student_slug, MAX(r.date_taken) AS last_date "
                           "FROM results r JOIN students s ON s.slug = r.student_slug "
                           "WHERE r.type = ? AND s.franchise_id = ? GROUP BY r.student_slug "
                           "ORDER BY datetime(last_date) DESC"),
            {QStringLiteral("lesson_done"), centre});
    });
    const db::SqlRows rows = co_await std::move(read);
    QList<Json> out;
    for (const db::SqlRow& row : rows) {
        const QVariant slug = row.value(QStringLiteral("student_slug"));
        const QVariant last = row.value(QStringLiteral("last_date"));
        // A NULL column is turned into an empty string first, so both keys are present in every
        // row.
        out.append(Json{{"student_slug", json::str(slug.isNull() ? QString() : slug.toString())},
                        {"last_date", json::str(last.isNull() ? QString() : last.toString())}});
    }
    co_return out;
}

QCoro::Task<QList<Json>> localDay(db::DBHelper* database, QString centre, QString day) {
    auto read = database->getCatchupsForDay(centre, day);
    const db::SqlRows rows = co_await std::move(read);
    co_return jsonRows(rows);
}

QCoro::Task<QList<Json>> remoteDay(std::shared_ptr<api::NodeBackendApi> api, db::DBHelper* database,
                                   QString centre, QString day) {
    // Both statuses are asked for at once; both must answer.
    auto assigned = fetchStatus(api, QStringLiteral("assigned"));
    auto inProgress = fetchStatus(api, QStringLiteral("in_progress"));
    // If either request fails, the coroutine ends before the local rows are read, so a list with
    // just one of the statuses is never returned.
    QList<Json> rows = co_await std::move(assigned);
    const QList<Json> started = co_await std::move(inProgress);
    rows.append(started);
    auto readLocal = localDay(database, centre, day);
    const QList<Json> local = co_await std::move(readLocal);
    QList<Json> kept;
    for (const Json& source : rows) {
        if (!institution::catchupBelongsToCentre(source, centre))
            continue;
        Json row = completed_catchups::activeRow(source);
        const QString rowDay = catchupTextAt(row, {"day"});
        // For day "Mon", a row dated "Tue" is dropped, while one with a blank day is kept. A row
        // without a learner cannot be shown or matched and goes too.
        if (catchupTextAt(row, {"student_slug"}).isEmpty() || (!rowDay.isEmpty() && rowDay != day))
            continue;
        // Writes the requested day into rows that came without one, so everything passed to the
        // merge carries the same day.
        row["day"] = json::str(day);
        kept.append(std::move(row));
    }
    co_return institution::mergeSavedCatchups(kept, local);
}

} // namespace

namespace completed_catchups {

// Decoding goes one level deep: the text {"a":1} becomes an object, but text that decodes to
// another string, an array or a number gives an empty object. Callers can therefore read keys from
// the result without checking its type.
Json normalizeCatchupPayload(const Json& value) {
    if (value.is_object())
        return value;
    if (value.is_string()) {
        const std::optional<Json> decoded =
            json::parse(QByteArray::fromStdString(value.get<std::string>()));
        if (decoded && decoded->is_object())
            return *decoded;
    }
    return Json::object();
}

// The keys id, student_slug, completed_at and payload are always written, with a null id or an
// empty completed_at when the source has none. submitted_at appears only when it is not blank and
// result only when the source has the key, so their absence carries meaning.
Json identityRow(const Json& a) {
    Json row = Json::object();
    const Json* id = json::find(a, {"id"});
    row["id"] = id ? json::str(institution::catchup::catchupText(*id)) : Json(nullptr);
    row["student_slug"] = json::str(slugOf(a));
    const Json* completed = json::find(a, {"completed_at"});
    row["completed_at"] =
        json::str(completed ? institution::catchup::catchupText(*completed) : QString());
    if (const Json* submitted = json::find(a, {"submitted_at"});
        submitted && !institution::catchup::catchupText(*submitted).isEmpty())
        row["submitted_at"] = *submitted;
    if (a.is_object() && a.contains("result"))
        row["result"] = a.at("result");
    row["payload"] = normalizeCatchupPayload(a.value("payload", Json()));
    return row;
}

// Brings the alternative spellings of the learner key down to student_slug and fills the defaults,
// so remoteDay can filter and merge on one row shape.
Json activeRow(const Json& a) {
    Json row = Json::object();
    row["id"] = json::str(catchupTextAt(a, {"id"}));
    row["student_slug"] = json::str(slugOf(a));
    row["day"] = json::str(catchupTextAt(a, {"day"}));
    row["slot"] = json::str(catchupTextAt(a, {"slot"}));
    const Json* target = json::find(a, {"target"});
    // The default applies only when no target is found; a target that is present but blank stays
    // blank. Status differs: there a blank value also falls back, to "assigned".
    row["target"] = json::str(target ? institution::catchup::catchupText(*target).toLower()
                                     : QStringLiteral("center"));
    if (const Json* title = json::find(a, {"title"});
        title && !institution::catchup::catchupText(*title).isEmpty())
        row["title"] = *title;
    if (a.is_object() && a.contains("payload"))
        row["payload"] = a.at("payload");
    const QString status = catchupTextAt(a, {"status"}).toLower();
    row["status"] = json::str(status.isEmpty() ? QStringLiteral("assigned") : status);
    return row;
}

// Indexes the remote home rows twice, by learner, day and slot and by learner alone, then walks
// the local lessons in their order. The output has exactly one row per lesson; a remote row
// without a local lesson adds none.
QList<Json> enrichHomeLessons(const QList<Json>& local, const QList<Json>& remote,
                              const QString& centreId) {
    QHash<QString, Json> byKey;
    QHash<QString, Json> bySlug;
    for (const Json& source : remote) {
        if (catchupTextAt(source, {"target"}).toLower() != u"home")
            continue;
        const QString centre =
            catchupTextAt(source, {"franchiseId", "franchise_id", "centreId", "centre_id"});
        // A row that names no centre is accepted; only one naming a different centre is skipped.
        if (!centre.isEmpty() && centre != centreId)
            continue;
        const QString slug = slugOf(source);
        if (slug.isEmpty())
            continue;
        const Json payload = normalizeCatchupPayload(source.value("payload", Json()));
        // Day and slot may sit in the payload instead of the row itself. They are lifted to the
        // top level so that the key below and the later fill-in read them from one place.
        QString day = catchupTextAt(source, {"day"});
        if (day.isEmpty())
            day = catchupTextAt(payload, {"day"});
        QString slot = catchupTextAt(source, {"slot"});
        if (slot.isEmpty())
            slot = catchupTextAt(payload, {"slot"});
        Json row = source;
        row["payload"] = payload;
        if (!day.isEmpty())
            row["day"] = json::str(day);
        if (!slot.isEmpty())
            row["slot"] = json::str(slot);
        // Rows lacking both day and slot stay out of this index, where they would all share the
        // key "s1||" for learner s1. On equal keys the later row replaces the earlier one.
        if (!day.isEmpty() || !slot.isEmpty())
            byKey.insert(completedKey(day, slot, slug), row);
        // Here the first row of a learner wins, unlike in byKey. With rows A and then B for s1,
        // both on Mon in slot 1, byKey holds B and bySlug holds A.
        if (!bySlug.contains(slug))
            bySlug.insert(slug, row);
    }
    QList<Json> out;
    out.reserve(local.size());
    for (const Json& lesson : local) {
        const QString slug = catchupTextAt(lesson, {"student_slug"});
        const QString day = catchupTextAt(lesson, {"day"});
        const QString slot = catchupTextAt(lesson, {"slot"});
        const Json* found = nullptr;
        // The exact match is tried first. A lesson of s1 on Tue in slot 2 with no such remote row
        // takes the learner's first row instead. The pointer leads into the hashes, which must not
        // change while it is in use.
        if (const auto k = byKey.constFind(completedKey(day, slot, slug)); k != byKey.constEnd())
            found = &*k;
        else if (const auto s = bySlug.constFind(slug); s != bySlug.constEnd())
            found = &*s;
        if (!found) {
            out.append(lesson);
            continue;
        }
        const Json& match = *found;
        Json row = lesson;
        // Remote times replace the local ones only when they have text, so a blank answer cannot
        // erase a saved time.
        for (const char* key : {"completed_at", "submitted_at"}) {
            if (!catchupTextAt(match, {key}).isEmpty())
                row[key] = match.at(key);
        }
        // Presence alone decides here: a result key on the remote row replaces the local result,
        // whatever its value.
        if (match.contains("result"))
            row["result"] = match.at("result");
        // Day and slot only fill gaps; values the local lesson already has are kept.
        if (day.isEmpty() && !catchupTextAt(match, {"day"}).isEmpty())
            row["day"] = match.at("day");
        if (slot.isEmpty() && !catchupTextAt(match, {"slot"}).isEmpty())
            row["slot"] = match.at("slot");
        // The remote payload is the base and the lesson's own lies on top, so local keys win where
        // both have them. The row ends up with an object payload even when neither side had one.
        row["payload"] = overlay(normalizeCatchupPayload(match.value("payload", Json())),
                                 normalizeCatchupPayload(lesson.value("payload", Json())));
        out.append(std::move(row));
    }
    return out;
}

} // namespace completed_catchups

// The outcome of one load. Each load gets its own, so a load still running after invalidate()
// settles the old object and cannot overwrite the newer one.
struct CatchupFuture::Shared {
    async::detail::Outcome<QList<Json>> out;
};

namespace {

// load() is called inside the try, so an exception thrown before its first suspension is recorded
// like a later one.
QCoro::Task<void> settleFuture(std::shared_ptr<CatchupFuture::Shared> shared,
                               CatchupFuture::Load load) {
    try {
        auto task = load();
        shared->out.value.emplace(co_await std::move(task));
    } catch (...) {
        shared->out.error = std::current_exception();
    }
    // Opened after success and failure alike; otherwise everyone waiting in value() would hang
    // when a load throws.
    shared->out.done.open();
}

} // namespace

CatchupFuture::~CatchupFuture() = default;

// The first ask starts the load and later ones join it, finished or not. A failed load is held in
// the same way, so nothing is loaded again until invalidate(). The load is detached and so belongs
// to none of the askers.
QCoro::Task<QList<Json>> CatchupFuture::value() {
    if (!current_) {
        current_ = std::make_shared<Shared>();
        async::detach(QStringLiteral("institution.catchup.source"), settleFuture(current_, load_));
    }
    // Holds the outcome across the wait, since invalidate() may reset current_ meanwhile. Nothing
    // after the wait touches members, and an asker that was already waiting gets the rows of the
    // load it joined.
    const std::shared_ptr<Shared> held = current_;
    co_await held->out.done.wait();
    QList<Json> rows = async::detail::copyOf<QList<Json>>(held->out);
    co_return rows;
}

void CatchupFuture::invalidate() {
    // Dropped before the listeners run, so that one asking for the value at once starts a new load
    // instead of joining the old one.
    current_.reset();
    // Iterates over a copy because a listener may add or forget listeners while it runs.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l();
}

int CatchupFuture::onInvalidated(std::function<void()> listener) {
    listeners_.insert(++next_, std::move(listener));
    return next_;
}

void CatchupFuture::forget(int listener) {
    listeners_.remove(listener);
}

// One watched view: the source it is built on and the running load.
struct CatchupViewSlot {
    std::unique_ptr<CompletedCatchupProviders::FutureLease> source;
    int sourceListener = 0;
    // Parented to Core's owner, which may delete it first; the QPointer then reads null and
    // deleting it again does nothing.
    QPointer<QObject> anchor;
    std::function<void(QObject* anchor)> start;

    ~CatchupViewSlot() {
        // The source can outlive this view through another lease, so its listener is removed
        // explicitly. Day views have no source, hence the check.
        if (source)
            (*source)->forget(sourceListener);
        delete anchor.data();
    }
};

// Member order matters, as destruction runs backwards: views go before the families whose leases
// they hold, and identity and doAtHome go before remote, on which their values hold leases. Must
// be owned by a shared_ptr, since emitter() calls shared_from_this().
struct CompletedCatchupProviders::Core : std::enable_shared_from_this<Core> {
    CatchupProviderDeps deps;
    LeasedFamily<CatchupFuture> remote;
    LeasedFamily<CatchupFuture> identity;
    LeasedFamily<CatchupFuture> doAtHome;
    LeasedFamily<CatchupFuture> online;
    std::map<QString, std::unique_ptr<CatchupViewSlot>> views;
    // A view goes with its last watcher.
    Watchers watchers{[this](const QString& key) { views.erase(key); }};
    QObject owner;

    explicit Core(CatchupProviderDeps d)
        : deps(std::move(d)), remote([api = deps.api](const QString& centre) {
              return std::make_shared<CatchupFuture>(
                  [api, centre] { return completedRemote(api, centre); });
          }),
          identity([this](const QString& centre) {
              // The load captures the base value, while the lease itself goes into holds through
              // chain(), keeping the base watched exactly as long as the derived value lives.
              std::shared_ptr<FutureLease> base = remote.watch(centre);
              auto f = std::make_shared<CatchupFuture>(
                  [src = base->shared()] { return identityRemote(src); });
              chain(f, base);
              return f;
          }),
          doAtHome([this](const QString& centre) {
              std::shared_ptr<FutureLease> base = remote.watch(centre);
              auto f = std::make_shared<CatchupFuture>(
                  [db = deps.database, src = base->shared(), centre] {
                      return doAtHomeRemote(db, src, centre);
                  });
              chain(f, base);
              return f;
          }),
          online([db = deps.database](const QString& centre) {
              return std::make_shared<CatchupFuture>(
                  [db, centre] { return onlineStudents(db, centre); });
          }) {}

    // The value is built on the base: it is watched as long as the value lives, and loads again
    // with it.
    static void chain(const std::shared_ptr<CatchupFuture>& value,
                      const std::shared_ptr<FutureLease>& base) {
        // Weak, because the value already holds a lease on the base; a strong reference back would
        // keep both alive for good.
        std::weak_ptr<CatchupFuture> weak = value;
        (*base)->onInvalidated([weak] {
            if (const auto v = weak.lock())
                v->invalidate();
        });
        value->holds.push_back(base);
    }

    std::unique_ptr<Watchers::Watch>
    addWatcher(const QString& key, report_cards::SectionHandler handler,
               const std::function<void(CatchupViewSlot&)>& build) {
        // References into a std::map survive insertions and removals of other keys, so slot stays
        // usable through the calls below.
        auto& slot = views[key];
        const bool fresh = !slot;
        if (fresh)
            slot = std::make_unique<CatchupViewSlot>();
        auto watch = watchers.watch(key, std::move(handler));
        // Only the first watcher builds and starts the view; later ones join it without a new
        // load. build sets slot.start, so it must precede restart(). It runs before this function
        // returns, which is what allows callers to pass lambdas that capture by reference.
        if (fresh) {
            build(*slot);
            restart(key);
        }
        return watch;
    }

    void restart(const QString& key) {
        // A view nobody watches has no slot, so invalidating it does nothing; its next watcher
        // builds it from scratch.
        const auto it = views.find(key);
        if (it == views.end())
            return;
        CatchupViewSlot& slot = *it->second;
        // Deleting the old anchor also cancels a start still waiting on its timer, because
        // singleShot does not call back once its context object is gone.
        delete slot.anchor.data();
        slot.anchor = new QObject(&owner);
        // On the next turn: invalidations in a row start one load, not one each.
        QObject* anchor = slot.anchor.data();
        // Copied so that the timer's callback does not depend on the slot, which goes with the
        // last watcher.
        const auto start = slot.start;
        QTimer::singleShot(0, anchor, [anchor, start] { start(anchor); });
    }

    // The weak pointer keeps a running load from prolonging Core's life. Once locked, Core stays
    // alive through notify(), even if a handler destroys the providers.
    std::function<void(const RowsSection&)> emitter(const QString& key) {
        std::weak_ptr<Core> weak = shared_from_this();
        return [weak, key](const RowsSection& section) {
            const auto core = weak.lock();
            if (!core)
                return;
            // A section that arrives after the last watcher has left finds no view and is dropped.
            if (core->views.find(key) != core->views.end())
                core->watchers.notify(key, section);
        };
    }
};

namespace {

// Everything needed to run one view. It is built once and shared by every restart, so it holds no
// state of a single run.
struct ViewSpec {
    QString centre;
    QString section;
    bool active = false;
    // A factory, not a loader, because the identity view reads its local rows from the cache,
    // which exists only once runView has opened it.
    std::function<RowsLoader(const ReportCardCache&)> local;
    RowsLoader remote;
    report_cards::SectionHandler onSection;
    std::shared_ptr<report_cards::SectionStore> sections;
    SyncScopeResolver resolve;
    report_cards::SectionLimits limits;
};

async::OwnedTask runView(QObject* anchor, std::shared_ptr<ViewSpec> spec) {
    auto opening = ReportCardCache::forStudent(institution::catchup::institutionScope(spec->centre),
                                               spec->sections, spec->resolve);
    const ReportCardCache cache = co_await std::move(opening);
    institution::loadSavedCatchups(anchor, cache, spec->local(cache), spec->remote, spec->section,
                                   spec->active, spec->onSection, {}, spec->limits);
}

} // namespace

struct CompletedCatchupProviders::ViewWatch::Hold {
    std::unique_ptr<Watchers::Watch> watch;
};

CompletedCatchupProviders::ViewWatch::~ViewWatch() = default;

std::unique_ptr<CompletedCatchupProviders::ViewWatch>
CompletedCatchupProviders::watchView(std::unique_ptr<Watchers::Watch> watch) {
    auto hold = std::make_shared<ViewWatch::Hold>();
    hold->watch = std::move(watch);
    return std::unique_ptr<ViewWatch>(new ViewWatch(std::move(hold)));
}

CompletedCatchupProviders::CompletedCatchupProviders(CatchupProviderDeps deps) {
    // Throwing here leaves no object behind, so the destructor can rely on core_ being set.
    if (!deps.api || !deps.database || !deps.sections || !deps.resolveSyncScope)
        throw std::invalid_argument("CompletedCatchupProviders needs every dependency");
    core_ = std::make_shared<Core>(std::move(deps));
}

CompletedCatchupProviders::~CompletedCatchupProviders() {
    // Ends the views at once, even if a callback in progress has locked Core and keeps it alive a
    // little longer.
    core_->views.clear();
}

std::unique_ptr<CompletedCatchupProviders::FutureLease>
CompletedCatchupProviders::watchCompletedRemoteAssignments(const QString& centreId) {
    // Taking a lease sends no request; the load starts with the first call of value().
    return core_->remote.watch(centreId);
}

std::unique_ptr<CompletedCatchupProviders::FutureLease>
CompletedCatchupProviders::watchCompletedIdentityRemote(const QString& centreId) {
    return core_->identity.watch(centreId);
}

std::unique_ptr<CompletedCatchupProviders::FutureLease>
CompletedCatchupProviders::watchCompletedDoAtHomeRemote(const QString& centreId) {
    return core_->doAtHome.watch(centreId);
}

std::unique_ptr<CompletedCatchupProviders::FutureLease>
CompletedCatchupProviders::watchCompletedOnlineStudents(const QString& centreId) {
    return core_->online.watch(centreId);
}

namespace {

// Passes on the rows alone and drops the rest of the section. An empty handler is allowed and
// ignored.
report_cards::SectionHandler valuesOnly(CompletedCatchupProviders::ListHandler onList) {
    return [onList = std::move(onList)](const RowsSection& section) {
        if (onList)
            onList(section.value);
    };
}

} // namespace

namespace {
// The kind keeps views of one centre apart: "identity|c1|" and "home|c1|". Watching and
// invalidating must pass the parts in the same order, or restart() finds no view.
QString viewKey(const char* kind, const QString& a, const QString& b = {}) {
    return QString::fromLatin1(kind) + u'|' + a + u'|' + b;
}
} // namespace

std::unique_ptr<CompletedCatchupProviders::ViewWatch>
CompletedCatchupProviders::watchCompletedIdentityHomeTasks(const QString& centreId,
                                                           ListHandler onList) {
    const QString key = viewKey("identity", centreId);
    auto watcher =
        core_->addWatcher(key, valuesOnly(std::move(onList)), [&](CatchupViewSlot& slot) {
            slot.source = core_->identity.watch(centreId);
            const std::shared_ptr<CatchupFuture> source = slot.source->shared();
            std::weak_ptr<Core> weak = core_;
            // When the completed list is invalidated, the derived value follows and this listener
            // restarts the view. It is registered once per slot and forgotten in the slot's
            // destructor.
            slot.sourceListener = source->onInvalidated([weak, key] {
                if (const auto core = weak.lock())
                    core->restart(key);
            });
            auto spec = std::make_shared<ViewSpec>();
            spec->centre = centreId;
            spec->section = institution::catchup::kCompletedIdentitySection;
            // The local rows of this view are the saved section itself, read back from the cache,
            // whereas the other two views read the database.
            spec->local = [section = spec->section](const ReportCardCache& cache) -> RowsLoader {
                return [cache, section] { return cache.rows(section); };
            };
            spec->remote = [source] { return source->value(); };
            spec->onSection = core_->emitter(key);
            spec->sections = core_->deps.sections;
            spec->resolve = core_->deps.resolveSyncScope;
            spec->limits = core_->deps.sectionLimits;
            slot.start = [spec](QObject* anchor) {
                async::detach(QStringLiteral("institution.catchup.view"), runView(anchor, spec));
            };
        });
    return watchView(std::move(watcher));
}

std::unique_ptr<CompletedCatchupProviders::ViewWatch>
CompletedCatchupProviders::watchCompletedDoAtHomeAssignments(const QString& centreId,
                                                             ListHandler onList) {
    const QString key = viewKey("home", centreId);
    auto watcher =
        core_->addWatcher(key, valuesOnly(std::move(onList)), [&](CatchupViewSlot& slot) {
            slot.source = core_->doAtHome.watch(centreId);
            const std::shared_ptr<CatchupFuture> source = slot.source->shared();
            std::weak_ptr<Core> weak = core_;
            slot.sourceListener = source->onInvalidated([weak, key] {
                if (const auto core = weak.lock())
                    core->restart(key);
            });
            auto spec = std::make_shared<ViewSpec>();
            spec->centre = centreId;
            spec->section = institution::catchup::kCompletedHomeSection;
            // The cache is ignored: the lessons come from the same database query that
            // doAtHomeRemote enriches, so both stages start from the same kind of rows.
            spec->local = [db = core_->deps.database,
                           centreId](const ReportCardCache&) -> RowsLoader {
                return [db, centreId] { return localCompletedHome(db, centreId); };
            };
            spec->remote = [source] { return source->value(); };
            spec->onSection = core_->emitter(key);
            spec->sections = core_->deps.sections;
            spec->resolve = core_->deps.resolveSyncScope;
            spec->limits = core_->deps.sectionLimits;
            slot.start = [spec](QObject* anchor) {
                async::detach(QStringLiteral("institution.catchup.view"), runView(anchor, spec));
            };
        });
    return watchView(std::move(watcher));
}

std::unique_ptr<CompletedCatchupProviders::ViewWatch>
CompletedCatchupProviders::watchCatchupAssignmentsForDay(const QString& day,
                                                         const QString& centreId,
                                                         report_cards::SectionHandler onSection) {
    const QString key = viewKey("day", day, centreId);
    // Has no leased source, so nothing but invalidateCatchupAssignmentsForDay restarts it.
    // Sections go to the handler whole, not reduced to their rows.
    auto watcher = core_->addWatcher(key, std::move(onSection), [&](CatchupViewSlot& slot) {
        auto spec = std::make_shared<ViewSpec>();
        spec->centre = centreId;
        spec->section = institution::catchup::activeSection(day);
        spec->active = true;
        spec->local = [db = core_->deps.database, centreId,
                       day](const ReportCardCache&) -> RowsLoader {
            return [db, centreId, day] { return localDay(db, centreId, day); };
        };
        // Calls remoteDay directly instead of a shared CatchupFuture, so each start of the view
        // asks the back-end again.
        spec->remote = [api = core_->deps.api, db = core_->deps.database, centreId, day] {
            return remoteDay(api, db, centreId, day);
        };
        spec->onSection = core_->emitter(key);
        spec->sections = core_->deps.sections;
        spec->resolve = core_->deps.resolveSyncScope;
        spec->limits = core_->deps.sectionLimits;
        slot.start = [spec](QObject* anchor) {
            async::detach(QStringLiteral("institution.catchup.view"), runView(anchor, spec));
        };
    });
    return watchView(std::move(watcher));
}

// Restarts the view but leaves its source as it is: a completed list already loaded is reused. For
// new back-end rows, invalidate the sources instead.
void CompletedCatchupProviders::invalidateCompletedIdentityHomeTasks(const QString& centreId) {
    core_->restart(viewKey("identity", centreId));
}

// Reads the local lessons again for the first stage, while the remote stage reuses the held home
// value until its source is invalidated.
void CompletedCatchupProviders::invalidateCompletedDoAtHomeAssignments(const QString& centreId) {
    core_->restart(viewKey("home", centreId));
}

void CompletedCatchupProviders::invalidateCatchupAssignmentsForDay(const QString& day,
                                                                   const QString& centreId) {
    core_->restart(viewKey("day", day, centreId));
}

void CompletedCatchupProviders::invalidateCompletedOnlineStudents(const QString& centreId) {
    if (const auto f = core_->online.peek(centreId))
        f->invalidate();
}

void CompletedCatchupProviders::invalidateInstitutionCatchupSources(const QString& centreId) {
    // Invalidating remote already reaches the two derived values, so they may be told twice. A
    // view then restarts twice, but the second restart cancels the first one's timer and one load
    // runs. Online learners and day views are not touched.
    for (LeasedFamily<CatchupFuture>* family :
         {&core_->remote, &core_->doAtHome, &core_->identity}) {
        if (const auto f = family->peek(centreId))
            f->invalidate();
    }
}

} // namespace tessaly::screens
