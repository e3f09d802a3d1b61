#include "app/features/gamification/arcade/arcade_stage.h"

#include "app/config/build_settings.h"

namespace tessaly::arcade {

QString arcadeStagePolicyFingerprint() {
    return QString::fromLatin1(config::build::kArcadeStagePolicyFingerprint);
}

Json ArcadeStage::binding(const QString& gameId, int track) const {
    Json b = Json::object();
    b["track"] = track;
    b["version"] = "arcade-stages-v3";
    b["game"] = json::toStd(gameId);
    b["level"] = level;
    b["stage"] = stage;
    b["policyFingerprint"] = json::toStd(arcadeStagePolicyFingerprint());
    return b;
}

Json ArcadeNativeContent::reference() const {
    Json r = Json::object();
    for (const char* key : {"id", "revision", "digest"})
        r[key] = item_.is_object() && item_.contains(key) ? item_[key] : Json();
    return r;
}

} // namespace tessaly::arcade
