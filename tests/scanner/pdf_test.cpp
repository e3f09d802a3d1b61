/*
 * Checks how PDF pages are opened, measured and rendered, and which errors unreadable documents
 * give. The PDFs are written as bytes by the fixtures, with shapes at known places in points.
 * renderFirstPage takes them through PdfDocument, page and render to pixels, and the tests probe
 * single pixels to see where the shapes landed.
 */
#include "scanner/page_size.h"
#include "scanner/pdf_document.h"
#include "tests/scanner/fixtures.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

using test::PdfPageSpec;

// at() reads only the red channel, which is enough because these pages are drawn in black and
// white.
struct Rendered {
    RgbaImage image;
    int at(std::uint32_t x, std::uint32_t y) const {
        return image.pixels[(std::size_t{y} * image.width + x) * 4];
    }
};

// Renders at the size pdfRenderSize picks and decodes at that same size, so no later scaling can
// hide an error at the page edges.
Rendered renderFirstPage(const std::string& bytes) {
    PdfDocument pdf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    auto page = pdf.page(0);
    auto source = page->render(pdfRenderSize(page->width(), page->height()));
    return {source->decode(source->storedSize())};
}

std::string pdfErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(ScannerPdf, ThePageFillsExactlyTheRenderSize) {
    // A black frame 3 points wide along every edge of a US Letter page.
    const auto letter = renderFirstPage(
        test::plainPdf({{612, 792, 0, "0 g 0 0 612 792 re f 1 g 3 3 606 786 re f"}}));
    // 2400 / 792 is about 3.03 pixels per point, which makes the width 1854.5, cut to 1854.
    ASSERT_EQ(letter.image.width, 1854u);
    ASSERT_EQ(letter.image.height, 2400u);
    // The 3-point frame is about 9 pixels wide. The probes lie in the corners and 4 pixels in from
    // each edge, so a white margin or a page cut off by more than a few pixels turns one of them
    // white.
    for (const auto& [x, y] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0},
                                                                                   {1853, 0},
                                                                                   {0, 2399},
                                                                                   {1853, 2399},
                                                                                   {4, 1200},
                                                                                   {1849, 1200},
                                                                                   {927, 4},
                                                                                   {927, 2395}}) {
        EXPECT_LT(letter.at(x, y), 64) << x << "," << y;
    }
    EXPECT_EQ(letter.at(927, 1200), 255);
    EXPECT_EQ(letter.image.pixels[3], 255);

    const auto small = renderFirstPage(test::plainPdf({{100, 50, 0, ""}}));
    // Small pages are enlarged as well: 100 x 50 points grow by 24.
    EXPECT_EQ(small.image.width, 2400u);
    EXPECT_EQ(small.image.height, 1200u);
    EXPECT_EQ(small.at(1200, 600), 255); // blank pages render white
}

TEST(ScannerPdf, RotatedPagesRenderAsShown) {
    // A square at the page's own top left; turned a quarter clockwise it is shown top right.
    const std::string pdf = test::plainPdf({{612, 792, 90, "0 g 0 742 50 50 re f"}});
    PdfDocument document(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
    // The width is that of the page as shown, so the quarter turn has already swapped 612 and 792.
    EXPECT_FLOAT_EQ(document.page(0)->width(), 792.0f);
    const auto turned = renderFirstPage(pdf);
    ASSERT_EQ(turned.image.width, 2400u);
    ASSERT_EQ(turned.image.height, 1854u);
    // The 50-point square is about 151 pixels wide after rendering and covers this corner; without
    // the turn it would darken (10, 10) instead.
    EXPECT_LT(turned.at(2390, 10), 64);
    EXPECT_EQ(turned.at(10, 10), 255);
}

TEST(ScannerPdf, DocumentsThatCannotBeReadAreRefused) {
    const std::string encrypted = test::encryptedPdf();
    EXPECT_EQ(pdfErrorOf([&] {
                  PdfDocument(reinterpret_cast<const std::uint8_t*>(encrypted.data()),
                              encrypted.size());
              }),
              "pdf_open");
    const std::string garbage = "%PDF-1.4\nnothing here";
    EXPECT_EQ(pdfErrorOf([&] {
                  PdfDocument(reinterpret_cast<const std::uint8_t*>(garbage.data()),
                              garbage.size());
              }),
              "pdf_open");

    // A PDF without pages opens normally and reports 0, so callers have to check the count
    // themselves.
    const std::string none = test::plainPdf({});
    EXPECT_EQ(
        PdfDocument(reinterpret_cast<const std::uint8_t*>(none.data()), none.size()).pageCount(),
        0);

    // The page tree claims five pages and holds two.
    const std::string missing = test::plainPdf({{}, {}}, 5);
    PdfDocument document(reinterpret_cast<const std::uint8_t*>(missing.data()), missing.size());
    // The count is the claimed one, so a page may still fail to load. Indexes start at 0: page(1)
    // is the last one present and page(2) the first one missing.
    EXPECT_EQ(document.pageCount(), 5);
    EXPECT_NO_THROW(document.page(1));
    EXPECT_EQ(pdfErrorOf([&] { document.page(2); }), "pdf_page");
}

} // namespace
} // namespace tessaly::scanner
