#pragma once

#include <QString>

// Where a learner's learning requests go, below the base path of the family client that sends
// them: "/families" for a parent, "/player" for the child's own device, "/app/arcade" for staff.
namespace tessaly::family {

inline const QString kLearningVersion = QStringLiteral("arcade-learning-v1");

// "/<family>/players/<player>/learning"; each id one encoded path segment, so a hostile id
// cannot reach another route (api::pathSegment refuses an empty, "." or ".." id before any
// request).
QString learningParentPath(const QString& familyId, const QString& playerId);
// "/learning" on the child's "/player" client.
QString learningChildPath();
// "/students/<slug>/learning" on a client over "/app/arcade".
QString learningStaffPath(const QString& slug);

QString learningResultsPath(const QString& learningPath);
QString learningLeaderboardPath(const QString& learningPath);
QString learningCommandsPath(const QString& learningPath);
QString learningWorkspacePath(const QString& learningPath);
// The child's upload of the journal's pending observations.
QString learningUploadPath();

} // namespace tessaly::family
