#pragma once

#include "app/core/screen_keys.h"
#include "app/features/gamification/rounds/issued_reward_session.h"

#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace tessaly::arcade {

// A practice another feature asks the hub to open directly: one game at one step, in one
// language, with the line shown above the game ("Your game").
class ArcadePracticeLaunch {
public:
    static const QString kUnavailable; // "This assigned Arcade activity is unavailable."

    // ArcadeFormatError kUnavailable unless the game is in the catalogue, playable and no check,
    // the language is "en" or "af" and the level is one of the game's practice steps.
    ArcadePracticeLaunch(int level, QString gameId, QString label, QString language);

    const QString& gameId() const { return gameId_; }
    int level() const { return level_; }
    const QString& language() const { return language_; }
    const QString& label() const { return label_; }

    bool operator==(const ArcadePracticeLaunch&) const = default;

private:
    QString gameId_;
    int level_;
    QString language_;
    QString label_;
};

// The practice an opener hands the hub in its options.
inline constexpr ui::ScreenArgumentKey<ArcadePracticeLaunch> kArcadeInitialPractice{
    "initialPractice"};

// Builds what an assigned practice shows under its result (a family mission's completion panel).
using ArcadeCompletionPanel = std::function<QWidget*()>;
inline constexpr ui::ScreenArgumentKey<ArcadeCompletionPanel> kArcadeCompletionPanel{
    "completionPanel"};

// Told of each round's reward session once it is issued and journalled, before play starts; a
// failure fails the round's reward start.
using ArcadeRewardSessionIssued =
    std::function<QCoro::Task<void>(std::shared_ptr<const gamification::IssuedRewardSession>)>;
inline constexpr ui::ScreenArgumentKey<ArcadeRewardSessionIssued> kArcadeRewardSessionIssued{
    "onRewardSessionIssued"};
// Keeps the word game's saved round of this practice apart from any other practice of the game.
inline const QString kArcadePracticeSlot = QStringLiteral("practiceSlot");

inline size_t qHash(const ArcadePracticeLaunch& p, size_t seed = 0) {
    return qHashMulti(seed, p.gameId(), p.level(), p.language(), p.label());
}

} // namespace tessaly::arcade
