/*
 * Signs users in over HTTP, keeps the resulting session in memory with a short record of it in the
 * secure store, and hands out ID tokens. A sign-in posts through accounts() and call(), and
 * establish() turns the answer into the session. idToken() serves from that session and goes
 * through refresh() when the token is missing, near its end or forced. The session, its generation
 * and the refresh in flight change together in replaceSession(); refresh() and updateDisplayName()
 * compare the generation after their request, before they write to the session.
 */
#include "app/cloud/cloud_auth_client.h"

#include "app/cloud/cloud_error.h"
#include "app/core/async.h"
#include "app/core/http/http_client.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QDateTime>
#include <stdexcept>

namespace tessaly::app::cloud {
namespace {

void authLog(const QString& line) {
    debugLog(QStringLiteral("[cloud-auth] ") + line);
}

struct ServerCode {
    const char* server;
    const char* code;
    const char* text;
};

// The accounts and token services' error messages, as the codes callers branch on.
constexpr ServerCode kServerCodes[] = {
    {"EMAIL_NOT_FOUND", "user-not-found", "There is no user with this e-mail address."},
    {"INVALID_PASSWORD", "wrong-password", "The password is wrong."},
    {"INVALID_LOGIN_CREDENTIALS", "invalid-credential", "The e-mail or password is wrong."},
    {"USER_DISABLED", "user-disabled", "The user account is disabled."},
    {"EMAIL_EXISTS", "email-already-in-use", "The e-mail address is already in use."},
    {"INVALID_EMAIL", "invalid-email", "The e-mail address is badly formatted."},
    {"MISSING_EMAIL", "invalid-email", "An e-mail address is required."},
    {"WEAK_PASSWORD", "weak-password", "The password is too weak."},
    {"MISSING_PASSWORD", "missing-password", "A password is required."},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests", "Too many attempts; try again later."},
    {"OPERATION_NOT_ALLOWED", "operation-not-allowed", "This sign-in method is turned off."},
    {"PASSWORD_LOGIN_DISABLED", "operation-not-allowed", "This sign-in method is turned off."},
    {"INVALID_CUSTOM_TOKEN", "invalid-custom-token", "The custom token is not valid."},
    {"CREDENTIAL_MISMATCH", "custom-token-mismatch", "The custom token is for another project."},
    {"INVALID_ID_TOKEN", "invalid-user-token", "The user's sign-in is no longer valid."},
    {"TOKEN_EXPIRED", "user-token-expired", "The user's sign-in has expired."},
    {"USER_NOT_FOUND", "user-not-found", "The user no longer exists."},
    {"INVALID_REFRESH_TOKEN", "invalid-user-token", "The user's sign-in is no longer valid."},
    {"MISSING_REFRESH_TOKEN", "invalid-user-token", "The user's sign-in is no longer valid."},
    {"INVALID_GRANT_TYPE", "internal-error", "The token request was refused."},
    {"QUOTA_EXCEEDED", "quota-exceeded", "The project's quota is exceeded."},
};

// "WEAK_PASSWORD : Password should be at least 6 characters" -> code and detail.
CloudException serviceError(const QString& label, int status, const Json& error) {
    // In "WEAK_PASSWORD : Password should be at least 6 characters" the separator sits at 13, so
    // the code is the first 13 characters and the detail starts at 16. Without a separator the
    // whole message is the code and the detail stays empty.
    const QString message = json::readString(error, {"message"}, QString()).trimmed();
    const qsizetype colon = message.indexOf(QLatin1String(" : "));
    const QString server = (colon < 0 ? message : message.left(colon)).trimmed();
    const QString detail = colon < 0 ? QString() : message.mid(colon + 3).trimmed();
    // These messages are sentences, not codes, so they are matched by their text before the table,
    // whose exact comparison would not find them.
    if (message.startsWith(QLatin1String("API key not valid")) ||
        message.contains(QLatin1String("missing a valid API key")))
        return CloudException(QStringLiteral("invalid-api-key"),
                              QStringLiteral("The API key is not valid."));
    // The service's own detail wins over the table's text. A code the table lacks falls through to
    // "internal-error", with the code kept in the message for the log.
    for (const ServerCode& c : kServerCodes) {
        if (server == QLatin1String(c.server))
            return CloudException(QString::fromLatin1(c.code),
                                  detail.isEmpty() ? QString::fromLatin1(c.text) : detail);
    }
    return CloudException(QStringLiteral("internal-error"),
                          label + QStringLiteral(" failed with HTTP ") + QString::number(status) +
                              (server.isEmpty() ? QString() : QStringLiteral(": ") + server));
}

// This code is not one that endsTheSession() lists, so a refresh that fails this way leaves the
// user signed in.
CloudException networkError(const QString& label, const QString& why) {
    return CloudException(QStringLiteral("network-request-failed"),
                          label + QStringLiteral(": ") + why);
}

// The claims of an ID token, unchecked: only to learn whose it is when the answer does not say.
Json claimsOf(const QString& token) {
    // A token has three parts separated by dots, and the middle one holds the claims. An empty
    // token splits into one part and gives no claims, so establish() may pass whatever the answer
    // held.
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return Json::object();
    // Without the abort flag Qt skips characters that are not base64 and returns what is left;
    // with it, a damaged part makes the result test false.
    const auto payload = QByteArray::fromBase64Encoding(
        parts[1], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload)
        return Json::object();
    const auto claims = json::parse(payload.decoded);
    return claims && claims->is_object() ? *claims : Json::object();
}

} // namespace

// Shared, because calls outlive the client: each coroutine of CloudAuthClient copies d_ into its
// frame before it waits, and token() hands a share to the refresh it starts.
struct CloudAuthClient::Impl : std::enable_shared_from_this<CloudAuthClient::Impl> {
    // Every session has a uid and a refresh token: establish() and restore() both refuse one
    // without them, and refresh() replaces the refresh token only with one that is not empty.
    struct Session {
        CloudUser user;
        QString refreshToken;
        QString idToken; // empty until the first refresh after a restore
        // In milliseconds on the clock of now(). Still 0 after a restore, which does no harm
        // because token() looks for an empty idToken first.
        qint64 expiresAtMs = 0;
    };

    explicit Impl(CloudAuthOptions options)
        : o(std::move(options)), client(http::BaseOptions{}, o.transport),
          refreshing(std::make_shared<async::SharedInFlight<QString>>()) {}

    // Must stay declared before client: members are initialised in this order, and client is built
    // from o.transport.
    CloudAuthOptions o;
    http::HttpClient client;
    std::optional<Session> session;
    // A restore and a refresh the service refuses for good move it too, as both go through
    // replaceSession(). A new token or display name for the same user does not.
    quint64 generation = 0; // moves on with every sign-in and sign-out
    std::shared_ptr<async::SharedInFlight<QString>> refreshing;

    qint64 now() const { return o.clock ? o.clock() : QDateTime::currentMSecsSinceEpoch(); }

    // Replaces the user: whatever was in flight for the one before no longer applies.
    void replaceSession(std::optional<Session> next) {
        // Nothing suspends between these three steps, so a coroutine resuming on this thread never
        // finds a new session under the old generation or joins the former user's refresh.
        session = std::move(next);
        ++generation;
        refreshing = std::make_shared<async::SharedInFlight<QString>>();
    }

    // Sends one POST and sorts the outcome: a 2xx JSON object is returned, and a failed HTTP
    // request or an error answer becomes a CloudException. The parameters are taken by value
    // because the frame needs them after the wait, when the caller's arguments may be gone.
    QCoro::Task<Json> call(QUrl origin, QString path, http::Body body, QString label) {
        http::HttpRequest request = client.newRequest(QStringLiteral("POST"), path);
        request.baseUrl = origin.toString(QUrl::StripTrailingSlash);
        request.query = {{QStringLiteral("key"), o.config.apiKey}};
        // Only refresh() passes raw bytes, and they are a URL-encoded form. accounts() passes
        // Json, for which no header is set here.
        if (std::holds_alternative<QByteArray>(body))
            request.headers.set(QStringLiteral("Content-Type"),
                                QStringLiteral("application/x-www-form-urlencoded"));
        request.body = std::move(body);
        request.timeouts = {o.timeout, o.timeout, o.timeout};
        // Every status is accepted so that an error answer comes back as a response and its
        // "error" object can be read below.
        request.validateStatus = [](int) { return true; };
        http::HttpResponse response;
        try {
            auto fetch = client.fetch(std::move(request));
            response = co_await std::move(fetch);
        } catch (const http::HttpError& e) {
            // Kept apart from the network failures, so that a caller can tell a request that was
            // stopped from a connection that was lost.
            if (e.kind() == http::FailureKind::Cancel)
                throw CloudException(QStringLiteral("cancelled"),
                                     label + QStringLiteral(": cancelled"));
            throw networkError(label, http::failureKindName(e.kind()));
        }
        const bool ok = response.statusCode >= 200 && response.statusCode < 300;
        // Only a JSON object counts as readable. Without one, 200 and 503 are both reported as
        // network trouble, while 404 becomes "internal-error".
        if (!response.data.is_object()) {
            // An HTML page from a proxy, or an answer cut short.
            if (ok || response.statusCode >= 500)
                throw networkError(
                    label,
                    QStringLiteral("HTTP %1 without a readable answer").arg(response.statusCode));
            throw CloudException(QStringLiteral("internal-error"),
                                 label + QStringLiteral(" failed with HTTP ") +
                                     QString::number(response.statusCode));
        }
        if (!ok) {
            // An object without an "error" object names no reason, so the status alone decides:
            // 502 is network trouble, 400 an internal error.
            const auto error = response.data.find("error");
            if (error == response.data.end() || !error->is_object()) {
                if (response.statusCode >= 500)
                    throw networkError(label, QStringLiteral("HTTP %1").arg(response.statusCode));
                throw CloudException(QStringLiteral("internal-error"),
                                     label + QStringLiteral(" failed with HTTP ") +
                                         QString::number(response.statusCode));
            }
            throw serviceError(label, response.statusCode, *error);
        }
        Json data = std::move(response.data);
        co_return data;
    }

    // The verb makes both the path and the log label: "update" posts to "/v1/accounts:update". A
    // failure is logged by its code alone and rethrown unchanged.
    QCoro::Task<Json> accounts(QString verb, Json body) {
        const QString label = QStringLiteral("accounts:") + verb;
        try {
            auto t =
                call(o.config.authOrigin, QStringLiteral("/v1/") + label, std::move(body), label);
            Json out = co_await std::move(t);
            co_return out;
        } catch (const CloudException& e) {
            authLog(label + QStringLiteral(" failed: ") + e.code());
            throw;
        }
    }

    QCoro::Task<void> persist() {
        // With no session there is nothing to keep, and the stored record is left as it is;
        // removing it is the work of forgetStored().
        if (!session)
            co_return;
        // The ID token and its expiry are left out, so a restored session has to refresh before
        // its first request. The record is built before the wait, so a later change of session
        // cannot alter what is written.
        const Json record = {{"uid", json::toStd(session->user.uid)},
                             {"email", json::toStd(session->user.email)},
                             {"displayName", json::toStd(session->user.displayName)},
                             {"refreshToken", json::toStd(session->refreshToken)}};
        // A failed write is swallowed: the sign-in itself has succeeded, and callers should not
        // see it as failed.
        try {
            auto w = o.secureStore->write(QString::fromLatin1(kStoreKey),
                                          QString::fromUtf8(json::dump(record)));
            co_await std::move(w);
        } catch (...) {
            authLog(QStringLiteral(
                "the sign-in could not be kept on this device; it lasts for this run"));
        }
    }

    // A sign-in answer: the user it names becomes the current one.
    QCoro::Task<std::optional<CloudUser>> establish(Json answer) {
        const QString idToken = json::readString(answer, {"idToken"}, QString());
        const QString refreshToken = json::readString(answer, {"refreshToken"}, QString());
        const Json claims = claimsOf(idToken);
        Session next;
        // The answer's own fields come first, and the claims fill only what it leaves empty. An
        // answer without "localId" takes the uid from "user_id", or from "sub" when that is
        // missing too.
        next.user.uid = json::readString(answer, {"localId"}, QString());
        if (next.user.uid.isEmpty())
            next.user.uid = json::readString(claims, {"user_id", "sub"}, QString());
        next.user.email = json::readString(answer, {"email"}, QString());
        if (next.user.email.isEmpty())
            next.user.email = json::readString(claims, {"email"}, QString());
        next.user.displayName = json::readString(answer, {"displayName"}, QString());
        if (next.user.displayName.isEmpty())
            next.user.displayName = json::readString(claims, {"name"}, QString());
        // Tested before the session is touched, so an incomplete answer returns no user and leaves
        // an earlier one signed in.
        if (next.user.uid.isEmpty() || idToken.isEmpty() || refreshToken.isEmpty())
            co_return std::nullopt;
        next.idToken = idToken;
        next.refreshToken = refreshToken;
        // The lifetime comes in seconds: 3600 puts the expiry 3,600,000 ms from now. A missing one
        // counts as 0, which makes token() refresh before it hands anything out.
        const qint64 lifetime = json::readInt(answer, {"expiresIn"}).value_or(0);
        next.expiresAtMs = now() + lifetime * 1000;
        // Copied before the session is moved away. The caller gets the user this answer named even
        // if another sign-in replaces the session while the record is being written.
        CloudUser user = next.user;
        replaceSession(std::move(next));
        auto p = persist();
        co_await std::move(p);
        co_return user;
    }

    // Codes after which the refresh token will never work again.
    static bool endsTheSession(const QString& code) {
        // Codes outside this list, such as "network-request-failed", "cancelled" or
        // "too-many-requests", may pass, so they keep the session for a later try.
        return code == u"user-token-expired" || code == u"invalid-user-token" ||
               code == u"user-not-found" || code == u"user-disabled";
    }

    // Trades the refresh token for a new ID token on behalf of generation gen. The generation is
    // checked before the request and again after it, because a sign-out or another sign-in may
    // come while the request is out; the answer then must not reach the new session.
    QCoro::Task<QString> refresh(quint64 gen) {
        if (!session || generation != gen)
            throw CloudException(QStringLiteral("unauthenticated"),
                                 QStringLiteral("Nobody is signed in."));
        // Encoded because "&" in a token would end the form field early and "+" would be read as a
        // space; "+" is sent as "%2B".
        const QByteArray form = QByteArrayLiteral("grant_type=refresh_token&refresh_token=") +
                                QUrl::toPercentEncoding(session->refreshToken);
        const QString label = QStringLiteral("token refresh");
        Json answer;
        // The error is carried out of the handler because C++ allows no co_await inside a catch
        // block, and forgetting the stored record needs one.
        std::optional<CloudException> failed;
        try {
            auto t = call(o.config.tokenOrigin, QStringLiteral("/v1/token"), form, label);
            answer = co_await std::move(t);
        } catch (const CloudException& e) {
            failed = e;
        }
        if (failed) {
            authLog(label + QStringLiteral(" failed: ") + failed->code());
            // The generation test keeps a refusal of the former user's token from signing out the
            // user who came after.
            if (generation == gen && endsTheSession(failed->code())) {
                // The sign-in is over for good: forget it here as well.
                replaceSession(std::nullopt);
                // A store failure is only logged, so the caller still receives the service's error
                // below.
                try {
                    auto r = forgetStored();
                    co_await std::move(r);
                } catch (...) {
                    authLog(QStringLiteral("the stored sign-in was not forgotten: ") +
                            logErrorText(std::current_exception()));
                }
            }
            throw *failed;
        }
        if (!session || generation != gen)
            throw CloudException(QStringLiteral("unauthenticated"),
                                 QStringLiteral("The user signed out."));
        // The first spelling found is used. An answer without an ID token is reported as network
        // trouble, which leaves the session and its refresh token as they were.
        const QString idToken = json::readString(answer, {"id_token", "idToken"}, QString());
        if (idToken.isEmpty())
            throw networkError(label, QStringLiteral("the answer holds no token"));
        const QString rotated =
            json::readString(answer, {"refresh_token", "refreshToken"}, QString());
        // Updated in place, without replaceSession(): the user is the same, so the generation must
        // not move.
        session->idToken = idToken;
        session->expiresAtMs =
            now() + json::readInt(answer, {"expires_in", "expiresIn"}).value_or(0) * 1000;
        // The store holds no ID token, so it needs a write only when the service sent a different
        // refresh token. Skipping that write would leave the next run with the old one.
        if (!rotated.isEmpty() && rotated != session->refreshToken) {
            session->refreshToken = rotated;
            auto p = persist();
            co_await std::move(p);
        }
        co_return idToken;
    }

    // Hands out the token in memory while more than the margin of 300,000 ms is left: with 300,001
    // ms it is returned, with 300,000 it is refreshed. Callers that need a refresh at the same
    // time share one request, forced or not.
    QCoro::Task<QString> token(bool force) {
        if (!session)
            throw CloudException(QStringLiteral("unauthenticated"),
                                 QStringLiteral("Nobody is signed in."));
        const qint64 margin = std::chrono::milliseconds(kRefreshMargin).count();
        if (!force && !session->idToken.isEmpty() && session->expiresAtMs - now() > margin) {
            QString current = session->idToken;
            co_return current;
        }
        // The closure owns the Impl and this flight, so both last as long as it does, even if
        // replaceSession() installs another flight. The generation is read here, not inside the
        // closure, so a refresh that starts late still belongs to the user who asked.
        auto self = shared_from_this();
        auto flight = refreshing;
        const quint64 gen = generation;
        auto t = flight->run([self, flight, gen] { return self->refresh(gen); });
        QString fresh = co_await std::move(t);
        co_return fresh;
    }

    // Removes the record only; the session in memory is the caller's concern. Store errors pass
    // through: refresh() and restore() log them, signOut() lets them reach its caller.
    QCoro::Task<void> forgetStored() {
        auto r = o.secureStore->remove(QString::fromLatin1(kStoreKey));
        co_await std::move(r);
    }
};

// Both checks run before the Impl exists, so the other methods use the store and d_ without
// testing them.
CloudAuthClient::CloudAuthClient(CloudAuthOptions options) {
    if (!options.secureStore)
        throw std::invalid_argument("the cloud sign-in needs the secure store");
    if (options.config.projectId.isEmpty() || options.config.apiKey.isEmpty())
        throw std::invalid_argument("the cloud sign-in needs a configuration");
    d_ = std::make_shared<Impl>(std::move(options));
}

// Gives up only this object's share of the Impl; a call still waiting holds its own.
CloudAuthClient::~CloudAuthClient() = default;

// Takes the stored record as the session without asking the service, so an account disabled in the
// meantime shows up only at the first refresh.
QCoro::Task<void> CloudAuthClient::restore() {
    auto d = d_;
    std::optional<QString> stored;
    try {
        auto r = d->o.secureStore->read(QString::fromLatin1(kStoreKey));
        stored = co_await std::move(r);
    } catch (...) {
        authLog(QStringLiteral("the stored sign-in could not be read; nobody is signed in"));
        co_return;
    }
    // The session is tested after the read, because somebody may have signed in during the wait;
    // that newer user stays.
    if (!stored || d->session)
        co_return;
    const auto record = json::parse(stored->toUtf8());
    Impl::Session s;
    if (record && record->is_object()) {
        s.user.uid = json::readString(*record, {"uid"}, QString());
        s.user.email = json::readString(*record, {"email"}, QString());
        s.user.displayName = json::readString(*record, {"displayName"}, QString());
        s.refreshToken = json::readString(*record, {"refreshToken"}, QString());
    }
    // Text that does not parse ends here too, as its fields stayed empty. The record is removed so
    // that the next run does not meet it again.
    if (s.user.uid.isEmpty() || s.refreshToken.isEmpty()) {
        authLog(QStringLiteral("the stored sign-in is unreadable and was dropped"));
        try {
            auto f = d->forgetStored();
            co_await std::move(f);
        } catch (...) {
            authLog(QStringLiteral("the stored sign-in was not forgotten: ") +
                    logErrorText(std::current_exception()));
        }
        co_return;
    }
    // No persist() is needed, since the record came from the store.
    d->replaceSession(std::move(s));
}

QCoro::Task<std::optional<CloudUser>>
CloudAuthClient::signInWithEmailAndPassword(QString email, QString password) {
    auto d = d_;
    // "returnSecureToken" asks for the ID and refresh tokens, without which establish() would
    // report no user. A refused password throws from accounts() before the session changes, so an
    // earlier user stays signed in.
    const Json body = {{"email", json::toStd(email)},
                       {"password", json::toStd(password)},
                       {"returnSecureToken", true}};
    auto t = d->accounts(QStringLiteral("signInWithPassword"), body);
    Json answer = co_await std::move(t);
    auto e = d->establish(std::move(answer));
    std::optional<CloudUser> user = co_await std::move(e);
    co_return user;
}

// The new account is signed in at once, by the same establish() step as an ordinary sign-in.
QCoro::Task<std::optional<CloudUser>>
CloudAuthClient::createUserWithEmailAndPassword(QString email, QString password) {
    auto d = d_;
    const Json body = {{"email", json::toStd(email)},
                       {"password", json::toStd(password)},
                       {"returnSecureToken", true}};
    auto t = d->accounts(QStringLiteral("signUp"), body);
    Json answer = co_await std::move(t);
    auto e = d->establish(std::move(answer));
    std::optional<CloudUser> user = co_await std::move(e);
    co_return user;
}

// E-mail and display name stay empty when neither the answer nor the ID token's claims hold them.
QCoro::Task<std::optional<CloudUser>> CloudAuthClient::signInWithCustomToken(QString token) {
    auto d = d_;
    const Json body = {{"token", json::toStd(token)}, {"returnSecureToken", true}};
    auto t = d->accounts(QStringLiteral("signInWithCustomToken"), body);
    Json answer = co_await std::move(t);
    auto e = d->establish(std::move(answer));
    std::optional<CloudUser> user = co_await std::move(e);
    co_return user;
}

QCoro::Task<void> CloudAuthClient::updateDisplayName(QString displayName) {
    auto d = d_;
    auto tok = d->token(false);
    const QString idToken = co_await std::move(tok);
    const quint64 gen = d->generation;
    Json body = {{"idToken", json::toStd(idToken)}, {"returnSecureToken", false}};
    // An empty name is sent as a deletion of the attribute, not as an empty value.
    if (displayName.isEmpty())
        body["deleteAttribute"] = Json::array({"DISPLAY_NAME"});
    else
        body["displayName"] = json::toStd(displayName);
    auto t = d->accounts(QStringLiteral("update"), body);
    const Json answer = co_await std::move(t);
    if (!d->session || d->generation != gen)
        co_return; // another user by now: theirs is not this name
    // The name the service reports wins over the one asked for, which serves only when the answer
    // has none.
    d->session->user.displayName = json::readString(answer, {"displayName"}, displayName);
    auto p = d->persist();
    co_await std::move(p);
}

// Needs no signed-in user and leaves the session alone. The answer's content is dropped; a failure
// arrives as the exception from accounts().
QCoro::Task<void> CloudAuthClient::sendPasswordResetEmail(QString email) {
    auto d = d_;
    const Json body = {{"requestType", "PASSWORD_RESET"}, {"email", json::toStd(email)}};
    auto t = d->accounts(QStringLiteral("sendOobCode"), body);
    co_await std::move(t);
}

std::optional<CloudUser> CloudAuthClient::currentUser() const {
    if (!d_->session)
        return std::nullopt;
    return d_->session->user;
}

// An empty result can only mean nobody, because no session is made without a uid.
QString CloudAuthClient::currentUserId() const {
    return d_->session ? d_->session->user.uid : QString();
}

QCoro::Task<void> CloudAuthClient::signOut() {
    auto d = d_;
    // Memory goes first: currentUser() reports nobody while the removal is still running, and also
    // if it throws. The moved generation stops a refresh in flight from writing its answer back.
    d->replaceSession(std::nullopt);
    auto r = d->forgetStored();
    co_await std::move(r);
}

QCoro::Task<QString> CloudAuthClient::idToken(bool forceRefresh) {
    auto d = d_;
    auto t = d->token(forceRefresh);
    QString token = co_await std::move(t);
    co_return token;
}

} // namespace tessaly::app::cloud
