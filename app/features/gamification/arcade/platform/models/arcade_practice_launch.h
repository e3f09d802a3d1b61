#pragma once

#include "app/core/screen_keys.h"

#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QString>
#include <functional>

class QWidget;

namespace tessaly::gamification {
class IssuedRewardSession;
}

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

// An opener of an assigned practice that ties its rounds to something of its own: called once a
// round's reward session is issued and journalled, before play starts; a failure stops the round.
using ArcadeRoundIssued =
    std::function<QCoro::Task<void>(const gamification::IssuedRewardSession&)>;
inline constexpr ui::ScreenArgumentKey<ArcadeRoundIssued> kArcadeRoundIssued{
    "onRewardSessionIssued"};
// Builds what shows under the assigned practice's saved result, given the result view.
using ArcadePracticeResultBuilder = std::function<QWidget*(QWidget* context)>;
inline constexpr ui::ScreenArgumentKey<ArcadePracticeResultBuilder> kArcadePracticeResult{
    "practiceResult"};
// Keeps the word game's saved round of this practice apart from any other practice of the game.
inline const QString kArcadePracticeSlot = QStringLiteral("practiceSlot");

inline size_t qHash(const ArcadePracticeLaunch& p, size_t seed = 0) {
    return qHashMulti(seed, p.gameId(), p.level(), p.language(), p.label());
}

} // namespace tessaly::arcade
