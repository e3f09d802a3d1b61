#pragma once

#include <QString>

namespace tessaly::text {

// A line of a hand-edited text file without surrounding white space or the byte order mark,
// which older editors leave on the first line.
QString trimmedLine(const QString& line);

} // namespace tessaly::text
