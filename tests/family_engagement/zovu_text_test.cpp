#include "app/ui/text_label.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

QImage drawn(QWidget& label, QSize size) {
    label.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    label.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    return image;
}

// The label that lays its text out once measures and draws every text exactly as a plain,
// word-wrapped label does, and leaves the texts it does not treat to the label.
TEST(ZovuTextTest, MeasuresAndDrawsAsAPlainWrappedLabel) {
    struct Row {
        const char* text;
        int pixels;
        int weight;
        Qt::Alignment alignment;
        int margin;
        QMargins contents;
        int minimumWidth;
    } rows[] = {
        {"Well done", 15, 400, Qt::AlignLeft | Qt::AlignVCenter, 0, {}, 0},
        {"You were so brave at swimming today, number 12! Twenty minutes before bed, every "
         "night this week.",
         15,
         800,
         Qt::AlignLeft | Qt::AlignVCenter,
         0,
         {},
         0},
        {"Proud of your reading and a much longer title that has to wrap over two lines or more",
         23,
         800,
         Qt::AlignCenter,
         0,
         {},
         0},
        {"Kort en kragtig, ’n bietjie liefde gaan ’n lang pad",
         12,
         400,
         Qt::AlignRight | Qt::AlignBottom,
         3,
         {4, 2, 6, 1},
         0},
        {"Averyveryveryverylongwordthatdoesnotbreakanywhere at all",
         16,
         700,
         Qt::AlignLeft | Qt::AlignTop,
         0,
         {},
         120},
        {"Helping & sharing <b>not bold</b>", 18, 400, Qt::AlignHCenter | Qt::AlignTop, 1, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ui::TextLabel text;
        QLabel label;
        for (QLabel* l : {static_cast<QLabel*>(&text), &label}) {
            l->setTextFormat(Qt::PlainText);
            l->setWordWrap(true);
            l->setText(QString::fromUtf8(row.text));
            QFont font;
            font.setPixelSize(row.pixels);
            font.setWeight(QFont::Weight(row.weight));
            l->setFont(font);
            l->setAlignment(row.alignment);
            l->setMargin(row.margin);
            l->setContentsMargins(row.contents);
            if (row.minimumWidth)
                l->setMinimumWidth(row.minimumWidth);
        }
        EXPECT_EQ(text.sizeHint(), label.sizeHint());
        EXPECT_EQ(text.minimumSizeHint(), label.minimumSizeHint());
        // Widths about the one-line width too, where the text starts to wrap.
        const int line = label.fontMetrics().horizontalAdvance(label.text()) + 2 * row.margin +
                         row.contents.left() + row.contents.right();
        for (const int width :
             {0, 37, 90, 151, 240, 333, 600, 1200, line - 2, line - 1, line, line + 1, line + 2})
            EXPECT_EQ(text.heightForWidth(width), label.heightForWidth(width)) << width;
        // Drawn at its own height and squeezed shorter, where lines are cut off and clipped.
        for (const int width : {90, 240, 600, line - 1, line + 1}) {
            const int height = label.heightForWidth(width);
            for (const QSize size :
                 {QSize(width, height), QSize(width, height / 2 + 1), QSize(width, height + 31)})
                EXPECT_TRUE(drawn(text, size) == drawn(label, size))
                    << width << " " << size.height();
        }
    }

    // A changed text or font is measured afresh.
    ui::TextLabel text(QStringLiteral("One line"));
    QLabel label(QStringLiteral("One line"));
    for (QLabel* l : {static_cast<QLabel*>(&text), &label})
        l->setWordWrap(true), l->setTextFormat(Qt::PlainText);
    const int before = text.heightForWidth(80);
    for (QLabel* l : {static_cast<QLabel*>(&text), &label}) {
        l->setText(QStringLiteral("A line that is a good deal longer now and wraps more"));
        QFont font = l->font();
        font.setPixelSize(21);
        l->setFont(font);
    }
    EXPECT_GT(text.heightForWidth(80), before);
    EXPECT_EQ(text.heightForWidth(80), label.heightForWidth(80));
    EXPECT_EQ(text.sizeHint(), label.sizeHint());

    // Tabs and line breaks are left to the label, and come out as it lays them out.
    for (QLabel* l : {static_cast<QLabel*>(&text), &label})
        l->setText(QStringLiteral("First\tline\nsecond line"));
    EXPECT_EQ(text.sizeHint(), label.sizeHint());
    EXPECT_EQ(text.heightForWidth(70), label.heightForWidth(70));
    EXPECT_TRUE(drawn(text, {120, 80}) == drawn(label, {120, 80}));
}

// Each way the label draws (its kept lines, a colour of its own, a picture kept between paints)
// comes out as a plain label with that colour draws the text, wrapped or on one line.
TEST(ZovuTextTest, DrawsInkAndKeptPicturesAsAPlainLabel) {
    const QColor ink(0x12, 0x9A, 0x5C);
    struct Row {
        const char* name;
        Qt::TextFormat format;
        bool wrap;
        bool inked;
        bool picture;
    } rows[] = {
        {"kept lines", Qt::PlainText, true, false, false},
        {"kept line, not wrapped", Qt::PlainText, false, false, false},
        {"inked lines", Qt::PlainText, true, true, false},
        {"inked, left to the label", Qt::AutoText, true, true, false},
        {"kept picture", Qt::AutoText, true, false, true},
        {"kept picture, inked", Qt::AutoText, false, true, true},
    };
    const QString words = QStringLiteral("Twenty minutes before bed, every night this week ★");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui::TextLabel text(words);
        QLabel label(words);
        QPalette inked = label.palette();
        inked.setColor(label.foregroundRole(), ink);
        for (QLabel* l : {static_cast<QLabel*>(&text), &label}) {
            l->setTextFormat(row.format);
            l->setWordWrap(row.wrap);
        }
        if (row.inked) {
            text.setInk(ink);
            label.setPalette(inked);
        }
        text.setKeptPicture(row.picture);
        EXPECT_EQ(text.sizeHint(), label.sizeHint());
        for (const int width : {120, 260, 700}) {
            const int height = label.heightForWidth(width);
            EXPECT_EQ(text.heightForWidth(width), height) << width;
            const QSize size(width, std::max(height, label.sizeHint().height()));
            EXPECT_TRUE(drawn(text, size) == drawn(label, size)) << width;
        }
    }
}

// The measures of the last few texts are kept, and each text shown again is answered as a plain
// label answers it, whether the label shapes it or leaves it to the label.
TEST(ZovuTextTest, TextsShownAgainAreMeasuredAsThemselves) {
    const QString texts[] = {QStringLiteral("Short"),
                             QStringLiteral("A title long enough to wrap at a narrow width, twice"),
                             QStringLiteral("Third	text with a tab"),
                             QStringLiteral("Fourth one"),
                             QStringLiteral("A fifth, pushing the first out of the kept ones")};
    for (const Qt::TextFormat format : {Qt::PlainText, Qt::AutoText}) {
        ui::TextLabel text;
        QLabel label;
        for (QLabel* l : {static_cast<QLabel*>(&text), &label})
            l->setTextFormat(format), l->setWordWrap(true);
        for (int round = 0; round < 2; ++round)
            for (const QString& shown : texts) {
                SCOPED_TRACE(shown.toStdString());
                text.setText(shown);
                label.setText(shown);
                EXPECT_EQ(text.sizeHint(), label.sizeHint());
                EXPECT_EQ(text.minimumSizeHint(), label.minimumSizeHint());
                for (const int width : {60, 150, 400})
                    EXPECT_EQ(text.heightForWidth(width), label.heightForWidth(width)) << width;
            }
    }
}

} // namespace
} // namespace tessaly::family
