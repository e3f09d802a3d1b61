/*
 * Builds the paths of the learning requests: three functions give a learner's base path for the
 * parent, child and staff clients, and the rest extend such a path, apart from the fixed upload
 * path.
 */
#include "app/features/family_core/learning_paths.h"

#include "app/api/path_segment.h"

namespace tessaly::family {

QString learningParentPath(const QString& familyId, const QString& playerId) {
    // With the ids "f1" and "p2" this gives "/f1/players/p2/learning".
    return u'/' + api::pathSegment(familyId) + QStringLiteral("/players/") +
           api::pathSegment(playerId) + QStringLiteral("/learning");
}

QString learningChildPath() {
    return QStringLiteral("/learning");
}

QString learningStaffPath(const QString& slug) {
    return QStringLiteral("/students/") + api::pathSegment(slug) + QStringLiteral("/learning");
}

QString learningResultsPath(const QString& learningPath) {
    // The suffix is appended as it stands, so the path must already be encoded and end without a
    // slash.
    return learningPath + QStringLiteral("/results");
}

QString learningLeaderboardPath(const QString& learningPath) {
    return learningPath + QStringLiteral("/leaderboard");
}

QString learningCommandsPath(const QString& learningPath) {
    return learningPath + QStringLiteral("/commands");
}

QString learningWorkspacePath(const QString& learningPath) {
    return learningPath + QStringLiteral("/workspace");
}

QString learningUploadPath() {
    return QStringLiteral("/learning/results");
}

} // namespace tessaly::family
