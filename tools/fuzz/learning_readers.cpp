// The learning pages' readers as their controllers run them: the family client asks, a
// transport of our own answers every request with the input, and the hub, the practice
// workspace, the learning plan and the arcade insights identity read what came back.
#include "app/api/session_links.h"
#include "app/core/errors.h"
#include "app/core/http/http_transport.h"
#include "app/core/json.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_learning/arcade_insights_identity.h"
#include "app/features/family_learning/learning_hub.h"
#include "app/features/family_learning/learning_plan_reads.h"
#include "app/features/family_learning/practice_workspace.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "tools/fuzz/fuzz_readers.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <chrono>

namespace tessaly::fuzz {
namespace learning_pages {

using namespace tessaly::family;

// The ids the pages are asked for, the same for every input. An input reaches the deeper checks of
// the child's hub and of the journal lookup only when its own playerId agrees with kPlayer, so
// saved inputs meant for those paths should name "kid".
const QString kFamily = QStringLiteral("fam");
const QString kPlayer = QStringLiteral("kid");

// Every request answered at once with the same body, as the back-end would answer it.
class InputTransport : public http::HttpTransport {
public:
    explicit InputTransport(QByteArray body) : body_(std::move(body)) {}

    QCoro::Task<http::HttpResponse> send(http::HttpRequest request) override {
        // Kept for workspace(), which looks through the requests for the plan it sent. The copy
        // has to be taken here, before the request is moved into the response below.
        if (request.method != QLatin1String("GET"))
            posted.append(request);
        http::HttpResponse response;
        // The status is 200 whatever the body holds, so a page that refuses an answer does so
        // because of the bytes, not the status.
        response.statusCode = 200;
        response.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
        response.raw = body_;
        response.request = std::move(request);
        co_return response;
    }

    QList<http::HttpRequest> posted;

private:
    QByteArray body_;
};

// Takes every report about the session and does nothing with it, and answers that no login is
// required, so no input can end the session halfway through a check.
class QuietGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

// The text is taken by value: it then lives in the coroutine's own frame and outlasts the
// temporary the calling lambda passed in.
QCoro::Task<std::optional<QString>> givenText(QString text) {
    co_return text;
}

// The transport is the very one the repository sends through, held a second time so that a check
// can read `posted` afterwards. Each check makes its own client, so requests from one page never
// show up in another's list.
struct Client {
    std::shared_ptr<InputTransport> transport;
    std::shared_ptr<FamilyRepository> repository;
};

Client clientAnswering(const QByteArray& input) {
    FamilyRepositoryOptions o;
    o.blocked = [] { return false; };
    o.scope = [] { return givenText(QStringLiteral(R"(["parent","tenant","centre"])")); };
    o.token = [] { return givenText(QStringLiteral("bearer")); };
    auto transport = std::make_shared<InputTransport>(input);
    o.transport = transport;
    o.gate = std::make_shared<QuietGate>();
    o.gatewayBaseUrl = [] { return QStringLiteral("http://fuzz.invalid/v1"); };
    // Every answer comes at once, before any event is handled: a time-out of 0 is a posted call
    // that dies with its exchange, where the usual 15 s would leave a timer behind per request
    // for as long as the run goes on.
    o.timeout = [](std::chrono::milliseconds) { return std::chrono::milliseconds(0); };
    return {transport, std::make_shared<FamilyRepository>(std::move(o))};
}

// The controllers wait on the client; its answers come at once, so a few turns of the loop end
// every wait.
template <class Done> bool settle(Done done) {
    // The condition is tested before each turn, so a wait that is already over handles no events
    // at all. One that ends during the eighth turn still counts, because the return tests it once
    // more.
    for (int turn = 0; turn < 8 && !done(); ++turn)
        QCoreApplication::processEvents();
    return done();
}

// The client answers at once, so a task has ended by the time it is looked at (waiting on one
// that already ended would wait for good); a task still running after a few turns is a hang.
template <class T>
QCoro::Task<void> keepResult(QCoro::Task<T> task, std::optional<T>* out, bool* failed,
                             bool* ended) {
    // Only TessalyException is the usual failure. Anything else leaves the coroutine before *ended
    // is set, and the caller then throws Hung just as for a read that never came back.
    try {
        *out = co_await std::move(task);
    } catch (const TessalyException&) {
        *failed = true;
    }
    *ended = true;
}

// The same as keepResult for a task without a value, since there is no std::optional<void> to
// store one in.
QCoro::Task<void> keepEnd(QCoro::Task<void> task, bool* failed, bool* ended) {
    try {
        co_await std::move(task);
    } catch (const TessalyException&) {
        *failed = true;
    }
    *ended = true;
}

// Thrown out of whichever check was waiting and turned into a fault by learningPages(). The
// workspace does not use it: it watches the state's own flags and words its faults itself.
struct Hung {};

// Empty means the read failed in the usual way. `failed` needs no look here, because `out` is
// filled only when the task returned a value.
template <class T> std::optional<T> resultOf(QCoro::Task<T> task) {
    std::optional<T> out;
    bool failed = false;
    bool ended = false;
    // The coroutine writes through pointers to the three locals above, so they have to stay in
    // place for as long as the wait below lasts.
    auto kept = keepResult(std::move(task), &out, &failed, &ended);
    if (!settle([&] { return ended; }))
        throw Hung{};
    return out;
}

// True when the task ended normally, false when it ended in a TessalyException; one that does not
// end throws instead.
bool finished(QCoro::Task<void> task) {
    bool failed = false;
    bool ended = false;
    auto kept = keepEnd(std::move(task), &failed, &ended);
    if (!settle([&] { return ended; }))
        throw Hung{};
    return !failed;
}

// Items are compared by number only: two documents of three items each pass here even if the items
// differ, as long as the other fields agree.
bool sameResults(const LearningResultsDocument& a, const LearningResultsDocument& b) {
    return a.hasMore == b.hasMore && a.learnerId == b.learnerId && a.playerId == b.playerId &&
           a.centreId == b.centreId && a.centreSharing == b.centreSharing && a.shared == b.shared &&
           a.focusPlan == b.focusPlan && a.itemCount() == b.itemCount();
}

bool sameLeaderboard(const QList<LearningLeaderboardEntry>& a,
                     const QList<LearningLeaderboardEntry>& b) {
    // The sizes have to agree first, as the loop indexes both lists by the length of `a`.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].rank != b[i].rank || a[i].alias != b[i].alias || a[i].lessonXp != b[i].lessonXp)
            return false;
    return true;
}

// Returns the fault's text, empty when both agree. Passing one hub as both arguments is meant:
// each getter then runs twice, which shows a getter whose answer changes between calls.
std::string sameHub(const LearningHubController& a, const LearningHubController& b) {
    if (a.catalogue() != b.catalogue() || a.activated() != b.activated() ||
        a.canManage() != b.canManage() || a.learnerId() != b.learnerId() ||
        a.centreId() != b.centreId() || a.centreSharing() != b.centreSharing() ||
        a.shared() != b.shared())
        return "the learning hub reads its document two ways";
    if (!sameResults(a.results(), b.results()) ||
        !sameLeaderboard(a.leaderboard(), b.leaderboard()))
        return "the learning hub reads its results two ways";
    return {};
}

// The hub loads its section's document; a second hub of the same section opens on the cached
// copy and must show the same, unless the copy is over the cache's entry limit.
std::string hub(const QByteArray& input, const std::optional<Json>& parsed, const QString& section,
                bool childView) {
    // The cache outlives a single check. Without the reset, a hub could open on the copy left by
    // the previous section or input, and the comparisons below would be about the wrong document.
    ZovuPresentationCache::resetForTests();
    const Client client = clientAnswering(input);
    LearningHubSettings settings;
    settings.repository = client.repository;
    settings.path = QStringLiteral("/fam/players/kid/learning");
    settings.section = section;
    settings.parentView = !childView;
    settings.childView = childView;
    settings.playerId = kPlayer;
    LearningHubController loaded(settings);
    // A document the hub refuses must not make load() throw: the refusal is expected in error(),
    // which is checked below.
    if (!finished(loaded.load()))
        return "the learning hub's load failed";
    const bool object = parsed && parsed->is_object();
    bool fits = object;
    if (object && childView) {
        // A child's hub asks for more than an object: `items` must be an array, and a playerId
        // that is a string must be "kid". So {"items":[],"playerId":"kid"} fits, "playerId":"x"
        // does not, and "playerId":7 does, not being a string.
        const Json& player = json::member(*parsed, "playerId");
        fits = json::member(*parsed, "items").is_array() &&
               (!player.is_string() || json::toQString(player) == kPlayer);
    }
    // Exactly one of data and error may be there: data without error when the document fits, error
    // without data when it does not. Both together, or neither, is a fault as well.
    if (loaded.hasData() != fits || loaded.error().has_value() == fits)
        return "the learning hub took a document it should refuse, or the reverse: " +
               loaded.error().value_or(QString()).toStdString();
    if (!fits)
        return {};
    if (std::string fault = sameHub(loaded, loaded); !fault.empty())
        return fault;

    // load() is never called on this hub, so whatever it shows was there from its construction,
    // out of the cache.
    LearningHubController reopened(settings);
    // Counts the parsed document written out again, not the length of the input, plus the key in
    // UTF-8. An entry of exactly kEntryLimit bytes must still be kept; one byte more must not.
    const qsizetype bytes = json::dump(*parsed).size() + loaded.cacheKey().toUtf8().size();
    if (bytes > ZovuPresentationCache::kEntryLimit) {
        if (reopened.hasData())
            return "the presentation cache kept a document over its entry limit";
        return {};
    }
    if (!reopened.hasData())
        return "the presentation cache lost a document within its limit";
    if (std::string fault = sameHub(loaded, reopened); !fault.empty())
        return "the cached copy: " + fault;

    // A parent's switch, answered with the same document: the overlay keeps the hub readable.
    if (!childView && loaded.canManage() && !loaded.catalogue().isEmpty()) {
        if (!finished(loaded.setActive(loaded.catalogue().constFirst().id, true)))
            return "the learning hub's switch failed";
        // The values are dropped on purpose: after the switch, the point is only that both can
        // still be read without a crash or an exception.
        loaded.activated();
        loaded.results();
    }
    return {};
}

// The unsigned test has to come first, since is_number_integer() is true for unsigned values too
// and reading one as signed could turn it negative. 9223372036854775807 is returned,
// 9223372036854775808 gives nothing, -5 takes the second branch, and 2.0 gives nothing because it
// is a floating-point number.
std::optional<std::int64_t> wholeOf(const Json& v) {
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                   ? std::nullopt
                   : std::optional<std::int64_t>(std::int64_t(v.get<std::uint64_t>()));
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    return std::nullopt;
}

// The saved plan entries of a workspace document, as (game, band, language).
bool planNames(const Json& document, const PracticePick& pick) {
    const Json& plan = json::member(document, "focusPlan");
    if (!plan.is_array())
        return false;
    for (const Json& entry : plan) {
        // Compared as JSON values, so a gameId or language of another type is simply unequal and
        // the entry is passed over.
        if (json::member(entry, "gameId") != Json(json::toStd(pick.game)) ||
            json::member(entry, "language") != Json(json::toStd(pick.language)))
            continue;
        if (wholeOf(json::member(entry, "band")) == std::int64_t(pick.band))
            return true;
    }
    return false;
}

// The parent's practice workspace: loads the document, seeds its picks from the saved plan and
// sends the plan back.
std::string workspace(const QByteArray& input, const std::optional<Json>& parsed) {
    ZovuPresentationCache::resetForTests();
    const Client client = clientAnswering(input);
    PracticeWorkspaceInputs in;
    in.repository = client.repository;
    in.familyId = kFamily;
    in.playerId = kPlayer;
    in.playerName = QStringLiteral("Kiran");
    PracticeWorkspaceHooks hooks;
    // A fixed clock, so that a saved input gives the same result on whatever day it is run again.
    hooks.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(8, 30), Qt::UTC); };
    PracticeWorkspaceState state(in, hooks);
    state.start();
    if (!settle([&] { return !state.loading(); }))
        return "the practice workspace never finished loading";
    const bool object = parsed && parsed->is_object();
    if (state.hasDocument() != object)
        return "the practice workspace took a document it should refuse, or the reverse";
    if (!object)
        return {};
    // Checked in one direction only: every pick must come from the saved plan, while a plan entry
    // that yields no pick is no fault.
    for (const PracticePick& pick : state.picks()) {
        if (!planNames(*parsed, pick))
            return "a practice pick the saved plan does not name: " + pick.game.toStdString() +
                   " band " + std::to_string(pick.band);
        for (const PracticeTarget& target : state.options(pick)) {
            if (target.band != pick.band || target.language != pick.language)
                return "an offered target of another band or language";
        }
        state.availability(pick);
        const auto body = json::parse(state.missionBody(pick));
        if (!body || wholeOf(json::member(json::member(*body, "activity"), "band")) !=
                         std::int64_t(pick.band))
            return "a mission body that does not carry the pick's band";
    }
    if (const auto units = state.confirmedRazurUnits(); units && *units < 0)
        return "a negative Razur balance was shown";
    // The XP may come as a bare number or as an object with a total: 120 and {"total":120} must
    // both show 120. For 12.5 wholeOf gives nothing, and the workspace must then show nothing too.
    const Json& xp = json::member(json::member(*parsed, "progress"), "xp");
    if (state.learningXp() != wholeOf(xp.is_object() ? json::member(xp, "total") : xp))
        return "the learning XP shown is not the XP sent";
    // Only a whole-number balance is checked: 40 must read "40". A fraction, a text or a missing
    // balance is left to the workspace.
    const Json& balance = json::member(json::member(*parsed, "allowance"), "balance");
    // One beyond the signed range is no allowance, never another number.
    if (balance.is_number_integer() &&
        state.allowanceText() !=
            (wholeOf(balance) ? QString::fromStdString(balance.dump()) : QStringLiteral("—")))
        return "the allowance shown is not the allowance sent";
    if (state.defaultLanguage() != QLatin1String("en") &&
        state.defaultLanguage() != QLatin1String("af"))
        return "the workspace chose another language";
    state.timeZone();

    // The plan it sends back names exactly the picks.
    QList<PracticePick> picks = state.picks();
    if (!state.canManage() || picks.isEmpty())
        return {};
    // `picks` was copied before this call, so the sent plan is held against the picks as they
    // stood then, even if the answer changes the state's own list.
    state.send();
    if (!settle([&] { return !state.sending(); }))
        return "the practice workspace never finished sending";
    for (const http::HttpRequest& sent : client.transport->posted) {
        // Null when the request carries some other kind of body; such requests, and JSON of
        // another kind, are passed over.
        const Json* body = std::get_if<Json>(&sent.body);
        if (!body || json::member(*body, "kind") != Json("focus-plan"))
            continue;
        const Json& entries = json::member(*body, "entries");
        // A plan with fewer entries than picks passes; one with more cannot consist of picks
        // alone.
        if (!entries.is_array() || entries.size() > std::size_t(picks.size()))
            return "the sent plan holds entries that are no picks";
        for (const Json& entry : entries) {
            const bool picked = std::any_of(picks.begin(), picks.end(), [&](const PracticePick& p) {
                // The whole object is compared, so an entry with a key too many or too few is no
                // pick, even if its game, band and language agree.
                return entry == Json{{"gameId", json::toStd(p.game)},
                                     {"band", p.band},
                                     {"language", json::toStd(p.language)}};
            });
            if (!picked)
                return "the sent plan holds an entry that is no pick: " +
                       json::dump(entry).toStdString();
        }
    }
    return {};
}

// The learning plan's two reads, each answered with the input.
std::string plan(const QByteArray& input) {
    const Client client = clientAnswering(input);
    const auto read = resultOf(readLearningPlan(client.repository, kFamily, kPlayer));
    const auto again = resultOf(readLearningPlan(client.repository, kFamily, kPlayer));
    // Both reads failing is the usual failure and passes; one failing while the other succeeds on
    // the same bytes is the fault.
    if (read.has_value() != again.has_value())
        return "the learning plan read twice reads differently";
    if (!read)
        return {};
    if (read->player.playerId != again->player.playerId ||
        read->resultsFailed != again->resultsFailed ||
        read->results.has_value() != again->results.has_value() ||
        (read->results && !sameResults(*read->results, *again->results)))
        return "the learning plan read twice reads differently";
    // Exactly one of the two must hold: either the results are there or they are marked as failed.
    if (read->resultsFailed == read->results.has_value())
        return "the learning plan's results both failed and read";
    const QString language = learningPlanLanguage(read->player.language);
    if (language != QLatin1String("en") && language != QLatin1String("af"))
        return "the learning plan chose another language";
    return {};
}

// Whose journal the arcade insights read: the progress answer names the player, and a personal
// player's learning document its journal.
std::string identity(const QByteArray& input, const std::optional<Json>& parsed) {
    const Client client = clientAnswering(input);
    // Two rounds: first with no arcade slug known beforehand, then with "ava", which an input can
    // list among the player's aliases.
    for (const std::optional<QString>& arcadeSlug :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("ava"))}) {
        ArcadeInsightsIdentityRequest request;
        request.repository = client.repository;
        request.familyId = kFamily;
        request.playerId = kPlayer;
        request.arcadeSlug = arcadeSlug;
        request.current = [] { return true; };
        std::optional<QString> slug;
        // Two layers: the outer one is empty when the lookup threw, which is a proper refusal. The
        // inner one is the name, and a lookup that ended normally without a name is a fault.
        std::optional<std::optional<QString>> named = resultOf(resolveArcadeInsightsSlug(request));
        if (!named)
            continue;
        slug = *named;
        if (!slug || slug->isEmpty())
            return "an arcade journal without a name";
        // `parsed` is read without a test, here and below; all() calls this check only when the
        // input is a JSON object.
        const FamilyPlayer player = FamilyPlayer::fromJson(*parsed);
        if (player.playerId != kPlayer)
            return "another player's journal was named";
        // A student's journal is either its own slug or the slug asked for, provided the aliases
        // list it. With aliases ["ava"] and another studentSlug, "ava" is right in the second
        // round only, as the first asked for none.
        if (player.sourceKind == QLatin1String("student")) {
            if (*slug != player.studentSlug &&
                !(slug == arcadeSlug && player.studentAliases.contains(*slug)))
                return "a student's journal that is neither its slug nor its alias";
            continue;
        }
        const Json& aliases = json::member(*parsed, "learnerAliases");
        // Up to 32 aliases may name a journal; with 33, or with no array at all, the lookup should
        // have refused.
        if (!aliases.is_array() || aliases.size() > 32)
            return "a learning identity over its alias limit named a journal";
        const QString learner = QStringLiteral("family_player:") + kPlayer;
        // The player's own name, "family_player:kid", needs no alias. Any other name must both
        // stand in the list and be accepted by isHomeRewardPlayer().
        if (*slug != learner && !std::any_of(aliases.begin(), aliases.end(), [&](const Json& a) {
                return a.is_string() && json::toQString(a) == *slug &&
                       gamification::isHomeRewardPlayer(*slug);
            }))
            return "a journal the learning identity does not name: " + slug->toStdString();
    }
    return {};
}

// Declared ahead because learningPages() calls it; the body follows further down.
std::string all(const QByteArray& input);

} // namespace learning_pages

// Runs all the page checks over one input and returns the first fault. The controllers need an
// application object for their events, so one is made if the caller has none. Only Hung is caught
// here; any other exception goes on to the caller.
std::string learningPages(const QByteArray& input) {
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv, so they are static like the
        // application itself, which is made once and serves every later input.
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    std::string fault;
    try {
        fault = learning_pages::all(input);
    } catch (const learning_pages::Hung&) {
        fault = "a learning page's read never ended";
    }
    // What the client dropped waits for an event loop that never runs here: deleted now, so
    // memory stays flat over a long run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fault;
}

namespace learning_pages {

std::string all(const QByteArray& input) {
    // Parsed once, as the yardstick for what the pages should show. The pages themselves are sent
    // the raw bytes, also when these are no JSON, since refusing them properly is part of what is
    // checked.
    const auto parsed = json::parse(input);
    for (const QString& section : {QStringLiteral("packs"), QStringLiteral("insights")}) {
        if (std::string fault = hub(input, parsed, section, false); !fault.empty())
            return fault;
    }
    if (std::string fault = hub(input, parsed, QStringLiteral("insights"), true); !fault.empty())
        return fault;
    if (std::string fault = workspace(input, parsed); !fault.empty())
        return fault;
    if (std::string fault = plan(input); !fault.empty())
        return fault;
    if (parsed && parsed->is_object())
        return identity(input, parsed);
    return {};
}

} // namespace learning_pages

} // namespace tessaly::fuzz
