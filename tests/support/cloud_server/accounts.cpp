/*
 * Answers the requests of Google's Identity Toolkit and token service from accounts, refresh
 * tokens and reset counts held in maps. A request method reads its fields with text(), finds the
 * account and throws a CloudError through fail() when a check does not hold. The sign-ins end in
 * session(), which stamps the login time and hands out an ID token and a refresh token. ID tokens
 * are JWTs signed with key_, and verify() checks them against that same key, so toState() and
 * loadState() carry the key along with the accounts. Time comes from the clock passed in, which
 * lets a caller make tokens expire without waiting.
 */
#include "tests/support/cloud_server/accounts.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tessaly::cloud {
namespace {

// Shared by setPassword() and passwordMatches(). The count is not stored with an account, so
// changing it makes the hashes in an already saved state stop matching.
constexpr int kHashRounds = 4096;

// The upper bound of bounded() is exclusive, so each byte is drawn from 0 to 255. The loop fills
// the whole buffer, which starts out uninitialized.
QByteArray randomBytes(int n) {
    QByteArray raw(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return raw;
}

// Gives the unpadded form that JWT parts use: 32 bytes become 43 characters, without the closing
// "=". The alphabet has no dot, which is why decode() can split a token on dots.
QByteArray b64url(const QByteArray& raw) {
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The empty status name makes the HTTP side leave "status" out of the error body. Because this
// never returns, callers may use a pointer or an optional right after the check that calls it.
[[noreturn]] void fail(const char* code) {
    throw CloudError(400, "", code);
}

bool validEmail(const QString& email) {
    static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    return re.match(email).hasMatch();
}

// A missing key and a value of another type both give an empty string, so callers need only
// isEmpty(). A password sent as the number 123456 is therefore reported as missing.
QString text(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

} // namespace

// The key is random for each instance, so a token from one instance does not verify in another
// unless loadState() brings the key over.
Accounts::Accounts(QString projectId, Clock clock)
    : projectId_(std::move(projectId)), clock_(std::move(clock)), key_(randomBytes(32)) {}

// Addresses are lowercased by create(), so only the argument is folded here. Accounts without an
// address, anonymous or from a custom token, are skipped, and an empty argument finds nothing. The
// pointer stays valid while other accounts are added, because std::map does not move its elements.
Accounts::Account* Accounts::byEmail(const QString& email) {
    const QString wanted = email.toLower();
    for (auto& [_, a] : accounts_) {
        if (!a.email.isEmpty() && a.email == wanted)
            return &a;
    }
    return nullptr;
}

// A new salt is drawn on each change, so setting the same password twice stores two different
// hashes. Refresh tokens already handed out are left alone.
void Accounts::setPassword(Account& a, const QString& password) {
    a.salt = randomBytes(16);
    a.hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                a.salt, kHashRounds, 32);
}

// An account created without a password has no hash and matches no input, not even an empty
// password.
bool Accounts::passwordMatches(const Account& a, const QString& password) const {
    if (a.hash.isEmpty())
        return false;
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), a.salt,
                                              kHashRounds, 32) == a.hash;
}

// Does not look for an existing address; callers ask byEmail() first. The returned reference
// points into accounts_ and survives later insertions.
Accounts::Account& Accounts::create(const QString& email, const QString& password,
                                    const QString& provider) {
    Account a;
    // 21 bytes are 168 bits, which at 6 bits a character make exactly 28 characters, so left()
    // cuts nothing off.
    a.uid = QString::fromLatin1(b64url(randomBytes(21)).left(28));
    a.email = email.toLower();
    a.provider = provider;
    if (!password.isEmpty())
        setPassword(a, password);
    // The clock counts seconds, while the account's times are in milliseconds.
    a.createdAt = clock_() * 1000;
    const QString uid = a.uid;
    return accounts_[uid] = std::move(a);
}

// Adds an entry and keeps the earlier ones of the same uid, so several sessions of one user can
// refresh side by side.
QString Accounts::newRefreshToken(const QString& uid) {
    const QString token = QString::fromLatin1(b64url(randomBytes(32)));
    refreshTokens_[token] = uid;
    return token;
}

// The signature covers the encoded header and body joined by a dot, not the raw JSON. decode() can
// thus check the text as it was received, without depending on how JSON is written out.
QByteArray Accounts::sign(const Json& payload) const {
    const QByteArray head = b64url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray body = b64url(QByteArray::fromStdString(payload.dump()));
    const QByteArray input = head + '.' + body;
    return input + '.' +
           b64url(QMessageAuthenticationCode::hash(input, key_, QCryptographicHash::Sha256));
}

// Recomputes the signature before looking at the payload, and gives nullopt for a wrong number of
// parts, a wrong signature or an unreadable body. Issuer and expiry are not checked here; that is
// left to the callers.
std::optional<Json> Accounts::decode(const QString& token) const {
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray input = parts[0] + '.' + parts[1];
    const QByteArray expected =
        b64url(QMessageAuthenticationCode::hash(input, key_, QCryptographicHash::Sha256));
    if (expected != parts[2])
        return std::nullopt;
    const auto payload = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding);
    if (!payload)
        return std::nullopt;
    // With exceptions turned off, a parse failure gives a discarded value. That is not an object
    // either, so the one test below covers both cases.
    Json claims = Json::parse(payload.decoded.toStdString(), nullptr, false);
    if (!claims.is_object())
        return std::nullopt;
    return claims;
}

// An unknown uid still gets a signed token, only without the profile and provider entries, and
// verify() answers it with USER_NOT_FOUND. A negative lifetime makes a token that has already
// expired: at time 1000 with -10, "exp" is 990.
QString Accounts::idToken(const QString& uid, int lifetimeSeconds) const {
    const auto it = accounts_.find(uid);
    const qint64 now = clock_();
    Json p = Json::object();
    p["iss"] = QString(u"https://securetoken.google.com/" + projectId_).toStdString();
    p["aud"] = projectId_.toStdString();
    p["auth_time"] = now;
    p["user_id"] = uid.toStdString();
    p["sub"] = uid.toStdString();
    p["iat"] = now;
    p["exp"] = now + lifetimeSeconds;
    if (it != accounts_.end()) {
        const Account& a = it->second;
        if (!a.displayName.isEmpty())
            p["name"] = a.displayName.toStdString();
        if (!a.email.isEmpty()) {
            p["email"] = a.email.toStdString();
            p["email_verified"] = false;
        }
        for (const auto& [k, v] : a.claims.items())
            p[k] = v;
        p["firebase"] = Json{{"sign_in_provider", a.provider.toStdString()}};
    }
    return QString::fromLatin1(sign(p));
}

// Signed with the same key as an ID token but with another issuer, so verify() does not accept it
// as one. It has to be exchanged through signInWithCustomToken() within 3600 seconds. The uid need
// not exist yet.
QString Accounts::mintCustomToken(const QString& uid, const Json& claims) const {
    const qint64 now = clock_();
    Json p = Json::object();
    p["iss"] = QString(u"local-signer@" + projectId_).toStdString();
    p["sub"] = p["iss"];
    p["aud"] =
        "https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit";
    p["uid"] = uid.toStdString();
    p["iat"] = now;
    p["exp"] = now + 3600;
    if (!claims.empty())
        p["claims"] = claims;
    return QString::fromLatin1(sign(p));
}

// The checks run from the token itself to the account, and the first that fails sets the code in
// why. On success why is left untouched.
std::optional<Json> Accounts::verify(const QString& token, std::string& why) const {
    const auto claims = decode(token);
    if (!claims || claims->value("iss", "") !=
                       QString(u"https://securetoken.google.com/" + projectId_).toStdString()) {
        why = "INVALID_ID_TOKEN";
        return std::nullopt;
    }
    // A token ends at the very second of "exp": with 4600 it holds at 4599 and is expired at 4600.
    // Without "exp" the default 0 counts as expired.
    if (claims->value("exp", qint64(0)) <= clock_()) {
        why = "TOKEN_EXPIRED";
        return std::nullopt;
    }
    const auto it = accounts_.find(QString::fromStdString(claims->value("user_id", "")));
    if (it == accounts_.end()) {
        why = "USER_NOT_FOUND";
        return std::nullopt;
    }
    if (it->second.disabled) {
        why = "USER_DISABLED";
        return std::nullopt;
    }
    return claims;
}

// The login time is set and both tokens are made here, so changes to the account that the ID token
// should show must come before this call.
Json Accounts::session(Account& a, bool withProfile) {
    a.lastLoginAt = clock_() * 1000;
    Json out = Json::object();
    out["kind"] = "identitytoolkit#VerifyPasswordResponse";
    out["localId"] = a.uid.toStdString();
    if (withProfile) {
        out["email"] = a.email.toStdString();
        out["displayName"] = a.displayName.toStdString();
    }
    out["idToken"] = idToken(a.uid, lifetime_).toStdString();
    out["refreshToken"] = newRefreshToken(a.uid).toStdString();
    // The lifetime is sent as text and never below "0", while the token itself keeps the past
    // expiry of a negative lifetime.
    out["expiresIn"] = std::to_string(std::max(lifetime_, 0));
    return out;
}

// With neither address nor password, each call makes a new anonymous account. With one of them,
// the checks run in order and the first that fails decides the code.
Json Accounts::signUp(const Json& body) {
    const QString email = text(body, "email");
    const QString password = text(body, "password");
    if (email.isEmpty() && password.isEmpty()) {
        Account& a = create({}, {}, QStringLiteral("anonymous"));
        return session(a, true);
    }
    if (email.isEmpty())
        fail("MISSING_EMAIL");
    if (!validEmail(email))
        fail("INVALID_EMAIL");
    if (password.isEmpty())
        fail("MISSING_PASSWORD");
    if (password.size() < 6)
        throw CloudError(400, "", "WEAK_PASSWORD : Password should be at least 6 characters");
    // This must come before create(), which would add a second account with the same address.
    if (byEmail(email))
        fail("EMAIL_EXISTS");
    Account& a = create(email, password, QStringLiteral("password"));
    a.displayName = text(body, "displayName");
    return session(a, true);
}

Json Accounts::signInWithPassword(const Json& body) {
    const QString email = text(body, "email");
    const QString password = text(body, "password");
    if (email.isEmpty())
        fail("INVALID_EMAIL");
    if (!validEmail(email))
        fail("INVALID_EMAIL");
    if (password.isEmpty())
        fail("MISSING_PASSWORD");
    Account* a = byEmail(email);
    // With protection on, an unknown address and a wrong password give the same code, so the
    // answer does not tell whether the account exists. With it off, each has its own code.
    if (!a)
        fail(protection_ ? "INVALID_LOGIN_CREDENTIALS" : "EMAIL_NOT_FOUND");
    if (!passwordMatches(*a, password))
        fail(protection_ ? "INVALID_LOGIN_CREDENTIALS" : "INVALID_PASSWORD");
    // Tested after the password, so a wrong password for a disabled account still gets the
    // password code.
    if (a->disabled)
        fail("USER_DISABLED");
    Json out = session(*a, true);
    out["registered"] = true;
    return out;
}

Json Accounts::signInWithCustomToken(const Json& body) {
    const auto claims = decode(text(body, "token"));
    if (!claims || claims->value("exp", qint64(0)) <= clock_() ||
        claims->value("uid", "").empty() || claims->value("uid", "").size() > 128)
        fail("INVALID_CUSTOM_TOKEN");
    const QString uid = QString::fromStdString((*claims)["uid"].get<std::string>());
    bool isNew = false;
    // The first use of a uid creates its account, with no address and no password, so it cannot be
    // reached through signInWithPassword().
    if (!accounts_.contains(uid)) {
        Account a;
        a.uid = uid;
        a.provider = QStringLiteral("custom");
        a.createdAt = clock_() * 1000;
        accounts_[uid] = std::move(a);
        isNew = true;
    }
    Account& a = accounts_[uid];
    if (a.disabled)
        fail("USER_DISABLED");
    // The claims are replaced, not merged: a token without any clears those of an earlier sign-in.
    // They must be set before session(), which copies them into the new ID token.
    a.claims = claims->value("claims", Json::object());
    Json out = session(a, false);
    // Reshapes the common answer: this kind of sign-in has its own "kind" and carries no
    // "localId".
    out["kind"] = "identitytoolkit#VerifyCustomTokenResponse";
    out.erase("localId");
    out["isNewUser"] = isNew;
    return out;
}

Accounts::Account& Accounts::accountOfIdToken(const Json& body) {
    std::string why;
    const auto claims = verify(text(body, "idToken"), why);
    if (!claims)
        fail(why.c_str());
    // verify() has found this uid in the map, so the operator only looks it up and does not insert
    // an account.
    return accounts_[QString::fromStdString((*claims)["user_id"].get<std::string>())];
}

Json Accounts::update(const Json& body) {
    Account& a = accountOfIdToken(body);
    if (body.contains("displayName"))
        a.displayName = text(body, "displayName");
    // Runs after the new name is set, so a request that both sets and deletes the name ends with
    // none.
    for (const auto& attr : body.value("deleteAttribute", Json::array())) {
        if (attr == "DISPLAY_NAME")
            a.displayName.clear();
    }
    if (body.contains("password")) {
        const QString password = text(body, "password");
        if (password.size() < 6)
            throw CloudError(400, "", "WEAK_PASSWORD : Password should be at least 6 characters");
        setPassword(a, password);
    }
    Json out = Json::object();
    out["kind"] = "identitytoolkit#SetAccountInfoResponse";
    out["localId"] = a.uid.toStdString();
    out["email"] = a.email.toStdString();
    out["displayName"] = a.displayName.toStdString();
    // New tokens are made only on request, and after the edits above, so the ID token carries the
    // new name.
    if (body.value("returnSecureToken", false)) {
        out["idToken"] = idToken(a.uid, lifetime_).toStdString();
        out["refreshToken"] = newRefreshToken(a.uid).toStdString();
        out["expiresIn"] = std::to_string(std::max(lifetime_, 0));
    }
    return out;
}

// An unknown address gives EMAIL_NOT_FOUND with protection off. With it on, the answer is the same
// as for a known one, but nothing is counted.
Json Accounts::sendOobCode(const Json& body) {
    if (body.value("requestType", "") != "PASSWORD_RESET")
        fail("INVALID_REQ_TYPE");
    const QString email = text(body, "email");
    if (!validEmail(email))
        fail("INVALID_EMAIL");
    // Nothing is sent; the request is only counted.
    if (byEmail(email))
        ++resets_[email.toLower()];
    else if (!protection_)
        fail("EMAIL_NOT_FOUND");
    return Json{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"},
                {"email", email.toStdString()}};
}

Json Accounts::lookup(const Json& body) {
    const Account& a = accountOfIdToken(body);
    Json user = Json::object();
    user["localId"] = a.uid.toStdString();
    if (!a.email.isEmpty())
        user["email"] = a.email.toStdString();
    if (!a.displayName.isEmpty())
        user["displayName"] = a.displayName.toStdString();
    user["emailVerified"] = false;
    user["disabled"] = a.disabled;
    user["createdAt"] = std::to_string(a.createdAt);
    user["lastLoginAt"] = std::to_string(a.lastLoginAt);
    return Json{{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", Json::array({user})}};
}

// The same refresh token is handed back and stays usable. The new ID token is built from the
// account as it is now, so a changed name or claim shows up here, and it serves as the access
// token too.
Json Accounts::refresh(const QString& grantType, const QString& refreshToken) {
    if (grantType != QLatin1String("refresh_token"))
        fail("INVALID_GRANT_TYPE");
    if (refreshToken.isEmpty())
        fail("MISSING_REFRESH_TOKEN");
    const auto it = refreshTokens_.find(refreshToken);
    if (it == refreshTokens_.end())
        fail("INVALID_REFRESH_TOKEN");
    const auto account = accounts_.find(it->second);
    if (account == accounts_.end())
        fail("USER_NOT_FOUND");
    if (account->second.disabled)
        fail("USER_DISABLED");
    const std::string id = idToken(account->first, lifetime_).toStdString();
    Json out = Json::object();
    out["access_token"] = id;
    out["expires_in"] = std::to_string(std::max(lifetime_, 0));
    out["token_type"] = "Bearer";
    out["refresh_token"] = refreshToken.toStdString();
    out["id_token"] = id;
    out["user_id"] = account->first.toStdString();
    out["project_id"] = projectId_.toStdString();
    return out;
}

// An existing address keeps its uid and gets the new password instead of a second account. An
// empty display name leaves the old one in place. Unlike signUp(), this checks neither the form of
// the address nor the password's length.
QString Accounts::add(const QString& email, const QString& password, const QString& displayName) {
    Account* a = byEmail(email);
    if (!a)
        a = &create(email, password, QStringLiteral("password"));
    else
        setPassword(*a, password);
    if (!displayName.isEmpty())
        a->displayName = displayName;
    return a->uid;
}

// An unknown address is ignored. The flag also affects tokens already handed out, because verify()
// and refresh() read it on each call.
void Accounts::setDisabled(const QString& email, bool disabled) {
    if (Account* a = byEmail(email))
        a->disabled = disabled;
}

std::optional<QString> Accounts::userIdFor(const QString& email) const {
    for (const auto& [uid, a] : accounts_) {
        if (a.email == email.toLower())
            return uid;
    }
    return std::nullopt;
}

QString Accounts::displayNameOf(const QString& uid) const {
    const auto it = accounts_.find(uid);
    return it == accounts_.end() ? QString() : it->second.displayName;
}

int Accounts::resetsFor(const QString& email) const {
    const auto it = resets_.find(email.toLower());
    return it == resets_.end() ? 0 : it->second;
}

// The salt, hash and key are raw bytes and go out as Base64, since JSON strings must be valid
// UTF-8. The token lifetime and the protection switch are not part of the state.
Json Accounts::toState() const {
    Json accounts = Json::array();
    for (const auto& [uid, a] : accounts_) {
        accounts.push_back(Json{{"uid", uid.toStdString()},
                                {"email", a.email.toStdString()},
                                {"displayName", a.displayName.toStdString()},
                                {"provider", a.provider.toStdString()},
                                {"salt", a.salt.toBase64().toStdString()},
                                {"passwordHash", a.hash.toBase64().toStdString()},
                                {"disabled", a.disabled},
                                {"createdAt", a.createdAt},
                                {"lastLoginAt", a.lastLoginAt},
                                {"claims", a.claims}});
    }
    Json refresh = Json::object();
    for (const auto& [token, uid] : refreshTokens_)
        refresh[token.toStdString()] = uid.toStdString();
    Json resets = Json::object();
    for (const auto& [email, n] : resets_)
        resets[email.toStdString()] = n;
    return Json{{"signingKey", key_.toBase64().toStdString()},
                {"accounts", accounts},
                {"refreshTokens", refresh},
                {"passwordResets", resets}};
}

// Replaces the present accounts, refresh tokens and counts rather than merging them. A state that
// is not an object changes nothing, while an empty object clears all three. Without a "signingKey"
// the current key stays.
void Accounts::loadState(const Json& state) {
    if (!state.is_object())
        return;
    if (state.contains("signingKey"))
        key_ = QByteArray::fromBase64(
            QByteArray::fromStdString(state["signingKey"].get<std::string>()));
    accounts_.clear();
    for (const auto& j : state.value("accounts", Json::array())) {
        Account a;
        a.uid = text(j, "uid");
        a.email = text(j, "email");
        a.displayName = text(j, "displayName");
        a.provider = text(j, "provider");
        a.salt = QByteArray::fromBase64(text(j, "salt").toLatin1());
        a.hash = QByteArray::fromBase64(text(j, "passwordHash").toLatin1());
        a.disabled = j.value("disabled", false);
        a.createdAt = j.value("createdAt", qint64(0));
        a.lastLoginAt = j.value("lastLoginAt", qint64(0));
        a.claims = j.value("claims", Json::object());
        // std::move() is only a cast, so a.uid is still intact when it is read as the key; the
        // contents move in the assignment that follows.
        accounts_[a.uid] = std::move(a);
    }
    refreshTokens_.clear();
    const Json refresh = state.value("refreshTokens", Json::object());
    for (const auto& [token, uid] : refresh.items())
        refreshTokens_[QString::fromStdString(token)] =
            QString::fromStdString(uid.get<std::string>());
    resets_.clear();
    const Json resets = state.value("passwordResets", Json::object());
    for (const auto& [email, n] : resets.items())
        resets_[QString::fromStdString(email)] = n.get<int>();
}

} // namespace tessaly::cloud
