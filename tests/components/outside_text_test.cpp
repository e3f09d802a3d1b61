// Text from outside: isolated so that an override inside it turns nothing after it round, cut to
// its box however long a word is, and clipped to its line; the same rule for painters.

#include "app/ui/outside_text.h"
#include "app/ui/text_label.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace tessaly::ui {
namespace {

const QChar kOpen(0x2068);
const QChar kClose(0x2069);

// Whether each character of `tail` in `text` lies right of the one before it.
bool readsInOrder(const QString& text, const QString& tail, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const int from = int(text.lastIndexOf(tail));
    qreal last = -1;
    for (int i = from; i < from + int(tail.size()); ++i) {
        if (line.cursorToX(i) <= last)
            return false;
        last = line.cursorToX(i);
    }
    return from >= 0;
}

// The rows of an image that hold a painted pixel.
QList<int> paintedRows(const QImage& image) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) {
                rows << y;
                break;
            }
    return rows;
}

TEST(OutsideText, IsolationEndsWhatTheTextOpens) {
    const struct {
        const char* name;
        QString outside;
        QString isolated;
    } cases[] = {
        {"plain", QStringLiteral("Ana"), QStringLiteral("\u2068Ana\u2069")},
        {"an override is closed with it", QStringLiteral("Eve\u202Eevil"),
         QStringLiteral("\u2068Eve\u202Eevil\u2069")},
        {"a closer it did not open is dropped", QStringLiteral("a\u2069\u202Eb"),
         QStringLiteral("\u2068a\u202Eb\u2069")},
        {"its own isolation is kept", QStringLiteral("\u2067x\u2069y"),
         QStringLiteral("\u2068\u2067x\u2069y\u2069")},
        {"empty", QString(), QStringLiteral("\u2068\u2069")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isolatedOutsideText(c.outside), c.isolated) << c.name;

    const QFont font = QApplication::font();
    const QString turned = QStringLiteral("Eve\u202Eevil");
    EXPECT_TRUE(readsInOrder(QStringLiteral("1. ") + isolatedOutsideText(turned) +
                                 QStringLiteral(" scored 40"),
                             QStringLiteral(" scored 40"), font));
    EXPECT_FALSE(readsInOrder(QStringLiteral("1. ") + turned + QStringLiteral(" scored 40"),
                              QStringLiteral(" scored 40"), font))
        << "the override is obeyed without the isolation";
}

// A 3,000-letter word never asks for more than a few letters of width, and every line it is
// shown on fits the width it is given: elided on one line, wrapped anywhere on more.
TEST(OutsideText, ALongWordFitsAnyWidth) {
    TextLabel probe(TextLabel::Outside{1});
    const QFontMetrics metrics(probe.font());
    const QString word(3000, u'M');
    for (const int maxLines : {1, 2, 0}) {
        TextLabel label(TextLabel::Outside{maxLines});
        label.setOutsideText(word);
        EXPECT_LT(label.minimumSizeHint().width(),
                  metrics.horizontalAdvance(QStringLiteral("MMMM")))
            << maxLines;
        EXPECT_LE(label.sizeHint().width(), metrics.averageCharWidth() * 48 + 1) << maxLines;
        for (const int width : {90, 200, 640}) {
            const QStringList lines = label.visibleLines(width);
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), width) << maxLines << " " << width;
            if (maxLines == 0) {
                EXPECT_GT(lines.size(), 3000 * metrics.horizontalAdvance(u'M') / width - 1);
                EXPECT_FALSE(lines.last().contains(u'…'));
            } else {
                EXPECT_EQ(lines.size(), maxLines) << width;
                EXPECT_TRUE(lines.last().contains(u'…')) << width;
            }
            EXPECT_EQ(label.heightForWidth(width), label.hasHeightForWidth()
                                                       ? int(lines.size()) * metrics.lineSpacing()
                                                       : label.heightForWidth(width));
        }
    }

    // In a row beside a figure, at any page width, the figure keeps its whole width.
    for (const int width : {1280, 900, 320}) {
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* name = new TextLabel(TextLabel::Outside{2}, &row);
        name->setOutsideText(word);
        auto* figure = new QLabel(QStringLiteral("40 lesson XP"), &row);
        layout->addWidget(name, 1);
        layout->addWidget(figure);
        row.resize(width, 80);
        row.show();
        QApplication::processEvents();
        EXPECT_LE(row.minimumSizeHint().width(), 320) << width;
        EXPECT_GE(figure->width(), figure->sizeHint().width()) << width;
        EXPECT_LE(figure->geometry().right(), width) << width;
    }
}

// Marks stacked on a letter stay on its line: nothing is drawn above the line's box.
TEST(OutsideText, CombiningMarksAreClippedToTheirLine) {
    const QString stacked = QStringLiteral("Zed") + QString(120, QChar(0x0301));
    TextLabel label(TextLabel::Outside{1});
    label.setAttribute(Qt::WA_TranslucentBackground);
    label.setStyleSheet(QStringLiteral("background:transparent;color:black;"));
    label.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label.setOutsideText(stacked);
    label.setFixedSize(200, 160);
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QList<int> rows = paintedRows(image);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_GE(rows.first(), 160 - QFontMetrics(label.font()).lineSpacing());

    // The painters' helper: elided to the box, isolated, and clipped to it.
    QImage page(300, 120, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    const QRectF box(10, 60, 120, painter.fontMetrics().lineSpacing());
    drawOutsideText(painter, box, Qt::AlignLeft, stacked + QString(3000, u'M'));
    painter.end();
    for (const int y : paintedRows(page)) {
        EXPECT_GE(y, int(box.top()));
        EXPECT_LT(y, int(box.bottom()) + 1);
    }
    const QFontMetrics metrics(QApplication::font());
    const QString fitted = outsideTextForWidth(QString(3000, u'M'), metrics, 120);
    EXPECT_TRUE(fitted.startsWith(kOpen));
    EXPECT_TRUE(fitted.endsWith(kClose));
    EXPECT_TRUE(fitted.contains(u'…'));
    EXPECT_LE(metrics.horizontalAdvance(fitted), 120);
}

} // namespace
} // namespace tessaly::ui
