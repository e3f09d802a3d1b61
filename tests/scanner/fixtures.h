#pragma once

#include "scanner/ocr_engine.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::scanner::test {

// --- PDFs written object by object, for structures a PDF library would not write.
struct PdfPageSpec {
    float width = 612;
    float height = 792;
    int rotate = 0;
    std::string content; // page content stream
};
std::string buildPdf(const std::vector<std::string>& objects, const std::string& trailerExtra = {});
// declaredCount, when given, is the page count the page tree claims: pages beyond those
// written cannot be loaded.
std::string plainPdf(const std::vector<PdfPageSpec>& pages, int declaredCount = -1);
std::string encryptedPdf();

// --- Report documents drawn with Qt: one list of lines per page.
QByteArray reportPdf(const std::vector<QStringList>& pages);
QImage reportImage(const QStringList& lines, QSize size = {1240, 1754});
QByteArray encodeImage(const QImage& image, const char* format, int quality = 90);

// --- PNG and JPEG written with the codec libraries, for sizes and options Qt does not offer.
struct PngSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colorType = 6; // PNG colour type: 0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    int compression = 1;
    std::vector<std::uint8_t> exif;    // eXIf chunk (TIFF bytes)
    std::vector<std::uint8_t> profile; // iCCP chunk
};
PngSpec pngSpec(std::uint32_t width, std::uint32_t height, int colorType, int bitDepth = 8);
// rows(y, row) fills one row in the PNG's own layout.
std::string writePng(const PngSpec& spec, const std::function<void(std::uint32_t, std::uint8_t*)>& rows);
// A PNG that stops after its header: enough to learn its stored size.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height);

struct JpegSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int components = 3; // 1 gray, 3 RGB, 4 CMYK (written with the Adobe marker, inverted)
    int quality = 95;
    bool progressive = false;
    int orientation = 0; // EXIF orientation, 0 for none
};
JpegSpec jpegSpec(std::uint32_t width, std::uint32_t height, int components);
std::string writeJpeg(const JpegSpec& spec, const std::function<void(std::uint32_t, std::uint8_t*)>& rows);
// Inserts an EXIF orientation block right after a JPEG's start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);
std::vector<std::uint8_t> exifTiff(int orientation);

// A linear-light RGB colour profile with sRGB primaries.
std::vector<std::uint8_t> linearRgbProfile();

// --- An engine with scripted words, one list per page call.
class FakeEngine : public OcrEngine {
public:
    struct Word {
        std::string text;
        int left = 0, top = 0, right = 0, bottom = 0;
        float confidence = 90.0f;
        bool hasBox = true;
    };
    std::vector<std::vector<Word>> pages;
    std::vector<std::pair<int, int>> sizes; // width, height of each page given
    std::vector<std::vector<std::uint8_t>> images;
    bool keepImages = false;
    bool failRecognition = false;

    void recognize(const std::uint8_t* rgba, int width, int height,
                   const std::function<void(const EngineWord&)>& onWord) override;
};

std::vector<std::uint8_t> toBytes(const std::string& s);
std::string frame(const std::string& document);

} // namespace tessaly::scanner::test
