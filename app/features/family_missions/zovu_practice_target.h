#pragma once

#include "app/core/errors.h"
#include "app/features/family_missions/zovu_records.h"
#include "app/features/gamification/arcade/platform/models/arcade_practice_launch.h"

#include <QString>
#include <optional>

namespace tessaly::family {

// A practice activity the target cannot be made from; its message is for the user.
class ZovuPracticeFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The checked game target of a family practice mission: which learner plays which game, at
// which level and in which language, and the accuracy it asks for. Made only from a mission's
// activity, so a target that exists can always be opened by the arcade.
class ZovuPracticeTarget {
public:
    static inline const QString kUnavailable =
        QStringLiteral("This Family learning activity is unavailable.");
    static inline const QString kNoProducer =
        QStringLiteral("This game has no verified Zovu mission producer.");
    static constexpr int kMaxStudentIdLength = 200;
    static constexpr int kRoundQuestions = 8;

    // Throws ZovuPracticeFormatError with kUnavailable or kNoProducer, or the arcade's
    // ArcadeFormatError when the arcade cannot open the game at that level and language.
    static ZovuPracticeTarget fromActivity(const ZovuActivity& activity);
    // Whether `game` is one of the games whose rounds the family missions can confirm.
    static bool journalledGame(const QString& game);

    const QString& studentId() const { return studentId_; }
    const std::optional<QString>& centreId() const { return centreId_; }
    const QString& game() const { return game_; }
    const QString& language() const { return language_; }
    int band() const { return band_; }
    int minimumAccuracyPercent() const { return minimumAccuracyPercent_; }

    bool isQuandra() const { return game_ == u"quandra"; }
    // The arcade's own id of the game ("hangman" for the word game).
    QString localGameId() const;
    QString targetLabel() const;
    // The assigned practice with this target's label and a Raviz bonus of `stars`; an
    // ArcadeArgumentError naming "stars" below 0.
    arcade::ArcadePracticeLaunch launch(qint64 stars) const;

private:
    ZovuPracticeTarget() = default;

    QString studentId_;
    std::optional<QString> centreId_;
    QString game_;
    QString language_;
    int band_ = 0;
    int minimumAccuracyPercent_ = 0;
};

} // namespace tessaly::family
