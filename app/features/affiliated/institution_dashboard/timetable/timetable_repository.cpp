/*
 * Loads and saves a centre's timetable profiles, teaching spaces and class sessions through the
 * backend API, with a copy in the preferences to fall back on. The public methods copy or use a
 * shared core that holds the dependencies and the owner, the first scope seen, whose encoded name
 * starts the preference keys. Loading, saving and syncing profiles run through one queue per scope
 * and centre, so their read, send and write steps do not mix. A saved profile is first written to
 * a pending list, then sent, and leaves that list once the server has answered; until then it
 * overrides the server's version on loading. Spaces and sessions have no pending list: their saves
 * and deletes go straight to the server, and a failure reaches the caller.
 */
#include "app/features/affiliated/institution_dashboard/timetable/timetable_repository.h"

#include "app/api/api_errors.h"
#include "app/api/node_backend_api.h"
#include "app/api/path_segment.h"
#include "app/app_contract/contract_dtos.h"
#include "app/core/preferences.h"
#include "app/sync/serial_work.h"

#include <QHash>
#include <QUrl>
#include <stdexcept>

namespace tessaly::institution {

namespace {

using Profiles = QList<TimetableProfile>;

// Shared by every repository of the run, by scope and centre.
QHash<QString, std::shared_ptr<sync::SerialWork>>& queues() {
    // Built on first use and kept until the program ends. Nothing here removes an entry, so a
    // queue outlives the repository that first asked for it and a later repository for the same
    // scope and centre joins it.
    static QHash<QString, std::shared_ptr<sync::SerialWork>> queues;
    return queues;
}

// A request that did not get through or was refused; a request that could not be made (an id
// that names no path segment) is not one.
bool isRequestFailure(const std::exception_ptr& error) {
    // The handler for an unmakeable request stands first, so that it answers false even where that
    // exception is also a kind of ApiException. Callers fall back to local data on true and
    // rethrow on false.
    try {
        std::rethrow_exception(error);
    } catch (const api::InvalidRequestException&) {
        return false;
    } catch (const api::ApiException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Puts a profile under its id: in place when the id is there, else at the end.
void put(Profiles& list, const TimetableProfile& profile) {
    // Keeps the list's order for a known id: putting a new B into [A, B, C] gives [A, B, C] with B
    // replaced. Only the first match is replaced, which is enough for lists built through this
    // function alone, as they hold no id twice.
    for (TimetableProfile& p : list) {
        if (p.profileId == profile.profileId) {
            p = profile;
            return;
        }
    }
    list.append(profile);
}

Json profilesJson(const Profiles& profiles) {
    Json out = Json::array();
    for (const TimetableProfile& p : profiles)
        out.push_back(p.toJson());
    return out;
}

// None when the answer names no active profile or a blank one, so that callers can chain their own
// fallback.
std::optional<QString> activeIdOf(const Json& answer) {
    return json::readNonBlank(answer, {"activeProfileId", "active_profile_id"});
}

// A value that cannot be read as text gives an empty slug, which looksLikeTeachingSpace then
// refuses just like an absent one.
QString spaceSlugOf(const Json& item) {
    if (const Json* v = json::find(item, {"teaching_space_slug", "teachingSpaceSlug", "slug"}))
        return json::asString(*v).value_or(QString());
    return {};
}

QString sessionSlugOf(const Json& item) {
    if (const Json* v = json::find(item, {"class_session_slug", "classSessionSlug", "slug"}))
        return json::asString(*v).value_or(QString());
    return {};
}

// Tests presence, not content: a key whose value is null still counts. Callers make sure first
// that the item is an object.
bool hasAnyKey(const Json& item, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (item.contains(key))
            return true;
    }
    return false;
}

// Elements that are no objects are skipped one by one, but an exception from `read` discards the
// whole list, so a caller gets either all readable objects or nothing.
template <class T, class Read> QList<T> readList(const std::optional<QString>& text, Read read) {
    if (!text || text->isEmpty())
        return {};
    try {
        const std::optional<Json> decoded = json::parse(text->toUtf8());
        if (!decoded || !decoded->is_array())
            return {};
        QList<T> out;
        for (const Json& item : *decoded) {
            if (item.is_object())
                out.append(read(item));
        }
        return out;
    } catch (...) {
        // An unreadable entry reads as empty; the next store overwrites it.
        return {};
    }
}

} // namespace

// Held by shared pointer and copied into the coroutines, so that work still under way keeps its
// dependencies and owner when the repository itself is gone.
struct TimetableRepository::Core {
    Deps deps;
    // Empty until checkOwner first succeeds, then fixed for the life of the core. A repository
    // therefore serves one scope only; another scope needs another repository.
    std::optional<QString> owner;

    // The owner is percent-encoded so that any scope text gives a plain ASCII key part, which
    // makes the Latin-1 conversion lossless. An owner "user 7" gives "v2_user%207_"; without an
    // owner the prefix is "v2_unbound_".
    QString prefix() const {
        const QString bound = owner ? QString::fromLatin1(QUrl::toPercentEncoding(*owner, "!*'()"))
                                    : QStringLiteral("unbound");
        return QStringLiteral("v2_") + bound + u'_';
    }
    // With the owner "user 7", the suffix "timetable_active_" and the centre "c1" the key is
    // "v2_user%207_timetable_active_c1". The result depends on the owner at the moment of the
    // call, so a key built before the owner is bound differs from one built after.
    QString key(const char* suffix, const QString& f) const {
        return prefix() + QString::fromLatin1(suffix) + f;
    }
    Preferences& prefs() const { return deps.preferences(); }
};

using RepositoryCorePtr = std::shared_ptr<TimetableRepository::Core>;

namespace {

// Asks the resolver anew on each call, since the session can change between two suspensions. The
// first scope found becomes the owner; from then on a different scope throws kSessionChanged and a
// missing one kWaitingForSession. When it returns normally, the owner is set, which later steps
// rely on for their keys.
QCoro::Task<void> checkOwner(RepositoryCorePtr c) {
    auto resolve = c->deps.scopeResolver();
    const std::optional<QString> scope = co_await std::move(resolve);
    if (!scope)
        throw api::StateError(TimetableRepository::kWaitingForSession);
    if (!c->owner)
        c->owner = scope;
    if (*scope != *c->owner)
        throw api::StateError(TimetableRepository::kSessionChanged);
}

// Checks the owner right before writing, so a session change during an earlier request cannot put
// one user's data into the preferences on behalf of another. The texts are taken by value because
// the coroutine may still be suspended when the caller's own strings are gone.
QCoro::Task<void> store(RepositoryCorePtr c, QString key, QString value) {
    co_await checkOwner(c);
    auto write = c->prefs().setString(key, value);
    co_await std::move(write);
}

// Has the same owner check as store, as removing a key is a write too.
QCoro::Task<void> removeKey(RepositoryCorePtr c, QString key) {
    co_await checkOwner(c);
    auto write = c->prefs().remove(key);
    co_await std::move(write);
}

QCoro::Task<Profiles> cachedProfiles(RepositoryCorePtr c, QString f) {
    co_await checkOwner(c);
    co_return readList<TimetableProfile>(
        c->prefs().getString(c->key("timetable_profiles_", f)),
        [](const Json& item) { return TimetableProfile::fromJson(item); });
}

// A stored text of nothing but spaces counts as no selection, so callers need not test for blank
// ids.
QCoro::Task<std::optional<QString>> cachedActive(RepositoryCorePtr c, QString f) {
    co_await checkOwner(c);
    const QString text =
        c->prefs().getString(c->key("timetable_active_", f)).value_or(QString()).trimmed();
    co_return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Writes the list first, then settles the active id. With `preserve` an existing selection is left
// untouched whatever `active` says; without it, or with no selection stored, `active` is written
// trimmed, and a blank one removes the key so that cachedActive answers none.
QCoro::Task<void> cacheProfilesOf(RepositoryCorePtr c, QString f, Profiles profiles,
                                  std::optional<QString> active, bool preserve) {
    co_await checkOwner(c);
    auto write = store(c, c->key("timetable_profiles_", f),
                       QString::fromUtf8(json::dump(profilesJson(profiles))));
    co_await std::move(write);
    const QString activeKey = c->key("timetable_active_", f);
    // Tests for the key, not for a usable id: a stored blank text also counts as present here.
    if (preserve && c->prefs().containsKey(activeKey))
        co_return;
    const QString id = active.value_or(QString()).trimmed();
    if (!id.isEmpty()) {
        auto set = store(c, activeKey, id);
        co_await std::move(set);
    } else {
        auto drop = removeKey(c, activeKey);
        co_await std::move(drop);
    }
}

// Reads the profiles waiting to be sent. They are stored as an object keyed by id, but the id is
// taken from each profile itself and trimmed; blank ids are dropped, and of two entries that trim
// to the same id the later one wins.
QCoro::Task<Profiles> pendingProfiles(RepositoryCorePtr c, QString f) {
    co_await checkOwner(c);
    const std::optional<QString> text =
        c->prefs().getString(c->key("timetable_pending_profiles_", f));
    Profiles out;
    if (!text || text->isEmpty())
        co_return out;
    try {
        const std::optional<Json> decoded = json::parse(text->toUtf8());
        if (!decoded || !decoded->is_object())
            co_return out;
        for (auto it = decoded->begin(); it != decoded->end(); ++it) {
            if (!it->is_object())
                continue;
            TimetableProfile p = TimetableProfile::fromJson(*it);
            p.profileId = p.profileId.trimmed();
            if (!p.profileId.isEmpty())
                put(out, p);
        }
    } catch (...) {
        // Drops what was read so far, so that a damaged entry never yields half a list.
        out.clear();
    }
    co_return out;
}

// Replaces the whole pending entry, so callers pass the full list, not just a change. An empty
// list removes the key instead of storing an empty object.
QCoro::Task<void> storePending(RepositoryCorePtr c, QString f, Profiles pending) {
    const QString key = c->key("timetable_pending_profiles_", f);
    if (pending.isEmpty()) {
        auto drop = removeKey(c, key);
        co_await std::move(drop);
        co_return;
    }
    Json out = Json::object();
    for (const TimetableProfile& p : pending)
        out[json::toStd(p.profileId)] = p.toJson();
    auto write = store(c, key, QString::fromUtf8(json::dump(out)));
    co_await std::move(write);
}

// Records one profile in the cached list without touching the others. It is removed and appended,
// so it moves to the end: updating A in [A, B, C] gives [B, C, A].
QCoro::Task<void> cacheProfileUpdate(RepositoryCorePtr c, QString f, TimetableProfile profile,
                                     std::optional<QString> active) {
    auto read = cachedProfiles(c, f);
    Profiles cached = co_await std::move(read);
    cached.removeIf([&](const TimetableProfile& p) { return p.profileId == profile.profileId; });
    cached.append(profile);
    auto readActive = cachedActive(c, f);
    const std::optional<QString> current = co_await std::move(readActive);
    // The selection already stored goes before the id passed in, so saving or syncing a profile
    // does not switch the active one. The passed id is used only when nothing is selected yet.
    auto write = cacheProfilesOf(c, f, cached, current ? current : active, true);
    co_await std::move(write);
}

// The profile as sent: its own fields, not active, for the centre.
QCoro::Task<QPair<TimetableProfile, QString>> sendProfile(RepositoryCorePtr c, QString f,
                                                          TimetableProfile profile) {
    Json body = profile.toJson();
    // Overrides whatever toJson wrote, so sending a profile never asks the server to activate it.
    body["active"] = false;
    auto request = c->deps.api->putTimetableProfile(f, std::move(body), profile.profileId);
    const Json answer = co_await std::move(request);
    // The server's item replaces the sent profile when the answer holds one as an object; any
    // other answer counts as success too, and the profile is then kept as it was sent.
    TimetableProfile stored = profile;
    if (answer.is_object() && answer.contains("item") && answer["item"].is_object())
        stored = TimetableProfile::fromJson(answer["item"]);
    // When the answer names no active profile, the stored profile's own id is proposed;
    // cacheProfileUpdate uses it only if there is no selection yet.
    const QString active = activeIdOf(answer).value_or(stored.profileId);
    co_return qMakePair(stored, active);
}

// Runs `task` in the queue of the current owner and centre and passes on its result. Work given to
// it calls the functions ending in Now; going through the public methods would queue a second job
// that waits behind the one waiting for it.
template <class T, class Task> QCoro::Task<T> ordered(RepositoryCorePtr c, QString f, Task task) {
    // Must come before the key is built, because the prefix needs a bound owner. Otherwise the
    // first call would land in the "unbound" queue and later ones in another, and the two would
    // not wait for each other.
    co_await checkOwner(c);
    const QString key = c->prefix() + f;
    // A reference into the hash, which another insertion may move. It is used only up to the call
    // of `run`, with no suspension in between.
    std::shared_ptr<sync::SerialWork>& queue = queues()[key];
    if (!queue)
        queue = std::make_shared<sync::SerialWork>();
    auto job = queue->run([c, task]() -> QCoro::Task<T> {
        // The job may have waited behind others for some time, so the owner is checked again
        // before it starts.
        co_await checkOwner(c);
        if constexpr (std::is_void_v<T>) {
            co_await task();
            co_await checkOwner(c);
        } else {
            T result = co_await task();
            // Checked once more after the work, so a result obtained while the session changed is
            // thrown away rather than handed to the new session's screen.
            co_await checkOwner(c);
            co_return result;
        }
    });
    co_return co_await std::move(job);
}

// Merges three sources: the server's list, the pending profiles laid over it and, when the request
// fails, the cached list alone. The cache is read before the request, so the fallback is at hand
// by then.
QCoro::Task<TimetableProfilesLoadResult> loadProfilesNow(RepositoryCorePtr c, QString f) {
    auto readCached = cachedProfiles(c, f);
    const Profiles cached = co_await std::move(readCached);
    auto readActive = cachedActive(c, f);
    const std::optional<QString> cachedId = co_await std::move(readActive);
    Json bundle;
    bool reached = true;
    try {
        auto request = c->deps.api->getTimetableProfilesBundle(f);
        bundle = co_await std::move(request);
    } catch (...) {
        // Only request failures lead to the cached copy; a wrong session or a programming error
        // goes on to the caller.
        if (!isRequestFailure(std::current_exception()))
            throw;
        reached = false;
    }
    TimetableProfilesLoadResult result;
    if (!reached) {
        result.profiles = cached;
        result.activeProfileId = cachedId;
        // Without a stored selection the first cached profile is taken. With an empty cache the
        // active id stays none.
        if (!result.activeProfileId && !cached.isEmpty())
            result.activeProfileId = cached.first().profileId;
        co_return result;
    }
    Profiles merged;
    if (bundle.is_object() && bundle.contains("items") && bundle["items"].is_array()) {
        for (const Json& item : bundle["items"]) {
            if (item.is_object())
                put(merged, TimetableProfile::fromJson(item));
        }
    }
    auto readPending = pendingProfiles(c, f);
    const Profiles pending = co_await std::move(readPending);
    // Pending profiles go in last so that edits not yet sent win over the server's older version:
    // server [A, B] with a pending B and C gives [A, B, C], where B and C are the local ones.
    for (const TimetableProfile& p : pending)
        put(merged, p);
    const auto has = [&](const QString& id) {
        return std::any_of(merged.begin(), merged.end(),
                           [&](const TimetableProfile& p) { return p.profileId == id; });
    };
    // The stored selection counts only while a merged profile has that id. Next come the id named
    // by the server and then the first profile. With "p9" stored, profiles p1 and p2 and no id
    // from the server, the result is p1.
    if (cachedId && has(*cachedId))
        result.activeProfileId = cachedId;
    else if (const std::optional<QString> fromBundle = activeIdOf(bundle))
        result.activeProfileId = fromBundle->trimmed();
    else if (!merged.isEmpty())
        result.activeProfileId = merged.first().profileId;
    auto write = cacheProfilesOf(c, f, merged, result.activeProfileId, true);
    co_await std::move(write);
    result.profiles = merged;
    // Set on this path only, which is how a caller can tell a server answer from the cached
    // fallback.
    result.fromServer = true;
    co_return result;
}

// Sends the pending profiles one after another. One that fails stays in `remaining` and the loop
// goes on, so a single refusal does not hold up the rest: of A, B and C with B refused, only B is
// stored as pending afterwards.
QCoro::Task<void> syncPendingNow(RepositoryCorePtr c, QString f) {
    auto read = pendingProfiles(c, f);
    const Profiles pending = co_await std::move(read);
    if (pending.isEmpty())
        co_return;
    Profiles remaining = pending;
    for (const TimetableProfile& profile : pending) {
        // Asked before each profile, so that no further one is sent under another user's session.
        // Leaving the loop does not skip the owner check: the write below makes it again and
        // throws while the scope still differs.
        auto resolve = c->deps.scopeResolver();
        const std::optional<QString> scope = co_await std::move(resolve);
        if (scope != c->owner)
            break;
        std::optional<QPair<TimetableProfile, QString>> sent;
        try {
            auto send = sendProfile(c, f, profile);
            sent = co_await std::move(send);
        } catch (...) {
            if (!isRequestFailure(std::current_exception()))
                throw;
        }
        if (!sent)
            continue;
        auto record = cacheProfileUpdate(c, f, sent->first, sent->second);
        co_await std::move(record);
        // Removed by the id it was sent with, because the server's item may carry another.
        remaining.removeIf(
            [&](const TimetableProfile& p) { return p.profileId == profile.profileId; });
    }
    auto write = storePending(c, f, remaining);
    co_await std::move(write);
}

// Takes the id as an argument and puts it over the one in the profile. It returns the server's
// version when the profile was sent and the local copy when the request failed, so to the caller a
// save without connection looks like any other; the pending list tells the difference.
QCoro::Task<TimetableProfile> saveNow(RepositoryCorePtr c, QString f, TimetableProfile profile,
                                      QString profileId) {
    TimetableProfile copy = profile;
    copy.profileId = profileId;
    // Written to the pending list before the request, so that the edit survives if the program
    // ends or an exception leaves this function while sending. The next sync then finds it.
    auto readAhead = pendingProfiles(c, f);
    Profiles pending = co_await std::move(readAhead);
    put(pending, copy);
    auto writeAhead = storePending(c, f, pending);
    co_await std::move(writeAhead);
    std::optional<QPair<TimetableProfile, QString>> sent;
    try {
        auto send = sendProfile(c, f, copy);
        sent = co_await std::move(send);
    } catch (...) {
        if (!isRequestFailure(std::current_exception()))
            throw;
    }
    if (!sent) {
        // The local copy also enters the cached list, so a load without connection shows the edit.
        auto record = cacheProfileUpdate(c, f, copy, copy.profileId);
        co_await std::move(record);
        auto readAgain = pendingProfiles(c, f);
        Profiles again = co_await std::move(readAgain);
        put(again, copy);
        auto write = storePending(c, f, again);
        co_await std::move(write);
        co_return copy;
    }
    const TimetableProfile stored = sent->first;
    // The cache is updated before the pending entry goes. In the opposite order, an interruption
    // between the two would leave the new version in neither place.
    auto record = cacheProfileUpdate(c, f, stored, sent->second);
    co_await std::move(record);
    // Read again instead of reusing the list from before the request, so that the write starts
    // from what is stored now.
    auto readAgain = pendingProfiles(c, f);
    Profiles again = co_await std::move(readAgain);
    again.removeIf([&](const TimetableProfile& p) { return p.profileId == stored.profileId; });
    auto write = storePending(c, f, again);
    co_await std::move(write);
    co_return stored;
}

// Items that do not look like a space are left out silently, so the result can be shorter than the
// server's list.
QList<TeachingSpace> spacesOf(const Json& items) {
    QList<TeachingSpace> out;
    for (const Json& item : items) {
        if (TimetableRepository::looksLikeTeachingSpace(item))
            out.append(affiliated::readTeachingSpace(item));
    }
    return out;
}

QList<ClassSession> sessionsOf(const Json& items) {
    QList<ClassSession> out;
    for (const Json& item : items) {
        if (TimetableRepository::looksLikeClassSession(item))
            out.append(affiliated::readClassSession(item));
    }
    return out;
}

// The centre's list from the server, cached for next time; the cached list when the server
// cannot be reached. A blank centre is neither read from nor written to the cache.
template <class T, class Cached, class Fetch, class Store>
QCoro::Task<QList<T>> serverListOrCache(QString f, Cached cached, Fetch fetch,
                                        QList<T> (*parse)(const Json&), Store store) {
    QList<T> kept;
    if (!f.isEmpty()) {
        // Read before the request, so the fallback is ready; the read also checks the owner, so
        // without a session it throws before anything is sent.
        auto read = cached();
        kept = co_await std::move(read);
    }
    QList<T> fresh;
    try {
        auto request = fetch();
        fresh = parse(co_await std::move(request));
    } catch (...) {
        // Errors other than request failures, such as those thrown by `parse`, are passed on
        // instead of being hidden behind an old list.
        if (!isRequestFailure(std::current_exception()))
            throw;
        co_return kept;
    }
    // An empty list from the server is an answer, not a failure: it replaces the cached one and is
    // returned as empty.
    if (!f.isEmpty()) {
        auto write = store(fresh);
        co_await std::move(write);
    }
    co_return fresh;
}

using CentreItem = api::NodeBackendApi::CentreItem;

// One way for both kinds: the gateway names the item by its path, so the body has no slug.
QCoro::Task<Json> sendCentreItem(RepositoryCorePtr c, CentreItem item, QString f, Json body,
                                 std::optional<QString> slug) {
    co_await checkOwner(c);
    body.erase("slug");
    auto request = c->deps.api->saveCentreItem(item, f, std::move(slug), std::move(body));
    const Json answer = co_await std::move(request);
    // An answer of another type becomes an empty object, so callers can look up keys without
    // testing the type first.
    co_return answer.is_object() ? answer : Json::object();
}

// Like sendCentreItem it leaves the cached lists alone; a deleted item stays in the cache until a
// list without it is stored.
QCoro::Task<Json> removeCentreItem(RepositoryCorePtr c, CentreItem item, QString f, QString slug) {
    co_await checkOwner(c);
    auto request = c->deps.api->deleteCentreItem(item, slug, f);
    const Json answer = co_await std::move(request);
    co_return answer.is_object() ? answer : Json::object();
}

} // namespace

TimetableRepository::TimetableRepository(Deps deps) : core_(std::make_shared<Core>()) {
    // Checked once here because the other methods call the dependencies without testing them.
    if (!deps.api || !deps.scopeResolver || !deps.preferences)
        throw std::invalid_argument("TimetableRepository needs every dependency");
    core_->deps = std::move(deps);
}

QString TimetableRepository::prefix() const {
    return core_->prefix();
}

// Needs a slug that is not blank and at least one key typical of a space, since "slug" alone could
// name anything. {"slug": "room-1", "capacity": 8} passes, {"slug": "room-1", "name": "Room 1"}
// does not, and {"teaching_space_slug": "room-1"} passes by itself.
bool TimetableRepository::looksLikeTeachingSpace(const Json& item) {
    if (!item.is_object() || spaceSlugOf(item).trimmed().isEmpty())
        return false;
    return hasAnyKey(item, {"capacity", "teachingSpaceCapacity", "colour", "teachingSpaceColour",
                            "therapist_slug", "therapistSlug", "teaching_space_slug",
                            "teachingSpaceSlug"});
}

// The same test with a session's keys. A link to a teaching space is enough beside the slug, so
// {"slug": "s1", "teaching_space_slug": "room-1"} passes here, and it passes
// looksLikeTeachingSpace as well: the tests sift a list of known kind and do not tell the kinds
// apart.
bool TimetableRepository::looksLikeClassSession(const Json& item) {
    if (!item.is_object() || sessionSlugOf(item).trimmed().isEmpty())
        return false;
    return hasAnyKey(item, {"code", "duration", "durationMinutes", "language", "languageKey",
                            "level_code", "levelCode", "teaching_space_slug", "teachingSpaceSlug",
                            "class_session_slug", "classSessionSlug"});
}

QCoro::Task<TimetableProfilesLoadResult> TimetableRepository::loadProfiles(QString f) {
    // The core is copied into the work, not `this`, so the queued job does not depend on the
    // repository staying alive.
    const RepositoryCorePtr c = core_;
    return ordered<TimetableProfilesLoadResult>(c, f, [c, f] { return loadProfilesNow(c, f); });
}

QCoro::Task<void> TimetableRepository::syncPendingProfiles(QString f) {
    const RepositoryCorePtr c = core_;
    return ordered<void>(c, f, [c, f] { return syncPendingNow(c, f); });
}

// This is no coroutine, so a refused id throws at the call itself and not when the task is
// awaited. The profile is not yet in the pending list at that point.
QCoro::Task<TimetableProfile>
TimetableRepository::saveRosterTime(QString f, TimetableProfile profile, QString profileId) {
    // An id that names no path segment could never be sent: refused before it is kept.
    api::pathSegment(profileId);
    const RepositoryCorePtr c = core_;
    return ordered<TimetableProfile>(
        c, f, [c, f, profile, profileId] { return saveNow(c, f, profile, profileId); });
}

// Does not wait in the queue, so it can answer during a save; the profile being sent counts as
// pending then, because saveNow stores it first.
QCoro::Task<bool> TimetableRepository::hasPendingProfiles(QString f) {
    auto read = pendingProfiles(core_, f);
    const Profiles pending = co_await std::move(read);
    co_return !pending.isEmpty();
}

// Changes the selection in the preferences only and sends nothing. The id is stored even when no
// cached profile has it; the answer is then a profile built from the id alone.
QCoro::Task<TimetableProfile> TimetableRepository::setActiveProfile(QString f, QString profileId) {
    const RepositoryCorePtr c = core_;
    auto write = store(c, c->key("timetable_active_", f), profileId);
    co_await std::move(write);
    auto read = cachedProfiles(c, f);
    const Profiles cached = co_await std::move(read);
    for (const TimetableProfile& p : cached) {
        if (p.profileId == profileId)
            co_return p;
    }
    co_return TimetableProfile::fromJson(Json{{"profileId", json::str(profileId)}});
}

// With `preserveActiveSelection` false and no id given, the stored selection is removed.
QCoro::Task<void> TimetableRepository::cacheProfiles(QString f, QList<TimetableProfile> profiles,
                                                     std::optional<QString> activeProfileId,
                                                     bool preserveActiveSelection) {
    return cacheProfilesOf(core_, f, std::move(profiles), std::move(activeProfileId),
                           preserveActiveSelection);
}

QCoro::Task<QList<TimetableProfile>> TimetableRepository::loadCachedProfiles(QString f) {
    return cachedProfiles(core_, std::move(f));
}

QCoro::Task<std::optional<QString>> TimetableRepository::loadCachedActiveProfileId(QString f) {
    return cachedActive(core_, std::move(f));
}

QCoro::Task<void> TimetableRepository::cacheTeachingSpaces(QString f, QList<TeachingSpace> spaces) {
    const RepositoryCorePtr c = core_;
    // Binds the owner before the key is built below; store checks it again just before the write.
    co_await checkOwner(c);
    Json out = Json::array();
    for (const TeachingSpace& s : spaces)
        out.push_back(contract::toJson(s));
    auto write =
        store(c, c->key("timetable_teaching_spaces_", f), QString::fromUtf8(json::dump(out)));
    co_await std::move(write);
}

QCoro::Task<void> TimetableRepository::cacheClassSessions(QString f, QList<ClassSession> sessions) {
    const RepositoryCorePtr c = core_;
    co_await checkOwner(c);
    Json out = Json::array();
    for (const ClassSession& s : sessions)
        out.push_back(contract::toJson(s));
    auto write =
        store(c, c->key("timetable_class_sessions_", f), QString::fromUtf8(json::dump(out)));
    co_await std::move(write);
}

// Reads each stored object without the looksLike test that server items pass through.
QCoro::Task<QList<TeachingSpace>> TimetableRepository::loadCachedTeachingSpaces(QString f) {
    const RepositoryCorePtr c = core_;
    co_await checkOwner(c);
    co_return readList<TeachingSpace>(
        c->prefs().getString(c->key("timetable_teaching_spaces_", f)),
        [](const Json& item) { return affiliated::readTeachingSpace(item); });
}

QCoro::Task<QList<ClassSession>> TimetableRepository::loadCachedClassSessions(QString f) {
    const RepositoryCorePtr c = core_;
    co_await checkOwner(c);
    co_return readList<ClassSession>(
        c->prefs().getString(c->key("timetable_class_sessions_", f)),
        [](const Json& item) { return affiliated::readClassSession(item); });
}

// The cache steps capture `this`, so unlike the queued profile work this task needs the repository
// to live until it has finished.
QCoro::Task<QList<TeachingSpace>> TimetableRepository::loadTeachingSpaces(QString f) {
    auto load = serverListOrCache<TeachingSpace>(
        f, [this, f] { return loadCachedTeachingSpaces(f); },
        [c = core_, f] { return c->deps.api->getTeachingSpaces(f); }, &spacesOf,
        [this, f](QList<TeachingSpace> l) { return cacheTeachingSpaces(f, std::move(l)); });
    co_return co_await std::move(load);
}

QCoro::Task<QList<ClassSession>> TimetableRepository::loadClassSessions(QString f) {
    auto load = serverListOrCache<ClassSession>(
        f, [this, f] { return loadCachedClassSessions(f); },
        [c = core_, f] { return c->deps.api->getClassSessions(f); }, &sessionsOf,
        [this, f](QList<ClassSession> l) { return cacheClassSessions(f, std::move(l)); });
    co_return co_await std::move(load);
}

// Goes to the server alone: the cache is neither read nor written, and a failed request throws, so
// the caller knows that a returned list is current.
QCoro::Task<QList<TeachingSpace>> TimetableRepository::loadTeachingSpacesFromCorvanta(QString f) {
    const RepositoryCorePtr c = core_;
    co_await checkOwner(c);
    auto request = c->deps.api->getTeachingSpaces(f);
    co_return spacesOf(co_await std::move(request));
}

QCoro::Task<QList<ClassSession>> TimetableRepository::loadClassSessionsFromCorvanta(QString f) {
    const RepositoryCorePtr c = core_;
    co_await checkOwner(c);
    auto request = c->deps.api->getClassSessions(f);
    co_return sessionsOf(co_await std::move(request));
}

// Has no cached copy and no filter: each item is read as a therapist, and a failed request reaches
// the caller.
QCoro::Task<QList<TimetableTherapist>> TimetableRepository::loadTherapists(QString f) {
    const RepositoryCorePtr c = core_;
    co_await checkOwner(c);
    auto request = c->deps.api->getTherapists(f);
    const Json items = co_await std::move(request);
    QList<TimetableTherapist> out;
    for (const Json& item : items)
        out.append(TimetableTherapist::fromJson(item));
    co_return out;
}

// The slug inside `space` is dropped from the body, so the `slug` argument alone says which item
// is meant. The cached list is not updated here.
QCoro::Task<Json> TimetableRepository::saveTeachingSpace(QString f, TeachingSpace space,
                                                         std::optional<QString> slug) {
    return sendCentreItem(core_, CentreItem::teachingSpace, std::move(f), contract::toJson(space),
                          std::move(slug));
}

QCoro::Task<Json> TimetableRepository::saveClassSession(QString f, ClassSession session,
                                                        std::optional<QString> slug) {
    return sendCentreItem(core_, CentreItem::classSession, std::move(f), contract::toJson(session),
                          std::move(slug));
}

QCoro::Task<Json> TimetableRepository::deleteTeachingSpace(QString f, QString slug) {
    return removeCentreItem(core_, CentreItem::teachingSpace, std::move(f), std::move(slug));
}

QCoro::Task<Json> TimetableRepository::deleteClassSession(QString f, QString slug) {
    return removeCentreItem(core_, CentreItem::classSession, std::move(f), std::move(slug));
}

} // namespace tessaly::institution
