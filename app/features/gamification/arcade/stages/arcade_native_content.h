#pragma once

#include "app/api/node_api_client.h"
#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_mission_trial.h"
#include "app/features/gamification/arcade/arcade_stage.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::arcade {

class FactoryCatalogueApi;

// The object that names a stage to the rewards service ("arcade-stages-v3"), keys in the order
// sent; the track is the round's content grade when it has one, else its challenge tier.
Json arcadeStageBinding(const ArcadeStage& stage, const QString& gameId, int track);

// One content item the server issued for a stage ("arcade-native-content-v1"), accepted only
// when it belongs exactly to the selection asked for, its digest matches and its payload passes
// the rules of its game. Not changed once made.
class ArcadeNativeContent {
public:
    // Every rejection is ArcadeFormatError "Incompatible native Arcade content". Audio
    // addresses must lie on the recording host (the build's setting when none is given).
    static ArcadeNativeContent parse(const Json& item, const Json& selection,
                                     std::optional<QString> recordingHost = std::nullopt);

    const Json& item() const { return *item_; }
    Json payload() const;
    Json selection() const;
    std::optional<int> contentGrade() const;
    // {"id", "revision", "digest"}, in this order.
    Json reference() const;
    // "native:" + id + ":" + revision + ":" + the digest's first 16 characters.
    QString version() const;
    std::optional<QStringList> symbols() const;
    std::optional<QList<Json>> words() const;
    std::optional<QList<ArcadeMissionTrial>> trials() const;
    std::optional<bool> nextGradeAvailable() const;
    // Came from the server in the load that answered it, rather than from the cache.
    bool fresh() const { return fresh_; }

private:
    friend class ArcadeNativeContentCache;
    explicit ArcadeNativeContent(Json item);
    std::shared_ptr<const Json> item_;
    bool fresh_ = false;
};

// The factory could not be reached (no answer at all) and nothing was kept from before: the
// stage has no issued content because of the network, not because none is published.
class ArcadeStageContentUnreachable : public TessalyException {
public:
    ArcadeStageContentUnreachable()
        : TessalyException(QStringLiteral("The stage content could not be reached.")) {}
};

// The content of a player's stages, asked of the learner's factory and kept per selection as a
// named checkpoint of the journal, so a stage plays its last good content offline.
class ArcadeNativeContentCache {
public:
    ArcadeNativeContentCache(ArcadePlatformStore journal, api::NodeApiClient::Options client,
                             std::optional<QString> recordingHost = std::nullopt);
    ~ArcadeNativeContentCache();

    // "arcade_content_" + the first 40 digits of the selection's digest.
    static QString cacheId(const Json& selection);

    // The issued content of the selection {game, language, level, stage, [gameBankVersion],
    // [contentGrade]}, or none: the game then plays its built-in content.
    QCoro::Task<std::optional<ArcadeNativeContent>> load(Json selection) const;

private:
    static QCoro::Task<std::optional<ArcadeNativeContent>>
    loadWith(ArcadePlatformStore journal, std::shared_ptr<FactoryCatalogueApi> api,
             std::optional<QString> host, Json selection);

    ArcadePlatformStore journal_;
    std::shared_ptr<FactoryCatalogueApi> api_;
    std::optional<QString> recordingHost_;
};

} // namespace tessaly::arcade
