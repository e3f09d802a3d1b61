#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace tessaly::app::cloud {
class DocumentStore;
}
namespace tessaly::sync {
class NodeSyncService;
}

namespace tessaly::arcade {

// Where a newly booked arcade award goes next; each step is started without waiting and none
// may fail the award. All three are required.
struct ArcadeXpLinks {
    // Asks the arcade cloud to sync the player.
    std::function<void(QString slug)> syncPlayer;
    // Queues the award for the gateway (an unbound school learner's XP_ADD row).
    std::function<QCoro::Task<void>(QString gameId, Json metrics, QString eventId, QString slug,
                                    qint64 xp)>
        queueXpEvent;
    // Copies the award into the learner's cloud progress; never fails.
    std::function<QCoro::Task<void>(QString eventId, QString gameId, Json metrics, QString slug,
                                    qint64 xp)>
        mirror;
};

// Arcade awards for the gateway: the XP_ADD operation of the application outbox.
class ArcadeSyncQueue {
public:
    // {studentSlug, xp, reason "arcade_<game>", sessionId, metrics (only when not empty)}.
    static Json xpEventPayload(const QString& gameId, const Json& metrics, const QString& eventId,
                               const QString& slug, qint64 xp);
    // Hands the operation to the outbox; a blank slug or the guest queues nothing.
    static QCoro::Task<void> enqueueXpEvent(sync::NodeSyncService& outbox, QString gameId,
                                            Json metrics, QString eventId, QString slug, qint64 xp);
};

// Copies one award into student_progress/<slug>/game_awards/<event> and the learner's progress
// document, once: a document that exists already changes nothing. Nothing for a zero award or
// a learner on the rewards account (`blocked`); a failure is logged, never thrown.
QCoro::Task<void> mirrorArcadeXpToCloud(std::shared_ptr<app::cloud::DocumentStore> documents,
                                        std::function<QCoro::Task<bool>(QString slug)> blocked,
                                        QString eventId, QString gameId, Json metrics, QString slug,
                                        qint64 xp);

// The links of the running application: the process-wide arcade cloud syncs the player; the
// XP_ADD rows go through the process-wide outbox; without a document store nothing is mirrored.
ArcadeXpLinks applicationArcadeXpLinks(std::shared_ptr<app::cloud::DocumentStore> documents);

} // namespace tessaly::arcade
