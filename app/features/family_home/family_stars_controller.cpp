/*
 * Loads the parent's families, picks one, loads its players and filters them against the
 * guardian's linked learners when they are read. Each load takes a generation number and checks it
 * after each wait, so a result that arrives after a scope change or dispose() is dropped. The
 * state is shared with the running coroutines and may outlive the controller. A revision change
 * marks it invalidated for good, and later loads then return at once.
 */
#include "app/features/family_home/family_stars_controller.h"

#include "app/features/family_core/session_scope_rules.h"
#include "app/services/scope_changes.h"

#include <QPointer>

namespace tessaly::family {

// Held by shared pointer in the controller and in each running load, so a load that resumes after
// the controller is gone still has valid memory. The guarded owner pointer then keeps notify()
// silent.
struct FamilyStarsController::State {
    std::unique_ptr<FamilyRepository> repository;
    std::function<QDateTime()> clock;
    QPointer<FamilyStarsController> owner;
    int revision = 0;
    // Raised by each load that starts, by a scope change and by dispose(); a load holding an older
    // number may no longer write.
    int generation = 0;
    bool loading = false;
    bool loaded = false;
    bool failed = false;
    bool invalidated = false;
    bool disposed = false;
    QList<FamilySummary> families;
    std::optional<FamilySummary> selectedFamily;
    QList<FamilyPlayer> allPlayers;
    std::optional<QString> linkedCentreId;
    std::optional<QSet<QString>> linkedStudentIds;
    std::optional<QDateTime> lastLoadedAt;

    // Whether request g may still touch the state. It does not ask for a settled scope, so a
    // request caught by a pending credential change can still clear its own loading flag;
    // current() adds that condition before results are taken.
    bool ownsRequest(int g) const {
        return !disposed && !invalidated && g == generation &&
               revision == SessionScopeChanges::revision();
    }
    bool current(int g) const {
        if (!ownsRequest(g))
            return false;
        const SessionScopeState scope = currentSessionScopeState();
        return scope.pendingCredentialChanges <= 0 && !scope.signedOut &&
               !scope.protectedReturnPending;
    }
    void notify() {
        if (owner)
            Q_EMIT owner->changed();
    }
    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};

namespace {

using StarsState = std::shared_ptr<FamilyStarsController::State>;

// Ends a request on its normal, empty and error paths. A superseded request changes nothing; one
// that finds the scope unsettled counts as failed. Otherwise the time is stamped, after a read
// that threw as well, and refreshIfStale() counts from there.
void finishStarsRequest(const StarsState& s, int g) {
    if (!s->ownsRequest(g))
        return;
    if (!s->current(g))
        s->failed = true;
    else
        s->lastLoadedAt = s->now();
    s->loading = false;
    s->notify();
}

QCoro::Task<void> runStarsLoad(StarsState s, bool force) {
    // The loading test comes before the generation is raised, so a second load, even a forced one,
    // leaves the running one in charge.
    if (!s->current(s->generation) || s->loading || (s->loaded && !force))
        co_return;
    const int g = ++s->generation;
    s->loading = true;
    s->failed = false;
    s->notify();
    try {
        auto readFamilies = s->repository->families();
        FamilyPage<FamilySummary> page = co_await std::move(readFamilies);
        if (!s->current(g)) {
            finishStarsRequest(s, g);
            co_return;
        }
        s->families = page.items;
        // Keeps the selection by id but takes the newly read record. With "b" selected, a page of
        // a, b keeps b, while a page of a, c falls back to a.
        std::optional<FamilySummary> selection;
        if (s->selectedFamily)
            for (const FamilySummary& family : s->families)
                if (family.id == s->selectedFamily->id) {
                    selection = family;
                    break;
                }
        if (!selection && !s->families.isEmpty())
            selection = s->families.first();
        const std::optional<QString> oldId =
            s->selectedFamily ? std::optional<QString>(s->selectedFamily->id) : std::nullopt;
        const std::optional<QString> newId =
            selection ? std::optional<QString>(selection->id) : std::nullopt;
        // Cleared before listeners are told, so they never see the former family's players under
        // the new one. With the same family the old players stay up during the read.
        if (oldId != newId)
            s->allPlayers.clear();
        s->selectedFamily = selection;
        s->notify();
        // Listeners of changed() may have disposed the controller or changed the scope, so the
        // request is checked again before the next read.
        if (!s->current(g)) {
            finishStarsRequest(s, g);
            co_return;
        }
        // Having no family is a completed load, not a failure.
        if (!s->selectedFamily) {
            s->allPlayers.clear();
            s->loaded = true;
            finishStarsRequest(s, g);
            co_return;
        }
        auto readPlayers = s->repository->players(s->selectedFamily->id);
        FamilyPage<FamilyPlayer> players = co_await std::move(readPlayers);
        if (s->current(g)) {
            s->allPlayers = players.items;
            s->loaded = true;
        }
    } catch (...) {
        if (s->current(g))
            s->failed = true;
    }
    finishStarsRequest(s, g);
}

// Adds the trimmed, non-blank string identifiers of a record and of its nested "rawPayload" maps.
// Numbers are skipped. Depth starts at 0 and stops past 16, so at most 17 nested levels are read.
void collectLinkedIds(const Json& record, QSet<QString>& out, int depth) {
    if (!record.is_object() || depth > 16)
        return;
    for (const char* key : {"slug", "studentSlug", "student_slug", "studentNumber",
                            "student_number", "externalSlug", "externalId"}) {
        const Json& value = json::member(record, key);
        if (!value.is_string())
            continue;
        const QString trimmed = json::toQString(value).trimmed();
        if (!trimmed.isEmpty())
            out.insert(trimmed);
    }
    const Json& raw = json::member(record, "rawPayload");
    if (raw.is_object())
        collectLinkedIds(raw, out, depth + 1);
}

} // namespace

FamilyStarsController::FamilyStarsController(FamilyStarsOptions options, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->repository = std::make_unique<FamilyRepository>(std::move(options.repository));
    state_->clock = std::move(options.clock);
    state_->owner = this;
    state_->revision = SessionScopeChanges::revision();
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [s = state_] {
                if (s->disposed)
                    return;
                ++s->generation;
                s->invalidated = true;
                // Cleared here because the interrupted load no longer owns the request and will
                // not do it.
                s->loading = false;
                s->families.clear();
                s->allPlayers.clear();
                s->linkedCentreId.reset();
                s->linkedStudentIds.reset();
                s->selectedFamily.reset();
                s->lastLoadedAt.reset();
                s->notify();
            });
}

FamilyStarsController::~FamilyStarsController() {
    dispose();
}

QList<FamilyPlayer> FamilyStarsController::players() const {
    QList<FamilyPlayer> out;
    // Filtering on read lets newly linked students take effect without another load.
    for (const FamilyPlayer& player : state_->allPlayers)
        if (keepsPlayer(player, state_->linkedCentreId, state_->linkedStudentIds))
            out.append(player);
    return out;
}

std::optional<FamilySummary> FamilyStarsController::selectedFamily() const {
    return state_->selectedFamily;
}
bool FamilyStarsController::loading() const {
    return state_->loading;
}
bool FamilyStarsController::loaded() const {
    return state_->loaded;
}
bool FamilyStarsController::failed() const {
    return state_->failed;
}

QCoro::Task<void> FamilyStarsController::load(bool force) {
    return runStarsLoad(state_, force);
}

QCoro::Task<void> FamilyStarsController::refreshIfStale() {
    const StarsState s = state_;
    // The first load is left to load(); this only renews data that was loaded once.
    if (!s->loaded || s->disposed || s->invalidated || s->loading)
        co_return;
    // An age of 29,999 ms returns here, 30,000 ms reloads. Without a stamp it reloads too.
    if (s->lastLoadedAt && s->lastLoadedAt->msecsTo(s->now()) < kStaleMs)
        co_return;
    auto load = runStarsLoad(s, true);
    co_await std::move(load);
}

void FamilyStarsController::setLinkedStudents(const QString& centreId,
                                              const QList<Json>& students) {
    const StarsState& s = state_;
    // A blank centre id leaves the earlier link data as it was.
    if (s->disposed || s->invalidated || !s->current(s->generation) || centreId.trimmed().isEmpty())
        return;
    s->linkedCentreId = centreId.trimmed();
    s->linkedStudentIds = linkedStudentIdentifiers(students);
    s->notify();
}

void FamilyStarsController::dispose() {
    const StarsState& s = state_;
    if (s->disposed)
        return;
    // Set before the client is closed, so a read that ends because of the closing finds its
    // request no longer owned. The destructor calls this too, and a second call does nothing.
    s->disposed = true;
    ++s->generation;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    s->repository->close();
    s->owner = nullptr;
}

QSet<QString> FamilyStarsController::linkedStudentIdentifiers(const QList<Json>& students) {
    QSet<QString> ids;
    for (const Json& record : students)
        collectLinkedIds(record, ids, 0);
    return ids;
}

// Hides a player only on clear evidence: a student of the linked centre whose identifiers all miss
// the set. With ids {"s1"}, a slug " s1 " is kept after trimming and "s2" is hidden. Missing ids
// keep everyone, but an empty set hides every student of that centre.
bool FamilyStarsController::keepsPlayer(const FamilyPlayer& player,
                                        const std::optional<QString>& centreId,
                                        const std::optional<QSet<QString>>& ids) {
    if (!ids)
        return true;
    if (player.sourceKind != QStringLiteral("student"))
        return true;
    if (!player.centreId || !centreId || *player.centreId != *centreId)
        return true;
    if (ids->isEmpty())
        return false;
    QStringList identifiers;
    if (player.studentSlug)
        identifiers << *player.studentSlug;
    identifiers << player.studentAliases;
    bool any = false;
    for (const QString& raw : identifiers) {
        const QString id = raw.trimmed();
        if (id.isEmpty())
            continue;
        any = true;
        if (ids->contains(id))
            return true;
    }
    // A student without a usable identifier cannot be compared, so it is kept.
    return !any;
}

} // namespace tessaly::family
