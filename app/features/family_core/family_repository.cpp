/*
 * Sends the family requests of one signed-in account and turns refusals into messages a parent or
 * child can read. A public request picks a timing label, then passes through the measured exchange
 * to the envelope, which reads scope and token, builds the HTTP request, sends it with a time
 * limit and sorts the answer. The first request binds the repository to its scope and session
 * revision; later ones fail once either has changed. Coroutines share the State by shared pointer,
 * so a request still waiting when the repository is destroyed finds valid memory and sees that it
 * was closed.
 */
#include "app/features/family_core/family_repository.h"

#include "app/api/path_segment.h"
#include "app/api/session_reporting.h"
#include "app/config/gateway_config.h"
#include "app/core/app_performance.h"
#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/family_repository_internal.h"
#include "app/services/scope_changes.h"
#include "app/session/session_auth.h"
#include "app/session/session_scope.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace tessaly::family {

struct FamilyRepository::State {
    Options options;
    std::shared_ptr<api::TessalyAuthenticatedClient> client;
    bool closed = false;
    // Both are set by the first request and not reset afterwards, so another account needs another
    // repository.
    std::optional<QString> boundScope;
    std::optional<int> boundRevision;
    // Parent of every request's cancel object: closing aborts what is in flight.
    std::unique_ptr<QObject> inFlight = std::make_unique<QObject>();
};

namespace {

using State = FamilyRepository::State;

// Used when the options give no check of their own. Any one of the three conditions stops
// requests: a credential change under way, a signed-out session or a pending protected return.
bool familyDefaultBlocked() {
    return SessionScopeChanges::pendingCredentialChanges() > 0 ||
           SessionScopeChanges::signedOut() || SessionScopeChanges::protectedReturnPending();
}

// "/players?after=x" becomes "/players". Logs, error texts and timing labels use this form, so
// query values stay out of them.
QString pathWithoutQuery(const QString& path) {
    const qsizetype mark = path.indexOf(u'?');
    return mark < 0 ? path : path.left(mark);
}

// Throws unless the account is still the one the request began with. The arguments are taken by
// value because the coroutine can suspend, and references to a caller's temporaries might not
// outlive that.
QCoro::Task<void> familyScopeCheck(std::shared_ptr<State> s, QString scope, int revision) {
    const auto fails = [&] {
        return s->closed || s->options.blocked() || scope != s->boundScope ||
               revision != s->boundRevision || revision != SessionScopeChanges::revision();
    };
    // The cheap state is tested first, then again after the wait, since the account can change or
    // the repository can close while the scope is being read.
    if (fails())
        throw FamilyRequestException(client_text::kAccountChanged);
    auto again = s->options.scope();
    const std::optional<QString> now = co_await std::move(again);
    if (fails() || now != scope)
        throw FamilyRequestException(client_text::kAccountChanged);
}

// The code a refused answer carries; a route the back-end lacks answers its default HTML page.
std::optional<QString> familyFailureCode(const http::HttpResponse& response) {
    // A "code" text in a JSON object wins whatever the status is; the HTML test below is reached
    // only without one.
    if (const auto decoded = json::parse(response.raw);
        decoded && decoded->is_object() && json::member(*decoded, "code").is_string())
        return json::toQString(json::member(*decoded, "code"));
    // A 404 with an HTML page saying "Cannot GET /x" means the route does not exist, which is
    // reported differently from a family or player that was not found. Status, content type and
    // wording must all match, so an ordinary 404 gets no code.
    static const QRegularExpression cannot(QStringLiteral("Cannot (GET|POST|PUT) "));
    if (response.statusCode == 404 &&
        response.headers.value(QStringLiteral("content-type"))
            .value_or(QString())
            .contains(QLatin1String("text/html"), Qt::CaseInsensitive) &&
        cannot.match(QString::fromUtf8(response.raw)).hasMatch())
        return FamilyRequestException::kRouteUnavailableCode;
    return std::nullopt;
}

// Looks up the refusal's own code in a fixed table. A body that is not a JSON object, has no text
// code or has an unlisted one gets the general message at the end, so a new code still shows
// something sensible.
QString familyConflictMessage(const QByteArray& body) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("ZOVU_ACTIVITY_UNAVAILABLE"),
         QStringLiteral("This game, level or language is no longer available for a Zovu "
                        "mission. Refresh the available games.")},
        {QStringLiteral("ZOVU_ALLOWANCE_INSUFFICIENT"),
         QStringLiteral("Your family needs more available Raviz for this reward. Check the "
                        "parent Zovu wallet.")},
        {QStringLiteral("ZOVU_BALANCE_INSUFFICIENT"),
         QStringLiteral("There are not enough available Raviz. Pending Team orders may have "
                        "reserved some.")},
        {QStringLiteral("TEAM_CATALOGUE_CHANGED"),
         QStringLiteral("The reward collection changed. Refresh and review its prices before "
                        "buying stock.")},
        {QStringLiteral("TEAM_FIXED_REWARD"),
         QStringLiteral("This ready-made reward has a fixed price. Choose Add stock to buy more.")},
        {QStringLiteral("TEAM_OUT_OF_STOCK"),
         QStringLiteral("This reward has sold out. Your parent can add more stock.")},
        {QStringLiteral("TEAM_OFFER_CHANGED"),
         QStringLiteral("This reward changed. Refresh the shop before buying.")},
        {QStringLiteral("TEAM_ORDER_PENDING"),
         QStringLiteral("You already requested this reward. Check your orders below.")},
        {QStringLiteral("TEAM_ORDER_CLOSED"),
         QStringLiteral("This order has already been reviewed. Refresh to see its result.")},
        {QStringLiteral("TEAM_COMMAND_CONFLICT"),
         QStringLiteral("This request was already used. Refresh your shop before trying another "
                        "action.")},
        {QStringLiteral("TEAM_STOCK_LIMIT"),
         QStringLiteral("Use the existing stock before adding more of this reward.")},
        {QStringLiteral("TEAM_CATALOGUE_LIMIT"),
         QStringLiteral("Your Team shop has reached its item limit.")},
        {QStringLiteral("ZOVU_REQUEST_CONFLICT"),
         QStringLiteral("This mission request already exists. Check the player’s missions "
                        "before sending another.")},
        {QStringLiteral("ZOVU_ITEM_CONFLICT"),
         QStringLiteral("This mission request already exists. Check the player’s missions "
                        "before sending another.")},
        {QStringLiteral("ZOVU_MISSION_EXPIRED"),
         QStringLiteral("This mission’s deadline has passed. No Raviz were awarded.")},
        {QStringLiteral("ZOVU_EVIDENCE_PENDING"),
         QStringLiteral("A matching completed game has not been confirmed yet. The saved result "
                        "can be checked again online.")},
        {QStringLiteral("ZOVU_GRANT_USED"),
         QStringLiteral("Your family has already received its starter Raviz. Check the parent "
                        "Zovu wallet.")},
        {QStringLiteral("REWARDS_INSUFFICIENT_FUNDS"),
         QStringLiteral("There is not enough Razur for this transfer or reward.")},
        {QStringLiteral("REWARDS_ACCOUNT_CHANGED"),
         QStringLiteral("The balance changed. Refresh and review the award.")},
        {QStringLiteral("REWARDS_EVENT_CONFLICT"),
         QStringLiteral("This request was used for another transfer. Refresh before continuing.")},
        {QStringLiteral("FUNDING_PLAYER_UNAVAILABLE"),
         QStringLiteral("This Player needs a reviewed reward-account migration.")},
        {QStringLiteral("FAMILY_FUNDING_UNAVAILABLE"),
         QStringLiteral("Razur approval is not available yet. No balance was changed.")},
        {QStringLiteral("FAMILY_EVIDENCE_REQUIRED"),
         QStringLiteral("Complete a verified Arcade mission after the challenge was created, "
                        "then try again.")},
        {QStringLiteral("FAMILY_EVIDENCE_USED"),
         QStringLiteral("That mission already completed a challenge. Complete another mission.")},
        {QStringLiteral("FAMILY_REDEMPTION_PENDING"),
         QStringLiteral("This reward already has a pending request.")},
    };
    const auto decoded = json::parse(body);
    if (decoded && decoded->is_object() && json::member(*decoded, "code").is_string()) {
        const auto it = texts.constFind(json::toQString(json::member(*decoded, "code")));
        if (it != texts.constEnd())
            return *it;
    }
    return QStringLiteral("This item has changed. Refresh before trying again.");
}

QCoro::Task<http::HttpResponse> familySendWithin(std::shared_ptr<State> s,
                                                 http::HttpRequest request,
                                                 std::chrono::milliseconds limit) {
    // The cancel object of this exchange: the time-out and close both abort through it.
    QPointer<QObject> cancel = new QObject(s->inFlight.get());
    // Destroying this object aborts the request. It is a child of inFlight, so closing the
    // repository destroys it too, and the QPointer turns null when either route has already
    // deleted it.
    request.cancelOn = cancel;
    // The cancel object is also the timer's context, so once the exchange ends and deletes it, the
    // timer no longer fires.
    QTimer::singleShot(limit, cancel.data(), [cancel] {
        if (cancel)
            cancel->deleteLater();
    });
    // A local copy of the shared pointer keeps the client alive across the wait.
    auto client = s->client;
    try {
        auto sent = client->send(std::move(request));
        http::HttpResponse response = co_await std::move(sent);
        // Ends the exchange's timer. If the time-out or close got there first the pointer is null,
        // and deleting null does nothing.
        delete cancel.data();
        co_return response;
    } catch (...) {
        delete cancel.data();
        throw;
    }
}

// The order matters: scope, revision, binding, check, token, check, send, check. Each wait is a
// point where the user may switch accounts, so the account is compared again after it before
// anything is used.
QCoro::Task<http::HttpResponse> familyEnvelope(std::shared_ptr<State> s, QString path,
                                               FamilyCall call) {
    auto readScope = s->options.scope();
    const std::optional<QString> scope = co_await std::move(readScope);
    const int revision = SessionScopeChanges::revision();
    if (s->closed || s->options.blocked() || !scope)
        throw FamilyRequestException(client_text::kSignIn);
    // The first request sets the binding. A later one with another scope leaves it as it is and
    // then fails in the check below.
    if (!s->boundScope)
        s->boundScope = scope;
    if (!s->boundRevision)
        s->boundRevision = revision;

    co_await familyScopeCheck(s, *scope, revision);
    auto readToken = s->options.token();
    const std::optional<QString> bearer = co_await std::move(readToken);
    // Repeated because reading the token can suspend; otherwise a token of a newly signed-in
    // account could go out with a request begun for the previous one.
    co_await familyScopeCheck(s, *scope, revision);
    if (!bearer || bearer->isEmpty())
        throw FamilyRequestException(client_text::kSignIn);

    const QString basePath = s->options.basePath;
    http::HttpRequest request;
    QString target = s->options.gatewayBaseUrl() + basePath + path;
    // The cursor replaces any query already in the path. "/players?limit=20" with the cursor "abc"
    // is sent as "/players" with after=abc alone, so a caller cannot combine the two.
    if (call.after) {
        target = pathWithoutQuery(target);
        request.query.append({QStringLiteral("after"), *call.after});
    }
    request.path = target;
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *bearer);
    request.headers.set(QStringLiteral("Content-Type"),
                        call.contentType.value_or(QStringLiteral("application/json")));
    request.headers.set(QStringLiteral("X-Home-Rewards"), QStringLiteral("1"));
    request.headers.set(QStringLiteral("X-Family-Features"), QStringLiteral("zovu-v1"));
    // Raw bytes go as PUT and JSON as POST; if both are set, the bytes win. With neither, the
    // request keeps its default method.
    if (call.bytes) {
        request.method = QStringLiteral("PUT");
        request.body = *call.bytes;
    } else if (call.body) {
        request.method = QStringLiteral("POST");
        request.body = *call.body;
    }
    request.responseType = http::ResponseType::Bytes;
    // Accepts every status, so a refusal arrives as a response whose code and body can be read. If
    // it were thrown instead, the catch below would report it as offline.
    request.validateStatus = [](int) { return true; };
    // Built now because the request is moved away by the send, after which its method can no
    // longer be relied on.
    const QString logTarget = request.method + u' ' + pathWithoutQuery(basePath + path);
    // The rule for this path proposes a limit, and the option may replace it, for example with a
    // shorter one.
    const auto limit = s->options.timeout(FamilyRepository::timeoutFor(basePath, path));

    http::HttpResponse response;
    // C++ does not allow co_await inside a catch handler, so the failure is only noted there and
    // the account check follows outside.
    bool answered = true;
    try {
        auto sent = familySendWithin(s, std::move(request), limit);
        response = co_await std::move(sent);
    } catch (...) {
        answered = false;
    }
    // Comes before the result is looked at. An answer for a previous account is dropped, and a
    // request aborted by close is reported as an account change and not as being offline.
    co_await familyScopeCheck(s, *scope, revision);
    if (!answered) {
        debugLog(QStringLiteral("[family] ") + logTarget + QStringLiteral(" failed: no answer"));
        throw FamilyRequestException(client_text::kOffline);
    }
    if (response.statusCode >= 200 && response.statusCode <= 299)
        co_return response;

    const std::optional<QString> code = familyFailureCode(response);
    debugLog(QStringLiteral("[family] ") + logTarget + QStringLiteral(" failed: status ") +
             QString::number(response.statusCode) +
             (code ? QStringLiteral(" code ") + *code : QString()));
    // Status and code travel with the message, so a caller can branch on them without comparing
    // texts.
    throw FamilyRequestException(
        FamilyRepository::failureMessage(basePath, path, response.statusCode, code, response.raw),
        response.statusCode, code);
}

} // namespace

// Wraps the envelope in a timing measurement under the given stage. The lambda holds copies and
// passes copies on, so the measured call does not depend on the caller's variables.
QCoro::Task<http::HttpResponse> familyExchange(std::shared_ptr<State> s, QString path,
                                               FamilyCall call, QString stage) {
    auto run = [s, path, call]() { return familyEnvelope(s, path, call); };
    auto measured = AppPerformance::measure(stage, run);
    http::HttpResponse response = co_await std::move(measured);
    co_return response;
}

QCoro::Task<Json> familyJsonRequest(std::shared_ptr<State> s, QString path, FamilyCall call,
                                    QString stage) {
    // The path is copied and not moved because the error text below still needs it.
    auto sent = familyExchange(s, path, std::move(call), std::move(stage));
    const http::HttpResponse response = co_await std::move(sent);
    auto decoded = json::parse(response.raw);
    // A successful status is not enough: an array, a plain text or unreadable JSON is a format
    // error, so callers can read members straight away.
    if (!decoded || !decoded->is_object())
        throw FamilyFormatError(QStringLiteral("family answer is not a JSON object: ") +
                                pathWithoutQuery(s->options.basePath + path));
    Json answer = std::move(*decoded);
    co_return answer;
}

// Every empty option gets its production default, so a test can replace just the parts it needs.
// The base path is taken as given.
FamilyRepository::FamilyRepository(Options options) : state_(std::make_shared<State>()) {
    if (!options.blocked)
        options.blocked = familyDefaultBlocked;
    if (!options.scope)
        options.scope = [] { return resolveCurrentSyncScope(); };
    if (!options.token)
        options.token = [] { return TessalySessionAuth::currentToken(); };
    if (!options.transport)
        options.transport = std::make_shared<http::HttpTransport>();
    if (!options.gate)
        options.gate = std::make_shared<ValidityGateLink>();
    if (!options.gatewayBaseUrl)
        options.gatewayBaseUrl = [] { return config::GatewayConfig::baseUrl(); };
    if (!options.timeout)
        options.timeout = [](std::chrono::milliseconds chosen) { return chosen; };
    // Must come before the options are moved into the state, because it still reads the transport
    // and gate from them.
    state_->client = std::make_shared<api::TessalyAuthenticatedClient>(
        options.transport, options.gate, api::BackendConfig::current());
    state_->options = std::move(options);
}

FamilyRepository::~FamilyRepository() {
    close();
}

const QString& FamilyRepository::basePath() const {
    return state_->options.basePath;
}

// May be called repeatedly, and the destructor calls it as well; there is no reopening. The flag
// is set before anything is aborted, so a coroutine that wakes during the abort already sees the
// repository as closed.
void FamilyRepository::close() {
    if (state_->closed)
        return;
    state_->closed = true;
    state_->client->close();
    // Destroying the old parent destroys the cancel object of each running exchange. A new one
    // takes its place so that the pointer is never null.
    state_->inFlight.reset(new QObject);
}

bool FamilyRepository::isClosed() const {
    return state_->closed;
}

QCoro::Task<http::HttpResponse> FamilyRepository::requestResponse(QString path, FamilyCall call) {
    // Computed in its own statement because the path is moved in the next one. Bytes count as a
    // command, just as a JSON body does.
    const QString label = stage(path, call.body.has_value() || call.bytes.has_value());
    return familyExchange(state_, std::move(path), std::move(call), label);
}

// The presence of a body decides the method, not its content: an empty JSON object is still sent
// as POST.
QCoro::Task<Json> FamilyRepository::request(QString path, std::optional<QString> after,
                                            std::optional<Json> body) {
    FamilyCall call;
    call.after = std::move(after);
    call.body = std::move(body);
    const QString label = stage(path, call.body.has_value());
    return familyJsonRequest(state_, std::move(path), std::move(call), label);
}

// The first match wins, so the order is part of the result. "/players/7/team-shop" with a body
// gives "team_shop.command", and "/zovu/home" gives "player.home" because the ending is tested
// before "/zovu". Identifiers in the path never enter the label.
QString FamilyRepository::stage(const QString& rawPath, bool hasBody) {
    const QString path = pathWithoutQuery(rawPath);
    const auto pick = [hasBody](const char* command, const char* read) {
        return QString::fromLatin1(hasBody ? command : read);
    };
    if (path.contains(QLatin1String("/school-records-v1")))
        return pick("school.command", "school.read");
    if (path.contains(QLatin1String("/team-shop")))
        return pick("team_shop.command", "team_shop.read");
    if (path.contains(QLatin1String("/calendar")))
        return pick("calendar.command", "calendar.read");
    if (path.endsWith(QLatin1String("/lesson/start")))
        return QStringLiteral("lesson.start");
    if (path.endsWith(QLatin1String("/home")))
        return QStringLiteral("player.home");
    if (path.endsWith(QLatin1String("/learning/workspace")))
        return QStringLiteral("mission.workspace");
    if (path.contains(QLatin1String("/zovu")))
        return pick("zovu.command", "zovu.read");
    if (path.endsWith(QLatin1String("/players")))
        return QStringLiteral("team.players");
    if (path.endsWith(QLatin1String("/devices")))
        return QStringLiteral("player.devices");
    return pick("family.command", "family.read");
}

// File transfers get the longest limit on any base path. The lesson limit needs both the "/player"
// base and the exact path; the same ending elsewhere gets 15 seconds.
std::chrono::milliseconds FamilyRepository::timeoutFor(const QString& basePath,
                                                       const QString& path) {
    using namespace std::chrono_literals;
    if (path.endsWith(QLatin1String("/file")))
        return 60s;
    if (basePath == u"/player" && path == u"/lesson/start")
        return 35s;
    return 15s;
}

// Runs from the particular to the general and returns the first match, so moving a test changes
// what people read. The code may be empty, and an empty optional equals none of the codes compared
// here.
QString FamilyRepository::failureMessage(const QString& basePath, const QString& path, int status,
                                         const std::optional<QString>& code,
                                         const QByteArray& body) {
    const bool invalid = status == 400 || status == 422;
    const auto has = [&path](const char* part) { return path.contains(QLatin1String(part)); };
    const auto ends = [&path](const char* part) { return path.endsWith(QLatin1String(part)); };
    if (status == 401)
        return QStringLiteral("Your session has expired. Please sign in again.");
    if (status == 403)
        return QStringLiteral("This Family or Player is no longer available to your account.");
    // Has to stand before the plain 404, which would otherwise hide the advice about the missing
    // route.
    if (status == 404 && code == FamilyRequestException::kRouteUnavailableCode)
        return QStringLiteral("This feature needs the Tessaly service update. Open the player’s "
                              "existing tools meanwhile.");
    if (status == 404)
        return QStringLiteral("My Family or this Player is not available yet.");
    // The school and calendar conflicts come before the shared conflict table. A 409 for
    // "/calendar" under the "/player" base would otherwise be caught there by its base path and
    // get a less fitting text.
    if (status == 409 && has("/school-records-v1"))
        return QStringLiteral("This school record changed. Refresh before trying again.");
    if (invalid && has("/school-records-v1"))
        return QStringLiteral("Check the marks, symbols, dates and original file.");
    if (status == 409 && has("/calendar"))
        return QStringLiteral(
            "This calendar item changed or needs review. Refresh before trying again.");
    if (invalid && has("/calendar"))
        return QStringLiteral("Check the Player, date, times and reminder, then try again.");
    // The team shop's conflicts are its own codes too, never a link review.
    if (status == 409 &&
        (basePath == u"/player" || basePath == u"/centre-rewards" || has("/engagement") ||
         has("/zovu") || has("/funding") || has("/shared-device") || has("/team-shop")))
        return familyConflictMessage(body);
    // Conflicts that reach this point concern the linking of a player, since the other areas have
    // returned above.
    if (status == 409)
        return QStringLiteral("This Player link needs review. Please contact your centre.");
    if (invalid && ends("/shared-device"))
        return QStringLiteral("Could not start Kid Mode. Try again from your child’s card.");
    // Tested before the general refusal of a mission command, so that a passed deadline is named
    // as the cause.
    if (invalid && ends("/zovu/commands") && code == u"ZOVU_DEADLINE_INVALID")
        return QStringLiteral("This mission’s deadline has passed. Choose a new deadline.");
    if (invalid && ends("/zovu/commands"))
        return QStringLiteral("The mission could not be accepted. Check its game, level and "
                              "reward, then try again.");
    if (status == 429)
        return QStringLiteral("Please wait a minute before trying again.");
    // Catches the remaining failures of starting Kid Mode, such as a 500; 400, 409, 422 and 429
    // have been answered above.
    if (ends("/shared-device"))
        return QStringLiteral("Kid Mode could not connect. Please try again.");
    // The fallback for what is left: server errors, and also a 400 or 422 on a path that has no
    // text of its own.
    return QStringLiteral("My Family could not refresh. Please try again.");
}

} // namespace tessaly::family
