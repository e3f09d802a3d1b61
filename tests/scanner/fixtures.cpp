/*
 * Builds the report documents drawn with Qt and the scripted engine used by the scanner tests.
 * Lines of text become a PDF or an image, an image can be encoded to bytes, and JPEG bytes can be
 * given an EXIF orientation. FakeEngine records what it is handed and replays prepared words by
 * call order.
 */
#include "tests/scanner/fixtures.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace tessaly::scanner::test {

QByteArray reportPdf(const std::vector<QStringList>& pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and then the writer before bytes is returned; the
        // PDF is complete only once painting has ended.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setResolution(300);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSizeF(20);
        painter.setFont(font);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.newPage();
            }
            int y = 250;
            for (const QString& line : pages[i]) {
                painter.drawText(150, y, line);
                y += 160;
            }
        }
    }
    return bytes;
}

QImage reportImage(const QStringList& lines, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Serif"));
    // Sizes follow the image: 1240 x 1754 gives 41-pixel letters, a first baseline at 175 and 82
    // pixels between lines.
    font.setPixelSize(size.width() / 30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = size.height() / 10;
    for (const QString& line : lines) {
        painter.drawText(size.width() / 12, y, line);
        y += font.pixelSize() * 2;
    }
    return image;
}

QByteArray encodeImage(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) {
        throw std::runtime_error("fixture image not written");
    }
    return bytes;
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation) {
    const std::vector<std::uint8_t> block = exifApp1(orientation);
    QByteArray marker;
    marker.append(char(0xFF)).append(char(0xE1));
    // The segment length is big-endian and counts its own two bytes but not the marker, so a
    // 34-byte block is stored as 36, bytes 00 24.
    const int length = static_cast<int>(block.size()) + 2;
    marker.append(char(length >> 8)).append(char(length & 0xFF));
    marker.append(reinterpret_cast<const char*>(block.data()),
                  static_cast<qsizetype>(block.size()));
    return jpeg.left(2) + marker + jpeg.mid(2);
}

void FakeEngine::recognize(const std::uint8_t* rgba, int width, int height,
                           const std::function<void(const EngineWord&)>& onWord) {
    // The call number picks the script page. The size is recorded before a requested failure is
    // thrown, so failed calls still count; calls past the end of the script report no words.
    const std::size_t index = sizes.size();
    sizes.emplace_back(width, height);
    if (keepImages) {
        images.emplace_back(rgba, rgba + std::size_t(width) * height * 4);
    }
    if (failRecognition) {
        throw std::runtime_error("ocr_failed");
    }
    if (index >= pages.size()) {
        return;
    }
    for (const Word& w : pages[index]) {
        EngineWord word;
        word.text = w.text.c_str();
        word.hasBox = w.hasBox;
        word.left = w.left;
        word.top = w.top;
        word.right = w.right;
        word.bottom = w.bottom;
        word.confidence = w.confidence;
        onWord(word);
    }
}

} // namespace tessaly::scanner::test
