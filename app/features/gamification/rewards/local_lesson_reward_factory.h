#pragma once

#include "app/core/json.h"
#include "app/features/gamification/rewards/lesson_reward_session.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QRandomGenerator;

namespace tessaly::gamification {

// The bytes of a built-in asset by its key ("assets/LEVEL1/KITE.SPL"); none when there is none.
using LessonAssetReader = std::function<QCoro::Task<std::optional<QByteArray>>(QString key)>;

// Reads keys below the bundle folder's "assets" tree; a key that is not a clean relative path
// below "assets/" (the manifest's story name is part of it) reads as missing.
LessonAssetReader bundleAssetReader(QString bundleFolder);

// The XP and Razur units a section is expected to earn. Immutable.
struct PendingLessonEstimate {
    qint64 xp = 0;
    qint64 razurUnits = 0;
    static const PendingLessonEstimate zero;
    bool operator==(const PendingLessonEstimate&) const = default;
};

// The device estimate of an unsettled section of a locally prepared session, under the lesson
// reward policy of this build; (0, 0) for anything it cannot estimate. Never fails.
PendingLessonEstimate estimatePendingLessonData(const Json& session, const QString& module,
                                                const QStringList& answers);
PendingLessonEstimate estimatePendingLessonSection(const LessonRewardSession& session,
                                                   const QString& module,
                                                   const QStringList& answers);
// The build's lesson reward policy fingerprint, which gates the estimate.
QString lessonRewardPolicyFingerprint();

// Prepares lesson reward sessions on the device from the built-in assets, valid for 24 hours.
class LocalLessonRewardFactory {
public:
    static inline const QString kInvalidTicketGroups = QStringLiteral("Invalid Ticket groups.");
    static inline const QString kInvalidWord = QStringLiteral("Invalid assessment word.");
    static inline const QString kInvalidLength = QStringLiteral("Invalid assessment length.");

    // `random` draws the ticket letters of group 6 (the system's secure generator in the
    // product); `now` reads the clock once per preparation.
    LocalLessonRewardFactory(LessonAssetReader assets, QRandomGenerator* random,
                             std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc);

    // The verified session; a module whose assessment cannot be built is listed as unavailable.
    QCoro::Task<LessonRewardSession> prepare(RewardAccountSnapshot account,
                                             std::optional<QString> assignmentId, Json manifest,
                                             QString ownerScope, QString sessionId) const;

private:
    struct Built {
        Json entry;
        Json answers;
    };
    QCoro::Task<Built> build(QString module, Json manifest) const;

    LessonAssetReader assets_;
    QRandomGenerator* random_;
    std::function<QDateTime()> now_;
};

} // namespace tessaly::gamification
