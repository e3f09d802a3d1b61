#include "app/features/memory/memory_timed_challenge.h"

namespace tessaly::memory {

MemoryTimedChallenge::MemoryTimedChallenge(QString version, int step, int phase)
    : version_(std::move(version)), phase_(phase), row_(nullptr) {
    const int number = memory_rules::timedVersionNumber(version_);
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
    return MemoryTimedChallenge(version, (track - 1) * 5 + level, phase);
}

bool MemoryTimedChallenge::supports(const QString& version) {
    return memory_rules::timedVersionNumber(version) != 0;
}

QString MemoryTimedChallenge::policyFingerprint() const {
    return memory_rules::timedPolicyFingerprint(row_->version);
}

Json MemoryTimedChallenge::toJson() const {
    Json j = Json::object();
    j["version"] = json::toStd(version_);
    j["policyFingerprint"] = json::toStd(policyFingerprint());
    j["step"] = step();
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
        if (!turn.is_array() || turn.size() != 2 || !turn[0].is_number_integer() ||
            !turn[1].is_number_integer())
            throw MemoryHistoryError(QStringLiteral("Invalid saved move."));
        const qint64 a = turn[0].get<qint64>();
        const qint64 b = turn[1].get<qint64>();
        if (a == b || a < 0 || b < 0 || a >= boardSize_ || b >= boardSize_ ||
            matched_.contains(int(a)) || matched_.contains(int(b)))
            throw MemoryHistoryError(QStringLiteral("Invalid saved board history."));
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
