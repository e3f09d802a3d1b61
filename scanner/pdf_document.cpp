/*
 * Opens a PDF with Poppler and draws its pages with Cairo into images that can be read like any
 * other ImageSource. A document hands out pages, a page renders at a requested pixel size, and the
 * rendered page keeps its surface until decode turns it into RGBA. Failures surface as exceptions:
 * "pdf_open", "pdf_page" or "render_failed".
 */
#include "scanner/pdf_document.h"

#include "scanner/box_scaler.h"
#include "scanner/color_convert.h"

#include <bit>
#include <cairo.h>
#include <poppler.h>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

// Cairo stores ARGB32 as a native-endian 32-bit value, so blue comes first in memory on
// little-endian machines.
static_assert(std::endian::native == std::endian::little, "rendered pages are read as BGRA bytes");

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A rendered page: already at its final size, so decoding only reorders the bytes.
class RenderedPage final : public ImageSource {
public:
    explicit RenderedPage(Surface surface) : surface_(std::move(surface)) {}

    PixelSize storedSize() const override {
        return {static_cast<std::uint32_t>(cairo_image_surface_get_width(surface_.get())),
                static_cast<std::uint32_t>(cairo_image_surface_get_height(surface_.get()))};
    }

    std::uint32_t orientedWidth() const override { return storedSize().width; }

    RgbaImage decode(PixelSize scaled) override {
        const PixelSize stored = storedSize();
        // The page is drawn on opaque white, so its premultiplied pixels equal straight ones.
        RowConverter converter(PixelLayout::Bgra, stored.width);
        BoxScaler scaler(stored.width, stored.height, scaled.width, scaled.height, false);
        const std::uint8_t* row = cairo_image_surface_get_data(surface_.get());
        const int stride = cairo_image_surface_get_stride(surface_.get());
        // Rows advance by Cairo's stride, which may be longer than four bytes per pixel.
        for (std::uint32_t y = 0; y < stored.height; ++y, row += stride) {
            scaler.addRow(y, converter.convert(row, stored.width));
        }
        // Frees the surface before the result is assembled; after this the page can be neither
        // measured nor decoded again.
        surface_.reset();
        return RgbaImage{scaler.finish(), scaled.width, scaled.height};
    }

private:
    Surface surface_;
};

} // namespace

PdfPage::PdfPage(PopplerPage* page) : page_(page) {
    // The size as shown: the crop box, turned by the page's rotation.
    double width = 0.0;
    double height = 0.0;
    poppler_page_get_size(page_, &width, &height);
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
}

PdfPage::~PdfPage() {
    g_object_unref(page_);
}

// Both page sides must be above zero, since the scales divide by them. A 612 x 792 page at 1854 x
// 2400 is scaled by about 3.0294 across and 3.0303 down.
std::unique_ptr<ImageSource> PdfPage::render(PixelSize size) const {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width),
                                               static_cast<int>(size.height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("render_failed");
    }
    cairo_t* cr = cairo_create(surface.get());
    // The white goes down first because the surface starts transparent and a page need not paint
    // its own background.
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    // Separate horizontal and vertical scales make the whole page fill exactly this size.
    cairo_scale(cr, size.width / static_cast<double>(width_),
                size.height / static_cast<double>(height_));
    poppler_page_render(page_, cr);
    // Cairo keeps a drawing error in the context, so one check after rendering covers the calls
    // above, but it must be read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before decode reads it directly.
    cairo_surface_flush(surface.get());
    if (status != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(surface.get()) != static_cast<int>(size.width) ||
        cairo_image_surface_get_height(surface.get()) != static_cast<int>(size.height)) {
        throw std::runtime_error("render_failed");
    }
    return std::make_unique<RenderedPage>(std::move(surface));
}

PdfDocument::PdfDocument(const std::uint8_t* data, std::size_t size) {
    // No copy is made, so the data must outlive this document and the pages made from it.
    GBytes* bytes = g_bytes_new_static(data, size);
    GError* error = nullptr;
    // No password is ever given: a document that needs one fails here.
    document_ = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    if (error != nullptr) {
        g_error_free(error);
    }
    // Throwing from the constructor means the destructor does not run, so it never sees a null
    // document.
    if (document_ == nullptr) {
        throw std::runtime_error("pdf_open");
    }
}

PdfDocument::~PdfDocument() {
    g_object_unref(document_);
}

int PdfDocument::pageCount() const {
    return poppler_document_get_n_pages(document_);
}

std::unique_ptr<PdfPage> PdfDocument::page(int index) const {
    PopplerPage* page = poppler_document_get_page(document_, index);
    if (page == nullptr) {
        throw std::runtime_error("pdf_page");
    }
    return std::make_unique<PdfPage>(page);
}

} // namespace tessaly::scanner
