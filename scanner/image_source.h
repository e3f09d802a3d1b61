#pragma once

#include "scanner/page_size.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessaly::scanner {

// Pixels as 8-bit red, green, blue, alpha (straight alpha), rows top to bottom without gaps.
struct RgbaImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One encoded image: its stored size is known before any pixel is produced, and it is decoded
// straight to the requested size, so decoding memory follows the output, not the stored image.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual PixelSize storedSize() const = 0;
    // The width after the image's own orientation is applied.
    virtual std::uint32_t orientedWidth() const = 0;
    // Scaled to `scaled` (a size of the stored image), then oriented, in sRGB.
    virtual RgbaImage decode(PixelSize scaled) = 0;
};

// Chooses the decoder by the bytes' signature; only PNG and JPEG are read.
// Throws for bytes of any other kind and for a damaged header.
std::unique_ptr<ImageSource> openEncodedImage(const std::uint8_t* data, std::size_t size);

} // namespace tessaly::scanner
