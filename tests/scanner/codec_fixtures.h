#pragma once

// Documents written byte by byte or with the codec libraries, without Qt, for the tests and the
// fuzzing seeds.
#include <cstdint>
#include <functional>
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
std::string writePng(const PngSpec& spec,
                     const std::function<void(std::uint32_t, std::uint8_t*)>& rows);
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
std::string writeJpeg(const JpegSpec& spec,
                      const std::function<void(std::uint32_t, std::uint8_t*)>& rows);
std::vector<std::uint8_t> exifTiff(int orientation);
// An APP1 EXIF block ("Exif\0\0" and the TIFF bytes) with one orientation.
std::vector<std::uint8_t> exifApp1(int orientation);

// A linear-light RGB colour profile with sRGB primaries.
std::vector<std::uint8_t> linearRgbProfile();

std::string frame(const std::string& document);

} // namespace tessaly::scanner::test
