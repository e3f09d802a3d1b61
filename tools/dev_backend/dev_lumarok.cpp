/*
 * Fills a rewards service with rules from a catalogue on disk, then with three source rules built
 * in code, and supplies fixed XP figures per game. The two steps are independent: an unreadable
 * catalogue does not stop the source rules.
 */
#include "tools/dev_backend/dev_lumarok.h"

#include <QDir>
#include <QFile>

namespace tessaly::devbackend {

using rewards::Json;

void seedLumarok(rewards::RewardsServer& service, const std::string& assetFolder,
                 const std::vector<std::string>& storeItemIds) {
    QFile catalogue(QDir(QString::fromStdString(assetFolder))
                        .filePath(QStringLiteral("assets/images/lumarok/journey.json")));
    if (catalogue.open(QIODevice::ReadOnly)) {
        // Parsing without exceptions turns bad JSON into a discarded value, which fails
        // is_object() and leaves the service's rules alone.
        const Json doc = Json::parse(catalogue.readAll().toStdString(), nullptr, false);
        if (doc.is_object() && doc.contains("rules") && doc["rules"].is_array())
            service.setLumarokRules(doc["rules"]);
    }
    // The rules below index up to storeItemIds[2]; the catalogue rules are already set by now.
    if (storeItemIds.size() < 3)
        return;
    const auto rule = [](int n, const std::string& title, Json source, int required,
                         const std::string& reward) {
        // "store_" and 32 hex digits make 38 characters, which fit with the terminator; n = 1 ends
        // in "a1".
        char id[40];
        std::snprintf(id, sizeof id, "store_%032x", 0xa0 + n);
        return Json{{"id", id},
                    {"title", title},
                    {"xpSource", std::move(source)},
                    {"requiredXp", required},
                    {"rewardId", reward}};
    };
    service.setSourceRules(Json::array(
        {rule(1, "Comet Collector", Json{{"type", "global"}}, 500, storeItemIds[0]),
         rule(2, "Lesson Star", Json{{"type", "lesson"}}, 600, storeItemIds[2]),
         rule(3, "Busy Bee", Json{{"type", "game"}, {"id", "bee"}}, 150, storeItemIds[1])}));
}

// Bee's 90 is 60 short of the 150 that "Busy Bee" requires.
std::map<std::string, std::int64_t> demoGameXp() {
    return {{"bee", 90}, {"memory", 40}, {"word_rocket", 25}};
}

} // namespace tessaly::devbackend
