/*
 * Computes the pixel sizes that pages and images are scaled to, and refuses stored images beyond
 * the limits.
 */
#include "scanner/page_size.h"

#include "scanner/limits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

std::uint32_t toPixels(double product) {
    return static_cast<std::uint32_t>(std::max(std::floor(product), 1.0));
}

} // namespace

bool pageSizeUsable(float width, float height) {
    return std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f;
}

PixelSize pdfRenderSize(float width, float height) {
    // Both sides must have passed pageSizeUsable, since this divides by the longer one. A 612 x
    // 792 page gets a width of 1854.
    const double ratio = kRenderLongSide / static_cast<double>(std::max(width, height));
    return {toPixels(static_cast<double>(width) * ratio),
            toPixels(static_cast<double>(height) * ratio)};
}

void checkStoredImageSize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxStoredSide || height > kMaxStoredSide ||
        std::uint64_t{width} * height > kMaxStoredArea) {
        throw std::runtime_error("image_limit");
    }
}

PixelSize scaledImageSize(std::uint32_t width, std::uint32_t height) {
    const double scale =
        std::min(kRenderLongSide / static_cast<double>(std::max(width, height)), 1.0);
    // A 30000 x 5 image has scale 0.08, which makes the short side 0.4, and toPixels lifts that to
    // 1.
    return {toPixels(width * scale), toPixels(height * scale)};
}

} // namespace tessaly::scanner
