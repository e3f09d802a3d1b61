/*
 * Keeps a learner's Lumarok progress current, shows it as a map with a collection, and presents
 * what was newly earned. A refresh shows stored data first, then syncs the rules and the source
 * achievements, rebuilding the widgets and queueing a presentation along the way. What the learner
 * acknowledges is stored under seen keys, and the next sync reports it. The coroutines share
 * generation_: scopeChanged raises it, and one that resumes with an older number drops its result,
 * so data of an earlier learner or session does not reach the current view.
 */
#include "app/screens/gamification/lumarok/lumarok_journey.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/screens/gamification/lumarok/lumarok_dialog_layer.h"
#include "app/screens/gamification/lumarok/lumarok_journey_map.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/gamification/lumarok/lumarok_reveal.h"
#include "app/screens/gamification/lumarok/lumarok_source_collection.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::gamification {

using namespace lumarok_look;

namespace {

// While this holds, neither a refresh nor a presentation starts.
bool sessionChanging() {
    return SessionScopeChanges::credentialChangeInProgress() || SessionScopeChanges::signedOut() ||
           SessionScopeChanges::protectedReturnPending();
}

// For such an id runRefresh returns before it begins, without emitting settled.
bool hasNoRewardAccount(const QString& playerId) {
    return playerId == QLatin1String("arcade_guest") ||
           playerId.startsWith(QLatin1String("arcade_player:"));
}

void logStep(const char* step, const std::exception_ptr& error) {
    debugLog(QStringLiteral("[lumarok] ") + QLatin1String(step) + QStringLiteral(" failed: ") +
             logErrorText(error));
}

// Stores an acknowledged group under the seen key the presentation captured; the journey's set
// takes the ids only once they are stored, so a refused write keeps the group pending.
QCoro::Task<void> storeAcknowledged(QPointer<LumarokJourney> journey, int generation,
                                    std::function<bool(int)> current, Preferences* preferences,
                                    QString seenKey, QSet<QString> seen, QList<LumarokRule> group,
                                    std::function<void(QSet<QString>)> accept) {
    // A group acknowledged after the journey has gone or its scope has changed is not written.
    if (!journey || !current(generation))
        co_return;
    for (const LumarokRule& rule : group)
        seen.insert(rule.id());
    auto write = lumarok_state::writeIds(*preferences, seenKey, seen);
    const bool stored = co_await std::move(write);
    if (!stored)
        throw TessalyException(QStringLiteral("The discovery could not be saved."));
    // Checked again because the journey can go or change scope during the write. The ids are then
    // stored under the captured key, and the set in memory is left alone.
    if (journey && current(generation))
        accept(seen);
}

} // namespace

LumarokJourney::LumarokJourney(LumarokJourneyServices services, QString playerId,
                               std::function<void(QString)> openWorld, int presentationEpoch,
                               QWidget* parent)
    : QWidget(parent), services_(services), playerId_(std::move(playerId)),
      openWorld_(std::move(openWorld)), epoch_(presentationEpoch) {
    // The artwork cache is not among the services checked here.
    if (!services_.cloud || !services_.accounts || !services_.preferences)
        throw TessalyException(QStringLiteral("The Lumarok journey needs its services."));
    setObjectName(QStringLiteral("lumarokJourney"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    revisionWatch_ =
        connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
                [this](int) { scopeChanged(); });
    progressWatch_ = connect(&ProgressChanges::instance(), &ProgressChanges::changed, this,
                             [this](const QString& learner) {
                                 if (learner == playerId_)
                                     refresh();
                             });
    rebuild();
    // On the next turn: a refresh that needs no network can end at once, and its `settled` must
    // reach a host that connects after construction.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

LumarokJourney::~LumarokJourney() {
    closeSourceReveal();
    ++generation_;
    disconnect(revisionWatch_);
    disconnect(progressWatch_);
}

support::ModalLayer* LumarokJourney::sourceDialog() const {
    return sourceDialog_;
}

// Another learner clears everything and loads anew. A new epoch for the same learner keeps the
// data and just allows one more presentation.
void LumarokJourney::setConfiguration(QString playerId, int presentationEpoch) {
    if (playerId != playerId_) {
        playerId_ = std::move(playerId);
        epoch_ = presentationEpoch;
        scopeChanged();
        refresh();
        return;
    }
    if (presentationEpoch != epoch_) {
        epoch_ = presentationEpoch;
        presented_ = false;
        refresh();
    }
}

// The ids seen on this device that the account does not yet count as seen. With A seen by both, B
// seen here alone and C by neither, the report is B. It stops at kMaxReport ids, and those beyond
// it can go with a later refresh.
QStringList LumarokJourney::seenReport(const QList<LumarokUnlock>& unlocks,
                                       const QSet<QString>& seen) {
    QStringList ids;
    for (const LumarokUnlock& unlock : unlocks) {
        if (ids.size() >= kMaxReport)
            break;
        if (!unlock.seen && seen.contains(unlock.rule.id()))
            ids.append(unlock.rule.id());
    }
    return ids;
}

// The same comparison for source achievements; without any loaded the report is empty.
QStringList LumarokJourney::sourceReport(const std::optional<SourceAchievements>& shown,
                                         const QSet<QString>& seen) {
    QStringList ids;
    if (!shown)
        return ids;
    for (const SourceAchievement& a : shown->achievements()) {
        if (ids.size() >= kMaxReport)
            break;
        if (!a.seen() && seen.contains(a.id()))
            ids.append(a.id());
    }
    return ids;
}

// Keeps the achievements that are unlocked and seen neither by the account nor on this device.
QList<SourceAchievement>
LumarokJourney::newAchievements(const std::optional<SourceAchievements>& shown,
                                const QSet<QString>& seen) {
    QList<SourceAchievement> fresh;
    if (!shown)
        return fresh;
    for (const SourceAchievement& a : shown->achievements())
        if (a.unlocked() && !a.seen() && !seen.contains(a.id()))
            fresh.append(a);
    return fresh;
}

void LumarokJourney::refresh() {
    async::detach(QStringLiteral("lumarok.journey"), runRefresh());
}

void LumarokJourney::setProgress(LumarokProgress progress) {
    progress_ = std::move(progress);
    rebuild();
}

async::OwnedTask LumarokJourney::runRefresh() {
    if (sessionChanging())
        co_return;
    // One refresh runs at a time. Calls that arrive meanwhile set a flag, so five of them lead to
    // one further run, started by endRefresh.
    if (refreshing_) {
        refreshAgain_ = true;
        co_return;
    }
    if (hasNoRewardAccount(playerId_))
        co_return;
    // From here on a return has to go through endRefresh; otherwise refreshing_ would stay set and
    // later calls would do no more than queue.
    refreshing_ = true;
    ++refreshes_;
    // Taken before the first wait and compared after later ones, since the learner or session can
    // change while the coroutine is suspended.
    const int generation = generation_;
    const QString player = playerId_;
    RewardAccountStore& accounts = *services_.accounts;
    Preferences& preferences = *services_.preferences;

    // Local data first.
    std::optional<QString> scopeKey;
    QList<LumarokRule> builtIn;
    std::optional<RewardAccountState> state;
    std::optional<QString> scopeAgain;
    std::exception_ptr localFailure;
    try {
        auto scope = accounts.currentScopeKey();
        scopeKey = co_await std::move(scope);
        auto bundled = LumarokProgress::bundledRules();
        builtIn = co_await std::move(bundled);
        auto read = accounts.read(player, scopeKey);
        state = co_await std::move(read);
        // The scope key is read before and after the account. If the two differ, the account may
        // have been read across a change of scope, and the result is dropped.
        auto again = accounts.currentScopeKey();
        scopeAgain = co_await std::move(again);
    } catch (...) {
        localFailure = std::current_exception();
    }
    if (localFailure) {
        logStep("local step", localFailure);
        endRefresh();
        co_return;
    }
    if (generation != generation_ || scopeAgain != scopeKey) {
        endRefresh();
        co_return;
    }
    std::optional<RewardAccountSnapshot> account;
    // A state from another scope counts as no account: the progress then has 0 XP and no unlocks,
    // and the widget stays hidden.
    if (state && !state->scopeMismatch && state->snapshot)
        account = state->snapshot;
    // Without an account there is no seen key, and without that key present does not open the
    // reveal, as an acknowledgement could not be stored.
    seenKey_ = account && scopeKey
                   ? std::optional(lumarok_state::seenKey(*scopeKey, account->accountId()))
                   : std::nullopt;
    const QString rulesKey = lumarok_state::rulesKey(scopeKey.value_or(QString()), player);
    // The rules stored by an earlier sync, resolved together with the bundled ones, so the map can
    // be drawn before the network answers.
    QList<LumarokRule> rules =
        LumarokProgress::resolveRules(lumarok_state::readJson(preferences, rulesKey), builtIn);
    deviceSeen_ = seenKey_ ? lumarok_state::readIds(preferences, *seenKey_) : QSet<QString>{};
    hasPolicy_ = account && account->hasPolicy();
    QList<LumarokUnlock> unlocks;
    if (account) {
        try {
            unlocks = account->lumarokUnlocks();
        } catch (...) {
            // Unreadable unlocks do not end the refresh; it goes on with an empty list.
            logStep("unlocks", std::current_exception());
        }
    }
    setProgress(LumarokProgress(account ? account->totalXp() : 0, rules, unlocks));
    if (account && scopeKey) {
        const QString sourceKey = lumarok_state::sourceKey(*scopeKey, player, account->accountId(),
                                                           account->migrationId());
        // The key includes the account and migration ids, so a source loaded for another of either
        // is dropped here.
        if (sourceKey_ != sourceKey)
            source_.reset();
        sourceKey_ = sourceKey;
        sourceSeen_ = lumarok_state::readIds(preferences, lumarok_state::sourceSeenKey(sourceKey));
        const Json stored = lumarok_state::readJson(preferences, sourceKey);
        // A stored object that parses is shown and marked as cached. One that fails to parse, or a
        // stored value that is no object, clears the source. If nothing is stored, a source
        // already in memory under this key stays.
        if (stored.is_object()) {
            try {
                source_ = SourceAchievements::parse(stored, *account);
                showingCached_ = true;
            } catch (...) {
                source_.reset();
            }
        } else if (preferences.containsKey(sourceKey)) {
            source_.reset();
        }
        rebuild();
    }
    // Discoveries known from local data can be presented without waiting for the sync.
    queuePresentation();
    if (!account || !scopeKey) {
        endRefresh();
        co_return;
    }

    // The rule sync, with the discoveries seen here.
    Json returned;
    bool ruleSynced = false;
    try {
        auto sync = services_.cloud->syncLumarok(player, seenReport(unlocks, deviceSeen_));
        returned = co_await std::move(sync);
        ruleSynced = true;
    } catch (...) {
        // A failed rule sync leaves the local rules on show, and the source sync below still runs.
        logStep("rule sync", std::current_exception());
    }
    if (ruleSynced) {
        auto scope = accounts.currentScopeKey();
        const std::optional<QString> now = co_await std::move(scope);
        if (generation != generation_ || now != scopeKey) {
            endRefresh();
            co_return;
        }
        rules = LumarokProgress::resolveRules(returned, builtIn);
        // Stored for the local step of the next refresh.
        auto store = preferences.setString(
            rulesKey, QString::fromUtf8(json::dump(LumarokProgress::encodeRules(rules))));
        co_await std::move(store);
        // The account is read again after the sync, so that XP and unlocks that changed meanwhile
        // are shown. Without a snapshot the XP and unlocks from the local step stay.
        auto read = accounts.read(player, scopeKey);
        const std::optional<RewardAccountState> next = co_await std::move(read);
        if (generation != generation_ || (next && next->scopeMismatch)) {
            endRefresh();
            co_return;
        }
        qint64 xp = progress_.totalXp();
        if (next && next->snapshot) {
            xp = next->snapshot->totalXp();
            try {
                unlocks = next->snapshot->lumarokUnlocks();
            } catch (...) {
                logStep("unlocks", std::current_exception());
            }
        }
        setProgress(LumarokProgress(xp, rules, unlocks));
        queuePresentation();
    }

    // The source sync, with the achievements seen here.
    std::optional<SourceAchievements> reply;
    try {
        auto sync = services_.cloud->syncAchievementsV2(player, sourceReport(source_, sourceSeen_));
        reply = co_await std::move(sync);
    } catch (...) {
        logStep("source sync", std::current_exception());
    }
    // Without a reply the source from the local step stays on show, still marked as cached.
    if (!reply) {
        endRefresh();
        co_return;
    }
    auto scope = accounts.currentScopeKey();
    const std::optional<QString> now = co_await std::move(scope);
    if (generation != generation_ || now != scopeKey) {
        endRefresh();
        co_return;
    }
    // A reply for another account or migration is neither stored nor shown.
    if (reply->accountId() == account->accountId() &&
        reply->migrationId() == account->migrationId() && sourceKey_) {
        auto store =
            preferences.setString(*sourceKey_, QString::fromUtf8(json::dump(reply->document())));
        co_await std::move(store);
        // The write went to a key of its own account, so it can stand even if the scope has
        // changed; the view is then left alone.
        if (generation != generation_) {
            endRefresh();
            co_return;
        }
        source_ = reply;
        showingCached_ = false;
        rebuild();
        queuePresentation();
    }
    endRefresh();
}

// refreshing_ is cleared before settled is emitted, so a slot that calls refresh is not turned
// away by the old run. refreshAgain_ is cleared before the follow-up, which would otherwise repeat
// without end.
void LumarokJourney::endRefresh() {
    refreshing_ = false;
    emit settled();
    if (refreshAgain_) {
        refreshAgain_ = false;
        refresh();
    }
}

// Climbs to the ancestor that is a direct child of the navigator and compares it with the current
// page. Without a navigator, or outside its pages, the answer is false, and nothing is presented.
bool LumarokJourney::isTopMost() const {
    const app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return false;
    const QWidget* page = this;
    while (page && page->parentWidget() != nav)
        page = page->parentWidget();
    return page && page == nav->currentPage();
}

void LumarokJourney::queuePresentation() {
    // Runs on the next turn of the event loop, after the caller's own step. With this as the
    // context, the timer does not fire once the journey is gone.
    QTimer::singleShot(0, this, [this] { present(); });
}

// At most one presentation is open, and after a completed one presented_ blocks others until the
// epoch, learner or scope changes. Pending discoveries come first: while there are some, the
// source dialog does not open, even if a missing seen key keeps the reveal closed too.
void LumarokJourney::present() {
    if (presenting_ || presented_ || sessionChanging() || !isTopMost())
        return;
    QList<QList<LumarokRule>> groups = progress_.pending(deviceSeen_);
    if (!groups.isEmpty() && seenKey_) {
        async::detach(QStringLiteral("lumarok.reveal"), presentReveal(std::move(groups)));
        return;
    }
    if (groups.isEmpty())
        async::detach(QStringLiteral("lumarok.source"), presentSource());
}

async::OwnedTask LumarokJourney::presentReveal(QList<QList<LumarokRule>> groups) {
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav || !seenKey_)
        co_return;
    presenting_ = true;
    const int generation = generation_;
    // Captured by value: the member may be cleared or point to another account while the reveal is
    // open.
    const QString seenKey = *seenKey_;
    QPointer<LumarokJourney> self(this);
    Preferences* preferences = services_.preferences;
    arcade::StoreAssetCache* artwork = services_.artwork;
    const std::function<bool(int)> current = [self](int g) {
        return self && self->generation_ == g;
    };
    const std::function<void(QSet<QString>)> accept = [self](QSet<QString> seen) {
        if (self)
            self->deviceSeen_ = std::move(seen);
    };
    LumarokReveal::Acknowledge acknowledge = [self, generation, current, preferences, seenKey,
                                              accept](QList<LumarokRule> group) {
        // Starts from the set as it is at this moment, so groups add up: once {a} is accepted,
        // acknowledging b stores {a, b} and not b alone.
        const QSet<QString> seen = self ? self->deviceSeen_ : QSet<QString>{};
        return storeAcknowledged(self, generation, current, preferences, seenKey, seen,
                                 std::move(group), accept);
    };
    app::PageBuilder page = [groups, acknowledge, artwork] {
        return new LumarokReveal(groups, acknowledge, artwork);
    };
    const app::RouteHandle handle = nav->push(std::move(page), QStringLiteral("LumarokReveal"));
    auto closed = handle.result();
    const QVariant world = co_await std::move(closed);
    // Cleared before the generation check, since a reveal from an old scope must not block
    // presentations in the new one.
    presenting_ = false;
    if (generation != generation_)
        co_return;
    presented_ = true;
    emit settled();
    // A string result is taken as the world to open; other results just close the reveal.
    if (world.typeId() == QMetaType::QString && openWorld_)
        openWorld_(world.toString());
    // The next sync reports the ids acknowledged in the reveal.
    refresh();
}

// Shows all new source achievements in one dialog. They count as seen only when the dialog ends
// with 0, the value its button gives; after another ending they stay new, but wait until
// presented_ is cleared.
async::OwnedTask LumarokJourney::presentSource() {
    const QList<SourceAchievement> fresh = newAchievements(source_, sourceSeen_);
    if (fresh.isEmpty() || !sourceKey_)
        co_return;
    presenting_ = true;
    const int generation = generation_;
    const QString seenKey = lumarok_state::sourceSeenKey(*sourceKey_);
    auto* layer =
        new LumarokDialogLayer(this, support::ModalLayerOptions{QColor(5, 9, 24, 170), true, true},
                               QSize(440, 520), 24, true);
    layer->setObjectName(QStringLiteral("lumarokSourceDialog"));
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("lumarokSourceDialogCard"));
    card->setStyleSheet(
        QStringLiteral("#lumarokSourceDialogCard { background: %1; "
                       "border-radius: 24px; border: 1px solid rgba(142,230,243,0.4); }")
            .arg(kNavy.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto* title = label(kSourceTitle, displayFont(24), Qt::white, card);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(new IconView(Icon::sparkle, 64, kGold, card), 0, Qt::AlignHCenter);
    for (const SourceAchievement& a : fresh) {
        auto* line = label(a.title() + QLatin1Char('\n') + a.sourceLabel() +
                               QStringLiteral(" \u00B7 earned!"),
                           bodyFont(15, QFont::Bold), Qt::white, card);
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    auto* button = new QPushButton(kKeepExploring, card);
    button->setObjectName(QStringLiteral("lumarokKeepExploring"));
    button->setMinimumHeight(44);
    button->setFont(bodyFont(15, QFont::Black));
    button->setStyleSheet(QStringLiteral("QPushButton { background: #FFD782; color: #101A34; "
                                         "border-radius: 22px; padding: 0 24px; }"));
    QPointer<LumarokDialogLayer> guard(layer);
    connect(button, &QPushButton::clicked, layer, [guard] {
        if (guard)
            guard->finish(0);
    });
    column->addWidget(button, 0, Qt::AlignHCenter);
    // Set once the card is filled, because the fitted layer measures its height here.
    layer->setContent(card);
    sourceDialog_ = layer;
    // Used after the wait for comparing addresses only, since the layer may be gone by then. The
    // comparison keeps this run from clearing a pointer that belongs to another dialog.
    const support::ModalLayer* mine = layer;
    layer->open();
    auto done = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(done);
    if (sourceDialog_.data() == mine)
        sourceDialog_ = nullptr;
    presenting_ = false;
    if (generation != generation_)
        co_return;
    presented_ = true;
    emit settled();
    if (answer != 0)
        co_return;
    QSet<QString> seen = sourceSeen_;
    for (const SourceAchievement& a : fresh)
        seen.insert(a.id());
    // The set in memory changes before the write here, whereas the reveal's set waits until its
    // ids are stored.
    sourceSeen_ = seen;
    auto store = lumarok_state::writeIds(*services_.preferences, seenKey, seen);
    co_await std::move(store);
    if (generation != generation_)
        co_return;
    refresh();
}

// The pointer is cleared at once, but the dialog finishes on the next turn. It may have been
// answered in between, hence the second check. Finishing without a value means presentSource does
// not mark the achievements as seen.
void LumarokJourney::closeSourceReveal() {
    if (!sourceDialog_)
        return;
    QPointer<support::ModalLayer> dialog = sourceDialog_;
    sourceDialog_ = nullptr;
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog && !dialog->isFinished())
            dialog->finish(std::nullopt);
    });
}

// Raises the generation so that running coroutines drop their results, then empties all that
// belongs to the old scope. With hasPolicy_ false the widget hides until a refresh finds an
// account with a policy. refreshing_ and presenting_ are left alone, as the running coroutines
// clear them. It starts no refresh; setConfiguration does so itself.
void LumarokJourney::scopeChanged() {
    closeSourceReveal();
    ++generation_;
    progress_ = LumarokProgress();
    deviceSeen_.clear();
    sourceSeen_.clear();
    source_.reset();
    sourceKey_.reset();
    seenKey_.reset();
    hasPolicy_ = false;
    presented_ = false;
    rebuild();
}

// Replaces the map and collection instead of updating them. The old ones are hidden at once, so
// they do not show beside the new ones, and deleted later, so a rebuild reached from one of their
// own handlers does not destroy the widget still running it.
void LumarokJourney::rebuild() {
    if (map_) {
        map_->hide();
        map_->deleteLater();
        map_ = nullptr;
    }
    if (collection_) {
        collection_->hide();
        collection_->deleteLater();
        collection_ = nullptr;
    }
    // Without a policy the widget hides itself and has neither map nor collection.
    setVisible(hasPolicy_);
    if (!hasPolicy_)
        return;
    map_ = new LumarokJourneyMap(progress_, services_.artwork, openWorld_, this);
    column_->addWidget(map_);
    if (source_) {
        collection_ =
            new LumarokSourceCollection(*source_, showingCached_, services_.artwork, this);
        column_->addWidget(collection_);
    }
}

} // namespace tessaly::gamification
