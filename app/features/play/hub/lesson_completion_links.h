#pragma once

#include "app/cloud/firestore_value.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::db {
class DBHelper;
}
namespace tessaly::sync {
class NodeSyncService;
}
namespace tessaly::app::cloud {
class DocumentStore;
}

namespace tessaly::play {

// What a lesson's completion writes to and asks: the local database, the outbox, the cloud
// document store, the rewards account cache, the arcade's lesson reward, the signed-in session
// and the story lists of a level. The composition root hands in the product's.
struct LessonCompletionLinks {
    db::DBHelper* database = nullptr;
    sync::NodeSyncService* outbox = nullptr;
    // None when the cloud is not set up on this device: the XP mirror logs and skips.
    std::shared_ptr<app::cloud::DocumentStore> documents;
    // True when the learner is on the rewards scheme on this device.
    std::function<QCoro::Task<bool>(QString slug)> rewardsBlocked;
    // The server's receipt of a lesson's reward, or none.
    std::function<QCoro::Task<std::optional<QVariantMap>>(QString slug, QString sessionId)>
        lessonReward;
    // The signed-in session; none when nobody is.
    std::function<std::optional<AppSession>()> session;
    // The centre's own stories of a language and level, newest first.
    std::function<QCoro::Task<QList<stories::CentreStoryMeta>>(QString franchiseId,
                                                               QString language, QString level)>
        centreStories;
    // Every key of the application's asset bundle.
    std::function<QCoro::Task<QStringList>()> assetKeys;
};

// One lesson's XP copied to the learner's cloud progress: what the mirror writes.
struct LessonXpMirror {
    QString slug;
    QString sessionId;
    qint64 xp = 0;
    double accuracy = 0;
    std::optional<double> previousAccuracy;
};

// In one transaction: when the session's award document is missing, writes it and raises the
// learner's progress totals by the XP (both merged, with server times). Failures reach the
// caller.
QCoro::Task<void> mirrorLessonXp(app::cloud::DocumentStore& documents, LessonXpMirror mirror);

// A previous total as the mirror reads it: integers as they are, reals rounded, text parsed,
// anything else 0.
qint64 mirroredTotal(const app::cloud::FieldValue& value);

} // namespace tessaly::play
