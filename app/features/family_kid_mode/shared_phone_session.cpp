/*
 * Hands a parent's phone to a child and back by swapping the credential in force. Entering asks
 * the gateway for a child token, saves the parent's tokens and session preferences in the vault,
 * clears the local session and stores the child token. Unlocking reads that record, has the
 * gateway confirm the parent by one of two routes, cloud or plain, then clears the child's session
 * and restores the record. One process-wide busy flag keeps the two from overlapping. Scope
 * revisions and the bearer are compared again after awaits, because the session may change while a
 * coroutine is suspended.
 */
#include "app/features/family_kid_mode/shared_phone_session.h"

#include "app/api/session_links.h"
#include "app/auth/token_store.h"
#include "app/cloud/cloud_auth.h"
#include "app/config/gateway_config.h"
#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/family_core/family_repository.h"
#include "app/services/scope_changes.h"
#include "app/services/shared_phone_vault.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"
#include "app/session/session_scope.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <stdexcept>

namespace tessaly::family {

namespace {

// One flag for the whole process, held in memory, so a restart clears it. That the phone is in Kid
// Mode is a separate, stored fact, read through SharedPhoneVault::locked().
bool& sharedPhoneBusyFlag() {
    static bool busy = false;
    return busy;
}

// Clears the busy flag however entering or returning ends.
struct SharedPhoneBusyScope {
    // Sets the flag without testing it, so the caller tests first. Scopes must not nest: the inner
    // one's end would clear the flag while the outer one is still at work.
    SharedPhoneBusyScope() { sharedPhoneBusyFlag() = true; }
    ~SharedPhoneBusyScope() { sharedPhoneBusyFlag() = false; }
    SharedPhoneBusyScope(const SharedPhoneBusyScope&) = delete;
    SharedPhoneBusyScope& operator=(const SharedPhoneBusyScope&) = delete;
};

const QString kSharedPhoneFinishKidModeFirst = QStringLiteral("Finish the current Kid Mode first.");
const QString kSharedPhoneSignInAsParentFirst = QStringLiteral("Sign in as the parent first.");
const QString kSharedPhoneProtectionUnsupported = QStringLiteral(
    "This version cannot use the selected Kid Mode option. Please update and try again.");
const QString kSharedPhoneUpdateForKidMode =
    QStringLiteral("Update Tessaly and try Kid Mode again.");
const QString kSharedPhoneChangedTryAgain =
    QStringLiteral("Your account changed. Please try again.");
const QString kSharedPhoneChangedSignInAgain =
    QStringLiteral("Your account changed. Sign in again.");
const QString kSharedPhoneOpenKidModeAgain = QStringLiteral("Open Kid Mode again.");
const QString kSharedPhoneSignInToReturn =
    QStringLiteral("Sign in again to return to your parent account.");
const QString kSharedPhoneEnterSixDigits = QStringLiteral("Enter your six-digit parent PIN.");
const QString kSharedPhoneSessionChangedOpenAgain =
    QStringLiteral("Your session changed. Open Kid Mode again.");
const QString kSharedPhoneReturnStateUnreadable =
    QStringLiteral("Your saved parent session could not be read. Stay in Kid Mode and try again. "
                   "If this continues, sign out and sign in as the parent.");
const QString kSharedPhoneCouldNotVerifyParent =
    QStringLiteral("Could not verify your parent account. Sign in again.");
const QString kSharedPhoneCouldNotFinishReturn =
    QStringLiteral("Could not finish returning. Try Parent Mode again.");
const QString kSharedPhoneCouldNotFinishConnect =
    QStringLiteral("Could not finish returning. Connect and try Parent Mode again.");

// A missing claim and one that is not text both come back empty. Plain comparison of two results
// would therefore treat two missing claims as equal, which is why callers use spSameClaim or test
// for empty as well.
QString spClaim(const Json& claims, const char* key) {
    const Json& value = json::member(claims, key);
    return value.is_string() ? json::toQString(value) : QString();
}

// A claim that is present and equal on both sides; two missing claims never match.
bool spSameClaim(const Json& a, const char* keyA, const Json& b, const char* keyB) {
    const QString left = spClaim(a, keyA);
    return !left.isEmpty() && left == spClaim(b, keyB);
}

// Turns the exception for an unreadable token into none, so that unlocking can choose a route
// instead of failing at the decoding.
std::optional<Json> spClaimsOrNothing(const QString& token) {
    try {
        return SharedPhoneSession::claims(token);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// This claim chooses the way back: "firebase" takes the prepare and complete exchanges of
// cloudReturn, any other value or none takes the plain unlock.
bool spCloudParent(const Json& parentClaims) {
    return spClaim(parentClaims, "loginMode") == QStringLiteral("firebase");
}

// Keeps an id within one path segment: "a/b" becomes "a%2Fb" and adds no further segment to the
// request path.
QString spUriComponent(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

bool spSixDigits(const std::optional<QString>& pin) {
    static const QRegularExpression six(QStringLiteral("^\\d{6}$"));
    return pin && six.match(*pin).hasMatch();
}

QCoro::Task<std::optional<QString>> spBearerInForce() {
    auto read = TessalySessionAuth::currentToken();
    co_return co_await std::move(read);
}

// The parent's record has to outlive this clean-up. A cloud return reads it from the vault again
// right afterwards, and entering depends on it for the later return.
QCoro::Task<void> defaultSharedPhoneCleanup() {
    ClearAuthSessionOptions options;
    options.preserveSharedParent = true;
    auto clear = LocalSessionCleanup::clearAuthSession(options);
    co_await std::move(clear);
}

// An empty `clearLocal` means the default clean-up. A replacement has to leave the vault record
// and the lock in place too, or checkReturnAfterCleanup refuses the return.
QCoro::Task<void> spRunCleanup(const std::function<QCoro::Task<void>()>& clearLocal) {
    if (clearLocal) {
        auto clear = clearLocal();
        co_await std::move(clear);
    } else {
        auto clear = defaultSharedPhoneCleanup();
        co_await std::move(clear);
    }
}

// Copies the preferences whose keys start with "session_" or "cloud_" into the record, before the
// clean-up can remove them. JSON keeps fewer types than QVariant, so the cases below decide in
// which form restoreParent gets each value back.
Json spSessionPreferencesCopy() {
    Json copy = Json::object();
    const Preferences& prefs = Preferences::instance();
    for (const QString& key : prefs.keys()) {
        if (!key.startsWith(QStringLiteral("session_")) &&
            !key.startsWith(QStringLiteral("cloud_")))
            continue;
        const std::optional<QVariant> value = prefs.value(key);
        if (!value)
            continue;
        const std::string name = json::toStd(key);
        switch (value->typeId()) {
        case QMetaType::Bool:
            copy[name] = value->toBool();
            break;
        // The four integer types are widened to one 64-bit form, which restoreParent writes back
        // through setInt.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            copy[name] = value->toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            copy[name] = value->toDouble();
            break;
        case QMetaType::QStringList: {
            Json list = Json::array();
            for (const QString& item : value->toStringList())
                list.push_back(json::toStd(item));
            copy[name] = std::move(list);
            break;
        }
        // Any other type is kept as its text and so returns as a string preference.
        default:
            copy[name] = json::toStd(value->toString());
        }
    }
    return copy;
}

// A token that does not exist is recorded as null. restoreParent writes text values only, so a
// null leaves that token's place untouched.
Json spTokenOrNull(const std::optional<QString>& token) {
    return token ? Json(json::toStd(*token)) : Json(nullptr);
}

// One exchange through the verification client, aborted after its time-out.
QCoro::Task<http::HttpResponse> spSendVerified(std::shared_ptr<http::HttpTransport> transport,
                                               http::HttpRequest request,
                                               std::chrono::milliseconds limit) {
    // `cancel` stands for the running request: when the timer deletes it, the transport aborts. If
    // the answer comes first, `owner` deletes it as this coroutine ends, and the timer, bound to
    // it as context, no longer fires.
    auto owner = std::make_unique<QObject>();
    QPointer<QObject> cancel = new QObject(owner.get());
    request.cancelOn = cancel;
    request.responseType = http::ResponseType::Bytes;
    // Every status counts as an answer here, so a refusal arrives as a response and not as an
    // exception. The callers must test statusCode themselves.
    request.validateStatus = [](int) { return true; };
    QTimer::singleShot(limit, cancel.data(), [cancel] {
        if (cancel)
            cancel->deleteLater();
    });
    auto sent = transport->send(std::move(request));
    http::HttpResponse response = co_await std::move(sent);
    co_return response;
}

// What a cloud return carries through its steps. `record` is the vault's record as read at the
// start, and `parent` and `child` are the claims decoded from its two tokens. It is handed to the
// coroutines by value, so each keeps its own copy across its suspensions.
struct SharedPhoneReturnContext {
    Json record;
    Json parent;
    Json child;
    QString childToken;
    QString parentToken;
    std::optional<QString> pin;
    std::shared_ptr<http::HttpTransport> client;
    QString base;
    std::shared_ptr<ParentCloudSession> cloud;
    std::function<QCoro::Task<void>()> clearLocal;
};

// Sends one stage of the return under the parent's token and yields the decoded answer. `c` is a
// reference, which holds because the awaiting cloudReturnSteps keeps the context in its own frame
// until the exchange has ended.
QCoro::Task<Json> spReturnExchange(const SharedPhoneReturnContext& c, Json body) {
    body["childSessionId"] = json::toStd(spClaim(c.child, "sessionId"));
    http::HttpRequest request;
    request.method = QStringLiteral("POST");
    request.path = c.base + QStringLiteral("/families/shared-device-return");
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + c.parentToken);
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    request.body = std::move(body);
    auto sent = spSendVerified(c.client, std::move(request), std::chrono::seconds(20));
    const http::HttpResponse response = co_await std::move(sent);
    if (response.statusCode != 200) {
        // The body of a refusal may be anything. The code is taken only from an object with a text
        // "code"; otherwise the exception carries the status alone.
        std::optional<QString> code;
        const auto decoded = json::parse(response.raw);
        if (decoded && decoded->is_object() && json::member(*decoded, "code").is_string())
            code = json::toQString(json::member(*decoded, "code"));
        debugLog(QStringLiteral("[family] Kid Mode return refused: status ") +
                 QString::number(response.statusCode));
        // A 401 means the parent token no longer holds, so the text asks for a new sign-in. Other
        // refusals ask to connect and try again.
        throw FamilyRequestException(response.statusCode == 401 ? kSharedPhoneSignInToReturn
                                                                : kSharedPhoneCouldNotFinishConnect,
                                     response.statusCode, code);
    }
    auto decoded = json::parse(response.raw);
    if (!decoded || !decoded->is_object())
        throw FamilyRequestException(kSharedPhoneCouldNotFinishConnect, response.statusCode);
    co_return std::move(*decoded);
}

// Ties an answer to this very return: it must repeat both session ids, so that an answer belonging
// to another parent or child session is refused even with status 200.
bool spAnswerBindsReturn(const Json& answer, const SharedPhoneReturnContext& c) {
    return json::member(answer, "firebaseReturnVersion") == Json(1) &&
           spClaim(answer, "parentSessionId") == spClaim(c.parent, "sessionId") &&
           spClaim(answer, "childSessionId") == spClaim(c.child, "sessionId");
}

// The child's credential is the one in force, or an interrupted cloud return already cleared
// every bearer and left the phone locked with its return pending: only then can the parent
// retry, since nothing else brings the child's bearer back.
bool spChildInForce(const std::optional<QString>& bearer, const QString& childToken) {
    // A bearer that exists decides alone. With another account's bearer in force the answer is no,
    // even while a return is pending.
    if (bearer)
        return *bearer == childToken;
    return Preferences::instance().getBool(shared_phone_keys::returnPending).value_or(false);
}

// Before the clean-up: nothing else changed the session and the child is still in force.
QCoro::Task<void> checkReturnBeforeCleanup(int revision, QString childToken) {
    const bool stillLocked = co_await SharedPhoneVault::locked();
    const std::optional<QString> bearer = co_await spBearerInForce();
    if (SessionScopeChanges::revision() != revision || !stillLocked ||
        !spChildInForce(bearer, childToken))
        throw FamilyRequestException(kSharedPhoneChangedSignInAgain);
}

// After the clean-up no bearer is in force, so the return checks what it can still see: the
// revision taken right after the clean-up, only its own credential change, the lock, and the
// very record it started from.
QCoro::Task<bool> spReturnStillOurs(int revision, int changes, Json record) {
    if (SessionScopeChanges::revision() != revision ||
        SessionScopeChanges::pendingCredentialChanges() != changes)
        co_return false;
    const bool stillLocked = co_await SharedPhoneVault::locked();
    if (!stillLocked)
        co_return false;
    const std::optional<Json> now = co_await SharedPhoneVault::read();
    // The three claims identify the record. If another entry has replaced it in the meantime, at
    // least the child token differs, and restoring the old parent would overwrite that entry's
    // state.
    const bool same = now && spClaim(*now, "childToken") == spClaim(record, "childToken") &&
                      spClaim(*now, "parentToken") == spClaim(record, "parentToken") &&
                      spClaim(*now, "parentSessionId") == spClaim(record, "parentSessionId");
    co_return same;
}

QCoro::Task<void> checkReturnAfterCleanup(int revision, int changes, Json record) {
    const bool ours = co_await spReturnStillOurs(revision, changes, std::move(record));
    if (!ours)
        throw FamilyRequestException(kSharedPhoneChangedSignInAgain);
}

// How far a cloud return got, for its failure path.
struct CloudReturnProgress {
    // The return is marked pending: from here on the child's session is being taken apart.
    bool marked = false;
    // The parent's cloud sign-in may have been changed.
    bool touchedCloud = false;
    // -1 means the clean-up has not finished. cloudReturn reads both numbers only after the cloud
    // sign-in was touched, which comes later than their assignment.
    int afterCleanup = -1;
    int changes = -1;
};

// Steps from the prepare exchange to the restored parent.
QCoro::Task<void> cloudReturnSteps(SharedPhoneReturnContext c, int revision,
                                   CloudReturnProgress* progress) {
    // The PIN goes out with this first stage only. The "complete" stage shows the grant received
    // here instead.
    Json prepare = Json::object();
    prepare["stage"] = "prepare";
    if (c.pin)
        prepare["pin"] = json::toStd(*c.pin);
    const Json prepared = co_await spReturnExchange(c, std::move(prepare));
    // The exchange may have taken up to 20 seconds, so the session is checked again before
    // anything is dismantled.
    co_await checkReturnBeforeCleanup(revision, c.childToken);

    // A grant is exactly 64 lowercase hex digits; an uppercase digit or a 63rd-digit end fails the
    // match.
    static const QRegularExpression grantForm(QStringLiteral("^[a-f0-9]{64}$"));
    const Json& customToken = json::member(prepared, "customToken");
    const Json& grant = json::member(prepared, "grant");
    if (json::member(prepared, "prepared") != Json(true) || !spAnswerBindsReturn(prepared, c) ||
        spClaim(prepared, "uid") != spClaim(c.parent, "uid") || !customToken.is_string() ||
        customToken.get<std::string>().empty() || !grant.is_string() ||
        !grantForm.match(json::toQString(grant)).hasMatch())
        throw FamilyRequestException(kSharedPhoneCouldNotVerifyParent);

    // Marked before the clean-up removes the child's bearer. If the app stops between the two,
    // spChildInForce still finds the mark and the parent can try again; in the reverse order the
    // phone could be left with neither bearer nor mark.
    co_await SharedPhoneVault::markReturnPending();
    progress->marked = true;
    co_await spRunCleanup(c.clearLocal);
    // The clean-up may itself move the revision, so the earlier number is of no use from here on.
    // Later checks compare with the values taken now.
    progress->afterCleanup = SessionScopeChanges::revision();
    progress->changes = SessionScopeChanges::pendingCredentialChanges();
    co_await checkReturnAfterCleanup(progress->afterCleanup, progress->changes, c.record);

    progress->touchedCloud = true;
    // Signs out whatever cloud user is present before the parent is restored, so the uid found
    // afterwards comes from this sign-in.
    co_await c.cloud->isolate();
    const std::optional<QString> restored = co_await c.cloud->restore(json::toQString(customToken));
    co_await checkReturnAfterCleanup(progress->afterCleanup, progress->changes, c.record);
    const QString parentUid = spClaim(c.parent, "uid");
    // Both the sign-in's result and the user the session now reports must be the parent. A restore
    // that yields none fails here, since cloudReturn has ensured that the parent's uid is not
    // empty.
    if (restored != parentUid || c.cloud->uid() != parentUid)
        throw FamilyRequestException(kSharedPhoneCouldNotVerifyParent);

    Json complete = Json::object();
    complete["stage"] = "complete";
    complete["grant"] = grant;
    // Sent only after the cloud user has proved to be the parent, because this stage uses the
    // grant to finish the return on the gateway.
    const Json completed = co_await spReturnExchange(c, std::move(complete));
    co_await checkReturnAfterCleanup(progress->afterCleanup, progress->changes, c.record);
    if (json::member(completed, "unlocked") != Json(true) || !spAnswerBindsReturn(completed, c))
        throw FamilyRequestException(kSharedPhoneCouldNotFinishReturn);

    // Comes last, since it drops the vault record that all the checks above read.
    co_await SharedPhoneSession::restoreParent(c.record);
}

QCoro::Task<void> cloudReturn(SharedPhoneReturnContext c) {
    // The child must have been issued by this parent in the same tenant, and the parent token must
    // belong to the session named in the record. The test for an empty sessionId is needed because
    // two missing ids would compare equal.
    if (!spSameClaim(c.child, "issuerUid", c.parent, "uid") ||
        !spSameClaim(c.child, "tenantId", c.parent, "tenantId") ||
        spClaim(c.parent, "sessionId") != spClaim(c.record, "parentSessionId") ||
        spClaim(c.parent, "sessionId").isEmpty())
        throw FamilyRequestException(kSharedPhoneSignInToReturn);

    const int revision = SessionScopeChanges::revision();
    // Screens are not told yet: a wrong PIN must be able to end without them noticing a change.
    SessionScopeChanges::beginCredentialChange({.notifyPresentation = false});
    CloudReturnProgress progress;
    // The failure is stored and handled after the block, because C++ does not allow co_await
    // inside a catch handler and the recovery has to await.
    std::exception_ptr failure;
    try {
        co_await cloudReturnSteps(c, revision, &progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        SessionScopeChanges::endCredentialChange({.notifyPresentation = true, .signedIn = true});
        co_return;
    }
    if (!progress.marked) {
        // A refusal such as a wrong PIN touched nothing: the child's credential is still the
        // one in force, and telling the screens of a change would drop the child's home.
        std::optional<QString> bearer;
        try {
            bearer = co_await spBearerInForce();
        } catch (...) {
            // The change still ends; the first failure is the one passed on.
        }
        SessionScopeChanges::endCredentialChange(
            {.notifyPresentation = false, .signedIn = bearer == c.childToken});
        std::rethrow_exception(failure);
    }
    // The child keeps the phone: a parent user the return signed in must not stay signed in.
    bool stillOurs = false;
    // The cloud user is signed out again only if the session is still the one this return left
    // behind. If someone else has changed it since, that user may be theirs.
    if (progress.touchedCloud && progress.afterCleanup >= 0)
        stillOurs = co_await spReturnStillOurs(progress.afterCleanup, progress.changes, c.record);
    if (stillOurs) {
        std::exception_ptr isolation;
        try {
            co_await c.cloud->isolate();
        } catch (...) {
            isolation = std::current_exception();
        }
        // When this sign-out fails, its error replaces the first one and the change ends as signed
        // in, since a cloud user may remain.
        if (isolation) {
            SessionScopeChanges::endCredentialChange(
                {.notifyPresentation = true, .signedIn = true});
            std::rethrow_exception(isolation);
        }
    }
    // The bearers are gone but the pending mark stays, so a later unlock passes spChildInForce and
    // can run the return again.
    SessionScopeChanges::endCredentialChange({.notifyPresentation = true, .signedIn = false});
    std::rethrow_exception(failure);
}

QCoro::Task<void> enterSharedPhone(QString familyId, QString playerId,
                                   SharedPhoneEnterOptions options) {
    auto repository =
        options.repository ? options.repository : std::make_shared<FamilyRepository>();
    // Taken before the first await, so that any change of scope during the requests below shows up
    // in the later comparisons.
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> bearer = co_await spBearerInForce();
    // A player's credential is refused as well: entering starts from a parent's session and cannot
    // be started from a child's.
    if (!bearer || bearer->isEmpty() || playerCredential(*bearer))
        throw FamilyRequestException(kSharedPhoneSignInAsParentFirst);

    const Json parent = SharedPhoneSession::claims(*bearer);
    const bool cloudParent = spCloudParent(parent);
    TokenStore tokens;
    // Read while the parent is still signed in. After the clean-up this copy in the record is what
    // restoreParent works from.
    Json saved = Json::object();
    saved["main"] = spTokenOrNull(co_await tokens.readToken());
    saved["node"] = spTokenOrNull(co_await tokens.readNodeToken());
    saved["corvanta"] = spTokenOrNull(co_await tokens.readCorvantaToken());
    saved["identity"] = spTokenOrNull(co_await tokens.readIdentityParentToken());
    Json preferences = spSessionPreferencesCopy();

    Json body = Json::object();
    body["deviceId"] = json::toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Announces that this parent will come back by the cloud route. The answer has to confirm the
    // same version, otherwise the entry stops before the parent's session is touched.
    if (cloudParent)
        body["firebaseReturnVersion"] = 1;
    // The field is sent only to switch the PIN off. With a parent PIN it is left out, which
    // matches the reading of a null answer as "pin" below.
    if (!options.useParentPin)
        body["returnProtection"] = "none";
    if (options.pin)
        body["pin"] = json::toStd(*options.pin);
    const Json answer = co_await repository->request(
        QStringLiteral("/") + spUriComponent(familyId) + QStringLiteral("/players/") +
            spUriComponent(playerId) + QStringLiteral("/shared-device"),
        std::nullopt, std::move(body));

    const Json& echoed = json::member(answer, "returnProtection");
    // Null counts as "pin" and a value that is not text becomes empty, which matches neither
    // choice. If no PIN was asked for and the answer holds null, "pin" differs from "none" and the
    // entry is refused.
    const QString protection = echoed.is_null()     ? QStringLiteral("pin")
                               : echoed.is_string() ? json::toQString(echoed)
                                                    : QString();
    if (protection != (options.useParentPin ? QStringLiteral("pin") : QStringLiteral("none")))
        throw FamilyRequestException(kSharedPhoneProtectionUnsupported);
    if (cloudParent && json::member(answer, "firebaseReturnVersion") != Json(1))
        throw FamilyRequestException(kSharedPhoneUpdateForKidMode);

    const Json& tokenValue = json::member(answer, "token");
    const QString childToken = tokenValue.is_string() ? json::toQString(tokenValue) : QString();
    const std::optional<Json> child = playerCredential(childToken);
    // The token must be a player credential from this parent and tenant, for the player asked for,
    // and the answer must name the parent's session. The empty playerId is excluded separately, as
    // a token without that claim would match it.
    if (!child || !spSameClaim(*child, "issuerUid", parent, "uid") ||
        !spSameClaim(*child, "tenantId", parent, "tenantId") ||
        spClaim(*child, "playerId") != playerId || playerId.isEmpty() ||
        !spSameClaim(answer, "parentSessionId", parent, "sessionId") ||
        SessionScopeChanges::revision() != revision)
        throw FamilyRequestException(kSharedPhoneChangedTryAgain);

    // Everything the return needs. unlockSharedPhone reads the child token, protection and parent
    // session to decide whether to proceed; restoreParent then writes back the preferences and
    // tokens.
    Json record = Json::object();
    record["parentToken"] = json::toStd(*bearer);
    record["parentSessionId"] = json::toStd(spClaim(parent, "sessionId"));
    record["tokens"] = std::move(saved);
    record["preferences"] = std::move(preferences);
    record["childToken"] = json::toStd(childToken);
    record["returnProtection"] = json::toStd(protection);
    // Saved before anything is cleared, so the parent can be restored if a step below fails or the
    // app stops.
    co_await SharedPhoneVault::save(record);
    // Saving suspends too. If the scope moved meanwhile, the record describes a session that is no
    // longer current and is removed again.
    if (SessionScopeChanges::revision() != revision) {
        co_await SharedPhoneVault::clear();
        throw FamilyRequestException(kSharedPhoneChangedSignInAgain);
    }

    SessionScopeChanges::beginCredentialChange();
    std::exception_ptr failure;
    try {
        co_await spRunCleanup(options.clearLocal);
        // The child's token is not stored while a cloud user of the parent remains. Without a
        // `firebaseSignedOut` callback the answer comes from options.cloud, which must then be
        // set.
        const bool signedOut = options.firebaseSignedOut ? options.firebaseSignedOut()
                                                         : !options.cloud->hasSignedInUser();
        if (!signedOut)
            throw SharedPhoneIsolationError();
        co_await tokens.saveToken(childToken);
        // Both token places get the child's credential; leaving one as it was would let some
        // requests go out under another identity.
        co_await tokens.saveNodeToken(childToken);
        TessalySessionAuth::instance().requireStartupValidation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The bearer is read again instead of assumed: the change is reported as signed in only if
        // a player credential is really in force.
        const std::optional<QString> now = co_await spBearerInForce();
        SessionScopeChanges::endCredentialChange(
            {.notifyPresentation = true, .signedIn = now && playerCredential(*now).has_value()});
        co_return;
    }
    // Undo the switch. A cloud parent whose cloud user is already gone cannot be put back, so
    // that parent ends signed out and signs in again.
    const bool cloudUserGone =
        options.firebaseSignedOut ? options.firebaseSignedOut() : !options.cloud->hasSignedInUser();
    std::exception_ptr rollback;
    bool endedSignedOut = false;
    try {
        if (cloudParent && cloudUserGone) {
            // Clears the session without preserving the shared parent, then drops the record,
            // since the way back it describes can no longer be completed.
            co_await LocalSessionCleanup::clearAuthSession();
            co_await SharedPhoneVault::clear();
            endedSignedOut = true;
        } else {
            co_await SharedPhoneSession::restoreParent(record);
        }
    } catch (...) {
        rollback = std::current_exception();
    }
    if (endedSignedOut) {
        SessionScopeChanges::endCredentialChange({.notifyPresentation = true, .signedOut = true});
        // The code lets a caller tell this ending, with nobody signed in, from a failed entry that
        // left the parent in place.
        throw FamilyRequestException(kSharedPhoneChangedSignInAgain, std::nullopt,
                                     QStringLiteral("SHARED_PHONE_SIGNED_OUT"));
    }
    // If the rollback failed as well, the change ends as not signed in. The caller still receives
    // the first failure, as that is the one that explains what went wrong.
    SessionScopeChanges::endCredentialChange({.notifyPresentation = true, .signedIn = !rollback});
    std::rethrow_exception(failure);
}

// Gives the unlock's repository its scope only while the revision and the child's bearer are
// unchanged. Once either differs it yields none, so the request no longer counts as belonging to
// the session it started in.
QCoro::Task<std::optional<QString>> spChildScopeWhileCurrent(int revision, QString childToken,
                                                             std::optional<QString> scope) {
    const std::optional<QString> bearer = co_await spBearerInForce();
    if (SessionScopeChanges::revision() != revision || bearer != childToken)
        co_return std::nullopt;
    co_return scope;
}

QCoro::Task<std::optional<QString>> spFixedChildToken(QString token) {
    co_return token;
}

QCoro::Task<void> unlockSharedPhone(std::optional<QString> pin, SharedPhoneUnlockOptions options) {
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> bearer = co_await spBearerInForce();
    std::shared_ptr<FamilyRepository> repository = options.repository;
    bool changeBegun = false;
    std::exception_ptr failure;
    try {
        const std::optional<Json> record = co_await SharedPhoneVault::read();
        const QString childToken = record ? spClaim(*record, "childToken") : QString();
        // With no bearer in force this passes only for a pending return. The plain route below is
        // stricter and demands the child's bearer itself.
        if (!record || childToken.isEmpty() || !spChildInForce(bearer, childToken))
            throw FamilyRequestException(kSharedPhoneSignInToReturn);
        // Checked before any request, so a mistyped length costs no attempt at the gateway. A
        // record without a readable protection value also asks for the PIN, because only the exact
        // text "none" skips it.
        if (spClaim(*record, "returnProtection") != QStringLiteral("none") && !spSixDigits(pin))
            throw FamilyRequestException(kSharedPhoneEnterSixDigits);

        const QString parentToken = spClaim(*record, "parentToken");
        // An unreadable parent token gives none and so takes the plain route, where the gateway
        // has to accept the token before anything changes.
        const std::optional<Json> parent = spClaimsOrNothing(parentToken);
        auto client =
            options.verifyClient ? options.verifyClient : std::make_shared<http::HttpTransport>();
        const QString base =
            options.gatewayBaseUrl ? options.gatewayBaseUrl() : config::GatewayConfig::baseUrl();
        if (parent && spCloudParent(*parent)) {
            SharedPhoneReturnContext c;
            c.record = *record;
            c.parent = *parent;
            c.child = playerCredential(childToken).value_or(Json());
            c.childToken = childToken;
            c.parentToken = parentToken;
            c.pin = pin;
            c.client = client;
            c.base = base;
            // Without cloud sign-in the context still holds an object, so cloudReturn can call it
            // without testing for null.
            c.cloud =
                options.firebaseAuth ? options.firebaseAuth : std::make_shared<NoCloudSignIn>();
            c.clearLocal = options.clearLocal;
            if (c.child.is_null())
                throw FamilyRequestException(kSharedPhoneSignInToReturn);
            co_await cloudReturn(std::move(c));
        } else {
            // A pending mark is not enough here: this route sends its unlock request under the
            // child's token, which must still be in force.
            if (bearer != childToken)
                throw FamilyRequestException(kSharedPhoneSignInToReturn);
            http::HttpRequest check;
            // Asks the gateway whether the saved parent token still works. Unlocking first and
            // finding it expired afterwards would leave the phone with neither a usable child nor
            // a usable parent.
            check.path = base + QStringLiteral("/app/bootstrap");
            check.headers.set(QStringLiteral("Authorization"),
                              QStringLiteral("Bearer ") + parentToken);
            auto sent = spSendVerified(client, std::move(check), std::chrono::seconds(15));
            const http::HttpResponse checked = co_await std::move(sent);
            client.reset();
            if (checked.statusCode != 200)
                throw FamilyRequestException(kSharedPhoneSignInToReturn);
            const std::optional<QString> afterCheck = co_await spBearerInForce();
            if (SessionScopeChanges::revision() != revision || afterCheck != childToken)
                throw FamilyRequestException(kSharedPhoneChangedSignInAgain);
            const std::optional<QString> scope = co_await resolveCurrentSyncScope();
            if (!scope)
                throw FamilyRequestException(kSharedPhoneSessionChangedOpenAgain);
            if (!repository) {
                FamilyRepositoryOptions o;
                o.basePath = QStringLiteral("/player");
                // The token is fixed to the child's instead of read at the time of sending, so a
                // change of session cannot make this request go out under another account.
                o.token = [childToken] { return spFixedChildToken(childToken); };
                o.scope = [revision, childToken, scope] {
                    return spChildScopeWhileCurrent(revision, childToken, scope);
                };
                o.blocked = [] { return false; };
                if (options.gatewayBaseUrl)
                    o.gatewayBaseUrl = options.gatewayBaseUrl;
                repository = std::make_shared<FamilyRepository>(std::move(o));
            }
            SessionScopeChanges::beginCredentialChange({.notifyPresentation = false});
            changeBegun = true;
            Json body = Json::object();
            if (pin)
                body["pin"] = json::toStd(*pin);
            const Json answer = co_await repository->request(QStringLiteral("/adult-unlock"),
                                                             std::nullopt, std::move(body));
            const std::optional<QString> afterUnlock = co_await spBearerInForce();
            // The answer must name the parent session of the record, and the child must still be
            // in force after the wait. The empty test keeps two missing ids from passing as equal.
            if (json::member(answer, "unlocked") != Json(true) ||
                spClaim(answer, "parentSessionId") != spClaim(*record, "parentSessionId") ||
                spClaim(answer, "parentSessionId").isEmpty() ||
                SessionScopeChanges::revision() != revision || afterUnlock != childToken)
                throw FamilyRequestException(kSharedPhoneChangedSignInAgain);
            // The child's session is cleared first and the parent restored after it; the other way
            // round the clean-up would wipe the restored tokens.
            co_await spRunCleanup(options.clearLocal);
            co_await SharedPhoneSession::restoreParent(*record);
            repository->close();
            // Reset before the change is ended, so the failure path below cannot end it a second
            // time.
            changeBegun = false;
            SessionScopeChanges::endCredentialChange(
                {.notifyPresentation = true, .signedIn = true});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Closes the repository after failure as well as success, including one the caller handed in.
    // After a plain return it is the second close.
    if (repository)
        repository->close();
    if (!failure)
        co_return;
    // Ends a plain return that broke off after the change had begun. The cloud route ends its own
    // change and leaves this flag false.
    if (changeBegun)
        SessionScopeChanges::endCredentialChange({.notifyPresentation = false, .signedIn = false});
    bool rejected = false;
    // Rethrown only to look at its type and status. The result goes into a flag because the await
    // below may not stand inside a handler.
    try {
        std::rethrow_exception(failure);
    } catch (const FamilyRequestException& e) {
        rejected = e.status() == 401;
    } catch (...) {
    }
    // Reports the bearer read at the start, and only for a 401. The refused parent check above
    // throws without a status, so it does not count against that bearer.
    if (rejected && bearer && !bearer->isEmpty())
        co_await TessalySessionAuth::instance().observe(401, *bearer);
    std::rethrow_exception(failure);
}

} // namespace

// The base cannot sign anyone in. None differs from every uid, so a cloud return through it stops
// at the uid comparison.
QCoro::Task<std::optional<QString>> ParentCloudSession::restore(QString) {
    co_return std::nullopt;
}

// Looks again after signing out instead of relying on it: a user who is still there is an error,
// which keeps callers from going on with two identities on the phone.
QCoro::Task<void> ParentCloudSession::isolate() {
    co_await signOut();
    if (hasSignedInUser())
        throw SharedPhoneIsolationError();
}

QCoro::Task<void> NoCloudSignIn::signOut() {
    debugLog(QStringLiteral("[family] no cloud is configured: no parent cloud user to sign out"));
    co_return;
}

// A null sign-in is refused here, so the methods below use `auth_` without testing it.
CloudParentSession::CloudParentSession(std::shared_ptr<app::cloud::CloudAuth> auth)
    : auth_(std::move(auth)) {
    if (!auth_)
        throw std::invalid_argument("the parent's cloud session needs the cloud sign-in");
}

QCoro::Task<void> CloudParentSession::signOut() {
    // The local copy lives in the coroutine's frame, so the sign-in object survives until the
    // await ends even if this session is destroyed meanwhile.
    auto auth = auth_;
    auto signOut = auth->signOut();
    co_await std::move(signOut);
}

bool CloudParentSession::hasSignedInUser() const {
    return auth_->currentUser().has_value();
}

std::optional<QString> CloudParentSession::uid() const {
    const auto user = auth_->currentUser();
    if (!user)
        return std::nullopt;
    return user->uid;
}

QCoro::Task<std::optional<QString>> CloudParentSession::restore(QString customToken) {
    auto auth = auth_;
    auto signIn = auth->signInWithCustomToken(std::move(customToken));
    const auto user = co_await std::move(signIn);
    if (!user)
        co_return std::nullopt;
    QString uid = user->uid;
    co_return uid;
}

// Brings the cloud session in line with the stored lock when the app starts. A phone locked in Kid
// Mode must not come up with the parent's cloud user signed in.
QCoro::Task<void> SharedPhoneSession::isolateOnStartup(Dependencies deps) {
    if (!deps.preferences || !deps.cloud)
        throw api::MissingLinksError(
            QStringLiteral("SharedPhoneSession needs the preferences store and the cloud session"));
    Preferences& prefs = *deps.preferences;
    // The stored value is optional; a missing one counts as unlocked, just like false.
    if (prefs.getBool(shared_phone_keys::locked) != true) {
        // A parent record whose deletion failed at the last return goes now.
        co_await SharedPhoneVault::retryDiscardedDeletion();
        co_return;
    }
    // Runs before the pending return is reported, so if the sign-out fails the exception leaves
    // and nothing is reported.
    co_await deps.cloud->isolate();
    if (deps.setProtectedReturnPending)
        deps.setProtectedReturnPending(prefs.getBool(shared_phone_keys::returnPending) == true);
}

bool SharedPhoneSession::busy() {
    return sharedPhoneBusyFlag();
}

QCoro::Task<void> SharedPhoneSession::enter(QString familyId, QString playerId,
                                            SharedPhoneEnterOptions options) {
    // The lock is awaited first and the flag tested afterwards. From that test to
    // SharedPhoneBusyScope nothing suspends, so two calls on one thread cannot both get through.
    const bool inKidMode = co_await SharedPhoneVault::locked();
    if (sharedPhoneBusyFlag() || inKidMode) {
        // The repository is closed even on this early refusal: a caller who hands one in gives up
        // its use whatever the outcome.
        if (options.repository)
            options.repository->close();
        throw FamilyRequestException(kSharedPhoneFinishKidModeFirst);
    }
    SharedPhoneBusyScope busy;
    // Held here as well as in the options, which are moved away below, so that it can be closed
    // after either ending.
    auto repository =
        options.repository ? options.repository : std::make_shared<FamilyRepository>();
    options.repository = repository;
    std::exception_ptr failure;
    try {
        co_await enterSharedPhone(std::move(familyId), std::move(playerId), std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    repository->close();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SharedPhoneSession::unlock(std::optional<QString> pin,
                                             SharedPhoneUnlockOptions options) {
    // The mirror of enter: this needs a locked phone. Closing the repository after a started
    // unlock is left to unlockSharedPhone.
    const bool inKidMode = co_await SharedPhoneVault::locked();
    if (sharedPhoneBusyFlag() || !inKidMode) {
        if (options.repository)
            options.repository->close();
        throw FamilyRequestException(kSharedPhoneOpenKidModeAgain);
    }
    SharedPhoneBusyScope busy;
    co_await unlockSharedPhone(std::move(pin), std::move(options));
}

QCoro::Task<bool> SharedPhoneSession::requiresParentPin() {
    const std::optional<Json> record = co_await SharedPhoneVault::read();
    const Json& protection = record ? json::member(*record, "returnProtection") : Json();
    // A record whose protection is null counts as "pin". No record gives empty text and raises the
    // unreadable state, so the caller cannot mistake it for "no PIN needed".
    const QString value = !record                  ? QString()
                          : protection.is_null()   ? QStringLiteral("pin")
                          : protection.is_string() ? json::toQString(protection)
                                                   : QString();
    if (value != QStringLiteral("pin") && value != QStringLiteral("none"))
        throw FamilyRequestException(kSharedPhoneReturnStateUnreadable, std::nullopt,
                                     QStringLiteral("SHARED_RETURN_STATE_UNAVAILABLE"));
    co_return value == QStringLiteral("pin");
}

// Writes a record back as the session in force, used by both return routes and by a failed entry.
// The vault is cleared only after the last token is saved, so a failure earlier on leaves the
// record for another attempt.
QCoro::Task<void> SharedPhoneSession::restoreParent(Json record) {
    Preferences& prefs = Preferences::instance();
    const Json& saved = json::member(record, "preferences");
    if (saved.is_object()) {
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            const QString key = json::toQString(it.key());
            const Json& value = it.value();
            // The JSON type decides the setter, mirroring spSessionPreferencesCopy: text, flag,
            // whole number, list of texts.
            if (value.is_string()) {
                co_await prefs.setString(key, json::toQString(value));
            } else if (value.is_boolean()) {
                co_await prefs.setBool(key, value.get<bool>());
            } else if (const auto n = json::asWhole<qint64>(value)) {
                co_await prefs.setInt(key, *n);
            } else if (value.is_array()) {
                // Only a list of strings was saved as a list; anything else is not restored.
                bool allText = true;
                for (const Json& item : value)
                    allText = allText && item.is_string();
                if (allText)
                    co_await prefs.setStringList(key, json::stringsOf(value));
            }
        }
    }
    TokenStore tokens;
    const Json& saved_tokens = json::member(record, "tokens");
    if (saved_tokens.is_object()) {
        const Json& corvanta = json::member(saved_tokens, "corvanta");
        // Null was recorded for a token that did not exist, and nothing is written for it.
        if (corvanta.is_string())
            co_await tokens.writeCorvantaToken(json::toQString(corvanta));
        const Json& identity = json::member(saved_tokens, "identity");
        if (identity.is_string())
            co_await tokens.saveIdentityParentToken(json::toQString(identity));
    }
    const QString parentToken = spClaim(record, "parentToken");
    // Both places get the parent's bearer, replacing the child token that entering had put there.
    co_await tokens.saveToken(parentToken);
    co_await tokens.saveNodeToken(parentToken);
    co_await SharedPhoneVault::clear();
    TessalySessionAuth::instance().requireStartupValidation();
}

// Decodes the middle part of a token: from "aaa.bbb.ccc" it takes "bbb". It reports what the token
// says; whether it still holds is for the gateway to answer.
Json SharedPhoneSession::claims(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() < 2 || parts.at(1).isEmpty())
        throw FamilyFormatError(QStringLiteral("token without a payload"));
    // The URL alphabet is used and missing padding is accepted: "eyJhIjoxfQ" gives {"a":1}.
    // Without the abort option Qt would skip invalid characters and decode a damaged payload into
    // something else.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FamilyFormatError(QStringLiteral("token payload is not base64url"));
    const auto payload = json::parse(*decoded);
    if (!payload || !payload->is_object())
        throw FamilyFormatError(QStringLiteral("token payload is not an object"));
    return *payload;
}

} // namespace tessaly::family
