/*
 * Holds what a parent sees and edits while choosing practice for one player, and sends it to the
 * back-end. start() shows a cached document if there is one, then runLoad() fetches a new one, and
 * apply() fills the picks from it once. Edits go through place() or update(), which give a pick a
 * new request id; runSend() posts the practice plan first and then one mission for each pick with
 * stars. Every step checks current(), since an account change empties the state. generation_ makes
 * older loads harmless, and error_ blocks sending until a load succeeds.
 */
#include "app/features/family_learning/practice_workspace.h"

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/services/scope_changes.h"

#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <limits>

namespace tessaly::family {
namespace {

using arcade::ArcadeGameRepository;
using arcade::DevelopmentalCatalogue;

// A missing key or a value that is not an object gives a shared null, so lookups can be nested
// without checks in between. Otherwise the reference points into the object passed in and lives no
// longer than it does.
const Json& workspaceMember(const Json& object, const char* key) {
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// Only a JSON string counts; a number or null is none and is not converted.
std::optional<QString> workspaceText(const Json& object, const char* key) {
    const Json& v = workspaceMember(object, key);
    if (!v.is_string())
        return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
}

// A whole number as sent; one beyond 64 bits signed is none, never wrapped into another.
std::optional<std::int64_t> workspaceInteger(const Json& v) {
    return json::asWhole<std::int64_t>(v);
}

// A band or level: a number beyond int is none, so a saved 4294967298 never becomes band 2.
std::optional<int> workspaceWhole(const Json& object, const char* key) {
    const auto n = workspaceInteger(workspaceMember(object, key));
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

QString workspaceRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Relies on the catalogue listing at least one step for the game, because constFirst() needs a
// list that is not empty.
int firstStep(const QString& game) {
    return DevelopmentalCatalogue::byId(game).steps.constFirst();
}

// legacyZovu marks a Zovu home standing in for the workspace document. practiceListSupported is
// false only when that home has no practiceActivities array, which availability() turns into its
// own message.
struct WorkspaceFetched {
    Json document;
    bool legacyZovu = false;
    bool practiceListSupported = true;
};

// The workspace document, or the Zovu home in its place while the back-end lacks the route.
// Holds only values: it may run on after the workspace has gone.
QCoro::Task<WorkspaceFetched> fetchWorkspaceDocument(std::shared_ptr<FamilyRepository> repository,
                                                     QString base, QString playerId,
                                                     std::function<bool()> current) {
    std::optional<Json> document;
    // The handler only records the missing route, because co_await is not allowed inside a catch
    // block. The second request follows after it.
    bool routeMissing = false;
    try {
        auto asking = repository->request(base + QStringLiteral("/learning/workspace"));
        Json answer = co_await std::move(asking);
        document = std::move(answer);
    } catch (const FamilyRequestException& e) {
        if (!e.routeUnavailable())
            throw;
        routeMissing = true;
    }
    if (document) {
        WorkspaceFetched fetched{std::move(*document), false, true};
        co_return fetched;
    }
    // The owner may have gone or the account changed during the first request, so the second one
    // is made only if the scope still holds.
    if (!routeMissing || !current())
        throw FamilyFormatError(QStringLiteral("practice workspace: no document"));
    auto home = repository->request(base + QStringLiteral("/zovu"));
    Json zovu = co_await std::move(home);
    // The home must have the known format and name the player asked for; otherwise another
    // player's data could be shown and cached under this one.
    if (workspaceText(zovu, "format") != QStringLiteral("zovu-home-v1") ||
        workspaceText(workspaceMember(zovu, "player"), "playerId") != playerId)
        throw FamilyFormatError(QStringLiteral("Unexpected player response"));
    const bool create =
        workspaceMember(workspaceMember(zovu, "capabilities"), "create") == Json(true);
    const bool listed = workspaceMember(zovu, "practiceActivities").is_array();
    // Written in under the name the workspace document uses, so canManage() reads both kinds of
    // document the same way. Only a real boolean true grants it.
    zovu["canManage"] = create;
    WorkspaceFetched fetched{std::move(zovu), true, listed};
    co_return fetched;
}

// An error without a status, such as a lost connection, is no refusal. A 404 counts as one here,
// and runLoad() then separates a missing route from lost access.
bool workspaceAccessRefused(const FamilyRequestException& e) {
    const auto status = e.status();
    return status && (*status == 401 || *status == 403 || *status == 404);
}

} // namespace

PracticeWorkspaceState::PracticeWorkspaceState(PracticeWorkspaceInputs inputs,
                                               PracticeWorkspaceHooks hooks, QObject* parent)
    : QObject(parent), in_(std::move(inputs)), hooks_(std::move(hooks)),
      revision_(SessionScopeChanges::revision()) {
    // Refused ids stop here, before any request.
    base_ = u'/' + api::pathSegment(in_.familyId) + QStringLiteral("/players/") +
            api::pathSegment(in_.playerId);
    if (!hooks_.now)
        hooks_.now = [] { return QDateTime::currentDateTimeUtc(); };
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { accountChanged(); });
}

// gone_ is set first, so current() is already false when closing the repository ends its requests.
// The repository is closed only if the inputs hand that duty over, since it can be shared.
PracticeWorkspaceState::~PracticeWorkspaceState() {
    gone_ = true;
    if (in_.closeRepository && in_.repository)
        in_.repository->close();
}

// base_ contains both the family and the player id, so cached documents of two players never share
// a key.
QString PracticeWorkspaceState::presentationKey() const {
    return QStringLiteral("practice-workspace:") + base_;
}

bool PracticeWorkspaceState::current() const {
    return !gone_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

// Stricter than current(): stars, accuracy and sending need a settled document without an error.
// Band and language changes only need the scope to hold and no send to be running.
bool PracticeWorkspaceState::edit() const {
    return current() && !loading_ && !sending_ && !error_;
}

void PracticeWorkspaceState::notify() {
    Q_EMIT changed();
}

void PracticeWorkspaceState::start() {
    // Mission mode opens tab 1 whatever the initial tab is. Otherwise the number is held to 0 to
    // 4, so 7 becomes 4.
    tab_ = in_.missionMode ? 1 : std::clamp(in_.initialTab, 0, 4);
    insightsOpened_ = tab_ == 2;
    visited_.insert(tab_);
    // The cached document goes straight into doc_ and not through apply(), so the picks are seeded
    // only from a fetched document.
    if (current())
        if (auto cached = ZovuPresentationCache::read(presentationKey()))
            doc_ = std::move(*cached);
    notify();
    load();
}

void PracticeWorkspaceState::accountChanged() {
    if (gone_)
        return;
    picks_.clear();
    doc_.reset();
    loading_ = false;
    // Raising the generation makes a load still under way fail its latest() test. Such a load
    // returns without touching loading_, which is why it is cleared here.
    ++generation_;
    notify();
}

// The pointer leads into picks_ and holds only until the list changes. It must not be kept across
// a co_await.
const PracticePick* PracticeWorkspaceState::pick(const QString& game) const {
    for (const PracticePick& p : picks_)
        if (p.game == game)
            return &p;
    return nullptr;
}

PracticePick* PracticeWorkspaceState::find(const QString& game) {
    for (PracticePick& p : picks_)
        if (p.game == game)
            return &p;
    return nullptr;
}

// Counts confirmed and unconfirmed picks alike: stars of 2, 0 and 5 give 7.
int PracticeWorkspaceState::possibleRaviz() const {
    int sum = 0;
    for (const PracticePick& p : picks_)
        sum += p.stars;
    return sum;
}

bool PracticeWorkspaceState::canManage() const {
    return doc_ && workspaceMember(*doc_, "canManage") == Json(true);
}

// Letter case does not matter, so "AF" and "Afrikaans" both give "af". Any other text, or no
// document, gives "en".
QString PracticeWorkspaceState::defaultLanguage() const {
    const QString language = doc_ ? workspaceText(workspaceMember(*doc_, "player"), "language")
                                        .value_or(QString())
                                        .toLower()
                                  : QString();
    return language == u"af" || language == u"afrikaans" ? QStringLiteral("af")
                                                         : QStringLiteral("en");
}

QString PracticeWorkspaceState::timeZone() const {
    if (doc_)
        if (auto zone = workspaceText(*doc_, "timeZone"))
            return *zone;
    return workspace_text::kDefaultTimeZone;
}

// A whole balance is shown without decimals and a fractional one as it is, such as 2.5. Anything
// else, including no document, shows a dash, so an unknown balance is not mistaken for zero.
QString PracticeWorkspaceState::allowanceText() const {
    const Json& balance =
        doc_ ? workspaceMember(workspaceMember(*doc_, "allowance"), "balance") : Json();
    if (const auto n = json::asWhole<std::int64_t>(balance))
        return QString::number(*n);
    if (balance.is_number_float())
        return QString::number(balance.get<double>());
    return QStringLiteral("—");
}

std::optional<qint64> PracticeWorkspaceState::confirmedRazurUnits() const {
    if (!doc_)
        return std::nullopt;
    const Json& progress = workspaceMember(*doc_, "progress");
    // A balance from any other source is treated as unknown, not as confirmed. A negative number
    // is refused too.
    if (workspaceText(progress, "source") != QStringLiteral("rewards_account"))
        return std::nullopt;
    const auto units = workspaceInteger(workspaceMember(progress, "balanceRazurUnits"));
    if (!units || *units < 0)
        return std::nullopt;
    return *units;
}

std::optional<qint64> PracticeWorkspaceState::learningXp() const {
    if (!doc_)
        return std::nullopt;
    const Json& xp = workspaceMember(workspaceMember(*doc_, "progress"), "xp");
    // Accepts both shapes: an object with a total, or the bare number.
    return workspaceInteger(xp.is_object() ? workspaceMember(xp, "total") : xp);
}

// Picks use the arcade id "hangman" while the Zovu side uses "quandra". seed() maps the other way,
// so both places must stay in step.
QString PracticeWorkspaceState::zovuGame(const QString& game) {
    return game == u"hangman" ? QStringLiteral("quandra") : game;
}

// Unknown, disabled and planned games are refused, and so are checks, which are not practice.
bool PracticeWorkspaceState::playableGame(const QString& id) {
    const auto* game = ArcadeGameRepository::byId(id);
    return game && game->enabled && !game->planned && !game->check;
}

// Finds the back-end's offers that match game, band and language exactly. An empty list means no
// stars can be offered for the pick; setZovu() and runSend() both depend on that.
QList<PracticeTarget> PracticeWorkspaceState::options(const PracticePick& pick) const {
    QList<PracticeTarget> found;
    if (!doc_)
        return found;
    const Json& list = workspaceMember(*doc_, "practiceActivities");
    if (!list.is_array())
        return found;
    const QString game = zovuGame(pick.game);
    for (const Json& entry : list) {
        if (!entry.is_object())
            continue;
        const auto g = workspaceText(entry, "game");
        const auto band = workspaceWhole(entry, "band");
        const auto language = workspaceText(entry, "language");
        // A missing field never equals a value of the pick, so the three optionals are known to be
        // filled when they are read in the next line.
        if (g == game && band == pick.band && language == pick.language)
            found.append({*g, *band, *language});
    }
    return found;
}

// The order of the tests decides the message. Loading comes first because the document may be old,
// and a matching offer wins over any reason the back-end gives for the player as a whole.
QString PracticeWorkspaceState::availability(const PracticePick& pick) const {
    if (loading_)
        return QStringLiteral("Checking Zovu rewards for this player…");
    if (legacyZovu_ && !practiceListSupported_)
        return QStringLiteral("Zovu game rewards need the Tessaly service update. Your saved "
                              "missions are unchanged.");
    if (!options(pick).isEmpty())
        return QStringLiteral("A one-time mission. Existing Razur rules still apply.");
    if (pick.game == u"spelling_bee" || pick.game == u"memory_match")
        return QStringLiteral("This game supports practice plans. Automatically checked Zovu "
                              "rewards are not supported yet.");
    const QString reason =
        doc_ ? workspaceText(workspaceMember(*doc_, "practiceAvailability"), "reason")
                   .value_or(QString())
             : QString();
    if (reason == u"ARCADE_MISSIONS_UNAVAILABLE")
        return QStringLiteral("Zovu game rewards are paused for this learner. Quan-dra Words may "
                              "still be available below.");
    if (reason == u"PLAYER_SOURCE_UNSUPPORTED")
        return QStringLiteral("Automatically checked Zovu game rewards currently need a linked "
                              "learner. This player can still receive practice plans and Home "
                              "tasks.");
    if (reason == u"REWARDS_ACCOUNT_UNAVAILABLE")
        return QStringLiteral("This learner’s reward account is not ready for verified game "
                              "rewards. Practice plans remain available.");
    if (reason == u"REWARDS_EARNING_UNAVAILABLE")
        return QStringLiteral(
            "Game rewards are paused for this learner. Practice plans remain available.");
    return QStringLiteral("Zovu rewards are not available for this game, level and language. "
                          "Choose another target or send practice without Raviz.");
}

// The caller must pass a band and language it has chosen or checked; nothing is tested here. The
// new request id marks the pick as a mission not sent before.
PracticePick PracticeWorkspaceState::fresh(const QString& game, int band,
                                           const QString& language) const {
    PracticePick p;
    p.game = game;
    p.band = band;
    p.language = language;
    p.requestId = workspaceRequestId();
    return p;
}

// Keeps at most one pick per game. A replaced pick keeps its place in the list but loses its
// stars, stored command and confirmation.
void PracticeWorkspaceState::place(PracticePick pick) {
    if (PracticePick* held = find(pick.game))
        *held = std::move(pick);
    else
        picks_.append(std::move(pick));
}

void PracticeWorkspaceState::pickGame(const QString& game) {
    if (!current() || sending_ || !playableGame(game))
        return;
    // Once the parent has touched the picks, the first fetched document no longer seeds them, so a
    // slow load cannot overwrite a choice.
    edited_ = true;
    place(fresh(game, firstStep(game), defaultLanguage()));
    sent_ = false;
    notice_.reset();
    notify();
}

void PracticeWorkspaceState::unpickGame(const QString& game) {
    if (!current() || sending_)
        return;
    edited_ = true;
    picks_.removeIf([&](const PracticePick& p) { return p.game == game; });
    sent_ = false;
    notice_.reset();
    notify();
}

// All changes to an existing pick pass through here. A changed pick is a new request: it gets a
// new id, its stored body is dropped so that missionBody() builds another, and it counts as
// unconfirmed, so the next send includes it. Keeping the old body would send the old choice.
template <class Change> void PracticeWorkspaceState::update(const QString& game, Change change) {
    PracticePick* p = find(game);
    if (!p || !current() || sending_)
        return;
    edited_ = true;
    change(*p);
    p->requestId = workspaceRequestId();
    p->command.clear();
    p->confirmed = false;
    sent_ = false;
    notice_.reset();
    notify();
}

// Only a band the catalogue lists for this game is taken; other numbers change nothing.
void PracticeWorkspaceState::setBand(const QString& game, int band) {
    if (!DevelopmentalCatalogue::byId(game).steps.contains(band))
        return;
    update(game, [band](PracticePick& p) {
        p.band = band;
        // Offers depend on the band, so stars chosen for the old one are withdrawn. The parent
        // turns them on again through setZovu(), which looks for an offer at the new band.
        p.stars = 0;
    });
}

void PracticeWorkspaceState::setLanguage(const QString& game, const QString& language) {
    if (language != u"en" && language != u"af")
        return;
    update(game, [language](PracticePick& p) {
        p.language = language;
        // Offers also depend on the language, so the stars go back to zero here as well.
        p.stars = 0;
    });
}

void PracticeWorkspaceState::setZovu(const QString& game, bool on) {
    const PracticePick* p = pick(game);
    // Turning rewards on needs a matching offer; turning them off does not, so a pick whose offer
    // has vanished can still become plain practice.
    if (!p || !edit() || (on && options(*p).isEmpty()))
        return;
    // Turning on always starts at 1 star, even if the pick had 10 before.
    update(game, [on](PracticePick& pick) { pick.stars = on ? 1 : 0; });
}

void PracticeWorkspaceState::setStars(const QString& game, int stars) {
    // Zero is not an allowed amount here; going back to practice without stars is done with
    // setZovu().
    static const QList<int> amounts{1, 2, 3, 5, 10, 20};
    if (!edit() || !amounts.contains(stars))
        return;
    update(game, [stars](PracticePick& p) { p.stars = stars; });
}

void PracticeWorkspaceState::setMinimumAccuracy(const QString& game, int percent) {
    static const QList<int> levels{0, 50, 75, 90, 100};
    // Mission mode takes no accuracy target, and missionBody() sends 0 there.
    if (!edit() || in_.missionMode || !levels.contains(percent))
        return;
    update(game, [percent](PracticePick& p) { p.minimumAccuracyPercent = percent; });
}

void PracticeWorkspaceState::adoptGame(const QString& game) {
    if (!current() || sending_ || !ArcadeGameRepository::byId(game))
        return;
    place(fresh(game, firstStep(game), defaultLanguage()));
    tab_ = 1;
    visited_.insert(1);
    sent_ = false;
    notify();
}

void PracticeWorkspaceState::adoptActivity(const QString& gameId, int difficulty,
                                           const QString& language) {
    if (!current() || sending_ || !playableGame(gameId))
        return;
    // The difficulty comes from a played activity and need not be one of the game's steps, so the
    // catalogue turns it into a step that fits.
    const int band = DevelopmentalCatalogue::byId(gameId).compatibleStep(difficulty);
    place(fresh(gameId, band, language == u"af" ? QStringLiteral("af") : QStringLiteral("en")));
    tab_ = 1;
    visited_.insert(1);
    sent_ = false;
    notify();
}

void PracticeWorkspaceState::selectTab(int tab) {
    if (tab < 0 || tab > 4)
        return;
    tab_ = tab;
    if (tab == 2)
        insightsOpened_ = true;
    // visited_ only grows, so it remembers each tab that has been opened, not just the present
    // one.
    visited_.insert(tab);
    notify();
}

void PracticeWorkspaceState::showInsights() {
    selectTab(2);
}

// Picks without stars are left out, because they travel in the plan and never become confirmed
// missions.
bool PracticeWorkspaceState::unconfirmedMission() const {
    for (const PracticePick& p : picks_)
        if (p.stars >= 1 && !p.confirmed)
            return true;
    return false;
}

void PracticeWorkspaceState::load() {
    if (!current() || sending_)
        return;
    // The generation goes up before the task starts, so a load already under way is outdated from
    // this moment.
    async::detach(QStringLiteral("family.practice-workspace.load"), runLoad(++generation_, false));
}

// Loads first and sends afterwards: error_ blocks edit(), and only a successful load clears it.
// Unconfirmed picks keep their request ids and stored bodies meanwhile, so the send repeats the
// same missions.
void PracticeWorkspaceState::retrySafely() {
    if (!current() || sending_)
        return;
    async::detach(QStringLiteral("family.practice-workspace.retry"), runLoad(++generation_, true));
}

async::OwnedTask PracticeWorkspaceState::runLoad(int generation, bool thenSend) {
    loading_ = true;
    notify();
    // Only the newest load may change what is shown.
    const auto latest = [this, generation] { return current() && generation == generation_; };
    std::exception_ptr failure;
    try {
        // The fetch may outlive this object, so its check goes through a guarded pointer that
        // turns null on destruction.
        QPointer<PracticeWorkspaceState> self(this);
        auto fetching = fetchWorkspaceDocument(in_.repository, base_, in_.playerId,
                                               [self] { return self && self->current(); });
        WorkspaceFetched fetched = co_await std::move(fetching);
        if (latest()) {
            legacyZovu_ = fetched.legacyZovu;
            practiceListSupported_ = fetched.practiceListSupported;
            // The cache must take the document before apply() moves it away.
            ZovuPresentationCache::remember(presentationKey(), fetched.document);
            apply(std::move(fetched.document));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // An outdated load leaves loading_ alone, because the newer load or accountChanged() has taken
    // charge of it.
    if (!latest())
        co_return;
    if (failure) {
        QString message = workspace_text::kConnect;
        try {
            std::rethrow_exception(failure);
        } catch (const FamilyRequestException& e) {
            // On a refusal the cached copy and the shown document both go, so the player's data
            // does not stay visible. After other failures the last document remains on show beside
            // the error.
            if (workspaceAccessRefused(e)) {
                ZovuPresentationCache::forget(presentationKey());
                doc_.reset();
                // If the route itself is unavailable, the 404 says nothing about the parent's
                // rights, so access is not reported as lost.
                accessLost_ = !e.routeUnavailable();
            }
            message = e.message();
        } catch (...) {
            debugLog(QStringLiteral("[family.practice-workspace] load: ") + logErrorText(failure));
        }
        error_ = message;
    }
    loading_ = false;
    notify();
    // Missions already confirmed are not a reason to send again. If only some went through before,
    // this send covers the rest.
    if (thenSend && !error_ && unconfirmedMission())
        send();
}

void PracticeWorkspaceState::apply(Json document) {
    doc_ = std::move(document);
    error_.reset();
    accessLost_ = false;
    // Seeding is tried once, on the first fetched document. Later loads refresh the document but
    // leave the picks as the parent has them.
    if (seeded_)
        return;
    seeded_ = true;
    if (!edited_)
        seed();
}

// Needs doc_ to be set, which apply() does just before. The initial game is placed first, so a
// saved plan entry for the same game replaces it with the saved band and language.
void PracticeWorkspaceState::seed() {
    QString initial = in_.initialGame.value_or(QString());
    if (initial == u"quandra")
        initial = QStringLiteral("hangman");
    if (playableGame(initial))
        place(fresh(initial, firstStep(initial), defaultLanguage()));
    // In mission mode the saved plan is not shown as picks; focusPlanBody() carries its entries
    // over instead.
    if (in_.missionMode)
        return;
    const Json& plan = workspaceMember(*doc_, "focusPlan");
    if (!plan.is_array())
        return;
    for (const Json& entry : plan) {
        const auto game = workspaceText(entry, "gameId");
        // An entry that cannot be turned into a pick is passed over, like an unknown game.
        const auto band = workspaceWhole(entry, "band");
        const auto language = workspaceText(entry, "language");
        if (!game || !band || !language || !playableGame(*game))
            continue;
        place(fresh(*game, *band, *language));
    }
}

// Builds the full list of entries for the plan. In mission mode the picks are only an addition, so
// saved entries for other games are copied in first. With hangman at band 2 and memory_match at
// band 3 saved, and memory_match picked at band 4, the body lists hangman 2 and memory_match 4.
QByteArray PracticeWorkspaceState::focusPlanBody(const QList<PracticePick>& practice) const {
    Json entries = Json::array();
    if (in_.missionMode && doc_) {
        const Json& plan = workspaceMember(*doc_, "focusPlan");
        if (plan.is_array())
            for (const Json& entry : plan) {
                const auto game = workspaceText(entry, "gameId");
                const auto band = workspaceWhole(entry, "band");
                const auto language = workspaceText(entry, "language");
                if (!game || !band || !language)
                    continue;
                const bool replaced =
                    std::any_of(practice.begin(), practice.end(),
                                [&](const PracticePick& p) { return p.game == *game; });
                if (!replaced)
                    entries.push_back(Json{{"gameId", json::toStd(*game)},
                                           {"band", *band},
                                           {"language", json::toStd(*language)}});
            }
    }
    for (const PracticePick& p : practice)
        entries.push_back(Json{{"gameId", json::toStd(p.game)},
                               {"band", p.band},
                               {"language", json::toStd(p.language)}});
    return json::dump(Json{{"kind", "focus-plan"}, {"entries", std::move(entries)}});
}

// The result depends on the clock, so runSend() stores it in the pick and does not build it again
// for a retry.
QByteArray PracticeWorkspaceState::missionBody(const PracticePick& pick) const {
    const auto* game = ArcadeGameRepository::byId(pick.game);
    const QString title = pick.game == u"hangman" ? QStringLiteral("Quan-dra Words")
                                                  : (game ? game->title : pick.game);
    // The mission is due exactly 604800 seconds from now: built on a Monday at 10:00 UTC, it ends
    // the next Monday at 10:00 UTC.
    const QDateTime due = hooks_.now().toUTC().addSecs(7 * 24 * 3600);
    const Json body{{"kind", "mission_create"},
                    {"requestId", json::toStd(pick.requestId)},
                    {"title", json::toStd(QStringLiteral("Practise ") + title)},
                    {"description", json::toStd(workspace_text::kMissionDescription)},
                    {"stars", pick.stars},
                    {"activity", Json{{"kind", "arcade_practice"},
                                      {"game", json::toStd(zovuGame(pick.game))},
                                      {"language", json::toStd(pick.language)},
                                      {"band", pick.band},
                                      {"minimumAccuracyPercent",
                                       in_.missionMode ? 0 : pick.minimumAccuracyPercent}}},
                    {"repeatDays", nullptr},
                    {"timeZone", json::toStd(timeZone())},
                    {"dueAt", json::toStd(due.toString(Qt::ISODateWithMs))},
                    {"bonus", false}};
    return json::dump(body);
}

void PracticeWorkspaceState::send() {
    if (!edit() || sent_ || !canManage())
        return;
    async::detach(QStringLiteral("family.practice-workspace.send"), runSend());
}

async::OwnedTask PracticeWorkspaceState::runSend() {
    // The Zovu home in place of the workspace means no plan can be posted, so a pick without stars
    // stops the whole send before anything goes out.
    if (legacyZovu_ && std::any_of(picks_.begin(), picks_.end(),
                                   [](const PracticePick& p) { return p.stars == 0; })) {
        notice_ = workspace_text::kLegacyPracticeRefused;
        notify();
        co_return;
    }
    QStringList missions;
    int raviz = 0;
    for (const PracticePick& p : picks_)
        if (p.stars >= 1 && !p.confirmed) {
            // Every unconfirmed mission must still have an offer. This is tested before the first
            // post, so one vanished offer does not leave half the picks sent.
            if (options(p).isEmpty()) {
                error_ = workspace_text::kActivityUnavailable;
                notify();
                co_return;
            }
            // Games are remembered by id and not by pointer, since picks_ may change during the
            // waits below.
            missions.append(p.game);
            raviz += p.stars;
        }
    if (hooks_.confirm) {
        // The first number counts all picks, the second only the stars still to be confirmed.
        // Picks with 0, 2 and 5 stars, the one with 2 already confirmed, ask about 3 picks and 5
        // Raviz.
        auto asking = hooks_.confirm(int(picks_.size()), raviz);
        const bool yes = co_await std::move(asking);
        if (!yes)
            co_return;
    }
    // The question may stay open for long, so a load, an error, an account change or another send
    // in the meantime ends this one.
    if (!edit() || sent_)
        co_return;
    // While this is set, edits, loads and further sends are refused, so the picks stay as they
    // were confirmed unless the account changes.
    sending_ = true;
    notify();
    bool planSaved = false;
    int confirmedNow = 0;
    std::exception_ptr failure;
    bool dropped = false;
    try {
        QList<PracticePick> practice;
        for (const PracticePick& p : picks_)
            if (p.stars == 0)
                practice.append(p);
        // Outside mission mode the plan is posted even when no practice pick remains, with an
        // empty list. In mission mode it is posted only if there is practice to add.
        if (!legacyZovu_ && (!in_.missionMode || !practice.isEmpty())) {
            const std::optional<Json> plan = json::parse(focusPlanBody(practice));
            auto posting = in_.repository->request(base_ + QStringLiteral("/learning/commands"),
                                                   std::nullopt, *plan);
            co_await std::move(posting);
            planSaved = true;
        }
        if (!current()) {
            dropped = true;
        } else {
            for (const QString& game : missions) {
                PracticePick* p = find(game);
                if (!p)
                    continue;
                // The body is built at the first attempt and kept. A retry then sends the same
                // request id and due time, so the back-end can recognise a mission it already has.
                if (p->command.isEmpty())
                    p->command = missionBody(*p);
                const std::optional<Json> body = json::parse(p->command);
                auto posting = in_.repository->request(base_ + QStringLiteral("/zovu/commands"),
                                                       std::nullopt, *body);
                co_await std::move(posting);
                if (!current()) {
                    dropped = true;
                    break;
                }
                // The pick is looked up again because the earlier pointer may not have survived
                // the wait. Marking each mission on its own lets a retry skip those that went
                // through.
                if (PracticePick* still = find(game))
                    still->confirmed = true;
                ++confirmedNow;
                notify();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // After an account change no result of the old session is shown.
    if (!current())
        co_return;
    if (!dropped && !failure) {
        sent_ = true;
        const int n = int(missions.size());
        notice_ = QStringLiteral("Plan sent. %1 Zovu mission%2 confirmed.")
                      .arg(n)
                      .arg(n == 1 ? QString() : QStringLiteral("s"));
    } else if (failure) {
        // Used when the failure is not a request error and so has no message meant for the parent.
        QString reason = workspace_text::kNextMissionNotConfirmed;
        try {
            std::rethrow_exception(failure);
        } catch (const FamilyRequestException& e) {
            reason = e.message();
        } catch (...) {
            debugLog(QStringLiteral("[family.practice-workspace] send: ") + logErrorText(failure));
        }
        // Setting error_ blocks edit(), so the way on is retrySafely(). If the plan is saved and
        // the second of two missions fails, the text starts with "Practice picks saved; 1 Zovu
        // missions confirmed in this send."
        error_ = (planSaved ? QStringLiteral("Practice picks saved")
                            : QStringLiteral("Practice plan not confirmed")) +
                 QStringLiteral("; %1 Zovu missions confirmed in this send. ").arg(confirmedNow) +
                 reason + QStringLiteral(" Retry keeps the same mission IDs.");
    }
    sending_ = false;
    notify();
}

} // namespace tessaly::family
