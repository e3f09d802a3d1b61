/*
 * Runs the parent profile's requests one at a time and tells listeners when the state changes. The
 * controller is a thin shell: load, avatar and createFamily hand a shared state to coroutines,
 * which hold their own reference and never touch the controller directly. Each operation checks
 * the busy and disposed flags, calls begin, awaits the repository, stores a result or an error,
 * and calls finish. Because begin clears the last error and finish always follows it, listeners
 * see a start and an end for each request. Disposing silences the signals but does not free a
 * state still in use.
 */
#include "app/features/family_profile/parent_profile_controller.h"

#include "app/api/path_segment.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QPointer>

namespace tessaly::family {

// Shared by the controller and its running coroutines, so a request that ends after the controller
// is destroyed still has valid memory to write to.
struct ParentProfileController::State {
    std::optional<FamilySummary> family;
    std::optional<Json> profile;
    std::optional<QString> error;
    bool busy = false;
    bool disposed = false;
    std::shared_ptr<FamilyRepository> repository;
    // A QPointer becomes null when the controller is destroyed, so notify cannot reach a dead
    // object.
    QPointer<ParentProfileController> owner;

    // The one place that emits the signal, which is why checking disposed here silences
    // everything.
    void notify() const {
        if (!disposed && owner)
            Q_EMIT owner->changed();
    }
    void begin() {
        busy = true;
        error.reset();
        notify();
    }
    void finish() {
        busy = false;
        notify();
    }
};

namespace {

using ProfileState = std::shared_ptr<ParentProfileController::State>;

void logProfileFailure(const char* what) {
    debugLog(QStringLiteral("[parent_profile] ") + QString::fromLatin1(what) +
             QStringLiteral(" failed: ") + logErrorText(std::current_exception()));
}

// Takes the state by value: the coroutine's own copy keeps it alive across each co_await.
QCoro::Task<void> runProfileLoad(ProfileState s) {
    if (s->busy || s->disposed)
        co_return;
    s->begin();
    // Both land together: a failure on the way leaves the family and the profile as they were.
    std::optional<FamilySummary> family = s->family;
    std::optional<Json> profile = s->profile;
    bool failed = false;
    try {
        if (!family) {
            auto list = s->repository->families();
            const FamilyPage<FamilySummary> page = co_await std::move(list);
            // The first family of the page is used. An empty page is no failure: the load ends
            // without a family, a request for its profile or an error.
            if (!page.items.isEmpty())
                family = page.items.first();
        }
        if (family) {
            auto read = s->repository->request(ParentProfileController::profilePath(family->id));
            profile = co_await std::move(read);
        }
    } catch (...) {
        logProfileFailure("load");
        failed = true;
    }
    if (failed) {
        s->error = ParentProfileController::kLoadFailed;
    } else {
        // Reached only when each needed request succeeded. Had the family been found but its
        // profile read failed, the found family would be dropped and looked up again by the next
        // load.
        s->family = std::move(family);
        s->profile = std::move(profile);
    }
    s->finish();
}

QCoro::Task<bool> runProfileAvatar(ProfileState s, QString id) {
    // These checks come before begin, so a refused call emits nothing and leaves the last error in
    // place.
    if (s->busy || s->disposed || !s->family || !ParentProfileController::avatarIds().contains(id))
        co_return false;
    s->begin();
    const Json body{{"avatar", json::toStd(id)}};
    bool saved = false;
    try {
        auto post = s->repository->request(ParentProfileController::profilePath(s->family->id),
                                           std::nullopt, body);
        const Json answer = co_await std::move(post);
        // The answer may hold only some keys: {avatar: luna} laid over {avatar: zovu, parentId: P}
        // keeps the parentId. A profile that is absent or no object starts as an empty one.
        Json merged = s->profile && s->profile->is_object() ? *s->profile : Json::object();
        for (auto it = answer.begin(); it != answer.end(); ++it)
            merged[it.key()] = it.value();
        s->profile = std::move(merged);
        saved = true;
    } catch (...) {
        logProfileFailure("avatar");
        s->error = ParentProfileController::kSaveFailed;
    }
    s->finish();
    co_return saved;
}

QCoro::Task<void> runProfileCreate(ProfileState s) {
    if (s->busy || s->disposed)
        co_return;
    s->begin();
    try {
        auto create = s->repository->create();
        FamilySummary family = co_await std::move(create);
        s->family = std::move(family);
    } catch (...) {
        logProfileFailure("create family");
        s->error = ParentProfileController::kCreateFailed;
    }
    // Must come before the load below, which returns at once while busy is set.
    s->finish();
    // Stopping here after a failed create keeps its error visible, since the load's begin would
    // clear it.
    if (!s->family)
        co_return;
    auto load = runProfileLoad(s);
    co_await std::move(load);
}

} // namespace

const QStringList& ParentProfileController::avatarIds() {
    static const QStringList ids{QStringLiteral("zovu"),  QStringLiteral("orbit"),
                                 QStringLiteral("luna"),  QStringLiteral("comet"),
                                 QStringLiteral("cosmo"), QStringLiteral("pixel")};
    return ids;
}

QString ParentProfileController::avatarOf(const std::optional<Json>& profile) {
    if (profile) {
        const Json& avatar = json::member(*profile, "avatar");
        if (avatar.is_string()) {
            const QString id = json::toQString(avatar);
            if (avatarIds().contains(id))
                return id;
        }
    }
    // The fallback is the first entry, so reordering the list also changes the default avatar.
    return avatarIds().first();
}

std::optional<QString> ParentProfileController::parentIdOf(const std::optional<Json>& profile) {
    if (!profile)
        return std::nullopt;
    const Json& id = json::member(*profile, "parentId");
    if (!id.is_string() || id.get<std::string>().empty())
        return std::nullopt;
    return json::toQString(id);
}

QString ParentProfileController::profilePath(const QString& familyId) {
    return u'/' + api::pathSegment(familyId) + QStringLiteral("/parent-profile");
}

ParentProfileController::ParentProfileController(std::optional<FamilySummary> family,
                                                 FamilyRepositoryOptions repository,
                                                 QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->family = std::move(family);
    state_->repository = std::make_shared<FamilyRepository>(std::move(repository));
    state_->owner = this;
}

ParentProfileController::~ParentProfileController() {
    dispose();
}

const std::optional<FamilySummary>& ParentProfileController::family() const {
    return state_->family;
}
const std::optional<Json>& ParentProfileController::profile() const {
    return state_->profile;
}
const std::optional<QString>& ParentProfileController::error() const {
    return state_->error;
}
bool ParentProfileController::busy() const {
    return state_->busy;
}
bool ParentProfileController::disposed() const {
    return state_->disposed;
}

QCoro::Task<void> ParentProfileController::load() {
    // Passes the state rather than this, so the task can outlive the controller.
    return runProfileLoad(state_);
}

QCoro::Task<bool> ParentProfileController::avatar(QString id) {
    return runProfileAvatar(state_, std::move(id));
}

QCoro::Task<void> ParentProfileController::createFamily() {
    return runProfileCreate(state_);
}

void ParentProfileController::emitChanged() {
    state_->notify();
}

void ParentProfileController::dispose() {
    if (state_->disposed)
        return;
    // Set before the client closes, so a request that ends because of the closing can no longer
    // notify. The early return above makes a second call harmless, which the destructor relies on
    // after an explicit dispose.
    state_->disposed = true;
    state_->repository->close();
    state_->owner = nullptr;
}

} // namespace tessaly::family
