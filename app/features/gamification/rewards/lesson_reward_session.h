#pragma once

#include "app/core/json.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_errors.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::gamification {

// The nine lesson sections a manifest may name, and the five whose answers are evidence.
const QStringList& lessonModules();
const QStringList& assessableLessonModules();
bool isLessonModule(const QString& module);
bool isAssessableLessonModule(const QString& module);
// 1 for "eye_kinetics", 5 for "reading", 2 for the rest.
int lessonSectionWeight(const QString& module);

// What a lesson asks, normalised: sections sorted, defaults filled, keys in their fixed order.
// Fails with RewardFormatError(kLessonNeedsVerification).
Json lessonRewardManifest(const QString& language, qint64 level, const QString& perceptReadingFile,
                          const std::optional<QString>& perceptSpellingAdvFile,
                          const std::optional<QString>& perceptSpellingFile,
                          const QStringList& sections, const QString& story,
                          const std::optional<QString>& ticketGroup);

// The asset a module of the manifest is assessed on ("assets/LEVEL3/KITE.SPL",
// "assets/ticket/GROUPS.CKT#group-2"); empty for a module without one.
QString lessonAssetPath(const Json& manifest, const QString& module);

// The claim's event id: "lesson_" + session id for the whole lesson, else "section_" + the
// SHA-256 of the compact JSON text [session id, section].
QString lessonRewardEventId(const QString& sessionId, const std::optional<QString>& section);

// A lesson reward session that passed verification against the learner's account, with the
// rewards scope key it was obtained under. Immutable.
class LessonRewardSession {
public:
    static inline const QString kLessonNeedsVerification =
        QStringLiteral("This lesson needs assessment verification.");
    static inline const QString kUnverified =
        QStringLiteral("The reward lesson could not be verified.");
    static inline const QString kLessonChanged = QStringLiteral("The assigned lesson changed.");
    static inline const QString kCoverage = QStringLiteral("Missing or unexpected assessment.");
    static inline const QString kInvalidAssessment = QStringLiteral("Invalid issued assessment.");
    static inline const QString kInvalidTicket = QStringLiteral("Invalid saved Ticket selection.");
    static inline const QString kInvalidEstimate =
        QStringLiteral("Invalid local assessment estimate.");
    static inline const QString kLocalPreparation = QStringLiteral("lesson-offline-v1");

    // Verifies an issued (or stored) document; a stored "ownerScope" is never taken from it.
    static LessonRewardSession parse(const Json& document, const RewardAccountSnapshot& account,
                                     const std::optional<QString>& assignmentId,
                                     const Json& expectedManifest, const QString& ownerScope,
                                     const QString& sessionId);

    // The stored form: the document with "ownerScope" as its last key.
    Json toJson() const;
    const Json& document() const { return *document_; }
    const QString& ownerScope() const { return ownerScope_; }

    QString sessionId() const;
    std::optional<QString> assignmentId() const;
    QString policyFingerprint() const;
    const Json& manifest() const;
    QStringList sections() const;
    Json assessments() const;
    std::optional<Json> assessment(const QString& module) const;
    std::optional<Json> spelling() const { return assessment(QStringLiteral("spelling")); }
    bool isLocallyPrepared() const;

private:
    LessonRewardSession(std::shared_ptr<const Json> document, QString ownerScope)
        : document_(std::move(document)), ownerScope_(std::move(ownerScope)) {}
    std::shared_ptr<const Json> document_;
    QString ownerScope_;
};

// A verified finish answer of a section or a whole lesson: the learner's new account and the
// receipt as it came.
class LessonRewardResult {
public:
    static inline const QString kUnverified =
        QStringLiteral("The Lesson reward receipt could not be verified.");

    static LessonRewardResult parse(const Json& response, const RewardAccountSnapshot& current,
                                    const std::optional<QString>& section,
                                    const LessonRewardSession& session, const QString& studentSlug);

    const RewardAccountSnapshot& rewardAccount() const { return rewardAccount_; }
    const Json& receipt() const { return *receipt_; }
    bool replayed() const { return replayed_; }
    qint64 xpAwarded() const;
    qint64 razurAwardedUnits() const;

private:
    LessonRewardResult(RewardAccountSnapshot account, std::shared_ptr<const Json> receipt,
                       bool replayed)
        : rewardAccount_(std::move(account)), receipt_(std::move(receipt)), replayed_(replayed) {}
    RewardAccountSnapshot rewardAccount_;
    std::shared_ptr<const Json> receipt_;
    bool replayed_ = false;
};

} // namespace tessaly::gamification
