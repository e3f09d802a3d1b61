#pragma once

#include "app/features/family_missions/zovu_practice_target.h"
#include "app/features/family_missions/zovu_records.h"
#include "app/features/gamification/arcade/platform/models/arcade_practice_launch.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::family {

// Ties a round of an assigned practice to its mission: called once the round's reward session is
// issued and journalled, before play starts; a failure stops the round.
using ZovuRoundIssued = std::function<QCoro::Task<void>(const gamification::IssuedRewardSession&)>;
// Builds what shows under the practice's saved result, as a child of the given view.
using ZovuResultBuilder = std::function<QWidget*(QWidget* context)>;

struct ZovuPracticeLaunchInputs {
    ZovuActivity activity;
    QString missionId;
    qint64 occurrence = 0;
    QString childName;
    bool kidMode = false;
    qint64 stars = 0; // the mission's Raviz bonus
    // Closes the page; also called when the child comes back from the arcade.
    std::function<void()> onExit;
    ZovuRoundIssued onRewardSessionIssued;
    // What shows under the game's result; none for a mission that pays nothing.
    ZovuResultBuilder missionResult;
    // The child's learning plan check before each game launch (Kid Mode); none: no check.
    std::function<QCoro::Task<bool>(QString)> learningActivated;
    QString language; // the page's opening language
};

// The page of a family practice mission: opens the arcade for the child's learner directly on
// the mission's game at its level and language, with the target and the Raviz bonus written
// above the game. Building it checks the activity; an activity the target refuses throws.
class ZovuPracticeLaunch : public QWidget {
    Q_OBJECT
public:
    static inline const QString kArcadeScreen = QStringLiteral("ArcadePlatformScreen");

    explicit ZovuPracticeLaunch(ZovuPracticeLaunchInputs inputs, QWidget* parent = nullptr);

    // The practice page, or, when its activity or its Raviz cannot make one, a page that says
    // why with a "Back" button running onExit.
    static QWidget* build(ZovuPracticeLaunchInputs inputs, QWidget* parent = nullptr);

    const ZovuPracticeTarget& target() const { return target_; }
    const arcade::ArcadePracticeLaunch& launch() const { return launch_; }
    // "family_mission:" + mission id + ":" + occurrence.
    QString practiceSlot() const;
    // The arcade screen's options, the same on every build.
    QVariantMap arcadeOptions() const;
    bool handedOff() const { return handedOff_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> waitForArcade(QPointer<ZovuPracticeLaunch> self,
                                           QCoro::Task<QVariant> closed);
    void handOff();

    ZovuPracticeLaunchInputs inputs_;
    ZovuPracticeTarget target_;
    arcade::ArcadePracticeLaunch launch_;
    bool handedOff_ = false;
};

// The page a mission game shows when it cannot open: the reason and "Back".
class ZovuLaunchProblem : public QWidget {
    Q_OBJECT
public:
    ZovuLaunchProblem(QString message, std::function<void()> onBack, QWidget* parent = nullptr);
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace tessaly::family
