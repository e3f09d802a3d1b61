/*
 * Checks timed challenges against the shared rules table and replays saved turns on a board. A
 * challenge finds its row once, in the constructor, and its sizes, times, JSON and stars are then
 * read through that pointer into a constant table, so copies stay valid. A history takes turns in
 * order, checks each against the pairs found before it, and throws at the first bad one.
 */
#include "app/features/memory/memory_timed_challenge.h"

namespace tessaly::memory {

MemoryTimedChallenge::MemoryTimedChallenge(QString version, int step, int phase)
    : version_(std::move(version)), phase_(phase), row_(nullptr) {
    const int number = memory_rules::timedVersionNumber(version_);
    // The phase must be 1 to 3 even for versions 1 and 2, whose row lookup ignores it.
    if (number == 0 || step < 1 || step > 25 || phase < 1 || phase > 3)
        throw MemoryArgumentError(QStringLiteral("Invalid timed Memory challenge"));
    row_ = memory_rules::timedBoard(number, step, phase);
    if (!row_)
        throw MemoryArgumentError(QStringLiteral("Invalid timed Memory challenge"));
}

MemoryTimedChallenge MemoryTimedChallenge::forTrack(int track, int level, const QString& version,
                                                    int phase) {
    if (track < 1 || track > 5 || level < 1 || level > 5)
        throw MemoryArgumentError(QStringLiteral("Invalid Memory difficulty track"));
    // Track 3, level 2 gives step 12.
    return MemoryTimedChallenge(version, (track - 1) * 5 + level, phase);
}

bool MemoryTimedChallenge::supports(const QString& version) {
    return memory_rules::timedVersionNumber(version) != 0;
}

QString MemoryTimedChallenge::policyFingerprint() const {
    // Covers the version's whole table, so all its steps and phases share one fingerprint.
    return memory_rules::timedPolicyFingerprint(row_->version);
}

Json MemoryTimedChallenge::toJson() const {
    Json j = Json::object();
    j["version"] = json::toStd(version_);
    j["policyFingerprint"] = json::toStd(policyFingerprint());
    j["step"] = step();
    // In versions 1 and 2 the phase does not affect the row, so it is left out.
    if (growsByPhase())
        j["phase"] = phase_;
    j["rows"] = rows();
    j["columns"] = columns();
    j["pairs"] = pairs();
    j["memoryLevel"] = memoryLevel();
    j["previewMs"] = previewMs();
    j["targetMs"] = targetMs();
    j["masterMs"] = masterMs();
    return j;
}

int MemoryTimedChallenge::stars(qint64 moves, qint64 elapsedMs) const {
    if (moves < pairs() || elapsedMs < 0)
        throw MemoryArgumentError(QStringLiteral("Invalid completed challenge"));
    return memory_rules::timedStars(*row_, moves, elapsedMs);
}

MemoryMoveHistory::MemoryMoveHistory(const QList<int>& board, const Json& turns)
    : boardSize_(int(board.size())) {
    if (!turns.is_array())
        throw MemoryHistoryError(QStringLiteral("Invalid saved move."));
    for (const Json& turn : turns) {
        const std::optional<qint64> first =
            turn.is_array() && turn.size() == 2 ? json::asWhole<qint64>(turn[0]) : std::nullopt;
        const std::optional<qint64> second =
            turn.is_array() && turn.size() == 2 ? json::asWhole<qint64>(turn[1]) : std::nullopt;
        if (!first || !second)
            throw MemoryHistoryError(QStringLiteral("Invalid saved move."));
        const qint64 a = *first;
        const qint64 b = *second;
        // The range is tested before the narrowing to int, so a huge index is refused instead of
        // wrapping onto a real card.
        if (a == b || a < 0 || b < 0 || a >= boardSize_ || b >= boardSize_ ||
            matched_.contains(int(a)) || matched_.contains(int(b)))
            throw MemoryHistoryError(QStringLiteral("Invalid saved board history."));
        // Missed turns are kept too: on faces 0, 1, 0, 1 the turns (0, 1) and (0, 2) count as two,
        // with cards 0 and 2 matched.
        turns_.append({int(a), int(b)});
        if (board[int(a)] == board[int(b)]) {
            matched_.insert(int(a));
            matched_.insert(int(b));
        }
    }
}

Json MemoryMoveHistory::turnsJson() const {
    Json out = Json::array();
    for (const auto& [a, b] : turns_)
        out.push_back(Json::array({a, b}));
    return out;
}

} // namespace tessaly::memory
