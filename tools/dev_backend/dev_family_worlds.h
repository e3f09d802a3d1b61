#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// A child's centre as the family screens see it: GET "/v1/families/player-homes/<slug>" answers
// the learner's player home (sourceKind, centreId, learningWorld) with the learner's active and
// recent home lessons. Seeded for Kiran: Riverside's learning world of "vessa-dravek", whose
// logo lies on the sign-in page's https port (a certificate made at start, which the
// application does not trust, so it shows its own mark), and one open home lesson.
class DevFamilyWorlds {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    // logoOrigin: "https://127.0.0.1:<port>", empty when the https page is not listening.
    explicit DevFamilyWorlds(QString logoOrigin);

    static bool handles(const QString& path);
    // claims: the verified bearer's, none without a valid one.
    Answer handle(const QString& method, const QString& path,
                  const std::optional<Json>& claims) const;

private:
    QString logoOrigin_;
};

} // namespace tessaly::devbackend
