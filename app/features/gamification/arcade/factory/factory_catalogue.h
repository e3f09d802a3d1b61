#pragma once

#include "app/api/node_api_client.h"
#include "app/core/http/http_types.h"
#include "app/core/json.h"
#include "app/features/gamification/arcade/factory/arcade_tab.h"
#include "app/features/gamification/arcade/factory/factory_definition.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::arcade {

// A JSON map in canonical form: keys sorted by their character codes at every level, lists in
// their order. Only read access is given out, so neither it nor anything inside it changes.
class FrozenMission {
public:
    const Json& value() const { return *value_; }
    const Json& operator[](const char* key) const { return value_->at(key); }

private:
    friend FrozenMission freezeMission(const Json& map);
    explicit FrozenMission(Json value) : value_(std::make_shared<const Json>(std::move(value))) {}
    std::shared_ptr<const Json> value_;
};

// ArcadeFormatError "Invalid mission map" when the value is not a map.
FrozenMission freezeMission(const Json& map);
// SHA-256, as 64 lower-case hexadecimal digits, of the frozen map's compact UTF-8 JSON.
QString educationDigest(const Json& map);

// A read-only view of an educational game: its definition and its levels' definitions.
class EducationalGame {
public:
    EducationalGame(Json definition, QMap<int, FactoryDefinition> levels)
        : definition_(std::move(definition)), levels_(std::move(levels)) {}
    // ArcadeFormatError "Invalid primary skill" when the definition's primarySkill is no text.
    QString primarySkill() const;
    QStringList languages() const;
    const QMap<int, FactoryDefinition>& levels() const { return levels_; }

private:
    Json definition_;
    QMap<int, FactoryDefinition> levels_;
};

struct PublishedFactoryGame {
    EducationalGame game;
};

// The client of a learner's factory API below "<gateway>/v1/app": 15 s to connect and send,
// 30 s to receive.
class FactoryCatalogueApi {
public:
    explicit FactoryCatalogueApi(api::NodeApiClient::Options options);

    // "/arcade/students/" + the slug as one encoded path segment + "/factory/v1".
    static QString path(const QString& slug);

    // GET of the path; the body must be a JSON object (ArcadeFormatError "Invalid factory
    // response" otherwise). Request failures reach the caller unchanged.
    QCoro::Task<Json> get(QString path) const;
    // POST of a JSON body with the request's own time-outs; the response as it came.
    QCoro::Task<http::HttpResponse> post(QString path, Json body, http::Timeouts timeouts) const;

private:
    std::shared_ptr<api::NodeApiClient> client_;
};

} // namespace tessaly::arcade
