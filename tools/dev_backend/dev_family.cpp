#include "tools/dev_backend/dev_family.h"

#include "tools/dev_backend/dev_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUuid>

namespace tessaly::devbackend {

namespace {

using Json = DevFamily::Json;

DevFamily::Answer familyFailure(int status, const char* code, const char* message) {
    return {status, Json{{"code", code}, {"error", message}, {"message", message}}};
}

QString familyIsoTime(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QString familyRandomDigits(int count) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return out;
}

QString familyRandomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    for (char& b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QString familyHomePlayerId() {
    return QStringLiteral("home_") +
           QString::fromLatin1(
               QCryptographicHash::hash("naidoo family", QCryptographicHash::Sha256).toHex());
}

} // namespace

DevFamily::DevFamily(Options options) : options_(std::move(options)) {
    players_ = {
        Player{QStringLiteral("kiran-naidoo"), QStringLiteral("Kiran"), QStringLiteral("en"),
               QStringLiteral("student"), QStringLiteral("kiran-naidoo"), QStringLiteral("3"), 0,
               true, 820, 12500},
        Player{QStringLiteral("maya-naidoo"), QStringLiteral("Maya"), QStringLiteral("en"),
               QStringLiteral("student"), QStringLiteral("maya-naidoo"), QStringLiteral("1"), 0,
               false, 515, 0},
        // A home player whose rewards account the first read creates.
        Player{familyHomePlayerId(), QStringLiteral("Anika"), QStringLiteral("af"),
               QStringLiteral("personal"), QString(), QStringLiteral("R"), 1, false, 0, 0},
    };
}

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
    if (!file.open(QIODevice::ReadOnly)) {
        const QDateTime seen = options_.now().addDays(-2);
        devices_ = {Device{QStringLiteral("seeded-") + familyRandomHex(8),
                           QStringLiteral("kiran-naidoo"), QStringLiteral("Kiran’s tablet"),
                           QStringLiteral("seeded-tablet"), QStringLiteral("active"),
                           seen.addDays(-5), seen}};
        return;
    }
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
    for (const Json& id : state.value("homeAccounts", Json::array()))
        if (Player* p = player(QString::fromStdString(id.get<std::string>())))
            p->rewardsAccount = true;
}

void DevFamily::save() const {
    Json state{{"devices", Json::array()}, {"homeAccounts", Json::array()}};
    for (const Device& d : devices_)
        state["devices"].push_back(deviceJson(d));
    for (const Player& p : players_)
        if (p.sourceKind == QLatin1String("personal") && p.rewardsAccount)
            state["homeAccounts"].push_back(u8(p.id));
    QSaveFile file(options_.stateFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::fromStdString(state.dump(2)));
    file.commit();
}

void DevFamily::start(bool revokeDevices) {
    load();
    if (revokeDevices) {
        for (Device& d : devices_)
            d.status = QStringLiteral("revoked");
        log(QStringLiteral("every child device session revoked (TESSALY_DEV_REVOKE_DEVICES=1)"));
    }
    save();
    newPairing(QStringLiteral("kiran-naidoo"));
}

QString DevFamily::lastCode(const QString& playerId) const {
    for (auto it = pairings_.crbegin(); it != pairings_.crend(); ++it)
        if (it->playerId == playerId)
            return it->code;
    return {};
}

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
    if (p.sourceKind == QLatin1String("student")) {
        j["centreId"] = u8(options_.centreId);
        j["studentSlug"] = u8(p.studentSlug);
        j["studentAliases"] = Json::array({u8(p.studentSlug)});
    } else {
        j["personalLocalId"] = u8(p.id.mid(5, 12));
        j["homeRewardsVersion"] = p.homeRewardsVersion;
    }
    j["school_grade"] = u8(p.grade);
    j["zovuStars"] = 0;
    if (p.rewardsAccount)
        j["progress"] = Json{{"source", "rewards_account"},
                             {"xp", Json{{"total", p.xp}}},
                             {"balanceRazurUnits", p.balanceUnits}};
    else
        j["progress"] =
            Json{{"source", p.sourceKind == QLatin1String("student") ? "legacy" : "none"},
                 {"xp", Json{{"total", p.xp}}}};
    return j;
}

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
    Pairing p{QUuid::createUuid().toString(QUuid::WithoutBraces),
              playerId,
              familyRandomDigits(10),
              familyRandomHex(32),
              options_.now().addSecs(kPairingMinutes * 60),
              true};
    pairings_.append(p);
    const Player* child = player(playerId);
    // The demo's newcomer types this code on the child's device; it is printed for them alone.
    log(QStringLiteral("login code for ") + (child ? child->displayName : playerId) +
        QStringLiteral(": ") + p.code + QStringLiteral(" (one use, expires ") +
        familyIsoTime(p.expiresAt) + u')');
    return Json{{"id", u8(p.id)},
                {"code", u8(p.code)},
                {"qr", u8(QStringLiteral("tessaly-player:v1:") + p.secret)},
                {"expiresAt", u8(familyIsoTime(p.expiresAt))}};
}

DevFamily::Answer DevFamily::handle(const QString& method, const QString& path,
                                    const QUrlQuery& query, const Json& body,
                                    const std::optional<Json>& claims) {
    if (method == QLatin1String("POST") && path == QLatin1String("/v1/player/pair"))
        return pair(body); // anonymous: the code is the credential
    if (path.startsWith(QLatin1String("/v1/player/"))) {
        if (!claims)
            return familyFailure(401, "BAD_TOKEN", "invalid token");
        return playerRoute(method, path.mid(QStringLiteral("/v1/player").size()), *claims);
    }
    if (!claims)
        return familyFailure(401, "BAD_TOKEN", "invalid token");
    if (trimmedAt(*claims, "role") == QLatin1String("player"))
        return familyFailure(403, "FAMILY_FORBIDDEN", "A Player cannot open the family services.");
    const QStringList parts =
        path.mid(QStringLiteral("/v1/families").size()).split(u'/', Qt::SkipEmptyParts);
    if (!options_.ownsFamily(*claims)) {
        if (method == QLatin1String("GET") && parts.isEmpty())
            return {200, Json{{"items", Json::array()}}};
        if (method == QLatin1String("GET") && parts == QStringList{QStringLiteral("capabilities")})
            return {200, Json{{"familyHub", false}, {"playerPairing", false}}};
        return familyFailure(403, "FAMILY_FORBIDDEN", "This family is not yours.");
    }
    return familyRoute(method, parts, query, body);
}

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
    if (parts.size() < 2 || parts[0] != QLatin1String(kFamilyId) ||
        parts[1] != QLatin1String("players"))
        return familyFailure(404, "FAMILY_NOT_FOUND", "No such family route.");
    if (parts.size() == 2 && get) {
        Json items = Json::array();
        for (const Player& p : players_)
            items.push_back(playerJson(p));
        return {200, Json{{"items", items}}};
    }
    if (parts.size() == 3 && parts[2] == QLatin1String("link") && post) {
        const QString slug = trimmedAt(body, "studentSlug");
        for (const Player& p : players_)
            if (!slug.isEmpty() && p.studentSlug == slug)
                return familyFailure(409, "PLAYER_ALREADY_LINKED",
                                     "This learner is linked already.");
        return familyFailure(404, "PLAYER_NOT_FOUND", "No such learner.");
    }
    Player* p = parts.size() >= 4 ? player(parts[2]) : nullptr;
    if (!p)
        return familyFailure(404, "PLAYER_NOT_FOUND", "No such player.");
    const QString what = parts[3];
    if (parts.size() == 4 && what == QLatin1String("progress") && get)
        return {200, playerJson(*p)};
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
        for (Device& d : devices_)
            if (d.playerId == p->id && d.sessionId == parts[4]) {
                d.status = QStringLiteral("revoked");
                save();
                return {200, Json{{"ok", true}}};
            }
        return familyFailure(404, "DEVICE_NOT_FOUND", "No such device.");
    }
    if (parts.size() == 4 && what == QLatin1String("pairing") && post)
        return {200, newPairing(p->id)};
    if (parts.size() == 6 && what == QLatin1String("pairing") &&
        parts[5] == QLatin1String("revoke") && post) {
        for (Pairing& code : pairings_)
            if (code.playerId == p->id && code.id == parts[4]) {
                code.open = false;
                return {200, Json{{"ok", true}}};
            }
        return familyFailure(404, "PAIRING_NOT_FOUND", "No such code.");
    }
    return familyFailure(404, "FAMILY_NOT_FOUND", "No such family route.");
}

DevFamily::Answer DevFamily::pair(const Json& body) {
    const QDateTime now = options_.now();
    while (!wrongCodes_.isEmpty() && wrongCodes_.first().secsTo(now) >= 60)
        wrongCodes_.removeFirst();
    if (wrongCodes_.size() >= kWrongCodesPerMinute)
        return familyFailure(429, "PAIRING_RATE_LIMITED", "Too many attempts.");
    const QString secret = trimmedAt(body, "secret");
    const QString name = trimmedAt(body, "deviceName");
    Pairing* match = nullptr;
    for (Pairing& p : pairings_)
        if (p.open && !secret.isEmpty() && (p.code == secret || p.secret == secret))
            match = &p;
    if (!match || match->expiresAt <= now) {
        wrongCodes_.append(now);
        return familyFailure(404, "PAIRING_UNAVAILABLE", "This code is unavailable or expired.");
    }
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
                                         const Json& claims) {
    if (trimmedAt(claims, "role") != QLatin1String("player") ||
        trimmedAt(claims, "loginMode") != QLatin1String("player-pairing"))
        return familyFailure(403, "PLAYER_ONLY", "A paired Player's credential is needed.");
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
    device->lastSeenAt = options_.now();
    if (method == QLatin1String("GET") && rest == QLatin1String("/home")) {
        Json home = playerJson(*p);
        home["familyId"] = kFamilyId;
        home["arcadeId"] = u8(p->id);
        home["lessons"] = Json::array();
        return {200, home};
    }
    if (method == QLatin1String("POST") && rest == QLatin1String("/home-rewards-v1")) {
        if (p->sourceKind != QLatin1String("personal"))
            return familyFailure(409, "FUNDING_PLAYER_UNAVAILABLE", "Not a home player.");
        p->rewardsAccount = true;
        save();
        return {200, Json{{"playerId", u8(p->id)}, {"created", true}}};
    }
    return familyFailure(404, "API_ROUTE_UNAVAILABLE", "No such player route.");
}

} // namespace tessaly::devbackend
