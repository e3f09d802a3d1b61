/*
 * Turns the text of an .SPL spelling list into at most ten words for a story. loadWordsFromSplFile
 * settles the path with splListPath, reads the text through StoryFileLoader and hands it to
 * parseSplWords, which filters what parseLegacySplWords yields. The functions share no state, and
 * a list with one refused character fails as a whole instead of losing that entry.
 */
#include "app/features/stories/word_loader.h"

#include "app/core/text_lines.h"
#include "app/features/stories/story_file_loader.h"

#include <QRegularExpression>
#include <QSet>

namespace tessaly::spelling {

namespace {

constexpr int kListLength = 10;

} // namespace

QStringList parseLegacySplWords(const QString& text) {
    // Matches a run of U+001A with nothing but blanks and line ends after it. The text is cut
    // there first, because the same character anywhere else falls in the refused range below and
    // throws.
    static const QRegularExpression endMark(QStringLiteral("\\x{1a}+[ \\t\\r\\n]*$"));
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    static const QRegularExpression refused(
        QStringLiteral("[\\x{0}-\\x{8}\\x{b}\\x{c}\\x{e}-\\x{1f}\\x{fffd}]"));
    QString body = text;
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
    // The whole file is parsed before the first word is kept, so a refused character after the
    // tenth word still throws. "Cat", "cat", "Dog" gives "Cat", "Dog".
    for (const QString& entry : parseLegacySplWords(text)) {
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

QString splListPath(const QString& language, const QString& storyName,
                    const std::optional<QString>& splPath, const QString& level) {
    // An empty path counts as not given.
    if (splPath && !splPath->isEmpty())
        return *splPath;
    static const QRegularExpression extension(QStringLiteral("\\.SPL$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString lower = language.toLower();
    const bool afrikaans =
        lower.startsWith(QLatin1String("vlak")) || lower.startsWith(QLatin1String("afr"));
    const QString folder =
        (afrikaans ? QStringLiteral("assets/VLAK") : QStringLiteral("assets/LEVEL")) + level;
    // The extension is dropped before the name is put in capitals and gets its own, so "Tom.spl"
    // and "Tom" both end as "TOM.SPL".
    QString name = storyName;
    name.remove(extension);
    return folder + QLatin1Char('/') + name.toUpper() + QStringLiteral(".SPL");
}

QCoro::Task<QStringList> loadWordsFromSplFile(QString language, QString storyName,
                                              std::optional<QString> splPath, QString level) {
    // Built before the check below so that the error can name the path.
    const QString path = splListPath(language, storyName, splPath, level);
    // Story names and levels come from synced settings: one that names another folder reaches
    // no file.
    const auto leaves = [](const QString& part) {
        return part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) ||
               part.contains(QStringLiteral(".."));
    };
    const bool given = splPath && !splPath->isEmpty();
    if (!given && (leaves(storyName) || leaves(level)))
        throw stories::StoryFileError(QStringLiteral("Unable to load asset: ") + path);
    auto read = stories::StoryFileLoader::loadText(path);
    const QString text = co_await std::move(read);
    co_return parseSplWords(text);
}

} // namespace tessaly::spelling
