/*
 * Puts mission maps into a canonical form for fingerprinting, reads fields from a game's
 * definition, and sends requests to a learner's factory API. Freezing sorts the keys, and the
 * digest is taken over the frozen value, so it does not depend on the order in which keys arrived.
 */
#include "app/features/gamification/arcade/factory/factory_catalogue.h"

#include "app/core/canonical_json.h"
#include "app/features/gamification/arcade/arcade_errors.h"

#include <QUrl>
#include <algorithm>
#include <chrono>

namespace tessaly::arcade {

namespace {

// Recurses through objects and lists, sorting keys and leaving the order of elements:
// {"b":1,"a":{"d":2,"c":3}} becomes {"a":{"c":3,"d":2},"b":1}. The entries point into the input,
// which must stay unchanged until the copy is done.
Json frozenCopy(const Json& value) {
    if (value.is_object()) {
        std::vector<std::pair<QString, const Json*>> entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.emplace_back(QString::fromStdString(it.key()), &it.value());
        // By UTF-16 code units, as the canonical text sorts.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        Json out = Json::object();
        for (const auto& [key, member] : entries)
            out[key.toStdString()] = frozenCopy(*member);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value)
            out.push_back(frozenCopy(element));
        return out;
    }
    return value;
}

} // namespace

FrozenMission freezeMission(const Json& map) {
    // Only the top level has to be a map; members may hold any JSON value.
    if (!map.is_object())
        throw ArcadeFormatError(QStringLiteral("Invalid mission map"));
    return FrozenMission(frozenCopy(map));
}

QString educationDigest(const Json& map) {
    return json::canonicalFingerprint(freezeMission(map).value());
}

QString EducationalGame::primarySkill() const {
    // A missing key or a definition that is no map yields JSON null, which fails the text check
    // below with the same error.
    const Json skill = definition_.is_object() && definition_.contains("primarySkill")
                           ? definition_["primarySkill"]
                           : Json();
    if (!skill.is_string())
        throw ArcadeFormatError(QStringLiteral("Invalid primary skill"));
    return json::toQString(skill);
}

// Unlike the primary skill, missing languages are no error and give an empty list.
QStringList EducationalGame::languages() const {
    return definition_.is_object() && definition_.contains("languages")
               ? json::stringsOf(definition_["languages"])
               : QStringList();
}

FactoryCatalogueApi::FactoryCatalogueApi(api::NodeApiClient::Options options) {
    // Replaces whatever time-outs the caller put in the options.
    options.timeouts = {std::chrono::seconds(15), std::chrono::seconds(15),
                        std::chrono::seconds(30)};
    client_ = std::make_shared<api::NodeApiClient>(std::move(options));
}

// Encoding keeps a slug inside its segment: "arcade_player:7" gives
// "/arcade/students/arcade_player%3A7/factory/v1".
QString FactoryCatalogueApi::path(const QString& slug) {
    return QStringLiteral("/arcade/students/") +
           QString::fromLatin1(QUrl::toPercentEncoding(slug)) + QStringLiteral("/factory/v1");
}

QCoro::Task<Json> FactoryCatalogueApi::get(QString path) const {
    // The coroutine's own share keeps the client alive while the request is pending, even if this
    // object is destroyed.
    const std::shared_ptr<api::NodeApiClient> client = client_;
    auto request = client->getJson(std::move(path));
    const http::HttpResponse response = co_await std::move(request);
    if (!response.data.is_object())
        throw ArcadeFormatError(QStringLiteral("Invalid factory response"));
    co_return response.data;
}

QCoro::Task<http::HttpResponse> FactoryCatalogueApi::post(QString path, Json body,
                                                          http::Timeouts timeouts) const {
    const std::shared_ptr<api::NodeApiClient> client = client_;
    http::HttpRequest request = client->client().newRequest(QStringLiteral("POST"), path);
    request.body = json::dump(body);
    request.timeouts.send = timeouts.send;
    request.timeouts.receive = timeouts.receive;
    // Without a connect time-out in the argument, the one newRequest set stays in force.
    if (timeouts.connect)
        request.timeouts.connect = timeouts.connect;
    auto sending = client->client().fetch(std::move(request));
    co_return co_await std::move(sending);
}

} // namespace tessaly::arcade
