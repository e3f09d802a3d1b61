/*
 * Takes a family card's action from its source data to an opened tool or a started kid mode.
 * runCardLoad reads the source and goes straight to runCardNavigate if a matching target is known;
 * otherwise it lists the families that allow linking. With none or one it continues into
 * runCardOpen, which links the player and then navigates; with several it stops and leaves the
 * choice to open(). The coroutines hold the shared State and not the flow, so they may outlive it,
 * and they test current() after waiting before they write results or go on.
 */
#include "app/features/family_home/family_card_action_flow.h"

#include "app/api/path_segment.h"
#include "app/core/json.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/services/scope_changes.h"

#include <QPointer>
#include <exception>

namespace tessaly::family {

// Owned jointly by the flow, its scope listener and the running coroutines. It can outlive the
// flow, so owner has to be tested before use.
struct FamilyCardActionFlow::State {
    FamilyCardActionInput input;
    FamilyCardActionHooks hooks;
    QPointer<FamilyCardActionFlow> owner;
    std::shared_ptr<FamilyRepository> api;
    // The scope revision at construction, which current() compares with the present one.
    int revision = 0;
    QList<FamilySummary> families;
    std::optional<QString> error;
    // True from the start, so the card shows as working until the first load ends.
    bool busy = true;
    // Once true, the flow's destructor leaves the client open for whoever received it.
    bool handedOff = false;
    bool accountChanged = false;
    // Set just before kid mode starts, so that relaunch() can repeat the start without linking
    // again.
    std::optional<FamilyCardTarget> launchTarget;
    // The source as last read. It is also the body of the link request.
    std::optional<Json> sourceMap;

    // Compares the revision as well as the flag, so validity does not rest on the change signal
    // alone.
    bool current() const {
        return owner && !accountChanged &&
               sessionScopeStillHolds(revision, currentSessionScopeState());
    }
    void notify() {
        if (owner)
            Q_EMIT owner->changed();
    }
    std::shared_ptr<FamilyRepository> repository() {
        if (!api)
            api = std::make_shared<FamilyRepository>(hooks.repository);
        return api;
    }
    // Turns an exception into text: a request error brings its own message, anything else gets the
    // generic one. A stale flow ignores the failure, so the account change text is not
    // overwritten.
    void fail(std::exception_ptr error) {
        if (!current())
            return;
        busy = false;
        QString message = card_text::kGeneric;
        try {
            std::rethrow_exception(error);
        } catch (const FamilyRequestException& e) {
            message = e.message();
        } catch (...) {
        }
        // The parameter hides the field of the same name, hence this->.
        this->error = message;
        notify();
    }
    void failWith(const QString& message) {
        if (!current())
            return;
        busy = false;
        error = message;
        notify();
    }
};

namespace {

using CardState = std::shared_ptr<FamilyCardActionFlow::State>;

// The encoding throws for an empty, "." or ".." id, so building a path also checks its ids.
QString cardSegmentPath(const QString& familyId) {
    return u'/' + api::pathSegment(familyId);
}

QString cardPlayerPath(const QString& familyId, const QString& playerId) {
    return cardSegmentPath(familyId) + QStringLiteral("/players/") + api::pathSegment(playerId);
}

bool isLessonIntent(const std::optional<ChildLearningIntent>& intent) {
    return intent && intent->target == ChildLearningDestination::lesson;
}

// A card action failure that is no request error: shown as it is.
struct CardFlowStop {
    QString message;
};

// Maps the action to a tool with the ids and options it needs. Kid mode actions are dealt with
// before this is called.
FamilyCardTool cardToolFor(const CardState& s, const FamilySummary& family,
                           const QString& playerId) {
    const QString& action = s->input.action;
    FamilyCardTool tool;
    tool.action = action;
    tool.family = family;
    tool.playerId = playerId;
    if (action == QStringLiteral("school")) {
        tool.kind = FamilyCardToolKind::schoolProgress;
        tool.path = familySchoolRecordsPath(family.id, playerId);
    } else if (action == QStringLiteral("login") || action == QStringLiteral("devices")) {
        tool.kind = FamilyCardToolKind::devices;
        // "login" and "devices" open the same tool and differ in this flag.
        tool.issueCode = action == QStringLiteral("login");
    } else if (action == QStringLiteral("learning-plan") || action == QStringLiteral("workspace") ||
               action == QStringLiteral("insights")) {
        tool.kind = FamilyCardToolKind::learningPlan;
        tool.insights = action == QStringLiteral("insights");
    } else if (action == QStringLiteral("challenge")) {
        tool.kind = FamilyCardToolKind::practiceWorkspace;
        tool.workspaceTab = 1;
    } else if (action == QStringLiteral("team-shop") || action == QStringLiteral("rewards")) {
        tool.kind = FamilyCardToolKind::teamShop;
        tool.path = familyTeamShopPath(family.id);
    } else if (action == QStringLiteral("packs")) {
        tool.kind = FamilyCardToolKind::learningHub;
        tool.path = familyLearningPath(family.id, playerId);
    } else {
        // Takes "messages", "progress" and any action not named above, so an unknown action opens
        // the hub instead of failing.
        tool.kind = FamilyCardToolKind::missionsHub;
        tool.hubTab = QStringLiteral("Home");
        if (action == QStringLiteral("messages") || action == QStringLiteral("progress"))
            tool.hubSection = action;
        // Without a source this is null, and centreLearner stays false.
        const Json kind = s->sourceMap ? json::member(*s->sourceMap, "kind") : Json();
        tool.centreLearner = kind.is_string() && kind.get<std::string>() == "student";
    }
    // Refused ids never reach a tool, whatever it asks for later.
    cardPlayerPath(family.id, playerId);
    return tool;
}

// Takes its arguments by value, so they live in the coroutine while it waits, whatever happens to
// the caller's objects. Failures end up in the state and are not thrown on to the caller.
QCoro::Task<void> runCardNavigate(CardState s, FamilySummary family, QString playerId) {
    std::exception_ptr failure;
    std::optional<QString> stop;
    try {
        const QString& action = s->input.action;
        if (familyCardGroup(action) == FamilyCardGroup::kidMode) {
            if (!family.linkPlayers)
                throw CardFlowStop{card_text::kNoKidMode};
            std::optional<ChildLearningIntent> intent;
            // "kid" starts without an intent. "play" and "lesson" use the given one, or the arcade
            // if there is none.
            if (action != QStringLiteral("kid"))
                intent = s->input.intent.value_or(
                    ChildLearningIntent{ChildLearningDestination::arcade, {}, {}, {}, {}});
            // Both sides must agree: "play" with a lesson intent is refused, and so is "lesson"
            // without an intent, since that has just become the arcade.
            if ((action == QStringLiteral("lesson")) != isLessonIntent(intent))
                throw CardFlowStop{card_text::kMismatchedIntent};
            // Called for its check alone: a bad id throws here, before a launch target is stored.
            cardPlayerPath(family.id, playerId);
            // Stored before the hook runs, so it is still there for relaunch() if the start fails.
            s->launchTarget = FamilyCardTarget(family, playerId, s->sourceMap.value_or(Json()));
            if (s->hooks.startKidMode) {
                auto start = s->hooks.startKidMode(family, playerId, intent);
                co_await std::move(start);
            }
            if (s->current()) {
                s->busy = false;
                s->notify();
            }
            co_return;
        }
        FamilyCardTool tool = cardToolFor(s, family, playerId);
        // These two tools get the player's record, so it is read before they open; a failed read
        // shows as the card's error and no tool opens.
        if (tool.kind == FamilyCardToolKind::schoolProgress ||
            tool.kind == FamilyCardToolKind::learningPlan) {
            auto read = s->repository()->progress(family.id, playerId);
            FamilyPlayer player = co_await std::move(read);
            if (!s->current())
                co_return;
            tool.player = std::move(player);
        }
        if (!s->current())
            co_return;
        // An inline tool leaves the flow in charge, so busy ends. For the others busy stays true,
        // and handedOff is set before the hook runs: if the hook destroys the flow, the destructor
        // must already leave the client open.
        if (tool.inlineTool()) {
            s->busy = false;
        } else {
            s->handedOff = true;
        }
        if (s->hooks.openTool)
            s->hooks.openTool(tool);
        s->notify();
    } catch (const CardFlowStop& e) {
        stop = e.message;
    } catch (...) {
        failure = std::current_exception();
    }
    if (stop)
        s->failWith(*stop);
    else if (failure)
        s->fail(failure);
}

// Links the source's player to the given family, or to a newly created one if none is given, then
// navigates with the player id from the answer.
QCoro::Task<void> runCardOpen(CardState s, std::optional<FamilySummary> family) {
    if (!s->current())
        co_return;
    s->busy = true;
    s->error.reset();
    s->notify();
    std::exception_ptr failure;
    std::optional<FamilySummary> linkedFamily;
    QString playerId;
    try {
        if (!family) {
            auto create = s->repository()->create();
            FamilySummary created = co_await std::move(create);
            if (!s->current())
                co_return;
            family = std::move(created);
        }
        // If no source has been read yet, an empty object is sent.
        const Json body = s->sourceMap.value_or(Json::object());
        auto link = s->repository()->request(familyPlayerLinkPath(family->id), std::nullopt, body);
        const Json answer = co_await std::move(link);
        if (!s->current())
            co_return;
        const Json& id = json::member(answer, "playerId");
        // Without a usable player id there is nothing to navigate to, so this counts as a failure
        // and nothing is remembered.
        if (!id.is_string() || id.get<std::string>().empty())
            throw FamilyFormatError(QStringLiteral("family link answer: no playerId"));
        playerId = json::toQString(id);
        const FamilyCardTarget target(*family, playerId, body);
        // A later load with the same source can find this target and skip both the family list and
        // the link request.
        FamilyCardTargets::remember(target);
        if (s->input.onTarget)
            s->input.onTarget(target);
        // Set last, as the sign that linking went through.
        linkedFamily = family;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        s->fail(failure);
        co_return;
    }
    // Tested again because the onTarget hook ran in between and may have ended the flow.
    if (!linkedFamily || !s->current())
        co_return;
    auto navigate = runCardNavigate(s, *linkedFamily, playerId);
    co_await std::move(navigate);
}

// Decides how the card goes on. The decision is stored in stop, failure, target or openWith and
// carried out after the try block, since navigate and open report their own failures.
QCoro::Task<void> runCardLoad(CardState s) {
    if (!s->owner || s->accountChanged)
        co_return;
    s->busy = true;
    s->error.reset();
    s->families.clear();
    s->launchTarget.reset();
    s->notify();
    std::exception_ptr failure;
    std::optional<QString> stop;
    std::optional<FamilyCardTarget> target;
    // Two levels: the outer one says that open is to follow, the inner one names the family. An
    // outer value with an empty inner one means that a new family is created.
    std::optional<std::optional<FamilySummary>> openWith;
    try {
        std::optional<Json> source;
        if (s->input.source) {
            auto read = s->input.source();
            source = co_await std::move(read);
        }
        if (!s->current())
            co_return;
        // Kept before the checks below, so sourceMap() shows the source even when it is refused.
        s->sourceMap = source;
        if (!source || !source->is_object())
            throw CardFlowStop{card_text::kNoSource};
        // A lesson needs a student source and an assignment id that is not blank; "  " is trimmed
        // to empty and refused. This comes before the family requests, so a hopeless action makes
        // none.
        if (s->input.action == QStringLiteral("lesson")) {
            const Json& kind = json::member(*source, "kind");
            if (!kind.is_string() || kind.get<std::string>() != "student")
                throw CardFlowStop{card_text::kLessonNotStudent};
            const std::optional<ChildLearningIntent>& intent = s->input.intent;
            if (!isLessonIntent(intent) ||
                intent->assignmentId.value_or(QString()).trimmed().isEmpty())
                throw CardFlowStop{card_text::kNoLesson};
        }
        // The caller's target takes precedence over a remembered one. If it does not match the
        // source it is dropped and the families are listed; the remembered one is not tried after
        // that.
        target = s->input.initialTarget;
        if (!target)
            target = FamilyCardTargets::get(*source);
        if (target && !target->matches(*source))
            target.reset();
        if (!target) {
            const std::shared_ptr<FamilyRepository> api = s->repository();
            // Both calls are made before the first wait. The page is awaited even if family tools
            // turn out to be off, and the answer about them is judged afterwards.
            auto capabilities = api->enabled();
            auto firstPage = api->families();
            const bool enabled = co_await std::move(capabilities);
            FamilyPage<FamilySummary> page = co_await std::move(firstPage);
            if (!s->current())
                co_return;
            if (!enabled)
                throw CardFlowStop{card_text::kNoFamilyTools};
            QList<FamilySummary> kept;
            // Follows the cursor to the last page, because the choice below depends on the full
            // count of families that allow linking.
            for (;;) {
                for (const FamilySummary& f : page.items)
                    if (f.linkPlayers)
                        kept.append(f);
                if (!page.nextCursor)
                    break;
                auto next = api->families(page.nextCursor);
                page = co_await std::move(next);
                if (!s->current())
                    co_return;
            }
            s->families = kept;
            // Three families of which one allows linking open that one without asking; none leads
            // to a new family; two or more are left for the user to choose from.
            if (kept.size() <= 1)
                openWith = kept.isEmpty() ? std::nullopt : std::optional(kept.first());
        }
    } catch (const CardFlowStop& e) {
        stop = e.message;
    } catch (...) {
        failure = std::current_exception();
    }
    if (stop) {
        s->failWith(*stop);
        co_return;
    }
    if (failure) {
        s->fail(failure);
        co_return;
    }
    if (!s->current())
        co_return;
    if (target) {
        auto navigate = runCardNavigate(s, target->family(), target->playerId());
        co_await std::move(navigate);
        co_return;
    }
    if (openWith) {
        auto open = runCardOpen(s, *openWith);
        co_await std::move(open);
        co_return;
    }
    // Reached with two or more families: the flow now waits for open().
    s->busy = false;
    s->notify();
}

// Repeats a kid mode start with the family and player already known. Does nothing if no launch
// target is stored.
QCoro::Task<void> runCardRelaunch(CardState s) {
    if (!s->current() || !s->launchTarget)
        co_return;
    s->busy = true;
    s->error.reset();
    s->notify();
    // A copy, because runCardNavigate writes launchTarget again.
    const FamilyCardTarget target = *s->launchTarget;
    auto navigate = runCardNavigate(s, target.family(), target.playerId());
    co_await std::move(navigate);
}

} // namespace

// The inline group has to name the same actions that cardToolFor gives the school progress or
// learning plan kind, or the card's layout and FamilyCardTool::inlineTool() would disagree.
// Unknown actions count as pages.
FamilyCardGroup familyCardGroup(const QString& action) {
    if (action == QStringLiteral("kid") || action == QStringLiteral("play") ||
        action == QStringLiteral("lesson"))
        return FamilyCardGroup::kidMode;
    if (action == QStringLiteral("school") || action == QStringLiteral("learning-plan") ||
        action == QStringLiteral("workspace") || action == QStringLiteral("insights"))
        return FamilyCardGroup::inlineTool;
    if (action == QStringLiteral("login") || action == QStringLiteral("devices"))
        return FamilyCardGroup::connect;
    return FamilyCardGroup::page;
}

int familyCardColumns(double width, double textScale) {
    // Width 600 at text scale 1.3 still gives two columns; 599, or 700 at scale 1.5, gives one.
    return width >= 600 && textScale <= 1.3 ? 2 : 1;
}

// Shares out what the 12-wide gaps between tiles leave: 612 in two columns gives (612 - 12) / 2 =
// 300, and one column takes the full width. columns must be at least 1.
double familyCardTileWidth(double width, int columns) {
    return (width - 12.0 * (columns - 1)) / columns;
}

QString familyCardToolScreen(FamilyCardToolKind kind) {
    switch (kind) {
    case FamilyCardToolKind::schoolProgress:
        return QStringLiteral("SchoolProgressScreen");
    case FamilyCardToolKind::learningPlan:
        return QStringLiteral("ParentLearningPlan");
    case FamilyCardToolKind::devices:
        return QStringLiteral("PlayerDevicesScreen");
    case FamilyCardToolKind::practiceWorkspace:
        return QStringLiteral("PlayerPracticeWorkspace");
    case FamilyCardToolKind::teamShop:
        return QStringLiteral("TeamShopScreen");
    case FamilyCardToolKind::learningHub:
        return QStringLiteral("LearningHubScreen");
    case FamilyCardToolKind::missionsHub:
        return QStringLiteral("ZovuHub");
    }
    // Reached by a value outside the enumeration; it gets the hub, like unknown actions.
    return QStringLiteral("ZovuHub");
}

// Family "f1" gives "/f1/players/link".
QString familyPlayerLinkPath(const QString& familyId) {
    return cardSegmentPath(familyId) + QStringLiteral("/players/link");
}

QString familyPlayerProgressPath(const QString& familyId, const QString& playerId) {
    return cardPlayerPath(familyId, playerId) + QStringLiteral("/progress");
}

QString familyLearningPath(const QString& familyId, const QString& playerId) {
    return cardPlayerPath(familyId, playerId) + QStringLiteral("/learning");
}

QString familySchoolRecordsPath(const QString& familyId, const QString& playerId) {
    return cardPlayerPath(familyId, playerId) + QStringLiteral("/school-records-v1");
}

QString familyTeamShopPath(const QString& familyId) {
    return cardSegmentPath(familyId) + QStringLiteral("/team-shop");
}

bool FamilyCardTool::inlineTool() const {
    return kind == FamilyCardToolKind::schoolProgress || kind == FamilyCardToolKind::learningPlan;
}

FamilyCardActionFlow::FamilyCardActionFlow(FamilyCardActionInput input, FamilyCardActionHooks hooks,
                                           QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
    state_->input = std::move(input);
    state_->hooks = std::move(hooks);
    state_->owner = this;
    state_->revision = SessionScopeChanges::revision();
    // With this as context the connection ends with the flow. The lambda works on the shared
    // state, and accountChanged is never set back, so load, open and relaunch do nothing
    // afterwards.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [s = state_](int) {
                if (!s->owner)
                    return;
                s->accountChanged = true;
                s->error = card_text::kAccountChanged;
                s->busy = false;
                s->families.clear();
                s->launchTarget.reset();
                s->notify();
            });
}

FamilyCardActionFlow::~FamilyCardActionFlow() {
    // Cleared by hand because a QPointer empties itself only in QObject's destructor, which runs
    // later. Coroutines that resume when the client closes must already find the owner gone.
    state_->owner = nullptr;
    if (state_->api && !state_->handedOff)
        state_->api->close();
}

const FamilyCardActionInput& FamilyCardActionFlow::input() const {
    return state_->input;
}
FamilyCardGroup FamilyCardActionFlow::group() const {
    return familyCardGroup(state_->input.action);
}
bool FamilyCardActionFlow::current() const {
    return state_->current();
}
int FamilyCardActionFlow::revision() const {
    return state_->revision;
}
bool FamilyCardActionFlow::busy() const {
    return state_->busy;
}
const std::optional<QString>& FamilyCardActionFlow::error() const {
    return state_->error;
}
const QList<FamilySummary>& FamilyCardActionFlow::families() const {
    return state_->families;
}
const std::optional<FamilyCardTarget>& FamilyCardActionFlow::launchTarget() const {
    return state_->launchTarget;
}
const std::optional<Json>& FamilyCardActionFlow::sourceMap() const {
    return state_->sourceMap;
}
bool FamilyCardActionFlow::handedOff() const {
    return state_->handedOff;
}
bool FamilyCardActionFlow::accountChanged() const {
    return state_->accountChanged;
}

std::shared_ptr<FamilyRepository> FamilyCardActionFlow::repository() {
    return state_->repository();
}

// Gives the client to the caller, creating it if needed. From then on the flow no longer closes
// it, so that falls to the receiver.
std::shared_ptr<FamilyRepository> FamilyCardActionFlow::handOff() {
    state_->handedOff = true;
    return state_->repository();
}

// Passes on the shared state and not this, so the task stays valid if the flow is destroyed while
// it waits.
QCoro::Task<void> FamilyCardActionFlow::load() {
    return runCardLoad(state_);
}

// Called with one of families() after load() has stopped for a choice, or with no family to create
// a new one.
QCoro::Task<void> FamilyCardActionFlow::open(std::optional<FamilySummary> family) {
    return runCardOpen(state_, std::move(family));
}

QCoro::Task<void> FamilyCardActionFlow::relaunch() {
    return runCardRelaunch(state_);
}

} // namespace tessaly::family
