#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tessaly::devbackend {

// The stage ladder's two calls: a learner's confirmed progression of a stage game (version 3:
// the school grade for graded games, difficulty 1 for the others, with the stars and passed
// stages of the rewards service's settled rounds on that track), and
// the content of a stage for hangman, the spelling bee and word rocket, signed with the
// canonical digest the client checks (a bank item of ten words when the request asks for the
// graded bank). Other games get no content. A script makes every content answer none, refuses
// bank requests with 400 as a service without banks does, refuses with 401, or answers slowly.
class DevArcadeStages {
public:
    using Json = nlohmann::ordered_json;
    enum class Script { normal, none, nobank, unauthorized, slow };
    struct Answer {
        int status = 200;
        Json body = Json::object();
        int delayMs = 0;
    };
    struct Caller {
        std::function<bool(const QString& slug)> sees;
        // The learner's school grade text ("3", "R"), empty when unknown.
        std::function<QString(const QString& slug)> schoolGrade;
        // The learner's settled stage rounds, oldest first: each its stage binding ("game",
        // "track", "level", "stage") and the "stars" the rewards service judged; none is empty.
        std::function<std::vector<Json>(const QString& slug)> confirmedRounds;
    };

    explicit DevArcadeStages(Script script = Script::normal) : script_(script) {}
    // "normal", "none", "nobank", "unauthorized" or "slow"; anything else is none of them.
    static std::optional<Script> scriptNamed(const QString& name);

    static bool handles(const QString& method, const QString& path);
    Answer handle(const QString& method, const QString& path, const Json& body,
                  const Caller& caller) const;

    // The item the service issues for a selection, or null for a game it has no content for.
    static Json issuedItem(const Json& selection);
    // The confirmed "stars" and "passed" of a game's track from its settled rounds: each stage
    // keeps its best stars, is passed at 2 stars, and counts only once the stages before it
    // allow it to be played.
    static Json confirmedProgress(const std::string& game, int track,
                                  const std::vector<Json>& rounds);

private:
    Script script_;
};

} // namespace tessaly::devbackend
