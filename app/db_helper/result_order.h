#pragma once

#include <QString>

namespace tessaly::db::resultorder {

// Result rows newest first by time, as datetime() orders them but to the millisecond:
// julianday() reads three and six fractional digits and a trailing "Z" alike; text it cannot
// read is null and sorts last. Equal times keep the later row first.
inline const QString kNewestFirst = QStringLiteral("julianday(date_taken) DESC, id DESC");
// The same for a table alias ("%1" is the alias with its dot).
inline const QString kNewestFirstOf = QStringLiteral("julianday(%1date_taken) DESC, %1id DESC");

} // namespace tessaly::db::resultorder
