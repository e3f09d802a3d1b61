/*
 * Runs one arcade hub: a load reads journal, development progress, wallet and XP through the
 * links, publishes them together, then starts the reward refresh and any opening the inputs ask
 * for. Results arrive after waits, so the coroutines that publish them capture a counter first and
 * compare it afterwards. generation_ moves with a load, a reset or a scope change and guards the
 * loaded state; identity_ is bumped on reset, scope loss and destruction but not on a plain
 * reload, and guards leaving through onExit. start() connects the change signals and begins the
 * first load; changed() tells views to read again.
 */
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/progress_changes.h"
#include "app/services/scope_changes.h"

#include <QTimer>

namespace tessaly::arcade {

const QString ArcadeHubState::kLoadFailed =
    QStringLiteral("Could not load saved progress. Tap to try again.");
const QString ArcadeHubState::kScopeLost =
    QStringLiteral("Your account changed. Reopen Arcade for your current player.");
const QString ArcadeHubState::kAskParent =
    QStringLiteral("Ask your parent to add this adventure, then connect and try again.");
const QString ArcadeHubState::kRewardPending =
    QStringLiteral("Reward confirmation pending. Connect to sync.");

QString ArcadeHubState::rewardsConfirmedText(bool afrikaans) {
    return afrikaans ? QStringLiteral("Jou gestoorde belonings is bevestig. Jou XP en Razur is "
                                      "op datum.")
                     : QStringLiteral("Your saved rewards are confirmed. Your XP and Razur are "
                                      "up to date.");
}

namespace {

// Stands in while no wallet has been read. walletKnown_ is false alongside it, which lets a view
// tell these blank figures from a player's real ones.
DodarAderur emptyHubWallet() {
    return DodarAderur(DodarAderur::Fields{});
}

// Decides whether new inputs can be adopted without a reload. Wallet sources are compared by
// presence alone, because two std::function objects cannot be compared with each other.
bool sameHubConfiguration(const ArcadeHubInputs& a, const ArcadeHubInputs& b) {
    return a.studentSlug == b.studentSlug && a.rewardsPaused == b.rewardsPaused &&
           bool(a.walletSource) == bool(b.walletSource) && a.practice == b.practice &&
           a.familyMissionChoice == b.familyMissionChoice;
}

} // namespace

ArcadePresentation ArcadeHubInputs::presentation() const {
    ArcadePresentationInputs in;
    in.practice = practice.has_value();
    in.kidLibrary = kidLibrary;
    in.packOrCheck = packId.has_value() || checkId.has_value();
    in.familyMissionChoice = familyMissionChoice;
    in.studentLibrary = studentLibrary;
    in.libraryOnly = libraryOnly;
    return chooseArcadePresentation(in);
}

// The order matters: a disabled or planned game answers planned whatever the language. Before a
// snapshot exists access() passes a null language, so an enabled game then answers wrongLanguage.
ArcadeContentAvailability ArcadeContentAccess::game(const ArcadeGameDefinition& d) const {
    if (!d.enabled || d.planned)
        return ArcadeContentAvailability::planned;
    if (language == u"en" || language == u"af")
        return ArcadeContentAvailability::available;
    return ArcadeContentAvailability::wrongLanguage;
}

// page_ is built from the member inputs_, not from the parameter, which has been moved from by
// then; inputs_ must therefore stay declared before page_. The links checked here are called later
// without a test, while walletKnown, appVersion, launch and openPack are tested where they are
// used.
ArcadeHubState::ArcadeHubState(ArcadeHubInputs inputs, ArcadeHubLinks links, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), links_(std::move(links)),
      identity_(new ArcadeRevision(this)),
      page_(arcadeInitialPage(inputs_.initialTab, inputs_.kidLibrary)), wallet_(emptyHubWallet()) {
    if (!links_.journals || !links_.isChildDevice || !links_.readWallet || !links_.readArcadeXp ||
        !links_.rewardScopeKey || !links_.hasPendingRewards)
        throw ArcadeArgumentError(QStringLiteral("The Arcade hub needs its links."));
}

ArcadeHubState::~ArcadeHubState() {
    // Whatever still runs drops its result; open pages learn the player is gone.
    ++generation_;
    identity_->bump();
}

// A second call returns at once, so the signals are not connected twice and one change does not
// start two refreshes.
void ArcadeHubState::start() {
    if (started_)
        return;
    started_ = true;
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { scopeChanged(); });
    connect(&gamification::ProgressChanges::instance(), &gamification::ProgressChanges::changed,
            this, [this](const QString& slug) {
                if (slug == inputs_.studentSlug)
                    refreshRewardDisplay().start({}, QStringLiteral("arcade.hub.rewards"));
            });
    load().start({}, QStringLiteral("arcade.hub.load"));
}

void ArcadeHubState::setInputs(ArcadeHubInputs inputs) {
    // Compared before the move, while the old inputs still exist. Equal configurations take over
    // new names and callbacks but leave the loaded state alone, so a lost hub stays lost; a
    // difference clears scopeLost_ first, without which load() would return at once.
    const bool same = sameHubConfiguration(inputs_, inputs);
    inputs_ = std::move(inputs);
    if (same) {
        Q_EMIT changed();
        return;
    }
    resetForInputs();
    Q_EMIT changed();
    load().start({}, QStringLiteral("arcade.hub.load"));
}

// Puts the hub back to not loaded yet. The counters move first, so work still running for the
// previous inputs drops its result. childDevice_ returns to true, which keeps restricted() true
// until the next load has answered; page_ and started_ are kept.
void ArcadeHubState::resetForInputs() {
    ++generation_;
    identity_->bump();
    store_.reset();
    snapshot_.reset();
    ++snapshotRevision_;
    developmentStore_.reset();
    development_.clear();
    arcadeXp_ = 0;
    wallet_ = emptyHubWallet();
    walletKnown_ = false;
    rewardPending_ = false;
    rewardsConfirmed_ = false;
    busy_ = false;
    loading_ = true;
    scopeLost_ = false;
    childDevice_ = true;
    initialRequested_ = false;
    message_.reset();
}

void ArcadeHubState::go(ArcadePlatformPage page) {
    page_ = page;
    Q_EMIT changed();
}

std::optional<QString> ArcadeHubState::profileLanguage() const {
    if (!snapshot_)
        return std::nullopt;
    return snapshot_->profile.language;
}

ArcadeContentAccess ArcadeHubState::access() const {
    return ArcadeContentAccess{snapshot_ ? snapshot_->profile.language : QString()};
}

async::OwnedTask ArcadeHubState::load() {
    if (scopeLost_)
        co_return;
    // Taking a new number overtakes an earlier load: if one load holds 4 and a second starts with
    // 5, the first finds 5 at its check and discards its result, whichever of them finishes first.
    const int generation = ++generation_;
    try {
        auto childTask = links_.isChildDevice();
        const bool childDevice = co_await std::move(childTask);
        auto storeTask = ArcadePlatformStore::forPlayer(links_.journals, inputs_.studentSlug);
        const ArcadePlatformStore store = co_await std::move(storeTask);
        auto snapshotTask = store.load();
        ArcadePlatformSnapshot snapshot = co_await std::move(snapshotTask);
        // Without an assigned practice, a player who has no saved profile gets the language of the
        // student record. With nothing saved, a hint of "af" and a loaded "en", "af" is saved and
        // the returned snapshot replaces the loaded one; a profile already saved keeps its own
        // language.
        if (!inputs_.practice) {
            auto savedTask = store.hasSavedProfile();
            const bool saved = co_await std::move(savedTask);
            const std::optional<QString> hint = inputs_.student.languageHint();
            if (!saved && hint && *hint != snapshot.profile.language) {
                ArcadeProfile profile = snapshot.profile;
                profile.language = *hint;
                auto saveTask = store.saveProfile(profile);
                snapshot = co_await std::move(saveTask);
            }
        }
        const DevelopmentalProgressStore development =
            DevelopmentalProgressStore::besideJournal(links_.journals, store);
        // The import runs before the read below, so the progress that is loaded can already
        // reflect the sessions in the journal.
        auto importTask = development.importSessions(snapshot.sessions);
        co_await std::move(importTask);
        auto progressTask = development.load();
        const QList<DevelopmentalProgress> progress = co_await std::move(progressTask);
        QString version = QStringLiteral("unknown");
        if (links_.appVersion) {
            const QString v = links_.appVersion();
            if (!v.isEmpty())
                version = v;
        }
        std::optional<DodarAderur> wallet;
        qint64 xp = 0;
        bool known = true;
        // A supplied wallet source counts as known and leaves the XP at 0; the player's own wallet
        // and XP links are then not called.
        if (inputs_.walletSource) {
            auto walletTask = inputs_.walletSource();
            wallet = co_await std::move(walletTask);
        } else {
            auto walletTask = links_.readWallet(inputs_.studentSlug);
            wallet = co_await std::move(walletTask);
            auto knownTask = knowsWallet(inputs_.studentSlug, *wallet);
            known = co_await std::move(knownTask);
            auto xpTask = links_.readArcadeXp(inputs_.studentSlug);
            xp = co_await std::move(xpTask);
        }
        // Everything so far sits in locals. This check comes after the last wait, and nothing
        // below waits, so the views get the whole result or none of it and never a mix of two
        // players.
        if (generation != generation_ || scopeLost_)
            co_return;
        store_ = store;
        childDevice_ = childDevice;
        developmentStore_ = development;
        development_ = progress;
        snapshot_ = std::move(snapshot);
        ++snapshotRevision_;
        wallet_ = *wallet;
        walletKnown_ = known;
        arcadeXp_ = xp;
        appVersion_ = version;
        loading_ = false;
        busy_ = false;
        message_.reset();
        Q_EMIT changed();
    } catch (...) {
        // An overtaken load must stay silent on failure too, or its error would cover the state of
        // the newer one. A current failure leaves the snapshot, wallet and progress of an earlier
        // load in place.
        if (generation != generation_ || scopeLost_)
            co_return;
        debugLog(QStringLiteral("[arcade.hub] load failed: ") +
                 logErrorText(std::current_exception()));
        loading_ = false;
        busy_ = false;
        message_ = kLoadFailed;
        Q_EMIT changed();
        co_return;
    }
    // The load does not ask whether rewards are pending, so the refresh supplies that flag once
    // the figures are shown.
    refreshRewardDisplay().start({}, QStringLiteral("arcade.hub.rewards"));
    scheduleInitialOpening(generation);
}

// Queues the opening once per reset: later loads, such as a retry that succeeds, find
// initialRequested_ set. A pack or check goes before an assigned practice when both are given. The
// zero timer runs from the event loop after load() has moved on, and checks the generation again
// because a reset or scope change may have come in between.
void ArcadeHubState::scheduleInitialOpening(int generation) {
    if (initialRequested_)
        return;
    const bool content = inputs_.packId || inputs_.checkId;
    if (!content && !inputs_.practice)
        return;
    initialRequested_ = true;
    QTimer::singleShot(0, this, [this, generation, content] {
        if (generation != generation_ || scopeLost_)
            return;
        if (content)
            openInitialContent().start({}, QStringLiteral("arcade.hub.initial"));
        else
            openInitialPractice().start({}, QStringLiteral("arcade.hub.initial"));
    });
}

// A rewards account wallet is known by itself; otherwise the walletKnown link decides, and without
// that link the answer is true.
QCoro::Task<bool> ArcadeHubState::knowsWallet(QString slug, DodarAderur wallet) const {
    if (wallet.usesRewardAccount() || !links_.walletKnown)
        co_return true;
    auto known = links_.walletKnown(std::move(slug));
    co_return co_await std::move(known);
}

// Updates the reward figures without starting a new generation, so it does not overtake a load,
// while a load started meanwhile makes it drop its result. With a wallet source there is nothing
// to refresh.
async::OwnedTask ArcadeHubState::refreshRewardDisplay() {
    if (scopeLost_ || inputs_.walletSource)
        co_return;
    const int generation = generation_;
    // Several refreshes can run within one generation, for example after two quick progress
    // changes. With tickets 7 and 8, only the one holding 8 may publish.
    const int ticket = ++rewardRefresh_;
    const QString slug = inputs_.studentSlug;
    try {
        auto keyTask = links_.rewardScopeKey();
        const std::optional<QString> key = co_await std::move(keyTask);
        if (!key)
            co_return;
        // Pending rounds are read before the wallet. If nothing waits any more, the wallet was
        // read after that answer, so confirmed rewards are not announced beside older figures.
        auto pendingTask = links_.hasPendingRewards(*key, slug);
        const bool pending = co_await std::move(pendingTask);
        auto walletTask = links_.readWallet(slug);
        const DodarAderur wallet = co_await std::move(walletTask);
        auto knownTask = knowsWallet(slug, wallet);
        const bool known = co_await std::move(knownTask);
        auto xpTask = links_.readArcadeXp(slug);
        const qint64 xp = co_await std::move(xpTask);
        // The scope key is read a second time because the values above came from separate waits; a
        // different key, or none, means they may belong to two scopes and are dropped.
        auto againTask = links_.rewardScopeKey();
        const std::optional<QString> again = co_await std::move(againTask);
        if (scopeLost_ || generation != generation_ || again != key || ticket != rewardRefresh_)
            co_return;
        // Rounds that were waiting are confirmed now: say so until something waits again.
        rewardsConfirmed_ = pending ? false : rewardsConfirmed_ || rewardPending_;
        // Has to follow the line above, which still needs the old value. Old true and new false
        // turns rewardsConfirmed_ on, a further false keeps it on, and the next true turns it off.
        rewardPending_ = pending;
        wallet_ = wallet;
        walletKnown_ = known;
        arcadeXp_ = xp;
        Q_EMIT changed();
    } catch (...) {
        // The figures shown stay as they were.
    }
}

// Static and holding a QPointer, because the hub can be destroyed while the game's launch is
// awaited; self is tested again before each use after the wait. busy_ admits one launch at a time,
// and a refused launch answers false.
QCoro::Task<bool> ArcadeHubState::launchGame(QPointer<ArcadeHubState> self, ArcadeHubLaunch launch,
                                             [[maybe_unused]] bool owesOpening) {
    if (!self || self->scopeLost_ || self->busy_)
        co_return false;
    if (!self->links_.launch)
        co_return false;
    self->busy_ = true;
    Q_EMIT self->changed();
    const int generation = self->generation_;
    bool opened = false;
    try {
        auto run = self->links_.launch(std::move(launch));
        opened = co_await std::move(run);
    } catch (...) {
        // busy_ is released only in the same generation. After a reset or scope change it was
        // already cleared and may now belong to a newer launch.
        if (self && generation == self->generation_) {
            self->busy_ = false;
            Q_EMIT self->changed();
        }
        throw;
    }
    if (self && generation == self->generation_) {
        self->busy_ = false;
        Q_EMIT self->changed();
    }
    co_return opened;
}

// Opens the assigned practice at its own level, not at a step chosen from the player's progress.
async::OwnedTask ArcadeHubState::openInitialPractice() {
    if (!inputs_.practice || scopeLost_ || busy_ || !snapshot_)
        co_return;
    const ArcadePracticeLaunch practice = *inputs_.practice;
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(practice.gameId());
    if (!game)
        co_return;
    // The identity is captured instead of the generation: a reload for the same player while the
    // game opens must not stop the hub from leaving, whereas a reset or a lost scope must.
    const int identity = identity_->value();
    ArcadeHubLaunch launch{*game, practice.level(), practice};
    auto run = launchGame(QPointer<ArcadeHubState>(this), std::move(launch), true);
    const bool opened = co_await std::move(run);
    if (opened && !scopeLost_ && identity == identity_->value() && inputs_.practice == practice &&
        inputs_.onExit)
        inputs_.onExit();
}

// Opens the pack or check the hub was entered for and leaves through onExit only if it really
// opened. An unknown id, a missing pack link or an inactive check leaves opened false, so the hub
// stays on screen. openingInitial_ keeps a second call out and is cleared on the failure path as
// well.
async::OwnedTask ArcadeHubState::openInitialContent() {
    if (openingInitial_ || scopeLost_ || !snapshot_)
        co_return;
    openingInitial_ = true;
    const int identity = identity_->value();
    bool opened = false;
    try {
        if (inputs_.packId) {
            if (const SkillPackDefinition* pack = skillPackById(*inputs_.packId)) {
                if (links_.openPack) {
                    auto open = links_.openPack(*pack);
                    opened = co_await std::move(open);
                }
            }
        } else if (inputs_.checkId) {
            if (const ArcadeGameDefinition* game = ArcadeGameRepository::byId(*inputs_.checkId)) {
                const ArcadeGameDefinition definition = *game;
                auto ask = learningActive(QPointer<ArcadeHubState>(this), definition.id);
                const bool active = co_await std::move(ask);
                if (active && snapshot_) {
                    const int step =
                        DevelopmentalSelector::step(DevelopmentalCatalogue::byId(definition.id),
                                                    snapshot_->profile, development_);
                    ArcadeHubLaunch launch{definition, step, std::nullopt};
                    auto run = launchGame(QPointer<ArcadeHubState>(this), std::move(launch), true);
                    opened = co_await std::move(run);
                }
            }
        }
    } catch (...) {
        openingInitial_ = false;
        throw;
    }
    openingInitial_ = false;
    if (opened && !scopeLost_ && identity == identity_->value() && inputs_.onExit)
        inputs_.onExit();
}

// Choosing the step can throw, which ends in a notice before anything is marked busy. The launch
// result is not used: a game started from the library does not close the hub.
async::OwnedTask ArcadeHubState::play(ArcadeGameDefinition game) {
    if (loading_ || !snapshot_ || scopeLost_ || busy_)
        co_return;
    int step = 1;
    try {
        step = DevelopmentalSelector::step(DevelopmentalCatalogue::byId(game.id),
                                           snapshot_->profile, development_);
    } catch (...) {
        Q_EMIT notice(userErrorText(std::current_exception()));
        co_return;
    }
    ArcadeHubLaunch launch{std::move(game), step, std::nullopt};
    auto run = launchGame(QPointer<ArcadeHubState>(this), std::move(launch), false);
    co_await std::move(run);
}

QCoro::Task<void> ArcadeHubState::changeArcadeLanguage(QPointer<ArcadeHubState> self,
                                                       QString code) {
    if (!self || !self->store_ || !self->snapshot_ || self->scopeLost_ ||
        (code != u"en" && code != u"af"))
        throw ArcadePlatformScopeChanged();
    // The store is copied because store_ can be reset while the save is awaited.
    const ArcadePlatformStore store = *self->store_;
    const int generation = self->generation_;
    ArcadeProfile profile = self->snapshot_->profile;
    profile.language = code;
    auto save = store.saveProfile(profile);
    ArcadePlatformSnapshot saved = co_await std::move(save);
    // The save itself may have succeeded here; only showing it is refused. The journal key is
    // compared as well as the generation, so a snapshot from one journal is not placed over
    // another.
    if (!self || self->generation_ != generation || !self->store_ ||
        self->store_->journalKey() != store.journalKey())
        throw ArcadePlatformScopeChanged();
    self->snapshot_ = std::move(saved);
    ++self->snapshotRevision_;
    Q_EMIT self->changed();
}

// The caller passes the generation from when editing began, so an edit made before a reload or a
// change of player is not saved. Being overtaken answers false, whereas changeArcadeLanguage
// throws.
QCoro::Task<bool> ArcadeHubState::saveProfile(QPointer<ArcadeHubState> self, ArcadeProfile profile,
                                              int generation) {
    if (!self || self->generation_ != generation || !self->store_ || self->scopeLost_)
        co_return false;
    const ArcadePlatformStore store = *self->store_;
    std::optional<ArcadePlatformSnapshot> saved;
    try {
        auto save = store.saveProfile(std::move(profile));
        saved = co_await std::move(save);
    } catch (...) {
        // Overtaken: dropped silently; any other failure is the caller's.
        if (!self || self->generation_ != generation || self->scopeLost_)
            co_return false;
        throw;
    }
    if (!self || self->generation_ != generation || self->scopeLost_)
        co_return false;
    self->snapshot_ = std::move(*saved);
    ++self->snapshotRevision_;
    Q_EMIT self->changed();
    co_return true;
}

// A missing callback or a failure counts as not active, and the player is told to ask a parent. If
// the hub was overtaken during the wait the answer is false without a notice.
QCoro::Task<bool> ArcadeHubState::learningActive(QPointer<ArcadeHubState> self, QString id) {
    if (!self)
        co_return false;
    const int generation = self->generation_;
    bool answer = false;
    if (self->inputs_.isLearningActive) {
        try {
            auto ask = self->inputs_.isLearningActive(id);
            answer = co_await std::move(ask);
        } catch (...) {
            answer = false;
        }
    }
    if (!self || self->scopeLost_ || generation != self->generation_)
        co_return false;
    if (answer)
        co_return true;
    // When the hub was opened for a pack or check, the text also stays as its message; otherwise
    // the passing notice is enough.
    if (self->inputs_.packId || self->inputs_.checkId)
        self->message_ = kAskParent;
    Q_EMIT self->notice(kAskParent);
    Q_EMIT self->changed();
    co_return false;
}

// Takes only the parts that are given, so an absent snapshot or progress list keeps the present
// one. The generation does not move, and a load already running can still replace these values.
void ArcadeHubState::takeSaved(std::optional<ArcadePlatformSnapshot> snapshot,
                               std::optional<QList<DevelopmentalProgress>> progress) {
    if (scopeLost_)
        return;
    if (snapshot) {
        snapshot_ = std::move(snapshot);
        ++snapshotRevision_;
    }
    if (progress)
        development_ = std::move(*progress);
    Q_EMIT changed();
}

// Drops all that belongs to the previous player and invalidates running work. Unlike
// resetForInputs() it ends loading, so the lost-scope message is shown instead of a wait, and
// starts no load. scopeLost_ then turns away loads, launches and saves until setInputs() brings a
// different configuration.
void ArcadeHubState::scopeChanged() {
    identity_->bump();
    ++generation_;
    snapshot_.reset();
    ++snapshotRevision_;
    store_.reset();
    developmentStore_.reset();
    development_.clear();
    arcadeXp_ = 0;
    wallet_ = emptyHubWallet();
    walletKnown_ = false;
    loading_ = false;
    busy_ = false;
    rewardPending_ = false;
    rewardsConfirmed_ = false;
    scopeLost_ = true;
    childDevice_ = true;
    message_ = kScopeLost;
    Q_EMIT changed();
}

} // namespace tessaly::arcade
