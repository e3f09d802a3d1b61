/*
 * Keeps a workflow list per centre alive while it is watched and for a keep-alive time after. A
 * watch finds or builds the centre's entry, which leases a reader, a home results loader and two
 * refresh counters; a change on either counter starts a refresh. A refresh merges the device's
 * rows, loads the back-end's, joins them with a second device read, writes fixes and the joined
 * list back, then publishes to the watchers. An entry belongs to one scope and revision: when the
 * revision moves it is dropped, and rebuilt if still watched. Build numbers tell a replaced
 * entry's callbacks from the live one's.
 */
#include "app/features/affiliated/institution_dashboard/providers/catchup_workflow_providers.h"

#include "app/api/node_backend_api.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_device_merge.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/services/scope_changes.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <map>
#include <stdexcept>

namespace tessaly::screens {

using institution::CatchupRows;
using institution::CentreAssignmentReader;
using institution::RowsLoader;
using report_cards::ReportCardCache;
using report_cards::RowsSection;

namespace {

// True when no credential change is running, the session is not signed out and no protected return
// is pending. Both the reader's keys and current() depend on it, so neither holds in the middle of
// a session change.
bool scopeSettled() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// The shared_ptr comes by value so that the coroutine's frame keeps the api alive across the wait.
QCoro::Task<QList<Json>> fetchAssignments(std::shared_ptr<api::NodeBackendApi> api,
                                          std::optional<QString> status) {
    auto fetch = api->getCatchupAssignments(QString(), status.value_or(QString()));
    const Json items = co_await std::move(fetch);
    co_return institution::catchup::objectsOf(items);
}

QCoro::Task<QList<Json>> fetchHomeResults(std::shared_ptr<api::NodeBackendApi> api) {
    auto fetch = api->getCentreHomeLessonResults();
    const Json items = co_await std::move(fetch);
    co_return institution::catchup::objectsOf(items);
}

// The account's sync scope, the scope revision and the centre, while the scope is settled and
// the revision did not move during the read.
QCoro::Task<std::optional<QString>> readerScopeKey(SyncScopeResolver resolve, QString centreId) {
    // Taken before the wait and compared after it: a scope resolved while the revision moved could
    // belong to either side of the change, so no key is given. With scope "a", revision 4 and
    // centre "c7" the key is "a:4:c7", which differs from the key of revision 5 even for the same
    // account.
    const int revision = SessionScopeChanges::revision();
    auto resolving = resolve();
    const std::optional<QString> scope = co_await std::move(resolving);
    if (!scope || !scopeSettled() || SessionScopeChanges::revision() != revision)
        co_return std::nullopt;
    co_return *scope + u':' + QString::number(revision) + u':' + centreId;
}

} // namespace

// One build of a centre's workflow list.
struct CatchupWorkflowEntry {
    QString centreId;
    // Compared by callbacks that may outlive this entry. Numbers start at 1, which leaves 0 free
    // to mean no entry or any entry.
    int build = 0;
    CatchupProviderDeps deps;
    std::unique_ptr<CatchupWorkflowProviders::ReaderLease> reader;
    std::unique_ptr<CatchupWorkflowProviders::HomeResultsLease> home;
    std::unique_ptr<CatchupWorkflowProviders::CounterLease> refreshCounter;
    std::unique_ptr<CatchupWorkflowProviders::CounterLease> backgroundCounter;
    int refreshListener = 0;
    int backgroundListener = 0;
    // Settled by a task of its own that build() detaches; refreshes wait on it through
    // openedCache().
    std::shared_ptr<async::detail::Outcome<ReportCardCache>> cache;
    std::optional<QString> syncScope;
    int revision = 0;
    bool disposed = false;
    bool running = false;
    // A request that came during a run is noted here instead of starting a second run beside it.
    // However many come, they make one rerun.
    bool rerun = false;
    bool rerunQuiet = true;
    // The last merged list, kept past the refresh that made it so that a failed one can still
    // publish rows.
    CatchupRows rows;
    std::function<void(const RowsSection&)> publish;
    // Last, so it goes first: a refresh waiting on anything ends with it.
    QObject tasks;

    QObject* taskOwner() { return &tasks; }

    // Stops listening while the leases are still held, since the counters are reached through
    // them. Either lease may be null if the entry goes before build() has taken them.
    ~CatchupWorkflowEntry() {
        if (refreshCounter)
            (*refreshCounter)->unlisten(refreshListener);
        if (backgroundCounter)
            (*backgroundCounter)->unlisten(backgroundListener);
    }

    // Whether a refresh may still publish or write for this entry. disposed covers an entry that
    // was dropped; the scope and revision cover a session that has moved on before the entry was
    // told.
    bool current() const {
        return !disposed && scopeSettled() && deps.currentSyncScope() == syncScope &&
               SessionScopeChanges::revision() == revision;
    }
};

namespace {

// Holds the outcome by value, so it outlives the wait even if the entry lets go of it.
QCoro::Task<ReportCardCache>
openedCache(std::shared_ptr<async::detail::Outcome<ReportCardCache>> c) {
    co_await c->done.wait();
    ReportCardCache cache = async::detail::take<ReportCardCache>(*c);
    co_return cache;
}

// Declared ahead because startRefresh() and refresh() call each other.
async::OwnedTask refresh(CatchupWorkflowEntry& e, bool quiet);

void startRefresh(CatchupWorkflowEntry& e, bool quiet) {
    async::detach(QStringLiteral("institution.catchup.refresh"), refresh(e, quiet));
}

// One run at a time per entry. The session may change during any wait, so current() is asked again
// before each publish and each database or cache write; a run that finds itself out of date ends
// without publishing. A quiet run leaves out the early device-only section but still publishes its
// result or its failure.
async::OwnedTask refresh(CatchupWorkflowEntry& e, bool quiet) {
    if (!e.current())
        co_return;
    if (e.running) {
        e.rerun = true;
        // Quiet only if all the waiting requests were: quiet, loud, quiet during one run gives
        // true, false, false, so the rerun is loud.
        e.rerunQuiet = e.rerunQuiet && quiet;
        co_return;
    }
    e.running = true;
    const QString centre = e.centreId;
    // Says which side a failure came from: it stays true until the device's rows are merged, and
    // is cleared before the back-end is asked.
    bool inDevicePhase = true;
    std::exception_ptr failure;
    try {
        auto opening = openedCache(e.cache);
        const ReportCardCache cache = co_await std::move(opening);
        // The reads stay on this thread, a page at a time; the merge goes to the pool.
        auto reading = readCatchupMergeSources(cache, e.deps.database, centre);
        CatchupMergeSources device = co_await std::move(reading);
        // Kept for a later read of the local rows that fails.
        CatchupMergeSources local;
        // Must come before the move below, which gives device away to the merge.
        takeLocalRows(local, device);
        auto merging = mergeCatchupSourcesAway(std::move(device));
        CatchupMerge first = co_await std::move(merging);
        e.rows = std::move(first.rows);
        if (e.current()) {
            if (!quiet) {
                // Device rows go out marked as loading, so watchers have a list to show while the
                // back-end is awaited.
                RowsSection shown;
                shown.value = e.rows;
                shown.loading = true;
                e.publish(shown);
            }
            inDevicePhase = false;

            // The loader holds its own share of the reader, which keeps the reader alive as long
            // as the loader is.
            const std::shared_ptr<CentreAssignmentReader> reader = e.reader->shared();
            RowsLoader all = [reader] { return reader->all(); };
            auto sources =
                institution::loadCentreCatchupSources(std::move(all), **e.home, e.deps.sourceLimit);
            const RowsSection fetched = co_await std::move(sources);
            bool stopped = !e.current();
            if (!stopped) {
                // Read again because local rows may have changed while the back-end was awaited;
                // joining the first read would bring back their old state.
                auto again = readCatchupMergeSources(cache, e.deps.database, centre);
                CatchupMergeSources fresh = co_await std::move(again);
                if (fresh.localFailed)
                    takeLocalRows(fresh, local);
                // Without this flag the merge returns no fixes.
                fresh.joined = true;
                fresh.remote = fetched.value;
                auto joining = mergeCatchupSourcesAway(std::move(fresh));
                CatchupMerge joined = co_await std::move(joining);
                e.rows = std::move(joined.rows);

                // A copy of its own, so the list saved and the list published are the same through
                // the waits below.
                const CatchupRows rows = e.rows;
                for (const CatchupLocalFix& fix : joined.fixes) {
                    if (!e.current()) {
                        stopped = true;
                        break;
                    }
                    // A fix may ask for both steps: the status is written first, then the binding.
                    // They are separate writes with a wait between, hence the second check of
                    // current().
                    if (fix.complete) {
                        auto done = e.deps.database->setInstitutionCatchupStatus(
                            centre, fix.id, QStringLiteral("completed"), fix.completedAt);
                        co_await std::move(done);
                    }
                    if (!fix.remoteId.isEmpty()) {
                        if (!e.current()) {
                            stopped = true;
                            break;
                        }
                        auto bind = e.deps.database->bindInstitutionCatchup(
                            fix.day, centre, fix.remoteId, fix.slot, fix.studentSlug, fix.target);
                        co_await std::move(bind);
                    }
                }
                // The joined list is saved after all the fixes. If the scope changed on the way,
                // the fixes already written stay, but the list is neither saved nor published.
                if (!stopped && e.current()) {
                    Json list = Json::array();
                    for (const Json& row : rows)
                        list.push_back(row);
                    auto save =
                        cache.write(institution::catchup::kWorkflowSection, std::move(list));
                    co_await std::move(save);
                    // The save was a wait too, so the entry may have gone out of date since the
                    // last check.
                    if (e.current()) {
                        RowsSection joinedSection;
                        joinedSection.value = rows;
                        joinedSection.remoteFailed = fetched.remoteFailed;
                        e.publish(joinedSection);
                    }
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLog(QStringLiteral("[institution.catchup] refresh failed: ") + logErrorText(failure));
        if (e.current()) {
            RowsSection failed;
            // The rows reached so far: the joined list if the failure came after the join, else
            // this run's device rows, else what an earlier run left, which is empty on a first
            // run.
            failed.value = e.rows;
            failed.remoteFailed = true;
            // Example: an exception while reading the saved list sets both flags; one thrown while
            // a fix is written sets remoteFailed alone, as the device phase was over.
            failed.cacheFailed = inDevicePhase;
            e.publish(failed);
        }
    }
    // Reached after success and failure alike, since the handler above catches everything. It must
    // be cleared before startRefresh(), or the new run would see this one as running and merely
    // ask for another rerun.
    e.running = false;
    if (e.rerun && e.current()) {
        e.rerun = false;
        // Copied before the reset to true, the neutral start for the next round of combined
        // requests.
        const bool q = e.rerunQuiet;
        e.rerunQuiet = true;
        startRefresh(e, q);
    }
}

} // namespace

// A centre's place in the map. It stays while its entry is replaced, so watchers keep finding the
// centre by its id.
struct CatchupWorkflowSlot {
    std::shared_ptr<CatchupWorkflowEntry> entry;
    std::optional<RowsSection> latest;
    // Set from the moment the last watcher leaves; stopped if one returns in time.
    std::shared_ptr<QTimer> release;
};

// Owned by a shared_ptr, which shared_from_this() needs. Callbacks hold it weakly: the entries it
// owns keep such callbacks, and a strong hold would be a cycle that never frees.
struct CatchupWorkflowProviders::Core : std::enable_shared_from_this<Core> {
    CatchupProviderDeps deps;
    LeasedFamily<CentreAssignmentReader> readers;
    LeasedFamily<RowsLoader> homes;
    LeasedFamily<RefreshCounter> refreshes;
    LeasedFamily<RefreshCounter> backgrounds;
    // Declared after the lease families, so on destruction the entries and their leases go before
    // the families they came from.
    std::map<QString, CatchupWorkflowSlot> members;
    WatcherFamily<report_cards::SectionHandler> watchers{
        [this](const QString& centre) { lastWatcherLeft(centre); }};
    // Builds per centre for the run, so a new entry is told from the one before.
    QHash<QString, int> builds;
    // Last, so it goes first.
    QObject owner;

    // The factories capture copies of the dependencies, not the core, so what they make does not
    // depend on the core's lifetime. The centre goes into the reader's scope key; the fetches
    // themselves are not given it.
    explicit Core(CatchupProviderDeps d)
        : deps(std::move(d)), readers([api = deps.api, resolve = deps.resolveSyncScope,
                                       clock = deps.clock](const QString& centre) {
              CentreAssignmentReader::Fetch fetch = [api](std::optional<QString> status) {
                  return fetchAssignments(api, std::move(status));
              };
              CentreAssignmentReader::ScopeKey key = [resolve, centre] {
                  return readerScopeKey(resolve, centre);
              };
              return std::make_shared<CentreAssignmentReader>(std::move(fetch), std::move(key),
                                                              clock);
          }),
          homes([api = deps.api](const QString&) {
              return std::make_shared<RowsLoader>([api] { return fetchHomeResults(api); });
          }),
          refreshes([](const QString&) { return std::make_shared<RefreshCounter>(); }),
          backgrounds([](const QString&) { return std::make_shared<RefreshCounter>(); }) {}

    // Marking the entry stops a running refresh at its next current() check, and the disconnect
    // keeps later revision changes from reaching it.
    void dispose(std::shared_ptr<CatchupWorkflowEntry> entry) {
        if (!entry)
            return;
        entry->disposed = true;
        QObject::disconnect(&SessionScopeChanges::instance(), nullptr, &entry->tasks, nullptr);
        // Goes on the next turn, so nothing that is running now loses its entry under it.
        QTimer::singleShot(0, &owner, [held = std::move(entry)]() mutable { held.reset(); });
    }

    // Makes the slot's next entry and starts its first, loud refresh. The entry is put in the slot
    // before that, because publish() drops a section whose build is not the one in the slot.
    void build(const QString& centre, CatchupWorkflowSlot& slot) {
        auto e = std::make_shared<CatchupWorkflowEntry>();
        e->centreId = centre;
        e->build = ++builds[centre];
        e->deps = deps;
        // Rows of the entry before may belong to another scope, so latest() must not go on giving
        // them.
        slot.latest.reset();
        std::weak_ptr<Core> weakCore = shared_from_this();
        const int build = e->build;
        // Carries the build number so that a signal meant for this entry cannot drop its
        // successor.
        QObject::connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged,
                         &e->tasks, [weakCore, centre, build] {
                             if (const auto core = weakCore.lock())
                                 core->invalidate(centre, build);
                         });
        e->home = homes.watch(centre);
        e->reader = readers.watch(centre);
        e->cache = std::make_shared<async::detail::Outcome<ReportCardCache>>();
        async::detach(QStringLiteral("institution.catchup.cache"),
                      async::detail::settle<ReportCardCache>(
                          e->cache, ReportCardCache::forStudent(
                                        institution::catchup::institutionScope(centre),
                                        deps.sections, deps.resolveSyncScope)));
        e->syncScope = deps.currentSyncScope();
        e->revision = SessionScopeChanges::revision();
        e->publish = [weakCore, centre, build](const RowsSection& section) {
            const auto core = weakCore.lock();
            if (!core)
                return;
            const auto it = core->members.find(centre);
            if (it == core->members.end() || !it->second.entry || it->second.entry->build != build)
                return;
            it->second.latest = section;
            core->watchers.notify(centre, section);
        };
        e->refreshCounter = refreshes.watch(centre);
        e->backgroundCounter = backgrounds.watch(centre);
        // Weak, because the entry holds the counters' leases and a listener must not in turn keep
        // the entry alive.
        std::weak_ptr<CatchupWorkflowEntry> weakEntry = e;
        e->refreshListener = (*e->refreshCounter)->listen([weakEntry](int) {
            if (const auto entry = weakEntry.lock())
                startRefresh(*entry, false);
        });
        e->backgroundListener = (*e->backgroundCounter)->listen([weakEntry](int) {
            if (const auto entry = weakEntry.lock())
                startRefresh(*entry, true);
        });
        slot.entry = e;
        startRefresh(*e, false);
    }

    // Drops the centre's entry and, if it is watched, builds another. whichBuild 0 takes whatever
    // entry is there; otherwise it must match, so a call carrying 1 does nothing once build 2 is
    // in place. An unwatched centre is removed at once, without waiting out its keep-alive.
    void invalidate(const QString& centre, int whichBuild) {
        const auto it = members.find(centre);
        if (it == members.end() || !it->second.entry)
            return;
        if (whichBuild && it->second.entry->build != whichBuild)
            return;
        CatchupWorkflowSlot& slot = it->second;
        dispose(std::move(slot.entry));
        slot.entry.reset();
        if (!watchers.watched(centre)) {
            members.erase(it);
            return;
        }
        if (slot.release)
            slot.release->stop();
        build(centre, slot);
    }

    // Starts the keep-alive countdown. When it ends, the watchers and the build are checked again,
    // and the slot is removed only if nobody came back and the entry is still the same one.
    void lastWatcherLeft(const QString& centre) {
        const auto it = members.find(centre);
        if (it == members.end())
            return;
        CatchupWorkflowSlot& slot = it->second;
        slot.release = std::make_shared<QTimer>();
        slot.release->setSingleShot(true);
        std::weak_ptr<Core> weakCore = shared_from_this();
        const int build = slot.entry ? slot.entry->build : 0;
        QObject::connect(slot.release.get(), &QTimer::timeout, &owner, [weakCore, centre, build] {
            const auto core = weakCore.lock();
            if (!core)
                return;
            const auto found = core->members.find(centre);
            if (found == core->members.end() || core->watchers.watched(centre))
                return;
            if (found->second.entry && found->second.entry->build != build)
                return;
            core->dispose(std::move(found->second.entry));
            // The timer that is firing goes on the next turn.
            QTimer::singleShot(
                0, &core->owner,
                [timer = std::move(found->second.release)]() mutable { timer.reset(); });
            core->members.erase(found);
        });
        slot.release->start(deps.keepAlive);
    }
};

// Holds the core weakly, so a watch that outlives the providers answers with nothing instead of
// keeping them alive.
struct CatchupWorkflowProviders::WorkflowWatch::Hold {
    std::weak_ptr<CatchupWorkflowProviders::Core> core;
    QString centreId;
    std::unique_ptr<WatcherFamily<report_cards::SectionHandler>::Watch> watch;
};

CatchupWorkflowProviders::WorkflowWatch::~WorkflowWatch() = default;

// Empty until the current build has published, and once the centre or the core is gone.
std::optional<RowsSection> CatchupWorkflowProviders::WorkflowWatch::latest() const {
    const auto core = hold_->core.lock();
    if (!core)
        return std::nullopt;
    const auto it = core->members.find(hold_->centreId);
    return it == core->members.end() ? std::nullopt : it->second.latest;
}

int CatchupWorkflowProviders::WorkflowWatch::build() const {
    const auto core = hold_->core.lock();
    if (!core)
        return 0;
    const auto it = core->members.find(hold_->centreId);
    return it == core->members.end() || !it->second.entry ? 0 : it->second.entry->build;
}

// Checked here once, because the factories, build() and refresh() use these without testing them.
CatchupWorkflowProviders::CatchupWorkflowProviders(CatchupProviderDeps deps) {
    if (!deps.api || !deps.database || !deps.sections || !deps.currentSyncScope ||
        !deps.resolveSyncScope || !deps.clock)
        throw std::invalid_argument("CatchupWorkflowProviders needs every dependency");
    core_ = std::make_shared<Core>(std::move(deps));
}

// Makes current() false for refreshes still waiting, in case something holds the core a little
// longer.
CatchupWorkflowProviders::~CatchupWorkflowProviders() {
    for (auto& [centre, slot] : core_->members) {
        if (slot.entry)
            slot.entry->disposed = true;
    }
}

const std::shared_ptr<api::NodeBackendApi>& CatchupWorkflowProviders::assignmentApi() const {
    return core_->deps.api;
}

std::unique_ptr<CatchupWorkflowProviders::ReaderLease>
CatchupWorkflowProviders::watchReader(const QString& centreId) {
    return core_->readers.watch(centreId);
}

std::unique_ptr<CatchupWorkflowProviders::HomeResultsLease>
CatchupWorkflowProviders::watchHomeResults(const QString& centreId) {
    return core_->homes.watch(centreId);
}

std::unique_ptr<CatchupWorkflowProviders::CounterLease>
CatchupWorkflowProviders::watchRefreshCounter(const QString& centreId) {
    return core_->refreshes.watch(centreId);
}

std::unique_ptr<CatchupWorkflowProviders::CounterLease>
CatchupWorkflowProviders::watchBackgroundRefreshCounter(const QString& centreId) {
    return core_->backgrounds.watch(centreId);
}

std::unique_ptr<CatchupWorkflowProviders::WorkflowWatch>
CatchupWorkflowProviders::watchWorkflow(const QString& centreId,
                                        report_cards::SectionHandler onSection) {
    // Creates the slot if the centre has none. The reference stays good below, as a std::map does
    // not move its elements on insertion.
    CatchupWorkflowSlot& slot = core_->members[centreId];
    if (slot.release) {
        slot.release->stop();
        slot.release.reset();
    }
    auto hold = std::make_shared<WorkflowWatch::Hold>();
    hold->core = core_;
    hold->centreId = centreId;
    // Watching comes before building, so the first section of a new build already has this handler
    // to go to. A live entry is reused with no new refresh; latest() gives what it has published.
    hold->watch = core_->watchers.watch(centreId, std::move(onSection));
    if (!slot.entry)
        core_->build(centreId, slot);
    return std::unique_ptr<WorkflowWatch>(new WorkflowWatch(std::move(hold)));
}

void CatchupWorkflowProviders::invalidateWorkflow(const QString& centreId) {
    core_->invalidate(centreId, 0);
}

// Also true during the keep-alive time, when nobody is watching any more.
bool CatchupWorkflowProviders::workflowAlive(const QString& centreId) const {
    const auto it = core_->members.find(centreId);
    return it != core_->members.end() && it->second.entry != nullptr;
}

} // namespace tessaly::screens
