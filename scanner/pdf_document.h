#pragma once

#include "scanner/image_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace poppler {
class document;
class page;
} // namespace poppler

namespace tessaly::scanner {

class PdfPage {
public:
    explicit PdfPage(std::unique_ptr<poppler::page> page);
    ~PdfPage();
    // The page as it is shown (its crop box, turned by the page's rotation), in points.
    float width() const { return width_; }
    float height() const { return height_; }
    // Draws the whole page at exactly this pixel size on white. Throws "render_failed".
    std::unique_ptr<ImageSource> render(PixelSize size) const;

private:
    std::unique_ptr<poppler::page> page_;
    float width_ = 0.0f;
    float height_ = 0.0f;
};

// A PDF read from bytes that the caller keeps alive. Opening never supplies a password, so a
// document that needs one is refused ("pdf_open").
class PdfDocument {
public:
    PdfDocument(const std::uint8_t* data, std::size_t size);
    ~PdfDocument();
    int pageCount() const;
    // Throws "pdf_page" when the page cannot be loaded.
    std::unique_ptr<PdfPage> page(int index) const;

private:
    std::unique_ptr<poppler::document> document_;
};

} // namespace tessaly::scanner
