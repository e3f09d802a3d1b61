#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The demo's family and player services: the Naidoo family with Kiran and Maya linked from the
// centre and one home player, Kiran's devices and login codes, and the child device's pairing
// and home. Paired devices survive a restart (a state file of their own in the data folder).
class DevFamily {
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        QString stateFile; // the paired devices and the home player's account
        // Signs claims into a gateway token with the back-end's key.
        std::function<QString(const Json& claims)> sign;
        // Whether verified claims belong to the demo family's guardian.
        std::function<bool(const Json& claims)> ownsFamily;
        QString issuer;      // the tokens' "iss"
        QString tenantId;    // the family's centre tenant
        QString centreId;    // the family's centre
        QString guardianUid; // the family's guardian ("issuerUid" of the player tokens)
        std::function<void(const QString&)> log;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // Kid Mode on a parent's phone: a custom token of the development cloud for a uid.
        std::function<QString(const QString& uid)> mintCustomToken;
        // A player's progress read where it is kept (its rewards account, when it has one, or
        // the legacy awards); none keeps the seeded figures.
        std::function<std::optional<Json>(const QString& playerId, bool rewardsAccount)> progress;
    };

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    explicit DevFamily(Options options);

    // Loads the paired devices; with revokeDevices every child session loses its access. Then
    // issues a fresh login code for Kiran and logs it.
    void start(bool revokeDevices);

    void setIssuer(QString issuer) { options_.issuer = std::move(issuer); }

    static bool handles(const QString& path);
    // claims: the verified bearer's, none without a valid one.
    Answer handle(const QString& method, const QString& path, const QUrlQuery& query,
                  const Json& body, const std::optional<Json>& claims);

    // The code last issued for a player (tests and the start-up line).
    QString lastCode(const QString& playerId) const;
    // The progress object the family's answers carry for a player, none for a stranger.
    std::optional<Json> progressOf(const QString& playerId) const;

    static constexpr const char* kFamilyId = "family-naidoo";
    // The family's home player: its name and the personal id the arcade keeps it under.
    static QString homePlayerName() { return QStringLiteral("Anika"); }
    static QString homePlayerLocalId();
    static constexpr int kPairingMinutes = 10;
    static constexpr int kWrongCodesPerMinute = 5;
    static constexpr int kWrongPinsBeforeLock = 5;
    static constexpr int kPinLockMinutes = 15;
    static constexpr int kReturnGrantSeconds = 120;

private:
    struct Player {
        QString id, displayName, language, sourceKind, studentSlug, grade;
        int homeRewardsVersion = 0;
        bool rewardsAccount = false;
        qint64 xp = 0;
        qint64 balanceUnits = 0;
    };
    struct Device {
        QString sessionId, playerId, deviceName, deviceId, status;
        QDateTime pairedAt, lastSeenAt;
    };
    struct Pairing {
        QString id, playerId, code, secret;
        QDateTime expiresAt;
        bool open = true;
    };

    Answer familyRoute(const QString& method, const QStringList& parts, const QUrlQuery& query,
                       const Json& body);
    Answer playerRoute(const QString& method, const QString& rest, const Json& claims,
                       const Json& body);
    Answer pair(const Json& body);
    Json playerJson(const Player& p) const;
    Json deviceJson(const Device& d) const;
    Player* player(const QString& id);
    Json newPairing(const QString& playerId);
    // Kid Mode on a parent's phone: entry, the PIN return and the cloud sign-in return.
    struct ReturnGrant {
        QString grant, childSessionId;
        QDateTime expiresAt;
    };
    Answer sharedDevice(const QString& playerId, const Json& body, const Json& claims);
    Answer sharedDeviceReturn(const Json& body, const Json& claims);
    Answer adultUnlock(const Json& body, const Json& claims, Device& device);
    // Empty when the PIN is accepted; else the refusal.
    std::optional<Answer> checkParentPin(const Json& body);
    QByteArray pinHash(const QString& pin) const;

    void load();
    void save() const;
    void log(const QString& line) const;

    Options options_;
    QList<Player> players_;
    QList<Device> devices_;
    QList<Pairing> pairings_;
    QList<QDateTime> wrongCodes_;
    // The family's parent PIN, only as a salted hash.
    QByteArray pinSalt_, pinHash_;
    int wrongPins_ = 0;
    QDateTime pinLockedUntil_;
    QList<ReturnGrant> returnGrants_;
    QSet<QString> oneTapSessions_;
};

} // namespace tessaly::devbackend
