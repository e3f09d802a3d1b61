// Writes the fuzzing seeds: small documents of each kind the report reader meets, each behind the
// selector byte of fuzz_input.h (low nibble: arguments; 0x10: raw frame; 0x20: trailing bytes).
#include "tests/scanner/codec_fixtures.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace tessaly::scanner::test;

namespace {

// Builds a fixed set of documents with the fixture helpers and stores each as one numbered file
// that invocationOf can decode. The first three values index its argument table; the other two are
// flag bits to be or-ed on, so kPng | kTrailing gives 0x21. main lists the cases, text supplies
// most of the pixels, and seed does the writing.
constexpr char kPdf = 0, kPng = 1, kJpeg = 2, kRaw = 0x10, kTrailing = 0x20;

int written = 0;

// Files are named seed0, seed1 and so on in call order, so a call inserted in main renumbers the
// ones after it. The folder must already exist.
void seed(const char* folder, char selector, const std::string& body) {
    const std::string path = std::string(folder) + "/seed" + std::to_string(written++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::perror(path.c_str());
        return;
    }
    std::fputc(selector, f);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
}

void text(std::uint32_t width, std::uint32_t y, std::uint8_t* row, int channels) {
    for (std::uint32_t x = 0; x < width; ++x) {
        // Ink comes in 3 x 3 blocks on rows 5 to 15. On row 6, y / 3 is 2, so x 6 to 8 and 18 to
        // 20 are black.
        const bool ink = ((x / 3 + y / 3) % 4 == 0) && y > 4 && y < 16;
        for (int c = 0; c < channels; ++c) {
            row[x * channels + c] = ink ? 0 : 255;
        }
        // Replaces the fourth channel with a ramp, so that it differs from the other three.
        if (channels == 4) {
            row[x * 4 + 3] = static_cast<std::uint8_t>(x * 5);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const char* out = argv[1];
    const auto rows = [](int channels, std::uint32_t width) {
        // Captured by value because the returned function outlives this call. The channel count
        // must fit the image it is used for, since text writes width times channels bytes per row.
        return [=](std::uint32_t y, std::uint8_t* row) { text(width, y, row, channels); };
    };

    PngSpec rgba = pngSpec(40, 20, 6);
    const std::string png = writePng(rgba, rows(4, 40));
    seed(out, kPng, png);
    seed(out, kPng | kTrailing, png);
    seed(out, kJpeg, png); // a PNG announced as a JPEG is still read
    seed(out, kPng | kRaw, frame(png));
    PngSpec interlaced = pngSpec(33, 17, 2);
    interlaced.interlaced = true;
    interlaced.exif = exifTiff(6);
    seed(out, kPng, writePng(interlaced, rows(3, 33)));
    PngSpec deep = pngSpec(16, 16, 2, 16);
    deep.profile = linearRgbProfile();
    seed(out, kPng, writePng(deep, [](std::uint32_t y, std::uint8_t* row) {
             // 96 bytes is a full row: 16 pixels of 3 channels at 2 bytes each.
             std::memset(row, int(y * 16), 96);
         }));
    PngSpec palette = pngSpec(12, 12, 3);
    seed(out, kPng, writePng(palette, [](std::uint32_t y, std::uint8_t* row) {
             for (int x = 0; x < 12; ++x)
                 row[x] = static_cast<std::uint8_t>((x + y) % 4);
         }));
    seed(out, kPng, pngHeaderOnly(30000, 3334));

    JpegSpec jpeg = jpegSpec(48, 24, 3);
    jpeg.orientation = 6;
    seed(out, kJpeg, writeJpeg(jpeg, rows(3, 48)));
    // The same spec is reused, so size and channels stay and only the coding and orientation
    // change.
    jpeg.progressive = true;
    jpeg.orientation = 3;
    seed(out, kJpeg, writeJpeg(jpeg, rows(3, 48)));
    seed(out, kJpeg, writeJpeg(jpegSpec(16, 16, 1), rows(1, 16)));
    seed(out, kJpeg, writeJpeg(jpegSpec(16, 16, 4), rows(4, 16)));

    const std::string words = "BT /F1 24 Tf 20 40 Td (Mathematics 78%) Tj ET";
    seed(out, kPdf, plainPdf({{200, 100, 0, words}}));
    seed(out, kPdf, plainPdf({{200, 100, 90, words}, {100, 200, 0, "0 g 0 0 50 50 re f"}}));
    seed(out, kPdf, plainPdf({{}, {}}, 5));
    seed(out, kPdf, plainPdf({}));
    seed(out, kPdf, encryptedPdf());
    seed(out, kPdf | kRaw, frame(plainPdf({{10, 10, 0, ""}})) + "after");
    // The explicit length 9 is needed because the zero bytes would otherwise end the string. The
    // first four bytes give 5, the length of "%PDF-".
    seed(out, kPdf | kRaw, std::string("\x05\0\0\0%PDF-", 9));
    std::printf("%d seeds\n", written);
    return 0;
}
