#pragma once

#include "app/core/json.h"
#include "app/features/family_core/family_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::gamification {
class RewardAccountStore;
}

namespace tessaly::family {

class ChildLessonLaunch;
class ChildRewardsRepository;

struct ChildLessonPreparationOptions {
    // The lesson's child (the activity's "studentId").
    QString studentId;
    // The scope revision the lesson was opened under.
    int revision = 0;
    // Required: the preparation refuses to be made without it.
    gamification::RewardAccountStore* accounts = nullptr;
    // The options of the child rewards client (a centre learner's); its base path is set.
    FamilyRepositoryOptions repository;

    // Takes the reward account document of the lesson's start answer, when it had one.
    void takeRewardAccount(const ChildLessonLaunch& launch);

private:
    friend struct ChildLessonPreparationWire;
    std::optional<Json> rewardAccount_;
};

// Makes sure the child's reward account is cached for the signed-in owner before the lesson
// hub opens, so the lesson's rewards can be claimed. Every awaited step checks the owner again,
// so a run that outlives a change of the signed-in child stores and shows nothing. A change of
// the scope or of the inputs makes it stale for good.
class ChildLessonPreparation : public QObject {
    Q_OBJECT
public:
    explicit ChildLessonPreparation(ChildLessonPreparationOptions options,
                                    QObject* parent = nullptr);
    ~ChildLessonPreparation() override;

    // Listens to the scope revision and runs the first preparation.
    void start();
    // Other inputs than the ones it prepared for: stale.
    void setInputs(const QString& studentId, int revision);
    // Does nothing unless current and neither ready nor preparing. Never fails.
    QCoro::Task<void> prepare();
    void invalidate();

    bool ready() const { return ready_; }
    bool preparing() const { return preparing_; }
    bool stale() const { return stale_; }
    // Not stale, the session settled and the scope revision the lesson was opened under.
    bool current() const;
    const QString& studentId() const { return options_.studentId; }

    static inline const QString kChildRequired = QStringLiteral("A signed-in child is required.");
    static inline const QString kSessionChanged = QStringLiteral("The child session changed.");
    static inline const QString kKnownFence =
        QStringLiteral("A known reward fence cannot become a legacy lesson.");
    static inline const QString kCacheUnavailable =
        QStringLiteral("The child reward cache is unavailable.");

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> run(QPointer<ChildLessonPreparation> self);
    static QCoro::Task<void> steps(QPointer<ChildLessonPreparation> self, int g);
    static QCoro::Task<void> checkOwner(QPointer<ChildLessonPreparation> self, QString key, int g);
    gamification::RewardAccountStore& accounts() const;
    ChildRewardsRepository& api();
    void closeApi();

    ChildLessonPreparationOptions options_;
    std::unique_ptr<ChildRewardsRepository> api_;
    std::optional<QString> owner_;
    int generation_ = 0;
    bool ready_ = false;
    bool preparing_ = false;
    bool stale_ = false;
    bool started_ = false;
};

} // namespace tessaly::family
