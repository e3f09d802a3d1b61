/*
 * Plays a find-the-pairs game on a grid of cards and times it. flip opens up to two cards, records
 * them as a turn and either marks them matched or leaves the miss showing; restore replays
 * recorded turns to rebuild the matched set. After a change to preview, activity or matches
 * runClock must run, since it starts and stops the timing.
 */
#include "app/features/memory/memory_board.h"

#include <QElapsedTimer>
#include <algorithm>
#include <memory>

namespace tessaly::memory {

namespace {

bool validFaces(const QList<int>& faces, int columns, int rows) {
    if (columns < 1 || rows < 1 || faces.isEmpty() || faces.size() != columns * rows ||
        faces.size() % 2 != 0)
        return false;
    // Faces must be 0 to pairs - 1, each twice. Six cards allow 0, 1 and 2; a 3 is refused before
    // it could index past counts.
    const int pairs = int(faces.size() / 2);
    QList<int> counts(pairs, 0);
    for (int f : faces) {
        if (f < 0 || f >= pairs)
            return false;
        ++counts[f];
    }
    return std::all_of(counts.begin(), counts.end(), [](int c) { return c == 2; });
}

} // namespace

MemoryBoard::MemoryBoard(QList<int> faces, int columns, int rows, std::function<qint64()> clock,
                         QObject* parent)
    : QObject(parent), faces_(std::move(faces)), columns_(columns), rows_(rows),
      clock_(std::move(clock)) {
    if (!validFaces(faces_, columns_, rows_))
        throw MemoryArgumentError(QStringLiteral("Invalid Memory board."));
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_ = [timer] { return timer->elapsed(); };
    }
    runClock();
}

void MemoryBoard::restore(const QList<MemoryTurn>& turns, qint64 elapsedMs) {
    // Filled apart from matched_, so a bad turn throws with the board unchanged.
    QSet<int> matched;
    for (const MemoryTurn& t : turns) {
        const bool onBoard =
            t.first >= 0 && t.first < faces_.size() && t.second >= 0 && t.second < faces_.size();
        if (!onBoard || t.first == t.second || matched.contains(t.first) ||
            matched.contains(t.second))
            throw MemoryHistoryError(QStringLiteral("Invalid saved board history."));
        if (faces_[t.first] == faces_[t.second])
            matched.unite({t.first, t.second});
    }
    matched_ = matched;
    turns_ = turns;
    open_.clear();
    missShowing_ = false;
    elapsedBefore_ = std::max<qint64>(0, elapsedMs);
    // Dropping the old start lets runClock begin a new stretch on top of the restored time.
    runningSince_.reset();
    runClock();
    emit changed();
}

bool MemoryBoard::faceUp(int card) const {
    return preview_ || matched_.contains(card) || open_.contains(card);
}

MemoryBoard::Flip MemoryBoard::flip(int card) {
    if (preview_ || !active_ || complete() || card < 0 || card >= faces_.size() ||
        matched_.contains(card))
        return Flip::refused;
    // Hidden before the open_ test below, so a card of the missed pair can be flipped again at
    // once.
    if (missShowing_)
        hideMissed();
    if (open_.contains(card))
        return Flip::refused;
    open_.append(card);
    if (open_.size() == 1) {
        emit changed();
        return Flip::first;
    }
    const int a = open_[0];
    const int b = open_[1];
    turns_.append({a, b});
    Flip outcome = Flip::missed;
    if (faces_[a] == faces_[b]) {
        matched_.unite({a, b});
        open_.clear();
        outcome = Flip::matched;
    } else {
        missShowing_ = true;
    }
    // After the last match this stops the clock before listeners hear of the change.
    runClock();
    emit changed();
    if (complete())
        emit completed();
    return outcome;
}

void MemoryBoard::hideMissed() {
    if (!missShowing_)
        return;
    missShowing_ = false;
    open_.clear();
    emit changed();
}

void MemoryBoard::setPreview(bool on) {
    if (preview_ == on)
        return;
    preview_ = on;
    runClock();
    emit changed();
}

void MemoryBoard::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    runClock();
}

qint64 MemoryBoard::elapsedMs() const {
    return elapsedBefore_ + (runningSince_ ? std::max<qint64>(0, clock_() - *runningSince_) : 0);
}

void MemoryBoard::runClock() {
    const bool run = active_ && !preview_ && !complete();
    if (run && !runningSince_)
        runningSince_ = clock_();
    if (!run && runningSince_) {
        // Read while runningSince_ is still set, or the current stretch would be lost.
        elapsedBefore_ = elapsedMs();
        runningSince_.reset();
    }
}

QList<int> dealMemoryBoard(int pairs, const std::function<int(int bound)>& draw) {
    QList<int> board;
    for (int i = 0; i < pairs; ++i)
        board << i << i;
    // Fisher-Yates from the end: at i = 6, draw(6) must give 0 to 5, and the chosen card settles
    // at position 5.
    for (qsizetype i = board.size(); i > 1; --i)
        board.swapItemsAt(i - 1, draw(int(i)));
    return board;
}

} // namespace tessaly::memory
