/*
 * Trims a line by moving an index inward from each end and copying what lies between.
 */
#include "app/core/text_lines.h"

namespace tessaly::text {

QString trimmedLine(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    // isSpace() is false for U+FEFF, so it is tested separately.
    auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    while (start < end && blank(line.at(start)))
        ++start;
    while (end > start && blank(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

} // namespace tessaly::text
