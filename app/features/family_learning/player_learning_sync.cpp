/*
 * Moves queued learning results from the player's journal to the back-end and ticks off the ones
 * it accepted. Journal changes, a timer, the application becoming active and construction all end
 * in flush(), which runs round() up to kRounds times. The flag dirty_ means results may be
 * waiting: it is cleared only when the store reports none, so a failed round is tried again at a
 * later trigger. The flag running_ keeps a second flush from overlapping the first. After each
 * network reply the code checks that the object still exists and the session is unchanged.
 */
#include "app/features/family_learning/player_learning_sync.h"

#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/family_core/player_client.h"
#include "app/services/scope_changes.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSet>

namespace tessaly::family {

PlayerLearningSync::PlayerLearningSync(PlayerRepository& api, QString arcadeId,
                                       arcade::ArcadePlatformStore store,
                                       std::shared_ptr<arcade::ArcadeJournals> journals,
                                       QObject* parent)
    : QObject(parent), api_(api), arcadeId_(std::move(arcadeId)), store_(std::move(store)),
      journals_(std::move(journals)), revision_(SessionScopeChanges::revision()) {
    if (journals_)
        subscription_ = connect(journals_.get(), &arcade::ArcadeJournals::learningChanged, this,
                                [this](const QString& slug) {
                                    if (slug != arcadeId_)
                                        return;
                                    dirty_ = true;
                                    trigger();
                                });
    timer_.setInterval(kInterval);
    connect(&timer_, &QTimer::timeout, this, [this] { trigger(); });
    timer_.start();
    if (qGuiApp)
        lifecycle_ =
            connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    // dirty_ starts true, so results left over from an earlier run are looked for at once.
    trigger();
}

QCoro::Task<std::unique_ptr<PlayerLearningSync>>
PlayerLearningSync::open(PlayerRepository& api, QString arcadeId,
                         std::shared_ptr<arcade::ArcadeJournals> journals) {
    auto opening = arcade::ArcadePlatformStore::forPlayer(journals, arcadeId);
    arcade::ArcadePlatformStore store = co_await std::move(opening);
    co_return std::make_unique<PlayerLearningSync>(api, std::move(arcadeId), std::move(store),
                                                   std::move(journals));
}

PlayerLearningSync::~PlayerLearningSync() {
    dispose();
}

// Can be called more than once; the destructor calls it again. A round waiting on a reply sees
// disposed_ through current() and stops before its next request.
void PlayerLearningSync::dispose() {
    disposed_ = true;
    disconnect(subscription_);
    disconnect(lifecycle_);
    timer_.stop();
}

void PlayerLearningSync::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive)
        return;
    dirty_ = true;
    trigger();
}

void PlayerLearningSync::trigger() {
    async::detach(QStringLiteral("learning-sync"), flush());
}

// revision_ was taken at construction, so one object serves one session scope only.
bool PlayerLearningSync::current() const {
    return !disposed_ && !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == revision_;
}

QCoro::Task<void> PlayerLearningSync::flush() {
    if (!current() || running_ || !dirty_)
        co_return;
    QPointer<PlayerLearningSync> self(this);
    running_ = true;
    try {
        // With batches of 20, three rounds move at most 60 results. If 70 wait, dirty_ is still
        // true after the third round and a later trigger takes the remaining 10.
        for (int i = 0; i < kRounds; ++i) {
            const bool more = co_await round();
            if (!self)
                co_return;
            if (!more)
                break;
        }
    } catch (...) {
        // A failed round leaves everything pending for the next trigger; the child sees nothing.
        debugLog(QStringLiteral("[learning-sync] the round ended: ") +
                 logErrorText(std::current_exception()));
    }
    if (self)
        self->running_ = false;
}

// One round; false when the flush stops.
QCoro::Task<bool> PlayerLearningSync::round() {
    QPointer<PlayerLearningSync> self(this);
    if (!current())
        co_return false;
    // The coroutine holds its own copy of the store across the waits below.
    const arcade::ArcadePlatformStore store = store_;
    const QList<Json> items = co_await store.pendingLearning();
    if (!self)
        co_return false;
    if (items.isEmpty()) {
        dirty_ = false;
        co_return false;
    }
    if (!current())
        co_return false;
    const Json document = co_await api_.request(learningChildPath());
    if (!self || !current())
        co_return false;
    const LearningDocument learning = learningDocumentFromJson(document);
    // Nothing is uploaded unless the learner's aliases include this arcade id, which keeps one
    // child's results from going up under another's session.
    if (!learning.learnerAliases.contains(arcadeId_))
        co_return false;
    const Json answer =
        co_await api_.request(learningUploadPath(), std::nullopt, learningUploadBody(items));
    if (!self || !current())
        co_return false;
    const Json& answered = json::member(answer, "learnerId");
    const Json& expected = json::member(document, "learnerId");
    // A reply for a different learner acknowledges nothing, and the batch stays pending.
    if (answered != expected)
        co_return false;
    const Json& accepted = json::member(answer, "accepted");
    if (!accepted.is_array())
        co_return false;
    QSet<QString> keys;
    for (const Json& k : accepted)
        if (k.is_string())
            keys.insert(json::toQString(k));
    // Keys missing from the reply stay queued. The round counts as done even if no key was
    // accepted; kRounds stops that from looping.
    co_await store.acknowledgeLearning(items, keys);
    co_return true;
}

} // namespace tessaly::family
