/*
 * Runs the family hub page: it checks that the hub is available, pages through families and
 * players, creates a family and links a player through a dialog. Each page action goes through
 * hubRun(), which takes a new generation number, so the latest action wins and older ones drop
 * their results after their next check. Loading more link candidates runs beside this, under the
 * number of the link that opened the dialog. State is shared with the running coroutines, and a
 * change of session scope ends the controller's work for good.
 */
#include "app/features/family_hub/family_hub_controller.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_hub/family_hub_copy.h"
#include "app/services/scope_changes.h"

#include <QPointer>

namespace tessaly::family {

FamilyLinkChoice::FamilyLinkChoice(QList<FamilyLinkCandidate> candidates,
                                   std::optional<QString> cursor, int generation)
    : candidates_(std::move(candidates)), cursor_(std::move(cursor)), generation_(generation) {}

// Adds the page below the candidates already listed; without a next cursor no further page can be
// asked for.
void FamilyLinkChoice::append(const FamilyPage<FamilyLinkCandidate>& page) {
    candidates_.append(page.items);
    cursor_ = page.nextCursor;
    Q_EMIT changed();
}

void FamilyLinkChoice::setLoadingMore(bool loading) {
    if (loadingMore_ == loading)
        return;
    loadingMore_ = loading;
    Q_EMIT changed();
}

// Repeated requests emit closeRequested once, so a scope change followed by dispose() does not
// close the dialog twice.
void FamilyLinkChoice::requestClose() {
    if (closing_)
        return;
    closing_ = true;
    Q_EMIT closeRequested();
}

// Owned jointly by the controller and its running coroutines, so an action may resume after the
// controller is destroyed. It must then find mounted() false and leave quietly.
struct FamilyHubController::State {
    FamilyHubInput input;
    FamilyRepositoryOptions repositoryOptions;
    std::unique_ptr<FamilyRepository> api;
    FamilyHubController::Chooser chooser;
    QPointer<FamilyHubController> owner;
    bool disposed = false;
    // Set by the first start(), so that a second one neither connects nor loads again.
    bool listening = false;

    QList<FamilySummary> families;
    std::optional<FamilySummary> family;
    QList<FamilyPlayer> players;
    std::optional<QString> familiesCursor;
    std::optional<QString> playersCursor;
    std::optional<QString> error;
    bool busy = true; // the page opens loading
    bool enabled = false;
    bool accountChanged = false;
    // The number of the newest action. A scope change and dispose() raise it too, which makes each
    // waiting action stale.
    int generation = 0;
    std::shared_ptr<FamilyLinkChoice> linkDialog;

    bool mounted() const { return !disposed && owner; }
    // To be asked after each wait and after each callback that can run outside code, before
    // results are written.
    bool current(int g) const { return mounted() && !accountChanged && g == generation; }
    FamilyRepository& client() {
        if (!api)
            api = std::make_unique<FamilyRepository>(repositoryOptions);
        return *api;
    }
    void notify() {
        if (mounted())
            Q_EMIT owner->changed();
    }
    // The caller hears of a creation or a link; it may close the page from inside.
    void tellChanged() {
        const std::function<void()> onChanged = input.onChanged;
        if (onChanged)
            onChanged();
    }
};

namespace {

using HubState = std::shared_ptr<FamilyHubController::State>;

enum class HubAction { Load, Select, MoreFamilies, MoreMembers, Create, Link };

std::optional<QString> familyIdOf(const std::optional<FamilySummary>& family) {
    return family ? std::optional<QString>(family->id) : std::nullopt;
}

// Reads the first page of the selected family's players and replaces the list, or with `more`
// reads from the cursor and appends. Errors are left to hubRun().
QCoro::Task<void> hubLoadPlayers(HubState s, int g, bool more) {
    if (!s->family)
        co_return;
    const QString requested = s->family->id;
    std::optional<QString> after;
    if (more)
        after = s->playersCursor;
    auto read = s->client().players(requested, std::move(after));
    FamilyPage<FamilyPlayer> page = co_await std::move(read);
    // The answer must belong both to the newest action and to the family it was asked for;
    // otherwise one family's players could appear under another.
    if (!s->current(g) || familyIdOf(s->family) != requested)
        co_return;
    if (more)
        s->players.append(page.items);
    else
        s->players = page.items;
    s->playersCursor = page.nextCursor;
    s->notify();
}

QCoro::Task<void> hubLoad(HubState s, int g) {
    // The capability and the first families page at the same time.
    auto capability = s->client().enabled();
    auto firstPage = s->client().families();
    const bool enabled = co_await std::move(capability);
    FamilyPage<FamilySummary> page = co_await std::move(firstPage);
    if (!s->current(g))
        co_return;
    s->enabled = enabled;
    if (!enabled) {
        // The families stay as they were; the page says the hub is not available.
        s->notify();
        co_return;
    }
    s->families = page.items;
    s->familiesCursor = page.nextCursor;
    std::optional<FamilySummary> selection;
    // Finds the selected family by id in the new page and takes its fresh record, else the first
    // one. With c selected, a first page of a, b selects a, as only this page is searched.
    if (s->family)
        for (const FamilySummary& family : s->families)
            if (family.id == s->family->id) {
                selection = family;
                break;
            }
    if (!selection && !s->families.isEmpty())
        selection = s->families.first();
    // A refresh of the same family keeps its players on show until the new ones arrive; for
    // another family they are dropped before listeners are told.
    if (familyIdOf(selection) != familyIdOf(s->family)) {
        s->players.clear();
        s->playersCursor.reset();
    }
    s->family = selection;
    s->notify();
    if (s->family) {
        auto players = hubLoadPlayers(s, g, false);
        co_await std::move(players);
    }
}

// Shows the chosen family at once with an empty player list, then reads its players. If that read
// fails, the family stays selected.
QCoro::Task<void> hubSelect(HubState s, int g, FamilySummary family) {
    s->family = std::move(family);
    s->players.clear();
    s->playersCursor.reset();
    s->notify();
    auto players = hubLoadPlayers(s, g, false);
    co_await std::move(players);
}

QCoro::Task<void> hubMoreFamilies(HubState s, int g) {
    auto read = s->client().families(s->familiesCursor);
    FamilyPage<FamilySummary> page = co_await std::move(read);
    if (!s->current(g))
        co_return;
    // Only the list grows; the selected family and its players are not touched.
    s->families.append(page.items);
    s->familiesCursor = page.nextCursor;
    s->notify();
}

QCoro::Task<void> hubCreate(HubState s, int g) {
    auto create = s->client().create();
    FamilySummary created = co_await std::move(create);
    if (!s->current(g))
        co_return;
    s->tellChanged();
    // The listener may have disposed the controller or started another action, so the number is
    // checked a second time.
    if (!s->current(g))
        co_return;
    // The list now holds only the new family, and without a cursor. Other families come back with
    // the next load.
    s->families = {created};
    s->familiesCursor.reset();
    s->family = created;
    s->players.clear();
    s->playersCursor.reset();
    s->notify();
    auto players = hubLoadPlayers(s, g, false);
    co_await std::move(players);
}

// Reads the candidates, waits for the parent's choice, links the chosen one and reads the players
// again. The action stays open while the dialog is up, so any other action started meanwhile makes
// it stale and a later choice is ignored.
QCoro::Task<void> hubLink(HubState s, int g) {
    if (!s->family || !s->family->linkPlayers)
        co_return;
    const FamilySummary family = *s->family; // fixed for this link
    auto read = s->client().candidates();
    FamilyPage<FamilyLinkCandidate> page = co_await std::move(read);
    if (!s->current(g))
        co_return;
    // The choice carries g, so that further candidate pages can tell whether this link is still
    // the newest action.
    auto choice = std::make_shared<FamilyLinkChoice>(page.items, page.nextCursor, g);
    // Not shown as loading while the parent chooses.
    s->busy = false;
    s->linkDialog = choice;
    s->notify();
    std::optional<FamilyLinkCandidate> chosen;
    // Without a chooser nothing is chosen and the link ends without a request.
    if (s->chooser) {
        auto ask = s->chooser(choice);
        chosen = co_await std::move(ask);
    }
    // A newer link may have put its own dialog here by now; that one must stay.
    if (s->linkDialog == choice)
        s->linkDialog.reset();
    if (!chosen || !s->current(g)) {
        // Told even when this action is stale, because the dialog may just have been removed.
        // After dispose() notify() does nothing.
        s->notify();
        co_return;
    }
    s->busy = true;
    s->notify();
    auto linked = s->client().link(family.id, *chosen);
    co_await std::move(linked);
    if (!s->current(g))
        co_return;
    s->tellChanged();
    if (!s->current(g))
        co_return;
    // Replaces the list from the first page, so pages loaded earlier with `more` are dropped and
    // the cursor starts over.
    auto players = hubLoadPlayers(s, g, false);
    co_await std::move(players);
}

// The common frame of the page actions: it takes a number, shows the page as busy, clears the old
// error, runs the action and turns a failure into text. After an account change or dispose()
// nothing starts. `chosen` must be set for Select, where it is dereferenced.
QCoro::Task<void> hubRun(HubState s, HubAction action, std::optional<FamilySummary> chosen) {
    if (s->accountChanged || !s->mounted())
        co_return;
    // Raising the number supersedes a running action instead of waiting for it.
    const int g = ++s->generation;
    s->busy = true;
    s->error.reset();
    s->notify();
    try {
        switch (action) {
        case HubAction::Load: {
            auto run = hubLoad(s, g);
            co_await std::move(run);
            break;
        }
        case HubAction::Select: {
            auto run = hubSelect(s, g, std::move(*chosen));
            co_await std::move(run);
            break;
        }
        case HubAction::MoreFamilies: {
            auto run = hubMoreFamilies(s, g);
            co_await std::move(run);
            break;
        }
        case HubAction::MoreMembers: {
            auto run = hubLoadPlayers(s, g, true);
            co_await std::move(run);
            break;
        }
        case HubAction::Create: {
            auto run = hubCreate(s, g);
            co_await std::move(run);
            break;
        }
        case HubAction::Link: {
            auto run = hubLink(s, g);
            co_await std::move(run);
            break;
        }
        }
    } catch (const FamilyRequestException& e) {
        if (s->current(g)) {
            // No member stays visible that the account may no longer see.
            const std::optional<int> status = e.status();
            // With 401, 403 or 404 the players are removed; with a status such as 500, or none,
            // they stay beside the error text.
            if (status == 401 || status == 403 || status == 404) {
                s->players.clear();
                s->playersCursor.reset();
            }
            s->error = e.message();
        }
    } catch (...) {
        // Logged even for a stale action, while the text on the page is set only for the newest
        // one.
        debugLog(QStringLiteral("[family.hub] ") + logErrorText(std::current_exception()));
        if (s->current(g))
            s->error = hub_text::kRefreshFailed;
    }
    // A superseded action must leave the busy flag alone, since it now belongs to the newer one.
    if (s->current(g)) {
        s->busy = false;
        s->notify();
    }
}

QCoro::Task<void> hubMoreCandidates(HubState s) {
    const std::shared_ptr<FamilyLinkChoice> choice = s->linkDialog;
    // One page at a time, and only while the dialog is open, has a cursor and belongs to the
    // newest action.
    if (!choice || choice->closing() || choice->loadingMore() || !choice->cursor() ||
        !s->current(choice->generation()))
        co_return;
    choice->setLoadingMore(true);
    try {
        auto read = s->client().candidates(choice->cursor());
        FamilyPage<FamilyLinkCandidate> page = co_await std::move(read);
        // Cleared before the page is judged, so a dropped result does not leave the dialog
        // loading.
        choice->setLoadingMore(false);
        if (s->linkDialog == choice && !choice->closing() && s->current(choice->generation()))
            choice->append(page);
    } catch (...) {
        // Not shown: the dialog closes without a choice.
        debugLog(QStringLiteral("[family.hub] more candidates: ") +
                 logErrorText(std::current_exception()));
        choice->setLoadingMore(false);
        choice->requestClose();
    }
}

// The action runs up to its first wait before this returns, so busy() is normally already true for
// the caller. The detached task holds its own share of the state.
void startHub(const HubState& s, HubAction action,
              std::optional<FamilySummary> chosen = std::nullopt) {
    async::detach(QStringLiteral("family.hub"), hubRun(s, action, std::move(chosen)));
}

} // namespace

// Sends nothing and does not listen yet; start() does both.
FamilyHubController::FamilyHubController(FamilyHubInput input, FamilyRepositoryOptions repository,
                                         QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->input = std::move(input);
    state_->repositoryOptions = std::move(repository);
    state_->owner = this;
}

FamilyHubController::~FamilyHubController() {
    dispose();
}

void FamilyHubController::setChooser(Chooser chooser) {
    state_->chooser = std::move(chooser);
}

// Listens for scope changes before the first load, so a change during that load is seen.
void FamilyHubController::start() {
    const HubState& s = state_;
    if (s->disposed || s->listening)
        return;
    s->listening = true;
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [s = state_] {
                // Every running action drops its results from here on.
                ++s->generation;
                if (s->api)
                    s->api->close();
                if (s->linkDialog)
                    s->linkDialog->requestClose();
                if (!s->mounted())
                    return;
                // Not reset anywhere: hubRun() refuses each later action, so this text stays on
                // the page.
                s->accountChanged = true;
                s->busy = false;
                s->families.clear();
                s->players.clear();
                s->family.reset();
                s->familiesCursor.reset();
                s->playersCursor.reset();
                s->error = hub_text::kAccountChanged;
                s->notify();
            });
    const SessionScopeState scope = currentSessionScopeState();
    const bool settled =
        scope.pendingCredentialChanges <= 0 && !scope.signedOut && !scope.protectedReturnPending;
    // A family given by the opener is shown at once and then refreshed by the load below. In an
    // unsettled scope it is not shown, but the load still starts.
    if (settled && s->input.family) {
        s->family = s->input.family;
        s->families = {*s->input.family};
        s->players = s->input.players;
        s->enabled = true;
    }
    startHub(s, HubAction::Load);
}

const QList<FamilySummary>& FamilyHubController::families() const {
    return state_->families;
}
const std::optional<FamilySummary>& FamilyHubController::family() const {
    return state_->family;
}
const QList<FamilyPlayer>& FamilyHubController::players() const {
    return state_->players;
}
const std::optional<QString>& FamilyHubController::familiesCursor() const {
    return state_->familiesCursor;
}
const std::optional<QString>& FamilyHubController::playersCursor() const {
    return state_->playersCursor;
}
const std::optional<QString>& FamilyHubController::error() const {
    return state_->error;
}
bool FamilyHubController::busy() const {
    return state_->busy;
}
bool FamilyHubController::enabled() const {
    return state_->enabled;
}
bool FamilyHubController::accountChanged() const {
    return state_->accountChanged;
}
int FamilyHubController::generation() const {
    return state_->generation;
}
std::shared_ptr<FamilyLinkChoice> FamilyHubController::linkDialog() const {
    return state_->linkDialog;
}
bool FamilyHubController::canLink() const {
    return state_->family && state_->family->linkPlayers;
}

// May be called while another action runs; it then takes over from it.
void FamilyHubController::load() {
    startHub(state_, HubAction::Load);
}

void FamilyHubController::select(const FamilySummary& family) {
    startHub(state_, HubAction::Select, family);
}

void FamilyHubController::moreFamilies() {
    startHub(state_, HubAction::MoreFamilies);
}

void FamilyHubController::moreMembers() {
    startHub(state_, HubAction::MoreMembers);
}

void FamilyHubController::create() {
    startHub(state_, HubAction::Create);
}

void FamilyHubController::link() {
    // The family is the one selected now; without the right to link nothing starts.
    if (!canLink())
        return;
    startHub(state_, HubAction::Link);
}

// Does not go through hubRun(): a new generation number would make the link that is waiting for
// the parent's choice stale.
void FamilyHubController::moreCandidates() {
    async::detach(QStringLiteral("family.hub.candidates"), hubMoreCandidates(state_));
}

void FamilyHubController::dispose() {
    const HubState& s = state_;
    if (s->disposed)
        return;
    // Set first, so the closing of the dialog and the client below reaches no listener through
    // changed(), and waiting actions end quietly. The client is closed only if one was made.
    s->disposed = true;
    ++s->generation;
    disconnect(&SessionScopeChanges::instance(), nullptr, this, nullptr);
    if (s->linkDialog)
        s->linkDialog->requestClose();
    if (s->api)
        s->api->close();
    s->owner = nullptr;
}

} // namespace tessaly::family
