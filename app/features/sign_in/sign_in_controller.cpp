/*
 * Runs the sign-in screen's flows as coroutines: centre login, family login, registration, Google
 * and password reset. Each public method hands its step function and its failure mapper to
 * settled(), which turns a result or an exception into a SignInOutcome. The family, registration
 * and Google flows first obtain a cloud user, then share completePublicSession, which exchanges
 * that user for a Tessaly token, saves it and opens the account. The flows share one constant set
 * of services and hooks, and ask before opening an account whether the screen still exists.
 */
#include "app/features/sign_in/sign_in_controller.h"

#include "app/api/api_errors.h"
#include "app/api/auth_coordinator.h"
#include "app/api/identity_api.h"
#include "app/cloud/cloud_auth.h"
#include "app/cloud/cloud_error.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/preferences.h"
#include "app/features/sign_in/auth_feedback.h"
#include "app/session/session_notifier.h"
#include "app/session/session_storage.h"

#include <stdexcept>

namespace tessaly::sign_in {

namespace detail {
// What a running flow needs, held through a shared pointer to const. Each flow keeps its own
// reference, so it can finish after the controller is gone, and none can change what another one
// sees.
struct SignInParts {
    std::shared_ptr<const screens::AuthServices> services;
    SignInScreenHooks hooks;
};
} // namespace detail

namespace {

using Parts = std::shared_ptr<const detail::SignInParts>;
using Kind = SignInOutcome::Kind;
using screens::AuthServices;
using screens::AuthTimeouts;

// A sign-in check that failed; its text is for the log, the screen shows the generic one.
class SignInCheckFailed : public TessalyException {
public:
    explicit SignInCheckFailed(QString message)
        : TessalyException(std::move(message), NotForUsers{}) {}
};

// The identity service's answer to a cloud sign-in it turned into a Tessaly session.
struct ResolvedSession {
    // Empty when the answer held no token; completePublicSession treats that as a failure.
    QString token;
    QString centreId; // the centre the family is linked to; empty when none

    static ResolvedSession fromJson(const Json& response);
};

// Reads a field as trimmed text without throwing on an unexpected shape: a response that is not an
// object, a missing key and a null all give an empty string. Callers therefore test for empty and
// nothing else.
QString textField(const Json& map, const char* key) {
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (it->is_string())
        return json::toQString(*it).trimmed();
    // A value that is not a string is written out as JSON, so a centre id sent as the number 42
    // becomes "42".
    return QString::fromUtf8(json::dump(*it)).trimmed();
}

// The token may come under either of two keys, and tessalyJwt wins when both are filled. With
// {"tessalyJwt": " ", "token": "abc"} the first is trimmed to empty, so the result is "abc".
ResolvedSession ResolvedSession::fromJson(const Json& response) {
    ResolvedSession r;
    r.token = textField(response, "tessalyJwt");
    if (r.token.isEmpty())
        r.token = textField(response, "token");
    r.centreId = textField(response, "centreId");
    return r;
}

SignInOutcome outcome(Kind kind, QString centreId = {}) {
    SignInOutcome o;
    o.kind = kind;
    o.centreId = std::move(centreId);
    return o;
}

// The one helper that fills failureText; outcomes made by outcome() carry a kind and perhaps a
// centre, and leave the wording to the screen.
SignInOutcome failedWith(QString text) {
    SignInOutcome o;
    o.kind = Kind::failed;
    o.failureText = std::move(text);
    return o;
}

// True once the screen that started the flow no longer exists. From then on a flow must not open
// an account through the hooks or report a failure, and ends as left.
bool gone(const Parts& p) {
    return p->hooks.screenGone && p->hooks.screenGone();
}

// Runs one named part of a flow under its own limit and lets the screen show the label. The action
// is passed as a function that makes the task, which is why callers capture shared pointers and
// copies and no references.
template <class T>
QCoro::Task<T> step(const Parts& p, QString label, std::function<QCoro::Task<T>()> action,
                    std::chrono::milliseconds limit) {
    return runStep<T>(p->hooks.stepShown, std::move(label), std::move(action), limit);
}

// The steps' actions hold what they use by value: a step that outlives its limit still has it.
QCoro::Task<SessionData> readSession(std::shared_ptr<SessionStorage> storage) {
    auto read = storage->read();
    SessionData data = co_await std::move(read);
    co_return data;
}

QCoro::Task<api::AuthCoordinatorResult> signInAtCentre(std::shared_ptr<api::AuthCoordinator> c,
                                                       QString email, QString password) {
    auto call = c->signInWithCorvanta(std::move(email), std::move(password));
    api::AuthCoordinatorResult result = co_await std::move(call);
    co_return result;
}

QCoro::Task<void> applySession(std::shared_ptr<SessionNotifier> notifier, api::AuthSession session,
                               QString email) {
    auto apply = notifier->applySession(std::move(session), std::move(email));
    co_await std::move(apply);
}

QCoro::Task<void> openPreferences(std::shared_ptr<const AuthServices> s) {
    (void)s->preferences();
    co_return;
}

// The email is stored before the affiliation flag, one after the other. If the first write throws,
// the flag is not touched.
QCoro::Task<void> saveLoginPreferences(std::shared_ptr<const AuthServices> s, QString email,
                                       bool institution) {
    auto save = s->preferences().setString(SessionNotifier::kLastEmailKey, email);
    co_await std::move(save);
    auto affiliated = s->setAffiliated(institution);
    co_await std::move(affiliated);
}

QCoro::Task<bool> openAccount(SignInScreenHooks hooks) {
    auto open = hooks.openAccount();
    const bool opened = co_await std::move(open);
    co_return opened;
}

// The cloud sign-in, or the failure that says it is not set up.
std::shared_ptr<app::cloud::CloudAuth>
configuredCloud(std::shared_ptr<app::cloud::CloudAuth> cloud) {
    // Throwing a CloudException lets a missing configuration travel the same path as any other
    // cloud failure, through settled() to the flow's mapper. Callers can use the returned pointer
    // without a null test.
    if (!cloud)
        throw app::cloud::CloudException(QStringLiteral("not-configured"),
                                         QStringLiteral("the cloud sign-in is not configured"));
    return cloud;
}

// The configuration check happens inside the coroutine, so a host without a cloud sign-in fails as
// part of the step. An empty optional is a possible answer, and familySteps tests for it.
QCoro::Task<std::optional<app::cloud::CloudUser>>
cloudSignIn(std::shared_ptr<app::cloud::CloudAuth> cloud, QString email, QString password) {
    auto call =
        configuredCloud(cloud)->signInWithEmailAndPassword(std::move(email), std::move(password));
    std::optional<app::cloud::CloudUser> user = co_await std::move(call);
    co_return user;
}

QCoro::Task<QString> cloudToken(std::shared_ptr<app::cloud::CloudAuth> cloud) {
    auto call = configuredCloud(cloud)->idToken(false);
    QString token = co_await std::move(call);
    co_return token;
}

QCoro::Task<QString> readDeviceId(std::shared_ptr<const AuthServices> s) {
    auto read = s->deviceId();
    QString id = co_await std::move(read);
    co_return id;
}

// The answer is parsed here, so the flow sees a ResolvedSession and no JSON. A missing token is
// not an error at this point; the caller decides.
QCoro::Task<ResolvedSession> resolveSession(std::shared_ptr<api::IdentityApi> identity,
                                            QString deviceId, QString displayName,
                                            QString idToken) {
    auto call = identity->resolveFirebaseSession(std::move(deviceId), std::move(displayName),
                                                 std::move(idToken));
    const Json response = co_await std::move(call);
    ResolvedSession session = ResolvedSession::fromJson(response);
    co_return session;
}

// The token goes first: if saving it fails, the affiliation flag keeps its former value and does
// not describe a session that was not stored.
QCoro::Task<void> saveParentSession(std::shared_ptr<const AuthServices> s, QString token,
                                    bool affiliated) {
    auto save = s->saveIdentityToken(std::move(token));
    co_await std::move(save);
    auto flag = s->setAffiliated(affiliated);
    co_await std::move(flag);
}

// Work started after a centre sign-in that nobody waits for; its failure is only logged.
QCoro::Task<void> inBackground(std::function<QCoro::Task<void>()> start, QString failure) {
    // The try block covers both the call that creates the work and the wait for it, so nothing
    // escapes into the detached task. The start function is a parameter and lives as long as this
    // coroutine, which keeps its captured services alive.
    try {
        auto work = start();
        co_await std::move(work);
    } catch (...) {
        debugLog(failure + logErrorText(std::current_exception()));
    }
}

// Shortens an identifier for the log: "user-123456" gives "123456". A value of six characters or
// fewer is returned whole.
QString lastSix(const QString& value) {
    return value.size() > 6 ? value.right(6) : value;
}

// Removes locally stored rows when a staff user moves from one centre to another. With "north"
// saved before and "south" now, the rows of both are purged, so the new session starts without
// leftovers of either.
QCoro::Task<void> resetCentreScopedCacheIfNeeded(std::shared_ptr<const AuthServices> s,
                                                 QString newCentre, SessionData previous) {
    const QString before = previous.franchiseId.trimmed();
    const QString after = newCentre.trimmed();
    // Without two different, known centres there was no switch. A first sign-in has no former
    // centre, and signing in again at the same one keeps its cache.
    if (before.isEmpty() || after.isEmpty() || before == after)
        co_return;
    // The role is that of the previous session, not of the new one. A saved guardian or parent
    // session does not lead to a purge. The comparison is by part of the word, so "Parent_Primary"
    // counts as a parent.
    const QString role = previous.role.toLower();
    if (role.contains(u"guardian") || role.contains(u"parent"))
        co_return;
    const QString slugs = before + QStringLiteral(" -> ") + after;
    try {
        auto purge = s->purgeCentreCache({before, after});
        co_await std::move(purge);
        debugLog(QStringLiteral("Cleared centre-scoped cache after centre switch ") + slugs);
    } catch (...) {
        // A failed clean-up is logged and swallowed, so it does not stop the sign-in by itself.
        // The step around this call still has its own time limit.
        debugLog(QStringLiteral("centre-scoped cache clear skipped after centre switch ") + slugs +
                 QStringLiteral(" error=") + logErrorText(std::current_exception()));
    }
}

// Throws on a failure; answers left when the screen went before the account opened.
QCoro::Task<SignInOutcome> centreSteps(Parts p, QString email, QString password) {
    // The order matters: read the old session, log in, clean the cache, save the new session, save
    // preferences, check, then open the account. Each step is awaited before the next starts, and
    // an exception from one skips the rest.
    const auto s = p->services;
    const AuthTimeouts t = s->timeouts;
    auto storage = s->sessionStorage();
    auto readStep = step<SessionData>(
        p, QStringLiteral("Reading saved session"), [storage] { return readSession(storage); },
        t.readSession);
    // Must be read before the new session is applied further down, because the cache step compares
    // the former centre with the new one.
    const SessionData previous = co_await std::move(readStep);

    auto coordinator = s->coordinator();
    auto loginCall = step<api::AuthCoordinatorResult>(
        p, QStringLiteral("Contacting login server"),
        [coordinator, email, password] { return signInAtCentre(coordinator, email, password); },
        t.contactLogin);
    const api::AuthCoordinatorResult result = co_await std::move(loginCall);

    const QString centre = result.session.franchiseSlug;
    auto cacheStep = step<void>(
        p, QStringLiteral("Checking centre cache"),
        [s, centre, previous] { return resetCentreScopedCacheIfNeeded(s, centre, previous); },
        t.centreCache);
    co_await std::move(cacheStep);

    // The same notifier is kept for the whole flow, since its state is asked below whether the
    // sign-in took hold.
    auto notifier = s->sessionNotifier();
    const api::AuthSession session = result.session;
    auto saveStep = step<void>(
        p, QStringLiteral("Saving session locally"),
        [notifier, session, email] { return applySession(notifier, session, email); },
        t.saveSession);
    co_await std::move(saveStep);

    debugLog(QStringLiteral("[post-login] login success role=") + session.role +
             QStringLiteral(" franchiseSlug=") + session.franchiseSlug +
             QStringLiteral(" studentCount=") + QString::number(session.studentSlugs.size()));

    auto openStep = step<void>(
        p, QStringLiteral("Opening local preferences"), [s] { return openPreferences(s); },
        t.openPreferences);
    co_await std::move(openStep);
    // This one answer decides three things: the affiliation flag, whether the outbox is drained,
    // and whether the outcome is staff or family.
    const bool institution = result.persona == u"institution";
    auto prefsStep = step<void>(
        p, QStringLiteral("Saving login preferences"),
        [s, email, institution] { return saveLoginPreferences(s, email, institution); },
        t.saveLoginPreferences);
    co_await std::move(prefsStep);

    // A login call that returned is not enough: the notifier must also hold an authenticated
    // session. The check comes before the background work, so neither job starts for a session
    // that was not accepted.
    if (!notifier->state().isAuthenticated)
        throw SignInCheckFailed(QStringLiteral("Login failed"));

    // The outbox is drained just for staff whose login also reached the cloud. It is detached so
    // that the user does not wait for it, and inBackground logs its failure.
    if (result.cloudConnected && institution) {
        async::detach(QStringLiteral("post-login.drain"),
                      inBackground([s] { return s->drainOutbox(50); },
                                   QStringLiteral("background node sync drain failed: ")));
    }
    // Started for staff and families alike. The account opens without waiting for the
    // registration.
    async::detach(QStringLiteral("post-login.device-token"),
                  inBackground([s] { return s->registerDeviceToken(); },
                               QStringLiteral("non-blocking device token registration failed: ")));

    // By now the session is saved, so leaving here keeps the user signed in; what is skipped is
    // opening the account from a screen that is gone.
    if (gone(p))
        co_return outcome(Kind::left);
    debugLog(QStringLiteral("[post-login] starting gateway bootstrap route"));
    const SignInScreenHooks hooks = p->hooks;
    auto routeStep = step<bool>(
        p, QStringLiteral("Loading gateway profile"), [hooks] { return openAccount(hooks); },
        t.gatewayProfile);
    co_await std::move(routeStep);
    co_return outcome(institution ? Kind::staff : Kind::family, session.franchiseSlug);
}

// The family session of a user signed in at the cloud (a sign-in, a registration or Google's).
// Throws on a failure.
QCoro::Task<SignInOutcome> completePublicSession(Parts p, app::cloud::CloudUser user,
                                                 std::optional<QString> fallbackDisplayName) {
    // Expects the cloud user to be signed in already, since the token is asked of the cloud
    // service and not of the user value passed in. The order is cloud token, device id, Tessaly
    // session, local save, then opening the account.
    const auto s = p->services;
    const AuthTimeouts t = s->timeouts;
    auto cloud = s->cloudAuth;
    auto tokenStep = step<QString>(
        p, QStringLiteral("Getting Firebase token"), [cloud] { return cloudToken(cloud); },
        t.cloudToken);
    const QString idToken = (co_await std::move(tokenStep)).trimmed();
    // Stops before the identity service is called, as there would be nothing to prove who the user
    // is. A token of spaces counts as empty because it was trimmed.
    if (idToken.isEmpty())
        throw SignInCheckFailed(QStringLiteral("Firebase user did not return an ID token."));
    const QString email = user.email.trimmed();
    QString displayName = user.displayName.trimmed();
    if (displayName.isEmpty())
        displayName = fallbackDisplayName.value_or(QString()).trimmed();

    auto deviceStep = step<QString>(
        p, QStringLiteral("Reading device ID"), [s] { return readDeviceId(s); }, t.deviceId);
    const QString deviceId = co_await std::move(deviceStep);
    // The log gets endings of the identifiers and whether an email exists, but not the email
    // itself.
    debugLog(QStringLiteral("[public-auth] firebase auth ok uidSuffix=") + lastSix(user.uid) +
             QStringLiteral(" hasEmail=") +
             (email.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")) +
             QStringLiteral(" deviceSuffix=") + lastSix(deviceId));

    auto identity = s->identityApi();
    const QString name = displayName.isEmpty() ? email : displayName;
    auto resolveStep = step<ResolvedSession>(
        p, QStringLiteral("Resolving Tessaly session"),
        [identity, deviceId, name, idToken] {
            return resolveSession(identity, deviceId, name, idToken);
        },
        t.resolveSession);
    const ResolvedSession resolved = co_await std::move(resolveStep);
    // Checked before saving, so an answer without a token does not overwrite the stored one with
    // an empty string.
    if (resolved.token.isEmpty())
        throw SignInCheckFailed(QStringLiteral("Resolved public session did not return a token."));
    const QString token = resolved.token;
    // A family counts as affiliated exactly when the identity service named a centre for it.
    const bool affiliated = !resolved.centreId.isEmpty();
    auto saveStep = step<void>(
        p, QStringLiteral("Saving parent session"),
        [s, token, affiliated] { return saveParentSession(s, token, affiliated); },
        t.saveParentSession);
    co_await std::move(saveStep);

    // The session stays saved when the screen is gone; just the navigation is dropped.
    if (gone(p))
        co_return outcome(Kind::left);
    // The label is shown directly and openAccount is awaited without a limit here, whereas the
    // centre flow runs it as a timed step.
    enterStep(p->hooks.stepShown, QStringLiteral("Opening your account"));
    auto route = openAccount(p->hooks);
    co_await std::move(route);
    co_return outcome(Kind::family, resolved.centreId);
}

QCoro::Task<SignInOutcome> familySteps(Parts p, QString email, QString password) {
    auto cloud = p->services->cloudAuth;
    auto signIn = step<std::optional<app::cloud::CloudUser>>(
        p, QStringLiteral("Contacting Firebase login"),
        [cloud, email, password] { return cloudSignIn(cloud, email, password); },
        p->services->timeouts.cloudLogin);
    const std::optional<app::cloud::CloudUser> user = co_await std::move(signIn);
    // The cloud may answer without throwing and still give no user. The dereference further down
    // relies on this test.
    if (!user)
        throw SignInCheckFailed(
            QStringLiteral("Login succeeded but no Firebase user was returned."));
    // Nothing has been saved for the family yet, so leaving at this point skips the token exchange
    // and the local save as well.
    if (gone(p))
        co_return outcome(Kind::left);
    auto complete = completePublicSession(p, *user, std::nullopt);
    SignInOutcome done = co_await std::move(complete);
    co_return done;
}

// Creates the cloud account, stores the display name there and then continues like a sign-in. The
// first two calls are timed through withTimeout and not through step(), so their labels do not go
// through the stepShown hook here.
QCoro::Task<SignInOutcome> registrationSteps(Parts p, QString email, QString password,
                                             QString name) {
    const auto s = p->services;
    const auto cloud = configuredCloud(s->cloudAuth);
    auto create = cloud->createUserWithEmailAndPassword(email, password);
    auto timedCreate = async::withTimeout(std::move(create), s->timeouts.createAccount,
                                          QStringLiteral("Creating account"));
    const std::optional<app::cloud::CloudUser> user = co_await std::move(timedCreate);
    if (!user)
        throw SignInCheckFailed(
            QStringLiteral("Registration succeeded but no Firebase user was returned."));
    auto rename = cloud->updateDisplayName(name);
    auto timedRename = async::withTimeout(std::move(rename), s->timeouts.createAccount,
                                          QStringLiteral("Saving display name"));
    co_await std::move(timedRename);
    if (gone(p))
        co_return outcome(Kind::left);
    // The user value was received before the rename and may lack the name, so the name is passed
    // along as the fallback.
    auto complete = completePublicSession(p, *user, name);
    SignInOutcome done = co_await std::move(complete);
    co_return done;
}

QCoro::Task<SignInOutcome> googleSteps(Parts p) {
    const auto s = p->services;
    // The attempt stops at its next poll once the screen is gone.
    std::function<bool()> cancelled = [p] { return gone(p); };
    // The browser attempt gets no limit here, unlike the token exchange after it. It can learn
    // through the callback that the screen is gone.
    auto browser = s->googleSignIn(std::move(cancelled));
    const QString customToken = co_await std::move(browser);
    // The custom token from the browser is not yet a session: it has to be exchanged at the cloud
    // before a cloud user exists.
    const auto cloud = configuredCloud(s->cloudAuth);
    auto signIn = cloud->signInWithCustomToken(customToken);
    auto timed = async::withTimeout(std::move(signIn), s->timeouts.customTokenSignIn,
                                    QStringLiteral("Signing in with Google"));
    const std::optional<app::cloud::CloudUser> user = co_await std::move(timed);
    // A StateError is used here and below because friendlyGoogleError shows its message as it is,
    // while a SignInCheckFailed would end in the general Google sentence.
    if (!user)
        throw api::StateError(QStringLiteral("Sign-in could not be confirmed."));
    const QString email = user->email.trimmed();
    const QString displayName = user->displayName.trimmed();
    // The session is completed with the cloud's current user, because the ID token is asked for
    // that user. The user returned by the exchange supplies just the fallback name.
    const std::optional<app::cloud::CloudUser> current = cloud->currentUser();
    if (!current)
        throw api::StateError(
            QStringLiteral("Google sign-in completed but no Firebase user exists."));
    if (gone(p))
        co_return outcome(Kind::left);
    const QString fallback = displayName.isEmpty() ? email : displayName;
    auto complete = completePublicSession(p, *current, fallback);
    SignInOutcome done = co_await std::move(complete);
    co_return done;
}

// How a failure of each flow is shown; called only while the screen is there.
SignInOutcome centreFailure(const std::exception_ptr& failure) {
    // The flag selects the centre wording, such as asking the centre for help; familyFailure
    // passes false for the Tessaly wording.
    return failedWith(app::AuthLoginFeedback::message(failure, true));
}

SignInOutcome familyFailure(const std::exception_ptr& failure) {
    return failedWith(app::AuthLoginFeedback::message(failure, false));
}

// Sorts the failure first and words it afterwards. Two cases become outcome kinds of their own
// instead of a text, so the screen can react to them; the others become a sentence from the cloud
// or the identity mapping.
SignInOutcome registrationFailure(const std::exception_ptr& failure) {
    debugLog(QStringLiteral("[register] failed: ") + logErrorText(failure));
    QString code;
    bool cloudError = false;
    bool timedOut = false;
    try {
        std::rethrow_exception(failure);
    } catch (const app::cloud::CloudException& e) {
        cloudError = true;
        code = e.code();
    } catch (const StepTimeoutException&) {
        timedOut = true;
    } catch (const api::IdentityRequestTimeoutException&) {
        timedOut = true;
    } catch (...) {
        // Any other failure takes the general text below.
    }
    // Must precede the general cloud mapping, which would turn the same code into plain failure
    // text.
    if (cloudError && code == QLatin1String("email-already-in-use"))
        return outcome(Kind::alreadyRegistered);
    if (timedOut)
        return outcome(Kind::registrationTimedOut);
    // A cloud failure is worded by its code. Anything else, including a SignInCheckFailed, goes to
    // the identity mapping, whose last sentence asks the user to try again.
    return failedWith(cloudError ? app::friendlyPublicAuthError(failure)
                                 : app::friendlyIdentityError(failure));
}

SignInOutcome googleFailure(const std::exception_ptr& failure) {
    debugLog(QStringLiteral("[google-sign-in] ") + logErrorText(failure));
    return failedWith(app::friendlyGoogleError(failure));
}

SignInOutcome passwordResetFailure(const std::exception_ptr& failure) {
    debugLog(QStringLiteral("[password-reset] failed: ") + logErrorText(failure));
    return failedWith(app::friendlyPasswordResetError(failure));
}

using Failure = SignInOutcome (*)(const std::exception_ptr&);

// Runs a flow's steps to its outcome; a failure becomes the flow's text while the screen is
// there.
template <class Steps, class... Args>
QCoro::Task<SignInOutcome> settled(Parts p, Failure failed, Steps steps, Args... args) {
    // The failure is carried out of the handler and dealt with after it. The parts and arguments
    // are parameters by value, so they live in this coroutine for as long as the flow runs.
    std::exception_ptr failure;
    try {
        // The steps are called inside the try block, so a failure while the task is being made is
        // caught like one raised during the wait.
        auto run = steps(p, std::move(args)...);
        SignInOutcome done = co_await std::move(run);
        co_return done;
    } catch (...) {
        failure = std::current_exception();
    }
    // Asked before the mapper runs: when the user has closed the screen, a late failure ends as
    // left and produces no message.
    if (gone(p))
        co_return outcome(Kind::left);
    co_return failed(failure);
}

QCoro::Task<SignInOutcome> passwordResetSteps(Parts p, QString email) {
    // Fails at once with a CloudException when the host has no cloud sign-in. On success the
    // outcome is just the kind, and the screen supplies the wording.
    const auto cloud = configuredCloud(p->services->cloudAuth);
    auto send = cloud->sendPasswordResetEmail(email);
    auto timed = async::withTimeout(std::move(send), p->services->timeouts.passwordReset,
                                    QStringLiteral("Sending password reset"));
    co_await std::move(timed);
    co_return outcome(Kind::resetSent);
}

} // namespace

SignInController::SignInController(std::shared_ptr<const screens::AuthServices> services,
                                   SignInScreenHooks hooks) {
    // Both checks run before anything is moved into the parts. All three hooks are required
    // because the flows call stepShown and openAccount without testing them.
    if (!services)
        throw std::invalid_argument("SignInController needs its services");
    if (!hooks.stepShown || !hooks.screenGone || !hooks.openAccount)
        throw std::invalid_argument("SignInController needs every screen hook");
    parts_ = std::make_shared<const detail::SignInParts>(
        detail::SignInParts{std::move(services), std::move(hooks)});
}

QCoro::Task<SignInOutcome> SignInController::signInCentre(QString email, QString password) const {
    // The parts are copied into the flow, so the returned task does not depend on this controller
    // staying alive. The other public methods work the same way.
    return settled(parts_, &centreFailure, &centreSteps, std::move(email), std::move(password));
}

QCoro::Task<SignInOutcome> SignInController::signInFamily(QString email, QString password) const {
    return settled(parts_, &familyFailure, &familySteps, std::move(email), std::move(password));
}

QCoro::Task<SignInOutcome> SignInController::registerFamily(QString email, QString password,
                                                            QString displayName) const {
    // An empty name is replaced by the email, so the cloud account gets a display name in either
    // case. The email is copied here and must not be moved before this line.
    QString name = displayName.isEmpty() ? email : displayName;
    return settled(parts_, &registrationFailure, &registrationSteps, std::move(email),
                   std::move(password), std::move(name));
}

QCoro::Task<SignInOutcome> SignInController::continueWithGoogle() const {
    // Takes no input from the form: the user's identity comes from the browser sign-in.
    return settled(parts_, &googleFailure, &googleSteps);
}

QCoro::Task<SignInOutcome> SignInController::sendPasswordReset(QString email) const {
    return settled(parts_, &passwordResetFailure, &passwordResetSteps, std::move(email));
}

} // namespace tessaly::sign_in
