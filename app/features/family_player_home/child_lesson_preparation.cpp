/*
 * Fills the reward account cache for one child and turns ready once a usable account, or an
 * accepted legacy answer, is confirmed. A run takes the scope key, looks in the cache, and
 * otherwise takes the account from the start answer or the rewards service, saves it and reads it
 * back. The generation number ties each run to its moment: a new run, an invalidation and the
 * destructor all raise it, and a run with an older number fails its next owner check. Failures are
 * logged and leave the object able to run again, whereas an invalidation ends it.
 */
#include "app/features/family_player_home/child_lesson_preparation.h"

#include "app/api/path_segment.h"
#include "app/api/session_links.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/family_core/child_lesson_launch.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_player_home/child_lesson_preparation_wire.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_errors.h"
#include "app/services/scope_changes.h"

namespace tessaly::family {

using gamification::RewardAccountSnapshot;
using gamification::RewardAccountState;
using gamification::RewardAccountStore;

namespace {

// The tenant of a rewards scope key, its second element.
QString preparationTenantOf(const QString& scopeKey) {
    // The key is a JSON array: ["a","t1"] gives "t1", while ["a"], ["a",5] or text that does not
    // parse throws.
    const std::optional<Json> list = json::parse(scopeKey.toUtf8());
    if (!list || !list->is_array() || list->size() < 2 || !(*list)[1].is_string())
        throw gamification::RewardScopeError(RewardAccountStore::kScopeRequired);
    return json::toQString((*list)[1]);
}

// A state can exist and still be unusable, without a snapshot or with a scope mismatch. The legacy
// branch in steps() relies on that difference.
bool holdsUsableAccount(const std::optional<RewardAccountState>& state) {
    return state && state->snapshot && !state->scopeMismatch;
}

} // namespace

void ChildLessonPreparationOptions::takeRewardAccount(const ChildLessonLaunch& launch) {
    rewardAccount_ = launch.rewardAccount();
}

void ChildLessonPreparationWire::keepRewardAccount(ChildLessonPreparationOptions& options,
                                                   std::optional<Json> document) {
    options.rewardAccount_ = std::move(document);
}

const std::optional<Json>&
ChildLessonPreparationWire::rewardAccount(const ChildLessonPreparationOptions& options) {
    return options.rewardAccount_;
}

ChildLessonPreparation::ChildLessonPreparation(ChildLessonPreparationOptions options,
                                               QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.accounts)
        throw api::MissingLinksError(
            QStringLiteral("The lesson preparation needs the rewards account store"));
}

ChildLessonPreparation::~ChildLessonPreparation() {
    // The QPointers of a suspended run are cleared only in ~QObject, after this body, so the
    // raised generation is what tells such a run to stop if closing the client wakes it.
    ++generation_;
    closeApi();
}

void ChildLessonPreparation::start() {
    if (started_)
        return;
    started_ = true;
    // Connected before the first run, so a scope change during that run already invalidates it.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &ChildLessonPreparation::invalidate);
    async::detach(QStringLiteral("child_lesson.prepare"), run(QPointer(this)));
}

void ChildLessonPreparation::setInputs(const QString& studentId, int revision) {
    if (studentId == options_.studentId && revision == options_.revision)
        return;
    options_.studentId = studentId;
    options_.revision = revision;
    invalidate();
}

// Nothing sets stale_ back, so current() stays false and run() returns at once from then on. That
// is also why the closed client can stay in api_: no later run asks for it.
void ChildLessonPreparation::invalidate() {
    ++generation_;
    closeApi();
    stale_ = true;
    ready_ = false;
    preparing_ = false;
    Q_EMIT changed();
}

bool ChildLessonPreparation::current() const {
    return !stale_ && sessionScopeStillHolds(options_.revision, currentSessionScopeState());
}

QCoro::Task<void> ChildLessonPreparation::prepare() {
    return run(QPointer(this));
}

RewardAccountStore& ChildLessonPreparation::accounts() const {
    return *options_.accounts;
}

// Made on the first request only; a preparation served by the cache or by the start answer creates
// no client.
ChildRewardsRepository& ChildLessonPreparation::api() {
    if (!api_)
        api_ = std::make_unique<ChildRewardsRepository>(false, options_.repository);
    return *api_;
}

void ChildLessonPreparation::closeApi() {
    if (api_)
        api_->close();
}

QCoro::Task<void> ChildLessonPreparation::run(QPointer<ChildLessonPreparation> self) {
    if (!self || !self->current() || self->ready_ || self->preparing_)
        co_return;
    // Raised for each run, so a retry after a failure has its own number. If run 1 failed,
    // prepare() starts run 2, and anything still carrying 1 is refused.
    const int g = ++self->generation_;
    self->preparing_ = true;
    Q_EMIT self->changed();
    try {
        auto preparing = steps(self, g);
        co_await std::move(preparing);
    } catch (...) {
        // The page offers the retry; the reason only goes to the log.
        debugLog(QStringLiteral("[child_lesson] reward account not prepared: ") +
                 logErrorText(std::current_exception()));
    }
    // After an invalidation the number differs; invalidate() has then already cleared preparing_
    // and told the listeners, so nothing is left to do.
    if (self && self->generation_ == g) {
        self->preparing_ = false;
        Q_EMIT self->changed();
    }
}

// Returns normally only if the object lives, the key is unchanged, the scope holds and the run is
// the latest. Callers may therefore use self right after it without another test. The key comes by
// value because the coroutine keeps it across its own await.
QCoro::Task<void> ChildLessonPreparation::checkOwner(QPointer<ChildLessonPreparation> self,
                                                     QString key, int g) {
    if (!self)
        throw gamification::RewardStateError(kSessionChanged);
    auto keying = self->accounts().currentScopeKey();
    const std::optional<QString> now = co_await std::move(keying);
    // A missing key counts as a change too, as an empty optional is unequal to any text.
    if (!self || now != key || !self->current() || self->generation_ != g)
        throw gamification::RewardStateError(kSessionChanged);
}

QCoro::Task<void> ChildLessonPreparation::steps(QPointer<ChildLessonPreparation> self, int g) {
    auto keying = self->accounts().currentScopeKey();
    const std::optional<QString> key = co_await std::move(keying);
    if (!self || !self->current() || !key)
        throw gamification::RewardStateError(kChildRequired);
    // The first key seen stays the owner for the object's lifetime, so a retry under another key
    // throws instead of preparing for that one.
    if (!self->owner_)
        self->owner_ = key;
    if (self->owner_ != key)
        throw gamification::RewardStateError(kSessionChanged);
    // Copied, since setInputs() can replace the option while this run is suspended.
    const QString student = self->options_.studentId;

    auto reading = self->accounts().read(student, *key);
    const std::optional<RewardAccountState> cached = co_await std::move(reading);
    auto afterRead = checkOwner(self, *key, g);
    co_await std::move(afterRead);

    if (!holdsUsableAccount(cached)) {
        Json document;
        const std::optional<Json>& sent = ChildLessonPreparationWire::rewardAccount(self->options_);
        // The document stays in the options, so a retry uses it again and sends no request.
        if (sent) {
            document = *sent;
        } else {
            const QString path =
                QStringLiteral("/") + api::pathSegment(student) + QStringLiteral("/rewards");
            auto asking = self->api().request(path);
            document = co_await std::move(asking);
        }
        auto afterDocument = checkOwner(self, *key, g);
        co_await std::move(afterDocument);

        if (json::toQString(json::member(document, "status")) == QStringLiteral("legacy")) {
            // A learner not yet on server rewards plays without an account; one the device
            // already fenced never falls back to that.
            const bool sameStudent =
                json::toQString(json::member(document, "requestedStudentId")) == student;
            // For student "s1", a legacy answer naming "s1" passes when the cache had no state at
            // all. It throws when it names "s2", or when a state was found, even an unusable one.
            if (!sameStudent || cached)
                throw gamification::RewardFormatError(kKnownFence);
        } else {
            const RewardAccountSnapshot snapshot =
                RewardAccountSnapshot::fromJson(document, student, preparationTenantOf(*key));
            auto saving = self->accounts()._save(student, *key, snapshot);
            co_await std::move(saving);
            auto afterSave = checkOwner(self, *key, g);
            co_await std::move(afterSave);
            // Read back rather than assumed: ready must mean that a later read of the same student
            // and key finds a usable account.
            auto readingBack = self->accounts().read(student, *key);
            const std::optional<RewardAccountState> stored = co_await std::move(readingBack);
            auto afterReadBack = checkOwner(self, *key, g);
            co_await std::move(afterReadBack);
            if (!holdsUsableAccount(stored))
                throw gamification::RewardStateError(kCacheUnavailable);
        }
    }
    // Shared by the cached, legacy and saved paths. Nothing suspends between this check and
    // setting ready_, so ready_ cannot be set for an owner who has just changed.
    auto last = checkOwner(self, *key, g);
    co_await std::move(last);
    self->ready_ = true;
    Q_EMIT self->changed();
}

} // namespace tessaly::family
