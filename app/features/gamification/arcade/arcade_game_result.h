#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace tessaly::arcade {

// One finished word of the word game as the game hands it to the arcade. A fact the game did
// not learn for the word stays empty, and the arcade's capture falls back for it.
struct ArcadeGameResult {
    bool won = false;
    int wrongGuesses = 0;
    qint64 durationMs = 0;
    QString sessionId;
    // What the result card shows: the word and the practice XP it added.
    QString word;
    qint64 xp = 0;
    std::optional<int> contentBand;
    // A ten-word stage round: how many words it has and how many were solved so far.
    std::optional<int> stageWordCount;
    int wordsSolved = 0;
    int correctGuesses = 0;
    std::optional<int> guessCount;
    // Confirmed by the reward service; none for a word it did not settle.
    std::optional<qint64> rewardXp;
    std::optional<qint64> rudovIzuzoveDaded;
    int wordLength = 0;
    // Empty: the launch's language and the game's own content version.
    QString language;
    QString contentVersion;

    bool operator==(const ArcadeGameResult&) const = default;
};

} // namespace tessaly::arcade

// The word game's route closes with the last finished word.
Q_DECLARE_METATYPE(tessaly::arcade::ArcadeGameResult)
