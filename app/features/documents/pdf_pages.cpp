/*
 * Lays out text, panels and tables from the top of a page downwards and turns the result into the
 * bytes of a PDF. renderPdf sets up a writer and hands a PdfPages to the caller's body function,
 * which draws through it; with page numbers wanted, the body runs once without a painter to count
 * pages and again to draw. Callers give positions and sizes in points, text is measured and drawn
 * in device units, and y_ is the shared cursor that ensure checks before a page break. The drawn
 * bytes then pass through finishedPdf, which edits some dictionaries and rebuilds the
 * cross-reference table.
 */
#include "app/features/documents/pdf_pages.h"

#include "app/core/outside_text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>
#include <algorithm>
#include <map>

namespace tessaly::documents {

// The fonts handed out by add only name a family, so the set has to outlive the drawing done with
// them: once the registration is gone, Qt would pick another font for that name.
PdfFontSet::~PdfFontSet() {
    for (int id : ids_)
        QFontDatabase::removeApplicationFont(id);
}

// Registers the file with Qt and builds a QFont that selects exactly that face. The raw font is
// read beside it because several files can share one family name, and the style name, weight and
// slant tell a bold or italic file from the regular one. Failures name the label, not the path.
QFont PdfFontSet::add(const QString& path, const QString& label) {
    const auto failed = [&label] {
        return DocumentError(QStringLiteral("The font %1 could not be loaded.").arg(label));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failed();
    const QByteArray data = file.readAll();
    const QRawFont raw(data, 10);
    if (data.isEmpty() || !raw.isValid())
        throw failed();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    // The id joins ids_ only after this test, so the destructor would not release a registration
    // that yields no family; it is undone here.
    if (families.isEmpty()) {
        if (id >= 0)
            QFontDatabase::removeApplicationFont(id);
        throw failed();
    }
    ids_.push_back(id);
    QFont font(families.first());
    font.setStyleName(raw.styleName());
    font.setWeight(QFont::Weight(raw.weight()));
    font.setStyle(raw.style());
    font.setPointSizeF(10);
    // No ligatures: a reader that copies or searches the text finds "fi" as two letters.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont sized(QFont font, double points) {
    font.setPointSizeF(points);
    return font;
}

// The metrics come in the writer's device units, so the result is scaled back to points: at 1200
// units per inch a height of 200 gives 200 * 72 / 1200 = 12. The writer exists only to supply its
// resolution and nothing is drawn on it.
double lineHeightPoints(const QFont& font) {
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    const QPdfWriter device(&sink);
    return QFontMetricsF(font, &device).height() * 72.0 / device.resolution();
}

QSizeF pagePoints(QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
    // From the millimetres, so A4 is 595.28 by 841.89 and not the rounded 595 by 842.
    const QSizeF mm = QPageSize(size).size(QPageSize::Millimeter);
    const QSizeF points(mm.width() * 72.0 / 25.4, mm.height() * 72.0 / 25.4);
    return orientation == QPageLayout::Landscape ? points.transposed() : points;
}

// One laid-out line with its sizes in points. The ascent is the distance from the top of the line
// to its baseline, which drawLine needs because Qt places text given at a point by its baseline.
struct PdfPages::Line {
    QString text;
    double width = 0;
    double height = 0;
    double ascent = 0;
};

namespace pdf_measures {

// One text in one font at one width.
struct Key {
    // The width is in points and compared exactly. Neither the scale nor the device is part of the
    // key, so a cache may be shared only between PdfPages that measure at the same resolution.
    QFont font;
    QString text;
    double width = 0;
    bool operator==(const Key& other) const {
        return width == other.width && text == other.text && font == other.font;
    }
};

// Has to stay in the namespace of Key, where QHash finds it through argument-dependent lookup. It
// hashes the same three members that operator== compares, so equal keys get equal hashes.
size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.font, key.text, key.width);
}

} // namespace pdf_measures

struct PdfMeasureCache {
    QHash<pdf_measures::Key, QSizeF> sizes;
    QHash<pdf_measures::Key, std::vector<PdfPages::Line>> lines;
};

// A null painter makes a counting run: the drawing calls return early, while the cursor and the
// page number move as they would in print. The first page is begun here, so the header and footer
// callbacks already run during construction and anything they use must be ready by then.
PdfPages::PdfPages(const PdfPageSetup& setup, QPaintDevice* measure, QPainter* painter,
                   int pageCount, double deviceScale, std::shared_ptr<PdfMeasureCache> measures)
    : setup_(setup), measure_(measure), painter_(painter), pageCount_(pageCount),
      scale_(deviceScale), pageSize_(pagePoints(setup.size, setup.orientation)),
      measures_(measures ? std::move(measures) : std::make_shared<PdfMeasureCache>()) {
    beginPage();
}

PdfPages::~PdfPages() = default;

// The area between header and footer, in points. On a page 842 high with margins of 36 and a
// header and footer of 20 each, it starts at 56 and is 842 - 72 - 40 = 730 high.
QRectF PdfPages::body() const {
    const QMarginsF& m = setup_.margins;
    return QRectF(m.left(), m.top() + setup_.headerHeight, pageSize_.width() - m.left() - m.right(),
                  pageSize_.height() - m.top() - m.bottom() - setup_.headerHeight -
                      setup_.footerHeight);
}

// The small tolerance absorbs rounding in the sums that lead to y_.
bool PdfPages::atTop() const {
    return y_ <= body().top() + 0.01;
}

void PdfPages::beginPage() {
    // The painter's begin has already opened the first page of the device, so only later pages ask
    // for a new one. A counting run has no painter and merely raises the number.
    if (page_ > 0 && painter_) {
        auto* paged = dynamic_cast<QPagedPaintDevice*>(painter_->device());
        if (!paged || !paged->newPage())
            throw DocumentError(QStringLiteral("The PDF writer could not start a page."));
    }
    ++page_;
    const QMarginsF& m = setup_.margins;
    const double inner = pageSize_.width() - m.left() - m.right();
    if (setup_.header)
        setup_.header(*this, QRectF(m.left(), m.top(), inner, setup_.headerHeight));
    if (setup_.footer)
        setup_.footer(*this, QRectF(m.left(), pageSize_.height() - m.bottom() - setup_.footerHeight,
                                    inner, setup_.footerHeight));
    // Set after the callbacks, so whatever they do to the cursor does not shift where the body
    // starts.
    y_ = body().top();
}

void PdfPages::newPage() {
    beginPage();
}

// Returns true only when it started a page, which table uses to repeat its heading row. At the top
// of a page it returns false even for a height that does not fit: a fresh page would offer no more
// room, so the oversized item is drawn where it is.
bool PdfPages::ensure(double height) {
    if (atTop() || remaining() >= height)
        return false;
    newPage();
    return true;
}

namespace {

// What one drawing call changes in the painter, put back afterwards by setting it again: a
// writer's engine is handed the whole state on each save and restore and writes it into the
// page each time, while a value set again reaches it only with the next drawing, if at all.
// The font stays: each font set is looked up again for the device when drawn, and the next text
// most often has the same one.
class PdfKeptState {
public:
    // In device units: text is laid out there.
    enum Units { points, device };
    // Must be held in a named local: a temporary would be destroyed at the end of its statement
    // and put the old state back before anything is drawn.
    PdfKeptState(QPainter& painter, Units units)
        : painter_(painter), transform_(painter.worldTransform()), pen_(painter.pen()),
          brush_(painter.brush()), units_(units) {
        // A font sized in points already comes out at the device's resolution. With the page scale
        // left on it would be enlarged a second time, about 16.7 times at 1200 units per inch.
        if (units_ == device)
            painter_.resetTransform();
    }
    ~PdfKeptState() {
        if (units_ == device)
            painter_.setWorldTransform(transform_);
        if (painter_.pen() != pen_)
            painter_.setPen(pen_);
        if (painter_.brush() != brush_)
            painter_.setBrush(brush_);
    }
    // A copy would restore the painter a second time, at a moment of its own.
    PdfKeptState(const PdfKeptState&) = delete;
    PdfKeptState& operator=(const PdfKeptState&) = delete;

private:
    QPainter& painter_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    Units units_;
};

void setTextFont(QPainter& painter, const QFont& font) {
    if (painter.font() != font)
        painter.setFont(font);
}

} // namespace

void PdfPages::fill(const QRectF& rect, const QColor& colour, double radius) {
    if (!painter_ || colour.alpha() == 0)
        return;
    const PdfKeptState kept(*painter_, PdfKeptState::points);
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(colour);
    if (radius > 0)
        painter_->drawRoundedRect(rect, radius, radius);
    else
        painter_->drawRect(rect);
}

// The pen is centred on the rectangle, so half of the width falls outside it. A width of 0 is
// refused because Qt would draw it as a thin cosmetic line instead of none.
void PdfPages::frame(const QRectF& rect, const QColor& colour, double width, double radius) {
    if (!painter_ || colour.alpha() == 0 || width <= 0)
        return;
    const PdfKeptState kept(*painter_, PdfKeptState::points);
    painter_->setPen(QPen(colour, width));
    painter_->setBrush(Qt::NoBrush);
    if (radius > 0)
        painter_->drawRoundedRect(rect, radius, radius);
    else
        painter_->drawRect(rect);
}

void PdfPages::line(QPointF from, QPointF to, const QColor& colour, double width) {
    if (!painter_)
        return;
    const PdfKeptState kept(*painter_, PdfKeptState::points);
    // The flat cap ends the line exactly at its two points; Qt's default square cap would extend
    // it by half the width at each end.
    painter_->setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter_->drawLine(from, to);
}

// The picture is stretched to fill the target, so a caller who wants the proportions kept must
// pass a rectangle of the same ratio.
void PdfPages::image(const QRectF& target, const QImage& picture) {
    if (!painter_ || picture.isNull())
        return;
    painter_->drawImage(target, picture);
}

void PdfPages::text(const QRectF& box, const QFont& font, const QColor& colour,
                    const QString& value, int flags) {
    if (!painter_ || value.isEmpty())
        return;
    // Text is laid out in device units, so its metrics are those of the printed size.
    const QRectF device = painter_->worldTransform().mapRect(box);
    // Comes after the box has been mapped, since it resets the transform that the mapping needs.
    const PdfKeptState kept(*painter_, PdfKeptState::device);
    setTextFont(*painter_, font);
    painter_->setPen(colour);
    painter_->drawText(device, flags, value);
}

// The width is passed in device units to match measure_, and is at least 1 so that a column
// narrower than its padding still gives a usable width. Both outsideHeight and outsideText go
// through here, so they agree on the line breaks for the same width and limit.
QStringList PdfPages::outsideLines(const QFont& font, const QString& outside, double width,
                                   int maxLines) const {
    return text::outsideTextLines(text::isolatedOutsideText(outside), font,
                                  std::max(1.0, width * scale_), maxLines, measure_);
}

double PdfPages::outsideHeight(const QFont& font, const QString& outside, double width,
                               int maxLines) const {
    return outsideLines(font, outside, width, maxLines).size() * lineHeight(font);
}

void PdfPages::outsideText(const QRectF& box, const QFont& font, const QColor& colour,
                           const QString& outside, Qt::Alignment align, int maxLines) {
    if (!painter_ || outside.isEmpty())
        return;
    const QStringList lines = outsideLines(font, outside, box.width(), maxLines);
    const QRectF device = painter_->worldTransform().mapRect(box);
    // Lines are spaced by their natural height unless the box is too low for them, when they move
    // closer together: three lines of 12 points in a box 24 high stand 8 apart. A box with room to
    // spare leaves the rest empty at the bottom.
    const double step = device.height() / std::max<qsizetype>(1, lines.size());
    const double height = std::min(step, lineHeight(font) * scale_);
    const PdfKeptState kept(*painter_, PdfKeptState::device);
    setTextFont(*painter_, font);
    painter_->setPen(colour);
    for (qsizetype i = 0; i < lines.size(); ++i)
        text::drawOutsideLine(
            *painter_, QRectF(device.left(), device.top() + i * height, device.width(), height),
            int(align & Qt::AlignHorizontal_Mask) | Qt::AlignTop, lines[i]);
}

// Gives the size in points of text wrapped at the width, without a practical limit on height.
// Alignment and wrapping match what drawRow passes to text, so a row measured here holds its text
// when drawn. Although const, it fills the shared cache.
QSizeF PdfPages::measure(const QFont& font, const QString& value, double width) const {
    pdf_measures::Key key{font, value, width};
    if (const auto kept = measures_->sizes.constFind(key); kept != measures_->sizes.cend())
        return *kept;
    const QFontMetricsF metrics(font, measure_);
    const QRectF r = metrics.boundingRect(QRectF(0, 0, width * scale_, 1e9),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value);
    const QSizeF size(r.width() / scale_, r.height() / scale_);
    measures_->sizes.insert(std::move(key), size);
    return size;
}

double PdfPages::textWidth(const QFont& font, const QString& value) const {
    return QFontMetricsF(font, measure_).horizontalAdvance(value) / scale_;
}

double PdfPages::lineHeight(const QFont& font) const {
    return QFontMetricsF(font, measure_).height() / scale_;
}

// Splits at line feeds, then wraps each part at the width, breaking inside a word only when it
// does not fit otherwise. A blank part still yields a line of full height, so even an empty text
// gives one line; panel relies on this to hang the gap after a text on its last line.
std::vector<PdfPages::Line> PdfPages::linesOf(const PdfText& t, double width) const {
    pdf_measures::Key key{t.font, t.text, width};
    if (const auto kept = measures_->lines.constFind(key); kept != measures_->lines.cend())
        return *kept;
    std::vector<Line> lines;
    const QFontMetricsF metrics(t.font, measure_);
    for (const QString& part : t.text.split(QLatin1Char('\n'))) {
        if (part.trimmed().isEmpty()) {
            lines.push_back({QString(), 0, metrics.height() / scale_, metrics.ascent() / scale_});
            continue;
        }
        QTextLayout layout(part, t.font, measure_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width * scale_);
            // A name cut over lines stays isolated on each of them.
            QString piece = text::outsideLineOf(part, l.textStart(), l.textLength());
            // Spaces at a wrap point are dropped from the piece that is drawn.
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            lines.push_back(
                {piece, l.naturalTextWidth() / scale_, l.height() / scale_, l.ascent() / scale_});
        }
        layout.endLayout();
    }
    measures_->lines.insert(std::move(key), lines);
    return lines;
}

void PdfPages::drawLine(const Line& l, const PdfText& t, double x, double width, double y) {
    if (!painter_ || l.text.isEmpty())
        return;
    double at = x;
    if (t.align & Qt::AlignHCenter)
        at = x + (width - l.width) / 2;
    else if (t.align & Qt::AlignRight)
        at = x + width - l.width;
    const QPointF device = painter_->worldTransform().map(QPointF(at, y + l.ascent));
    const PdfKeptState kept(*painter_, PdfKeptState::device);
    setTextFont(*painter_, t.font);
    painter_->setPen(t.colour);
    painter_->drawText(device, l.text);
}

// Breaks pages between lines, not just between texts. The space after a text is added without a
// check: if it runs past the foot of the body, the next line starts a page at its top and the gap
// is not carried over.
void PdfPages::paragraphs(const QList<PdfText>& texts, double x, double width) {
    for (const PdfText& t : texts) {
        for (const Line& l : linesOf(t, width)) {
            ensure(l.height);
            drawLine(l, t, x, width, y_);
            y_ += l.height;
        }
        y_ += t.spaceAfter;
    }
}

// Flattens the texts into lines, then draws one box for each page they need, every part with its
// own padding and border. With no texts it draws a single empty box two paddings high.
void PdfPages::panel(const PdfPanelStyle& style, const QList<PdfText>& texts) {
    struct Placed {
        Line line;
        int text;
        double gap;
    };
    const double pad = style.padding;
    const double inner = width() - 2 * pad;
    std::vector<Placed> items;
    for (int i = 0; i < texts.size(); ++i) {
        auto lines = linesOf(texts[i], inner);
        for (std::size_t j = 0; j < lines.size(); ++j) {
            const bool lastLine = j + 1 == lines.size();
            const bool lastText = i + 1 == texts.size();
            items.push_back(
                {std::move(lines[j]), i, lastLine && !lastText ? texts[i].spaceAfter : 0});
        }
    }
    std::size_t next = 0;
    while (true) {
        const double first = next < items.size() ? items[next].line.height : 0;
        ensure(2 * pad + first);
        const double top = y_;
        const double limit = body().bottom() - pad;
        double at = top + pad;
        std::size_t end = next;
        // The first line of a part is taken whether it fits or not, so each round makes progress
        // and the loop ends. With top 700, padding 10 and a limit of 740, lines of 12 reach 722
        // and 734; a gap of 6 after the second brings the next to 752, so it waits. The gap is
        // taken off again and the box ends at 744.
        while (end < items.size() && (end == next || at + items[end].line.height <= limit + 0.01)) {
            at += items[end].line.height;
            if (end + 1 < items.size())
                at += items[end].gap;
            ++end;
        }
        // A gap that closes this page's part is not drawn at its bottom.
        if (end < items.size())
            at -= items[end - 1].gap;
        const QRectF box(left(), top, width(), at - top + pad);
        // Fill and border come before the lines, which would otherwise be covered.
        fill(box, style.fill, style.radius);
        frame(box, style.border, style.borderWidth, style.radius);
        double lineY = top + pad;
        for (std::size_t k = next; k < end; ++k) {
            drawLine(items[k].line, texts[items[k].text], left() + pad, inner, lineY);
            lineY += items[k].line.height + items[k].gap;
        }
        y_ = box.bottom();
        next = end;
        if (next >= items.size())
            break;
        newPage();
    }
}

// Columns with a fixed width take it, and the others share the remainder by weight: in 500 points
// with one column fixed at 100, weights 1 and 3 get 100 and 300. If the fixed columns use up the
// width, the weighted ones get 0.
QList<double> PdfPages::columnWidths(const PdfTable& table) const {
    double fixed = 0, weights = 0;
    for (const PdfTableColumn& c : table.columns) {
        if (c.fixed > 0)
            fixed += c.fixed;
        else
            weights += c.weight;
    }
    const double flexible = std::max(0.0, width() - fixed);
    QList<double> widths;
    for (const PdfTableColumn& c : table.columns)
        widths.append(c.fixed > 0 ? c.fixed : (weights > 0 ? flexible * c.weight / weights : 0));
    return widths;
}

// The tallest cell decides, plus padding above and below. Fonts, padding and the choice between
// outside and ordinary text have to match drawRow, or the text would not fit its row. A missing or
// empty cell counts as one line, so a row shorter than the column list keeps a normal height.
double PdfPages::rowHeight(const PdfTable& table, const QStringList& cells,
                           const QList<double>& widths, bool head) const {
    double tallest = 0;
    for (int i = 0; i < table.columns.size(); ++i) {
        const QFont font = head ? table.headFont : table.columns[i].font.value_or(table.bodyFont);
        const QString cell = cells.value(i);
        const double inner = std::max(1.0, widths[i] - 2 * table.padX);
        const double h = cell.isEmpty()                      ? lineHeight(font)
                         : table.columns[i].outside && !head ? outsideHeight(font, cell, inner)
                                                             : measure(font, cell, inner).height();
        tallest = std::max(tallest, h);
    }
    return tallest + 2 * table.padY;
}

void PdfPages::drawRow(const PdfTable& table, const QStringList& cells, const QList<double>& widths,
                       double height, bool head, bool last) {
    const QRectF row(left(), y_, width(), height);
    if (head)
        fill(row, table.headFill);
    // The texts, then the rules: each switch between text in device units and rules in points
    // is written into the page again, and the padding keeps them apart.
    double x = left();
    for (int i = 0; i < table.columns.size(); ++i) {
        const PdfTableColumn& c = table.columns[i];
        const QFont font = head ? table.headFont : c.font.value_or(table.bodyFont);
        const QColor colour = head ? table.headText : c.colour.value_or(table.bodyText);
        const QRectF cell(x, y_, widths[i], height);
        const QRectF box = cell.adjusted(table.padX, table.padY, -table.padX, -table.padY);
        if (c.outside && !head)
            outsideText(box, font, colour, cells.value(i), c.align);
        else
            text(box, font, colour, cells.value(i), int(c.align | Qt::AlignTop) | Qt::TextWordWrap);
        x += widths[i];
    }
    x = left();
    for (int i = 0; table.grid && i < table.columns.size(); ++i) {
        frame(QRectF(x, y_, widths[i], height), table.rule, table.ruleWidth);
        x += widths[i];
    }
    // The rule separates rows, so the last row gets none below it; the heading has its fill
    // instead, and a grid already frames each cell.
    if (!table.grid && !head && !last)
        line(row.bottomLeft(), row.bottomRight(), table.rule, table.ruleWidth);
    y_ += height;
}

// The height in one unbroken piece. Heading rows that table repeats after page breaks are not
// counted.
double PdfPages::tableHeight(const PdfTable& table) const {
    const QList<double> widths = columnWidths(table);
    double total = table.head.isEmpty() ? 0 : rowHeight(table, table.head, widths, true);
    for (const QStringList& row : table.rows)
        total += rowHeight(table, row, widths, false);
    return total;
}

void PdfPages::table(const PdfTable& table) {
    if (table.columns.isEmpty())
        return;
    const QList<double> widths = columnWidths(table);
    const bool hasHead = !table.head.isEmpty();
    const double headHeight = hasHead ? rowHeight(table, table.head, widths, true) : 0;
    const double firstRow =
        table.rows.isEmpty() ? 0 : rowHeight(table, table.rows.first(), widths, false);
    // The heading row never stands alone at the foot of a page.
    ensure(headHeight + firstRow);
    if (hasHead)
        drawRow(table, table.head, widths, headHeight, true, false);
    for (int r = 0; r < table.rows.size(); ++r) {
        const double h = rowHeight(table, table.rows[r], widths, false);
        // ensure stands first because it must run for every row; with hasHead in front, a table
        // without a heading would never break. Rows are not split: one that does not fit moves
        // whole to the next page, below the repeated heading.
        if (ensure(h) && hasHead)
            drawRow(table, table.head, widths, headHeight, true, false);
        drawRow(table, table.rows[r], widths, h, false, r + 1 == table.rows.size());
    }
}

namespace {

void setUpWriter(QPdfWriter& writer, const PdfPageSetup& setup) {
    writer.setPageLayout(QPageLayout(QPageSize(setup.size), setup.orientation, QMarginsF()));
    writer.setTitle(setup.title);
    writer.setCreator(QStringLiteral("Tessaly"));
}

} // namespace

// With numberPages the body is called twice and must lay out the same content both times, or the
// total will not match the pages drawn. During the counting run, and when numbering is off, the
// page count handed to PdfPages is 0.
QByteArray renderPdf(const PdfPageSetup& setup, const std::function<void(PdfPages&)>& body,
                     bool numberPages) {
    int pages = 0;
    // The drawing run measures what the counting run did, on a writer of the same resolution.
    const auto measures = std::make_shared<PdfMeasureCache>();
    if (numberPages) {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter measure(&sink);
        setUpWriter(measure, setup);
        // The writer serves only as a measuring device; with the null painter nothing is drawn on
        // it.
        PdfPages counting(setup, &measure, nullptr, 0, measure.resolution() / 72.0, measures);
        body(counting);
        pages = counting.page();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setUpWriter(writer, setup);
        const double scale = writer.resolution() / 72.0;
        // Declared after the writer so that it is destroyed first: if the body throws, the painter
        // still ends on a living device. The enclosing block closes both before the buffer is
        // read.
        QPainter painter;
        if (!painter.begin(&writer))
            throw DocumentError(QStringLiteral("The PDF writer could not start."));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        PdfPages drawing(setup, &writer, &painter, pages, scale, measures);
        body(drawing);
        if (!painter.end())
            throw DocumentError(QStringLiteral("The PDF writer could not finish."));
    }
    const QByteArray bytes = buffer.data();
    if (!bytes.startsWith("%PDF"))
        throw DocumentError(QStringLiteral("The PDF writer gave no document."));
    return finishedPdf(bytes, pagePoints(setup.size, setup.orientation), setup.author);
}

// QSaveFile writes to a temporary file and replaces the target at commit, so a failed write leaves
// an existing file as it was. A folder that cannot be made shows up as a failed open.
void savePdfFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DocumentError(QStringLiteral("The PDF could not be saved."));
}

// ---- the finishing pass -------------------------------------------------------------------

namespace {

struct XrefEntry {
    qint64 offset = 0;
    int generation = 0;
    bool used = false;
};

// Two decimals without trailing zeros: 595.28 stays, 595.50 becomes 595.5 and 842.00 becomes 842.
// The decimal point stops the first loop, so zeros before it, as in 100.00, are kept.
QByteArray pointsText(double value) {
    QByteArray text = QByteArray::number(value, 'f', 2);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

} // namespace

// Sets the exact page size, gives base font names the subset tag of their font descriptor, adds
// the author and writes a new cross-reference table, as the edits shift the objects. The structure
// is checked before anything is written, and a mismatch returns the bytes unchanged, so the caller
// still has the document as the writer made it.
QByteArray finishedPdf(const QByteArray& bytes, QSizeF page, const QString& author) {
    const qsizetype start = bytes.lastIndexOf("startxref");
    if (start < 0)
        return bytes;
    // The number after the keyword is the byte offset of the table; it must lie before the keyword
    // and point at "xref".
    const QList<QByteArray> tail = bytes.mid(start + 9).simplified().split(' ');
    bool ok = false;
    const qint64 xref = tail.value(0).toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= start || bytes.mid(xref, 4) != "xref")
        return bytes;
    const qsizetype trailer = bytes.indexOf("trailer", xref);
    if (trailer < 0 || trailer > start)
        return bytes;

    // The cross-reference table: subsections of "first count" and their entries.
    std::map<int, XrefEntry> entries;
    const QList<QByteArray> words = bytes.mid(xref + 4, trailer - xref - 4).simplified().split(' ');
    for (qsizetype i = 0; i + 1 < words.size();) {
        bool okFirst = false, okCount = false;
        const int first = words[i].toInt(&okFirst);
        const int count = words[i + 1].toInt(&okCount);
        // Each entry is three words: offset, generation and n or f. A subsection "0 3" therefore
        // needs nine words after its two numbers. The count is widened before multiplying so that
        // a large one cannot overflow the test.
        if (!okFirst || !okCount || count < 0 || i + 2 + qsizetype(count) * 3 > words.size())
            return bytes;
        i += 2;
        for (int n = 0; n < count; ++n, i += 3) {
            XrefEntry e;
            e.offset = words[i].toLongLong(&ok);
            e.generation = words[i + 1].toInt();
            e.used = words[i + 2] == "n";
            if (!ok)
                return bytes;
            entries[first + n] = e;
        }
    }
    std::vector<std::pair<qint64, int>> order;
    for (const auto& [number, e] : entries)
        if (e.used)
            order.push_back({e.offset, number});
    // Objects need not lie in the file in number order. Sorted by offset, each one runs up to the
    // start of the next and the last up to the table, so the pieces together cover everything
    // between header and table.
    std::sort(order.begin(), order.end());
    if (order.empty() || order.front().first <= 0)
        return bytes;

    struct Piece {
        int number;
        QByteArray head; // up to the stream data, where the edits fall
        QByteArray rest;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const qint64 from = order[i].first;
        const qint64 to = i + 1 < order.size() ? order[i + 1].first : xref;
        // Refuses two objects at the same offset and offsets at or behind the table.
        if (to <= from)
            return bytes;
        const QByteArray span = bytes.mid(from, to - from);
        // An object opens with its own number, as in "12 0 obj"; anything else means the table
        // does not point at real objects.
        if (!span.startsWith(QByteArray::number(order[i].second).append(' ')))
            return bytes;
        // Everything from the stream keyword on is copied untouched, so compressed data cannot be
        // mistaken for a dictionary entry and its length stays right.
        const qsizetype stream = span.indexOf("stream");
        const qsizetype cut = stream < 0 ? span.size() : stream;
        pieces.push_back({order[i].second, span.left(cut), span.mid(cut)});
    }

    static const QRegularExpression fontName(
        QStringLiteral("/FontName\\s*/([A-Z]{6})\\+([^\\s/\\[\\]<>()]+)"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/\\[\\]<>()]+)"));
    static const QRegularExpression mediaBox(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+[0-9.]+\\s+[0-9.]+\\s*\\]"));
    // Maps a plain font name to its tag: "/FontName /ABCDEF+Sample" stores ABCDEF under Sample,
    // and "/BaseFont /Sample" later becomes "/BaseFont /ABCDEF+Sample". All pieces are searched
    // before any is edited, because the two entries can sit in different objects in either order.
    QHash<QString, QString> tags;
    for (const Piece& p : pieces) {
        auto it = fontName.globalMatch(QString::fromLatin1(p.head));
        while (it.hasNext()) {
            const auto m = it.next();
            tags.insert(m.captured(2), m.captured(1));
        }
    }
    const QString box = QStringLiteral("/MediaBox [0 0 %1 %2]")
                            .arg(QString::fromLatin1(pointsText(page.width())),
                                 QString::fromLatin1(pointsText(page.height())));

    // The information dictionary named by the trailer; its author as a UTF-16 text string.
    static const QRegularExpression infoRef(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    const auto info = infoRef.match(QString::fromLatin1(bytes.mid(trailer, start - trailer)));
    // Stays -1 when the trailer names no information dictionary; no object matches it and the
    // author is left out.
    const int infoObject = info.hasMatch() ? info.captured(1).toInt() : -1;
    // Written in hexadecimal after the byte order mark, so brackets and backslashes in a name need
    // no escaping: "Ab" becomes <FEFF00410062>. A character beyond 16 bits arrives as its two
    // surrogates, as UTF-16 wants it.
    QByteArray authorText = "<FEFF";
    for (const QChar c : author)
        authorText += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    authorText += '>';

    QByteArray out = bytes.left(order.front().first);
    std::map<int, qint64> offsets;
    for (Piece& p : pieces) {
        // Latin-1 maps each byte to one character and back, so bytes outside the edited places
        // survive the round trip.
        QString head = QString::fromLatin1(p.head);
        head.replace(mediaBox, box);
        QString edited;
        qsizetype last = 0;
        auto it = baseFont.globalMatch(head);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString name = m.captured(1);
            // A name that already has a tag is left alone, as is one for which no descriptor gave
            // a tag.
            if (name.contains(QLatin1Char('+')) || !tags.contains(name))
                continue;
            // The match positions refer to head, so the result is built in a second string;
            // editing head in place would shift the later matches.
            edited += head.mid(last, m.capturedStart(1) - last);
            edited += tags.value(name) + QLatin1Char('+') + name;
            last = m.capturedEnd(1);
        }
        edited += head.mid(last);
        if (p.number == infoObject && !author.isEmpty()) {
            const qsizetype open = edited.indexOf(QStringLiteral("<<"));
            if (open >= 0)
                edited.insert(open + 2,
                              QStringLiteral("\n/Author ") + QString::fromLatin1(authorText));
        }
        // Taken before the piece is appended, so it is where the object begins in the new file.
        offsets[p.number] = out.size();
        out += edited.toLatin1();
        out += p.rest;
    }

    const int size = entries.empty() ? 0 : entries.rbegin()->first + 1;
    const qint64 table = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n";
    for (int n = 0; n < size; ++n) {
        const auto e = entries.find(n);
        const bool used = e != entries.end() && e->second.used;
        const qint64 offset = used ? offsets[n] : 0;
        const int generation = e != entries.end() ? e->second.generation : (n == 0 ? 65535 : 0);
        // Each entry must be exactly 20 bytes, as readers jump to it by number: 10 digits, a
        // space, 5 digits and a 4-byte ending. Numbers missing from the old table are written as
        // free entries.
        out += QByteArray::number(offset).rightJustified(10, '0') + ' ' +
               QByteArray::number(generation).rightJustified(5, '0') + (used ? " n \n" : " f \n");
    }
    // The old trailer can be copied as it is: object numbers have not changed, so its references
    // still hold, and only the table's offset is new.
    out += bytes.mid(trailer, start - trailer);
    out += "startxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

} // namespace tessaly::documents
