#pragma once

#include <cstdint>

namespace tessaly::scanner {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Whether a page size (any unit) can be rendered: both sides finite and above zero.
bool pageSizeUsable(float width, float height);

// The pixel size a PDF page is rendered at: its long side at 2400 (or 2399), no side below 1.
PixelSize pdfRenderSize(float width, float height);

// Throws "image_limit" unless the stored image size is within the side and area limits.
void checkStoredImageSize(std::uint32_t width, std::uint32_t height);

// The size a stored image is scaled to: its long side at most 2400, never enlarged.
PixelSize scaledImageSize(std::uint32_t width, std::uint32_t height);

} // namespace tessaly::scanner
