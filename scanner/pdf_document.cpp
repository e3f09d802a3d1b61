#include "scanner/pdf_document.h"

#include "scanner/box_scaler.h"
#include "scanner/color_convert.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <bit>
#include <stdexcept>
#include <string>

namespace tessaly::scanner {
namespace {

static_assert(std::endian::native == std::endian::little, "rendered pages are read as BGRA bytes");

void discardPopplerMessage(const std::string&, void*) {}

// A rendered page: already at its final size, so decoding only reorders the bytes.
class RenderedPage final : public ImageSource {
public:
    explicit RenderedPage(poppler::image image) : image_(std::move(image)) {}

    PixelSize storedSize() const override {
        return {static_cast<std::uint32_t>(image_.width()), static_cast<std::uint32_t>(image_.height())};
    }

    std::uint32_t orientedWidth() const override { return static_cast<std::uint32_t>(image_.width()); }

    RgbaImage decode(PixelSize scaled) override {
        const PixelSize stored = storedSize();
        RowConverter converter(PixelLayout::Bgra, stored.width);
        BoxScaler scaler(stored.width, stored.height, scaled.width, scaled.height, false);
        const char* row = image_.const_data();
        for (std::uint32_t y = 0; y < stored.height; ++y, row += image_.bytes_per_row()) {
            scaler.addRow(y, converter.convert(reinterpret_cast<const std::uint8_t*>(row), stored.width));
        }
        image_ = poppler::image();
        return RgbaImage{scaler.finish(), scaled.width, scaled.height};
    }

private:
    poppler::image image_;
};

} // namespace

PdfPage::PdfPage(std::unique_ptr<poppler::page> page) : page_(std::move(page)) {
    const poppler::rectf box = page_->page_rect(poppler::crop_box);
    const auto orientation = page_->orientation();
    const bool turned = orientation == poppler::page::landscape || orientation == poppler::page::seascape;
    width_ = static_cast<float>(turned ? box.height() : box.width());
    height_ = static_cast<float>(turned ? box.width() : box.height());
}

PdfPage::~PdfPage() = default;

std::unique_ptr<ImageSource> PdfPage::render(PixelSize size) const {
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_paper_color(0xFFFFFFFFu);
    // Separate horizontal and vertical resolutions make the whole page fill exactly this size.
    const double xres = 72.0 * size.width / static_cast<double>(width_);
    const double yres = 72.0 * size.height / static_cast<double>(height_);
    poppler::image image = renderer.render_page(page_.get(), xres, yres, 0, 0, static_cast<int>(size.width),
                                                static_cast<int>(size.height), poppler::rotate_0);
    if (!image.is_valid() || image.format() != poppler::image::format_argb32 ||
        image.width() != static_cast<int>(size.width) || image.height() != static_cast<int>(size.height)) {
        throw std::runtime_error("render_failed");
    }
    return std::make_unique<RenderedPage>(std::move(image));
}

PdfDocument::PdfDocument(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        poppler::set_debug_error_function(discardPopplerMessage, nullptr);
        return true;
    }();
    (void)silenced;
    if (size > 0x7FFFFFFF) {
        throw std::runtime_error("pdf_open");
    }
    document_.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data),
                                                          static_cast<int>(size)));
    if (!document_ || document_->is_locked()) {
        throw std::runtime_error("pdf_open");
    }
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const { return document_->pages(); }

std::unique_ptr<PdfPage> PdfDocument::page(int index) const {
    std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) {
        throw std::runtime_error("pdf_page");
    }
    return std::make_unique<PdfPage>(std::move(page));
}

} // namespace tessaly::scanner
