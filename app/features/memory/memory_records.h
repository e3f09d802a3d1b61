#pragma once

#include "app/features/memory/memory_timed_challenge.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace tessaly::memory {

// What a Daroru Vera card shows on its face.
enum class MemoryCardMode { pictures, letters, numbers };

// "pictures", "letters", "numbers": the name saved with a board and in its content version.
QString memoryCardModeName(MemoryCardMode mode);
std::optional<MemoryCardMode> memoryCardModeNamed(const QString& name);

using MemoryTurn = std::pair<int, int>;

// One finished board.
struct MemoryResult {
    int level = 1;
    int pairs = 0;
    int moves = 0;
    int seconds = 0;
    double accuracy = 0; // pairs ÷ moves
    std::optional<int> timedStep;
    QString challengeVersion; // empty for an untimed board
    int phase = 1;
    std::optional<qint64> elapsedMs;
    // Confirmed by the rewards service; 0 for a board played without a reward session.
    qint64 xp = 0;
    qint64 razurUnits = 0;
    bool rewarded = false;
};

// A board in play, as saved when the player leaves or after each turn.
struct MemoryCheckpoint {
    MemoryCardMode mode = MemoryCardMode::pictures;
    int level = 1;
    QString sessionId;
    QList<int> board; // entry i is the face of card i
    int columns = 2;
    int rows = 2;
    QList<MemoryTurn> turns;
    qint64 elapsedMs = 0;
    std::optional<QStringList> symbols;
    std::optional<int> timedStep;
    QString challengeVersion;
    int phase = 1;
    // The issued reward session in its saved form (compact JSON); empty for a practice board.
    QString rewardDocument;

    bool operator==(const MemoryCheckpoint&) const = default;
};

// One player's saved Daroru Vera progress under one key.
struct MemoryProgressSnapshot {
    QMap<QString, MemoryCheckpoint> checkpoints; // by card mode name
    int unlockedLevel = 1;                       // 1 to 20
    QMap<int, int> bestMoves;                    // by level
    int boardsCompleted = 0;
    qint64 totalXp = 0;

    std::optional<MemoryCheckpoint> checkpointFor(MemoryCardMode mode) const;
};

// An issued reward board.
struct IssuedMemoryBoard {
    QString sessionId;
    QList<int> board;
    std::optional<QStringList> symbols;
    std::optional<MemoryTimedChallenge> challenge;
    QString document; // its saved form, for a checkpoint
};

struct MemoryRewardOutcome {
    qint64 xp = 0;
    qint64 razurUnits = 0;
    QString reason;
    std::optional<qint64> elapsedMs;
};

// The reward flow of one player's boards: a board issued by the rewards service, its turns
// journalled before they count, and its settlement.
class MemoryRewards {
public:
    virtual ~MemoryRewards() = default;
    // A new board, or the saved one again (its saved form given).
    virtual QCoro::Task<IssuedMemoryBoard> start(int level, int pairs, MemoryCardMode mode,
                                                 std::optional<QString> challengeVersion,
                                                 QString requestId,
                                                 std::optional<QString> savedDocument) = 0;
    virtual QCoro::Task<void> record(QList<MemoryTurn> turns) = 0;
    virtual QCoro::Task<MemoryRewardOutcome> finish(QList<MemoryTurn> turns) = 0;
};

} // namespace tessaly::memory
