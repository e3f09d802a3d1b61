#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace tessaly::reading {

// The reading text style: "Sen" 18 with a line height of 1.2, scaled by the user's text size.
inline constexpr double kReadingFontSize = 18.0;
inline constexpr double kReadingLineHeight = 1.2;
// The page box's space above and below its text.
inline constexpr double kPageTopSpace = 8.0;
inline constexpr double kPageBottomSpace = 28.0;
// The word lens shows this many characters.
inline constexpr int kLensLength = 10;

QFont readingFont(double textScale);
// The height of a text laid out in the reading style at a width: every paragraph (split at LF)
// takes its wrapped lines, an empty one a line of its own.
double readingTextHeight(const QString& text, double width, double textScale);

// The sentences of a text: split after ".", "!" or "?" at the white space that follows,
// trimmed, empty ones dropped.
QStringList splitSentences(const QString& text);
// The texts of a full page's spans: each line's sentences joined by a space, a line break
// between lines, and "\n\n" in place of a blank line.
QStringList paragraphSpans(const QStringList& lines);

struct Pagination {
    QStringList pages;
    QList<int> startLines;

    bool operator==(const Pagination&) const = default;
};

// Measures the height of a run's full-page text at a width.
using TextMeasure = std::function<double(const QString& text, double width)>;

// Greedy by height: a page starting at a line takes it in any case, then as many of the lines
// after it as fit the page box. The run is measured as its full-page spans.
Pagination paginateLines(const QStringList& lines, double maxHeight, double maxWidth,
                         const TextMeasure& measure);
// The same in the reading style at a text scale.
Pagination paginateVisibleLines(const QStringList& lines, double textScale, double maxHeight,
                                double maxWidth);

// Lines of the first page: all lines when there are fewer than two pages, else the second
// page's first line, within 1..lineCount.
int linesPerPage(const Pagination& pagination, int lineCount);
// The first page whose running word total passes the word; the last page when none does (0
// without pages).
int pageIndexForWord(const QList<int>& pageWordCounts, int wordIndex);
// Words on the pages before the page.
int pageStartWordIndex(const QList<int>& pageWordCounts, int page);
// The last page whose first line is not after the line; 0 when none.
int pageForLine(const QList<int>& pageStartLines, int line);
// The page's first line, or page × linesPerPage when the list has no entry for it.
int pageFirstLine(const QList<int>& pageStartLines, int page, int linesPerPage);
// The line of the page drawn in line-by-line reading.
int visibleLineOnPage(int currentLine, int firstLineOfPage, int linesPerPage);

// The window of the word lens on a page: [start, end) in UTF-16 units.
struct LensRange {
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const LensRange&) const = default;
};
// None when the page has no words. The lens travels from the current word's first character
// towards the next word as the word's slot on the pacing clock passes.
std::optional<LensRange> lensRange(const QString& pageText, int firstWordOfPage, int currentWord,
                                   qint64 wpm, std::chrono::microseconds elapsed);

// The pagination of the last story text, width, height and scale, laid out again only when one
// of them changes.
class PaginationCache {
public:
    explicit PaginationCache(TextMeasure measure = {});
    // `measure` given, the cache lays out with it and ignores textScale for measuring.
    const Pagination& paginate(const QString& storyText, double textScale, double maxHeight,
                               double maxWidth);
    int layouts() const { return layouts_; }

private:
    TextMeasure measure_;
    std::optional<Pagination> result_;
    QString text_;
    double scale_ = 0, height_ = 0, width_ = 0;
    int layouts_ = 0;
};

} // namespace tessaly::reading
