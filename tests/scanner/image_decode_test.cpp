/*
 * Checks that PNG and JPEG bytes come out with the right pixels, sizes, orientation and error
 * texts. Documents are written in memory by the fixture writers and opened with openEncodedImage.
 * From there a test either decodes the source itself, to look at exact pixels, or passes it to
 * recognizeImage with a FakeEngine, whose recorded sizes and images show what an OCR engine would
 * receive. The box scaler is also tested on its own.
 */
#include "scanner/box_scaler.h"
#include "scanner/image_source.h"
#include "scanner/recognize.h"
#include "tests/scanner/fixtures.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

using test::FakeEngine;
using test::JpegSpec;
using test::PngSpec;

// Decodes to a size the caller picks, which lets a test reach the reducing path without going
// through recognizeImage.
RgbaImage decodeAt(const std::string& bytes, PixelSize size) {
    auto source =
        openEncodedImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return source->decode(size);
}

// Asks for the stored size, so nothing is reduced. An EXIF orientation still applies: a 4 x 2
// image with orientation 6 comes back 2 wide.
RgbaImage decodeStored(const std::string& bytes) {
    auto source =
        openEncodedImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return source->decode(source->storedSize());
}

// Channels are widened to int so that differences can be negative and failures print as numbers.
// Coordinates are not checked against the image, so tests assert the size first where it could be
// wrong.
std::array<int, 4> pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance,
                const char* what) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
    }
}

// Turns the exception text into a value to compare. A call that does not throw gives "no error",
// which matches none of the expected codes and so fails the test with a readable message.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// A 4 x 4 RGBA pattern: each quadrant its own colour, the bottom right transparent.
void quadrants(std::uint32_t y, std::uint8_t* row, std::uint32_t width) {
    // Only the left-right split follows width; the top-bottom split is fixed at row 2, so the
    // pattern suits images 4 rows high. The transparent quadrant carries the colour 9, 9, 9, which
    // would show up in a reduction that ignored alpha.
    for (std::uint32_t x = 0; x < width; ++x, row += 4) {
        const bool right = x >= width / 2;
        const bool bottom = y >= 2;
        const std::array<std::uint8_t, 4> c =
            !bottom ? (right ? std::array<std::uint8_t, 4>{0, 255, 0, 255}
                             : std::array<std::uint8_t, 4>{255, 0, 0, 255})
                    : (right ? std::array<std::uint8_t, 4>{9, 9, 9, 0}
                             : std::array<std::uint8_t, 4>{0, 0, 255, 128});
        std::memcpy(row, c.data(), 4);
    }
}

// One opaque red and one fully transparent blue pixel become one. Blue has weight 0, so the colour
// stays pure red, while alpha is the plain mean: 255 / 2 = 127.5, rounded to 128.
TEST(ScannerImages, BoxScalerAveragesWeightedByAlpha) {
    BoxScaler scaler(2, 1, 1, 1, false);
    const std::uint8_t row[] = {255, 0, 0, 255, 0, 0, 255, 0};
    scaler.addRow(0, row);
    const auto out = scaler.finish();
    EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 0, 0, 128}));
}

TEST(ScannerImages, PngLayoutsDecodeToStraightRgba) {
    PngSpec rgba = test::pngSpec(4, 4, 6);
    const auto plain = decodeStored(
        test::writePng(rgba, [](std::uint32_t y, std::uint8_t* r) { quadrants(y, r, 4); }));
    ASSERT_EQ(plain.width, 4u);
    ASSERT_EQ(plain.height, 4u);
    EXPECT_EQ(pixel(plain, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(plain, 3, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(plain, 0, 3), (std::array<int, 4>{0, 0, 255, 128}));
    // Only alpha is compared, because the colour under a fully transparent pixel has no visible
    // meaning.
    EXPECT_EQ(pixel(plain, 3, 3)[3], 0);

    // Interlaced passes land where the plain rows do, at full and at reduced size.
    PngSpec interlaced = rgba;
    interlaced.interlaced = true;
    const std::string adam7 =
        test::writePng(interlaced, [](std::uint32_t y, std::uint8_t* r) { quadrants(y, r, 4); });
    EXPECT_EQ(decodeStored(adam7).pixels, plain.pixels);
    const std::string plainBytes =
        test::writePng(rgba, [](std::uint32_t y, std::uint8_t* r) { quadrants(y, r, 4); });
    EXPECT_EQ(decodeAt(adam7, {2, 2}).pixels, decodeAt(plainBytes, {2, 2}).pixels);
    // Each output pixel covers a 2 x 2 block inside one quadrant, so no colours mix and the values
    // are exact. The transparent block has no weight to average with and comes out as four zeros,
    // not as 9, 9, 9, 0.
    EXPECT_EQ(
        decodeAt(plainBytes, {2, 2}).pixels,
        (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 0, 0, 0, 0}));

    PngSpec deep = test::pngSpec(2, 1, 2, 16);
    const auto sixteen = decodeStored(test::writePng(deep, [](std::uint32_t, std::uint8_t* r) {
        // PNG stores 16-bit samples high byte first: FFFF, 8000, 0000 and then 0000, 7FFF, FFFF.
        // In 8 bits these are 255, 128, 0 and 0, 127, 255; reading the bytes in the wrong order
        // would turn 8000 into 0.
        const std::uint8_t row[] = {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF};
        std::memcpy(r, row, sizeof row);
    }));
    expectNear(pixel(sixteen, 0, 0), {255, 128, 0, 255}, 1, "16-bit");
    expectNear(pixel(sixteen, 1, 0), {0, 127, 255, 255}, 1, "16-bit");

    PngSpec palette = test::pngSpec(3, 1, 3);
    // A row holds one palette index per pixel. PngSpec has no palette field, so the colours behind
    // indexes 1, 2 and 3, expected as red, blue and white, are set by writePng.
    const auto indexed = decodeStored(test::writePng(palette, [](std::uint32_t, std::uint8_t* r) {
        r[0] = 1;
        r[1] = 2;
        r[2] = 3;
    }));
    EXPECT_EQ(indexed.pixels,
              (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));

    PngSpec gray = test::pngSpec(2, 1, 4);
    const auto grayAlpha = decodeStored(test::writePng(gray, [](std::uint32_t, std::uint8_t* r) {
        // Two bytes per pixel, gray then alpha. The gray value has to be copied into all three
        // colour channels.
        const std::uint8_t row[] = {50, 255, 200, 0};
        std::memcpy(r, row, sizeof row);
    }));
    EXPECT_EQ(pixel(grayAlpha, 0, 0), (std::array<int, 4>{50, 50, 50, 255}));
    EXPECT_EQ(pixel(grayAlpha, 1, 0)[3], 0);
}

TEST(ScannerImages, EmbeddedColourProfilesAreConvertedToSrgb) {
    PngSpec spec = test::pngSpec(1, 1, 2);
    spec.profile = test::linearRgbProfile();
    const auto linear = decodeStored(
        test::writePng(spec, [](std::uint32_t, std::uint8_t* r) { r[0] = r[1] = r[2] = 128; }));
    // Linear 0.502 is sRGB 0.735.
    expectNear(pixel(linear, 0, 0), {188, 188, 188, 255}, 2, "linear profile");

    JpegSpec cmyk = test::jpegSpec(8, 8, 4);
    // Inverted (Adobe) CMYK: full cyan ink, nothing else.
    const auto cyan = decodeStored(test::writeJpeg(cmyk, [](std::uint32_t, std::uint8_t* r) {
        for (int x = 0; x < 8; ++x, r += 4) {
            r[0] = 0;
            r[1] = r[2] = r[3] = 255;
        }
    }));
    // The whole 8 x 8 block has one colour, so a single inner pixel is enough; the tolerance
    // covers the rounding of JPEG coding and colour conversion.
    expectNear(pixel(cyan, 4, 4), {0, 255, 255, 255}, 4, "CMYK");
}

TEST(ScannerImages, WideImagesAtAndOverTheLimits) {
    // 30000 x 3333, left half black: recognised at 2400 x 266 with the halves kept.
    PngSpec wide = test::pngSpec(30000, 3333, 0);
    const std::string png = test::writePng(wide, [](std::uint32_t, std::uint8_t* r) {
        std::memset(r, 0, 15000);
        std::memset(r + 15000, 255, 15000);
    });
    FakeEngine engine;
    engine.keepImages = true;
    std::vector<ReportTextRow> rows;
    auto source = openEncodedImage(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    recognizeImage(engine, *source, 1, rows);
    // The longer side becomes 2400, a factor of 0.08. 3333 x 0.08 is 266.64, and the fraction is
    // dropped.
    ASSERT_EQ(engine.sizes, (std::vector<std::pair<int, int>>{{2400, 266}}));
    const auto& image = engine.images.front();
    // 12.5 stored columns go into one output column, so the edge at 15000 falls exactly between
    // columns 1199 and 1200. A shift of even one stored column would blend black and white here.
    EXPECT_EQ(image[(100 * 2400 + 1199) * 4], 0);
    EXPECT_EQ(image[(100 * 2400 + 1200) * 4], 255);
    EXPECT_EQ(image[(100 * 2400 + 1200) * 4 + 3], 255);

    // The first size has 100,020,000 pixels, against 99,990,000 for the accepted image above; the
    // other two have few pixels but one side of 30001.
    for (const auto& [w, h] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {30000, 3334}, {30001, 10}, {10, 30001}}) {
        // There is no pixel data behind the header, so a limit checked only while decoding would
        // give a decoding error instead of image_limit.
        const std::string header = test::pngHeaderOnly(w, h);
        auto over =
            openEncodedImage(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
        EXPECT_EQ(over->storedSize(), (PixelSize{w, h}));
        FakeEngine untouched;
        // Opening succeeds and the stored size can be read; the refusal comes from recognizeImage,
        // before the engine is called.
        EXPECT_EQ(errorOf([&] { recognizeImage(untouched, *over, 1, rows); }), "image_limit")
            << w << " x " << h;
        EXPECT_TRUE(untouched.sizes.empty());
    }
}

TEST(ScannerImages, JpegsAreReducedToTheExactSize) {
    struct Case {
        std::uint32_t w, h;
        PixelSize expected;
        bool progressive;
    };
    // The longer side becomes 2400 and the other follows: 100 x 2400 / 20000 = 12, and 200 x 2400
    // / 3000 = 160. The last case takes the progressive path.
    for (const Case& c :
         std::vector<Case>{{4000, 3000, {2400, 1800}, false},
                           {20000, 100, {2400, 12}, false}, // reduced in the transform first
                           {3000, 200, {2400, 160}, true}}) {
        JpegSpec spec = test::jpegSpec(c.w, c.h, 1);
        spec.progressive = c.progressive;
        const std::string jpeg = test::writeJpeg(
            spec, [&](std::uint32_t, std::uint8_t* r) { std::memset(r, 128, c.w); });
        FakeEngine engine;
        engine.keepImages = true;
        std::vector<ReportTextRow> rows;
        auto source =
            openEncodedImage(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
        recognizeImage(engine, *source, 1, rows);
        ASSERT_EQ(engine.sizes.front(), (std::pair<int, int>(c.expected.width, c.expected.height)))
            << c.w;
        // Reads the red channel of pixel (1, 1). The picture is one flat gray, so this checks that
        // the level survives the reduction, not where things land.
        EXPECT_NEAR(engine.images.front()[4 * (c.expected.width + 1)], 128, 3);
    }
}

TEST(ScannerImages, ExifOrientationTurnsAndMirrors) {
    // 200 x 100, red block at the stored top left. Orientation 6 turns it a quarter clockwise:
    // 100 x 200 with the block at the top right.
    JpegSpec spec = test::jpegSpec(200, 100, 3);
    spec.orientation = 6;
    const auto redCorner = [](std::uint32_t y, std::uint8_t* r) {
        for (std::uint32_t x = 0; x < 200; ++x, r += 3) {
            const bool red = x < 40 && y < 40;
            r[0] = 255;
            r[1] = r[2] = red ? 0 : 255;
        }
    };
    const std::string jpeg = test::writeJpeg(spec, redCorner);
    auto source = openEncodedImage(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
    // The stored size ignores the orientation; only the oriented width swaps the sides.
    EXPECT_EQ(source->storedSize(), (PixelSize{200, 100}));
    EXPECT_EQ(source->orientedWidth(), 100u);
    FakeEngine engine;
    engine.keepImages = true;
    std::vector<ReportTextRow> rows;
    recognizeImage(engine, *source, 1, rows);
    ASSERT_EQ(engine.sizes.front(), (std::pair<int, int>(100, 200)));
    // Green tells the two colours apart: 0 in red, 255 in white. The stored point (x, y) lands at
    // (99 - y, x), so the block covers columns 60 to 99 and rows 0 to 39.
    const auto at = [&](int x, int y) { return engine.images.front()[(y * 100 + x) * 4 + 1]; };
    EXPECT_LT(at(90, 10), 40);  // top right: red (no green)
    EXPECT_GT(at(10, 10), 215); // top left: white
    EXPECT_GT(at(90, 190), 215);

    // The same in a PNG's EXIF chunk; 3 turns it half way, which keeps the size.
    PngSpec png = test::pngSpec(4, 4, 6);
    png.exif = test::exifTiff(3);
    const auto turned = decodeStored(
        test::writePng(png, [](std::uint32_t y, std::uint8_t* r) { quadrants(y, r, 4); }));
    // A half turn sends (x, y) to (3 - x, 3 - y): the red corner (0, 0) goes to (3, 3) and the
    // green corner (3, 0) to (0, 3).
    EXPECT_EQ(pixel(turned, 3, 3), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(turned, 0, 3), (std::array<int, 4>{0, 255, 0, 255}));

    struct Mapping {
        int orientation;
        std::uint32_t width;
        std::pair<std::uint32_t, std::uint32_t> redAt; // where the stored top-left block ends up
    };
    // A 4 x 2 image with a single red pixel tells all eight orientations apart by width and
    // position together. Orientations 5 to 8 swap the sides, so the width becomes 2.
    PngSpec wideSpec = test::pngSpec(4, 2, 6);
    const auto topLeft = [](std::uint32_t y, std::uint8_t* r) {
        for (std::uint32_t x = 0; x < 4; ++x, r += 4) {
            r[0] = 255;
            r[1] = r[2] = (x == 0 && y == 0) ? 0 : 255;
            r[3] = 255;
        }
    };
    for (const Mapping& m : std::vector<Mapping>{{1, 4, {0, 0}},
                                                 {2, 4, {3, 0}},
                                                 {3, 4, {3, 1}},
                                                 {4, 4, {0, 1}},
                                                 {5, 2, {0, 0}},
                                                 {6, 2, {1, 0}},
                                                 {7, 2, {1, 3}},
                                                 {8, 2, {0, 3}}}) {
        wideSpec.exif = test::exifTiff(m.orientation);
        const auto image = decodeStored(test::writePng(wideSpec, topLeft));
        ASSERT_EQ(image.width, m.width) << m.orientation;
        // Green is 0 only in the red pixel, so this one channel proves its place.
        EXPECT_EQ(pixel(image, m.redAt.first, m.redAt.second)[1], 0) << m.orientation;
    }
}

TEST(ScannerImages, OnlyPngAndJpegBytesAreRead) {
    // The opened source is dropped at once, so these errors come from opening and not from
    // decoding pixels.
    const auto open = [](const std::string& bytes) {
        return errorOf([&] {
            openEncodedImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        });
    };
    EXPECT_EQ(open("GIF89a\x01\x00\x01\x00"), "image_format");
    // The explicit length keeps the zero bytes; built from the bare literal, the string would end
    // at the first one.
    EXPECT_EQ(open(std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14)), "image_format");
    EXPECT_EQ(open("%PDF-1.4\n"), "image_format");
    EXPECT_EQ(open(""), "image_format");
    // A known signature selects the decoder, so from here on the error names that decoder instead
    // of the format.
    EXPECT_EQ(open(std::string("\x89PNG\r\n\x1a\n", 8)), "png_decode");
    EXPECT_EQ(open("\xFF\xD8\xFF"), "jpeg_decode");

    PngSpec spec = test::pngSpec(64, 64, 2);
    const std::string png =
        test::writePng(spec, [](std::uint32_t, std::uint8_t* r) { std::memset(r, 7, 192); });
    // Half of the file still starts with the PNG signature. It must end in an error, not in a
    // partly filled image.
    const std::string cut = png.substr(0, png.size() / 2);
    EXPECT_EQ(errorOf([&] { decodeStored(cut); }), "png_decode");
}

} // namespace
} // namespace tessaly::scanner
