#pragma once

#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tessaly::devbackend {

// Centre-assigned arcade practice, "learning-assignments-v1", on its three paths: the parent's
// "/v1/families/<family>/players/<player>/learning/assignments-v1", the child's own
// "/v1/player/learning/assignments-v1" and the staff's
// "/v1/app/arcade/students/<slug>/learning/assignments-v1", each with "/<id>/results" below it.
// Staff who see the learner create and cancel; a repeated requestId gets its first answer again.
// Kept for the run. Kiran starts with one open assignment and one completed one.
class DevLearningAssignments {
public:
    using Json = nlohmann::ordered_json;

    enum class Who { family, child, staff };

    struct Target {
        Who who = Who::family;
        QString familyId;  // the parent's path only
        QString learner;   // the player id, or the staff's slug (the same for the demo learners)
        QString resultsOf; // the assignment id of a results path
    };
    static std::optional<Target> target(const QString& path);

    struct Answer {
        int status = 200;
        Json body;
    };

    DevLearningAssignments();

    // `learner` as resolved by the caller (the child's own player id on the child's path);
    // `canAssign`: the caller is centre staff who see the learner.
    Answer handle(const QString& method, const Target& target, const QString& learner,
                  const Json& body, bool canAssign);

    // A completed round the child's device uploaded: it counts for the learner's open
    // assignments of that game, level and language made before it.
    void countRound(const QString& learner, const QString& gameId, int difficulty,
                    const QString& language, const QString& completedAt);

    // The activities staff may assign.
    static Json activities();

private:
    struct Learner {
        std::vector<Json> items;               // newest first
        std::map<std::string, Answer> answers; // by requestId
    };
    Answer read(const Learner& l, bool canAssign) const;
    Answer command(Learner& l, const Json& body);

    std::map<QString, Learner> learners_;
    int next_ = 1;
};

} // namespace tessaly::devbackend
