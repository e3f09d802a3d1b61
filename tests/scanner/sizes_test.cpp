/*
 * Checks the page and image size arithmetic, the stored size limits and the blending of
 * transparent pixels against tables of exact results. PDF pages are scaled up or down to a fixed
 * long side, while images are only ever scaled down.
 */
#include "scanner/page_size.h"
#include "scanner/recognize.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

TEST(ScannerSizes, PdfPagesRenderWithTheirLongSideAt2400) {
    struct Case {
        float w, h;
        PixelSize expected;
    };
    // The short side is cut, not rounded: A4 gives 2400 * 595.276 / 841.89 = 1696.97, expected as
    // 1696. At 1 x 100000 the cut would leave 0, so the minimum of 1 applies.
    const std::vector<Case> cases = {
        {816, 1056, {1854, 2400}}, // US Letter in device-independent pixels
        {612, 792, {1854, 2400}},  // US Letter in points: same ratio, same size
        {1000, 1000, {2400, 2400}},
        {100, 50, {2400, 1200}},           // small pages are enlarged
        {595.276f, 841.89f, {1696, 2400}}, // A4
        {841.89f, 595.276f, {2400, 1696}},
        {1, 100000, {1, 2400}}, // no side below 1
        {3, 7, {1028, 2400}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdfRenderSize(c.w, c.h), c.expected) << c.w << " x " << c.h;
    }
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(pageSizeUsable(612, 792));
    // The bad value sits in the width in two pairs and in the height in the other two, so testing
    // one side alone would not pass.
    for (const auto& [w, h] :
         std::vector<std::pair<float, float>>{{0, 792}, {612, -1}, {inf, 792}, {612, nan}}) {
        EXPECT_FALSE(pageSizeUsable(w, h)) << w << " x " << h;
    }
}

TEST(ScannerSizes, ImagesAreScaledDownButNeverUp) {
    struct Case {
        std::uint32_t w, h;
        PixelSize expected;
    };
    // Cutting applies here too: 2401 x 10 gives 10 * 2400 / 2401 = 9.996, expected as 9, and 4800
    // x 1 gives 0.5, held at 1.
    const std::vector<Case> cases = {
        {4000, 3000, {2400, 1800}}, {2401, 10, {2400, 9}},      {4800, 1, {2400, 1}},
        {100, 100, {100, 100}},     {30000, 3333, {2400, 266}}, {2400, 2400, {2400, 2400}},
        {1, 30000, {1, 2400}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledImageSize(c.w, c.h), c.expected) << c.w << " x " << c.h;
    }
}

TEST(ScannerSizes, StoredSizeLimits) {
    // Two limits apply, one per side and one on the area. 30000 x 3334 is 100020000 pixels and
    // refused although both sides are in range, while 10000 x 10000 = 100000000 still passes.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> accepted = {
        {1, 1}, {30000, 3333}, {3333, 30000}, {30000, 1}, {10000, 10000}};
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> refused = {
        {0, 10}, {10, 0}, {30001, 1}, {1, 30001}, {30000, 3334}, {10001, 10000}};
    for (const auto& [w, h] : accepted) {
        EXPECT_NO_THROW(checkStoredImageSize(w, h)) << w << " x " << h;
    }
    for (const auto& [w, h] : refused) {
        try {
            checkStoredImageSize(w, h);
            // ADD_FAILURE does not end the test, so the remaining sizes are still tried.
            ADD_FAILURE() << w << " x " << h << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "image_limit");
        }
    }
}

TEST(ScannerSizes, CompositingOntoWhite) {
    std::vector<std::uint8_t> pixels = {
        10,  200, 30,  0,   // transparent: white
        10,  200, 30,  255, // opaque: unchanged
        0,   0,   0,   128, // black at half: 127
        100, 100, 100, 128  // 100 at half: 177
    };
    // Worked for 100 at alpha 128: (100 * 128 + 255 * 127) / 255 = 177.2, stored as 177. The alpha
    // bytes all end at 255.
    compositeOntoWhite(pixels.data(), 4);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 10, 200, 30, 255, 127, 127,
                                                 127, 255, 177, 177, 177, 255}));
}

} // namespace
} // namespace tessaly::scanner
