#pragma once

#include "app/features/memory/memory_records.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace tessaly::memory {

// The play of one Daroru Vera board: two cards turned make a turn, a pair found stays open, two
// different faces stay up until they are hidden again (by the view, or by the next flip), and
// the play time runs only while the board is active and not done.
class MemoryBoard : public QObject {
    Q_OBJECT
public:
    enum class Flip { refused, first, matched, missed };

    // `faces` must hold every face 0 .. pairs - 1 exactly twice on columns × rows cards
    // (MemoryArgumentError "Invalid Memory board." otherwise). `clock` answers monotonic
    // milliseconds; a default one uses a steady timer.
    MemoryBoard(QList<int> faces, int columns, int rows, std::function<qint64()> clock = {},
                QObject* parent = nullptr);

    // Replays saved turns (MemoryHistoryError "Invalid saved board history." for a turn that
    // cannot be played) and takes the saved play time.
    void restore(const QList<MemoryTurn>& turns, qint64 elapsedMs);

    Flip flip(int card);
    // Turns the two cards of a missed turn face down again.
    void hideMissed();
    // While a preview shows every face, cards cannot be turned and the clock stands.
    void setPreview(bool on);
    void setActive(bool active);

    const QList<int>& faces() const { return faces_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int pairs() const { return int(faces_.size() / 2); }
    int moves() const { return int(turns_.size()); }
    int pairsFound() const { return int(matched_.size() / 2); }
    bool complete() const { return matched_.size() == faces_.size(); }
    bool preview() const { return preview_; }
    bool matched(int card) const { return matched_.contains(card); }
    // Face up: matched, turned in this turn, or shown by the preview.
    bool faceUp(int card) const;
    // The cards of the turn in progress or of the missed turn still showing.
    const QList<int>& open() const { return open_; }
    const QList<MemoryTurn>& turns() const { return turns_; }
    qint64 elapsedMs() const;

Q_SIGNALS:
    void changed();
    void completed();

private:
    void runClock();

    QList<int> faces_;
    int columns_;
    int rows_;
    std::function<qint64()> clock_;
    QSet<int> matched_;
    QList<int> open_;
    bool missShowing_ = false;
    QList<MemoryTurn> turns_;
    bool preview_ = false;
    bool active_ = true;
    qint64 elapsedBefore_ = 0;
    std::optional<qint64> runningSince_;
};

// A freshly dealt board of the pairs, in an order drawn by `draw` (an index below its bound).
QList<int> dealMemoryBoard(int pairs, const std::function<int(int bound)>& draw);

} // namespace tessaly::memory
