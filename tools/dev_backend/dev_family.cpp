/*
 * Answers the family and child-device routes from memory and keeps the devices, home accounts,
 * parent PIN and one-tap sessions in a JSON file. handle sorts a request by path and claims and
 * passes it to the player or the family side. Pairing a device or starting Kid Mode creates a
 * Device whose session id goes into a signed token; each later player call looks that device up,
 * so revoking it ends the session whatever the token's expiry. start comes before the first
 * request, as it loads the state. Pairing codes, return grants and the counts of wrong tries live
 * in memory only and end with the process.
 */
#include "tools/dev_backend/dev_family.h"

#include "tools/dev_backend/dev_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace tessaly::devbackend {

namespace {

using Json = DevFamily::Json;

// The text goes out under both "error" and "message", so a reader of either key finds it; the code
// is what tells the cases apart.
DevFamily::Answer familyFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"error", message}, {"message", message}}};
}

// Turned to UTC first, so the text carries its zone and load() reads the same moment back, to the
// millisecond.
QString familyIsoTime(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Built as text, digit by digit, so leading zeros stay: "0012345678" is a possible code and must
// not be turned into a number.
QString familyRandomDigits(int count) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return out;
}

// Two characters for each byte: 32 bytes give 64 hex digits. bounded(256) yields 0 to 255, the
// full range of a byte.
QString familyRandomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    for (char& b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// A hash of a fixed text, so the id is the same in each run and a home account saved earlier still
// finds its player. The result is "home_" and 64 hex digits.
QString familyHomePlayerId() {
    return QStringLiteral("home_") +
           QString::fromLatin1(
               QCryptographicHash::hash("naidoo family", QCryptographicHash::Sha256).toHex());
}

} // namespace

DevFamily::DevFamily(Options options) : options_(std::move(options)) {
    // The players are rebuilt on each start; only the home player's account flag comes back from
    // the state file. A student's id equals its slug, while the home player has an empty slug.
    players_ = {
        Player{QStringLiteral("kiran-naidoo"), QStringLiteral("Kiran"), QStringLiteral("en"),
               QStringLiteral("student"), QStringLiteral("kiran-naidoo"), QStringLiteral("3"), 0,
               true, 820, 10500},
        Player{QStringLiteral("maya-naidoo"), QStringLiteral("Maya"), QStringLiteral("en"),
               QStringLiteral("student"), QStringLiteral("maya-naidoo"), QStringLiteral("1"), 0,
               false, 515, 0},
        // A home player whose rewards account the first read creates.
        Player{familyHomePlayerId(), homePlayerName(), QStringLiteral("af"),
               QStringLiteral("personal"), QString(), QStringLiteral("R"), 1, false, 0, 0},
    };
}

QString DevFamily::homePlayerLocalId() {
    // Skips the five characters of "home_" and keeps the next 12. playerJson cuts personalLocalId
    // the same way, so change both together.
    return familyHomePlayerId().mid(5, 12);
}

// The bare "/v1/families" is tested by itself because the prefixes end in a slash, which keeps out
// paths such as "/v1/familiesx".
bool DevFamily::handles(const QString& path) {
    return path == QLatin1String("/v1/families") ||
           path.startsWith(QLatin1String("/v1/families/")) ||
           path.startsWith(QLatin1String("/v1/player/"));
}

void DevFamily::log(const QString& line) const {
    if (options_.log)
        options_.log(line);
}

void DevFamily::load() {
    QFile file(options_.stateFile);
    // Without a readable state file the family starts with one active device, last seen two days
    // ago and paired five days before that, so seven days ago. No parent PIN is set then.
    if (!file.open(QIODevice::ReadOnly)) {
        const QDateTime seen = options_.now().addDays(-2);
        devices_ = {Device{QStringLiteral("seeded-") + familyRandomHex(8),
                           QStringLiteral("kiran-naidoo"), QStringLiteral("Kiran’s tablet"),
                           QStringLiteral("seeded-tablet"), QStringLiteral("active"),
                           seen.addDays(-5), seen}};
        return;
    }
    // With false as the last argument, parse returns a discarded value on bad JSON and does not
    // throw. That is no object, so the family starts without devices, not with the seeded one.
    const Json state = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!state.is_object())
        return;
    for (const Json& d : state.value("devices", Json::array())) {
        Device device;
        device.sessionId = stringAt(d, "sessionId");
        device.playerId = stringAt(d, "playerId");
        device.deviceName = stringAt(d, "deviceName");
        device.deviceId = stringAt(d, "deviceId");
        device.status = stringAt(d, "status");
        device.pairedAt = QDateTime::fromString(stringAt(d, "pairedAt"), Qt::ISODateWithMs);
        device.lastSeenAt = QDateTime::fromString(stringAt(d, "lastSeenAt"), Qt::ISODateWithMs);
        devices_.append(device);
    }
    // An id that matches no player is passed over.
    for (const Json& id : state.value("homeAccounts", Json::array()))
        if (Player* p = player(QString::fromStdString(id.get<std::string>())))
            p->rewardsAccount = true;
    // Without a saved PIN this falls back to an empty object. An empty pinHash_ is how the other
    // methods know that no PIN was set.
    const Json pin = state.value("parentPin", Json::object());
    pinSalt_ = QByteArray::fromHex(stringAt(pin, "salt").toLatin1());
    pinHash_ = QByteArray::fromHex(stringAt(pin, "hash").toLatin1());
    for (const Json& id : state.value("oneTapSessions", Json::array()))
        if (id.is_string())
            oneTapSessions_.insert(QString::fromStdString(id.get<std::string>()));
}

// Writes the whole state again on each call, so a change to a saved member lasts beyond this run
// only if save() follows it.
void DevFamily::save() const {
    Json state{{"devices", Json::array()}, {"homeAccounts", Json::array()}};
    for (const Device& d : devices_)
        state["devices"].push_back(deviceJson(d));
    // Students are left out: their flag is fixed in the constructor, and only a home player's can
    // change.
    for (const Player& p : players_)
        if (p.sourceKind == QLatin1String("personal") && p.rewardsAccount)
            state["homeAccounts"].push_back(u8(p.id));
    // Only the salt and the hash are written, as hex, and not the PIN itself.
    if (!pinHash_.isEmpty())
        state["parentPin"] = Json{{"salt", pinSalt_.toHex().toStdString()},
                                  {"hash", pinHash_.toHex().toStdString()}};
    // The first push_back turns the missing key into an array. With no one-tap sessions the key
    // stays absent, and load() falls back to an empty array.
    for (const QString& id : oneTapSessions_)
        state["oneTapSessions"].push_back(u8(id));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a write that breaks
    // off leaves the old state whole. If it cannot be opened, the change still holds in memory for
    // this run.
    QSaveFile file(options_.stateFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Set before the content is written, since the file holds session ids and the PIN hash: only
    // the owner may read it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(state.dump(2)));
    file.commit();
}

void DevFamily::start(bool revokeDevices) {
    // Loading comes first so that the revoking below covers the saved devices. The save after it
    // makes the revoking last into later starts and also writes down a freshly seeded device,
    // whose random session id would otherwise change each time.
    load();
    if (revokeDevices) {
        for (Device& d : devices_)
            d.status = QStringLiteral("revoked");
        log(QStringLiteral("every child device session revoked (TESSALY_DEV_REVOKE_DEVICES=1)"));
    }
    save();
    newPairing(QStringLiteral("kiran-naidoo"));
}

// Searches from the back because newPairing appends, so the newest code is found first. It may be
// used or expired already; open is not looked at.
QString DevFamily::lastCode(const QString& playerId) const {
    for (auto it = pairings_.crbegin(); it != pairings_.crend(); ++it)
        if (it->playerId == playerId)
            return it->code;
    return {};
}

// Takes the progress out of the full player answer, so the figures cannot differ from those the
// routes give. An unknown id gives no value, which is not the same as a player with 0 XP.
std::optional<Json> DevFamily::progressOf(const QString& playerId) const {
    for (const Player& p : players_)
        if (p.id == playerId)
            return playerJson(p)["progress"];
    return std::nullopt;
}

// The pointer leads into players_ itself, so setting rewardsAccount through it changes the kept
// player. It is null for an unknown id.
DevFamily::Player* DevFamily::player(const QString& id) {
    for (Player& p : players_)
        if (p.id == id)
            return &p;
    return nullptr;
}

Json DevFamily::playerJson(const Player& p) const {
    Json j{{"playerId", u8(p.id)},
           {"displayName", u8(p.displayName)},
           {"language", u8(p.language)},
           {"sourceKind", u8(p.sourceKind)},
           {"avatar", ""}};
    // A student is known by centre and slug, a home player by a local id cut from its player id.
    // The two sets of keys do not mix.
    if (p.sourceKind == QLatin1String("student")) {
        j["centreId"] = u8(options_.centreId);
        j["studentSlug"] = u8(p.studentSlug);
        j["studentAliases"] = Json::array({u8(p.studentSlug)});
    } else {
        j["personalLocalId"] = u8(p.id.mid(5, 12));
        j["homeRewardsVersion"] = p.homeRewardsVersion;
        // The family home draws the home player in the look it has chosen.
        j["appearance"] = Json{{"ownedIds", Json::array({"lumarok_pip"})},
                               {"equipped", Json{{"avatar", "lumarok_pip"}}},
                               {"storeItems", Json::array()}};
    }
    j["school_grade"] = u8(p.grade);
    j["zovuStars"] = 0;
    // Kept figures from options_.progress win when there are any, then the seeded figures of a
    // player with an account. Otherwise only an XP total goes out, with no balance: maya-naidoo
    // gets source "legacy" and 515, a home player without an account "none" and 0.
    if (const auto kept =
            options_.progress ? options_.progress(p.id, p.rewardsAccount) : std::optional<Json>())
        j["progress"] = *kept;
    else if (p.rewardsAccount)
        j["progress"] = Json{{"source", "rewards_account"},
                             {"xp", Json{{"total", p.xp}}},
                             {"balanceRazurUnits", p.balanceUnits}};
    else
        j["progress"] =
            Json{{"source", p.sourceKind == QLatin1String("student") ? "legacy" : "none"},
                 {"xp", Json{{"total", p.xp}}}};
    return j;
}

// Used for the device list and for the state file alike. load() reads these same keys, so renaming
// one here alone would lose that value at the next start.
Json DevFamily::deviceJson(const Device& d) const {
    return Json{{"sessionId", u8(d.sessionId)},
                {"playerId", u8(d.playerId)},
                {"deviceName", u8(d.deviceName)},
                {"deviceId", u8(d.deviceId)},
                {"status", u8(d.status)},
                {"pairedAt", u8(familyIsoTime(d.pairedAt))},
                {"lastSeenAt", u8(familyIsoTime(d.lastSeenAt))}};
}

Json DevFamily::newPairing(const QString& playerId) {
    for (Pairing& p : pairings_)
        if (p.playerId == playerId)
            p.open = false; // one live code per child
    // The ten digits are for typing and the 64-character secret is for the QR code; pair() takes
    // either, and using one closes both.
    Pairing p{QUuid::createUuid().toString(QUuid::WithoutBraces),
              playerId,
              familyRandomDigits(10),
              familyRandomHex(32),
              options_.now().addSecs(kPairingMinutes * 60),
              true};
    pairings_.append(p);
    // Null for an unknown player; the log line then shows the id in place of the name.
    const Player* child = player(playerId);
    // The demo's newcomer types this code on the child's device; it is printed for them alone.
    log(QStringLiteral("login code for ") + (child ? child->displayName : playerId) +
        QStringLiteral(": ") + p.code + QStringLiteral(" (one use, expires ") +
        familyIsoTime(p.expiresAt) + u')');
    // The prefix in qr is not part of the stored secret. pair() compares the bare secret, so the
    // prefix must be gone from what is sent there.
    return Json{{"id", u8(p.id)},
                {"code", u8(p.code)},
                {"qr", u8(QStringLiteral("tessaly-player:v1:") + p.secret)},
                {"expiresAt", u8(familyIsoTime(p.expiresAt))}};
}

// The order of the tests is the rule here: pairing before any need for claims, then the player
// routes, then the family routes with the player role turned away, and the family's ownership
// last.
DevFamily::Answer DevFamily::handle(const QString& method, const QString& path,
                                    const QUrlQuery& query, const Json& body,
                                    const std::optional<Json>& claims) {
    if (method == QLatin1String("POST") && path == QLatin1String("/v1/player/pair"))
        return pair(body); // anonymous: the code is the credential
    if (path.startsWith(QLatin1String("/v1/player/"))) {
        // No claims means 401, before any route is looked at, so an unknown player path also gives
        // 401 to a caller without a credential.
        if (!claims)
            return familyFailure(401, "BAD_TOKEN", "invalid token");
        return playerRoute(method, path.mid(QStringLiteral("/v1/player").size()), *claims, body);
    }
    if (!claims)
        return familyFailure(401, "BAD_TOKEN", "invalid token");
    if (trimmedAt(*claims, "role") == QLatin1String("player"))
        return familyFailure(403, "FAMILY_FORBIDDEN", "A Player cannot open the family services.");
    // "/v1/families/F/players/P/devices" gives F, players, P, devices. Empty parts are dropped, so
    // a slash at the end changes nothing and the bare path gives an empty list.
    const QStringList parts =
        path.mid(QStringLiteral("/v1/families").size()).split(u'/', Qt::SkipEmptyParts);
    // A guardian without this family still gets normal answers to two questions, an empty list and
    // capabilities that are all false, so asking is no error. The rest is 403.
    if (!options_.ownsFamily(*claims)) {
        if (method == QLatin1String("POST") && parts.size() == 4 &&
            parts[3] == QLatin1String("shared-device"))
            return familyFailure(403, "FAMILY_FORBIDDEN", "This family is not yours.");
        if (method == QLatin1String("GET") && parts.isEmpty())
            return {200, Json{{"items", Json::array()}}};
        if (method == QLatin1String("GET") && parts == QStringList{QStringLiteral("capabilities")})
            return {200, Json{{"familyHub", false}, {"playerPairing", false}}};
        return familyFailure(403, "FAMILY_FORBIDDEN", "This family is not yours.");
    }
    // Kid Mode's two routes are picked out here because they need the guardian's claims, which
    // familyRoute is not given.
    if (method == QLatin1String("POST") && parts.size() == 4 &&
        parts[0] == QLatin1String(kFamilyId) && parts[1] == QLatin1String("players") &&
        parts[3] == QLatin1String("shared-device"))
        return sharedDevice(parts[2], body, *claims);
    if (method == QLatin1String("POST") &&
        parts == QStringList{QStringLiteral("shared-device-return")})
        return sharedDeviceReturn(body, *claims);
    return familyRoute(method, parts, query, body);
}

// Goes from the routes without a player to those with one. Each test checks the number of parts
// before it reads them, so a short path ends in a 404 and not in a read past the end.
DevFamily::Answer DevFamily::familyRoute(const QString& method, const QStringList& parts,
                                         const QUrlQuery& query, const Json& body) {
    Q_UNUSED(query);
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    const Json family{{"id", kFamilyId},
                      {"name", "Naidoo family"},
                      {"capabilities", Json{{"linkPlayers", true}}}};
    if (parts.isEmpty() && get)
        return {200, Json{{"items", Json::array({family})}}};
    if (parts.isEmpty() && post)
        return {200, family}; // one family per guardian: creating again answers it
    if (parts == QStringList{QStringLiteral("capabilities")} && get)
        return {200, Json{{"familyHub", true}, {"playerPairing", true}}};
    // Every learner of the guardian is linked already.
    if (parts == QStringList{QStringLiteral("linkable-players")} && get)
        return {200, Json{{"items", Json::array()}}};
    // Past this point the path has the form family, "players" and more, so parts[2] is a player
    // id, or "link".
    if (parts.size() < 2 || parts[0] != QLatin1String(kFamilyId) ||
        parts[1] != QLatin1String("players"))
        return familyFailure(404, "FAMILY_NOT_FOUND", "No such family route.");
    if (parts.size() == 2 && get) {
        Json items = Json::array();
        for (const Player& p : players_)
            items.push_back(playerJson(p));
        return {200, Json{{"items", items}}};
    }
    // Must come before the player lookup, since "link" stands where a player id would. Nothing is
    // ever linked here: a known slug gets 409, and an unknown or empty one 404.
    if (parts.size() == 3 && parts[2] == QLatin1String("link") && post) {
        const QString slug = trimmedAt(body, "studentSlug");
        for (const Player& p : players_)
            if (!slug.isEmpty() && p.studentSlug == slug)
                return familyFailure(409, "PLAYER_ALREADY_LINKED",
                                     "This learner is linked already.");
        return familyFailure(404, "PLAYER_NOT_FOUND", "No such learner.");
    }
    // Asking for four parts here is what makes reading parts[3] below valid: with fewer, p is null
    // and the method returns.
    Player* p = parts.size() >= 4 ? player(parts[2]) : nullptr;
    if (!p)
        return familyFailure(404, "PLAYER_NOT_FOUND", "No such player.");
    const QString what = parts[3];
    if (parts.size() == 4 && what == QLatin1String("progress") && get)
        return {200, playerJson(*p)};
    // A repeated request gets the same answer. Students are refused, which fits save(): it writes
    // the flag for "personal" players only.
    if (parts.size() == 4 && what == QLatin1String("home-rewards-v1") && post) {
        if (p->sourceKind != QLatin1String("personal"))
            return familyFailure(409, "FUNDING_PLAYER_UNAVAILABLE", "Not a home player.");
        p->rewardsAccount = true;
        save();
        log(QStringLiteral("home rewards account created for ") + p->displayName);
        return {200, Json{{"playerId", u8(p->id)}, {"created", true}}};
    }
    if (parts.size() == 4 && what == QLatin1String("devices") && get) {
        Json items = Json::array();
        for (const Device& d : devices_)
            if (d.playerId == p->id)
                items.push_back(deviceJson(d));
        return {200, Json{{"items", items}}};
    }
    if (parts.size() == 6 && what == QLatin1String("devices") &&
        parts[5] == QLatin1String("revoke") && post) {
        // Player and session must both match, so one child's path cannot revoke another child's
        // device. The device stays in the list as "revoked", and playerRoute then refuses its
        // token.
        for (Device& d : devices_)
            if (d.playerId == p->id && d.sessionId == parts[4]) {
                d.status = QStringLiteral("revoked");
                save();
                return {200, Json{{"ok", true}}};
            }
        return familyFailure(404, "DEVICE_NOT_FOUND", "No such device.");
    }
    // Asking again closes the child's earlier code, so only the code from the latest answer works.
    if (parts.size() == 4 && what == QLatin1String("pairing") && post)
        return {200, newPairing(p->id)};
    if (parts.size() == 6 && what == QLatin1String("pairing") &&
        parts[5] == QLatin1String("revoke") && post) {
        // The code is closed, not removed, so revoking it twice answers ok both times. No save is
        // needed, as codes are not part of the state file.
        for (Pairing& code : pairings_)
            if (code.playerId == p->id && code.id == parts[4]) {
                code.open = false;
                return {200, Json{{"ok", true}}};
            }
        return familyFailure(404, "PAIRING_NOT_FOUND", "No such code.");
    }
    return familyFailure(404, "FAMILY_NOT_FOUND", "No such family route.");
}

// Checks in the order rate, code, device name, and closes the code only when all three pass. The
// device is saved before the token is signed, because playerRoute accepts a token only if it finds
// its session.
DevFamily::Answer DevFamily::pair(const Json& body) {
    const QDateTime now = options_.now();
    // Entries are appended in time order, so dropping from the front is enough. The window slides:
    // a wrong code at 10:00:00 stops counting at 10:01:00.
    while (!wrongCodes_.isEmpty() && wrongCodes_.first().secsTo(now) >= 60)
        wrongCodes_.removeFirst();
    // One count for all callers, tested before the code is looked at, so a right code has to wait
    // as well.
    if (wrongCodes_.size() >= kWrongCodesPerMinute)
        return familyFailure(429, "PAIRING_RATE_LIMITED", "Too many attempts.");
    const QString secret = trimmedAt(body, "secret");
    const QString name = trimmedAt(body, "deviceName");
    // The loop does not stop at the first hit, so the newest open match wins. An empty secret
    // matches nothing.
    Pairing* match = nullptr;
    for (Pairing& p : pairings_)
        if (p.open && !secret.isEmpty() && (p.code == secret || p.secret == secret))
            match = &p;
    // Unknown, used and expired codes give the same answer and all count as a wrong try. A code is
    // already expired at the very moment of expiresAt.
    if (!match || match->expiresAt <= now) {
        wrongCodes_.append(now);
        return familyFailure(404, "PAIRING_UNAVAILABLE", "This code is unavailable or expired.");
    }
    // Refused before the code is closed and without counting as a wrong try, so the same code can
    // be sent again with a better name.
    if (name.isEmpty() || name.size() > 60)
        return familyFailure(422, "DEVICE_NAME_INVALID", "A device name of at most 60 characters.");
    match->open = false;
    const Player* child = player(match->playerId);
    Device device{QUuid::createUuid().toString(QUuid::WithoutBraces),
                  match->playerId,
                  name,
                  trimmedAt(body, "deviceId"),
                  QStringLiteral("active"),
                  now,
                  now};
    devices_.append(device);
    save();
    const qint64 issued = now.toSecsSinceEpoch();
    // role and loginMode are what playerRoute tests first, and sessionId ties the token to the
    // device just added. exp lies 30 days, or 2,592,000 seconds, after iat.
    Json claims{{"iss", u8(options_.issuer)},
                {"aud", "tessaly_app"},
                {"sub", u8(QStringLiteral("player:") + match->playerId)},
                {"uid", u8(QStringLiteral("player:") + match->playerId)},
                {"role", "player"},
                {"loginMode", "player-pairing"},
                {"playerId", u8(match->playerId)},
                {"familyId", kFamilyId},
                {"issuerUid", u8(options_.guardianUid)},
                {"sessionId", u8(device.sessionId)},
                {"tenantId", u8(options_.tenantId)},
                {"centreId", u8(options_.centreId)},
                {"iat", issued},
                {"exp", issued + 30 * 24 * 3600}};
    log(QStringLiteral("paired a device for ") + (child ? child->displayName : match->playerId));
    return {200, Json{{"token", u8(options_.sign(claims))}, {"playerId", u8(match->playerId)}}};
}

DevFamily::Answer DevFamily::playerRoute(const QString& method, const QString& rest,
                                         const Json& claims, const Json& body) {
    if (trimmedAt(claims, "role") != QLatin1String("player") ||
        trimmedAt(claims, "loginMode") != QLatin1String("player-pairing"))
        return familyFailure(403, "PLAYER_ONLY", "A paired Player's credential is needed.");
    // The signed claims alone do not sign a child in: the session must still be in devices_ and be
    // active.
    Device* device = nullptr;
    for (Device& d : devices_)
        if (d.sessionId == trimmedAt(claims, "sessionId"))
            device = &d;
    // A revoked or forgotten session is no longer signed in.
    if (!device || device->status != QLatin1String("active"))
        return familyFailure(401, "PLAYER_SESSION_REVOKED", "This device was removed.");
    Player* p = player(trimmedAt(claims, "playerId"));
    if (!p)
        return familyFailure(401, "PLAYER_SESSION_REVOKED", "This player is gone.");
    // Changed in memory only; it reaches the state file with the next save.
    device->lastSeenAt = options_.now();
    if (method == QLatin1String("POST") && rest == QLatin1String("/adult-unlock"))
        return adultUnlock(body, claims, *device);
    if (method == QLatin1String("GET") && rest == QLatin1String("/home")) {
        // The same answer as in the guardian's list, with the keys of the child's home added to
        // it.
        Json home = playerJson(*p);
        home["familyId"] = kFamilyId;
        home["arcadeId"] = u8(p->id);
        home["lessons"] = Json::array();
        return {200, home};
    }
    // The child's own way to the account that familyRoute also creates for the guardian. Both
    // refuse students, so keep the two rules alike.
    if (method == QLatin1String("POST") && rest == QLatin1String("/home-rewards-v1")) {
        if (p->sourceKind != QLatin1String("personal"))
            return familyFailure(409, "FUNDING_PLAYER_UNAVAILABLE", "Not a home player.");
        p->rewardsAccount = true;
        save();
        return {200, Json{{"playerId", u8(p->id)}, {"created", true}}};
    }
    return familyFailure(404, "API_ROUTE_UNAVAILABLE", "No such player route.");
}

// ---- Kid Mode on a parent's phone ----

QByteArray DevFamily::pinHash(const QString& pin) const {
    // The salt goes in before the PIN, so pinSalt_ must be set before this is called, and a new
    // salt makes the old hash useless.
    return QCryptographicHash::hash(QByteArray(pinSalt_ + pin.toUtf8()),
                                    QCryptographicHash::Sha256);
}

// No value means the PIN was accepted; otherwise the value is the refusal to send back. The count
// and the lock are shared by Kid Mode's start and both ways of ending it.
std::optional<DevFamily::Answer> DevFamily::checkParentPin(const Json& body) {
    const QDateTime now = options_.now();
    // Tested before the PIN, so the right PIN is refused too until the lock runs out.
    if (pinLockedUntil_.isValid() && pinLockedUntil_ > now)
        return familyFailure(429, "PARENT_PIN_LOCKED", "Too many wrong PINs.");
    if (pinHash_.isEmpty())
        return familyFailure(409, "PARENT_PIN_REQUIRED", "The family has no parent PIN yet.");
    const QString pin = trimmedAt(body, "pin");
    // An empty PIN skips the comparison and counts as a wrong try below. A right one clears the
    // count, so only wrong tries in a row add up.
    if (!pin.isEmpty() && pinHash(pin) == pinHash_) {
        wrongPins_ = 0;
        return std::nullopt;
    }
    if (++wrongPins_ >= kWrongPinsBeforeLock) {
        // Cleared as the lock begins, so the family has the full number of tries again once it
        // ends.
        wrongPins_ = 0;
        pinLockedUntil_ = now.addSecs(kPinLockMinutes * 60);
        log(QStringLiteral("parent PIN locked for 15 minutes"));
        return familyFailure(429, "PARENT_PIN_LOCKED", "Too many wrong PINs.");
    }
    return familyFailure(403, "PARENT_PIN_INVALID", "That PIN was not accepted.");
}

// Starts a child's session on the guardian's phone. It resembles pair(), but the guardian's own
// claims take the place of a code, and the way back (PIN or one tap) is fixed now and written into
// the token.
DevFamily::Answer DevFamily::sharedDevice(const QString& playerId, const Json& body,
                                          const Json& claims) {
    const Player* child = player(playerId);
    if (!child)
        return familyFailure(404, "PLAYER_NOT_FOUND", "No such player.");
    // Only the exact value "none" gives one tap; a missing or unknown value means the PIN.
    const bool oneTap = trimmedAt(body, "returnProtection") == QLatin1String("none");
    const QString pin = trimmedAt(body, "pin");
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!oneTap) {
        // No PIN set and none sent is refused; a first PIN of six digits becomes the family's.
        // Once one is set, a PIN that is sent must be right, and sending none is accepted, as it
        // is asked for on return.
        if (pinHash_.isEmpty() && pin.isEmpty())
            return familyFailure(409, "PARENT_PIN_REQUIRED", "The family has no parent PIN yet.");
        if (pinHash_.isEmpty()) {
            if (!sixDigits.match(pin).hasMatch())
                return familyFailure(422, "PARENT_PIN_INVALID", "Six digits are needed.");
            // The salt must be in place first, because pinHash() reads it. 32 hex digits become 16
            // raw bytes.
            pinSalt_ = QByteArray::fromHex(familyRandomHex(16).toLatin1());
            pinHash_ = pinHash(pin);
            log(QStringLiteral("the family's parent PIN was set"));
        } else if (!pin.isEmpty()) {
            if (const auto refused = checkParentPin(body))
                return *refused;
        }
    }
    const QDateTime now = options_.now();
    Device device{QUuid::createUuid().toString(QUuid::WithoutBraces),
                  playerId,
                  QStringLiteral("Kid Mode on a parent’s phone"),
                  trimmedAt(body, "deviceId"),
                  QStringLiteral("active"),
                  now,
                  now};
    devices_.append(device);
    // Remembered by session because sharedDeviceReturn sees the guardian's claims and not the
    // child's token, where returnProtection is written.
    if (oneTap)
        oneTapSessions_.insert(device.sessionId);
    save();
    // Compared as JSON, so the number 1 counts, while the text "1" or a missing key does not. The
    // answer repeats the version only when it was asked for.
    const bool cloudReturn = body.value("firebaseReturnVersion", Json()) == Json(1);
    const qint64 issued = now.toSecsSinceEpoch();
    // Unlike the claims in pair(), these carry parentSessionId and returnProtection, which
    // adultUnlock reads, and the uid and tenant come from the guardian who is asking.
    Json token{{"iss", u8(options_.issuer)},
               {"aud", "tessaly_app"},
               {"sub", u8(QStringLiteral("player:") + playerId)},
               {"uid", u8(QStringLiteral("player:") + playerId)},
               {"role", "player"},
               {"loginMode", "player-pairing"},
               {"playerId", u8(playerId)},
               {"familyId", kFamilyId},
               {"issuerUid", u8(trimmedAt(claims, "uid"))},
               {"tenantId", u8(trimmedAt(claims, "tenantId"))},
               {"centreId", u8(options_.centreId)},
               {"sessionId", u8(device.sessionId)},
               {"parentSessionId", u8(trimmedAt(claims, "sessionId"))},
               {"returnProtection", oneTap ? "none" : "pin"},
               {"iat", issued},
               {"exp", issued + 30 * 24 * 3600}};
    log(QStringLiteral("Kid Mode started for ") + child->displayName);
    Json answer{{"token", u8(options_.sign(token))},
                {"parentSessionId", u8(trimmedAt(claims, "sessionId"))},
                {"returnProtection", oneTap ? "none" : "pin"}};
    if (cloudReturn)
        answer["firebaseReturnVersion"] = 1;
    return {200, answer};
}

DevFamily::Answer DevFamily::adultUnlock(const Json& body, const Json& claims, Device& device) {
    // A token from pair() has no parentSessionId, so this tells Kid Mode from a child's own
    // device, which has no parent session to go back to.
    if (trimmedAt(claims, "parentSessionId").isEmpty())
        return familyFailure(403, "NOT_SHARED_DEVICE", "This device is not in Kid Mode.");
    // Read from the signed claims and not from the body, so the request cannot change the
    // protection chosen at the start.
    if (trimmedAt(claims, "returnProtection") != QLatin1String("none"))
        if (const auto refused = checkParentPin(body))
            return *refused;
    // device refers to the entry in devices_, so the next call with this token gets 401.
    device.status = QStringLiteral("revoked");
    save();
    log(QStringLiteral("Kid Mode ended with the parent's return"));
    return {200, Json{{"unlocked", true},
                      {"parentSessionId", u8(trimmedAt(claims, "parentSessionId"))}}};
}

// Ends Kid Mode from the guardian's side in two calls: "prepare" checks the PIN and hands out a
// short-lived grant, "complete" takes the grant back and revokes the child's session.
DevFamily::Answer DevFamily::sharedDeviceReturn(const Json& body, const Json& claims) {
    const QDateTime now = options_.now();
    const QString childSession = trimmedAt(body, "childSessionId");
    Device* device = nullptr;
    // Only an active session can be ended, so repeating "complete" after it has worked is refused
    // here, before any grant is looked at.
    for (Device& d : devices_)
        if (!childSession.isEmpty() && d.sessionId == childSession &&
            d.status == QLatin1String("active"))
            device = &d;
    if (!device)
        return familyFailure(403, "SHARED_RETURN_UNAVAILABLE", "No Kid Mode session to end.");
    const QString stage = trimmedAt(body, "stage");
    // Both stages answer with these three keys and add their own, so each answer names the two
    // sessions it belongs to.
    const Json bound{{"firebaseReturnVersion", 1},
                     {"parentSessionId", u8(trimmedAt(claims, "sessionId"))},
                     {"childSessionId", u8(childSession)}};
    if (stage == QLatin1String("prepare")) {
        // Tested before the PIN, so a run without cloud sign-in does not use up a PIN try.
        if (!options_.mintCustomToken)
            return familyFailure(503, "CLOUD_UNAVAILABLE", "No cloud sign-in in this run.");
        // A one-tap session needs no PIN, as on the child's side.
        if (!oneTapSessions_.contains(childSession))
            if (const auto refused = checkParentPin(body))
                return *refused;
        const QString grant = familyRandomHex(32);
        // The child's session stays active after this, so a return that breaks off between the two
        // calls leaves Kid Mode running. The grant is bound to this one session.
        returnGrants_.append({grant, childSession, now.addSecs(kReturnGrantSeconds)});
        Json answer = bound;
        answer["prepared"] = true;
        answer["uid"] = u8(trimmedAt(claims, "uid"));
        answer["customToken"] = u8(options_.mintCustomToken(trimmedAt(claims, "uid")));
        answer["grant"] = u8(grant);
        return {200, answer};
    }
    if (stage == QLatin1String("complete")) {
        const QString grant = trimmedAt(body, "grant");
        for (int i = 0; i < returnGrants_.size(); ++i) {
            // A copy, because removeAt below takes the entry out of the list while its fields are
            // still needed.
            const ReturnGrant g = returnGrants_.at(i);
            if (g.grant != grant || grant.isEmpty())
                continue;
            returnGrants_.removeAt(i); // one use, whatever the outcome
            // An expired grant, or one made for another session, is used up all the same and ends
            // in the refusal an unknown grant gets.
            if (g.expiresAt <= now || g.childSessionId != childSession)
                break;
            device->status = QStringLiteral("revoked");
            save();
            log(QStringLiteral("Kid Mode ended with the parent's cloud return"));
            Json answer = bound;
            answer["unlocked"] = true;
            return {200, answer};
        }
        return familyFailure(403, "SHARED_RETURN_GRANT_INVALID", "Start returning again.");
    }
    return familyFailure(422, "SHARED_RETURN_STAGE_INVALID", "Unknown stage.");
}

} // namespace tessaly::devbackend
