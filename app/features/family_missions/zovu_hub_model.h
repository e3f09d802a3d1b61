#pragma once

#include "app/core/screen_keys.h"
#include "app/features/family_core/child_arcade_preparation.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_missions/zovu_attempt_recovery.h"
#include "app/features/family_missions/zovu_mission_copy.h"
#include "app/features/family_missions/zovu_mission_presentation.h"
#include "app/features/family_missions/zovu_records.h"
#include "app/features/family_presentation/family_records.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/notifications/push_inbox_binding.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// The hub's tab names, as callers pass them and `go` takes them.
namespace zovu_tab {
inline const QString kHome = QStringLiteral("Home");
inline const QString kMissions = QStringLiteral("Missions");
inline const QString kRewards = QStringLiteral("Rewards");
inline const QString kMore = QStringLiteral("More");
inline const QString kZovu = QStringLiteral("Zovu");
inline const QString kCreate = QStringLiteral("Create");
inline const QString kPlay = QStringLiteral("Play");
inline const QString kDo = QStringLiteral("Do");
inline const QString kMe = QStringLiteral("Me");
inline const QString kWorlds = QStringLiteral("Worlds");
inline const QString kSchedule = QStringLiteral("Schedule");
} // namespace zovu_tab

// The missions list's filters.
namespace zovu_filter {
inline const QString kRunning = QStringLiteral("Running");
inline const QString kIncomplete = QStringLiteral("Incomplete");
inline const QString kCompleted = QStringLiteral("Completed");
} // namespace zovu_filter

using ZovuPlayAction = std::function<void(QString game, QString level, QString language)>;

// What the opener of a hub gives it, fixed for the hub's life: a new player or family comes
// with a new hub.
struct ZovuHubArguments {
    std::optional<QString> familyId; // none in Kid Mode
    QString playerId;
    QString playerName;
    QString initialTab = zovu_tab::kHome;
    int schoolGrade = 0;
    std::optional<QString> initialAction; // "messages" or "progress"
    std::optional<QString> missionGame;
    std::optional<QString> arcadeId;
    std::optional<arcade::DodarAderur> dodarAderur;
    std::optional<qint64> xp; // none: the total is not known
    std::optional<qint64> razurBalanceUnits;
    bool canLinkPlayers = false;
    bool allowPlayOnThisPhone = false;
    bool kidMode = false;
    bool startMission = false;
    bool focused = false;
    // The child's current centre lesson as the lesson card takes it; the hub gives the card its
    // open action, its flags and the centre world's provider.
    std::optional<HomeLessonCardInput> homeLesson;
    bool homeLessonStale = false;
    bool homeLessonOpening = false;
    std::optional<LearningWorld> centreWorld;
    bool learningFromCentre = false;
    // The child's home's learning object, for the shelf when the Zovu home carries none.
    std::optional<LearningHomeObject> learning;
    // None: a new client on "/player" in Kid Mode and "/families" otherwise.
    std::shared_ptr<FamilyRepository> repository;
    // The family's players as the opener has them; none: the hub loads them.
    std::optional<QList<FamilyPlayer>> players;
    std::function<QCoro::Task<void>()> onOpenArcade;
    std::function<QCoro::Task<void>()> onOpenHomeLesson;
    std::function<void()> onOpenStore;
    std::function<QCoro::Task<void>(QString assignmentId)> onOpenAssignedLesson;
    std::function<void()> onOpenPacks;
    std::function<void()> onOpenChecks;
    std::function<void()> onOpenLeaderboard;
    ZovuPlayAction onPlaySavedPick;
    ZovuPlayAction onPlayAssigned;
    ZovuPlayAction onPlayAtLevel;
    std::function<void(QString kind, QString id)> onOpenLearningItem;
    std::function<void()> onManageFamily;
    std::function<void()> onSignOut;
    std::function<void()> onParentMode;
    std::function<void()> onOpenFamily;
    std::function<void()> onOpenStuff;
};

inline constexpr ui::ScreenArgumentKey<ZovuHubArguments> kZovuHubArguments{"zovuHubArguments"};

// What the hub needs of the run besides its arguments: the attempt journal's collaborators.
struct ZovuHubServices {
    ZovuAttemptRecovery::Sources recovery;
    // The sign-in scope the child's centre assignments are kept under; none: the current one.
    std::function<QCoro::Task<std::optional<QString>>()> scope;
    // The device's push taps a child's hub opens calendar reminders from, and the sync scope a
    // tap must belong to; without both the hub opens no taps.
    std::shared_ptr<notifications::PushTapSource> pushTaps;
    std::function<std::optional<QString>()> currentSyncScope;
    // What a mission game's reward preparation reads and waits on; empty: the process's own.
    ChildArcadePreparationDeps arcadePreparation;
};

inline constexpr ui::ScreenServiceKey<ZovuHubServices> kZovuHubServices{"zovuHub"};

// The English title of the app bar; the page passes it through the family copy.
QString zovuHubTitle(bool kidMode, bool focused, const QString& tab);

ZovuMissionGroup zovuFilterGroup(const QString& filter);
// The home's missions and then its pending reviews, once per id and occurrence, in the group
// the filter selects, in the order met.
QList<ZovuMission> zovuListedMissions(const ZovuHome& home, const QString& filter);
// The English status word of a mission.
QString zovuMissionStatusWord(const ZovuMission& mission, bool childView);
// "", " · daily" or " · every n days".
QString zovuRepeatSuffix(const ZovuMission& mission);
// The Raviz attached to every open ("ACTIVE" or "PENDING") mission; amounts below 0 count
// as 0 and the sum stops at the largest qint64.
qint64 zovuOpenMissionTotal(const ZovuHome& home);
QList<ZovuRedemption> zovuPendingRedemptions(const ZovuHome& home);
QString zovuRedemptionStatusText(const QString& status);
// The amount line of a moment's first "earned" entry: "−20 Raviz", "+4 Raviz"; none without.
std::optional<QString> zovuHistoryAmount(const ZovuHistoryMoment& moment);
// The local completion (else approval) time as "2025-03-01 · 14:05".
std::optional<QString> zovuCompletionMoment(const ZovuMission& mission);
// The deadline in the same form, on the clock of the home's time zone (the family's default
// one when the home names none or one this device does not know); a deadline that is no
// ISO-8601 time is shown as the home gives it.
std::optional<QString> zovuDueMoment(const ZovuMission& mission,
                                     const std::optional<QString>& timeZone);
// A mission occurrence as the home lists it (its missions, then its reviews); none when the
// home lists no such occurrence.
std::optional<ZovuMission> zovuListedMission(const std::optional<ZovuHome>& home, const QString& id,
                                             qint64 occurrence);
// The mission as the home lists it now, else the item itself.
ZovuMission zovuCurrentMission(const std::optional<ZovuHome>& home, const ZovuMission& item);
// The mission's wording in English or Afrikaans.
ZovuMissionCopy zovuMissionCopyOf(const ZovuMission& mission, bool afrikaans);

// The word game is suggested under its planner id.
QString zovuSuggestedGame(const QString& game);

// The action controls of a mission, in the order they are shown.
enum class ZovuMissionControl { start, finished, kidModeNote, approve, notYet, check, cancel };
QList<ZovuMissionControl> zovuMissionControls(const ZovuMission& mission, bool childView,
                                              bool detail);

// The filter the missions list moves to after an acknowledged command, or none: an accepted
// "mission_done" that left the mission waiting goes to "Incomplete", an approving review to
// "Completed". The home's row of the mission wins over the answer's item.
std::optional<QString> zovuFilterAfter(const ZovuCommand& command,
                                       const std::optional<ZovuCommandAnswer>& answer,
                                       const std::optional<ZovuHome>& home);
// The Raviz to celebrate after an accepted command, or none.
std::optional<int> zovuAwardToCelebrate(const ZovuCommand& command,
                                        const ZovuCommandAnswer& answer);
// The approved mission a verification answered with, or none.
std::optional<ZovuMission> zovuVerifiedMission(const ZovuCommand& command,
                                               const std::optional<ZovuCommandAnswer>& answer);

// What the team shop's form starts from when a reward is copied into it.
struct ZovuRewardCopy {
    QString title;
    QString description;
    std::optional<qint64> price;
    QString visualId;
};
// "reward_ice_cream" for a reward without a picture.
ZovuRewardCopy zovuRewardCopy(const ZovuReward& reward);

} // namespace tessaly::family
