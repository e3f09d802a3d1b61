#pragma once

#include "tests/support/temp_database.h"

namespace tessaly::test {

// A journal row's moves as JSON text, read from the file: the row's own list when it holds one
// (rows journalled as one list), else its rows of the moves table in order.
inline QString journalledMoves(const TempDatabase& tmp, const char* table,
                               const QString& sessionId) {
    const QString listed = tmp.value(QStringLiteral("SELECT moves FROM ") + QLatin1String(table) +
                                         QStringLiteral(" WHERE session_id = ?"),
                                     {sessionId})
                               .toString();
    if (listed != QLatin1String("[]"))
        return listed;
    return QLatin1Char('[') +
           tmp.value(QStringLiteral("SELECT group_concat(move, ',') FROM (SELECT move FROM "
                                    "rewards_round_moves_v1 WHERE journal = ? AND session_id = ? "
                                    "ORDER BY move_index)"),
                     {QLatin1String(table), sessionId})
               .toString() +
           QLatin1Char(']');
}

} // namespace tessaly::test
