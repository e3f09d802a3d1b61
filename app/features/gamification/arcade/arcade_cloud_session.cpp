#include "app/features/gamification/arcade/arcade_cloud_session.h"

#include "app/auth/jwt_utils.h"
#include "app/features/gamification/reward_account_store.h"

namespace tessaly::arcade {

bool ArcadeCloudSession::sameAccount(const std::optional<ArcadeCloudSession>& other) const {
    return other && other->token == token && other->accountId == accountId &&
           other->tenantId == tenantId && other->centreId == centreId;
}

QString ArcadeCloudSession::ownerKey(const QString& playerSlug) const {
    if (playerSlug.startsWith(QLatin1String("arcade_player:")))
        return QStringLiteral("parent:") + accountId;
    return QStringLiteral("tenant:") + tenantId;
}

QString ArcadeCloudSession::rewardsScopeKey() const {
    return gamification::RewardAccountStore::scopeKeyFor(accountId, tenantId, centreId);
}

std::optional<ArcadeCloudSession> ArcadeCloudSession::fromToken(const QString& token) {
    const auto claims = threePartClaims(token);
    if (!claims || !claims->is_object())
        return std::nullopt;
    ArcadeCloudSession session;
    session.token = token;
    session.accountId = claimText(*claims, "uid").value_or(QString());
    if (session.accountId.isEmpty())
        return std::nullopt;
    session.tenantId = claimText(*claims, "tenantId").value_or(QString());
    session.centreId = claimText(*claims, "centreId");
    if (!session.centreId)
        session.centreId = claimText(*claims, "franchiseSlug");
    return session;
}

} // namespace tessaly::arcade
