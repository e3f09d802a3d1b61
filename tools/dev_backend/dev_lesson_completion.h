#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// A finished lesson's calls: the legacy XP award (refused with 426 "REWARDS_UPGRADE_REQUIRED"
// for a learner on the rewards scheme, as the real service does), the lesson completions, a home
// lesson's completion, and the arcade's lesson reward receipt. What they record
// lives for the run; a repeat of an event, session or assignment is accepted and not applied again.
class LessonCompletions {
public:
    using Json = nlohmann::ordered_json;
    struct Answer {
        int status = 200;
        Json body = Json::object();
    };
    struct Caller {
        // Whether the caller may act for the learner.
        std::function<bool(const QString& slug)> sees;
        // Whether the learner has an account on the rewards service.
        std::function<bool(const QString& slug)> onRewardsScheme;
        // The centre learner of a cloud player id (empty for none).
        std::function<QString(const QString& playerId)> playerStudent;
    };

    static bool handles(const QString& method, const QString& path);
    Answer handle(const QString& method, const QString& path, const Json& body,
                  const Caller& caller);

    // The lessons recorded for a learner, and the home lessons completed.
    int completions(const QString& slug) const { return completions_.value(slug).size(); }
    bool assignmentCompleted(const QString& id) const { return assignments_.contains(id); }

private:
    struct Lesson {
        qint64 xp = 0;
        double accuracy = 0;
        bool allSteps = false;
    };
    QHash<QString, QHash<QString, Lesson>> completions_; // slug -> session -> lesson
    QHash<QString, qint64> xp_;                          // slug -> lesson XP added
    QSet<QString> xpEvents_;
    QHash<QString, Json> assignments_; // id -> result
};

} // namespace tessaly::devbackend
