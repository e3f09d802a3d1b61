#pragma once

#include "app/core/errors.h"

#include <QString>
#include <optional>

namespace tessaly::arcade {

// The signed-in account as the arcade service sees it.
struct ArcadeCloudSession {
    QString token;
    QString accountId; // the token's uid, never empty
    QString tenantId;  // empty when the token has none
    std::optional<QString> centreId;

    // All four equal, the token included: a renewed token is another account.
    bool sameAccount(const std::optional<ArcadeCloudSession>& other) const;
    // "parent:<account>" for a family player, "tenant:<tenant>" for anyone else.
    QString ownerKey(const QString& playerSlug) const;
    // The rewards scope key of the account.
    QString rewardsScopeKey() const;

    // The session of a three-part token's claims: uid, tenantId, centreId else franchiseSlug.
    // None when the token does not decode or has no uid.
    static std::optional<ArcadeCloudSession> fromToken(const QString& token);
};

// A failure of the arcade and rewards service: the text a person reads, the response status
// (none for failures raised on the device) and the service's code.
class ArcadeCloudException : public TessalyException {
public:
    explicit ArcadeCloudException(QString message, std::optional<int> status = std::nullopt,
                                  std::optional<QString> code = std::nullopt)
        : TessalyException(std::move(message)), status_(status), code_(std::move(code)) {}
    std::optional<int> status() const { return status_; }
    const std::optional<QString>& code() const { return code_; }

private:
    std::optional<int> status_;
    std::optional<QString> code_;
};

// No answer came: the connection failed or was cut. The reward rounds tell it from an answer
// of the service.
class ArcadeCloudNetworkError : public ArcadeCloudException {
public:
    using ArcadeCloudException::ArcadeCloudException;
};

enum class ArcadeSyncStatus { local, syncing, saved, pending, rewardsReady, upgradeRequired };

} // namespace tessaly::arcade
