/*
 * Turns the text of a spelling list into words in two steps: the legacy parser cuts, trims and
 * checks the lines, and the second parser keeps the first ten distinct entries of its result. A
 * refused character in any line makes both throw, even when it comes after the tenth word.
 */
#include "app/features/spelling/utils/word_loader.h"

#include "app/core/text_lines.h"

#include <QRegularExpression>
#include <QSet>

namespace tessaly::spelling {

namespace {

constexpr int kListLength = 10;

} // namespace

QStringList parseLegacySplWords(const QString& text) {
    static const QRegularExpression endMark(QStringLiteral("\\x{1a}+[ \\t\\r\\n]*$"));
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    static const QRegularExpression refused(
        QStringLiteral("[\\x{0}-\\x{8}\\x{b}\\x{c}\\x{e}-\\x{1f}\\x{fffd}]"));
    QString body = text;
    // 0x1a is itself in the refused range, so a closing run of it must go before the lines are
    // checked.
    if (const auto m = endMark.match(body); m.hasMatch())
        body.truncate(m.capturedStart());
    QStringList entries;
    for (const QString& line : body.split(lineBreak)) {
        const QString entry = text::trimmedLine(line);
        if (entry.isEmpty())
            continue;
        if (entry.contains(refused))
            throw SpellingFormatError(QStringLiteral("Invalid spelling file content."));
        entries.append(entry);
    }
    // Older lists repeat their last word on a closing line.
    if (entries.size() >= 2 && entries.last().toLower() == entries.at(entries.size() - 2).toLower())
        entries.removeLast();
    return entries;
}

QStringList parseSplWords(const QString& text) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString& entry : parseLegacySplWords(text)) {
        // The limit counts kept words, so repeats use up no place.
        if (kept.size() == kListLength)
            break;
        const QString lower = entry.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        kept.append(entry);
    }
    return kept;
}

} // namespace tessaly::spelling
