#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::rewards {
class RewardsServer;
}

namespace tessaly::devbackend {

class LessonCompletions;

// A child's centre lesson from its own device or Kid Mode: the start on the player service
// (POST "/v1/player/lesson/start") with the learner's lesson and reward account, and the calls
// the lesson then makes with the child's credential: the lesson completions and the child's own
// rewards account. Another learner's slug is refused.
class DevChildLesson {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    struct Context {
        LessonCompletions* completions = nullptr;
        rewards::RewardsServer* rewards = nullptr;
        // The centre learner row of a slug, none when the centre has no such learner.
        std::function<std::optional<Json>(const QString& centre, const QString& slug)> learner;
        // The learner's lesson settings as the gateway keeps them.
        std::function<Json(const QString& centre, const QString& slug)> settings;
        // Told of a home lesson whose completion arrived.
        std::function<void(const QString& assignmentId)> lessonCompleted;
    };

    // claims: the verified bearer's, none without one. The start is always ours (the player
    // service refuses other credentials); the lesson calls only for a player credential.
    static bool handles(const QString& method, const QString& path,
                        const std::optional<Json>& claims);

    // `home` is the child's home as the player service answers it for the same credential
    // (already checked), `claims` the credential's.
    Answer handle(const QString& method, const QString& path, const Json& body, const Json& home,
                  const Json& claims, const Context& context) const;

    static constexpr const char* kStartPath = "/v1/player/lesson/start";
};

} // namespace tessaly::devbackend
