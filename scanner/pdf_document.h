#pragma once

#include "scanner/image_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>

typedef struct _PopplerDocument PopplerDocument;
typedef struct _PopplerPage PopplerPage;

namespace tessaly::scanner {

class PdfPage {
public:
    explicit PdfPage(PopplerPage* page); // takes the reference
    ~PdfPage();
    PdfPage(const PdfPage&) = delete;
    PdfPage& operator=(const PdfPage&) = delete;
    // The page as it is shown (its crop box, turned by the page's rotation), in points.
    float width() const { return width_; }
    float height() const { return height_; }
    // Draws the whole page at exactly this pixel size on white. Throws "render_failed".
    std::unique_ptr<ImageSource> render(PixelSize size) const;

private:
    PopplerPage* page_;
    float width_ = 0.0f;
    float height_ = 0.0f;
};

// A PDF read from bytes that the caller keeps alive. Opening never supplies a password, so a
// document that needs one is refused ("pdf_open").
class PdfDocument {
public:
    PdfDocument(const std::uint8_t* data, std::size_t size);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    int pageCount() const;
    // Throws "pdf_page" when the page cannot be loaded.
    std::unique_ptr<PdfPage> page(int index) const;

private:
    PopplerDocument* document_ = nullptr;
};

} // namespace tessaly::scanner
