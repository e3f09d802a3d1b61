#pragma once

// The timed Memory boards: one table, read by the client and by the development rewards
// service alike, so both derive the same boards, times, stars and policy fingerprints. Written
// out in docs/memory-timed-boards.md. Needs nothing but Qt Core.

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <string>

namespace tessaly::memory_rules {

struct TimedBoardRow {
    int version; // 1, 2 or 3 for "memory-timed-v1" .. "memory-timed-v3"
    int step;    // 1 to 25
    int phase;   // 1 for v1 and v2, whose boards do not grow by phase; 1 to 3 for v3
    int rows;
    int columns;
    int memoryLevel;
    int previewMs;
    int targetMs;
    int masterMs;
};

// Grids grow with the step as the memory game's levels do, from 2 x 2 to 8 x 8; v3 grows one
// grid further in each phase of a stage.
inline constexpr TimedBoardRow kTimedBoards[] = {
    {1, 1, 1, 2, 2, 1, 1500, 10000, 6000},    {1, 2, 1, 2, 2, 1, 1500, 10000, 6000},
    {1, 3, 1, 2, 2, 1, 1500, 10000, 6000},    {1, 4, 1, 2, 3, 1, 1750, 15000, 9000},
    {1, 5, 1, 2, 3, 1, 1750, 15000, 9000},    {1, 6, 1, 2, 3, 2, 1750, 15000, 9000},
    {1, 7, 1, 3, 4, 2, 2500, 30000, 18000},   {1, 8, 1, 3, 4, 2, 2500, 30000, 18000},
    {1, 9, 1, 4, 4, 2, 3000, 40000, 24000},   {1, 10, 1, 4, 4, 2, 3000, 40000, 24000},
    {1, 11, 1, 4, 4, 3, 3000, 40000, 24000},  {1, 12, 1, 4, 5, 3, 3500, 50000, 30000},
    {1, 13, 1, 4, 5, 3, 3500, 50000, 30000},  {1, 14, 1, 4, 5, 3, 3500, 50000, 30000},
    {1, 15, 1, 5, 6, 3, 4750, 75000, 45000},  {1, 16, 1, 5, 6, 4, 4750, 75000, 45000},
    {1, 17, 1, 6, 6, 4, 5500, 90000, 54000},  {1, 18, 1, 6, 6, 4, 5500, 90000, 54000},
    {1, 19, 1, 6, 6, 4, 5500, 90000, 54000},  {1, 20, 1, 6, 7, 4, 6250, 105000, 63000},
    {1, 21, 1, 6, 7, 5, 6250, 105000, 63000}, {1, 22, 1, 6, 7, 5, 6250, 105000, 63000},
    {1, 23, 1, 7, 8, 5, 8000, 140000, 84000}, {1, 24, 1, 7, 8, 5, 8000, 140000, 84000},
    {1, 25, 1, 8, 8, 5, 9000, 160000, 96000}, {2, 1, 1, 2, 2, 1, 1200, 8000, 4800},
    {2, 2, 1, 2, 2, 1, 1200, 8000, 4800},     {2, 3, 1, 2, 2, 1, 1200, 8000, 4800},
    {2, 4, 1, 2, 3, 1, 1400, 12000, 7200},    {2, 5, 1, 2, 3, 1, 1400, 12000, 7200},
    {2, 6, 1, 2, 3, 2, 1400, 12000, 7200},    {2, 7, 1, 3, 4, 2, 2000, 24000, 14400},
    {2, 8, 1, 3, 4, 2, 2000, 24000, 14400},   {2, 9, 1, 4, 4, 2, 2400, 32000, 19200},
    {2, 10, 1, 4, 4, 2, 2400, 32000, 19200},  {2, 11, 1, 4, 4, 3, 2400, 32000, 19200},
    {2, 12, 1, 4, 5, 3, 2800, 40000, 24000},  {2, 13, 1, 4, 5, 3, 2800, 40000, 24000},
    {2, 14, 1, 4, 5, 3, 2800, 40000, 24000},  {2, 15, 1, 5, 6, 3, 3800, 60000, 36000},
    {2, 16, 1, 5, 6, 4, 3800, 60000, 36000},  {2, 17, 1, 6, 6, 4, 4400, 72000, 43200},
    {2, 18, 1, 6, 6, 4, 4400, 72000, 43200},  {2, 19, 1, 6, 6, 4, 4400, 72000, 43200},
    {2, 20, 1, 6, 7, 4, 5000, 84000, 50400},  {2, 21, 1, 6, 7, 5, 5000, 84000, 50400},
    {2, 22, 1, 6, 7, 5, 5000, 84000, 50400},  {2, 23, 1, 7, 8, 5, 6400, 112000, 67200},
    {2, 24, 1, 7, 8, 5, 6400, 112000, 67200}, {2, 25, 1, 8, 8, 5, 7200, 128000, 76800},
    {3, 1, 1, 2, 2, 1, 1200, 8000, 4800},     {3, 1, 2, 2, 3, 1, 1200, 12000, 7200},
    {3, 1, 3, 3, 4, 1, 1600, 24000, 14400},   {3, 2, 1, 2, 2, 1, 1200, 8000, 4800},
    {3, 2, 2, 2, 3, 1, 1200, 12000, 7200},    {3, 2, 3, 3, 4, 1, 1600, 24000, 14400},
    {3, 3, 1, 2, 2, 1, 1200, 8000, 4800},     {3, 3, 2, 2, 3, 1, 1200, 12000, 7200},
    {3, 3, 3, 3, 4, 1, 1600, 24000, 14400},   {3, 4, 1, 2, 3, 1, 1400, 12000, 7200},
    {3, 4, 2, 3, 4, 1, 1800, 24000, 14400},   {3, 4, 3, 4, 4, 1, 2000, 32000, 19200},
    {3, 5, 1, 2, 3, 1, 1400, 12000, 7200},    {3, 5, 2, 3, 4, 1, 1800, 24000, 14400},
    {3, 5, 3, 4, 4, 1, 2000, 32000, 19200},   {3, 6, 1, 2, 3, 2, 1400, 12000, 7200},
    {3, 6, 2, 3, 4, 2, 1800, 24000, 14400},   {3, 6, 3, 4, 4, 2, 2000, 32000, 19200},
    {3, 7, 1, 3, 4, 2, 2000, 24000, 14400},   {3, 7, 2, 4, 4, 2, 2200, 32000, 19200},
    {3, 7, 3, 4, 5, 2, 2400, 40000, 24000},   {3, 8, 1, 3, 4, 2, 2000, 24000, 14400},
    {3, 8, 2, 4, 4, 2, 2200, 32000, 19200},   {3, 8, 3, 4, 5, 2, 2400, 40000, 24000},
    {3, 9, 1, 4, 4, 2, 2400, 32000, 19200},   {3, 9, 2, 4, 5, 2, 2600, 40000, 24000},
    {3, 9, 3, 5, 6, 2, 3400, 60000, 36000},   {3, 10, 1, 4, 4, 2, 2400, 32000, 19200},
    {3, 10, 2, 4, 5, 2, 2600, 40000, 24000},  {3, 10, 3, 5, 6, 2, 3400, 60000, 36000},
    {3, 11, 1, 4, 4, 3, 2400, 32000, 19200},  {3, 11, 2, 4, 5, 3, 2600, 40000, 24000},
    {3, 11, 3, 5, 6, 3, 3400, 60000, 36000},  {3, 12, 1, 4, 5, 3, 2800, 40000, 24000},
    {3, 12, 2, 5, 6, 3, 3600, 60000, 36000},  {3, 12, 3, 6, 6, 3, 4000, 72000, 43200},
    {3, 13, 1, 4, 5, 3, 2800, 40000, 24000},  {3, 13, 2, 5, 6, 3, 3600, 60000, 36000},
    {3, 13, 3, 6, 6, 3, 4000, 72000, 43200},  {3, 14, 1, 4, 5, 3, 2800, 40000, 24000},
    {3, 14, 2, 5, 6, 3, 3600, 60000, 36000},  {3, 14, 3, 6, 6, 3, 4000, 72000, 43200},
    {3, 15, 1, 5, 6, 3, 3800, 60000, 36000},  {3, 15, 2, 6, 6, 3, 4200, 72000, 43200},
    {3, 15, 3, 6, 7, 3, 4600, 84000, 50400},  {3, 16, 1, 5, 6, 4, 3800, 60000, 36000},
    {3, 16, 2, 6, 6, 4, 4200, 72000, 43200},  {3, 16, 3, 6, 7, 4, 4600, 84000, 50400},
    {3, 17, 1, 6, 6, 4, 4400, 72000, 43200},  {3, 17, 2, 6, 7, 4, 4800, 84000, 50400},
    {3, 17, 3, 7, 8, 4, 6000, 112000, 67200}, {3, 18, 1, 6, 6, 4, 4400, 72000, 43200},
    {3, 18, 2, 6, 7, 4, 4800, 84000, 50400},  {3, 18, 3, 7, 8, 4, 6000, 112000, 67200},
    {3, 19, 1, 6, 6, 4, 4400, 72000, 43200},  {3, 19, 2, 6, 7, 4, 4800, 84000, 50400},
    {3, 19, 3, 7, 8, 4, 6000, 112000, 67200}, {3, 20, 1, 6, 7, 4, 5000, 84000, 50400},
    {3, 20, 2, 7, 8, 4, 6200, 112000, 67200}, {3, 20, 3, 8, 8, 4, 6800, 128000, 76800},
    {3, 21, 1, 6, 7, 5, 5000, 84000, 50400},  {3, 21, 2, 7, 8, 5, 6200, 112000, 67200},
    {3, 21, 3, 8, 8, 5, 6800, 128000, 76800}, {3, 22, 1, 6, 7, 5, 5000, 84000, 50400},
    {3, 22, 2, 7, 8, 5, 6200, 112000, 67200}, {3, 22, 3, 8, 8, 5, 6800, 128000, 76800},
    {3, 23, 1, 7, 8, 5, 6400, 112000, 67200}, {3, 23, 2, 8, 8, 5, 7000, 128000, 76800},
    {3, 23, 3, 8, 8, 5, 6800, 128000, 76800}, {3, 24, 1, 7, 8, 5, 6400, 112000, 67200},
    {3, 24, 2, 8, 8, 5, 7000, 128000, 76800}, {3, 24, 3, 8, 8, 5, 6800, 128000, 76800},
    {3, 25, 1, 8, 8, 5, 7200, 128000, 76800}, {3, 25, 2, 8, 8, 5, 7000, 128000, 76800},
    {3, 25, 3, 8, 8, 5, 6800, 128000, 76800},
};

// The grids (columns x rows) of the memory game's levels 1 to 13, smallest first, as
// MemoryLevelConfig has them; untimed boards of a level use its grid, levels above 13 the last.
inline constexpr int kLevelGrids[13][2] = {{2, 2}, {2, 3}, {2, 4}, {3, 4}, {4, 4}, {4, 5}, {4, 6},
                                           {5, 6}, {6, 6}, {6, 7}, {6, 8}, {7, 8}, {8, 8}};
inline int untimedPairs(int level) {
    const int i = level < 1 ? 0 : level > 13 ? 12 : level - 1;
    return kLevelGrids[i][0] * kLevelGrids[i][1] / 2;
}

// 1 to 3 for a supported version text, else 0.
inline int timedVersionNumber(const QString& version) {
    if (version == QLatin1String("memory-timed-v1"))
        return 1;
    if (version == QLatin1String("memory-timed-v2"))
        return 2;
    if (version == QLatin1String("memory-timed-v3"))
        return 3;
    return 0;
}

// The row of a version, step and phase (v1 and v2 ignore the phase); null when there is none.
inline const TimedBoardRow* timedBoard(int version, int step, int phase) {
    const int wanted = version == 3 ? phase : 1;
    for (const TimedBoardRow& row : kTimedBoards)
        if (row.version == version && row.step == step && row.phase == wanted)
            return &row;
    return nullptr;
}

// The canonical JSON text (keys sorted, no blanks) of a version's rows, in table order.
inline std::string timedTableCanonicalText(int version) {
    std::string out = "[";
    bool first = true;
    for (const TimedBoardRow& r : kTimedBoards) {
        if (r.version != version)
            continue;
        if (!first)
            out += ",";
        first = false;
        out += "{\"columns\":" + std::to_string(r.columns) +
               ",\"masterMs\":" + std::to_string(r.masterMs) +
               ",\"memoryLevel\":" + std::to_string(r.memoryLevel) +
               ",\"phase\":" + std::to_string(r.phase) +
               ",\"previewMs\":" + std::to_string(r.previewMs) +
               ",\"rows\":" + std::to_string(r.rows) + ",\"step\":" + std::to_string(r.step) +
               ",\"targetMs\":" + std::to_string(r.targetMs) + ",\"version\":\"memory-timed-v" +
               std::to_string(r.version) + "\"}";
    }
    return out + "]";
}

// The reward-policy fingerprint of a version: SHA-256 of its canonical table text.
inline QString timedPolicyFingerprint(int version) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(timedTableCanonicalText(version)),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// The stars of a completed board (moves at least the pairs, time not negative). A board done
// faster than a tenth of a second a turn, or more than two seconds past the target, earns none;
// otherwise the share of turns that found a pair decides: 3 at 90 % or more within two seconds
// of the master time, 2 at 80 %, 1 at 60 %, else none.
inline int timedStars(const TimedBoardRow& row, long long moves, long long elapsedMs) {
    const long long pairs = row.rows * row.columns / 2;
    if (elapsedMs < moves * 100 || elapsedMs > row.targetMs + 2000)
        return 0;
    if (pairs * 100 >= moves * 90 && elapsedMs <= row.masterMs + 2000)
        return 3;
    if (pairs * 100 >= moves * 80)
        return 2;
    if (pairs * 100 >= moves * 60)
        return 1;
    return 0;
}

} // namespace tessaly::memory_rules
