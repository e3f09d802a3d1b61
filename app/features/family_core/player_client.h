#pragma once

#include "app/features/family_core/family_repository.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::family {

// The family client of a child's device, over the player services ("/player").
class PlayerRepository : public FamilyRepository {
public:
    // The base path is always "/player"; the other options as FamilyRepository's.
    explicit PlayerRepository(FamilyRepositoryOptions options = {});

    // The child's home; creates a missing home rewards account first and reads it again.
    QCoro::Task<Json> home();
    // POST "/lesson/start" {"assignmentId"}: the start answer (35 s).
    QCoro::Task<Json> startLesson(QString assignmentId);
};

// A child's reward reads: "/app/arcade/home-players-v1" for a family home player, else
// "/app/arcade/students". Callers use request() ("/<player>/rewards").
class ChildRewardsRepository : public FamilyRepository {
public:
    explicit ChildRewardsRepository(bool homePlayer = false, FamilyRepositoryOptions options = {});
};

// "player_home:<tenant>:<player>" from the claims of the current player-pairing credential;
// none on any other device.
QCoro::Task<std::optional<QString>> playerCacheKey();
// The child's home stored under the key (preferences); none when absent or not a JSON object.
std::optional<Json> cachedPlayerHome(const QString& key);
std::optional<Json> cachedPlayerHome(const QString& key, const Preferences& preferences);

// The secret of a pairing input: ten digits, or the 64 lower-case hexadecimal digits of a
// "tessaly-player:v1:" text; none otherwise. The input is trimmed first.
std::optional<QString> pairingSecret(const QString& input);

struct PairPlayerOptions {
    // The transport to send on; none: a new one, dropped when the call ends.
    std::shared_ptr<http::HttpTransport> client;
    // The local sign-in clean-up; none: LocalSessionCleanup::clearAuthSession().
    std::function<QCoro::Task<void>()> clearLocal;
    // The gateway base URL ending in "/v1"; none: GatewayConfig::baseUrl.
    std::function<QString()> gatewayBaseUrl;
};

// Redeems a pairing code or QR text for this device and stores the player credential as the
// main gateway token. Fails with a FamilyRequestException of the pairing texts; the code and
// the credential never reach the log.
QCoro::Task<void> pairPlayer(QString code, QString deviceName, PairPlayerOptions options = {});

} // namespace tessaly::family
