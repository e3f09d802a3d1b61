/*
 * Draws one teaching space's week as a PDF table and saves it in the first export folder that
 * accepts it. The document is rendered to bytes before a folder is touched, so a failed render
 * leaves no file behind. Each table cell is a pair of closures, one that measures its height for a
 * column width and one that draws it into a rectangle. The row loop takes the greatest height of a
 * row, breaks the page if needed and only then draws, so the two closures of a cell must count the
 * same paddings and gaps.
 */
#include "app/features/affiliated/institution_dashboard/week/weekly_roster_pdf.h"

#include "app/core/log.h"
#include "app/core/outside_text.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/documents/pdf_pages.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <functional>

namespace tessaly::institution::week {

using documents::DocumentError;
using documents::PdfPages;

namespace {

const QColor kWeekPdfDark(0x26, 0x32, 0x38);
// Also what pdfColorFromHexString returns for text it cannot read, and the border of a slot
// without a session.
const QColor kWeekPdfGreyBlue(0x90, 0xA4, 0xAE);
const QColor kWeekPdfHeaderRow(0xCF, 0xD8, 0xDC);
const QColor kWeekPdfExported(0x61, 0x61, 0x61);
const QColor kWeekPdfDash(0x78, 0x90, 0x9C);
const QColor kWeekPdfSpecialFallback(0xEF, 0x6C, 0x00);
const QColor kWeekPdfUnread(0xEC, 0xEF, 0xF1);
const QString kWeekPdfBrand = QStringLiteral("Vessa Dravek Reading Centre/Leessentrum");
const QString kWeekPdfUnreadText = QStringLiteral("Could not be read");
// The most letters of a name the file's name keeps.
constexpr qsizetype kWeekFileLetters = 64;
// The most lines a name takes in a cell.
constexpr int kWeekPdfSlotLines = 2;
// The least room kept between the exported line and the page's lower edge.
constexpr double kWeekPdfEdge = 8;

// Fills and lines are drawn opaque whatever alpha the colour text carried.
QColor weekOpaque(QColor c) {
    c.setAlpha(255);
    return c;
}

// An empty text passes, since the loop finds nothing to reject; the callers check the length
// themselves.
bool weekAllHex(const QString& text) {
    for (const QChar ch : text)
        if (!ch.isDigit() && !(ch.toLower() >= u'a' && ch.toLower() <= u'f'))
            return false;
    return true;
}

// The fonts are made by adding asset files to the set, which stays beside them for as long as the
// document is drawn.
struct WeekPdfFonts {
    documents::PdfFontSet set;
    QFont kids, base, bold;
};

// The rectangle given to draw has the row's height, which can be more than this cell asked for.
// Both closures hold copies of what they need, so a cell does not refer back to the slot or day it
// was built from.
struct WeekPdfCell {
    std::function<double(PdfPages&, double width)> height;
    std::function<void(PdfPages&, const QRectF&)> draw;
};

// The badge fitted (aspect kept) into a box centred on the centre point.
QRectF weekFitted(const QImage& image, QPointF centre, double box) {
    // A picture of 1200 by 600 in a box of 72 becomes 72 by 36, with its corner 36 left of the
    // centre and 18 above it.
    QSizeF size = QSizeF(image.size()).scaled(box, box, Qt::KeepAspectRatio);
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                  size.height());
}

// Opacity and clip are set between save and restore, so nothing drawn later on the page inherits
// them. Without a painter nothing is drawn.
void weekTranslucent(PdfPages& pages, const QRectF& target, const QImage& image, double opacity,
                     std::optional<QRectF> clip = std::nullopt) {
    QPainter* p = pages.painter();
    if (!p)
        return;
    p->save();
    p->setOpacity(opacity);
    // Intersecting narrows a clip that is already set instead of replacing it.
    if (clip)
        p->setClipRect(*clip, Qt::IntersectClip);
    p->drawImage(target, image);
    p->restore();
}

// The 16 in the height is the padding of 8 above and below that draw takes off again. The text is
// measured at the width left after 8 on either side, so it wraps at the same places when it is
// drawn.
WeekPdfCell weekHeaderCell(const QString& text, const QColor& background, const QFont& bold) {
    const QFont font = documents::sized(bold, 10);
    WeekPdfCell c;
    c.height = [font, text](PdfPages& pages, double width) {
        return 16 + pages.measure(font, text, width - 16).height();
    };
    c.draw = [font, text, background](PdfPages& pages, const QRectF& r) {
        pages.fill(r, weekOpaque(background));
        pages.text(r.adjusted(8, 8, -8, -8), font, Qt::white, text,
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    };
    return c;
}

// Built as a header cell is, but at size 9. It stands in the narrow first column, whose width of
// 56 leaves 40 for the label.
WeekPdfCell weekLabelCell(const QString& label, const QColor& background, const QFont& bold) {
    const QFont font = documents::sized(bold, 9);
    WeekPdfCell c;
    c.height = [font, label](PdfPages& pages, double width) {
        return 16 + pages.measure(font, label, width - 16).height();
    };
    c.draw = [font, label, background](PdfPages& pages, const QRectF& r) {
        pages.fill(r, weekOpaque(background));
        pages.text(r.adjusted(8, 8, -8, -8), font, Qt::white, label,
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    };
    return c;
}

// A day whose learners could not be read: shaded, so it never reads as a day without any.
WeekPdfCell weekUnreadCell() {
    WeekPdfCell c;
    // Asks for no more than the padding. The label cell of the same row asks for at least as much,
    // and the fill covers the height the row ends up with.
    c.height = [](PdfPages&, double) { return 16.0; };
    c.draw = [](PdfPages& pages, const QRectF& r) { pages.fill(r, kWeekPdfUnread); };
    return c;
}

// The first given of its name, the name a back-end sent beside it and its slug.
QString weekPdfLearnerName(const db::LearnerRow& learner) {
    // A name that is set ends the search even when it is blank, so the result can be empty;
    // weekSlotCell leaves such a learner out of its list.
    if (learner.name.isSet())
        return learner.name.value->trimmed();
    const QVariant other = learner.extra.value(QStringLiteral("student_name"));
    if (other.isValid() && !other.isNull())
        return other.toString().trimmed();
    if (learner.slug.isSet())
        return learner.slug.value->trimmed();
    return QStringLiteral("Student");
}

// One paragraph of a slot cell. Its gaps count in the measured height as well as in the drawing
// position, and a line given without gaps stands flush with its neighbours.
struct WeekSlotLine {
    QString text;
    QFont font;
    QColor colour;
    double gapBefore = 0;
    double gapAfter = 0;
};

// A null slot means that the day has no slot with this row's label and gives a blank white cell. A
// slot without a session is drawn as an open one, with its learners still listed. The pointer is
// read only while the cell is built.
WeekPdfCell weekSlotCell(const WeeklyRosterSlotPreview* slot, const std::optional<QImage>& badge,
                         const WeekPdfFonts& fonts) {
    WeekPdfCell c;
    if (!slot) {
        c.height = [](PdfPages&, double) { return 16.0; };
        c.draw = [](PdfPages& pages, const QRectF& r) { pages.fill(r, Qt::white); };
        return c;
    }
    const bool hasSession = slot->session.has_value();
    // The border and the session's lines share this colour, made opaque. An open slot has a
    // grey-blue, thinner border and its title in the dark text colour.
    const QColor colour =
        hasSession ? weekOpaque(pdfColorFromHexString(slot->session->colour)) : kWeekPdfGreyBlue;
    const double border = hasSession ? 1.4 : 0.8;
    QList<WeekSlotLine> lines;
    lines << WeekSlotLine{hasSession ? slot->session->name : QStringLiteral("Open Slot"),
                          documents::sized(fonts.bold, 9), hasSession ? colour : kWeekPdfDark};
    if (hasSession) {
        // A blank code adds no line, so it leaves no empty gap under the session's name.
        const QString code = slot->session->code.trimmed();
        if (!code.isEmpty())
            lines << WeekSlotLine{code, documents::sized(fonts.bold, 7.2), colour, 2};
        lines << WeekSlotLine{slot->session->language + QStringLiteral(" - ") +
                                  slot->session->levelCode,
                              documents::sized(fonts.base, 6.8), colour, 1.5};
    }
    // Blank names are dropped before the list is judged empty, so a slot whose learners all lack a
    // name reads "No students" rather than showing empty lines.
    QStringList names;
    for (const roster::RosterEntry& entry : slot->students) {
        const QString name = weekPdfLearnerName(entry.learner);
        if (!name.isEmpty())
            names << name;
    }
    const QFont nameFont = documents::sized(fonts.base, 7.5);
    if (names.isEmpty()) {
        lines << WeekSlotLine{QStringLiteral("No students"), nameFont, kWeekPdfDark, 4};
    } else {
        // Only the first name carries the gap of 4 that sets the list off from the lines above;
        // each name has 1.5 below it. Three names add 4 + 3 * 1.5 = 8.5 to their own heights.
        for (qsizetype i = 0; i < names.size(); ++i)
            lines << WeekSlotLine{names[i], nameFont, kWeekPdfDark, i == 0 ? 4.0 : 0.0, 1.5};
    }
    // Names and session names come from outside: each keeps to two lines of its cell.
    const auto columnHeight = [lines](PdfPages& pages, double width) {
        double h = 0;
        for (const WeekSlotLine& l : lines)
            h += l.gapBefore + pages.outsideHeight(l.font, l.text, width, kWeekPdfSlotLines) +
                 l.gapAfter;
        return h;
    };
    // The width less 16 equals inner.width() in draw, so the lines are measured and drawn with the
    // same wrapping.
    c.height = [columnHeight](PdfPages& pages, double width) {
        return 16 + columnHeight(pages, width - 16);
    };
    c.draw = [lines, columnHeight, colour, border, badge](PdfPages& pages, const QRectF& r) {
        pages.fill(r, Qt::white);
        // Moved in by half the border: 1.4 gives 0.7 on each side, which keeps a stroke centred on
        // this rectangle inside the cell.
        pages.frame(r.adjusted(border / 2, border / 2, -border / 2, -border / 2), colour, border);
        const QRectF inner = r.adjusted(8, 8, -8, -8);
        const double h = columnHeight(pages, inner.width());
        const QRectF column(inner.left(), inner.top(), inner.width(), h);
        // Drawn before the lines, so the text lies on top of it. The badge is centred on the text
        // and not on the cell, which may be taller, and is clipped to it: a square badge of 54
        // over a column 40 high loses 7 at the top and at the bottom.
        if (badge)
            weekTranslucent(pages, weekFitted(*badge, column.center(), 54), *badge, 0.08, column);
        double y = inner.top();
        // Moves down by the same three amounts that columnHeight added up, so the last line ends
        // at the column's lower edge.
        for (const WeekSlotLine& l : lines) {
            y += l.gapBefore;
            const double lh = pages.outsideHeight(l.font, l.text, inner.width(), kWeekPdfSlotLines);
            pages.outsideText(QRectF(inner.left(), y, inner.width(), lh), l.font, l.colour, l.text,
                              Qt::AlignLeft, kWeekPdfSlotLines);
            y += lh + l.gapAfter;
        }
    };
    return c;
}

// The row exists as soon as one day of the week has a special session, so the other days come here
// with an empty list and get a dash.
WeekPdfCell weekSpecialsCell(const QList<dashboard::DaySpecialSession>& specials,
                             const WeekPdfFonts& fonts) {
    WeekPdfCell c;
    if (specials.isEmpty()) {
        const QFont font = documents::sized(fonts.base, 9);
        c.height = [font](PdfPages& pages, double width) {
            return 16 + pages.measure(font, QStringLiteral("-"), width - 16).height();
        };
        c.draw = [font](PdfPages& pages, const QRectF& r) {
            pages.fill(r, Qt::white);
            pages.text(r.adjusted(8, 8, -8, -8), font, kWeekPdfDash, QStringLiteral("-"),
                       Qt::AlignHCenter | Qt::AlignTop);
        };
        return c;
    }
    struct Chip {
        QString title, when;
        QColor fill, ink;
    };
    QList<Chip> chips;
    for (const dashboard::DaySpecialSession& s : specials) {
        // The fill is made opaque first, so the ink is chosen for the colour that is really
        // painted.
        const QColor fill =
            weekOpaque(affiliated::_parseColor(s.session.colour, kWeekPdfSpecialFallback));
        chips << Chip{s.session.title,
                      roster::rosterClockLabel(s.start) + QStringLiteral(" (") +
                          QString::number(s.session.durationMinutes) + QStringLiteral("m)"),
                      fill, affiliated::readableForeground(fill)};
    }
    const QFont title = documents::sized(fonts.bold, 8.5);
    const QFont when = documents::sized(fonts.base, 7.5);
    // The 10 is the padding of 5 above and below the chip's text and the 12 the 6 on either side,
    // the same figures that draw takes off the chip's box. Changing one without the other would
    // cut the text or leave a gap.
    const auto chipHeight = [title, when](PdfPages& pages, const Chip& chip, double width) {
        return 10 + pages.outsideHeight(title, chip.title, width - 12, kWeekPdfSlotLines) +
               pages.measure(when, chip.when, width - 12).height();
    };
    // The first 12 is the cell's inset of 6 above and below, and 4 lies between two chips. Chips
    // of 30 and 40 ask for 12 + 30 + 4 + 40 = 86.
    c.height = [chips, chipHeight](PdfPages& pages, double width) {
        double h = 12;
        for (qsizetype i = 0; i < chips.size(); ++i)
            h += chipHeight(pages, chips[i], width - 12) + (i > 0 ? 4 : 0);
        return h;
    };
    c.draw = [chips, chipHeight, title, when](PdfPages& pages, const QRectF& r) {
        pages.fill(r, Qt::white);
        const QRectF inner = r.adjusted(6, 6, -6, -6);
        double y = inner.top();
        for (const Chip& chip : chips) {
            const double h = chipHeight(pages, chip, inner.width());
            const QRectF box(inner.left(), y, inner.width(), h);
            pages.fill(box, chip.fill, 8);
            const QRectF text = box.adjusted(6, 5, -6, -5);
            // The title takes one line or two, so its height is needed to find where the time
            // below it starts.
            const double th =
                pages.outsideHeight(title, chip.title, text.width(), kWeekPdfSlotLines);
            pages.outsideText(QRectF(text.left(), text.top(), text.width(), th), title, chip.ink,
                              chip.title, Qt::AlignLeft, kWeekPdfSlotLines);
            pages.text(QRectF(text.left(), text.top() + th, text.width(), text.height() - th), when,
                       chip.ink, chip.when);
            // The 4 after the last chip is not part of the measured height, which does no harm as
            // nothing is drawn after it.
            y += h + 4;
        }
    };
    return c;
}

// Adds the Info dictionary's author as an incremental update: the writer sets only title and
// creator. A file of another form comes back unchanged.
QByteArray weekWithAuthor(const QByteArray& bytes, const QString& author) {
    const qsizetype startxref = bytes.lastIndexOf("startxref");
    // The last trailer before the last startxref describes the newest state of the file, which is
    // what an appended section must build on. A missing startxref passes -1 on as the place to
    // search from, and the check below then returns the bytes as they came.
    const qsizetype trailer = bytes.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailer < 0)
        return bytes;
    // Only the end of the file is matched, so text in earlier objects cannot be taken for a
    // trailer entry.
    const QString tail = QString::fromLatin1(bytes.mid(trailer, bytes.size() - trailer));
    static const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression prev(QStringLiteral("startxref\\s+(\\d+)"));
    const auto i = info.match(tail), s = size.match(tail), r = root.match(tail),
               p = prev.match(tail);
    // All four are needed: the Info object's number to replace it, Size and Root to repeat in the
    // new trailer, and the old table's offset to point back to.
    if (!i.hasMatch() || !s.hasMatch() || !r.hasMatch() || !p.hasMatch())
        return bytes;
    const QByteArray number = i.captured(1).toLatin1();
    // The newline in front keeps object 3 from being found inside "13 0 obj".
    const qsizetype objStart = bytes.indexOf(QByteArray(QByteArray("\n") + number + " 0 obj"));
    if (objStart < 0)
        return bytes;
    const qsizetype open = bytes.indexOf("<<", objStart);
    const qsizetype end = bytes.indexOf("endobj", objStart);
    // The last closing mark before endobj belongs to the outermost dictionary, even if another is
    // nested in it.
    const qsizetype close = bytes.lastIndexOf(">>", end);
    // A missing closing mark gives -1, which lies before open and so ends here too.
    if (open < 0 || end < 0 || close < open)
        return bytes;
    // Copied without its closing mark, which is put back after the author entry.
    QByteArray dictionary = bytes.mid(open, close - open);
    QByteArray escaped = author.toLatin1();
    // Backslashes are doubled first; done last, that step would also double the ones just put
    // before the brackets.
    escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    dictionary += "/Author (" + escaped + ")\n>>";
    // The old bytes stay as they are and everything new goes behind them, so the offsets in the
    // old table remain right.
    QByteArray out = bytes;
    if (!out.endsWith('\n'))
        out += '\n';
    // Taken once the line end is in place, because the table entry must give the byte at which the
    // object's number begins.
    const qsizetype offset = out.size();
    out += number + " 0 obj\n" + dictionary + "\nendobj\n";
    const qsizetype xref = out.size();
    // A section with a single entry. Entries have a fixed length of 20 bytes, so the offset is
    // padded to ten digits, 5321 becoming 0000005321, and the space before the line end is part of
    // the entry.
    out += "xref\n" + number + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') +
           " 00000 n \n";
    // Prev leads a reader to the older table for every other object, while the entry above takes
    // the place of the old one for this number. Size is repeated unchanged because no new object
    // number is used.
    out += "trailer\n<< /Size " + s.captured(1).toLatin1() + " /Root " + r.captured(1).toLatin1() +
           " 0 R /Info " + number + " 0 R /Prev " + p.captured(1).toLatin1() + " >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QString weekBundleOf(const WeeklyRosterPdfInput& input) {
    return input.bundleFolder.isEmpty() ? utils::AssetManifestCache::bundleFolder()
                                        : input.bundleFolder;
}

} // namespace

QString sanitizeExportSegment(const QString& text) {
    // Accents fold away ("Één" gives een) and letters and digits of any script stay; every run
    // of anything else (separators, punctuation, control characters) becomes one "_".
    const QString folded = text.trimmed().normalized(QString::NormalizationForm_KD);
    QString out;
    // A separator is only noted and then written before the next kept character, so runs shrink to
    // one and none stands at either end. In "Room 1 (Main)" the space and bracket before "Main"
    // give one "_" and the closing bracket gives nothing.
    bool gap = false;
    for (const QChar c : folded) {
        // The decomposed form splits an accented letter into the letter and a mark. The mark is
        // passed over without noting a gap, as it would otherwise break the word in two.
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (!c.isLetterOrNumber()) {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty())
            out += u'_';
        gap = false;
        out += c;
        // A file name has at most 255 bytes: a long name is cut, so the week can still be saved.
        if (out.size() >= kWeekFileLetters && !c.isHighSurrogate())
            break;
    }
    return out.isEmpty() ? QStringLiteral("weekly_roster") : out.toLower();
}

// "09:30" gives 9 * 60 + 30 = 570. The last minute of a day gives 1439, far below 1 << 30, so a
// label without exactly one colon sorts to the end.
int pdfSlotSortKey(const QString& label) {
    const QStringList parts = label.split(u':');
    if (parts.size() != 2)
        return 1 << 30;
    return parts[0].toInt() * 60 + parts[1].toInt();
}

QColor pdfColorFromHexString(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(u'#'))
        t.remove(0, 1);
    // Each digit is doubled, so "f80" is read as ff8800.
    if (t.size() == 3 && weekAllHex(t))
        return QColor(QStringLiteral("#") + t[0] + t[0] + t[1] + t[1] + t[2] + t[2]);
    if (t.size() < 6 || !weekAllHex(t.left(6)))
        return kWeekPdfGreyBlue;
    QColor c(QStringLiteral("#") + t.left(6));
    // The text has its alpha last, while QColor reads eight digits with the alpha first, so it is
    // split off and set by itself: EF6C0080 becomes EF6C00 with an alpha of 128.
    if (t.size() == 8) {
        if (!weekAllHex(t.mid(6)))
            return kWeekPdfGreyBlue;
        c.setAlpha(t.mid(6).toInt(nullptr, 16));
    }
    return c;
}

// A strength of 0.5 leaves the lightness as it is and a greater one darkens: 0.78 gives a factor
// of 0.72.
QColor pdfShade(const QColor& colour, double strength) {
    return pdfLightness(colour, 1.5 - strength);
}

QColor pdfLightness(const QColor& colour, double factor) {
    const QColor hsl = colour.toHsl();
    // A lightness of 0.7 times 1.5 would be 1.05 and is held at 1.
    const double l = std::clamp(hsl.lightnessF() * factor, 0.0, 1.0);
    // A grey has no hue and reports -1, which fromHslF does not accept, so it is raised to 0; with
    // a saturation of 0 the hue does not show. No alpha is passed on, so the result is opaque.
    return QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), float(l));
}

// Labels are gathered over all days, so a time found on one day only still gets its row. They are
// compared as text, so "9:00" and "09:00" make two rows.
QStringList pdfRowLabels(const WeeklyRosterPreview& preview) {
    QStringList labels;
    for (const WeeklyRosterDayPreview& day : preview)
        for (const WeeklyRosterSlotPreview& slot : day.daySlots)
            if (!labels.contains(slot.label))
                labels << slot.label;
    // Labels with the same key are ordered by their text, so the order of the rows does not depend
    // on which day named a label first.
    std::stable_sort(labels.begin(), labels.end(), [](const QString& a, const QString& b) {
        const int ka = pdfSlotSortKey(a), kb = pdfSlotSortKey(b);
        return ka != kb ? ka < kb : a < b;
    });
    return labels;
}

// The space's name is the only free text in the file name and passes through
// sanitizeExportSegment, so it cannot bring a folder separator into the path.
QString weeklyRosterFileName(const QString& spaceName, const QDate& firstDay) {
    return QStringLiteral("weekly_roster_") + sanitizeExportSegment(spaceName) + u'_' +
           dashboard::isoDate(firstDay) + QStringLiteral(".pdf");
}

std::optional<QImage> loadWeeklyRosterPdfLogo(const QString& bundleFolder) {
    QFile file(QDir(bundleFolder).filePath(QStringLiteral("assets/images/centre_badge.png")));
    QImage picture;
    if (!file.open(QIODevice::ReadOnly) || !picture.loadFromData(file.readAll())) {
        // A file that was read but holds no picture leaves the file itself without an error, which
        // is how the two causes are told apart. Neither stops the export: the document is then
        // drawn without a badge.
        debugLog(QStringLiteral("Weekly roster logo load failed: ") +
                 (file.error() != QFileDevice::NoError ? file.errorString()
                                                       : QStringLiteral("not a picture")));
        return std::nullopt;
    }
    // About three dots per point of the largest place it goes (the 560-point watermark).
    if (picture.width() > 1200 || picture.height() > 1200)
        picture = picture.scaled(1200, 1200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// Fonts, badge, colours and cells are all prepared before the writer starts. The body closure
// refers to these locals, so rendering has to be finished before this returns, as it is in the
// last statement.
QByteArray renderWeeklyRosterPdf(const WeeklyRosterPdfInput& input) {
    const QString bundle = weekBundleOf(input);
    const QDir assets(bundle);
    WeekPdfFonts fonts;
    const auto font = [&](const char* path) {
        const QString asset = QString::fromLatin1(path);
        return fonts.set.add(assets.filePath(asset), asset);
    };
    fonts.base = font("assets/fonts/Sen/Sen-Regular.ttf");
    fonts.bold = font("assets/fonts/Sen/Sen-Bold.ttf");
    fonts.kids = font("assets/fonts/Kids.ttf");
    const std::optional<QImage> badge = loadWeeklyRosterPdfLogo(bundle);

    const QColor accent = weekOpaque(input.accent);
    // The band has 0.72 of the accent's lightness, and the other grounds are darker shades of the
    // band. An accent with a lightness of 0.5 gives a band of 0.36 and day headers of about 0.24,
    // on which the white text is set.
    const QColor band = pdfShade(accent, 0.78);
    const QColor timeHeader = pdfShade(band, 0.88);
    const QColor specialHeader = pdfShade(band, 0.94);
    const QColor dayHeader = pdfLightness(band, 0.68);
    const QColor timeLabel = pdfLightness(band, 0.56);
    const QStringList labels = pdfRowLabels(input.preview);

    documents::PdfPageSetup setup;
    setup.size = QPageSize::A3;
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(20, 20, 20, 20);
    setup.title = QStringLiteral("Weekly Roster - ") + input.spaceName;
    // Without a badge no header is set and the pages carry no watermark.
    if (badge) {
        const QImage picture = *badge;
        setup.header = [picture](PdfPages& pages, const QRectF&) {
            const QSizeF page = pages.pageSize();
            weekTranslucent(pages,
                            weekFitted(picture, QPointF(page.width() / 2, page.height() / 2), 560),
                            picture, 0.11);
        };
    }

    // Rows of cells: header, the specials when any day has one, then one per label.
    QList<QList<WeekPdfCell>> rows;
    // The first cell of every row belongs to the time column and the rest follow the preview's
    // order of days. The drawing loop relies on this when it gives index 0 its own width.
    QList<WeekPdfCell> head{weekHeaderCell(QStringLiteral("Time"), timeHeader, fonts.bold)};
    // An unread day says so under its date, because its cells in the slot rows are shaded and hold
    // no text.
    for (const WeeklyRosterDayPreview& day : input.preview)
        head << weekHeaderCell(dashboard::dayLabel(day.date, input.weekdays) +
                                   (day.unread ? u'\n' + kWeekPdfUnreadText : QString()),
                               dayHeader, fonts.bold);
    rows << head;
    const bool anySpecial =
        std::any_of(input.preview.begin(), input.preview.end(),
                    [](const WeeklyRosterDayPreview& d) { return !d.specials.isEmpty(); });
    if (anySpecial) {
        QList<WeekPdfCell> row{
            weekHeaderCell(QStringLiteral("Special"), specialHeader, fonts.bold)};
        for (const WeeklyRosterDayPreview& day : input.preview)
            row << weekSpecialsCell(day.specials, fonts);
        rows << row;
    }
    for (const QString& label : labels) {
        QList<WeekPdfCell> row{weekLabelCell(label, timeLabel, fonts.bold)};
        for (const WeeklyRosterDayPreview& day : input.preview) {
            // Tested before the slots are searched; otherwise the day would get the white cells of
            // a day that has no such slot.
            if (day.unread) {
                row << weekUnreadCell();
                continue;
            }
            const WeeklyRosterSlotPreview* found = nullptr;
            // The first slot with the label is taken. When there is none the pointer stays null,
            // which weekSlotCell draws as a blank cell.
            for (const WeeklyRosterSlotPreview& slot : day.daySlots)
                if (slot.label == label) {
                    found = &slot;
                    break;
                }
            row << weekSlotCell(found, badge, fonts);
        }
        rows << row;
    }

    const QString franchise = input.franchiseName;
    const QString spaceLine = QStringLiteral("Roster for Teaching Space ") +
                              tessaly::text::isolatedOutsideText(input.spaceName);
    const QString exported =
        QStringLiteral("Exported ") + QString::number(input.now.date().year()) + u'-' +
        QStringLiteral("%1").arg(input.now.date().month(), 2, 10, QLatin1Char('0')) + u'-' +
        QStringLiteral("%1").arg(input.now.date().day(), 2, 10, QLatin1Char('0'));
    const auto body = [&](PdfPages& pages) {
        // The header box, on the first page only.
        const QFont brand = documents::sized(fonts.kids, 24);
        const QFont line = documents::sized(fonts.kids, 18);
        // The box fits its lines, and a long name is cut to the page.
        const double inner = std::min(
            std::max({badge ? 72.0 : 0.0, pages.textWidth(brand, kWeekPdfBrand),
                      pages.textWidth(line, franchise), pages.textWidth(line, spaceLine)}) +
                2,
            pages.width() - 32);
        const double brandH = pages.lineHeight(brand), lineH = pages.lineHeight(line);
        // The 32 is the padding of 16 above and below, the 80 is the badge's 72 with 8 under it,
        // and a 4 parts each line from the next. With a badge and line heights of 30 and 22 the
        // box is 32 + 80 + 30 + 4 + 22 + 4 + 22 = 194 high.
        const double boxH = 32 + (badge ? 80 : 0) + brandH + 4 + lineH + 4 + lineH;
        // The inner width stops 32 short of the page's, so with 16 added on either side the box is
        // never wider than the page.
        const QRectF box(pages.left(), pages.y(), inner + 32, boxH);
        pages.fill(box, band, 18);
        pages.frame(box.adjusted(0.8, 0.8, -0.8, -0.8), accent, 1.6, 18);
        double y = box.top() + 16;
        const QRectF column(box.left() + 16, y, inner, boxH - 32);
        if (badge) {
            pages.image(weekFitted(*badge, QPointF(column.center().x(), y + 36), 72), *badge);
            y += 80;
        }
        const int centred = Qt::AlignHCenter | Qt::AlignTop;
        pages.text(QRectF(column.left(), y, inner, brandH), brand, Qt::white, kWeekPdfBrand,
                   centred);
        y += brandH + 4;
        // Held to one line, because the box's height was worked out with a single line for this
        // name and for the space's.
        pages.outsideText(QRectF(column.left(), y, inner, lineH), line, Qt::white, franchise,
                          Qt::AlignHCenter, 1);
        y += lineH + 4;
        pages.outsideText(QRectF(column.left(), y, inner, lineH), line, Qt::white, spaceLine,
                          Qt::AlignHCenter, 1);
        pages.setY(box.bottom() + 14);

        // The exported line closes the last page. Its gap gives way first, then it may take a
        // little of the bottom margin, so a week that fills its page ends there rather than on a
        // page holding that line alone; when even that is short the last row goes over with it.
        const QFont small = documents::sized(fonts.base, 10);
        const double lh = pages.lineHeight(small);
        const double fullGap = 18, leastGap = 4;
        // With a bottom margin of 20 and an edge of 8 the line may go 12 into the margin. A margin
        // smaller than the edge gives 0, not a negative reach.
        const double reach = std::max(0.0, setup.margins.bottom() - kWeekPdfEdge);
        const auto lineFits = [&] { return pages.remaining() + reach >= leastGap + lh; };

        // The table, broken between rows; the header row is not repeated.
        const double first = 56;
        const int days = int(input.preview.size());
        // The days share equally what the time column leaves: a width of 1150 and seven days give
        // (1150 - 56) / 7, about 156. An empty week must not divide by zero.
        const double dayWidth = days > 0 ? (pages.width() - first) / days : 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QList<WeekPdfCell>& row = rows[r];
            double h = 0;
            for (qsizetype c = 0; c < row.size(); ++c)
                h = std::max(h, row[c].height(pages, c == 0 ? first : dayWidth));
            // True only for a last row that fits but leaves too little for the exported line. With
            // 100 left, a reach of 12 and a line of 12, a row of 98 leaves 2 + 12 = 14, under the
            // 16 needed, and moves; a row of 92 leaves 20 and stays. The header row never moves
            // for this, nor does a row already at the top of a page, which would gain nothing.
            const bool keepWithLine = r + 1 == rows.size() && r > 0 && !pages.atTop() &&
                                      pages.remaining() >= h &&
                                      pages.remaining() - h + reach < leastGap + lh;
            if (keepWithLine)
                pages.newPage();
            else
                pages.ensure(h);
            // The position is read only after the possible page break above, since a new page
            // changes it.
            double x = pages.left();
            for (qsizetype c = 0; c < row.size(); ++c) {
                const double w = c == 0 ? first : dayWidth;
                const QRectF cell(x, pages.y(), w, h);
                pages.fill(cell, kWeekPdfHeaderRow);
                row[c].draw(pages, cell);
                x += w;
            }
            x = pages.left();
            // The borders come in a second pass, once the whole row is filled; in a single pass
            // the next cell's fill would cover part of the border it shares with this one.
            for (qsizetype c = 0; c < row.size(); ++c) {
                const double w = c == 0 ? first : dayWidth;
                pages.frame(QRectF(x, pages.y(), w, h), band, 1.1);
                x += w;
            }
            // Moves on only now, because both passes take the row's top from the page's position.
            pages.space(h);
        }

        // With 25 left and a line of 12 the gap is 13. With 5 left it stays at the least gap of 4,
        // and the line ends 11 inside the bottom margin.
        if (lineFits())
            pages.space(std::clamp(pages.remaining() - lh, leastGap, fullGap));
        else
            pages.newPage();
        pages.text(QRectF(pages.left(), pages.y(), pages.width(), lh), small, kWeekPdfExported,
                   exported, Qt::AlignRight | Qt::AlignTop);
        pages.space(lh);
    };
    return weekWithAuthor(documents::renderPdf(setup, body), QStringLiteral("Tessaly"));
}

ExportFolders standardExportFolders() {
    ExportFolders f;
    // Qt gives an empty text when the location cannot be determined. Downloads then stays unset,
    // while an empty documents folder is kept and passed over when saving.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        f.downloads = downloads;
    f.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return f;
}

QString saveWeeklyRosterPdf(const QByteArray& bytes, const QString& fileName,
                            const ExportFolders& folders) {
    // The folders are tried in this order and the first that takes the whole file ends the search.
    // Each failed attempt replaces the reason kept for the exception.
    QStringList tries;
    if (folders.downloads && !folders.downloads->isEmpty())
        tries << *folders.downloads;
    tries << folders.documents;
    QString failure = QStringLiteral("no folder to save in");
    for (const QString& folder : tries) {
        if (folder.isEmpty()) {
            failure = QStringLiteral("no folder to save in");
            continue;
        }
        const QString path = QDir(folder).absoluteFilePath(fileName);
        // Missing parent folders are created as well, and a folder that already exists counts as
        // success.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            failure = QStringLiteral("could not create ") + QFileInfo(path).absolutePath();
            continue;
        }
        // Written beside its name and renamed over it: a file of that name is replaced whole.
        QSaveFile file(path);
        // A short write counts as a failure too. Until commit succeeds, a file already there under
        // that name is untouched, and an attempt given up drops its temporary file when the object
        // goes out of scope.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            failure = file.errorString();
            continue;
        }
        return path;
    }
    throw DocumentError(QStringLiteral("Unable to save PDF: ") + failure);
}

QString exportGeneratedWeekPdf(const WeeklyRosterPdfInput& input, const ExportFolders& folders) {
    const QByteArray bytes = renderWeeklyRosterPdf(input);
    // An empty preview has no first day to ask for, so the file is then named after the day of the
    // export.
    const QDate first = input.preview.isEmpty() ? input.now.date() : input.preview.first().date;
    return saveWeeklyRosterPdf(bytes, weeklyRosterFileName(input.spaceName, first), folders);
}

} // namespace tessaly::institution::week
