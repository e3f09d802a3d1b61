#define ZX_USE_UTF8 1
#include "app/screens/family_devices/pairing_qr_painter.h"

#include <QImage>
#include <QPainter>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

QImage paintedCode(const QString& text, QSize size) {
    PairingQrPainter painter;
    painter.setText(text);
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::red); // anything the painter leaves out shows
    QPainter p(&image);
    painter.paint(p, size);
    p.end();
    return image;
}

ZXing::Result decode(const QImage& image) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(),
                                ZXing::ImageFormat::RGB, int(image.bytesPerLine()));
    return ZXing::ReadBarcode(view, hints);
}

struct QrCase {
    QString text;
    int version; // the smallest that holds the bytes in byte mode at level M
};

TEST(PairingQrPainter, DecodesAtTwoHundredFortyPixelsInTheSmallestByteModeVersion) {
    const QString secret = QStringLiteral("tessaly-player:v1:") + QString(64, u'a');
    const QrCase cases[] = {
        {QStringLiteral("4821579360"), 1},                 // 10 bytes: version 1 holds 14
        {QStringLiteral("4821579360abcdef"), 2},           // 16 bytes: version 2 holds 26
        {secret, 5},                                       // 82 bytes: version 5 holds 84
        {secret + QStringLiteral("abc"), 6},               // 85 bytes: one past version 5
        {QStringLiteral("Kiran\u2019s tablet \u00e9"), 2}, // UTF-8 bytes, not characters
    };
    for (const QrCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        PairingQrPainter painter;
        ASSERT_TRUE(painter.setText(c.text));
        EXPECT_EQ(painter.modules().version, c.version);
        EXPECT_EQ(painter.modules().count, 17 + 4 * c.version);

        const QImage image = paintedCode(c.text, QSize(240, 240));
        const ZXing::Result result = decode(image);
        ASSERT_TRUE(result.isValid());
        EXPECT_EQ(QString::fromStdString(result.text()), c.text);
        EXPECT_EQ(result.ecLevel(), "M");
    }
}

TEST(PairingQrPainter, ModulesAreWholePixelsCentredWithAFourModuleQuietZone) {
    const QString text = QStringLiteral("tessaly-player:v1:") + QString(64, u'7');
    PairingQrPainter painter;
    painter.setText(text);
    const int count = painter.modules().count; // version 5: 37
    ASSERT_EQ(count, 37);
    // 240 / 45 = 5.33: the modules are 5 pixels and the 225-pixel code stands 7 pixels in.
    const QSize area(240, 240);
    EXPECT_EQ(painter.moduleSize(area), 5);
    EXPECT_EQ(painter.codeRect(area), QRect(7, 7, 225, 225));
    // A wider area centres the square across and keeps the module size of its shorter side.
    EXPECT_EQ(painter.codeRect(QSize(300, 240)), QRect(37, 7, 225, 225));

    const QImage image = paintedCode(text, area);
    // The whole area is painted: white or black, nothing between.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(pixel == qRgb(255, 255, 255) || pixel == qRgb(0, 0, 0)) << x << "," << y;
        }
    // The quiet zone (7 + 4 * 5 = 27 pixels in) is white; the finder's corner module is black.
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(image.pixel(i, 30), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(30, i), qRgb(255, 255, 255));
    }
    // Every module is one colour over its whole 5 by 5 block, matching the encoder.
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < count; ++c) {
            const QRgb expected =
                painter.modules().isDark(r, c) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            for (int dy = 0; dy < 5; ++dy)
                for (int dx = 0; dx < 5; ++dx)
                    ASSERT_EQ(image.pixel(27 + c * 5 + dx, 27 + r * 5 + dy), expected)
                        << "module " << r << "," << c;
        }
}

TEST(PairingQrPainter, RepaintsOnlyForANewTextAndFitsNothingInATinyArea) {
    PairingQrPainter painter;
    EXPECT_TRUE(painter.setText(QStringLiteral("4821579360")));
    EXPECT_FALSE(painter.setText(QStringLiteral("4821579360")));
    EXPECT_TRUE(painter.setText(QStringLiteral("1111111111")));
    // 21 modules and the quiet zone need 29 pixels at least; below that only white is drawn.
    EXPECT_EQ(painter.moduleSize(QSize(28, 28)), 0);
    const QImage image = paintedCode(QStringLiteral("1111111111"), QSize(28, 28));
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
}

} // namespace
} // namespace tessaly::family
