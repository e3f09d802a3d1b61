/*
 * Keeps one in-memory timetable state for a franchise and replaces it whole through setState,
 * which hands each new version to the listeners. The initial load shows cached rows first and then
 * the repository's, while the refreshes touch the state only when something differs. User edits
 * raise generation_, and a load or refresh that finds another value after an await drops its
 * result, so a slow answer cannot undo a newer choice. Saves and deletes of spaces and sessions go
 * to the repository first and reach the state and its cache afterwards. The coroutines hold a
 * shared pointer to the controller, so it must be owned by one.
 */
#include "app/features/affiliated/institution_dashboard/timetable/institution_timetable_controller.h"

#include "app/app_contract/contract_dtos.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <stdexcept>

namespace tessaly::institution {

namespace {

// Keeps one item per trimmed slug and drops blank slugs. The last duplicate supplies the content
// but takes the place of the first: A1, B, A2 becomes A2, B. Callers rely on this when they join
// two lists, since the second list wins on a shared slug while the first sets the order.
template <class T> QList<T> dedupe(const QList<T>& items) {
    QList<T> out;
    QHash<QString, qsizetype> at;
    for (const T& item : items) {
        const QString slug = item.slug.trimmed();
        if (slug.isEmpty())
            continue;
        // The map holds positions in the output, not items, so a repeat overwrites its slot and
        // the positions of the others stay valid.
        if (const auto it = at.constFind(slug); it != at.constEnd()) {
            out[*it] = item;
        } else {
            at.insert(slug, out.size());
            out.append(item);
        }
    }
    return out;
}

template <class T> QList<T> joined(QList<T> first, const QList<T>& second) {
    first.append(second);
    return first;
}

// Later items replace earlier ones; blank slugs are one key.
template <class T> QHash<QString, T> indexBySlug(const QList<T>& items) {
    QHash<QString, T> out;
    for (const T& item : items)
        out.insert(item.slug.trimmed(), item);
    return out;
}

// Compares two lists without regard to order or to repeated slugs, since both are indexed first.
// Equal sizes plus a match for each old key mean that the new list has no extra key either.
template <class T, class Same> bool sameBySlug(const QList<T>& a, const QList<T>& b, Same same) {
    const QHash<QString, T> old = indexBySlug(a);
    const QHash<QString, T> now = indexBySlug(b);
    if (old.size() != now.size())
        return false;
    for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
        const auto other = now.constFind(it.key());
        if (other == now.constEnd() || !same(it.value(), *other))
            return false;
    }
    return true;
}

// Works on its own copy, so the list in the state stays as it is until setState. The id must match
// exactly, without trimming.
QList<TimetableProfile> withoutId(QList<TimetableProfile> profiles, const QString& id) {
    profiles.removeIf([&](const TimetableProfile& p) { return p.profileId == id; });
    return profiles;
}

// Gives an empty string when no key is found or the value is not a string. keepSavedSpace and
// keepSavedSession take that as no usable slug.
QString slugFromAnswer(const Json& answer, json::Keys keys) {
    if (const Json* v = json::find(answer, keys))
        return InstitutionTimetableController::cleanSlug(json::asString(*v).value_or(QString()));
    return {};
}

// Turns a failed therapist read into an empty list, so that loadInitialNow can still finish with
// its profiles, spaces and sessions.
QCoro::Task<QList<TimetableTherapist>> therapistsOrNone(QCoro::Task<QList<TimetableTherapist>> t) {
    try {
        co_return co_await std::move(t);
    } catch (...) {
        debugLog(QStringLiteral("[timetable] therapists unavailable: ") +
                 logErrorText(std::current_exception()));
    }
    co_return QList<TimetableTherapist>{};
}

} // namespace

InstitutionTimetableState
InstitutionTimetableState::copyWith(const InstitutionTimetableState::Changes& c) const {
    // An empty optional in the changes means keep the present value, so it cannot be used to clear
    // one. The active space has its own clear flag for that, and a caller that must clear the
    // active profile has to reset it on a copied state and call setState.
    InstitutionTimetableState s = *this;
    if (c.activeProfileId)
        s.activeProfileId = c.activeProfileId;
    if (c.activeTeachingSpaceSlug)
        s.activeTeachingSpaceSlug = c.activeTeachingSpaceSlug;
    // Tested after the new slug is applied, so the flag wins if both are given.
    if (c.clearActiveTeachingSpaceSlug)
        s.activeTeachingSpaceSlug.reset();
    if (c.classSessions)
        s.classSessions = *c.classSessions;
    if (c.loading)
        s.loading = *c.loading;
    if (c.profiles)
        s.profiles = *c.profiles;
    if (c.teachingSpaces)
        s.teachingSpaces = *c.teachingSpaces;
    if (c.therapists)
        s.therapists = *c.therapists;
    return s;
}

// Falls back to the first profile when the active id is blank or no longer listed, so the result
// is empty only when there are no profiles.
std::optional<TimetableProfile> InstitutionTimetableState::activeProfile() const {
    if (profiles.isEmpty())
        return std::nullopt;
    const QString active = activeProfileId.value_or(QString()).trimmed();
    if (!active.isEmpty()) {
        for (const TimetableProfile& p : profiles) {
            if (p.profileId.trimmed() == active)
                return p;
        }
    }
    return profiles.first();
}

std::optional<TimetableProfile>
InstitutionTimetableState::rosterProfileForSpace(const QString& slug) const {
    const QString wanted = slug.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    // The id decides whether a profile counts as a roster: exactly "roster_time", or anything that
    // starts with "roster_space_". The first one in list order that belongs to the space is
    // returned.
    for (const TimetableProfile& p : profiles) {
        const bool roster = p.profileId == u"roster_time" ||
                            p.profileId.startsWith(QStringLiteral("roster_space_"));
        if (roster && p.teachingSpaceSlug.trimmed() == wanted)
            return p;
    }
    return std::nullopt;
}

QList<TeachingSpace> InstitutionTimetableState::dedupedTeachingSpaces() const {
    return dedupe(teachingSpaces);
}

// With no active space, or a blank one, the sessions of all spaces are returned. With one set,
// sessions that name no space are left out too. Duplicates are resolved before the filter, so a
// session whose last copy moved to another space does not show up under the old one.
QList<ClassSession> InstitutionTimetableState::sessionsForActiveTeachingSpace() const {
    QList<ClassSession> out = dedupe(classSessions);
    const QString active = activeTeachingSpaceSlug.value_or(QString()).trimmed();
    if (!active.isEmpty())
        out.removeIf(
            [&](const ClassSession& s) { return s.teachingSpaceSlug.trimmed() != active; });
    return out;
}

InstitutionTimetableController::InstitutionTimetableController(
    std::unique_ptr<TimetableRepository> repository, QString franchiseId,
    std::function<qint64()> clockMs)
    : repository_(std::move(repository)), franchiseId_(std::move(franchiseId)),
      clockMs_(std::move(clockMs)) {
    // Checked here because the methods use both without testing them again.
    if (!repository_ || !clockMs_)
        throw std::invalid_argument(
            "InstitutionTimetableController needs a repository and a clock");
}

// The id is the only handle for unlisten(). The counter only goes up, so a removed id is not
// handed out again. The listener is not called at once; it first hears of the next setState.
int InstitutionTimetableController::listen(Listener listener) {
    const int id = ++nextListener_;
    listeners_.insert(id, std::move(listener));
    return id;
}

void InstitutionTimetableController::unlisten(int id) {
    listeners_.remove(id);
}

// Coroutines already running keep the controller alive and go on to their end, but from here on
// setState ignores what they bring and nobody is notified.
void InstitutionTimetableController::dispose() {
    mounted_ = false;
    listeners_.clear();
}

// The one place where state_ is replaced. Listeners run synchronously before it returns, so code
// after a setState or update call already sees whatever they changed in turn.
void InstitutionTimetableController::setState(InstitutionTimetableState next) {
    if (!mounted_)
        return;
    state_ = std::move(next);
    // The loop runs over a copy because a listener may call listen() or unlisten(), which would
    // change the map being iterated. One removed during the round is therefore still called in it.
    const QHash<int, Listener> now = listeners_;
    for (const Listener& l : now)
        l(state_);
}

void InstitutionTimetableController::update(const InstitutionTimetableState::Changes& changes) {
    setState(state_.copyWith(changes));
}

// Reduces the slug forms to the bare value used as key: " corvanta:{abc} " is trimmed, loses the
// nine characters of the prefix, then the braces, and ends as "abc". The prefix must go first,
// since the opening brace is only found at the start. A lone "{}" is left as it is, because the
// size must be above 2.
QString InstitutionTimetableController::cleanSlug(const QString& slug) {
    QString s = slug.trimmed();
    if (s.startsWith(QStringLiteral("corvanta:")))
        s = s.mid(9);
    if (s.startsWith(u'{') && s.endsWith(u'}') && s.size() > 2)
        s = s.mid(1, s.size() - 2);
    return s.trimmed();
}

// Builds a space from each profile that names one, so that a space known only through a profile
// can still be listed. Two profiles of one space give two entries, which the callers pass through
// dedupe, where the later profile wins.
QList<TeachingSpace> InstitutionTimetableController::teachingSpacesFromProfiles(
    const QList<TimetableProfile>& profiles) {
    QList<TeachingSpace> out;
    for (const TimetableProfile& p : profiles) {
        const QString slug = p.teachingSpaceSlug.trimmed();
        if (slug.isEmpty())
            continue;
        TeachingSpace s;
        s.slug = slug;
        s.name = p.teachingSpaceName.trimmed().isEmpty() ? QStringLiteral("Tessaly")
                                                         : p.teachingSpaceName.trimmed();
        s.capacity = p.teachingSpaceCapacity;
        s.colour = p.teachingSpaceColour;
        s.therapistSlug = p.therapistSlug;
        out.append(s);
    }
    return out;
}

// The counterpart for class sessions, with the same need for dedupe afterwards. A blank session
// name falls back to the profile's name and a blank code to "011".
QList<ClassSession>
InstitutionTimetableController::classSessionsFromProfiles(const QList<TimetableProfile>& profiles) {
    QList<ClassSession> out;
    for (const TimetableProfile& p : profiles) {
        const QString slug = p.classSessionSlug.trimmed();
        if (slug.isEmpty())
            continue;
        ClassSession s;
        s.slug = slug;
        s.name =
            p.classSessionName.trimmed().isEmpty() ? p.profileName : p.classSessionName.trimmed();
        s.code = p.classSessionCode.trimmed().isEmpty() ? QStringLiteral("011")
                                                        : p.classSessionCode.trimmed();
        s.colour = p.classSessionColour;
        s.duration = p.durationMinutes;
        s.language = p.languageKey;
        s.levelCode = p.levelCode;
        s.teachingSpaceSlug = p.teachingSpaceSlug.trimmed();
        out.append(s);
    }
    return out;
}

QList<TeachingSpace>
InstitutionTimetableController::dedupeTeachingSpaces(const QList<TeachingSpace>& s) {
    return dedupe(s);
}

QList<ClassSession>
InstitutionTimetableController::dedupeClassSessions(const QList<ClassSession>& s) {
    return dedupe(s);
}

// Order does not matter, as profiles are paired by id. Their content is compared as dumped JSON,
// so a field counts as a difference only if toJson() writes it.
bool InstitutionTimetableController::sameProfiles(const QList<TimetableProfile>& a,
                                                  const QList<TimetableProfile>& b) {
    if (a.size() != b.size())
        return false;
    for (const TimetableProfile& old : a) {
        const auto match = std::find_if(b.begin(), b.end(), [&](const TimetableProfile& p) {
            return p.profileId == old.profileId;
        });
        if (match == b.end() || match->toJson().dump() != old.toJson().dump())
            return false;
    }
    return true;
}

bool InstitutionTimetableController::sameTeachingSpaces(const QList<TeachingSpace>& a,
                                                        const QList<TeachingSpace>& b) {
    return sameBySlug(a, b, [](const TeachingSpace& x, const TeachingSpace& y) {
        return x.name == y.name && x.capacity == y.capacity && x.colour == y.colour &&
               x.therapistSlug == y.therapistSlug;
    });
}

bool InstitutionTimetableController::sameClassSessions(const QList<ClassSession>& a,
                                                       const QList<ClassSession>& b) {
    return sameBySlug(a, b, [](const ClassSession& x, const ClassSession& y) {
        return x.name == y.name && x.code == y.code && x.colour == y.colour &&
               x.duration == y.duration && x.language == y.language && x.levelCode == y.levelCode &&
               x.teachingSpaceSlug == y.teachingSpaceSlug;
    });
}

// Makes the active space one that is listed, trying in turn the present choice, the space of the
// active profile and the first space. It has to run after each state change that may alter the
// list of spaces, and it notifies the listeners again only if it has something to set or clear.
void InstitutionTimetableController::ensureActiveTeachingSpaceSelection() {
    const QList<TeachingSpace> spaces = state_.dedupedTeachingSpaces();
    if (spaces.isEmpty()) {
        InstitutionTimetableState::Changes c;
        c.clearActiveTeachingSpaceSlug = true;
        update(c);
        return;
    }
    const QString active = state_.activeTeachingSpaceSlug.value_or(QString()).trimmed();
    const auto listed = [&](const QString& slug, bool trim) {
        return std::any_of(spaces.begin(), spaces.end(), [&](const TeachingSpace& s) {
            return (trim ? s.slug.trimmed() : s.slug) == slug;
        });
    };
    if (!active.isEmpty() && listed(active, true))
        return;
    const std::optional<TimetableProfile> profile = state_.activeProfile();
    QString slug = profile ? profile->teachingSpaceSlug.trimmed() : QString();
    // A profile without a space ends up here too: its slug is empty, and the deduped list holds no
    // blank slugs.
    if (!profile || !listed(slug, false))
        slug = spaces.first().slug.trimmed();
    InstitutionTimetableState::Changes c;
    c.activeTeachingSpaceSlug = slug;
    update(c);
}

QCoro::Task<void> InstitutionTimetableController::loadInitial() {
    auto self = shared_from_this();
    // The lambda holds its own shared pointer, so the controller outlives the load even if the
    // caller lets go of it.
    std::function<QCoro::Task<void>()> start = [self] { return self->loadInitialNow(); };
    auto shared = initialLoad_.run(std::move(start));
    co_await std::move(shared);
}

// Works in two stages: the cached rows are published first, so there is something to show, then
// the repository's are merged over them. Each stage checks mounted_ and generation_ after its
// awaits, as an edit or dispose() may have come in between. Failures are logged and do not reach
// the caller.
QCoro::Task<void> InstitutionTimetableController::loadInitialNow() {
    auto self = shared_from_this();
    if (loadingInitial_ || loadedOnce_)
        co_return;
    const int generation = generation_;
    loadingInitial_ = true;
    {
        InstitutionTimetableState::Changes c;
        c.loading = true;
        update(c);
    }
    const QString f = franchiseId_;
    try {
        auto readProfiles = repository_->loadCachedProfiles(f);
        // All four cached reads finish before anything is published, so listeners do not see
        // profiles without their spaces and sessions. If one fails, the whole load ends in the
        // catch below.
        const QList<TimetableProfile> cached = co_await std::move(readProfiles);
        auto readActive = repository_->loadCachedActiveProfileId(f);
        const std::optional<QString> cachedActive = co_await std::move(readActive);
        auto readSpaces = repository_->loadCachedTeachingSpaces(f);
        const QList<TeachingSpace> cachedSpaces = co_await std::move(readSpaces);
        auto readSessions = repository_->loadCachedClassSessions(f);
        const QList<ClassSession> cachedSessions = co_await std::move(readSessions);
        if (mounted_ && generation == generation_) {
            InstitutionTimetableState::Changes c;
            c.profiles = cached;
            c.activeProfileId = cachedActive ? cachedActive
                                : cached.isEmpty()
                                    ? std::nullopt
                                    : std::optional<QString>(cached.first().profileId);
            // The cached spaces come second and so win over those derived from profiles. With s1
            // from a profile and s1, s2 from the cache, the result is the cached s1 followed by
            // s2.
            c.teachingSpaces = dedupe(joined(teachingSpacesFromProfiles(cached), cachedSpaces));
            c.classSessions = dedupe(joined(classSessionsFromProfiles(cached), cachedSessions));
            // No active id at all clears the state's.
            InstitutionTimetableState next = state_.copyWith(c);
            if (!c.activeProfileId)
                next.activeProfileId.reset();
            setState(next);
            ensureActiveTeachingSpaceSelection();
        }
        auto load = repository_->loadProfiles(f);
        const TimetableProfilesLoadResult loaded = co_await std::move(load);
        if (mounted_ && generation == generation_) {
            // Merges by id into the cached list: cached A, B and loaded B2, C give A, B2, C. A
            // cached profile that the load does not return stays, unlike in
            // refreshProfilesFromCloud, which builds its list from the loaded profiles alone.
            QList<TimetableProfile> merged = cached;
            for (const TimetableProfile& p : loaded.profiles) {
                auto it =
                    std::find_if(merged.begin(), merged.end(), [&](const TimetableProfile& m) {
                        return m.profileId == p.profileId;
                    });
                if (it != merged.end())
                    *it = p;
                else
                    merged.append(p);
            }
            // The loaded id comes first, then the one in the state, then the first profile, so the
            // id stays empty only if none of these gives one.
            std::optional<QString> active = loaded.activeProfileId;
            if (!active)
                active = state_.activeProfileId;
            if (!active && !merged.isEmpty())
                active = merged.first().profileId;
            InstitutionTimetableState next = state_;
            next.profiles = merged;
            next.activeProfileId = active;
            setState(next);

            // QCoro tasks start when they are called, so the three reads overlap and the awaits
            // below only collect their results.
            auto therapistsTask = therapistsOrNone(repository_->loadTherapists(f));
            auto spacesTask = repository_->loadTeachingSpaces(f);
            auto sessionsTask = repository_->loadClassSessions(f);
            const QList<TimetableTherapist> therapists = co_await std::move(therapistsTask);
            const QList<TeachingSpace> spaces = co_await std::move(spacesTask);
            const QList<ClassSession> sessions = co_await std::move(sessionsTask);
            // Checked again because three more awaits have passed since the last check. An edit
            // made during them must not be overwritten by lists read before it.
            if (mounted_ && generation == generation_) {
                InstitutionTimetableState::Changes c;
                c.profiles = merged;
                c.therapists = therapists;
                c.teachingSpaces = dedupe(joined(teachingSpacesFromProfiles(merged), spaces));
                c.classSessions = dedupe(joined(classSessionsFromProfiles(merged), sessions));
                update(c);
                ensureActiveTeachingSpaceSelection();
                auto storeProfiles =
                    repository_->cacheProfiles(f, merged, state_.activeProfileId, false);
                co_await std::move(storeProfiles);
                co_await storeSpaces();
                co_await storeSessions();
                // Set only after the cache writes have succeeded. A load that failed or was
                // overtaken leaves it false, so the early return at the top does not block another
                // attempt.
                loadedOnce_ = true;
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("⚠️ timetable profiles load failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Placed after the catch so that success, failure and an overtaken load all reset it. Left
    // true, it would make both refresh methods return false from then on.
    loadingInitial_ = false;
    if (mounted_) {
        InstitutionTimetableState::Changes c;
        c.loading = false;
        update(c);
    }
}

QCoro::Task<void> InstitutionTimetableController::storeSpaces() {
    // Writes the list as it stands in the state, so it must be called after the update it is meant
    // to save.
    auto write = repository_->cacheTeachingSpaces(franchiseId_, state_.teachingSpaces);
    co_await std::move(write);
}

QCoro::Task<void> InstitutionTimetableController::storeSessions() {
    auto write = repository_->cacheClassSessions(franchiseId_, state_.classSessions);
    co_await std::move(write);
}

// Returns true only if the profiles or the active id changed and were cached. A call during the
// initial load or another profile refresh returns false at once without waiting for it.
QCoro::Task<bool> InstitutionTimetableController::refreshProfilesFromCloud() {
    auto self = shared_from_this();
    if (loadingInitial_ || refreshingProfiles_)
        co_return false;
    refreshingProfiles_ = true;
    const int generation = generation_;
    bool changed = false;
    try {
        // Pending saves are replayed before the load, so that the rows read back can include them.
        // If the replay throws, the load is skipped and the state stays as it was.
        auto replay = repository_->syncPendingProfiles(franchiseId_);
        co_await std::move(replay);
        auto load = repository_->loadProfiles(franchiseId_);
        const TimetableProfilesLoadResult loaded = co_await std::move(load);
        // Profiles missing from this answer are removed from the state, so only one that came from
        // the server may be used.
        if (mounted_ && generation == generation_ && loaded.fromServer) {
            QList<TimetableProfile> profiles;
            for (const TimetableProfile& p : loaded.profiles) {
                auto it =
                    std::find_if(profiles.begin(), profiles.end(), [&](const TimetableProfile& m) {
                        return m.profileId == p.profileId;
                    });
                if (it != profiles.end())
                    *it = p;
                else
                    profiles.append(p);
            }
            const std::optional<QString> current = state_.activeProfileId;
            std::optional<QString> active = current;
            const bool currentListed = current && std::any_of(profiles.begin(), profiles.end(),
                                                              [&](const TimetableProfile& p) {
                                                                  return p.profileId == *current;
                                                              });
            // The user's choice is kept while it is still listed. If p1 is active and the server
            // lists p2 and p3 with p2 active, p2 takes over; if the server names none, p1 stays as
            // the id and activeProfile() falls back to the first profile.
            if (!currentListed)
                active = loaded.activeProfileId ? loaded.activeProfileId : current;
            // An unchanged answer causes no notification and no cache write.
            if (!(sameProfiles(state_.profiles, profiles) && active == current)) {
                InstitutionTimetableState next = state_;
                next.profiles = profiles;
                next.activeProfileId = active;
                // What the state already holds comes second and wins, so the profiles only add
                // spaces and sessions whose slugs are not known yet.
                next.teachingSpaces =
                    dedupe(joined(teachingSpacesFromProfiles(profiles), state_.teachingSpaces));
                next.classSessions =
                    dedupe(joined(classSessionsFromProfiles(profiles), state_.classSessions));
                setState(next);
                ensureActiveTeachingSpaceSelection();
                auto write = repository_->cacheProfiles(franchiseId_, profiles,
                                                        state_.activeProfileId, false);
                co_await std::move(write);
                changed = true;
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("⚠️ timetable profile refresh failed: ") +
                 logErrorText(std::current_exception()));
        changed = false;
    }
    refreshingProfiles_ = false;
    co_return changed;
}

// Replaces both lists with the loaded ones instead of joining them to those in the state, so an
// entry missing from the answer disappears. It has its own busy flag and can therefore overlap
// with a profile refresh.
QCoro::Task<bool> InstitutionTimetableController::refreshTeachingSpacesAndSessionsFromCloud() {
    auto self = shared_from_this();
    if (loadingInitial_ || refreshingSpaces_)
        co_return false;
    refreshingSpaces_ = true;
    const int generation = generation_;
    bool changed = false;
    try {
        auto spacesTask = repository_->loadTeachingSpacesFromCorvanta(franchiseId_);
        auto sessionsTask = repository_->loadClassSessionsFromCorvanta(franchiseId_);
        // Both lists are awaited before the state is touched, so if either read fails, neither
        // list changes.
        const QList<TeachingSpace> spaces = dedupe(co_await std::move(spacesTask));
        const QList<ClassSession> sessions = dedupe(co_await std::move(sessionsTask));
        if (mounted_ && generation == generation_ &&
            !(sameTeachingSpaces(state_.teachingSpaces, spaces) &&
              sameClassSessions(state_.classSessions, sessions))) {
            InstitutionTimetableState::Changes c;
            c.teachingSpaces = spaces;
            c.classSessions = sessions;
            update(c);
            ensureActiveTeachingSpaceSelection();
            co_await storeSpaces();
            co_await storeSessions();
            changed = true;
        }
    } catch (...) {
        debugLog(QStringLiteral("⚠️ timetable teaching-space refresh failed: ") +
                 logErrorText(std::current_exception()));
        changed = false;
    }
    refreshingSpaces_ = false;
    co_return changed;
}

// Shows the profile as active before it is stored, then replaces that copy with the one the
// repository returns. Errors from the repository are not caught here and reach the caller.
QCoro::Task<TimetableProfile>
InstitutionTimetableController::saveRosterTime(TimetableProfile profile) {
    auto self = shared_from_this();
    // Raises the counter and keeps the new value, so this save both overtakes running loads and
    // can tell whether a later edit has overtaken it.
    const int generation = ++generation_;
    const QString trimmed = profile.profileId.trimmed();
    // A profile without an id gets one from the clock: at 1700000000000 ms it becomes
    // "profile_1700000000000". The same id is used for the state, the activation and the save.
    const QString id =
        trimmed.isEmpty() ? QStringLiteral("profile_") + QString::number(clockMs_()) : trimmed;
    TimetableProfile copy = profile;
    copy.profileId = id;
    {
        InstitutionTimetableState next = state_;
        // Removing and appending moves an existing profile to the end: saving B in A, B, C gives
        // A, C, B.
        next.profiles = withoutId(state_.profiles, id);
        next.profiles.append(copy);
        next.activeProfileId = id;
        next.activeTeachingSpaceSlug = copy.teachingSpaceSlug.trimmed();
        setState(next);
    }
    auto activate = repository_->setActiveProfile(franchiseId_, id);
    co_await std::move(activate);
    auto save = repository_->saveRosterTime(franchiseId_, copy, id);
    const TimetableProfile stored = co_await std::move(save);
    // If a later edit came in, the state is left to it, but the caller still receives the stored
    // profile.
    if (mounted_ && generation == generation_) {
        InstitutionTimetableState next = state_;
        next.profiles = withoutId(state_.profiles, id);
        next.profiles.append(stored);
        next.teachingSpaces =
            dedupe(joined(teachingSpacesFromProfiles(next.profiles), state_.teachingSpaces));
        next.classSessions =
            dedupe(joined(classSessionsFromProfiles(next.profiles), state_.classSessions));
        setState(next);
        co_await storeSpaces();
        co_await storeSessions();
    }
    co_return stored;
}

// The choice takes effect in the state at once. A failed write is only logged, so the selection
// stays and the caller gets the profile back either way.
QCoro::Task<TimetableProfile>
InstitutionTimetableController::activateTimetableProfile(TimetableProfile profile) {
    auto self = shared_from_this();
    ++generation_;
    InstitutionTimetableState::Changes c;
    c.activeProfileId = profile.profileId;
    c.activeTeachingSpaceSlug = profile.teachingSpaceSlug.trimmed();
    update(c);
    try {
        auto write = repository_->setActiveProfile(franchiseId_, profile.profileId);
        co_await std::move(write);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ failed to activate timetable profile: ") +
                 logErrorText(std::current_exception()));
    }
    co_return profile;
}

// Changes the selection in memory only and writes nothing to the repository. A slug that is blank
// after cleaning lifts the filter in sessionsForActiveTeachingSpace().
void InstitutionTimetableController::selectTeachingSpace(QString slug) {
    ++generation_;
    InstitutionTimetableState::Changes c;
    c.activeTeachingSpaceSlug = cleanSlug(slug);
    update(c);
}

QCoro::Task<bool> InstitutionTimetableController::hasPendingSaves() {
    auto self = shared_from_this();
    auto ask = repository_->hasPendingProfiles(franchiseId_);
    co_return co_await std::move(ask);
}

// A given slug addresses that space and is kept as its key. Without one, the slug is taken from
// the repository's answer, under the first of the listed keys that is found.
QCoro::Task<TeachingSpace>
InstitutionTimetableController::saveTeachingSpace(TeachingSpace space,
                                                  std::optional<QString> slug) {
    auto self = shared_from_this();
    ++generation_;
    const std::optional<QString> clean = slug ? std::optional(cleanSlug(*slug)) : std::nullopt;
    auto save = repository_->saveTeachingSpace(franchiseId_, space, clean);
    const Json answer = co_await std::move(save);
    const QString saved =
        clean ? *clean
              : slugFromAnswer(answer, {"teaching_space_slug", "teachingSpaceSlug", "slug"});
    auto keep = keepSavedSpace(saved, std::move(space));
    co_return co_await std::move(keep);
}

QCoro::Task<TeachingSpace> InstitutionTimetableController::keepSavedSpace(QString slug,
                                                                          TeachingSpace values) {
    // Read back as the timetable reads a listed space, with its defaults.
    values.slug = slug;
    const TeachingSpace space = affiliated::readTeachingSpace(contract::toJson(values));
    // Without a slug the space has no key to be listed under, so the state and the cache stay as
    // they are and the caller only gets the values back.
    if (!slug.isEmpty()) {
        QList<TeachingSpace> spaces = state_.teachingSpaces;
        // The old entry is removed first so that the saved space moves to the end. It also becomes
        // the active one.
        spaces.removeIf([&](const TeachingSpace& s) { return s.slug.trimmed() == slug; });
        spaces.append(space);
        InstitutionTimetableState::Changes c;
        c.teachingSpaces = dedupe(spaces);
        c.activeTeachingSpaceSlug = slug;
        update(c);
        co_await storeSpaces();
    }
    co_return space;
}

QCoro::Task<void> InstitutionTimetableController::deleteTeachingSpace(QString slug) {
    auto self = shared_from_this();
    ++generation_;
    const QString clean = cleanSlug(slug);
    auto remove = repository_->deleteTeachingSpace(franchiseId_, clean);
    co_await std::move(remove);
    // The state is copied after the await, so changes made while the delete was running are kept.
    // If the repository throws, this point is not reached and the space stays listed.
    InstitutionTimetableState next = state_;
    next.teachingSpaces.removeIf([&](const TeachingSpace& s) { return s.slug.trimmed() == clean; });
    // Only a deleted active space moves the selection, to the first one left or to none.
    if (state_.activeTeachingSpaceSlug.value_or(QString()).trimmed() == clean) {
        if (next.teachingSpaces.isEmpty())
            next.activeTeachingSpaceSlug.reset();
        else
            next.activeTeachingSpaceSlug = next.teachingSpaces.first().slug;
    }
    setState(next);
    co_await storeSpaces();
}

// Follows the same path as saveTeachingSpace, but does not change the active space.
QCoro::Task<ClassSession>
InstitutionTimetableController::saveClassSession(ClassSession session,
                                                 std::optional<QString> slug) {
    auto self = shared_from_this();
    ++generation_;
    const std::optional<QString> clean = slug ? std::optional(cleanSlug(*slug)) : std::nullopt;
    // Cleaned before it is sent and kept, because sessionsForActiveTeachingSpace() compares it
    // with the bare slug of the active space.
    session.teachingSpaceSlug = cleanSlug(session.teachingSpaceSlug);
    auto save = repository_->saveClassSession(franchiseId_, session, clean);
    const Json answer = co_await std::move(save);
    const QString saved =
        clean ? *clean : slugFromAnswer(answer, {"class_session_slug", "classSessionSlug", "slug"});
    auto keep = keepSavedSession(saved, std::move(session));
    co_return co_await std::move(keep);
}

QCoro::Task<ClassSession> InstitutionTimetableController::keepSavedSession(QString slug,
                                                                           ClassSession values) {
    values.slug = slug;
    const ClassSession session = affiliated::readClassSession(contract::toJson(values));
    QList<ClassSession> sessions = state_.classSessions;
    sessions.removeIf([&](const ClassSession& s) { return s.slug.trimmed() == slug; });
    sessions.append(session);
    InstitutionTimetableState::Changes c;
    // With a blank slug, dedupe drops the session just appended, so it is returned to the caller
    // but not listed.
    c.classSessions = dedupe(sessions);
    update(c);
    co_await storeSessions();
    co_return session;
}

QCoro::Task<void> InstitutionTimetableController::deleteClassSession(QString slug) {
    auto self = shared_from_this();
    // Raised before the request, so that a load already under way cannot bring the deleted session
    // back.
    ++generation_;
    const QString clean = cleanSlug(slug);
    auto remove = repository_->deleteClassSession(franchiseId_, clean);
    co_await std::move(remove);
    QList<ClassSession> sessions = state_.classSessions;
    sessions.removeIf([&](const ClassSession& s) { return s.slug.trimmed() == clean; });
    InstitutionTimetableState::Changes c;
    c.classSessions = sessions;
    update(c);
    co_await storeSessions();
}

} // namespace tessaly::institution
