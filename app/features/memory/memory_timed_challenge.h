#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/memory/memory_timed_rules.h"

#include <QList>
#include <QSet>
#include <QString>
#include <utility>

namespace tessaly::memory {

// A value outside what the Memory rules accept.
class MemoryArgumentError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// A saved turn list that cannot be played on its board.
class MemoryHistoryError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// A timed Daroru Vera challenge: a rules version, a step 1 to 25 and a phase 1 to 3, with the
// board and times of the shared table.
class MemoryTimedChallenge {
public:
    // Fails with MemoryArgumentError for an unsupported version, step or phase.
    MemoryTimedChallenge(QString version, int step, int phase = 1);
    // The challenge of step (track - 1) * 5 + level; "Invalid Memory difficulty track" unless
    // both are 1 to 5.
    static MemoryTimedChallenge forTrack(int track, int level, const QString& version,
                                         int phase = 1);
    static bool supports(const QString& version);

    const QString& version() const { return version_; }
    int step() const { return row_->step; }
    int phase() const { return phase_; }
    bool growsByPhase() const { return row_->version == 3; }
    int rows() const { return row_->rows; }
    int columns() const { return row_->columns; }
    int pairs() const { return row_->rows * row_->columns / 2; }
    int memoryLevel() const { return row_->memoryLevel; }
    int previewMs() const { return row_->previewMs; }
    int targetMs() const { return row_->targetMs; }
    int masterMs() const { return row_->masterMs; }
    QString policyFingerprint() const;
    Json toJson() const;
    // 0 to 3; MemoryArgumentError "Invalid completed challenge" for fewer moves than pairs or a
    // negative time.
    int stars(qint64 moves, qint64 elapsedMs) const;

private:
    QString version_;
    int phase_;
    const memory_rules::TimedBoardRow* row_;
};

// Saved turns replayed on a board (entry i is the face of card i).
class MemoryMoveHistory {
public:
    // Each turn must be exactly two card indexes ("Invalid saved move."); a turn whose cards are
    // the same, off the board or already matched fails with "Invalid saved board history.".
    MemoryMoveHistory(const QList<int>& board, const Json& turns);

    const QList<std::pair<int, int>>& turns() const { return turns_; }
    const QSet<int>& matched() const { return matched_; }
    bool complete() const { return matched_.size() == boardSize_; }
    // The accepted turns as a JSON list of two-index lists.
    Json turnsJson() const;

private:
    QList<std::pair<int, int>> turns_;
    QSet<int> matched_;
    int boardSize_ = 0;
};

} // namespace tessaly::memory
