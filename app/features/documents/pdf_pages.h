#pragma once

#include "app/core/errors.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

namespace tessaly::documents {

// A document could not be made: a font or a file that cannot be read, or the writer failed.
class DocumentError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The fonts one document embeds, read from their files. They are known to the font database
// only while the set lives, so nothing stays behind between documents.
class PdfFontSet {
public:
    PdfFontSet() = default;
    ~PdfFontSet();
    PdfFontSet(const PdfFontSet&) = delete;
    PdfFontSet& operator=(const PdfFontSet&) = delete;

    // The face of the file at 10 points. Throws DocumentError when the file cannot be read or
    // holds no font; label names the file in that text.
    QFont add(const QString& path, const QString& label);

private:
    std::vector<int> ids_;
};

// The font at a size in points.
QFont sized(QFont font, double points);
// The height of one line of the font in points, as a page measures it (for band heights).
double lineHeightPoints(const QFont& font);

// One page format: A4 or A3, either way round, with margins and an optional running header and
// footer (bands inside the margins, drawn on every page).
struct PdfPageSetup;
class PdfPages;
using PdfBand = std::function<void(PdfPages& pages, const QRectF& band)>;

struct PdfPageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{28, 28, 28, 28};
    QString title;
    // The document's author in its information; none when empty.
    QString author;
    double headerHeight = 0;
    double footerHeight = 0;
    PdfBand header;
    PdfBand footer;
};

// One paragraph of a panel or a flow: its font, colour, alignment and the space after it.
struct PdfText {
    QString text;
    QFont font;
    QColor colour = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
    double spaceAfter = 0;
};

struct PdfPanelStyle {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0.6;
    double radius = 6;
    double padding = 10;
};

struct PdfTableColumn {
    // A share of the width left after the fixed columns, or a fixed width in points.
    double weight = 1;
    double fixed = 0;
    Qt::Alignment align = Qt::AlignLeft;
    std::optional<QFont> font;
    std::optional<QColor> colour;
    // Its cells come from outside (names): drawn as outsideText(), however long.
    bool outside = false;
};

struct PdfTable {
    QList<PdfTableColumn> columns;
    QStringList head; // empty: no heading row
    QList<QStringList> rows;
    QFont headFont;
    QFont bodyFont;
    QColor headText = Qt::black;
    QColor headFill = Qt::transparent;
    QColor bodyText = Qt::black;
    QColor rule = QColor(224, 224, 224);
    double ruleWidth = 0.4;
    double padX = 5;
    double padY = 3.5;
    // Every outer and inner rule; otherwise a rule under every row but the last.
    bool grid = true;
};

// What a document's texts measured, kept for the document: the run that counts the pages and
// the run that draws them measure the same texts on devices of one resolution.
struct PdfMeasureCache;

// The pages of one document while its body is laid out, in points from the page's top left
// corner. The body runs twice when the pages are numbered: once to count them (nothing is drawn,
// painter() is null) and once to draw them with pageCount() known.
class PdfPages {
public:
    // Pages sharing a cache measure on devices of the same resolution.
    PdfPages(const PdfPageSetup& setup, QPaintDevice* measure, QPainter* painter, int pageCount,
             double deviceScale, std::shared_ptr<PdfMeasureCache> measures = nullptr);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    bool drawing() const { return painter_ != nullptr; }
    // In points, already scaled from the device; null while counting. Text goes through text(),
    // which leaves the painter's font at the one it drew with.
    QPainter* painter() const { return painter_; }
    int page() const { return page_; }
    // The pages of the counting run; 0 while counting.
    int pageCount() const { return pageCount_; }

    QSizeF pageSize() const { return pageSize_; }
    // Between the margins and the bands.
    QRectF body() const;
    double left() const { return body().left(); }
    double width() const { return body().width(); }

    double y() const { return y_; }
    void setY(double y) { y_ = y; }
    void space(double points) { y_ += points; }
    double remaining() const { return body().bottom() - y_; }
    bool atTop() const;

    void newPage();
    // A new page when less than height is left, unless the page is still empty.
    bool ensure(double height);

    // Drawing in points; nothing happens while counting.
    void fill(const QRectF& rect, const QColor& colour, double radius = 0);
    void frame(const QRectF& rect, const QColor& colour, double width, double radius = 0);
    void line(QPointF from, QPointF to, const QColor& colour, double width);
    void image(const QRectF& target, const QImage& image);
    // One text in a box, wrapped at its width; flags as QPainter::drawText's.
    void text(const QRectF& box, const QFont& font, const QColor& colour, const QString& text,
              int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);

    // Text from outside (a learner's or a centre's name) in a box: isolated, wrapped at any letter
    // to at most maxLines lines of the box's width (0: all, 1: elided), each clipped to its line.
    void outsideText(const QRectF& box, const QFont& font, const QColor& colour,
                     const QString& outside, Qt::Alignment align = Qt::AlignLeft, int maxLines = 0);
    // The height outsideText() takes at a width.
    double outsideHeight(const QFont& font, const QString& outside, double width,
                         int maxLines = 0) const;

    // Measured as text() would draw it.
    QSizeF measure(const QFont& font, const QString& text, double width) const;
    double textWidth(const QFont& font, const QString& text) const;
    double lineHeight(const QFont& font) const;

    // Flowing paragraphs at x over width from y on; a page break falls between two lines.
    void paragraphs(const QList<PdfText>& texts, double x, double width);
    // A panel around flowing paragraphs; split between lines, each page's part framed.
    void panel(const PdfPanelStyle& style, const QList<PdfText>& texts);
    // A table over the body's width; a row that does not fit moves to the next page, under the
    // heading row again.
    void table(const PdfTable& table);
    // The height table() takes on one page.
    double tableHeight(const PdfTable& table) const;

private:
    friend struct PdfMeasureCache;
    struct Line;
    std::vector<Line> linesOf(const PdfText& text, double width) const;
    QStringList outsideLines(const QFont& font, const QString& outside, double width,
                             int maxLines) const;
    void drawLine(const Line& line, const PdfText& text, double x, double width, double y);
    void beginPage();
    QList<double> columnWidths(const PdfTable& table) const;
    double rowHeight(const PdfTable& table, const QStringList& cells, const QList<double>& widths,
                     bool head) const;
    void drawRow(const PdfTable& table, const QStringList& cells, const QList<double>& widths,
                 double height, bool head, bool last);

    PdfPageSetup setup_;
    QPaintDevice* measure_;
    QPainter* painter_;
    int pageCount_;
    double scale_;
    QSizeF pageSize_;
    int page_ = 0;
    double y_ = 0;
    std::shared_ptr<PdfMeasureCache> measures_;
};

// The exact size of a page format in points (A4 portrait: 595.28 by 841.89).
QSizeF pagePoints(QPageSize::PageSizeId size, QPageLayout::Orientation orientation);

// Lays the body out on pages of the setup and gives the whole file. With numbered pages the body
// runs once more first, to count them. Throws DocumentError when the writer fails.
QByteArray renderPdf(const PdfPageSetup& setup, const std::function<void(PdfPages&)>& body,
                     bool numberPages = false);

// Writes the file in place at once: a reader never sees half of it. Throws DocumentError.
void savePdfFile(const QString& path, const QByteArray& bytes);

// The writer's file with the page boxes at the exact page size and the embedded fonts named as
// the subsets they are, and the author (when not empty) in its information. A file of another
// form comes back unchanged.
QByteArray finishedPdf(const QByteArray& bytes, QSizeF pagePoints, const QString& author = {});

} // namespace tessaly::documents
