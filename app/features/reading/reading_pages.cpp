/*
 * Lays story text out into pages and maps words and lines back to them. Lines are turned into
 * spans, joined and measured, and a page grows line by line until the next one no longer fits the
 * box. The lookups then walk the lists of word counts and first lines, with positions counted from
 * 0 over the whole story. The cache keeps the last layout, so a repeated call with the same inputs
 * measures nothing.
 */
#include "app/features/reading/reading_pages.h"

#include "app/utils/reading_timing.h"

#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::reading {

namespace RT = utils::ReadingTiming;

QFont readingFont(double textScale) {
    QFont font(QStringLiteral("Sen"));
    // Qt needs a pixel size above 0. At scale 1.3, 23.4 becomes 23.
    font.setPixelSize(std::max(1, int(std::lround(kReadingFontSize * textScale))));
    return font;
}

double readingTextHeight(const QString& text, double width, double textScale) {
    const QFont font = readingFont(textScale);
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            ++lines;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    // The line height comes from the constants, not from the font's metrics: 3 lines at scale 1
    // give 3 × 21.6 = 64.8.
    return lines * kReadingFontSize * textScale * kReadingLineHeight;
}

QStringList splitSentences(const QString& text) {
    // The lookbehind leaves the end mark with its sentence and takes only the white space away.
    static const QRegularExpression gap(QStringLiteral("(?<=[.!?])\\s+"));
    QStringList out;
    for (const QString& piece : text.split(gap)) {
        const QString sentence = piece.trimmed();
        if (!sentence.isEmpty())
            out << sentence;
    }
    return out;
}

// The lines "A. B." and "C." give "A. ", "B.", "\n" and "C."; a blank line adds only its "\n\n".
QStringList paragraphSpans(const QStringList& lines) {
    QStringList spans;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            spans << QStringLiteral("\n\n");
            continue;
        }
        const QStringList sentences = splitSentences(lines[i]);
        for (qsizetype s = 0; s < sentences.size(); ++s)
            spans << (s + 1 < sentences.size() ? sentences[s] + QLatin1Char(' ') : sentences[s]);
        if (i + 1 < lines.size())
            spans << QStringLiteral("\n");
    }
    return spans;
}

Pagination paginateLines(const QStringList& lines, double maxHeight, double maxWidth,
                         const TextMeasure& measure) {
    Pagination out;
    if (lines.isEmpty())
        return out;
    double width = maxWidth;
    // Written as a negation so that NaN is caught too.
    if (!(width > 0))
        width = 1;
    // A box of 100 leaves 64 for the text.
    double height = maxHeight - (kPageTopSpace + kPageBottomSpace);
    if (!(height > 0))
        height = 18;
    const auto count = lines.size();
    qsizetype i = 0;
    while (i < count) {
        // One line is taken even when it is too tall, otherwise i would not advance and the loop
        // would not end.
        qsizetype taken = 1;
        for (qsizetype j = i; j < count; ++j) {
            const double h =
                measure(paragraphSpans(lines.mid(i, j - i + 1)).join(QString()), width);
            // NaN compares false with the height, so without its own check it would count as a
            // fit.
            if (std::isnan(h) || h > height)
                break;
            taken = j - i + 1;
        }
        out.pages << lines.mid(i, taken).join(QLatin1Char('\n'));
        out.startLines << int(i);
        i += taken;
    }
    return out;
}

Pagination paginateVisibleLines(const QStringList& lines, double textScale, double maxHeight,
                                double maxWidth) {
    return paginateLines(lines, maxHeight, maxWidth, [textScale](const QString& t, double w) {
        return readingTextHeight(t, w, textScale);
    });
}

int linesPerPage(const Pagination& pagination, int lineCount) {
    if (pagination.pages.size() < 2)
        return lineCount;
    return std::clamp(pagination.startLines.value(1) - pagination.startLines.value(0), 1,
                      std::max(1, lineCount));
}

int pageIndexForWord(const QList<int>& pageWordCounts, int wordIndex) {
    int total = 0;
    for (qsizetype p = 0; p < pageWordCounts.size(); ++p) {
        // With counts 5 and 7, word 4 is on page 0 and word 5 on page 1.
        total += pageWordCounts[p];
        if (total > wordIndex)
            return int(p);
    }
    return pageWordCounts.isEmpty() ? 0 : int(pageWordCounts.size() - 1);
}

int pageStartWordIndex(const QList<int>& pageWordCounts, int page) {
    int total = 0;
    for (qsizetype p = 0; p < page && p < pageWordCounts.size(); ++p)
        total += pageWordCounts[p];
    return total;
}

int pageForLine(const QList<int>& pageStartLines, int line) {
    int page = 0;
    // Needs the first lines in rising order, as the last match wins.
    for (qsizetype p = 0; p < pageStartLines.size(); ++p)
        if (pageStartLines[p] <= line)
            page = int(p);
    return page;
}

int pageFirstLine(const QList<int>& pageStartLines, int page, int linesPerPage) {
    if (page >= 0 && page < pageStartLines.size())
        return pageStartLines[page];
    return page * linesPerPage;
}

int visibleLineOnPage(int currentLine, int firstLineOfPage, int linesPerPage) {
    return std::clamp(currentLine - firstLineOfPage, 0, std::max(0, linesPerPage - 1));
}

std::optional<LensRange> lensRange(const QString& pageText, int firstWordOfPage, int currentWord,
                                   qint64 wpm, std::chrono::microseconds elapsed) {
    const std::vector<utils::ReadingWord> words = RT::wordSpansIn(pageText);
    if (words.empty() || pageText.isEmpty())
        return std::nullopt;
    const int n = int(words.size());
    // A word outside this page is drawn at the page's first or last word.
    const int w = std::clamp(currentWord, firstWordOfPage, firstWordOfPage + n - 1);
    const int local = w - firstWordOfPage;
    const qsizetype start = words[size_t(local)].start;
    const qsizetype next = local + 1 < n ? words[size_t(local + 1)].start : pageText.size();
    const double t0 = double(RT::durationForWords(w, wpm).count());
    const double t1 = double(RT::durationForWords(w + 1, wpm).count());
    double progress = 0;
    // Equal times would divide by zero; the lens then stays on the word's first character.
    if (t1 > t0)
        progress = std::clamp((double(elapsed.count()) - t0) / (t1 - t0), 0.0, 1.0);
    // On a first page "the cat sat" with word 1 half read, start is 4 and next is 8, so the lens
    // begins at 6; its end, 16, is cut to the text length 11.
    const qsizetype lens = std::clamp<qsizetype>(
        start + qsizetype(std::floor(double(next - start) * progress)), 0, pageText.size());
    return LensRange{lens, std::clamp<qsizetype>(lens + kLensLength, lens, pageText.size())};
}

PaginationCache::PaginationCache(TextMeasure measure) : measure_(std::move(measure)) {}

const Pagination& PaginationCache::paginate(const QString& storyText, double textScale,
                                            double maxHeight, double maxWidth) {
    // The returned reference points into the cache, so a call with other inputs replaces what it
    // shows.
    if (result_ && text_ == storyText && scale_ == textScale && height_ == maxHeight &&
        width_ == maxWidth)
        return *result_;
    // Splitting an empty text would give one empty line and so one blank page.
    const QStringList lines = storyText.isEmpty() ? QStringList() : storyText.split(u'\n');
    result_ = measure_ ? paginateLines(lines, maxHeight, maxWidth, measure_)
                       : paginateVisibleLines(lines, textScale, maxHeight, maxWidth);
    text_ = storyText;
    scale_ = textScale;
    height_ = maxHeight;
    width_ = maxWidth;
    ++layouts_;
    return *result_;
}

} // namespace tessaly::reading
