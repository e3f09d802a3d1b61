// Writes a dense 12-page school report PDF, its first page rendered as the report reader renders
// it (PNG), and both framed for the report reader's standard input.
#include "scanner/page_size.h"
#include "scanner/pdf_document.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Builds the input files for a report reader: a PDF drawn with Qt, an image of its first page, and
// a framed copy of both. The page image does not come from Qt's painter: the finished PDF bytes go
// back through the scanner's own document and render code, so the PNG shows what that code makes
// of the page. The framed copies put a byte count before the same content. Everything is made in
// memory first and written at the end, into a folder given on the command line.
const char* const kSubjects[] = {
    "Mathematics",
    "English Home Language",
    "Afrikaans Eerste Addisionele Taal",
    "Natural Sciences",
    "Technology",
    "Social Sciences",
    "Life Orientation",
    "Creative Arts",
    "Economic Management Sciences",
    "Wiskunde",
    "Afrikaans Huistaal",
    "Natuurwetenskappe",
    "Sosiale Wetenskappe",
    "Lewensoriëntering",
};
const char* const kComments[] = {
    "Works hard and participates well in class", "Needs to complete homework on time",
    "Uitstekende vordering hierdie kwartaal",    "Moet meer aandag gee aan spelling",
    "Shows good understanding of the concepts",  "Goeie deelname aan klasbesprekings",
};

QByteArray densePdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    painter.setFont(font);
    // A fixed seed gives the same rows on each run. The order of the draws below (subject,
    // comment, mark, level) is part of that: a draw added or moved changes the text after it.
    QRandomGenerator random(20240601);
    // 9 points at 300 dots per inch is 37.5 dots, so a step of 44 packs the rows closely without
    // overlap.
    const int lineHeight = 44;
    for (int page = 0; page < pages; ++page) {
        // The painter already starts on a first page, so 12 pages take 11 calls.
        if (page > 0) {
            writer.newPage();
        }
        int y = 120;
        // The term runs 1, 2, 3, 4 and starts again: page index 5 gives 5 % 4 + 1 = 2.
        painter.drawText(
            120, y,
            QStringLiteral(
                "Greenfield Primary School - Term %1 Report - Learner: Anri Naudé - Grade 6")
                .arg(page % 4 + 1));
        y += lineHeight * 2;
        while (y < writer.height() - 150) {
            const QString subject =
                QString::fromUtf8(kSubjects[random.bounded(int(std::size(kSubjects)))]);
            const QString comment =
                QString::fromUtf8(kComments[random.bounded(int(std::size(kComments)))]);
            painter.drawText(120, y, subject);
            // The upper bound is exclusive: marks run from 30 to 99 and levels from 1 to 7. The
            // two are drawn independently, so a high mark can stand beside a low level.
            painter.drawText(1000, y, QStringLiteral("%1%").arg(random.bounded(30, 100)));
            painter.drawText(1200, y, QStringLiteral("Level %1").arg(random.bounded(1, 8)));
            painter.drawText(1450, y, comment);
            y += lineHeight;
        }
    }
    return bytes;
}

// Puts the length in front as four bytes, lowest first, whatever the machine's byte order: 300
// bytes (0x012C) gives 2C 01 00 00. The count has 32 bits, so a document must stay under 4 GiB.
QByteArray framed(const QByteArray& document) {
    const auto n = static_cast<quint32>(document.size());
    QByteArray out;
    out.append(char(n & 0xFF))
        .append(char((n >> 8) & 0xFF))
        .append(char((n >> 16) & 0xFF))
        .append(char(n >> 24));
    return out + document;
}

bool save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, whose constructor picks the platform; with
    // offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QByteArray pdf = densePdf(12);

    using namespace tessaly::scanner;
    PdfDocument document(reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                         static_cast<std::size_t>(pdf.size()));
    const auto page = document.page(0);
    const auto rendered = page->render(pdfRenderSize(page->width(), page->height()));
    const RgbaImage pixels = rendered->decode(rendered->storedSize());
    // QImage only wraps this memory, so pixels must outlive it. A row is width * 4 bytes, with no
    // padding.
    const QImage image(pixels.pixels.data(), int(pixels.width), int(pixels.height),
                       int(pixels.width) * 4, QImage::Format_RGBA8888);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&pngBuffer, "PNG");

    // The chain stops at the first file that fails; later ones are then not written and the exit
    // code is 1.
    const bool ok = save(out.filePath(QStringLiteral("report.pdf")), pdf) &&
                    save(out.filePath(QStringLiteral("report.frame")), framed(pdf)) &&
                    save(out.filePath(QStringLiteral("page1.png")), png) &&
                    save(out.filePath(QStringLiteral("page1.frame")), framed(png));
    std::printf("page 1 rendered at %u x %u\n", pixels.width, pixels.height);
    return ok ? 0 : 1;
}
